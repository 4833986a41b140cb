// Composite-curve features: copies, in the work part, of a line and a plate
// edge of another part, made through the builder; an associative copy
// follows its sources when that part changes, keeping its curves' tags, a
// fixed one does not; sources that cannot be copied are refused with nothing
// made, a lost one leaves the copies as they were; the copies go with their
// feature, and the part that holds them saves on its own.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/composite_curve.h"
#include "vemo/composite_curve_builder.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace composite_curve_test {

using namespace Vemo;
using ModlCurveJA::CompositeCurveBuilder;

using Ends = std::array<double, 6>;

// The curve's (or edge's) positions at its low and high limit.
Ends EndsOf(tag_t curve) {
    EVC_p_t e = nullptr;
    Ends out{};
    if (EVC_initialize(curve, &e) != 0) return out;
    double limits[2];
    EVC_ask_curve_limits(e, limits);
    EVC_evaluate(e, 0, limits[0], &out[0], nullptr);
    EVC_evaluate(e, 0, limits[1], &out[3], nullptr);
    EVC_free(e);
    return out;
}

void ExpectSameEnds(tag_t copy, tag_t source) {
    const Ends a = EndsOf(copy), b = EndsOf(source);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << i;
}

int CodeOf(void (*call)(void*), void* data) {
    try {
        call(data);
    } catch (Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}

class CompositeCurve : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_source = PART_create_part((::testing::TempDir() + "composite_source.prt").c_str(), PART_UNITS_METRIC);
        // A plate whose faces keep their labels through its builds, so that
        // its edges follow them.
        m_plate = PlateFx::MakeBody([this] { return PlateFx::FlatPlate(m_length); }, true);
        const double a[3] = {0, 0, 200}, b[3] = {300, 0, 200};
        m_line = CURVE_create_line(a, b);
        m_part = PART_create_part((::testing::TempDir() + "composite_target.prt").c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
    }
    void TearDown() override { PART_close_all(); }

    // An edge of the plate along its length.
    tag_t LongEdge() const {
        for (tag_t e : BODY_ask_edges(m_plate)) {
            const Ends x = EndsOf(e);
            if (std::abs(x[1] - x[4]) < 1e-9 && std::abs(x[2] - x[5]) < 1e-9) return e;
        }
        return NULL_TAG;
    }
    static double Length(const Ends& x) { return std::abs(x[3] - x[0]); }
    FEATURE_RECORD* Make(const std::vector<tag_t>& sources, bool associative) {
        CompositeCurveBuilder* b = CompositeCurveBuilder::Create(m_cm, nullptr);
        b->SetSources(sources);
        b->SetAssociative(associative);
        const tag_t made = JAX_commit_builder(b);
        JAX_destroy_builder(b);
        return FREC_ask_frec_of_object(made);
    }
    std::size_t RecordCount() const { return FREC_ask_all_frecs_of_part(m_cm).size(); }

    PART_part* m_source = nullptr;
    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
    double m_length = 200;
    tag_t m_plate = NULL_TAG;
    tag_t m_line = NULL_TAG;
};

TEST_F(CompositeCurve, CopiesOfAnotherPartFollowTheirSourcesWhenAssociative) {
    const tag_t edge = LongEdge();
    ASSERT_NE(edge, NULL_TAG);
    // The edge as the other part's own selections hold it.
    CONTEXT_set_work_part(m_source);
    const tag_t reference = EDGEREF_create(edge);
    CONTEXT_set_work_part(m_part);
    FEATURE_RECORD* following = Make({m_line, reference}, true);
    FEATURE_RECORD* fixed = Make({m_line, edge}, false);
    ASSERT_NE(following, nullptr);
    ASSERT_NE(fixed, nullptr);
    const std::vector<tag_t> curves = CCURVE_ask_curves(following);
    ASSERT_EQ(curves.size(), 2u);
    for (tag_t c : curves) {
        EXPECT_EQ(PART_ask_part_of_object(c), m_part);
        EXPECT_EQ(CM_ask_feature_of_curve(c), following);
    }
    ExpectSameEnds(curves[0], m_line);
    ExpectSameEnds(curves[1], edge);
    const std::vector<tag_t> fixedCurves = CCURVE_ask_curves(fixed);
    const Ends fixedLine = EndsOf(fixedCurves[0]), fixedEdge = EndsOf(fixedCurves[1]);

    EXPECT_NEAR(Length(EndsOf(curves[1])), 200, 1e-9);

    // The other part changes: the plate shortens and the line moves, in an
    // update of that part, which holds no copies.
    m_length = 120;
    CONTEXT_set_work_part(m_source);
    FREC_mark_out_of_date(PlateFx::RecordOfBody(m_plate));
    const double a[3] = {0, 10, 200}, b[3] = {150, 10, 200};
    CURVE_edit_geometry(m_line, CURVE_create_line(a, b));
    UPDATE_do_update();
    CONTEXT_set_work_part(m_part);
    EXPECT_EQ(CCURVE_ask_curves(following), curves) << "the curves keep their tags";
    ExpectSameEnds(curves[0], m_line);
    ExpectSameEnds(curves[1], edge);
    EXPECT_NEAR(Length(EndsOf(curves[1])), 120, 1e-9);
    const Ends line = EndsOf(curves[0]);
    EXPECT_NEAR(line[3], 150, 1e-9);
    EXPECT_EQ(EndsOf(fixedCurves[0]), fixedLine);
    EXPECT_EQ(EndsOf(fixedCurves[1]), fixedEdge);

    // The part holding the copies saves without the other part.
    EXPECT_EQ(CodeOf([](void* p) { PART_save(static_cast<PART_part*>(p)); }, m_part), 0);

    // The copies go with their feature.
    FREC_delete_features({following});
    for (tag_t c : curves) EXPECT_FALSE(CURVE_is_curve(c));
}

TEST_F(CompositeCurve, SourcesThatCannotBeCopiedAreRefusedAndALostOneLeavesTheCopies) {
    double o[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    const tag_t plane = DPLANE_create(o, n);
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    const tag_t gone = CURVE_create_line(a, b);
    OM_delete_object(OM::TAG_ask_pointer_of_tag(gone));
    struct Case {
        const char* what;
        std::vector<tag_t> sources;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"a datum plane", {m_line, plane}},
        {"a deleted curve", {gone}},
        {"no tag", {NULL_TAG}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = RecordCount();
        CompositeCurveBuilder* builder = CompositeCurveBuilder::Create(m_cm, nullptr);
        builder->SetSources(c.sources);
        EXPECT_EQ(builder->validate_nothrow(), CCURVE_ERR_BAD_INPUT);
        EXPECT_EQ(CodeOf([](void* x) { JAX_commit_builder(static_cast<CompositeCurveBuilder*>(x)); }, builder),
                  CCURVE_ERR_BAD_INPUT);
        JAX_destroy_builder(builder);
        EXPECT_EQ(RecordCount(), before);
    }

    FEATURE_RECORD* record = Make({m_line}, true);
    const tag_t copy = CCURVE_ask_curves(record).at(0);
    const Ends before = EndsOf(copy);
    OM_delete_object(OM::TAG_ask_pointer_of_tag(m_line));
    UPDATE_do_update();
    EXPECT_EQ(CCURVE_ask_curves(record), std::vector<tag_t>{copy});
    EXPECT_EQ(EndsOf(copy), before);
    EXPECT_EQ(CM_apply_frec(record, true), CCURVE_ERR_SOURCE_LOST);
}

}  // namespace composite_curve_test
