// The stiffener maker's cross-section wire: edges numbered from the molding
// line towards the base line, roles, thickness and sketch curves on the
// edges, the base line's own wire, and the anchor point's offsets.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "stiffener_fixtures.h"
#include "vemo/kernel.h"
#include "vemo/part.h"

using namespace StiffenerFx;
using Vemo::Ship::StiffenerMaker;

namespace {

// Section number of each edge by role.
std::map<int, int> NumbersByRole(tag_t wire) {
    // Edges that share a role overwrite one another, so the last one's number stays. The L sketch
    // has six edges, two of them without a role and both under key -1; numbered 3 and 4, they
    // leave 4 in the map.
    std::map<int, int> numbers;
    for (tag_t e : PlateFx::KernelEdges(wire)) numbers[FieldOf(e, StiffenerMaker::kSectionRole)] = FieldOf(e, StiffenerMaker::kSectionEdgeNumber);
    return numbers;
}

// No plate is made: the section is built from the maker's own values, without a placement.
class StiffenerSection : public ::testing::Test {
protected:
    void SetUp() override {
        SHIP_init_error_table();
        PlateFx::NewPart("stiffener_section");
    }
    void TearDown() override { PART_close_all(); }
};

struct SectionCase {
    std::string name;
    std::function<void(Maker&)> fill;
    std::map<int, int> numbers;  // role -> section edge number (role -1: edges without a role)
    double baseLineLength;
};

TEST_F(StiffenerSection, EdgesAreNumberedFromTheMoldingLineTowardsTheBaseLine) {
    const std::vector<SectionCase> cases = {
        {"plate stiffener 100 x 10",
         [](Maker& m) {
             m.SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
             m.SetPlateHeightValue(100);
             m.SetPlateThicknessValue(10);
         },
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, 10},
        {"plate edge reinforcement 100 x 10",
         [](Maker& m) {
             m.SetType(JA_STIFFENER_BUILDER_types_EdgeReinforcement);
             m.SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
             m.SetPlateHeightValue(100);
             m.SetPlateThicknessValue(10);
         },
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, 10},
        {"L sketch", [](Maker& m) { m.SetProfileSketch(LSketch()); }, {{1, 1}, {2, 2}, {-1, 4}, {3, 5}, {4, 6}}, 50},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        Maker m;
        m.SetDistanceTolerance(0.01);
        c.fill(m);
        m.CreateQgAbsoluteCrossSectionWireBody();
        ASSERT_NE(m.SectionWire(), NULL_TAG);
        std::map<int, int> numbers = NumbersByRole(m.SectionWire());
        // Reading a missing role through the map puts in 0, and the expected numbers start at 1,
        // so such a case fails the check and doesn't throw.
        for (auto [role, number] : c.numbers) EXPECT_EQ(numbers[role], number) << "role " << role;
        // For a flat bar the base line is as long as the bar is thick, 10 here and not the height
        // of 100.
        EXPECT_NEAR(m.BaseLineLength(), c.baseLineLength, 1e-9);
        EXPECT_NE(m.BaseLineEdge(), NULL_TAG);
        EXPECT_NE(m.BaseLineWire(), NULL_TAG);
    }
}

TEST_F(StiffenerSection, LibraryEdgesCarryThicknessAndTheirSketchCurve) {
    Maker m;
    tag_t sketch = LSketch();
    m.SetProfileSketch(sketch);
    m.CreateQgAbsoluteCrossSectionWireBody();
    int withCurve = 0;
    for (tag_t e : PlateFx::KernelEdges(m.SectionWire())) {
        double t = 0;
        int role = FieldOf(e, StiffenerMaker::kSectionRole);
        bool has = StiffenerMaker::GetStiffenerQgThicknessAttr(e, t);
        // Thickness is carried by the molding line and the line opposing it, and is the 10 that
        // lies between them; the other edges must report that they have none.
        EXPECT_EQ(has, role == StiffenerMaker::kMoldingLine || role == StiffenerMaker::kOpposingMoldingLine);
        if (has) {
            EXPECT_NEAR(t, 10, 1e-9);
        }
        // An edge without the mark reads as -1, so a value above 0 means that it names a sketch
        // curve.
        if (FieldOf(e, StiffenerMaker::kSketchCurve) > 0) ++withCurve;
    }
    EXPECT_EQ(withCurve, 6);
    // The base line's ends are marked on both wires.
    tag_t v[2];
    QG_EDGE_ask_vertices(m.BaseLineEdge(), v);
    // The ends are marked 1 and 2 and the vertices may come in either order, so their sum is
    // compared.
    EXPECT_EQ(FieldOf(v[0], StiffenerMaker::kBaseLineEnd) + FieldOf(v[1], StiffenerMaker::kBaseLineEnd), 3);
}

TEST_F(StiffenerSection, AnchorOffsetsAreSignedDistancesFromMoldingAndBaseLines) {
    struct Case {
        std::string name;
        double x, y;
        double molding, base;  // mm
    };
    // Both offsets run against the axes: a point at x = -5 lies 5 outside the molding line and
    // gives +5, while x = 10 gives -10, and y = 40 gives -40 from the base line.
    const std::vector<Case> cases = {
        {"corner of molding and base line", 0, 0, 0, 0},
        {"on the molding line", 0, 40, 0, -40},
        {"web's far side on the base line", 10, 0, -10, 0},
        {"outside the molding line", -5, 20, 5, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Maker m;
        m.SetProfileSketch(LSketch());
        m.SetAnchorPoint({c.x, c.y, 0});
        m.CreateQgAbsoluteCrossSectionWireBody();
        // The offsets are kept in metres, while the anchor point is set in millimetres.
        EXPECT_NEAR(m.AnchorMoldingOffset() * 1000, c.molding, 1e-6);
        EXPECT_NEAR(m.AnchorBaseOffset() * 1000, c.base, 1e-6);
    }
}

TEST_F(StiffenerSection, BadSectionsRaiseTheirCodeAndLeaveNoBodyBehind) {
    struct Case {
        std::string name;
        std::function<void(Maker&)> fill;
        int code;
    };
    const std::vector<Case> cases = {
        {"no sketch", [](Maker&) {}, 671397},
        {"sketch without curves", [](Maker& m) { m.SetProfileSketch(EmptySketch()); }, 671397},
        {"sketch without roles", [](Maker& m) { m.SetProfileSketch(LSketch(false)); }, 3686214},
        {"plate height zero",
         [](Maker& m) {
             m.SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
             m.SetPlateThicknessValue(10);
         },
         690004},
        {"plate thickness zero",
         [](Maker& m) {
             m.SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
             m.SetPlateHeightValue(100);
         },
         3685204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int code = 0, before = 0;
        {
            Maker m;
            c.fill(m);
            before = PlateFx::SessionBodyCount();
            int geoms = PlateFx::SessionGeometryCount();
            code = PlateFx::CodeOf([&] { m.CreateQgAbsoluteCrossSectionWireBody(); });
            // Compared while the maker is still alive, so the failing step itself has to delete
            // its curves; the bodies are counted after the destructor.
            EXPECT_EQ(PlateFx::SessionGeometryCount(), geoms);  // the curves made on the way are gone
        }
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
    }
}

}  // namespace

namespace {

TEST_F(StiffenerSection, ACopyOfARunMakerResetsAfterTheOriginalWithoutRaising) {
    const int before = PlateFx::SessionBodyCount();
    {
        Maker a;
        a.SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
        a.SetPlateHeightValue(100);
        a.SetPlateThicknessValue(10);
        a.CreateQgAbsoluteCrossSectionWireBody();
        Maker b(a);  // shares a's kernel bodies
        // The bodies go with this first reset although b still holds their tags, so holding a copy
        // doesn't keep them alive.
        a.ResetDerivedData();
        EXPECT_EQ(PlateFx::SessionBodyCount(), before);
        // b's tags now name bodies that are gone, and its reset has to get past them without
        // raising.
        EXPECT_NO_THROW(b.ResetDerivedData());
        Maker c(b);
        // Copying and assigning from a maker that was reset must work as well, and leaves a, b and
        // c to be destroyed with nothing more to release.
        a = c;
    }  // three destructors over released data
    EXPECT_EQ(PlateFx::SessionBodyCount(), before);
}

}  // namespace
