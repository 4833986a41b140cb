// The older profile's builder: its creation and data, the data of an edited
// profile, the checks of its inputs, the commit of one profile per guide
// chain, the library lists it offers and the geometric queries its preview,
// frames and slaves share.
#include "ship/no/ind/ShipJA_ProfileBuilder_SchemaRegistrant.h"

#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/profiles/ship_profile_builder_internal.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "ship/no/ind/rules/shipzr_library_lists.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_display.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/update.h"

using Vemo::Math::Point3;
using Vemo::Math::Vector3;
using Vemo::Ship::Profile;

namespace Vemo {
namespace ShipJA {

namespace {

// The library kinds of the template library: profiles, belts, end cuts.
const int kProfileLibrary = 0, kBeltLibrary = 1, kEndCutLibrary = 3;

// A new host array of new copies of the strings; 0 and null for none.
std::vector<std::string> profileNamesOf(const SizeList* list) {
    std::vector<std::string> out;
    if (!list) return out;
    // A null size becomes an empty string instead of being skipped, so positions in the copy match
    // those in the size list.
    for (int i = 0; i < list->GetSizeListCount(); ++i) out.emplace_back(list->GetSize(i) ? list->GetSize(i) : "");
    return out;
}

bool sameIgnoringCase(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    // The loop stops at the end of the shorter string, so this is true just when both have ended;
    // "HP" and "HP2" differ here. A null on either side counts as no match.
    return *a == *b;
}

}  // namespace

char* ProfileBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

// Finds the profile through the edited record or, during a commit, through m_newRecord.
// commit_feature must therefore set m_newRecord before it calls this for a new profile.
Profile* ProfileBuilder::ProfileOf() const {
    return static_cast<Profile*>(
        Ship::OlderFeatureParmsOf(get_frec(), m_newRecord, Ship::ProfileClassId, kProfileBuilderSource));
}

// --- creation ------------------------------------------------------------------------------

void ProfileBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    // The order of the steps matters for an edited profile: the attribute, material and library
    // lists are filled and the frame selection is created first, because ConvertFrecToBuilderData
    // looks up stored names in those lists and adds to that selection.
    PART_part* owner = init_feat_builder_in_owning_part(cm, record);
    if (!owner) owner = CONTEXT_ask_work_part();
    InitPreviewData(cm);
    {
        OM::PartitionScope scope(PART_ask_partition(owner));
        int n = 0;
        char** names = nullptr;
        PMAN_ask_string_list("PMAN_Steel_Features_Profile_Plate_Name", &n, &names);
        SetAvailableAttributeNamesCount(0);
        for (int i = 0; i < n; ++i) {
            // The setter is given the string before it is freed; the strings are released one by
            // one and the array itself after the loop.
            SetAvailableAttributeName(i, names[i]);
            SM_free(names[i]);
        }
        SM_free(names);
    }
    FindAvailableMaterialValues();
    GetBeltLibOptions();
    GetProfileLibOptions();
    SHIP_LIBRARY_get_default_part_sketches(kEndCutLibrary);
    // Objects created from here on belong in the owner's partition. The earlier scope ended with
    // its block, so it has to be opened again.
    OM::PartitionScope scope(PART_ask_partition(owner));
    OM::SetReferencedSubObject(this, m_selectCsysAttId, SELECT_create_object_list());
    // An edited profile brings its own expressions, sections, curve lengths and end-cut blocks, so
    // the defaults below are made for a new one alone.
    if (record) {
        ConvertFrecToBuilderData(record);
        return;
    }
    const tag_t part = OM_ask_object_tag(owner);
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    const UNIT_unit* angle = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE);
    SetSelectFace(static_cast<SC_collector*>(TAG_ask_pointer_of_tag(SC_create_face_collector())));
    SetFaceOffsetExpression(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetAngleOfRotation(EXP_create_sys_exp_with_units_all_errors(part, "0", angle));
    SetGuideSection(Ship::ProfileBuilderNewSection());
    SetGuideOffsetExpression(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetPlateHeight(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    SetPlateWidth(EXP_create_sys_exp_with_units_all_errors(part, "0", length));
    OM::SetReferencedObject(this, m_startECBuilderAttId, EndCutBlockBuilderFactory::Create(owner, nullptr, nullptr));
    OM::SetReferencedObject(this, m_endECBuilderAttId, EndCutBlockBuilderFactory::Create(owner, nullptr, nullptr));
    CRVLENGTH_BUILDER* lengths = CRVLENGTH_BUILDERFactory::create_curvelength_data(nullptr);
    SetCurveLengthBuilder(lengths);
    // The data object belongs to the curve length builder stored just above; implement_destroy
    // drops both references before it destroys that builder.
    SetCurveLengthData(lengths->GetExtensionData());
}

// Creates the sub-builders with no feature behind them and marks the previews as not yet run. It
// is called before InitCreate tells new profiles from edited ones, so both kinds get fresh ones.
void ProfileBuilder::InitPreviewData(CM_part* cm) {
    const double d = MODL_ask_distance_tolerance(), a = MODL_ask_angle_tolerance();
    SetExtrudeBuilder(EXTRUDE_BUILDERFactory::extrude_data(cm, nullptr, d, a, 0.95 * d));
    SetFirstTimePreview(true);
    SetSweptBuilder(ModlSurfaceJA::SweptBuilder::Create(cm, nullptr));
    SetOffsetBuilder(AOCS_builder::Create(cm, nullptr));
    SetStartECFeatureBuilder(ShipEndCutBuilderFactory::Create(cm, nullptr));
    SetFirstTimeSECPreview(true);
    SetEndECFeatureBuilder(ShipEndCutBuilderFactory::Create(cm, nullptr));
    SetFirstTimeEECPreview(true);
}

void ProfileBuilder::implement_destroy() {
    // The sub-builders are the builder's own: they go with it.
    std::vector<JAX_BASE_BUILDER*> owned = {m_extrude, m_swept, m_offsetCurve, m_startECFeatureBuilder,
                                            m_endECFeatureBuilder, m_curveLengthBuilder, m_startECBuilder,
                                            m_endECBuilder};
    SetExtrudeBuilder(nullptr);
    SetSweptBuilder(nullptr);
    SetOffsetBuilder(nullptr);
    SetStartECFeatureBuilder(nullptr);
    SetEndECFeatureBuilder(nullptr);
    SetCurveLengthData(nullptr);
    SetCurveLengthBuilder(nullptr);
    OM::SetReferencedObject(this, m_startECBuilderAttId, static_cast<OM::Object*>(nullptr));
    OM::SetReferencedObject(this, m_endECBuilderAttId, static_cast<OM::Object*>(nullptr));
    // By now the builder refers to none of these, so no member is left pointing at a destroyed
    // object. Sub-builders that were not created are null and skipped.
    for (JAX_BASE_BUILDER* b : owned)
        if (b) JAX_destroy_builder(b);
}

void ProfileBuilder::FindAvailableMaterialValues() {
    const std::vector<std::string> materials = SHIP_UTILS_ask_manufacturing_materials();
    // The count is reset first so that a longer list from an earlier call leaves no entries behind
    // the new ones.
    SetAvailableAttributeMaterialsCount(0);
    for (std::size_t i = 0; i < materials.size(); ++i)
        SetAvailableAttributeMaterial(static_cast<int>(i), materials[i].c_str());
}

// --- library lists --------------------------------------------------------------------------

void ProfileBuilder::GetProfileLibOptions() {
    // Reads the lists into local vectors inside the template scope and stores them after that
    // scope has ended, under the partition of the owning part. The two vectors run in parallel:
    // sizes[i] holds the sizes of types[i], and the index stored as the profile type selects from
    // both.
    std::vector<std::string> types;
    std::vector<std::vector<std::string>> sizes;
    bool found = false;
    {
        Ship::Library::TemplateScope scope;
        if (!SHIPZR_is_library_loaded("profileLib")) SHIP_LIBRARY_get_default_part_sketches(kProfileLibrary);
        found = SHIPZR_ask_library_type_lists(kProfileLibrary, "root:orvo_ship_template_lib:profileTypes:",
                             "root:orvo_ship_template_lib:profileSizes:", &types, &sizes);
    }
    // Returning before the counts are reset keeps the lists from an earlier call when the library
    // gives none.
    if (!found) return;
    OM::PartitionScope scope(PART_ask_partition(ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part()));
    SetProfileTypesCount(0);
    SetProfileSizeCount(0);
    for (std::size_t i = 0; i < types.size(); ++i) {
        SetProfileTypesList(static_cast<int>(i), types[i].c_str());
        SetProfileSizeList(static_cast<int>(i), Ship::ProfileBuilderSizeList(sizes[i]));
    }
}

// Follows the same steps as GetProfileLibOptions for belts, with lists of their own, so a type
// index is meaningful just together with the choice between belt and profile.
void ProfileBuilder::GetBeltLibOptions() {
    std::vector<std::string> types;
    std::vector<std::vector<std::string>> sizes;
    bool found = false;
    {
        Ship::Library::TemplateScope scope;
        if (!SHIPZR_is_library_loaded("beltLib")) SHIP_LIBRARY_get_default_part_sketches(kBeltLibrary);
        found = SHIPZR_ask_library_type_lists(kBeltLibrary, "root:orvo_ship_template_lib:beltTypes:",
                             "root:orvo_ship_template_lib:beltSizes:", &types, &sizes);
    }
    if (!found) return;
    OM::PartitionScope scope(PART_ask_partition(ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part()));
    SetBeltTypesCount(0);
    SetBeltSizeCount(0);
    for (std::size_t i = 0; i < types.size(); ++i) {
        SetBeltTypesList(static_cast<int>(i), types[i].c_str());
        SetBeltSizeList(static_cast<int>(i), Ship::ProfileBuilderSizeList(sizes[i]));
    }
}

int ProfileBuilder::GetProfileTypes(char*** out) {
    std::vector<std::string> v;
    for (int i = 0; i < GetProfileTypesCount(); ++i) v.emplace_back(GetProfileTypesList(i));
    return Ship::HandOutStrings(v, out);
}

int ProfileBuilder::GetBeltTypes(char*** out) {
    std::vector<std::string> v;
    for (int i = 0; i < GetBeltTypesCount(); ++i) v.emplace_back(GetBeltTypesList(i));
    return Ship::HandOutStrings(v, out);
}

int ProfileBuilder::GetProfileSizes(int type, char*** out) {
    // Cleared before the early return, so a caller that gets a count of 0 also gets a null array
    // and not an old pointer.
    if (out) *out = nullptr;
    if (GetProfileSizeCount() == 0) return 0;
    return Ship::HandOutStrings(profileNamesOf(GetProfileSizeList(type)), out);
}

int ProfileBuilder::GetBeltSizes(int type, char*** out) {
    if (out) *out = nullptr;
    if (GetBeltSizeCount() == 0) return 0;
    return Ship::HandOutStrings(profileNamesOf(GetBeltSizeList(type)), out);
}

int ProfileBuilder::GetAvailableAttributeNames(char*** out) {
    std::vector<std::string> v;
    for (int i = 0; i < GetAvailableAttributeNamesCount(); ++i) v.emplace_back(GetAvailableAttributeName(i));
    return Ship::HandOutStrings(v, out);
}

int ProfileBuilder::GetAvailableAttributeMaterials(char*** out) {
    std::vector<std::string> v;
    for (int i = 0; i < GetAvailableAttributeMaterialsCount(); ++i) v.emplace_back(GetAvailableAttributeMaterial(i));
    return Ship::HandOutStrings(v, out);
}

// Joins type and size with an underscore into the name under which GetMaxSectionHeight looks up
// the section: type "HP" and size "200x10" give "HP_200x10". A size index outside the list leaves
// that half empty, giving "HP_".
std::string ProfileBuilder::ChosenSectionName() const {
    const bool belt = GetType() == JA_PROFILE_BUILDER_TypeOption_Belt;
    const int type = belt ? GetBeltType() : GetProfileType();
    const int size = belt ? GetBeltSize() : GetProfileSize();
    const int types = belt ? GetBeltTypesCount() : GetProfileTypesCount();
    const int lists = belt ? GetBeltSizeCount() : GetProfileSizeCount();
    std::string typeName;
    if (types > 0) typeName = belt ? GetBeltTypesList(type) : GetProfileTypesList(type);
    std::string sizeName;
    if (lists > 0 || type >= lists) {
        // A type index past the size lists raises the index error.
        const SizeList* l = belt ? GetBeltSizeList(type) : GetProfileSizeList(type);
        if (l && size >= 0 && size < l->GetSizeListCount()) sizeName = l->GetSize(size);
    }
    return FormatC("%s_%s", typeName.c_str(), sizeName.c_str());
}

// Returns the height and writes through offset where the section begins. A plate belt is centred:
// height 200 gives offset -100, while a plate profile starts at 0. Library sections get both
// values from the library, by the chosen name. The offset pointer must not be null for plates.
double ProfileBuilder::GetMaxSectionHeight(double* offset) {
    if (GetSectionType() == JA_PROFILE_BUILDER_SectionOption_Plate) {
        const double h = Ship::ProfileBuilderValue(m_plateHeight);
        *offset = GetType() == JA_PROFILE_BUILDER_TypeOption_Belt ? -h / 2 : 0.0;
        return h;
    }
    const std::string name = ChosenSectionName();
    return Ship::ProfileBuilderLibraryHeight(GetType() == JA_PROFILE_BUILDER_TypeOption_Belt ? "BeltLib" : "ProfileLib",
                                             name.c_str(), offset);
}

// --- checks -----------------------------------------------------------------------------------

bool ProfileBuilder::SectionIsLinear(SC_section* section) {
    std::vector<tag_t> curves;
    for (const std::vector<tag_t>& chain : Ship::ProfileBuilderChains(section))
        curves.insert(curves.end(), chain.begin(), chain.end());
    return curves.size() == 1 && Ship::ProfileBuilderIsLine(curves.front());
}

bool ProfileBuilder::CollectorIsPlanar() {
    return Ship::ProfileFacesArePlanar(m_selectFace ? OM_ask_object_tag(m_selectFace) : NULL_TAG);
}

Vector3 ProfileBuilder::GetFaceNormalAtPoint(Point3 point) {
    return Ship::ProfileBuilderFaceNormal(m_selectFace ? OM_ask_object_tag(m_selectFace) : NULL_TAG, point);
}

// Runs the checks in a fixed order and answers with the code of the first that fails, or 0. The
// later checks rely on the earlier ones: chain lengths are measured after the chain is known to be
// non-empty and connected.
int ProfileBuilder::validate_nothrow() {
    try {
        const double d = GetDistanceTolerance() > 0 ? GetDistanceTolerance() : MODL_ask_distance_tolerance();
        if (FEATURE_RECORD* edited = get_frec()) {
            auto* p = static_cast<Profile*>(edited->GetParms());
            // A profile stored as an extrusion needs a single straight guide on planar faces, so
            // an edit that breaks either condition is refused. A new profile has no such choice
            // stored yet and skips this.
            if (p && p->GetUseExtrude() && !(SectionIsLinear(m_guideSection) && CollectorIsPlanar()))
                return MODL_ERR_GUIDE_NOT_STRAIGHT;
        }
        const bool noFace = !Ship::ProfileHasPlacement(m_selectFace ? OM_ask_object_tag(m_selectFace) : NULL_TAG);
        // Just the profile type needs a chosen face. For a belt, SetPlacementFace takes the faces
        // from the guide section at commit.
        if (noFace && GetType() == JA_PROFILE_BUILDER_TypeOption_Profile) return MODL_ERR_GUIDE_NO_FACE;
        const std::vector<std::vector<tag_t>> chains = Ship::ProfileBuilderChains(m_guideSection);
        if (chains.empty()) return MODL_ERR_GUIDE_NO_CHAIN;
        if (chains.size() > 1 && GetType() == JA_PROFILE_BUILDER_TypeOption_Belt)
            return MODL_ERR_GUIDE_NOT_CONNECTED;
        // Missing curve length data counts as zero extension at both ends.
        const double start = m_curveLengthData ? Ship::ProfileBuilderValueOf(m_curveLengthData->GetStartDistance()) : 0;
        const double end = m_curveLengthData ? Ship::ProfileBuilderValueOf(m_curveLengthData->GetEndDistance()) : 0;
        for (const std::vector<tag_t>& chain : chains) {
            if (chain.empty()) return MODL_ERR_GUIDE_NOT_STRAIGHT;
            if (!Ship::ProfileBuilderChainConnected(chain, d)) return MODL_ERR_GUIDE_NOT_CONNECTED;
            // The end distances are added to the length and may be negative: a chain of 100 with
            // -60 and -40 leaves 0 and is refused, while -60 and -30 leaves 10 and passes.
            if (Ship::ProfileBuilderChainLength(chain) + start + end <= 1e-10) return MODL_ERR_GUIDE_NO_LENGTH;
        }
        if (GetSectionType() == JA_PROFILE_BUILDER_SectionOption_Plate) {
            // The limit lies slightly below the distance tolerance, so a height or width equal to
            // the tolerance is still accepted despite rounding.
            const double least = MODL_ask_distance_tolerance() - 1e-10;
            if (Ship::ProfileBuilderValue(m_plateHeight) < least || Ship::ProfileBuilderValue(m_plateWidth) < least)
                return MODL_ERR_SECTION_TOO_SMALL;
        }
        return 0;
    } catch (std::exception& caught) {
        // A thrown error is turned into its code and acknowledged here, so the caller sees it as
        // an ordinary failed check.
        Error::Exception e = Error::Severe::Convert(caught);
        e.Acknowledge();
        return e.askCode();
    }
}

// --- commit -------------------------------------------------------------------------------------

void ProfileBuilder::SetPlacementFace() {
    // Applies to belts with a non-empty guide section; in other cases the chosen faces stay as
    // they are. For a belt, the collector is emptied and refilled with the thickness faces found
    // from the guide, so faces picked earlier are replaced.
    if (GetType() != JA_PROFILE_BUILDER_TypeOption_Belt || !m_guideSection) return;
    if (SC_section_ask_all_members(OM_ask_object_tag(m_guideSection)).empty()) return;
    int n = 0;
    tag_t* faces = SHIP_UTILS_get_thickness_faces_from_section(OM_ask_object_tag(m_guideSection), &n);
    const tag_t collector = OM_ask_object_tag(m_selectFace);
    SC_collector_reset(collector);
    SC_add_faces_rule(collector, std::vector<tag_t>(faces, faces + n));
    // The rule was given a vector holding its own copy of the tags, so the array can be freed
    // here.
    SM_free(faces);
}

// An edited profile is rewritten in place and logged for update, and must have exactly one
// connected chain. Otherwise one profile is made per chain, and a single update runs after the
// loop. On success the record handed back is the last one made.
int ProfileBuilder::commit_feature(FEATURE_RECORD** record) {
    FEATURE_RECORD* edited = get_frec();
    const double d = GetDistanceTolerance() > 0 ? GetDistanceTolerance() : MODL_ask_distance_tolerance();
    const std::vector<std::vector<tag_t>> chains = Ship::ProfileBuilderChains(m_guideSection);
    if (edited) {
        if (chains.size() != 1 || !Ship::ProfileBuilderChainConnected(chains.front(), d))
            return MODL_ERR_GUIDE_CHAIN;
        SetLoopSection(m_guideSection);
        SetPlacementFace();
        TransferBuilderDataToFrec();
        UPDATE_log_object_to_update(OM_ask_object_tag(edited));
        if (record) *record = edited;
        return 0;
    }
    // A chain that cannot make a profile is found before anything is made
    // for it; the first failure is what the commit answers.
    int firstFailure = 0;
    FEATURE_RECORD* made = nullptr;
    // The record being written is the builder's only while it is written.
    struct Writing {
        tag_t& record;
        ~Writing() { record = NULL_TAG; }
    } writing{m_newRecord};
    double firstStart[3] = {0, 0, 0};
    for (std::size_t c = 0; c < chains.size(); ++c) {
        // An unconnected chain ends the loop, so the chains after it are not tried. A failure
        // while including or applying a record further down is noted, but the loop goes on.
        if (!Ship::ProfileBuilderChainConnected(chains[c], d)) {
            if (!firstFailure) firstFailure = MODL_ERR_GUIDE_CHAIN;
            break;
        }
        FEATURE_RECORD* r = nullptr;
        if (int code = CM_create_frec(ask_cm_part(), Ship::ProfileClassId, &r)) {
            if (!firstFailure) firstFailure = code;
            break;
        }
        // Has to come before ProfileOf, which finds the new profile through this tag.
        m_newRecord = OM_ask_object_tag(r);
        Profile* p = ProfileOf();
        double s[3], e[3];
        Ship::ProfileBuilderChainEnds(chains[c], s, e);
        // The start of the first chain is the reference for the direction of the others.
        if (c == 0) std::memcpy(firstStart, s, sizeof s);
        // A single chain uses the builder's own section and face collector. With several chains,
        // each profile gets a copied collector and a new section holding just its chain, so the
        // profiles do not share these objects.
        if (chains.size() == 1) {
            SetLoopSection(m_guideSection);
            p->SetSelectFace(m_selectFace);
        } else {
            p->SetSelectFace(static_cast<SC_collector*>(
                TAG_ask_pointer_of_tag(SC_collector_copy(OM_ask_object_tag(m_selectFace)))));
            SC_section* loop = Ship::ProfileBuilderNewSection();
            Ship::ProfileBuilderAddChain(OM_ask_object_tag(loop), chains[c]);
            // Every chain runs away from the first chain's start.
            const double fromStart = Ship::ProfileBuilderDistance(s, firstStart);
            const double fromEnd = Ship::ProfileBuilderDistance(e, firstStart);
            // With the first start at (0,0,0), a chain from (100,5,0) to (0,5,0) has distances of
            // about 100.1 and 5 and is reversed. Differences within the tolerance leave the chain
            // as it is, and the first chain is not turned because its own start is at distance 0.
            if (fromStart - fromEnd > d) SC_section_reverse_first_loop(OM_ask_object_tag(loop));
            SetLoopSection(loop);
        }
        char* name = nullptr;
        p->AskName(&name);
        FREC_set_name(r, name);
        SM_free(name);
        SetPlacementFace();
        TransferBuilderDataToFrec();
        int code = CM_include_frec(r, false);
        // The record is applied just if it could be included, and logged as created just if both
        // steps succeeded.
        if (!code) code = CM_apply_frec(r, false);
        if (!code) UPDATE_log_object_created(m_newRecord);
        if (code && !firstFailure) firstFailure = code;
        made = r;
        m_newRecord = NULL_TAG;
    }
    // The tag is cleared before the update runs, so the builder no longer points at a new record
    // while features are rebuilt.
    m_newRecord = NULL_TAG;
    UPDATE_do_update();
    // After any failure the caller's record is left untouched, even if some chains did produce a
    // profile.
    if (!firstFailure && record) *record = made;
    return firstFailure;
}

// --- an edited profile ------------------------------------------------------------------------

void ProfileBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* p = static_cast<Profile*>(record->GetParms());
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    // Plain choices, and the chosen frames that still exist.
    SetType(static_cast<JA_PROFILE_BUILDER_TypeOption>(p->GetType()));
    SetSectionType(static_cast<JA_PROFILE_BUILDER_SectionOption>(p->GetSectionType()));
    SetOrientType(static_cast<JA_PROFILE_BUILDER_OrientationOption>(p->GetOrientType()));
    SetBeltAlignment(static_cast<JA_PROFILE_BUILDER_Alignment>(p->GetBeltAlignment()));
    if (GetOrientType() == JA_PROFILE_BUILDER_OrientationOption_DatumCsys)
        for (int i = 0; i < p->GetCsysElementsCount(); ++i)
            if (tag_t e = p->GetCsysElements(i))
                if (TAG_ask_pointer_of_tag(e)) m_selectCsys->Add(e);
    SetEndCutType(static_cast<JA_PROFILE_BUILDER_EndCutOption>(p->GetEndCutType()));
    SetSelectFace(p->GetSelectFace());
    // Expressions another profile shares are the other's: this profile
    // takes its own copies before the builder edits them.
    if (EXP_expression* face = p->GetFaceOffsetExpression()) {
        // The count includes this profile, so more than one user means that another profile shares
        // the expression. The copies are made before the setters below read the expressions;
        // otherwise the builder would hold the shared ones.
        int users = 0;
        for (FEATURE_RECORD* f : EXP_ask_features_using_exp(face))
            if (f && f->GetParms() && OM::IsSubClass(f->GetParms()->GetClassId(), Ship::ProfileClassId)) ++users;
        if (users > 1) Ship::ProfileBuilderCopyExpressions(p);
    }
    // Older profiles may have no rotation angle; they get a zero one.
    SetFaceOffsetExpression(p->GetFaceOffsetExpression());
    if (!p->GetAngleOfRotation())
        p->SetAngleOfRotation(EXP_create_sys_exp_with_units_all_errors(
            OM_ask_object_tag(owner), "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE)));
    SetAngleOfRotation(p->GetAngleOfRotation());
    SetFaceOffsetVector(p->GetFaceOffsetVector());
    SetGuideSection(p->GetGuideSection());
    // The loop section starts out as the stored guide section; commit_feature sets it again from
    // the guide section as it then stands.
    SetLoopSection(p->GetGuideSection());
    SetGuideOffsetExpression(p->GetGuideOffsetExpression());
    SetGuideOffsetVector(p->GetGuideOffsetVector());
    SetPlateHeight(p->GetPlateHeight());
    SetPlateWidth(p->GetPlateWidth());
    // The library type and size are found by name, ignoring case; the last
    // entry of that name counts.
    if (GetSectionType() == JA_PROFILE_BUILDER_SectionOption_Profile) {
        const bool belt = GetType() == JA_PROFILE_BUILDER_TypeOption_Belt;
        const int types = belt ? GetBeltTypesCount() : GetProfileTypesCount();
        for (int i = 0; i < types; ++i) {
            // There is no break after a match, which is why the last one counts: with types "L",
            // "T", "l" and a stored "L", index 2 is chosen. If nothing matches, the index keeps
            // the value it had.
            if (!sameIgnoringCase(belt ? GetBeltTypesList(i) : GetProfileTypesList(i), p->GetProfileType())) continue;
            belt ? SetBeltType(i) : SetProfileType(i);
            const int lists = belt ? GetBeltSizeCount() : GetProfileSizeCount();
            // A type beyond the size lists gets a null list, and the size loop is then skipped.
            const SizeList* sizes = i < lists ? (belt ? GetBeltSizeList(i) : GetProfileSizeList(i)) : nullptr;
            for (int j = 0; sizes && j < sizes->GetSizeListCount(); ++j)
                if (sameIgnoringCase(sizes->GetSize(j), p->GetProfileSize())) belt ? SetBeltSize(j) : SetProfileSize(j);
        }
    }
    // The name and material attributes of the body, found in their lists.
    if (tag_t body = p->AskOwningBody()) {
        UString value;
        // Names are matched ignoring case, materials exactly, and here the first match counts,
        // unlike in the library lookup above. A value missing from its list leaves the index
        // unchanged.
        if (Ship::SHIP_UTILS_GetAttributeValue(body, "VUZ_NAME", &value))
            for (int i = 0; i < GetAvailableAttributeNamesCount(); ++i)
                if (sameIgnoringCase(GetAvailableAttributeName(i), value.utf8_str())) {
                    SetAttributeName(i);
                    break;
                }
        if (Ship::SHIP_UTILS_GetAttributeValue(body, "VUZ_MATERIAL", &value))
            for (int i = 0; i < GetAvailableAttributeMaterialsCount(); ++i)
                if (std::string(value.utf8_str()) == GetAvailableAttributeMaterial(i)) {
                    SetAttributeMaterial(i);
                    break;
                }
    }
    // The curve length that places the end cuts.
    FEATURE_RECORD* endCutLength = Ship::OlderFeatureRecordOf(p->GetSlaveEndCutCurveLength());
    CRVLENGTH_BUILDER* lengths = CRVLENGTH_BUILDERFactory::create_curvelength_data(endCutLength);
    SetCurveLengthBuilder(lengths);
    SetCurveLengthData(lengths->GetExtensionData());
    // One end-cut block per end, on the stored sketch, taper angle and offset.
    OM::PartitionScope scope(PART_ask_partition(owner));
    // The first pass handles the start and the second the end, so both blocks are built by the
    // same steps from their own stored values.
    for (int end = 0; end < 2; ++end) {
        const bool start = end == 0;
        EndCutBlockBuilder* block = EndCutBlockBuilderFactory::Create(
            owner, start ? p->GetStartTaperAngle() : p->GetEndTaperAngle(),
            start ? p->GetStartTaperOffset() : p->GetEndTaperOffset());
        const tag_t sketch = start ? p->GetSlaveStartECSketch() : p->GetSlaveEndECSketch();
        // A profile without a sketch at this end keeps the block as created, with just the taper
        // values set.
        if (sketch) block->GetSketchBlock()->SetSketchTag(Ship::ProfileBuilderSketchOf(sketch));
        block->SetTaperType(start ? p->GetStartTaperType() : p->GetEndTaperType());
        OM::SetReferencedObject(this, start ? m_startECBuilderAttId : m_endECBuilderAttId, block);
    }
    // Profiles stored without tolerances take the part's defaults.
    const double d = MODL_ask_distance_tolerance();
    // Magnitudes up to 1e-10 count as not stored. The distance tolerance then becomes a fifth of
    // the modelling tolerance, for example 0.002 for 0.01, while the angular one is taken over
    // whole. Being positive, this value is what validate_nothrow and commit_feature use to test
    // whether chains are connected.
    SetDistanceTolerance(std::fabs(p->GetDistanceTolerance()) <= 1e-10 ? 0.2 * d : p->GetDistanceTolerance());
    SetAngularTolerance(std::fabs(p->GetAngularTolerance()) <= 1e-10 ? MODL_ask_angle_tolerance()
                                                                       : p->GetAngularTolerance());
}

}  // namespace ShipJA
}  // namespace Vemo
