// Sewing of plate sheets: only the first sewn body is kept, the rest and
// every sheet sewn to nothing are deleted and the latter named; a sewing that
// closes no solid is tried again without the sheets it left out.
#include <gtest/gtest.h>

#include <array>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "ship/no/ind/plates/Ship_PlateUtil_internal.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/part.h"

using namespace Vemo::Ship;

namespace {

bool alive(tag_t t) {
    logical is = 0;
    QG_ENTITY_is(t, &is);
    return is != 0;
}

TEST(PlateSew, KeepsTheFirstSewnBodyAndNamesTheUnsewn) {
    PART_close_all();
    PlateFx::NewPart("sew");
    // Two pairs of sheets meeting along an edge, far apart, and a lone sheet.
    tag_t a1 = PlateFx::KernelSheet(0, 0, 100, 100), a2 = PlateFx::KernelSheet(100, 0, 100, 100);
    tag_t b1 = PlateFx::KernelSheet(1000, 0, 100, 100), b2 = PlateFx::KernelSheet(1100, 0, 100, 100);
    tag_t lone = PlateFx::KernelSheet(5000, 0, 10, 10);
    const tag_t sheets[] = {a1, a2, b1, b2, lone};
    int bodies = PlateFx::SessionBodyCount();
    tag_t sewn = 0;
    std::set<tag_t> unsewn{77};
    ASSERT_EQ(PlateUtil_SewBodies(5, sheets, 1e-5, &sewn, unsewn), 0);
    EXPECT_EQ(sewn, a1);
    EXPECT_EQ(unsewn, std::set<tag_t>{lone});
    EXPECT_FALSE(alive(lone));
    EXPECT_FALSE(alive(b1));
    EXPECT_FALSE(alive(b2));
    EXPECT_EQ(PlateFx::SessionBodyCount(), bodies - 4);
    EXPECT_EQ(PlateFx::KernelFaces(sewn).size(), 2u);
}

// A square sheet of side `a` (millimetres) centred at c, normal n, first side along r.
tag_t Square(const std::array<double, 3>& c, const std::array<double, 3>& n, const std::array<double, 3>& r,
             double a) {
    QG_AXIS2_sf_t frame = {{c[0] * 1e-3, c[1] * 1e-3, c[2] * 1e-3}, {n[0], n[1], n[2]}, {r[0], r[1], r[2]}};
    tag_t body = 0;
    QG_BODY_create_sheet_rectangle(a * 1e-3, a * 1e-3, &frame, &body);
    return body;
}

TEST(PlateSew, ASewingThatClosesNoSolidIsRetriedWithoutTheSheetsItLeftOut) {
    struct Case {
        const char* what;
        int walls;  // of a 100 mm cube, six close it
        bool solid;
    };
    for (const Case& c : {Case{"closed box", 6, true}, Case{"box open at the top", 5, false}}) {
        SCOPED_TRACE(c.what);
        PART_close_all();
        PlateFx::NewPart("sew_retry");
        const std::vector<tag_t> walls = {
            Square({50, 50, 0}, {0, 0, 1}, {1, 0, 0}, 100),   Square({0, 50, 50}, {1, 0, 0}, {0, 1, 0}, 100),
            Square({100, 50, 50}, {1, 0, 0}, {0, 1, 0}, 100), Square({50, 0, 50}, {0, 1, 0}, {1, 0, 0}, 100),
            Square({50, 100, 50}, {0, 1, 0}, {1, 0, 0}, 100), Square({50, 50, 100}, {0, 0, 1}, {1, 0, 0}, 100)};
        std::vector<tag_t> sheets(walls.begin(), walls.begin() + c.walls);
        // A sheet far off that meets none of the walls, among them.
        tag_t stray = PlateFx::KernelSheet(5000, 0, 10, 10);
        sheets.insert(sheets.begin() + 2, stray);
        for (std::size_t i = c.walls; i < walls.size(); ++i) QG_ENTITY_delete(1, &walls[i]);
        int bodies = PlateFx::SessionBodyCount();
        tag_t solid = 7;
        EXPECT_EQ(Vemo::Ship::PlateDetail::SewIntoSolid(sheets, 1e-5, &solid), 0);
        int type = 0;
        if (solid) QG_BODY_ask_type(solid, &type);
        if (c.solid) {
            ASSERT_NE(solid, 0u);
            EXPECT_EQ(type, QG_BODY_type_solid);
            EXPECT_FALSE(alive(stray));  // the first sewing deleted it
            EXPECT_EQ(PlateFx::SessionBodyCount(), bodies - c.walls);
        } else {
            // Undone and sewn again without the stray sheet, which is back; the
            // open box that sewing made is no solid and is deleted.
            EXPECT_EQ(solid, 0u);
            EXPECT_TRUE(alive(stray));
            for (int i = 0; i < c.walls; ++i) EXPECT_FALSE(alive(walls[i])) << i;
            EXPECT_EQ(PlateFx::SessionBodyCount(), bodies - c.walls);
        }
    }
}

TEST(PlateSew, EdgesSharedByTwoRegionsAreNumberedOnTheSheetAndTheSolid) {
    PART_close_all();
    PlateFx::NewPart("common_edges");
    tag_t sheet = PlateFx::KernelSheet(0, 0, 1000, 500);
    std::vector<PlateUtil_OffsetBoundaryData_t> boundaries;
    for (double x : {100.0, 500.0, 900.0}) {
        PlateUtil_OffsetBoundaryData_t b;
        b.objects = {PlateFx::DatumPlane(x, 0, 0, 1, 0, 0)};
        boundaries.push_back(b);
    }
    for (double y : {100.0, 400.0}) {
        PlateUtil_OffsetBoundaryData_t b;
        b.objects = {PlateFx::DatumPlane(0, y, 0, 0, 1, 0)};
        boundaries.push_back(b);
    }
    tag_t attdef = PlateUtil_FindOrCreateImprintEdgeAttdef();
    PlateUtil_ImprintBoundaries(sheet, 0, 0, 0, boundaries, 1e-5, attdef);
    std::vector<PlateUtil_RegionRecord_t> regions;
    PlateUtil_SplitSheetIntoRegions(sheet, attdef, regions);
    ASSERT_EQ(regions.size(), 2u);
    std::set<int> numbers{regions[0].data.regionNumber, regions[1].data.regionNumber};
    EXPECT_EQ(numbers, (std::set<int>{0, 1}));
    std::set<tag_t> common;
    std::vector<PlateUtil_CommonEdge_t> records;
    PlateUtil_LabelCommonEdges(sheet, attdef, regions, common, records);
    ASSERT_EQ(common.size(), 1u);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NEAR(records[0].point[0], 0.5, 1e-9);
    EXPECT_NEAR(records[0].point[1], 0.25, 1e-9);
    tag_t numbered = 0;
    QG_ATTDEF_find(PlateUtil_CommonEdgeAttr, &numbered);
    EXPECT_EQ(PlateUtil_AskFirstAttribInt(*common.begin(), numbered), records[0].number);
    // The solid's edge at the same mid-point takes the number; others none.
    tag_t slab = PlateFx::FlatPlate(1000, 500, 10, -10);
    PlateUtil_ApplyCommonEdgeLabels(slab, records);
    int labelled = 0;
    for (tag_t e : PlateFx::KernelEdges(slab)) labelled += PlateUtil_AskFirstAttribInt(e, numbered) != 0;
    EXPECT_EQ(labelled, 0);
    // A block x 500..600, y 100..400 below the sheet: its top edge at x = 500.
    QG_AXIS2_sf_t frame = {{0.55, 0.25, -0.01}, {0, 0, 1}, {1, 0, 0}};
    tag_t block = 0;
    QG_BODY_create_solid_block(0.1, 0.3, 0.01, &frame, &block);
    PlateUtil_ApplyCommonEdgeLabels(block, records);
    std::vector<int> found;
    for (tag_t e : PlateFx::KernelEdges(block))
        if (int n = PlateUtil_AskFirstAttribInt(e, numbered)) found.push_back(n);
    EXPECT_EQ(found, std::vector<int>{records[0].number});
}

}  // namespace
