// Ship sections: a section of a hull box between grid planes made through
// its builder (block on the limit planes, section body = box and hull in
// common, reference set, section part linked to it), following the grid on
// update; the builder's validation; and failures that leave the part as it
// was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "ship/no/ind/ShipJA_ShipSectionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_LastSectionSlave_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ShipSection_SchemaRegistrant.h"
#include "ship/no/ind/definition/Ship_ShipGridSorter.h"
#include "vemo/body_features.h"
#include "vemo/builder.h"
#include "vemo/display.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/four_point_surface.h"
#include "vemo/kernel.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/sm.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// The transverse-frame list the section picks from: X_MIN FR-1 FR0 FR1 FR2
// FR3 X_MAX.
enum { FR0 = 2, FR1 = 3, FR2 = 4 };

double Volume(tag_t body) {
    tag_t kernel = SOLID_ask_kernel_body(body);
    double amount = 0;
    QG_TOPOL_eval_mass_props(1, &kernel, 1.0, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
    return amount * 1e9;  // cubic millimetres
}

std::set<std::string> ObjectNames(const std::vector<tag_t>& objects) {
    std::set<std::string> out;
    for (tag_t t : objects) out.insert(OBJ_ask_name(t).str());
    return out;
}

class ShipSectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_dir = ::testing::TempDir();
        GridFx::NewPart(m_name);
    }
    void TearDown() override { PART_close_all(); }

    PART_part* Work() { return CONTEXT_ask_work_part(); }
    CM_part* Cm() { return PART_ask_cm_part_of_part_p(Work()); }

    // The hull: a box named SHIPBODY; the grid: main dimensions (x -500 to
    // 30000, y -2500 to 2500, z 0 to 2500) and frames FR-1 to FR3 700 apart
    // forward, 500 aft.
    void MakeShip(const double lo[3], const double hi[3]) {
        FEATURE_RECORD* hull = BLOCK_create(Cm(), BLOCK_KIND_TWO_POINTS, lo, hi);
        OBJ_set_name(FREC_ask_body(hull), "SHIPBODY");
        ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
        ASSERT_EQ(CommitFrames(nullptr, 700), 0);
    }
    void MakeShip() {
        const double lo[3] = {-1000, -2000, 200}, hi[3] = {20000, 2000, 2000};
        MakeShip(lo, hi);
    }
    int CommitFrames(FEATURE_RECORD* record, double spacing) {
        return GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(record, [&](ShipJA::TransFrameBuilder* b) {
            if (!record) {
                UString name("FR"), ref("Index");
                TEXT_p_t n = name.copy(), r = ref.copy();
                b->SetAttribName(n);
                b->SetAttribRef(r);
                TEXT_free(n);
                TEXT_free(r);
                b->SetNegateFrame(1000);
                GridFx::AddRows(b, false, {{1, 500}});
            }
            GridFx::AddRows(b, true, {{3, spacing}});
        });
    }
    // A builder with the section between FR0 and FR2 over the whole width and
    // height, its part in the test's folder.
    ShipJA::ShipSectionBuilder* Builder(const std::string& partLeaf = "SEC1") {
        auto* b = ShipJA::ShipSectionBuilderFactory::Create(Cm(), nullptr);
        b->SetXDatumFilter(JA_SHIP_SECTION_BUILDER_XFilter_TransverseFrames);
        b->SetSectionXMin(FR0);
        b->SetSectionXMax(FR2);
        const char** names = nullptr;
        int ny = b->GetYPlaneNames(&names);
        SM_free(names);
        int nz = b->GetZPlaneNames(&names);
        SM_free(names);
        b->SetSectionYMin(0);
        b->SetSectionYMax(ny - 1);
        b->SetSectionZMin(0);
        b->SetSectionZMax(nz - 1);
        if (!partLeaf.empty()) {
            std::string file = m_dir + partLeaf + ".prt";
            unlink(file.c_str());
            b->SetSectionPart(file.c_str());
        }
        return b;
    }
    FEATURE_RECORD* Section() {
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(Cm()))
            if (r->GetParms() && r->GetParms()->GetClassId() == Ship::ShipSectionClassId) return r;
        return nullptr;
    }
    static Ship::ShipSection* ParmsOf(FEATURE_RECORD* r) { return static_cast<Ship::ShipSection*>(r->GetParms()); }

    std::string m_name, m_dir;
};

TEST_F(ShipSectionTest, OpeningABuilderChangesNothing) {
    MakeShip();
    std::size_t records = FREC_ask_all_frecs_of_part(Cm()).size();
    std::size_t sets = PART_ask_ref_sets(Work()).size();
    auto* b = Builder();
    EXPECT_EQ(OCC_find_ref_set_by_name(Work(), "SPC"), NULL_TAG);
    EXPECT_NE(b->GetShipBody()->GetValue(), NULL_TAG);
    JAX_destroy_builder(b);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(Cm()).size(), records);
    EXPECT_EQ(PART_ask_ref_sets(Work()).size(), sets);
}

// The highlights a section dialog shows the user go with its builder.
TEST_F(ShipSectionTest, DestroyingABuilderClearsTheAttentionHighlights) {
    MakeShip();
    auto* b = Builder();
    DSS_ATTENTION_highlight_object(b->GetShipBody()->GetValue());
    ASSERT_FALSE(DSS_ATTENTION_ask_highlighted().empty());
    JAX_destroy_builder(b);
    EXPECT_TRUE(DSS_ATTENTION_ask_highlighted().empty());
}

TEST_F(ShipSectionTest, ASectionIsTheHullBetweenItsLimitPlanesWithItsReferenceSetAndPart) {
    MakeShip();
    ASSERT_EQ(GridFx::Commit(Builder()), 0);
    FEATURE_RECORD* record = Section();
    ASSERT_NE(record, nullptr);
    Ship::ShipSection* s = ParmsOf(record);
    EXPECT_STREQ(s->GetXMinLimitName(), "FR0");
    EXPECT_STREQ(s->GetXMaxLimitName(), "FR2");
    EXPECT_NE(OCC_find_ref_set_by_name(Work(), "SPC"), NULL_TAG);

    // The block spans the limit planes' intersections.
    int kind = 0;
    double origin[3], corner[3];
    BLOCK_ask(FREC_ask_frec_of_object(s->GetBlockSlave()), &kind, origin, corner);
    const double wantLo[3] = {0, -2500, 0}, wantHi[3] = {1400, 2500, 2500};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(origin[i], wantLo[i], 1e-6) << i;
        EXPECT_NEAR(corner[i], wantHi[i], 1e-6) << i;
    }
    // The section body is the box and the hull in common.
    tag_t body = s->AskOwningBody();
    const double expected = 1400.0 * 4000 * 1800;
    EXPECT_NEAR(Volume(body), expected, 1e-6 * expected);

    // Its reference set: the body, the frames crossing it, the main and
    // limit planes.
    tag_t set = OCC_find_ref_set_by_name(Work(), "SEC1");
    ASSERT_NE(set, NULL_TAG);
    std::vector<tag_t> members = REFSET_ask_members(set);
    std::set<std::string> names = ObjectNames(members);
    EXPECT_TRUE(std::count(members.begin(), members.end(), body));
    for (const char* in : {"FR0", "FR1", "FR2", "X_MIN", "X_MAX", "Y_MIN", "Y_MAX", "Z_MIN", "Z_MAX"})
        EXPECT_TRUE(names.count(in)) << in;
    for (const char* out : {"FR-1", "FR3"}) EXPECT_FALSE(names.count(out)) << out;

    // A second refresh changes nothing.
    FREC_mark_out_of_date(record);
    UPDATE_do_update();
    std::vector<tag_t> again = REFSET_ask_members(set);
    EXPECT_EQ(std::set<tag_t>(again.begin(), again.end()), std::set<tag_t>(members.begin(), members.end()));

    // The section part: saved as its own file, with a reference set of its
    // own name holding the linked body, as large, and linked copies of the
    // planes, named and placed as theirs.
    std::string file = m_dir + "SEC1.prt";
    EXPECT_EQ(access(file.c_str(), F_OK), 0);
    PART_part* part = PART_is_exact_part_loaded(file.c_str());
    ASSERT_NE(part, nullptr);
    tag_t own = OCC_find_ref_set_by_name(part, "SEC1");
    ASSERT_NE(own, NULL_TAG);
    std::vector<tag_t> linkedBodies = REFSET_ask_members_by_selector(own, REFSET_SELECT_BODIES);
    ASSERT_EQ(linkedBodies.size(), 1u);
    EXPECT_NEAR(Volume(linkedBodies[0]), expected, 1e-6 * expected);
    std::vector<tag_t> linked = REFSET_ask_members(own);
    names.erase(OBJ_ask_name(body).str());
    linked.erase(std::remove(linked.begin(), linked.end(), linkedBodies[0]), linked.end());
    EXPECT_EQ(ObjectNames(linked), names);
    for (tag_t plane : linked) {
        double at[3], normal[3], there[3], unused[3];
        ASSERT_TRUE(DPLANE_ask(plane, at, normal)) << OBJ_ask_name(plane).str();
        tag_t source = OBJ_ask_objects_of_name(Work(), OBJ_ask_name(plane).utf8_str()).at(0);
        DPLANE_ask(source, there, unused);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(at[i], there[i], 1e-9) << OBJ_ask_name(plane).str();
        EXPECT_EQ(GridFx::Attr(plane, "GSDNUMBER"), GridFx::Attr(source, "GSDNUMBER"));
    }
    EXPECT_EQ(CONTEXT_ask_work_part(), Work());
    auto* slave = static_cast<Ship::LastSectionSlave*>(FREC_ask_frec_of_object(s->GetLastFeature())->GetParms());
    EXPECT_TRUE(slave->GetPartCreated());
}

TEST_F(ShipSectionTest, MovingALimitPlaneMovesTheBlockAndTheSectionOnUpdate) {
    MakeShip();
    ASSERT_EQ(GridFx::Commit(Builder("")), 0);
    Ship::ShipSection* s = ParmsOf(Section());
    auto* frames = static_cast<Ship::TransverseFrame*>(GridFx::Features("TransverseFrames").at(0)->GetParms());
    GridFx::SetValue(frames->GetNthPositiveTransFrameListItem(0)->GetFrameSpacing(), 800);
    UPDATE_do_update();
    double corner[3];
    BLOCK_ask(FREC_ask_frec_of_object(s->GetBlockSlave()), nullptr, nullptr, corner);
    EXPECT_NEAR(corner[0], 1600, 1e-6);
    const double expected = 1600.0 * 4000 * 1800;
    EXPECT_NEAR(Volume(s->AskOwningBody()), expected, 1e-6 * expected);
}

// An edit through the builder rewrites the limits; the update moves the block
// and the section body with it.
TEST_F(ShipSectionTest, EditingTheLimitsThroughTheBuilderMovesTheBlockOnUpdate) {
    MakeShip();
    ASSERT_EQ(GridFx::Commit(Builder("")), 0);
    FEATURE_RECORD* record = Section();
    Ship::ShipSection* s = ParmsOf(record);
    auto* edit = ShipJA::ShipSectionBuilderFactory::Create(Cm(), record);
    EXPECT_EQ(edit->GetSectionXMin(), FR0);
    EXPECT_EQ(edit->GetSectionXMax(), FR2);
    edit->SetSectionXMax(FR1);
    ASSERT_EQ(GridFx::Commit(edit), 0);
    UPDATE_do_update();
    EXPECT_STREQ(s->GetXMaxLimitName(), "FR1");
    double origin[3], corner[3];
    BLOCK_ask(FREC_ask_frec_of_object(s->GetBlockSlave()), nullptr, origin, corner);
    EXPECT_NEAR(origin[0], 0, 1e-6);
    EXPECT_NEAR(corner[0], 700, 1e-6);
    const double expected = 700.0 * 4000 * 1800;
    EXPECT_NEAR(Volume(s->AskOwningBody()), expected, 1e-6 * expected);
}

// A flat sheet of the work part at height z over x from `x0` to `x1` and y
// from -3000 to 3000, named, in the grid's reference set.
void GridSheet(const char* name, double x0, double x1, double z) {
    const double corners[4][3] = {{x0, -3000, z}, {x1, -3000, z}, {x1, 3000, z}, {x0, 3000, z}};
    tag_t points[4];
    for (int i = 0; i < 4; ++i) points[i] = POINT_create(corners[i]);
    tag_t sheet = FREC_ask_body(FPS_create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), points));
    OBJ_set_name(sheet, name);
    REFSET_add_members(OCC_find_ref_set_by_name(CONTEXT_ask_work_part(), "GSD_GRID"), 1, &sheet);
    UPDATE_do_update();
}

// A Z limit that names a sheet of the grid gets a trim that cuts the section
// at the sheet; the block follows the outer limit plane on update.
TEST_F(ShipSectionTest, ASheetLimitTrimsTheSectionAtTheSheet) {
    MakeShip();
    const double z = 1500;
    GridSheet("Z_MAX", -1000, 3000, z);

    ASSERT_EQ(GridFx::Commit(Builder("")), 0);
    Ship::ShipSection* s = ParmsOf(Section());
    EXPECT_STREQ(s->GetZMaxLimitName(), "Z_MAX");
    double origin[3], corner[3];
    BLOCK_ask(FREC_ask_frec_of_object(s->GetBlockSlave()), nullptr, origin, corner);
    EXPECT_NEAR(corner[2], 2500, 1e-9);
    EXPECT_NEAR(origin[2], 0, 1e-9);  // the Z minimum is no sheet
    // Only that limit has a trim; the section body ends at the sheet.
    EXPECT_NE(s->GetZMaxLimitSlaveTrim(), NULL_TAG);
    EXPECT_EQ(s->GetZMinLimitSlaveTrim(), NULL_TAG);
    EXPECT_EQ(s->GetXMinLimitSlaveTrim(), NULL_TAG);
    EXPECT_EQ(s->GetXMaxLimitSlaveTrim(), NULL_TAG);
    const double expected = 1400.0 * 4000 * (z - 200);
    EXPECT_NEAR(Volume(s->AskOwningBody()), expected, 1e-6 * expected);
}

// The section part joins a named assembly as a component showing the whole
// part on its own layers at the origin, whether the assembly is loaded or
// opened for it.
TEST_F(ShipSectionTest, TheSectionPartJoinsTheNamedAssembly) {
    MakeShip();
    struct Case {
        const char* what;
        bool loaded;
    } cases[] = {{"a loaded assembly", true}, {"an assembly opened for it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string index = c.loaded ? "1" : "2";
        const std::string assemblyFile = m_dir + "ASSY" + index + ".prt";
        unlink(assemblyFile.c_str());
        PART_part* work = Work();
        PART_part* assembly = PART_create_part(assemblyFile.c_str(), PART_UNITS_METRIC);
        PART_save(assembly);
        if (!c.loaded) PART_close(assembly);
        CONTEXT_set_work_part(work);

        // Each case makes a section of the same limits in a part of its own.
        auto* b = Builder("SECA" + index);
        b->SetAssemblyPart(assemblyFile.c_str());
        ASSERT_EQ(GridFx::Commit(b), 0);
        assembly = PART_is_exact_part_loaded(assemblyFile.c_str());
        ASSERT_NE(assembly, nullptr);
        EXPECT_EQ(CONTEXT_ask_work_part(), work);
        std::vector<tag_t> components = ASSY_ask_components(assembly);
        ASSERT_EQ(components.size(), 1u);
        EXPECT_EQ(ASSY_ask_component_part_name(components[0]).str(), "SECA" + index);
        EXPECT_EQ(ASSY_ask_component_ref_set_name(components[0]).str(), ASSY_ENTIRE_PART_NAME);
        EXPECT_EQ(ASSY_ask_component_layer(components[0]), -1);
        double placement[16];
        ASSY_ask_component_placement(components[0], placement);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(placement[i], i % 5 == 0 ? 1.0 : 0.0) << i;
    }
}

TEST_F(ShipSectionTest, OffsetsMoveTheCornersAlongTheMainPlanesNormalsBeyondTheTolerance) {
    MakeShip();
    auto* b = Builder("");
    GridFx::SetValue(b->GetXMinOffset(), 100);
    GridFx::SetValue(b->GetYMaxOffset(), -500);
    GridFx::SetValue(b->GetZMinOffset(), 1e-6);  // within the tolerance: nothing
    ASSERT_EQ(GridFx::Commit(b), 0);
    double origin[3], corner[3];
    BLOCK_ask(FREC_ask_frec_of_object(ParmsOf(Section())->GetBlockSlave()), nullptr, origin, corner);
    EXPECT_NEAR(origin[0], 100, 1e-9);
    EXPECT_NEAR(origin[2], 0, 1e-9);
    EXPECT_NEAR(corner[1], 2000, 1e-9);
}

TEST_F(ShipSectionTest, ValidationNamesTheFirstFault) {
    MakeShip();
    const std::string taken = m_dir + m_name + "TAKEN.prt";
    FILE* f = fopen(taken.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    PART_create_ref_set(Work(), "USED", origin, identity);
    struct Case {
        const char* name;
        std::string part;
        int xMax, zMax;  // -1: the builder's own
        int code;
    } cases[] = {
        {"a file of the name exists", taken, -1, -1, 3685065},
        {"a leaf of 31 characters", m_dir + std::string(31, 'A') + ".prt", -1, -1, 3685063},
        {"a leaf of 30 characters passes", m_dir + std::string(30, 'A') + ".prt", -1, -1, 0},
        {"a reference set of the name exists", m_dir + "used.prt", -1, -1, 3685062},
        {"no section part name passes", "", -1, -1, 0},
        {"equal X limits", "", FR0, -1, 3685072},
        {"equal Z limits", "", -1, 0, 3685072},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* b = Builder("");
        b->SetSectionPart(c.part.c_str());
        if (c.xMax >= 0) b->SetSectionXMax(c.xMax);
        if (c.zMax >= 0) b->SetSectionZMax(c.zMax);
        EXPECT_EQ(b->validate_nothrow(), c.code);
        JAX_destroy_builder(b);
    }
}

TEST_F(ShipSectionTest, AWorkPartWithoutItsGridOrOwnReferenceSetIsRefused) {
    int code = 0;
    try {
        ShipJA::ShipSectionBuilderFactory::Create(Cm(), nullptr);
    } catch (Error::Exception& e) {
        code = e.askCode();
    }
    EXPECT_EQ(code, 3685064);
}

TEST_F(ShipSectionTest, AHullThatMissesTheBlockMakesNoSectionAndLeavesThePartAsItWas) {
    const double lo[3] = {5000, -2000, 200}, hi[3] = {20000, 2000, 2000};
    MakeShip(lo, hi);
    std::size_t records = FREC_ask_all_frecs_of_part(Cm()).size();
    std::size_t sets = PART_ask_ref_sets(Work()).size();
    EXPECT_EQ(GridFx::Commit(Builder("SEC9")), BODYF_ERR_BOOLEAN_NOT_MADE);
    EXPECT_EQ(Section(), nullptr);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(Cm()).size(), records);
    EXPECT_EQ(PART_ask_ref_sets(Work()).size(), sets);
}

}  // namespace
