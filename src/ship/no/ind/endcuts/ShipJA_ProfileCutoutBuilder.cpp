// The profile cutout builder: its checks of the targets and profiles, the
// clash test that pairs them, the commit that makes one cutout per pair
// through clones in the targets' parts, the creation of one cutout with its
// library-sketch feature, the edit of an existing one, and the preview.
#include "ship/no/ind/ShipJA_ProfileCutoutBuilder_SchemaRegistrant.h"

#include <map>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_ProfileCutoutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_pdm.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

namespace K = Ship::Kernel;
using Ship::ProfileCutoutMaker;

const char* const kProfileCutoutBuilderSource = "src/ship/no/ind/ShipJA_ProfileCutoutBuilder";
const char* const kProfileCutoutContext = "ProfileCutout";
// The checks below return codes such as these, with 0 as a pass; the commit and the preview raise
// them as errors.
const int kNotSameStock = 3686571;
const int kContextRefused = 3686573;
const int kTargetNotAlive = 3686574;
const int kProfileNotAlive = 3686575;
const int kNoPenetration = 3686576;
const int kNoSketch = 3685901;
// CheckProfileBody hands these face types to the maker, whose test of the body's face attributes
// decides whether a body counts as a profile.
const char* const kProfileFaceTypes[] = {"MOLDINGLINE", "OPPOSINGMOLDINGLINE", "TOPLINE", "BASELINE"};

// Updates held back while it lives (the previous state comes back, also
// when an exception leaves the scope).
struct ProfileCutoutCommitUpdateLock {
    // The member initializer runs before the constructor body sets the lock, so this holds the
    // outer state. Inside an already locked scope it reads true, and the destructor leaves the
    // lock on.
    bool was = UPDATE_lock();
    ProfileCutoutCommitUpdateLock() { UPDATE_set_lock_state(true); }
    ~ProfileCutoutCommitUpdateLock() { UPDATE_set_lock_state(was); }
    ProfileCutoutCommitUpdateLock(const ProfileCutoutCommitUpdateLock&) = delete;
    ProfileCutoutCommitUpdateLock& operator=(const ProfileCutoutCommitUpdateLock&) = delete;
};

CPD::ICPDUtils* ProfileCutoutCpd() { return Ship::CpdUtils(kProfileCutoutBuilderSource); }

// The reference a cutout keeps of a picked target: the body reference of a
// body, the face reference of a face.
tag_t ReferenceOf(tag_t object) {
    // Which kind comes back matters to the callers: CreateOneFrec must go on from a face reference
    // to its body reference, while a body gives that one directly.
    if (ProfileCutoutMaker::IsSolidBody(object)) return BREF_ask_bref_of_eidbody(object);
    return MOD_UI_ask_fref_of_disp_entity(object);
}

// The lookup's own result is dropped, so a caller gets the text as the lookup left it and cannot
// tell whether the attribute was there.
UString AttributeOf(tag_t object, const char* title) {
    UString value;
    Ship::SHIP_UTILS_GetAttributeValue(object, title, &value);
    return value;
}

}  // namespace

char* ProfileCutoutBuilder::ask_journal_class_name() const { return SM_string_copy(kJournalClass); }

// --- creation and its data --------------------------------------------------------------

void ProfileCutoutBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    PART_part* owner = init_feat_builder_in_owning_part(part, record);
    // The selection lists and the sub-builder below are created within this scope, in the
    // partition of the part that owns the builder, or in the current one when there is no owner.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_profileBodiesAttId, SELECT_create_object_list());
    OM::SetReferencedSubObject(this, m_targetObjectsAttId, SELECT_create_object_list());
    // ConvertFrecToBuilderData makes the sub-builder itself, for the record's own sketch. Falling
    // through would replace it with one for a new sketch.
    if (record) {
        ConvertFrecToBuilderData(record);
        return;
    }
    CreateSubBuilder(part, nullptr, Ship::CustomerDefault("PMAN_Ship_Number").c_str());
}

void ProfileCutoutBuilder::cascade_destroy() {
    // The sub-builder is dropped while this object is still whole, before the base class begins
    // its own destruction. A failed commit destroys its clones explicitly so that this hook runs
    // for them.
    OM::SetReferencedSubObject(this, m_cutoutDataAttId, nullptr);
    JAX_FEAT_BUILDER::cascade_destroy();
}

// A null record gives a sub-builder for a new library sketch; the slave record of an existing
// cutout gives one that edits that sketch.
void ProfileCutoutBuilder::CreateSubBuilder(CM_part* part, FEATURE_RECORD* record, const char* shipNumber) {
    const std::string registration = Ship::Utils::GetSteelFeatureRegistrationFileName().str();
    OM::SetReferencedSubObject(this, m_cutoutDataAttId,
                               SteelFeatureSpreadsheetBuilderFactory::Create(part, record, kProfileCutoutContext,
                                                                             shipNumber, registration.c_str()));
}

void ProfileCutoutBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* parms = dynamic_cast<Ship::ProfileCutoutParms*>(record ? record->GetParms() : nullptr);
    // Catches a null record as well, since the line above turns it into null parameters.
    if (!parms) ERROR_raise(kProfileCutoutBuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
    // The selection holds what the reference stands for, as a pick would.
    m_targetObjects->Clear();
    if (tag_t target = parms->AskTargetEntity()) m_targetObjects->Add(target);
    m_profileBodies->Clear();
    if (parms->GetProfileBody())
        m_profileBodies->Add(ProfileCutoutCpd()->UnlinkObjectForSelection(OM_ask_object_tag(parms->GetProfileBody())));
    SetDistanceTolerance(parms->GetDistanceTolerance());
    SetAngularTolerance(parms->GetAngularTolerance());
    std::vector<FEATURE_RECORD*> slaves;
    ProfileCutoutMaker::GetSlaveFeatures(record, slaves);
    std::string shipNumber;
    FEATURE_RECORD* slave = nullptr;
    // The slave is taken over only when it is the single one and carries spreadsheet parameters.
    // Otherwise it stays null and the sub-builder starts as it would for a new cutout.
    if (slaves.size() == 1)
        if (auto* sheet = dynamic_cast<Ship::SteelFeatureSpreadsheetParms*>(slaves[0]->GetParms())) {
            shipNumber = sheet->GetShipNumber().str();
            slave = slaves[0];
        }
    // Covers a missing slave and also a slave whose ship number is empty; in the second case the
    // slave is still handed to the sub-builder.
    if (shipNumber.empty()) shipNumber = Ship::CustomerDefault("PMAN_Ship_Number");
    CreateSubBuilder(record->GetPart(), slave, shipNumber.c_str());
}

// Gives NULL_TAG for a null list, an index out of range, an object that no longer resolves,
// anything but a solid body or face, and a dead kernel entity. Callers can therefore ask for index
// 0 without looking at the size and test just the result.
tag_t ProfileCutoutBuilder::FindProtoAtIndex(int index, const SELECT_OBJECT_list* list) {
    if (!list || index < 0 || index >= list->GetSize()) return NULL_TAG;
    tag_t object = K::Prototype(list->GetObject(index));
    if (!object || !TAG_ask_pointer_of_tag(object)) return NULL_TAG;
    if (!ProfileCutoutMaker::IsSolidBody(object) && !ProfileCutoutMaker::IsSolidFace(object)) return NULL_TAG;
    return K::Alive(TOPOL_ask_kernel_entity(object)) ? object : NULL_TAG;
}

// --- checks -------------------------------------------------------------------------------

int ProfileCutoutBuilder::CheckTargetObject(unsigned target) const {
    return ProfileCutoutMaker::IsSolidBody(K::Prototype(target)) ? 0 : kTargetNotAlive;
}

// A null or empty list passes; validate_nothrow refuses an empty selection before it gets here.
int ProfileCutoutBuilder::CheckTargetObjects(const SELECT_OBJECT_list* list) const {
    for (int i = 0; list && i < list->GetSize(); ++i)
        if (int code = CheckTargetObject(list->GetObject(i))) return code;
    return 0;
}

int ProfileCutoutBuilder::CheckProfileBody(unsigned profile) const {
    if (!profile) return kProfileNotAlive;
    std::vector<UString> types;
    for (const char* t : kProfileFaceTypes) types.emplace_back(t);
    std::vector<tag_t> faces;
    return ProfileCutoutMaker::IsBodyHasFacesWithAttributes(K::Prototype(profile), types, faces) ? 0
                                                                                                 : kProfileNotAlive;
}

int ProfileCutoutBuilder::CheckProfileBodies(const SELECT_OBJECT_list* list) const {
    const int n = list ? list->GetSize() : 0;
    for (int i = 0; i < n; ++i) {
        if (int code = CheckProfileBody(list->GetObject(i))) return code;
        // Comparing neighbours is enough, because the test is equality of texts: if 0 matches 1
        // and 1 matches 2, then 0 matches 2. Three profiles take two comparisons, and each body
        // has passed its own check before it is compared.
        if (i > 0 && !DoBothProfilesHaveSameStock(list->GetObject(i - 1), list->GetObject(i))) return kNotSameStock;
    }
    return 0;
}

// Same stock means equal section type and equal "VUZ_SIZE", both without regard to case. Without
// registration data neither section type is filled in, so they match and the size alone decides.
bool ProfileCutoutBuilder::DoBothProfilesHaveSameStock(unsigned first, unsigned second) const {
    if (!first || !second) return false;
    const tag_t a = K::Prototype(first), b = K::Prototype(second);
    UString sectionA, sectionB;
    if (Ship::SteelFeatureSpreadsheetData* data = m_cutoutData ? m_cutoutData->GetRegData() : nullptr) {
        data->FindSectionTypeAttribute(a, sectionA);
        data->FindSectionTypeAttribute(b, sectionB);
    }
    return Ship::EqualIgnoringCase(sectionA.str(), sectionB.str()) &&
           Ship::EqualIgnoringCase(AttributeOf(a, "VUZ_SIZE").str(), AttributeOf(b, "VUZ_SIZE").str());
}

bool ProfileCutoutBuilder::CheckClash(unsigned target, unsigned profile) const {
    if (!target || !profile || target == profile) return false;
    const tag_t kernelTarget = TOPOL_ask_kernel_entity(target);
    const tag_t kernelProfile = TOPOL_ask_kernel_entity(profile);
    if (!K::Alive(kernelTarget) || !K::Alive(kernelProfile)) return false;
    // Detection needs no sketch, so the maker gets NULL_TAG for it. The preview builds its maker
    // with a real sketch because that one also makes tools.
    ProfileCutoutMaker maker(kernelTarget, kernelProfile, NULL_TAG);
    maker.SetTolerances(GetDistanceTolerance(), GetAngularTolerance());
    // Both tests must succeed. The clash test comes first, so penetrated faces are not searched
    // for on a pair that does not meet; the null arguments say that just the yes or no is wanted.
    return maker.DetectClash() && maker.FindPenetratedFaces(nullptr, nullptr, nullptr);
}

bool ProfileCutoutBuilder::CheckClash(const std::vector<unsigned>& targets, const std::vector<unsigned>& profiles,
                                      ClashMap& map) const {
    // Starting from an empty map keeps pairs of an earlier call out of the result. The keys are
    // target prototypes: if target 1 meets profiles 7 and 8, and target 2 meets 8, the map becomes
    // 1 to {7, 8} and 2 to {8}. A target that meets nothing gets no entry, so a non-empty map
    // means at least one pair.
    map.clear();
    for (unsigned t : targets) {
        const unsigned target = K::Prototype(t);
        for (unsigned p : profiles) {
            const unsigned profile = K::Prototype(p);
            if (CheckClash(target, profile)) map[target].push_back(profile);
        }
    }
    return !map.empty();
}

bool ProfileCutoutBuilder::CheckClash(ClashMap& map) const {
    // Entries that FindProtoAtIndex refuses are left out here without an error; validate_nothrow
    // reports them itself before it runs this test.
    std::vector<unsigned> targets, profiles;
    for (int i = 0; m_targetObjects && i < m_targetObjects->GetSize(); ++i)
        if (tag_t t = FindProtoAtIndex(i, m_targetObjects)) targets.push_back(t);
    for (int i = 0; m_profileBodies && i < m_profileBodies->GetSize(); ++i)
        if (tag_t p = FindProtoAtIndex(i, m_profileBodies)) profiles.push_back(p);
    return CheckClash(targets, profiles, map);
}

// The checks run from cheap to costly: each selection must first be present, alive and of the
// right kind, and the clash test, which works on the geometry of every pair, comes last.
int ProfileCutoutBuilder::validate_nothrow() {
    try {
        const int targets = m_targetObjects ? m_targetObjects->GetSize() : 0;
        if (targets == 0) return kTargetNotAlive;
        for (int i = 0; i < targets; ++i)
            if (!FindProtoAtIndex(i, m_targetObjects)) return kTargetNotAlive;
        if (int code = CheckTargetObjects(m_targetObjects)) return code;
        const int profiles = m_profileBodies ? m_profileBodies->GetSize() : 0;
        if (profiles == 0) return kProfileNotAlive;
        for (int i = 0; i < profiles; ++i)
            if (!FindProtoAtIndex(i, m_profileBodies)) return kProfileNotAlive;
        if (int code = CheckProfileBodies(m_profileBodies)) return code;
        // Asking for the first profile is enough, since CheckProfileBodies has just established
        // that the others are of the same stock.
        if (!m_cutoutData || !m_cutoutData->DoesEntityUseSameContextAttribute(FindProtoAtIndex(0, m_profileBodies)))
            return kContextRefused;
        ClashMap map;
        if (!CheckClash(map)) return kNoPenetration;
    } catch (std::exception& caught) {
        // A caught exception must not leave this method: it is converted, acknowledged and
        // returned as its code.
        Error::Exception e = Error::Severe::Convert(caught);
        e.Acknowledge();
        return e.askCode();
    }
    return 0;
}

// --- commit -------------------------------------------------------------------------------

void ProfileCutoutBuilder::ReadCutoutParameters(std::vector<UString>& names, std::vector<UString>& values) {
    // The order matters: the data is restored before it is read and cached again afterwards.
    // Without spreadsheet data both lists stay as the caller passed them.
    m_cutoutData->RestoreKRUData();
    if (Tooling::KRUSpreadsheetData* data = m_cutoutData->GetKRUData()) data->GetParameterNameValues(&names, &values);
    m_cutoutData->CacheKRUData();
}

int ProfileCutoutBuilder::commit_feature(FEATURE_RECORD** record) {
    // The mark encloses everything the commit does. Success just deletes it; a failure first rolls
    // the model back to it.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "ProfileCutoutBuilder commit");
    // The clones this commit makes. An undo frees an object it takes back
    // without its destroy hook, which alone releases the spreadsheet data of
    // a clone's sub-builder: a failed commit destroys them first.
    std::vector<tag_t> clones;
    try {
        FEATURE_RECORD* edited = get_frec();
        FEATURE_RECORD* made = nullptr;
        bool cloned = false;
        const tag_t firstTarget = FindProtoAtIndex(0, m_targetObjects);
        // The direct path takes a new cutout with exactly one target and one profile, the target
        // lying in the work part. A clone holds a single pair, so its own commit_feature comes
        // through here when its target's part is the work part, and the cloning goes no deeper.
        if (!edited && m_targetObjects->GetSize() == 1 && m_profileBodies->GetSize() == 1 && firstTarget &&
            PART_ask_part_of_object(firstTarget) == CONTEXT_ask_work_part()) {
            made = CreateOneFrec();
        } else if (!edited) {
            ClashMap map;
            // The answer is not tested: validate_nothrow refuses a selection without a clash.
            // Should one still arrive, the loop makes nothing and the caller's record becomes
            // null.
            CheckClash(map);
            // Remembered because the loop sets the creation part anew for each target; it is made
            // the work part again after the last one.
            PART_part* work = CONTEXT_ask_work_part();
            // The clones only make their records: this commit's update below
            // builds them all, so that the cutouts on one plate make their
            // tools against the plate as it stands and cut it in one boolean,
            // rather than each clone's update cutting one more hole into a
            // plate that every earlier hole made dearer to cut.
            ProfileCutoutCommitUpdateLock locked;
            for (const auto& entry : map) {
                const tag_t target = entry.first;
                if (!target || !TAG_ask_pointer_of_tag(target))
                    ERROR_raise(kProfileCutoutBuilderSource, __LINE__, kTargetNotAlive, nullptr);
                // The part has to be loaded before it is asked for and made the creation part
                // below.
                if (!SHIP_UTILS_loadPartOfObject(target))
                    ERROR_raise(kProfileCutoutBuilderSource, __LINE__, kTargetNotAlive,
                                "Part of object could not be loaded");
                PART_part* targetPart = PART_ask_part_of_object(target);
                ProfileCutoutCpd()->SetCreationPart(targetPart ? OM_ask_object_tag(targetPart) : NULL_TAG);
                for (unsigned profile : entry.second) {
                    if (!profile || !TAG_ask_pointer_of_tag(profile))
                        ERROR_raise(kProfileCutoutBuilderSource, __LINE__, kProfileNotAlive, nullptr);
                    ProfileCutoutBuilder* clone =
                        ProfileCutoutBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr);
                    // The tag is noted before the clone is filled and committed, since both steps
                    // can raise and the handler below must be able to find the clone.
                    clones.push_back(OM_ask_object_tag(clone));
                    CloneToWorkOcc(target, profile, &clone);
                    FEATURE_RECORD* one = nullptr;
                    if (int code = clone->commit_feature(&one))
                        ERROR_raise(kProfileCutoutBuilderSource, __LINE__, code, nullptr);
                    // Several pairs yield several records, but the caller gets just the first:
                    // three pairs make three cutouts and report one.
                    if (!made) made = one;
                    // The clone is not destroyed on the spot. It is logged for deletion, which is
                    // left to this commit's update, after the lock's scope has ended.
                    UPDATE_log_object_to_delete(OM_ask_object_tag(clone));
                    cloned = true;
                }
            }
            if (work) CONTEXT_set_work_part_quiet(work);
        } else {
            auto* parms = dynamic_cast<Ship::ProfileCutoutParms*>(edited->GetParms());
            if (!parms) ERROR_raise(kProfileCutoutBuilderSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
            const tag_t selected = m_profileBodies->GetSize() > 0 ? m_profileBodies->GetObject(0) : NULL_TAG;
            const tag_t stored = parms->GetProfileBody() ? OM_ask_object_tag(parms->GetProfileBody()) : NULL_TAG;
            // The link step gets both the new selection and the body stored in the record.
            // TakeProfile then makes the result the selected profile and the sketch's context,
            // which has to be in place before the slave is committed below.
            const tag_t profileBody = TakeProfile(ProfileCutoutCpd()->LinkObjectForFeature(selected, stored));
            std::vector<FEATURE_RECORD*> slaves;
            ProfileCutoutMaker::GetSlaveFeatures(edited, slaves);
            // This is the same condition under which ConvertFrecToBuilderData could give the
            // sub-builder its slave. With none or several slaves the sketch is left alone, and the
            // edit changes the references and tolerances.
            if (slaves.size() == 1) {
                FEATURE_RECORD* slave = slaves[0];
                if (int code = m_cutoutData->commit_feature(&slave))
                    ERROR_raise(kProfileCutoutBuilderSource, __LINE__, code, nullptr);
                // Read after the slave's commit, so that the sketch is driven with the values just
                // committed and fitted to the profile now selected.
                std::vector<UString> names, values;
                ReadCutoutParameters(names, values);
                if (auto* sheet = dynamic_cast<Ship::SteelFeatureSpreadsheetParms*>(slave->GetParms()))
                    if (tag_t sketch = sheet->GetSketchTag())
                        ProfileCutoutMaker::UpdateSketch(sketch, TOPOL_ask_kernel_entity(profileBody), names, values);
            }
            TransferBuilderDataToFrec(edited);
            // An edited record has to be logged for update here; a new one is logged as created in
            // CreateOneFrec.
            UPDATE_log_object_to_update(OM_ask_object_tag(edited));
            made = edited;
        }
        // Handed out before the update runs. If the update fails, the changes are undone and an
        // exception follows, so the caller must not use the record then.
        if (record) *record = made;
        // Builds what has been recorded so far. In a clone's own commit the outer lock is still
        // on, so the real work waits for the outermost commit.
        if (int code = UPDATE_do_update()) ERROR_raise(kProfileCutoutBuilderSource, __LINE__, code, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        // The clones worked on copies of this sub-builder's data, so it can be reset once all of
        // them are committed and updated. The direct and the edit path keep their data.
        if (cloned) m_cutoutData->ResetBuilderData();
    } catch (std::exception& caught) {
        Error::Exception e = Error::Severe::Convert(caught);
        e.SetLocation(kProfileCutoutBuilderSource, __LINE__);
        // Tags are kept instead of pointers so that each clone is looked up afresh: one that is
        // already gone gives null, fails the cast and is skipped. This must come before the undo.
        for (tag_t t : clones)
            if (auto* clone = dynamic_cast<ProfileCutoutBuilder*>(TAG_ask_pointer_of_tag(t))) JAX_destroy_builder(clone);
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        throw e;
    }
    // Zero is the only value returned; a failure leaves as an exception, after the rollback.
    return 0;
}

void ProfileCutoutBuilder::CloneToWorkOcc(unsigned target, unsigned profile, ProfileCutoutBuilder** clone) {
    if (!clone) ERROR_raise(kProfileCutoutBuilderSource, __LINE__, ERROR_NULL_PTR, nullptr);
    // The commit passes in a clone it has already made and recorded; a caller with a null pointer
    // gets a new one in the work part.
    if (!*clone)
        *clone = ProfileCutoutBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr);
    ProfileCutoutBuilder* c = *clone;
    // Clearing before adding guarantees exactly one target and one profile, even when the clone
    // was used before. The direct path of commit_feature depends on that count.
    c->m_targetObjects->Clear();
    c->m_targetObjects->Add(target);
    c->m_profileBodies->Clear();
    c->m_profileBodies->Add(profile);
    c->m_cutoutData->Copy(m_cutoutData);
    c->SetDistanceTolerance(GetDistanceTolerance());
    c->SetAngularTolerance(GetAngularTolerance());
}

// Shared by creation and edit: makes the given body the one selected profile and returns its
// prototype, whose kernel entity the callers fit the sketch to. The selection is replaced before
// the checks, so it has changed even when they raise.
tag_t ProfileCutoutBuilder::TakeProfile(tag_t profile) {
    m_profileBodies->Clear();
    if (profile) m_profileBodies->Add(profile);
    if (!profile || !SHIP_UTILS_loadPartOfObject(profile))
        ERROR_raise(kProfileCutoutBuilderSource, __LINE__, kProfileNotAlive,
                    "Part of profile body could not be loaded");
    const tag_t body = K::Prototype(profile);
    // TransferBuilderDataToFrec stores the profile as a body reference, so a body without one is
    // refused before anything is made for it.
    if (!BREF_ask_bref_of_eidbody(body)) ERROR_raise(kProfileCutoutBuilderSource, __LINE__, kProfileNotAlive, nullptr);
    // Must precede the sub-builder's commit, which both callers run after this method returns.
    m_cutoutData->SetContextEntity(body);
    return body;
}

FEATURE_RECORD* ProfileCutoutBuilder::CreateOneFrec() {
    const tag_t target = FindProtoAtIndex(0, m_targetObjects);
    const tag_t profile = FindProtoAtIndex(0, m_profileBodies);
    const tag_t targetRef = target ? ReferenceOf(target) : NULL_TAG;
    // The body reference is needed even for a face target, because the part of the body decides
    // where the cutout record is created.
    const tag_t targetBref = ProfileCutoutMaker::IsSolidBody(target) ? targetRef : CM_reference_ask_bref(targetRef);
    if (!targetBref) ERROR_raise(kProfileCutoutBuilderSource, __LINE__, kTargetNotAlive, nullptr);

    const tag_t profileBody = TakeProfile(ProfileCutoutCpd()->MapObjectToWorkContext(profile));
    FEATURE_RECORD* slave = nullptr;
    // The library sketch is made first, as a feature of its own; it becomes the cutout's slave
    // further down, once the cutout record exists.
    if (int code = m_cutoutData->commit_feature(&slave))
        ERROR_raise(kProfileCutoutBuilderSource, __LINE__, code, nullptr);
    std::vector<UString> names, values;
    ReadCutoutParameters(names, values);
    auto* sheet = dynamic_cast<Ship::SteelFeatureSpreadsheetParms*>(slave->GetParms());
    if (tag_t sketch = sheet ? sheet->GetSketchTag() : NULL_TAG)
        ProfileCutoutMaker::UpdateSketch(sketch, TOPOL_ask_kernel_entity(profileBody), names, values);
    // Brings the sketch up to date with its new values before the cutout record is made. Within a
    // clone the outer lock holds this back for the common update.
    if (int code = UPDATE_do_update()) ERROR_raise(kProfileCutoutBuilderSource, __LINE__, code, nullptr);
    // ReadCutoutParameters cached the data before the sketch was driven and updated. It is cached
    // once more here, ahead of TransferBuilderDataToFrec, which writes the cached attributes.
    m_cutoutData->CacheKRUData();

    PART_part* targetPart = PART_ask_part_of_object(BREF_ask_zaneid_of_bref(targetBref));
    FEATURE_RECORD* record = nullptr;
    // The record goes into the part that holds the target body; the work part is just the fallback
    // when no part is found.
    if (int code = CM_create_frec(PART_ask_cm_part_of_part_p(targetPart ? targetPart : CONTEXT_ask_work_part()),
                                  Ship::ProfileCutoutParmsClassId, &record))
        ERROR_raise(kProfileCutoutBuilderSource, __LINE__, code, nullptr);
    auto* parms = static_cast<Ship::ProfileCutoutParms*>(record->GetParms());
    FREC_set_name(record, parms->GetName().str().c_str());
    TransferBuilderDataToFrec(record);
    // This link is how a later edit finds the sketch again, through GetSlaveFeatures. It is made
    // before the record is included in the part's features.
    FREC_add_slave_feature(record, slave, false);
    // The sketch shows as part of the cutout, not on its own.
    FREC_set_slave_flags(slave, FREC_ask_slave_flags(slave) & ~FREC_SLAVE_FLAG_SHOWN);
    if (int code = CM_include_frec(record, true)) ERROR_raise(kProfileCutoutBuilderSource, __LINE__, code, nullptr);
    // The commit's update builds the new cutout, once. Applied here first, it
    // would count as built on the plate, and the update, finding it to build
    // again, would start the plate over and cut every earlier cutout anew.
    UPDATE_log_object_created(OM_ask_object_tag(record));
    return record;
}

// Writes the same data for a new and an edited record. References are stored instead of the picked
// objects, and the record is registered as a user of the body references it depends on.
void ProfileCutoutBuilder::TransferBuilderDataToFrec(FEATURE_RECORD* record) {
    auto* parms = static_cast<Ship::ProfileCutoutParms*>(record->GetParms());
    const tag_t target = FindProtoAtIndex(0, m_targetObjects);
    const tag_t targetRef = target ? ReferenceOf(target) : NULL_TAG;
    parms->SetTargetObject(targetRef ? TAG_ask_pointer_of_tag(targetRef) : nullptr);
    // Just a body target is registered here, as for a face ReferenceOf returns a face reference
    // and not a body reference.
    if (targetRef && ProfileCutoutMaker::IsSolidBody(target)) BREF_add_usedby_frec_to_bref(targetRef, record);
    // TakeProfile has run on both paths, so the list holds one entry and its prototype is known to
    // have a body reference.
    const tag_t profile = m_profileBodies->GetSize() > 0 ? K::Prototype(m_profileBodies->GetObject(0)) : NULL_TAG;
    const tag_t profileRef = profile ? BREF_ask_bref_of_eidbody(profile) : NULL_TAG;
    parms->SetProfileBody(profileRef ? static_cast<BREF*>(TAG_ask_pointer_of_tag(profileRef)) : nullptr);
    if (profileRef) BREF_add_usedby_frec_to_bref(profileRef, record);
    parms->SetDistanceTolerance(GetDistanceTolerance());
    parms->SetAngularTolerance(GetAngularTolerance());
    m_cutoutData->SetParmsCachedSpreadsheetObjectAttributes();
}

// --- preview --------------------------------------------------------------------------------

void ProfileCutoutBuilder::PreviewBody(int* count, int** bodies) {
    // With either output missing nothing is made. Otherwise both are emptied before the first step
    // that can raise, so a caller that catches the error has no list to free.
    if (!count || !bodies) return;
    *count = 0;
    *bodies = nullptr;
    ClashMap map;
    if (!CheckClash(map)) ERROR_raise(kProfileCutoutBuilderSource, __LINE__, kNoPenetration, nullptr);
    int n = 0;
    tag_t* imported = nullptr;
    m_cutoutData->GetImportedSketches(&n, &imported);
    tag_t sketch = NULL_TAG;
    // An imported entry may be a sketch itself or the feature that owns one; the first entry that
    // leads to a sketch is used for every cut.
    for (tag_t t : K::Take(n, imported)) {
        if (SKETCH_ask_feature(t)) {
            sketch = t;
            break;
        }
        FEATURE_RECORD* r = FREC_ask_frec_of_object(t);
        if (r && SKET_is_a_sketch_frec(r)) {
            sketch = SKETCH_ask_sketch_of_feature(t);
            break;
        }
    }
    if (!sketch) ERROR_raise(kProfileCutoutBuilderSource, __LINE__, kNoSketch, nullptr);
    // Read once for the whole preview, then applied to the sketch anew for each profile.
    std::vector<UString> names, values;
    ReadCutoutParameters(names, values);

    std::vector<tag_t> copies;
    try {
        for (const auto& entry : map) {
            const tag_t kernelTarget = TOPOL_ask_kernel_entity(entry.first);
            if (!K::Alive(kernelTarget)) ERROR_raise(kProfileCutoutBuilderSource, __LINE__, kTargetNotAlive, nullptr);
            tag_t body = kernelTarget;
            // For a picked face the whole body it lies on is copied, while the maker below still
            // gets the face as its target.
            if (ProfileCutoutMaker::IsSolidFace(entry.first)) QG_FACE_ask_body(kernelTarget, &body);
            tag_t copy = NULL_TAG;
            QG_ENTITY_copy(body, &copy);
            // Noted at once, so that the handler can delete the copy if a later step raises.
            copies.push_back(copy);
            for (unsigned profile : entry.second) {
                const tag_t kernelProfile = TOPOL_ask_kernel_entity(profile);
                if (!K::Alive(kernelProfile))
                    ERROR_raise(kProfileCutoutBuilderSource, __LINE__, kProfileNotAlive, nullptr);
                // The tools are worked out against the original target and subtracted from the
                // copy, so the hole of one profile does not disturb the tools of the next.
                ProfileCutoutMaker maker(kernelTarget, kernelProfile, sketch);
                maker.SetTolerances(GetDistanceTolerance(), GetAngularTolerance());
                // All pairs share the one sketch, so it has to be fitted to this profile before
                // its tools are made; otherwise they would follow the profile handled before.
                ProfileCutoutMaker::UpdateSketch(sketch, kernelProfile, names, values);
                std::vector<tag_t> tools;
                maker.CreateToolBodies(tools);
                std::vector<tag_t> faces;
                // A tool the kernel cannot subtract leaves the copy uncut:
                // the preview still shows the target.
                if (!tools.empty())
                    ProfileCutoutMaker::AddOrSubtractFromTarget(copy, tools, QG_boolean_subtract,
                                                                maker.GetQGDistanceTolerance(), faces);
            }
            // Temporary attributes are removed from the original as well as from the copy, so the
            // preview does not leave them on the model.
            ProfileCutoutMaker::DeleteTempQGAttribute(copy);
            ProfileCutoutMaker::DeleteTempQGAttribute(body);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kProfileCutoutBuilderSource, __LINE__);
        // The copies pass to the caller only on success. After a failure they are deleted here,
        // leaving out those that are no longer alive.
        for (tag_t c : copies)
            if (K::Alive(c)) QG_ENTITY_delete(1, &c);
        throw;
    }
    *bodies = static_cast<int*>(SM_alloc(copies.size() * sizeof(int)));
    // There is one body per target, not per pair: two targets with three pairs between them give a
    // count of 2.
    for (std::size_t i = 0; i < copies.size(); ++i) (*bodies)[i] = static_cast<int>(copies[i]);
    *count = static_cast<int>(copies.size());
}

}  // namespace ShipJA
}  // namespace Vemo
