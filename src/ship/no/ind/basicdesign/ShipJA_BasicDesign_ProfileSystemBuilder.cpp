// The profile-system builder: the boundaries of a profile system, their
// conversion to and from the feature, clones for design elements and the
// interactive preview.
#include "ship/no/ind/ShipJA_BasicDesign_ProfileSystemBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <exception>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/known_errors.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

const char kProfileSystemBuilderSource[] = "src/ship/no/ind/ShipJA_BasicDesign_ProfileSystemBuilder";
using Ship::BasicDesign::ProfileSystem;
namespace BDU = Ship::BasicDesign::Utils;

// Both conversions to and from the feature pass their parameters through here, so after the call
// they can use the pointer unchecked. Null raises with the caller's own text, an object of another
// class with the fixed text, and both errors carry the caller's line.
ProfileSystem* ProfileBuilderParms(Ship::FeatureParms* parms, const char* nullText, int line) {
    if (!parms) ERROR_raise(kProfileSystemBuilderSource, line, MODL_ERR_BAD_INPUT, nullText);
    auto* system = dynamic_cast<ProfileSystem*>(parms);
    if (!system)
        ERROR_raise(kProfileSystemBuilderSource, line, MODL_ERR_BAD_INPUT, "Invalid Profile System Feature Parms.");
    return system;
}

// A boundary is a single object although it is held in a list: entries after the first are
// ignored. A null or empty list answers NULL_TAG, which callers treat as no boundary.
tag_t ProfileFirstObject(const SELECT_OBJECT_list* list) { return list && list->GetSize() > 0 ? list->GetObject(0) : NULL_TAG; }

// The object a clone in the work part uses for one of the source's: its
// prototype when that lies in the work part, else a copy linked into it.
tag_t ProfileObjectInWorkPart(tag_t object) {
    if (!object) return object;
    // An object without a prototype stands for itself, so the part test below works for
    // occurrences and plain objects alike.
    tag_t prototype = OCC_ask_prototype(object);
    if (!prototype) prototype = object;
    if (PART_ask_part_of_object(prototype) == CONTEXT_ask_work_part()) return prototype;
    return Ship::CpdUtils(__FILE__)->MapObjectIntoElement(prototype);
}

}  // namespace

char* ProfileSystemBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ProfileSystemBuilder");
}

int ProfileSystemBuilder::GetFeatureParmsClass(int) const { return ProfileSystem::ThisClassId; }

void ProfileSystemBuilder::PostCreatePreview(ProfileSystem*) {}

ProfileSystem* ProfileSystemBuilder::CreateFeatureParms() {
    // The class id comes from a virtual call, so a derived builder gets parameters of its own
    // class. If that class is not a profile system the cast answers null, which Preview tests for.
    return dynamic_cast<ProfileSystem*>(OM_create_object(GetFeatureParmsClass(-1)));
}

void ProfileSystemBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    FeatureParmsBuilder::init_object(part, record);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    {
        // The lists are made in the partition of the builder's part, or the current one when there
        // is no part. The inner braces end the scope before the feature is loaded.
        OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
        SetBoundary1(SELECT_create_object_list());
        SetBoundary2(SELECT_create_object_list());
    }
    // On editing, the stored values are loaded here only when the class id is exactly the base
    // one. A derived builder that answers another id is not loaded by this call. The lists must
    // exist by now, because the conversion adds to them.
    if (record && GetFeatureParmsClass(0) == ProfileSystem::ThisClassId)
        ConvertParmsToBuilderData(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)));
}

// --- conversion -------------------------------------------------------------------------

void ProfileSystemBuilder::ImplementConvertBuilderDataToParms(int element, Ship::FeatureParms* given) {
    ProfileSystem* parms = ProfileBuilderParms(given, "Ship Basic Design Profile System Parms are NULL.", __LINE__);
    // Element -1 marks a preview, whose temporary parameters belong to no feature. The picked
    // boundaries then go in as they are, while a real feature gets the storing objects made for
    // its record.
    const bool preview = element == -1;
    FEATURE_RECORD* record = parms->AskRecord();
    tag_t boundary1 = ProfileFirstObject(m_boundary1), boundary2 = ProfileFirstObject(m_boundary2);
    if (!preview) {
        boundary1 = BDU::AskStoringTaggedObjectOfSolid(record, false, boundary1);
        boundary2 = BDU::AskStoringTaggedObjectOfSolid(record, false, boundary2);
    }
    parms->SetReverseDirection(m_boundaryReverse);
    parms->SetBoundary1(boundary1);
    parms->SetBoundary2(boundary2);
    parms->SetBoundary1Plane(m_boundary1Plane);
    parms->SetBoundary2Plane(m_boundary2Plane);
    // Without a record the builder is creating a feature. When editing, the flag is left as it
    // was.
    if (!get_frec()) parms->SetIsCreate(true);
}

void ProfileSystemBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* given) {
    ProfileSystem* parms = ProfileBuilderParms(given, "Ship Basic Design Profile System parms are NULL.", __LINE__);
    // The stored object is turned back into the entity the selection works with, the reverse of
    // the storing step above. It is added without clearing the list, so the list is expected to be
    // empty: only the first entry is read later.
    if (tag_t b = parms->GetBoundary1()) m_boundary1->Add(BDU::AskZanEidOfTaggedObject(b));
    if (tag_t b = parms->GetBoundary2()) m_boundary2->Add(BDU::AskZanEidOfTaggedObject(b));
    SetBoundary1Plane(parms->GetBoundary1Plane());
    SetBoundary2Plane(parms->GetBoundary2Plane());
    SetBoundaryReverse(parms->GetReverseDirection());
}

void ProfileSystemBuilder::ImplementCloneBuilder(int, ShipJA::FeatureParmsBuilder* given) {
    auto* source = dynamic_cast<ProfileSystemBuilder*>(given);
    if (!source)
        ERROR_raise(kProfileSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Wrong builder passed to CloneBuilder");
    PART_part* work = CONTEXT_ask_work_part();
    {
        // The clone gets lists of its own in the work part's partition, so later picks in the
        // clone do not alter the source's lists.
        OM::PartitionScope scope(work ? PART_ask_partition(work) : OM::OM_ask_current_partition());
        SetBoundary1(SELECT_create_object_list());
        SetBoundary2(SELECT_create_object_list());
    }
    if (tag_t b = ProfileObjectInWorkPart(ProfileFirstObject(source->m_boundary1))) m_boundary1->Add(b);
    if (tag_t b = ProfileObjectInWorkPart(ProfileFirstObject(source->m_boundary2))) m_boundary2->Add(b);
    SetBoundary1Plane(ProfileObjectInWorkPart(source->m_boundary1Plane));
    SetBoundary2Plane(ProfileObjectInWorkPart(source->m_boundary2Plane));
    SetBoundaryReverse(source->m_boundaryReverse);
}

int ProfileSystemBuilder::commit_feature(FEATURE_RECORD** record) {
    // The curves are found through the record's present parameters, so they are shown before the
    // base class commits.
    SetFeatureCurvesBlankStatus(0);
    return FeatureParmsBuilder::commit_feature(record);
}

void ProfileSystemBuilder::cascade_destroy() {
    SetFeatureCurvesBlankStatus(0);
    // Preview curves outlive the undo mark of the preview that made them, so they are deleted here
    // while the builder still holds their tags.
    DeletePreviewCurves();
    FeatureParmsBuilder::cascade_destroy();
}

void ProfileSystemBuilder::ValidateBoundaries() const {
    // Each boundary is checked by itself: an object for the first and a plane for the second pass,
    // an object and a plane for the first raise. A boundary with neither passes too.
    if ((ProfileFirstObject(m_boundary1) && m_boundary1Plane) || (ProfileFirstObject(m_boundary2) && m_boundary2Plane))
        ERROR_raise(__FILE__, __LINE__, 3686320, nullptr);
}

// --- preview ------------------------------------------------------------------------------

void ProfileSystemBuilder::AddPreviewCurves(const std::vector<tag_t>& curves) {
    // New curves go behind those already held: with two held, three more take indices 2, 3 and 4.
    int n = GetNumPreviewCurves();
    for (tag_t c : curves) SetNthPreviewCurves(n++, c);
}

void ProfileSystemBuilder::DeletePreviewCurves() {
    const int n = GetNumPreviewCurves();
    if (n == 0) return;
    // The tags are read through the stored count, so the entities are deleted before the count is
    // set to 0.
    BDU::DeleteEntitiesInTagVectorImmediately(AskPreviewCurves());
    SetNumPreviewCurves(0);
}

void ProfileSystemBuilder::SetFeatureCurvesBlankStatus(int status) {
    FEATURE_RECORD* record = get_frec();
    // A builder that is creating has no record and therefore no curves to hide or show.
    if (!record) return;
    auto* parms = dynamic_cast<ProfileSystem*>(FREC_ask_parms_of_frec(record));
    if (!parms) return;
    std::vector<tag_t> curves;
    parms->GetAllCurves(curves);
    for (tag_t c : curves) {
        if (status == 1)
            ds0316(c);
        else
            DS_display_object(c);
        // The sleep state follows the display: 1 for hidden curves, 0 for any other status.
        RM_set_sleep_state(c, status == 1 ? 1 : 0);
    }
}

void ProfileSystemBuilder::Preview(int* count, int** bodies) {
    // Invalid input ends the preview before the mark is set: the previous preview curves stay, and
    // the outputs are not written. They are also left alone when only curves result or a step
    // fails, so the caller has to preset them.
    if (validate_nothrow() != 0) return;
    const char* markName = "Apply for preview";
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, markName);
    int code = 0;
    std::vector<tag_t> curves;
    try {
        ProfileSystem* parms = CreateFeatureParms();
        if (!parms) ERROR_raise(kProfileSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Invalid Profile System Feature Parms.");
        // The last preview's curves are removed inside the mark, so that undoing a failed preview
        // covers their deletion too.
        DeletePreviewCurves();
        ConvertBuilderDataToParms(-1, parms);
        std::vector<int> solids;
        // Failing to build solids does not fail the preview. The error is acknowledged, any
        // partial result dropped, and the empty list leads to the curves instead.
        try {
            parms->CreateSolidBodies(solids, true);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            solids.clear();
        }
        // Zero entries are removed before the test for emptiness: 0, 57, 0 leaves one body, while
        // 0, 0 leaves none and the curves are made.
        solids.erase(std::remove(solids.begin(), solids.end(), 0), solids.end());
        if (solids.empty()) {
            parms->CreateCurves(curves);
        } else if (count && bodies) {
            *count = static_cast<int>(solids.size());
            *bodies = static_cast<int*>(SM_alloc(sizeof(int) * solids.size()));
            for (std::size_t i = 0; i < solids.size(); ++i) (*bodies)[i] = solids[i];
        }
        // The hook runs while the temporary parameters still exist; they are deleted right after
        // it.
        PostCreatePreview(parms);
        OM::OM_delete_object(parms);
        // Hiding comes last, so a preview that fails in an earlier step does not hide the edited
        // feature's curves.
        SetFeatureCurvesBlankStatus(1);
    } catch (const Error::Exception& e) {
        // These errors do not leave Preview; the code only decides between undoing to the mark and
        // keeping the result.
        code = e.askCode();
    } catch (const std::exception&) {
        code = ERROR_INTERNAL;
    }
    if (code) {
        // After the undo the new curve tags are not recorded, since the curves were made under
        // this mark.
        UNDO_ZAN_undo_to_mark(mark, markName);
    } else {
        UNDO_ZAN_delete_mark(mark, markName);
        // The preview curves are kept past the mark, so that the next preview
        // or the builder's end removes them.
        AddPreviewCurves(curves);
    }
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
