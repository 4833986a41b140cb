// Offset curves on a support sheet.
#include "ship/no/ind/rules/shipzr_offset_curves.h"

#include <cmath>

#include "ship/no/ind/core/Ship_SmFreeGuard.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/rules/shipzr_sheets_and_chains.h"
#include "ship/no/ind/rules/shipzr_to_zan_utils_frame.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/datum.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/rule.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

// The order changes here: callers give the normal first, the shared routine takes the point first.
// Both are plain double arrays, so the compiler would not notice a mix-up.
void SHIPZR_create_qg_plane(const double normal[3], const double point[3], tag_t* plane) {
    SHIP_UTILS_create_qg_plane(point, normal, plane);
}

// A datum plane answers directly; any other object must have a kernel face. Callers may read
// `point` and `normal` only after a true result.
bool SHIPZR_ask_plane_point_and_normal(double point[3], tag_t object, double normal[3]) {
    if (DPLANE_ask_point(object, point) && DPLANE_ask_direction(object, normal)) return true;
    tag_t face = K::Of(object);
    if (K::ClassOf(face) != QG_CLASS_face) return false;
    tag_t surf = NULL_TAG;
    logical orientation = 1;
    QG_FACE_ask_oriented_surf(face, &surf, &orientation);
    QG_UVBOX_t box;
    QG_FACE_find_uvbox(face, &box);
    // The box holds low u, low v, high u, high v, so {0, 2, 4, 6} gives u = 2 and v = 4.
    double u = box.param[0] + (box.param[2] - box.param[0]) * 0.5;
    double v = box.param[1] + (box.param[3] - box.param[1]) * 0.5;
    double p[3];
    QG_SURF_eval_with_normal(surf, u, v, 0, 0, 0, p, normal);
    // The surface's normal is turned when the face runs against its surface.
    if (!orientation)
        for (int i = 0; i < 3; ++i) normal[i] = -normal[i];
    // Only the point is converted, because the normal is a direction and has no unit.
    Units::ToPart(p, point);
    return true;
}

void SHIPZR_make_qg_geometry_of_object(tag_t object, tag_t* geometry) {
    SHIP_UTILS_ask_qg_geometry_of_entity(object, geometry);
}

namespace Vemo {
namespace Ship {
namespace OffsetCurves {

// An entity may have been deleted elsewhere since it was kept, hence the test for each one.
// Emptying the list makes a later call, such as the destructor's, do nothing.
void Temporaries::Clear() {
    for (tag_t e : m_entities)
        if (K::Alive(e)) QG_ENTITY_delete(1, &e);
    m_entities.clear();
}

double Tolerance() { return MODL_ask_distance_tolerance() * Units::PartToKernel(); }

namespace {

// The object of a list element; false when it names none.
bool objectOf(ZRK_value_s* element, OM::Object** object, int* classId) {
    return element && ZR__get_any_object(element, object, classId) == 0 && *object;
}

bool offsetIsClass(int classId, int superId) { return classId && OM::IsSubClass(classId, superId); }

// A B-curve of the curve over the interval (the curve is left as it is).
tag_t offsetBcurveOf(tag_t curve, const QG_INTERVAL_t& interval, double tolerance) {
    QG_CURVE_make_bcurve_o_t options{};
    options.o_t_version = 1;
    options.tolerance = tolerance;
    tag_t b = NULL_TAG;
    double achieved = 0;
    QG_CURVE_make_bcurve(curve, interval, &options, &b, &achieved);
    return b;
}

// A plane sheet through the point (part units) normal to the direction.
tag_t planeSheet(const double point[3], const double normal[3]) {
    tag_t plane = NULL_TAG;
    SHIPZR_create_qg_plane(normal, point, &plane);
    if (!plane) return NULL_TAG;
    tag_t sheet = NULL_TAG;
    QG_UVBOX_t box = {{-10000.0, -10000.0, 10000.0, 10000.0}};
    try {
        QG_SURF_make_sheet_body(plane, box, &sheet);
    } catch (...) {
        // No caller knows the plane yet, so it is deleted before the exception goes on.
        QG_ENTITY_delete(1, &plane);
        throw;
    }
    // The sheet's face holds its own surface.
    if (K::Alive(plane)) QG_ENTITY_delete(1, &plane);
    return sheet;
}

}  // namespace

tag_t SupportSheet(ZRK_list_s* support, bool acceptPlanes) {
    std::vector<ZRK_value_s*> elements;
    ZRK_list_s* walk = support;
    for (int i = 0, n = KBL_list_length(support); i < n; ++i) elements.push_back(KBL_list_pop(&walk));
    if (elements.empty()) return NULL_TAG;
    OM::Object* first = nullptr;
    int classId = 0;
    if (!objectOf(elements.front(), &first, &classId)) return NULL_TAG;
    // The first element decides the kind of support. If it is no face reference, the elements
    // after it are not looked at.
    if (!offsetIsClass(classId, FACE_REFERENCEClassId)) {
        if (!acceptPlanes) return NULL_TAG;
        tag_t tag = NULL_TAG;
        SHIPZR_ask_zr_object_tag(*elements.front(), &tag);
        tag = ZrCall::FeatureToBody(tag);
        double point[3], normal[3], start[3], end[3];
        if (DPLANE_ask_point(tag, point) && DPLANE_ask_direction(tag, normal)) return planeSheet(point, normal);
        if (DAXIS_ask(tag, start, end)) {
            // An axis from (1, 1, 0) to (1, 1, 5) gives the normal (0, 0, 5) and a plane through
            // (1, 1, 0).
            for (int i = 0; i < 3; ++i) normal[i] = end[i] - start[i];
            return planeSheet(start, normal);
        }
        return NULL_TAG;
    }
    std::vector<tag_t> faces;
    for (ZRK_value_s* e : elements) {
        OM::Object* o = nullptr;
        int cls = 0;
        // One element that is no face reference, or whose face is gone, rejects the whole support.
        // No sheet exists yet, so there is nothing to delete.
        if (!objectOf(e, &o, &cls) || !offsetIsClass(cls, FACE_REFERENCEClassId)) return NULL_TAG;
        tag_t face = K::Of(FACEREF_ask_face(OM_ask_object_tag(o)));
        if (K::ClassOf(face) != QG_CLASS_face) return NULL_TAG;
        faces.push_back(face);
    }
    tag_t sheet = NULL_TAG;
    QG_FACE_make_sheet_body(static_cast<int>(faces.size()), faces.data(), &sheet);
    // The caller has no tag of the sheet before the return, so a failure while filling holes must
    // delete it here.
    try {
        SHIPZR_fill_sheet_holes(sheet);
    } catch (...) {
        QG_ENTITY_delete(1, &sheet);
        throw;
    }
    return sheet;
}

// The result can be shorter than the list, because elements without an object or a kernel curve
// are passed over. Its indices must not be matched with the list's.
std::vector<tag_t> InputCurves(ZRK_list_s* curves, bool* fromEdge) {
    *fromEdge = false;
    std::vector<tag_t> made;
    const double tolerance = Tolerance();
    try {
        ZRK_list_s* walk = curves;
        for (int i = 0, n = KBL_list_length(curves); i < n; ++i) {
            ZRK_value_s* e = KBL_list_pop(&walk);
            OM::Object* o = nullptr;
            int cls = 0;
            if (!objectOf(e, &o, &cls)) continue;
            tag_t curve = NULL_TAG;
            QG_INTERVAL_t interval{};
            if (offsetIsClass(cls, EDGE_REFERENCEClassId)) {
                *fromEdge = true;
                tag_t edge = K::Of(EDGEREF_ask_edge(OM_ask_object_tag(o)));
                if (K::ClassOf(edge) != QG_CLASS_edge) continue;
                QG_EDGE_ask_curve(edge, &curve);
                if (curve) QG_EDGE_find_interval(edge, &interval);
            } else {
                tag_t tag = NULL_TAG;
                SHIPZR_ask_zr_object_tag(*e, &tag);
                if ((curve = CURVE_ask_kernel_curve(tag))) {
                    double range[2];
                    CURVE_ask_interval(tag, range);
                    interval = QG_INTERVAL_t{{range[0], range[1]}};
                }
            }
            // Each curve gets a B-curve of its own, so that Imprint can delete its input without
            // touching the part's edges and curves.
            if (curve) made.push_back(offsetBcurveOf(curve, interval, tolerance));
        }
    } catch (...) {
        for (tag_t c : made)
            if (K::Alive(c)) QG_ENTITY_delete(1, &c);
        throw;
    }
    return made;
}

// Uses up its input: after a normal return `curves` is empty and its entities are deleted, even
// when there was no sheet to lay them on. If the imprint throws, the deletion is not reached and
// the curves are still the caller's to delete.
std::vector<tag_t> Imprint(tag_t sheet, std::vector<tag_t>& curves) {
    std::vector<tag_t> edges;
    if (sheet && !curves.empty()) {
        int n = 0;
        tag_t* made = nullptr;
        QG_BODY_imprint_curves_normal(sheet, static_cast<int>(curves.size()), curves.data(), Tolerance(), &n, &made);
        edges = K::Take(n, made);
    }
    for (tag_t c : curves)
        if (K::Alive(c)) QG_ENTITY_delete(1, &c);
    curves.clear();
    return edges;
}

// The end counts as lying on the reference within twice the distance tolerance: with a tolerance
// of 0.01, an end 0.015 away turns the flag round and one 0.03 away leaves it. Without edges the
// flag comes back as given.
bool ChooseSide(const std::vector<tag_t>& imprinted, const double reference[3], bool side) {
    if (imprinted.empty()) return side;
    tag_t curve = NULL_TAG;
    double ends[2][3];
    QG_EDGE_ask_geometry(imprinted.front(), 0, &curve, nullptr, ends, nullptr, nullptr);
    double end[3];
    Units::ToPart(ends[1], end);
    return K::Distance(reference, end) <= 2.0 * MODL_ask_distance_tolerance() ? !side : side;
}

std::vector<tag_t> Offset(const std::vector<tag_t>& imprinted, bool side, double distance, double tolerance) {
    std::vector<tag_t> offsets;
    if (imprinted.empty()) return offsets;
    QG_EDGE_offset_on_body_o_t options{};
    options.o_t_version = 1;
    options.tolerance = tolerance;
    int n = 0;
    tag_t* made = nullptr;
    QG_TRACK_r_t tracking{};
    try {
        QG_EDGE_offset_on_body(static_cast<int>(imprinted.size()), imprinted.data(),
                               side ? QG_offset_side_right : QG_offset_side_left, distance, &options, &n, &made,
                               &tracking, nullptr);
    } catch (...) {
        SM_free(made);
        QG_TRACK_r_f(&tracking);
        throw;
    }
    // The edges are read from the tracking records, not from `made`. Records with 1, 0 and 2
    // products give two edges, since only the first product of a record is taken and an empty
    // record adds nothing.
    for (int r = 0; r < tracking.n_track_records; ++r)
        if (tracking.track_records[r].n_product_topols > 0)
            offsets.push_back(tracking.track_records[r].product_topols[0]);
    SM_free(made);
    QG_TRACK_r_f(&tracking);
    return offsets;
}

void OrientWire(tag_t wire) {
    std::vector<tag_t> edges = K::BodyEdges(wire);
    if (edges.empty()) return;
    if (edges.size() > 1) {
        tag_t first[2], second[2];
        QG_EDGE_ask_vertices(edges[0], first);
        QG_EDGE_ask_vertices(edges[1], second);
        // Edge 0 must have the shared vertex as its second one. With vertices (A, B) and (A, C)
        // the shared A comes first, so edge 0 is reversed to (B, A). Two edges that share both
        // vertices pass the test too and are handled the same way.
        if (first[0] == second[0] || first[0] == second[1]) QG_EDGE_reverse(edges[0]);
    }
    // The other edges take their direction from edge 0, so it has to be settled before this call.
    QG_EDGE_propagate_orientation(edges[0]);
}

// The edges must come in chain order, since the pieces are handed on as they are met. `pieces`
// owns every intermediate curve and deletes it on return or exception.
tag_t JoinEdges(const std::vector<tag_t>& edges, bool closed, tag_t sheet) {
    Temporaries pieces;
    std::vector<tag_t> curves;
    const double tolerance = Tolerance();
    for (tag_t e : edges) {
        tag_t curve = NULL_TAG;
        QG_INTERVAL_t interval;
        logical sense = 1;
        QG_EDGE_ask_geometry(e, 1, &curve, nullptr, nullptr, &interval, &sense);
        if (!curve) continue;
        tag_t b = pieces.Keep(offsetBcurveOf(curve, interval, tolerance));
        // The edge runs against its curve, so the piece is reversed to follow the edge. Both forms
        // are kept for deletion, but only the reversed one joins the chain.
        if (!sense) {
            tag_t r = NULL_TAG;
            QG_CURVE_make_curve_reversed(b, &r);
            b = pieces.Keep(r);
        }
        curves.push_back(b);
    }
    if (curves.empty()) return NULL_TAG;
    tag_t joined = NULL_TAG;
    // A single piece is copied because `pieces` deletes the original on return; `closed` and
    // `sheet` play no part then.
    if (curves.size() == 1)
        QG_ENTITY_copy(curves.front(), &joined);
    else
        joined = SHIPZR_combine_qg_bcurves(static_cast<int>(curves.size()), curves.data(), closed, sheet);
    return joined;
}

tag_t Approximate(tag_t curve, double* length) {
    QG_INTERVAL_t interval;
    QG_CURVE_ask_interval(curve, &interval);
    QG_CURVE_make_approx_o_t options{};
    options.o_t_version = 1;
    options.approx_type = QG_approx_arc_length_smooth;
    options.tolerance = 1e-5;
    tag_t approx = NULL_TAG;
    double achieved = 0;
    QG_CURVE_make_approx(curve, interval, &options, &approx, &achieved);
    // The approximation has a parameter range of its own, so its interval is asked anew before the
    // length is measured.
    QG_INTERVAL_t whole;
    QG_CURVE_ask_interval(approx, &whole);
    QG_CURVE_find_length(approx, whole, length);
    return approx;
}

// Needs a curve from Approximate with its length: the parameter of the nearest point is read as a
// distance from the start.
tag_t StartNearest(tag_t approx, const double position[3], double* length, Temporaries& temporaries) {
    int result = 0;
    QG_range_1_t range{};
    QG_GEOM_range_vector(approx, position, nullptr, &result, &range);
    // With a length of 10, a nearest point at 7 lies past the middle and the curve is turned; at
    // 3, or at exactly 5, it stays. It also stays when no nearest point is found.
    if (result != QG_range_result_found || !(*length / 2 < range.end.parameters[0])) return approx;
    tag_t reversed = NULL_TAG;
    QG_CURVE_make_curve_reversed(approx, &reversed);
    temporaries.Keep(reversed);
    // Reversing alone does not promise a parameter that is the length from 0, so the reversed
    // curve is approximated again and `length` is measured anew.
    return temporaries.Keep(Approximate(reversed, length));
}

}  // namespace OffsetCurves
}  // namespace Ship
}  // namespace Vemo
