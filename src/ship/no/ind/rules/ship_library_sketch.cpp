// Sketch extents and section curve order.
#include "ship/no/ind/rules/ship_library_sketch.h"

#include <algorithm>
#include <cmath>

#include "ship/no/ind/core/ship_utils_geometry.h"
#include "vemo/modeling.h"
#include "vemo/sketch.h"

namespace {
double Distance(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
void Ends(tag_t curve, double start[3], double end[3]) {
    double mid[3];
    SHIP_UTILS_ask_curve_end_and_mid_points(curve, start, end, mid);
}
}  // namespace

int SHIP_LIBRARY_get_sketch_dimensions(tag_t sketch, double* minX, double* maxX, double* minY, double* maxY) {
    *minX = *maxX = *minY = *maxY = 0.0;
    const double tol = MODL_ask_distance_tolerance();
    for (tag_t member : SKETCH_ask_geometry(sketch)) {
        if (SKETCH_is_reference(member)) continue;
        double ends[2][3];
        SKETCH_ask_curve_ends(member, ends[0], ends[1]);
        for (const double* p : ends) {
            if (p[0] < *minX - tol) *minX = p[0];
            if (p[0] > *maxX + tol) *maxX = p[0];
            if (p[1] < *minY - tol) *minY = p[1];
            if (p[1] > *maxY + tol) *maxY = p[1];
        }
    }
    return 0;
}

void SHIP_LIBRARY_sortSectionCurves(std::vector<tag_t>& curves, tag_t startCurve, tag_t secondCurve) {
    if (curves.empty()) return;
    const double tol = MODL_ask_distance_tolerance();
    std::vector<tag_t> rest = curves, chain;
    auto take = [&](tag_t c) { rest.erase(std::find(rest.begin(), rest.end(), c)); };
    tag_t first = std::find(rest.begin(), rest.end(), startCurve) != rest.end() ? startCurve : rest.front();
    take(first);
    chain.push_back(first);
    double head[3], tail[3];
    Ends(first, head, tail);
    // Grow the chain at its tail, then at its head, while a curve meets it.
    for (bool atTail : {true, false}) {
        for (bool grew = true; grew;) {
            grew = false;
            for (tag_t c : rest) {
                double s[3], e[3];
                Ends(c, s, e);
                double* free = atTail ? tail : head;
                const double* other = nullptr;
                if (Distance(s, free) <= tol) other = e;
                else if (Distance(e, free) <= tol) other = s;
                if (!other) continue;
                for (int i = 0; i < 3; ++i) free[i] = other[i];
                if (atTail) chain.push_back(c);
                else chain.insert(chain.begin(), c);
                take(c);
                grew = true;
                break;
            }
        }
    }
    // A chain that had to grow at its head is turned to begin with the start.
    auto at = std::find(chain.begin(), chain.end(), first);
    std::rotate(chain.begin(), at, chain.end());
    if (chain.size() > 1 && chain[1] != secondCurve) std::reverse(chain.begin() + 1, chain.end());
    chain.insert(chain.end(), rest.begin(), rest.end());
    curves = chain;
}
