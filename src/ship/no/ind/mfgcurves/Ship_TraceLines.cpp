// The trace lines feature: the stored inputs of a family of trace lines and
// the computation of their points. On every datum plane the curve where the
// plane cuts the placement faces (from the owned intersection-curve
// feature) is chosen, the part of it between the start and end curves (or
// beyond the reference curve) is measured, and each line gets its point on
// it; each line's curve-on-surface slave then runs through its points.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "ship/no/ind/Ship_TraceLines_SchemaRegistrant.h"
#include "ship/no/ind/mfgcurves/Ship_TraceLines_method.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/curve_on_surface_builder.h"
#include "vemo/datum.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/intersection_curve.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_distance.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/surface_props.h"

namespace Vemo {
namespace Ship {

namespace {

const char kTraceLinesSource[] = "src/ship/no/ind/Ship_TraceLines";
enum {
    kTraceLinesCannotJoin = 3685082,
    kTraceLinesSkippedPlanes = 3685084,
    kTraceLinesConversion = 690027,  // a curve or distance the kernel cannot give
    kTraceLinesNullEntity = 670079   // no entity to measure
};
// The host's diagnostic kind and level of a skipped datum plane.
const int kTraceLinesDiagnosticKind = 40;
const int kTraceLinesDiagnosticLevel = 2;

[[noreturn]] void traceLinesRaise(int line, int code) { ERROR_raise(kTraceLinesSource, line, code, ERROR_decode(code)); }

// Temporary curves of one computation, deleted however it ends.
class TraceLinesTemporaries {
public:
    ~TraceLinesTemporaries() { TraceLinesDeleteCurves(m_curves); }
    tag_t Keep(tag_t curve) {
        if (curve) m_curves.push_back(curve);
        return curve;
    }
    TraceLinesTemporaries() = default;
    TraceLinesTemporaries(const TraceLinesTemporaries&) = delete;
    TraceLinesTemporaries& operator=(const TraceLinesTemporaries&) = delete;

private:
    std::vector<tag_t> m_curves;
};

// A curve's evaluator, freed with it.
class TraceLinesEvaluator {
public:
    explicit TraceLinesEvaluator(tag_t curve) {
        if (EVC_initialize(curve, &m_evaluator) != 0 || !m_evaluator) traceLinesRaise(__LINE__, kTraceLinesConversion);
        EVC_ask_curve_limits(m_evaluator, m_limits);
    }
    ~TraceLinesEvaluator() { EVC_free(m_evaluator); }
    TraceLinesEvaluator(const TraceLinesEvaluator&) = delete;
    TraceLinesEvaluator& operator=(const TraceLinesEvaluator&) = delete;
    double Low() const { return m_limits[0]; }
    double High() const { return m_limits[1]; }
    double Length(double a, double b) const {
        double length = 0.0;
        EVC_ask_arc_length(m_evaluator, a, b, &length);
        return length;
    }
    void Point(double t, double at[3]) const { EVC_evaluate(m_evaluator, 0, t, at, nullptr); }
    void Tangent(double t, double tangent[3]) const {
        double at[3];
        EVC_evaluate(m_evaluator, 1, t, at, tangent);
        const double n = std::sqrt(tangent[0] * tangent[0] + tangent[1] * tangent[1] + tangent[2] * tangent[2]);
        for (int i = 0; n > 1e-10 && i < 3; ++i) tangent[i] /= n;
    }
    double Closest(const double position[3]) const {
        double t = 0.0, at[3];
        if (EVC_ask_closest_point(m_evaluator, position, &t, at) != 0) traceLinesRaise(__LINE__, kTraceLinesConversion);
        return t;
    }
    // The parameter at arc length s from t0, forwards or backwards.
    // A halving that leaves both ends where they were has reached the last
    // representable step: every further one would too, so it stops there.
    double AtLength(double t0, double s, bool forwards) const {
        double lo = forwards ? t0 : Low(), hi = forwards ? High() : t0;
        for (int i = 0; i < 100; ++i) {
            const double mid = 0.5 * (lo + hi);
            const double along = Length(t0, mid);
            const double wasLo = lo, wasHi = hi;
            if ((along < s) == forwards)
                lo = mid;
            else
                hi = mid;
            if (lo == wasLo && hi == wasHi) break;
        }
        return 0.5 * (lo + hi);
    }

private:
    EVC_p_t m_evaluator = nullptr;
    double m_limits[2] = {0, 0};
};

// Whether the curve `b` touches `a`, and where on `b` they come nearest: a
// trace is measured against the start and end curves once, both to choose it
// and to find where its points begin and end.
bool traceLinesTouch(tag_t a, tag_t b, double tolerance, double onB[3]) {
    double distance = 0.0, onA[3];
    if (MEASUREMENT_UTIL_get_minimum_distance(a, b, nullptr, &distance, onA, onB) != 0) return false;
    return distance <= 10.0 * tolerance;
}

// The curve a chain stands for: its one curve as it is when that is a line,
// a conic or a B-curve, else the chain joined into one curve, kept among the
// temporaries. A join turns even a single line into a B-curve, and measuring
// B-curves against each other costs the kernel many times what the line
// costs, for the same points.
tag_t traceLinesChainCurve(const std::vector<tag_t>& chain, TraceLinesTemporaries& temporaries) {
    if (chain.size() == 1 && CURVE_is_curve(chain[0])) {
        int kind = 0;
        if (const tag_t kernel = CURVE_ask_kernel_curve(chain[0]))
            if (QG_ENTITY_ask_class(kernel, &kind) == 0 &&
                (kind == QG_CLASS_line || kind == QG_CLASS_circle || kind == QG_CLASS_ellipse || kind == QG_CLASS_bcurve))
                return chain[0];
    }
    return temporaries.Keep(TraceLinesJoinCurves(chain));
}

// The one chain of a section as one curve (traceLinesChainCurve); null when
// the section has no chain or several.
tag_t traceLinesSectionCurve(tag_t section, TraceLinesTemporaries& temporaries) {
    if (!section) return NULL_TAG;
    const std::vector<std::vector<tag_t>> chains = SC_section_ask_output(section);
    if (chains.size() != 1) return NULL_TAG;
    return traceLinesChainCurve(chains[0], temporaries);
}

// The placement face nearest to the position, as a point constraint there.
bool traceLinesPointOnFaces(const std::vector<tag_t>& faces, const double position[3], COS_point_s* point) {
    // One face is the nearest without measuring.
    if (faces.size() == 1) return COS_ask_point_on_face(faces.front(), position, point);
    tag_t best = NULL_TAG;
    double bestDistance = 0.0;
    for (tag_t face : faces) {
        double distance = 0.0;
        if (!MODL_ask_distance_to_point(face, position, &distance)) continue;
        if (!best || distance < bestDistance) {
            best = face;
            bestDistance = distance;
        }
    }
    return best && COS_ask_point_on_face(best, position, point);
}

}  // namespace

void TraceLinesDeleteCurves(const std::vector<tag_t>& curves) {
    for (tag_t curve : curves)
        if (curve && OBJ_is_alive(curve))
            if (OM::Object* o = TAG_ask_pointer_of_tag(curve)) OM_delete_object(o);
}

double TraceLinesIntersectionParam(tag_t a, tag_t b) {
    double distance = 0.0, onA[3], onB[3];
    if (!a || !b) traceLinesRaise(__LINE__, kTraceLinesNullEntity);
    if (MEASUREMENT_UTIL_get_minimum_distance(a, b, nullptr, &distance, onA, onB) != 0)
        traceLinesRaise(__LINE__, kTraceLinesConversion);
    return TraceLinesEvaluator(b).Closest(onB);
}

tag_t TraceLinesJoinCurves(const std::vector<tag_t>& curves) {
    if (curves.empty()) return NULL_TAG;
    const double tolerances[2] = {MODL_ask_distance_tolerance(), MODL_ask_angle_tolerance()};
    tag_t joined = NULL_TAG;
    if (CRV_JOIN_create_joined_curve(static_cast<int>(curves.size()), curves.data(), CRV_JOIN_TYPE_GENERAL,
                                     tolerances, &joined) != 0)
        return NULL_TAG;
    return joined;
}

tag_t TraceLinesJoinSection(tag_t section) {
    if (!section) return NULL_TAG;
    std::vector<std::vector<tag_t>> chains = SC_section_ask_output(section);
    if (chains.size() != 1) return NULL_TAG;
    return TraceLinesJoinCurves(chains[0]);
}

void TraceLinesTangent(tag_t curve, double t, double tangent[3]) { TraceLinesEvaluator(curve).Tangent(t, tangent); }

void TraceLinesOffsetDirection(tag_t curve, double t, const std::vector<tag_t>& faces, double direction[3]) {
    TraceLinesEvaluator e(curve);
    double at[3], tangent[3];
    e.Point(t, at);
    e.Tangent(t, tangent);
    COS_point_s point;
    direction[0] = direction[1] = direction[2] = 0.0;
    if (!traceLinesPointOnFaces(faces, at, &point)) traceLinesRaise(__LINE__, kTraceLinesConversion);
    double parm[2], onFace[3], u1[3], v1[3], u2[3], v2[3], normal[3], radii[2];
    if (MODL_ask_face_parm(point.face, at, parm, onFace) != 0 ||
        MODL_ask_face_props(point.face, parm, onFace, u1, v1, u2, v2, normal, radii) != 0)
        traceLinesRaise(__LINE__, kTraceLinesConversion);
    direction[0] = tangent[1] * normal[2] - tangent[2] * normal[1];
    direction[1] = tangent[2] * normal[0] - tangent[0] * normal[2];
    direction[2] = tangent[0] * normal[1] - tangent[1] * normal[0];
}

std::vector<std::vector<COS_point_s>> TraceLinesComputePoints(const TraceLinesInputs& in) {
    const double dt = MODL_ask_distance_tolerance();
    std::vector<std::vector<COS_point_s>> points(static_cast<std::size_t>(std::max(in.lineCount, 0)));
    TraceLinesTemporaries temporaries;

    // The intersection curves by the datum plane that made them.
    std::map<tag_t, std::vector<tag_t>> curvesOfPlane;
    FEATURE_RECORD* intersection = FREC_ask_frec_of_object(in.intersectionCurve);
    if (intersection && ICURVE_is_intersection_curve(intersection))
        for (tag_t curve : ICURVE_ask_curves(intersection)) {
            tag_t faces[2];
            if (ICURVE_ask_curve_faces(curve, faces) && faces[1]) curvesOfPlane[faces[1]].push_back(curve);
        }

    tag_t start = traceLinesSectionCurve(in.startCurve, temporaries);
    tag_t end = in.offsetType == 0 ? traceLinesSectionCurve(in.endCurve, temporaries) : NULL_TAG;
    if (!start || (in.offsetType == 0 && !end)) traceLinesRaise(__LINE__, kTraceLinesCannotJoin);

    // The datum planes in the order they cross the start curve; of two at
    // the same place the later one stays.
    std::map<double, tag_t> ordered;
    for (tag_t plane : in.datumPlanes)
        if (plane) ordered[TraceLinesIntersectionParam(plane, start)] = plane;

    const std::vector<tag_t> faces = in.placementFaces ? SC_ask_faces(in.placementFaces) : std::vector<tag_t>();
    const double scale = PART_ask_kernel_scale(CONTEXT_ask_work_part());
    for (const auto& entry : ordered) {
        const tag_t plane = entry.second;
        const std::vector<tag_t>& candidates = curvesOfPlane[plane];
        tag_t trace = NULL_TAG;
        double onStart[3] = {0, 0, 0}, onEnd[3] = {0, 0, 0};
        for (const std::vector<tag_t>& chain : SC_sort_wireframes(candidates, dt)) {
            tag_t joined = traceLinesChainCurve(chain, temporaries);
            if (joined && traceLinesTouch(start, joined, dt, onStart) &&
                (!end || traceLinesTouch(end, joined, dt, onEnd))) {
                trace = joined;
                break;
            }
        }
        if (!trace) {
            if (candidates.size() >= 2 && in.diagnosticOwner)
                Diagnostic::LogDiagnostic(in.diagnosticOwner, kTraceLinesSkippedPlanes,
                                          ERROR_decode(kTraceLinesSkippedPlanes),
                                          Diagnostic::CreatePersistentDisplayData(plane), kTraceLinesDiagnosticKind,
                                          kTraceLinesDiagnosticLevel);
            continue;
        }
        TraceLinesEvaluator d(trace);
        auto addPoint = [&](std::size_t line, double t) {
            double at[3];
            d.Point(t, at);
            COS_point_s point;
            if (traceLinesPointOnFaces(faces, at, &point)) points[line].push_back(point);
        };
        if (in.offsetType == 0) {
            const double a = d.Closest(onStart);
            const double b = d.Closest(onEnd);
            const bool forwards = b > a;
            const double length = d.Length(a, b);
            for (std::size_t i = 0; i < points.size(); ++i) {
                const double s = static_cast<double>(i + 1) * length / static_cast<double>(points.size() + 1);
                addPoint(i, d.AtLength(a, s, forwards));
            }
        } else {
            const double j = d.Closest(onStart);
            const double k = TraceLinesIntersectionParam(trace, start);
            double side[3], tangent[3];
            TraceLinesOffsetDirection(start, k, faces, side);
            if (in.direction)
                for (double& c : side) c = -c;
            d.Tangent(j, tangent);
            const bool forwards = tangent[0] * side[0] + tangent[1] * side[1] + tangent[2] * side[2] >= -1e-9;
            // Lengths and the tolerance compared in one unit, the kernel's:
            // a tolerance in part units read as kernel units would drop
            // points up to a thousand times the tolerance short of the end.
            const double usable = (forwards ? d.Length(j, d.High()) : d.Length(d.Low(), j)) * scale;
            const double tolerance = dt * scale;
            const double step = in.offset * scale;
            for (std::size_t i = 0; i < points.size() && step > 0.0; ++i) {
                const double h = static_cast<double>(i + 1) * step;
                if (!(h < usable - tolerance)) continue;
                addPoint(i, d.AtLength(j, h / scale, forwards));
            }
        }
    }
    return points;
}

// --- The feature ------------------------------------------------------------------

char* TraceLines::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.TraceLines"); }

char* TraceLines::ask_name_prefix() const { return SM_string_copy("Trace Lines"); }

void TraceLines::AskName(char** name) const {
    if (name) *name = SM_string_copy("Trace Lines");
}

double TraceLines::GetIntersectionParam(tag_t a, tag_t b) { return TraceLinesIntersectionParam(a, b); }

tag_t TraceLines::GetCombinedZanCurveFromSection(SC_section* section) {
    return TraceLinesJoinSection(section ? OM_ask_object_tag(section) : NULL_TAG);
}

void TraceLines::GetCurveOffsetDir(tag_t curve, double t, int faceCount, const tag_t* faces, double direction[3]) {
    TraceLinesOffsetDirection(curve, t, std::vector<tag_t>(faces, faces + std::max(faceCount, 0)), direction);
}

void TraceLines::GetCurveTangent(tag_t curve, double t, double tangent[3]) { TraceLinesTangent(curve, t, tangent); }

tag_t TraceLines::GetCombinedSectionCurve(int count, const tag_t* curves) {
    return TraceLinesJoinCurves(std::vector<tag_t>(curves, curves + std::max(count, 0)));
}

void TraceLines::UpdateTraceLines() {
    FEATURE_RECORD* record = FREC_ask_frec_of_object(OM_ask_object_tag(this));
    TraceLinesInputs in;
    in.offsetType = GetOffsetType();
    in.placementFaces = m_placementFace ? OM_ask_object_tag(m_placementFace) : NULL_TAG;
    SC_section* first = in.offsetType == 1 ? m_referenceCurve : m_startCurve;
    in.startCurve = first ? OM_ask_object_tag(first) : NULL_TAG;
    in.endCurve = m_endCurve ? OM_ask_object_tag(m_endCurve) : NULL_TAG;
    in.direction = GetDirection();
    in.offset = m_offset ? EXP_ask_value_of_exp(m_offset) : 0.0;
    in.intersectionCurve = GetSlaveIntersectCurve();
    for (int i = 0; i < GetDatumElementsCount(); ++i) in.datumPlanes.push_back(GetDatumElements(i));
    in.lineCount = GetCurveOnSurfaceSlavesCount();
    in.diagnosticOwner = record ? OM_ask_object_tag(record) : NULL_TAG;
    std::vector<std::vector<COS_point_s>> points = TraceLinesComputePoints(in);

    for (int i = 0; i < in.lineCount; ++i) {
        FEATURE_RECORD* slave = FREC_ask_frec_of_object(GetCurveOnSurfaceSlaves(i));
        if (!slave) continue;
        auto* builder = ModlCurveJA::CurveOnSurfaceBuilder::Create(slave->GetPart(), slave);
        try {
            builder->ClearPointConstraints();
            for (const COS_point_s& p : points[static_cast<std::size_t>(i)])
                builder->AddPointConstraint(p.face, p.u, p.v);
            SC_collector_assign(builder->GetFaceCollector(), in.placementFaces);
            builder->SetDistanceTolerance(MODL_ask_distance_tolerance());
            builder->SetAngleTolerance(MODL_ask_angle_tolerance());
            builder->SetFitDegree(7);
            builder->SetFitContinuity(1);
            if (int code = builder->validate_nothrow()) ERROR_raise(kTraceLinesSource, __LINE__, code, nullptr);
            builder->commit();
        } catch (...) {
            JAX_destroy_builder(builder);
            throw;
        }
        JAX_destroy_builder(builder);
    }
}

}  // namespace Ship
}  // namespace Vemo
