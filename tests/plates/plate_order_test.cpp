// Orders the plate engine keeps independent of picks and tags: mould faces of
// a collector, result bodies by their boxes, and the scores that find a stored
// region again.
#include <gtest/gtest.h>

#include <algorithm>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"

using namespace Vemo::Ship;

namespace {

// Each test starts with every part closed and a new one open, so the faces, planes and bodies of
// one test can't turn up in the next.
class PlateOrder : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        PlateFx::NewPart("order");
    }
};

// The faces the sorted references name (planes as themselves).
std::vector<tag_t> named(const std::vector<tag_t>& refs) {
    // Maps the references back to the tags that were picked, so the tests can compare the result
    // with their own planes and faces directly. The order of the references is kept.
    std::vector<tag_t> out;
    for (tag_t r : refs) {
        tag_t plane = 0;
        out.push_back(DATUM_is_a_datum_fref(r, &plane) ? plane : FACEREF_ask_face(r));
    }
    return out;
}

TEST_F(PlateOrder, MouldFacesComeInOneOrderForAnyPick) {
    tag_t a = PlateFx::SheetFace(0, 0, 100, 100);
    tag_t b = PlateFx::SheetFace(300, 0, 100, 100);
    tag_t c = PlateFx::SheetFace(0, 300, 50, 100);
    tag_t p = PlateFx::DatumPlane(0, 0, 0, 1, 0, 0), q = PlateFx::DatumPlane(0, 0, 0, 0, 1, 0);
    std::vector<tag_t> picks = {a, b, c};
    std::vector<tag_t> first;
    // next_permutation orders by tag value and returns false on wrapping to ascending order, so
    // all six pick orders are run when a, b and c start with ascending tags.
    do {
        // One plane goes in before the faces and one after them, so q must move from last place to
        // second.
        std::vector<tag_t> members = {p};
        members.insert(members.end(), picks.begin(), picks.end());
        members.push_back(q);
        std::vector<tag_t> sorted = named(PlateUtil_GetSortedEntitiesFromSc(PlateFx::Collector(members)));
        ASSERT_EQ(sorted.size(), 5u);
        // Datum planes first, in collector order.
        EXPECT_EQ(sorted[0], p);
        EXPECT_EQ(sorted[1], q);
        // The first round sets the order that later rounds are held to.
        if (first.empty()) first = sorted;
        EXPECT_EQ(sorted, first);
    } while (std::next_permutation(picks.begin(), picks.end()));
    // A face picked twice appears once.
    EXPECT_EQ(PlateUtil_GetSortedEntitiesFromSc(PlateFx::Collector({a, b, a})).size(), 2u);
}

TEST_F(PlateOrder, KeysCompareAsTextNotAsNumbers) {
    // As numbers, -100 would come before -20; as text the order is the other way round.
    const double near[1] = {-20}, far[1] = {-100};
    EXPECT_LT(PlateUtil_KeyOfValues(near, 1), PlateUtil_KeyOfValues(far, 1));  // a blank where the other has its minus
    // Two faces whose centres lie at x = -20 and -100 metres: the one at -20 first.
    tag_t at20 = PlateFx::SheetFace(-20000.5, 0, 1, 1), at100 = PlateFx::SheetFace(-100000.5, 0, 1, 1);
    EXPECT_EQ(named(PlateUtil_GetSortedEntitiesFromSc(PlateFx::Collector({at100, at20}))),
              (std::vector<tag_t>{at20, at100}));
}

TEST_F(PlateOrder, BodiesSortedByBoxLoseTheirDuplicates) {
    tag_t a = PlateFx::KernelSheet(100, 0, 10, 10), b = PlateFx::KernelSheet(0, 0, 10, 10);
    tag_t twin = PlateFx::KernelSheet(100, 0, 10, 10);
    // b starts at x 0 and comes before a at x 100. The twin has the same box as a and comes later
    // in the input, so a survives and the twin is deleted from the kernel, not just left out of
    // the list.
    std::vector<tag_t> sorted = PlateUtil_SortBodiesByBox({a, b, twin});
    EXPECT_EQ(sorted, (std::vector<tag_t>{b, a}));
    logical alive = 1;
    QG_ENTITY_is(twin, &alive);
    EXPECT_FALSE(alive);
    QG_ENTITY_is(a, &alive);
    EXPECT_TRUE(alive);
}

TEST_F(PlateOrder, RegionScores) {
    tag_t p = PlateFx::DatumPlane(0, 0, 0, 1, 0, 0), q = PlateFx::DatumPlane(0, 0, 0, 0, 1, 0);
    tag_t r = PlateFx::DatumPlane(0, 0, 0, 0, 0, 1);
    PlateUtil_RegionData_t stored;
    stored.boundaries = {{p, false}, {q, false}, {r, true}};
    stored.regionNumber = 4;
    PlateUtil_RegionData_t same = stored;
    EXPECT_DOUBLE_EQ(PlateUtil_ScoreRegionMatch(same, stored), 900.0);
    EXPECT_TRUE(PlateUtil_IsSameRegion(stored, same.boundaries));
    PlateUtil_RegionData_t flipped = stored;
    flipped.boundaries[2].flip = false;
    flipped.regionNumber = 5;
    // One flip differs and the number is 5 instead of 4: 200 + 300 + 50 = 550, against 900 for the
    // full match.
    EXPECT_DOUBLE_EQ(PlateUtil_ScoreRegionMatch(flipped, stored), 100 * 2 + 100 * 3 + 100.0 / 2);
    EXPECT_FALSE(PlateUtil_IsSameRegion(stored, flipped.boundaries));
    PlateUtil_RegionData_t fewer = stored;
    // The two boundaries left still agree with the stored ones, so a matching beginning is not
    // enough to be the same region.
    fewer.boundaries.pop_back();
    EXPECT_FALSE(PlateUtil_IsSameRegion(stored, fewer.boundaries));
    // The best score wins; ties go to the region split off first.
    std::vector<PlateUtil_RegionRecord_t> regions(3);
    regions[0].data = flipped;
    regions[1].data = same;
    regions[2].data = same;
    // regions[1] and regions[2] both score 900 and hold equal data, so only the address shows
    // which was taken. The result points into the caller's vector and is valid only as long as
    // that is.
    EXPECT_EQ(PlateUtil_SelectRegion(regions, &stored), &regions[1]);
    EXPECT_EQ(PlateUtil_SelectRegion(regions, nullptr), &regions[0]);
    EXPECT_EQ(PlateUtil_SelectRegion({}, &stored), nullptr);
}

TEST_F(PlateOrder, NeatTrimSheetOffsetsByMode) {
    struct Case {
        int mode;
        double T, P, O;
        bool flip;
        double side0, side1;
    };
    // Unflipped, mode 2 gives -T/2 and T/2, mode 1 gives -P and T - P (-4 and 10 - 4 = 6), and
    // mode 0 gives O and O + T (3 and 13). The flipped rows negate both values. Mode 5 gives zero
    // for both sides, even with thicknesses and an offset set.
    const Case cases[] = {
        {2, 10, 0, 0, false, -5, 5}, {2, 10, 0, 0, true, 5, -5}, {1, 10, 4, 0, false, -4, 6},
        {0, 10, 0, 3, false, 3, 13}, {0, 10, 0, 3, true, -3, -13}, {5, 10, 4, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        PlateUtil_thickenData_t data;
        data.mode = c.mode;
        data.thickness = c.T;
        data.oppositeThickness = c.P;
        data.offset = c.O;
        data.flip = c.flip;
        // Starting at 1 shows that the zeros expected for mode 5 are written by the call.
        double s0 = 1, s1 = 1;
        PlateUtil_NeatTrimOffsets(data, &s0, &s1);
        EXPECT_DOUBLE_EQ(s0, c.side0) << "mode " << c.mode << " flip " << c.flip;
        EXPECT_DOUBLE_EQ(s1, c.side1) << "mode " << c.mode << " flip " << c.flip;
    }
}

}  // namespace
