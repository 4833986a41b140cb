// The neat-trim path: a plate inside four offset datum planes in every
// thickness mode, its labels and its clean-up, also when it fails.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sc.h"

using namespace Vemo::Ship;

namespace {

class NeatTrim : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        PlateFx::NewPart("neat_trim");
        m_face = PlateFx::SheetFace(0, 0, 1000, 500);
        m_mould = PlateFx::Collector({m_face});
        // Planes at the sheet's edges, offset inwards by 100 (x) and 50 (y):
        // the plate covers x 100..900, y 50..450.
        m_boundaries = {entry(PlateFx::DatumPlane(0, 0, 0, 1, 0, 0), 100, false),
                        entry(PlateFx::DatumPlane(1000, 0, 0, 1, 0, 0), 100, true),
                        entry(PlateFx::DatumPlane(0, 0, 0, 0, 1, 0), 50, false),
                        entry(PlateFx::DatumPlane(0, 500, 0, 0, -1, 0), 50, false)};
        for (auto& b : m_boundaries) m_stored.boundaries.push_back({b.objects[0], false});
    }
    static PlateUtil_OffsetBoundaryData_t entry(tag_t object, double offset, bool flip) {
        PlateUtil_OffsetBoundaryData_t b;
        b.objects = {object};
        b.offset = offset;
        b.flip = flip;
        return b;
    }
    int run(const PlateUtil_thickenData_t& data, tag_t* body, PlateUtil_FaceLabelMap& labels,
            const std::vector<PlateUtil_OffsetBoundaryData_t>* boundaries = nullptr, tag_t mould = 0) {
        return PlateUtil_CreatePlateBodyByNeatTrim(mould ? mould : m_mould, 0, 0, 0,
                                                   boundaries ? *boundaries : m_boundaries, 1e-5, m_stored, data, 0,
                                                   body, PlateUtil_RegionAll, nullptr, labels);
    }
    tag_t m_face = 0, m_mould = 0;
    std::vector<PlateUtil_OffsetBoundaryData_t> m_boundaries;
    PlateUtil_RegionData_t m_stored;
};

TEST_F(NeatTrim, ClosedLabelledPlateInEveryMode) {
    struct Case {
        int mode;
        bool flip;
        double lo, hi;  // z extent (mm) for T 10, opposite 4, offset 0
    };
    const Case cases[] = {{0, false, 0, 10}, {0, true, -10, 0}, {1, false, -4, 6},
                          {1, true, -6, 4},  {2, false, -5, 5}, {2, true, -5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flip " << c.flip);
        PlateUtil_thickenData_t data;
        data.thickness = 10;
        data.oppositeThickness = 4;
        data.mode = c.mode;
        data.flip = c.flip;
        int bodies = PlateFx::SessionBodyCount();
        tag_t body = 0;
        PlateUtil_FaceLabelMap labels;
        ASSERT_EQ(run(data, &body, labels), 0);
        ASSERT_NE(body, 0u);
        EXPECT_EQ(PlateFx::SessionBodyCount(), bodies + 1);
        int type = 0;
        QG_BODY_ask_type(body, &type);
        EXPECT_EQ(type, QG_BODY_type_solid);
        double volume = 0;
        QG_TOPOL_eval_mass_props(1, &body, 0.0, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
        const double expected = 800.0 * 400 * 10;
        EXPECT_NEAR(volume * 1e9, expected, expected * 1e-6);
        QG_BOX_t box;
        QG_TOPOL_find_box(body, &box);
        EXPECT_NEAR(box.coord[0] * 1000, 100, 1e-5);
        EXPECT_NEAR(box.coord[3] * 1000, 900, 1e-5);
        EXPECT_NEAR(box.coord[2] * 1000, c.lo, 1e-5);
        EXPECT_NEAR(box.coord[5] * 1000, c.hi, 1e-5);
        // Numbers count up within each side, in the kernel's face order.
        std::map<int, std::vector<int>> bySide;
        for (tag_t f : PlateFx::KernelFaces(body)) {
            ASSERT_TRUE(labels.count(f));
            bySide[labels[f].side].push_back(labels[f].number);
            EXPECT_EQ(PlateUtil_AskTempMoldFaceAttrib(f), 3);  // removed from the finished body
        }
        EXPECT_EQ(bySide[0], std::vector<int>{1});
        EXPECT_EQ(bySide[1], std::vector<int>{200000});
        EXPECT_EQ(bySide[2], (std::vector<int>{300000, 300001, 300002, 300003}));
        EXPECT_EQ(PlateUtil_AskRegionEntityAttrib(body), 0);
        QG_ENTITY_delete(1, &body);
    }
}

TEST_F(NeatTrim, CurveBoundariesCutAlongTheProjectionDirection) {
    // Planes bound the plate in x, lines above the sheet in y; the lines are
    // imprinted along the direction and swept into side faces along it.
    std::vector<PlateUtil_OffsetBoundaryData_t> planes = {m_boundaries[0], m_boundaries[1]};
    tag_t section = SC_create_section();
    const double a[3] = {-50, 50, 30}, b[3] = {1050, 50, 30}, c[3] = {-50, 450, 30}, d[3] = {1050, 450, 30};
    SC_section_add_element(section, {CURVE_create_line(a, b)});
    SC_section_add_element(section, {CURVE_create_line(c, d)});
    const double down[3] = {0, 0, -1};
    tag_t direction = DIRR_create(down);
    PlateUtil_thickenData_t data;
    data.thickness = 10;
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        PlateUtil_FaceLabelMap labels;
        tag_t body = 0;
        int bodies = PlateFx::SessionBodyCount(), geoms = PlateFx::SessionGeometryCount();
        ASSERT_EQ(PlateUtil_CreatePlateBodyByNeatTrim(m_mould, section, mode, direction, planes, 1e-5, m_stored, data,
                                                      0, &body, PlateUtil_RegionAll, nullptr, labels),
                  0);
        ASSERT_NE(body, 0u);
        double volume = 0;
        QG_TOPOL_eval_mass_props(1, &body, 0.0, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NEAR(volume * 1e9, 800.0 * 400 * 10, 800.0 * 400 * 10 * 1e-6);
        EXPECT_EQ(PlateFx::SessionBodyCount(), bodies + 1);
        EXPECT_EQ(PlateFx::SessionGeometryCount(), geoms);  // converted curves are not left behind
        QG_ENTITY_delete(1, &body);
    }
    // Without a direction the lines can neither cut the sheet nor give side
    // faces: no plate, rather than one missing those boundaries.
    tag_t body = 0;
    PlateUtil_FaceLabelMap labels;
    EXPECT_EQ(PlateUtil_CreatePlateBodyByNeatTrim(m_mould, section, 1, 0, planes, 1e-5, m_stored, data, 0, &body,
                                                  PlateUtil_RegionAll, nullptr, labels),
              MODL_ERR_NO_DIRECTION);
    EXPECT_EQ(body, 0u);
}

TEST_F(NeatTrim, BadInputLeavesTheKernelAsItWas) {
    PlateUtil_thickenData_t data;
    data.thickness = 10;
    PlateUtil_FaceLabelMap labels;
    tag_t body = 7;
    int bodies = PlateFx::SessionBodyCount();
    std::vector<PlateUtil_OffsetBoundaryData_t> none;
    EXPECT_EQ(run(data, &body, labels, &none), 3685206);
    EXPECT_EQ(body, 0u);
    EXPECT_EQ(run(data, &body, labels, nullptr, SC_create_face_collector()), 3685215);
    // Boundaries that enclose no region.
    std::vector<PlateUtil_OffsetBoundaryData_t> open = {m_boundaries[0], m_boundaries[1]};
    EXPECT_EQ(run(data, &body, labels, &open), 3685211);
    EXPECT_EQ(body, 0u);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
}

TEST_F(NeatTrim, FailedBoundaryOffsetCleansUpAndReportsIt) {
    tag_t cylinder = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(20, 2, 600); });
    std::vector<PlateUtil_OffsetBoundaryData_t> boundaries = m_boundaries;
    boundaries.push_back(entry(PlateFx::FaceFacing(cylinder, 0, 0, 1), -100, false));
    PlateUtil_thickenData_t data;
    data.thickness = 10;
    PlateUtil_FaceLabelMap labels;
    tag_t body = 7;
    int bodies = PlateFx::SessionBodyCount();
    EXPECT_EQ(run(data, &body, labels, &boundaries), MODL_ERR_OFFSET_SHEET);
    EXPECT_EQ(body, 0u);
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies);
}

// A planar kernel sheet of n strips along x, 1000 x 500 mm, as the kernel
// sweeps it from n lines.
tag_t StripSheet(int n) {
    std::vector<tag_t> lines;
    std::vector<QG_INTERVAL_t> intervals;
    for (int i = 0; i < n; ++i) {
        const double p[3] = {1.0 * i / n, 0, 0}, d[3] = {1, 0, 0};
        tag_t l = 0;
        QG_LINE_create(p, d, &l);
        lines.push_back(l);
        intervals.push_back({{0, 1.0 / n}});
    }
    const double width[3] = {0, 0.5, 0};
    tag_t sheet = 0;
    QG_BODY_create_prism(n, lines.data(), intervals.data(), width, &sheet);
    QG_ENTITY_delete(n, lines.data());
    return sheet;
}

// What a user gets of a plate: its volume, its region label and each face
// with its side, number and box (mm, rounded to a thousandth).
std::pair<double, std::multiset<std::string>> Signature(tag_t body, PlateUtil_FaceLabelMap& labels) {
    double volume = 0;
    QG_TOPOL_eval_mass_props(1, &body, 0.0, nullptr, &volume, nullptr, nullptr, nullptr, nullptr);
    std::multiset<std::string> faces;
    for (tag_t f : PlateFx::KernelFaces(body)) {
        QG_BOX_t box;
        QG_TOPOL_find_box(f, &box);
        std::string text = std::to_string(labels[f].side) + ":" + std::to_string(labels[f].number);
        for (double c : box.coord) text += " " + std::to_string(std::round(c * 1e6) / 1e3);
        faces.insert(text);
    }
    faces.insert("region " + std::to_string(PlateUtil_AskRegionEntityAttrib(body)));
    return {volume * 1e9, faces};
}

// A filter that every region passes (no boundary is a solid's face) finds
// the regions ahead; without one the region bodies find them alone. Both
// make the same plate, on a sheet of one face and of several, and fail
// alike where the boundaries enclose nothing.
TEST_F(NeatTrim, RegionsFoundAheadOrNotGiveTheSamePlate) {
    const tag_t strips = PlateFx::Collector(BODY_ask_faces(PlateFx::MakeBody([] { return StripSheet(4); })));
    std::vector<PlateUtil_OffsetBoundaryData_t> open = {m_boundaries[0], m_boundaries[1]};
    for (tag_t mould : {m_mould, strips})
        for (int mode : {0, 2}) {
            SCOPED_TRACE(testing::Message() << (mould == m_mould ? "one face" : "four strips") << ", mode " << mode);
            PlateUtil_thickenData_t data;
            data.thickness = 10;
            data.mode = mode;
            std::pair<double, std::multiset<std::string>> made[2];
            const int filters[2] = {PlateUtil_RegionAll, PlateUtil_RegionInsideBody};
            for (int i = 0; i < 2; ++i) {
                PlateUtil_FaceLabelMap labels;
                tag_t body = 0;
                ASSERT_EQ(PlateUtil_CreatePlateBodyByNeatTrim(mould, 0, 0, 0, m_boundaries, 1e-5, m_stored, data, 0,
                                                              &body, filters[i], nullptr, labels),
                          0);
                made[i] = Signature(body, labels);
                QG_ENTITY_delete(1, &body);
                tag_t none = 7;
                EXPECT_EQ(PlateUtil_CreatePlateBodyByNeatTrim(mould, 0, 0, 0, open, 1e-5, m_stored, data, 0, &none,
                                                              filters[i], nullptr, labels),
                          3685211);
                EXPECT_EQ(none, 0u);
            }
            EXPECT_NEAR(made[0].first, 800.0 * 400 * 10, 800.0 * 400 * 10 * 1e-6);
            EXPECT_NEAR(made[1].first, made[0].first, made[0].first * 1e-9);
            EXPECT_EQ(made[0].second, made[1].second);
        }
}

}  // namespace
