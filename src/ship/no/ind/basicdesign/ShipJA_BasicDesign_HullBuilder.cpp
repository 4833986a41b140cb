// The hull builder: the hull's mould face is a sheet body or a set of faces,
// and the hull is built without boundaries and without a solid.
#include "ship/no/ind/ShipJA_BasicDesign_HullBuilder_SchemaRegistrant.h"

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/known_errors.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

// Carries a hull's mould face, a sheet or a collector of faces, between the builder, the hull's
// parameters and clones. The type selects which of the two goes into the parameters, and the other
// is left alone there. Collectors need care over ownership: the builder works on a mapped or
// copied collector, and when an existing hull is edited its contents are brought back into the one
// the feature holds. The preview builds the body from temporary parameters that are deleted again
// whether or not the build succeeds.
const char kHullBuilderSource[] = "src/ship/no/ind/ShipJA_BasicDesign_HullBuilder";
using Ship::BasicDesign::Hull;
namespace BDU = Ship::BasicDesign::Utils;

Hull* HullParms(Ship::FeatureParms* parms, const char* wrongClass, int line) {
    return PlateSystemBuilder::CheckedParms<Hull>(parms, "Ship BasicDesign Hull parms are NULL.", wrongClass,
                                                  kHullBuilderSource, line);
}

// Tag 0 and an object that is not a collector both give null, so callers can pass on a tag without
// testing it.
SC_collector* CollectorOf(tag_t tag) { return tag ? dynamic_cast<SC_collector*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr; }


}  // namespace

SC_collector* HullBuilder::NewFaceCollector() const {
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    // The scope must be open before the collector is created, so that the collector lands in the
    // owning part's partition and not in whichever one is current.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    const tag_t collector = SC_create_face_collector();
    SC_set_option(collector, SC_OPTION_OTHER_PARTS_PASSIVE, true);
    SC_set_option(collector, SC_OPTION_NON_MODELING_OWNER, true);
    return CollectorOf(collector);
}

void HullBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    PlateSystemBuilder::init_object(part, record);
    {
        PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
        OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
        // The selection has to exist before the conversion below, which writes the stored sheet
        // into it. The enclosing block ends the partition scope before that conversion starts.
        SetMoldFaceSheet(SELECT_create_object());
    }
    if (record) ConvertParmsToBuilderData(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)));
    ReferSectionToProjection();
    // The conversion leaves no collector when there is no record or the hull stores no faces; an
    // empty one is made then, so that faces can be added.
    if (!m_moldFaces) SetMoldFaces(NewFaceCollector());
}

char* HullBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.HullBuilder"); }
int HullBuilder::GetFeatureParmsClass(int) const { return Hull::ThisClassId; }

void HullBuilder::ImplementValidateBuilderData() {}

void HullBuilder::ImplementConvertBuilderDataToParms(int index, Ship::FeatureParms* given) {
    Hull* parms = HullParms(given, "Parms are not for a Ship Hull System.", __LINE__);
    FEATURE_RECORD* record = parms->AskOwningRecord();
    parms->SetType(GetType());
    if (GetType() == JA_HULL_BUILDER_types_SheetBody) {
        // Index -1 stands for the preview, and the helper is told so because it then treats the
        // sheet differently from one stored for a real feature.
        parms->SetMoldFaceSheet(BDU::AskStoringTaggedObjectOfSolid(record, index == -1, m_moldFaceSheet->GetValue()));
    } else if (index == 0 && IsEditing()) {
        // Editing keeps the feature's collector in play: the builder's faces are brought into it,
        // and the collector that results is the one stored. A preview (index -1) or a new hull
        // takes the branch below and uses the builder's collector directly.
        const tag_t kept =
            Ship::CpdUtils(__FILE__)->BringCollectorIntoFeature(TagOfObject(m_moldFaces), TagOfObject(parms->GetMoldFaces()));
        parms->SetMoldFaces(CollectorOf(kept));
    } else {
        parms->SetMoldFaces(m_moldFaces);
    }
}

void HullBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* given) {
    Hull* parms = HullParms(given, "Parms are not for a Ship BasicDesign Hull.", __LINE__);
    SetType(static_cast<JA_HULL_BUILDER_types>(parms->GetType()));
    // A hull without a stored sheet leaves the sheet selection as it is.
    if (parms->GetMoldFaceSheet()) m_moldFaceSheet->SetValue(BDU::AskZanEidOfTaggedObject(parms->GetMoldFaceSheet()));
    // The builder edits a collector of its own, never the feature's.
    const tag_t feature = TagOfObject(parms->GetMoldFaces());
    SetMoldFaces(feature ? CollectorOf(Ship::CpdUtils(__FILE__)->MapObjectOutOfElement(feature)) : nullptr);
}

void HullBuilder::ImplementCloneBuilder(int, ShipJA::FeatureParmsBuilder* given) {
    auto* source = dynamic_cast<HullBuilder*>(given);
    if (!source) ERROR_raise(kHullBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Wrong builder passed to CloneBuilder");
    // A clone may not have its sheet selection yet, and the sheet branch below writes into it.
    if (!m_moldFaceSheet) {
        PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
        OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
        SetMoldFaceSheet(SELECT_create_object());
    }
    SetType(source->GetType());
    if (source->GetType() == JA_HULL_BUILDER_types_SheetBody) {
        m_moldFaceSheet->SetValue(ObjectForWorkPart(source->m_moldFaceSheet->GetValue()));
        SetMoldFaces(NewFaceCollector());
    } else if (source->m_moldFaces) {
        // The faces are copied so that clone and source each have their own collector; sharing one
        // would let an edit of either change both.
        SetMoldFaces(CollectorOf(SC_collector_copy(TagOfObject(source->m_moldFaces))));
    } else {
        SetMoldFaces(NewFaceCollector());
    }
}

int HullBuilder::PreviewBody(int* count, int** bodies) {
    // The outputs are cleared before anything can fail, so a caller that gets an error code back
    // sees a count of 0 and no array.
    if (count) *count = 0;
    if (bodies) *bodies = nullptr;
    int body = 0;
    const int code = RunUnderMark("Apply for preview", [&] {
        ValidateBuilderData();
        Ship::BasicDesign::PlateSystem* parms = CreateTemporaryParms();
        try {
            parms->CreateBody(nullptr, 0, &body);
        } catch (...) {
            // The temporary parameters are deleted before the exception goes on, because the
            // deletion after the try block is not reached then. Rethrowing leaves the failure to
            // RunUnderMark, whose code is returned below.
            DeleteTemporaryParms(parms);
            throw;
        }
        DeleteTemporaryParms(parms);
    });
    if (code) return code;
    // Body 0 means that nothing was built and gives an empty array, not an array holding a 0.
    ConvertQGBodyToArray(body ? std::vector<int>{body} : std::vector<int>(), count, bodies);
    return 0;
}

bool HullBuilder::GetMoldFaceInfo(Math::Point3* point, Math::Vector3* normal, bool* replaced) const {
    *point = {0, 0, 0};
    *normal = {0, 0, 1};
    *replaced = false;
    // Null when no hull is being edited; the selected sheet is then passed on with NULL_TAG as the
    // sheet to compare it with.
    const auto* edited = dynamic_cast<const Hull*>(EditedParms());
    return SheetMoldFaceInfo(m_moldFaceSheet->GetValue(), edited ? edited->GetMoldFaceSheet() : NULL_TAG, point,
                             normal, replaced);
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
