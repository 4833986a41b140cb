// Where a stiffener lies for the features that mark it: its anchor point,
// or the start of its section path moved by the path offset across its
// placement face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"

using namespace Vemo;
using Vemo::Ship::StiffenerParms;

namespace {

class MarkingPathPoint : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        static int parts = 0;
        // The counter is static, so it runs on across the tests of the process and each test's
        // part gets a name of its own.
        PlateFx::NewPart("marking_path_point_" + std::to_string(++parts));
        m_part = OM_ask_object_tag(CONTEXT_ask_work_part());
    }
    void TearDown() override { PART_close_all(); }
    // Gives a stiffener whose only input is a stock of the given section type; face, path and
    // offset are left to the caller. The record comes back through the pointer because
    // FindPointOnPath takes the record, while the setters work on the returned parms. The check is
    // an EXPECT since gtest's ASSERT macros need a function returning void.
    StiffenerParms* NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType section, FEATURE_RECORD** record) {
        EXPECT_EQ(0, CM_create_frec(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), Ship::StiffenerParmsClassId,
                                    record));
        auto* p = static_cast<StiffenerParms*>((*record)->GetParms());
        Ship::StiffenerStock* stock = Ship::StiffenerStockFactory::Create(m_part);
        stock->SetSectionType(section);
        p->SetStiffenerStock(stock);
        return p;
    }
    // A section of one line between the points (millimetres), starting at
    // the first.
    static tag_t LineSection(const double a[3], const double b[3]) {
        tag_t line = CURVE_create_line(a, b);
        tag_t section = SC_create_section();
        SC_section_add_curves_rule(section, {line}, 0.0095, 0.01, 0.5, nullptr);
        // The start decides which end the point is taken from: with a at y 0 and b at y 800, the
        // tests expect y 0.
        SC_section_set_start(section, line, a);
        return section;
    }
    tag_t m_part = NULL_TAG;
    // Numbers the path offset expressions, so that the cases sharing one part do not ask for the
    // same name twice.
    int m_expressions = 0;
};

TEST_F(MarkingPathPoint, TheSectionPathsStartMovedAcrossThePlacementFace) {
    const tag_t plate = MarkFx::MarkedPlate();
    const tag_t top = PlateFx::FaceFacing(plate, 0, 0, 1);
    const double a[3] = {100, 0, 12}, b[3] = {100, 800, 12};
    const struct {
        const char* name;
        bool pathReversed, faceReversed;
        // The path runs along +y and the face normal along +z, so their cross product points to
        // +x: 100 + 30 = 130. Reversing either one turns the offset round, 100 - 30 = 70, and
        // reversing both cancels out.
        double x;  // millimetres
    } cases[] = {
        {"as drawn", false, false, 130},
        {"path reversed", true, false, 70},
        {"face reversed", false, true, 70},
        {"both reversed", true, true, 130},
    };
    for (const auto& c : cases) {
        FEATURE_RECORD* r = nullptr;
        StiffenerParms* p = NewStiffener(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile, &r);
        p->SetPlacementGeometry(top);
        p->SetPathGeometry(LineSection(a, b));
        p->SetPathOffset(EXP_create_exp(m_part, ("path_offset_" + std::to_string(++m_expressions)).c_str(), "30",
                                        "mm"));
        p->SetPathReverseDirection(c.pathReversed);
        p->SetFaceReverseDirection(c.faceReversed);
        const Math::Vector3 at = StiffenerParms::FindPointOnPath(r);
        // Inputs are in millimetres but the point comes back in metres, so 130 is compared as 0.13
        // and the plate's top at 12 as 0.012.
        EXPECT_NEAR(at.x, c.x / 1000, 1e-12) << c.name;
        EXPECT_NEAR(at.y, 0, 1e-12) << c.name;
        EXPECT_NEAR(at.z, 0.012, 1e-12) << c.name;
    }
}

TEST_F(MarkingPathPoint, NoPointWithoutAnAnchorOrAPath) {
    const tag_t top = PlateFx::FaceFacing(MarkFx::MarkedPlate(), 0, 0, 1);
    const double a[3] = {100, 0, 12}, b[3] = {100, 800, 12};
    const struct {
        const char* name;
        JA_STIFFENER_STOCK_BUILDER_StockSectionType section;
        // The plate section does get a path, which shows that a path alone gives it no point while
        // no anchor is set.
        bool path;
    } cases[] = {
        {"a plate section", JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate, true},
        {"a profile without a path", JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile, false},
    };
    for (const auto& c : cases) {
        FEATURE_RECORD* r = nullptr;
        StiffenerParms* p = NewStiffener(c.section, &r);
        p->SetPlacementGeometry(top);
        if (c.path) p->SetPathGeometry(LineSection(a, b));
        const Math::Vector3 at = StiffenerParms::FindPointOnPath(r);
        // No point is reported as the zero vector, compared exactly; a point taken from the path
        // would show x 0.1 and z 0.012.
        EXPECT_EQ(at.x, 0) << c.name;
        EXPECT_EQ(at.y, 0) << c.name;
        EXPECT_EQ(at.z, 0) << c.name;
    }
    // A null record gives the same zero answer instead of an error.
    EXPECT_EQ(StiffenerParms::FindPointOnPath(nullptr).x, 0);
}

}  // namespace
