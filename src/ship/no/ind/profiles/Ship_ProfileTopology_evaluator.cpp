// The profile topology engine's curve evaluator: lengths, closest points,
// tangents and plane crossings of one curve in part units.
#include <cmath>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology_internal.h"
#include "vemo/curve_eval.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace K = Kernel;

namespace {

// Wraps the host's evaluator for one curve and answers questions about length, closest point,
// tangent and plane crossing. Initialize must succeed before the other queries give results; it
// opens the evaluator handle and stores the parameter limits that the length and crossing methods
// use as the curve's ends. Each object owns its handle, and Reset frees it. The plane search
// samples the curve through Evaluate and narrows the span between two points on opposite sides of
// the plane. This constant is the bound for vanishing vectors, denominators and parameter spans.
const double kEvaluatorEps = 1e-10;
const double kHuge = 1e19;
// Regula falsi halves nothing by itself; a crossing it has not reached in
// this many nested steps is not found rather than searched for until the
// stack runs out.
const int kMaxSearchDepth = 200;

}  // namespace

// Opens a separate evaluator on the same curve. Copying the handle would have both objects free
// it.
SptCurveEvaluator::SptCurveEvaluator(const SptCurveEvaluator& other) {
    if (other.m_curve) Initialize(other.m_curve);
}

SptCurveEvaluator& SptCurveEvaluator::operator=(const SptCurveEvaluator& other) {
    // Without this check Reset would clear the curve tag of the very object that is about to be
    // read.
    if (this == &other) return *this;
    Reset();
    if (other.m_curve) Initialize(other.m_curve);
    return *this;
}

SptCurveEvaluator::~SptCurveEvaluator() { Reset(); }

// Leaves the object as if no curve had been given. The handle is set to null after freeing, so
// calling it again does no harm; Initialize, assignment, DeleteCurve and the destructor rely on
// that.
void SptCurveEvaluator::Reset() {
    if (m_evaluator) EVC_free(m_evaluator);
    m_evaluator = nullptr;
    m_curve = NULL_TAG;
    m_lower = m_upper = 0.0;
}

bool SptCurveEvaluator::Initialize(tag_t curve) {
    Reset();
    // Stored before the evaluator is opened, so after a failure the tag is still there and
    // DeleteCurve can remove the curve.
    m_curve = curve;
    if (!curve) return false;
    if (EVC_initialize(curve, &m_evaluator) || !m_evaluator) {
        m_evaluator = nullptr;
        return false;
    }
    double limits[2] = {0, 0};
    EVC_ask_curve_limits(m_evaluator, limits);
    m_lower = limits[0];
    m_upper = limits[1];
    return true;
}

double SptCurveEvaluator::GetLength() const { return GetLengthBetween(m_lower, m_upper); }

double SptCurveEvaluator::GetLengthTo(double t) const { return GetLengthBetween(m_lower, t); }

// Gives 0 both without an evaluator and when the host reports an error, so 0 does not prove that
// the span is empty.
double SptCurveEvaluator::GetLengthBetween(double t1, double t2) const {
    double length = 0;
    if (!m_evaluator || EVC_ask_arc_length(m_evaluator, t1, t2, &length)) return 0.0;
    return length;
}

// Writes its outputs once the host call has succeeded; either may be null.
bool SptCurveEvaluator::GetClosestParameter(const Math::Point3& point, double* parameter,
                                            Math::Point3* closest) const {
    if (!m_evaluator) return false;
    double at[3], on[3], t = 0;
    Spt::ToArray(point, at);
    if (EVC_ask_closest_point(m_evaluator, at, &t, on)) return false;
    if (parameter) *parameter = t;
    if (closest) *closest = Spt::PointOf(on);
    return true;
}

void SptCurveEvaluator::DeleteCurve() {
    // Comes before Reset, which clears the tag. A curve that is already gone is not handed over
    // for deletion again.
    if (m_curve && OBJ_is_alive(m_curve)) UPDATE_log_object_to_delete(m_curve);
    m_curve = NULL_TAG;
    Reset();
}

// The tangent has length 1. Where the derivative vanishes the result is false, yet point has
// already been written by then.
bool SptCurveEvaluator::EvaluatePointAndTangent(double t, Math::Point3* point, Math::Vector3* tangent) const {
    if (!m_evaluator) return false;
    double p[3], d[3];
    if (EVC_evaluate(m_evaluator, 1, t, p, d)) return false;
    if (point) *point = Spt::PointOf(p);
    if (!K::Unitise(d, kEvaluatorEps)) return false;
    if (tangent) *tangent = Spt::VectorOf(d);
    return true;
}

// Has no failure result: if nothing can be evaluated, the position keeps the default of
// SptCurvePoint while the parameter is still t.
SptCurvePoint SptCurveEvaluator::Evaluate(double t) const {
    SptCurvePoint out;
    out.parameter = t;
    double p[3];
    if (m_evaluator && !EVC_evaluate(m_evaluator, 0, t, p, nullptr)) out.position = Spt::PointOf(p);
    return out;
}

bool SptCurveEvaluator::IsValid(double minimumLength) const {
    // Evaluation splines are splines, not lines: any live curve object counts.
    if (!m_curve || !CURVE_is_curve(m_curve) || !m_evaluator) return false;
    // Written as a negated comparison so that NaN limits are rejected too; the two tests below
    // follow the same pattern.
    if (!(std::fabs(m_lower) < kHuge && std::fabs(m_upper) < kHuge)) return false;
    if (!(std::fabs(m_upper - m_lower) > kEvaluatorEps)) return false;
    for (double t : {m_lower, m_upper}) {
        const Math::Point3 p = Evaluate(t).position;
        if (!(std::fabs(p.x) < kHuge && std::fabs(p.y) < kHuge && std::fabs(p.z) < kHuge)) return false;
    }
    // A curve of exactly the minimum length does not count as valid.
    return GetLength() > minimumLength;
}

// Uses neither the curve nor the evaluator. The direction need not have length 1: the parameter
// counts multiples of it. With the plane z = 10, normal 0,0,1 and a line from 0,0,0 along 0,0,2,
// the denominator is 2, s is 5 and the point 0,0,10.
bool SptCurveEvaluator::IntersectLineWithPlane(const Math::Point3& planePoint, const Math::Vector3& planeNormal,
                                               const Math::Point3& linePoint, const Math::Vector3& direction,
                                               SptCurvePoint* at) {
    double n[3], p[3], q[3], d[3];
    Spt::ToArray(planeNormal, n);
    Spt::ToArray(planePoint, p);
    Spt::ToArray(linePoint, q);
    Spt::ToArray(direction, d);
    const double denominator = K::Dot(d, n);
    // The line runs parallel to the plane, or one of the vectors is practically zero.
    if (std::fabs(denominator) <= kEvaluatorEps) return false;
    const double s = (K::Dot(n, p) - K::Dot(n, q)) / denominator;
    at->parameter = s;
    at->position = Math::Point3{q[0] + s * d[0], q[1] + s * d[1], q[2] + s * d[2]};
    return true;
}

bool SptCurveEvaluator::IntersectPlane(const Math::Point3& planePoint, const Math::Vector3& planeNormal,
                                       SptCurvePoint* at) const {
    if (!m_evaluator) return false;
    return IntersectPlaneBetween(planePoint, planeNormal, Evaluate(m_lower), Evaluate(m_upper), at);
}

bool SptCurveEvaluator::IntersectPlaneBetween(const Math::Point3& planePoint, const Math::Vector3& planeNormal,
                                              const SptCurvePoint& a, const SptCurvePoint& b,
                                              SptCurvePoint* at) const {
    if (!m_evaluator) return false;
    double n[3];
    Spt::ToArray(planeNormal, n);
    // With a unit normal the products in the search are real distances, so they can be compared
    // with a length tolerance.
    if (!K::Unitise(n, kEvaluatorEps)) return false;
    return Search(planePoint, Spt::VectorOf(n), a, b, MODL_ask_distance_tolerance() / 8, at);
}

// Expects a unit normal. The output is written when a crossing is found and left alone otherwise.
bool SptCurveEvaluator::Search(const Math::Point3& planePoint, const Math::Vector3& unitNormal,
                               const SptCurvePoint& a, const SptCurvePoint& b, double tolerance,
                               SptCurvePoint* at) const {
    // Each step works on the part of the curve between two of its points,
    // nested no deeper than the limit.
    struct Step {
        const SptCurveEvaluator* self;
        const Math::Point3& planePoint;
        const Math::Vector3& unitNormal;
        double tolerance;
        bool run(const SptCurvePoint& a, const SptCurvePoint& b, int depth, SptCurvePoint* at) const {
            // Signed heights of the two points over the plane: h belongs to b, c to a.
            const double h = Spt::Dot(Spt::Minus(b.position, planePoint), unitNormal);
            const double c = Spt::Dot(Spt::Minus(a.position, planePoint), unitNormal);
            // The end b is looked at first, so it is returned when both ends lie on the plane.
            if (std::fabs(h) <= tolerance) return *at = b, true;
            if (std::fabs(c) <= tolerance) return *at = a, true;
            // Both ends on one side: this span is not followed any further.
            if ((h > 0 && c > 0) || (h < 0 && c < 0)) return false;
            if (std::fabs(b.parameter - a.parameter) <= kEvaluatorEps) return *at = a, true;
            const double sum = std::fabs(h) + std::fabs(c);
            if (sum <= 1e-19) return *at = a, true;
            if (depth >= kMaxSearchDepth) return false;
            // Places m where the chord between the heights meets zero. With a at parameter 0 and
            // height -1, b at parameter 4 and height 3, m is at 4 * 1 / 4 = 1.
            const SptCurvePoint m = self->Evaluate(a.parameter + (b.parameter - a.parameter) * std::fabs(c) / sum);
            // Unless m is itself on the plane, one half has both ends on the same side and returns
            // at once, so the calls form a chain and do not branch out.
            return run(a, m, depth + 1, at) || run(m, b, depth + 1, at);
        }
    };
    return Step{this, planePoint, unitNormal, tolerance}.run(a, b, 0, at);
}

}  // namespace Ship
}  // namespace Vemo
