// The stiffener builder with collaborative design off and on: its
// validation, the sorting of placements into smoothly joined face groups and
// of paths into loops, the pairing of paths with the placements they lie on,
// a commit making one stiffener per pair (each owning its inputs) or
// refusing and leaving the part as it was, edits, and its previews.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/steel_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/ShipJA_EndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/composite_curve.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/body_topology.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using namespace Vemo;
using ShipJA::StiffenerBuilder;

namespace {

struct DestroyBuilder {
    void operator()(JAX_BASE_BUILDER* b) const {
        if (b && OM::TAG_ask_pointer_of_tag(OM_ask_object_tag(b)) == b) JAX_destroy_builder(b);
    }
};
using OwnedBuilder = std::unique_ptr<StiffenerBuilder, DestroyBuilder>;

Ship::StiffenerParms* ParmsOf(tag_t record) {
    auto* r = dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(record));
    return r ? dynamic_cast<Ship::StiffenerParms*>(r->GetParms()) : nullptr;
}

double VolumeMm3(FEATURE_RECORD* record) { return PlateFx::VolumeMm3(FREC_ask_kernel_body(record)); }

// Collaborative design off (false) and on (true).
class StiffenerBuilderTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        CPD::ClearDesignElements();
        CPD::SetCollaborativeMode(GetParam());
        dir = fs::temp_directory_path() / ("stiffbuilder_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        auto text = [](const char* t) { return Spreadsheet::Cell::Text(t); };
        const std::string registration = (dir / "reg.xlsx").string();
        ASSERT_EQ(Spreadsheet::WriteWorkbook(
                      registration, {Spreadsheet::Sheet{"Reg",
                                                        {{text("Ship_No"), text("FEATURE_TYPE"),
                                                          text("CONTEXT_ATTRIBUTE"), text("SECTION_TYPE"),
                                                          text("MODEL"), text("MODEL_PATH"), text("DATA"),
                                                          text("DATA_PATH")},
                                                         {text("100"), text("Profile"), text(""), text("FB"),
                                                          text("NONE"), text(""), text("NONE"), text("")},
                                                         // end cuts without sketches
                                                         {text("100"), text("Endcut_Web"), text(""), text("NONE"),
                                                          text("NONE"), text(""), text("NONE"), text("")},
                                                         {text("100"), text("Endcut_Toe"), text(""), text("NONE"),
                                                          text("NONE"), text(""), text("NONE"), text("")}}}}),
                  0);
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registration.c_str());
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        m_part = PlateFx::NewPart("stiffener_builder");
        if (auto* root = dynamic_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot()))
            if (Ship::Context* context = root->GetShipContext()) context->SetSystemName("HULL");
        // A plate x 0..300, y 0..400, z 0..10 whose top is three faces:
        // two level ones (x 0..100, 100..200) and one rising from x 200.
        m_plate = PlateFx::MakeBody(
            [] {
                return PlateFx::PolygonPrism({{0, 0}, {200, 0}, {300, 50}, {300, 60}, {200, 10}, {100, 10}, {0, 10}},
                                             400);
            });
        UPDATE_do_update();
    }
    void TearDown() override {
        PART_close_all();
        CPD::SetCollaborativeMode(false);
        CPD::ClearDesignElements();
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "");
        fs::remove_all(dir);
    }

    OwnedBuilder NewBuilder(FEATURE_RECORD* record = nullptr) {
        OwnedBuilder b(ShipJA::StiffenerBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), record));
        if (!record) {
            b->SetDistanceTolerance(0.01);
            b->SetAngularTolerance(0.5);
            ShipJA::StiffenerStockBuilder* stock = b->GetStockData();
            stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
            EXP_edit_exp_no_update(OM_ask_object_tag(m_part), stock->GetPlateHeight(), "100");
            EXP_edit_exp_no_update(OM_ask_object_tag(m_part), stock->GetPlateStockData()->GetThickness(), "10");
        }
        return b;
    }
    // The top faces of the plate: level at x 0..100, level at 100..200,
    // rising.
    std::vector<tag_t> TopFaces() const {
        std::vector<tag_t> out;
        for (const std::vector<double>& mid : {std::vector<double>{50, 10}, {150, 10}, {250, 35}})
            for (tag_t f : BODY_ask_faces(m_plate)) {
                double p[3], n[3];
                QGP_FACE_GetMidFaceNormal(TOPOL_ask_kernel_entity(f), p, n);
                if (std::fabs(p[0] * 1000 - mid[0]) < 1 && std::fabs(p[2] * 1000 - mid[1]) < 1) out.push_back(f);
            }
        return out;
    }
    tag_t Placement(const std::vector<tag_t>& faces) const {
        const tag_t collector = SC_create_face_collector();
        SC_add_faces_rule(collector, faces);
        return collector;
    }
    // A line along y at x on the level top (z 10).
    static tag_t PathAt(double x, double y0 = 20, double y1 = 380) {
        return PlateFx::LineSection({{x, y0, 10}, {x, y1, 10}}, false);
    }
    // The plane of a datum feature in the history, which a design element
    // links to.
    static tag_t DatumFeaturePlane(double x, double y, double z, double nx, double ny, double nz) {
        const tag_t plane = PlateFx::DatumPlane(x, y, z, nx, ny, nz);
        FEATURE_RECORD* datum = nullptr;
        EXPECT_EQ(CM_create_datum_plane_feature(plane, &datum), 0);
        EXPECT_EQ(CM_include_frec(datum, true), 0);
        return plane;
    }
    static int Code(const std::function<void()>& call) {
        try {
            call();
        } catch (Error::Exception& e) {
            return e.askCode();
        }
        return 0;
    }
    // Read from the parts that hold a feature list: asking a part without
    // one for its features would make it one, an object the counts below
    // would find.
    std::vector<FEATURE_RECORD*> Stiffeners() const {
        std::vector<FEATURE_RECORD*> out;
        for (PART_part* p : PART_ask_loaded_parts_holding(CM_partClassId))
            for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(p)))
                if (dynamic_cast<Ship::StiffenerParms*>(r->GetParms())) out.push_back(r);
        return out;
    }
    std::size_t ObjectCount() const {
        std::size_t n = 0;
        for (PART_part* p : PART_ask_loaded_parts()) n += OM::OM_ask_partition_objects(PART_ask_partition(p)).size();
        return n;
    }

    fs::path dir;
    PART_part* m_part = nullptr;
    tag_t m_plate = NULL_TAG;
};

TEST_P(StiffenerBuilderTest, ValidationRefusesWhatCannotBeBuilt) {
    const tag_t plane = PlateFx::DatumPlane(100, 0, 0, 1, 0, 0);
    // A path with a knuckle: not tangent continuous.
    auto knuckled = [] { return PlateFx::LineSection({{50, 20, 10}, {50, 200, 10}, {80, 380, 10}}, false); };
    struct Case {
        const char* what;
        std::function<void(StiffenerBuilder*)> set;
        int code;
    } cases[] = {
        {"a straight path on the plate", [&](StiffenerBuilder* b) { b->GetPathGeometry()->Add(PathAt(50)); }, 0},
        {"coordinate systems asked for but none given",
         [&](StiffenerBuilder* b) { b->SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS); }, 3686218},
        {"two coordinate systems on a knuckled path",
         [&](StiffenerBuilder* b) {
             b->SetOrientType(JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS);
             b->GetOrientCsys()->Add(plane);
             b->GetOrientCsys()->Add(PlateFx::DatumPlane(200, 0, 0, 1, 0, 0));
             b->GetPathGeometry()->Add(knuckled());
         },
         3686220},
        {"a knuckled path offset by 2e-10",
         [&](StiffenerBuilder* b) {
             EXP_edit_exp_no_update(OM_ask_object_tag(m_part), b->GetPathOffset(), "2e-10");
             b->GetPathGeometry()->Add(knuckled());
         },
         3686206},
        {"a knuckled path offset by 1e-11",
         [&](StiffenerBuilder* b) {
             EXP_edit_exp_no_update(OM_ask_object_tag(m_part), b->GetPathOffset(), "1e-11");
             b->GetPathGeometry()->Add(knuckled());
         },
         0},
        {"symmetric end cuts whose angle is not by value",
         [&](StiffenerBuilder* b) {
             b->SetEndcutType(JA_STIFFENER_BUILDER_EndCutTypes_Symmetric);
             b->GetStartEndCut()->SetLimitType(static_cast<JA_END_CUT_BUILDER_LimitTypes>(1));
         },
         3686227},
        {"a square-cut start limit without its object",
         [&](StiffenerBuilder* b) { b->GetStartLimit()->SetLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut); },
         3686228},
        {"a neat-trim end limit at a plane that is no limit",
         [&](StiffenerBuilder* b) {
             b->GetEndLimit()->SetLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_NeatTrim);
             b->GetEndLimit()->GetLimitGeometry()->SetValue(m_plate);
         },
         3686229},
        {"a flat bar no higher than the tolerance",
         [&](StiffenerBuilder* b) {
             EXP_edit_exp_no_update(OM_ask_object_tag(m_part), b->GetStockData()->GetPlateHeight(), "0");
         },
         690004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedBuilder b = NewBuilder();
        b->GetPlacementGeometry()->Add(Placement(TopFaces()));
        c.set(b.get());
        EXPECT_EQ(b->validate_nothrow(), c.code);
        const SELECT_OBJECT_list* sorted = b->GetSortedPlacementGeometry();
        EXPECT_TRUE(!sorted || sorted->GetSize() == 0) << "validation leaves no sorted lists";
    }
}

TEST_P(StiffenerBuilderTest, PlacementsSortIntoSmoothFaceGroupsAndPathsIntoLoops) {
    OwnedBuilder b = NewBuilder();
    const std::vector<tag_t> top = TopFaces();
    ASSERT_EQ(top.size(), 3u);
    b->GetPlacementGeometry()->Add(Placement(top));
    b->GetPlacementGeometry()->Add(PlateFx::DatumPlane(0, 0, 500, 0, 0, 1));
    const tag_t twoLoops = PlateFx::LineSection({{50, 20, 10}, {50, 380, 10}}, false);
    SC_section_add_element(twoLoops, {CURVE_create_line(std::vector<double>{150, 20, 10}.data(),
                                                        std::vector<double>{150, 380, 10}.data())});
    // A loop along the edge between the two level faces.
    SC_section_add_element(twoLoops, {CURVE_create_line(std::vector<double>{100, 20, 10}.data(),
                                                        std::vector<double>{100, 380, 10}.data())});
    b->GetPathGeometry()->Add(twoLoops);
    b->SortPlacementGeometry();
    b->SortPathGeometry();
    // The two level faces are one group, the rising face another; the
    // datum plane stays as it is.
    ASSERT_EQ(b->GetSortedPlacementGeometry()->GetSize(), 3);
    std::vector<std::size_t> sizes;
    for (tag_t t : b->GetSortedPlacementGeometry()->GetObjects())
    {
        double p[3];
        sizes.push_back(DPLANE_ask_point(t, p) ? 0 : SC_ask_faces(t).size());
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(b->GetSortedPathGeometry()->GetSize(), 3) << "one section per loop";
    ShipJA::StiffenerInputPairs pairs;
    b->FindAllInputPairs(pairs);
    EXPECT_EQ(pairs.size(), 3u) << "each loop lies on the level group only";
    b->ClearSortedInputLists();
}

TEST_P(StiffenerBuilderTest, ACommitMakesOneStiffenerPerPathOnThePlacement) {
    const std::size_t before = ObjectCount();
    OwnedBuilder b = NewBuilder();
    b->GetPlacementGeometry()->Add(Placement(TopFaces()));
    b->GetPathGeometry()->Add(PathAt(50));
    b->GetPathGeometry()->Add(PathAt(150));
    FEATURE_RECORD* first = nullptr;
    ASSERT_EQ(b->commit_feature(&first), 0);
    const std::vector<FEATURE_RECORD*> made = Stiffeners();
    ASSERT_EQ(made.size(), 2u);
    ASSERT_EQ(b->GetFeatObjectsCount(), 2);
    EXPECT_EQ(FREC_ask_frec_of_object(b->GetFeatObjects(0)), first);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        FEATURE_RECORD* r = FREC_ask_frec_of_object(b->GetFeatObjects(i));
        ASSERT_NE(r, nullptr);
        // A flat bar 100 x 10 along the whole path of 360.
        EXPECT_NEAR(VolumeMm3(r), 100 * 10 * 360, 100 * 10 * 360 * 1e-6);
        Ship::StiffenerParms* p = ParmsOf(b->GetFeatObjects(i));
        EXPECT_NE(p->GetPathGeometry(), b->GetPathGeometry()->GetObject(i)) << "each stiffener owns its path";
        // Listed in pair order: the path at x 50 first.
        const std::vector<SC_loop> loops = SC_loop::AskLoops(p->GetPathGeometry());
        ASSERT_EQ(loops.size(), 1u);
        double s[3], e[3];
        loops[0].AskStartAndEndPoints(s, e);
        EXPECT_NEAR(s[0], 50 + 100 * i, 1e-6);
        // The end cuts stand on the end faces, slaves of the stiffener.
        for (tag_t slave : {p->GetStartEndCutSlave(), p->GetEndEndCutSlave()}) {
            FEATURE_RECORD* endCut = FREC_ask_frec_of_object(slave);
            ASSERT_NE(endCut, nullptr);
            EXPECT_EQ(FREC_ask_master_feature(endCut), r);
        }
    }
    b.reset();
    UPDATE_do_update();
    // The inputs outlive the builder and what it made for the commit: each
    // stiffener rebuilds as it was.
    for (FEATURE_RECORD* r : Stiffeners()) {
        FREC_mark_out_of_date(r);
        EXPECT_EQ(UPDATE_do_update(), 0);
        EXPECT_NEAR(VolumeMm3(r), 100 * 10 * 360, 100 * 10 * 360 * 1e-6);
    }
    // The start cut stands on the face the stiffener labels 1, the end cut
    // on the one it labels 2: faces each cut replaces, found again on the
    // stiffener's own body with the cuts suppressed.
    for (FEATURE_RECORD* r : Stiffeners()) {
        Ship::StiffenerParms* p = ParmsOf(OM_ask_object_tag(r));
        FEATURE_RECORD* cuts[2] = {FREC_ask_frec_of_object(p->GetStartEndCutSlave()),
                                   FREC_ask_frec_of_object(p->GetEndEndCutSlave())};
        ASSERT_TRUE(cuts[0] && cuts[1]);
        for (FEATURE_RECORD* cut : cuts) FREC_suppress(cut, true);
        FREC_mark_out_of_date(r);
        EXPECT_EQ(UPDATE_do_update(), 0);
        for (int end = 1; end <= 2; ++end) {
            SCOPED_TRACE(end);
            auto* cut = dynamic_cast<Ship::EndCutParms*>(cuts[end - 1]->GetParms());
            ASSERT_TRUE(cut && cut->GetPlacementFace());
            const tag_t face = FACEREF_ask_face(OM_ask_object_tag(cut->GetPlacementFace()));
            EXPECT_EQ(TOPOL_ask_body(face), FREC_ask_body(r));
            const FREF_face_label_t label = FREF_ask_face_label(TOPOL_ask_kernel_entity(face));
            EXPECT_EQ(label.stamp, FREC_ask_time_stamp(r));
            EXPECT_EQ(label.number, end);
        }
        for (FEATURE_RECORD* cut : cuts) FREC_suppress(cut, false);
        EXPECT_EQ(UPDATE_do_update(), 0);
    }
    EXPECT_GT(ObjectCount(), before);
}

// A path picked in another part comes in as an associative copy of its
// loop: the stiffener is made along the copy, holds nothing of the other
// part, and follows the path when that part changes it.
TEST_P(StiffenerBuilderTest, APathOfAnotherPartIsCopiedInAndFollowed) {
    PlateFx::NewPart("stiffener_path_source");
    const tag_t path = PathAt(50);
    const tag_t line = SC_section_ask_members(path, 0).at(0);
    const double y1 = 280;
    const double from[3] = {50, 20, 10}, to[3] = {50, y1, 10};
    const tag_t shorter = CURVE_create_line(from, to);
    PART_part* source = CONTEXT_ask_work_part();
    CONTEXT_set_work_part(m_part);
    {
        OwnedBuilder b = NewBuilder();
        b->GetPlacementGeometry()->Add(Placement(TopFaces()));
        b->GetPathGeometry()->Add(path);
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(b->commit_feature(&record), 0);
    }
    UPDATE_do_update();
    const std::vector<FEATURE_RECORD*> made = Stiffeners();
    ASSERT_EQ(made.size(), 1u);
    FEATURE_RECORD* stiffener = made[0];
    EXPECT_NEAR(VolumeMm3(stiffener), 100 * 10 * 360, 100 * 10 * 360 * 1e-6);
    const tag_t stored = ParmsOf(OM_ask_object_tag(stiffener))->GetPathGeometry();
    for (int e = 0; e < SC_section_ask_element_count(stored); ++e)
        for (tag_t m : SC_section_ask_members(stored, e)) {
            EXPECT_NE(PART_ask_part_of_object(m), source);
            FEATURE_RECORD* copy = CM_ask_feature_of_curve(m);
            ASSERT_NE(copy, nullptr);
            EXPECT_TRUE(CCURVE_is_composite_curve(copy));
        }
    std::size_t copies = 0;
    for (PART_part* p : PART_ask_loaded_parts())
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(p)))
            copies += CCURVE_is_composite_curve(r) ? 1 : 0;
    EXPECT_EQ(copies, 1u) << "the copies only the builder's sorting used are gone";

    // The other part shortens the line: the copy follows it after that
    // part's update, and the stiffener the copy on the next one.
    CURVE_edit_geometry(line, shorter);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(VolumeMm3(stiffener), 100 * 10 * (y1 - 20), 100 * 10 * (y1 - 20) * 1e-6);
}

TEST_P(StiffenerBuilderTest, ARefusedCommitCreatesNothingAndLeavesNothing) {
    struct Case {
        const char* what;
        std::function<void(StiffenerBuilder*)> set;
        int code;
    } cases[] = {
        {"a path beside the plate pairs nothing",
         [&](StiffenerBuilder* b) { b->GetPathGeometry()->Add(PlateFx::LineSection({{50, 20, 90}, {50, 380, 90}}, false)); },
         3686210},
        {"a path of another part beside the plate pairs nothing",
         [&](StiffenerBuilder* b) {
             PlateFx::NewPart("stiffener_far_source");
             const tag_t far = PlateFx::LineSection({{50, 20, 90}, {50, 380, 90}}, false);
             CONTEXT_set_work_part(m_part);
             b->GetPathGeometry()->Add(far);
         },
         3686210},
        {"a refused design element",
         [&](StiffenerBuilder* b) {
             b->GetPathGeometry()->Add(PathAt(50));
             CPD::RefuseDesignElements(true);
         },
         GetParam() ? 3685109 : 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedBuilder b = NewBuilder();
        b->GetPlacementGeometry()->Add(Placement(TopFaces()));
        c.set(b.get());
        UPDATE_do_update();
        const std::size_t before = ObjectCount();
        const int bodies = PlateFx::SessionBodyCount();
        const int code = Code([&] { b->commit_feature(nullptr); });
        CPD::RefuseDesignElements(false);
        EXPECT_EQ(code, c.code);
        if (c.code == 0) continue;
        UPDATE_do_update();
        EXPECT_TRUE(Stiffeners().empty());
        EXPECT_EQ(ObjectCount(), before);
        EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
    }
}

// A builder refused while it is made (for a feature that is no stiffener)
// is never handed out: nothing of it stays, neither in the part nor in
// memory.
TEST_P(StiffenerBuilderTest, ABuilderRefusedWhileItIsMadeLeavesNothing) {
    std::vector<FEATURE_RECORD*> features = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part));
    ASSERT_FALSE(features.empty());
    ASSERT_EQ(dynamic_cast<Ship::StiffenerParms*>(features.front()->GetParms()), nullptr);
    const std::size_t objects = ObjectCount(), live = OM::OM_ask_live_object_count();
    EXPECT_EQ(Code([&] { ShipJA::StiffenerBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), features.front()); }),
              690034);
    EXPECT_EQ(ObjectCount(), objects);
    EXPECT_EQ(OM::OM_ask_live_object_count(), live);
}

// A builder whose commit failed is often never destroyed (a journal stops at
// the failing line): closing its part frees it without its destroy, and what
// it holds outside the part goes with it all the same (the leak check of the
// sanitizer build watches this).
TEST_P(StiffenerBuilderTest, ABuilderLeftAfterAFailedCommitGoesWithItsPart) {
    StiffenerBuilder* b = NewBuilder().release();
    b->GetPlacementGeometry()->Add(Placement(TopFaces()));
    b->GetPathGeometry()->Add(PlateFx::LineSection({{50, 20, 90}, {50, 380, 90}}, false));
    EXPECT_EQ(Code([&] { JAX_commit_builder(b); }), 3686210);
    ASSERT_NE(b->GetTemporaryObjects(), nullptr);
    const tag_t tag = OM_ask_object_tag(b);
    PART_close_all();
    EXPECT_EQ(OM::TAG_ask_pointer_of_tag(tag), nullptr);
}

TEST_P(StiffenerBuilderTest, AnEditRefusesTwoPairsAndATypeChangeAndEditsInPlace) {
    OwnedBuilder b = NewBuilder();
    b->GetPlacementGeometry()->Add(Placement(TopFaces()));
    b->GetPathGeometry()->Add(PathAt(50));
    ASSERT_EQ(b->commit_feature(nullptr), 0);
    FEATURE_RECORD* record = FREC_ask_frec_of_object(b->GetFeatObjects(0));
    ASSERT_NE(record, nullptr);
    b.reset();
    Ship::StiffenerParms* parms = ParmsOf(OM_ask_object_tag(record));
    const tag_t storedPath = parms->GetPathGeometry();

    {
        // A feature stored as an edge reinforcement edited as a stiffener.
        parms->SetType(JA_STIFFENER_BUILDER_types_EdgeReinforcement);
        OwnedBuilder edit = NewBuilder(record);
        edit->SetType(JA_STIFFENER_BUILDER_types_Stiffener);
        EXPECT_EQ(edit->validate_nothrow(), 680001);
        parms->SetType(JA_STIFFENER_BUILDER_types_Stiffener);
    }
    {
        OwnedBuilder edit = NewBuilder(record);
        edit->GetPathGeometry()->Add(PathAt(150));
        EXPECT_EQ(Code([&] { edit->commit_feature(nullptr); }), 3686211);
        EXPECT_EQ(Stiffeners().size(), 1u);
    }
    {
        // A second placement, the rising face: two placements for one feature.
        OwnedBuilder edit = NewBuilder(record);
        edit->GetPlacementGeometry()->Add(Placement({TopFaces()[2]}));
        EXPECT_EQ(edit->validate_nothrow(), 3686211);
    }
    {
        OwnedBuilder edit = NewBuilder(record);
        EXPECT_NE(edit->GetPathGeometry()->GetObject(0), storedPath) << "the edit works on a copy";
        EXP_edit_exp_no_update(OM_ask_object_tag(m_part), edit->GetStockData()->GetPlateHeight(), "50");
        ASSERT_EQ(edit->commit_feature(nullptr), 0);
    }
    UPDATE_do_update();
    EXPECT_EQ(Stiffeners().size(), 1u);
    EXPECT_TRUE(OM::TAG_ask_pointer_of_tag(parms->GetPathGeometry())) << "destroying the edit left its input";
    EXPECT_NEAR(VolumeMm3(record), 50 * 10 * 360, 50 * 10 * 360 * 1e-6);
}

TEST_P(StiffenerBuilderTest, PreviewsAreBodiesOrCurvesAndLeaveNoFeature) {
    for (bool wireframe : {false, true}) {
        SCOPED_TRACE(wireframe ? "wireframe" : "bodies");
        OwnedBuilder b = NewBuilder();
        b->GetPlacementGeometry()->Add(Placement(TopFaces()));
        b->GetPathGeometry()->Add(PathAt(50));
        b->SetWireframePreview(wireframe);
        int nBodies = 0, nCurves = 0;
        int* bodies = nullptr;
        unsigned* curves = nullptr;
        b->PreviewBody(&nBodies, &bodies);
        b->PreviewWireframe(&nCurves, &curves);
        EXPECT_EQ(nBodies > 0, !wireframe);
        EXPECT_EQ(nCurves > 0, wireframe);
        for (int i = 0; i < nBodies; ++i) {
            tag_t body = bodies[i];
            QG_ENTITY_delete(1, &body);
        }
        for (int i = 0; i < nCurves; ++i)
            if (OM::Object* o = OM::TAG_ask_pointer_of_tag(curves[i])) OM_delete_object(o);
        SM_free(bodies);
        SM_free(curves);
        EXPECT_TRUE(Stiffeners().empty());
    }
}

// A preview body carries the end cuts the commit makes: symmetric cuts
// tilted by 10 degrees take as much out of it as out of the stiffener.
TEST_P(StiffenerBuilderTest, PreviewBodiesCarryTheEndCuts) {
    OwnedBuilder b = NewBuilder();
    b->GetPlacementGeometry()->Add(Placement(TopFaces()));
    b->GetPathGeometry()->Add(PathAt(50));
    b->SetEndcutType(JA_STIFFENER_BUILDER_EndCutTypes_Symmetric);
    EXP_edit_exp(NULL_TAG, b->GetStartEndCut()->GetTiltAngle(), "10");
    const double previewed = SteelFx::OnePreviewVolumeMm3(*b);
    const double uncut = 100 * 10 * 360;
    EXPECT_LT(previewed, uncut - 1000) << "both ends cut";
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    EXPECT_NEAR(VolumeMm3(record), previewed, 1e-6 * previewed);

    // A body without marked end faces takes no end cuts.
    tag_t box = PlateFx::PolygonPrism({{0, 0}, {10, 0}, {10, 100}, {0, 100}}, 360);
    EXPECT_EQ(Code([&] { b->ApplyEndCutsToPreviewBody(static_cast<int>(box)); }), 3686222);
    QG_ENTITY_delete(1, &box);
}

// A datum-plane path's direction is flipped only when it runs against the
// reference direction; square to it (a dot product of exactly 0) it is not.
TEST_P(StiffenerBuilderTest, ADatumPlanePathIsFlippedOnlyAgainstTheReference) {
    const tag_t plane = DatumFeaturePlane(50, 0, 0, 1, 0, 0);
    Math::Vector3 derived{0, 0, 0};
    {
        OwnedBuilder probe = NewBuilder();
        probe->GetPlacementGeometry()->Add(Placement(TopFaces()));
        probe->GetPathGeometry()->Add(plane);
        probe->SortPlacementGeometry();
        probe->SortPathGeometry();
        ShipJA::StiffenerInputPairs pairs;
        probe->FindAllInputPairs(pairs);
        ASSERT_EQ(pairs.size(), 1u);
        derived = probe->GetMakerDerivedPathDirection(pairs.begin()->first, plane);
        probe->ClearSortedInputLists();
    }
    ASSERT_NEAR(std::fabs(derived.y), 1.0, 1e-9) << "the deck's cut along y";
    struct Case {
        const char* what;
        Math::Vector3 reference;
        bool flipped;
    } cases[] = {
        {"square to the path", {derived.y, -derived.x, 0}, false},
        {"along the path", {derived.x, derived.y, derived.z}, false},
        {"against the path", {-derived.x, -derived.y, -derived.z}, true},
    };
    ASSERT_EQ(cases[0].reference.x * derived.x + cases[0].reference.y * derived.y + cases[0].reference.z * derived.z,
              0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedBuilder b = NewBuilder();
        b->GetPlacementGeometry()->Add(Placement(TopFaces()));
        b->GetPathGeometry()->Add(plane);
        b->SetReferenceDirection(c.reference);
        ASSERT_EQ(b->commit_feature(nullptr), 0);
        ASSERT_EQ(b->GetFeatObjectsCount(), 1);
        EXPECT_EQ(ParmsOf(b->GetFeatObjects(0))->GetFlipPathDatum(), c.flipped);
    }
}

// A datum-plane path on a datum-plane placement: the cut runs across the
// whole placement sheet, the neat-trim limits cut it back to the frames,
// and the stiffener is the one flat bar between them.
TEST_P(StiffenerBuilderTest, ADatumPlanePathOnADatumPlanePlacementIsTrimmedToItsLimits) {
    OwnedBuilder b = NewBuilder();
    b->GetPlacementGeometry()->Add(DatumFeaturePlane(0, 0, 10, 0, 0, 1));
    b->GetPathGeometry()->Add(DatumFeaturePlane(50, 0, 0, 1, 0, 0));
    for (auto [limit, y] : {std::make_pair(b->GetStartLimit(), 20.0), std::make_pair(b->GetEndLimit(), 380.0)}) {
        limit->SetLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_NeatTrim);
        limit->GetLimitGeometry()->SetValue(DatumFeaturePlane(0, y, 0, 0, 1, 0));
    }
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    ASSERT_EQ(Stiffeners().size(), 1u);
    EXPECT_NEAR(VolumeMm3(record), 100 * 10 * 360, 100 * 10 * 360 * 1e-6);
}

// The dialog's path section of the last selected pair: the loop of a path
// section that holds the picked curve, or the cut of a datum-plane path with
// the placement group holding the picked face, trimmed or extended to
// geometric limits and running the reference direction, which the call sets
// when none is set yet.
TEST_P(StiffenerBuilderTest, TheLastSelectionGivesThePathSectionOfItsLoop) {
    const double along[3] = {0, 1, 0}, back[3] = {0, -1, 0};
    struct Case {
        const char* what;
        bool datum;               // a datum plane x = 50 as path, else a section of loops at x 50 and 150
        bool picksOther;          // the picked curve is none of the path's
        const double* reference;  // preset, or none
        double limits[2];         // neat-trim planes at these y (none when equal)
        bool produced;
        double x, startY, endY;   // the section's loop (either way round when startY > endY is allowed)
        bool eitherWay;
        bool referenceSet;
    } cases[] = {
        {"the picked curve's loop", false, false, nullptr, {0, 0}, true, 150, 20, 380, false, true},
        {"the loop running a preset direction", false, false, back, {0, 0}, true, 150, 380, 20, false, false},
        {"a curve no path holds", false, true, nullptr, {0, 0}, false, 0, 0, 0, false, false},
        {"a loop extended to its limits", false, false, along, {0, 400}, true, 150, 0, 400, false, false},
        {"the plane's cut with the picked face's group", true, false, along, {0, 0}, true, 50, 0, 400, false, false},
        {"the cut trimmed to its limits", true, false, along, {100, 300}, true, 50, 100, 300, false, false},
        {"the cut setting the direction", true, false, nullptr, {100, 300}, true, 50, 100, 300, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedBuilder b = NewBuilder();
        const std::vector<tag_t> top = TopFaces();
        b->GetPlacementGeometry()->Add(Placement(top));
        tag_t picked = NULL_TAG;
        if (c.datum) {
            picked = PlateFx::DatumPlane(50, 0, 0, 1, 0, 0);
            b->GetPathGeometry()->Add(picked);
        } else {
            const tag_t paths = PathAt(50);
            picked = CURVE_create_line(std::vector<double>{150, 20, 10}.data(), std::vector<double>{150, 380, 10}.data());
            SC_section_add_element(paths, {picked});
            b->GetPathGeometry()->Add(paths);
            if (c.picksOther)
                picked = CURVE_create_line(std::vector<double>{250, 20, 40}.data(), std::vector<double>{250, 380, 40}.data());
        }
        if (c.reference) b->SetReferenceDirection(Math::Vector3{c.reference[0], c.reference[1], c.reference[2]});
        if (c.limits[0] != c.limits[1])
            for (auto [limit, y] : {std::make_pair(b->GetStartLimit(), c.limits[0]),
                                    std::make_pair(b->GetEndLimit(), c.limits[1])}) {
                limit->SetLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_NeatTrim);
                limit->GetLimitGeometry()->SetValue(PlateFx::DatumPlane(0, y, 0, 0, 1, 0));
            }
        tag_t section = NULL_TAG;
        bool referenceSet = !c.referenceSet;
        EXPECT_EQ(b->CreateSectionFromLastSelection(top.front(), picked, &section, &referenceSet), c.produced);
        EXPECT_EQ(b->GetSortedPathGeometry()->GetSize(), 0) << "the sorted lists are cleared";
        EXPECT_EQ(referenceSet, c.referenceSet);
        if (!c.produced) {
            EXPECT_EQ(section, NULL_TAG);
            continue;
        }
        const std::vector<SC_loop> loops = SC_loop::AskLoops(section);
        ASSERT_EQ(loops.size(), 1u);
        double s[3], e[3];
        loops[0].AskStartAndEndPoints(s, e);
        if (c.eitherWay && s[1] > e[1]) std::swap(s, e);
        EXPECT_NEAR(s[0], c.x, 1e-6);
        EXPECT_NEAR(s[1], c.startY, 1e-6);
        EXPECT_NEAR(e[1], c.endY, 1e-6);
        EXPECT_NEAR(s[2], 10, 1e-6);
    }

    // Limits the loop never reaches (planes along it): the call fails and
    // leaves no section behind.
    OwnedBuilder b = NewBuilder();
    b->GetPlacementGeometry()->Add(Placement(TopFaces()));
    const tag_t paths = PathAt(50);
    b->GetPathGeometry()->Add(paths);
    for (ShipJA::StiffenerLimitBuilder* limit : {b->GetStartLimit(), b->GetEndLimit()}) {
        limit->SetLimitMethod(JA_STIFFENER_LIMIT_BUILDER_LimitType_NeatTrim);
        limit->GetLimitGeometry()->SetValue(PlateFx::DatumPlane(500, 0, 0, 1, 0, 0));
    }
    tag_t section = NULL_TAG;
    bool referenceSet = false;
    EXPECT_NE(Code([&] {
                  b->CreateSectionFromLastSelection(NULL_TAG, SC_section_ask_all_members(paths).front(), &section,
                                                    &referenceSet);
              }),
              0);
    EXPECT_EQ(section, NULL_TAG);
}

INSTANTIATE_TEST_SUITE_P(Collaboration, StiffenerBuilderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "CpdOn" : "CpdOff"; });

}  // namespace
