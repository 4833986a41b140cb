// The collar plate's builder: the plate sizes the profile library offers for
// the selected profile, the data of an edited collar plate, the preview and
// the commit, which writes the collar plate and makes its slave extrusion
// under an undo mark that a failure goes back to.
#include "ship/no/ind/ShipJA_SteelCollarPlateBuilder_SchemaRegistrant.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_SteelCollarPlate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_collar_plate.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/ship_cut_builders.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/ship_library_internal.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_library_lists.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "ship/no/ind/steel/ship_collar_plate_profile.h"
#include "vemo/cformat.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/extrude.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::Ship::SteelCollarPlate;

namespace Vemo {
namespace ShipJA {

namespace {

const char kCollarPlateBuilderSource[] = "src/ship/no/ind/ShipJA_SteelCollarPlateBuilder";
const char kCollarPlateBuilderLibrary[] = "ProfileLib";
// The profile kind of the template library.
const int kCollarPlateProfileKind = 0;
// No placement for the profile body and the face.
const int kCollarPlateNoPlacement = 3685097;
// A new plate whose size index points at no size the library offers.
const int kCollarPlateNoSize = 3686742;

// A null selection object reads as NULL_TAG, so callers test one value for both "no selection
// object" and "nothing selected".
tag_t collarSelected(const SELECT_OBJECT* s) { return s ? s->GetValue() : NULL_TAG; }

// Takes over a string that the caller got from an SM-allocating call: it copies the text, frees
// the original and turns null into an empty string. The pointer passed in must not be used
// afterwards.
std::string collarBuilderTake(char* value) {
    std::string s = value ? value : "";
    SM_free(value);
    return s;
}

// The profile library is there, loaded (after the template library rule is
// made when the profile folder is configured) when it is not.
void collarEnsureProfileLibrary() {
    // Both tests must hold for the early return: the template library part is reachable by its
    // name chain and the profile library is loaded. If either fails, the steps below run.
    if (SHIPZR_ask_part_from_name_chain("root:orvo_ship_template_lib:") && SHIPZR_is_library_loaded("profileLib"))
        return;
    if (ENV_translate_variable("ZANII_STEEL_PROFILE_DEFDIR")) {
        // The names and values arrays run in parallel, and the count of 1 in the call below must
        // match their length.
        char* names[] = {const_cast<char*>("addLegacyProfiles?")};
        char* values[] = {const_cast<char*>("true")};
        char* made = nullptr;
        PART_part* work = CONTEXT_ask_work_part();
        // The update runs only when the call returns 0, that is, when the rule was made.
        if (SHIPZR_create_zr_child_rule(OM_ask_object_tag(work), "root:", "orvo_ship_template_lib",
                                        "orvo_ship_template_lib", 1, names, values, &made) == 0)
            UPDATE_do_update();
        SM_free(made);
    }
    // Reached whether or not the folder variable is set and whether or not the rule was made.
    // UpdateAvailablePlateSizes therefore looks up the library part again afterwards.
    SHIP_LIBRARY_get_default_part_sketches(kCollarPlateProfileKind);
}

}  // namespace

// The name is handed out as an SM copy, so the caller gets its own string and not the static
// constant.
char* SteelCollarPlateBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

// Finds the plate data from either the edited feature's record or the one a commit is making, so
// the commit code needs no separate paths for edit and create.
SteelCollarPlate* SteelCollarPlateBuilder::CollarPlateOf() const {
    return static_cast<SteelCollarPlate*>(Ship::OlderFeatureParmsOf(get_frec(), m_newRecord,
                                                                    Ship::SteelCollarPlateClassId,
                                                                    kCollarPlateBuilderSource));
}

// Builds the profile name from two string attributes of the body. One attribute is enough for a
// true result; with no body neither is read and the result is false. The name is written in every
// case, so callers that need a real profile must check the result.
bool SteelCollarPlateBuilder::ProfileNameOf(tag_t body, std::string* name) const {
    char* parameter = nullptr;
    char* size = nullptr;
    const bool hasParameter = body && SHIPZR_get_string_attribute(body, "VUZ_PARAMETER", &parameter);
    const bool hasSize = body && SHIPZR_get_string_attribute(body, "VUZ_SIZE", &size);
    // Both strings are taken here, before the name is built, so they are released on every path.
    const std::string p = collarBuilderTake(parameter), s = collarBuilderTake(size);
    *name = SteelCollarPlateProfileName(hasParameter, p, hasSize, s);
    return hasParameter || hasSize;
}

// --- creation and its data --------------------------------------------------------------

void SteelCollarPlateBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    // The part is resolved first because the base initialisation and the preview data below both
    // work on the resolved part, not on the argument as passed.
    cm = Ship::CutBuilderPart(this, cm);
    init_feat_builder(cm, record);
    InitPreviewData(cm);
    PART_part* owner = ask_owning_part();
    // The scope object has to stay alive across the two creations below, so that the selection
    // objects are made in the partition of the builder's owning part.
    OM::PartitionScope scope(PART_ask_partition(owner));
    OM::SetReferencedSubObject(this, m_selectProfileBodyAttId, SELECT_create_object());
    OM::SetReferencedSubObject(this, m_selectFaceAttId, SELECT_create_object());
    // A new plate has no record and keeps empty selections. For an edit this must come after the
    // selection objects are attached, because the conversion writes into them.
    if (record) ConvertFrecToBuilderData(record);
}

void SteelCollarPlateBuilder::InitPreviewData(CM_part* cm) { Ship::InitCutPreview(this, cm); }

void SteelCollarPlateBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* p = static_cast<SteelCollarPlate*>(record->GetParms());
    // The body must be set before the sizes are refreshed below, since the refresh reads the
    // profile name from this selection.
    m_selectProfileBody->SetValue(p->CurrentProfileBody());
    m_selectFace->SetValue(p->CurrentPlacementFace());
    SetIsInternal(p->GetIsInternal());
    // The plate keeps its size: the index of its size in the offered list,
    // or none when the list no longer offers it.
    UpdateAvailablePlateSizes();
    int index = -1;
    // The first match wins. With offered sizes "A", "B", "B" and a stored size "B", the index
    // becomes 1.
    for (int i = 0; i < GetAvailablePlateSizesCountNoUpdate(); ++i)
        if (std::string(GetAvailablePlateSizeNoUpdate(i)) == p->GetPlateSize()) {
            index = i;
            break;
        }
    SetPlateSize(index);
}

void SteelCollarPlateBuilder::implement_destroy() { Ship::DestroyCutPreview(this); }

// --- sizes --------------------------------------------------------------------------------

const char* SteelCollarPlateBuilder::GetAvailablePlateSizeNoUpdate(int index) const {
    const int count = GetAvailablePlateSizesCountNoUpdate();
    // The size is read through a const pointer so that the const accessor is chosen. The non-const
    // GetAvailablePlateSize refreshes the list and calls back into this method. An index outside 0
    // to count - 1, such as the -1 of an unmatched size, gives an empty string.
    return index >= 0 && index < count ? static_cast<const SteelCollarPlateBuilder*>(this)->GetAvailablePlateSize(index)
                                       : "";
}

int SteelCollarPlateBuilder::GetAvailablePlateSizesCount() {
    UpdateAvailablePlateSizes();
    return GetAvailablePlateSizesCountNoUpdate();
}

const char* SteelCollarPlateBuilder::GetAvailablePlateSize(int index) {
    UpdateAvailablePlateSizes();
    return GetAvailablePlateSizeNoUpdate(index);
}

int SteelCollarPlateBuilder::GetAvailablePlateSizes(char*** sizes) {
    UpdateAvailablePlateSizes();
    std::vector<std::string> list;
    // The list was refreshed once above, so the loop uses the NoUpdate readers; the refreshing
    // ones would repeat the library check on each pass.
    for (int i = 0; i < GetAvailablePlateSizesCountNoUpdate(); ++i) list.emplace_back(GetAvailablePlateSizeNoUpdate(i));
    // The caller may pass null for the array. Otherwise it is cleared before the strings are
    // handed out.
    if (sizes) *sizes = nullptr;
    return Ship::HandOutStrings(list, sizes);
}

// Rebuilds the offered sizes from the selected body's profile name and the library's entries. With
// no body, no library part or no profile name the list becomes empty.
void SteelCollarPlateBuilder::UpdateAvailablePlateSizes() {
    const tag_t body = collarSelected(m_selectProfileBody);
    if (!body) {
        SetAvailablePlateSizesCount(0);
        return;
    }
    Ship::Library::TemplateScope scope;
    collarEnsureProfileLibrary();
    std::string name;
    if (!SHIPZR_ask_part_from_name_chain("root:orvo_ship_template_lib:")) {
        SetAvailablePlateSizesCount(0);
        return;
    }
    // The body's attributes are read on the user side, between the two switches. The library
    // evaluation further down needs the template side again, so the switch back must come before
    // any return or lookup.
    scope.ToUser();
    const bool named = ProfileNameOf(body, &name);
    scope.ToTemplate();
    if (!named) {
        SetAvailablePlateSizesCount(0);
        return;
    }
    if (name == GetLastUsedProfileName()) return;
    SetLastUsedProfileName(name.c_str());
    // Entries "<name>__<size>" in library order, repeats kept.
    std::vector<std::string> sizes;
    Ship::OwnedValue value;
    if (Ship::Library::EvaluateKindList("profileLib", value) && Ship::Library::IsList(value.Get())) {
        for (ZRK_list_s* walk = value.Get()->payload.list; walk; walk = walk->next) {
            // Each usable entry is itself a non-empty list whose first item is its id string;
            // entries of another shape are skipped.
            if (!Ship::Library::IsList(&walk->value) || !walk->value.payload.list) continue;
            const ZRK_value_s* first = &walk->value.payload.list->value;
            if (!Ship::Library::IsString(first)) continue;
            const std::string id = Ship::Library::StringOf(first);
            // With the name "P10", the id "P10__A" has 6 characters, more than 3 + 2, and gives
            // the size "A". "P10__" is dropped because its size would be empty, and "P100__A"
            // because the two characters after the name are "0_".
            if (id.size() > name.size() + 2 && id.compare(0, name.size(), name) == 0 &&
                id.compare(name.size(), 2, "__") == 0)
                sizes.push_back(id.substr(name.size() + 2));
        }
    }
    // The list is emptied before it is filled by index, so a shorter new list keeps no entries
    // from a longer old one.
    SetAvailablePlateSizesCount(0);
    for (std::size_t i = 0; i < sizes.size(); ++i) SetAvailablePlateSize(static_cast<int>(i), sizes[i].c_str());
}

// --- validation and commit ------------------------------------------------------------------

int SteelCollarPlateBuilder::validate_nothrow() {
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 origin{0, 0, 0};
    const tag_t body = collarSelected(m_selectProfileBody), face = collarSelected(m_selectFace);
    // Only the success of the placement search counts here; the axes and origin are discarded and
    // worked out again by the preview.
    if (!body || !face || !SHIP_STEEL_COLLAR_PLATE_find_placement_data(body, face, &x, &y, &z, &origin))
        return kCollarPlateNoPlacement;
    // A new plate needs one of the offered sizes; an edited one keeps its own
    // until another is chosen.
    const int index = GetPlateSize();
    // For an edited plate the first test already fails, so its size list is not refreshed here.
    if (!get_frec() && (index < 0 || index >= GetAvailablePlateSizesCount())) return kCollarPlateNoSize;
    return 0;
}

int SteelCollarPlateBuilder::commit_feature(FEATURE_RECORD** record) {
    Ship::OlderCommit how;
    how.classId = Ship::SteelCollarPlateClassId;
    how.includeFlag = true;
    // The plate is looked up when the name is asked for, not when this structure is filled,
    // because a new plate's record may not exist until the shared commit has made it.
    how.askName = [this](char** name) { CollarPlateOf()->AskName(name); };
    how.transfer = [this] { TransferBuilderDataToFrec(); };
    how.returnsStatus = [](bool, int) { return true; };
    return Ship::OlderFeatureCommit(this, &m_newRecord, how, kCollarPlateBuilderSource, record);
}

void SteelCollarPlateBuilder::TransferBuilderDataToFrec() {
    SteelCollarPlate* p = CollarPlateOf();
    FEATURE_RECORD* record = p->AskOwningRecord();
    const tag_t body = collarSelected(m_selectProfileBody);
    const tag_t face = collarSelected(m_selectFace);
    // The plate stores the body's reference object rather than the body tag, and null when there
    // is no body or no reference.
    const tag_t bref = body ? BREF_ask_bref_of_eidbody(body) : NULL_TAG;
    p->SetProfileBody(bref ? static_cast<BREF*>(OM::TAG_ask_pointer_of_tag(bref)) : nullptr);
    p->SetPlacementFace(Ship::CutoutFaceReference(face, kCollarPlateBuilderSource));
    p->SetIsInternal(GetIsInternal());
    std::string type;
    ProfileNameOf(body, &type);
    p->SetProfileType(type.c_str());
    // An edited plate whose size is no longer offered keeps its size until
    // another is chosen.
    const int index = GetPlateSize();
    const int count = GetAvailablePlateSizesCount();
    if (index >= 0 && index < count)
        p->SetPlateSize(GetAvailablePlateSizeNoUpdate(index));
    else if (!get_frec())
        ERROR_raise(kCollarPlateBuilderSource, __LINE__, kCollarPlateNoSize, nullptr);
    FEATURE_RECORD* extrude = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
    EXTRUDE_parms* parms = extrude ? EXTRUDE_ask_parms(extrude) : nullptr;
    // An existing extrusion lends its own section, so the sketch is rewritten in place; a first
    // commit gets a new section.
    const tag_t section = parms ? EXTRUDE_ask_section(parms) : Ship::CutoutNewSection();
    // The size and direction are starting values that TranslateSketch receives by pointer.
    // Afterwards they supply the end limit and direction of a new extrusion.
    double size = 10;
    Math::Vector3 z{0, 0, 1};
    p->TranslateSketch(section, &size, &z);
    // An existing extrusion is re-aimed and re-limited by the next update.
    if (extrude) return;
    // An internal plate is extruded to the opposite side of the face. MakePreview flips the
    // direction in the same way, and the two must stay in step for the preview to match the
    // result.
    if (GetIsInternal()) z = {-z.x, -z.y, -z.z};
    FEATURE_RECORD* made = Ship::CreateSolidExtrude(
        PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), section, z, FormatC("%f", 0.0).c_str(),
        FormatC("%f", size).c_str(), EXTRUDE_BOOLEAN_NONE, NULL_TAG, "Failed to create collar plate slave extrude feature",
        kCollarPlateBuilderSource);
    // The tag is stored so that the next commit finds this extrusion and reuses it instead of
    // making a second one.
    p->SetSlaveExtrude(OM_ask_object_tag(made));
    Ship::OlderFeatureAttachSlaves(record, {{OM_ask_object_tag(made), false, false, false, false}});
}

// --- preview ------------------------------------------------------------------------------

void SteelCollarPlateBuilder::UpdateExtrudeBuilderLimits(double length, double offset) {
    if (!m_extrude) return;
    m_extrude->SetStartLimit(FormatC("%f", offset).c_str());
    m_extrude->SetEndLimit(FormatC("%f", offset + length).c_str());
}

std::vector<tag_t> SteelCollarPlateBuilder::MakePreview() {
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Math::Point3 origin{0, 0, 0};
    const tag_t body = collarSelected(m_selectProfileBody), face = collarSelected(m_selectFace);
    // No bodies are returned until both selections are made and a placement is found.
    if (!body || !face || !SHIP_STEEL_COLLAR_PLATE_find_placement_data(body, face, &x, &y, &z, &origin)) return {};
    std::string profile;
    ProfileNameOf(body, &profile);
    // Puts the library id back together in the form the size list was cut from, for example "P10"
    // and "A" to "P10__A".
    const std::string sketch = profile + "__" + GetAvailablePlateSize(GetPlateSize());
    const tag_t section = OM_ask_object_tag(m_previewSection);
    const double xs[3] = {x.x, x.y, x.z}, ys[3] = {y.x, y.y, y.z}, os[3] = {origin.x, origin.y, origin.z};
    double width = 0, height = 0;
    // The section is filled before the extrusion is aimed at it. The width and height results are
    // not used further.
    SHIP_LIBRARY_get_fixed_lib_section_via_vectors(section, kCollarPlateBuilderLibrary, sketch.c_str(), xs, ys, os,
                                                   &width, &height);
    if (GetIsInternal()) z = {-z.x, -z.y, -z.z};
    Ship::AimPreviewExtrude(m_extrude, section, origin, z);
    UpdateExtrudeBuilderLimits(SHIP_LIBRARY_get_mk_size_attribute(kCollarPlateBuilderLibrary, sketch.c_str()), 0.0);
    return m_extrude->CreatePreviewBodies();
}

void SteelCollarPlateBuilder::PreviewBody(int* count, int** bodies) {
    // The shared preview code receives the body maker as a callback and decides when to run it.
    Ship::CutPreviewBody(this, count, bodies, [this] { return MakePreview(); });
}

}  // namespace ShipJA
}  // namespace Vemo
