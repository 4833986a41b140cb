// Sketch extents and section curve order.
#include "ship/no/ind/rules/ship_library_sketch.h"

#include <algorithm>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/cformat.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"
#include "vemo/update.h"
#include "vemo/sketch.h"

namespace K = Vemo::Ship::Kernel;

namespace {
const int kUnhandledSketchCurve = 3685058;

void Ends(tag_t curve, double start[3], double end[3]) {
    double mid[3];
    SHIP_UTILS_ask_curve_end_and_mid_points(curve, start, end, mid);
}
}  // namespace

int SHIP_LIBRARY_get_sketch_dimensions(tag_t sketch, double* minX, double* maxX, double* minY, double* maxY) {
    *minX = *maxX = *minY = *maxY = 0.0;
    const double tol = MODL_ask_distance_tolerance();
    bool first = true;
    auto extend = [&](double x, double y) {
        if (first) {
            *minX = *maxX = x;
            *minY = *maxY = y;
            first = false;
            return;
        }
        if (x < *minX - tol) *minX = x;
        if (x > *maxX + tol) *maxX = x;
        if (y < *minY - tol) *minY = y;
        if (y > *maxY + tol) *maxY = y;
    };
    std::vector<tag_t> members = SKETCH_ask_geometry(sketch);
    std::size_t unhandled = 0;
    for (tag_t member : members) {
        if (SKETCH_is_reference(member)) continue;
        switch (SKETCH_ask_curve_kind(member)) {
            case SKETCH_CURVE_LINE: {
                double s[3], e[3];
                SKETCH_ask_line(member, s, e);
                extend(s[0], s[1]);
                extend(e[0], e[1]);
                break;
            }
            case SKETCH_CURVE_ARC: {
                // The box of the whole circle, whatever part of it the arc spans.
                double c[3], r = 0, a0 = 0, a1 = 0;
                SKETCH_ask_arc(member, c, &r, &a0, &a1);
                extend(c[0] - r, c[1] - r);
                extend(c[0] + r, c[1] + r);
                break;
            }
            default:
                ++unhandled;
        }
    }
    return unhandled == members.size() ? kUnhandledSketchCurve : 0;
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
                if (K::Distance(s, free) <= tol) other = e;
                else if (K::Distance(e, free) <= tol) other = s;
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

namespace {

// The "SA_LEGACY_CURVE_INDEX" of a curve, -1 without one.
int LegacyIndex(tag_t curve) {
    Vemo::UString value;
    if (!Vemo::Ship::SHIP_UTILS_GetAttributeValue(curve, "SA_LEGACY_CURVE_INDEX", &value)) return -1;
    return static_cast<int>(Vemo::StrtodC(value.str().c_str(), nullptr));
}

}  // namespace

bool SHIP_LIBRARY_section_is_identical(tag_t section, const std::vector<tag_t>& curves) {
    std::vector<tag_t> outputs = SC_section_ask_all_members(section);
    if (outputs.size() != curves.size()) return false;
    std::size_t matched = 0;
    for (tag_t output : outputs)
        for (tag_t c : curves)
            if (SHIP_UTILS_curves_are_identical(output, c)) {
                ++matched;
                break;
            }
    return matched == curves.size();
}

void SHIP_LIBRARY_edit_dumb_section(tag_t section, const std::vector<tag_t>& curves, tag_t keyCurve,
                                    const double helpPoint[3]) {
    if (SHIP_LIBRARY_section_is_identical(section, curves)) {
        for (tag_t c : curves) UPDATE_log_object_to_delete(c);
        return;
    }
    if (SC_section_ask_element_count(section) != 1) return;
    std::vector<tag_t> existing = SC_section_ask_members(section, 0);
    if (existing.empty()) return;
    for (tag_t e : existing)
        if (!CURVE_is_curve(e)) return;  // only curves can take new geometry in place
    const std::size_t shared = std::min(curves.size(), existing.size());
    std::vector<tag_t> result;
    for (std::size_t i = 0; i < shared; ++i) {
        for (std::size_t j = i; j < shared; ++j)
            if (LegacyIndex(existing[j]) == static_cast<int>(i)) {
                std::swap(existing[i], existing[j]);
                break;
            }
        CURVE_edit_geometry(existing[i], curves[i]);
        result.push_back(existing[i]);
        if (keyCurve == curves[i]) keyCurve = existing[i];
        UPDATE_log_object_to_delete(curves[i]);
    }
    for (std::size_t i = shared; i < curves.size(); ++i) result.push_back(curves[i]);
    for (std::size_t i = shared; i < existing.size(); ++i) UPDATE_log_object_to_delete(existing[i]);
    SC_section_replace_members(section, 0, result);
    if (keyCurve) SC_section_set_start(section, keyCurve, helpPoint);
}
