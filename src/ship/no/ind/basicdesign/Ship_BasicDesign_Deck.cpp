// The deck plate system: a sheet body, a plane, or a camber across the ship
// between the hull sides swept through the hull.
#include <cmath>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/om_check.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// Builds the deck's body from its type: a given sheet, a plane, or a camber curve swept through
// the hull. For cambers, GetCamberInfo finds where a line across the ship meets the hull on each
// side, CreateCamberSheet draws an arc or three straight segments over those two points, and the
// resulting wire is extended to the hull. The other methods check the inputs, list the expressions
// and name the parents, following the same split by type. The type numbers are compared by order,
// with sheet and plane below the two cambers. Side points are in kernel units, while expressions
// are in part units and are scaled by PartToKernel.
const char* const kDeckSource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_Deck";
const char* const kDeckInvalidType = "Invalid Deck mold face type.";

const int kNoHull = 3686285;
const int kNoHullBody = 3686286;
const int kNoCamberPlane = 3686287;
const int kCamberPlaneAlongZ = 3686288;
const int kNoCenterHeight = 3686289;
const int kNoCamberHeight = 3686290;
const int kNoCamberOffset = 3686291;
const int kNoHullSides = 3686292;
const int kSidesIdentical = 3686293;
const int kCenterHeightNotPositive = 3686294;
const int kCamberHeightNotPositive = 3686295;
const int kCamberHeightNotBelowCenter = 3686296;
const int kCamberPlaneNotWithin45OfX = 3686305;

// How far the side line reaches out to each hull side (kernel units).
const double kCamberSideReach = 18000.0;
// A round camber runs on this far past each hull side (radians).
const double kCamberRunOn = 0.17453292519943295;

// Holds both points and directions, so that the camber geometry can be written as plain vector
// arithmetic. CamberOf converts from the Math types.
struct CamberVec {
    double x, y, z;
};
CamberVec operator+(CamberVec a, CamberVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
CamberVec operator-(CamberVec a, CamberVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
CamberVec operator*(double k, CamberVec a) { return {k * a.x, k * a.y, k * a.z}; }
double CamberDot(CamberVec a, CamberVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
CamberVec CamberCross(CamberVec a, CamberVec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double CamberLength(CamberVec a) { return std::sqrt(CamberDot(a, a)); }
CamberVec CamberOf(const Math::Point3& p) { return {p.x, p.y, p.z}; }
CamberVec CamberOf(const Math::Vector3& p) { return {p.x, p.y, p.z}; }
// The vector turned by the angle about the unit axis.
CamberVec CamberTurn(CamberVec v, CamberVec axis, double angle) {
    // Rodrigues' rotation formula. The axis must have length 1, or the cross and dot terms would
    // scale the result.
    return std::cos(angle) * v + std::sin(angle) * CamberCross(axis, v) + (CamberDot(axis, v) * (1.0 - std::cos(angle))) * axis;
}

// Without a text of its own, the error takes the decoded message of the code, or an empty one if
// there is none.
[[noreturn]] void RaiseDeckCode(int line, int code, const char* text = nullptr) {
    if (!text) text = ERROR_decode(code);
    ERROR_raise(kDeckSource, line, code, text ? text : "");
}

// The point of the hull nearest the side line over its interval, when the
// line meets the hull (within the tolerance; kernel units).
bool CamberSidePoint(tag_t hull, CamberVec start, CamberVec direction, double low, double high, double tolerance, CamberVec* side) {
    // The line begins at the low end, so its interval runs from 0. For low -18000 and high 0 it
    // starts 18000 back along the direction and covers 0 to 18000.
    const double a[3] = {start.x + low * direction.x, start.y + low * direction.y, start.z + low * direction.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    tag_t line = NULL_TAG;
    if (QG_LINE_create(a, d, &line) != 0 || !line) return false;
    QG_INTERVAL_t interval{{0.0, high - low}};
    QG_make_wire_body_o_t options{1, 0.0, 0, 0};
    tag_t wire = NULL_TAG;
    int n = 0;
    tag_t* edges = nullptr;
    int* index = nullptr;
    const int code = QG_CURVE_make_wire_body(1, &line, &interval, &options, &wire, &n, &edges, &index);
    // The edge and index arrays are not used, so they are freed before the result is even looked
    // at.
    SM_free(edges);
    SM_free(index);
    bool found = false;
    if (code == 0 && wire) {
        QG_TOPOL_range_o_t rangeOptions{1, 0, 0.0, 0.0, 0, 0};
        int result = 0;
        QG_range_2_t range{};
        // A range is found even when the line passes the hull at a distance, so the distance must
        // also lie within the tolerance to count as a meeting.
        if (QG_TOPOL_range(hull, wire, &rangeOptions, &result, &range) == 0 && result == QG_range_result_found &&
            range.distance <= tolerance) {
            *side = {range.ends[1].vector[0], range.ends[1].vector[1], range.ends[1].vector[2]};
            found = true;
        }
        // The wire and the line are helpers for the measurement. They are deleted whether or not a
        // point was found, since the result is copied out as coordinates.
        QG_ENTITY_delete(1, &wire);
    }
    QG_ENTITY_delete(1, &line);
    return found;
}

// The interval that comes back is ignored, because the caller sets one from the segment's length.
tag_t CamberLine(CamberVec from, CamberVec to) {
    const Math::Point3 a{from.x, from.y, from.z}, b{to.x, to.y, to.z};
    double interval[2];
    return Utils::CreateCurveFromPoints(a, b, interval);
}

}  // namespace

char* Deck::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.Deck"); }

char* Deck::ask_name_prefix() const { return SM_string_copy("Deck"); }

int Deck::ValidateCamberPlane(tag_t plane) {
    // A missing plane is not an error here. ImplementCheck and GetCamberInfo report it on their
    // own.
    if (!plane) return 0;
    Math::Point3 point;
    Math::Vector3 normal;
    Utils::GetPlaneOriginAndNormal(plane, point, normal);
    // The normal must first lie near the ship's X axis, so that the camber runs across the ship.
    if (!Utils::ValidateMoldingFaceObject(Utils::Ship_CoordinateAxis_X, &normal, NULL_TAG, false))
        return kCamberPlaneNotWithin45OfX;
    Math::Point3 origin;
    Math::Vector3 x, y, z;
    Utils::AskShipCoordinateSystemDirection(&origin, &x, &y, &z);
    const double lz = CamberLength(CamberOf(z)), ln = CamberLength(CamberOf(normal));
    // The normal must also be square to the ship's Z, so the plane stands upright. With Z at
    // (0,0,1), a normal of (0.8,0,0.6) is within 45 degrees of X but has a cosine of 0.6 to Z, and
    // fails. Zero lengths are caught before the division.
    if (lz <= 0 || ln <= 0 || std::fabs(CamberDot(CamberOf(normal), CamberOf(z)) / (lz * ln)) > 1e-10) return kCamberPlaneAlongZ;
    return 0;
}

// Returns 0, or the code of the first thing that is lacking. The side points come back in kernel
// units. The up and normal outputs are already filled when a later step fails, so callers should
// use the results only after a 0.
int Deck::GetCamberInfo(Math::Vector3* up, Math::Vector3* planeNormal, Math::Point3* side1,
                        Math::Point3* side2) const {
    if (!m_hull) return kNoHull;
    const tag_t hullObject = Utils::AskZanEidOfTaggedObject(m_hull);
    // The hull is looked up in two steps, and either can come back empty. Both cases give the same
    // code, apart from a hull that was never set.
    const tag_t hull = hullObject ? SOLID_ask_kernel_body(hullObject) : NULL_TAG;
    if (!hull) return kNoHullBody;
    if (!m_moldFacePlane) return kNoCamberPlane;
    if (!m_centerHeight) return kNoCenterHeight;
    if (!m_camberHeight) return kNoCamberHeight;

    Math::Point3 planePoint, origin;
    Math::Vector3 normal, x, y, z;
    Utils::GetPlaneOriginAndNormal(m_moldFacePlane, planePoint, normal);
    Utils::AskShipCoordinateSystemDirection(&origin, &x, &y, &z);
    if (up) *up = z;
    if (planeNormal) *planeNormal = normal;
    const CamberVec n = CamberOf(normal), zv = CamberOf(z);
    // The ship's origin dropped onto the camber plane along its normal. With the origin at zero, a
    // plane point of (50,3,7) and a normal of (1,0,0), q is (50,0,0).
    const CamberVec q = CamberOf(origin) + CamberDot(CamberOf(planePoint) - CamberOf(origin), n) * n;

    const double offset = m_offset ? EXP_ask_value_of_exp(m_offset) : 0.0;
    // Without a thickness direction the offset is added, as for the upward side.
    const bool down = m_thicknessDirection && m_thicknessDirection->GetThicknessDirection() ==
                                                  JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_AftStbdOutDn;
    const double h1 = EXP_ask_value_of_exp(m_centerHeight);
    // The sides lie lower than the centre by the camber height. With a centre height of 20, an
    // offset of 2 and a camber height of 1, the side line runs at 21, or at 17 when the thickness
    // goes down.
    double h = down ? h1 - offset : h1 + offset;
    h -= EXP_ask_value_of_exp(m_camberHeight);

    const double s = PartToKernel();
    // From here on the lengths are in kernel units, as the hull body is.
    const CamberVec start = s * (q + h * zv);
    // Square to both the normal and Z, so it runs across the ship within the camber plane. A
    // normal of (1,0,0) and Z of (0,0,1) give (0,-1,0).
    CamberVec across = CamberCross(n, zv);
    const double length = CamberLength(across);
    // A normal parallel to Z makes the cross product vanish, leaving no direction across and
    // nothing to divide by.
    if (length <= 1e-10) return kCamberPlaneAlongZ;
    across = (1.0 / length) * across;

    const double tolerance = m_distanceTolerance * s;
    CamberVec a{}, b{};
    // Each side is searched by itself from the middle outward, so the hull need not be
    // symmetrical. The first side lies along the direction and the second against it, and missing
    // either one fails the whole.
    if (!CamberSidePoint(hull, start, across, 0.0, kCamberSideReach, tolerance, &a) ||
        !CamberSidePoint(hull, start, across, -kCamberSideReach, 0.0, tolerance, &b))
        return kNoHullSides;
    if (side1) *side1 = {a.x, a.y, a.z};
    if (side2) *side2 = {b.x, b.y, b.z};
    return 0;
}

// Returns the kernel body as an int, or 0 when the curve or wire could not be made. Missing or
// unusable inputs raise an error instead.
int Deck::CreateCamberSheet() {
    const bool round = m_type == JA_DECK_BUILDER_types_RoundCamber;
    if (round) {
        // The radius divides by the camber height: a flat or inverted camber
        // has no circle, and one as high as the deck centre none inside the
        // ship.
        if (!m_centerHeight) RaiseDeckCode(__LINE__, kNoCenterHeight);
        if (!m_camberHeight) RaiseDeckCode(__LINE__, kNoCamberHeight);
        const double h1 = EXP_ask_value_of_exp(m_centerHeight), h2 = EXP_ask_value_of_exp(m_camberHeight);
        if (h1 <= 0.0) RaiseDeckCode(__LINE__, kCenterHeightNotPositive);
        if (h2 <= 0.0) RaiseDeckCode(__LINE__, kCamberHeightNotPositive);
        if (h2 >= h1) RaiseDeckCode(__LINE__, kCamberHeightNotBelowCenter);
    }
    Math::Vector3 up, planeNormal;
    Math::Point3 side1, side2;
    // The code from the lookup is kept, but the text is replaced by one that names the failing
    // step.
    if (int code = GetCamberInfo(&up, &planeNormal, &side1, &side2))
        RaiseDeckCode(__LINE__, code, "Error trying to get hull intersection points.");
    const double s = PartToKernel();
    // The normal is brought to length 1 here, because the rotation and the circle's axes rely on
    // it.
    const CamberVec a = CamberOf(side1), b = CamberOf(side2), z = CamberOf(up), n = (1.0 / CamberLength(CamberOf(planeNormal))) * CamberOf(planeNormal);
    const double e = CamberLength(b - a);
    // Two sides at the same place leave no width, and the unit vector below would divide by zero.
    if (e <= 1e-10) RaiseDeckCode(__LINE__, kSidesIdentical);
    if (!m_camberHeight) RaiseDeckCode(__LINE__, kNoCamberHeight);
    const CamberVec u = (1.0 / e) * (b - a);
    const double h = EXP_ask_value_of_exp(m_camberHeight) * s;

    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    if (round) {
        // The crown of the arc: the middle of the line between the sides, raised by the camber
        // height.
        const CamberVec m = a + (e / 2.0) * u + h * z;
        // The radius of a circle through both sides and the crown, from width e and rise h. For e
        // = 8 and h = 2 it is (2 + 64/8) / 2 = 5, which puts the centre 3 below the sides.
        const double r = (h + e * e / (4.0 * h)) / 2.0;
        const CamberVec c = m - r * z;
        const CamberVec cb = b - c, ca = a - c;
        // The angle from side b over the crown to side a. An arc beyond a half circle comes out of
        // atan2 as negative: with e = 8 and h = 8 it gives about -106 degrees, and adding a full
        // turn makes it 254.
        double sweep = std::atan2(CamberDot(CamberCross(cb, ca), n), CamberDot(cb, ca));
        if (sweep < 0) sweep += 2.0 * M_PI;
        // The circle's parameter starts at this direction, so turning it back from b by the run-on
        // lets the interval begin at 0. The interval then adds the run-on twice, once for each
        // end: a sweep of 1.0 becomes about 1.349.
        const CamberVec start = CamberTurn((1.0 / CamberLength(cb)) * cb, n, -kCamberRunOn);
        QG_AXIS2_sf_t basis{{c.x, c.y, c.z}, {n.x, n.y, n.z}, {start.x, start.y, start.z}};
        tag_t circle = NULL_TAG;
        // If the circle cannot be made, the curve list stays empty, no wire is built and the
        // method returns 0.
        if (QG_CIRCLE_create(&basis, r, &circle) == 0 && circle) {
            curves.push_back(circle);
            intervals.push_back({{0.0, sweep + 2.0 * kCamberRunOn}});
        }
    } else {
        if (!m_camberOffset) RaiseDeckCode(__LINE__, kNoCamberOffset);
        const double c = EXP_ask_value_of_exp(m_camberOffset) * s;
        // The two knuckles, set in from each side by the camber offset and raised by the camber
        // height. For a width of 20, an offset of 5 and a height of 1 they lie 5 and 15 along the
        // width, with a flat part of 10 between them.
        const CamberVec p1 = a + c * u + h * z, p2 = b - c * u + h * z;
        // The outer segments keep their slope but run on by one kernel unit past each side, so
        // that they reach through the hull.
        const CamberVec a1 = a + (1.0 / CamberLength(a - p1)) * (a - p1), b1 = b + (1.0 / CamberLength(b - p2)) * (b - p2);
        // The segments are listed end to end, each starting where the last one stopped, so they
        // join into one wire.
        for (auto [from, to] : {std::pair<CamberVec, CamberVec>{a1, p1}, {p1, p2}, {p2, b1}}) {
            curves.push_back(CamberLine(from, to));
            intervals.push_back({{0.0, CamberLength(to - from)}});
        }
    }
    tag_t wire = NULL_TAG;
    if (!curves.empty()) {
        QG_make_wire_body_o_t options{1, 1e-6, 0, 0};
        int count = 0;
        tag_t* edges = nullptr;
        int* index = nullptr;
        // The curves go in as one wire body. A failure clears the tag, so that a half-made result
        // is not used below.
        if (QG_CURVE_make_wire_body(static_cast<int>(curves.size()), curves.data(), intervals.data(), &options,
                                    &wire, &count, &edges, &index) != 0)
            wire = NULL_TAG;
        SM_free(edges);
        SM_free(index);
    }
    // The curves are deleted once the wire attempt is over, whether it worked or not.
    if (!curves.empty()) QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
    if (!wire) return 0;
    // GetCamberInfo has already found this body, or the method would have raised, so the hull is
    // not tested again.
    const tag_t hull = SOLID_ask_kernel_body(Utils::AskZanEidOfTaggedObject(m_hull));
    const double direction[3] = {n.x, n.y, n.z};
    // Extends the wire along the plane's normal in relation to the hull. The same tag is returned
    // afterwards as the deck's sheet.
    Utils::ExtendBodyToQGEntities(direction, m_distanceTolerance * s, static_cast<int>(wire), static_cast<int>(hull));
    return static_cast<int>(wire);
}

int Deck::CreateBody(const FEATURE_RECORD* record, int, int* body) {
    // The output is cleared first, so the caller never sees an old value if a step below raises.
    if (body) *body = 0;
    if (m_type < 0 || m_type > 3) RaiseInvalid(__LINE__, kDeckInvalidType);
    int sheet = 0;
    // This depends on the order of the type values: sheet and planes come before both cambers.
    if (m_type <= JA_DECK_BUILDER_types_Planes)
        sheet = CreateSheetOrPlaneSheet(m_type, m_moldFaceSheet, m_moldFacePlane, kDeckInvalidType);
    else
        sheet = CreateCamberSheet();
    FinishBody(record, sheet, true, true, body);
    return 0;
}

void Deck::CreateBodies(std::vector<int>& sheets) {
    // Planes go through the shared helper, which fills the list itself. The other types give at
    // most one body, made by CreateBody without a record.
    if (m_type == JA_DECK_BUILDER_types_Planes) {
        CreateSheetOrPlaneBodies(m_type, m_moldFaceSheet, m_moldFacePlane, kDeckInvalidType, sheets);
        return;
    }
    int body = 0;
    CreateBody(nullptr, 0, &body);
    if (body) sheets.push_back(body);
}

bool Deck::GetMoldFaceInfo(Math::Point3* point, Math::Vector3* normal) const {
    if (m_type == JA_DECK_BUILDER_types_RoundCamber || m_type == JA_DECK_BUILDER_types_StraightCamber) {
        Math::Vector3 up, planeNormal;
        Math::Point3 side1, side2;
        // A camber that cannot be worked out does not raise here. The method falls back to the
        // origin with a normal along Z and returns false.
        if (GetCamberInfo(&up, &planeNormal, &side1, &side2) == 0) {
            const double k = 1.0 / PartToKernel();
            // The point halfway between the two hull sides, turned back into part units. It lies
            // at the height of the sides, below the crown.
            if (point) *point = {k * (side1.x + side2.x) / 2, k * (side1.y + side2.y) / 2, k * (side1.z + side2.z) / 2};
            if (normal) *normal = up;
            return true;
        }
        if (point) *point = {0, 0, 0};
        if (normal) *normal = {0, 0, 1};
        return false;
    }
    if (m_type < 0 || m_type > 3) {
        if (point) *point = {0, 0, 0};
        if (normal) *normal = {0, 0, 1};
        return false;
    }
    return GetSheetOrPlaneMoldFaceInfo(m_type, m_moldFaceSheet, m_moldFacePlane, point, normal);
}

void Deck::ImplementCheck(const FEATURE_RECORD* record, OM_check_control_s* control) const {
    // With no control there is nowhere to report to. Bad inputs are reported through it, while an
    // unknown type raises an error.
    if (!control) return;
    auto report = [&](const OM::AttributeId& field, const char* rest) { ReportCheck(control, field, record, rest); };
    if (m_type < 0 || m_type > 3) RaiseInvalid(__LINE__, kDeckInvalidType);
    // A sheet deck needs neither plane nor hull, so the check stops after the sheet.
    if (m_type == JA_DECK_BUILDER_types_SheetBody) {
        if (!m_moldFaceSheet)
            report(m_moldFaceSheetAttId, "mold face sheet is NULL");
        else if (ValidateMoldingFaceSheet(m_moldFaceSheet, Utils::Ship_CoordinateAxis_Z))
            report(m_moldFaceSheetAttId,
                   "minimum size of mold face sheet bounding box is not in ship coordinate Z direction.");
        return;
    }
    // The plane serves both the plane type and the cambers, but the rules differ: a plane deck
    // faces the ship's Z, while a camber plane faces X and stands upright.
    if (!m_moldFacePlane) {
        report(m_moldFacePlaneAttId, "mold face plane is NULL");
    } else if (m_type == JA_DECK_BUILDER_types_Planes) {
        if (ValidateMoldingFacePlanes({m_moldFacePlane}, Utils::Ship_CoordinateAxis_Z, m_angleTolerance, true))
            report(m_moldFacePlaneAttId,
                   "plane normal of mold face plane is not within 45 degrees of ship coordinate Z direction.");
    } else if (ValidateCamberPlane(m_moldFacePlane)) {
        report(m_moldFacePlaneAttId, "plane normal of mold face plane is invalid.");
    }
    // Only the cambers use the hull, so its absence is no fault for a plane deck.
    if (m_type >= JA_DECK_BUILDER_types_RoundCamber && !m_hull) report(m_hullAttId, "hull sheet body is NULL");
}

void Deck::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                            std::vector<UString>& descriptions) const {
    // Sheet and plane decks have no camber dimensions to list. Below, each expression is pushed
    // together with its description, so the two vectors stay matched by index.
    if (m_type != JA_DECK_BUILDER_types_RoundCamber && m_type != JA_DECK_BUILDER_types_StraightCamber) return;
    if (m_centerHeight) {
        exps.push_back(m_centerHeight);
        descriptions.emplace_back("Center Height");
    }
    if (m_camberHeight) {
        exps.push_back(m_camberHeight);
        descriptions.emplace_back("Camber Height");
    }
    // The offset places the knuckles of the straight camber. The round one does not use it, so it
    // is left out even if set.
    if (m_type == JA_DECK_BUILDER_types_StraightCamber && m_camberOffset) {
        exps.push_back(m_camberOffset);
        descriptions.emplace_back("Camber Offset");
    }
}

void Deck::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    if (m_type < 0 || m_type > 3) RaiseInvalid(__LINE__, kDeckInvalidType);
    if (m_type == JA_DECK_BUILDER_types_SheetBody) {
        GetParentsOfTag(record, m_moldFaceSheet, mode, parents);
        return;
    }
    // The plane is a parent of plane and camber decks alike. The hull is added for cambers because
    // their side points are measured on it.
    GetParentsOfTag(record, m_moldFacePlane, mode, parents);
    if (m_type >= JA_DECK_BUILDER_types_RoundCamber) GetParentsOfTag(record, m_hull, mode, parents);
}

void Deck::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (m_type < 0 || m_type > 3) RaiseInvalid(__LINE__, kDeckInvalidType);
    if (!count || !parents) return;
    // Both cambers select a plane, so the four types are reduced to 0 for the sheet and 1 for the
    // plane before the shared helper is called.
    AddSheetOrPlaneUiParent(m_type == JA_DECK_BUILDER_types_SheetBody ? 0 : 1, m_moldFaceSheet, m_moldFacePlane,
                            count, parents);
    // The hull is listed only if its tag still leads to an object, so a tag without one adds no
    // entry.
    if (m_type >= JA_DECK_BUILDER_types_RoundCamber && m_hull && OM::TAG_ask_pointer_of_tag(m_hull))
        CMCP_append_parent_select(parents, count, m_hull, "Select Hull Sheet body");
}

void Deck::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool, OM::Set*, bool* goOn) {
    ImplementKindProcessDeleteLinks(goOn);
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
