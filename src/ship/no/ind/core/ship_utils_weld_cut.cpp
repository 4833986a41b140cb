// Weld-cut corner geometry and placement.
#include "ship/no/ind/core/ship_utils_weld_cut.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_cut_thickness.h"
#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_topology.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;
using Vemo::Math::Point3;
using Vemo::Math::Vector3;

namespace {

// Works out where a weld-cut sketch sits and how it is turned: axes, origin, thickness and body,
// from a corner point, a guide on a face, or a coordinate system. The corner functions all start
// from FindCorner, which gathers the vertex, its edges and their directions into a Corner. Where
// directions are needed, Sides then splits them into two sides and a short edge. Nothing is kept
// between calls. Host tags are turned into kernel tags on the way in and back on the way out, and
// kernel distance queries run in kernel units while origins are returned in part units. The
// placement functions write defaults first, so an early return still leaves every output set.
const double kDegrees = 57.29577951308235;

// The corner: the vertex, its edges (kernel tags) with their directions
// leaving it.
struct Corner {
    double position[3] = {0, 0, 0};  // the point's position, part units
    // Host tag, unlike the vertex and edges below, which are kernel tags; it is what the body is
    // asked from.
    tag_t edge = NULL_TAG;           // the host edge the point lies on
    tag_t vertex = NULL_TAG;
    std::vector<tag_t> edges;
    // Runs parallel to edges: the same index gives an edge and its direction away from the vertex.
    std::vector<std::vector<double>> directions;
    // Stays -1 for two edges, so a test against an edge index then matches none.
    int shortest = -1;       // for three edges: the short edge
    double shortLength = 0;  // its length, part units
};

// Takes the edge the point lies on, picks the end vertex nearer to the point and collects the
// edges meeting there. Succeeds only for two or three edges; on failure the Corner may be partly
// filled, so callers must not use it.
bool FindCorner(tag_t point, Corner* c) {
    tag_t curve = NULL_TAG;
    if (!POINT_ON_CURVE_ask(point, &curve, c->position) || !curve) return false;
    tag_t edge = K::Of(curve);
    if (K::ClassOf(edge) != QG_CLASS_edge) return false;
    c->edge = curve;
    tag_t v[2] = {0, 0};
    QG_EDGE_ask_vertices(edge, v);
    // An edge without a start vertex, such as a closed ring, has no corner to find.
    if (!v[0]) return false;
    double p[3];
    Units::ToKernel(c->position, p);
    double best = -1.0;
    for (tag_t vertex : v) {
        if (!vertex) continue;
        tag_t pt = NULL_TAG;
        double q[3];
        QG_VERTEX_ask_point(vertex, &pt);
        QG_POINT_ask(pt, q);
        double d = K::Distance(p, q);
        // Strictly nearer, so a point midway between both ends keeps the first vertex.
        if (best < 0 || d < best) {
            best = d;
            c->vertex = vertex;
        }
    }
    int n = 0;
    tag_t* edges = nullptr;
    logical* starts = nullptr;
    QG_VERTEX_ask_oriented_edges(c->vertex, &n, &edges, &starts);
    for (int i = 0; i < n; ++i) {
        double s[3], st[3], e[3], et[3];
        QG_EDGE_find_end_tangents(edges[i], s, st, e, et);
        c->edges.push_back(edges[i]);
        // Tangents follow the edge's own direction. An edge that starts here already leaves the
        // vertex; one that ends here arrives, so its end tangent is negated. Without this the
        // angle between two sides could come out as its supplement.
        if (starts[i])
            c->directions.push_back({st[0], st[1], st[2]});
        else
            c->directions.push_back({-et[0], -et[1], -et[2]});
    }
    // Both arrays were allocated by the query and are freed here, once their contents are copied.
    SM_free(edges);
    SM_free(starts);
    if (c->edges.size() == 3) {
        const double tol = MODL_ask_distance_tolerance();
        double current = 10000.0;
        for (int i = 0; i < 3; ++i) {
            double l = K::EdgeLength(c->edges[i]) * Units::KernelToPart();
            // An edge must be shorter by more than the tolerance to replace the current one, so
            // edges of practically equal length keep the earlier index. Lengths 50, 12 and 50 give
            // index 1.
            if (l < current - tol) {
                current = l;
                c->shortest = i;
            }
        }
        // Guarantees a valid index for three edges, since callers index the edge list with it.
        if (c->shortest < 0) c->shortest = 0;
        c->shortLength = current;
    }
    return c->edges.size() == 2 || c->edges.size() == 3;
}

// The two side directions (and the short edge's) of a corner.
void Sides(const Corner& c, double d1[3], double d2[3], double s[3]) {
    int k = 0;
    for (int i = 0; i < static_cast<int>(c.edges.size()); ++i) {
        if (i == c.shortest) {
            for (int j = 0; j < 3; ++j) s[j] = c.directions[i][j];
            continue;
        }
        double* d = k++ == 0 ? d1 : d2;
        for (int j = 0; j < 3; ++j) d[j] = c.directions[i][j];
    }
}

void Out(const double x[3], const double y[3], const double z[3], Vector3* ox, Vector3* oy, Vector3* oz) {
    *ox = Vector3{x[0], x[1], x[2]};
    *oy = Vector3{y[0], y[1], y[2]};
    *oz = Vector3{z[0], z[1], z[2]};
}

void WeldCutDefaults(Vector3* x, Vector3* y, Vector3* z, Point3* origin) {
    *x = Vector3{1, 0, 0};
    *y = Vector3{0, 1, 0};
    *z = Vector3{0, 0, 1};
    *origin = Point3{};
}

}  // namespace

// Returns host tags: the two edges themselves for a two-edge corner, but for three edges usually
// the faces beside the short edge.
bool SHIP_WELD_CUT_find_two_edges_of_corner_point(tag_t cornerPoint, tag_t* first, tag_t* second) {
    *first = *second = NULL_TAG;
    Corner c;
    if (!FindCorner(cornerPoint, &c)) return false;
    if (c.edges.size() == 2) {
        *first = K::HostOf(c.edges[0]);
        *second = K::HostOf(c.edges[1]);
        return true;
    }
    std::vector<tag_t> sides;
    for (int i = 0; i < 3; ++i)
        if (i != c.shortest) sides.push_back(c.edges[i]);
    tag_t shortEdge = c.edges[c.shortest];
    std::vector<tag_t> shortFaces = K::EdgeFaces(shortEdge);
    std::vector<tag_t> results = sides;
    // Exactly two faces on the short edge are taken as the answer directly, in the kernel's order.
    if (shortFaces.size() == 2) {
        results = shortFaces;
    } else if (shortFaces.size() > 2) {
        // With more than two faces, each side edge is swapped for its first face that also borders
        // the short edge. A side edge with no such face stays in the result as an edge.
        for (tag_t& side : results)
            for (tag_t f : K::EdgeFaces(side))
                if (std::find(shortFaces.begin(), shortFaces.end(), f) != shortFaces.end()) {
                    side = f;
                    break;
                }
    }
    *first = K::HostOf(results[0]);
    *second = K::HostOf(results[1]);
    return true;
}

// Writes half the angle between the two side edges into the expression, in the expression's own
// unit. A two-edge corner succeeds without touching the expression.
bool SHIP_WELD_CUT_update_ref_angle_for_corner_point(tag_t cornerPoint, Vemo::EXP_expression* expression) {
    if (!expression) return false;
    std::string unit = expression->AskUnitName();
    // An expression without a unit takes the angle unit of the work part's system, metric when
    // there is no work part.
    if (unit.empty()) {
        PART_part* work = CONTEXT_ask_work_part();
        const Vemo::Exp::Unit* angles = Vemo::Exp::SystemUnit(
            work && PART_ask_units(work) == PART_UNITS_ENGLISH ? Vemo::Exp::SYSTEM_ENGLISH : Vemo::Exp::SYSTEM_METRIC,
            Vemo::Exp::UNIT_ANGLE);
        unit = angles ? angles->name : "";
    }
    Corner c;
    if (!FindCorner(cornerPoint, &c)) return false;
    if (c.edges.size() == 2) return true;
    double d1[3], d2[3], s[3];
    Sides(c, d1, d2, s);
    // Rounding can push the quotient just past 1 or -1, where acos gives NaN, hence the clamp.
    // Sides (1,0,0) and (0,1,0) give 0, an angle of 1.570796, and so 45.000000 in degrees or
    // 0.785398 in radians.
    double angle = std::acos(std::max(-1.0, std::min(1.0, K::Dot(d1, d2) / (K::Length(d1) * K::Length(d2)))));
    double value = 0.0;
    if (unit == "Degrees" || unit == "deg") {
        value = angle / 2 * kDegrees;
    } else if (unit == "Radian" || unit == "rad") {
        value = angle / 2;
    } else {
        ERROR_lprintf("Found invalid unit '%s' for reference angle expression [%u]\n", unit.c_str(),
                      OM_ask_object_tag(expression));
        return false;
    }
    // The expression text reads the same in every locale.
    std::string text = Vemo::FormatC("%f", value);
    PART_part* work = CONTEXT_ask_work_part();
    tag_t workTag = work ? OM_ask_object_tag(work) : NULL_TAG;
    EXP_edit_exp(workTag, expression, text.c_str());
    // The angle is measured from the model, not chosen: the expression shows
    // it as a reference value.
    EXP_edit_value_and_qualifier(workTag, expression, text.c_str(), "REF");
    // Runs after both edits, so one update covers them.
    UPDATE_do_update();
    return true;
}

bool SHIP_WELD_CUT_find_sketch_translation_corner(tag_t cornerPoint, tag_t sketch, Vector3* x, Vector3* y,
                                                  Vector3* z, Point3* origin, double* thickness, tag_t* body) {
    WeldCutDefaults(x, y, z, origin);
    *thickness = 10.0;
    *body = NULL_TAG;
    Corner c;
    tag_t curve = NULL_TAG;
    double position[3];
    // Asked separately from FindCorner so that the origin is the point's position even when no
    // corner is found.
    if (POINT_ON_CURVE_ask(cornerPoint, &curve, position)) *origin = Point3{position[0], position[1], position[2]};
    if (!FindCorner(cornerPoint, &c)) return false;
    *body = TOPOL_ask_body(c.edge);
    double d1[3], d2[3], s[3] = {0, 0, 0};
    Sides(c, d1, d2, s);
    double vy[3], vz[3], vx[3];
    // The sum of the side directions points between them and halves their angle when both have the
    // same length: (1,0,0) and (0,1,0) give (1,1,0), unitised below.
    for (int i = 0; i < 3; ++i) vy[i] = d1[i] + d2[i];
    K::Cross(d1, d2, vz);
    if (c.edges.size() == 3) {
        *thickness = c.shortLength;
        // The cross product's sign depends on edge order, so z is turned to the short edge's side.
        // With s = (0,0,-1), a z of (0,0,1) becomes (0,0,-1). Two-edge corners have no such
        // reference and keep the sign from the order.
        if (K::Dot(vz, s) < 0)
            for (double& v : vz) v = -v;
    }
    const double tol = MODL_ask_distance_tolerance();
    K::Unitise(vy, tol);
    K::Unitise(vz, tol);
    K::Cross(vz, vy, vx);
    SHIP_UTILS_edit_thickness_to_match_sketch(sketch, thickness);
    Out(vx, vy, vz, x, y, z);
    return true;
}

// Puts the origin where the guide comes nearest to the face's surface and takes the axes from the
// nearest remaining edge of that face. Early returns keep whatever was set so far: after the
// origin is written, a failure still leaves default axes, thickness 10 and no body.
void SHIP_WELD_CUT_find_sketch_translation_along_guide(tag_t guide, tag_t placementFace, FEATURE_RECORD* record,
                                                       tag_t sketch, Vector3* x, Vector3* y, Vector3* z,
                                                       Point3* origin, double* thickness, tag_t* body) {
    WeldCutDefaults(x, y, z, origin);
    *thickness = 10.0;
    *body = NULL_TAG;
    tag_t face = K::Of(placementFace);
    if (K::ClassOf(face) != QG_CLASS_face)
        ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Object %u is not a face with kernel geometry.",
                     placementFace);
    std::vector<tag_t> candidates = K::FaceEdges(face);
    // A weld cut keeps to the edges its face had before it: edges that it,
    // or a later feature, cut into the face would otherwise pull it along.
    if (record)
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                        [record](tag_t e) { return !TOPOL_passes_time_stamp(K::HostOf(e), record); }),
                         candidates.end());
    tag_t guideCurve = NULL_TAG;
    tag_t guideEdge = K::Of(guide);
    if (K::ClassOf(guideEdge) == QG_CLASS_edge) {
        QG_EDGE_ask_curve(guideEdge, &guideCurve);
    } else {
        guideCurve = CURVE_ask_kernel_curve(guide);
    }
    // Checked before the empty-candidate return, so a bad guide raises even when no edge is left.
    if (!guideCurve)
        ERROR_raisef(__FILE__, __LINE__, MODL_ERR_NOT_A_CURVE, "The guide %u is neither an edge nor a curve.", guide);
    if (candidates.empty()) return;
    tag_t surf = NULL_TAG;
    QG_FACE_ask_surf(face, &surf);
    int result = 0;
    QG_range_2_t r{};
    // Measures between the underlying surface and curve, not the bounded face and edge.
    QG_GEOM_range(surf, guideCurve, nullptr, &result, &r);
    if (result != QG_range_result_found) return;
    // The kernel-unit point is kept for the edge search and normal below; only the copy in o is
    // converted for the origin.
    double at[3] = {r.ends[0].vector[0], r.ends[0].vector[1], r.ends[0].vector[2]}, o[3];
    Units::ToPart(at, o);
    *origin = Point3{o[0], o[1], o[2]};

    QG_range_array_1_t nearest{};
    QG_TOPOL_range_array_vector(static_cast<int>(candidates.size()), candidates.data(), at, nullptr, &result,
                                &nearest);
    if (result != QG_range_result_found) return;
    // The returned index refers to the filtered candidate list, so that list must not change
    // between the search and this lookup.
    tag_t edge = candidates[nearest.index];
    tag_t other = NULL_TAG;
    // The neighbour across the edge supplies y; an edge with no other face ends the placement
    // below.
    for (tag_t f : K::EdgeFaces(edge))
        if (f != face) other = f;
    double nO[3], nF[3];
    if (!other || !MODL_ask_face_normal_at(other, nearest.range.end.vector, nO) ||
        !MODL_ask_face_normal_at(face, at, nF))
        return;
    // y runs against the neighbour's normal and z is the placement face's normal. Normals (1,0,0)
    // and (0,0,1) give y = (-1,0,0) and x = (0,1,0).
    double vy[3] = {-nO[0], -nO[1], -nO[2]}, vx[3];
    K::Cross(vy, nF, vx);
    Out(vx, vy, nF, x, y, z);
    *thickness = -SHIP_UTILS_ask_face_thickness(placementFace);
    SHIP_UTILS_edit_thickness_to_match_sketch(sketch, thickness);
    *body = TOPOL_ask_body(placementFace);
}

void SHIP_WELD_CUT_find_sketch_translation_specify_csys(tag_t csys, tag_t targetFace, tag_t sketch, Vector3* x,
                                                       Vector3* y, Vector3* z, Point3* origin, double* thickness,
                                                       double* offset, tag_t* body) {
    WeldCutDefaults(x, y, z, origin);
    *thickness = 10.0;
    *offset = 0.0;
    *body = NULL_TAG;
    // A null coordinate system keeps these values, meaning identity axes at the origin; a tag that
    // is given must be a coordinate system or the call raises.
    double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (csys && !CSYS_ask(csys, o, m))
        ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Object %u is not a coordinate system.", csys);
    // The matrix is read as three consecutive axis vectors: x at 0, y at 3, z at 6.
    Out(m, m + 3, m + 6, x, y, z);
    *origin = Point3{o[0], o[1], o[2]};
    // Must precede the sketch adjustment, which works on the thickness found here.
    SHIP_UTILS_find_cut_thickness_and_offset(targetFace, m, m + 3, m + 6, o, false, thickness, offset, body);
    SHIP_UTILS_edit_thickness_to_match_sketch(sketch, thickness);
}
