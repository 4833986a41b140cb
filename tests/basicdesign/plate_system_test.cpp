// Plate systems through the feature manager: the deck, hull and bulkheads a
// record builds from its mould face, boundaries and region points, the plate
// data written on the faces, the solid kept beside the model, and the codes
// of their checks and validations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_GenericPlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Hull_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_LongitudinalBulkhead_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_TransverseBulkhead_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/om_check.h"
#include "vemo/om_host.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using namespace Vemo;
using Ship::BasicDesign::Deck;
using Ship::BasicDesign::Hull;
using Ship::BasicDesign::LongitudinalBulkhead;
using Ship::BasicDesign::PlateSystem;

namespace {

// The tolerance is a millionth of the expected value, so an area of 2e8 mm² may be off by 200 mm².
// An expected value of 0 would leave no tolerance at all, which is why zeros are compared with
// EXPECT_NEAR and an absolute limit instead.
void ExpectRelative(double actual, double expected, const char* what) {
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 1e-6) << what;
}

// The kernel measures in metres, so its square metres are multiplied by 1e6: the 20 by 10 m deck
// gives 200, returned as 2e8 mm².
double AreaMm2(tag_t kernel) {
    double area = 0, bound = 0;
    EXPECT_EQ(QG_TOPOL_eval_area(1, &kernel, 1e-9, &area, &bound), 0);
    return area * 1e6;
}

// The raw reals of a face's plate data as the kernel keeps them.
std::vector<double> RawFaceMaterial(tag_t face) {
    // A face without the attribute leaves attrib null, the loop is skipped and the result is
    // empty, so callers check for three values before they index. The order is offset, thickness,
    // density. A field that exists but holds no value becomes NAN, which keeps the positions of
    // the others and fails a comparison.
    tag_t attdef = NULL_TAG, attrib = NULL_TAG;
    QG_ATTDEF_find("Vemo/Ship_BasicDesign_FaceMaterial", &attdef);
    QG_ENTITY_ask_first_attrib(face, attdef, &attrib);
    std::vector<double> reals;
    for (int field = 0; attrib && field < 3; ++field) {
        int n = 0;
        double* values = nullptr;
        QG_ATTRIB_ask_doubles(attrib, field, &n, &values);
        reals.push_back(n > 0 ? values[0] : NAN);
        SM_free(values);
    }
    return reals;
}

// False means either that the attribute is missing or that it is there but unlocked. In the first
// case value keeps whatever it held before, so a caller that reuses one string has to check the
// result as well as the text.
bool LockedString(tag_t object, const char* title, std::string* value) {
    Attr::UserAttribute a;
    if (!Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a)) return false;
    *value = a.value.GetString().str();
    return a.locked;
}

// A sheet of three faces shaped like a hull section (bottom at z = 0, sides
// at y = -5000 and 5000 up to z = 10000) from x = 0 to 20000: a kernel body
// held by a body object of the work part.
tag_t HullSheet() {
    // The corners are in kernel metres: down one side, across the bottom and up the other side.
    // Four points give three segments, and each segment becomes one face of the prism.
    const double p[4][3] = {{0, -5, 10}, {0, -5, 0}, {0, 5, 0}, {0, 5, 10}};
    std::vector<tag_t> lines;
    std::vector<QG_INTERVAL_t> intervals;
    for (int i = 0; i < 3; ++i) {
        const double d[3] = {p[i + 1][0] - p[i][0], p[i + 1][1] - p[i][1], p[i + 1][2] - p[i][2]};
        // The direction is normalised so that the line's parameter is a length in metres. The
        // interval 0 to length then ends exactly at the next corner: the first side has d = (0, 0,
        // -10), length 10 and u = (0, 0, -1).
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double u[3] = {d[0] / length, d[1] / length, d[2] / length};
        tag_t line = NULL_TAG;
        QG_LINE_create(p[i], u, &line);
        lines.push_back(line);
        intervals.push_back({{0.0, length}});
    }
    const double path[3] = {20, 0, 0};
    tag_t body = NULL_TAG;
    EXPECT_EQ(QG_BODY_create_prism(3, lines.data(), intervals.data(), path, &body), 0);
    // The profile lines have served their purpose once the prism exists, so they are deleted and
    // leave no loose geometry in the kernel session.
    QG_ENTITY_delete(3, lines.data());
    return SOLID_create_free_body(CONTEXT_ask_work_part(), body);
}

// Fixture around one current record. New sets m_record, and Parms, Kernel, Include, Rebuild and
// the measuring helpers all work on it, so a test calls New first, fills in the data, then calls
// Include, and calls Rebuild just for a record already included. A second New makes the helpers
// follow the new record, while the earlier one stays in the part.
class PlateSystems : public ::testing::Test {
public:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        // Closing the parts first lets a test call SetUp again inside a loop to start each pass
        // with an empty part. m_record is not reset here, so after such a call it must not be used
        // until New has run.
        PART_close_all();
        m_part = PlateFx::NewPart("plate_systems");
        // Settles anything pending from making the part before there is a record, so the code
        // Include returns later concerns the record under test.
        UPDATE_do_update();
    }

    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    // Each call makes a new expression, so records do not share one. The text is read in the
    // default length unit, which is millimetres in these tests.
    EXP_expression* Length(const char* rhs) {
        return EXP_create_sys_exp_with_units_all_errors(PartTag(), rhs,
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    }
    // A record of the class, not yet in the history: 10 mm of S235 grade A,
    // thickness laid by the first option, offset 0.
    template <class T>
    T* New(int classId) {
        // The cast below is unchecked: T has to be the class that classId names, or a base of it,
        // as in the model check test, which asks for PlateSystem with the id of a derived class.
        EXPECT_EQ(CM_create_frec(PART_ask_cm_part_of_part_p(m_part), classId, &m_record), 0);
        auto* p = static_cast<T*>(m_record->GetParms());
        p->SetDistanceTolerance(0.01);
        p->SetAngleTolerance(0.5);
        p->SetOffset(Length("0"));
        Ship::PlateStock* stock = Ship::PlateStockFactory::Create(PartTag());
        // The stock comes with its own expressions; they are edited in place, while the offset
        // above is a new expression handed to the record.
        EXP_edit_exp(PartTag(), stock->GetThickness(), "10");
        EXP_edit_exp(PartTag(), stock->GetMassDensity(), "7.85e-6");
        stock->SetMaterialName("S235");
        stock->SetMaterialGradeName("A");
        p->SetStock(stock);
        p->SetThicknessDirection(Ship::ThicknessDirectionFactory::Create());
        return p;
    }
    PlateSystem* Parms() const { return static_cast<PlateSystem*>(m_record->GetParms()); }
    void AddRegionPoint(double x, double y, double z) {
        // Writing at the index equal to the count appends, so repeated calls keep the points in
        // the order given. That order matters, since the first point in a region is the one the
        // build keeps.
        const int n = Parms()->GetRegionsPointCount();
        Parms()->SetNthRegionsPoint(n, {x, y, z});
    }
    // A deck on the plane z = 6000 bounded by the planes x = 0, x = 20000,
    // y = -5000 and y = 5000, with one region point in the middle.
    Deck* FourPlaneDeck() {
        Deck* deck = New<Deck>(Ship::BasicDesign::DeckClassId);
        deck->SetType(JA_DECK_BUILDER_types_Planes);
        deck->SetMoldFacePlane(PlateFx::DatumPlane(0, 0, 6000, 0, 0, 1));
        // The arguments are a point followed by a normal. All four planes stand upright on the
        // mould plane z = 6000 and cut out a 20000 by 10000 rectangle, which is where the 2e8 mm²
        // in the tests comes from.
        const tag_t planes[4] = {PlateFx::DatumPlane(0, 0, 6000, 1, 0, 0), PlateFx::DatumPlane(20000, 0, 6000, 1, 0, 0),
                                 PlateFx::DatumPlane(0, -5000, 6000, 0, 1, 0),
                                 PlateFx::DatumPlane(0, 5000, 6000, 0, 1, 0)};
        for (int i = 0; i < 4; ++i) deck->SetNthBoundaryPlane(i, planes[i]);
        AddRegionPoint(10000, 0, 6000);
        return deck;
    }
    // Adds the record to the history and builds it. The update's return value is the error code of
    // the build, so a test of a refusal compares it with the expected code and other tests require
    // 0.
    int Include() {
        CM_include_frec(m_record, false);
        return UPDATE_do_update();
    }
    int Rebuild() {
        // The mark makes the update build the record again even when nothing in the model has
        // changed, as after reopening a part.
        FREC_mark_out_of_date(m_record);
        return UPDATE_do_update();
    }
    tag_t Kernel() const { return FREC_ask_kernel_body(m_record); }
    double SolidVolumeMm3() const {
        std::vector<int> solids;
        Parms()->GetSolidBodies(solids);
        // EXPECT does not stop the function, so the empty case is handled below: it returns 0, and
        // the caller's volume comparison fails too instead of reading past the vector.
        EXPECT_EQ(solids.size(), 1u);
        return solids.empty() ? 0.0 : PlateFx::VolumeMm3(static_cast<tag_t>(solids[0]));
    }
    Math::Point3 RegionPoint(int i) const {
        Math::Point3 p;
        Parms()->GetNthRegionsPoint(i, p);
        return p;
    }

    PART_part* m_part = nullptr;
    FEATURE_RECORD* m_record = nullptr;
};

// --- the deck on planes --------------------------------------------------------------

TEST_F(PlateSystems, DeckOnFourPlanesIsTheMiddleRegionWithItsPlateDataAndSolid) {
    FourPlaneDeck();
    ASSERT_EQ(Include(), 0);
    const tag_t kernel = Kernel();
    ASSERT_NE(kernel, 0u);
    ExpectRelative(AreaMm2(kernel), 20000.0 * 10000.0, "area");
    // The box holds the least x, y, z and then the greatest. Equal z values at 6000 show that the
    // record's own body is a flat sheet; the thickness appears in the separate solid and in the
    // face data.
    const std::array<double, 6> box = PlateFx::BoxMm(kernel);
    EXPECT_NEAR(box[0], 0, 1e-3);
    EXPECT_NEAR(box[3], 20000, 1e-3);
    EXPECT_NEAR(box[1], -5000, 1e-3);
    EXPECT_NEAR(box[4], 5000, 1e-3);
    EXPECT_NEAR(box[2], 6000, 1e-3);
    EXPECT_NEAR(box[5], 6000, 1e-3);

    UString type;
    EXPECT_TRUE(Ship::BasicDesign::Utils::AskBodyTypeAttribute(static_cast<int>(kernel), type));
    EXPECT_EQ(type.str(), "Deck");
    for (tag_t face : PlateFx::KernelFaces(kernel)) {
        // Offset, thickness and density as the kernel keeps them: kernel
        // units, the part's millimetres times 0.001.
        const std::vector<double> raw = RawFaceMaterial(face);
        ASSERT_EQ(raw.size(), 3u);
        EXPECT_NEAR(raw[0], 0.0, 1e-12);
        // In numbers, 10 mm is kept as 0.01 and a density of 7.85e-6 as 7.85e-9. Anyone reading
        // the raw attribute has to undo the factor 0.001.
        ExpectRelative(raw[1], 10.0 * 0.001, "thickness");
        ExpectRelative(raw[2], 7.85e-6 * 0.001, "density");
        // The plate data sits on the kernel face, but the string attributes sit on the model
        // object that stands for it, so the face has to be mapped to that object before they can
        // be read.
        const tag_t host = TOPOL_ask_object_of_kernel(face);
        std::string value;
        EXPECT_TRUE(LockedString(host, "MK_TYPE", &value));
        EXPECT_EQ(value, "MOLDINGLINE");
        EXPECT_TRUE(LockedString(host, "VUZ_MATERIAL", &value));
        EXPECT_EQ(value, "S235");
    }
    std::string value;
    EXPECT_TRUE(LockedString(FREC_ask_body(m_record), "VUZ_MATERIAL", &value));
    // The sheet's 2e8 mm² times 10 mm gives 2e9 mm³.
    ExpectRelative(SolidVolumeMm3(), AreaMm2(kernel) * 10.0, "solid");
}

TEST_F(PlateSystems, DeckReopensWithItsBodyAndRebuildsItsSolid) {
    FourPlaneDeck();
    ASSERT_EQ(Include(), 0);
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's part.
    const fs::path file = fs::temp_directory_path() / ("plate_systems_" + std::to_string(::getpid()) + ".prt");
    PART_save_as(m_part, file.string());
    PART_close_all();
    m_part = PART_open(file.string());
    ASSERT_NE(m_part, nullptr);
    // Closing the parts ended the life of the old record, so the pointer is dropped and the deck
    // is looked up again in the reopened part by its class.
    m_record = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (OM::IsSubClass(r->GetParms()->GetClassId(), Ship::BasicDesign::DeckClassId)) m_record = r;
    ASSERT_NE(m_record, nullptr);
    ExpectRelative(AreaMm2(Kernel()), 20000.0 * 10000.0, "area after reopening");
    UString type;
    EXPECT_TRUE(Ship::BasicDesign::Utils::AskBodyTypeAttribute(static_cast<int>(Kernel()), type));
    EXPECT_EQ(type.str(), "Deck");
    // The sheet and its type attribute come back with the file, but the solid does not. It exists
    // again after an update has rebuilt the record, which is what the next two steps show.
    EXPECT_FALSE(Parms()->AreThereSolidBodies());
    ASSERT_EQ(Rebuild(), 0);
    ExpectRelative(SolidVolumeMm3(), 20000.0 * 10000.0 * 10.0, "solid after an update");
    PART_close_all();
    fs::remove(file);
}

TEST_F(PlateSystems, SymmetricStockCentresThePlateOnTheMouldFace) {
    FourPlaneDeck();
    // Has to be set before Include, because the build reads it. Half of the 10 mm lies on either
    // side of the mould plane, so the sheet moves to 6000 - 5 = 5995 and each face records the
    // shift as -0.005 kernel units.
    Parms()->GetStock()->SetThickenOption(JA_PLATE_STOCK_BUILDER_ThickenOptions_Symmetric);
    ASSERT_EQ(Include(), 0);
    const std::array<double, 6> box = PlateFx::BoxMm(Kernel());
    EXPECT_NEAR(box[2], 5995, 1e-3);
    EXPECT_NEAR(box[5], 5995, 1e-3);
    for (tag_t face : PlateFx::KernelFaces(Kernel())) EXPECT_NEAR(RawFaceMaterial(face)[0], -5 * 0.001, 1e-12);
}

// Region points: the first update stores them on the sheet, one a region.
TEST_F(PlateSystems, RegionPointsLandOnTheSheetOneForEachRegion) {
    struct Case {
        const char* name;
        std::vector<std::array<double, 3>> given;
        std::vector<std::array<double, 3>> stored;
        // An area of 0 means that the exact size is not compared, see the end of the loop.
        double area;
    };
    const std::vector<Case> cases = {
        {"two points in one region keep the first", {{5000, 0, 6000}, {15000, 1000, 6000}}, {{5000, 0, 6000}},
         2e8},
        {"a point above the sheet lands on it", {{10000, 0, 7000}}, {{10000, 0, 6000}}, 2e8},
        {"points in two regions keep both, in order",
         {{10000, 0, 6000}, {21000, 0, 6000}, {12000, 0, 6000}},
         {{10000, 0, 6000}, {21000, 0, 6000}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No SetUp here: each pass adds another deck to the same part, and m_record moves on to
        // it.
        FourPlaneDeck();
        // Removes the middle point that FourPlaneDeck added; otherwise it would come first and
        // claim the middle region before the case's own points.
        Parms()->SetRegionsPointCount(0);
        for (const auto& p : c.given) AddRegionPoint(p[0], p[1], p[2]);
        ASSERT_EQ(Include(), 0);
        ASSERT_EQ(Parms()->GetRegionsPointCount(), static_cast<int>(c.stored.size()));
        for (std::size_t i = 0; i < c.stored.size(); ++i) {
            const Math::Point3 p = RegionPoint(static_cast<int>(i));
            EXPECT_NEAR(p.x, c.stored[i][0], 1e-6);
            EXPECT_NEAR(p.y, c.stored[i][1], 1e-6);
            EXPECT_NEAR(p.z, c.stored[i][2], 1e-6);
        }
        // The point at x = 21000 lies beyond the bounding plane x = 20000 and keeps a second
        // region as well. How far that one reaches depends on the size of the sheet before it is
        // cut, so the test asks just for more than the middle region's 2e8 mm².
        if (c.area > 0) ExpectRelative(AreaMm2(Kernel()), c.area, "area");
        else EXPECT_GT(AreaMm2(Kernel()), 2e8);
    }
}

TEST_F(PlateSystems, NoRegionHoldingAPointFailsTheUpdateAndKeepsTheBody) {
    FourPlaneDeck();
    ASSERT_EQ(Include(), 0);
    const double before = AreaMm2(Kernel());
    // A tolerance of 0: no region is nearer a point than that.
    Parms()->SetDistanceTolerance(0.0);
    // The failed update returns its code but does not take away the result of the one before: the
    // body from Include is still there with its 2e8 mm².
    EXPECT_EQ(Rebuild(), 3686312);
    ASSERT_NE(Kernel(), 0u);
    ExpectRelative(AreaMm2(Kernel()), before, "area kept");
}

// --- hull ----------------------------------------------------------------------------

TEST_F(PlateSystems, HullKeepsItsWholeOffsetSurfaceAndItsBaseCentre) {
    Hull* hull = New<Hull>(Ship::BasicDesign::HullClassId);
    hull->SetType(JA_HULL_BUILDER_types_SheetBody);
    const tag_t face = PlateFx::SheetFace(0, -5000, 20000, 10000, 0);
    hull->SetMoldFaceSheet(TOPOL_ask_body(face));
    // A point away from the sheet's centre, to show that the hull replaces it. The build stores
    // one point of its own, the middle of the sheet: x = (0 + 20000) / 2 = 10000, y = (-5000 +
    // 5000) / 2 = 0, z = 0.
    AddRegionPoint(1, 2, 3);
    ASSERT_EQ(hull->ValidateData(), 0);
    ASSERT_EQ(Include(), 0);
    ExpectRelative(AreaMm2(Kernel()), 20000.0 * 10000.0, "area");
    ASSERT_EQ(hull->GetRegionsPointCount(), 1);
    const Math::Point3 p = RegionPoint(0);
    EXPECT_NEAR(p.x, 10000, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
    EXPECT_NEAR(p.z, 0, 1e-6);
    // Unlike the deck, a hull is not thickened, so no solid is expected even after a successful
    // update.
    EXPECT_FALSE(hull->AreThereSolidBodies());
    UString type;
    EXPECT_TRUE(Ship::BasicDesign::Utils::AskBodyTypeAttribute(static_cast<int>(Kernel()), type));
    EXPECT_EQ(type.str(), "Hull");
    EXPECT_TRUE(Hull::IsFromHull(FREC_ask_body(m_record)));
    EXPECT_TRUE(PlateSystem::IsFromPlateSystem(FREC_ask_body(m_record)));
}

TEST_F(PlateSystems, HullOnFacesOfTwoSheetsIsTheFirstSheet) {
    Hull* hull = New<Hull>(Ship::BasicDesign::HullClassId);
    hull->SetType(JA_HULL_BUILDER_types_Faces);
    const tag_t first = PlateFx::SheetFace(0, 0, 1000, 500, 0), second = PlateFx::SheetFace(3000, 0, 2000, 500, 0);
    hull->SetMoldFaces(static_cast<SC_collector*>(OM::TAG_ask_pointer_of_tag(PlateFx::Collector({first, second}))));
    // Counted after the two input sheets are made, so the difference covers the build alone. Any
    // temporary body the build forgot to delete would raise it above one.
    const int before = PlateFx::SessionBodyCount();
    ASSERT_EQ(Include(), 0);
    ExpectRelative(AreaMm2(Kernel()), 1000.0 * 500.0, "area of the first sheet");
    // The body is the one kernel body the build leaves.
    EXPECT_EQ(PlateFx::SessionBodyCount(), before + 1);
    ASSERT_EQ(hull->GetRegionsPointCount(), 1);
    // The two sheets together span x from 0 to 5000, with the middle at 2500. The first sheet ends
    // at 1000, so the nearest point on it has x = 1000.
    EXPECT_NEAR(RegionPoint(0).x, 1000, 1e-6);  // the faces' base centre, moved onto the sheet
}

TEST_F(PlateSystems, ExtrudedBulkheadEndsAtTheLimitWhicheverWayTheLimitFaces) {
    for (double facing : {1.0, -1.0}) {
        SCOPED_TRACE(facing);
        // Called by hand so that the second pass starts in an empty part and its session holds
        // nothing from the first.
        SetUp();
        LongitudinalBulkhead* lb = New<LongitudinalBulkhead>(Ship::BasicDesign::LongitudinalBulkheadClassId);
        lb->SetType(JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion);
        lb->SetMoldFacePlane(PlateFx::DatumPlane(0, 0, 0, 1, 0, 0));
        const double limitPoint[3] = {5000, 0, 0}, limitNormal[3] = {facing, 0, 0};
        lb->SetExtrusionLimit(PLANE_create(limitPoint, limitNormal));
        const tag_t section = SC_create_section();
        SC_section_add_element(section, {Ship::BasicDesign::Utils::CreateCurveFromPoints({0, 2000, 0}, {0, 2000, 3000})});
        lb->SetMoldFaceSection(static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(section)));
        // Boundaries and region points play no part in an extrusion.
        lb->SetNthBoundaryPlane(0, PlateFx::DatumPlane(1000, 0, 0, 1, 0, 0));
        // If they did play a part, the plane x = 1000 and this point would keep just x from 1000
        // to 5000, 12e6 mm² instead of the 15e6 checked below.
        AddRegionPoint(4000, 2000, 1000);
        ASSERT_EQ(Include(), 0);
        ExpectRelative(AreaMm2(Kernel()), 3000.0 * 5000.0, "area");
        const std::array<double, 6> box = PlateFx::BoxMm(Kernel());
        // The box shows the direction that the area cannot: the sheet runs from the mould plane
        // towards the limit at x = 5000, also when the limit's normal points back.
        EXPECT_NEAR(box[0], 0, 1e-3);
        EXPECT_NEAR(box[3], 5000, 1e-3);
        ExpectRelative(SolidVolumeMm3(), 3000.0 * 5000.0 * 10.0, "solid");
    }
}

// --- cambered decks --------------------------------------------------------------------

class Cambers : public PlateSystems {
public:
    // h1 is the height at the centre and h2 how far the sides lie below it, so "6000" and "500"
    // put the deck at 5500 where it meets the hull sides at y = -5000 and 5000. The plane x =
    // 10000 carries the camber's section.
    Deck* CamberDeck(JA_DECK_BUILDER_types type, const char* h1, const char* h2) {
        Deck* deck = New<Deck>(Ship::BasicDesign::DeckClassId);
        deck->SetType(type);
        deck->SetMoldFacePlane(PlateFx::DatumPlane(10000, 0, 0, 1, 0, 0));
        deck->SetHull(HullSheet());
        deck->SetCenterHeight(Length(h1));
        deck->SetCamberHeight(Length(h2));
        deck->SetCamberOffset(Length("2000"));
        return deck;
    }
    // The distance (mm) from the point to the deck sheet.
    double Off(double x, double y, double z) {
        // The point goes to the kernel in metres and the distance comes back in millimetres, so
        // callers stay in the part's unit.
        const double p[3] = {x / 1000, y / 1000, z / 1000};
        QG_TOPOL_range_o_t options{1, 0, 0.0, 0.0, 0, 0};
        int result = 0;
        QG_range_1_t range{};
        EXPECT_EQ(QG_TOPOL_range_vector(Kernel(), p, &options, &result, &range), 0);
        return range.distance * 1000;
    }
};

TEST_F(Cambers, RoundCamberCrownsAboveTheChordAndRunsOnPastEachSide) {
    CamberDeck(JA_DECK_BUILDER_types_RoundCamber, "6000", "500");
    ASSERT_EQ(Include(), 0);
    const std::array<double, 6> box = PlateFx::BoxMm(Kernel());
    // Sides at height 5500, crown 500 above the chord's middle.
    EXPECT_NEAR(box[5], 6000, 1e-3);
    EXPECT_LT(Off(10000, 0, 6000), 1e-3);
    EXPECT_LT(Off(10000, 5000, 5500), 1e-3);
    EXPECT_LT(Off(10000, -5000, 5500), 1e-3);
    // The arc goes on 10 degrees beyond each hull side.
    const double r = (0.5 + 100.0 / 2.0) / 2.0;
    // With a rise of 0.5 m over a chord of 10 m the radius is (0.5 + 50) / 2 = 25.25 m. A hull
    // side is then about 11.42 degrees from the crown; with 10 degrees more the arc ends at 25.25
    // * sin(21.42°), roughly 9.22 m from the centre line.
    const double reach = r * std::sin(std::asin(5.0 / r) + 10.0 * M_PI / 180.0) * 1000;
    EXPECT_NEAR(box[4], reach, 1e-3);
    EXPECT_NEAR(box[1], -reach, 1e-3);
    // The section lies at x = 10000, yet the deck covers the whole length of the hull sheet, from
    // 0 to 20000, so it extends both ways from its plane.
    EXPECT_NEAR(box[0], 0, 1.0);
    EXPECT_NEAR(box[3], 20000, 1.0);
}

TEST_F(Cambers, StraightCamberIsFullHeightAtTheOffsetFromEachSide) {
    CamberDeck(JA_DECK_BUILDER_types_StraightCamber, "6000", "500");
    ASSERT_EQ(Include(), 0);
    EXPECT_LT(Off(10000, -3000, 6000), 1e-3);
    EXPECT_LT(Off(10000, 3000, 6000), 1e-3);
    EXPECT_LT(Off(10000, 0, 6000), 1e-3);
    EXPECT_LT(Off(10000, -5000, 5500), 1e-3);
    // This point is level with the flat part but 1000 mm outboard of the knuckle at y = 3000. The
    // slope falls 0.5 m over 2 m, a length of sqrt(4.25), so the distance square to it is 1000 *
    // 0.5 / 2.0616, about 242.5 mm.
    EXPECT_NEAR(Off(10000, 4000, 6000), 1000 * 0.5 / std::sqrt(4.25), 1e-3);
    // Each end runs 1 mm... one kernel unit past the side along its slope.
    const std::array<double, 6> box = PlateFx::BoxMm(Kernel());
    // One kernel unit is 1000 mm. Along the slope it adds 1000 * 2 / sqrt(4.25), about 970 mm in
    // y, so the deck ends near y = 5970.
    EXPECT_NEAR(box[4], 5000 + 1000 * 2 / std::sqrt(4.25), 1e-3);
}

TEST_F(Cambers, RoundCamberHeightsOutOfOrderAreRefused) {
    struct Case {
        const char* h1;
        const char* h2;
        int code;
    };
    // The centre height has to be positive, then the camber height, then the camber has to be
    // smaller than the centre height. The order shows in the first case: 0 with 500 also breaks
    // the last rule but answers 3686294. Equal heights are refused as well.
    for (const Case& c : {Case{"0", "500", 3686294}, Case{"-10", "500", 3686294}, Case{"6000", "0", 3686295},
                          Case{"6000", "-1", 3686295}, Case{"6000", "6000", 3686296}, Case{"500", "600", 3686296}}) {
        SCOPED_TRACE(std::string(c.h1) + " " + c.h2);
        SetUp();
        CamberDeck(JA_DECK_BUILDER_types_RoundCamber, c.h1, c.h2);
        EXPECT_EQ(Include(), c.code);
    }
}

TEST(DeckCamberPlane, FacesShipXAndStandsUpright) {
    KEELFORM_init_zanqkun();
    PART_close_all();
    PlateFx::NewPart("camber_planes");
    // A missing plane is no error for this check. The last plane leans by atan(0.3), about 17
    // degrees: near enough to ship X, but not upright, so it gets a code of its own.
    EXPECT_EQ(Deck::ValidateCamberPlane(NULL_TAG), 0);
    EXPECT_EQ(Deck::ValidateCamberPlane(PlateFx::DatumPlane(0, 0, 0, 1, 0, 0)), 0);
    EXPECT_EQ(Deck::ValidateCamberPlane(PlateFx::DatumPlane(0, 0, 0, 0, 0, 1)), 3686305);
    EXPECT_EQ(Deck::ValidateCamberPlane(PlateFx::DatumPlane(0, 0, 0, 1, 0, 0.3)), 3686288);
}

TEST_F(PlateSystems, MouldFacePlanesFaceTheirAxis) {
    using Ship::BasicDesign::Utils::Ship_CoordinateAxis_X;
    using Ship::BasicDesign::Utils::Ship_CoordinateAxis_Z;
    // The second flat plane points down, so the case of two parallel planes also shows that
    // opposite normals count as parallel.
    const tag_t flat = PlateFx::DatumPlane(0, 0, 0, 0, 0, 1), flat2 = PlateFx::DatumPlane(0, 0, 500, 0, 0, -1);
    const tag_t tilted30 = PlateFx::DatumPlane(0, 0, 0, 0, std::sin(M_PI / 6), std::cos(M_PI / 6));
    const tag_t tilted50 = PlateFx::DatumPlane(0, 0, 0, 0, std::sin(50 * M_PI / 180), std::cos(50 * M_PI / 180));
    struct Case {
        const char* name;
        std::vector<tag_t> planes;
        Ship::BasicDesign::Utils::Ship_CoordinateAxis_type_t axis;
        bool multiple;
        int code;
    };
    // The limit to the axis is 45 degrees, so 30 passes and 50 fails, with a different code for Z
    // than for X. Planes given together must also be parallel within the 0.5 degree tolerance: the
    // flat one and the one tilted by 30 degrees each pass the axis test but fail as a pair.
    const std::vector<Case> cases = {
        {"none", {}, Ship_CoordinateAxis_Z, true, 3686283},
        {"one flat deck plane", {flat}, Ship_CoordinateAxis_Z, false, 0},
        {"tilted 30 degrees", {tilted30}, Ship_CoordinateAxis_Z, false, 0},
        {"tilted 50 degrees", {tilted50}, Ship_CoordinateAxis_Z, true, 3686307},
        {"a deck plane as a transverse bulkhead", {flat}, Ship_CoordinateAxis_X, true, 3686305},
        {"two in edit mode", {flat, flat2}, Ship_CoordinateAxis_Z, false, 3686304},
        {"two parallel", {flat, flat2}, Ship_CoordinateAxis_Z, true, 0},
        {"two not parallel", {flat, tilted30}, Ship_CoordinateAxis_Z, true, 3686284},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlateSystem::ValidateMoldingFacePlanes(c.planes, c.axis, 0.5, c.multiple), c.code);
    }
}

TEST_F(PlateSystems, ExtrusionLimitPlanes) {
    const tag_t plane = PlateFx::DatumPlane(0, 0, 0, 1, 0, 0);
    // Turns the normal within the x-y plane by the given angle from ship X and puts the plane at
    // x.
    auto limit = [](double degrees, double x) {
        const double a = degrees * M_PI / 180;
        return PlateFx::DatumPlane(x, 0, 0, std::cos(a), std::sin(a), 0);
    };
    // Objects of the model that are no plane: a limit has to be one.
    auto line = [] {
        const double a[3] = {5000, 0, 0}, b[3] = {5000, 1000, 0};
        return CURVE_create_line(a, b);
    };
    auto point = [] {
        const double a[3] = {5000, 0, 0};
        return POINT_create(a);
    };
    struct Case {
        const char* name;
        tag_t limit;
        int code;
    };
    // The angle is taken without regard to sign, so 180 degrees passes like 0, 30 is accepted and
    // 60 is not. A limit at the place of the mould plane would leave nothing to extrude and has
    // its own code.
    for (const Case& c : {Case{"parallel", limit(0, 5000), 0}, Case{"facing back", limit(180, 5000), 0},
                          Case{"30 degrees", limit(30, 5000), 0}, Case{"60 degrees", limit(60, 5000), 3686303},
                          Case{"same place", limit(0, 0), 3686299}, Case{"none", NULL_TAG, 3686298},
                          Case{"a line", line(), 3686744}, Case{"a point", point(), 3686744}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LongitudinalBulkhead::ValidateExtrusionPlanes(plane, c.limit, 0.5), c.code);
    }
    EXPECT_EQ(LongitudinalBulkhead::ValidateExtrusionPlanes(NULL_TAG, limit(0, 5000), 0.5), 3686297);
    // The mould plane faces Y, at 90 degrees to the limit, and the section is null. The answer is
    // still the code for a plane that does not face ship X, so that finding takes precedence over
    // the angle to the limit.
    EXPECT_EQ(LongitudinalBulkhead::ValidateExtrusionInputs(PlateFx::DatumPlane(0, 0, 0, 0, 1, 0), limit(0, 5000),
                                                            nullptr, 0.5, true, false),
              3686305);
}

TEST_F(PlateSystems, ExtrusionOfThreeLoopsPreviewsThreeSheetsButBuildsNone) {
    LongitudinalBulkhead* lb = New<LongitudinalBulkhead>(Ship::BasicDesign::LongitudinalBulkheadClassId);
    lb->SetType(JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion);
    lb->SetMoldFacePlane(PlateFx::DatumPlane(0, 0, 0, 1, 0, 0));
    const double limitPoint[3] = {5000, 0, 0}, limitNormal[3] = {1, 0, 0};
    lb->SetExtrusionLimit(PLANE_create(limitPoint, limitNormal));
    // Three separate vertical lines in the plane x = 0.
    const tag_t section = SC_create_section();
    for (double y : {-3000.0, 0.0, 3000.0}) {
        const Math::Point3 a{0, y, 0}, b{0, y, 2000};
        SC_section_add_element(section, {Ship::BasicDesign::Utils::CreateCurveFromPoints(a, b)});
    }
    lb->SetMoldFaceSection(static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(section)));
    EXPECT_FALSE(lb->AskBoundaryRegionUsed());
    std::vector<int> sheets;
    // CreateBodies hands its sheets to the caller, who has to delete them, as the loop below does.
    // The preview accepts several loops and gives one sheet for each; the update of the same
    // record refuses them with 3686301.
    lb->CreateBodies(sheets);
    ASSERT_EQ(sheets.size(), 3u);
    for (int sheet : sheets) {
        ExpectRelative(AreaMm2(static_cast<tag_t>(sheet)), 2000.0 * 5000.0, "preview sheet");
        tag_t t = static_cast<tag_t>(sheet);
        QG_ENTITY_delete(1, &t);
    }
    EXPECT_EQ(Include(), 3686301);
}

// --- model check and expressions --------------------------------------------------------

TEST_F(PlateSystems, ModelCheckReportsWhatEachKindRequires) {
    // Its normal lies along ship Y, 90 degrees from X, so it breaks the transverse bulkhead's rule
    // but not the generic kind's, which has none.
    const tag_t tilted = PlateFx::DatumPlane(0, 0, 0, 0, 1, 0);
    struct Case {
        const char* name;
        int classId;
        tag_t plane;
        std::vector<std::string> findings;
    };
    const std::vector<Case> cases = {
        {"a generic plate system takes any plane", Ship::BasicDesign::GenericPlateSystemClassId, tilted, {}},
        {"a transverse bulkhead faces ship X",
         Ship::BasicDesign::TransverseBulkheadClassId,
         tilted,
         {"plane normal of mold face plane is not within 45 degrees of ship coordinate X direction."}},
        {"a missing plane", Ship::BasicDesign::TransverseBulkheadClassId, NULL_TAG, {"mold face plane is NULL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlateSystem* p = New<PlateSystem>(c.classId);
        // Both kinds share the layout of their own data.
        if (c.classId == Ship::BasicDesign::GenericPlateSystemClassId) {
            auto* g = static_cast<Ship::BasicDesign::GenericPlateSystem*>(p);
            g->SetType(JA_GENERIC_PLATE_SYSTEM_BUILDER_types_Planes);
            g->SetMoldFacePlane(c.plane);
        } else {
            auto* t = static_cast<Ship::BasicDesign::TransverseBulkhead*>(p);
            t->SetType(JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes);
            t->SetMoldFacePlane(c.plane);
        }
        // An empty collector and an empty section are set, and the expected findings then name
        // just the tightness and the mould plane.
        p->SetBoundaryFaces(static_cast<SC_collector*>(OM::TAG_ask_pointer_of_tag(PlateFx::Collector({}))));
        p->SetBoundarySection(static_cast<SC_section*>(OM::TAG_ask_pointer_of_tag(SC_create_section())));
        p->SetTightness(static_cast<PlateSystem::TightnessSettings>(7));
        OM_check_control_s control;
        // Called directly on a record that was never included, so the check looks at the stored
        // data and needs no built body.
        p->Check(m_record, &control);
        std::vector<std::string> found;
        for (const auto& f : control.findings) {
            EXPECT_EQ(f.severity, 5);
            // A message begins with "Feature record &", an identifier that can differ between
            // runs, and a space. The search starts after the fixed words, so "Feature record &123
            // mold face plane is NULL" is cut to "mold face plane is NULL".
            found.push_back(f.message.substr(f.message.find(' ', std::string("Feature record &").size()) + 1));
        }
        // The tightness finding comes first for every kind, and the vectors are compared in order,
        // so a change in the sequence of the checks fails the test too.
        std::vector<std::string> expected = {"specified tightness setting is invalid"};
        expected.insert(expected.end(), c.findings.begin(), c.findings.end());
        EXPECT_EQ(found, expected);
    }
}

TEST_F(PlateSystems, ExpressionsOfTheStockTheOffsetAndTheCamber) {
    Deck* deck = New<Deck>(Ship::BasicDesign::DeckClassId);
    deck->SetType(JA_DECK_BUILDER_types_StraightCamber);
    deck->SetCenterHeight(Length("6000"));
    deck->SetCamberHeight(Length("500"));
    deck->SetCamberOffset(Length("2000"));
    std::vector<EXP_expression*> exps;
    std::vector<UString> names;
    deck->AskExps(nullptr, nullptr, exps, names);
    std::vector<std::string> words;
    for (const UString& n : names) words.push_back(n.str());
    // The stock's three expressions come first, then the offset, then the camber's own. exps and
    // names run in parallel, which the checks at index 3 and 6 confirm by comparing the
    // expressions themselves.
    const std::vector<std::string> expected = {"Thickness",     "Opposite Thickness", "Material Mass Density", "Offset",
                                               "Center Height", "Camber Height",      "Camber Offset"};
    EXPECT_EQ(words, expected);
    ASSERT_EQ(exps.size(), expected.size());
    EXPECT_EQ(exps[3], deck->GetOffset());
    EXPECT_EQ(exps[6], deck->GetCamberOffset());
}

}  // namespace
