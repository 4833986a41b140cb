// The boundary record of a marking face: base and top line from its loop,
// the check of what was found, and the lengths of its lines, measured on
// evaluation splines when the face is bent.
#include "ship/no/ind/profiles/Ship_SptMlfBoundry.h"

#include <cmath>

#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology_internal.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace K = Kernel;

namespace {

// How an evaluation spline is shown: apart from the user's layers.
const char* const kSplineName = "EvaluationSpline";
const int kSplineColour = 6;
const int kSplineWidth = 1;
const int kSplineLayer = 254;

// Evaluates in kernel units and scales only the position to part units; the parameter stays the
// kernel's own, so it can be halved and evaluated again.
SptCurvePoint CurvePoint(tag_t kernelCurve, double scale, double t) {
    double p[3];
    QG_CURVE_eval(kernelCurve, t, 0, p);
    return SptCurvePoint{t, Math::Point3{p[0] * scale, p[1] * scale, p[2] * scale}};
}

// The parameter of the kernel curve nearest to the kernel vertex.
bool VertexParameter(tag_t kernelCurve, tag_t vertex, double* t) {
    tag_t point = NULL_TAG;
    double at[3];
    // The kernel calls return nonzero on failure, so any of them failing ends the search with t
    // untouched.
    if (!vertex || QG_VERTEX_ask_point(vertex, &point) || QG_POINT_ask(point, at)) return false;
    QG_GEOM_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
    int result = 0;
    QG_range_1_t range{};
    if (QG_GEOM_range_vector(kernelCurve, at, &options, &result, &range) || result != QG_range_result_found)
        return false;
    *t = range.end.parameters[0];
    return true;
}

}  // namespace

// Appends the points after a, up to and including b, in order from a to b; the caller has to add a
// itself. Each half is tested at its middle parameter and, where the curve strays from the chord,
// split again with that middle as the new m. With parameters 0, 4 and 8 it tests 2 and 6; if 2 is
// off, the recursion tests 1 and 3 before the second half is handled, which keeps the points in
// order. tol2 is a squared distance in part units.
void SPT_SampleCurveSegment(tag_t kernelCurve, double scale, const SptCurvePoint& a, const SptCurvePoint& m,
                            const SptCurvePoint& b, double tol2, std::vector<Math::Point3>* points) {
    const SptCurvePoint* halves[2][2] = {{&a, &m}, {&m, &b}};
    for (auto& half : halves) {
        const SptCurvePoint& from = *half[0];
        const SptCurvePoint& to = *half[1];
        const SptCurvePoint middle = CurvePoint(kernelCurve, scale, (from.parameter + to.parameter) / 2);
        const Math::Point3 chordMiddle{(from.position.x + to.position.x) / 2, (from.position.y + to.position.y) / 2,
                                       (from.position.z + to.position.z) / 2};
        if (Spt::Dist2(middle.position, chordMiddle) <= tol2) {
            points->push_back(middle.position);
            points->push_back(to.position);
        } else if (std::fabs(to.parameter - from.parameter) / 2 < 1e-10) {
            // Ends the recursion once the parameter step has shrunk below 1e-10, even if the curve
            // is still off its chord there; otherwise a spot that never flattens would recurse
            // without end.
            points->push_back(to.position);
        } else {
            SPT_SampleCurveSegment(kernelCurve, scale, from, middle, to, tol2, points);
        }
    }
}

// The curve is shared through shared_ptr, so this runs when the last holder lets go. An exception
// must not leave a destructor, hence the catch around the kernel-side calls.
SptMlfBoundry::OwnedCurve::~OwnedCurve() {
    try {
        if (curve && OBJ_is_alive(curve)) UPDATE_log_object_to_delete(curve);
    } catch (Error::Exception& e) {
        e.Acknowledge();
    }
}

void SptMlfBoundry::DropSpline(SptCurveEvaluator* spline, std::shared_ptr<OwnedCurve>* owner) {
    if (spline->GetCurve())
        spline->DeleteCurve();
    else
        spline->Reset();
    // Deleted now: no record that shared it logs it again.
    if (*owner) (*owner)->curve = NULL_TAG;
    // Releasing the last reference runs the destructor, so the curve has to be cleared before
    // this.
    owner->reset();
}

void SptMlfBoundry::Reset() {
    loop = nullptr;
    // The ranges are positions in the loop and mean nothing without it, so they are emptied
    // together with it.
    baseLine = topLine = end1 = end2 = leftEnd = rightEnd = begin = end = SptEdgeRange{};
    baseLineLength = topLineLength = 0.0;
    DropSpline(&baseSpline, &baseOwner);
    DropSpline(&topSpline, &topOwner);
    adjacencyCount = 0;
    adjacencies[0] = adjacencies[1] = SptMlfAdjacency{};
}

// True also when there is nothing to do: no base line yet, or a top line already set. The caller
// cannot take true to mean that a top line exists.
bool SptMlfBoundry::DeriveTopLine() {
    if (baseLine.IsEmpty() || !topLine.IsEmpty()) return true;
    if (!loop) return false;
    // Results go to locals first, so a failed search leaves both ranges and the edge flags as they
    // were. On success the base line is replaced too, since the search may have grown it.
    SptEdgeRange base, top;
    if (!loop->DeriveTopLine(baseLine, &base, &top)) return false;
    loop->SetRangeFlags(base, SPT_EDGE_BASE_LINE);
    baseLine = base;
    loop->SetRangeFlags(top, SPT_EDGE_TOP_LINE);
    topLine = top;
    return true;
}

// Logs each of the four missing ranges rather than stopping at the first, then returns false if
// there was one. The count of assigned edges is compared only in verbose mode with a loop present.
bool SptMlfBoundry::Check(const char* profileName, bool verbose) const {
    LogService* log = SPT_GetLogServer();
    const char* header = "Profile %s\n  marking line face %u:";
    const char* name = profileName ? profileName : "";
    const tag_t face = loop ? loop->face : NULL_TAG;
    unsigned errors = 0;
    const struct {
        const SptEdgeRange& range;
        const char* text;
    } wanted[] = {{end1, "End1 edges missing"},
                  {end2, "End2 edges missing"},
                  {baseLine, "Base line edges missing"},
                  {topLine, "Top line edges missing"}};
    for (const auto& w : wanted)
        if (w.range.IsEmpty()) {
            ++errors;
            if (log) log->ErrorWithContext(__FILE__, __LINE__, header, w.text, name, face);
        }
    if (verbose && loop) {
        // Adds up the range lengths, which counts edges correctly only while the ranges do not
        // overlap. On a loop of 10 edges, ends of 1 and 1 with lines of 4 and 3 give 9, so the
        // check fails and the loop is dumped.
        const unsigned assigned = end1.count + end2.count + topLine.count + baseLine.count;
        if (assigned < loop->Size()) {
            if (log)
                log->ErrorWithContext(__FILE__, __LINE__, header, "Only %u of %u edges are assigned\n  Part %s", name,
                                      face, assigned, loop->Size(), SPT_AskPartFileName(face).c_str());
            loop->Dump();
            return false;
        }
    }
    return errors == 0;
}

// Measures between the longest edge of each line, not between the whole lines, so short edges such
// as those at a cut do not set the height. SPT_NO_DISTANCE stands for every failure.
double SptMlfBoundry::AskHeight() const {
    if (!loop || baseLine.IsEmpty() || topLine.IsEmpty()) return SPT_NO_DISTANCE;
    const tag_t baseEdge = loop->EdgeAt(loop->AskLongestEdgeInRange(baseLine)).edge;
    const tag_t topEdge = loop->EdgeAt(loop->AskLongestEdgeInRange(topLine)).edge;
    double distance = SPT_NO_DISTANCE;
    tag_t nearest = NULL_TAG;
    Math::Point3 onTop, onBase;
    if (!SPT_AskClosestEntityToEntity({topEdge}, baseEdge, &distance, &nearest, &onTop, &onBase))
        return SPT_NO_DISTANCE;
    return distance;
}

// Samples the run's edges in loop order and puts one spline through all the points. Returns
// NULL_TAG on any failure; otherwise the caller has to see to the curve's deletion.
tag_t SptMlfBoundry::CreateEvaluationSpline(const SptEdgeRange& range) const {
    if (!loop || range.IsEmpty() || loop->edges.empty()) return NULL_TAG;
    std::vector<unsigned> used;
    // Weld-cut edges inside the run are left out, and the spline bridges the gap between their
    // neighbours. Index wraps: first 6 and count 4 on a loop of 8 visit 6, 7, 0 and 1.
    for (unsigned i = 0; i < range.count; ++i) {
        const unsigned k = loop->Index(range.first + i);
        if (!(loop->edges[k].flags & SPT_EDGE_WELD_CUT)) used.push_back(k);
    }
    // A weld cut at either end would leave the line short of the face.
    if (used.empty() || used.front() != loop->Index(range.first) ||
        used.back() != loop->Index(range.first + range.count - 1))
        return NULL_TAG;

    const double tol = MODL_ask_distance_tolerance();
    const double scale = Units::KernelToPart();
    std::vector<Math::Point3> points;
    // Drops a point that coincides with the last one within tolerance, as happens where one edge's
    // end is the next edge's start.
    auto appendApart = [&](const Math::Point3& p) {
        if (points.empty() || Spt::Dist2(points.back(), p) > tol * tol) points.push_back(p);
    };
    try {
        for (unsigned k : used) {
            const SptEdge& edge = loop->edges[k];
            const tag_t kernelEdge = K::Of(edge.edge);
            tag_t curve = NULL_TAG, vertices[2] = {NULL_TAG, NULL_TAG};
            if (!kernelEdge || QG_EDGE_ask_geometry(kernelEdge, false, &curve, nullptr, nullptr, nullptr, nullptr) ||
                !curve || QG_EDGE_ask_vertices(kernelEdge, vertices))
                return NULL_TAG;
            double ta = 0, tb = 0;
            if (!VertexParameter(curve, vertices[0], &ta) || !VertexParameter(curve, vertices[1], &tb))
                return NULL_TAG;
            SptCurvePoint a = CurvePoint(curve, scale, ta), b = CurvePoint(curve, scale, tb);
            // The curve may run against the loop, so the end nearer to the loop vertex becomes the
            // start. Parameters may then descend, say from 5 to 0; the sampling only averages them
            // and takes absolute steps, so it works either way.
            if (Spt::Dist2(b.position, edge.vertex) < Spt::Dist2(a.position, edge.vertex)) std::swap(a, b);
            const SptCurvePoint m = CurvePoint(curve, scale, (a.parameter + b.parameter) / 2);
            // The loop vertex can differ from the curve's end, as CorrectEndVertex moves it; it is
            // then added so that the line starts where the loop says.
            if (Spt::Dist2(a.position, edge.vertex) > tol * tol) appendApart(edge.vertex);
            appendApart(a.position);
            // Each half gets its own middle before the sampler runs, so a curve that happens to
            // cross its chord halfway is not taken for straight. For parameters 0 to 8 the first
            // half passes 0, 2 and 4, and the sampler tests 1 and 3.
            const SptCurvePoint* halves[2][2] = {{&a, &m}, {&m, &b}};
            for (auto& half : halves) {
                const SptCurvePoint& from = *half[0];
                const SptCurvePoint& to = *half[1];
                if (Spt::Dist2(from.position, to.position) <= tol * tol) {
                    points.push_back(to.position);
                } else {
                    const SptCurvePoint middle = CurvePoint(curve, scale, (from.parameter + to.parameter) / 2);
                    SPT_SampleCurveSegment(curve, scale, from, middle, to, tol * tol, &points);
                }
            }
            appendApart(loop->EdgeAt(k + 1).vertex);
        }
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return NULL_TAG;
    }
    // Looks at the edge just after the run. If it lies at the begin side, the loop walks the line
    // from end to begin, and the points are asked for in reverse.
    const bool reverse = (loop->EdgeAt(range.first + range.count).flags & SPT_EDGE_AT_BEGIN) != 0;
    const tag_t spline = SPT_CreateSplineThroughPoints(points, false, reverse, true);
    if (!spline) return NULL_TAG;
    try {
        OBJ_set_name(spline, kSplineName);
        DISPLAY_set_color(spline, kSplineColour);
        DISPLAY_set_line_width(spline, kSplineWidth);
        PART_set_layer(spline, kSplineLayer);
    } catch (Error::Exception& e) {
        // A spline that cannot be put aside is not left among the user's curves.
        e.Acknowledge();
        UPDATE_log_object_to_delete(spline);
        return NULL_TAG;
    }
    return spline;
}

// Builds the spline on first use and only for a bent face. A spline that already has a curve is
// kept without comparing it with the range, so it stays until DropSpline. If none can be made, the
// evaluator is left without a curve.
void SptMlfBoundry::EnsureSpline(const SptEdgeRange& range, SptCurveEvaluator* spline,
                                 std::shared_ptr<OwnedCurve>* owner) {
    if (!loop || !(loop->flags & SPT_FACE_BENT) || spline->GetCurve()) return;
    const tag_t curve = CreateEvaluationSpline(range);
    if (!curve) return;
    *owner = std::make_shared<OwnedCurve>();
    (*owner)->curve = curve;
    if (!spline->Initialize(curve)) spline->Reset();
}

// Without a loop, the stored length and the output arguments stay untouched.
void SptMlfBoundry::EvaluateBaseLine(bool full, bool* alongV, bool* decreasing, SptFacePoint* beginPoint,
                                     SptFacePoint* endPoint) {
    if (!loop) return;
    EnsureSpline(baseLine, &baseSpline, &baseOwner);
    baseLineLength =
        loop->MeasureLine(baseLine, nullptr, full, &baseSpline, nullptr, alongV, decreasing, beginPoint, endPoint);
}

// Measures the top line with the base line and its spline as reference, so both splines have to be
// ready before the call.
void SptMlfBoundry::EvaluateTopLineFromBaseLine(SptFacePoint* beginPoint, SptFacePoint* endPoint) {
    if (!loop) return;
    EnsureSpline(baseLine, &baseSpline, &baseOwner);
    EnsureSpline(topLine, &topSpline, &topOwner);
    topLineLength =
        loop->MeasureLine(topLine, &baseLine, true, &topSpline, &baseSpline, nullptr, nullptr, beginPoint, endPoint);
}

// Measures the top line by itself, with no reference line and not in full; it overwrites the same
// topLineLength, so the last call of the two decides the value.
void SptMlfBoundry::EvaluateTopLine(SptFacePoint* beginPoint, SptFacePoint* endPoint) {
    if (!loop) return;
    EnsureSpline(topLine, &topSpline, &topOwner);
    topLineLength = loop->MeasureLine(topLine, nullptr, false, &topSpline, nullptr, nullptr, nullptr, beginPoint,
                                      endPoint);
}

}  // namespace Ship
}  // namespace Vemo
