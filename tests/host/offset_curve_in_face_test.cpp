// Offset curves in faces as a service without a feature: where the offsets
// of each result set lie, which sets are passed over when the faces cannot
// hold them, how open chains run on to the faces' edges, and the welding
// utilities' flip test that puts a positive offset on the faces' side of a
// plate edge whichever way the edge runs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "block_faces.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/offset_curve_face_data.h"
#include "vemo/offset_curve_in_face.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/weld_utils.h"

namespace offset_curve_face_data_test {

using namespace Vemo;

struct DataDeleter {
    void operator()(OCF_appl_data_s* d) const { OCF_free_appl_data(d); }
};
using DataPtr = std::unique_ptr<OCF_appl_data_s, DataDeleter>;

class OffsetCurveData : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "offset_curve_data.prt").c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
        m_partTag = OM_ask_object_tag(m_part);
        m_scale = PART_ask_kernel_scale(m_part);
        m_top = TopOfBlock();
        ASSERT_NE(m_top, NULL_TAG);
    }
    void TearDown() override { PART_close_all(); }

    tag_t TopOfBlock() { return keelform_test::TopFaceOfBlock(m_cm); }
    static tag_t Line(double x0, double y0, double x1, double y1, double z = 100) {
        const double a[3] = {x0, y0, z}, b[3] = {x1, y1, z};
        return CURVE_create_line(a, b);
    }
    tag_t Faces() {
        tag_t faces = SC_create_face_collector();
        SC_add_faces_rule(faces, {m_top});
        return faces;
    }
    DataPtr Data() {
        DataPtr d(OCF_create_appl_data(m_partTag, Faces()));
        d->distanceTolerance = 0.03;
        d->angleTolerance = 0.5;
        return d;
    }
    static tag_t Section(const std::vector<tag_t>& curves) {
        return WELD_UTILS_create_section_from_curves(curves, 0.03, 0.5);
    }
    // The ends of a result curve, part units, ordered by x.
    void Ends(const OCF_result_set_s& r, std::size_t i, double low[3], double high[3]) const {
        ASSERT_LT(i, r.curves.size());
        double a[3], b[3];
        QG_CURVE_eval(r.curves[i], r.intervals[i].value[0], 0, a);
        QG_CURVE_eval(r.curves[i], r.intervals[i].value[1], 0, b);
        const bool swap = a[0] > b[0];
        for (int k = 0; k < 3; ++k) {
            low[k] = (swap ? b[k] : a[k]) / m_scale;
            high[k] = (swap ? a[k] : b[k]) / m_scale;
        }
    }

    // The result set holds one straight curve from x `from` to `to` along y
    // at the top face's height.
    void ExpectOneLine(const OCF_result_set_s& r, double from, double to, double y) const {
        ASSERT_EQ(r.curves.size(), 1u);
        double low[3], high[3];
        Ends(r, 0, low, high);
        EXPECT_NEAR(low[0], from, 1e-6);
        EXPECT_NEAR(high[0], to, 1e-6);
        EXPECT_NEAR(low[1], y, 1e-6);
        EXPECT_NEAR(high[1], y, 1e-6);
        EXPECT_NEAR(low[2], 100, 1e-6);
        EXPECT_NEAR(high[2], 100, 1e-6);
    }

    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
    tag_t m_partTag = NULL_TAG;
    tag_t m_top = NULL_TAG;
    double m_scale = 1;
};

// Each result set lies at its own distance on the side the sign and the
// data set's direction give; a result set the faces cannot hold is passed
// over (failed, no curves) while the others of the same data set are made.
TEST_F(OffsetCurveData, ResultSetsLieAtTheirDistanceAndFailuresArePassedOver) {
    struct Case {
        const char* name;
        int direction;
        double offset;
        int state;
        double y;  // of the offset, when made
    } cases[] = {
        {"left", 1, 50, OCF_STATE_MADE, 300},
        {"direction turned", -1, 50, OCF_STATE_MADE, 200},
        {"negative", 1, -75, OCF_STATE_MADE, 175},
        {"beyond the face", 1, 400, OCF_STATE_FAILED, 0},
    };
    DataPtr d = Data();
    std::vector<std::pair<int, int>> sets;  // data set, result set of each case
    for (const Case& c : cases) {
        const int set = OCF_add_data_set(d.get(), Section({Line(100, 250, 900, 250)}), c.direction);
        sets.push_back({set, OCF_add_result_set(d.get(), set, c.offset)});
    }
    // A second result set on the first data set, made beside the first.
    const int second = OCF_add_result_set(d.get(), 0, 100);
    ASSERT_EQ(OCF_create_offset_curves_on_surface(d.get()), 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const OCF_data_set_s& set = d->dataSets[static_cast<std::size_t>(sets[i].first)];
        const OCF_result_set_s& r = set.results[static_cast<std::size_t>(sets[i].second)];
        EXPECT_EQ(r.state, c.state);
        EXPECT_EQ(set.state, c.state);
        EXPECT_FALSE(set.closed);
        if (c.state != OCF_STATE_MADE) {
            EXPECT_TRUE(r.curves.empty());
            continue;
        }
        ExpectOneLine(r, 100, 900, c.y);
    }
    const OCF_result_set_s& extra = d->dataSets[0].results[static_cast<std::size_t>(second)];
    EXPECT_EQ(extra.state, OCF_STATE_MADE);
    ExpectOneLine(extra, 100, 900, 350);
}

// With nothing the faces can hold the service answers its code and every
// set is marked failed; a data set whose section holds no chain fails
// without stopping the others.
TEST_F(OffsetCurveData, NothingMadeAnswersItsCodeAndEmptySectionsFail) {
    DataPtr d = Data();
    const int empty = OCF_add_data_set(d.get(), SC_create_section(), 1);
    OCF_add_result_set(d.get(), empty, 10);
    const int far = OCF_add_data_set(d.get(), Section({Line(100, 250, 900, 250)}), 1);
    OCF_add_result_set(d.get(), far, 600);
    EXPECT_EQ(OCF_create_offset_curves_on_surface(d.get()), OCF_ERR_NO_OFFSET);
    for (const OCF_data_set_s& set : d->dataSets) {
        EXPECT_EQ(set.state, OCF_STATE_FAILED);
        EXPECT_EQ(set.results[0].state, OCF_STATE_FAILED);
        EXPECT_TRUE(set.results[0].curves.empty());
    }
    // Adding a set that can be made makes the next run succeed on it alone.
    const int near = OCF_add_data_set(d.get(), Section({Line(100, 250, 900, 250)}), 1);
    OCF_add_result_set(d.get(), near, 10);
    EXPECT_EQ(OCF_create_offset_curves_on_surface(d.get()), 0);
    EXPECT_EQ(d->dataSets[static_cast<std::size_t>(empty)].state, OCF_STATE_FAILED);
    EXPECT_EQ(d->dataSets[static_cast<std::size_t>(near)].results[0].state, OCF_STATE_MADE);
    EXPECT_EQ(d->dataSets[static_cast<std::size_t>(near)].results[0].curves.size(), 1u);
}

// An open chain ends where it ends unless the data ask it to run on: then
// its offset reaches the faces' edges along the end tangents.
TEST_F(OffsetCurveData, OpenChainsRunOnToTheFacesEdgesOnlyWhenAsked) {
    struct Case {
        const char* name;
        int option;
        double from, to;
    } cases[] = {{"as given", OCF_OPEN_SECTION_AS_GIVEN, 300, 700}, {"extended", OCF_OPEN_SECTION_EXTEND, 0, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataPtr d = Data();
        OCF_set_open_section(d.get(), c.option);
        const int set = OCF_add_data_set(d.get(), Section({Line(300, 250, 700, 250)}), 1);
        OCF_add_result_set(d.get(), set, 50);
        ASSERT_EQ(OCF_create_offset_curves_on_surface(d.get()), 0);
        ExpectOneLine(d->dataSets[0].results[0], c.from, c.to, 300);
    }
}

// On a plate edge the flip test turns the direction so that a positive
// offset runs onto the face whichever way the edge's curves run; inside the
// face (both sides on it) and off it nothing is flipped.
TEST_F(OffsetCurveData, FlipTestPutsPositiveOffsetsOnTheFaceSideOfAnEdge) {
    struct Case {
        const char* name;
        double x0, y0, x1, y1;
        bool found, flip;
        double y;  // of the offset 10, when made
    } cases[] = {
        {"edge running +x", 0, 0, 1000, 0, true, false, 10},
        {"edge running -x", 1000, 0, 0, 0, true, true, 10},
        {"far edge running +x", 0, 500, 1000, 500, true, true, 490},
        {"inside the face", 0, 250, 1000, 250, true, false, 260},
        {"off the face", 0, -50, 1000, -50, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataPtr d = Data();
        const int set = OCF_add_data_set(d.get(), Section({Line(c.x0, c.y0, c.x1, c.y1)}), 1);
        double point[3], direction[3];
        const bool found = OCF_ask_reference_point_and_direction(d.get(), set, point, direction);
        ASSERT_EQ(found, c.found);
        if (!found) continue;
        EXPECT_NEAR(point[0], c.x0, 1e-9);
        EXPECT_NEAR(point[1], c.y0, 1e-9);
        EXPECT_NEAR(direction[0], c.x1 > c.x0 ? 1 : -1, 1e-9);
        const bool flip = WELD_UTILS_must_flip_offset_face({m_top}, point, direction, d->distanceTolerance);
        EXPECT_EQ(flip, c.flip);
        if (flip) d->dataSets[static_cast<std::size_t>(set)].direction = -1;
        OCF_add_result_set(d.get(), set, 10);
        ASSERT_EQ(OCF_create_offset_curves_on_surface(d.get()), 0);
        ExpectOneLine(d->dataSets[0].results[0], 0, 1000, c.y);
    }
}

// Bad data answer their codes before anything is made.
TEST_F(OffsetCurveData, BadDataAnswerTheirCodes) {
    auto code = [](auto&& call) {
        try {
            call();
        } catch (const Error::Exception& e) {
            return e.askCode();
        }
        return 0;
    };
    DataPtr d = Data();
    const tag_t section = Section({Line(100, 250, 900, 250)});
    EXPECT_EQ(code([&] { OCF_add_data_set(d.get(), section, 0); }), OCF_ERR_BAD_DATA);
    EXPECT_EQ(code([&] { OCF_add_data_set(d.get(), NULL_TAG, 1); }), OCF_ERR_BAD_DATA);
    EXPECT_EQ(code([&] { OCF_add_data_set(nullptr, section, 1); }), OCF_ERR_BAD_DATA);
    EXPECT_EQ(code([&] { OCF_add_result_set(d.get(), 3, 10); }), OCF_ERR_BAD_DATA);
    EXPECT_EQ(code([&] { OCF_set_open_section(d.get(), 1); }), OCF_ERR_BAD_DATA);
    EXPECT_EQ(code([&] { OCF_create_appl_data(NULL_TAG, Faces()); }), PART_ERR_INVALID_PART);
    EXPECT_EQ(code([&] { WELD_UTILS_create_section_from_curves({}, 0.03, 0.5); }), ERROR_INVALID_ARGUMENT);
    const int set = OCF_add_data_set(d.get(), section, 1);
    OCF_add_result_set(d.get(), set, 10);
    d->distanceTolerance = 0;
    EXPECT_EQ(code([&] { OCF_create_offset_curves_on_surface(d.get()); }), AOCS_ERR_BAD_INPUT);
    EXPECT_EQ(d->dataSets[0].results[0].state, OCF_STATE_PENDING);
}

}  // namespace offset_curve_face_data_test

namespace offset_curve_face_data_test {

// A chain along a sheet's own free edges: imprinting makes no new edge
// there, yet the offset is made from those edges, on both a whole edge and
// a part of one.
TEST_F(OffsetCurveData, ChainsAlongASheetsFreeEdgeAreOffsetFromThatEdge) {
    QG_AXIS2_sf_t frame = {{1.0, 0.5, 0.0}, {0, 0, 1}, {1, 0, 0}};
    tag_t kernelSheet = NULL_TAG;
    ASSERT_EQ(QG_BODY_create_sheet_rectangle(2.0, 1.0, &frame, &kernelSheet), 0);
    const tag_t sheet = SOLID_create_free_body(m_part, kernelSheet);
    const tag_t face = BODY_ask_faces(sheet).at(0);
    struct Case {
        const char* name;
        double x0, x1;
    } cases[] = {{"the whole edge", 0, 2000}, {"a part of the edge", 100, 1900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tag_t faces = SC_create_face_collector();
        SC_add_faces_rule(faces, {face});
        DataPtr d(OCF_create_appl_data(m_partTag, faces));
        d->distanceTolerance = 0.03;
        d->angleTolerance = 0.5;
        const int set = OCF_add_data_set(d.get(), Section({Line(c.x0, 0, c.x1, 0, 0)}), 1);
        OCF_add_result_set(d.get(), set, 10);
        OCF_add_result_set(d.get(), set, -10);
        ASSERT_EQ(OCF_create_offset_curves_on_surface(d.get()), 0);
        const OCF_result_set_s& onFace = d->dataSets[0].results[0];
        ASSERT_EQ(onFace.state, OCF_STATE_MADE);
        ASSERT_EQ(onFace.curves.size(), 1u);
        double low[3], high[3];
        Ends(onFace, 0, low, high);
        EXPECT_NEAR(low[0], c.x0, 1e-6);
        EXPECT_NEAR(high[0], c.x1, 1e-6);
        EXPECT_NEAR(low[1], 10, 1e-6);
        EXPECT_NEAR(high[1], 10, 1e-6);
        EXPECT_NEAR(low[2], 0, 1e-6);
        // Off the sheet there is nothing to hold the other side.
        EXPECT_EQ(d->dataSets[0].results[1].state, OCF_STATE_FAILED);
    }
}

}  // namespace offset_curve_face_data_test
