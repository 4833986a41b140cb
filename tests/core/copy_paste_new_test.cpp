// Copying components between planes: the selection filter and its reasons,
// closing the selection over the assembly tree, the validation codes, and
// the copies the commit makes, moved from the source plane onto the targets.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "ship_fixture.h"
#include "ship/no/ind/ShipJA_CopyPasteNewBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/assy_copy.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om_undo.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/part_family.h"

using namespace Vemo;
using ShipJA::CopyPasteNewBuilder;

namespace {

// top
// ├─ a            (picked in the closure cases)
// │  └─ b
// │     └─ c
// └─ plate
class CopyPasteNew : public ::testing::Test {
protected:
    // The parts are joined from the bottom up: c into b, b into a, then a and the plate into the
    // top part. The occurrences are looked up only when the whole tree stands.
    void SetUp() override {
        KEELFORM_init_zanqkun();
        c = ShipFx::NewPart("cpn_c");
        b = ShipFx::NewPart("cpn_b");
        a = ShipFx::NewPart("cpn_a");
        plate = ShipFx::NewPart("cpn_plate");
        top = ShipFx::NewPart("cpn_top");
        ASSY_create_component(b, Name(c).c_str(), nullptr);
        ASSY_create_component(a, Name(b).c_str(), nullptr);
        ASSY_create_component(top, Name(a).c_str(), nullptr);
        // The placement is a 4 x 4 matrix stored row by row, with the translation at 3, 7 and 11.
        // The plate thus sits at z = 7, while a has no placement of its own.
        const double shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 7, 0, 0, 0, 1};
        plateComponent = ASSY_create_component(top, Name(plate).c_str(), nullptr, shifted);
        CONTEXT_set_work_part(top);
        root = ASSY_ask_root_part_occ(top);
        // Children come in the order in which they were added, so index 0 is a and index 1 is the
        // plate.
        aOcc = Child(root, 0);
        plateOcc = Child(root, 1);
        bOcc = Child(aOcc, 0);
        cOcc = Child(bOcc, 0);
        const double o0[3] = {0, 0, 0}, o1[3] = {0, 0, 100}, o2[3] = {0, 0, 250}, z[3] = {0, 0, 1};
        // The three planes are parallel with their normals along z, at heights 0, 100 and 250. A
        // move from the first to the second is therefore a pure shift by 100.
        from = DPLANE_create(o0, z);
        to = DPLANE_create(o1, z);
        to2 = DPLANE_create(o2, z);
    }
    void TearDown() override {
        // Builders keep a selection of their own outside the part; closing
        // the part alone would not release it.
        for (tag_t t : made)
            if (auto* b = static_cast<CopyPasteNewBuilder*>(TAG_ask_pointer_of_tag(t))) JAX_destroy_builder(b);
        PART_close_all();
    }
    static std::string Name(PART_part* p) { return PART_ask_name(p).str(); }
    static tag_t Child(tag_t occ, std::size_t i) { return ASSY_ask_part_occ_children(occ).at(i); }
    CopyPasteNewBuilder* Builder(tag_t workOcc = NULL_TAG) {
        CopyPasteNewBuilder* b = ShipJA::CopyPasteNewBuilderFactory::Create(top, OCC_ask_part_occ_object(workOcc));
        // Each builder is remembered by tag and not by pointer, so that TearDown can look it up
        // again and pass over one that no longer exists.
        made.push_back(b->ask_tag());
        return b;
    }
    std::vector<tag_t> made;
    PART_part *a, *b, *c, *plate, *top;
    tag_t root, aOcc, bOcc, cOcc, plateOcc, plateComponent, from, to, to2;
};

TEST_F(CopyPasteNew, TheFilterGivesEachRefusalItsReason) {
    CopyPasteNewBuilder* builder = Builder();
    // Each case changes the assembly in setUp and returns the occurrence to test. A null message
    // means that the selection is accepted, and flag is the value expected in the filter's second
    // output.
    struct Case {
        const char* what;
        std::function<tag_t()> setUp;
        const char* message;
        bool flag;
    } cases[] = {
        {"a component", [&] { return cOcc; }, nullptr, true},
        {"no component", [&] { return from; }, "Selected component ITEM type has not been identified", false},
        {"the root", [&] { return root; }, "Selected component ITEM type has not been identified", false},
        {"suppressed", [&] { ASSY_set_component_suppressed(OCC_ask_component(cOcc), true); return cOcc; },
         "Suppressed component is not a valid selection", true},
        {"suppressed parent", [&] { ASSY_set_component_suppressed(OCC_ask_component(bOcc), true); return cOcc; },
         "Suppressed component is not a valid selection", true},
        {"unloaded descendant", [&] { ASSY_create_component(b, "cpn_nowhere", nullptr); return aOcc; },
         "Component with unloaded descendants is not a valid selection", true},
        {"non-geometric parent",
         [&] { ASSY_set_component_non_geometric(OCC_ask_component(aOcc), true); return cOcc; },
         "Non-geometric component is not a valid selection", false},
        {"non-geometric", [&] { ASSY_set_component_non_geometric(OCC_ask_component(cOcc), true); return cOcc; },
         "Non-geometric component is not a valid selection", true},
        {"family member", [&] { PART_set_family_template(c, "cpn_template"); return cOcc; },
         "Part Family member is not a valid selection", true},
    };
    for (const Case& k : cases) {
        // Everything that setUp changes comes after this mark and is undone at the end of the
        // loop. Otherwise the suppression of c in one case would decide the cases after it.
        int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, k.what);
        tag_t occ = k.setUp();
        const char* message = "untouched";
        // The flag starts as the opposite of what is expected, so a filter that leaves it unset
        // fails.
        bool flag = !k.flag;
        bool ok = builder->IsValidSelection(occ, &message, &flag);
        EXPECT_EQ(ok, k.message == nullptr) << k.what;
        // A refusal always says why.
        if (k.message) {
            EXPECT_STREQ(message, k.message) << k.what;
        }
        EXPECT_EQ(flag, k.flag) << k.what;
        UNDO_ZAN_undo_to_mark(mark, nullptr);
    }
    // Outside product-data management a part held in a plain file is fine.
    const char* message = nullptr;
    bool flag = false;
    EXPECT_TRUE(builder->IsValidSelection(plateOcc, &message, &flag));
}

TEST_F(CopyPasteNew, ValidationClosesTheSelectionAndChecksThePlanes) {
    CopyPasteNewBuilder* builder = Builder();
    // Nothing has been picked yet, and this is reported with a code that the user may acknowledge,
    // unlike 720252 below.
    EXPECT_EQ(builder->validate_nothrow(), 720200);
    EXPECT_TRUE(builder->IsErrorAcknowledgeable(720200));
    EXPECT_FALSE(builder->IsErrorAcknowledgeable(720252));

    // A subassembly and a part two levels below it bring the level between.
    builder->GetComponentsToCopy()->Add(aOcc);
    builder->GetComponentsToCopy()->Add(cOcc);
    EXPECT_EQ(builder->validate_nothrow(), 0);
    EXPECT_EQ(builder->GetClosedSelection(), (std::set<tag_t>{aOcc, bOcc, cOcc}));
    // The builder was created without a work occurrence, and it then reports the root occurrence.
    EXPECT_EQ(builder->GetUserWorkOcc(), root);

    // Parts of one level are copied as they are.
    builder->GetComponentsToCopy()->Clear();
    builder->GetComponentsToCopy()->Add(plateOcc);
    builder->GetComponentsToCopy()->Add(aOcc);
    EXPECT_EQ(builder->validate_nothrow(), 0);
    // The two picks are siblings, so b and c don't appear in the set although they hang below a.
    // Only levels lying between two picked occurrences are filled in.
    EXPECT_EQ(builder->GetClosedSelection(), (std::set<tag_t>{aOcc, plateOcc}));

    // Targets of another kind than the source; without a source no check.
    builder->GetSelectionTo()->Add(to);
    // The second target is an occurrence and not a plane. The mixture passes until a source is set
    // two lines below, which gives the targets something to be compared with.
    builder->GetSelectionTo()->Add(ASSY_ask_root_part_occ(top));
    EXPECT_EQ(builder->validate_nothrow(), 0);
    builder->GetSelectionFrom()->SetValue(from);
    EXPECT_EQ(builder->validate_nothrow(), 720251);

    // The log is emptied so that the line searched for below can only come from the validation
    // that follows.
    Error::ClearSystemLog();
    // Without targets the plane mismatch is gone, so the next code is due to the component alone.
    builder->GetSelectionTo()->Clear();
    // The plate is suppressed after it was picked. The selection filter can't catch this, so the
    // validation has to look at the component again.
    ASSY_set_component_suppressed(plateComponent, true);
    EXPECT_EQ(builder->validate_nothrow(), 720261);
    bool logged = false;
    for (const std::string& line : Error::AskSystemLog())
        logged |= line.find("Copy Parts between Planes: Selected component " + std::to_string(plateOcc) +
                            " is either not a part occurrence or is suppressed") != std::string::npos;
    EXPECT_TRUE(logged);
    // What validation returns as a code, commit raises as an exception with the same code.
    EXPECT_EQ(ShipFx::CodeOf([&] { builder->commit(); }), 720261);
}

TEST_F(CopyPasteNew, OneTargetCopiesMovedOntoItAndKeepsThemForTheMoveStep) {
    CopyPasteNewBuilder* builder = Builder();
    builder->GetComponentsToCopy()->Add(plateOcc);
    builder->GetComponentsToCopy()->Add(aOcc);
    builder->GetComponentsToCopy()->Add(cOcc);
    builder->GetSelectionFrom()->SetValue(from);
    builder->GetSelectionTo()->Add(to);
    // A successful commit returns the null tag, so the copies have to be read from the preselected
    // components.
    EXPECT_EQ(builder->commit(), NULL_TAG);
    EXPECT_EQ(CONTEXT_ask_work_part(), top);

    std::vector<tag_t> moved = builder->GetPreSelectedComponents();
    ASSERT_EQ(moved.size(), 2u);  // a's copy and the plate's; b and c went inside a's copy
    std::vector<tag_t> children = ASSY_ask_part_occ_children(root);
    ASSERT_EQ(children.size(), 4u);
    // The first two children are the originals and the last two are the new copies. Sets are
    // compared because the order of the moved list isn't part of the check.
    EXPECT_EQ(std::set<tag_t>(moved.begin(), moved.end()), (std::set<tag_t>{children[2], children[3]}));
    for (tag_t occ : moved) {
        PART_part* copy = OCC_ask_part_of_part_occ(occ);
        double m[16];
        OCC_ask_placement(occ, m);
        if (Name(copy) == Name(plate) + "_1") {
            EXPECT_DOUBLE_EQ(m[11], 107);  // 7 above its original, 100 further up
        } else {
            ASSERT_EQ(Name(copy), Name(a) + "_1");
            // The subassembly started at z = 0, so the shift from plane 0 to plane 100 leaves it
            // at 100.
            EXPECT_DOUBLE_EQ(m[11], 100);
            // The copied subassembly holds a copy of b holding a copy of c.
            tag_t bCopy = ASSY_ask_part_occ_children(occ).at(0);
            EXPECT_EQ(Name(OCC_ask_part_of_part_occ(bCopy)), Name(b) + "_1");
            EXPECT_EQ(Name(OCC_ask_part_of_part_occ(ASSY_ask_part_occ_children(bCopy).at(0))), Name(c) + "_1");
        }
    }
    // The originals are untouched.
    EXPECT_EQ(ASSY_ask_component_names(a).at(0).str(), Name(b));
    // The original a still has just its one child, so the copy of b went into the copy of a and
    // not next to the original b.
    EXPECT_EQ(ASSY_ask_component_names(a).size(), 1u);
}

TEST_F(CopyPasteNew, NoTargetCopiesInPlaceTwoTargetsLeaveTheMoveListAlone) {
    CopyPasteNewBuilder* builder = Builder();
    builder->GetComponentsToCopy()->Add(plateOcc);
    // No plane has been set, so the copy keeps the placement of its original, which is z = 7.
    builder->commit();
    std::vector<tag_t> moved = builder->GetPreSelectedComponents();
    ASSERT_EQ(moved.size(), 1u);
    double m[16];
    OCC_ask_placement(moved[0], m);
    EXPECT_DOUBLE_EQ(m[11], 7);

    builder->GetSelectionFrom()->SetValue(from);
    builder->GetSelectionTo()->Add(to);
    builder->GetSelectionTo()->Add(to2);
    builder->commit();
    // With two targets the list still holds the single copy from the first commit and not the new
    // ones.
    EXPECT_EQ(builder->GetPreSelectedComponents(), moved);
    // Two originals, one copy from the first commit and one for each of the two targets make five.
    EXPECT_EQ(ASSY_ask_part_occ_children(root).size(), 5u);
}

TEST_F(CopyPasteNew, TheMoveTurnsOntoATiltedPlaneAndAFailedCopyLeavesNothing) {
    const double at[3] = {0, 50, 0}, y[3] = {0, 1, 0};
    tag_t tilted = DPLANE_create(at, y);
    std::set<tag_t> picked{plateOcc};
    // This test calls the copy operation directly, without a builder, so it has to supply the root
    // occurrence and the part itself.
    Assy::ContextQueryUtils context(root, OM_ask_object_tag(top), root, OM_ask_object_tag(top), OM_ask_object_tag(top));
    Assy::CopyPasteNewData data(context, from, tilted, picked);
    Assy::CopyPasteNew(data);
    ASSERT_EQ(data.GetComponentsForPreSelection().size(), 1u);
    double m[16];
    OCC_ask_placement(data.GetComponentsForPreSelection()[0], m);
    // z (the source normal) turns into y; the plate's origin 7 above the
    // source plane ends 7 beyond the target plane.
    EXPECT_NEAR(m[11], 0, 1e-9);
    // The origin (0, 0, 7) lies 7 along the source normal. On the target that distance runs along
    // y from 50, which gives y = 50 + 7 = 57 and z = 0.
    EXPECT_NEAR(m[7], 57, 1e-9);
    EXPECT_TRUE(ASSY_is_rigid_placement(m));

    // The count is taken after the successful copy above, so it already includes that copy.
    std::size_t before = ASSY_ask_components(top).size();
    // The target is the tag of a part and not of a plane, which makes the operation fail with
    // 720252.
    Assy::CopyPasteNewData bad(context, from, OM_ask_object_tag(top), picked);
    EXPECT_EQ(ShipFx::CodeOf([&] { Assy::CopyPasteNew(bad); }), 720252);
    EXPECT_EQ(ASSY_ask_components(top).size(), before);
    // The first copy already took the ending "_1", so a second one would be called "_2". Finding
    // no such part shows that the failed run left none loaded under that name.
    EXPECT_EQ(PART_ask_part_of_name((Name(plate) + "_2").c_str()), nullptr);
}

}  // namespace
