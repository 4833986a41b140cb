// Copying features: the outside parents of a set of records, the map that
// tells the copies what to name, sketches copied with their features, and
// copies that fail leaving nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../feature/block_feature.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/feature_copy.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"

using namespace Vemo;

namespace {

// These tests copy feature records inside a part and check what the copies name, where they land
// in the feature order and what a refused copy leaves behind. Each test builds block features in a
// fresh part, gives FREC_copy_features a list of records, a transform and a tag map, then reads
// the parents, names, attributes, sketches and expressions of the copies. The map tells a copy
// what to name in place of an object outside the copied set. Refusals are checked by comparing the
// live object count before and after the call.
const MTX4_s kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

class FeatureCopy : public ::testing::Test {
protected:
    // The serial gives every test its own path, and any file an earlier run left there is removed
    // before the part is created.
    void SetUp() override {
        PART_close_all();
        m_path = ::testing::TempDir() + "feature_copy_" + std::to_string(++s_serial) + ".prt";
        std::remove(m_path.c_str());
        m_part = PART_create_part(m_path.c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
    }
    void TearDown() override { PART_close_all(); }
    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    // Keeps the order of the records, so comparing two results checks the feature order as well as
    // the membership.
    static std::vector<tag_t> Tags(const std::vector<FEATURE_RECORD*>& records) {
        std::vector<tag_t> out;
        for (FEATURE_RECORD* r : records) out.push_back(OM_ask_object_tag(r));
        return out;
    }
    // A missing attribute comes back as "(none)", so a failed comparison shows that it was absent
    // rather than empty.
    std::string Attribute(tag_t object, const char* title) {
        Attr::UserAttribute a;
        return Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a) ? a.value.GetString().str() : "(none)";
    }

    static int s_serial;
    std::string m_path;
    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
};
int FeatureCopy::s_serial = 0;

// Three blocks cover the ways to depend on something outside: onBase has the record base as its
// parent, while onBody refers to the body of base and, through its size, to the expression
// outside.
TEST_F(FeatureCopy, OutsideParentsLeaveOutWhatTheRecordsOwn) {
    FEATURE_RECORD* base = Fx::MakeBlock(m_cm, "10");
    FEATURE_RECORD* onBase = Fx::MakeBlock(m_cm, "5", base);
    FEATURE_RECORD* onBody = Fx::MakeBlock(m_cm, "5");
    OM_set_tag(Fx::BlockOf(onBody), Fx::Block::m_parentAttId, FREC_ask_body(base));
    EXP_expression* outside = EXP_create_exp(PartTag(), "outside", "4", "mm");
    EXP_edit_exp(PartTag(), Fx::BlockOf(onBody)->m_size, "outside + 1");
    tag_t baseTag = OM_ask_object_tag(base), body = FREC_ask_body(base);

    // The options are bit flags: NAMED alone reports the body itself, and adding RECORDS turns it
    // into the record that owns it. A parent that is in the copied list drops out, and so does a
    // body whose owner is.
    struct Case {
        const char* what;
        std::vector<FEATURE_RECORD*> records;
        int options;
        std::vector<tag_t> parents;
    } cases[] = {
        {"a named parent", {onBase}, CMCP_EXT_PARENTS_NAMED, {baseTag}},
        {"a parent copied along", {onBase, base}, CMCP_EXT_PARENTS_NAMED, {}},
        {"a body", {onBody}, CMCP_EXT_PARENTS_NAMED, {body}},
        {"a body as its record", {onBody}, CMCP_EXT_PARENTS_NAMED | CMCP_EXT_PARENTS_RECORDS, {baseTag}},
        {"the body's owner copied along", {onBody, base}, CMCP_EXT_PARENTS_NAMED, {}},
        {"expressions", {onBody}, CMCP_EXT_PARENTS_EXPRESSIONS, {OM_ask_object_tag(outside)}},
        {"nothing asked", {onBase}, 0, {}},
        {"no records", {}, CMCP_EXT_PARENTS_NAMED, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CMCP_ask_ext_parents_of_frecs(c.records, c.options), c.parents) << c.what;

    // A body implies its body reference.
    CMCP_tag_map map;
    // The body is given as both source and target, so the entry added maps its body reference to
    // itself. A record's tag implies nothing: the query gives NULL_TAG and the add returns false.
    EXPECT_TRUE(CMCP_add_imply_object_to_map(body, body, &map));
    EXPECT_EQ(map.at(BREF_ask_bref_of_eidbody(body)), BREF_ask_bref_of_eidbody(body));
    EXPECT_EQ(CMCP_ask_imply_object(baseTag), NULL_TAG);
    EXPECT_FALSE(CMCP_add_imply_object_to_map(baseTag, body, &map));
}

TEST_F(FeatureCopy, CopiesNameWhatTheMapGivesAndAreIncludedAfterTheCurrentFeature) {
    FEATURE_RECORD* base = Fx::MakeBlock(m_cm, "10");
    FEATURE_RECORD* other = Fx::MakeBlock(m_cm, "20");
    FEATURE_RECORD* onBase = Fx::MakeBlock(m_cm, "5", base);
    FREC_set_name(onBase, "TOP");
    Attr::SetUserAttribute(OM_ask_object_tag(onBase), "", "MK_TYPE", Attr::Value(UString("TOP")));
    // With other current, a copy must land between other and onBase; left at the end of the list
    // it could not be told from a plain append.
    FREC_make_current_feature(other);
    // Taken after all the setup, so the refused copy below is the only thing that can change the
    // count.
    std::size_t live = OM::OM_ask_live_object_count();

    // Starts with a record in it, so the check for empty proves that a failing call clears the
    // output.
    std::vector<FEATURE_RECORD*> copies{base};
    // The parent base is neither copied along nor in the map, so the copy has nothing to name and
    // is refused.
    EXPECT_EQ(FREC_copy_features({onBase}, kIdentity, {}, &copies), FEATURE_ERR_COPY_PARENT);
    EXPECT_TRUE(copies.empty());
    EXPECT_EQ(OM::OM_ask_live_object_count(), live);

    // The same request now succeeds because the map gives other in place of base.
    CMCP_tag_map map{{OM_ask_object_tag(base), OM_ask_object_tag(other)}};
    ASSERT_EQ(FREC_copy_features({onBase}, kIdentity, map, &copies), 0);
    ASSERT_EQ(copies.size(), 1u);
    FEATURE_RECORD* copy = copies[0];
    EXPECT_EQ(FREC_ask_parents(copy), std::vector<tag_t>{OM_ask_object_tag(other)});
    EXPECT_STREQ(EXP_ask_rhs(Fx::BlockOf(copy)->m_size), "5");
    EXPECT_EQ(FREC_ask_name(copy).str(), "TOP");
    EXPECT_EQ(Attribute(OM_ask_object_tag(copy), "MK_TYPE"), "TOP");
    EXPECT_EQ(Tags(FREC_ask_all_frecs_of_part(m_cm)),
              Tags({base, other, copy, onBase}));
    // The copy becomes the current feature, so a further copy would follow it.
    EXPECT_EQ(CM_part_get_current_feature(m_cm), copy);

    // A parent copied along is named as its copy.
    ASSERT_EQ(FREC_copy_features({base, onBase}, kIdentity, {}, &copies), 0);
    // The copies come in the order of the records given: copies[0] is made from base and copies[1]
    // from onBase.
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(FREC_ask_parents(copies[1]), std::vector<tag_t>{OM_ask_object_tag(copies[0])});

    // Doubles all three axes; the matrix is a valid one, but it is not a rigid move.
    const MTX4_s scaled = {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}};
    FEATURE_RECORD* none = nullptr;
    PART_part* second = PART_create_part((m_path + ".second.prt").c_str(), PART_UNITS_METRIC);
    FEATURE_RECORD* elsewhere = Fx::MakeBlock(PART_ask_cm_part_of_part_p(second), "1");
    // Sets the first part as the work part again before the refusals run, since a second part has
    // just been created.
    CONTEXT_set_work_part(m_part);
    struct Refused {
        const char* what;
        std::vector<FEATURE_RECORD*> records;
        const MTX4_s* transform;
        int code;
    } refused[] = {
        {"no records", {}, &kIdentity, FEATURE_ERR_BAD_RECORD},
        {"a null record", {base, none}, &kIdentity, FEATURE_ERR_BAD_RECORD},
        {"records of two parts", {base, elsewhere}, &kIdentity, FEATURE_ERR_BAD_RECORD},
        {"a scale", {base}, &scaled, ERROR_INVALID_ARGUMENT},
    };
    // The first case starts with the two copies made above still in the vector, so it also shows
    // that a refusal empties it.
    for (const Refused& r : refused) {
        std::size_t before = OM::OM_ask_live_object_count();
        EXPECT_EQ(FREC_copy_features(r.records, *r.transform, {}, &copies), r.code) << r.what;
        EXPECT_TRUE(copies.empty()) << r.what;
        EXPECT_EQ(OM::OM_ask_live_object_count(), before) << r.what;
    }
}

// The sketch holds one ordinary line and one reference line, plus two expressions of which one
// uses the other and one uses an expression outside the sketch. That lets a single copy show which
// names are rewritten and which flags are carried over.
TEST_F(FeatureCopy, ASketchGoesWithItsFeatureWithMembersAndExpressions) {
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    double a[2] = {0, 0}, b[2] = {10, 0}, c[2] = {0, 5};
    tag_t base = SKETCH_add_line(sketch, a, b, false);
    tag_t help = SKETCH_add_line(sketch, a, c, true);
    OBJ_set_name(base, "BASE");
    Attr::SetUserAttribute(base, "", "MK_TYPE", Attr::Value(UString("BASELINE")));
    EXP_expression* outside = EXP_create_exp(PartTag(), "outside", "3", "mm");
    EXP_expression* other = EXP_create_exp(PartTag(), "other", "30", "mm");
    // The height names the width before the width exists in the copy.
    EXP_expression* height = EXP_create_exp(PartTag(), "height", "1 // H", "mm");
    EXP_expression* width = EXP_create_exp(PartTag(), "width", "outside + 2 // REF", "mm");
    // The height could only be created with a plain 1, because width did not exist yet; now that
    // it does, the real formula goes in.
    EXP_edit_exp(PartTag(), height, "width * 2 // H");
    EXP_set_exp_visibility(height, false);
    // The order of these two calls matters: the checks below take exps[0] as the height and
    // exps[1] as the width.
    SKET_add_exp_to_sketch(sketch, height);
    SKET_add_exp_to_sketch(sketch, width);
    FEATURE_RECORD* feature = Fx::MakeBlock(m_cm, "10");
    SKETCH_set_feature(sketch, feature);

    // Moved 100 along z, the outside expression given as another.
    MTX4_s moved = kIdentity;
    // The matrix is stored by rows, so index 11 is row 2, column 3 (2 * 4 + 3), the shift along z.
    moved.m[11] = 100;
    CMCP_tag_map map{{OM_ask_object_tag(outside), OM_ask_object_tag(other)}};
    std::vector<FEATURE_RECORD*> copies;
    ASSERT_EQ(FREC_copy_features({feature}, moved, map, &copies), 0);
    ASSERT_EQ(copies.size(), 1u);
    tag_t copy = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(copies[0]));
    ASSERT_NE(copy, NULL_TAG);
    ASSERT_NE(copy, sketch);
    double o2[3], x2[3], y2[3];
    SKETCH_ask_placement(copy, o2, x2, y2);
    // The origin goes from z = 0 to 100 while the x axis keeps its direction: a shift moves
    // points, not directions.
    EXPECT_DOUBLE_EQ(o2[2], 100);
    EXPECT_DOUBLE_EQ(x2[0], 1);

    std::vector<tag_t> members = SKETCH_ask_geometry(copy);
    ASSERT_EQ(members.size(), 2u);
    double s[3], e[3];
    SKETCH_ask_line(members[0], s, e);
    EXPECT_DOUBLE_EQ(e[0], 10);
    EXPECT_FALSE(SKETCH_is_reference(members[0]));
    EXPECT_TRUE(SKETCH_is_reference(members[1]));
    EXPECT_EQ(OBJ_ask_name(members[0]).str(), "BASE");
    EXPECT_EQ(Attribute(members[0], "MK_TYPE"), "BASELINE");
    EXPECT_NE(members[1], help);

    std::vector<EXP_expression*> exps = SKET_ask_exps_of_sketch(copy);
    ASSERT_EQ(exps.size(), 2u);
    EXPECT_NE(exps[0], height);
    // The copied height must name the copied width under its new name, not the original "width",
    // and keep the trailing remark.
    EXPECT_EQ(std::string(EXP_ask_rhs(exps[0])), std::string(EXP_ask_name(exps[1])) + " * 2 // H");
    EXPECT_STREQ(EXP_ask_rhs(exps[1]), "other + 2 // REF");
    // With other at 30, the width is 30 + 2 = 32 and the height 32 * 2 = 64; still tied to the
    // original outside of 3 it would be 10.
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(exps[0]), 64.0);
    EXPECT_FALSE(EXP_ask_exp_visibility(exps[0]));
    EXPECT_TRUE(EXP_ask_exp_visibility(exps[1]));
    // The original keeps its own.
    EXPECT_STREQ(EXP_ask_rhs(height), "width * 2 // H");
    EXPECT_EQ(SKETCH_ask_sketch_of_feature(OM_ask_object_tag(feature)), sketch);

    // A copy that fails on the way leaves nothing: the outside expression
    // mapped to something that is no expression.
    std::size_t live = OM::OM_ask_live_object_count();
    std::size_t records = FREC_ask_all_frecs_of_part(m_cm).size();
    // The target is a live object of the wrong kind, so the tag itself is valid and only its use
    // in the width's formula can fail.
    CMCP_tag_map wrong{{OM_ask_object_tag(outside), OM_ask_object_tag(feature)}};
    EXPECT_EQ(FREC_copy_features({feature}, kIdentity, wrong, &copies), ERROR_INVALID_ARGUMENT);
    EXPECT_TRUE(copies.empty());
    EXPECT_EQ(OM::OM_ask_live_object_count(), live);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), records);
}

// A copied expression is named after its original with the smallest suffix
// no expression of the part holds, whatever happened to the names given
// before: one deleted, renamed or undone below the others is given again.
TEST_F(FeatureCopy, CopiedExpressionsTakeTheSmallestFreeSuffix) {
    double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    double a[2] = {0, 0}, b[2] = {10, 0};
    SKETCH_add_line(sketch, a, b, false);
    SKET_add_exp_to_sketch(sketch, EXP_create_exp(PartTag(), "width", "10", "mm"));
    FEATURE_RECORD* feature = Fx::MakeBlock(m_cm, "10");
    SKETCH_set_feature(sketch, feature);
    // Copies the feature and returns the single expression of the copied sketch, or null if the
    // count is wrong. It uses EXPECT because a fatal assertion cannot leave a function that
    // returns a value.
    auto copy = [&]() -> EXP_expression* {
        std::vector<FEATURE_RECORD*> copies;
        EXPECT_EQ(FREC_copy_features({feature}, kIdentity, {}, &copies), 0);
        if (copies.size() != 1) return nullptr;
        tag_t copied = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(copies[0]));
        std::vector<EXP_expression*> exps = SKET_ask_exps_of_sketch(copied);
        return exps.size() == 1 ? exps[0] : nullptr;
    };
    // Takes a null from a failed copy, so the test reports "(none)" instead of crashing.
    auto nameOf = [](EXP_expression* e) { return std::string(e ? EXP_ask_name(e) : "(none)"); };

    EXP_expression* first = copy();
    EXP_expression* second = copy();
    EXP_expression* third = copy();
    EXPECT_EQ(nameOf(first), "width_1");
    EXPECT_EQ(nameOf(second), "width_2");
    EXPECT_EQ(nameOf(third), "width_3");

    // Deleted below the last: given again, then the copies go on above.
    EXP_delete_exp(second);
    // Suffixes 1 and 3 are held, so 2 is the smallest free one; after that 1 to 3 are held and the
    // next copy gets 4.
    EXPECT_EQ(nameOf(copy()), "width_2");
    EXPECT_EQ(nameOf(copy()), "width_4");

    // Renamed away: its old name is free; a name taken meanwhile by an
    // expression of the part's own is passed over.
    EXP_rename_exp(first, "kept");
    EXP_create_exp(PartTag(), "width_5", "1", "mm");
    // Suffixes 2 to 5 are held, 5 by the part's own expression, so the freed 1 goes first and the
    // next copy skips to 6.
    EXPECT_EQ(nameOf(copy()), "width_1");
    EXPECT_EQ(nameOf(copy()), "width_6");

    // Copies undone free their names for the next.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "copies");
    EXPECT_EQ(nameOf(copy()), "width_7");
    EXPECT_EQ(nameOf(copy()), "width_8");
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    // The undo removes 7 and 8 but not 1 to 6, which were in place before the mark, so 7 is the
    // smallest free suffix again.
    EXPECT_EQ(nameOf(copy()), "width_7");
}

}  // namespace
