// A feature that changed a body another feature builds gives the body its
// material back when it is deleted: after the next update the body is the
// one the features before it left (volume, faces, box), it stays so in the
// part saved and opened again and after a full rebuild there, and undoing
// the delete brings the change back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../core/ship_fixture.h"
#include "vemo/body_feature_builders.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/four_point_surface.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// What a user sees of a body: its volume (mm3), its faces and its box (mm).
struct Shape {
    double volume = 0;
    int faces = 0;
    double box[6] = {};
};

// The kernel works in metres, so its volume is scaled by 1e9 to mm3 and its box by 1000 to mm: a
// 100 x 60 x 40 block comes as 0.00024 and leaves as 240000. Without a kernel body the failure is
// recorded and a Shape of zeros goes back.
Shape ShapeOf(tag_t body) {
    Shape s;
    tag_t kernel = SOLID_ask_kernel_body(body);
    EXPECT_NE(kernel, NULL_TAG);
    if (!kernel) return s;
    double amount = 0;
    QG_TOPOL_eval_mass_props(1, &kernel, 1.0, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
    s.volume = amount * 1e9;
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(kernel, &n, &faces);
    SM_free(faces);
    s.faces = n;
    QG_BOX_t box;
    QG_TOPOL_find_box(kernel, &box);
    for (int i = 0; i < 6; ++i) s.box[i] = box.coord[i] * 1000;
    return s;
}

// The volume may differ by a millionth of the wanted one, 0.24 mm3 for a block of 240000 mm3, the
// box by a thousandth of a millimetre and the face count not at all.
void ExpectSame(const Shape& got, const Shape& want, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_NEAR(got.volume, want.volume, want.volume * 1e-6);
    EXPECT_EQ(got.faces, want.faces);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got.box[i], want.box[i], 1e-6 * 1000) << "box " << i;
}

// The members are public because the case lambdas reach them through a DeletedFeature reference,
// which a test class derived from the fixture could not do with protected members.
class DeletedFeature : public ::testing::Test {
public:
    void SetUp() override {
        PART_close_all();
        m_part = ShipFx::NewPart("deleted_feature");
        m_cm = PART_ask_cm_part_of_part_p(m_part);
    }
    void TearDown() override { PART_close_all(); }

    FEATURE_RECORD* Block(const double origin[3], const double corner[3]) {
        BLOCK_FEAT_BUILDER* b = BLOCK_FEAT_BUILDER::Create(m_cm, nullptr);
        b->SetType(BLOCK_KIND_TWO_POINTS);
        b->SetOriginPoint(origin);
        b->SetPointXcYcZc(corner);
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(b->commit_feature(&record), 0);
        JAX_destroy_builder(b);
        return record;
    }
    // A w x h rectangle centred at (cx, cy) in the plane z = 0, extruded
    // from z0 to z1 and subtracted from the target.
    FEATURE_RECORD* CutOut(tag_t target, double cx, double cy, double w, double h, const char* z0, const char* z1) {
        // The corners go round in order, and the loop below joins the last to the first through (i
        // + 1) % 4. With cx = 50, cy = 30, w = 20 and h = 10 the rectangle covers x 40 to 60 and y
        // 25 to 35.
        const double p[4][3] = {{cx - w / 2, cy - h / 2, 0},
                                {cx + w / 2, cy - h / 2, 0},
                                {cx + w / 2, cy + h / 2, 0},
                                {cx - w / 2, cy + h / 2, 0}};
        std::vector<tag_t> lines;
        for (int i = 0; i < 4; ++i) lines.push_back(CURVE_create_line(p[i], p[(i + 1) % 4]));
        tag_t section = SC_create_section();
        SC_section_add_curves_rule(section, lines, 0.0095, 0.01, 0.5, nullptr);
        const double up[3] = {0, 0, 1}, at[3] = {0, 0, 0};
        EXTRUDE_SHEET_inputs_s in;
        in.section = section;
        in.directionObject = DIRR_create_doubles(at, up);
        in.startText = z0;
        in.endText = z1;
        // The three tolerances repeat those given to the section rule above, so a change to one
        // place needs the other.
        in.distanceTolerance = 0.01;
        in.angleTolerance = 0.5;
        in.chainingTolerance = 0.0095;
        in.booleanType = EXTRUDE_BOOLEAN_SUBTRACT;
        in.target = target;
        return EXTRUDE_SHEET_create(m_cm, in);
    }
    // Trims the target at x (the +x side goes).
    FEATURE_RECORD* TrimAtX(tag_t target, double x) {
        double c[4][3] = {{x, -1000, -1000}, {x, 1000, -1000}, {x, 1000, 1000}, {x, -1000, 1000}};
        std::vector<tag_t> p;
        for (auto& at : c) p.push_back(POINT_create(at));
        FEATURE_RECORD* sheet = FPS_create(m_cm, p.data());
        tag_t collector = SC_create_face_collector();
        // The sheet's faces are the cutting tool, passed through a collector. The sheet is a
        // feature of its own, and since the trim alone is returned, deleting that does not ask for
        // the sheet to go.
        SC_add_faces_rule(collector, BODY_ask_faces(FREC_ask_body(sheet)));
        TRIM_BODY_FEAT_BUILDER* b = TRIM_BODY_FEAT_BUILDER::Create(m_cm, nullptr);
        b->SetTargets({target});
        b->SetTool(collector);
        b->SetReverseDirection(false);
        b->SetTolerance(0.01);
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(b->commit_feature(&record), 0);
        JAX_destroy_builder(b);
        return record;
    }
    // Gives the position of a record in the part's list, or -1 if it is not there. The test uses
    // it to find the builder again after reopening, when earlier pointers no longer serve.
    static int IndexOf(CM_part* cm, FEATURE_RECORD* record) {
        std::vector<FEATURE_RECORD*> all = FREC_ask_all_frecs_of_part(cm);
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == record) return static_cast<int>(i);
        return -1;
    }

    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
};

TEST_F(DeletedFeature, GivesTheBodyItChangedItsMaterialBack) {
    struct Case {
        const char* name;
        // Makes the body's builder and the feature that changes its body.
        std::function<std::pair<FEATURE_RECORD*, FEATURE_RECORD*>(DeletedFeature&)> make;
    };
    const double o[3] = {0, 0, 0}, c[3] = {100, 60, 40};
    const Case cases[] = {
        {"a notch off the corner of a box",
         [](DeletedFeature& t) {
             FEATURE_RECORD* box = ShipFx::MakeBox(t.m_part, 100, 60, 40);
             return std::make_pair(box, ShipFx::NotchBox(t.m_part, box, 10));
         }},
        {"a hole extruded through a block and subtracted",
         [&](DeletedFeature& t) {
             FEATURE_RECORD* block = t.Block(o, c);
             // From -10 to 50 the cut passes right through the 40 mm height and takes 20 x 10 x 40
             // = 8000 mm3 out of 240000.
             return std::make_pair(block, t.CutOut(FREC_ask_body(block), 50, 30, 20, 10, "-10", "50"));
         }},
        {"a pocket extruded into a block and subtracted",
         [&](DeletedFeature& t) {
             FEATURE_RECORD* block = t.Block(o, c);
             // Centred on the block's edge at (100, 60), so a quarter of the rectangle meets the
             // block: 15 x 10, from z = 25 to the top at 40, which is 2250 mm3.
             return std::make_pair(block, t.CutOut(FREC_ask_body(block), 100, 60, 30, 20, "25", "50"));
         }},
        {"a trim of a block",
         [&](DeletedFeature& t) {
             FEATURE_RECORD* block = t.Block(o, c);
             return std::make_pair(block, t.TrimAtX(FREC_ask_body(block), 70));
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // gtest sets the fixture up once for the whole test, so the loop renews the part itself
        // for each case.
        TearDown();
        SetUp();
        auto [builder, changer] = k.make(*this);
        ASSERT_NE(builder, nullptr);
        ASSERT_NE(changer, nullptr);
        const tag_t body = FREC_ask_body(builder);
        ASSERT_NE(body, NULL_TAG);
        UPDATE_do_update();
        const Shape changed = ShapeOf(body);
        // What the builder alone makes: the body before the change.
        Shape before;
        {
            // Suppresses the changer and has the builder run again inside an undo mark, which
            // gives the wanted shape without working it out by hand for each case. The undo then
            // puts the part back to the changed state.
            int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "probe");
            FREC_suppress(changer, true);
            FREC_mark_out_of_date(builder);
            ASSERT_EQ(UPDATE_do_update(), 0);
            before = ShapeOf(body);
            UNDO_ZAN_undo_to_mark(mark, nullptr);
            UNDO_ZAN_delete_mark(mark, nullptr);
        }
        // The feature must have taken away more than 1 mm3; otherwise before and changed would be
        // alike and the comparisons below would prove nothing.
        ASSERT_LT(changed.volume, before.volume - 1);
        ExpectSame(ShapeOf(body), changed, "the probe undone");
        // Both are taken while builder and changer are valid: the index finds the builder in the
        // reopened part, the tag finds the changer after its delete has been undone.
        const int at = IndexOf(m_cm, builder);
        const tag_t changerTag = OM_ask_object_tag(changer);

        int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "delete");
        FREC_delete_features({changer});
        EXPECT_EQ(UPDATE_do_update(), 0);
        ExpectSame(ShapeOf(body), before, "deleted and updated");

        UNDO_ZAN_undo_to_mark(mark, nullptr);
        UNDO_ZAN_delete_mark(mark, nullptr);
        ASSERT_NE(TAG_ask_pointer_of_tag(changerTag), nullptr);
        // Compared before and after an update: the undo alone must bring the changed body back,
        // and the update must then leave it so.
        ExpectSame(ShapeOf(body), changed, "the delete undone");
        EXPECT_EQ(UPDATE_do_update(), 0);
        ExpectSame(ShapeOf(body), changed, "the delete undone and updated");

        // The record is fetched by its tag, since the pointer taken before the first delete may no
        // longer hold. This second delete is the one that gets saved.
        FREC_delete_features({static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(changerTag))});
        EXPECT_EQ(UPDATE_do_update(), 0);
        const std::string file = ShipFx::TempPath("deleted_feature_saved.prt");
        PART_save_as(m_part, file);
        PART_close_all();
        ASSERT_NE(PART_open(file), nullptr);
        CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
        std::vector<FEATURE_RECORD*> all = FREC_ask_all_frecs_of_part(cm);
        // The index was taken with the changer still in the list; it serves here because the
        // builder was made first and stands before it.
        ASSERT_LT(at, static_cast<int>(all.size()));
        const tag_t reopened = FREC_ask_body(all[at]);
        ExpectSame(ShapeOf(reopened), before, "saved and opened again");
        // The body is compared as loaded first and then after every record has been rebuilt, so a
        // good body in the file cannot hide a history that would build a different one.
        for (FEATURE_RECORD* r : all) FREC_mark_out_of_date(r);
        EXPECT_EQ(UPDATE_do_update(), 0);
        ExpectSame(ShapeOf(reopened), before, "rebuilt whole");
    }
}

// An extrusion of two rectangles makes a sheet of each: the record's own body
// and one it keeps besides it. Deleting the record deletes both, and undo
// brings both back.
TEST_F(DeletedFeature, TakesEveryBodyItBuiltAlong) {
    std::vector<tag_t> lines;
    // The rectangles cover x 0 to 50 and 100 to 150. The gap of 50 mm is far beyond the chaining
    // tolerance, so they stay two loops.
    for (double x0 : {0.0, 100.0}) {
        const double p[4][3] = {{x0, 0, 0}, {x0 + 50, 0, 0}, {x0 + 50, 30, 0}, {x0, 30, 0}};
        for (int i = 0; i < 4; ++i) lines.push_back(CURVE_create_line(p[i], p[(i + 1) % 4]));
    }
    tag_t section = SC_create_section();
    SC_section_add_curves_rule(section, lines, 0.0095, 0.01, 0.5, nullptr);
    const double up[3] = {0, 0, 1}, at[3] = {0, 0, 0};
    EXTRUDE_SHEET_inputs_s in;
    in.section = section;
    in.directionObject = DIRR_create_doubles(at, up);
    in.startText = "0";
    in.endText = "20";
    in.distanceTolerance = 0.01;
    in.angleTolerance = 0.5;
    in.chainingTolerance = 0.0095;
    FEATURE_RECORD* record = EXTRUDE_SHEET_create(m_cm, in);
    ASSERT_NE(nullptr, record);
    ASSERT_EQ(0, UPDATE_do_update());
    // The bodies are listed before the delete, so that their tags are at hand to check once the
    // record is gone.
    const std::vector<tag_t> bodies = EXTRUDE_SHEET_ask_bodies(record);
    ASSERT_EQ(2u, bodies.size());
    for (tag_t b : bodies) EXPECT_EQ(record, FREC_ask_frec_of_object(b));
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "delete");
    FREC_delete_features({record});
    ASSERT_EQ(0, UPDATE_do_update());
    for (tag_t b : bodies) EXPECT_FALSE(OBJ_is_alive(b)) << b;
    UNDO_ZAN_undo_to_mark(mark, "delete");
    for (tag_t b : bodies) EXPECT_TRUE(OBJ_is_alive(b)) << b;
}

}  // namespace
