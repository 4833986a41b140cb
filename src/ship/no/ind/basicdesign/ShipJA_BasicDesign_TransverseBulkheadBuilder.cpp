// The transverse-bulkhead builder: transverse bulkheads, whose mould faces face the ship's X axis; one feature per plane picked, each made
// from a clone that holds its plane.
#include "ship/no/ind/ShipJA_BasicDesign_TransverseBulkheadBuilder_SchemaRegistrant.h"

#include <cmath>
#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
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

// Makes transverse bulkheads from either a sheet body or a set of planes. The type chosen in the
// builder decides which selection is checked, written to the parms, read back or handed to a
// clone, and shared PlateSystemBuilder helpers do the copying. The planes come from two sources, a
// selection and a list, which AskSelectedPlanes joins for the other methods. The selections must
// be created before parms are loaded or a clone is filled, and a type the helpers do not accept
// raises an error.
const char kTransverseBulkheadBuilderSource[] = "src/ship/no/ind/ShipJA_BasicDesign_TransverseBulkheadBuilder";
using Ship::BasicDesign::PlateSystem;
using Ship::BasicDesign::TransverseBulkhead;
namespace BDU = Ship::BasicDesign::Utils;
[[maybe_unused]] const int kTransverseBulkheadPlanesNotParallel = 3686284;

// Does not return, so callers need no fallback after it. The line is passed in so that the error
// points at the caller.
[[noreturn]] void TransverseBulkheadInvalidType(int line) {
    ERROR_raise(kTransverseBulkheadBuilderSource, line, MODL_ERR_BAD_INPUT, "Invalid Transverse Bulkhead mold face type.");
}

// Each caller supplies its own text for a wrong class, while the text for null parms is shared.
TransverseBulkhead* TransverseBulkheadParms(Ship::FeatureParms* parms, const char* wrongClass, int line) {
    return PlateSystemBuilder::CheckedParms<TransverseBulkhead>(
        parms, "Ship BasicDesign Transverse Bulkhead parms are NULL.", wrongClass, kTransverseBulkheadBuilderSource, line);
}

}  // namespace

void TransverseBulkheadBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    // The order matters: the base is set up, then the selections are made, then the record's parms
    // fill them. With no record the selections stay empty.
    PlateSystemBuilder::init_object(part, record);
    CreateSelections();
    if (record) ConvertParmsToBuilderData(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)));
    ReferSectionToProjection();
}

// Called from init_object, and from ImplementCloneBuilder when the builder has no sheet selection
// yet.
void TransverseBulkheadBuilder::CreateSelections() {
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    // Keeps the new selection objects in the owning part's partition, or in the current one when
    // there is no part.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    SetMoldFaceSheet(SELECT_create_object());
    SetMoldFacePlanes(SELECT_create_object_list());
    SetMoldFacePlaneList(UICOMPJA_list_create(owner));
}

char* TransverseBulkheadBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.TransverseBulkheadBuilder"); }
int TransverseBulkheadBuilder::GetFeatureParmsClass(int) const { return TransverseBulkhead::ThisClassId; }
Vemo::UString TransverseBulkheadBuilder::GetDesignElementName() const { return "TransverseBulkhead"; }
int TransverseBulkheadBuilder::GetWeldType() const { return 59; }
const char* TransverseBulkheadBuilder::GetCustomerDefaultString() const { return "TrnsBkhd"; }

std::vector<tag_t> TransverseBulkheadBuilder::AskSelectedPlanes() const {
    // For other types the planes are ignored even if some are still selected, so a leftover
    // selection cannot affect a sheet bulkhead.
    if (GetType() != JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes) return {};
    return SelectedPlanes(m_moldFacePlanes, m_moldFacePlaneList);
}

int TransverseBulkheadBuilder::GetNumberOfDesignElements() const {
    // One element per plane, so three planes give 3 and an empty plane selection gives 0. Other
    // types count as one.
    return GetType() == JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes ? static_cast<int>(AskSelectedPlanes().size()) : 1;
}

int TransverseBulkheadBuilder::ValidateSelectedPlanes() const {
    // Zero means no error, so a type without planes passes here and is judged by the caller's own
    // switch.
    if (GetType() != JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes) return 0;
    // The planes are tested against the ship's X axis with the builder's angle tolerance. The last
    // argument differs between creating and editing.
    return PlateSystem::ValidateMoldingFacePlanes(AskSelectedPlanes(), BDU::Ship_CoordinateAxis_X, m_angleTolerance,
                                                  !IsEditing());
}

void TransverseBulkheadBuilder::ImplementValidateBuilderData() {
    int code = 0;
    // Each case leaves a code, zero when the input is fine, and the single raise below reports it.
    // An unknown type raises at once.
    switch (GetType()) {
        case JA_TRANSVERSE_BULKHEAD_BUILDER_types_SheetBody:
            code = PlateSystem::ValidateMoldingFaceSheet(m_moldFaceSheet->GetValue(), BDU::Ship_CoordinateAxis_X);
            break;
        case JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes: code = ValidateSelectedPlanes(); break;
        default: TransverseBulkheadInvalidType(__LINE__);
    }
    if (code) RaiseCode(__LINE__, code);
}

void TransverseBulkheadBuilder::ImplementConvertBuilderDataToParms(int index, Ship::FeatureParms* given) {
    TransverseBulkhead* parms = TransverseBulkheadParms(given, "Parms are not for a Ship Transverse Bulkhead System.", __LINE__);
    parms->SetType(GetType());
    // The helper returns false when the type is neither sheet nor planes. The index goes along
    // with the full plane list, since each feature made takes its own plane.
    if (!SheetOrPlanesToParms(index, GetType(), m_moldFaceSheet->GetValue(), AskSelectedPlanes(), parms))
        TransverseBulkheadInvalidType(__LINE__);
}

void TransverseBulkheadBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* given) {
    TransverseBulkhead* parms = TransverseBulkheadParms(given, "Parms are not for a Ship BasicDesign Transverse Bulkhead.", __LINE__);
    if (!SheetOrPlanesFromParms(parms, m_moldFaceSheet, m_moldFacePlanes, m_moldFacePlaneList))
        TransverseBulkheadInvalidType(__LINE__);
    // The type is set after the selections have loaded. A stored type of 0 becomes the sheet body,
    // and any other value that got past the helper becomes planes.
    SetType(parms->GetType() ? JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes : JA_TRANSVERSE_BULKHEAD_BUILDER_types_SheetBody);
}

void TransverseBulkheadBuilder::ImplementCloneBuilder(int index, ShipJA::FeatureParmsBuilder* given) {
    auto* source = dynamic_cast<TransverseBulkheadBuilder*>(given);
    if (!source)
        ERROR_raise(kTransverseBulkheadBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Wrong builder passed to CloneBuilder");
    // A clone may arrive here without its selections. They are needed below, where the sheet and
    // plane selections are passed on to be filled.
    if (!m_moldFaceSheet) CreateSelections();
    SetType(source->GetType());
    // The source's type decides what is copied, and the index accompanies the source's planes so
    // that the clone can hold the one meant for it.
    if (!SheetOrPlanesToClone(index, source->GetType(), source->m_moldFaceSheet->GetValue(), source->AskSelectedPlanes(),
                              m_moldFaceSheet, m_moldFacePlanes))
        TransverseBulkheadInvalidType(__LINE__);
}

bool TransverseBulkheadBuilder::GetMoldFaceInfo(Math::Point3* point, Math::Vector3* normal, bool* replaced) const {
    return SheetOrPlanesMoldFaceInfo<TransverseBulkhead>(GetType(), m_moldFaceSheet->GetValue(), AskSelectedPlanes(), point, normal,
                                            replaced);
}

void TransverseBulkheadBuilder::UpdateTargetBodies(bool force) {
    // A sheet body updates its targets only when forced, while planes do so on each call.
    if (force || GetType() != JA_TRANSVERSE_BULKHEAD_BUILDER_types_SheetBody) PlateSystemBuilder::UpdateTargetBodies(force);
}

void TransverseBulkheadBuilder::implement_destroy() {}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
