// Block, boolean and trim features: what each builds, that they follow
// their inputs on update, and that a builder whose feature cannot be made
// answers a code and leaves the part as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "vemo/body_feature_builders.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/four_point_surface.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Fixture that gives each test a new metric part and short helpers around the feature builders.
// Each helper that uses a builder creates it, sets its inputs, commits and destroys it, so a test
// holds records and tags but no builder of theirs. Lengths passed in are millimetres, while the
// kernel answers in metres, hence the factors of 1000 and 1e9 in the checks. Records and tags
// belong to the test's part and must not be used once TearDown has closed it.
class BodyFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        // The part's path is the same for every test, so whatever is still open goes before the
        // part is created again.
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "body_features.prt").c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
    }
    void TearDown() override { PART_close_all(); }

    // Volume of a body object in cubic millimetres.
    static double Volume(tag_t body) {
        tag_t kernel = SOLID_ask_kernel_body(body);
        double amount = 0;
        // The amount is in cubic metres, and one cubic metre is 1e9 cubic millimetres: a 200 x 100
        // x 300 block reads 0.006 and is returned as 6,000,000.
        QG_TOPOL_eval_mass_props(1, &kernel, 1.0, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
        return amount * 1e9;
    }
    // Commits a new two-point block and returns its record, or null when the commit makes none.
    // Pass `code` to see the commit's answer; without it a refusal shows just as the null record.
    FEATURE_RECORD* Block(const double origin[3], const double corner[3], int* code = nullptr) {
        BLOCK_FEAT_BUILDER* b = BLOCK_FEAT_BUILDER::Create(m_cm, nullptr);
        b->SetType(BLOCK_KIND_TWO_POINTS);
        b->SetOriginPoint(origin);
        b->SetPointXcYcZc(corner);
        FEATURE_RECORD* record = nullptr;
        int rc = b->commit_feature(&record);
        if (code) *code = rc;
        JAX_destroy_builder(b);
        return record;
    }
    FEATURE_RECORD* Intersect(tag_t target, tag_t tool, int* code = nullptr) {
        BOOLEAN_FEAT_BUILDER* b = BOOLEAN_FEAT_BUILDER::Create(m_cm, nullptr);
        b->SetTarget(target);
        b->SetTools({tool});
        b->SetOperation(BOOLEAN_INTERSECT);
        // The first flag is for the target and the second for the tools: the target body stays
        // shown beside the result, and the tool body is blanked once the intersection is made.
        b->SetKeepBodies(true, false);
        b->SetTolerance(0.01);
        FEATURE_RECORD* record = nullptr;
        int rc = b->commit_feature(&record);
        if (code) *code = rc;
        JAX_destroy_builder(b);
        return record;
    }
    // A planar sheet at x = `x` over the square y, z in [-1000, 1000], its
    // normal along +X (or -X).
    FEATURE_RECORD* SheetAtX(double x, bool towardsPlusX) {
        // The corners run round the square, first along +Y and then along +Z, so by the right-hand
        // rule the normal is +X. Keep them in loop order, as the trim tests depend on this
        // direction.
        double c[4][3] = {{x, -1000, -1000}, {x, 1000, -1000}, {x, 1000, 1000}, {x, -1000, 1000}};
        std::vector<tag_t> p;
        for (auto& at : c) p.push_back(POINT_create(at));
        // Exchanging the second and fourth corners walks the same square the other way round,
        // which turns the normal to -X without moving the sheet.
        if (!towardsPlusX) std::swap(p[1], p[3]);
        return FPS_create(m_cm, p.data());
    }
    tag_t FacesOf(FEATURE_RECORD* sheet) {
        tag_t collector = SC_create_face_collector();
        SC_add_faces_rule(collector, BODY_ask_faces(FREC_ask_body(sheet)));
        return collector;
    }
    // Commits a trim of one target and returns the commit's code. The record is cleared before the
    // commit, so after a failure the caller sees null and not a value left from before.
    int Trim(tag_t target, tag_t collector, bool reverse, FEATURE_RECORD** record) {
        TRIM_BODY_FEAT_BUILDER* b = TRIM_BODY_FEAT_BUILDER::Create(m_cm, nullptr);
        b->SetTargets({target});
        b->SetTool(collector);
        b->SetReverseDirection(reverse);
        b->SetTolerance(0.01);
        *record = nullptr;
        int rc = b->commit_feature(record);
        JAX_destroy_builder(b);
        return rc;
    }

    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
};

TEST_F(BodyFeatures, ABlockSpansItsTwoCornersInEitherOrderAndFollowsAnEdit) {
    // The first corner has the larger x but the smaller y and z, so the block must sort the
    // corners on each axis: x runs -100 to 100, y -50 to 50 and z 20 to 320.
    const double a[3] = {100, -50, 20}, b[3] = {-100, 50, 320};
    FEATURE_RECORD* block = Block(a, b);
    ASSERT_NE(block, nullptr);
    EXPECT_NEAR(Volume(FREC_ask_body(block)), 200.0 * 100 * 300, 1e-3);
    QG_BOX_t box;
    tag_t kernel = FREC_ask_kernel_body(block);
    QG_TOPOL_find_box(kernel, &box);
    // The box holds the three low coordinates at 0 to 2 and the three high ones at 3 to 5, in
    // metres, so index 0 is the low x and index 5 the high z.
    EXPECT_NEAR(box.coord[0] * 1000, -100, 1e-6);
    EXPECT_NEAR(box.coord[5] * 1000, 320, 1e-6);

    // Opened on the record, the builder gives the corners and moves them.
    BLOCK_FEAT_BUILDER* edit = BLOCK_FEAT_BUILDER::Create(m_cm, block);
    double origin[3];
    edit->GetOriginPoint(origin);
    EXPECT_EQ(origin[0], 100);
    // Just the second corner moves; the first stays at x = 100, so the block now spans x 100 to
    // 400 and is 300 long.
    const double c[3] = {400, 50, 320};
    edit->SetPointXcYcZc(c);
    FEATURE_RECORD* r = block;
    EXPECT_EQ(edit->commit_feature(&r), 0);
    JAX_destroy_builder(edit);
    UPDATE_do_update();
    EXPECT_NEAR(Volume(FREC_ask_body(block)), 300.0 * 100 * 300, 1e-3);
}

// A block labels its faces by the way they face, so that its host faces
// (and what they carry) stay with the same sides when an edit rebuilds it.
TEST_F(BodyFeatures, ABlocksFacesKeepTheirSidesAcrossAnEdit) {
    const double a[3] = {0, 0, 0}, b[3] = {100, 50, 20};
    FEATURE_RECORD* block = Block(a, b);
    ASSERT_NE(block, nullptr);
    const struct {
        int label;
        int axis;
        bool plus;
    } sides[] = {{BLOCK_FACE_MINUS_X, 0, false}, {BLOCK_FACE_PLUS_X, 0, true}, {BLOCK_FACE_MINUS_Y, 1, false},
                 {BLOCK_FACE_PLUS_Y, 1, true},   {BLOCK_FACE_MINUS_Z, 2, false}, {BLOCK_FACE_PLUS_Z, 2, true}};
    // The host face of each side, found by its label.
    auto faceOf = [&](int label) {
        // The kernel body is asked for on every call, because an edit may have rebuilt it since
        // the last one. Anything but exactly one face with the label gives NULL_TAG, so a missing
        // or split side can't pass for a found one.
        std::vector<tag_t> f = FREF_ask_faces_of_record_label(FREC_ask_kernel_body(block), block, label);
        return f.size() == 1 ? TOPOL_ask_object_of_kernel(f[0]) : NULL_TAG;
    };
    std::vector<tag_t> before;
    for (const auto& s : sides) before.push_back(faceOf(s.label));

    BLOCK_FEAT_BUILDER* edit = BLOCK_FEAT_BUILDER::Create(m_cm, block);
    const double c[3] = {300, 80, 40};
    edit->SetPointXcYcZc(c);
    FEATURE_RECORD* r = block;
    EXPECT_EQ(edit->commit_feature(&r), 0);
    JAX_destroy_builder(edit);
    UPDATE_do_update();
    for (std::size_t i = 0; i < std::size(sides); ++i) {
        SCOPED_TRACE(sides[i].label);
        const tag_t face = faceOf(sides[i].label);
        EXPECT_EQ(face, before[i]);
        QG_BOX_t box{};
        QG_TOPOL_find_box(TOPOL_ask_kernel_entity(face), &box);
        const int axis = sides[i].axis;
        // The edit leaves the first corner in place, so minus sides must still lie on `a` and plus
        // sides on the new corner `c`: the +X face moves from 100 to 300. A side is flat along its
        // own axis, so its low and high box coordinates are equal there.
        const double at = sides[i].plus ? c[axis] : a[axis];
        EXPECT_NEAR(box.coord[axis] * 1000, at, 1e-6);
        EXPECT_NEAR(box.coord[axis + 3] * 1000, at, 1e-6);
    }
}

TEST_F(BodyFeatures, ABlockOfAnotherKindOrWithoutExtentIsRefusedAndNothingIsMade) {
    struct Case {
        const char* name;
        int kind;
        double corner[3];
    } cases[] = {
        {"kind 0", 0, {10, 10, 10}},
        {"flat in z", BLOCK_KIND_TWO_POINTS, {10, 10, 0}},
        {"within the tolerance in x", BLOCK_KIND_TWO_POINTS, {1e-6, 10, 10}},
    };
    const double origin[3] = {0, 0, 0};
    // All cases share one part, so the check for an empty record list at the end of each pass ties
    // a leftover feature to the case that made it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BLOCK_FEAT_BUILDER* b = BLOCK_FEAT_BUILDER::Create(m_cm, nullptr);
        b->SetType(c.kind);
        b->SetOriginPoint(origin);
        b->SetPointXcYcZc(c.corner);
        EXPECT_EQ(b->validate_nothrow(), BODYF_ERR_BAD_BLOCK);
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(b->commit_feature(&record), BODYF_ERR_BAD_BLOCK);
        EXPECT_EQ(record, nullptr);
        JAX_destroy_builder(b);
        EXPECT_TRUE(FREC_ask_all_frecs_of_part(m_cm).empty());
    }
}

TEST_F(BodyFeatures, AnIntersectionIsTheCommonVolumeKeepsTheTargetAndFollowsTheBlock) {
    const double h0[3] = {0, -500, 0}, h1[3] = {10000, 500, 800};
    FEATURE_RECORD* hull = Block(h0, h1);
    const double b0[3] = {2000, -1000, -100}, b1[3] = {3000, 0, 400};
    FEATURE_RECORD* block = Block(b0, b1);
    FEATURE_RECORD* common = Intersect(FREC_ask_body(hull), FREC_ask_body(block));
    ASSERT_NE(common, nullptr);
    // The overlap is x 2000 to 3000, y -500 to 0 and z 0 to 400. The hull limits y and z from
    // below and the block sets the other limits, so a wrong operation or a swapped operand can't
    // give this volume by chance.
    EXPECT_NEAR(Volume(FREC_ask_body(common)), 1000.0 * 500 * 400, 1e-2);
    EXPECT_FALSE(DISP_is_blanked(FREC_ask_body(hull)));
    EXPECT_TRUE(DISP_is_blanked(FREC_ask_body(block)));
    EXPECT_NEAR(Volume(FREC_ask_body(hull)), 10000.0 * 1000 * 800, 1);

    BOOLEAN_FEAT_BUILDER* open = BOOLEAN_FEAT_BUILDER::Create(m_cm, common);
    EXPECT_EQ(open->GetTarget(), FREC_ask_body(hull));
    JAX_destroy_builder(open);

    const double b2[3] = {3500, 0, 400};
    BLOCK_edit(block, BLOCK_KIND_TWO_POINTS, b0, b2);
    UPDATE_do_update();
    EXPECT_NEAR(Volume(FREC_ask_body(common)), 1500.0 * 500 * 400, 1e-2);
}

TEST_F(BodyFeatures, AnIntersectionOfBodiesThatMissEachOtherIsNotMadeAndLeavesThePartAsItWas) {
    const double h0[3] = {0, 0, 0}, h1[3] = {100, 100, 100};
    FEATURE_RECORD* hull = Block(h0, h1);
    const double b0[3] = {200, 0, 0}, b1[3] = {300, 100, 100};
    FEATURE_RECORD* block = Block(b0, b1);
    int code = 0;
    EXPECT_EQ(Intersect(FREC_ask_body(hull), FREC_ask_body(block), &code), nullptr);
    EXPECT_NE(code, 0);
    // The two records are the hull and the block. The tool must also still be shown, since a
    // successful intersection would have blanked it.
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), 2u);
    EXPECT_FALSE(DISP_is_blanked(FREC_ask_body(block)));
}

TEST_F(BodyFeatures, ATrimCutsItsTargetInPlaceOnTheSideItsToolFacesAndFollowsTheTarget) {
    const double h0[3] = {0, 0, 0}, h1[3] = {1000, 100, 100};
    // The hull is made once, outside the loop. Its intersection with the block spans x 0 to 600
    // with a 100 x 100 section, and the sheet at 400 divides that into 400 and 200.
    FEATURE_RECORD* hull = Block(h0, h1);
    const double b0[3] = {-10, -10, -10}, b1[3] = {600, 200, 200};
    struct Case {
        const char* name;
        bool normalPlusX;
        bool reverse;
        double kept;  // length along x of what stays
    } cases[] = {
        {"normal +X removes the +X side", true, false, 400},
        {"reversed keeps it", true, true, 200},
        {"normal -X removes the -X side", false, false, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case undoes back to this mark, which takes away its block, intersection, sheet and
        // trim, so the next one starts from the hull alone.
        int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "case");
        FEATURE_RECORD* block = Block(b0, b1);
        FEATURE_RECORD* common = Intersect(FREC_ask_body(hull), FREC_ask_body(block));
        FEATURE_RECORD* sheet = SheetAtX(400, c.normalPlusX);
        FEATURE_RECORD* trim = nullptr;
        ASSERT_EQ(Trim(FREC_ask_body(common), FacesOf(sheet), c.reverse, &trim), 0);
        ASSERT_NE(trim, nullptr);
        // The tag is read once and used again after the update, so the test also requires the
        // trimmed body to keep its tag when the intersection is rebuilt.
        tag_t section = FREC_ask_body(common);
        EXPECT_NEAR(Volume(section), c.kept * 100 * 100, 1e-2);

        // The block grows; the intersection is made again and trimmed again.
        const double b2[3] = {800, 200, 200};
        BLOCK_edit(block, BLOCK_KIND_TWO_POINTS, b0, b2);
        UPDATE_do_update();
        // When the two flags are equal, the side beyond the sheet is kept, and it grows from
        // 400..600 to 400..800, so 400 long. Otherwise 0..400 is kept, which the larger block
        // doesn't change.
        double kept = c.normalPlusX == c.reverse ? 400 : c.kept;
        EXPECT_NEAR(Volume(section), kept * 100 * 100, 1e-2);
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
    }
}

// A trim cuts its target as the features before it leave it: a second trim
// keeps the first one's cut, an edit of the target's feature builds it again
// and trims it once per trim, and a trim that goes leaves the other's cut.
TEST_F(BodyFeatures, TrimsOfOneBodyCutItInTurn) {
    const double h0[3] = {0, 0, 0}, h1[3] = {1000, 100, 100};
    FEATURE_RECORD* block = Block(h0, h1);
    tag_t body = FREC_ask_body(block);
    FEATURE_RECORD *first = nullptr, *second = nullptr;
    ASSERT_EQ(Trim(body, FacesOf(SheetAtX(400, true)), false, &first), 0);  // keeps x 0..400
    EXPECT_NEAR(Volume(body), 400.0 * 100 * 100, 1e-2);
    ASSERT_EQ(Trim(body, FacesOf(SheetAtX(100, false)), false, &second), 0);  // keeps x 100..
    EXPECT_NEAR(Volume(body), 300.0 * 100 * 100, 1e-2);

    const double h2[3] = {1000, 200, 100};
    BLOCK_edit(block, BLOCK_KIND_TWO_POINTS, h0, h2);
    UPDATE_do_update();
    // Both cuts must hold on the rebuilt, wider block: x 100 to 400 is still 300 long, now 200
    // deep.
    EXPECT_NEAR(Volume(body), 300.0 * 200 * 100, 1e-2);

    // With the first trim gone its upper limit at 400 goes too, leaving the second's cut from 100
    // to the block's end at 1000, which is 900 long. This needs the block built afresh, as a cut
    // body can't grow back.
    FREC_delete_features({first});
    UPDATE_do_update();
    EXPECT_NEAR(Volume(body), 900.0 * 200 * 100, 1e-2);
}

// The tool data of a trim builder, as a feature orienting its trim uses it:
// it shows the tool's faces and the side kept, and its toggle is what the
// committed trim keeps, when creating and when editing.
TEST_F(BodyFeatures, ATrimBuildersToolDataShowsTheToolsFacesAndItsToggleDecidesTheSideKept) {
    const double h0[3] = {0, 0, 0}, h1[3] = {1000, 100, 100};
    tag_t target = FREC_ask_body(Block(h0, h1));
    FEATURE_RECORD* sheet = SheetAtX(400, true);
    tag_t collector = FacesOf(sheet);

    TRIM_BODY_FEAT_BUILDER* b = TRIM_BODY_FEAT_BUILDER::Create(m_cm, nullptr);
    TRIMBODY_tool_data* tool = b->GetToolData();
    // The tool data is fetched before any tool is set and kept, so the later checks show that it
    // reads the builder's current state and not a copy taken here.
    EXPECT_TRUE(tool->AskFaces().empty());
    b->SetTargets({target});
    b->SetTool(collector);
    std::vector<tag_t> faces = tool->AskFaces();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces, SC_ask_face_references(collector));
    EXPECT_EQ(MOD_UI_disp_entity_of_ref(faces.front()), BODY_ask_faces(FREC_ask_body(sheet)).front());
    EXPECT_FALSE(tool->IsReversed());
    tool->ToggleReversal();
    EXPECT_TRUE(tool->IsReversed());
    EXPECT_TRUE(b->GetReverseDirection());
    FEATURE_RECORD* trim = nullptr;
    ASSERT_EQ(b->commit_feature(&trim), 0);
    JAX_destroy_builder(b);
    // The sheet's +X normal would remove x above 400; reversed, the trim keeps 400 to 1000, which
    // is 600 long.
    EXPECT_NEAR(Volume(target), 600.0 * 100 * 100, 1e-2);

    // Opened on the trim, the tool data holds the stored side; toggled back,
    // the edited trim keeps the other side again.
    b = TRIM_BODY_FEAT_BUILDER::Create(m_cm, trim);
    // The earlier tool data came from a builder that is now destroyed, so it has to be asked for
    // again from the new one.
    tool = b->GetToolData();
    EXPECT_TRUE(tool->IsReversed());
    EXPECT_EQ(tool->AskFaces().size(), 1u);
    tool->ToggleReversal();
    ASSERT_EQ(b->commit_feature(&trim), 0);
    JAX_destroy_builder(b);
    UPDATE_do_update();
    EXPECT_FALSE(TRIM_ask(trim).reverse);
    EXPECT_NEAR(Volume(target), 400.0 * 100 * 100, 1e-2);
}

TEST_F(BodyFeatures, ATrimThatLeavesNothingFailsAndLeavesItsTargetWhole) {
    const double h0[3] = {0, 0, 0}, h1[3] = {1000, 100, 100};
    FEATURE_RECORD* hull = Block(h0, h1);
    const double b0[3] = {-10, -10, -10}, b1[3] = {600, 200, 200};
    FEATURE_RECORD* common = Intersect(FREC_ask_body(hull), FREC_ask_body(Block(b0, b1)));
    size_t before = FREC_ask_all_frecs_of_part(m_cm).size();
    // The normal points to -X, so everything below x = 800 is removed, and the body ends at 600.
    FEATURE_RECORD* sheet = SheetAtX(800, false);  // all of the body lies on its removed side
    FEATURE_RECORD* trim = nullptr;
    EXPECT_EQ(Trim(FREC_ask_body(common), FacesOf(sheet), false, &trim), BODYF_ERR_TRIM_EMPTY);
    EXPECT_EQ(trim, nullptr);
    // The count was taken before the sheet was made, so the one extra record is the sheet and the
    // failed trim adds none.
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), before + 1);
    EXPECT_NEAR(Volume(FREC_ask_body(common)), 600.0 * 100 * 100, 1e-2);
}

}  // namespace

namespace {
TEST(BodyFeatureCodes, ReadAsTheirOwnMessages) {
    for (int code : {BODYF_ERR_NOT_BLOCK, BODYF_ERR_BAD_BLOCK, BODYF_ERR_NOT_BOOLEAN, BODYF_ERR_BAD_BOOLEAN,
                     BODYF_ERR_BOOLEAN_PIECES, BODYF_ERR_NOT_TRIM, BODYF_ERR_BAD_TRIM, BODYF_ERR_TRIM_EMPTY,
                     BODYF_ERR_BOOLEAN_NOT_MADE, BODYF_ERR_BLOCK_NOT_MADE})
        EXPECT_TRUE(ERROR_has_message(code)) << code;
}
}  // namespace

namespace {
// A slave in the history is built again whenever its master is, in the same
// update, and only then.
TEST_F(BodyFeatures, ASlaveInTheHistoryIsBuiltAgainAfterItsMaster) {
    const double a0[3] = {0, 0, 0}, a1[3] = {10, 10, 10}, b1[3] = {20, 20, 20};
    FEATURE_RECORD* slave = Block(a0, a1);
    FEATURE_RECORD* master = Block(a0, b1);
    FEATURE_RECORD* other = Block(a0, a1);
    // The slave was created first and so stands ahead of its master; the order is put right before
    // the two are linked.
    FREC_reorder_before(slave, {master});
    FREC_add_slave_feature(master, slave, false);
    // This update settles the pending work of the new blocks and the link, so that the next report
    // lists just what the mark on the master causes.
    UPDATE_do_update();

    FREC_mark_out_of_date(master);
    UPDATE_do_update();
    const auto& rebuilt = Update::AskLastReport().rebuilt;
    // The whole list is compared, order included: the master comes before its slave, and the
    // unrelated block must not appear.
    EXPECT_EQ(rebuilt, (std::vector<tag_t>{OM_ask_object_tag(master), OM_ask_object_tag(slave)}));

    FREC_mark_out_of_date(other);
    UPDATE_do_update();
    EXPECT_EQ(Update::AskLastReport().rebuilt, std::vector<tag_t>{OM_ask_object_tag(other)});
}
}  // namespace
