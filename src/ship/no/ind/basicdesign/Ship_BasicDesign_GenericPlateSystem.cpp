// The GenericPlateSystem plate system: its mould sheet from a sheet body or a plane.
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_GenericPlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/om_check.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// Builds the mould sheet of a plate system from one of two inputs, picked by the stored type: 0
// reads the sheet body, 1 reads the plane. Body creation, the mould-face query and the reselection
// list pass the type and both inputs to shared helpers, which make the choice. The parent query
// and the check test the type here, so a new mould-face kind has to be added in both places.
const char* const kGenericInvalidType = "Invalid Generic Plate System mold face type.";

}  // namespace

char* GenericPlateSystem::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.GenericPlateSystem"); }

char* GenericPlateSystem::ask_name_prefix() const { return SM_string_copy("GenericPlateSystem"); }

// The output is cleared before any work, so a caller that gets no further result reads 0 and not
// an old value. The return value is 0 on every normal path.
int GenericPlateSystem::CreateBody(const FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    const int sheet = CreateSheetOrPlaneSheet(m_type, m_moldFaceSheet, m_moldFacePlane, kGenericInvalidType);
    FinishBody(record, sheet, true, true, body);
    return 0;
}

void GenericPlateSystem::CreateBodies(std::vector<int>& sheets) {
    CreateSheetOrPlaneBodies(m_type, m_moldFaceSheet, m_moldFacePlane, kGenericInvalidType, sheets);
}

bool GenericPlateSystem::GetMoldFaceInfo(Math::Point3* point, Math::Vector3* normal) const {
    return GetSheetOrPlaneMoldFaceInfo(m_type, m_moldFaceSheet, m_moldFacePlane, point, normal);
}

// Only the input in use becomes a parent: with type 0, a plane still held from an earlier choice
// adds no dependency. Another type adds nothing and raises nothing.
void GenericPlateSystem::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    if (m_type == 0) GetParentsOfTag(record, m_moldFaceSheet, mode, parents);
    if (m_type == 1) GetParentsOfTag(record, m_moldFacePlane, mode, parents);
}

void GenericPlateSystem::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>&,
                          std::vector<UString>&) const {}

void GenericPlateSystem::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    AddSheetOrPlaneUiParent(m_type, m_moldFaceSheet, m_moldFacePlane, count, parents);
}

void GenericPlateSystem::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool, OM::Set*, bool* goOn) {
    ImplementKindProcessDeleteLinks(goOn);
}

// A missing input is reported only when the type needs it, so a null plane is no error while the
// type is 0.
void GenericPlateSystem::ImplementCheck(const FEATURE_RECORD* record, OM_check_control_s* control) const {
    if (!control) return;
    if (m_type == 0 && !m_moldFaceSheet) ReportCheck(control, m_moldFaceSheetAttId, record, "mold face sheet is NULL");
    if (m_type == 1 && !m_moldFacePlane) ReportCheck(control, m_moldFacePlaneAttId, record, "mold face plane is NULL");
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
