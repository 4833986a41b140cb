// Equally spaced seams: a number of seams laid across a ship structure so
// that they divide the band between two boundary curves into equal widths
// measured along the structure, limited lengthwise by two or more planes,
// with the plane sections closing the band and the boundary curves
// themselves as further seams.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_output_curves.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/bcurve_def.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_sample.h"
#include "vemo/debug.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/temp_markers.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// Two curve parameters closer than this count as one: 0.5 and 0.5 + 5e-11 are a tie, for sorting
// and for deciding which points lie inside the band.
const double kEqualSameParameter = 1e-10;
// A structure that gets no equally spaced seams keeps the update going; the
// record carries this warning with the reason instead.
const int kEqualNoSeams = 670156;
// A sampling is accepted only below this count, so 99 points end the search and 100 lead to
// another, coarser try.
const int kEqualMostSamples = 100;
// With ten tries the growth factors in GetSamplePointsOnCurve reach at most 1.5^9, about 38, and
// 1.2^9, about 5.2.
const int kEqualSamplingTries = 10;

// Debug markers: the sample points of the first boundary in one colour, the
// points each seam is fitted through in a colour per seam, rotating.
const int kEqualSampleColour = 186;
const int kEqualColumnColours[] = {6, 36, 108, 211, 31, 151};

void EqualShowMarker(const Math::Point3& point, int colour) {
    const double at[3] = {point.x, point.y, point.z};
    DSS_TEMP_display_marker(at, DSS_TEMP_MARKER_ASTERISK, colour);
}

// An evaluator of a host curve that frees itself.
class EqualEvaluator {
public:
    // A null curve or a failed initialisation leaves the evaluator null. The object stays usable:
    // Closest then answers false, Length answers 0 and At answers the origin.
    explicit EqualEvaluator(tag_t curve) {
        if (curve && EVC_initialize(curve, &m_evaluator) != 0) m_evaluator = nullptr;
    }
    ~EqualEvaluator() {
        if (m_evaluator) EVC_free(m_evaluator);
    }
    // The destructor frees the evaluator, so a copy would free the same one a second time.
    EqualEvaluator(const EqualEvaluator&) = delete;
    EqualEvaluator& operator=(const EqualEvaluator&) = delete;
    EVC_p_t get() const { return m_evaluator; }
    // The parameter may be used only when this returns true.
    bool Closest(const Math::Point3& p, double* t) const {
        const double at[3] = {p.x, p.y, p.z};
        double closest[3];
        return m_evaluator && EVC_ask_closest_point(m_evaluator, at, t, closest) == 0;
    }
    // Without an evaluator this gives the origin, which looks like a real point, so callers check
    // get() or a successful Closest first.
    Math::Point3 At(double t) const {
        double p[3] = {0, 0, 0};
        if (m_evaluator) EVC_evaluate(m_evaluator, 0, t, p, nullptr);
        return {p[0], p[1], p[2]};
    }
    // The two parameters may come in either order; sorting them keeps the length positive when a
    // section is walked towards falling parameters.
    double Length(double t0, double t1) const {
        double length = 0;
        if (m_evaluator) EVC_ask_arc_length(m_evaluator, std::min(t0, t1), std::max(t0, t1), &length);
        return length;
    }

private:
    EVC_p_t m_evaluator = nullptr;
};

// A point on the projected first boundary curve with its parameter there, so that plane crossings
// and samples can be put in one order.
struct EqualPointInfo {
    Math::Point3 point;
    double parameter = 0.0;
};

// Near-equal parameters compare as ties, and the stable sort then keeps them in the order they
// were entered, plane crossings ahead of samples.
bool EqualBefore(const EqualPointInfo& p, const EqualPointInfo& q) {
    return p.parameter < q.parameter - kEqualSameParameter;
}

// Gives 0 for whatever is not a solid body. The part is loaded before the type is asked, because
// the answer depends on the entity itself.
int EqualSolidBody(tag_t tag) {
    const tag_t entity = Utils::AskZanEidOfTaggedObject(tag);
    if (!entity) return 0;
    SHIP_UTILS_loadPartOfObject(entity);
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(entity, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) return 0;
    return static_cast<int>(SOLID_ask_kernel_body(entity));
}

// The first crossing of the plane with the curve.
bool EqualPlaneCrossing(const Math::Point3& origin, const Math::Vector3& normal, tag_t curve, double tolerance,
                        Math::Point3* point) {
    std::vector<Math::Point3> points;
    Utils::CreatePointsFromPlaneCurve(origin, normal, curve, tolerance, points);
    // Without a crossing the output point is left untouched, so it must not be read after false.
    if (points.empty()) return false;
    *point = points.front();
    return true;
}

}  // namespace

// Points are appended, not replaced. The curve's two ends are added whatever the sampling yields,
// so near-duplicates can occur; CreateFeatureEquallySpacedMode thins them out by parameter.
void Seam::GetSamplePointsOnCurve(tag_t curve, std::vector<Math::Point3>& points) const {
    EqualEvaluator evaluator(curve);
    if (!evaluator.get()) return;
    double limits[2];
    EVC_ask_curve_limits(evaluator.get(), limits);
    points.push_back(evaluator.At(limits[0]));
    const double d = m_distanceTolerance, a = m_angleTolerance;
    curvsamp_s* chosen = nullptr;
    for (int i = 0; i < kEqualSamplingTries; ++i) {
        // Every try loosens the last three tolerances. With d = 0.01 the third goes from 40 to 60
        // and the other two from 0.4 to 0.48 on the second try, while the first two stay as they
        // are.
        const double tolerances[5] = {d, a, 4000 * d * std::pow(1.5, i), 40 * d * std::pow(1.2, i),
                                      40 * d * std::pow(1.2, i)};
        curvsamp_s* sample = OPTCRV_ask_discrete_curv_with_post_process(evaluator.get(), tolerances, 1);
        // A failed try does not discard an earlier result; the loop goes on with looser
        // tolerances.
        if (!sample) continue;
        // Only one sampling is held at a time, so the earlier one is freed before it is replaced.
        // If no try gets below the limit, the last one that succeeded is used.
        if (chosen) OPTCRV_curvsamp_free(chosen);
        chosen = sample;
        if (sample->last - sample->first + 1 < kEqualMostSamples) break;
    }
    if (chosen) {
        // Both first and last are valid indices, which is also why the count above adds 1.
        for (int k = chosen->first; k <= chosen->last; ++k) {
            const double* p = chosen->points[k].point;
            points.push_back({p[0], p[1], p[2]});
        }
        OPTCRV_curvsamp_free(chosen);
    }
    points.push_back(evaluator.At(limits[1]));
}

bool Seam::CreateEquallySpacedPoints(const Math::Point3& point, tag_t curve2, const Math::Vector3& normal, int n,
                                     int body, std::vector<Math::Point3>& points) const {
    // Cleared first, so that a failing call cannot leave the points of an earlier station in the
    // row.
    points.clear();
    if (n <= 0 || !curve2 || !body) return false;
    double tolerances[2];
    Tolerances(tolerances);
    std::vector<tag_t> pieces;
    Utils::CreateCurvesFromPlaneBody(point, normal, body, true, tolerances, pieces);
    // The section pieces are only construction geometry. They are logged for deletion here, which
    // covers every return below, and are still read afterwards.
    for (tag_t piece : pieces) UPDATE_log_object_to_delete(piece);
    if (pieces.empty()) return false;
    tag_t section = pieces.front();
    // The arc length has to be measured along one curve, so several pieces are joined, with
    // bridges, before anything is measured.
    if (pieces.size() > 1) {
        if (!CreateCombinedCurveWithBridge(pieces, &section) || !section) return false;
        UPDATE_log_object_to_delete(section);
    }
    std::vector<Math::Point3> crossings;
    Utils::CreatePointsFromCurveCurve(section, curve2, m_distanceTolerance, crossings);
    if (crossings.empty()) return false;
    EqualEvaluator s(section);
    double tP = 0, tX = 0;
    if (!s.Closest(point, &tP) || !s.Closest(crossings.front(), &tX)) return false;
    const double total = s.Length(tP, tX);
    // The section's parameter may fall on the way from P to X. The search therefore runs over a
    // positive distance from tP and applies the sign when evaluating.
    const double direction = tX >= tP ? 1.0 : -1.0;
    for (int i = 1; i <= n; ++i) {
        // The parameter whose arc length from P is the i-th share, found by
        // halving the interval between P and X.
        const double wanted = i * total / (n + 1);
        // With a total of 12 and n = 3 the wanted lengths are 3, 6 and 9, giving four parts of 3.
        // Sixty halvings shrink the interval to the limit of double precision. If P lies on the
        // second curve, hi is 0 and all n points fall on P.
        double lo = 0, hi = std::fabs(tX - tP);
        for (int k = 0; k < 60; ++k) {
            const double mid = 0.5 * (lo + hi);
            (s.Length(tP, tP + direction * mid) < wanted ? lo : hi) = mid;
        }
        points.push_back(s.At(tP + direction * 0.5 * (lo + hi)));
    }
    return !points.empty();
}

// A column that cannot be fitted is skipped, so the curves may be fewer than the columns and an
// index into one does not carry over to the other.
void Seam::FitCurves(const std::vector<std::vector<Math::Point3>>& columns, std::vector<tag_t>& curves) const {
    for (const std::vector<Math::Point3>& column : columns) {
        std::vector<BCURVE_point_constraint_s> constraints;
        for (const Math::Point3& p : column) {
            // Zeroed first, so that only the position is set on the constraint.
            BCURVE_point_constraint_s c{};
            c.point[0] = p.x, c.point[1] = p.y, c.point[2] = p.z;
            constraints.push_back(c);
        }
        BCURVE_definition_s* definition = nullptr;
        if (BCURVE_convert_to_bcdf(static_cast<int>(constraints.size()), constraints.data(), 3, false, &definition) !=
                0 ||
            !definition)
            continue;
        tag_t kernel = NULL_TAG, curve = NULL_TAG;
        const int made = BCURVE_create_exact_bcurve(definition, &kernel);
        // The definition is freed before the result is tested, so that the failure path releases
        // it too.
        BCURVE_free_bcdf(definition);
        if (made != 0 || !kernel) continue;
        if (BCURVE_create_curve_object(kernel, true, &curve) != 0 || !curve) {
            // A curve object made before the failure owns the b-curve and
            // goes with it; otherwise the b-curve is still ours to delete.
            if (curve)
                UPDATE_log_object_to_delete(curve);
            else
                QG_ENTITY_delete(1, &kernel);
            continue;
        }
        curves.push_back(curve);
    }
}

// Lays the boundary curves themselves as seams: each is projected onto the body and cut to the run
// between the two bounding points.
void Seam::CreateSeamFromOriginalCurve(int body, const Math::Point3& boundary1, const Math::Point3& boundary2,
                                       const Math::Vector3& normal, std::vector<tag_t>& seams) const {
    for (SC_section* section : {m_definitionEquallySpacedCurve1, m_definitionEquallySpacedCurve2}) {
        if (!section || IsSectionFromSeamOrEdge(section)) continue;
        const tag_t curve = CreateProjectedCurveFromSection(section, body);
        if (!curve) continue;
        Math::Point3 q1, q2;
        // Both cutting planes take the given normal and pass through points found on the first
        // boundary curve; they are not the definition planes themselves. A boundary that misses
        // either of them gives no seam.
        if (!EqualPlaneCrossing(boundary1, normal, curve, m_distanceTolerance, &q1) ||
            !EqualPlaneCrossing(boundary2, normal, curve, m_distanceTolerance, &q2))
            continue;
        TrimCurveWithTwoPoints(curve, q1, q2);
        seams.push_back(curve);
    }
}

// For each structure the boundaries are projected onto the body and the planes limit a run of the
// first one. Stations along that run each give a row of n points across the band, and the i-th
// points of all rows are fitted into seam i. Plane sections and boundary curves are added, then
// everything is projected onto the body and entered as output. A structure that fails gets a
// warning and the next one is still handled.
void Seam::CreateFeatureEquallySpacedMode() {
    if (GetDefinitionPlanesLength() == 0) {
        AddWarningDiagnostic(kEqualNoSeams, "No planes bound the equally spaced seams.");
        return;
    }
    Math::Point3 o0;
    Math::Vector3 n0;
    // The first plane's normal sets the direction of all the sections across the band, even where
    // the other planes are tilted against it. Only the end seams use each plane's own normal.
    Utils::GetPlaneOriginAndNormal(GetDefinitionPlanesElement(0), o0, n0);
    double tolerances[2];
    Tolerances(tolerances);
    const double d = m_distanceTolerance;

    for (int s = 0; s < GetShipStructureLength(); ++s) {
        const tag_t structure = GetShipStructureElement(s);
        if (!structure) continue;
        const int body = EqualSolidBody(structure);
        if (!body) {
            AddWarningDiagnostic(kEqualNoSeams, "The ship structure is not a solid body.");
            continue;
        }
        const tag_t c1 = CreateProjectedCurveFromSection(m_definitionEquallySpacedCurve1, body);
        const tag_t c2 = CreateProjectedCurveFromSection(m_definitionEquallySpacedCurve2, body);
        if (!c1 || !c2) {
            AddWarningDiagnostic(kEqualNoSeams, "A boundary curve does not project onto the ship structure.");
            continue;
        }
        EqualEvaluator e1(c1);

        std::vector<Math::Point3> samples;
        GetSamplePointsOnCurve(c1, samples);
        std::vector<EqualPointInfo> boundary;
        for (int i = 0; i < GetDefinitionPlanesLength(); ++i) {
            Math::Point3 origin, crossing;
            Math::Vector3 normal;
            Utils::GetPlaneOriginAndNormal(GetDefinitionPlanesElement(i), origin, normal);
            // A plane that misses the first boundary curve is passed over; the remaining ones may
            // still limit the band.
            if (!EqualPlaneCrossing(origin, normal, c1, d, &crossing)) continue;
            EqualPointInfo info{crossing, 0.0};
            if (!e1.Closest(crossing, &info.parameter)) continue;
            boundary.push_back(info);
        }
        if (boundary.size() < 2) {
            AddWarningDiagnostic(kEqualNoSeams, "Fewer than two planes cross the first boundary curve.");
            continue;
        }
        // The outermost crossings limit the band whatever order the planes were given in.
        // Crossings in between stay in as ordinary stations.
        EqualPointInfo first = boundary.front(), last = boundary.front();
        for (const EqualPointInfo& b : boundary) {
            if (b.parameter < first.parameter - kEqualSameParameter) first = b;
            if (b.parameter > last.parameter + kEqualSameParameter) last = b;
        }

        // Plane crossings go in before the samples, so that on a tie the crossing is the one kept.
        std::vector<EqualPointInfo> infos(boundary.begin(), boundary.end());
        for (const Math::Point3& p : samples) {
            EqualPointInfo info{p, 0.0};
            if (e1.Closest(p, &info.parameter)) infos.push_back(info);
        }
        std::stable_sort(infos.begin(), infos.end(), EqualBefore);
        std::vector<EqualPointInfo> kept;
        for (const EqualPointInfo& info : infos) {
            if (info.parameter < first.parameter - kEqualSameParameter) continue;
            if (info.parameter > last.parameter + kEqualSameParameter) continue;
            // The gap is taken in curve parameter from the last kept point, not the last seen.
            // With d = 0.01, parameters 0, 0.005 and 0.5 leave 0 and 0.5.
            if (!kept.empty() && std::fabs(info.parameter - kept.back().parameter) <= d) continue;
            kept.push_back(info);
        }
        if (kept.size() < 2) {
            AddWarningDiagnostic(kEqualNoSeams, "The bounding planes leave too short a run of the first boundary curve.");
            continue;
        }
        // Thinning can drop the end crossing: with d = 0.01 a sample at 0.995 pushes out a
        // crossing at 1.0. Writing both ends back makes the run end exactly on the planes.
        kept.front() = first;
        kept.back() = last;
        if (RDEBUG_is_token_on("BASIC_DESIGN_Seam_equal_show_samples"))
            for (const EqualPointInfo& info : kept) EqualShowMarker(info.point, kEqualSampleColour);

        // The cast cuts off the fraction, so 3.7 gives 3 seams. A missing expression gives 0,
        // which leaves the rows empty and leads to the warning below.
        const int n = m_definitionEquallySpacedNumber
                          ? static_cast<int>(EXP_ask_value_of_exp(m_definitionEquallySpacedNumber))
                          : 0;
        std::vector<std::vector<Math::Point3>> rows;
        for (const EqualPointInfo& info : kept) {
            std::vector<Math::Point3> row;
            // Only full rows are kept, since row[i] is read below for every i up to n. A station
            // whose section misses the second curve is left out and the seams are fitted through
            // the others.
            if (CreateEquallySpacedPoints(info.point, c2, n0, n, body, row) && static_cast<int>(row.size()) == n)
                rows.push_back(row);
        }
        std::vector<std::vector<Math::Point3>> columns;
        // Rows run across the band and columns along it: five stations with n = 3 give five rows
        // of three points, turned into three columns of five, one per seam.
        for (int i = 0; i < n && !rows.empty(); ++i) {
            std::vector<Math::Point3> column;
            for (const std::vector<Math::Point3>& row : rows) column.push_back(row[i]);
            columns.push_back(column);
        }
        if (RDEBUG_is_token_on("BASIC_DESIGN_Seam_equal_show_fit_points"))
            for (std::size_t i = 0; i < columns.size(); ++i)
                for (const Math::Point3& p : columns[i])
                    EqualShowMarker(p, kEqualColumnColours[i % (sizeof kEqualColumnColours / sizeof *kEqualColumnColours)]);
        std::vector<tag_t> seams;
        if (!columns.empty()) FitCurves(columns, seams);
        // The boundaries below are still laid; the record says why the band
        // has no seams between them.
        if (seams.empty())
            AddWarningDiagnostic(kEqualNoSeams,
                                 n <= 0        ? "The number of equally spaced seams is not above zero."
                                 : rows.empty() ? "No section across the band reaches the second boundary curve."
                                                : "No equally spaced seam could be fitted through its points.");
        // Plane sections are added only when at least one spaced seam was made; the boundary
        // curves further down do not depend on that.
        if (!seams.empty()) {
            // The end seams: the planes' sections of the band.
            for (int i = 0; i < GetDefinitionPlanesLength(); ++i) {
                Math::Point3 origin;
                Math::Vector3 normal;
                Utils::GetPlaneOriginAndNormal(GetDefinitionPlanesElement(i), origin, normal);
                std::vector<tag_t> pieces;
                Utils::CreateCurvesFromPlaneBody(origin, normal, body, true, tolerances, pieces);
                if (pieces.empty()) continue;
                tag_t joined = pieces.front();
                if (pieces.size() > 1 && (!CreateCombinedCurveWithBridge(pieces, &joined) || !joined)) {
                    for (tag_t piece : pieces) UPDATE_log_object_to_delete(piece);
                    continue;
                }
                // A single piece is itself the joined curve and must survive, because it is
                // trimmed and used as a seam.
                for (tag_t piece : pieces)
                    if (piece != joined) UPDATE_log_object_to_delete(piece);
                Math::Point3 q1, q2;
                // The section may run beyond the band, so it is cut where the plane meets the two
                // projected boundaries. If either crossing is missing, the section is dropped.
                if (EqualPlaneCrossing(origin, normal, c1, d, &q1) && EqualPlaneCrossing(origin, normal, c2, d, &q2)) {
                    TrimCurveWithTwoPoints(joined, q1, q2);
                    seams.push_back(joined);
                    continue;
                }
                UPDATE_log_object_to_delete(joined);
            }
        }
        CreateSeamFromOriginalCurve(body, first.point, last.point, n0, seams);

        // A fitted curve meets the body at its fit points but may leave it in between, so all the
        // seams are projected onto the body once more. Only the projected curves become output;
        // the ones they came from are logged for deletion.
        std::vector<tag_t> projected;
        Utils::ProjectCurvesToBodyFaceNormal(seams, body, tolerances, projected);
        for (tag_t seam : seams) UPDATE_log_object_to_delete(seam);
        // The index starts again at 0 for each structure and follows the order of the projected
        // list.
        for (std::size_t i = 0; i < projected.size(); ++i)
            AddCurve(projected[i], structure, static_cast<int>(i), false);
    }
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
