// The symbol stamp of marking curves, the hook indicator's strokes, and the
// path point of bodies that are no stiffeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/marking/MarkingLineUtils.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
namespace ML = Vemo::Ship::MarkingLineUtils;

namespace {

class MarkingServices : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        static int parts = 0;
        PlateFx::NewPart("marking_services_" + std::to_string(++parts));
    }
    void TearDown() override { PART_close_all(); }
    static std::set<tag_t> Session() {
        std::set<tag_t> all;
        ML::CollectSessionEntities(ML::COLLECT_SESSION_BODIES | ML::COLLECT_SESSION_GEOMETRY, all);
        return all;
    }
};

TEST_F(MarkingServices, SymbolCurvesGetTheSymbolTypeAndLook) {
    const double a[3] = {0, 0, 0}, b[3] = {100, 0, 0};
    const tag_t stamped = CURVE_create_line(a, b), plain = CURVE_create_line(a, b);
    Ship::SHIP_UTILS_SetAttributeValue(stamped, "MK_TYPE", UString("MARKING_LINE"));
    const tag_t curves[] = {stamped, plain};
    ML::SetMarkingLineSymbolAttributes(2, curves);
    for (tag_t c : curves) {
        EXPECT_EQ(PlateFx::HostString(c, "MK_TYPE"), "MARKING_LINE_SYMBOL");
        EXPECT_EQ(DISPLAY_ask_color(c), 78);
        EXPECT_EQ(DISPLAY_ask_line_width(c), 1);
        EXPECT_EQ(DISPLAY_ask_line_font(c), 1);
    }
    // A tag that is no curve stops the stamp with the host's error.
    const tag_t bad[] = {plain, static_cast<tag_t>(0x7ffffff0)};
    EXPECT_NE(PlateFx::CodeOf([&] { ML::SetMarkingLineSymbolAttributes(2, bad); }), 0);
}

// The symbols' look is read at the first stamp and kept until a part is
// closed: a later session's defaults then hold.
TEST_F(MarkingServices, TheSymbolLookIsReadAgainOnceAPartIsClosed) {
    const char* key = "PMAN_Ship_Manufacturing_Marking_Line_Symbols_Color";
    char* was = PMAN_ask_string(key);
    const std::string before = was;
    SM_free(was);
    const double a[3] = {0, 0, 0}, b[3] = {100, 0, 0};
    auto stamped = [&] {
        tag_t curve = CURVE_create_line(a, b);
        ML::SetMarkingLineSymbolAttributes(1, &curve);
        return DISPLAY_ask_color(curve);
    };
    EXPECT_EQ(stamped(), std::stoi(before));
    PMAN_set_builtin(key, "12");
    EXPECT_EQ(stamped(), std::stoi(before)) << "kept while the part is open";
    PART_close_all();
    PlateFx::NewPart("marking_services_look");
    EXPECT_EQ(stamped(), 12);
    PMAN_set_builtin(key, before.c_str());
}

// The hook of a line along y on the plate's underside: down the normals 10
// at both ends and 40 along the line from the start; every stroke and body
// copy made for it is gone afterwards.
TEST_F(MarkingServices, TheHookIndicatorLeavesOnlyItsCurves) {
    const tag_t plate = SOLID_ask_kernel_body(MarkFx::MarkedPlate());
    const double points[3][3] = {{1.0, 0.1, 0}, {1.0, 0.5, 0}, {1.0, 0.14, 0}};  // kernel units
    const double normals[2][3] = {{1, 0, 0}, {1, 0, 0}};
    const std::set<tag_t> before = Session();
    std::vector<tag_t> out;
    ML::CreateIndicatorCurves(out, plate, 0.01, points, normals);
    ASSERT_EQ(out.size(), 3u);
    // What stays is the geometry of the curves handed out.
    std::set<tag_t> after = Session();
    for (tag_t c : out) after.erase(CURVE_ask_kernel_curve(c));
    EXPECT_EQ(after, before);
    std::vector<std::pair<std::vector<double>, std::vector<double>>> ends;
    for (tag_t c : out) {
        EVC_p_t e = nullptr;
        ASSERT_EQ(EVC_initialize(c, &e), 0);
        double limits[2], p[3], q[3];
        EVC_ask_curve_limits(e, limits);
        EVC_evaluate(e, 0, limits[0], p, nullptr);
        EVC_evaluate(e, 0, limits[1], q, nullptr);
        EVC_free(e);
        std::vector<double> s(p, p + 3), t(q, q + 3);
        if (t < s) std::swap(s, t);
        ends.emplace_back(s, t);
    }
    std::sort(ends.begin(), ends.end());
    const std::vector<std::pair<std::vector<double>, std::vector<double>>> want = {
        {{1000, 100, 0}, {1010, 100, 0}}, {{1000, 500, 0}, {1010, 500, 0}}, {{1010, 100, 0}, {1010, 140, 0}}};
    for (size_t i = 0; i < want.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(ends[i].first[k], want[i].first[k], 1e-6) << i;
            EXPECT_NEAR(ends[i].second[k], want[i].second[k], 1e-6) << i;
        }
}

// Features made after a marking feature move in front of it; older ones,
// and objects no feature made, stay where they are.
TEST_F(MarkingServices, NewerFeaturesMoveInFrontOfTheRecord) {
    CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    const tag_t older = MarkFx::Bar(MarkFx::Pose::Standing, 100);
    auto* parms = Ship::MarkingLineDesignFactory::Create();
    FEATURE_RECORD* marking = nullptr;
    ASSERT_EQ(CM_create_frec_using_parms(cm, parms, &marking), 0);
    ASSERT_EQ(CM_include_frec(marking, false), 0);
    const tag_t newer = MarkFx::Bar(MarkFx::Pose::Standing, 500);
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    const tag_t loose = CURVE_create_line(a, b);
    FEATURE_RECORD* olderRecord = PlateFx::RecordOfBody(older);
    FEATURE_RECORD* newerRecord = PlateFx::RecordOfBody(newer);
    ML::ReorderNewerFeatures({}, marking);
    ML::ReorderNewerFeatures({newer}, nullptr);
    std::vector<FEATURE_RECORD*> order = FREC_ask_all_frecs_of_part(cm);
    auto at = [&](FEATURE_RECORD* r) { return std::find(order.begin(), order.end(), r) - order.begin(); };
    EXPECT_LT(at(marking), at(newerRecord));
    ML::ReorderNewerFeatures({older, newer, loose}, marking);
    order = FREC_ask_all_frecs_of_part(cm);
    EXPECT_LT(at(olderRecord), at(newerRecord));
    EXPECT_EQ(at(newerRecord) + 1, at(marking));
}

TEST_F(MarkingServices, NoPathPointOfBodiesThatAreNoStiffeners) {
    double p[3] = {1, 1, 1};
    ML::GetStiffenerPathPoint(MarkFx::Bar(MarkFx::Pose::Standing), p);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    p[0] = 1;
    ML::GetStiffenerPathPoint(NULL_TAG, p);
    EXPECT_EQ(p[0], 0);
}

}  // namespace
