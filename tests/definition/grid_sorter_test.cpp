// The grid-plane sorter: planes carrying grid attributes, put in a reference
// set in a chosen order, land in the maps of their family and side with the
// later plane winning a coordinate; the name lists are framed by the limit
// planes; and a grid made through the builders sorts as its features wrote it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/definition/Ship_ShipGridSorter.h"
#include "vemo/datum.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"

using namespace Vemo;
using Ship::ShipGridSorter;

namespace {

// A plane of the set: where it lies and the attributes it carries (null: the
// attribute is missing). The object name is the GSDNUMBER, or `name`.
struct P {
    int axis;  // 0 x, 1 y, 2 z
    double at;
    const char* number;
    const char* dir = nullptr;
    const char* index = nullptr;
    const char* name = nullptr;
};

// A datum plane with the attributes, its dimension the coordinate.
tag_t makePlane(const P& p) {
    tag_t plane = DATUM_ask_plane_of_feature(GridFx::LoosePlane(p.axis, p.at));
    auto set = [&](const char* title, const std::string& value) {
        Ship::SHIP_UTILS_SetAttributeValue(plane, title, UString(value.c_str()));
    };
    if (p.number) set("GSDNUMBER", p.number);
    if (p.dir) {
        set("GSDDIR", p.dir);
        set("GSDDIMENSION", std::to_string(p.at));
    }
    if (p.index) set("GSDINDEX", p.index);
    const char* name = p.name ? p.name : p.number;
    if (name) OBJ_set_name(plane, name);
    return plane;
}

// The main and limit planes of a ship from x -500 to 30000, y -2500 to 2500
// and z 0 to 2500, as the main dimensions write them.
std::vector<P> mainPlanes() {
    return {{0, 0, "X"},          {1, 0, "Y"},           {2, 0, "Z"},          {0, -500, "X_MIN", "X"},
            {0, 30000, "X_MAX", "X"}, {1, -2500, "Y_MIN", "Y"}, {1, 2500, "Y_MAX", "Y"}, {2, 0, "Z_MIN", "Z"},
            {2, 2500, "Z_MAX", "Z"}};
}

std::vector<std::string> names(const ShipGridSorter::PlaneMap& planes) {
    std::vector<std::string> out;
    for (const auto& [at, plane] : planes) out.push_back(OBJ_ask_name(plane).str());
    return out;
}

std::string listText(const ShipGridSorter::NamePositions& list) {
    std::string out;
    for (const auto& np : list) out += (out.empty() ? "" : " ") + np.name.str() + "@" + std::to_string(int(np.position));
    return out;
}

class GridSorter : public ::testing::Test {
protected:
    void SetUp() override { GridFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { PART_close_all(); }

    // A reference set of the planes in the order given, sorted.
    ShipGridSorter sort(const std::vector<P>& planes, bool withLists = true) {
        double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        tag_t set = PART_create_ref_set(CONTEXT_ask_work_part(), "GRID_UNDER_TEST", origin, matrix);
        for (const P& p : planes) {
            tag_t plane = makePlane(p);
            REFSET_add_members(set, 1, &plane);
        }
        ShipGridSorter sorter;
        sorter.SortGridPlanes(set, withLists);
        return sorter;
    }
};

using Names = std::vector<std::string>;

struct SortCase {
    const char* what;
    std::vector<P> planes;  // after the main and limit planes
    std::function<void(const ShipGridSorter&)> check;
};

TEST_F(GridSorter, PlanesLandInTheMapsOfTheirFamilyAndSide) {
    const std::vector<SortCase> cases = {
        {"a plane numbered APP is skipped; one that merely begins with APP is sorted",
         {{0, 100, "APP", "X"}, {0, 200, "APPX1", "X"}},
         [](const ShipGridSorter& s) {
             EXPECT_EQ(names(s.m_xPlanes), (Names{"APPX1"}));
             EXPECT_TRUE(s.m_sheetBodiesByName.empty());
         }},
        {"two X planes at one dimension: the later wins in every map",
         {{0, 700, "TF1", "+X", nullptr, "first"}, {0, 700, "TF1", "+X", nullptr, "second"}},
         [](const ShipGridSorter& s) {
             for (const auto* m : {&s.m_xPlanes, &s.m_transverseFrames, &s.m_transverseFramesPlus})
                 EXPECT_EQ(names(*m), (Names{"second"}));
         }},
        {"a -X transverse frame is in the X planes, all frames and the minus side",
         {{0, -500, "TF-1", "-X"}, {0, 700, "TF1", "+X"}},
         [](const ShipGridSorter& s) {
             EXPECT_EQ(names(s.m_xPlanes), (Names{"TF-1", "TF1"}));
             EXPECT_EQ(names(s.m_transverseFrames), (Names{"TF-1", "TF1"}));
             EXPECT_EQ(names(s.m_transverseFramesMinus), (Names{"TF-1"}));
             EXPECT_EQ(names(s.m_transverseFramesPlus), (Names{"TF1"}));
         }},
        {"an inter-transverse frame is in the X planes and its side only, and in no X name list",
         {{0, 700, "TF1", "+X"}, {0, 900, "ITF1_1", "+X"}, {0, 1500, "BH1", "+X"}},
         [](const ShipGridSorter& s) {
             EXPECT_EQ(names(s.m_xPlanes), (Names{"TF1", "ITF1_1", "BH1"}));
             EXPECT_EQ(names(s.m_interTransverseFramesPlus), (Names{"ITF1_1"}));
             EXPECT_TRUE(s.m_interTransverseFramesMinus.empty());
             EXPECT_EQ(names(s.m_transverseFrames), (Names{"TF1"}));
             EXPECT_EQ(names(s.m_bulkheads), (Names{"BH1"}));
             EXPECT_EQ(listText(s.m_xNamePositions), "X_MIN@-500 TF1@700 BH1@1500 X_MAX@30000");
         }},
        {"a deck after a Z frame at its height takes the height in the Z planes",
         {{2, 1200, "LFZ1", "+Z"}, {2, 1200, "DECK1", "+Z"}},
         [](const ShipGridSorter& s) {
             EXPECT_EQ(names(s.m_zPlanes), (Names{"DECK1"}));
             EXPECT_EQ(names(s.m_zFrames), (Names{"LFZ1"}));
             EXPECT_EQ(names(s.m_decks), (Names{"DECK1"}));
         }},
        {"a deck before a Z frame at its height keeps the frame out of the Z planes",
         {{2, 1200, "DECK1", "+Z"}, {2, 1200, "LFZ1", "+Z"}, {2, 600, "LFZ2", "-Z"}},
         [](const ShipGridSorter& s) {
             EXPECT_EQ(names(s.m_zPlanes), (Names{"LFZ2", "DECK1"}));
             EXPECT_EQ(names(s.m_zFramesMinus), (Names{"LFZ2"}));
             EXPECT_EQ(names(s.m_zFramesPlus), (Names{"LFZ1"}));
             EXPECT_EQ(listText(s.m_zNamePositions), "Z_MIN@0 LFZ2@600 DECK1@1200 Z_MAX@2500");
             EXPECT_EQ(listText(s.m_zFrameNamePositions), "Z_MIN@0 LFZ1@1200 LFZ2@600 Z_MAX@2500");
         }},
        {"a Y frame without GSDINDEX is in no collection",
         {{1, 1000, "LYA1", "+Y"}, {1, 2000, "LYA2", "+Y", "A"}},
         [](const ShipGridSorter& s) {
             EXPECT_EQ(names(s.m_yPlanes), (Names{"LYA2"}));
             ASSERT_EQ(s.m_yFramesPlusByIndex.size(), 1u);
             EXPECT_EQ(names(s.m_yFramesPlusByIndex.at(UString("A"))), (Names{"LYA2"}));
         }},
        {"Y frames list per index, plus side before minus side, framed by the Y limits",
         {{1, 1000, "LYB1", "+Y", "B"}, {1, -1000, "LYB-1", "-Y", "B"}, {1, 500, "LYA1", "+Y", "A"}},
         [](const ShipGridSorter& s) {
             ASSERT_EQ(s.m_yIndexNames.size(), 2u);
             EXPECT_EQ(s.m_yIndexNames[0].str(), "A");
             ASSERT_EQ(s.m_yFrameNamePositions.size(), 2u);
             EXPECT_EQ(listText(s.m_yFrameNamePositions[0]), "Y_MIN@-2500 LYA1@500 Y_MAX@2500");
             EXPECT_EQ(listText(s.m_yFrameNamePositions[1]), "Y_MIN@-2500 LYB1@1000 LYB-1@-1000 Y_MAX@2500");
         }},
        {"without Y frames there is one Y list of the limits",
         {{0, 700, "TF1", "+X"}},
         [](const ShipGridSorter& s) {
             EXPECT_TRUE(s.m_yIndexNames.empty());
             ASSERT_EQ(s.m_yFrameNamePositions.size(), 1u);
             EXPECT_EQ(listText(s.m_yFrameNamePositions[0]), "Y_MIN@-2500 Y_MAX@2500");
         }},
        {"planes without a usable direction and an unnamed family stay out of the families",
         {{0, 300, "FR_OTHER", "+X"}, {0, 400, "TF9", "+Q"}, {0, 500, nullptr, "+X", nullptr, "nonumber"}},
         [](const ShipGridSorter& s) {
             // "+Q" names no axis and no limit or main plane; the plane
             // without GSDNUMBER is an X plane of no family, left out of lists.
             EXPECT_EQ(names(s.m_xPlanes), (Names{"FR_OTHER", "nonumber"}));
             EXPECT_TRUE(s.m_transverseFrames.empty());
             EXPECT_EQ(listText(s.m_xNamePositions), "X_MIN@-500 FR_OTHER@300 X_MAX@30000");
             EXPECT_EQ(OBJ_ask_name(s.m_mainPlaneX).str(), "X");
         }},
    };
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<P> planes = mainPlanes();
        planes.insert(planes.end(), c.planes.begin(), c.planes.end());
        c.check(sort(planes));
        PART_close_all();
        GridFx::NewPart(std::string("GridSorterCase") + std::to_string(&c - &cases[0]));
    }
}

TEST_F(GridSorter, ListsOfAGridWithoutMainOrLimitPlanesHoldOnlyWhatExists) {
    // No main planes: no origin, so no limit pair can be placed.
    ShipGridSorter bare = sort({{0, 700, "TF1", "+X"}, {0, -500, "X_MIN", "X"}, {2, 600, "DECK1", "+Z"}});
    EXPECT_EQ(OBJ_ask_name(bare.m_xMinPlane).str(), "X_MIN");
    EXPECT_EQ(listText(bare.m_transverseFrameNamePositions), "TF1@700");
    EXPECT_EQ(listText(bare.m_deckNamePositions), "DECK1@600");
    ASSERT_EQ(bare.m_yFrameNamePositions.size(), 1u);
    EXPECT_TRUE(bare.m_yFrameNamePositions[0].empty());

    // Main planes but only some limits: the limits there are listed.
    PART_close_all();
    GridFx::NewPart("GridSorterSomeLimits");
    ShipGridSorter some = sort({{0, 0, "X"}, {1, 0, "Y"}, {0, 30000, "X_MAX", "X"}, {0, 700, "TF1", "+X"}});
    EXPECT_EQ(listText(some.m_transverseFrameNamePositions), "TF1@700 X_MAX@30000");
    EXPECT_EQ(listText(some.m_deckNamePositions), "");
}

TEST_F(GridSorter, ListsAreLeftEmptyUnlessAsked) {
    std::vector<P> planes = mainPlanes();
    planes.push_back({0, 700, "TF1", "+X"});
    ShipGridSorter s = sort(planes, false);
    EXPECT_EQ(names(s.m_transverseFrames), (Names{"TF1"}));
    EXPECT_TRUE(s.m_transverseFrameNamePositions.empty());
    EXPECT_TRUE(s.m_yFrameNamePositions.empty());
}

TEST_F(GridSorter, PlanesOfASuppressedFeatureAreSkipped) {
    std::vector<P> planes = mainPlanes();
    planes.push_back({0, 700, "TF1", "+X"});
    planes.push_back({0, 1400, "TF2", "+X"});
    double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t set = PART_create_ref_set(CONTEXT_ask_work_part(), "GRID_UNDER_TEST", origin, matrix);
    tag_t last = NULL_TAG;
    for (const P& p : planes) {
        last = makePlane(p);
        REFSET_add_members(set, 1, &last);
    }
    FREC_suppress(FREC_ask_frec_of_object(DATUM_ask_feature_of_entity(last)), true);
    ShipGridSorter s;
    s.SortGridPlanes(set, true);
    EXPECT_EQ(names(s.m_transverseFrames), (Names{"TF1"}));
}

// The grid of the builders: main dimensions and transverse frames sort into
// the lists the section features read, with the limits where the main
// dimensions put them.
TEST_F(GridSorter, AGridMadeByTheBuildersSortsAsItsFeaturesWroteIt) {
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    ASSERT_EQ((GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(nullptr, [](ShipJA::TransFrameBuilder* b) {
                  UString name("FR"), ref("Index");
                  TEXT_p_t n = name.copy(), r = ref.copy();
                  b->SetAttribName(n);
                  b->SetAttribRef(r);
                  TEXT_free(n);
                  TEXT_free(r);
                  b->SetNegateFrame(1000);
                  GridFx::AddRows(b, true, {{3, 700}});
                  GridFx::AddRows(b, false, {{1, 500}});
              })),
              0);
    tag_t set = OCC_find_ref_set_by_name(CONTEXT_ask_work_part(), "GSD_GRID");
    ASSERT_NE(set, NULL_TAG);
    ShipGridSorter s;
    s.SortGridPlanes(set, true);
    ASSERT_NE(s.m_mainPlaneX, NULL_TAG);
    ASSERT_NE(s.m_xMinPlane, NULL_TAG);
    ASSERT_NE(s.m_xMaxPlane, NULL_TAG);
    EXPECT_EQ(s.m_transverseFrames.size(), 5u);  // frames -1 to 3 with the null frame
    // Every normal points along +X (no reversed frames): one side, ascending.
    EXPECT_TRUE(s.m_transverseFramesMinus.empty());
    const auto& list = s.m_transverseFrameNamePositions;
    double o[3], n[3];
    ASSERT_TRUE(DPLANE_ask(s.m_xMinPlane, o, n));
    std::string limits[2] = {"X_MIN@" + std::to_string(int(o[0])), ""};
    ASSERT_TRUE(DPLANE_ask(s.m_xMaxPlane, o, n));
    limits[1] = "X_MAX@" + std::to_string(int(o[0]));
    EXPECT_EQ(listText(list), limits[0] + " FR-1@-500 FR0@0 FR1@700 FR2@1400 FR3@2100 " + limits[1]);
    // The main dimensions' perpendiculars and waterline are skipped, not sorted.
    for (const auto& [at, plane] : s.m_xPlanes) EXPECT_NE(OBJ_ask_name(plane).str(), "APP");
}

}  // namespace
