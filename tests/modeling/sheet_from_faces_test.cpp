// Sheets of referenced faces sewn across bodies, and the body tracking data
// through which a record's face references find the body built for them.
#include <gtest/gtest.h>

#include <vector>

#include "vemo/body_feature_builders.h"
#include "vemo/body_topology.h"
#include "vemo/body_tracking.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/builder.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sheet_from_faces.h"
#include "vemo/sm.h"
#include "sheet_part_fixture.h"

using namespace Vemo;

namespace {

// Adds to the base fixture a way to make blocks and to measure their faces. Each block's record is
// kept, so that a test can reach the record behind a body.
class SheetFromFaces : public SheetPartTest {
protected:
    SheetFromFaces() : SheetPartTest("sheet_from_faces.prt") {}

    // A block record between the corners (mm); its body object.
    tag_t Block(const double origin[3], const double corner[3]) {
        // Gives back the body object, not the kernel body; callers that need the kernel's own tag
        // go through SOLID_ask_kernel_body. A failed commit is reported by EXPECT, since the
        // function has to return a value.
        BLOCK_FEAT_BUILDER* b = BLOCK_FEAT_BUILDER::Create(m_cm, nullptr);
        b->SetType(BLOCK_KIND_TWO_POINTS);
        b->SetOriginPoint(origin);
        b->SetPointXcYcZc(corner);
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(0, b->commit_feature(&record));
        JAX_destroy_builder(b);
        m_records.push_back(record);
        return FREC_ask_body(record);
    }
    // The host face of the body whose outward normal is +z (its top).
    static tag_t Top(tag_t body) {
        // In a box, coord[2] is the lowest z and coord[5] the highest. The top has both equal and
        // at the body's highest z: for a block from z = 0 to 10 the bottom is flat too but lies at
        // 0, and the sides span the whole height.
        for (tag_t f : BODY_ask_faces(body)) {
            QG_BOX_t box;
            QG_TOPOL_find_box(TOPOL_ask_kernel_entity(f), &box);
            QG_BOX_t whole;
            QG_TOPOL_find_box(SOLID_ask_kernel_body(body), &whole);
            if (box.coord[2] == box.coord[5] && box.coord[2] == whole.coord[5]) return f;
        }
        return NULL_TAG;
    }
    // For a face or a sheet the amount is its area, left in the kernel's m^2: a face of 1000 x
    // 1000 mm gives 1.0.
    static double Area(tag_t topol) {
        double a = 0;
        QG_TOPOL_eval_mass_props(1, &topol, 1.0, nullptr, &a, nullptr, nullptr, nullptr, nullptr);
        return a;
    }

    // In the order the blocks were made, so m_records[0] belongs to the first Block call of a
    // test.
    std::vector<FEATURE_RECORD*> m_records;
};

TEST_F(SheetFromFaces, ReferencedFacesOfSeveralBodiesMakeOneSewnSheetOrNothing) {
    // The second block begins at x = 1000 where the first ends, and their tops meet along y = 0 to
    // 500. The third begins 1000 mm beyond the second. The tops measure 1.0, 0.5 and 1.0 m^2, so
    // the first two together give 1.5.
    const double o1[3] = {0, 0, 0}, c1[3] = {1000, 1000, 10};
    const double o2[3] = {1000, 0, 0}, c2[3] = {2000, 500, 10};
    const double o3[3] = {3000, 0, 0}, c3[3] = {4000, 1000, 10};
    tag_t a = Block(o1, c1), b = Block(o2, c2), far = Block(o3, c3);
    tag_t refA = FACEREF_create(Top(a)), refB = FACEREF_create(Top(b)), refFar = FACEREF_create(Top(far));
    // Area and face count are compared only in rows whose code is 0; the refused rows leave them
    // at 0.
    struct Case {
        const char* name;
        std::vector<tag_t> refs;
        int code;
        double area;  // m^2
        size_t faces;
    } cases[] = {
        {"one face", {refA}, 0, 1.0, 1},
        {"faces of two touching bodies", {refA, refB}, 0, 1.5, 2},
        {"host faces stand for themselves", {Top(a), Top(b)}, 0, 1.5, 2},
        {"a face apart from the others", {refA, refB, refFar}, QG_ERROR_failed, 0, 0},
        {"no faces", {}, ERROR_INVALID_ARGUMENT, 0, 0},
        {"a reference that is no face", {refA, OM_ask_object_tag(m_records[0])}, MODL_ERR_FACE_NOT_LOADED, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each row: a refusal must leave the number of bodies unchanged, and a
        // success must add exactly one.
        const int before = LiveBodies();
        tag_t sheet = NULL_TAG;
        int code = 0;
        try {
            // Failures arrive as exceptions. The code stays 0 when nothing is thrown, so one
            // comparison after the try covers both outcomes.
            sheet = MODL_create_sheet_from_face_refs((int)c.refs.size(), c.refs.data(), 1e-5);
        } catch (Error::Exception& e) {
            code = e.askCode();
        }
        EXPECT_EQ(c.code, code);
        if (c.code) {
            EXPECT_EQ(before, LiveBodies());
            continue;
        }
        int type = 0;
        QG_BODY_ask_type(sheet, &type);
        EXPECT_EQ(QG_BODY_type_sheet, type);
        int n = 0;
        // Only the number of faces is wanted, so no array is asked for and there is nothing to
        // free.
        QG_BODY_ask_faces(sheet, &n, nullptr);
        EXPECT_EQ(c.faces, (size_t)n);
        EXPECT_NEAR(c.area, Area(sheet), 1e-9);
        EXPECT_EQ(before + 1, LiveBodies());
        // The sheet is a body of its own, apart from the blocks, and the test deletes it once it
        // has been measured.
        QG_ENTITY_delete(1, &sheet);
    }
    // The faces copied stay where they were.
    EXPECT_NEAR(1.0, Area(TOPOL_ask_kernel_entity(Top(a))), 1e-9);
}

// Both sets of references are tracked on the first block's record, although the second block was
// built by another. A lookup must therefore go by the tracked data and not by which record built
// the body.
TEST_F(SheetFromFaces, TrackingDataFindsTheBodyOfAFaceReference) {
    const double o1[3] = {0, 0, 0}, c1[3] = {100, 100, 100};
    const double o2[3] = {200, 0, 0}, c2[3] = {300, 100, 100};
    tag_t a = Block(o1, c1), b = Block(o2, c2);
    FEATURE_RECORD* record = m_records[0];
    auto refsOf = [](tag_t body) {
        std::vector<tag_t> refs;
        for (tag_t f : BODY_ask_faces(body)) refs.push_back(FACEREF_create(f));
        return refs;
    };
    std::vector<tag_t> ra = refsOf(a), rb = refsOf(b);
    // This entry is tracked under the body object, while the next one is tracked under a kernel
    // body. A lookup gives back the very tag that was recorded, as the expected bodies below show.
    FREC_add_body_tracking_data(record, FREC_recipe_to_match_data(FREC_create_body_recipe((int)ra.size(), ra.data()), a));
    FREC_add_body_tracking_data(record,
                                FREC_recipe_to_match_data(FREC_create_body_recipe((int)rb.size(), rb.data()),
                                                          SOLID_ask_kernel_body(b)));
    struct Case {
        tag_t ref;
        tag_t body;
    } cases[] = {{ra.front(), a}, {ra.back(), a}, {rb[2], SOLID_ask_kernel_body(b)}, {NULL_TAG, NULL_TAG}};
    // The first and last references of one body both find it, so any position in the recipe will
    // do; a null reference finds nothing.
    for (const Case& c : cases) EXPECT_EQ(c.body, FREC_ask_tracked_body(record, c.ref)) << c.ref;
    EXPECT_EQ(2u, FREC_ask_body_tracking_data(record).size());
    // Tracking data belongs to one record: the second record was given none, so a reference known
    // to the first finds nothing there.
    EXPECT_EQ(NULL_TAG, FREC_ask_tracked_body(m_records[1], ra.front()));
    FREC_clear_body_tracking_data(record);
    // The same reference found its body before the data was cleared.
    EXPECT_EQ(NULL_TAG, FREC_ask_tracked_body(record, ra.front()));

    // Bad recipes and bodies are refused.
    const tag_t notARef = a;
    // Gives the code of the exception thrown, or 0 when the call goes through, so a call that is
    // wrongly accepted fails the comparison.
    auto codeOf = [](auto call) {
        try {
            call();
        } catch (Error::Exception& e) {
            return e.askCode();
        }
        return 0;
    };
    // A body object stands where a face reference is expected.
    EXPECT_EQ(ERROR_INVALID_ARGUMENT, codeOf([&] { FREC_create_body_recipe(1, &notARef); }));
    EXPECT_EQ(ERROR_INVALID_ARGUMENT, codeOf([&] { FREC_create_body_recipe(-1, nullptr); }));
    // This recipe is a good one, so the two refusals that follow can only come from the body
    // argument: first a face reference, then null.
    FREC_body_recipe_s recipe = FREC_create_body_recipe((int)ra.size(), ra.data());
    EXPECT_EQ(ERROR_INVALID_ARGUMENT, codeOf([&] { FREC_recipe_to_match_data(recipe, ra.front()); }));
    EXPECT_EQ(ERROR_INVALID_ARGUMENT, codeOf([&] { FREC_recipe_to_match_data(recipe, NULL_TAG); }));
}

}  // namespace
