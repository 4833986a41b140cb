// The generic plate-system builder: generic plate systems, on mould faces of any orientation; one feature per plane picked, each made
// from a clone that holds its plane.
#include "ship/no/ind/ShipJA_BasicDesign_GenericPlateSystemBuilder_SchemaRegistrant.h"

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

// Turns one set of inputs, a mould sheet or several planes, into the parameters of generic plate
// systems. The type decides which input counts: planes left over from an earlier choice are
// ignored once the type is SheetBody. Initialisation creates the selection objects first, because
// conversion from parameters and cloning both write into them. An element index then picks the
// plane that a clone receives, and conversion to parameters reads the inputs back through
// AskSelectedPlanes.
const char kGenericPlateSystemBuilderSource[] = "src/ship/no/ind/ShipJA_BasicDesign_GenericPlateSystemBuilder";
using Ship::BasicDesign::PlateSystem;
using Ship::BasicDesign::GenericPlateSystem;
namespace BDU = Ship::BasicDesign::Utils;
[[maybe_unused]] const int kGenericPlanesNotParallel = 3686284;

[[noreturn]] void GenericPlateSystemInvalidType(int line) {
    ERROR_raise(kGenericPlateSystemBuilderSource, line, MODL_ERR_BAD_INPUT, "Invalid Generic Plate System mold face type.");
}

GenericPlateSystem* GenericPlateSystemParms(Ship::FeatureParms* parms, const char* wrongClass, int line) {
    return PlateSystemBuilder::CheckedParms<GenericPlateSystem>(
        parms, "Ship BasicDesign Generic Plate System parms are NULL.", wrongClass, kGenericPlateSystemBuilderSource, line);
}

}  // namespace

// The order matters: the selections must exist before the record's parameters are converted, since
// the conversion fills them. The base class does not convert for this builder, because
// GetFeatureParmsClass answers the generic plate system's own class.
void GenericPlateSystemBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    PlateSystemBuilder::init_object(part, record);
    CreateSelections();
    if (record) ConvertParmsToBuilderData(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)));
    ReferSectionToProjection();
}

void GenericPlateSystemBuilder::CreateSelections() {
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    // The scope is opened before the selection objects are created, so that they belong to the
    // partition of the owning part. Without an owning part the work part is used, and without
    // either the current partition.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    SetMoldFaceSheet(SELECT_create_object());
    SetMoldFacePlanes(SELECT_create_object_list());
    SetMoldFacePlaneList(UICOMPJA_list_create(owner));
}

char* GenericPlateSystemBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.GenericPlateSystemBuilder"); }
int GenericPlateSystemBuilder::GetFeatureParmsClass(int) const { return GenericPlateSystem::ThisClassId; }
Vemo::UString GenericPlateSystemBuilder::GetDesignElementName() const { return "GenericPlateSystem"; }
int GenericPlateSystemBuilder::GetWeldType() const { return 61; }
const char* GenericPlateSystemBuilder::GetCustomerDefaultString() const { return "Generic"; }

std::vector<tag_t> GenericPlateSystemBuilder::AskSelectedPlanes() const {
    if (GetType() != JA_GENERIC_PLATE_SYSTEM_BUILDER_types_Planes) return {};
    return SelectedPlanes(m_moldFacePlanes, m_moldFacePlaneList);
}

// Planes from the selection and from the plane list are counted together, so two picked and one
// listed make three features. With type Planes and nothing picked the count is 0.
int GenericPlateSystemBuilder::GetNumberOfDesignElements() const {
    return GetType() == JA_GENERIC_PLATE_SYSTEM_BUILDER_types_Planes ? static_cast<int>(AskSelectedPlanes().size()) : 1;
}

int GenericPlateSystemBuilder::ValidateSelectedPlanes() const {
    if (GetType() != JA_GENERIC_PLATE_SYSTEM_BUILDER_types_Planes) return 0;
    // Any orientation will do, as long as the planes are parallel.
    const std::vector<tag_t> planes = AskSelectedPlanes();
    if (planes.size() < 2) return 0;
    // The tolerance is in degrees. The cross product of two unit normals has the sine of their
    // angle as its length, so the limit is a sine too: 0.5 degrees gives about 0.0087.
    const double tolerance = std::sin(m_angleTolerance * M_PI / 180.0);
    Math::Point3 origin;
    Math::Vector3 first, other;
    BDU::GetPlaneOriginAndNormal(planes[0], origin, first);
    // Each further plane is compared with the first one only, not with its neighbours.
    for (size_t i = 1; i < planes.size(); ++i) {
        BDU::GetPlaneOriginAndNormal(planes[i], origin, other);
        const double cx = first.y * other.z - first.z * other.y, cy = first.z * other.x - first.x * other.z,
                     cz = first.x * other.y - first.y * other.x;
        // Opposite normals also have a cross product of length zero, so planes that face opposite
        // ways count as parallel.
        if (std::sqrt(cx * cx + cy * cy + cz * cz) > tolerance) return kGenericPlanesNotParallel;
    }
    return 0;
}

// A sheet body is accepted here without a check of its own. The plane check returns a code, which
// is raised here, so ValidateSelectedPlanes can also be asked without an exception.
void GenericPlateSystemBuilder::ImplementValidateBuilderData() {
    switch (GetType()) {
        case JA_GENERIC_PLATE_SYSTEM_BUILDER_types_SheetBody: break;
        case JA_GENERIC_PLATE_SYSTEM_BUILDER_types_Planes:
            if (int code = ValidateSelectedPlanes()) RaiseCode(__LINE__, code);
            break;
        default: GenericPlateSystemInvalidType(__LINE__);
    }
}

void GenericPlateSystemBuilder::ImplementConvertBuilderDataToParms(int index, Ship::FeatureParms* given) {
    GenericPlateSystem* parms = GenericPlateSystemParms(given, "Parms are not for a Ship Generic Plate System System.", __LINE__);
    parms->SetType(GetType());
    // The helper answers false for a type it does not handle, which is reported as an invalid
    // mould face type. The plane vector is empty unless the type is Planes.
    if (!SheetOrPlanesToParms(index, GetType(), m_moldFaceSheet->GetValue(), AskSelectedPlanes(), parms))
        GenericPlateSystemInvalidType(__LINE__);
}

void GenericPlateSystemBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* given) {
    GenericPlateSystem* parms = GenericPlateSystemParms(given, "Parms are not for a Ship BasicDesign Generic Plate System.", __LINE__);
    if (!SheetOrPlanesFromParms(parms, m_moldFaceSheet, m_moldFacePlanes, m_moldFacePlaneList))
        GenericPlateSystemInvalidType(__LINE__);
    // A stored type of zero becomes SheetBody and any other value becomes Planes.
    SetType(parms->GetType() ? JA_GENERIC_PLATE_SYSTEM_BUILDER_types_Planes : JA_GENERIC_PLATE_SYSTEM_BUILDER_types_SheetBody);
}

void GenericPlateSystemBuilder::ImplementCloneBuilder(int index, ShipJA::FeatureParmsBuilder* given) {
    auto* source = dynamic_cast<GenericPlateSystemBuilder*>(given);
    if (!source)
        ERROR_raise(kGenericPlateSystemBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Wrong builder passed to CloneBuilder");
    // A clone may arrive here without its selection objects, and the copy below writes into them.
    if (!m_moldFaceSheet) CreateSelections();
    SetType(source->GetType());
    // The index runs through the source's picked planes and then its listed ones: with two picked
    // and one listed, index 2 is the listed plane. The clone receives it in its plane selection,
    // not in its plane list.
    if (!SheetOrPlanesToClone(index, source->GetType(), source->m_moldFaceSheet->GetValue(), source->AskSelectedPlanes(),
                              m_moldFaceSheet, m_moldFacePlanes))
        GenericPlateSystemInvalidType(__LINE__);
}

bool GenericPlateSystemBuilder::GetMoldFaceInfo(Math::Point3* point, Math::Vector3* normal, bool* replaced) const {
    return SheetOrPlanesMoldFaceInfo<GenericPlateSystem>(GetType(), m_moldFaceSheet->GetValue(), AskSelectedPlanes(), point, normal,
                                            replaced);
}

// For a sheet body the base update is skipped unless the caller forces it; with planes it runs on
// each call.
void GenericPlateSystemBuilder::UpdateTargetBodies(bool force) {
    if (force || GetType() != JA_GENERIC_PLATE_SYSTEM_BUILDER_types_SheetBody) PlateSystemBuilder::UpdateTargetBodies(force);
}

void GenericPlateSystemBuilder::implement_destroy() {}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
