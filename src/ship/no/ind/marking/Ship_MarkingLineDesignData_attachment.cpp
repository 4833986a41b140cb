// Attachment marks: where a stiffener or plate stands on the marked plate,
// drawn on the plate's cutting side as the footprint of the object's web
// ("manufacturing") and the line of its path ("design").
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_contact.h"
#include "ship/no/ind/core/ship_utils_cutting_face.h"
#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "ship/no/ind/marking/Ship_MarkingLineDesignData_marks.h"
#include "vemo/cformat.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/feature_curves.h"
#include "vemo/update.h"
#include "vemo/pmi_label.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace Ship {
namespace MarkSteps {

namespace {

const char kAttachmentSource[] = "src/ship/no/ind/marking/Ship_MarkingLineDesignData_attachment.cpp";

using Temporaries = KernelTemporaries;

bool IsEnglish() {
    PART_part* work = CONTEXT_ask_work_part();
    return work && PART_ask_units(work) == PART_UNITS_ENGLISH;
}

// Imprinting splits the faces of the body it is applied to. Working on a copy leaves the sheet
// whole for the other kind of mark, for the symbols and for the distance and flatness tests that
// follow.
tag_t CopyBody(tag_t kernelBody, Temporaries& temps) {
    tag_t copy = NULL_TAG;
    QG_ENTITY_copy(kernelBody, &copy);
    return temps.Keep(copy);
}

// Here and in SideFaces, kind is the profile kind (2 is canted), not the manufacturing or design
// kind used further down. The base faces are known by temporary attributes alone, so the body has
// to be copied while it still carries them; without them the set is empty and no footprint is
// drawn.
std::set<tag_t> BaseFaces(tag_t copy, int kind) {
    using MarkingLineUtils::GetFacesByKernelAttribute;
    return kind == 2 ? GetFacesByKernelAttribute(copy, "RAREVIRE/MK_CANTED_QG_TEMP", "CANTEDBASELINE")
                     : GetFacesByKernelAttribute(copy, "RAREVIRE/MK_QG_TEMP", "BASELINE");
}

// The hint steers the choice for a profile that is not canted; a null hint is passed on as the
// zero vector. A canted profile ignores it and takes the stamped molding-line faces, or the
// cutting-side faces when none are stamped.
std::set<tag_t> SideFaces(tag_t copy, int kind, const double hint[3]) {
    using namespace MarkingLineUtils;
    if (kind == 2) {
        std::set<tag_t> s = GetFacesByKernelAttribute(copy, "RAREVIRE/MK_TYPE", "MOLDINGLINE");
        return s.empty() ? GetCuttingSideFaces(copy) : s;
    }
    const double none[3] = {0, 0, 0};
    return GetMouldingSideFaces(copy, hint ? hint : none);
}

// Side faces that do not reach the base faces are replaced by the faces
// next to the base that touch them.
void RepairSideFaces(std::set<tag_t>& side, const std::set<tag_t>& base, double dS) {
    if (side.empty() || base.empty()) return;
    if (SHIP_UTILS_entity_sets_within_distance(side, base, dS * Units::PartToKernel())) return;
    std::set<tag_t> touching;
    // The result replaces the old set even when nothing touches. The set is then empty, and the
    // caller skips the footprint of this kind.
    SHIP_UTILS_find_touching_faces(side, base, 10, &touching);
    side = touching;
}

// The largest opposite-face distance (kernel units) across the faces.
double Thickness(const std::vector<tag_t>& faces) {
    // Faces without an opposite face add nothing, so the result is 0 for an empty list or when no
    // opposite is found. The search distance then rests on the user tolerance.
    double t = 0.0;
    for (tag_t f : faces) {
        tag_t opposite = NULL_TAG;
        const double d = SHIP_UTILS_get_plate_thickness(f, &opposite);
        if (opposite && d > t + 1e-10) t = d;
    }
    return t;
}

// The order of the sheets matters to MakeAttachmentMarks, which pairs cutting sheet i with
// opposite sheet i. The bodies belong to temps, so they must not be used after it goes.
std::vector<tag_t> Sheets(const std::vector<tag_t>& faces, Temporaries& temps) {
    int n = 0;
    tag_t* bodies = nullptr;
    MarkingLineUtils::MakeTangentSheetBodies(static_cast<int>(faces.size()), faces.data(),
                                             MODL_ask_distance_tolerance(), &n, &bodies);
    std::vector<tag_t> out(bodies, bodies + n);
    SM_free(bodies);
    for (tag_t b : out) temps.Keep(b);
    return out;
}

// The nearest pair of faces of the two sets: the points and unit normals
// there; false when the kernel finds none.
bool NearestPair(const std::vector<tag_t>& a, const std::vector<tag_t>& b, double pa[3], double na[3], double pb[3],
                 double nb[3]) {
    if (a.empty() || b.empty()) return false;
    int res = 0;
    QG_range_array_2_t r{};
    try {
        QG_TOPOL_range_array(static_cast<int>(a.size()), a.data(), static_cast<int>(b.size()), b.data(), nullptr,
                             &res, &r);
    } catch (Error::Exception& e) {
        e.SetLocation(kAttachmentSource, __LINE__);
        ERROR_report(e);
        return false;
    }
    if (res != QG_range_result_found) return false;
    for (int i = 0; i < 3; ++i) pa[i] = r.range.ends[0].vector[i], pb[i] = r.range.ends[1].vector[i];
    // The kernel answers with indices into the two arrays, so the normals are taken on the very
    // faces that hold the closest points. Swapping the arguments a and b swaps the meaning of the
    // results as well.
    QGP_FACE_evaluate_normal(a[r.index[0]], pa, na);
    QGP_FACE_evaluate_normal(b[r.index[1]], pb, nb);
    return true;
}

bool AllFlat(const std::set<tag_t>& faces, double dS) {
    // dS is in part units. The modeller's distance tolerance is the lower limit, so a system
    // tolerance of zero does not make the test impossibly strict.
    const double tol = std::max(dS, MODL_ask_distance_tolerance()) * Units::PartToKernel();
    return SHIP_UTILS_are_flat_in_one_box(std::vector<tag_t>(faces.begin(), faces.end()), tol);
}

// A copy of the kernel curve moved by the vector (kernel units), through a
// wire body that the kernel can move.
tag_t MovedCurve(tag_t curve, const double by[3], double tol, Temporaries& temps) {
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(curve, &interval);
    tag_t wire = NULL_TAG;
    QG_CURVE_make_wire_body(1, &curve, &interval, nullptr, &wire, nullptr, nullptr, nullptr);
    temps.Keep(wire);
    const double m[4][4] = {{1, 0, 0, by[0]}, {0, 1, 0, by[1]}, {0, 0, 1, by[2]}, {0, 0, 0, 1}};
    tag_t transf = NULL_TAG;
    QG_TRANSF_create(m, &transf);
    temps.Keep(transf);
    QG_BODY_transform(wire, transf, tol);
    std::vector<tag_t> edges = K::BodyEdges(wire);
    tag_t moved = NULL_TAG;
    if (!edges.empty()) QGP_EDGE_ask_curve(edges[0], &moved);
    // The curve read from the edge is not kept here; both callers hand it to their own
    // Temporaries. The result is NULL_TAG when the wire body has no edge.
    return moved;
}

// Smallest distance (kernel units) between an edge and a free curve.
double EdgeToCurve(tag_t edge, tag_t curve, Temporaries& temps) {
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(curve, &interval);
    tag_t wire = NULL_TAG;
    QG_CURVE_make_wire_body(1, &curve, &interval, nullptr, &wire, nullptr, nullptr, nullptr);
    temps.Keep(wire);
    const std::vector<tag_t> wireEdges = K::BodyEdges(wire);
    // 1e19 stands for "no distance". It loses against a real distance in the caller's std::min and
    // fails the test against the bound, so an edge without a result is dropped.
    if (wireEdges.empty()) return 1e19;
    int res = 0;
    QG_range_2_t r{};
    QG_TOPOL_range(edge, wireEdges[0], nullptr, &res, &r);
    return res == QG_range_result_found ? r.distance : 1e19;
}

// Imprints the curves on a copy of the sheet, along the faces' normals or
// along one direction, and keeps the new edges that stand for the curves:
// those near a curve, the nearest few. Kernel curves (the caller's) out.
void Imprint(tag_t sheet, const std::vector<tag_t>& curves, const double* direction, double reach, double userReach,
             double tol, Temporaries& temps, std::vector<tag_t>& out) {
    if (curves.empty()) return;
    const double bound = std::max(reach, userReach);
    // This first filter is twice as wide for an imprint along a direction. With a reach of 30 and
    // a user reach of 1, curves up to 60 away are tried along a direction and up to 30 along the
    // normals; the resulting edges must lie within 30 of a curve in both cases.
    const double take = direction ? 2.0 * bound : bound;
    std::vector<tag_t> near;
    for (tag_t c : curves) {
        QG_INTERVAL_t interval{};
        QG_CURVE_ask_interval(c, &interval);
        tag_t wire = NULL_TAG;
        QG_CURVE_make_wire_body(1, &c, &interval, nullptr, &wire, nullptr, nullptr, nullptr);
        temps.Keep(wire);
        int res = 0;
        QG_range_2_t r{};
        QG_TOPOL_range_o_t o{};
        o.o_t_version = 1;
        o.bound = QG_range_bound_upper;
        o.bound_distance = take;
        QG_TOPOL_range(sheet, wire, &o, &res, &r);
        if (res == QG_range_result_found) near.push_back(c);
    }
    // With nothing close to the sheet there is no need to copy and imprint it; out stays as it
    // was.
    if (near.empty()) return;
    const tag_t copy = CopyBody(sheet, temps);
    int n = 0;
    tag_t* edges = nullptr;
    try {
        if (direction)
            QG_BODY_imprint_curves_vector(copy, static_cast<int>(near.size()), near.data(), direction, tol, &n,
                                          &edges);
        else
            QG_BODY_imprint_curves_normal(copy, static_cast<int>(near.size()), near.data(), tol, &n, &edges);
    } catch (Error::Exception& e) {
        // The failure is reported and then raised again. Unlike a failing indicator or angle
        // template, which MakeAttachmentMarks catches by kind, a failing imprint leaves that
        // function and ends the whole computation.
        e.SetLocation(kAttachmentSource, __LINE__);
        ERROR_report(e);
        SM_free(edges);
        throw;
    }
    std::vector<std::pair<double, tag_t>> candidates;
    double least = 1e19;
    for (int i = 0; i < n; ++i) {
        // The imprint may return edges that do not stand for a curve, so each one is measured
        // against the nearest of the curves and judged by that distance.
        double d = 1e19;
        for (tag_t c : near) d = std::min(d, EdgeToCurve(edges[i], c, temps));
        if (d < bound + 1e-10) {
            candidates.emplace_back(d, edges[i]);
            least = std::min(least, d);
        }
    }
    SM_free(edges);
    // The limit follows the best edge found. With a bound of 30, a user reach of 1 and a least
    // distance of 0.5 it is 5, so an edge 12 away is dropped; with a least distance of 4 it grows
    // to 20. It is capped at the bound, and the small addition lets an edge at distance 0 pass
    // when both reaches are 0.
    const double keep = std::min(5.0 * std::max(userReach, least), bound) + 1e-10;
    for (const auto& c : candidates) {
        if (c.first >= keep) continue;
        tag_t curve = NULL_TAG;
        QGP_EDGE_ask_curve(c.second, &curve);
        if (curve) out.push_back(temps.Keep(curve));
    }
}

// The angle (radians) between the sheet and the object's faces at their
// closest points: the object face's reversed normal against the sheet's.
double AngleToSheet(const std::set<tag_t>& objectFaces, tag_t sheet) {
    // Two normals that point straight at each other give 0, and a face square to the sheet gives a
    // right angle. When no closest pair is found the answer is 0 too. MakeAngleTemplate draws
    // nothing for 0 or 90 degrees, so neither an upright web nor a failed search gets a template.
    // The clamp keeps rounding from taking acos out of its range.
    std::vector<tag_t> a(objectFaces.begin(), objectFaces.end());
    const std::vector<tag_t> b = K::BodyFaces(sheet);
    double pa[3], na[3], pb[3], nb[3];
    if (!NearestPair(a, b, pa, na, pb, nb)) return 0.0;
    const double reversed[3] = {-na[0], -na[1], -na[2]};
    return std::acos(std::max(-1.0, std::min(1.0, K::Dot(reversed, nb))));
}

// The reversed unit normal of the object face nearest the marks' middle.
bool MarkDirection(const std::vector<tag_t>& kernelCurves, const std::set<tag_t>& webFaces, double out[3]) {
    // The middle of the first curve, by parameter, stands for the whole group. When the answer is
    // false, out is left untouched.
    if (kernelCurves.empty() || webFaces.empty()) return false;
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(kernelCurves.front(), &interval);
    double mid[3], closest[3], normal[3];
    QG_CURVE_eval(kernelCurves.front(), 0.5 * (interval.value[0] + interval.value[1]), 0, mid);
    const std::vector<tag_t> faces(webFaces.begin(), webFaces.end());
    QGP_FACE_eval_closest_pt_normal_on_faces(static_cast<int>(faces.size()), faces.data(), mid, closest, normal);
    for (int i = 0; i < 3; ++i) out[i] = -normal[i];
    return true;
}


// v turned about the unit axis by the angle (radians).
void Rotate(const double v[3], const double axis[3], double angle, double out[3]) {
    // Rodrigues' rotation formula, which needs the axis to be of unit length. Turning (1,0,0) by a
    // right angle about (0,0,1) gives (0,1,0), so positive angles run counter-clockwise seen
    // against the axis.
    const double c = std::cos(angle), s = std::sin(angle), d = K::Dot(axis, v);
    double x[3];
    K::Cross(axis, v, x);
    for (int i = 0; i < 3; ++i) out[i] = v[i] * c + x[i] * s + axis[i] * d * (1.0 - c);
}

// Point (part units) and unit tangent at arc length s along a chain of host
// curves; with `mirrored`, at the mirrored parameter of the curve holding it.
bool ChainPoint(const std::vector<tag_t>& chain, double s, bool mirrored, double p[3], double t[3]) {
    // Uses up s curve by curve. With lengths 10 and 5, s = 12 lands on the second curve at
    // fraction 2/5 = 0.4, or 0.6 when mirrored. The last curve takes what is left, so a value
    // beyond the chain is held at its end and a negative one at the start of the first curve. The
    // fraction is applied to the parameter, which matches arc length where the two are
    // proportional, as on lines and arcs.
    for (size_t i = 0; i < chain.size(); ++i) {
        EVC_p_t e = nullptr;
        if (EVC_initialize(chain[i], &e) != 0 || !e) continue;
        double limits[2], length = 0.0;
        EVC_ask_curve_limits(e, limits);
        EVC_ask_arc_length(e, limits[0], limits[1], &length);
        if (s > length + 1e-10 && i + 1 < chain.size()) {
            s -= length;
            EVC_free(e);
            continue;
        }
        double f = length > 0 ? std::max(0.0, std::min(1.0, s / length)) : 0.0;
        if (mirrored) f = 1.0 - f;
        double d[3];
        EVC_evaluate(e, 1, limits[0] + f * (limits[1] - limits[0]), p, d);
        EVC_free(e);
        for (int k = 0; k < 3; ++k) t[k] = d[k];
        K::Unitise(t, 0.0);
        return true;
    }
    return false;
}

// Curves without an evaluator are left out here just as ChainPoint passes over them, so a fraction
// of this length and a position along the chain are measured on the same curves.
double ChainLength(const std::vector<tag_t>& chain) {
    double total = 0.0;
    for (tag_t c : chain) {
        EVC_p_t e = nullptr;
        if (EVC_initialize(c, &e) != 0 || !e) continue;
        double limits[2], length = 0.0;
        EVC_ask_curve_limits(e, limits);
        EVC_ask_arc_length(e, limits[0], limits[1], &length);
        total += length;
        EVC_free(e);
    }
    return total;
}

// Distance (part units) from the point to the nearest of the host curves.
double DistanceToCurves(const double p[3], const std::vector<tag_t>& curves) {
    double best = 1e19;
    double k[3];
    Units::ToKernel(p, k);
    for (tag_t c : curves) {
        const tag_t kc = CURVE_ask_kernel_curve(c);
        if (!kc) continue;
        double interval[2], t = 0.0, closest[3];
        CURVE_ask_interval(c, interval);
        // The kernel curve may run on past the ends of the host curve, so it is trimmed to the
        // host's interval first; otherwise the closest point could lie off the drawn mark. A list
        // that yields no distance gives 1e19.
        tag_t trimmed = NULL_TAG;
        if (CRTRCU(kc, interval[0], interval[1], &trimmed) != 0 || !trimmed) continue;
        QGP_CURVE_closest_point(trimmed, k, &t, closest);
        QG_ENTITY_delete(1, &trimmed);
        best = std::min(best, K::Distance(k, closest) * Units::KernelToPart());
    }
    return best;
}


// --- Indicators ----------------------------------------------------------------

// A chain of host curves in chain order, each run forwards or reversed.
struct Chain {
    // The two vectors share an index: reversed[i] says that the chain runs through curves[i] from
    // its end to its start.
    std::vector<tag_t> curves;
    std::vector<bool> reversed;
};

double CurveLength(tag_t curve, double limits[2]) {
    EVC_p_t e = nullptr;
    double length = 0.0;
    limits[0] = limits[1] = 0.0;
    if (EVC_initialize(curve, &e) != 0 || !e) return 0.0;
    EVC_ask_curve_limits(e, limits);
    EVC_ask_arc_length(e, limits[0], limits[1], &length);
    EVC_free(e);
    return length;
}

// The evaluator parameter of the curve at arc length s from its start.
double ParamAtLength(tag_t curve, double s) {
    // Bisection, which works because arc length grows with the parameter. Sixty halvings shrink
    // the range by about 1e18, below what a double can resolve. A length outside the curve ends at
    // the nearer limit, and Locate clamps it beforehand.
    EVC_p_t e = nullptr;
    EVC_initialize(curve, &e);
    double limits[2];
    EVC_ask_curve_limits(e, limits);
    double lo = limits[0], hi = limits[1];
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        double l = 0.0;
        EVC_ask_arc_length(e, limits[0], mid, &l);
        (l < s ? lo : hi) = mid;
    }
    EVC_free(e);
    return 0.5 * (lo + hi);
}

void PointAt(tag_t curve, double t, double p[3]) {
    EVC_p_t e = nullptr;
    EVC_initialize(curve, &e);
    EVC_evaluate(e, 0, t, p, nullptr);
    EVC_free(e);
}

// Where arc length s (from the chain's start) falls: the curve's index and
// its evaluator parameter; false beyond the chain.
bool Locate(const Chain& chain, double s, size_t* index, double* t) {
    // With a forward curve of length 10 followed by a reversed one of length 8, s = 13 leaves 3 on
    // the second, which is 8 - 3 = 5 from that curve's own start. A length that falls on a joint
    // belongs to the end of the earlier curve. Lengths before the chain or past its end answer
    // false, which is how MakeIndicators learns that a symbol does not fit.
    for (size_t i = 0; i < chain.curves.size(); ++i) {
        double limits[2];
        const double length = CurveLength(chain.curves[i], limits);
        if (s <= length + 1e-10 || i + 1 == chain.curves.size()) {
            if (s > length + 1e-10 || s < -1e-10) return false;
            const double along = chain.reversed[i] ? length - s : s;
            *index = i;
            *t = ParamAtLength(chain.curves[i], std::max(0.0, std::min(length, along)));
            return true;
        }
        s -= length;
    }
    return false;
}

// A new host curve of the piece of `curve` between two points on it (part
// units), or 0 when the piece is shorter than 1e-10.
tag_t Piece(tag_t curve, const double from[3], const double to[3]) {
    if (K::Distance(from, to) < 1e-10) return NULL_TAG;
    double lineStart[3], lineEnd[3];
    // A piece of a line stays a line.
    if (CURVE_ask_line_ends(curve, lineStart, lineEnd)) return CURVE_create_line(from, to);
    const tag_t k = CURVE_ask_kernel_curve(curve);
    double a[3], b[3], ta = 0.0, tb = 0.0;
    Units::ToKernel(from, a);
    Units::ToKernel(to, b);
    QGP_CURVE_closest_point(k, a, &ta, nullptr);
    QGP_CURVE_closest_point(k, b, &tb, nullptr);
    // The points may come in the order of a reversed chain, while trimming needs rising
    // parameters. The new piece therefore runs in the curve's own direction, whichever point was
    // given first.
    if (ta > tb) std::swap(ta, tb);
    if (K::Distance(from, to) < 1e-10 || tb - ta < 1e-12) return NULL_TAG;
    tag_t trimmed = NULL_TAG, host = NULL_TAG;
    if (CRTRCU(k, ta, tb, &trimmed) != 0 || !trimmed) return NULL_TAG;
    PX_create_curve_from_lithon(trimmed, &host);
    QG_ENTITY_delete(1, &trimmed);
    return host;
}

// The curve keeps only the piece between the points (tag kept); false when
// the piece is too short to keep.
bool KeepPiece(tag_t curve, const double from[3], const double to[3]) {
    const tag_t piece = Piece(curve, from, to);
    if (!piece) return false;
    // Replacing the data behind the tag keeps whatever refers to the curve valid. The helper curve
    // that carried the new shape is then given to the update for deletion.
    RM_replace_object_data(curve, piece);
    UPDATE_log_object_to_delete(piece);
    return true;
}

// Start and end follow the curve's own parameter. Callers that think in chain order swap them when
// the curve is reversed.
void Ends(tag_t curve, double start[3], double end[3]) {
    double limits[2];
    CurveLength(curve, limits);
    PointAt(curve, limits[0], start);
    PointAt(curve, limits[1], end);
}

// A circular arc of the work part through three points (part units), 0 when
// two coincide within the tolerance or they lie on a line.
tag_t ArcThrough(const double a[3], const double apex[3], const double b[3], double tol) {
    if (K::Distance(a, apex) <= tol || K::Distance(apex, b) <= tol || K::Distance(a, b) <= tol) return NULL_TAG;
    double u[3], v[3], n[3];
    for (int i = 0; i < 3; ++i) u[i] = apex[i] - a[i], v[i] = b[i] - a[i];
    K::Cross(u, v, n);
    const double nn = K::Dot(n, n);
    // The length of the cross product is |u||v| times the sine of the angle between the chords, so
    // dividing out the lengths makes this a test of the angle, whatever the size of the arc.
    if (std::sqrt(nn) <= 1e-10 * K::Length(u) * K::Length(v)) return NULL_TAG;
    // Centre from the two chords' perpendicular bisectors.
    double uxn[3], nxv[3], c[3];
    K::Cross(n, u, uxn);
    K::Cross(v, n, nxv);
    const double uu = K::Dot(u, u), vv = K::Dot(v, v);
    // For a = (0,0,0), apex = (1,1,0) and b = (2,0,0): n = (0,0,-2), nn = 4, uu = 2, vv = 4, n x u
    // = (2,-2,0) and v x n = (0,4,0). The offset is (8,0,0) / 8, so the centre is (1,0,0) and the
    // radius 1.
    for (int i = 0; i < 3; ++i) c[i] = a[i] + (vv * uxn[i] + uu * nxv[i]) / (2.0 * nn);
    double x[3] = {a[0] - c[0], a[1] - c[1], a[2] - c[2]};
    const double r = K::Length(x);
    K::Unitise(x, 0.0);
    double z[3] = {n[0], n[1], n[2]};
    K::Unitise(z, 0.0);
    double y[3];
    K::Cross(z, x, y);
    auto angle = [&](const double p[3]) {
        const double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
        double t = std::atan2(K::Dot(d, y), K::Dot(d, x));
        // atan2 answers between -pi and pi. Moving negative values up by a full turn lets the arc
        // run from 0 at a through the apex to b, even when it is longer than a half circle.
        return t < 0 ? t + 2 * M_PI : t;
    };
    const double m[9] = {x[0], x[1], x[2], y[0], y[1], y[2], z[0], z[1], z[2]};
    const tag_t matrix = ES_create_matrix_in_part(CONTEXT_ask_work_part(), m);
    // The normal a x apex turns from a through the apex to b.
    return CURVE_create_arc(matrix, c, r, 0.0, angle(b));
}

// How far the point lies from the curve seen along the direction: the least
// distance, square to the direction, between the point and the curve's
// points (sampled, then refined about the best sample).
double AcrossFrom(tag_t curve, const double point[3], const double direction[3]) {
    // The direction must be of unit length, or the part along it is not fully removed. The 64
    // steps find the right valley when the distance has several; the search then works between the
    // neighbours of the best sample, and 60 rounds that each keep two thirds shrink that range by
    // a factor of about 3e-11.
    QG_INTERVAL_t interval{};
    QG_CURVE_ask_interval(curve, &interval);
    auto across = [&](double t) {
        double p[3];
        QG_CURVE_eval(curve, t, 0, p);
        double d[3] = {p[0] - point[0], p[1] - point[1], p[2] - point[2]};
        const double along = K::Dot(d, direction);
        for (int i = 0; i < 3; ++i) d[i] -= along * direction[i];
        return K::Length(d);
    };
    const int n = 64;
    const double t0 = interval.value[0], step = (interval.value[1] - t0) / n;
    int best = 0;
    for (int i = 1; i <= n; ++i)
        if (across(t0 + i * step) < across(t0 + best * step)) best = i;
    double lo = t0 + std::max(0, best - 1) * step, hi = t0 + std::min(n, best + 1) * step;
    for (int k = 0; k < 60; ++k) {
        const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        (across(a) < across(b) ? hi : lo) = across(a) < across(b) ? b : a;
    }
    return across(0.5 * (lo + hi));
}

// Moves a symbol a little off the sheet along n2 and projects it back onto
// the sheet's faces along -n2: the first piece takes the symbol's place,
// further pieces are appended; nothing projected drops the symbol.
void ProjectOntoSheet(tag_t symbol, tag_t sheet, const double n2[3], double reach, double tol,
                      std::vector<tag_t>& out) {
    Temporaries temps;
    // The symbol over its own interval (its kernel curve may run on).
    tag_t k = NULL_TAG;
    double interval[2];
    CURVE_ask_interval(symbol, interval);
    if (CRTRCU(CURVE_ask_kernel_curve(symbol), interval[0], interval[1], &k) != 0 || !k) return;
    temps.Keep(k);
    // The projection runs ahead of the curve only: a symbol standing off
    // the plate on the far side (a canted web's) is lifted past the sheet
    // by its reach as well, so that all of it comes back onto the plate.
    const double lift = 0.001 * Units::KernelToPart() * Units::PartToKernel() + reach;
    const double by[3] = {lift * n2[0], lift * n2[1], lift * n2[2]};
    const tag_t moved = temps.Keep(MovedCurve(k, by, tol, temps));
    const tag_t copy = CopyBody(sheet, temps);
    const double down[3] = {-n2[0], -n2[1], -n2[2]};
    int n = 0;
    tag_t* edges = nullptr;
    try {
        QG_BODY_imprint_curves_vector(copy, 1, &moved, down, tol, &n, &edges);
    } catch (Error::Exception& e) {
        e.SetLocation(kAttachmentSource, __LINE__);
        ERROR_report(e);
        SM_free(edges);
        // When the imprint fails, the symbol is kept where it was drawn. That differs from an
        // imprint that works but leaves no image of the symbol, after which the symbol is deleted.
        out.push_back(symbol);
        return;
    }
    bool placed = false;
    for (int i = 0; i < n; ++i) {
        // Only the symbol's own image: the imprint also splits the sheet's
        // edges where it crosses them.
        double mid[3];
        QGP_EDGE_get_mid_point(edges[i], mid);
        // Seen along n2, an image of the symbol lies right under the lifted curve, so its middle
        // is within the tolerance of it. The middle of a split sheet edge is normally farther off
        // and is passed over.
        if (AcrossFrom(moved, mid, n2) > tol + 1e-9) continue;
        tag_t curve = NULL_TAG;
        QGP_EDGE_ask_curve(edges[i], &curve);
        if (!curve) continue;
        temps.Keep(curve);
        // Straight strokes and arcs stay lines and arcs.
        std::vector<tag_t> simple;
        MarkingLineUtils::CreateSimplifiedCurves(1, &curve, MODL_ask_distance_tolerance(), simple);
        if (simple.empty()) continue;
        const tag_t host = simple.front();
        if (!placed) {
            RM_replace_object_data(symbol, host);
            UPDATE_log_object_to_delete(host);
            out.push_back(symbol);
            placed = true;
        } else {
            out.push_back(host);
        }
    }
    SM_free(edges);
    if (!placed) UPDATE_log_object_to_delete(symbol);
}

}  // namespace

// Puts one symbol on each chain of connected marks, centred at the fraction f of its length,
// projects it onto the sheet and then cuts the mark open under it. The marks list is changed on
// the way: curves are shortened, the part behind a symbol is added and curves wholly under a
// symbol are taken out. The direction is filled once, by the first chain that yields one, and
// later chains leave it alone.
void MakeIndicators(std::vector<tag_t>& marks, tag_t sheet, const std::set<tag_t>& web, const std::set<tag_t>& base,
                    int kind, double tol, std::vector<tag_t>& symbols, double direction[3], bool* hasDirection) {
    if (marks.empty() || web.empty() || base.empty()) return;
    const int type = PMAN_ask_int(kind == ManufacturingKind
                                      ? "PMAN_Ship_Manufacturing_Mfg_Marking_Line_Indicator_Design_Type"
                                      : "PMAN_Ship_Manufacturing_Design_Marking_Line_Indicator_Design_Type");
    const double f = PMAN_ask_real("PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Position");
    const double L = ReadLengthDefault("PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Length");
    const double h = ReadLengthDefault("PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Depth");
    const double gap = std::max(tol, MODL_ask_distance_tolerance());
    std::vector<std::vector<tag_t>> chains;
    CURVE_sort_into_chains(static_cast<int>(marks.size()), marks.data(), gap, &chains);
    const std::vector<tag_t> webV(web.begin(), web.end()), baseV(base.begin(), base.end());
    const double projectTol = (tol <= 1e-10 ? 0.0000254 * Units::KernelToPart() : tol) * Units::PartToKernel();
    for (std::vector<tag_t>& curves : chains) {
        if (curves.empty()) continue;
        Chain chain;
        chain.curves = curves;
        // The ordering call wants a plain array of bool, which std::vector<bool> cannot provide
        // because it packs its elements. The flags are copied into the chain afterwards.
        std::unique_ptr<bool[]> reversed(new bool[curves.size()]());
        tag_t replacement = NULL_TAG;
        CURVE_order_chain(gap, static_cast<int>(chain.curves.size()), chain.curves.data(), 1, reversed.get(),
                          &replacement);
        if (replacement) {
            UPDATE_log_object_to_delete(chain.curves[0]);
            chain.curves[0] = replacement;
        }
        chain.reversed.assign(reversed.get(), reversed.get() + curves.size());
        // This type gets its frame and curves from MarkingLineUtils and goes on to the next chain
        // before the cutting step, so its marks stay whole.
        if (type == 4) {
            std::set<tag_t> P(web.begin(), web.end()), Q;
            for (tag_t face : K::BodyFaces(sheet)) Q.insert(face);
            double points[3][3], normals[2][3];
            if (MarkingLineUtils::GetIndicatorFrame(chain.curves.data(), static_cast<int>(chain.curves.size()), P, Q,
                                                    gap, points, normals)) {
                MarkingLineUtils::CreateIndicatorCurves(symbols, sheet, gap, points, normals);
                if (!*hasDirection)
                    for (int i = 0; i < 3; ++i) direction[i] = normals[0][i], *hasDirection = true;
            }
            continue;
        }
        // A symbol without length, or a position outside 0 to 1, means that no indicator is drawn;
        // the chain keeps its marks and nothing is noted.
        if (L < 1e-10 || f < -1e-10 || f > 1.0000000001) continue;
        double total = 0.0;
        for (tag_t c : chain.curves) {
            double limits[2];
            total += CurveLength(c, limits);
        }
        size_t i1 = 0, i2 = 0;
        double t1 = 0.0, t2 = 0.0;
        bool placed;
        if (chain.curves.size() == 1) {
            double limits[2];
            const double length = CurveLength(chain.curves[0], limits);
            const double span = limits[1] - limits[0];
            // For a single curve the symbol is placed by parameter. With limits 0 to 2, length
            // 200, L = 40 and f = 0.5, the centre is 1 and the half width 0.5 * 40 / 200 * 2 =
            // 0.2, so the symbol spans 0.8 to 1.2. With f = 0.05 it would begin at -0.1, which is
            // off the curve, and it is not placed.
            const double centre = limits[0] + f * span, o = length > 0 ? 0.5 * L / length * span : 0.0;
            t1 = centre - o, t2 = centre + o;
            placed = length > 0 && t1 >= limits[0] - 1e-10 && t2 <= limits[1] + 1e-10;
            // From here on t1 is the end that comes first in chain order. The cutting step relies
            // on this when it keeps the piece up to A1 and the piece from A2.
            if (placed && chain.reversed[0]) std::swap(t1, t2);
        } else {
            // For several curves the position is measured as arc length along the chain. With a
            // total of 300, L = 40 and f = 0.5, the ends are looked up at 130 and 170, which may
            // fall on different curves.
            const double centre = f * total;
            placed = total >= L - 1e-10 && Locate(chain, centre - 0.5 * L, &i1, &t1) &&
                     Locate(chain, centre + 0.5 * L, &i2, &t2);
        }
        if (!placed) {
            ERROR_note(kAttachmentSource, __LINE__, 3685030, "Can not generate the Match Mark in the correct position.");
            continue;
        }
        double A1[3], A2[3], M[3];
        PointAt(chain.curves[i1], t1, A1);
        PointAt(chain.curves[i2], t2, A2);
        for (int i = 0; i < 3; ++i) M[i] = 0.5 * (A1[i] + A2[i]);
        double mk[3], closest[3], n1[3], n2[3];
        Units::ToKernel(M, mk);
        QGP_FACE_eval_closest_pt_normal_on_faces(static_cast<int>(webV.size()), webV.data(), mk, closest, n1);
        QGP_FACE_eval_closest_pt_normal_on_faces(static_cast<int>(baseV.size()), baseV.data(), mk, closest, n2);
        // Both normals are turned round. Symbols are drawn towards n1, against the normal of the
        // nearest side face, and ProjectOntoSheet lifts them along n2, against the normal of the
        // nearest base face, before bringing them back.
        for (int i = 0; i < 3; ++i) n1[i] = -n1[i], n2[i] = -n2[i];
        if (!*hasDirection) {
            for (int i = 0; i < 3; ++i) direction[i] = n1[i];
            *hasDirection = true;
        }

        // The symbol, in the work part.
        std::vector<tag_t> made;
        try {
            if (type == 1) {
                if (K::Distance(A1, A2) > gap && h > gap && L > gap) {
                    double chord[3] = {A2[0] - A1[0], A2[1] - A1[1], A2[2] - A1[2]};
                    K::Unitise(chord, 0.0);
                    for (double& c : chord)
                        if (std::fabs(c) < 1e-10) c = 0.0;
                    // An arc deeper than half its chord would be more than a half circle, so the
                    // depth is limited: L = 40 and h = 30 give a depth of 20. The ends are set out
                    // from the middle along the chord, which keeps them L apart even where the
                    // mark is curved.
                    const double depth = std::min(h, 0.5 * L);
                    double e1[3], e2[3], apex[3];
                    for (int i = 0; i < 3; ++i) {
                        e1[i] = M[i] - 0.5 * L * chord[i];
                        e2[i] = M[i] + 0.5 * L * chord[i];
                        apex[i] = M[i] + depth * n1[i];
                    }
                    if (tag_t arc = ArcThrough(e1, apex, e2, gap)) made.push_back(arc);
                }
            } else if (type == 2) {
                const double slope = PMAN_ask_real("PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Slope_Angle");
                const double R =
                    ReadLengthDefault("PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Cantilever_Length");
                double c[3];
                K::Cross(n1, n2, c);
                K::Unitise(c, 0.0);
                // The two strokes lean along the mark by Q. A height of 10 and a slope angle of 60
                // degrees give Q = 5, so a stroke that starts at 0 on the mark ends 5 along and 10
                // out.
                const double Q = h * std::cos(slope * 0.01745329251994328);
                double T1[3], T2[3], s1[3], s2[3];
                for (int i = 0; i < 3; ++i) {
                    T1[i] = A1[i] + h * n1[i] + Q * c[i];
                    T2[i] = A2[i] + h * n1[i] + Q * c[i];
                    s1[i] = T1[i] - R * c[i];
                    s2[i] = T2[i] + R * c[i];
                }
                // The long stroke should reach past both slanted ones, but c may run from A2 to
                // A1. Take ends at 0 and 40, Q = 5, R = 8 and c backwards: T1 and T2 lie at -5 and
                // 35, and s1 and s2 at 3 and 27. These are 24 apart, less than L = 40, so the
                // overhang is turned round to -13 and 43.
                if (K::Distance(s1, s2) < L - 1e-10)
                    for (int i = 0; i < 3; ++i) s1[i] = T1[i] + R * c[i], s2[i] = T2[i] - R * c[i];
                made.push_back(CURVE_create_line(T1, A1));
                made.push_back(CURVE_create_line(T2, A2));
                made.push_back(CURVE_create_line(s1, s2));
            } else {
                // Other types give an open triangle: two strokes from a point h away from the
                // middle to the two ends on the mark.
                double apex[3];
                for (int i = 0; i < 3; ++i) apex[i] = M[i] + h * n1[i];
                made.push_back(CURVE_create_line(apex, A1));
                made.push_back(CURVE_create_line(apex, A2));
            }
            std::vector<tag_t> projected;
            // The reach is built from the symbol's own dimensions, so the lift off the sheet grows
            // with the symbol. It is converted here because ProjectOntoSheet works in kernel
            // units.
            const double reach =
                (h + L + ReadLengthDefault("PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Cantilever_Length")) *
                Units::PartToKernel();
            for (tag_t m : made) ProjectOntoSheet(m, sheet, n2, reach, projectTol, projected);
            symbols.insert(symbols.end(), projected.begin(), projected.end());
        } catch (Error::Exception& e) {
            e.SetLocation(kAttachmentSource, __LINE__);
            ERROR_report(e);
            // Going on to the next chain skips the cutting step, so a mark is not interrupted
            // where no symbol could be drawn.
            for (tag_t m : made) UPDATE_log_object_to_delete(m);
            continue;
        }

        // The mark is interrupted where the symbol stands.
        if (i1 == i2) {
            const tag_t curve = chain.curves[i1];
            double start[3], end[3];
            Ends(curve, start, end);
            if (chain.reversed[i1]) std::swap(start, end);
            // The part behind the symbol has to be made first, because KeepPiece shortens the
            // curve it would be taken from. For a mark from 0 to 200 with a symbol between 80 and
            // 120, the curve keeps 0 to 80 and a new curve for 120 to 200 joins the marks.
            const tag_t after = Piece(curve, A2, end);
            KeepPiece(curve, start, A1);
            if (after) marks.push_back(after);
        } else {
            double start[3], end[3];
            Ends(chain.curves[i1], start, end);
            if (chain.reversed[i1]) std::swap(start, end);
            KeepPiece(chain.curves[i1], start, A1);
            Ends(chain.curves[i2], start, end);
            if (chain.reversed[i2]) std::swap(start, end);
            KeepPiece(chain.curves[i2], A2, end);
            // Curves strictly between the two that hold the ends lie wholly under the symbol, so
            // they leave the list before they are given up for deletion.
            for (size_t j = i1 + 1; j < i2; ++j) {
                marks.erase(std::remove(marks.begin(), marks.end(), chain.curves[j]), marks.end());
                UPDATE_log_object_to_delete(chain.curves[j]);
            }
        }
    }
}


void MakeAngleTemplate(const std::vector<tag_t>& chain, const std::vector<tag_t>& sameKind, tag_t sheet,
                       double cantedAngle, int kind, bool bracketed, const double direction[3],
                       std::vector<tag_t>& out) {
    // The angle comes in radians and is used in degrees. Within 0.1 degree of flat or upright
    // there is nothing for a template to show.
    const double q = cantedAngle * 57.295779513082365;
    if (std::fabs(q) <= 0.1 || std::fabs(q - 90.0) <= 0.1 || chain.empty()) return;
    const int type = PMAN_ask_int(kind == ManufacturingKind
                                      ? "PMAN_Ship_Manufacturing_Mfg_Marking_Line_Indicator_Design_Type"
                                      : "PMAN_Ship_Manufacturing_Design_Marking_Line_Indicator_Design_Type");
    const double f = PMAN_ask_real("PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Position");
    const double length = ChainLength(chain);
    double anchor[3], tangent[3];
    if (type == 4) {
        if (!ChainPoint(chain, f * length, false, anchor, tangent)) return;
    } else {
        // Of the two places either side of the indicator, the one nearer
        // the marks already made and the middle of the sheet.
        QG_BOX_t box{};
        QG_TOPOL_find_box(sheet, &box);
        double centre[3];
        for (int i = 0; i < 3; ++i) centre[i] = 0.5 * (box.coord[i] + box.coord[i + 3]) * Units::KernelToPart();
        double best[2][3], bestTangent[2][3];
        // The places are slightly uneven about the indicator: with f = 0.5 on a chain of 200 they
        // are at 110 and 92. For each one the mirrored point is tried as well and is taken when it
        // is nearer to the marks of the same kind. If a place cannot be evaluated, no template is
        // drawn.
        const double fractions[2] = {f + 0.05, f - 0.04};
        for (int j = 0; j < 2; ++j) {
            double p[3], t[3], pm[3], tm[3];
            if (!ChainPoint(chain, fractions[j] * length, false, p, t) ||
                !ChainPoint(chain, fractions[j] * length, true, pm, tm))
                return;
            const bool useMirrored = DistanceToCurves(pm, sameKind) < DistanceToCurves(p, sameKind) - 1e-10;
            for (int i = 0; i < 3; ++i)
                best[j][i] = useMirrored ? pm[i] : p[i], bestTangent[j][i] = useMirrored ? tm[i] : t[i];
        }
        const int j = K::Distance(best[0], centre) < K::Distance(best[1], centre) - 1e-10 ? 0 : 1;
        for (int i = 0; i < 3; ++i) anchor[i] = best[j][i], tangent[i] = bestTangent[j][i];
    }
    double k[3], closest[3], N[3];
    Units::ToKernel(anchor, k);
    const std::vector<tag_t> sheetFaces = K::BodyFaces(sheet);
    QGP_FACE_eval_closest_pt_normal_on_faces(static_cast<int>(sheetFaces.size()), sheetFaces.data(), k, closest, N);
    double side[3];
    K::Cross(tangent, N, side);
    K::Unitise(side, 0.0);
    double dir[3] = {direction[0], direction[1], direction[2]};
    // Afterwards side points away from the direction of the mark. Tangent and side are turned
    // together so that side remains tangent x N. A zero direction cannot be made a unit vector and
    // leaves both as they are.
    if (K::Unitise(dir, 1e-12) && std::acos(std::max(-1.0, std::min(1.0, K::Dot(dir, side)))) < 1.5707963266948965)
        for (int i = 0; i < 3; ++i) tangent[i] = -tangent[i], side[i] = -side[i];

    const double baseLength = ReadLengthDefault("PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Base_Leg_Length");
    const double branchLength =
        ReadLengthDefault("PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Branch_Leg_Length");
    const double height = ReadLengthDefault("PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Height");
    const double baseAngle = PMAN_ask_real("PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Base_Leg_Angle");
    const double toRadians = 0.01745329251994328;
    double baseDir[3], branchDir[3];
    // With a base angle of 0 the base leg runs along -side. Take the tangent as x, N as z, legs of
    // 40 and 30 and q = 60: the base leg goes from (0,0) to (0,40), and the branch leg starts at
    // its middle (0,20), turned 60 degrees back towards the tangent, and ends near (26,35).
    Rotate(tangent, N, (baseAngle + 90.0) * toRadians, baseDir);
    Rotate(baseDir, N, -q * toRadians, branchDir);
    double baseEnd[3], middle[3], branchEnd[3];
    for (int i = 0; i < 3; ++i) {
        baseEnd[i] = anchor[i] + baseLength * baseDir[i];
        middle[i] = 0.5 * (anchor[i] + baseEnd[i]);
        branchEnd[i] = middle[i] + branchLength * branchDir[i];
    }
    const tag_t baseLeg = CURVE_create_line(anchor, baseEnd);
    const tag_t branchLeg = CURVE_create_line(middle, branchEnd);

    PMI_note_prefs_s prefs = PMI_ask_note_prefs();
    prefs.text_height = height;
    double origin[3], orientation[9];
    // The label sits midway between the free ends of the two legs, in the opening of the angle.
    for (int i = 0; i < 3; ++i) origin[i] = 0.5 * (baseEnd[i] + branchEnd[i]);
    double normal[3];
    K::Cross(tangent, side, normal);
    for (int i = 0; i < 3; ++i) orientation[i] = tangent[i], orientation[3 + i] = side[i], orientation[6 + i] = normal[i];
    // Brackets set apart the template of a body on the far side of the plate: 60 degrees reads
    // "60.00<$s>" or "(60.00<$s>)".
    const std::string text = FormatC(bracketed ? "(%.2f<$s>)" : "%.2f<$s>", q);
    const tag_t label = PMI_create_label(prefs, text, origin, orientation);
    PMI_add_association(label, chain.front());
    out.push_back(baseLeg);
    out.push_back(branchLeg);
    out.push_back(label);
}


// Adds the unit suffix of the work part to the stem: "_EU" for English units, otherwise "_MU",
// which is also the answer without a work part. Callers use the value as a length in part units,
// so a change of work part between calls changes which default is read.
double ReadLengthDefault(const std::string& stem) {
    return PMAN_ask_real((stem + (IsEnglish() ? "_EU" : "_MU")).c_str());
}

// Works in stages: intersect the object's side faces with its base faces to get a footprint for
// each kind, imprint the footprints on the cutting sheets, turn the new edges into host curves,
// then add indicators and angle templates. Lengths in tol are in part units and its angle in
// radians; s0 converts to kernel units for the kernel calls. Results are appended to out, which
// stays as it was when the body or the cutting faces are missing.
void MakeAttachmentMarks(const std::vector<tag_t>& cuttingFaces, const std::vector<tag_t>& oppositeFaces,
                         tag_t body, int profileKind, int sideSet, const Tolerances& tol, bool abutment,
                         AttachmentMarks& out) {
    const double s0 = Units::PartToKernel();
    const double hostTol = MODL_ask_distance_tolerance();
    const double dS = tol.system;
    const tag_t kernelBody = K::Of(body);
    if (!kernelBody || cuttingFaces.empty()) return;
    Temporaries temps;

    // 1-2. Thickness of the plate and the search distance; the weld gap and
    // tangent threshold are the customer defaults as they are now.
    const double T = std::max(Thickness(cuttingFaces), Thickness(oppositeFaces));
    double G = 0.0, Ttan = 0.0;
    GetAdjacentPlateDefaults(&G, &Ttan);
    const double D = std::max(tol.user * s0, T);
    // With a user tolerance of 0.1, a plate of 20 and a weld gap of 3, all in kernel units, D is
    // 20 and R = 3 + 22 = 25. The imprints can therefore reach through the plate from a body on
    // its far side.
    const double R = G * s0 + 1.1 * D;
    const double userReach = tol.user * s0;

    // 3-5.
    const std::vector<tag_t> cuttingSheets = Sheets(cuttingFaces, temps);
    const std::vector<tag_t> oppositeSheets = Sheets(oppositeFaces, temps);
    // A body of another component is taken where the work part sees it.
    const tag_t copy = temps.Keep(CopyBodyInWorkPart(body));
    if (!copy) return;
    const std::set<tag_t> base = BaseFaces(copy, profileKind);
    bool buildTemplate[2] = {false, false};
    if (profileKind != 1) {
        buildTemplate[ManufacturingKind] =
            PMAN_ask_logical("PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Manufacturing_Build");
        buildTemplate[DesignKind] = PMAN_ask_logical("PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Design_Build");
    }
    double pathPoint[3] = {0, 0, 0};
    bool hasPathPoint = false;
    if (sideSet & 2) {
        MarkingLineUtils::GetStiffenerPathPoint(body, pathPoint);
        // The zero vector stands for "no path point", as it is the starting value. The test has to
        // come before the move into the work part, which could turn the zero into some other
        // point.
        hasPathPoint = K::Length(pathPoint) > 0.0;
        if (hasPathPoint) PointInWorkPart(body, pathPoint);
    }

    // 6. Footprints per kind.
    std::vector<tag_t> footprint[2];
    std::set<tag_t> webFaces[2];
    bool flatWeb[2] = {false, false};
    // The array is read with the kind constants as index, so the order of its entries depends on
    // their values. Its first entry is switched off for an abutting profile.
    const bool wants[2] = {(sideSet & 2) != 0 && !abutment, (sideSet & 1) != 0};
    for (int kind : {ManufacturingKind, DesignKind}) {
        if (!wants[kind]) continue;
        std::set<tag_t> side = SideFaces(copy, profileKind, kind == DesignKind && hasPathPoint ? pathPoint : nullptr);
        if (kind == ManufacturingKind) RepairSideFaces(side, base, dS);
        webFaces[kind] = side;
        if (side.empty() || base.empty()) continue;
        const std::vector<tag_t> sideV(side.begin(), side.end());
        double e = 0.0, eNormal[3] = {0, 0, 0};
        if (kind == DesignKind && hasPathPoint) {
            double closest[3];
            QGP_FACE_eval_closest_pt_normal_on_faces(static_cast<int>(sideV.size()), sideV.data(), pathPoint, closest,
                                                     eNormal);
            const double d[3] = {pathPoint[0] - closest[0], pathPoint[1] - closest[1], pathPoint[2] - closest[2]};
            // The signed distance from the side face to the path, along the face's normal. A face
            // at x = 0 with normal +x and a path point at x = -5 give e = -5, and moving the
            // footprint by e times the normal puts it on the path.
            e = K::Dot(d, eNormal);
        }
        double gap = G;
        flatWeb[kind] = AllFlat(side, dS);
        if (kind == DesignKind) {
            try {
                double pa[3], na[3], pb[3], nb[3];
                const std::vector<tag_t> baseV(base.begin(), base.end());
                // The side faces used for the design line need not meet the base faces, so the gap
                // allowed for the intersection grows by the distance between them: 3 becomes 5
                // when they are 2 apart. If the distance is not found the gap stays as it is, and
                // a raise from the normals doubles it.
                if (NearestPair(sideV, baseV, pa, na, pb, nb)) gap += K::Distance(pa, pb) * Units::KernelToPart();
            } catch (Error::Exception& ex) {
                ex.SetLocation(kAttachmentSource, __LINE__);
                ERROR_report(ex);
                gap *= 2.0;
            }
        }
        const std::vector<tag_t>& plateFaces = oppositeFaces.empty() ? cuttingFaces : oppositeFaces;
        // The contact test takes its limit in degrees, hence the conversion: 0.01 radians becomes
        // about 0.57.
        const double angleLimit =
            kind == ManufacturingKind && abutment ? 2.0 * Ttan : tol.angle * 180.0 / 3.14159265358979323846;
        // With one face on each side there is nothing to choose between, so the contact test is
        // skipped and the pair is intersected directly. Otherwise a pair needs contact with at
        // least one plate face.
        const bool single = side.size() == 1 && base.size() == 1 && plateFaces.size() == 1;
        for (tag_t m : side) {
            for (tag_t b : base) {
                bool accepted = single;
                for (size_t p = 0; !accepted && p < plateFaces.size(); ++p) {
                    bool odd = false;
                    const tag_t opposite = oppositeFaces.empty() ? SHIP_UTILS_getOppositeFace(m) : NULL_TAG;
                    accepted = SHIP_UTILS_faces_are_in_contact(m, opposite, b, plateFaces[p], G, Ttan, dS,
                                                                angleLimit, &odd);
                }
                if (!accepted) continue;
                std::vector<tag_t> curves;
                MarkingLineUtils::IntersectFacesCreateCurves(m, b, gap * s0, dS * s0, curves);
                for (tag_t c : curves) footprint[kind].push_back(temps.Keep(c));
            }
        }
        if (kind == DesignKind && std::fabs(e) > 1e-10 && !footprint[kind].empty()) {
            std::vector<tag_t> moved;
            // A flat web has the same normal everywhere, so one translation serves the whole
            // footprint. On a curved web the curves have to be offset along the faces instead.
            if (flatWeb[kind]) {
                double by[3];
                for (int i = 0; i < 3; ++i) by[i] = std::fabs(eNormal[i]) < 1e-10 ? 0.0 : e * eNormal[i];
                for (tag_t c : footprint[kind])
                    if (tag_t m = MovedCurve(c, by, dS * s0, temps)) moved.push_back(temps.Keep(m));
            } else {
                MarkingLineUtils::OffsetCurvesOnFaces(footprint[kind], sideV, e, std::max(dS, hostTol) * s0,
                                                      tol.angle * 180.0 / 3.14159265358979323846, moved);
                for (tag_t c : moved) temps.Keep(c);
            }
            // If nothing could be moved, the footprint on the side face is kept, so the design
            // mark is drawn there rather than lost.
            if (!moved.empty()) footprint[kind] = moved;
        }
    }

    // 7-8. Marks on each cutting sheet.
    const double imprintTol = dS * s0;
    for (size_t i = 0; i < cuttingSheets.size(); ++i) {
        const tag_t sheet = cuttingSheets[i];
        std::vector<tag_t> onSheet[2], sheetMarks[2];
        if (profileKind == 1) {
            for (int kind : {ManufacturingKind, DesignKind})
                Imprint(sheet, footprint[kind], nullptr, R, userReach, imprintTol, temps, onSheet[kind]);
        } else {
            double direction[3] = {0, 0, 0};
            bool hasDirection = false;
            if (!footprint[ManufacturingKind].empty() && !base.empty()) {
                hasDirection = MarkDirection(footprint[ManufacturingKind], base, direction);
                // MarkDirection gives the reversed normal, so turning it again makes the imprint
                // run along the base face's own normal.
                for (double& d : direction) d = -d;
            }
            // A canted object is first carried along its base normal to the surface it stands on.
            // With an opposite sheet at the same index, the curves found there are then taken
            // through the plate along the normals to the cutting sheet; without one, the cutting
            // sheet is imprinted directly.
            if (oppositeFaces.empty() || i >= oppositeSheets.size()) {
                if (hasDirection)
                    Imprint(sheet, footprint[ManufacturingKind], direction, R, userReach, imprintTol, temps,
                            onSheet[ManufacturingKind]);
            } else if (hasDirection) {
                std::vector<tag_t> onOpposite;
                Imprint(oppositeSheets[i], footprint[ManufacturingKind], direction, R, userReach, imprintTol, temps,
                        onOpposite);
                Imprint(sheet, onOpposite, nullptr, R, userReach, imprintTol, temps, onSheet[ManufacturingKind]);
            }
            Imprint(sheet, footprint[DesignKind], nullptr, R, userReach, imprintTol, temps, onSheet[DesignKind]);
        }
        for (int kind : {ManufacturingKind, DesignKind}) {
            if (onSheet[kind].empty()) continue;
            MarkingLineUtils::CreateSimplifiedCurves(static_cast<int>(onSheet[kind].size()), onSheet[kind].data(),
                                                     hostTol, sheetMarks[kind]);
            // The indicator shows from which side the object stands; its
            // direction is the mark's.
            const std::set<tag_t>& web = webFaces[kind].empty() ? webFaces[ManufacturingKind] : webFaces[kind];
            // An indicator that fails costs the symbol and not the marks: the error is reported
            // and the curves made so far are still stored.
            try {
                MakeIndicators(sheetMarks[kind], sheet, web, base, kind, dS, out.symbols[kind],
                               out.direction[kind], &out.hasDirection[kind]);
            } catch (Error::Exception& e) {
                e.SetLocation(kAttachmentSource, __LINE__);
                ERROR_report(e);
            }
            // The kernel curves are used here because the host curves may already have been cut
            // open or taken out by the indicators. This fills the direction when no indicator did.
            if (!out.hasDirection[kind])
                out.hasDirection[kind] = MarkDirection(onSheet[kind], webFaces[ManufacturingKind].empty()
                                                                          ? webFaces[kind]
                                                                          : webFaces[ManufacturingKind],
                                                       out.direction[kind]);
            if (profileKind == 2 && !webFaces[ManufacturingKind].empty())
                out.cantedAngle[kind] = AngleToSheet(webFaces[ManufacturingKind], sheet);
        }
        // The marks are stored before the templates are made, since MakeAngleTemplate compares its
        // possible places with the marks in out, those of this sheet included.
        for (int kind : {ManufacturingKind, DesignKind})
            out.marks[kind].insert(out.marks[kind].end(), sheetMarks[kind].begin(), sheetMarks[kind].end());
        // 9. Angle templates of a canted object, on flat faces only.
        if (profileKind == 1) continue;
        // The surface that has to be flat is the one the object stands on: the opposite sheet
        // where there is one at this index, else the cutting sheet.
        const tag_t flatSheet = oppositeFaces.empty() || i >= oppositeSheets.size() ? sheet : oppositeSheets[i];
        const bool flat = flatWeb[ManufacturingKind] ||
                          (webFaces[ManufacturingKind].empty() ? false : AllFlat(webFaces[ManufacturingKind], dS));
        // A single angle describes the whole mark when both the web and the plate are flat; on a
        // curved one it would change along the mark, so no template is drawn.
        if (!flat || !SHIP_UTILS_are_flat_in_one_box(K::BodyFaces(flatSheet),
                                                     std::max(dS, hostTol) * s0))
            continue;
        if (!oppositeFaces.empty() && abutment) continue;
        for (int kind : {ManufacturingKind, DesignKind}) {
            if (!buildTemplate[kind] || sheetMarks[kind].empty()) continue;
            const double* direction = out.direction[kind];
            try {
                MakeAngleTemplate(sheetMarks[kind], out.marks[kind], sheet, out.cantedAngle[kind], kind,
                                  !oppositeFaces.empty(), direction, out.templates[kind]);
            } catch (Error::Exception& e) {
                e.SetLocation(kAttachmentSource, __LINE__);
                ERROR_report(e);
            }
        }
    }
}

}  // namespace MarkSteps
}  // namespace Ship
}  // namespace Vemo
