// Trace lines on a flat plate 1000 x 600 (x 0..1000, y 0..600): datum planes
// across at x = 200, 500, 800; lines evenly spaced between a start curve at
// y = 100 and an end curve at y = 500, or offset from a reference curve at
// y = 200. Results are read from the curves on the faces the commit made,
// and again from the saved and reopened part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/ShipJA_TraceLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TraceLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/curve_on_surface.h"
#include "vemo/datum.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/intersection_curve.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_distance.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
#include "vemo/update.h"

using namespace Vemo;
using ShipJA::TraceLinesBuilder;

namespace {

struct TraceFxLine {
    double x0, y0, x1, y1;
};

class TraceLinesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_path = ::testing::TempDir() + "trace_lines_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".prt";
        m_part = PlateFx::NewPart(m_path);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
        m_face = PlateFx::SheetFace(0, 0, 1000, 600);
        m_datums.clear();
        for (double x : {200.0, 500.0, 800.0}) m_datums.push_back(DatumFeature(x));
    }
    void TearDown() override { PART_close_all(); }

    static tag_t DatumFeature(double x) {
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_datum_plane_feature(PlateFx::DatumPlane(x, 0, 0, 1, 0, 0), &record), 0);
        return OM_ask_object_tag(record);
    }
    static void AddLines(SC_section* section, const std::vector<TraceFxLine>& lines) {
        for (const TraceFxLine& l : lines) {
            const double a[3] = {l.x0, l.y0, 0}, b[3] = {l.x1, l.y1, 0};
            SC_section_add_element(OM_ask_object_tag(section), {CURVE_create_line(a, b)});
        }
    }
    TraceLinesBuilder* NewBuilder(int type, int count, bool associative = true) {
        TraceLinesBuilder* b = ShipJA::TraceLinesBuilderFactory::Create(m_cm, nullptr);
        SC_add_faces_rule(OM_ask_object_tag(b->GetPlacementFace()), {m_face});
        for (tag_t d : m_datums) b->GetDatumPlanes()->Add(d);
        b->SetOffsetType(static_cast<JA_TRACE_LINES_BUILDER_TraceLineType>(type));
        b->SetAssociative(associative);
        if (type == 0) {
            b->SetCurveCount(count);
            AddLines(b->GetStartCurve(), {{0, 100, 1000, 100}});
            AddLines(b->GetEndCurve(), {{0, 500, 1000, 500}});
        } else {
            b->SetOffsetCurveCount(count);
            // Running towards -x, the reference's offset side is +y on a face whose normal is +z.
            AddLines(b->GetReferenceCurve(), {{1000, 200, 0, 200}});
        }
        return b;
    }
    FEATURE_RECORD* Commit(TraceLinesBuilder* b) {
        tag_t made = JAX_commit_builder(b);
        JAX_destroy_builder(b);
        return FREC_ask_frec_of_object(made);
    }
    static Ship::TraceLines* Parms(FEATURE_RECORD* record) {
        return record ? static_cast<Ship::TraceLines*>(record->GetParms()) : nullptr;
    }
    // The curve-on-surface records of the part, in history order.
    std::vector<FEATURE_RECORD*> CurvesOnFaces(CM_part* cm) const {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm))
            if (COS_is_feature(r)) out.push_back(r);
        return out;
    }
    static FEATURE_RECORD* TraceLinesOf(CM_part* cm) {
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(cm))
            if (r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::TraceLinesClassId)) return r;
        return nullptr;
    }
    // The distance of a line's curve from the point (x, y, 0).
    static double Off(FEATURE_RECORD* line, double x, double y) {
        const double at[3] = {x, y, 0};
        double distance = -1.0;
        EXPECT_TRUE(MODL_ask_distance_to_point(COS_ask_curve(line), at, &distance));
        return distance;
    }
    // Every line passes through the points it was given, within 0.01.
    static void ExpectThroughItsPoints(FEATURE_RECORD* line) {
        for (const COS_point_s& p : COS_ask(line).points) {
            double at[3], distance = -1.0;
            ASSERT_TRUE(COS_ask_point_position(p, at));
            ASSERT_TRUE(MODL_ask_distance_to_point(COS_ask_curve(line), at, &distance));
            EXPECT_LT(distance, 0.01);
            EXPECT_NEAR(at[2], 0.0, 1e-9);
        }
    }

    std::string m_path;
    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
    tag_t m_face = NULL_TAG;
    std::vector<tag_t> m_datums;
};

// Three evenly spaced lines cross each datum plane at 100, 200 and 300 from
// the start curve; the feature owns its intersection curve and the three
// lines, and the saved part gives them back.
TEST_F(TraceLinesFixture, EqualSpacingPutsTheLinesAtEqualStepsAndSurvivesTheFile) {
    FEATURE_RECORD* record = Commit(NewBuilder(0, 3));
    ASSERT_NE(record, nullptr);
    Ship::TraceLines* f = Parms(record);
    ASSERT_EQ(f->GetCurveOnSurfaceSlavesCount(), 3);
    EXPECT_TRUE(ICURVE_is_intersection_curve(FREC_ask_frec_of_object(f->GetSlaveIntersectCurve())));
    EXPECT_EQ(FREC_ask_slave_features(record).size(), 4u);
    for (int i = 0; i < 3; ++i) {
        FEATURE_RECORD* line = FREC_ask_frec_of_object(f->GetCurveOnSurfaceSlaves(i));
        ASSERT_TRUE(COS_is_feature(line)) << i;
        EXPECT_EQ(COS_ask(line).points.size(), 3u);
        for (double x : {200.0, 500.0, 800.0}) EXPECT_LT(Off(line, x, 100.0 * (i + 2)), 0.01) << i << " at " << x;
        ExpectThroughItsPoints(line);
    }

    PART_save(m_part);
    PART_close_all();
    PART_part* reopened = PART_open(m_path);
    ASSERT_NE(reopened, nullptr);
    CM_part* cm = PART_ask_cm_part_of_part_p(reopened);
    FEATURE_RECORD* again = TraceLinesOf(cm);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Parms(again)->GetOffsetType(), 0);
    EXPECT_EQ(Parms(again)->GetDatumElementsCount(), 3);
    std::vector<FEATURE_RECORD*> lines = CurvesOnFaces(cm);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_LT(Off(FREC_ask_frec_of_object(Parms(again)->GetCurveOnSurfaceSlaves(i)), 500, 100.0 * (i + 2)), 0.01);
}

// Offset lines step away from the reference by the offset as long as the
// datum curve reaches (400 on the +y side, 200 on the other); a line that
// reaches no datum curve has no curve. Lengths and tolerance are compared
// in one unit: a point 1 short of the end is still placed.
TEST_F(TraceLinesFixture, OffsetLinesStopWhereTheDatumCurvesEnd) {
    struct Case {
        const char* what;
        double offset;
        int count;
        bool direction;
        std::vector<double> ys;  // the y of each line; NAN for none
    };
    const Case cases[] = {
        {"offset 150", 150, 3, false, {350, 500, NAN}},
        {"other side", 150, 3, true, {50, NAN, NAN}},
        {"one short of the end", 199.5, 2, false, {399.5, 599}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        TraceLinesBuilder* b = NewBuilder(1, c.count);
        EXP_edit_exp(OM_ask_object_tag(m_part), b->GetOffset(), std::to_string(c.offset).c_str());
        b->SetDirection(c.direction);
        FEATURE_RECORD* record = Commit(b);
        ASSERT_NE(record, nullptr) << c.what;
        Ship::TraceLines* f = Parms(record);
        ASSERT_EQ(f->GetCurveOnSurfaceSlavesCount(), c.count) << c.what;
        std::size_t made = 0;
        for (int i = 0; i < c.count; ++i) {
            FEATURE_RECORD* line = FREC_ask_frec_of_object(f->GetCurveOnSurfaceSlaves(i));
            if (std::isnan(c.ys[i])) {
                EXPECT_EQ(f->GetCurveOnSurfaceSlaves(i), NULL_TAG) << c.what << " " << i;
                continue;
            }
            ++made;
            ASSERT_TRUE(COS_is_feature(line)) << c.what << " " << i;
            for (double x : {200.0, 500.0, 800.0}) EXPECT_LT(Off(line, x, c.ys[i]), 0.01) << c.what << " " << i;
            ExpectThroughItsPoints(line);
        }
        EXPECT_EQ(CurvesOnFaces(m_cm).size(), made) << c.what;
    }
}

// An edit from five lines to three deletes the fourth and fifth curves and
// moves the others; an edit never loses the feature's inputs.
TEST_F(TraceLinesFixture, FiveLinesEditedToThreeDeleteTheLastTwo) {
    FEATURE_RECORD* record = Commit(NewBuilder(0, 5));
    ASSERT_NE(record, nullptr);
    std::vector<tag_t> before;
    for (int i = 0; i < 5; ++i) before.push_back(Parms(record)->GetCurveOnSurfaceSlaves(i));
    ASSERT_EQ(CurvesOnFaces(m_cm).size(), 5u);

    TraceLinesBuilder* edit = ShipJA::TraceLinesBuilderFactory::Create(m_cm, record);
    EXPECT_TRUE(edit->GetAssociative());
    EXPECT_EQ(edit->GetCurveCount(), 5);
    EXPECT_EQ(edit->GetDatumPlanes()->GetSize(), 3);
    edit->SetCurveCount(3);
    EXPECT_EQ(Commit(edit), record);

    Ship::TraceLines* f = Parms(record);
    ASSERT_EQ(f->GetCurveOnSurfaceSlavesCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(f->GetCurveOnSurfaceSlaves(i), before[i]);
        EXPECT_LT(Off(FREC_ask_frec_of_object(before[i]), 500, 100 + 100.0 * (i + 1)), 0.01) << i;
    }
    for (int i = 3; i < 5; ++i) EXPECT_EQ(FREC_ask_frec_of_object(before[i]), nullptr) << i;
    EXPECT_EQ(CurvesOnFaces(m_cm).size(), 3u);

    // The feature goes with its members.
    FREC_delete_features({record});
    UPDATE_do_update();
    EXPECT_TRUE(CurvesOnFaces(m_cm).empty());
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(m_cm)) EXPECT_FALSE(ICURVE_is_intersection_curve(r));
}

// Without associativity the commit leaves only the curves on the faces.
TEST_F(TraceLinesFixture, WithoutAssociativityOnlyTheCurvesRemain) {
    EXPECT_EQ(Commit(NewBuilder(0, 3, false)), nullptr);
    EXPECT_EQ(TraceLinesOf(m_cm), nullptr);
    std::vector<FEATURE_RECORD*> lines = CurvesOnFaces(m_cm);
    ASSERT_EQ(lines.size(), 3u);
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(m_cm)) EXPECT_FALSE(ICURVE_is_intersection_curve(r));
    EXPECT_LT(Off(lines[1], 200, 300), 0.01);
}

// The spacing of evenly spaced lines between a start curve and a slanted end
// curve: smallest where the datum curve is shortest.
TEST_F(TraceLinesFixture, SeparationOfATrapezoid) {
    TraceLinesBuilder* b = ShipJA::TraceLinesBuilderFactory::Create(m_cm, nullptr);
    SC_add_faces_rule(OM_ask_object_tag(b->GetPlacementFace()), {m_face});
    b->GetDatumPlanes()->Add(m_datums[0]);
    b->GetDatumPlanes()->Add(m_datums[2]);
    AddLines(b->GetStartCurve(), {{0, 100, 1000, 100}});
    AddLines(b->GetEndCurve(), {{0, 300, 1000, 500}});
    double lo = -1, hi = -1;
    b->SetCurveCount(0);
    EXPECT_FALSE(b->FindMinAndMaxSeparation(&lo, &hi));
    b->SetCurveCount(3);
    ASSERT_TRUE(b->FindMinAndMaxSeparation(&lo, &hi));
    EXPECT_NEAR(lo, 240.0 / 4, 1e-6);
    EXPECT_NEAR(hi, 360.0 / 4, 1e-6);
    b->SetOffsetType(JA_TRACE_LINES_BUILDER_TraceLineType_Offset);
    EXPECT_FALSE(b->FindMinAndMaxSeparation(&lo, &hi));
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 0.0);
    JAX_destroy_builder(b);
}

// Inputs the lines cannot be made from fail with their codes and leave no
// feature and no curve behind.
TEST_F(TraceLinesFixture, BadInputFailsWithItsCodeAndLeavesNothing) {
    struct Case {
        const char* what;
        int code;
        void (*spoil)(TraceLinesBuilder*);
    };
    const Case cases[] = {
        {"faces that do not meet smoothly", 670515,
         [](TraceLinesBuilder* b) {
             tag_t other = PlateFx::SheetFace(1000, 0, 500, 600, 50);
             SC_add_faces_rule(OM_ask_object_tag(b->GetPlacementFace()), {other});
         }},
        {"a datum feature that is no plane", 670700,
         [](TraceLinesBuilder* b) {
             const double a[3] = {0, 0, 0}, c[3] = {1, 1, 0};
             b->GetDatumPlanes()->Add(CURVE_create_line(a, c));
         }},
        {"a start curve of two chains", 3685082,
         [](TraceLinesBuilder* b) { AddLines(b->GetStartCurve(), {{0, 150, 300, 150}}); }},
    };
    for (const Case& c : cases) {
        TraceLinesBuilder* b = NewBuilder(0, 3);
        c.spoil(b);
        // Validation sees the faces and planes; the chains only the commit joins.
        EXPECT_EQ(b->validate_nothrow(), c.code == 3685082 ? 0 : c.code) << c.what;
        try {
            JAX_commit_builder(b);
            ADD_FAILURE() << c.what;
        } catch (const Error::Exception& e) {
            EXPECT_EQ(e.askCode(), c.code) << c.what;
        }
        JAX_destroy_builder(b);
        EXPECT_EQ(TraceLinesOf(m_cm), nullptr) << c.what;
        EXPECT_TRUE(CurvesOnFaces(m_cm).empty()) << c.what;
    }
}

// A datum plane that cuts a U-shaped plate in two pieces, neither between
// the start and end curves, is left out and reported on the feature; the
// other planes still carry the lines.
TEST_F(TraceLinesFixture, ADatumPlaneOfTwoLoopsIsSkippedWithADiagnostic) {
    TearDown();
    KEELFORM_init_zanqkun();
    PART_close_all();
    m_part = PlateFx::NewPart(m_path);
    m_cm = PART_ask_cm_part_of_part_p(m_part);
    m_face = BODY_ask_faces(PlateFx::MakeBody([] {
                 const double m = 0.001;
                 const double u[8][3] = {{0, 0, 0},         {1000 * m, 0, 0},   {1000 * m, 600 * m, 0},
                                         {700 * m, 600 * m, 0}, {700 * m, 200 * m, 0}, {300 * m, 200 * m, 0},
                                         {300 * m, 600 * m, 0}, {0, 600 * m, 0}};
                 tag_t body = 0;
                 QG_BODY_create_sheet_planar(8, u, &body);
                 return body;
             })).at(0);
    m_datums = {DatumFeature(150), DatumFeature(850)};
    FEATURE_RECORD* across = nullptr;
    ASSERT_EQ(CM_create_datum_plane_feature(PlateFx::DatumPlane(0, 400, 0, 0, 1, 0), &across), 0);
    m_datums.push_back(OM_ask_object_tag(across));
    // Start and end across the U's base, so that the line runs on the plate.
    TraceLinesBuilder* b = NewBuilder(0, 1);
    SC_section_reset(OM_ask_object_tag(b->GetStartCurve()));
    AddLines(b->GetStartCurve(), {{0, 20, 1000, 20}});
    SC_section_reset(OM_ask_object_tag(b->GetEndCurve()));
    AddLines(b->GetEndCurve(), {{0, 180, 1000, 180}});
    FEATURE_RECORD* record = Commit(b);
    ASSERT_NE(record, nullptr);
    bool reported = false;
    for (const Diagnostic::Entry& d : Diagnostic::AskDiagnostics(OM_ask_object_tag(record)))
        reported = reported || d.code == 3685084;
    EXPECT_TRUE(reported);
    FEATURE_RECORD* line = FREC_ask_frec_of_object(Parms(record)->GetCurveOnSurfaceSlaves(0));
    ASSERT_TRUE(COS_is_feature(line));
    EXPECT_EQ(COS_ask(line).points.size(), 2u);
    EXPECT_LT(Off(line, 150, 100), 0.01);
    EXPECT_LT(Off(line, 850, 100), 0.01);
}

}  // namespace
