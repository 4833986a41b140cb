// The older profile cutout's builder: its checks, its data and that of an
// edited cutout (native or still of the rule language), the preview of the
// sweep, and the commit, which makes one cutout per profile body with its
// slave profile and booleans, hands an edited cutout's booleans round its
// pierce faces, or redefines a rule-language cutout's instance.
#include "ship/no/ind/ShipJA_ShipProfileCutoutBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ProfileBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ProfileCutout_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/endcuts/ship_profile_cutout_faces.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/body_feature_builders.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/klink.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/solid_faces.h"
#include "vemo/text.h"
#include "vemo/update.h"

using Vemo::Ship::Profile;
using Vemo::Ship::ProfileCutout;

namespace Vemo {
namespace ShipJA {

namespace {

// Passed as the source location, together with the line, wherever this builder raises or relocates
// an error, and to the lookup in CutoutOf.
const char kShipProfileCutoutBuilderSource[] = "src/ship/no/ind/ShipJA_ShipProfileCutoutBuilder";
// Two pierce faces on one body, or one on a profile.
const int kBadPierceFaces = 670033;
// Rule-language references and instance names are held in texts of at most
// this many characters.
const std::size_t kRuleTextLimit = 132;

// An occurrence stands for its prototype.
tag_t profileCutoutPrototypeOf(tag_t object) { return OCC_is_occurrence(object) ? OCC_ask_prototype(object) : object; }

// A null list reads as an empty one, so the callers loop over the result without a check of their
// own.
std::vector<tag_t> objectsOf(const SELECT_OBJECT_list* list) { return list ? list->GetObjects() : std::vector<tag_t>{}; }

// Replaces the list's content. Null tags are dropped, so an edited cutout with a missing body or
// face gives a shorter list rather than an empty entry.
void fillList(SELECT_OBJECT_list* list, const std::vector<tag_t>& objects) {
    if (!list) return;
    list->Clear();
    for (tag_t o : objects)
        if (o) list->Add(o);
}

// The rule-language reference of an object, refused when it would not fit
// the rule language's texts.
std::string ruleReference(tag_t object) {
    // Zeroed first, so the buffer reads as an empty text if nothing is written into it.
    char buffer[SHIPZR_REFERENCE_BUFFER] = {0};
    SHIPZR_reference_object(object, buffer);
    // A reference of exactly 132 characters passes and one of 133 raises. The raise reaches the
    // catch in commit_feature, which turns it into the returned code.
    if (std::strlen(buffer) > kRuleTextLimit)
        ERROR_raisef(kShipProfileCutoutBuilderSource, __LINE__, ERROR_INVALID_ARGUMENT,
                     "The rule-language reference of object %u is longer than %zu characters", object, kRuleTextLimit);
    return buffer;
}

// The profile builder's inputs for a cutout's sweep along the profile body.
struct SweepSetup {
    std::string libraryName;
    bool flipped = false;
    bool standsOnBase = true;
};

// A type-15 face rule of the face: the one face the section stands on.
void standOn(SC_collector* collector, tag_t face) {
    // The reset comes first so that the new rule replaces the former one instead of joining it.
    // That lets TransferBuilderDataToFrec call this twice and end with the second face alone. A
    // null face leaves the collector empty.
    if (!collector) return;
    const tag_t tag = OM_ask_object_tag(collector);
    SC_collector_reset(tag);
    if (face) SC_add_faces_rule(tag, {face});
}

// A guide curve of the body as the section's one curve.
void guideInto(SC_section* section, tag_t curve, const Math::Point3& at) {
    // The help point is the one returned when the guide curve was made, so curve and point must
    // come from the same call.
    const double help[3] = {at.x, at.y, at.z};
    SC_section_add_curves_rule(OM_ask_object_tag(section), {curve}, 1e-8, 1e-8, 1e-10, help);
}

// The angle of the profile builder's section: "0.0" standing on a base line
// that runs on in one piece, "90.0" on the moulding face otherwise.
void setAngle(ProfileBuilder* builder, bool onBase) {
    // The angle is an expression of the work part, so it is edited as text and not set as a
    // number.
    EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), builder->GetAngleOfRotation(), onBase ? "0.0" : "90.0");
}

}  // namespace

char* ShipProfileCutoutBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

// Works both for an edited record and for one being created. A create must set m_newRecord before
// anything calls this, as commit_feature does ahead of AskName and TransferBuilderDataToFrec.
ProfileCutout* ShipProfileCutoutBuilder::CutoutOf() const {
    return static_cast<ProfileCutout*>(Ship::OlderFeatureParmsOf(get_frec(), m_newRecord, Ship::ProfileCutoutClassId,
                                                                 kShipProfileCutoutBuilderSource));
}

void ShipProfileCutoutBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) {
    PART_part* owner = init_feat_builder_in_owning_part(cm, record);
    // The selection lists below are made in the partition of the part that owns the feature;
    // without an owning part the current partition serves.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    // Both lists must exist before ConvertFrecToBuilderData runs, because fillList quietly ignores
    // a null list and the edited data would be lost.
    SetProfileBodies(SELECT_create_object_list());
    SetPierceFaces(SELECT_create_object_list());
    if (record) ConvertFrecToBuilderData(record);
}

void ShipProfileCutoutBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    const tag_t tag = OM_ask_object_tag(record);
    // A linked record is read through its rule name and a native one through its parameters. Both
    // ways fill the same two lists and the size, so the rest of the builder need not know which
    // kind it was given.
    if (KLINK_ask_klink_of_object(tag)) {
        const char* full = SHIPZR_get_object_full_rule_name(tag);
        const std::string path = full ? full : "";
        // The path already ends in a colon, so the attribute name is appended directly:
        // "root:abc:" becomes "root:abc:guideBody:".
        fillList(m_profileBodies, Ship::OlderFeatureRuleObjects(path + "guideBody:"));
        fillList(m_pierceFaces, Ship::OlderFeatureRuleObjects(path + "pierceFaces:"));
        SetSize(UString(Ship::OlderFeatureRuleString(path + "cutoutSize:")));
        return;
    }
    auto* c = static_cast<ProfileCutout*>(record->GetParms());
    // A native cutout belongs to one profile body, so an edit starts with exactly one entry, which
    // is also the number commit_feature demands.
    fillList(m_profileBodies, {c->GetProfileBody()});
    std::vector<tag_t> faces;
    for (int i = 0; i < c->GetPierceFacesCount(); ++i) faces.push_back(c->GetPierceFaces(i));
    fillList(m_pierceFaces, faces);
    SetSize(UString(c->GetSize()));
}

int ShipProfileCutoutBuilder::validate_nothrow() {
    const std::vector<tag_t> profiles = objectsOf(m_profileBodies);
    // Holds the plate bodies met so far. A failed insert means that an earlier face already lies
    // on the same body, which would ask for two booleans on one plate.
    std::set<tag_t> bodies;
    for (tag_t face : objectsOf(m_pierceFaces)) {
        if (!face) continue;
        const tag_t body = PX_face_ask_body_sm(face);
        if (!bodies.insert(body).second) return kBadPierceFaces;
        // A face on one of the chosen profiles would make the profile cut itself.
        if (std::find(profiles.begin(), profiles.end(), body) != profiles.end()) return kBadPierceFaces;
    }
    return 0;
}

// PreviewBody asks through this virtual method, while TransferBuilderDataToFrec asks the cutout
// object. A change to the flip rule has to consider both callers.
bool ShipProfileCutoutBuilder::ProfileIsFlipped(unsigned profileBody, unsigned guideSection, unsigned selectFaces) {
    return Ship::ProfileCutoutIsFlipped(profileBody, guideSection, selectFaces);
}

// --- the rule-language edit ---------------------------------------------------------------

int ShipProfileCutoutBuilder::RedefineRule(FEATURE_RECORD* record) {
    const char* full = SHIPZR_get_object_full_rule_name(OM_ask_object_tag(record));
    // For "root:abc:", nine characters long, substr(5, 3) drops the leading "root:" and the final
    // colon and leaves "abc". "root::" has six characters and gives an empty name.
    const std::string path = full ? full : "";
    // "root:<name>:" names the instance; nothing shorter does.
    const std::string name = path.size() < 7 ? std::string() : path.substr(5, path.size() - 6);
    if (name.size() > kRuleTextLimit)
        ERROR_raisef(kShipProfileCutoutBuilderSource, __LINE__, ERROR_INVALID_ARGUMENT,
                     "The rule-language name %s is longer than %zu characters", name.c_str(), kRuleTextLimit);
    TEXT_p_t chain = TEXT_create(path.c_str());
    TEXT_s* cls = SHIPZR_ask_instance_class(chain);
    TEXT_free(chain);
    // The class text is copied before it is freed. An instance without a class gives an empty
    // class name.
    const std::string ruleClass = cls ? TEXT_ask_utf8(cls) : "";
    TEXT_free(cls);

    // Every text is made, and every length checked, before anything is
    // redefined.
    std::string pierce = "{";
    // Builds one braced list shared by every definition. The opening brace alone has size 1, so
    // the first face gets no comma: two faces A and B give "{A,B}", and no faces give "{}".
    for (tag_t face : objectsOf(m_pierceFaces)) {
        if (pierce.size() > 1) pierce += ",";
        pierce += ruleReference(face);
    }
    pierce += "}";
    char* quoted = SHIPZR_quote_string(GetSize().utf8_str());
    // Copied before the quoted text is freed; a null result falls back to a bare pair of quotes.
    const std::string size = quoted ? quoted : "\"\"";
    SM_free(quoted);
    // The strings are owned here because the redefinition loop passes their c_str() pointers,
    // which must stay valid until each call returns.
    struct Definition {
        std::string body, feature, linear;
    };
    std::vector<Definition> definitions;
    for (tag_t profile : objectsOf(m_profileBodies)) {
        const tag_t body = profileCutoutPrototypeOf(profile);
        // The features of the body are sorted and the first one becomes the guide feature. A body
        // without features gives an empty list, "{}".
        std::vector<FEATURE_RECORD*> made = BREF_ask_all_frecs_of_bref(BREF_ask_bref_of_eidbody(body));
        FREC_sort_frecs(made);
        const std::string feature = made.empty() ? std::string() : ruleReference(OM_ask_object_tag(made.front()));
        definitions.push_back({"{" + ruleReference(body) + "}", "{" + feature + "}",
                               Ship::ProfileCutoutBodyIsLinear(body) ? "true" : "false"});
    }
    int status = 0;
    const tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
    for (const Definition& d : definitions) {
        // Names and values are matched by position, and the count 5 is passed with them. An added
        // attribute must go into both arrays at the same place and raise the count.
        const char* names[5] = {"guideBody", "guideFeature", "pierceFaces", "cutoutSize", "linear?"};
        const char* values[5] = {d.body.c_str(), d.feature.c_str(), pierce.c_str(), size.c_str(), d.linear.c_str()};
        char* made = nullptr;
        status = SHIPZR_create_zr_child_rule(work, "root:", name.c_str(), ruleClass.c_str(), 5,
                                             const_cast<char**>(names), const_cast<char**>(values), &made);
        SM_free(made);
    }
    return status;
}

// --- commit -------------------------------------------------------------------------------

int ShipProfileCutoutBuilder::commit_feature(FEATURE_RECORD** records) {
    // Three ways lead on from here: a linked record whose parameters are not a profile cutout is
    // redefined as a rule, any other edited record is rewritten in place, and without a record one
    // cutout is created per profile body.
    FEATURE_RECORD* edited = get_frec();
    if (edited && KLINK_ask_klink_of_object(OM_ask_object_tag(edited)) && edited->GetParms() &&
        !OM::IsSubClass(edited->GetParms()->GetClassId(), Ship::ProfileCutoutClassId)) {
        try {
            return RedefineRule(edited);
        } catch (Error::Exception& e) {
            e.SetLocation(kShipProfileCutoutBuilderSource, __LINE__);
            e.Acknowledge();
            return e.askCode();
        }
    }
    const std::vector<tag_t> bodies = objectsOf(m_profileBodies);
    // One record describes one profile body, so an edit with none or several is refused. This is
    // raised before the undo mark is set, so there is nothing to roll back.
    if (edited && bodies.size() != 1)
        ERROR_raise(kShipProfileCutoutBuilderSource, __LINE__, MODL_ERR_EDIT_ONE_BODY,
                    ERROR_decode(MODL_ERR_EDIT_ONE_BODY));
    // A failed create leaves no half-filled cutout behind.
    const int mark = CMERR_set_temp_undo_mark();
    // Failures arrive in two ways: a nonzero status ends the loop and is handled after the try
    // block, while a raised error goes to the catch. Both roll back to the mark.
    int status = 0;
    FEATURE_RECORD* last = nullptr;
    try {
        if (edited) {
            TransferBuilderDataToFrec(bodies.front());
            // An edit only logs the record for update, preferring the one the caller passed in;
            // the update run further down belongs to the create branch.
            UPDATE_log_object_to_update(OM_ask_object_tag(records && *records ? *records : edited));
            last = edited;
        } else {
            for (tag_t body : bodies) {
                FEATURE_RECORD* record = nullptr;
                if ((status = CM_create_frec(ask_cm_part(), Ship::ProfileCutoutClassId, &record)))
                    ERROR_raise(kShipProfileCutoutBuilderSource, __LINE__, status, nullptr);
                last = record;
                // Set before the first CutoutOf call, which finds the new cutout through it.
                m_newRecord = OM_ask_object_tag(record);
                char* name = nullptr;
                CutoutOf()->AskName(&name);
                FREC_set_name(record, name);
                SM_free(name);
                TransferBuilderDataToFrec(body);
                status = CM_include_frec(record, true);
                // A record is applied only once it has been included without error.
                if (!status) status = CM_apply_frec(record, true);
                // The first body that fails stops the loop. The undo after the try block then also
                // removes the cutouts already made for earlier bodies.
                if (status) break;
                UPDATE_log_object_created(m_newRecord);
            }
            // One update covers all the cutouts made, after the last of them has been applied.
            if (!status) UPDATE_do_update();
        }
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(kShipProfileCutoutBuilderSource, __LINE__);
        // Cleared before the undo, which removes the record the tag refers to.
        m_newRecord = NULL_TAG;
        CMERR_undo_and_delete_mark(mark);
        // A failed edit is raised on to the caller, whereas a failed create is acknowledged and
        // reported as a return code.
        if (edited) throw e;
        e.Acknowledge();
        return e.askCode();
    }
    m_newRecord = NULL_TAG;
    if (status) {
        CMERR_undo_and_delete_mark(mark);
        return status;
    }
    // On success the mark itself must go, while the changes made since it stay.
    if (int removal = UNDO_ZAN_delete_to_mark(mark, nullptr))
        ERROR_raisef(kShipProfileCutoutBuilderSource, __LINE__, removal, "Cannot delete to markd %d", mark);
    // The caller gets one record even when several were made: with three profile bodies it is the
    // third. With none it is null.
    if (records) *records = last;
    return 0;
}

void ShipProfileCutoutBuilder::TransferBuilderDataToFrec(unsigned profileBody) {
    ProfileCutout* c = CutoutOf();
    FEATURE_RECORD* record = c->AskOwningRecord();
    // The cutout itself decides: one that already has a slave profile is being edited. Creating
    // stores that profile further down, so a later call for the same record takes the editing
    // path.
    const bool editing = c->GetSlaveExtrude() != NULL_TAG;
    const tag_t body = profileCutoutPrototypeOf(profileBody);
    // The reference is taken from the prototype body, so a profile picked as an occurrence is
    // stored like one picked directly.
    c->SetProfileBref(static_cast<BREF*>(TAG_ask_pointer_of_tag(BREF_ask_bref_of_eidbody(body))));
    c->SetSize(GetSize().utf8_str());
    // The slave profile.
    FEATURE_RECORD* profile = nullptr;
    if (!editing) {
        ProfileBuilder* builder = ProfileBuilderFactory::Create(ask_cm_part(), nullptr);
        try {
            builder->SetFaceOffsetVector(true);
            unsigned curve = NULL_TAG;
            const Math::Point3 at = c->CreateGuideCurve(&curve);
            SC_section* guide = builder->GetGuideSection();
            // A fresh builder may already hold a curve in its guide section. That object then
            // stays in the section with its data replaced, and the newly made curve is dropped;
            // only an empty section receives the new curve itself.
            const std::vector<tag_t> held =
                guide ? SC_section_ask_all_members(OM_ask_object_tag(guide)) : std::vector<tag_t>{};
            if (!held.empty()) {
                RM_replace_object_data(held.front(), curve);
                UPDATE_log_object_to_delete(curve);
            } else if (guide) {
                guideInto(guide, curve, at);
            }
            // The base line face has to be in place now because the flip test below reads this
            // collector. The moulding face takes over only after that test, if the base line turns
            // out not to be connected.
            standOn(builder->GetSelectFace(), c->GetBaseLineFace());
            builder->SetSectionType(static_cast<JA_PROFILE_BUILDER_SectionOption>(1));
            std::string name;
            if (Ship::ProfileCutoutLibraryName(body, GetSize().utf8_str(), &name)) {
                const tag_t faces = builder->GetSelectFace() ? OM_ask_object_tag(builder->GetSelectFace()) : NULL_TAG;
                builder->SetGuideOffsetVector(
                    c->ProfileIsFlipped(guide ? OM_ask_object_tag(guide) : NULL_TAG, faces));
            }
            const bool onBase =
                Ship::ShipProfile_AttributeFacesAreConnected(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE");
            if (!onBase) standOn(builder->GetSelectFace(), c->GetMoldLineFace());
            setAngle(builder, onBase);
            builder->SetCreateFromLibString(true);
            builder->SetFullLibString(name.c_str());
            // The raise lies inside the try block so that the builder is destroyed before the
            // error leaves.
            if (int code = builder->commit_feature(&profile))
                ERROR_raise(kShipProfileCutoutBuilderSource, __LINE__, code, nullptr);
        } catch (...) {
            JAX_destroy_builder(builder);
            throw;
        }
        JAX_destroy_builder(builder);
        if (!profile)
            ERROR_raise(kShipProfileCutoutBuilderSource, __LINE__, FEATURE_ERR_BAD_RECORD, "no slave profile was made");
        // From here on the cutout counts as edited, see the test at the top of this method.
        c->SetSlaveExtrude(OM_ask_object_tag(profile));
    } else {
        profile = Ship::OlderFeatureRecordOf(c->GetSlaveExtrude());
    }
    // The booleans the cutout holds are spare until a face takes one again.
    const tag_t tool = SOLID_ask_kernel_body(body);
    // Ordered by tag, so the loop that hands out spares takes the lowest tag first.
    std::set<tag_t> spare;
    for (int i = 0; i < c->GetCutoutBooleanCount(); ++i)
        if (tag_t b = c->GetCutoutBoolean(i)) spare.insert(b);
    // The faces taken, each with the boolean it keeps (or none yet).
    struct Taken {
        tag_t face;
        tag_t boolean;
    };
    std::vector<Taken> taken;
    // Keeps one boolean from being handed to two faces; the first face on a plate gets it.
    std::set<tag_t> given;
    // The modelling tolerance is in part units and the kernel measures in its own, so it is
    // converted before the comparison.
    const double reach = MODL_ask_distance_tolerance() * Ship::Units::PartToKernel();
    for (tag_t face : objectsOf(m_pierceFaces)) {
        if (!face) continue;
        const tag_t plate = PX_face_ask_body_sm(face);
        int kept = -1;
        // The match is by plate body, not by face. If the cutout held booleans B1 and B2 on plates
        // P1 and P2 and the user now picks another face of P2, kept is 1 and B2 stays with that
        // face.
        for (int i = 0; i < c->GetPierceFacesCount(); ++i)
            if (PX_face_ask_body_sm(c->GetPierceFaces(i)) == plate) {
                kept = i;
                break;
            }
        const tag_t old = kept >= 0 && kept < c->GetCutoutBooleanCount() ? c->GetCutoutBoolean(kept) : NULL_TAG;
        if (old) {
            // A body already cut keeps its boolean without another test.
            spare.erase(old);
            if (given.insert(old).second) taken.push_back({face, old});
            continue;
        }
        const tag_t target = SOLID_ask_kernel_body(plate);
        // A cheap distance test before the clash. A plate with no kernel body, no measured range
        // or a distance beyond the tolerance cannot be cut, so its face is left out of the cutout.
        int result = 0;
        QG_range_2_t range{};
        if (!target || !tool || QG_TOPOL_range(tool, target, nullptr, &result, &range) ||
            result != QG_range_result_found || range.distance > reach)
            continue;
        QG_TOPOL_clash_o_t options{};
        options.o_t_version = 2;
        // All clashes are asked for because the loop below judges them by type, and the first one
        // found might be mere contact.
        options.find_all = 1;
        options.want_topols = 1;
        int n = 0;
        QG_TOPOL_clash_t* clashes = nullptr;
        QG_TOPOL_clash(1, &target, nullptr, 1, &tool, nullptr, &options, &n, &clashes);
        bool pierced = false;
        // Touching or an unclassified clash does not count as piercing; a single clash of another
        // type is enough.
        for (int i = 0; i < n; ++i)
            if (clashes[i].clash_type != QG_CLASH_exists && clashes[i].clash_type != QG_CLASH_abuts &&
                clashes[i].clash_type != QG_CLASH_abuts_same_side)
                pierced = true;
        SM_free(clashes);
        // A null boolean marks a face that still needs one, either from the spares or newly made.
        if (pierced) taken.push_back({face, NULL_TAG});
    }
    // Editing, every slave but the profile is let go (the booleans are taken
    // again below); creating, the profile becomes a hidden, unselectable slave.
    if (editing) {
        const std::vector<FEATURE_RECORD*> slaves = FREC_ask_slave_features(record);
        // Starts at 1 because the profile is the first slave: it is added when the cutout is
        // created, ahead of the booleans. Adding any slave before it would break this loop.
        for (std::size_t i = 1; i < slaves.size(); ++i) FREC_release_slave_feature(record, slaves[i]);
        c->SetCutoutBooleanCount(0);
    } else {
        FREC_add_slave_feature(record, profile, true);
        for (int setting : {1, 3, 2}) FREC_set_slave_setting(profile, setting, false);
    }
    // A sweep that cuts nothing is kept apart from the plates.
    auto* profileParms = static_cast<Profile*>(profile->GetParms());
    if (FEATURE_RECORD* sweep = Ship::OlderFeatureRecordOf(profileParms->GetSlaveExtrude()))
        FREC_set_slave_setting(sweep, 3, taken.empty());
    // The old faces and booleans may be cleared only now, since the matching above read both
    // arrays.
    c->SetCutoutBooleanCount(0);
    c->SetPierceFacesCount(0);
    const tag_t sweepBody = profileParms->AskOwningBody();
    // In ascending tag order of the faces.
    std::sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) { return a.face < b.face; });
    // Booleans newly made during an edit, which get their final tool in the loop after this one.
    std::set<tag_t> secondPass;
    // Counts the slots filled, not the faces visited. A face whose boolean fails is skipped
    // without advancing it, so the face and boolean arrays stay parallel and free of gaps.
    int u = 0;
    for (Taken& t : taken) {
        tag_t boolean = t.boolean;
        bool reused = false;
        // A newly pierced plate first takes over a boolean whose own plate is gone. If plate P1
        // with B1 is replaced by P3, B1 is retargeted to P3 and nothing is deleted at the end.
        if (!boolean && editing && !spare.empty()) {
            boolean = *spare.begin();
            spare.erase(spare.begin());
            reused = true;
        }
        if (!t.boolean) {
            // True only for a boolean made from nothing during an edit; it starts with the profile
            // body as its tool, whereas a reused one takes the sweep at once.
            const bool marked = editing && !reused;
            BOOLEAN_FEAT_BUILDER* b = BOOLEAN_FEAT_BUILDER::Create(ask_cm_part(), Ship::OlderFeatureRecordOf(boolean));
            FEATURE_RECORD* made = Ship::OlderFeatureRecordOf(boolean);
            int code = 0;
            try {
                b->SetTarget(PX_face_ask_body_sm(t.face));
                b->SetTools({marked ? c->GetProfileBody() : sweepBody});
                b->SetOperation(BOOLEAN_SUBTRACT);
                b->SetKeepBodies(false, true);
                b->SetTolerance(MODL_ask_distance_tolerance());
                code = b->commit_feature(&made);
            } catch (...) {
                JAX_destroy_builder(b);
                throw;
            }
            JAX_destroy_builder(b);
            if (code || !made) continue;
            boolean = OM_ask_object_tag(made);
            if (marked) secondPass.insert(boolean);
        }
        c->SetPierceFaces(u, t.face);
        // Face and boolean share an index, which the matching by plate relies on at the next edit.
        c->SetCutoutBoolean(u, boolean);
        for (int setting : {1, 2}) FREC_set_slave_setting(Ship::OlderFeatureRecordOf(boolean), setting, false);
        ++u;
    }
    // Every boolean becomes a slave; one made while editing cut with the
    // profile body and now takes the sweep as its tool.
    for (int i = 0; i < c->GetCutoutBooleanCount(); ++i) {
        FEATURE_RECORD* boolean = Ship::OlderFeatureRecordOf(c->GetCutoutBoolean(i));
        if (secondPass.count(c->GetCutoutBoolean(i))) {
            BOOLEAN_FEAT_BUILDER* b = BOOLEAN_FEAT_BUILDER::Create(ask_cm_part(), boolean);
            int code = 0;
            try {
                b->SetTools({sweepBody});
                code = b->commit_feature(&boolean);
            } catch (...) {
                JAX_destroy_builder(b);
                throw;
            }
            JAX_destroy_builder(b);
            if (code) ERROR_raise(kShipProfileCutoutBuilderSource, __LINE__, code, nullptr);
        }
        // Added after the profile, which therefore remains the first slave.
        FREC_add_slave_feature(record, boolean, true);
    }
    // Booleans no face took again go.
    if (editing)
        for (tag_t old : spare) UPDATE_log_object_to_delete(old);
}

// --- preview ------------------------------------------------------------------------------

void ShipProfileCutoutBuilder::PreviewBody(int* count, int** bodies) {
    if (!count || !bodies) return;
    *count = 0;
    *bodies = nullptr;
    // Only the first profile body is previewed, however many are selected. With none the count
    // stays 0 and the list null.
    const std::vector<tag_t> profiles = objectsOf(m_profileBodies);
    if (profiles.empty()) return;
    const tag_t body = profileCutoutPrototypeOf(profiles.front());
    ProfileBuilder* builder = ProfileBuilderFactory::Create(ask_cm_part(), nullptr);
    // Declared outside the try block so that both the normal end and the catch can remove the
    // temporary curve.
    unsigned curve = NULL_TAG;
    try {
        builder->SetFaceOffsetVector(true);
        const Math::Point3 at = Ship::ShipProfile_CreateGuideCurve(body, &curve);
        SC_section* guide = builder->GetGuideSection();
        if (guide) guideInto(guide, curve, at);
        const bool onBase =
            Ship::ShipProfile_AttributeFacesAreConnected(body, "MK_TYPE", "RAREVIRE/MK_TYPE", "BASELINE");
        // There is no cutout object yet, so the faces are found on the body by role. The choice
        // between base line and moulding face is made once, before the flip is asked, unlike in
        // TransferBuilderDataToFrec.
        standOn(builder->GetSelectFace(), Ship::ProfileCutoutFaceOfRole(body, onBase ? "BASELINE" : "MOLDINGLINE"));
        builder->SetSectionType(static_cast<JA_PROFILE_BUILDER_SectionOption>(1));
        std::string name;
        if (Ship::ProfileCutoutLibraryName(body, GetSize().utf8_str(), &name)) {
            const tag_t faces = builder->GetSelectFace() ? OM_ask_object_tag(builder->GetSelectFace()) : NULL_TAG;
            builder->SetGuideOffsetVector(ProfileIsFlipped(body, guide ? OM_ask_object_tag(guide) : NULL_TAG, faces));
        }
        setAngle(builder, onBase);
        builder->SetCreateFromLibString(true);
        builder->SetFullLibString(name.c_str());
        // The bodies are made while the builder and its guide curve still exist; both are
        // discarded below.
        builder->PreviewBody(count, bodies);
    } catch (...) {
        // The builder goes first, because its guide section refers to the curve that is then
        // deleted.
        JAX_destroy_builder(builder);
        if (curve) UPDATE_log_object_to_delete(curve);
        throw;
    }
    JAX_destroy_builder(builder);
    if (curve) UPDATE_log_object_to_delete(curve);
}

}  // namespace ShipJA
}  // namespace Vemo
