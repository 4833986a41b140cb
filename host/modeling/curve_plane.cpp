// The coplanarity test of curves: samples along each curve, a plane through
// the three samples that span the most, and every sample measured against it.
#include "vemo/curve_plane.h"

#include <cmath>
#include <vector>

#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/sc.h"

namespace {

// Samples per curve: enough to find a curve that leaves the plane between
// its ends (an arc, a spline) without making long chains slow.
const int kSamples = 17;

struct P {
    double x, y, z;
};
P sub(const P& a, const P& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P cross(const P& a, const P& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(const P& a, const P& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(const P& a) { return std::sqrt(dot(a, a)); }

}  // namespace

int CURVE_ask_plane_of_curves(int n, const tag_t* curves, double distanceTolerance, double angleTolerance,
                              double point[3], double normal[3]) {
    if (n <= 0 || !curves || !point || !normal) return ERROR_INVALID_ARGUMENT;
    std::vector<P> samples;
    for (int i = 0; i < n; ++i) {
        EVC_p_t evaluator = nullptr;
        if (EVC_initialize(curves[i], &evaluator) != 0 || !evaluator) return MODL_ERR_NO_EVALUATOR;
        double limits[2];
        EVC_ask_curve_limits(evaluator, limits);
        for (int k = 0; k < kSamples; ++k) {
            double at[3];
            EVC_evaluate(evaluator, 0, limits[0] + (limits[1] - limits[0]) * k / (kSamples - 1), at, nullptr);
            samples.push_back({at[0], at[1], at[2]});
        }
        EVC_free(evaluator);
    }
    const P origin = samples.front();
    point[0] = origin.x, point[1] = origin.y, point[2] = origin.z;
    normal[0] = normal[1] = normal[2] = 0;
    // The sample farthest from the first, then the one that spans the most
    // with those two.
    P far = origin;
    for (const P& s : samples)
        if (norm(sub(s, origin)) > norm(sub(far, origin))) far = s;
    const P along = sub(far, origin);
    P best{0, 0, 0};
    double bestArea = 0;
    for (const P& s : samples) {
        const P c = cross(along, sub(s, origin));
        if (norm(c) > bestArea) bestArea = norm(c), best = c;
    }
    const double sine = std::sin(angleTolerance * M_PI / 180.0);
    // Every sample within the angle of the line through the first two (or
    // all at one place): one line, no plane.
    bool inLine = norm(along) <= distanceTolerance;
    if (!inLine) {
        inLine = true;
        for (const P& s : samples) {
            const double d = norm(sub(s, origin));
            if (d > distanceTolerance && norm(cross(along, sub(s, origin))) > sine * norm(along) * d) inLine = false;
        }
    }
    if (inLine || bestArea == 0) return 0;
    const double length = norm(best);
    normal[0] = best.x / length, normal[1] = best.y / length, normal[2] = best.z / length;
    const P unit{normal[0], normal[1], normal[2]};
    for (const P& s : samples)
        if (std::fabs(dot(unit, sub(s, origin))) > distanceTolerance) return CURVE_ERR_NOT_PLANAR;
    return 0;
}

int SC_section_ask_plane(tag_t section, double point[3], double normal[3]) {
    std::vector<tag_t> members;
    const int elements = SC_section_ask_element_count(section);
    for (int e = 0; e < elements; ++e)
        for (tag_t m : SC_section_ask_members(section, e)) members.push_back(m);
    if (members.empty()) return ERROR_INVALID_ARGUMENT;
    return CURVE_ask_plane_of_curves(static_cast<int>(members.size()), members.data(), MODL_ask_distance_tolerance(),
                                     MODL_ask_angle_tolerance(), point, normal);
}

bool ES_ask_plane_data(tag_t plane, PLN3_s* data) {
    if (!data) return false;
    double origin[3], normal[3];
    tag_t datum = NULL_TAG;
    const bool found = DPLANE_ask(plane, origin, normal) || PLANE_ask(plane, origin, normal) ||
                       (DATUM_is_a_datum_fref(plane, &datum) && DPLANE_ask(datum, origin, normal));
    if (!found) return false;
    for (int i = 0; i < 3; ++i) {
        data->point[i] = origin[i];
        data->normal[i] = normal[i];
    }
    return true;
}
