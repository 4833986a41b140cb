// The longitudinal bulkhead plate system: a sheet body, a plane, or section
// curves extruded from a plane facing ship X up to a limit plane.
#include <cmath>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_LongitudinalBulkhead_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_loops.h"
#include "vemo/curve_plane.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_check.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/surface_props.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// Makes the bulkhead's sheets from a sheet body, a plane, or section curves swept from a plane to
// a limit plane. The extrusion path has its own validators, which return 0 or an error code:
// creation raises the code, while the check turns it into a message. CreateBody accepts one
// section loop and makes one sheet; CreateBodies accepts several and makes a sheet for each. The
// stored type decides which inputs are read, so every method branches on it first.
const char* const kBulkheadSource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_LongitudinalBulkhead";
const char* const kLongBkhdInvalidType = "Invalid Longitudinal Bulkhead mold face type.";

// The validators return these codes and 0 means valid, so a caller can test the result directly as
// a condition.
const int kNoExtrusionPlane = 3686297;
const int kNoLimitPlane = 3686298;
const int kPlanesSameLocation = 3686299;
const int kNoSectionCurves = 3686300;
const int kMultipleLoops = 3686301;
const int kSectionNotParallel = 3686302;
const int kLimitAngleTooLarge = 3686303;
const int kLongBkhdPlaneNotWithin45OfX = 3686305;
const int kLimitIsNoPlane = 3686744;

double ExtrusionDot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void ExtrusionPlaneOf(tag_t plane, double point[3], double normal[3]) {
    Math::Point3 p;
    Math::Vector3 n;
    Utils::GetPlaneOriginAndNormal(plane, p, n);
    point[0] = p.x, point[1] = p.y, point[2] = p.z;
    normal[0] = n.x, normal[1] = n.y, normal[2] = n.z;
}

// The direction from the first end of a chain to its last (part units);
// false when the curves give no ends.
bool ExtrusionChainDirection(const std::vector<tag_t>& chain, double direction[3]) {
    double first[3], last[3];
    // The first pass reads the start limit of the first curve, the second the end limit of the
    // last curve. The curves between them are not looked at.
    for (int end = 0; end < 2; ++end) {
        const tag_t curve = end == 0 ? chain.front() : chain.back();
        EVC_p_t evaluator = nullptr;
        if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return false;
        double limits[2], point[3];
        const bool ok = EVC_ask_curve_limits(evaluator, limits) == 0 &&
                        EVC_evaluate(evaluator, 0, limits[end], point, nullptr) == 0;
        // The evaluator is freed before the result is tested, so a failed evaluation does not leak
        // it.
        EVC_free(evaluator);
        if (!ok) return false;
        for (int k = 0; k < 3; ++k) (end == 0 ? first : last)[k] = point[k];
    }
    double length = 0;
    for (int k = 0; k < 3; ++k) direction[k] = last[k] - first[k];
    VEC3_unitize(direction, 1e-10, &length);
    // A chain whose ends meet has no direction and answers false, as does one shorter than the
    // tolerance.
    return length > 1e-10;
}

}  // namespace

char* LongitudinalBulkhead::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.LongitudinalBulkhead");
}

char* LongitudinalBulkhead::ask_name_prefix() const { return SM_string_copy("LongitudinalBulkhead"); }

// --- extrusion validation ----------------------------------------------------------

std::vector<std::vector<tag_t>> LongitudinalBulkhead::SectionLoops(SC_section* section) {
    // A null section or one without curves gives an empty list, which callers must tell apart from
    // a single loop.
    std::vector<std::vector<tag_t>> loops;
    if (!section) return loops;
    const std::vector<tag_t> curves = SC_section_ask_all_members(OM_ask_object_tag(section));
    if (curves.empty()) return loops;
    MODL_loops_s chains;
    // Curves are joined where their ends meet within the modelling distance tolerance. A closed
    // square of four lines and one separate line therefore count as two loops.
    MODL_build_loops(curves, MODL_ask_distance_tolerance(), &chains);
    loops = chains.closed;
    loops.insert(loops.end(), chains.open.begin(), chains.open.end());
    // A curve that joined no chain becomes a loop of its own, so no section curve is silently
    // dropped.
    for (tag_t single : chains.leftover) loops.push_back({single});
    return loops;
}

int LongitudinalBulkhead::ValidateExtrusionSection(tag_t plane, SC_section* section, double angle,
                                                   bool allowMultipleLoops, bool editMode) {
    if (!plane) return kNoExtrusionPlane;
    // A missing section passes here, because it may not have been chosen yet; callers that need
    // one must test for it themselves.
    if (!section) return 0;
    const std::vector<std::vector<tag_t>> loops = SectionLoops(section);
    if (loops.empty()) return kNoSectionCurves;
    // Several loops pass only when they are allowed and this is not an edit. CreateBody asks with
    // false and true, so it gets one loop at most; CreateBodies asks with true and false.
    if (loops.size() > 1 && (!allowMultipleLoops || editMode)) return kMultipleLoops;
    double planePoint[3], planeNormal[3];
    ExtrusionPlaneOf(plane, planePoint, planeNormal);
    // The angle is in degrees and becomes a sine for the parallel test: 30 degrees gives 0.5.
    const double tolerance = std::sin(angle * M_PI / 180.0);
    for (const std::vector<tag_t>& loop : loops) {
        double point[3], normal[3];
        if (CURVE_ask_plane_of_curves(static_cast<int>(loop.size()), loop.data(), MODL_ask_distance_tolerance(),
                                      MODL_ask_angle_tolerance(), point, normal) != 0)
            return kSectionNotParallel;
        // Curves on one straight line lie in many planes, so no single normal exists and a zero
        // vector marks the case. It must be handled before the parallel test, which needs a real
        // normal.
        if (ExtrusionDot(normal, normal) == 0.0) {
            // A straight loop: it lies in a plane parallel to the mould
            // plane when it runs across the plane's normal.
            double direction[3];
            if (!ExtrusionChainDirection(loop, direction)) return kSectionNotParallel;
            // For unit vectors this product is the sine of the angle between the line and the
            // plane. A line tilted by 1 degree gives about 0.0175, which fails against a tolerance
            // of 0.5 degrees (about 0.0087). The modelling tolerance is used here, not the angle
            // passed in.
            if (std::fabs(ExtrusionDot(direction, planeNormal)) > std::sin(MODL_ask_angle_tolerance() * M_PI / 180.0))
                return kSectionNotParallel;
        } else if (!VEC3_is_parallel(normal, planeNormal, tolerance)) {
            return kSectionNotParallel;
        }
    }
    return 0;
}

int LongitudinalBulkhead::ValidateExtrusionPlanes(tag_t plane, tag_t limit, double) {
    if (!limit) return kNoLimitPlane;
    if (!plane) return kNoExtrusionPlane;
    // Anything else (a curve, a frame of the ship's grid that is no plane
    // object) has no normal to extrude to: refused here, not at the commit.
    double origin[3], normal[3];
    // The tag must lead to a live object before it is queried. Either of the two plane kinds is
    // enough, so the second query runs only when the first refuses.
    if (!OM::TAG_ask_pointer_of_tag(limit) || (!DPLANE_ask(limit, origin, normal) && !PLANE_ask(limit, origin, normal)))
        return kLimitIsNoPlane;
    double p[3], n[3], q[3], m[3];
    ExtrusionPlaneOf(plane, p, n);
    ExtrusionPlaneOf(limit, q, m);
    // Dividing by both lengths lets the normals have any length but zero. The clamp is needed
    // because rounding can push the quotient just past 1, where acos gives no number and the
    // comparisons below would all be false.
    const double cosine = std::max(-1.0, std::min(1.0, ExtrusionDot(n, m) / std::sqrt(ExtrusionDot(n, n) * ExtrusionDot(m, m))));
    const double c = std::acos(cosine) * 180.0 / M_PI;
    // Parallel planes count whichever way their normals face, so both 0 and 180 degrees lead here.
    if (std::fabs(c) <= 1e-10 || std::fabs(c - 180.0) <= 1e-10) {
        const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        // Only the distance along the normal matters. From a plane at the origin facing X, a limit
        // at (0, 5, 0) is the same plane and is refused, while one at (10, 5, 0) lies 10 away and
        // passes.
        if (std::fabs(ExtrusionDot(d, n)) < 1e-10) return kPlanesSameLocation;
        return 0;
    }
    // Since a normal may face either way, the limits mirror each other about 90 degrees: 44 and
    // 136 pass, 60 and 120 are refused. The small margin lets a plane at exactly 45 degrees
    // through despite rounding.
    if (c > 45.0000000001 && c < 134.9999999999) return kLimitAngleTooLarge;
    return 0;
}

int LongitudinalBulkhead::ValidateExtrusionInputs(tag_t plane, tag_t limit, SC_section* section, double angle,
                                                  bool allowMultipleLoops, bool editMode) {
    // The checks run in a fixed order and the first failure is returned: the plane, its direction
    // against ship X, the section, then the limit. The direction test comes after the null test
    // because it reads the plane's normal.
    if (!plane) return kNoExtrusionPlane;
    Math::Point3 point;
    Math::Vector3 normal;
    Utils::GetPlaneOriginAndNormal(plane, point, normal);
    if (!Utils::ValidateMoldingFaceObject(Utils::Ship_CoordinateAxis_X, &normal, NULL_TAG, false))
        return kLongBkhdPlaneNotWithin45OfX;
    // Without a section the other inputs are still validated, so a result of 0 does not prove that
    // there is anything to sweep.
    if (section)
        if (int code = ValidateExtrusionSection(plane, section, angle, allowMultipleLoops, editMode)) return code;
    return ValidateExtrusionPlanes(plane, limit, angle);
}

// --- the extrusion -----------------------------------------------------------------

void LongitudinalBulkhead::CalculateExtrusionBoundingBox(const double corners[8][3], const Math::Point3* planePoint,
                                                         const Math::Vector3* planeNormal,
                                                         const Math::Point3* limitPoint,
                                                         const Math::Vector3* limitNormal, Math::Vector3* direction,
                                                         bool* alongNormal, bool* againstLimitNormal,
                                                         double box[6]) const {
    // The two points and two normals are read without a test and must not be null; direction and
    // both flags are optional. All input is in part units.
    const double p[3] = {planePoint->x, planePoint->y, planePoint->z};
    const double n[3] = {planeNormal->x, planeNormal->y, planeNormal->z};
    const double l[3] = {limitPoint->x, limitPoint->y, limitPoint->z};
    const double m[3] = {limitNormal->x, limitNormal->y, limitNormal->z};
    for (int i = 0; i < 8; ++i) {
        const double* c = corners[i];
        const double toPlane[3] = {c[0] - p[0], c[1] - p[1], c[2] - p[2]};
        // Each corner is moved along the plane's normal, once onto the plane and once onto the
        // limit. With the plane at x = 0, the limit at x = 10, both facing X, corner (3, 2, 0)
        // gives t1 = -3 and t2 = 7, hence (0, 2, 0) and (10, 2, 0).
        const double t1 = -ExtrusionDot(toPlane, n) / ExtrusionDot(n, n);
        const double toLimit[3] = {l[0] - c[0], l[1] - c[1], l[2] - c[2]};
        // The divisor is zero when the limit stands at right angles to the plane.
        // ValidateExtrusionPlanes refuses such a pair, so it should have passed before this runs.
        const double t2 = ExtrusionDot(toLimit, m) / ExtrusionDot(n, m);
        double p1[3], p2[3];
        for (int k = 0; k < 3; ++k) {
            p1[k] = c[k] + t1 * n[k];
            p2[k] = c[k] + t2 * n[k];
        }
        // The first corner alone settles the direction and both flags, and it seeds the box so
        // that the minimum and maximum start from a real point.
        if (i == 0) {
            double d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]}, length = 0;
            VEC3_unitize(d, 1e-10, &length);
            if (direction) *direction = {d[0], d[1], d[2]};
            const double diff[3] = {d[0] - n[0], d[1] - n[1], d[2] - n[2]};
            // The direction has unit length, so this comparison holds only for a unit plane
            // normal. An opposite direction gives a squared difference of 4.
            if (alongNormal) *alongNormal = ExtrusionDot(diff, diff) < 1e-20;
            if (againstLimitNormal) *againstLimitNormal = ExtrusionDot(d, m) < 0;
            for (int k = 0; k < 3; ++k) box[k] = box[k + 3] = p1[k];
        }
        // The box spans both ends of the sweep, with the minima in entries 0 to 2 and the maxima
        // in 3 to 5.
        for (const double* q : {p1, p2})
            for (int k = 0; k < 3; ++k) {
                box[k] = std::min(box[k], q[k]);
                box[k + 3] = std::max(box[k + 3], q[k]);
            }
    }
    // The conversion waits until the box is complete, so that every comparison above is made in
    // part units.
    const double s = PartToKernel();
    for (int k = 0; k < 6; ++k) box[k] *= s;
}

int LongitudinalBulkhead::CreateBody(const FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    int sheet = 0;
    const bool extrusion = m_type == JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion;
    if (m_type == JA_LONGITUDINAL_BULKHEAD_BUILDER_types_SheetBody ||
        m_type == JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Planes) {
        sheet = CreateSheetOrPlaneSheet(m_type, m_moldFaceSheet, m_moldFacePlane, kLongBkhdInvalidType);
    } else if (extrusion) {
        // Validation comes before any geometry is read, so the sweep below can count on two usable
        // planes and, if a section exists, on a single loop.
        if (int code = ValidateExtrusionInputs(m_moldFacePlane, m_extrusionLimit, m_moldFaceSection,
                                               m_angleTolerance, false, true))
            RaiseCode(__LINE__, code);
        // Without a section the sheet stays 0, and FinishBody is still called with it.
        if (m_moldFaceSection) {
            // All members can go into one sweep because the validation has just refused a section
            // with more than one loop.
            const std::vector<tag_t> curves = SC_section_ask_all_members(OM_ask_object_tag(m_moldFaceSection));
            Math::Point3 pp, lp;
            Math::Vector3 pn, ln;
            Utils::GetPlaneOriginAndNormal(m_moldFacePlane, pp, pn);
            Utils::GetPlaneOriginAndNormal(m_extrusionLimit, lp, ln);
            sheet = CreateSweepBody(static_cast<int>(curves.size()), curves.data(), &pp, &pn, &lp, &ln);
        }
    } else {
        RaiseInvalid(__LINE__, kLongBkhdInvalidType);
    }
    FinishBody(record, sheet, !extrusion, true, body);
    return 0;
}

void LongitudinalBulkhead::CreateBodies(std::vector<int>& sheets) {
    // An unknown type takes this branch as well and is left to the shared helper, which is given
    // the message for it.
    if (m_type != JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion) {
        CreateSheetOrPlaneBodies(m_type, m_moldFaceSheet, m_moldFacePlane, kLongBkhdInvalidType, sheets);
        return;
    }
    if (int code = ValidateExtrusionInputs(m_moldFacePlane, m_extrusionLimit, m_moldFaceSection, m_angleTolerance,
                                           true, false))
        RaiseCode(__LINE__, code);
    Math::Point3 pp, lp;
    Math::Vector3 pn, ln;
    Utils::GetPlaneOriginAndNormal(m_moldFacePlane, pp, pn);
    Utils::GetPlaneOriginAndNormal(m_extrusionLimit, lp, ln);
    // Each loop is swept between the same two planes. A sweep that gives 0 is skipped and the rest
    // go on, so the list can hold fewer sheets than there are loops; with no section nothing is
    // added.
    for (const std::vector<tag_t>& loop : SectionLoops(m_moldFaceSection))
        if (int made = CreateSweepBody(static_cast<int>(loop.size()), loop.data(), &pp, &pn, &lp, &ln))
            sheets.push_back(made);
}

bool LongitudinalBulkhead::GetMoldFaceInfo(Math::Point3* point, Math::Vector3* normal) const {
    // An extrusion gives no mould-face point and normal here: the outputs get the origin and +Z,
    // and the answer is false. A type outside 0 to 2 is treated alike and not raised, unlike in
    // CreateBody.
    if (m_type == JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion || m_type < 0 || m_type > 2) {
        if (point) *point = {0, 0, 0};
        if (normal) *normal = {0, 0, 1};
        return false;
    }
    return GetSheetOrPlaneMoldFaceInfo(m_type, m_moldFaceSheet, m_moldFacePlane, point, normal);
}

// --- check, parents, reselection, delete ------------------------------------------

void LongitudinalBulkhead::ImplementCheck(const FEATURE_RECORD* record, OM_check_control_s* control) const {
    // This comes before the switch, so without a control even an unknown type raises nothing.
    if (!control) return;
    auto report = [&](const OM::AttributeId& field, const char* rest) { ReportCheck(control, field, record, rest); };
    switch (m_type) {
    case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_SheetBody:
        if (!m_moldFaceSheet)
            report(m_moldFaceSheetAttId, "mold face sheet is NULL");
        else if (ValidateMoldingFaceSheet(m_moldFaceSheet, Utils::Ship_CoordinateAxis_Y))
            report(m_moldFaceSheetAttId,
                   "minimum size of mold face sheet bounding box is not in ship coordinate Y direction.");
        break;
    case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Planes:
        if (!m_moldFacePlane)
            report(m_moldFacePlaneAttId, "mold face plane is NULL");
        else if (ValidateMoldingFacePlanes({m_moldFacePlane}, Utils::Ship_CoordinateAxis_Y, m_angleTolerance, true))
            report(m_moldFacePlaneAttId,
                   "plane normal of mold face plane is not within 45 degrees of ship coordinate Y direction.");
        break;
    // Here the plane is where the sweep starts, so its normal is tested against ship X, whereas a
    // plane that is itself the mould face is tested against ship Y.
    case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion: {
        if (!m_moldFacePlane) report(m_moldFacePlaneAttId, "mold face plane is NULL");
        if (!m_extrusionLimit) report(m_extrusionLimitAttId, "extrusion limit plane is NULL");
        if (!m_moldFaceSection) report(m_moldFaceSectionAttId, "Extrusion Section is NULL");
        // The three missing inputs are reported separately before this stop, so one check can name
        // them all. The tests below need all three.
        if (!m_moldFacePlane || !m_extrusionLimit || !m_moldFaceSection) break;
        Math::Point3 point;
        Math::Vector3 normal;
        Utils::GetPlaneOriginAndNormal(m_moldFacePlane, point, normal);
        if (!Utils::ValidateMoldingFaceObject(Utils::Ship_CoordinateAxis_X, &normal, NULL_TAG, false))
            report(m_moldFacePlaneAttId,
                   "plane normal of extrusion plane is not within 45 degrees of ship coordinate X direction.");
        // The same loop rules apply as in CreateBody, so a section with two loops is reported here
        // before it would raise there. A bad limit is still reported after a bad section.
        if (ValidateExtrusionSection(m_moldFacePlane, m_moldFaceSection, m_angleTolerance, false, true))
            report(m_moldFaceSectionAttId, "extrusion section is invalid.");
        if (ValidateExtrusionPlanes(m_moldFacePlane, m_extrusionLimit, m_angleTolerance))
            report(m_extrusionLimitAttId, "extrusion limit plane is invalid.");
        break;
    }
    default:
        RaiseInvalid(__LINE__, kLongBkhdInvalidType);
    }
}

void LongitudinalBulkhead::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    switch (m_type) {
    case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_SheetBody:
        GetParentsOfTag(record, m_moldFaceSheet, mode, parents);
        break;
    case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Planes:
        GetParentsOfTag(record, m_moldFacePlane, mode, parents);
        break;
    // All three extrusion inputs are parents, so the bulkhead depends on its limit plane and
    // section as well as on the mould plane.
    case JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion:
        GetParentsOfTag(record, m_moldFacePlane, mode, parents);
        GetParentsOfTag(record, m_extrusionLimit, mode, parents);
        if (m_moldFaceSection) GetParentsOfTag(record, OM_ask_object_tag(m_moldFaceSection), mode, parents);
        break;
    default:
        RaiseInvalid(__LINE__, kLongBkhdInvalidType);
    }
}

void LongitudinalBulkhead::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>&,
                                            std::vector<UString>&) const {}

void LongitudinalBulkhead::ImplementAskUiParents(const FEATURE_RECORD*, int* count,
                                                 CMCP_parent_select_c** parents) const {
    // The type is tested before the output pointers, so an unknown type raises even when the
    // caller passes null for them.
    if (m_type < 0 || m_type > 2) RaiseInvalid(__LINE__, kLongBkhdInvalidType);
    if (!count || !parents) return;
    if (m_type != JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion) {
        AddSheetOrPlaneUiParent(m_type, m_moldFaceSheet, m_moldFacePlane, count, parents);
        return;
    }
    auto add = [&](tag_t object, const char* label) {
        // A tag that no longer leads to an object is left out of the reselection list.
        if (object && OM::TAG_ask_pointer_of_tag(object)) CMCP_append_parent_select(parents, count, object, label);
    };
    add(m_moldFacePlane, "Specify Mold Face Plane");
    add(m_extrusionLimit, "Specify Extrusion Plane");
    if (m_moldFaceSection) add(OM_ask_object_tag(m_moldFaceSection), "Extrusion Section");
}

void LongitudinalBulkhead::ImplementDeleteParms(const FEATURE_RECORD*) {
    // The pointer is kept in a local because the field is cleared before the deletion is logged.
    // Only the section is deleted with the parameters; the sheet and the planes are left alone.
    if (SC_section* section = m_moldFaceSection) {
        SetMoldFaceSection(nullptr);
        UPDATE_log_object_to_delete(OM_ask_object_tag(section));
    }
}

void LongitudinalBulkhead::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool, OM::Set*, bool* goOn) {
    ImplementKindProcessDeleteLinks(goOn);
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
