// The plate-system builders: one feature per plane picked, each made from a
// clone that holds its plane; the edit refuses several planes; a new deck
// builder's camber heights; the checks in their order; commits refused for
// what the plate system would not validate; previews that fail leave the
// part as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "../definition/grid_fixture.h"
#include "ship/no/ind/ShipJA_BasicDesign_DeckBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_GenericPlateSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_HullBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_TransverseBulkheadBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_GenericPlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_StiffenerDirectionUtils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/display_state.h"
#include "vemo/feature_body.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
using namespace Vemo::ShipJA::BasicDesign;

namespace {

class PlateSystemBuilders : public ::testing::Test {
protected:
    void SetUp() override {
        GridFx::NewPart("plate_system_builders");
        ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) {
                      GridFx::SetValue(b->GetXMax(), 30000);
                      GridFx::SetValue(b->GetMidship(), 14000);
                  }),
                  0);
    }
    void TearDown() override { PART_close_all(); }

    static CM_part* Cm() { return PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()); }
    // A datum plane through `at` along the axis (0 x, 1 y, 2 z), facing
    // along it.
    static tag_t Plane(int axis, double at) { return DATUM_ask_plane_of_feature(GridFx::LoosePlane(axis, at)); }
    static tag_t Tilted(double degrees) {
        const double a = degrees * M_PI / 180;
        const double origin[3] = {5000, 0, 0}, normal[3] = {std::cos(a), 0, std::sin(a)};
        return DPLANE_create(origin, normal);
    }
    template <typename Kind>
    static std::vector<Kind*> Features() {
        std::vector<Kind*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
            if (auto* k = dynamic_cast<Kind*>(r->GetParms())) out.push_back(k);
        return out;
    }
    static void Stock(PlateSystemBuilder* b) {
        EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), b->GetPlateStockBuilder()->GetThickness(), "10");
    }
    static int Validate(PlateSystemBuilder* b) { return b->validate_nothrow(); }
};

TEST_F(PlateSystemBuilders, ATransverseBulkheadOnThreePlanesMakesOneFeaturePerPlane) {
    const tag_t planes[3] = {Plane(0, 3000), Plane(0, 6000), Plane(0, 9000)};
    TransverseBulkheadBuilder* b = TransverseBulkheadBuilderFactory::object(Cm(), nullptr);
    b->SetType(JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes);
    b->GetMoldFacePlanes()->Add(planes[0]);
    b->GetMoldFacePlanes()->Add(planes[1]);
    b->AddPlaneToList(b->GetMoldFacePlaneList(), planes[2]);
    // Bounded across the ship and in height; one region kept on each.
    for (tag_t bound : {Plane(1, -2000), Plane(1, 2000), Plane(2, 0), Plane(2, 2500)})
        b->GetBoundarySheets()->Add(bound);
    const Math::Point3 kept = {5000, 0, 1000};
    b->SetRegionPoints(1, &kept);
    Stock(b);
    EXPECT_EQ(b->GetNumberOfDesignElements(), 3);
    ASSERT_EQ(GridFx::Commit(b), 0);

    // In the order of the planes: the clone of element 1 held the second
    // plane alone.
    const std::vector<Ship::BasicDesign::TransverseBulkhead*> made = Features<Ship::BasicDesign::TransverseBulkhead>();
    ASSERT_EQ(made.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(made[i]->GetType(), JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes) << i;
        EXPECT_EQ(made[i]->GetMoldFacePlane(), planes[i]) << i;
        // The region between the four bounds on its own plane.
        const tag_t sheet = FREC_ask_kernel_body(made[i]->AskOwningRecord());
        double area = 0, mass = 0, centre[3];
        QG_TOPOL_eval_mass_props(1, &sheet, 0.99, nullptr, &area, &mass, centre, nullptr, nullptr);
        EXPECT_NEAR(area * 1e6, 4000.0 * 2500.0, 1e-6 * 4000.0 * 2500.0) << i;
        EXPECT_NEAR(centre[0] * 1e3, 3000.0 * (i + 1), 1e-6) << i;
    }

    // A stiffener on the first bulkhead agrees with its default choices
    // (Forward, and Port across): one pointing aft is turned round. An
    // entity no plate system made has no choices.
    namespace BDU = Ship::BasicDesign::Utils;
    const tag_t face = BODY_ask_faces(FREC_ask_body(made[0]->AskOwningRecord())).front();
    bool reversePrimary = false, reverseSecondary = true, centred = false;
    EXPECT_TRUE(BDU::BasicDesignUtils_AskCorrectedStiffenerDirectionInfo(
        face, {3000, 500, 1000}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, &reversePrimary, &reverseSecondary, &centred));
    EXPECT_TRUE(reversePrimary);
    EXPECT_FALSE(reverseSecondary);
    EXPECT_FALSE(BDU::BasicDesignUtils_AskCorrectedStiffenerDirectionInfo(
        planes[0], {3000, 500, 1000}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, &reversePrimary, &reverseSecondary, &centred));

    // Editing one of them with three planes picked is refused.
    TransverseBulkheadBuilder* edit = TransverseBulkheadBuilderFactory::object(Cm(), made[0]->AskOwningRecord());
    ASSERT_EQ(edit->GetMoldFacePlanes()->GetObjects(), std::vector<tag_t>{planes[0]});
    EXPECT_EQ(Validate(edit), 0);
    edit->GetMoldFacePlanes()->Add(planes[1]);
    edit->AddPlaneToList(edit->GetMoldFacePlaneList(), planes[2]);
    EXPECT_EQ(Validate(edit), 3686304);
    JAX_destroy_builder(edit);
}

// A plane-list row whose plane was deleted after it was picked holds no
// plane: the commit takes the planes that are left, and with none left it
// refuses with the no-plane code and leaves the part as it was.
TEST_F(PlateSystemBuilders, APickedPlaneThatWasDeletedIsNoPlane) {
    struct Case {
        const char* name;
        bool deck, withLivePlane;
    } cases[] = {
        {"a transverse bulkhead on the deleted plane alone", false, false},
        {"a deck on the deleted plane alone", true, false},
        {"a transverse bulkhead on a deleted plane and a live one", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool deck = c.deck;
        PlateSystemBuilder* b = nullptr;
        UICOMPJA_list* list = nullptr;
        if (deck) {
            auto* d = DeckBuilderFactory::object(Cm(), nullptr);
            d->SetType(JA_DECK_BUILDER_types_Planes);
            b = d, list = d->GetMoldFacePlaneList();
        } else {
            auto* t = TransverseBulkheadBuilderFactory::object(Cm(), nullptr);
            t->SetType(JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes);
            b = t, list = t->GetMoldFacePlaneList();
        }
        // Across the ship for a bulkhead, level for a deck.
        const int axis = deck ? 2 : 0;
        const tag_t datum = GridFx::LoosePlane(axis, 3000);
        const tag_t gone = DATUM_ask_plane_of_feature(datum);
        b->AddPlaneToList(list, gone);
        const tag_t live = c.withLivePlane ? Plane(axis, 6000) : NULL_TAG;
        if (live) b->AddPlaneToList(list, live);
        for (tag_t bound : {Plane(1, -2000), Plane(1, 2000), Plane(deck ? 0 : 2, 0), Plane(deck ? 0 : 2, 2500)})
            b->GetBoundarySheets()->Add(bound);
        const Math::Point3 kept = deck ? Math::Point3{1000, 0, 3000} : Math::Point3{3000, 0, 1000};
        b->SetRegionPoints(1, &kept);
        Stock(b);
        FREC_delete_features({static_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(datum))});
        ASSERT_FALSE(OBJ_is_alive(gone));

        const std::size_t before = FREC_ask_all_frecs_of_part(Cm()).size();
        const std::size_t madeBefore = Features<Ship::BasicDesign::TransverseBulkhead>().size();
        if (!live) {
            EXPECT_EQ(GridFx::Commit(b), 3686283);
            EXPECT_EQ(FREC_ask_all_frecs_of_part(Cm()).size(), before);
            continue;
        }
        ASSERT_EQ(GridFx::Commit(b), 0);
        const std::vector<Ship::BasicDesign::TransverseBulkhead*> made =
            Features<Ship::BasicDesign::TransverseBulkhead>();
        ASSERT_EQ(made.size(), madeBefore + 1);
        EXPECT_EQ(made.back()->GetMoldFacePlane(), live);
        const tag_t sheet = FREC_ask_kernel_body(made.back()->AskOwningRecord());
        double area = 0, mass = 0, centre[3];
        QG_TOPOL_eval_mass_props(1, &sheet, 0.99, nullptr, &area, &mass, centre, nullptr, nullptr);
        EXPECT_NEAR(area * 1e6, 4000.0 * 2500.0, 1e-6 * 4000.0 * 2500.0);
        EXPECT_NEAR(centre[0] * 1e3, 6000.0, 1e-6);
    }
}

// A preview trims its sheet to the picked region; the region body stays
// hidden for picking and is made once; before an apply the picks become the
// builder's points. (A preview that cannot be made: plate_system_projection_test.)
TEST_F(PlateSystemBuilders, APreviewKeepsItsRegionBodyHiddenAndMadeOnce) {
    TransverseBulkheadBuilder* b = TransverseBulkheadBuilderFactory::object(Cm(), nullptr);
    b->SetType(JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes);
    b->GetMoldFacePlanes()->Add(Plane(0, 3000));
    b->GetBoundarySheets()->Add(Plane(1, 0));
    Stock(b);
    const Math::Point3 middle = {3000, 500, 1000};
    b->SetRegionPoints(1, &middle);
    // Bounded across and in height: one preview sheet.
    for (tag_t bound : {Plane(1, -2000), Plane(1, 2000), Plane(2, 0), Plane(2, 2500)})
        b->GetBoundarySheets()->Add(bound);
    int n = -1;
    int* sheets = nullptr;
    ASSERT_EQ(b->PreviewBody(&n, &sheets), 0);
    ASSERT_EQ(n, 1);
    tag_t sheet = static_cast<tag_t>(sheets[0]);
    double area = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &sheet, 0.99, nullptr, &area, &mass, centre, nullptr, nullptr);
    EXPECT_NEAR(area * 1e6, 2000.0 * 2500.0, 1e-6 * 2000.0 * 2500.0) << "the half of the picked point";
    QG_ENTITY_delete(1, &sheet);
    SM_free(sheets);
    const tag_t region = b->AskRegionBody();
    ASSERT_NE(region, NULL_TAG);
    EXPECT_TRUE(DISP_is_blanked(region));
    tag_t again = NULL_TAG;
    EXPECT_EQ(b->CreateRegionBody(&again), 0);
    EXPECT_EQ(again, region);
    // Before an apply the picks become the builder's points, as the trim
    // stored them on the mould sheet, and the region body goes.
    b->PreApply();
    EXPECT_EQ(b->AskRegionBody(), NULL_TAG);
    ASSERT_EQ(b->GetRegionsPointCount(), 1);
    Math::Point3 picked;
    b->GetNthRegionsPoint(0, picked);
    EXPECT_NEAR(picked.x, 3000, 1e-6);
    EXPECT_NEAR(picked.y, 500, 1e-6);
    EXPECT_NEAR(picked.z, 1000, 1e-6);
    JAX_destroy_builder(b);
}

TEST_F(PlateSystemBuilders, ANewDeckBuilderOffersTheCamberHeights) {
    DeckBuilder* b = DeckBuilderFactory::object(Cm(), nullptr);
    EXPECT_EQ(b->GetType(), JA_DECK_BUILDER_types_SheetBody);
    ASSERT_NE(b->AskCenterHeight(), nullptr);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(b->AskCenterHeight()), 6000);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(b->AskCamberHeight()), 500);
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(b->AskCamberOffset()), 1000);
    EXPECT_EQ(b->GetWeldType(), 58);
    JAX_destroy_builder(b);
}

TEST_F(PlateSystemBuilders, ChecksRunInTheirOrder) {
    struct Case {
        const char* name;
        std::function<PlateSystemBuilder*()> make;
        int expected;
    } cases[] = {
        {"only an empty face collector is no boundary",
         [&] { return static_cast<PlateSystemBuilder*>(TransverseBulkheadBuilderFactory::object(Cm(), nullptr)); },
         3686282},
        {"the hull needs no boundary",
         [&] { return static_cast<PlateSystemBuilder*>(HullBuilderFactory::object(Cm(), nullptr)); }, 0},
        {"tightness before the directions",
         [&] {
             auto* b = HullBuilderFactory::object(Cm(), nullptr);
             b->SetTightness(4);
             b->SetPrimary(static_cast<JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType>(7));
             return static_cast<PlateSystemBuilder*>(b);
         },
         3686275},
        {"a negative tightness",
         [&] {
             auto* b = HullBuilderFactory::object(Cm(), nullptr);
             b->SetTightness(-1);
             return static_cast<PlateSystemBuilder*>(b);
         },
         3686275},
        {"secondary 2 of 4",
         [&] {
             auto* b = HullBuilderFactory::object(Cm(), nullptr);
             b->SetTightness(3);
             b->SetSecondary2(static_cast<JA_PLATE_SYSTEM_BUILDER_StiffenerDirectionType>(4));
             return static_cast<PlateSystemBuilder*>(b);
         },
         3686280},
        {"a transverse bulkhead plane past 45 degrees from X",
         [&] {
             auto* b = TransverseBulkheadBuilderFactory::object(Cm(), nullptr);
             b->SetType(JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes);
             b->GetMoldFacePlanes()->Add(Tilted(60));
             return static_cast<PlateSystemBuilder*>(b);
         },
         3686305},
        {"a transverse bulkhead without planes",
         [&] {
             auto* b = TransverseBulkheadBuilderFactory::object(Cm(), nullptr);
             b->SetType(JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes);
             return static_cast<PlateSystemBuilder*>(b);
         },
         3686283},
        {"generic planes that are not parallel",
         [&] {
             auto* b = GenericPlateSystemBuilderFactory::object(Cm(), nullptr);
             b->SetType(JA_GENERIC_PLATE_SYSTEM_BUILDER_types_Planes);
             b->GetMoldFacePlanes()->Add(Tilted(60));
             b->GetMoldFacePlanes()->Add(Tilted(0));
             return static_cast<PlateSystemBuilder*>(b);
         },
         3686284},
        {"a generic plane at any angle, bounded",
         [&] {
             auto* b = GenericPlateSystemBuilderFactory::object(Cm(), nullptr);
             b->SetType(JA_GENERIC_PLATE_SYSTEM_BUILDER_types_Planes);
             b->GetMoldFacePlanes()->Add(Tilted(60));
             b->SetBoundaryPlane(Plane(1, 0));
             return static_cast<PlateSystemBuilder*>(b);
         },
         0},
    };
    for (const Case& c : cases) {
        PlateSystemBuilder* b = c.make();
        Stock(b);
        EXPECT_EQ(Validate(b), c.expected) << c.name;
        JAX_destroy_builder(b);
    }
}

// A commit makes a plate system only of what the plate system itself would
// validate: boundaries (the hull needs none), a tightness of 0 to 3, and a
// stock thicker than the builder's distance tolerance, which is where a
// plate has a solid at all. A refused commit leaves no feature.
TEST_F(PlateSystemBuilders, ACommitRefusesWhatThePlateSystemWouldNotValidate) {
    struct Case {
        const char* name;
        bool bounded;
        int tightness;
        double thicknessOverTolerance;  // the thickness in distance tolerances
        int code;
    } cases[] = {
        {"no boundary", false, 0, 1000, 3686282},
        {"no boundary before tightness", false, 4, 1000, 3686282},
        {"tightness 4", true, 4, 1000, 3686275},
        {"tightness -1", true, -1, 1000, 3686275},
        {"thickness -10 mm", true, 0, -1000, 3685204},
        {"thickness 0", true, 0, 0, 3685204},
        {"thickness below the tolerance", true, 0, 0.5, 3685204},
        {"thickness at the tolerance", true, 0, 1, 3685204},
        {"thickness twice the tolerance", true, 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* b = GenericPlateSystemBuilderFactory::object(Cm(), nullptr);
        b->SetType(JA_GENERIC_PLATE_SYSTEM_BUILDER_types_Planes);
        b->GetMoldFacePlanes()->Add(Plane(2, 1000));
        if (c.bounded) b->SetBoundaryPlane(Plane(0, 5000));
        b->SetTightness(c.tightness);
        const double thickness = c.thicknessOverTolerance * b->GetDistanceTolerance();
        ASSERT_GT(b->GetDistanceTolerance(), 0);
        GridFx::SetValue(b->GetPlateStockBuilder()->GetThickness(), thickness);
        const std::size_t before = Features<Ship::BasicDesign::GenericPlateSystem>().size();
        EXPECT_EQ(GridFx::Commit(b), c.code);
        const std::vector<Ship::BasicDesign::GenericPlateSystem*> after =
            Features<Ship::BasicDesign::GenericPlateSystem>();
        ASSERT_EQ(after.size(), before + (c.code == 0 ? 1 : 0));
        if (c.code == 0) {
            EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(after.back()->GetStock()->GetThickness()), thickness);
        }
    }
}

}  // namespace
