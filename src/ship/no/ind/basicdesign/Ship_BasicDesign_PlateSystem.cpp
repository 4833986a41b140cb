// The plate system: its names, label table, validation, model check,
// parents, expressions, reselection parents, deletion and the attributes it
// writes after an update. The body road is in
// Ship_BasicDesign_PlateSystem_body.cpp.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_check.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/sc.h"
#include "vemo/smart_object.h"
#include "vemo/sm.h"
#include "vemo/surface_props.h"
#include "vemo/display_state.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// Answers the host's questions about a plate system, apart from building its body. Two checks work
// differently: ValidateData returns the first failing code to its caller, while ImplementCheck
// reports each broken field to the model check and returns nothing. The parent and reselection
// methods walk the same boundary members, namely sheets, face collector, section, planes and
// projection vector. After an update, ImplementPostUpdate goes from the feature record to its
// parameters and body references and writes the stock's attributes on the bodies and their faces.
const char* const kPlateSystemSource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_PlateSystem";

const int kPlateInvalidTightness = 3686275;
const int kPlateInvalidBoundary = 3686282;
const int kPlateNoValidPlanes = 3686283;
const int kPlatePlanesNotParallel = 3686284;
const int kPlateOnePlaneInEdit = 3686304;
// Indexed by PlateAxisIndex in the order X, Y, Z, as is the sheet table below: a first plane that
// fails for the Y axis gives 3686306.
const int kPlatePlaneNotWithin45[3] = {3686305, 3686306, 3686307};
const int kPlateSheetNotThinAlong[3] = {3686308, 3686309, 3686310};

const int kPlateCheckSeverity = 5;

std::string PlateRecordText(const FEATURE_RECORD* record, const char* rest) {
    // Only the fixed head goes through the 64-byte buffer; the caller's text is appended as a
    // string, so its length is not limited here.
    char head[64];
    std::snprintf(head, sizeof head, "Feature record &%p ", static_cast<const void*>(record));
    return std::string(head) + rest;
}

bool PlateSectionHasCurves(const SC_section* section) {
    // A section that exists but holds no curves counts the same as a null one.
    return section && !SC_section_ask_all_members(OM_ask_object_tag(section)).empty();
}

bool PlateCollectorHasFaces(const SC_collector* collector) {
    return collector && !SC_ask_stored_members(OM_ask_object_tag(collector)).empty();
}

int PlateAxisIndex(Utils::Ship_CoordinateAxis_type_t axis) {
    // Every value other than X and Y maps to 2, so the result stays inside the three-entry code
    // tables.
    return axis == Utils::Ship_CoordinateAxis_X ? 0 : axis == Utils::Ship_CoordinateAxis_Y ? 1 : 2;
}

}  // namespace

// Relies on ERROR_raise not coming back, because the method is declared [[noreturn]]. A code
// without a table text is raised with an empty one.
void PlateSystem::RaiseCode(int line, int code) {
    const char* text = ERROR_decode(code);
    ERROR_raise(kPlateSystemSource, line, code, text ? text : "");
}

// Multiply a part length by this factor to enter the kernel, divide a kernel length by it to come
// back.
double PlateSystem::PartToKernel() { return Units::PartToKernel(); }

char* PlateSystem::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.PlateSystem"); }

char* PlateSystem::ask_name_prefix() const { return SM_string_copy("Plate System"); }

// --- label table -------------------------------------------------------------------

void PlateSystem::GetLabelTable(FREF_label*** labels, int* count) const {
    GetLabelTableDo(m_labelTable, labels, count);
}

void PlateSystem::SetLabelTable(FREF_label** labels, int count) {
    SetLabelTableDo(this, m_labelTableAttId, m_labelTable, labels, count);
}

void PlateSystem::SetOneLabel(FREF_label* label) { SetOneLabelDo(this, m_labelTableAttId, m_labelTable, label); }

void PlateSystem::RemoveLabel(FREF_label* label) { RemoveLabelDo(this, m_labelTableAttId, m_labelTable, label); }

// --- validation --------------------------------------------------------------------

int PlateSystem::ValidateBoundaryObjects() const {
    // One filled source is enough, and an empty collector or section does not count. With no
    // sheets, a collector without faces, a null section and one boundary plane, the result is 0.
    if (GetNumBoundarySheets() > 0 || PlateCollectorHasFaces(m_boundaryFaces) || PlateSectionHasCurves(m_boundarySection) ||
        GetNumBoundaryPlanes() > 0)
        return 0;
    return kPlateInvalidBoundary;
}

int PlateSystem::ValidateData() const {
    // Both questions are virtual, so a kind leaves the boundary check either by not using the
    // boundary region or by allowing it to be empty.
    if (AskBoundaryRegionUsed() && !AskEmptyBoundaryAllowed())
        if (int code = ValidateBoundaryObjects()) return code;
    // The unsigned cast lets one comparison cover both ends of the range: -1 becomes a huge number
    // and fails just as 4 does.
    if (static_cast<unsigned>(m_tightness) > 3u) return kPlateInvalidTightness;
    if (m_stock)
        if (int code = m_stock->ValidateThickness(m_distanceTolerance)) return code;
    return 0;
}

// A null sheet passes, so a caller that requires one must test for it separately.
int PlateSystem::ValidateMoldingFaceSheet(tag_t sheet, Utils::Ship_CoordinateAxis_type_t axis) {
    if (!sheet) return 0;
    const tag_t resolved = Utils::AskZanEidOfTaggedObject(sheet);
    // The object is tested here by its tag with no normal; the plane check below does the reverse
    // and passes a normal with a null tag.
    if (Utils::ValidateMoldingFaceObject(axis, nullptr, resolved, false)) return 0;
    return kPlateSheetNotThinAlong[PlateAxisIndex(axis)];
}

int PlateSystem::ValidateMoldingFacePlanes(const std::vector<tag_t>& planes, Utils::Ship_CoordinateAxis_type_t axis,
                                           double angle, bool allowMultiple) {
    // The order decides which code is reported: a first plane that is badly oriented is named
    // before a surplus of planes is, and parallelism is compared last.
    if (planes.empty()) return kPlateNoValidPlanes;
    Math::Point3 point;
    Math::Vector3 first;
    Utils::GetPlaneOriginAndNormal(planes[0], point, first);
    if (!Utils::ValidateMoldingFaceObject(axis, &first, NULL_TAG, false)) return kPlatePlaneNotWithin45[PlateAxisIndex(axis)];
    if (planes.size() > 1 && !allowMultiple) return kPlateOnePlaneInEdit;
    // The angle is in degrees and serves as its sine, so 30 degrees gives a parallel tolerance of
    // about 0.5.
    const double tolerance = std::sin(angle * M_PI / 180.0);
    const double a[3] = {first.x, first.y, first.z};
    // Later planes are compared with the first one, not with their neighbour, so small deviations
    // cannot add up along the list. Only the first plane is tested against the axis.
    for (std::size_t i = 1; i < planes.size(); ++i) {
        Math::Vector3 normal;
        Utils::GetPlaneOriginAndNormal(planes[i], point, normal);
        const double b[3] = {normal.x, normal.y, normal.z};
        if (!VEC3_is_parallel(a, b, tolerance)) return kPlatePlanesNotParallel;
    }
    return 0;
}

// --- model check, parents, expressions, reselection, delete ------------------------

void PlateSystem::ReportCheck(OM_check_control_s* control, const OM::AttributeId& field, const FEATURE_RECORD* record,
                              const char* text) const {
    OM_check_report(control, this, &field, kPlateCheckSeverity, PlateRecordText(record, text));
}

void PlateSystem::ImplementCheck(const FEATURE_RECORD* record, OM_check_control_s* control) const {
    if (!control) return;
    if (!m_boundaryFaces)
        ReportCheck(control, m_boundaryFacesAttId, record, "Boundary Faces collector is NULL");
    if (!m_boundarySection)
        ReportCheck(control, m_boundarySectionAttId, record, "Boundary Section is NULL");
    // Only projection types 1 and 2 need a vector; under other types a null vector is not a
    // finding.
    if ((m_projectionType == 1 || m_projectionType == 2) && !m_projectionVector)
        ReportCheck(control, m_projectionVectorAttId, record, "specified projection direction is invalid");
    if (!m_thicknessDirection)
        ReportCheck(control, m_thicknessDirectionAttId, record, "specified thickness direction is NULL");
    if (!m_offset)
        ReportCheck(control, m_offsetAttId, record, "specified offset expression is NULL");
    if (static_cast<unsigned>(m_tightness) > 3u)
        ReportCheck(control, m_tightnessAttId, record, "specified tightness setting is invalid");
}

void PlateSystem::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    // Sheets and planes are already tags and are passed on as they are, while the three pointer
    // members are tested first because their tag has to be asked for.
    for (int i = 0; i < GetNumBoundarySheets(); ++i) GetParentsOfTag(record, GetNthBoundarySheet(i), mode, parents);
    if (m_boundaryFaces) GetParentsOfTag(record, OM_ask_object_tag(m_boundaryFaces), mode, parents);
    if (m_boundarySection) GetParentsOfTag(record, OM_ask_object_tag(m_boundarySection), mode, parents);
    for (int i = 0; i < GetNumBoundaryPlanes(); ++i) GetParentsOfTag(record, GetNthBoundaryPlane(i), mode, parents);
    if (m_projectionVector) GetParentsOfTag(record, OM_ask_object_tag(m_projectionVector), mode, parents);
}

void PlateSystem::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                   std::vector<UString>& descriptions) const {
    if (!m_stock) return;
    // The two lists run in parallel, so each expression pushed needs its description pushed with
    // it. The visibility is also set on the expression itself, as a side effect of asking: a
    // thickness restricted to the material is hidden.
    if (EXP_expression* e = m_stock->GetThickness()) {
        EXP_set_exp_visibility(e, !m_stock->GetFlagRestrictThicknessToMaterial());
        exps.push_back(e);
        descriptions.emplace_back("Thickness");
    }
    if (EXP_expression* e = m_stock->GetOppositeThickness()) {
        // The opposite thickness is shown only under the two-sided option, but it is listed
        // whatever the option is.
        EXP_set_exp_visibility(e, m_stock->GetThickenOption() == JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided);
        exps.push_back(e);
        descriptions.emplace_back("Opposite Thickness");
    }
    if (EXP_expression* e = m_stock->GetMassDensity()) {
        EXP_set_exp_visibility(e, false);
        exps.push_back(e);
        descriptions.emplace_back("Material Mass Density");
    }
    if (m_offset) {
        exps.push_back(m_offset);
        descriptions.emplace_back("Offset");
    }
}

void PlateSystem::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (!count || !parents) return;
    // Skips null tags and tags for which no object pointer is found, so that only objects that can
    // be reached are offered.
    auto add = [&](tag_t object, const std::string& label) {
        if (object && OM::TAG_ask_pointer_of_tag(object)) CMCP_append_parent_select(parents, count, object, label.c_str());
    };
    // A boundary sheet may be replaced by a body or by a datum plane.
    static const SEL_filter_triple_s kBoundarySheetFilters[2] = {{OBJ_TYPE_SOLID_BODY, OBJ_SUBTYPE_BODY, 35},
                                                                 {OBJ_TYPE_DATUM_PLANE, CMCP_ANY_SUBTYPE, 88}};
    // Indexes count from 0 and labels from 1, so sheet 0 reads "Boundary Sheets 1". A skipped
    // sheet leaves a gap in the numbers, and the rest keep the number of their position.
    for (int i = 0; i < GetNumBoundarySheets(); ++i) {
        const tag_t sheet = GetNthBoundarySheet(i);
        if (sheet && OM::TAG_ask_pointer_of_tag(sheet))
            CMCP_append_parent_select_filtered(parents, count, sheet,
                                               ("Boundary Sheets " + std::to_string(i + 1)).c_str(), 2,
                                               kBoundarySheetFilters);
    }
    if (m_boundaryFaces) add(OM_ask_object_tag(m_boundaryFaces), "Boundary Faces");
    if (m_boundarySection) add(OM_ask_object_tag(m_boundarySection), "Boundary Section");
    for (int i = 0; i < GetNumBoundaryPlanes(); ++i)
        add(GetNthBoundaryPlane(i), "Specify Boundary Plane " + std::to_string(i + 1));
    // The direction is replaced through what it was made from.
    if (m_projectionVector) {
        const tag_t vector = OM_ask_object_tag(m_projectionVector);
        // A vector that is not a smart object adds no entry; otherwise each parent gets its own
        // entry under the same label.
        if (SO_is_smart_object(vector))
            for (tag_t parent : SO_ask_parents(vector)) add(parent, "Projection Direction");
    }
}

void PlateSystem::ImplementDeleteParms(const FEATURE_RECORD*) {
    // The field is cleared before the section is logged for deletion, so the feature no longer
    // refers to an object about to go; the local pointer keeps it at hand for the log call.
    if (SC_section* section = m_boundarySection) {
        SetBoundarySection(nullptr);
        UPDATE_log_object_to_delete(OM_ask_object_tag(section));
    }
}

// --- attributes after an update ----------------------------------------------------

void PlateSystem::AssignPlateBodyAttributes(tag_t body) const {
    // The stock's attributes go on the body and again on each face, and the faces also get the
    // MK_TYPE mark.
    if (!body) return;
    Utils::AssignPlateStockAttributes(m_stock, body, true);
    for (tag_t face : BODY_ask_faces(body)) {
        Utils::AssignStringAttribute(face, "Plate Attributes", "MK_TYPE", "MOLDINGLINE", true);
        Utils::AssignPlateStockAttributes(m_stock, face, true);
    }
}

void PlateSystem::AssignPlateAttributes(FEATURE_RECORD* record) {
    if (!record) return;
    // The method is static and takes the plate system from the record. Parameters that are null or
    // of another class give a null cast, and the record is left alone.
    auto* parms = dynamic_cast<PlateSystem*>(record->GetParms());
    if (!parms) return;
    for (tag_t ref : FREC_ask_body_refs(record))
        if (tag_t body = BREF_ask_zaneid_of_bref(ref)) {
            parms->AssignPlateBodyAttributes(body);
            // The display is regenerated after the attributes of that body are written, once per
            // body.
            DISP_regenerate(body);
        }
}

void PlateSystem::ImplementPostUpdate(FEATURE_RECORD* record) { AssignPlateAttributes(record); }

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
