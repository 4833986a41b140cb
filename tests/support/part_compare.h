// What a saved part holds, read back from its file as a user would check it,
// and the comparison of two such parts: a part replayed, converted or built
// another way against the part built the usual way. Features in history
// order with their state, the body each builds (kind, volume, area or
// length, centre, validity) and every datum plane with its name and place.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_check.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"

namespace keelform_test {

struct SavedPart {
    struct Body {
        std::string feature;  // the feature that builds it
        int kind = 0;         // QG_BODY_type_*
        int measured = 0;     // the kernel's code for the measure, 0 when measured
        double amount = 0;    // volume, area or length in part units
        double centre[3] = {0, 0, 0};
        bool valid = false;
    };
    struct Plane {
        std::string name;
        double origin[3] = {0, 0, 0};
        double normal[3] = {0, 0, 0};
    };
    std::string units;
    std::vector<std::string> features;  // "name: state", in history order
    std::vector<Body> bodies;
    std::vector<Plane> planes;  // by name, then by place
};

namespace part_compare_detail {

inline std::string stateOf(const Vemo::FEATURE_RECORD* record) {
    using namespace Vemo;
    const int state = record->GetState();
    if (FREC_is_suppressed(record)) return "suppressed";
    if (state & FREC_STATE_FAILED) return "failed";
    if (state & FREC_STATE_OUT_OF_DATE) return "out of date";
    if (state & FREC_STATE_BUILT) return "built";
    return "not built";
}

// Within a millionth of the larger of the two, or of 1 (a coordinate of 0).
inline bool close(double a, double b) {
    return std::fabs(a - b) <= 1e-6 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

inline bool close3(const double* a, const double* b) {
    return close(a[0], b[0]) && close(a[1], b[1]) && close(a[2], b[2]);
}

inline std::string text3(const double* d) { return Vemo::FormatC("(%.9g, %.9g, %.9g)", d[0], d[1], d[2]); }

}  // namespace part_compare_detail

// Opens the part file, reads what it holds and closes every part of the
// session again, so that parts of the same name can be read one after the
// other. A file that cannot be opened fails the calling test (and gives an
// empty part).
inline SavedPart ReadSavedPart(const std::string& path) {
    using namespace Vemo;
    using namespace part_compare_detail;
    SavedPart seen;
    PART_close_all();
    PART_part* part = nullptr;
    try {
        part = PART_open(path);
    } catch (const Error::Exception& e) {
        ADD_FAILURE() << path << " cannot be opened: error " << e.askCode() << ": " << e.askText();
        return seen;
    }
    const double scale = PART_ask_kernel_scale(part);
    seen.units = PART_ask_units(part) == PART_UNITS_METRIC ? "millimetres" : "inches";
    for (FEATURE_RECORD* record : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        const std::string name = FREC_ask_name(record).str();
        seen.features.push_back(name + ": " + stateOf(record));
        const tag_t body = FREC_ask_kernel_body(record);
        if (!body) continue;
        SavedPart::Body b;
        b.feature = name;
        QG_BODY_ask_type(body, &b.kind);
        logical valid = 0;
        QG_BODY_check(body, &valid);
        b.valid = valid;
        double mass = 0;
        b.measured = QG_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &b.amount, &mass, b.centre, nullptr, nullptr);
        const int dimension = b.kind == QG_BODY_type_solid ? 3 : b.kind == QG_BODY_type_sheet ? 2 : 1;
        b.amount /= std::pow(scale, dimension);
        for (double& c : b.centre) c /= scale;
        seen.bodies.push_back(b);
    }
    for (tag_t plane : OBJ_ask_objects_of_type(part, OBJ_TYPE_DATUM_PLANE)) {
        SavedPart::Plane p;
        p.name = OBJ_ask_name(plane).str();
        DPLANE_ask(plane, p.origin, p.normal);
        seen.planes.push_back(p);
    }
    std::sort(seen.planes.begin(), seen.planes.end(), [](const SavedPart::Plane& a, const SavedPart::Plane& b) {
        return std::tie(a.name, a.origin[0], a.origin[1], a.origin[2]) <
               std::tie(b.name, b.origin[0], b.origin[1], b.origin[2]);
    });
    PART_close_all();
    return seen;
}

// Whether the two parts hold the same: the same features in the same order
// and states, the same bodies (volumes, areas and lengths within a millionth,
// centres too) and the same datum planes in the same places. The failure
// lists every difference.
inline ::testing::AssertionResult SameParts(const SavedPart& expected, const SavedPart& actual) {
    using namespace part_compare_detail;
    std::vector<std::string> differences;
    if (expected.units != actual.units) differences.push_back("units " + expected.units + " against " + actual.units);
    if (expected.features != actual.features) {
        std::string e, a;
        for (const std::string& f : expected.features) e += "\n    " + f;
        for (const std::string& f : actual.features) a += "\n    " + f;
        differences.push_back("features:" + e + "\n  against:" + a);
    }
    if (expected.bodies.size() != actual.bodies.size())
        differences.push_back(Vemo::FormatC("%zu bodies against %zu", expected.bodies.size(), actual.bodies.size()));
    for (std::size_t i = 0; i < std::min(expected.bodies.size(), actual.bodies.size()); ++i) {
        const SavedPart::Body &e = expected.bodies[i], &a = actual.bodies[i];
        if (e.feature != a.feature || e.kind != a.kind || e.measured != a.measured || !close(e.amount, a.amount) ||
            !close3(e.centre, a.centre) || e.valid != a.valid)
            differences.push_back(Vemo::FormatC(
                "body %zu: %s kind %d measure %.9g (code %d) centre %s %s against %s kind %d measure %.9g (code %d) "
                "centre %s %s",
                i + 1, e.feature.c_str(), e.kind, e.amount, e.measured, text3(e.centre).c_str(),
                e.valid ? "valid" : "NOT VALID", a.feature.c_str(), a.kind, a.amount, a.measured,
                text3(a.centre).c_str(), a.valid ? "valid" : "NOT VALID"));
    }
    if (expected.planes.size() != actual.planes.size())
        differences.push_back(
            Vemo::FormatC("%zu datum planes against %zu", expected.planes.size(), actual.planes.size()));
    for (std::size_t i = 0; i < std::min(expected.planes.size(), actual.planes.size()); ++i) {
        const SavedPart::Plane &e = expected.planes[i], &a = actual.planes[i];
        if (e.name != a.name || !close3(e.origin, a.origin) || !close3(e.normal, a.normal))
            differences.push_back("datum plane \"" + e.name + "\" at " + text3(e.origin) + " facing " +
                                  text3(e.normal) + " against \"" + a.name + "\" at " + text3(a.origin) + " facing " +
                                  text3(a.normal));
    }
    if (differences.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    for (const std::string& d : differences) failure << "\n  " << d;
    return failure;
}

}  // namespace keelform_test
