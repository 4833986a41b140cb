// The frame builders of the earlier build (transverse, longitudinal Y and Z,
// inserted): the rows they write, when the negative side is written, the
// inserted instances' names, and the edit of a stored family.
#include <cstdio>
#include <cstdlib>

#include "jax_legacy_builders.h"
#include "legacy_fixture.h"
#include "ship/no/ind/Ship_YFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ZFrameBuilder_SchemaRegistrant.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/rule_value.h"

using namespace Vemo;
using namespace Vemo::ShipJA;
using LegacyFx::LegacyRules;
using LegacyFx::Text;

namespace {

// Makes one row item through the builder and appends its tag to the positive or negative list.
// Rows keep the order of the calls, with no sorting here, so a test can hand them over unsorted
// and see what the commit does with them. The Y, Z and insert builders are passed here too,
// through their conversion to TransFrameBuilder.
void addRow(Ship::TransFrameBuilder* b, bool positive, int end, double spacing) {
    TransFrameListItemBuilder* row = nullptr;
    // A failed ASSERT_EQ leaves only this helper, not the calling test. The append is then
    // skipped, so the null row is not dereferenced, but the test runs on with a row too few.
    ASSERT_EQ(JAX_TRANS_FRAME_BUILDER_create_new_trans_frame_list_item(b, end, spacing, false, &row), 0);
    (positive ? b->GetTransFramePosList() : b->GetTransFrameNegList())->Append(row->ask_tag());
}

// Turns each row into "end/spacing" text so that a whole list compares in one expectation.
// std::to_string prints a double with six decimals, so end 5 with spacing 650.0 gives
// "5/650.000000".
std::vector<std::string> rowsOf(UICOMPJA_list* list) {
    std::vector<std::string> out;
    for (tag_t t : list->GetItems()) {
        // The cast is unchecked, so the list may hold nothing but frame rows.
        auto* r = static_cast<TransFrameListItemBuilder*>(OM::TAG_ask_pointer_of_tag(t));
        out.push_back(std::to_string(r->GetEndFrame()) + "/" + std::to_string(r->GetSpacing()));
    }
    return out;
}

// The parameters expected of a family that has a negative side. The vectors are compared element
// by element, so the order counts as well as the names, and two places below remove frameNegData
// by its position.
const std::vector<std::string> kFamily = {"orvoVersion",   "categoryLayer",
                                          "categoryName",  "framePosData",
                                          "frameNegData",  "changeMaterialSideAtFrame",
                                          "nameOfFrames",  "numberOfFrames"};

// The names asked of the instances, for plain families too. Asking for tFrame and still expecting
// kFamily shows that a plain family does not write it. The initialiser copies kFamily, so it has
// to stay below it in this file.
const std::vector<std::string> kInserted = [] {
    std::vector<std::string> names = kFamily;
    names.push_back("tFrame");
    return names;
}();

std::vector<std::string> familyWithoutNegative() {
    std::vector<std::string> names = kFamily;
    // Index 4 is frameNegData, counting orvoVersion as 0. A name put in front of it in kFamily
    // would make this drop the wrong one; the inserted-frames test erases by the same index.
    names.erase(names.begin() + 4);
    return names;
}

}  // namespace

// Takes one family from the builder through the commit to the stored text and back into an edit
// builder. End 10 is added before end 5, so the expected {5, 650.0}, {10, 700.0} shows the
// sorting.
TEST_F(LegacyRules, TransverseFramesAreWrittenSortedWithTheirNegativeSideWhenItHasOne) {
    auto* b = Ship::TransFrameBuilderFactory::Create(Cm(), nullptr);
    addRow(b, true, 10, 700.0);
    addRow(b, true, 5, 650.0);
    addRow(b, false, 2, 500.0);
    ASSERT_EQ(JAX_TRANS_FRAME_BUILDER_set_attrib_name(b, Text("FR")), 0);
    ASSERT_EQ(JAX_TRANS_FRAME_BUILDER_set_attrib_ref(b, Text("Index")), 0);
    ASSERT_EQ(JAX_TRANS_FRAME_BUILDER_set_negate_frame(b, 12), 0);
    ASSERT_EQ(b->commit_feature(nullptr), 0);
    Reopen();
    EXPECT_EQ(Parameters("root:TransverseFrames:", kInserted), kFamily);
    EXPECT_EQ(Eval("root:TransverseFrames:orvoVersion:"), "3");
    EXPECT_EQ(Eval("root:TransverseFrames:categoryLayer:"), "201");
    // Two rows were added and three are stored, because the commit puts the base frame {0, 0.0} in
    // front. The negative side gets the same leading row.
    EXPECT_EQ(Eval("root:TransverseFrames:framePosData:"), "{{0, 0.0}, {5, 650.0}, {10, 700.0}}");
    EXPECT_EQ(Eval("root:TransverseFrames:frameNegData:"), "{{0, 0.0}, {2, 500.0}}");
    // The count includes the base frame: 0, 5 and 10 make 3. This parameter is not among the names
    // asked for above.
    EXPECT_EQ(Eval("root:TransverseFrames:numPosFrames:"), "3");
    EXPECT_EQ(Eval("root:TransverseFrames:changeMaterialSideAtFrame:"), "12");
    EXPECT_EQ(Eval("root:TransverseFrames:nameOfFrames:"), "\"FR\"");
    EXPECT_EQ(Eval("root:TransverseFrames:numberOfFrames:"), "\"Index\"");

    // Handing the stored instance's rule feature to the factory, in place of nullptr, makes this
    // an edit. The lists are filled before any accessor is called, and the base frame is not among
    // their rows, so a commit of the edit does not add it twice.
    auto* edit = Ship::TransFrameBuilderFactory::Create(Cm(), RuleFeature("root:TransverseFrames:"));
    EXPECT_EQ(rowsOf(edit->GetTransFramePosList()), (std::vector<std::string>{"5/650.000000", "10/700.000000"}));
    EXPECT_EQ(rowsOf(edit->GetTransFrameNegList()), (std::vector<std::string>{"2/500.000000"}));
    EXPECT_EQ(edit->GetAttribName().str(), "FR");
    EXPECT_EQ(edit->GetAttribRef().str(), "Index");
    EXPECT_EQ(edit->GetNegateFrame(), 12);
}

// Pins down when frameNegData is written. A single row of spacing 0.0005 or -0.001 is dropped,
// while one of 0.0015 is kept. In the last case end 3 sorts to the front with spacing 0, yet the
// second row makes the side count, and both are stored.
TEST_F(LegacyRules, OnlyALoneNegativeRowWithoutSpacingCountsAsNoNegativeSide) {
    // A null `stored` means that no text is written by the commit, and the class default is
    // expected in its place.
    const struct {
        std::vector<std::pair<int, double>> rows;
        bool written;
        const char* stored;
    } cases[] = {
        {{}, false, nullptr},
        {{{4, 0.0005}}, false, nullptr},
        {{{4, -0.001}}, false, nullptr},
        {{{4, 0.0015}}, true, "{{0, 0.0}, {4, 0.0015}}"},
        // Rows after a first row of spacing 0 are still rows.
        {{{6, 500.0}, {3, 0.0}}, true, "{{0, 0.0}, {3, 0.0}, {6, 500.0}}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows.size());
        // The passes share one part and one instance name. Each builder is made with nullptr, and
        // the checks expect the name to answer with this pass's rows, so nothing of the pass
        // before may show through.
        auto* b = Ship::TransFrameBuilderFactory::Create(Cm(), nullptr);
        addRow(b, true, 10, 700.0);
        for (auto r : c.rows) addRow(b, false, r.first, r.second);
        ASSERT_EQ(b->commit_feature(nullptr), 0);
        EXPECT_EQ(Parameters("root:TransverseFrames:", kInserted), c.written ? kFamily : familyWithoutNegative());
        // Not written, the class's default stands in: the leading row alone.
        EXPECT_EQ(Eval("root:TransverseFrames:frameNegData:"), c.stored ? c.stored : "{{0, 0.0}}");
    }
}

// With both lists empty the positive side is still written, as the base frame alone, while the
// negative side is left out altogether.
TEST_F(LegacyRules, AFamilyWithoutRowsWritesTheBaseFrameOnly) {
    auto* b = Ship::TransFrameBuilderFactory::Create(Cm(), nullptr);
    ASSERT_EQ(b->commit_feature(nullptr), 0);
    EXPECT_EQ(Eval("root:TransverseFrames:framePosData:"), "{{0, 0.0}}");
    EXPECT_EQ(Parameters("root:TransverseFrames:", kInserted), familyWithoutNegative());
}

// The Y and Z builders share the row handling of the transverse one but write their own class,
// instance name and layer: 202 and 203, where the transverse family has 201.
TEST_F(LegacyRules, LongitudinalFamiliesWriteTheirOwnInstances) {
    auto* y = Ship::YFrameBuilderFactory::Create(Cm(), nullptr);
    addRow(y, true, 2, 1000.0);
    ASSERT_EQ(y->commit_feature(nullptr), 0);
    auto* z = Ship::ZFrameBuilderFactory::Create(Cm(), nullptr);
    addRow(z, true, 3, 800.0);
    ASSERT_EQ(z->commit_feature(nullptr), 0);
    // One instance in each class shows that neither commit wrote into the other's class.
    EXPECT_EQ(CountOfClass("orvo_ship_longitudinalyframes_01"), 1);
    EXPECT_EQ(CountOfClass("orvo_ship_longitudinalzframes_01"), 1);
    EXPECT_EQ(Eval("root:Longitudinal_Y_Frames:framePosData:"), "{{0, 0.0}, {2, 1000.0}}");
    EXPECT_EQ(Eval("root:Longitudinal_Y_Frames:categoryLayer:"), "202");
    EXPECT_EQ(Eval("root:Longitudinal_Z_Frames:framePosData:"), "{{0, 0.0}, {3, 800.0}}");
    EXPECT_EQ(Eval("root:Longitudinal_Z_Frames:categoryLayer:"), "203");

    // An edit keeps the stored version; the new instance had 3.
    ASSERT_EQ(CreateByHand("Longitudinal_Z_Frames", "orvo_ship_longitudinalzframes_01",
                           {{"orvoVersion", "2"}, {"framePosData", "{{0, 0.0}, {3, 800.0}}"}}),
              0);
    // The hand-made instance carries version 2, which a new instance would not get. If the commit
    // stamped its own version on an edit, the check below would find 3.
    auto* edit = Ship::ZFrameBuilderFactory::Create(Cm(), RuleFeature("root:Longitudinal_Z_Frames:"));
    ASSERT_EQ(edit->commit_feature(nullptr), 0);
    EXPECT_EQ(Eval("root:Longitudinal_Z_Frames:orvoVersion:"), "2");
    EXPECT_EQ(Eval("root:Longitudinal_Z_Frames:framePosData:"), "{{0, 0.0}, {3, 800.0}}");
}

// The third entry is a string where a row is expected. Were the values of the row before carried
// over, {5, 650.0} would turn up twice; instead the list holds ends 5 and 10 only, and the row
// after the bad one is still read.
TEST_F(LegacyRules, AnUnreadableRowIsLeftOutOfAnEditNotFilledFromThePreviousOne) {
    ASSERT_EQ(CreateByHand("TransverseFrames", "orvo_ship_transverseframes_01",
                           {{"orvoVersion", "3"},
                            {"framePosData", "{{0, 0.0}, {5, 650.0}, \"bad\", {10, 700.0}}"},
                            {"nameOfFrames", "\"FR\""}}),
              0);
    auto* edit = Ship::TransFrameBuilderFactory::Create(Cm(), RuleFeature("root:TransverseFrames:"));
    EXPECT_EQ(rowsOf(edit->GetTransFramePosList()), (std::vector<std::string>{"5/650.000000", "10/700.000000"}));
    // The hand-made instance gives no frameNegData, and the edit shows no negative row for it.
    EXPECT_TRUE(rowsOf(edit->GetTransFrameNegList()).empty());
}

TEST_F(LegacyRules, AnEditOfARecordWithoutRuleLinkStartsEmptyAndWritesANewVersion) {
    // A family is stored, but the record edited is no rule feature: nothing
    // of the family is read, and the commit writes the new-instance version.
    ASSERT_EQ(CreateByHand("TransverseFrames", "orvo_ship_transverseframes_01",
                           {{"orvoVersion", "2"}, {"framePosData", "{{0, 0.0}, {5, 650.0}}"}, {"nameOfFrames", "\"FR\""},
                            {"changeMaterialSideAtFrame", "4"}}),
              0);
    // An identity orientation at the origin. The plane matters only as a feature record that is
    // not a rule feature.
    const double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    FEATURE_RECORD* plain = nullptr;
    ASSERT_EQ(CM_create_datum_plane_feature(DPLANE_create_fixed(origin, matrix), &plain), 0);
    auto* edit = Ship::TransFrameBuilderFactory::Create(Cm(), plain);
    EXPECT_TRUE(rowsOf(edit->GetTransFramePosList()).empty());
    EXPECT_TRUE(rowsOf(edit->GetTransFrameNegList()).empty());
    // The stored family has the name FR and the side change at 4, so an empty name and 0 show that
    // the builder holds its defaults and read neither.
    EXPECT_EQ(edit->GetAttribName().str(), "");
    EXPECT_EQ(edit->GetNegateFrame(), 0);
    // The commit still lands on the stored instance's name: version 2 becomes 3, and the row {5,
    // 650.0} gives way to the base frame alone.
    ASSERT_EQ(edit->commit_feature(nullptr), 0);
    EXPECT_EQ(Eval("root:TransverseFrames:orvoVersion:"), "3");
    EXPECT_EQ(Eval("root:TransverseFrames:framePosData:"), "{{0, 0.0}}");
}

// Commits three inserts of one system and then edits the second. A new insert has to take a fresh
// number, while an edit has to stay on the instance it came from.
TEST_F(LegacyRules, InsertedFramesTakeTheNextFreeNameOfTheirSystem) {
    for (int k = 1; k <= 3; ++k) {
        auto* b = Ship::InsertFramesBuilderFactory::Create(Cm(), nullptr);
        // Type 1 is the longitudinal Z system, as the class and the layer 203 below show.
        ASSERT_EQ(JAX_INSERT_FRAMES_BUILDER_set_type(b, 1), 0);
        ASSERT_EQ(JAX_INSERT_FRAMES_BUILDER_set_start_frame_name(b, Text("LZ_2")), 0);
        addRow(b, true, 2, 250.0);
        ASSERT_EQ(b->commit_feature(nullptr), 0);
    }
    EXPECT_EQ(CountOfClass("orvo_ship_insertlongitudinalzframes_01"), 3);
    // The number counts up with the commits, so the third insert ends in 3. The lookup is in lower
    // case here and in mixed case in the last test of this file, so the case of an instance name
    // does not matter to it.
    EXPECT_NE(Instance("root:insertlongitudinal_z_frames3:"), nullptr);
    std::vector<std::string> names = kFamily;
    // These inserts have no negative rows, so frameNegData goes from the expected names, again by
    // index 4, and tFrame joins at the end.
    names.erase(names.begin() + 4);
    names.push_back("tFrame");
    EXPECT_EQ(Parameters("root:insertlongitudinal_z_frames3:", kInserted), names);
    EXPECT_EQ(Eval("root:insertlongitudinal_z_frames3:tFrame:"), "\"LZ_2\"");
    EXPECT_EQ(Eval("root:insertlongitudinal_z_frames3:categoryLayer:"), "203");

    // An edit writes the same instance again and reads its system from its
    // class.
    auto* edit = Ship::InsertFramesBuilderFactory::Create(Cm(), RuleFeature("root:insertlongitudinal_z_frames2:"));
    EXPECT_EQ(edit->GetType(), 1);
    EXPECT_EQ(edit->GetStartFrameName().str(), "LZ_2");
    ASSERT_EQ(JAX_INSERT_FRAMES_BUILDER_set_start_frame_name(edit, Text("LZ_3")), 0);
    ASSERT_EQ(edit->commit_feature(nullptr), 0);
    // Still three: the edit rewrote the second instance and did not add a fourth.
    EXPECT_EQ(CountOfClass("orvo_ship_insertlongitudinalzframes_01"), 3);
    EXPECT_EQ(Eval("root:insertlongitudinal_z_frames2:tFrame:"), "\"LZ_3\"");
}

// The setter accepts type 5 and returns 0; the bad value comes out only at the commit, as an
// exception and not as a return code.
TEST_F(LegacyRules, AnInsertOfNoSystemFailsOnItsClassAndMakesNothing) {
    auto* b = Ship::InsertFramesBuilderFactory::Create(Cm(), nullptr);
    ASSERT_EQ(JAX_INSERT_FRAMES_BUILDER_set_type(b, 5), 0);
    addRow(b, true, 2, 250.0);
    try {
        b->commit_feature(nullptr);
        // Reached only if the commit returns, whatever its result, since the failure is expected
        // as an exception.
        FAIL() << "the commit succeeded";
    } catch (Error::Exception& e) {
        EXPECT_EQ(e.askCode(), KBL_ERR_UNKNOWN_CLASS);
    }
    // The part may have no instance manager when nothing was made, and that counts as zero
    // parameters too.
    EXPECT_EQ(IM_ask_instance_manager(PartTag()) ? CountOfClass("orvo_ship_parameter") : 0, 0);
}

// The grid the conversion test of the newer build converts (a CTest fixture
// runs this with KEELFORM_LEGACY_GRID_PART set): main dimensions and
// transverse frames written by the builders, the builders gone as the host
// destroys them after their commits.
TEST_F(LegacyRules, WritesTheGridTheConversionReads) {
    // Without the variable the test is skipped, so a plain run of the suite writes no part.
    const char* path = std::getenv("KEELFORM_LEGACY_GRID_PART");
    if (!path) GTEST_SKIP() << "KEELFORM_LEGACY_GRID_PART names no part to write";
    auto* md = Ship::MainDimensionsBuilderFactory::Create(Cm(), nullptr);
    // Paired by index with the setters below: x from -1000 to 30000, y up to 3000, z from 0 to
    // 4000, app 0, fpp 28000, base 0 and cwl 2000. Changing the order of one array means changing
    // the other.
    const double values[] = {-1000, 30000, 3000, 0, 4000, 0, 28000, 0, 2000};
    int (*setters[])(Ship::MainDimensionsBuilder*, double) = {
        JAX_MAIN_DIMENSIONS_BUILDER_set_x_min, JAX_MAIN_DIMENSIONS_BUILDER_set_x_max,
        JAX_MAIN_DIMENSIONS_BUILDER_set_y_max, JAX_MAIN_DIMENSIONS_BUILDER_set_z_min,
        JAX_MAIN_DIMENSIONS_BUILDER_set_z_max, JAX_MAIN_DIMENSIONS_BUILDER_set_app,
        JAX_MAIN_DIMENSIONS_BUILDER_set_fpp,   JAX_MAIN_DIMENSIONS_BUILDER_set_base,
        JAX_MAIN_DIMENSIONS_BUILDER_set_cwl};
    // The count has to match both arrays; the compiler does not tie the 9 to either of them.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(setters[i](md, values[i]), 0);
    ASSERT_EQ(md->commit_feature(nullptr), 0);
    auto* tf = Ship::TransFrameBuilderFactory::Create(Cm(), nullptr);
    // Again out of order, and with the larger spacing on the lower end, so sorting by spacing
    // would give a different text from sorting by end frame.
    addRow(tf, true, 10, 600.0);
    addRow(tf, true, 5, 700.0);
    addRow(tf, false, 2, 500.0);
    ASSERT_EQ(JAX_TRANS_FRAME_BUILDER_set_attrib_name(tf, Text("FR")), 0);
    ASSERT_EQ(JAX_TRANS_FRAME_BUILDER_set_attrib_ref(tf, Text("Index")), 0);
    ASSERT_EQ(JAX_TRANS_FRAME_BUILDER_set_negate_frame(tf, 1000), 0);
    ASSERT_EQ(tf->commit_feature(nullptr), 0);
    OM_delete_object(md);
    OM_delete_object(tf);
    // Clears a part left by an earlier run before the save. The result is ignored because having
    // no file to remove is the normal first case.
    std::remove(path);
    PART_save_as(m_part, path);
    // Asked after the builders are deleted and the part is saved, so the stored family does not
    // depend on its builder staying alive.
    EXPECT_EQ(Eval("root:TransverseFrames:framePosData:"), "{{0, 0.0}, {5, 700.0}, {10, 600.0}}");
}

// The longitudinal systems and a Z insert, on the main dimensions, as the
// conversion test reads them (a CTest fixture names the part in
// KEELFORM_LEGACY_FRAMES_PART): the rows of the hand-written instances.
TEST_F(LegacyRules, WritesTheLongitudinalAndInsertFramesTheConversionReads) {
    const char* path = std::getenv("KEELFORM_LEGACY_FRAMES_PART");
    if (!path) GTEST_SKIP() << "KEELFORM_LEGACY_FRAMES_PART names no part to write";
    auto* md = Ship::MainDimensionsBuilderFactory::Create(Cm(), nullptr);
    // The same nine values as in the transverse grid, paired by index with the setters that
    // follow.
    const double values[] = {-1000, 30000, 3000, 0, 4000, 0, 28000, 0, 2000};
    int (*setters[])(Ship::MainDimensionsBuilder*, double) = {
        JAX_MAIN_DIMENSIONS_BUILDER_set_x_min, JAX_MAIN_DIMENSIONS_BUILDER_set_x_max,
        JAX_MAIN_DIMENSIONS_BUILDER_set_y_max, JAX_MAIN_DIMENSIONS_BUILDER_set_z_min,
        JAX_MAIN_DIMENSIONS_BUILDER_set_z_max, JAX_MAIN_DIMENSIONS_BUILDER_set_app,
        JAX_MAIN_DIMENSIONS_BUILDER_set_fpp,   JAX_MAIN_DIMENSIONS_BUILDER_set_base,
        JAX_MAIN_DIMENSIONS_BUILDER_set_cwl};
    for (int i = 0; i < 9; ++i) ASSERT_EQ(setters[i](md, values[i]), 0);
    ASSERT_EQ(md->commit_feature(nullptr), 0);
    // Holds the builder by its base type, so the Y and Z families go through the same accessors in
    // one loop.
    struct Family {
        Ship::TransFrameBuilder* builder;
        const char* name;
        int end;
    };
    // Both builders are created here, before either of them commits.
    const Family families[] = {{Ship::YFrameBuilderFactory::Create(Cm(), nullptr), "LY", 2},
                               {Ship::ZFrameBuilderFactory::Create(Cm(), nullptr), "LZ", 3}};
    for (const Family& f : families) {
        addRow(f.builder, true, f.end, 1000.0);
        ASSERT_EQ(JAX_TRANS_FRAME_BUILDER_set_attrib_name(f.builder, Text(f.name)), 0);
        ASSERT_EQ(JAX_TRANS_FRAME_BUILDER_set_attrib_ref(f.builder, Text("Index")), 0);
        ASSERT_EQ(JAX_TRANS_FRAME_BUILDER_set_negate_frame(f.builder, 1000), 0);
        ASSERT_EQ(f.builder->commit_feature(nullptr), 0);
    }
    auto* insert = Ship::InsertFramesBuilderFactory::Create(Cm(), nullptr);
    ASSERT_EQ(JAX_INSERT_FRAMES_BUILDER_set_type(insert, 1), 0);
    ASSERT_EQ(JAX_INSERT_FRAMES_BUILDER_set_start_frame_name(insert, Text("LZ_1")), 0);
    // The insert builder takes the frame accessors for its reference and side change, next to its
    // own for type and start frame.
    ASSERT_EQ(JAX_TRANS_FRAME_BUILDER_set_attrib_ref(insert, Text("Index")), 0);
    ASSERT_EQ(JAX_TRANS_FRAME_BUILDER_set_negate_frame(insert, 1000), 0);
    addRow(insert, true, 2, 250.0);
    ASSERT_EQ(insert->commit_feature(nullptr), 0);
    OM_delete_object(md);
    // The array keeps the pointers alive past the loop above, so the family builders can be
    // deleted together with the other two before the save.
    for (const Family& f : families) OM_delete_object(f.builder);
    OM_delete_object(insert);
    std::remove(path);
    PART_save_as(m_part, path);
    EXPECT_EQ(Eval("root:Longitudinal_Y_Frames:framePosData:"), "{{0, 0.0}, {2, 1000.0}}");
    EXPECT_EQ(Eval("root:Longitudinal_Z_Frames:framePosData:"), "{{0, 0.0}, {3, 1000.0}}");
    // The first insert in this part, so its number is 1. LZ_1 is the start frame name set on the
    // builder.
    EXPECT_EQ(Eval("root:InsertLongitudinal_Z_Frames1:tFrame:"), "\"LZ_1\"");
}
