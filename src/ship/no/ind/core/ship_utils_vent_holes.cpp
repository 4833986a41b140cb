// Vent-hole points and frames.
#include "ship/no/ind/core/ship_utils_vent_holes.h"

#include <cmath>

#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/sm.h"

namespace K = Vemo::Ship::Kernel;

namespace {
const char* const kSource = "src/ship/no/ind/ship_utils_vent_holes";
enum { kInvalidPlacement = 3685060, kZeroSpacing = 3685403 };

// The parameter of the curve at an arc length from its start (bisection on
// the kernel's length; the curve's own parameter when it runs by length).
double ParameterAtLength(tag_t curve, const QG_INTERVAL_t& interval, double total, double s) {
    if (s <= 0.0) return interval.value[0];
    if (s >= total) return interval.value[1];
    double lo = interval.value[0], hi = interval.value[1];
    for (int i = 0; i < 60 && hi - lo > 1e-12 * (1.0 + std::fabs(hi)); ++i) {
        double mid = 0.5 * (lo + hi), len = 0.0;
        QG_INTERVAL_t part = {{interval.value[0], mid}};
        QG_CURVE_find_length(curve, part, &len);
        (len < s ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}
}  // namespace

namespace Vemo {
namespace Ship {
namespace VentHoles {

std::vector<double> HoleLengths(double L, double f, double g, const Spacing& s) {
    int n = s.requested;
    if (n < 0)
        ERROR_raisef(kSource, __LINE__, kInvalidPlacement, "The requested number of vent holes (%d) is negative.", n);
    std::vector<double> lengths;
    if (n == 0) return lengths;
    double first = 0.0, step = 0.0;
    int count = n;
    if (!s.distributed) {
        // The step divides the free length: a step that is not positive
        // would give no end to the row.
        if (!(s.spacing > 0.0)) ERROR_raise(kSource, __LINE__, kZeroSpacing, nullptr);
        first = f + s.startOffset;
        step = s.spacing;
    } else if (s.centred) {
        step = (L - g - f) / n;
        first = f + step / 2;
    } else {
        first = f + s.startOffset;
        double last = L - (g + s.endOffset);
        step = n == 1 ? 0.0 : (last - first) / (n - 1);
    }
    // Never past the end limit, never before the path's start.
    const double end = L - g, slack = 1e-9 * (1.0 + std::fabs(L));
    for (int j = 0; j < count; ++j) {
        double at = first + j * step;
        if (at > end + slack || at < -slack) continue;
        lengths.push_back(at);
    }
    return lengths;
}

void PointsAndFrames(tag_t curve, tag_t sheet, const std::vector<double>& lengths, double angle,
                     std::vector<double>* points, std::vector<double>* firstAxes, std::vector<double>* secondAxes) {
    QG_INTERVAL_t interval;
    QG_CURVE_ask_interval(curve, &interval);
    double total = 0.0;
    QG_CURVE_find_length(curve, interval, &total);
    double toPart = Units::KernelToPart();
    for (double s : lengths) {
        double t = ParameterAtLength(curve, interval, total, s);
        double p[3], tangent[3];
        QG_CURVE_eval_with_tangent(curve, t, 0, p, tangent);
        double m[3] = {0, 0, 1};
        MODL_ask_sheet_normal(sheet, p, m);
        double x[3] = {-tangent[0], -tangent[1], -tangent[2]}, y[3];
        K::Cross(tangent, m, y);
        SHIP_STEEL_rotate_vectors_by_angle(angle, x, y, m);
        for (int i = 0; i < 3; ++i) {
            points->push_back(p[i] * toPart);
            firstAxes->push_back(x[i]);
            secondAxes->push_back(y[i]);
        }
    }
}

}  // namespace VentHoles
}  // namespace Ship
}  // namespace Vemo

tag_t STEEL_VENT_HOLES_find_face_closest_to_point(const double point[3], int count, const tag_t* faces) {
    if (count <= 0 || !faces) return NULL_TAG;
    if (count == 1) return faces[0];
    double position[3];
    Vemo::Ship::Units::ToKernel(point, position);
    tag_t best = NULL_TAG;
    double bestDistance = 0.0;
    for (int i = 0; i < count; ++i) {
        tag_t face = K::Of(faces[i]);
        if (!K::Alive(face)) continue;
        tag_t surf = NULL_TAG;
        QG_FACE_ask_surf(face, &surf);
        int result = 0;
        QG_range_1_t range{};
        QG_GEOM_range_vector(surf, position, nullptr, &result, &range);
        if (result != QG_range_result_found) continue;
        if (!best || range.distance < bestDistance) {
            best = faces[i];
            bestDistance = range.distance;
        }
    }
    return best;
}

tag_t SHIP_UTILS_make_wire_body_from_edges(int count, const tag_t* edges) {
    double tolerance = MODL_ask_distance_tolerance() * Vemo::Ship::Units::PartToKernel();
    std::vector<tag_t> kept;
    for (int i = 0; i < count; ++i) {
        QG_INTERVAL_t iv;
        tag_t curve = NULL_TAG;
        QG_EDGE_ask_curve(edges[i], &curve);
        if (!curve) continue;
        QG_EDGE_find_interval(edges[i], &iv);
        double length = 0.0;
        QG_CURVE_find_length(curve, iv, &length);
        if (length > tolerance) kept.push_back(edges[i]);
    }
    tag_t body = NULL_TAG;
    QG_make_wire_body_o_t options{};
    options.o_t_version = 1;
    options.tolerance = 1e-5;
    try {
        QG_EDGE_make_wire_body(static_cast<int>(kept.size()), kept.data(), &options, &body, nullptr, nullptr, nullptr);
        return body;
    } catch (Vemo::Error::Exception& e) {
        if (e.askCode() != QG_ERROR_wire_from_edges) throw;
        e.Acknowledge();
    }
    // The edges as curves: every edge, each over its interval.
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    for (int i = 0; i < count; ++i) {
        tag_t curve = NULL_TAG;
        QG_EDGE_ask_curve(edges[i], &curve);
        if (!curve) continue;
        QG_INTERVAL_t iv;
        QG_EDGE_find_interval(edges[i], &iv);
        curves.push_back(curve);
        intervals.push_back(iv);
    }
    options.tolerance = 1e-6;
    QG_CURVE_make_wire_body(static_cast<int>(curves.size()), curves.data(), intervals.data(), &options, &body, nullptr,
                            nullptr, nullptr);
    return body;
}
