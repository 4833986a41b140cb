// Sketch placement of end cuts, brackets, cutouts and supports.
#include "ship/no/ind/core/ship_utils_placement.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_cut_thickness.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_topology.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/body_topology.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;
namespace Units = Vemo::Ship::Units;

namespace {

// Working frame of every placement below, kept as plain arrays for the kernel's vector functions.
// It starts as the identity axes at (0, 0, 0), and each function hands it out once before
// computing, so an early return leaves defined results.
struct PlacementFrame {
    double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1}, o[3] = {0, 0, 0};

    // Copies the present values only; a later change to the frame reaches the caller only through
    // another call.
    void Out(Vector3* ox, Vector3* oy, Vector3* oz, Point3* origin) const {
        *ox = Vector3{x[0], x[1], x[2]};
        *oy = Vector3{y[0], y[1], y[2]};
        *oz = Vector3{z[0], z[1], z[2]};
        *origin = Point3{o[0], o[1], o[2]};
    }
    // False without a coordinate system; a tag that is none is the
    // caller's error, not a placement at the defaults.
    bool FromCsys(tag_t csys) {
        double m[9];
        // Tested before the query, so that tag 0 means "none given" and does not raise the error
        // below.
        if (!csys) return false;
        if (!CSYS_ask(csys, o, m))
            ERROR_raisef(__FILE__, __LINE__, OM_ERR_WRONG_CLASS, "Object %u is not a coordinate system.", csys);
        // The matrix is read by rows: m[0] to m[2] are x, m[3] to m[5] are y, m[6] to m[8] are z.
        // The origin was already written into o by the query.
        for (int i = 0; i < 3; ++i) {
            x[i] = m[i];
            y[i] = m[3 + i];
            z[i] = m[6 + i];
        }
        return true;
    }
};

void ToArray(const Vector3& v, double a[3]) {
    a[0] = v.x;
    a[1] = v.y;
    a[2] = v.z;
}

// The copy comes first, so v and u may be the same array. A vector that cannot be unitised becomes
// (0, 0, 0), which callers can test by its length or add as no movement.
void PlacementUnit(const double v[3], double u[3], double tolerance) {
    for (int i = 0; i < 3; ++i) u[i] = v[i];
    if (!K::Unitise(u, tolerance)) u[0] = u[1] = u[2] = 0.0;
}



bool IsMoulding(tag_t kernelFace) {
    // The mark sits on the host object, not on the kernel face, so a face without a host object
    // counts as unmarked.
    tag_t host = K::HostOf(kernelFace);
    return host && SHIP_UTILS_zantag_has_attribute_value(host, "MK_TYPE", "MOLDINGLINE");
}

// The closest points of two lines (point and direction each); false for
// parallel lines or lines farther apart than the distance tolerance.
bool Intersect(const double p1[3], const double t1[3], const double p2[3], const double t2[3], double at[3]) {
    double w[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
    double a = K::Dot(t1, t1), b = K::Dot(t1, t2), c = K::Dot(t2, t2), d = K::Dot(t1, w), e = K::Dot(t2, w);
    // By Lagrange's identity this is the squared length of t1 cross t2, for unit directions the
    // squared sine of their angle: 1e-20 then stands for 1e-10 radians. The negated test below
    // also rejects a result that is not a number.
    double den = a * c - b * b;
    if (!(std::fabs(den) > 1e-20)) return false;
    // Parameters of the closest points. Example: p1 (0, 0, 0), t1 (1, 0, 0), p2 (3, -2, 0), t2 (0,
    // 1, 0) give a = 1, b = 0, c = 1, d = -3, e = 2, so s = 3, t = 2 and both points are (3, 0,
    // 0).
    double s = (b * e - c * d) / den, t = (a * e - b * d) / den;
    double q1[3], q2[3];
    for (int i = 0; i < 3; ++i) {
        q1[i] = p1[i] + s * t1[i];
        q2[i] = p2[i] + t * t2[i];
    }
    if (K::Distance(q1, q2) > MODL_ask_distance_tolerance()) return false;
    // Lines within tolerance may still miss each other slightly; the midpoint favours neither.
    for (int i = 0; i < 3; ++i) at[i] = 0.5 * (q1[i] + q2[i]);
    return true;
}

// The first steps of both face-and-two-lines placements; false when the
// lines do not cross.
bool FaceAndTwoLines(tag_t face, tag_t line1, tag_t line2, double d1, double d2, PlacementFrame* f) {
    double point[3], t1[3], p1[3], t2[3], p2[3];
    // The normal has to come first: y and both offset directions are cross products with it.
    SHIP_CUTOUT_get_face_normal(face, f->z, point);
    SHIP_CUTOUT_get_line_direction(line1, face, t1, p1);
    for (int i = 0; i < 3; ++i) f->x[i] = t1[i];
    K::Cross(f->z, f->x, f->y);
    SHIP_CUTOUT_get_line_direction(line2, face, t2, p2);
    double at[3];
    if (!Intersect(p1, t1, p2, t2, at)) return false;
    double a[3], b[3], ua[3], ub[3];
    // Each offset moves the origin within the face, square to its own line. With z (0, 0, 1), t1
    // (1, 0, 0) and t2 (0, 1, 0) the directions are (0, 1, 0) and (-1, 0, 0), so d1 = 5 and d2 = 2
    // shift the crossing by (-2, 5, 0).
    K::Cross(f->z, t1, a);
    K::Cross(f->z, t2, b);
    PlacementUnit(a, ua, 1e-10);
    PlacementUnit(b, ub, 1e-10);
    for (int i = 0; i < 3; ++i) f->o[i] = at[i] + d1 * ua[i] + d2 * ub[i];
    return true;
}

}  // namespace

void SHIP_END_CUT_find_sketch_translation_specify_csys(tag_t csys, tag_t targetFace, Vector3* x, Vector3* y,
                                                      Vector3* z, Point3* origin, double* thickness, double* offset,
                                                      tag_t* body) {
    PlacementFrame f;
    *thickness = 10.0;
    *offset = 0.0;
    *body = NULL_TAG;
    // The answer is not needed: without a coordinate system the frame stays at the identity, and
    // the thickness is then measured in that frame.
    f.FromCsys(csys);
    f.Out(x, y, z, origin);
    *body = TOPOL_ask_body(targetFace);
    // A target face without a body keeps thickness 10 and offset 0.
    if (*body) SHIP_UTILS_given_body_find_cut_thickness_and_offset(*body, f.x, f.y, f.z, f.o, false, thickness, offset);
}

namespace {

// Among the faces, the one lying on the kernel face's surface at the vertex,
// facing the same way: the piece of a split face that holds the vertex;
// NULL_TAG when none does.
tag_t PieceOfFaceAt(tag_t kernelFace, tag_t vertex, const std::vector<tag_t>& faces) {
    tag_t point = NULL_TAG, surface = NULL_TAG;
    double at[3];
    // A nonzero answer from any of these queries means failure. The point stays in kernel units,
    // as the range and normal queries below expect.
    if (QG_VERTEX_ask_point(vertex, &point) || QG_POINT_ask(point, at) || QG_FACE_ask_surf(kernelFace, &surface))
        return NULL_TAG;
    int result = 0;
    QG_range_1_t range{};
    // The range runs to the underlying surface, not to the trimmed face, so a vertex outside the
    // remaining part of a split face is still found on it. The tolerance is in part units and must
    // be scaled to compare with the kernel distance.
    if (QG_GEOM_range_vector(surface, at, nullptr, &result, &range) || result != QG_range_result_found ||
        range.distance > MODL_ask_distance_tolerance() * Units::PartToKernel())
        return NULL_TAG;
    double normal[3];
    if (!MODL_ask_face_normal_at(kernelFace, at, normal)) return NULL_TAG;
    // The candidates must already meet at the vertex, since only their normals are compared here.
    // For unit normals the limit 1 - 1e-9 allows about 4.5e-5 radians between them.
    for (tag_t f : faces) {
        double other[3];
        if (MODL_ask_face_normal_at(f, at, other) && K::Dot(normal, other) > 1 - 1e-9) return f;
    }
    return NULL_TAG;
}

}  // namespace

void SHIP_END_CUT_find_sketch_translation_face_and_edge(tag_t face, tag_t edge, bool quiet, Vector3* x, Vector3* y,
                                                       Vector3* z, Point3* origin, double* thickness, double* offset,
                                                       tag_t* body, bool markMouldingFace) {
    PlacementFrame f;
    *thickness = 10.0;
    *offset = 0.0;
    *body = NULL_TAG;
    f.Out(x, y, z, origin);
    tag_t kf = K::Of(face), ke = K::Of(edge);
    *body = TOPOL_ask_body(face);
    if (K::ClassOf(kf) != QG_CLASS_face || K::ClassOf(ke) != QG_CLASS_edge) return;
    tag_t curve = K::CurveOfEdge(ke);
    tag_t v[2] = {0, 0};
    QG_EDGE_ask_vertices(ke, v);
    // Two different vertices are needed, because the end faces are looked for at both ends; a
    // closed edge has no such pair.
    if (!v[0] || !v[1] || v[0] == v[1] || !curve) return;

    std::vector<tag_t> edgeFaces = K::EdgeFaces(ke);
    // A cut of the face itself (an end cut's notch) may have split it and
    // left the edge on another piece: the piece at the edge that lies on the
    // face's surface stands for the face.
    if (std::find(edgeFaces.begin(), edgeFaces.end(), kf) == edgeFaces.end()) {
        kf = PieceOfFaceAt(kf, v[0], edgeFaces);
        if (!kf) return;
    }
    // The face on the other side of the edge; it gives the y axis. An edge with no second face
    // leaves it null, and the function stops before anything is marked.
    tag_t g = NULL_TAG;
    for (tag_t ef : edgeFaces)
        if (ef != kf) g = ef;
    tag_t ends[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        std::vector<tag_t> around = K::FacesAtVertex(v[i]);
        // With exactly three faces at the vertex, the one that does not border the edge is the end
        // face. With any other number the choice would be ambiguous, so that end gives no
        // candidate.
        if (around.size() != 3) continue;
        for (tag_t a : around)
            if (std::find(edgeFaces.begin(), edgeFaces.end(), a) == edgeFaces.end()) ends[i] = a;
    }
    // Marked faces win over unmarked ones at either end: if only the face at the second end is
    // marked, it is taken although the first end has a face too.
    tag_t k = NULL_TAG;
    bool chosenUnmarked = false;
    if (ends[0] && IsMoulding(ends[0])) {
        k = ends[0];
    } else if (ends[1] && IsMoulding(ends[1])) {
        k = ends[1];
    } else if (ends[0] || ends[1]) {
        k = ends[0] ? ends[0] : ends[1];
        chosenUnmarked = true;
    }
    if (!k || !g) return;
    if (chosenUnmarked && markMouldingFace) {
        if (tag_t host = K::HostOf(k)) Vemo::Ship::SHIP_UTILS_SetAttributeValue(host, "MK_TYPE", Vemo::UString("MOLDINGLINE"));
    }

    tag_t surf = NULL_TAG;
    QG_FACE_ask_surf(k, &surf);
    int result = 0;
    QG_range_2_t r{};
    // Surface and curve are used in place of face and edge, so the trimmed limits of both do not
    // restrict where the origin is found.
    QG_GEOM_range(surf, curve, nullptr, &result, &r);
    if (result != QG_range_result_found) return;
    const double* at = r.ends[0].vector;
    // Only the origin is converted to part units; the normals below are asked at the unconverted
    // kernel point.
    Units::ToPart(at, f.o);
    double nF[3], nG[3];
    if (!MODL_ask_face_normal_at(kf, at, nF) || !MODL_ask_face_normal_at(g, at, nG)) return;
    // Both outward normals are reversed to build the axes. Example: nF (0, 0, 1) and nG (0, 1, 0)
    // give n (0, 0, -1), y (0, -1, 0), z (-1, 0, 0) and x (0, 0, -1), so for square faces x equals
    // n.
    double n[3] = {-nF[0], -nF[1], -nF[2]};
    for (int i = 0; i < 3; ++i) f.y[i] = -nG[i];
    K::Cross(n, f.y, f.z);
    K::Cross(f.y, f.z, f.x);
    f.Out(x, y, z, origin);
    if (*body) SHIP_UTILS_given_body_find_cut_thickness_and_offset(*body, f.x, f.y, f.z, f.o, quiet, thickness, offset);
}

void SHIP_END_CUT_find_face_height(tag_t face, const Vector3& x, const Vector3& y, const Vector3& z,
                                   const Point3& origin, double* height, double* depth) {
    *height = 0.0;
    *depth = 0.0;
    tag_t kf = K::Of(face);
    if (!face || K::ClassOf(kf) != QG_CLASS_face) return;
    (void)y;
    double s = Units::PartToKernel();
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    options.have_basis = 1;
    // First axis z, second y, third -x: the reference direction is z and the
    // axis -x (their cross product is y).
    double zz[3], xx[3];
    ToArray(z, zz);
    ToArray(x, xx);
    const double o[3] = {origin.x, origin.y, origin.z};
    for (int i = 0; i < 3; ++i) {
        // The location is a position and needs the scale to kernel units; the two directions below
        // do not.
        options.basis_set.location[i] = o[i] * s;
        options.basis_set.ref_direction[i] = zz[i];
        options.basis_set.axis[i] = -xx[i];
    }
    QG_NABOX_t box{};
    QG_TOPOL_find_nabox(1, &kf, nullptr, &options, &box);
    // The box lists three minima and then three maxima in the order of the basis axes: entries 0
    // and 3 bound z, entries 1 and 4 bound y. The extent along x is not used.
    double toPart = Units::KernelToPart();
    *height = (box.box[3] - box.box[0]) * toPart;
    *depth = (box.box[4] - box.box[1]) * toPart;
}

void SHIP_BRACKET_find_sketch_translation(tag_t csys, tag_t plane1, tag_t plane2, tag_t point, Vector3* x,
                                          Vector3* y, Vector3* z, Point3* origin) {
    PlacementFrame f;
    f.Out(x, y, z, origin);
    // A coordinate system takes precedence; the planes and the point are then not read.
    if (f.FromCsys(csys)) {
        f.Out(x, y, z, origin);
        return;
    }
    double n1[3], p1[3], n2[3], p2[3], d[3];
    SHIP_CUTOUT_get_face_normal(plane1, n1, p1);
    SHIP_CUTOUT_get_face_normal(plane2, n2, p2);
    K::Cross(n1, n2, d);
    double dd = K::Dot(d, d);
    if (!(dd > 1e-20)) return;  // parallel planes: no line
    // The line point: on both planes, nearest the origin of coordinates.
    double a = K::Dot(n1, p1), b = K::Dot(n2, p2), c1[3], c2[3], linePoint[3];
    K::Cross(n2, d, c1);
    K::Cross(d, n1, c2);
    // Example: planes x = 2 and y = 3 with normals (1, 0, 0) and (0, 1, 0) give d (0, 0, 1), dd =
    // 1, a = 2, b = 3, c1 (1, 0, 0) and c2 (0, 1, 0), so the line point is (2, 3, 0).
    for (int i = 0; i < 3; ++i) linePoint[i] = (a * c1[i] + b * c2[i]) / dd;
    double q[3] = {0, 0, 0};
    POINT_ask(point, q);
    double tol = MODL_ask_distance_tolerance();
    if (std::sqrt(dd) <= 1e-10) {
        for (int i = 0; i < 3; ++i) f.o[i] = linePoint[i];
    } else {
        double w[3] = {q[0] - linePoint[0], q[1] - linePoint[1], q[2] - linePoint[2]};
        // Divided by dd because d is not a unit vector. Continuing the example, q (5, 5, 7) gives
        // w (3, 2, 7), t = 7 and the origin (2, 3, 7).
        double t = K::Dot(w, d) / dd;
        for (int i = 0; i < 3; ++i) f.o[i] = linePoint[i] + t * d[i];
    }
    PlacementUnit(n1, f.y, tol);
    PlacementUnit(d, f.z, tol);
    K::Cross(f.z, f.y, f.x);
    f.Out(x, y, z, origin);
}

void SHIP_CUTOUT_find_sketch_translation_face2lines(tag_t face, tag_t line1, tag_t line2, double d1, double d2,
                                                    double angle, bool quiet, tag_t sketch, Vector3* x, Vector3* y,
                                                    Vector3* z, Point3* origin, double* thickness, double* offset,
                                                    tag_t* body) {
    PlacementFrame f;
    *thickness = 10.0;
    *offset = 0.0;
    *body = NULL_TAG;
    f.Out(x, y, z, origin);
    if (!FaceAndTwoLines(face, line1, line2, d1, d2, &f)) {
        f.Out(x, y, z, origin);
        return;
    }
    // Turned only after the origin is fixed, so the angle changes the axes but not the directions
    // of d1 and d2. The thickness search has to follow, since it works with the turned axes.
    SHIP_STEEL_rotate_vectors_by_angle(angle, f.x, f.y, f.z);
    SHIP_UTILS_find_cut_thickness_and_offset(face, f.x, f.y, f.z, f.o, quiet, thickness, offset, body);
    // Adjusts the thickness just found, so it cannot come before the search.
    SHIP_UTILS_edit_thickness_to_match_sketch(sketch, thickness);
    f.Out(x, y, z, origin);
}

bool SHIP_SUPPORT_find_sketch_translation_face2lines(tag_t face, tag_t target, tag_t line1, tag_t line2, double d1,
                                                     double d2, double angle, Vector3* x, Vector3* y, Vector3* z,
                                                     Point3* origin, double* length) {
    PlacementFrame f;
    *length = 10.0;
    f.Out(x, y, z, origin);
    if (!FaceAndTwoLines(face, line1, line2, d1, d2, &f)) {
        f.Out(x, y, z, origin);
        return false;
    }
    // The crossing is a midpoint between two lines that may lie off the face; this brings the
    // origin to the face's plane before it is handed out and measured from.
    SHIP_SUPPORT_project_point_to_plane(face, f.z, f.o);
    SHIP_STEEL_rotate_vectors_by_angle(angle, f.x, f.y, f.z);
    f.Out(x, y, z, origin);
    // Reads the results already handed out, so it must follow the call above. The length runs
    // along the face normal, with x as the reference for the angle.
    SHIP_SUPPORT_distance_to_entity_along(target, *z, *origin, *x, length);
    return true;
}

void SHIP_SUPPORT_distance_to_entity_along(tag_t entity, const Vector3& direction, const Point3& point,
                                           const Vector3& reference, double* distance) {
    *distance = 10.0;
    tag_t geometry = NULL_TAG;
    // The geometry is a temporary owned by this function, which is why both exits below delete it.
    SHIP_UTILS_ask_qg_geometry_of_entity(entity, &geometry);
    double dir[3], u[3];
    ToArray(direction, dir);
    PlacementUnit(dir, u, 1e-10);
    if (!geometry || K::Length(u) == 0.0) {
        if (geometry) QG_ENTITY_delete(1, &geometry);
        return;
    }
    const double p[3] = {point.x, point.y, point.z};
    double pk[3];
    Units::ToKernel(p, pk);
    tag_t line = NULL_TAG;
    // The line has no ends, so an entity behind the point is found as well; the sign is settled
    // afterwards.
    QG_LINE_create(pk, u, &line);
    int result = 0;
    QG_range_2_t r{};
    QG_GEOM_range(geometry, line, nullptr, &result, &r);
    if (result == QG_range_result_found) {
        double q[3];
        Units::ToPart(r.ends[0].vector, q);
        double v[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
        *distance = K::Length(v);
        // Behind the point (or off to a side): the entity is not ahead.
        double ref[3];
        ToArray(reference, ref);
        // Example: from (0, 0, 0) along (0, 0, 1), a hit at (0, 0, -25) is 25 long and points the
        // opposite way, so the answer is -25. A hit at the point itself stays 0 and skips the
        // test, as a zero vector has no angle.
        if (K::Length(v) > 0.0 && VEC3_angle_between(u, v, ref) > MODL_ask_distance_tolerance())
            *distance = -*distance;
    }
    tag_t temporary[2] = {geometry, line};
    QG_ENTITY_delete(2, temporary);
}

void SHIP_SUPPORT_find_sketch_translation_guideline(tag_t guide, tag_t secondLine, double angle, double startOffset,
                                                    double endOffset, Vector3* x, Vector3* y, Vector3* z,
                                                    Point3* origin, double* length) {
    PlacementFrame f;
    *length = 10.0;
    f.Out(x, y, z, origin);
    double s[3], e[3], m[3];
    SHIP_UTILS_ask_curve_end_and_mid_points(guide, s, e, m);
    for (int i = 0; i < 3; ++i) {
        // z keeps the full length of the guide, which the length below is computed from. A guide
        // of 1000 with offsets 50 and 100 gives 850; offsets longer together than the guide give a
        // negative length.
        f.z[i] = e[i] - s[i];
        f.o[i] = s[i];
    }
    *length = K::Length(f.z) - startOffset - endOffset;
    if (std::fabs(startOffset) > 1e-10) {
        double u[3];
        // The offset is a distance, so it needs a unit direction rather than the long z.
        PlacementUnit(f.z, u, 0.0);
        for (int i = 0; i < 3; ++i) f.o[i] += startOffset * u[i];
    }
    // Without a second line x and y keep their default values and the angle is not applied.
    if (secondLine) {
        double a[3], b[3], mid[3], u[3];
        SHIP_UTILS_ask_curve_end_and_mid_points(secondLine, a, b, mid);
        for (int i = 0; i < 3; ++i) u[i] = b[i] - a[i];
        // y is square to both lines, and x is the part of the second line square to the guide.
        // With z (0, 0, 1000) and u (200, 0, 300), y is (0, 200000, 0) and x is (2e8, 0, 0), which
        // unitise to (0, 1, 0) and (1, 0, 0). Parallel lines make both products zero.
        K::Cross(f.z, u, f.y);
        K::Cross(f.y, f.z, f.x);
        // The turn mixes x and y as a unit frame: built from the guide's and
        // the orientation line's lengths they are not, and the section would
        // turn by an angle that depends on those lengths.
        PlacementUnit(f.x, f.x, 0.0);
        PlacementUnit(f.y, f.y, 0.0);
        SHIP_STEEL_rotate_vectors_by_angle(angle, f.x, f.y, f.z);
    }
    f.Out(x, y, z, origin);
}

void SHIP_SUPPORT_find_sketch_translation_csys(tag_t csys, double angle, double offset, double length, Vector3* x,
                                               Vector3* y, Vector3* z, Point3* origin, double* outLength) {
    PlacementFrame f;
    // With no coordinate system the support stands at the absolute origin along the default z.
    f.FromCsys(csys);
    if (std::fabs(offset) > 1e-10) {
        double u[3];
        PlacementUnit(f.z, u, 0.0);
        // The start moves along z while the length given back shrinks by the same amount, so the
        // far end stays put: length 500 with offset 40 starts 40 further on and leaves 460.
        for (int i = 0; i < 3; ++i) f.o[i] += offset * u[i];
    }
    SHIP_STEEL_rotate_vectors_by_angle(angle, f.x, f.y, f.z);
    f.Out(x, y, z, origin);
    *outLength = length - offset;
}
