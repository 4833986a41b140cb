// The TransverseBulkhead plate system: its mould sheet from a sheet body or a plane.
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_TransverseBulkhead_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/om_check.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// Makes a plate system's mould sheet from one of two inputs, chosen by m_type: 0 uses the sheet in
// m_moldFaceSheet, 1 the plane in m_moldFacePlane. Creation, the mould face query and the UI
// parents pass the type and both inputs to shared helpers, while the parent list and the check
// branch on the type themselves. The check measures either input against the ship's X axis.
const char* const kTrnsBkhdInvalidType = "Invalid Transverse Bulkhead mold face type.";

}  // namespace

char* TransverseBulkhead::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.TransverseBulkhead"); }

char* TransverseBulkhead::ask_name_prefix() const { return SM_string_copy("TransverseBulkhead"); }

int TransverseBulkhead::CreateBody(const FEATURE_RECORD* record, int, int* body) {
    // Cleared before the sheet is made, so the caller does not read an old value if control leaves
    // before FinishBody.
    if (body) *body = 0;
    const int sheet = CreateSheetOrPlaneSheet(m_type, m_moldFaceSheet, m_moldFacePlane, kTrnsBkhdInvalidType);
    FinishBody(record, sheet, true, true, body);
    return 0;
}

void TransverseBulkhead::CreateBodies(std::vector<int>& sheets) {
    CreateSheetOrPlaneBodies(m_type, m_moldFaceSheet, m_moldFacePlane, kTrnsBkhdInvalidType, sheets);
}

bool TransverseBulkhead::GetMoldFaceInfo(Math::Point3* point, Math::Vector3* normal) const {
    return GetSheetOrPlaneMoldFaceInfo(m_type, m_moldFaceSheet, m_moldFacePlane, point, normal);
}

void TransverseBulkhead::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    // Only the input that the type selects becomes a parent, so a tag left in the other member
    // adds no dependency here. A type other than 0 or 1 adds nothing.
    if (m_type == 0) GetParentsOfTag(record, m_moldFaceSheet, mode, parents);
    if (m_type == 1) GetParentsOfTag(record, m_moldFacePlane, mode, parents);
}

void TransverseBulkhead::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>&,
                          std::vector<UString>&) const {}

void TransverseBulkhead::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    AddSheetOrPlaneUiParent(m_type, m_moldFaceSheet, m_moldFacePlane, count, parents);
}

void TransverseBulkhead::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool, OM::Set*, bool* goOn) {
    ImplementKindProcessDeleteLinks(goOn);
}

// Reports at most one message per call, tied to the attribute id of the input in use. The
// validators return true for a fault, and the null tests come first so that they run only on an
// input that is set.
void TransverseBulkhead::ImplementCheck(const FEATURE_RECORD* record, OM_check_control_s* control) const {
    if (!control) return;
    if (m_type == 0) {
        if (!m_moldFaceSheet)
            ReportCheck(control, m_moldFaceSheetAttId, record, "mold face sheet is NULL");
        else if (ValidateMoldingFaceSheet(m_moldFaceSheet, Utils::Ship_CoordinateAxis_X))
            ReportCheck(control, m_moldFaceSheetAttId, record,
                        "minimum size of mold face sheet bounding box is not in ship coordinate X direction.");
    }
    if (m_type == 1) {
        if (!m_moldFacePlane)
            ReportCheck(control, m_moldFacePlaneAttId, record, "mold face plane is NULL");
        else if (ValidateMoldingFacePlanes({m_moldFacePlane}, Utils::Ship_CoordinateAxis_X, m_angleTolerance, true))
            ReportCheck(control, m_moldFacePlaneAttId, record,
                        "plane normal of mold face plane is not within 45 degrees of ship coordinate X direction.");
    }
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
