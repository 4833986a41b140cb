// Deleting a committed shell template or reference line, as a user does
// after the example journal made both: the saved part reopens without the
// feature, its boards and its curves, and with everything else as it was
// (the grid, the plate, the surface, the other feature and what it made).
// The shell template's boards are bodies its record keeps besides its own
// body: they go with the record.
#include <gtest/gtest.h>

#include "curve_points.h"
#include "example_part.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_ReferenceLine_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShellTemplate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/env.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace mfg_feature_delete_test {

// What a user sees of a body or a curve, to a micrometre: its box and its
// volume (a sheet's area), or the points along it.
std::string mfgDelBodyKey(tag_t body) {
    const tag_t k = SOLID_ask_kernel_body(body);
    QG_BOX_t box{};
    QG_TOPOL_find_box(k, &box);
    double amount = 0;
    QG_TOPOL_eval_mass_props(1, &k, 0.99, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
    char text[256];
    std::snprintf(text, sizeof text, "body %.3f %.3f %.3f %.3f %.3f %.3f %.6g", box.coord[0] * 1e3, box.coord[1] * 1e3,
                  box.coord[2] * 1e3, box.coord[3] * 1e3, box.coord[4] * 1e3, box.coord[5] * 1e3, amount);
    return text;
}

std::string mfgDelCurveKey(tag_t curve) {
    std::string key = "curve";
    for (const auto& p : keelform_test::PointsAlongCurve(curve, 5)) {
        char text[96];
        std::snprintf(text, sizeof text, " (%.3f %.3f %.3f)", p[0], p[1], p[2]);
        key += text;
    }
    return key;
}

// The part's features (name and state), bodies and curves.
std::multiset<std::string> mfgDelSeen(PART_part* part) {
    std::multiset<std::string> seen;
    for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        seen.insert("feature " + std::string(FREC_ask_name(f).utf8_str()) + " " + std::to_string(FREC_ask_state(f)));
    for (tag_t t : OBJ_ask_objects_of_type(part, OBJ_TYPE_SOLID_BODY)) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(t, &type, &subtype);
        if (subtype == OBJ_SUBTYPE_BODY) seen.insert(mfgDelBodyKey(t));
    }
    for (int type : {OBJ_TYPE_LINE, OBJ_TYPE_CIRCLE, OBJ_TYPE_CONIC, OBJ_TYPE_SPLINE})
        for (tag_t t : OBJ_ask_objects_of_type(part, type)) seen.insert(mfgDelCurveKey(t));
    return seen;
}

// The feature's own: its name and state, its boards and its curves.
std::multiset<std::string> mfgDelMadeBy(FEATURE_RECORD* f) {
    std::multiset<std::string> made;
    made.insert("feature " + std::string(FREC_ask_name(f).utf8_str()) + " " + std::to_string(FREC_ask_state(f)));
    for (tag_t body : FREC_ask_tool_bodies(f)) made.insert(mfgDelBodyKey(body));
    std::vector<tag_t> curves;
    if (auto* t = dynamic_cast<Ship::ShellTemplate*>(f->GetParms())) t->GetOutputCurves(curves);
    if (auto* l = dynamic_cast<Ship::ReferenceLine*>(f->GetParms())) l->GetOutputCurves(curves);
    for (tag_t c : curves) made.insert(mfgDelCurveKey(c));
    return made;
}

TEST(MfgFeatureDelete, DeletedFeatureTakesItsBoardsAndCurvesAndNothingElse) {
    struct Case {
        const char* name;
        std::function<bool(FEATURE_RECORD*)> is;
        std::size_t bodies, curves;  // what the feature made
    };
    const Case cases[] = {
        {"shell template", [](FEATURE_RECORD* f) { return dynamic_cast<Ship::ShellTemplate*>(f->GetParms()); }, 4, 4},
        {"reference line", [](FEATURE_RECORD* f) { return dynamic_cast<Ship::ReferenceLine*>(f->GetParms()); }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PMAN_set_builtin("PMAN_Ship_Shell_Template_Centerline_Plane", "0");
        PART_part* part = keelform_test::ReopenedShellTemplatesExample("mfg_feature_delete.prt");
        ASSERT_NE(nullptr, part);
        const std::string path = PART_ask_filename_of_part(part);
        std::vector<FEATURE_RECORD*> doomed;
        for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
            if (c.is(f)) doomed.push_back(f);
        ASSERT_EQ(1u, doomed.size());
        const std::multiset<std::string> before = mfgDelSeen(part), made = mfgDelMadeBy(doomed[0]);
        ASSERT_EQ(c.bodies, FREC_ask_tool_bodies(doomed[0]).size());
        ASSERT_EQ(1 + c.bodies + c.curves, made.size());
        ASSERT_TRUE(std::includes(before.begin(), before.end(), made.begin(), made.end()));
        std::multiset<std::string> expected;
        std::set_difference(before.begin(), before.end(), made.begin(), made.end(),
                            std::inserter(expected, expected.end()));

        FREC_delete_features(doomed);
        ASSERT_EQ(0, UPDATE_do_update());
        PART_save(part);
        PART_close_all();
        part = PART_open(path);
        ASSERT_NE(nullptr, part);
        for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
            EXPECT_FALSE(c.is(f)) << FREC_ask_name(f).utf8_str();
        const std::multiset<std::string> after = mfgDelSeen(part);
        std::vector<std::string> lost, gained;
        std::set_difference(expected.begin(), expected.end(), after.begin(), after.end(), std::back_inserter(lost));
        std::set_difference(after.begin(), after.end(), expected.begin(), expected.end(), std::back_inserter(gained));
        EXPECT_TRUE(lost.empty()) << "changed or gone: " << lost.front();
        EXPECT_TRUE(gained.empty()) << "left or new: " << gained.front() << " of " << gained.size();
        PART_close_all();
    }
}

}  // namespace mfg_feature_delete_test
