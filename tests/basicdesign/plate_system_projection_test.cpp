// A plate system's projection direction, its parents offered for an edit,
// its picked points and its mould sheet when the boundaries give a box of no
// size: the direction's check and the default a boundary section gives it;
// boundary sheets replaceable by bodies or datum planes and the direction by
// what it was made from; picks that sleep while they are picks and go with
// the builder; planes through one point bounding a sheet as large as the
// ship's grid, or refused with the plate system's code when there is none.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "../definition/grid_fixture.h"
#include "ship/no/ind/ShipJA_BasicDesign_TransverseBulkheadBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_TransverseBulkhead_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/parent_select.h"
#include "vemo/part.h"
#include "vemo/projection.h"
#include "vemo/sc.h"
#include "vemo/select_region_list.h"
#include "vemo/sm.h"
#include "vemo/smart_object.h"
#include "vemo/update.h"

using namespace Vemo;
using namespace Vemo::ShipJA::BasicDesign;

namespace {

class PlateSystemProjection : public ::testing::Test {
protected:
    void SetUp() override { GridFx::NewPart("plate_system_projection"); }
    void TearDown() override { PART_close_all(); }

    static void WithShipGrid() {
        ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) {
                      GridFx::SetValue(b->GetXMax(), 30000);
                      GridFx::SetValue(b->GetMidship(), 14000);
                  }),
                  0);
    }
    static CM_part* Cm() { return PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()); }
    static tag_t Plane(int axis, double at) { return DATUM_ask_plane_of_feature(GridFx::LoosePlane(axis, at)); }
    static tag_t PlaneThrough(const double origin[3], int axis) {
        double normal[3] = {0, 0, 0};
        normal[axis] = 1;
        return DPLANE_create(origin, normal);
    }
    // A transverse bulkhead on the plane x = 3000 with a 10 mm stock.
    static TransverseBulkheadBuilder* Bulkhead() {
        TransverseBulkheadBuilder* b = TransverseBulkheadBuilderFactory::object(Cm(), nullptr);
        b->SetType(JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes);
        b->GetMoldFacePlanes()->Add(Plane(0, 3000));
        EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), b->GetPlateStockBuilder()->GetThickness(), "10");
        return b;
    }
    static void BoundAcrossAndInHeight(PlateSystemBuilder* b) {
        for (tag_t bound : {Plane(1, -2000), Plane(1, 2000), Plane(2, 0), Plane(2, 2500)})
            b->GetBoundarySheets()->Add(bound);
    }
    // The bulkhead bounded by the planes y = 0 and z = 1000 through
    // (3000, 0, 1000) alone, keeping the region above and to port of them.
    static TransverseBulkheadBuilder* BoundedByPlanesThroughOnePoint() {
        TransverseBulkheadBuilder* b = Bulkhead();
        const double corner[3] = {3000, 0, 1000};
        b->GetBoundarySheets()->Add(PlaneThrough(corner, 1));
        b->GetBoundarySheets()->Add(PlaneThrough(corner, 2));
        const Math::Point3 kept = {3000, 500, 1500};
        b->SetRegionPoints(1, &kept);
        return b;
    }
    static std::pair<int, int> FeaturesAndBodies() {
        int n = 0;
        tag_t* bodies = nullptr;
        QG_SESSION_ask_bodies(&n, &bodies);
        SM_free(bodies);
        return {static_cast<int>(FREC_ask_all_frecs_of_part(Cm()).size()), n};
    }
    // Box (millimetres) and area (square millimetres) of a kernel sheet.
    static void Measure(tag_t sheet, double box[6], double* area) {
        QG_BOX_t b{};
        QG_TOPOL_find_box(sheet, &b);
        for (int k = 0; k < 6; ++k) box[k] = b.coord[k] * 1000;
        double mass = 0, centre[3];
        QG_TOPOL_eval_mass_props(1, &sheet, 0.99, nullptr, area, &mass, centre, nullptr, nullptr);
        *area *= 1e6;
    }
};

// The direction a projection of type 1 or 2 needs is checked after the
// boundaries and before everything else; type 0 needs none.
TEST_F(PlateSystemProjection, AProjectionAlongADirectionNeedsAUsableOne) {
    const double along[3] = {1, 0, 0};
    struct Case {
        const char* name;
        int type;
        int direction;  // 0 none, 1 a direction object, 2 one deleted since
        int expected;
    } cases[] = {
        {"no projection needs no direction", PROJDIR_TYPE_NONE, 0, 0},
        {"along a direction without one", PROJDIR_TYPE_VECTOR, 0, 670333},
        {"both ways without one", PROJDIR_TYPE_ALONG, 0, 670333},
        {"along a direction", PROJDIR_TYPE_VECTOR, 1, 0},
        {"both ways along a direction", PROJDIR_TYPE_ALONG, 1, 0},
        {"along a direction deleted since", PROJDIR_TYPE_VECTOR, 2, 670333},
    };
    for (const Case& c : cases) {
        TransverseBulkheadBuilder* b = Bulkhead();
        BoundAcrossAndInHeight(b);
        PROJDIR_DATA* projection = b->GetProjectionDirection();
        projection->SetType(c.type);
        if (c.direction) {
            const tag_t direction = DIRR_create(along);
            projection->SetDirection(direction);
            if (c.direction == 2) {
                OM::OM_delete_object(OM::TAG_ask_pointer_of_tag(direction));
            }
        }
        EXPECT_EQ(b->validate_nothrow(), c.expected) << c.name;
        // A builder without boundaries answers for them first.
        b->GetBoundarySheets()->Clear();
        EXPECT_EQ(b->validate_nothrow(), 3686282) << c.name;
        JAX_destroy_builder(b);
    }
}

// The boundary section is the projection's reference; after the section
// changed, a section of curves in one plane gives a direction along that
// plane's normal, and a direction without a section projects both ways.
TEST_F(PlateSystemProjection, TheBoundarySectionGivesTheProjectionItsDefault) {
    namespace BDU = Ship::BasicDesign::Utils;
    TransverseBulkheadBuilder* b = Bulkhead();
    PROJDIR_DATA* projection = b->GetProjectionDirection();
    const tag_t section = OM_ask_object_tag(b->GetBoundarySection());
    ASSERT_NE(section, NULL_TAG);
    EXPECT_EQ(projection->GetReference(), section);

    // An empty section gives nothing.
    b->ProcessDirOnSectionUpdate();
    EXPECT_EQ(projection->GetType(), PROJDIR_TYPE_NONE);
    EXPECT_EQ(projection->GetDirection(), NULL_TAG);

    // Two lines in the plane y = 500.
    SC_section_add_element(section, {BDU::CreateCurveFromPoints({2000, 500, 0}, {2000, 500, 2500}),
                                     BDU::CreateCurveFromPoints({2000, 500, 2500}, {4000, 500, 2500})});
    b->ProcessDirOnSectionUpdate();
    EXPECT_EQ(projection->GetType(), PROJDIR_TYPE_VECTOR);
    double d[3] = {0, 0, 0};
    ASSERT_TRUE(DIRR_ask_direction(projection->GetDirection(), d));
    EXPECT_NEAR(std::fabs(d[1]) / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 1, 1e-9);
    EXPECT_EQ(b->validate_nothrow(), 0);
    // A direction there already stays.
    const tag_t direction = projection->GetDirection();
    b->ProcessDirOnSectionUpdate();
    EXPECT_EQ(projection->GetDirection(), direction);
    JAX_destroy_builder(b);

    // Curves that lie in no plane give no default.
    b = Bulkhead();
    const tag_t crooked = OM_ask_object_tag(b->GetBoundarySection());
    SC_section_add_element(crooked, {BDU::CreateCurveFromPoints({2000, 0, 0}, {2000, 500, 0}),
                                     BDU::CreateCurveFromPoints({2000, 500, 0}, {2500, 500, 800}),
                                     BDU::CreateCurveFromPoints({2500, 500, 800}, {2500, 1500, 300})});
    b->ProcessDirOnSectionUpdate();
    EXPECT_EQ(b->GetProjectionDirection()->GetType(), PROJDIR_TYPE_NONE);
    EXPECT_EQ(b->GetProjectionDirection()->GetDirection(), NULL_TAG);

    // Without a section a direction projects both ways. (The first
    // builder's default direction went with it.)
    b->SetBoundarySection(nullptr);
    b->GetProjectionDirection()->SetType(PROJDIR_TYPE_VECTOR);
    const double across[3] = {0, 1, 0};
    b->GetProjectionDirection()->SetDirection(DIRR_create(across));
    b->ProcessDirOnSectionUpdate();
    EXPECT_EQ(b->GetProjectionDirection()->GetType(), PROJDIR_TYPE_ALONG);
    JAX_destroy_builder(b);
}

// An edited bulkhead's projection refers to the feature's section again.
TEST_F(PlateSystemProjection, AnEditRefersTheFeaturesSectionToTheProjection) {
    WithShipGrid();
    TransverseBulkheadBuilder* b = Bulkhead();
    BoundAcrossAndInHeight(b);
    const Math::Point3 kept = {3000, 0, 1000};
    b->SetRegionPoints(1, &kept);
    ASSERT_EQ(GridFx::Commit(b), 0);
    FEATURE_RECORD* record = FREC_ask_all_frecs_of_part(Cm()).back();
    auto* bulkhead = dynamic_cast<Ship::BasicDesign::TransverseBulkhead*>(record->GetParms());
    ASSERT_NE(bulkhead, nullptr);
    ASSERT_NE(bulkhead->GetBoundarySection(), nullptr);
    TransverseBulkheadBuilder* edit = TransverseBulkheadBuilderFactory::object(Cm(), record);
    EXPECT_EQ(edit->GetProjectionDirection()->GetReference(), OM_ask_object_tag(bulkhead->GetBoundarySection()));
    JAX_destroy_builder(edit);
}

// For an edit a boundary sheet may be replaced by a body or a datum plane
// (not a face or a curve), and the projection direction through the points
// it was made from.
TEST_F(PlateSystemProjection, TheEditOffersBoundarySheetsAndTheDirectionsPoints) {
    WithShipGrid();
    TransverseBulkheadBuilder* b = Bulkhead();
    BoundAcrossAndInHeight(b);
    const double from[3] = {0, 0, 0}, to[3] = {1000, 0, 0};
    const tag_t start = POINT_create(from), end = POINT_create(to);
    const tag_t direction = SO_create_direction_two_points(start, end);
    b->GetProjectionDirection()->SetType(PROJDIR_TYPE_VECTOR);
    b->GetProjectionDirection()->SetDirection(direction);
    const Math::Point3 kept = {3000, 0, 1000};
    b->SetRegionPoints(1, &kept);
    ASSERT_EQ(GridFx::Commit(b), 0);
    FEATURE_RECORD* record = FREC_ask_all_frecs_of_part(Cm()).back();
    const tag_t body = FREC_ask_body(record);
    ASSERT_NE(body, NULL_TAG);

    CMCP_parent_select_c* parents = nullptr;
    int count = 0;
    FMI_invoke_ui_parents(record, &parents, &count);
    std::vector<tag_t> directionParents;
    int sheets = 0;
    for (int i = 0; i < count; ++i) {
        const std::string label = parents[i].label;
        if (label == "Projection Direction") directionParents.push_back(parents[i].object);
        if (label.rfind("Boundary Sheets ", 0) != 0) continue;
        ++sheets;
        SCOPED_TRACE(label);
        ASSERT_EQ(parents[i].numFilters, 2);
        EXPECT_EQ(parents[i].filters[0].type, OBJ_TYPE_SOLID_BODY);
        EXPECT_EQ(parents[i].filters[0].subtype, OBJ_SUBTYPE_BODY);
        EXPECT_EQ(parents[i].filters[0].detail, 35);
        EXPECT_EQ(parents[i].filters[1].type, OBJ_TYPE_DATUM_PLANE);
        EXPECT_EQ(parents[i].filters[1].subtype, CMCP_ANY_SUBTYPE);
        EXPECT_EQ(parents[i].filters[1].detail, 88);
        EXPECT_TRUE(CMCP_parent_accepts(&parents[i], body));
        EXPECT_TRUE(CMCP_parent_accepts(&parents[i], Plane(0, 9000)));
        EXPECT_FALSE(CMCP_parent_accepts(&parents[i], BODY_ask_faces(body).front()));
        EXPECT_FALSE(CMCP_parent_accepts(&parents[i], start));
    }
    SM_free(parents);
    EXPECT_EQ(sheets, 4);
    EXPECT_EQ(directionParents, (std::vector<tag_t>{start, end}));
}

// A record of one filter entry admits by type and subtype; without entries
// the class of its parent decides; more entries than it holds are refused.
TEST_F(PlateSystemProjection, ParentFiltersAdmitByTypeOrElseByClass) {
    const double at[3] = {0, 0, 0};
    const tag_t point = POINT_create(at), plane = Plane(2, 100);
    CMCP_parent_select_c entry;
    CMCP_init_cmcp_parent_select(&entry);
    CMCP_ask_triple_of_tag(point, &entry);
    EXPECT_TRUE(CMCP_parent_accepts(&entry, POINT_create(at)));
    EXPECT_FALSE(CMCP_parent_accepts(&entry, plane));
    const SEL_filter_triple_s planes[1] = {{OBJ_TYPE_DATUM_PLANE, CMCP_ANY_SUBTYPE, 0}};
    CMCP_set_parent_filters(&entry, 1, planes);
    EXPECT_FALSE(CMCP_parent_accepts(&entry, point));
    EXPECT_TRUE(CMCP_parent_accepts(&entry, plane));
    EXPECT_FALSE(CMCP_parent_accepts(&entry, NULL_TAG));
    SEL_filter_triple_s many[CMCP_parent_select_c::MAX_FILTERS + 1] = {};
    EXPECT_THROW(CMCP_set_parent_filters(&entry, CMCP_parent_select_c::MAX_FILTERS + 1, many), Error::Exception);
    EXPECT_EQ(entry.numFilters, 1) << "a refused filter leaves the record as it was";
    CMCP_set_parent_filters(&entry, 0, nullptr);
    EXPECT_TRUE(CMCP_parent_accepts(&entry, point));
}

// Picked points sleep while they are picks; when the picks are saved as the
// builder's points, or the builder goes, they are woken and deleted, so no
// point of a pick is left in the part.
TEST_F(PlateSystemProjection, PickedPointsSleepWhileTheyArePicks) {
    WithShipGrid();
    for (bool apply : {true, false}) {
        SCOPED_TRACE(apply ? "apply" : "destroy");
        TransverseBulkheadBuilder* b = Bulkhead();
        BoundAcrossAndInHeight(b);
        b->GetBoundarySheets()->Add(Plane(1, 0));  // two regions, a pick on each
        const Math::Point3 picks[2] = {{3000, -1000, 1000}, {3000, 1000, 1000}};
        b->SetRegionPoints(2, picks);
        const size_t pointsBefore = OBJ_ask_objects_of_type(CONTEXT_ask_work_part(), OBJ_TYPE_POINT).size();
        int n = 0;
        int* sheets = nullptr;
        ASSERT_EQ(b->PreviewBody(&n, &sheets), 0);
        for (int i = 0; i < n; ++i) {
            tag_t s = static_cast<tag_t>(sheets[i]);
            QG_ENTITY_delete(1, &s);
        }
        SM_free(sheets);
        const std::vector<tag_t> points = b->GetRegions()->GetPoints();
        ASSERT_EQ(points.size(), 2u);
        for (tag_t p : points) {
            EXPECT_EQ(RM_ask_sleep_state(p), 1);
            EXPECT_FALSE(DISP_is_blanked(p)) << "asleep, not merely hidden";
        }
        if (apply) {
            b->PreApply();
            EXPECT_EQ(b->GetRegionsPointCount(), 2);
        }
        JAX_destroy_builder(b);
        UPDATE_do_update();
        for (tag_t p : points) {
            EXPECT_FALSE(OBJ_is_alive(p));
            EXPECT_EQ(RM_ask_sleep_state(p), 0);
        }
        EXPECT_EQ(OBJ_ask_objects_of_type(CONTEXT_ask_work_part(), OBJ_TYPE_POINT).size(), pointsBefore);
    }
}

// Boundary planes through one point give a box of no size. Without a ship
// grid no sheet can be made: the preview and the region body answer the
// plate system's code and leave the part as it was.
TEST_F(PlateSystemProjection, PlanesThroughOnePointWithoutAGridMakeNoSheet) {
    TransverseBulkheadBuilder* b = BoundedByPlanesThroughOnePoint();
    const auto before = FeaturesAndBodies();
    int n = -1;
    int* sheets = nullptr;
    EXPECT_EQ(b->PreviewBody(&n, &sheets), 3686312);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(sheets, nullptr);
    tag_t region = NULL_TAG;
    EXPECT_EQ(b->CreateRegionBody(&region), 3686312);
    EXPECT_EQ(region, NULL_TAG);
    EXPECT_EQ(FeaturesAndBodies(), before);
    JAX_destroy_builder(b);
}

// With a ship grid the planes through one point cut a sheet covering the
// grid and that point: the region picked is the quarter of the sheet beyond
// both planes.
TEST_F(PlateSystemProjection, PlanesThroughOnePointCutASheetAsLargeAsTheGrid) {
    WithShipGrid();
    TransverseBulkheadBuilder* b = BoundedByPlanesThroughOnePoint();
    int n = 0;
    int* sheets = nullptr;
    ASSERT_EQ(b->PreviewBody(&n, &sheets), 0);
    ASSERT_EQ(n, 1);
    tag_t sheet = static_cast<tag_t>(sheets[0]);
    SM_free(sheets);
    double box[6], area = 0;
    Measure(sheet, box, &area);
    QG_ENTITY_delete(1, &sheet);
    // The grid's frames span x -500..30000, y -2500..2500, z 0..2500; the
    // box grows by a tenth of its diagonal on every side.
    const double margin = std::sqrt(30500.0 * 30500 + 5000.0 * 5000 + 2500.0 * 2500) / 10;
    const double expected[6] = {3000, 0, 1000, 3000, 2500 + margin, 2500 + margin};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], expected[k], 1e-6 * (1 + std::fabs(expected[k]))) << k;
    const double quarter = (2500 + margin) * (1500 + margin);
    EXPECT_NEAR(area, quarter, 1e-6 * quarter);
    JAX_destroy_builder(b);
}
}  // namespace
