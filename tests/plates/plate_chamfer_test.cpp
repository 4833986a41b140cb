// The plate chamfer feature on plates built by fixture features of a
// millimetre part: the chamfer an edge gets from depth, rest depth or a
// thinner plate with an angle or a ratio; where a thick plate butts a
// thinner one; chamfers stopped at limiting planes; the validation codes;
// and failures that leave the plate as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "steel_fixtures.h"
#include "ship/no/ind/Ship_PlateChamfer_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/plates/Ship_PlateChamferUtil.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/ship_plate_info.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using Vemo::FEATURE_RECORD;
using Vemo::Ship::PlateChamfer;

namespace {

constexpr double kMm = 1e-3;

// Box of a kernel topology in millimetres: x0 y0 z0 x1 y1 z1.
std::vector<double> BoxMm(tag_t topol) {
    QG_BOX_t box{};
    QG_TOPOL_find_box(topol, &box);
    std::vector<double> out;
    for (int i = 0; i < 6; ++i) out.push_back(box.coord[i] / kMm);
    return out;
}

class PlateChamferFeature : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        static int parts = 0;
        part = PlateFx::NewPart("plate_chamfer_" + std::to_string(++parts));
        partTag = OM_ask_object_tag(part);
    }
    void TearDown() override { PART_close_all(); }

    Vemo::EXP_expression* Exp(const char* rhs) {
        const std::string name = "pc" + std::to_string(++count);
        return EXP_create_exp(partTag, name.c_str(), rhs, nullptr);
    }
    struct Inputs {
        int type = PLATE_CHAMFER_TYPE_ON_EDGE;
        std::vector<tag_t> edges, targets, tools, thinner;
        int angleOption = PLATE_CHAMFER_ANGLE;
        const char* angle = "30";
        const char* ratio = "0.5";
        int offsetOption = PLATE_CHAMFER_DEPTH;
        const char* depth = "4";
        const char* restDepth = "0";
        bool reverse = false, bothSides = false, useLimits = false;
        tag_t startPlane = NULL_TAG, endPlane = NULL_TAG;
        double chordal = 0.0254, clearance = 0.0254;
    };
    // The inputs of a chamfer of the target where it butts the tool.
    static Inputs ToPlate(tag_t target, tag_t tool) {
        Inputs in;
        in.type = PLATE_CHAMFER_TYPE_TO_PLATE;
        in.targets = {target};
        in.tools = {tool};
        return in;
    }
    FEATURE_RECORD* NewChamfer(const Inputs& in) {
        Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(part);
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(0, CM_create_frec(cm, Vemo::Ship::PlateChamferClassId, &record));
        auto* p = static_cast<PlateChamfer*>(record->GetParms());
        p->SetType(in.type);
        if (!in.edges.empty()) p->SetEdgeCollector(Vemo::Ship::PlateChamferUtil_CreateEdgeCollector(in.edges));
        if (!in.targets.empty()) p->SetTargetBodyCollector(Vemo::Ship::PlateChamferUtil_CreateBodyCollector(in.targets));
        if (!in.tools.empty()) p->SetToolBodyCollector(Vemo::Ship::PlateChamferUtil_CreateBodyCollector(in.tools));
        if (!in.thinner.empty())
            p->SetThinnerPlateCollector(Vemo::Ship::PlateChamferUtil_CreateBodyCollector(in.thinner));
        p->SetAngleOption(in.angleOption);
        p->SetAngle(Exp(in.angle));
        p->SetRatio(Exp(in.ratio));
        p->SetOffsetOption(in.offsetOption);
        p->SetDepth(Exp(in.depth));
        p->SetRestDepth(Exp(in.restDepth));
        p->SetReverseDirection(in.reverse);
        p->SetChamferBothSides(in.bothSides);
        p->SetUseLimits(in.useLimits);
        p->SetStartPlane(in.startPlane);
        p->SetEndPlane(in.endPlane);
        p->SetChordalTol(in.chordal);
        p->SetClearanceTol(in.clearance);
        return record;
    }
    int Build(FEATURE_RECORD* record) {
        CM_include_frec(record, true);
        return CM_apply_frec(record, true);
    }
    static PlateChamfer* Parms(FEATURE_RECORD* r) { return static_cast<PlateChamfer*>(r->GetParms()); }

    // The faces the record made, with their common box in millimetres.
    static std::vector<tag_t> MadeFaces(FEATURE_RECORD* record) {
        std::vector<tag_t> faces;
        for (tag_t f : FREC_ask_top_faces(record))
            if (tag_t k = TOPOL_ask_kernel_entity(f)) faces.push_back(k);
        return faces;
    }
    static std::vector<double> BoxOf(const std::vector<tag_t>& faces) {
        std::vector<double> box = {1e9, 1e9, 1e9, -1e9, -1e9, -1e9};
        for (tag_t f : faces) {
            std::vector<double> b = BoxMm(f);
            for (int i = 0; i < 3; ++i) {
                box[i] = std::min(box[i], b[i]);
                box[i + 3] = std::max(box[i + 3], b[i + 3]);
            }
        }
        return box;
    }

    Vemo::PART_part* part = nullptr;
    tag_t partTag = NULL_TAG;
    int count = 0;
};

// The chamfer of the top right edge of a 12 mm plate: its face runs `width`
// in from the edge along the top and `depth` down the side.
TEST_F(PlateChamferFeature, ChamfersAnEdgeByDepthRestDepthOrAThinnerPlate) {
    const double width30 = 4 / std::tan(30 * 0.01745329251994328);  // about 6.93
    struct Case {
        const char* what;
        int offsetOption;
        const char* depth;
        const char* restDepth;
        double thinner;  // 0: none
        int angleOption;
        const char* angle;
        const char* ratio;
        double depthMm, widthMm;
    } cases[] = {
        {"depth 4 at 30 degrees", PLATE_CHAMFER_DEPTH, "4", "0", 0, PLATE_CHAMFER_ANGLE, "30", "1", 4, width30},
        {"rest depth 8 leaves 8 of 12", PLATE_CHAMFER_REST_DEPTH, "0", "8", 0, PLATE_CHAMFER_ANGLE, "30", "1", 4,
         width30},
        {"an 8 mm thinner plate", PLATE_CHAMFER_THINNER_PLATE, "0", "0", 8, PLATE_CHAMFER_ANGLE, "30", "1", 4, width30},
        {"depth 4 at a ratio of 0.5", PLATE_CHAMFER_DEPTH, "4", "0", 0, PLATE_CHAMFER_RATIO, "30", "0.5", 4, 8},
        // The bevel takes the whole side face.
        {"depth equal to the thickness", PLATE_CHAMFER_DEPTH, "12", "0", 0, PLATE_CHAMFER_ANGLE, "30", "1", 12,
         12 / std::tan(30 * 0.01745329251994328)},
        {"rest depth 0", PLATE_CHAMFER_REST_DEPTH, "0", "0", 0, PLATE_CHAMFER_ANGLE, "45", "1", 12, 12},
    };
    for (const Case& c : cases) {
        tag_t plate = SteelFx::Plate(0, 200, 12);
        tag_t kplate = SOLID_ask_kernel_body(plate);
        const double before = PlateFx::VolumeMm3(kplate);
        Inputs in;
        in.edges = {SteelFx::TopRightEdge(plate)};
        if (c.thinner > 0) in.thinner = {SteelFx::Plate(300, 400, c.thinner)};
        in.offsetOption = c.offsetOption;
        in.depth = c.depth;
        in.restDepth = c.restDepth;
        in.angleOption = c.angleOption;
        in.angle = c.angle;
        in.ratio = c.ratio;
        FEATURE_RECORD* r = NewChamfer(in);
        ASSERT_EQ(0, Build(r)) << c.what;
        std::vector<tag_t> faces = MadeFaces(r);
        ASSERT_EQ(1u, faces.size()) << c.what;
        std::vector<double> box = BoxOf(faces);
        EXPECT_NEAR(c.widthMm, box[3] - box[0], 1e-6) << c.what;
        EXPECT_NEAR(200, box[3], 1e-6) << c.what;
        EXPECT_NEAR(c.depthMm, box[5] - box[2], 1e-6) << c.what;
        EXPECT_NEAR(12, box[5], 1e-6) << c.what;
        const double expected = before - 0.5 * c.depthMm * c.widthMm * 100;
        EXPECT_NEAR(expected, PlateFx::VolumeMm3(kplate), 1e-6 * expected) << c.what;
        EXPECT_TRUE(Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(r)).empty()) << c.what;
        // The chamfer is no limited one.
        EXPECT_EQ("<none>", PlateFx::HostString(TOPOL_ask_object_of_kernel(faces[0]), "LimitedChamfer")) << c.what;
    }
}

// Inputs that cannot make a chamfer: the feature names the first, and an
// update stops with it, the plate as it was.
TEST_F(PlateChamferFeature, ValidationNamesTheFirstInputThatCannotMakeAChamfer) {
    tag_t plate = SteelFx::Plate(0, 200, 12);
    tag_t thick = SteelFx::Plate(300, 400, 14);
    tag_t edge = SteelFx::TopRightEdge(plate);
    struct Case {
        const char* what;
        std::function<void(Inputs&)> change;
        int code;
    };
    std::vector<Case> cases = {
        {"depth equal to the thickness", [](Inputs& i) { i.depth = "12"; }, 0},
        {"depth beyond the thickness", [](Inputs& i) { i.depth = "12.02"; }, 3686007},
        {"negative depth", [](Inputs& i) { i.depth = "-1"; }, 3686007},
        {"rest depth beyond the thickness",
         [](Inputs& i) {
             i.offsetOption = PLATE_CHAMFER_REST_DEPTH;
             i.restDepth = "13";
         },
         3686008},
        {"a thicker thinner plate",
         [&](Inputs& i) {
             i.offsetOption = PLATE_CHAMFER_THINNER_PLATE;
             i.thinner = {thick};
         },
         3686002},
        {"no thinner plate", [](Inputs& i) { i.offsetOption = PLATE_CHAMFER_THINNER_PLATE; }, 3686002},
        {"an angle of 0", [](Inputs& i) { i.angle = "0"; }, 3686005},
        {"an angle of 90", [](Inputs& i) { i.angle = "90"; }, 3686005},
        {"an angle of 89.9", [](Inputs& i) { i.angle = "89.9"; }, 0},
        {"a ratio of 0",
         [](Inputs& i) {
             i.angleOption = PLATE_CHAMFER_RATIO;
             i.ratio = "0";
         },
         3686006},
        {"no edge", [](Inputs& i) { i.edges.clear(); }, 3686001},
        {"an edge of no plate", [&](Inputs& i) { i.edges = {SteelFx::TopRightEdge(PlateFx::MakeBody([] { return PlateFx::FlatPlate(); }))}; }, 3686001},
        {"no chordal tolerance", [](Inputs& i) { i.chordal = 0; }, 670403},
    };
    // Chamfers to a plate: which of the target and the tool plate are
    // given, the angle and the clearance.
    const struct {
        const char* what;
        bool target, tool;
        const char* angle;
        double clearance;
        int code;
    } toPlate[] = {
        {"no target", false, false, "30", 0.0254, 3686003},
        {"no tool", true, false, "30", 0.0254, 3686004},
        {"an angle of 0 to a plate", true, true, "0", 0.0254, 3686005},
        {"no clearance", true, true, "30", 0, 670403},
    };
    for (const auto& t : toPlate)
        cases.push_back({t.what,
                         [&plate, &thick, t](Inputs& i) {
                             i.type = PLATE_CHAMFER_TYPE_TO_PLATE;
                             if (t.target) i.targets = {plate};
                             if (t.tool) i.tools = {thick};
                             i.angle = t.angle;
                             i.clearance = t.clearance;
                         },
                         t.code});
    for (const Case& c : cases) {
        Inputs in;
        in.edges = {edge};
        c.change(in);
        FEATURE_RECORD* r = NewChamfer(in);
        EXPECT_EQ(c.code, Parms(r)->ValidateParms()) << c.what;
        if (c.code == 0) continue;
        const double before = PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
        EXPECT_EQ(c.code, Build(r)) << c.what;
        EXPECT_NEAR(before, PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)), 1e-6) << c.what;
        std::vector<Vemo::Diagnostic::Entry> d = Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(r));
        ASSERT_FALSE(d.empty()) << c.what;
        EXPECT_EQ(c.code, d.back().code) << c.what;
        FREC_delete_features({r});
    }
}

// Side faces pair up when they face each other within the clearance and
// overlap.
TEST_F(PlateChamferFeature, SideFacesPairWhereThePlatesButt) {
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> toolXz;
        double toolY;  // where the tool's length starts
        std::size_t pairs;
    } cases[] = {
        {"0.01 apart", {{200.01, 0}, {400, 0}, {400, 10}, {200.01, 10}}, 0, 1},
        {"0.03 apart", {{200.03, 0}, {400, 0}, {400, 10}, {200.03, 10}}, 0, 0},
        {"touching along a line only", {{200.01, 0}, {400, 0}, {400, 10}, {200.01, 10}}, 100, 0},
        // Beside the plate: the ends at x = 200 face the same way; only the
        // long sides face each other.
        {"side by side", {{100, 0}, {200, 0}, {200, 10}, {100, 10}}, 100.01, 1},
    };
    for (const Case& c : cases) {
        tag_t target = PlateFx::PolygonPrism({{0, 0}, {200, 0}, {200, 12}, {0, 12}}, 100);
        tag_t tool = PlateFx::PolygonPrism(c.toolXz, 100);
        double move[4][4] = {{1, 0, 0, 0}, {0, 1, 0, c.toolY * kMm}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        tag_t transform = NULL_TAG;
        QG_TRANSF_create(move, &transform);
        QG_BODY_transform(tool, transform, 0);
        std::vector<tag_t> targetFaces, toolFaces;
        Vemo::Ship::PlateChamferUtil_getCommonSideFaces(target, tool, 0.0254 * kMm, targetFaces, toolFaces);
        EXPECT_EQ(c.pairs, targetFaces.size()) << c.what;
        EXPECT_EQ(targetFaces.size(), toolFaces.size()) << c.what;
        // Nothing of the overlap test is left behind.
        int n = 0;
        tag_t* bodies = nullptr;
        QG_SESSION_ask_bodies(&n, &bodies);
        SM_free(bodies);
        tag_t all[3] = {target, tool, transform};
        QG_ENTITY_delete(3, all);
        int after = 0;
        QG_SESSION_ask_bodies(&after, &bodies);
        SM_free(bodies);
        EXPECT_EQ(n - 2, after) << c.what;
    }
}

// A 12 mm plate butting a 6 mm one set in from both faces: steps on both
// sides, chamfered on the side asked for.
TEST_F(PlateChamferFeature, StepsOnBothSidesFollowTheSideAskedFor) {
    struct Case {
        const char* what;
        bool reverse, both;
        std::vector<double> zRanges;  // low, high of each chamfer face
    } cases[] = {{"moulding-line side", false, false, {0, 3}},
                 {"opposing side", true, false, {9, 12}},
                 {"both sides", false, true, {0, 3, 9, 12}}};
    for (const Case& c : cases) {
        tag_t target = SteelFx::Plate(0, 200, 12);
        tag_t tool = SteelFx::Plate(200.01, 400, 6, 3);
        Inputs in = ToPlate(target, tool);
        in.reverse = c.reverse;
        in.bothSides = c.both;
        FEATURE_RECORD* r = NewChamfer(in);
        ASSERT_EQ(0, Build(r)) << c.what;
        std::vector<tag_t> faces = MadeFaces(r);
        ASSERT_EQ(c.zRanges.size() / 2, faces.size()) << c.what;
        std::vector<double> got;
        for (tag_t f : faces) {
            std::vector<double> b = BoxMm(f);
            got.push_back(b[2]);
            got.push_back(b[5]);
        }
        std::sort(got.begin(), got.end());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(c.zRanges[i], got[i], 1e-4) << c.what;
        PART_close_all();
        part = PlateFx::NewPart("plate_chamfer_sides_" + std::to_string(++count));
        partTag = OM_ask_object_tag(part);
    }
}

// A 12 mm plate butting a 10 mm one flush on the moulding line: the step is
// on the opposing side, 2 mm, and is chamfered whatever side is asked.
TEST_F(PlateChamferFeature, ChamfersTheStepWhereAThickPlateButtsAThinnerOne) {
    const double width = 2 / std::tan(30 * 0.01745329251994328);
    struct Case {
        const char* what;
        bool reverse, both;
    } cases[] = {{"moulding-line side asked", false, false},
                 {"opposing side asked", true, false},
                 {"both sides asked", false, true}};
    for (const Case& c : cases) {
        tag_t target = SteelFx::Plate(0, 200, 12);
        tag_t tool = SteelFx::Plate(200.01, 400, 10);
        const double toolBefore = PlateFx::VolumeMm3(SOLID_ask_kernel_body(tool));
        Inputs in = ToPlate(target, tool);
        in.reverse = c.reverse;
        in.bothSides = c.both;
        FEATURE_RECORD* r = NewChamfer(in);
        ASSERT_EQ(0, Build(r)) << c.what;
        std::vector<tag_t> faces = MadeFaces(r);
        ASSERT_EQ(1u, faces.size()) << c.what;
        std::vector<double> box = BoxOf(faces);
        EXPECT_NEAR(200, box[3], 1e-6) << c.what;
        // The depth is the distance between the stepping edges, the gap
        // of 0.01 across included.
        EXPECT_NEAR(width, box[3] - box[0], 1e-4) << c.what;
        EXPECT_NEAR(10, box[2], 1e-4) << c.what;
        EXPECT_NEAR(12, box[5], 1e-6) << c.what;
        EXPECT_NEAR(toolBefore, PlateFx::VolumeMm3(SOLID_ask_kernel_body(tool)), 1e-9) << c.what;
        PART_close_all();
        part = PlateFx::NewPart("plate_chamfer_step_" + std::to_string(++count));
        partTag = OM_ask_object_tag(part);
    }
}

TEST_F(PlateChamferFeature, APlateBeyondTheClearanceIsRefused) {
    tag_t target = SteelFx::Plate(0, 200, 12);
    tag_t tool = SteelFx::Plate(200.03, 400, 10);
    const double before = PlateFx::VolumeMm3(SOLID_ask_kernel_body(target));
    Inputs in = ToPlate(target, tool);
    FEATURE_RECORD* r = NewChamfer(in);
    EXPECT_EQ(0, Parms(r)->ValidateParms());
    EXPECT_EQ(3686013, Build(r));
    EXPECT_NEAR(before, PlateFx::VolumeMm3(SOLID_ask_kernel_body(target)), 1e-9);
    std::vector<Vemo::Diagnostic::Entry> d = Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(r));
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(3686013, d.back().code);
}

// Limiting planes at y = 20 and y = 80 keep the chamfer between them
// whichever way each faces (frame planes all face the same way); without
// planes the limits flag leaves the chamfer the whole edge long. A plane
// that does not cross the edge would chamfer all of it or none: the update
// fails with the plate as it was.
TEST_F(PlateChamferFeature, LimitsKeepTheChamferBetweenTheirPlanes) {
    const double width = 4 / std::tan(30 * 0.01745329251994328);
    struct Case {
        const char* what;
        int planes;  // 0 none, 1 or 2
        double at[2], facing[2];
        int code;
        double y0, y1;
    } cases[] = {
        {"planes facing each other", 2, {20, 80}, {1, -1}, 0, 20, 80},
        {"both planes facing +y", 2, {20, 80}, {1, 1}, 0, 20, 80},
        {"both planes facing -y", 2, {20, 80}, {-1, -1}, 0, 20, 80},
        {"planes facing away from each other", 2, {20, 80}, {-1, 1}, 0, 20, 80},
        {"the end plane given first", 2, {80, 20}, {1, 1}, 0, 20, 80},
        {"one plane keeps the side it faces", 1, {30, 0}, {-1, 0}, 0, 0, 30},
        {"the flag without planes", 0, {0, 0}, {0, 0}, 0, 0, 100},
        {"a plane beyond the edge", 2, {20, 150}, {1, 1}, 3686009, 0, 0},
        {"a single plane before the edge", 1, {-10, 0}, {1, 0}, 3686009, 0, 0},
    };
    for (const Case& c : cases) {
        tag_t plate = SteelFx::Plate(0, 200, 12);
        const double before = PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
        Inputs in;
        in.edges = {SteelFx::TopRightEdge(plate)};
        in.useLimits = true;
        if (c.planes >= 1) in.startPlane = PlateFx::DatumPlane(0, c.at[0], 0, 0, c.facing[0], 0);
        if (c.planes == 2)
            in.endPlane = PLANE_create(std::vector<double>{0, c.at[1], 0}.data(),
                                       std::vector<double>{0, c.facing[1], 0}.data());
        FEATURE_RECORD* r = NewChamfer(in);
        EXPECT_EQ(c.code, Build(r)) << c.what;
        const double after = PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
        if (c.code) {
            EXPECT_NEAR(before, after, 1e-6 * before) << c.what;
            std::vector<Vemo::Diagnostic::Entry> d = Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(r));
            ASSERT_FALSE(d.empty()) << c.what;
            EXPECT_EQ(c.code, d.back().code) << c.what;
            EXPECT_STREQ("The limiting plane does not intersect the selected edge.", ERROR_decode(c.code));
            FREC_delete_features({r});
            continue;
        }
        std::vector<tag_t> faces = MadeFaces(r);
        ASSERT_FALSE(faces.empty()) << c.what;
        std::vector<double> box = BoxOf(faces);
        EXPECT_NEAR(c.y0, box[1], 1e-6) << c.what;
        EXPECT_NEAR(c.y1, box[4], 1e-6) << c.what;
        const double expected = before - 0.5 * 4 * width * (c.y1 - c.y0);
        EXPECT_NEAR(expected, after, 1e-6 * expected) << c.what;
        for (tag_t f : faces)
            EXPECT_EQ("LimitedChamfer", PlateFx::HostString(TOPOL_ask_object_of_kernel(f), "LimitedChamfer")) << c.what;
    }
}

// An update after the chamfer starts it from the plate as the plate's
// feature leaves it: the plate is chamfered once, not again on top of the
// chamfer (whose edge is gone).
TEST_F(PlateChamferFeature, AnUpdateChamfersThePlateOnce) {
    tag_t plate = SteelFx::Plate(0, 200, 12);
    Inputs in;
    in.edges = {SteelFx::TopRightEdge(plate)};
    FEATURE_RECORD* r = NewChamfer(in);
    ASSERT_EQ(0, Build(r));
    const double chamfered = PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate));
    UPDATE_log_object_to_update(OM_ask_object_tag(r));
    EXPECT_EQ(0, UPDATE_do_update());
    EXPECT_NEAR(chamfered, PlateFx::VolumeMm3(SOLID_ask_kernel_body(plate)), 1e-6);
    EXPECT_TRUE(Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(r)).empty());
    EXPECT_EQ(1u, MadeFaces(r).size());
}

TEST_F(PlateChamferFeature, ListsTheExpressionsOfItsOptions) {
    struct Case {
        int angleOption, offsetOption;
        std::vector<std::string> names;
    } cases[] = {
        {PLATE_CHAMFER_ANGLE, PLATE_CHAMFER_DEPTH, {"Angle", "Depth"}},
        {PLATE_CHAMFER_RATIO, PLATE_CHAMFER_REST_DEPTH, {"Ratio", "Rest Depth"}},
        {PLATE_CHAMFER_ANGLE, PLATE_CHAMFER_THINNER_PLATE, {"Angle"}},
    };
    for (const Case& c : cases) {
        Inputs in;
        in.angleOption = c.angleOption;
        in.offsetOption = c.offsetOption;
        FEATURE_RECORD* r = NewChamfer(in);
        std::vector<Vemo::EXP_expression*> exps;
        std::vector<Vemo::UString> names;
        Parms(r)->AskExps(nullptr, nullptr, exps, names);
        std::vector<std::string> got;
        for (const auto& n : names) got.push_back(n.str());
        EXPECT_EQ(c.names, got);
        EXPECT_EQ(names.size(), exps.size());
    }
}

// The blend setting stops at an edge it cannot chamfer: a tangent chain
// whose depths disagree, or an edge between coplanar faces. The edges set
// before keep their chamfers, nothing is set from there on, and the record
// gets a warning naming the edge.
TEST_F(PlateChamferFeature, TheSettingStopsAtAnEdgeItCannotChamfer) {
    const double m = kMm;
    struct Stop {
        std::vector<tag_t> edges;  // in the order given
        std::vector<double> depths;
        std::size_t at;            // the edge the setting stops at
    };
    struct Case {
        const char* what;
        std::function<Stop()> make;
        int code;
    } cases[] = {
        {"a tangent chain of disagreeing depths",
         [&] {
             tag_t bar = PlateFx::MakeBody(PlateFx::RoundedBar);
             Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, -1, 0, 0), "MK_TYPE", "MOLDINGLINE");
             Vemo::Ship::SHIP_UTILS_SetAttributeValue(PlateFx::FaceFacing(bar, 1, 0, 0), "MK_TYPE",
                                                      "OPPOSINGMOLDINGLINE");
             const tag_t k = SOLID_ask_kernel_body(bar);
             // The outline of the end at y = 0: side, round, side in one chain.
             const tag_t end = PlateFx::KernelFaceFacing(k, 0, -1, 0);
             int n = 0;
             tag_t* edges = nullptr;
             EXPECT_EQ(0, QG_EDGE_find_g1_edges(PlateFx::CommonEdge(end, PlateFx::KernelFaceFacing(k, -1, 0, 0)),
                                                0.5 * 0.0174533, &n, &edges));
             std::vector<tag_t> chain(edges, edges + n);
             SM_free(edges);
             EXPECT_EQ(3u, chain.size());
             const tag_t before =
                 PlateFx::CommonEdge(PlateFx::KernelFaceFacing(k, 0, 1, 0), PlateFx::KernelFaceFacing(k, 0, 0, -1));
             chain.insert(chain.begin(), before);
             return Stop{chain, {1 * m, 1 * m, 1 * m, 1.1 * m}, 1};
         },
         674496},
        {"an edge between coplanar faces",
         [&] {
             // The underside is two faces meeting flat along x = 100.
             const tag_t k = SOLID_ask_kernel_body(PlateFx::MakeBody(
                 [] { return PlateFx::PolygonPrism({{0, 0}, {100, 0}, {200, 0}, {200, 12}, {0, 12}}, 100); }));
             tag_t flat = NULL_TAG;
             for (tag_t e : PlateFx::KernelEdges(k)) {
                 const std::vector<double> b = BoxMm(e);
                 if (std::fabs(b[0] - 100) < 1e-6 && std::fabs(b[3] - 100) < 1e-6 && std::fabs(b[2]) < 1e-6 &&
                     std::fabs(b[5]) < 1e-6)
                     flat = e;
             }
             EXPECT_NE(NULL_TAG, flat);
             const tag_t top = PlateFx::KernelFaceFacing(k, 0, 0, 1);
             return Stop{{PlateFx::CommonEdge(top, PlateFx::KernelFaceFacing(k, 1, 0, 0)), flat,
                          PlateFx::CommonEdge(top, PlateFx::KernelFaceFacing(k, -1, 0, 0))},
                         {1 * m, 1 * m, 1 * m},
                         1};
         },
         670390},
    };
    for (const Case& c : cases) {
        const Stop stop = c.make();
        FEATURE_RECORD* r = NewChamfer(Inputs{});
        Vemo::Ship::PlateChamferUtil_CreateChamfAttribs(stop.edges, std::vector<double>(stop.edges.size(), 2 * m),
                                                        stop.depths, 0.0254 * m, r);
        for (std::size_t i = 0; i < stop.edges.size(); ++i) {
            logical set = 0;
            QG_EDGE_ask_blend_chamfer(stop.edges[i], &set, nullptr, nullptr);
            EXPECT_EQ(i < stop.at, static_cast<bool>(set)) << c.what << ", edge " << i;
        }
        std::vector<Vemo::Diagnostic::Entry> d = Vemo::Diagnostic::AskDiagnostics(OM_ask_object_tag(r));
        ASSERT_EQ(1u, d.size()) << c.what;
        EXPECT_EQ(c.code, d[0].code) << c.what;
        EXPECT_EQ(Vemo::Diagnostic::TYPE_WARNING, d[0].type) << c.what;
        EXPECT_NE(std::string::npos, d[0].text.find(std::to_string(TOPOL_ask_object_of_kernel(stop.edges[stop.at]))))
            << c.what << ": " << d[0].text;
    }
}

}  // namespace

namespace {

// The ends of an edge chain: the bar's end outline runs from the foot of one
// side over the round to the foot of the other, both ends pointing down.
TEST_F(PlateChamferFeature, EdgeChainsAnswerTheirEndsOrRaise) {
    tag_t bar = PlateFx::MakeBody(PlateFx::RoundedBar);
    const tag_t k = SOLID_ask_kernel_body(bar);
    const tag_t end = PlateFx::KernelFaceFacing(k, 0, -1, 0);
    int n = 0;
    tag_t* found = nullptr;
    ASSERT_EQ(0, QG_EDGE_find_g1_edges(PlateFx::CommonEdge(end, PlateFx::KernelFaceFacing(k, -1, 0, 0)), 0.01, &n, &found));
    std::vector<tag_t> chain(found, found + n);
    SM_free(found);
    ASSERT_EQ(3u, chain.size());
    double ends[2][3], tangents[2][3];
    tag_t entities[2], faces[2];
    EXPECT_FALSE(Vemo::Ship::PlateChamferUtil_EdgeVectorEndTangents(chain, ends, tangents, entities, faces));
    std::vector<std::vector<double>> feet = {{ends[0][0] / kMm, ends[0][2] / kMm}, {ends[1][0] / kMm, ends[1][2] / kMm}};
    std::sort(feet.begin(), feet.end());
    EXPECT_NEAR(0, feet[0][0], 1e-6);
    EXPECT_NEAR(0, feet[0][1], 1e-6);
    EXPECT_NEAR(10, feet[1][0], 1e-6);
    EXPECT_NEAR(0, feet[1][1], 1e-6);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(-1, tangents[i][2], 1e-9) << i;
        EXPECT_NE(NULL_TAG, entities[i]) << i;
        // The bar's bottom is the face at each foot besides the chain's own.
        EXPECT_EQ(PlateFx::KernelFaceFacing(k, 0, 0, -1), faces[i]) << i;
    }
    // A chain of a deleted edge is an error, not a closed chain.
    tag_t block = PlateFx::FlatPlate();
    std::vector<tag_t> gone = {PlateFx::KernelEdges(block)[0], PlateFx::KernelEdges(block)[1]};
    QG_ENTITY_delete(1, &block);
    EXPECT_NE(0, PlateFx::CodeOf([&] {
        Vemo::Ship::PlateChamferUtil_EdgeVectorEndTangents(gone, ends, tangents, entities, faces);
    }));
}

}  // namespace
