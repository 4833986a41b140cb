// Sheets, curve order and conversions of the marking-curve geometry.
#include "ship/no/ind/marking/MarkingLineUtils_curve_geometry.h"
#include "ship/no/ind/marking/MarkingLineUtils_face_queries.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/object.h"
#include "vemo/update.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

namespace {
const char kCurveGeometrySource[] = "src/ship/no/ind/marking/MarkingLineUtils_curve_geometry.cpp";
}

// Moves one curve point off the faces along their normal. P and O are in part units, offset and
// tol in kernel units. O is written only when the result is true.
bool OffsetSamplePoint(double offset, double tol, const std::vector<tag_t>& faces, const double P[3], double O[3]) {
    if (faces.empty()) return false;
    try {
        double k[3], c[3], n[3], moved[3], c2[3];
        Units::ToKernel(P, k);
        QGP_FACE_eval_closest_pt_normal_on_faces(static_cast<int>(faces.size()), faces.data(), k, c, n);
        // A point beyond the faces has no normal of its own to move along:
        // it belongs to no mark on them.
        if (K::Distance(k, c) > tol) return false;
        for (int i = 0; i < 3; ++i) moved[i] = c[i] + offset * n[i];
        QGP_FACE_eval_closest_pt_normal_on_faces(static_cast<int>(faces.size()), faces.data(), moved, c2, nullptr);
        // The moved point must project back to where it started. With offset 5 above a floor and a
        // wall 2 away, the nearest point is on the wall, about 5.4 from c, so the point is
        // refused: the offset has run into another part of the faces.
        if (K::Distance(c, c2) > tol) return false;
        const double along = offset * Units::KernelToPart();
        // The shift is added to P, not to its projection c, so the small gap P had from the faces
        // is kept.
        for (int i = 0; i < 3; ++i) O[i] = P[i] + along * n[i];
        return true;
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();  // no nearest point: the point cannot be moved
        return false;
    }
}

// The caller owns the returned sample and releases it with OPTCRV_curvsamp_free. The tolerances
// are the five values OPTCRV_ask_tols fills.
curvsamp_s* SampleCurve(EVC_p_t curve, const double tolerances[5]) {
    if (!curve) return nullptr;
    return OPTCRV_ask_discrete_curv_with_post_process(curve, tolerances, 0xF);
}

// Builds a new sample from the points of S that can be moved, in their old order, and hands it to
// the caller to free. The result is indexed from 0; when no point can be moved, its last index is
// -1.
curvsamp_s* OffsetCurveSamples(double offset, double tol, const std::vector<tag_t>& faces, const curvsamp_s& S) {
    auto* R = new curvsamp_s;
    int last = S.last;
    double F[3] = {0, 0, 0};
    // Works back from the end to the last point that can be moved and keeps its moved position in
    // F, because the loop below thins the points against that end before reaching it.
    for (; last >= S.first; --last)
        if (OffsetSamplePoint(offset, tol, faces, S.points[last].point, F)) break;
    const double d = tol * Units::KernelToPart();
    for (int i = S.first; i <= last; ++i) {
        double O[3];
        if (!OffsetSamplePoint(offset, tol, faces, S.points[i].point, O)) continue;
        const bool end = i == S.first || i == last;
        // Inner points within tolerance of the final point are dropped, so the end itself is kept
        // instead of being rejected by the spacing test that follows.
        if (!end && !(K::Distance(O, F) > d)) continue;
        if (!R->points.empty() && K::Distance(O, R->points.back().point) <= d) continue;
        // The whole sample point is copied first, so its other data carry over and only the
        // position changes.
        curvsamp_point_s p = S.points[i];
        std::copy(O, O + 3, p.point);
        R->points.push_back(p);
    }
    R->first = 0;
    R->last = static_cast<int>(R->points.size()) - 1;
    return R;
}

// Fills out with kernel curves moved along the face normals. offset and tol are in kernel units. A
// curve that fails is reported and the others still run; the returned code is that of the last
// failure, or 0.
int OffsetCurvesOnFaces(const std::vector<tag_t>& curves, const std::vector<tag_t>& faces, double offset, double tol,
                        double angleTol, std::vector<tag_t>& out) {
    out.clear();
    if (curves.empty()) return 0;
    // An offset within tolerance counts as none: the curves are copied as they are, and the faces
    // are not consulted.
    if (std::fabs(offset) <= tol) {
        for (tag_t c : curves) {
            tag_t copy = NULL_TAG;
            if (CopyLithonEntity(c, &copy) == 0 && copy) out.push_back(copy);
        }
        return 0;
    }
    if (faces.empty()) return 0;
    double tolerances[5];
    OPTCRV_ask_tols(5, tolerances);
    // Sampling and fitting work on part-unit points, so the distance tolerance is converted. The
    // third entry follows from it: a tolerance of 0.01 gives 0.4.
    tolerances[0] = tol * Units::KernelToPart();
    tolerances[1] = angleTol;
    tolerances[2] = 40 * tolerances[0];
    int failure = 0;
    for (tag_t c : curves) {
        EVC_p_t evaluator = nullptr;
        curvsamp_s* sample = nullptr;
        curvsamp_s* moved = nullptr;
        tag_t fitted = NULL_TAG;
        try {
            if (int code = EVM_make_qg_curve_implicit_to_orvo_curve(c, &evaluator))
                ERROR_raise(kCurveGeometrySource, __LINE__, code, "The marking curve cannot be evaluated.");
            sample = SampleCurve(evaluator, tolerances);
            moved = OffsetCurveSamples(offset, tol, faces, *sample);
            // The indices are inclusive, so at least four points are needed: 0 to 3 passes, 0 to 2
            // does not. A shorter sample yields no curve and is not counted as a failure.
            if (moved->last - moved->first > 2) {
                if (int code = OPTCRV_curvsamp_fit_bcurve(moved, tolerances, OPTCRV_FIT_INTERPOLATE, &fitted))
                    ERROR_raise(kCurveGeometrySource, __LINE__, code, "No curve fits the moved marking curve.");
                tag_t kernel = NULL_TAG;
                if (int code = pxcvpr1(fitted, &kernel))
                    ERROR_raise(kCurveGeometrySource, __LINE__, code, "The fitted curve has no kernel curve.");
                out.push_back(kernel);
            }
        } catch (Vemo::Error::Exception& e) {
            e.SetLocation(kCurveGeometrySource, __LINE__);
            ERROR_report(e);
            failure = e.askCode();
        }
        // Reached after success and after a caught error alike, so the temporary objects of this
        // curve are released before the next one starts.
        if (fitted) UPDATE_log_object_to_delete(fitted);
        OPTCRV_curvsamp_free(moved);
        OPTCRV_curvsamp_free(sample);
        if (evaluator) EVC_free(evaluator);
    }
    return failure;
}

void ToKernelPoint(const double point[3], double kernelPoint[3]) { Units::ToKernel(point, kernelPoint); }

// Picks the entity nearest the point halfway through the curve's parameter range, which need not
// be halfway along its length. An empty set, a curve that cannot be evaluated or a failed search
// gives a null tag.
tag_t FindEntityNearestCurveMidpoint(tag_t curve, const std::set<tag_t>& entities) {
    if (entities.empty()) return NULL_TAG;
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return NULL_TAG;
    double limits[2], middle[3];
    EVC_ask_curve_limits(evaluator, limits);
    const int code = EVC_evaluate(evaluator, 0, 0.5 * (limits[0] + limits[1]), middle, nullptr);
    EVC_free(evaluator);
    if (code != 0) return NULL_TAG;
    double k[3];
    ToKernelPoint(middle, k);
    std::vector<tag_t> all(entities.begin(), entities.end());
    int result = 0;
    // The search reports an index into the list passed to it, so the list must keep its order
    // until the tag is read. The index is used only when the search reports a find.
    QG_range_array_1_t range{};
    QG_TOPOL_range_array_vector(static_cast<int>(all.size()), all.data(), k, nullptr, &result, &range);
    return result == QG_range_result_found ? all[range.index] : NULL_TAG;
}

namespace {

// A host curve's limits and evaluations (part units).
struct HostCurve {
    // Stays null when the curve cannot be initialised. Callers check Ok() before asking for a
    // point or tangent, since those use the evaluator without testing it.
    EVC_p_t evaluator = nullptr;
    double limits[2] = {0, 0};
    explicit HostCurve(tag_t curve) {
        if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) {
            evaluator = nullptr;
            return;
        }
        EVC_ask_curve_limits(evaluator, limits);
    }
    ~HostCurve() {
        if (evaluator) EVC_free(evaluator);
    }
    // The destructor frees the evaluator, so a copy would free it a second time.
    HostCurve(const HostCurve&) = delete;
    HostCurve& operator=(const HostCurve&) = delete;
    bool Ok() const { return evaluator != nullptr; }
    void Point(double t, double p[3]) const { EVC_evaluate(evaluator, 0, t, p, nullptr); }
    void Tangent(double t, double tangent[3]) const {
        double p[3];
        EVC_evaluate(evaluator, 1, t, p, tangent);
        K::Unitise(tangent, 0);
    }
    // The parameter a tenth of the curve's range inwards from t.
    double Inwards(double t) const {
        // Works on the fraction of the range: with limits 2 and 12, t = 12 gives 11 and t = 2
        // gives 3. A range of zero returns the lower limit instead of dividing by it.
        const double range = limits[1] - limits[0];
        const double u = range != 0 ? (t - limits[0]) / range : 0;
        return limits[0] + (u > 0.5000000001 ? u - 0.1 : u + 0.1) * range;
    }
};

// The face's normal at its point nearest the position (part units), reversed.
void ReversedNormalNear(tag_t face, const double position[3], double normal[3]) {
    double k[3];
    Units::ToKernel(position, k);
    QGP_FACE_evaluate_normal(face, k, normal);
    for (int i = 0; i < 3; ++i) normal[i] = -normal[i];
}

// Decides the direction of the mark from the two faces beside it. Reversing both normals leaves
// their cross product unchanged. With face normals (0,0,1) for fQ and (0,1,0) for fP the product
// is (-1,0,0), so a tangent of (1,0,0) gives true. Parallel normals give zero and so false.
bool TurnsForward(tag_t fQ, tag_t fP, const double at[3], const double tangent[3]) {
    double nQ[3], nP[3], c[3];
    ReversedNormalNear(fQ, at, nQ);
    ReversedNormalNear(fP, at, nP);
    K::Cross(nQ, nP, c);
    return K::Dot(c, tangent) < 0;
}

// The limit of the curve (taken in chain order) farther from the neighbour.
double FreeEnd(const HostCurve& curve, bool reversed, tag_t neighbour) {
    // The flag only decides which limit is called first. When the distances differ, the farther
    // limit wins whatever the flag says; on a tie, or when a distance cannot be had, the second
    // limit in chain order is returned.
    const double first = reversed ? curve.limits[1] : curve.limits[0];
    const double second = reversed ? curve.limits[0] : curve.limits[1];
    double a[3], b[3], da = 0, db = 0;
    curve.Point(first, a);
    curve.Point(second, b);
    if (s392(a, neighbour, &da) != 0 || s392(b, neighbour, &db) != 0) return second;
    return db < da - 1e-10 ? first : second;
}

}  // namespace

// Finds the start, the end and a point a little in from the start of the line the curves form,
// with reversed normals of the Q faces at start and end. The curves are evaluated in part units,
// but points are returned in kernel units. On false, points and normals are untouched, though with
// several curves the array may already have been reordered and its first curve replaced.
bool GetIndicatorFrame(tag_t* curves, int n, const std::set<tag_t>& P, const std::set<tag_t>& Q, double tol,
                       double points[3][3], double normals[2][3]) {
    if (!curves || n <= 0) return false;
    tag_t normalFace[2] = {NULL_TAG, NULL_TAG};
    if (n == 1) {
        const tag_t fQ = FindEntityNearestCurveMidpoint(curves[0], Q), fP = FindEntityNearestCurveMidpoint(curves[0], P);
        HostCurve c(curves[0]);
        if (!fQ || !fP || !c.Ok()) return false;
        double tangent[3], a[3];
        c.Tangent(c.limits[0], tangent);
        c.Point(c.limits[0], a);
        const bool forward = TurnsForward(fQ, fP, a, tangent);
        // Running backwards swaps the limits. For limits 0 and 10 the start is then 10, the end 0,
        // and the third point lies at parameter 9.
        const double start = forward ? c.limits[0] : c.limits[1], end = forward ? c.limits[1] : c.limits[0];
        c.Point(start, points[0]);
        c.Point(end, points[1]);
        c.Point(start + (end - start) * 0.1, points[2]);
        normalFace[0] = normalFace[1] = fQ;
    } else {
        std::vector<char> flags(n, 0);
        {
            // The ordering call needs a plain bool array, which std::vector<bool> cannot provide
            // because it packs its elements. The answers are copied to flags and the array is
            // freed at once.
            bool* reversed = new bool[n]();
            tag_t replacement = NULL_TAG;
            GEN_QGTPAD_order_curves(tol, n, curves, reversed, &replacement);
            for (int i = 0; i < n; ++i) flags[i] = reversed[i];
            delete[] reversed;
            // The ordering may hand back a new curve for the first place. The old one is logged
            // for deletion, the caller's array is updated, and the flag is inverted along with the
            // swap.
            if (replacement) {
                UPDATE_log_object_to_delete(curves[0]);
                curves[0] = replacement;
                flags[0] = !flags[0];
            }
        }
        // Only the first curve needs a P face, because the direction test is made there alone. Q
        // faces are needed at both ends for the normals.
        const tag_t fP1 = FindEntityNearestCurveMidpoint(curves[0], P),
                    fQ1 = FindEntityNearestCurveMidpoint(curves[0], Q),
                    fQ2 = FindEntityNearestCurveMidpoint(curves[n - 1], Q);
        HostCurve first(curves[0]), last(curves[n - 1]);
        if (!fP1 || !fQ1 || !fQ2 || !first.Ok() || !last.Ok()) return false;
        // Each end curve is measured against its neighbour in the chain; with two curves they are
        // each other's neighbour.
        const double firstEnd = FreeEnd(first, flags[0] != 0, curves[1]);
        const double lastEnd = FreeEnd(last, flags[n - 1] != 0, curves[n - 2]);
        // The test runs along the line from the candidate start, as for one
        // curve: the tangent at the first curve's free end, turned into the
        // chain when that end is the curve's upper limit, so that the answer
        // does not depend on which way the curves were drawn.
        double tangent[3], a[3];
        first.Tangent(firstEnd, tangent);
        // Exact comparison works here because FreeEnd returns one of the stored limits unchanged.
        if (firstEnd == first.limits[1] && first.limits[1] != first.limits[0])
            for (int i = 0; i < 3; ++i) tangent[i] = -tangent[i];
        first.Point(firstEnd, a);
        // When the test fails, the line starts at the free end of the last curve instead. The
        // normal faces are exchanged with the points, so that entry i of both always belongs to
        // the same end.
        if (TurnsForward(fQ1, fP1, a, tangent)) {
            first.Point(firstEnd, points[0]);
            last.Point(lastEnd, points[1]);
            first.Point(first.Inwards(firstEnd), points[2]);
            normalFace[0] = fQ1;
            normalFace[1] = fQ2;
        } else {
            last.Point(lastEnd, points[0]);
            first.Point(firstEnd, points[1]);
            last.Point(last.Inwards(lastEnd), points[2]);
            normalFace[0] = fQ2;
            normalFace[1] = fQ1;
        }
    }
    // The conversion must come before the projection below, which works in kernel units. The third
    // point is only converted, never projected.
    for (int p = 0; p < 3; ++p) {
        double k[3];
        Units::ToKernel(points[p], k);
        std::copy(k, k + 3, points[p]);
    }
    for (int i = 0; i < 2; ++i) {
        double closest[3];
        QGP_FACE_eval_closest_pt_normal_on_faces(1, &normalFace[i], points[i], closest, normals[i]);
        // Start and end are moved onto their face, so the strokes drawn from them begin on it.
        std::copy(closest, closest + 3, points[i]);
        for (int j = 0; j < 3; ++j) normals[i][j] = -normals[i][j];
    }
    return true;
}

namespace {

// The preference name ends in "_EU" for a work part in English units and "_MU" otherwise,
// including when there is no work part. The value is in part units.
double IndicatorLength(const char* stem) {
    PART_part* work = CONTEXT_ask_work_part();
    const bool english = work && PART_ask_units(work) == PART_UNITS_ENGLISH;
    return PMAN_ask_real((std::string(stem) + (english ? "_EU" : "_MU")).c_str());
}

}  // namespace

// Imprints three strokes on copies of the body and appends the resulting host curves to out.
// Points and normals are in kernel units, as GetIndicatorFrame returns them; tol is in part units.
void CreateIndicatorCurves(std::vector<tag_t>& out, tag_t body, double tol, const double points[3][3],
                           const double normals[2][3]) {
    const double s0 = Units::PartToKernel();
    const double depth = IndicatorLength("PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Depth") * s0;
    const double length = IndicatorLength("PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Length") * s0;
    const double tolK = tol * s0;
    double n[2][3];
    for (int k = 0; k < 2; ++k) {
        for (int i = 0; i < 3; ++i) n[k][i] = normals[k][i];
        K::Unitise(n[k], 0.0);
    }
    double q0[3], q1[3], q2[3], dir[3];
    for (int i = 0; i < 3; ++i) {
        q0[i] = points[0][i] + depth * n[0][i];
        q1[i] = points[1][i] + depth * n[1][i];
        dir[i] = points[2][i] - points[0][i];
    }
    K::Unitise(dir, 0.0);
    for (int i = 0; i < 3; ++i) q2[i] = q0[i] + length * dir[i];
    // Two strokes form a corner at the start and one marks the end. With start (0,0,0), end
    // (10,0,0), third point (1,0,0), normals (0,0,-1), depth 2 and length 3, they run from the
    // start to (0,0,-2), on to (3,0,-2), and from the end to (10,0,-2).
    const double* ends[3][2] = {{points[0], q0}, {q0, q2}, {points[1], q1}};
    std::vector<tag_t> temporaries;
    // Entities that no longer exist are filtered out first, so the single delete call receives
    // only live tags.
    auto cleanUp = [&] {
        std::vector<tag_t> alive;
        for (tag_t t : temporaries)
            if (K::Alive(t)) alive.push_back(t);
        if (!alive.empty()) QG_ENTITY_delete(static_cast<int>(alive.size()), alive.data());
    };
    try {
        for (const auto& stroke : ends) {
            // A stroke of no length is no stroke: the kernel makes no curve of it.
            if (K::Distance(stroke[0], stroke[1]) <= 1e-12) continue;
            const double positions[2][3] = {{stroke[0][0], stroke[0][1], stroke[0][2]},
                                            {stroke[1][0], stroke[1][1], stroke[1][2]}};
            tag_t curve = NULL_TAG, copy = NULL_TAG;
            QG_BCURVE_create_spline(2, positions, nullptr, &curve);
            temporaries.push_back(curve);
            // Every stroke gets a fresh copy, so the caller's body stays unmarked and the edges of
            // one stroke do not split the next.
            QG_ENTITY_copy(body, &copy);
            temporaries.push_back(copy);
            std::vector<tag_t> made;
            try {
                int count = 0;
                tag_t* edges = nullptr;
                QG_BODY_imprint_curves_normal(copy, 1, &curve, tolK, &count, &edges);
                std::vector<tag_t> newEdges(edges, edges + count);
                SM_free(edges);
                for (tag_t e : newEdges) {
                    tag_t k = NULL_TAG, host = NULL_TAG;
                    QGP_EDGE_ask_curve(e, &k);
                    if (!k) continue;
                    temporaries.push_back(k);
                    if (PX_create_curve_from_lithon(k, &host) == 0 && host) made.push_back(host);
                }
                // When edges were made but none became a host curve, and out is still empty, a
                // straight line between the ends of the edge chain stands for the stroke.
                if (made.empty() && out.empty() && !newEdges.empty()) {
                    double chainEnds[2][3], a[3], b[3];
                    if (GetEdgeChainEnds(static_cast<int>(newEdges.size()), newEdges.data(), chainEnds)) {
                        Units::ToPart(chainEnds[0], a);
                        Units::ToPart(chainEnds[1], b);
                        made.push_back(CURVE_create_line(a, b));
                    }
                }
            } catch (Vemo::Error::Exception& e) {
                e.SetLocation(kCurveGeometrySource, __LINE__);
                ERROR_report(e);
                // Only this stroke's curves are given up; those already in out stay and the next
                // stroke is tried.
                for (tag_t m : made) UPDATE_log_object_to_delete(m);
                continue;
            }
            out.insert(out.end(), made.begin(), made.end());
        }
    } catch (...) {
        // Errors outside the inner block, such as a failed body copy, pass on to the caller, but
        // the temporaries are deleted first.
        cleanUp();
        throw;
    }
    cleanUp();
}

// Makes sheet bodies from the given kernel faces, one call for each group of tangent faces. The
// caller owns the array and frees it with SM_free; with no result or a failure, the count is 0 and
// the array null.
void MakeTangentSheetBodies(int n, const tag_t* faces, double tolerance, int* count, tag_t** bodies) {
    *count = 0;
    *bodies = nullptr;
    std::vector<tag_t> made;
    try {
        const std::set<tag_t> wanted(faces, faces + std::max(n, 0));
        std::set<tag_t> grouped;
        const double sin45 = std::sin(45.0 * 3.14159265358979323846 / 180.0);
        for (int i = 0; i < n; ++i) {
            // If A and B are tangent and C stands apart, A brings in B, B is skipped here, and C
            // forms a group of its own.
            if (grouped.count(faces[i])) continue;
            std::vector<tag_t> hostFaces, kernelFaces;
            Utils::CollectTangentFaces(TOPOL_ask_object_of_kernel(faces[i]), tolerance, sin45, hostFaces,
                                       kernelFaces);
            std::vector<tag_t> group;
            // Tangency can lead to faces that were not asked for, so only wanted ones are kept.
            // The result of insert also stops a face from entering two groups.
            for (tag_t f : kernelFaces)
                if (wanted.count(f) && grouped.insert(f).second) group.push_back(f);
            if (group.empty()) continue;
            int m = 0;
            tag_t* sheets = nullptr;
            QG_FACE_make_sheet_bodies(static_cast<int>(group.size()), group.data(), &m, &sheets);
            made.insert(made.end(), sheets, sheets + m);
            SM_free(sheets);
        }
    } catch (Vemo::Error::Exception& e) {
        e.SetLocation(kCurveGeometrySource, __LINE__);
        ERROR_report(e);
        // The sheets of the groups made before the failure are no result.
        for (tag_t b : made)
            if (K::Alive(b)) QG_ENTITY_delete(1, &b);
        return;
    }
    if (made.empty()) return;
    *count = static_cast<int>(made.size());
    *bodies = static_cast<tag_t*>(SM_alloc(made.size() * sizeof(tag_t)));
    std::copy(made.begin(), made.end(), *bodies);
}

// Turns kernel curves into host curves and appends them to out without clearing it. Curves that
// cannot be converted or have no length are left out, so positions in out need not match the
// input.
void CreateSimplifiedCurves(int n, const tag_t* curves, double tolerance, std::vector<tag_t>& out) {
    for (int i = 0; i < n; ++i) {
        tag_t host = NULL_TAG;
        if (PX_create_curve_from_lithon(curves[i], &host) != 0 || !host) continue;
        double length = 0;
        {
            EVC_p_t evaluator = nullptr;
            if (EVC_initialize(host, &evaluator) == 0 && evaluator) {
                double limits[2];
                EVC_ask_curve_limits(evaluator, limits);
                EVC_ask_arc_length(evaluator, limits[0], limits[1], &length);
                EVC_free(evaluator);
            }
        }
        // The length is still 0 when the curve could not be evaluated, so that case is dropped
        // too; written this way, the test also catches a length that is not a number.
        if (!(length > 0)) {
            UPDATE_log_object_to_delete(host);
            continue;
        }
        if (OBJ_ask_type(host) == OBJ_TYPE_SPLINE) {
            int m = 0;
            tag_t* simpler = nullptr;
            try {
                if (int code = CRV_SIMP_simplify_single_curve_2(host, tolerance, &m, &simpler)) {
                    ERROR_raise(kCurveGeometrySource, __LINE__, code, "The curve cannot be simplified.");
                }
            } catch (Vemo::Error::Exception& e) {
                e.SetLocation(kCurveGeometrySource, __LINE__);
                ERROR_report(e);
                m = 0;
            }
            // A simpler curve replaces the original only when there is exactly one. If the spline
            // would break into several pieces, they are logged for deletion and the spline is
            // kept, so one input gives at most one output.
            if (m == 1) {
                UPDATE_log_object_to_delete(host);
                host = simpler[0];
            } else {
                for (int k = 0; k < m; ++k) UPDATE_log_object_to_delete(simpler[k]);
            }
            SM_free(simpler);
        }
        out.push_back(host);
    }
}

// Empties input into output, each round taking the curve nearest the corner held in the first
// three box values. The box is measured again from the curves that remain, so the corner can move
// between rounds.
void OrderCurvesFromBoxCorner(std::vector<tag_t>& input, std::vector<tag_t>& output) {
    while (!input.empty()) {
        double box[6];
        // If the box or every distance fails, the first remaining curve is taken, so each round
        // removes one curve and the loop ends.
        std::size_t next = 0;
        if (GEN_QGTPAD_get_curves_box(static_cast<int>(input.size()), input.data(), box) == 0) {
            double best = 0;
            bool any = false;
            for (std::size_t i = 0; i < input.size(); ++i) {
                double d = 0;
                if (s392(box, input[i], &d) != 0) continue;
                // The margin lets the earlier curve win a near tie: distances 5, 2 and 2 pick the
                // second curve.
                if (!any || d < best - 1e-10) {
                    best = d;
                    next = i;
                    any = true;
                }
            }
        }
        output.push_back(input[next]);
        input.erase(input.begin() + static_cast<std::ptrdiff_t>(next));
    }
}

void SortCurves(tag_t* curves, int n) {
    if (!curves || n <= 1) return;
    std::vector<tag_t> input(curves, curves + n), output;
    OrderCurvesFromBoxCorner(input, output);
    // The ordering returns as many curves as it was given, so the result fits the caller's array
    // exactly.
    std::copy(output.begin(), output.end(), curves);
}

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
