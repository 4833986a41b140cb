// Object types and names, components and occurrences, and display state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "error_code.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// Every test builds its parts in memory under names that no other test here uses, and the fixture
// closes them all afterwards. The pointers and tags a test holds are good only until that closing.
class PartObjects : public ::testing::Test {
protected:
    void TearDown() override { PART_close_all(); }
    PART_part* part(const char* name) {
        return PART_create_part((::testing::TempDir() + "objects_" + name + ".prt").c_str(), PART_UNITS_METRIC);
    }
};

// An object's type follows from its class, and a part lists its objects by that type in the order
// they were made. Asking about NULL_TAG gives OBJ_TYPE_NONE, and a type the part has no objects of
// gives an empty list; neither is an error.
TEST_F(PartObjects, TypesComeFromTheClassChainAndPartsListTheirObjectsByType) {
    PART_part* p = part("types");
    tag_t partTag = OM_ask_object_tag(p);
    double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t a = PART_create_ref_set(p, "A", origin, matrix);
    tag_t b = PART_create_ref_set(p, "B", origin, matrix);
    EXPECT_EQ(OBJ_ask_type(partTag), OBJ_TYPE_PART);
    EXPECT_EQ(OBJ_ask_type(a), OBJ_TYPE_REFERENCE_SET);
    EXPECT_EQ(OBJ_ask_type(NULL_TAG), OBJ_TYPE_NONE);
    EXPECT_EQ(OBJ_ask_objects_of_type(p, OBJ_TYPE_REFERENCE_SET), (std::vector<tag_t>{a, b}));
    EXPECT_TRUE(OBJ_ask_objects_of_type(p, OBJ_TYPE_LINE).empty());
}

TEST_F(PartObjects, NamesAreStoredPerObjectAndUndone) {
    PART_part* p = part("names");
    double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t a = PART_create_ref_set(p, "A", origin, matrix);
    tag_t b = PART_create_ref_set(p, "B", origin, matrix);
    // The name of an object is separate from the name of the reference set: the set is called A,
    // but its object name is empty until one is set.
    EXPECT_EQ(OBJ_ask_name(a).str(), "");
    OBJ_set_name(a, "Heel");
    OBJ_set_name(b, "Toe");
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "rename");
    OBJ_set_name(a, "Keel");
    // A null name takes the name away, after which it reads as empty. The undo below must
    // therefore bring back a name that was removed as well as one that was replaced.
    OBJ_set_name(b, nullptr);
    EXPECT_EQ(OBJ_ask_name(a).str(), "Keel");
    EXPECT_EQ(OBJ_ask_name(b).str(), "");
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXPECT_EQ(OBJ_ask_name(a).str(), "Heel");
    EXPECT_EQ(OBJ_ask_name(b).str(), "Toe");
    EXPECT_EQ(CodeOf([] { OBJ_set_name(NULL_TAG, "x"); }), PART_ERR_NOT_IN_PART);
}

// Names are looked up through an index; whatever changes the records (a
// rename, a deletion, an undo of either, a load), a lookup answers what the
// records say.
TEST_F(PartObjects, NamesAreFoundByObjectAndByNameWhateverChangedThem) {
    PART_part* p = part("name_lookup");
    // Kept as a copy now, because p is of no use once all parts are closed and the file has to be
    // found again.
    std::string file = PART_ask_filename_of_part(p);
    double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t a = PART_create_ref_set(p, "A", origin, matrix);
    tag_t b = PART_create_ref_set(p, "B", origin, matrix);
    tag_t c = PART_create_ref_set(p, "C", origin, matrix);
    // Captures p by reference. After the part is reopened and p assigned anew, the same lambda
    // asks the new part.
    auto named = [&](const char* name) { return OBJ_ask_objects_of_name(p, name); };
    using Tags = std::vector<tag_t>;
    OBJ_set_name(a, "FR1");
    OBJ_set_name(b, "FR2");
    OBJ_set_name(c, "FR2");
    EXPECT_EQ(named("FR1"), Tags{a});
    // A name need not be unique: both objects are found, in the order they were made.
    EXPECT_EQ(named("FR2"), (Tags{b, c}));

    // One mark covers three kinds of change: a rename, a name taken away and a deletion. The two
    // last empty FR2 in different ways, one through the name and one through the object.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "rename");
    OBJ_set_name(a, "FR9");
    OBJ_set_name(b, nullptr);
    OCC_delete_ref_set(c);
    EXPECT_EQ(named("FR1"), Tags{});
    EXPECT_EQ(named("FR9"), Tags{a});
    EXPECT_EQ(named("FR2"), Tags{});
    EXPECT_EQ(OBJ_ask_name(b).str(), "");
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXPECT_EQ(named("FR1"), Tags{a});
    EXPECT_EQ(named("FR9"), Tags{});
    // The object c was deleted and brought back, yet it stands after b as before. Undo must
    // restore the order of the answer and not only its content.
    EXPECT_EQ(named("FR2"), (Tags{b, c}));
    EXPECT_EQ(OBJ_ask_name(c).str(), "FR2");

    // Without a mark a rename is for good: the old name finds nothing again.
    OBJ_set_name(c, "FR3");
    EXPECT_EQ(named("FR2"), Tags{b});
    EXPECT_EQ(named("FR3"), Tags{c});
    OBJ_set_name(c, "FR2");
    // Moving c to FR3 and back gives b, c again, so the order follows the objects and not the time
    // at which they were named.
    EXPECT_EQ(named("FR2"), (Tags{b, c}));
    EXPECT_EQ(named("FR3"), Tags{});

    // A loaded part's names are found under the new tags.
    PART_save(p);
    PART_close_all();
    p = PART_open(file.c_str());
    // The tags from before the closing no longer serve. The objects are found again by the names
    // of their reference sets, which are independent of the object names under test.
    std::vector<tag_t> sets = PART_ask_ref_sets(p);
    auto setNamed = [&](const char* refsetName) {
        for (tag_t t : sets)
            if (REFSET_ask_name(t).str() == refsetName) return t;
        return NULL_TAG;
    };
    a = setNamed("A"), b = setNamed("B"), c = setNamed("C");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(named("FR1"), Tags{a});
    EXPECT_EQ(named("FR2"), (Tags{b, c}));
    EXPECT_EQ(OBJ_ask_name(c).str(), "FR2");
    // A change after loading must reach the lookup too: b leaves FR2 and joins a under FR1, where
    // it is listed second.
    OBJ_set_name(b, "FR1");
    EXPECT_EQ(named("FR1"), (Tags{a, b}));
    EXPECT_EQ(named("FR2"), Tags{c});
    std::remove(file.c_str());
}

// Places one part twice in an assembly and follows the occurrences in both directions: from the
// root down to an object seen through each component, and from that occurrence back to the object,
// the component and the part. Closing the child's part ends them.
TEST_F(PartObjects, OccurrencesFollowComponentsOfLoadedParts) {
    PART_part* child = part("child");
    PART_part* assembly = part("assembly");
    double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t object = PART_create_ref_set(child, "MODEL", origin, matrix);
    OBJ_set_name(object, "Model");
    EXPECT_EQ(ASSY_ask_root_part_occ(assembly), NULL_TAG);  // no components yet
    std::string childName = PART_ask_name(child).str();
    tag_t first = ASSY_create_component(assembly, childName.c_str(), "MODEL");
    tag_t second = ASSY_create_component(assembly, childName.c_str(), nullptr);
    ASSY_create_component(assembly, "not_loaded", nullptr);
    EXPECT_EQ(ASSY_ask_component_names(assembly).size(), 3u);
    // A component made with a null reference set name shows the entire part, and says so by a name
    // of its own instead of an empty one.
    EXPECT_EQ(ASSY_ask_component_ref_set_name(second).str(), ASSY_ENTIRE_PART_NAME);

    tag_t root = ASSY_ask_root_part_occ(assembly);
    ASSERT_TRUE(OCC_is_part_occurrence(root));
    // Asking twice gives the same tag. Part occurrences are kept and not made anew for each
    // question, so their tags can be compared and held.
    EXPECT_EQ(ASSY_ask_root_part_occ(assembly), root);
    EXPECT_EQ(OCC_ask_prototype(root), OM_ask_object_tag(assembly));
    std::vector<tag_t> children = ASSY_ask_part_occ_children(root);
    ASSERT_EQ(children.size(), 2u);  // the component of the unloaded part has none
    EXPECT_EQ(ASSY_ask_part_occ_children(root), children);
    EXPECT_EQ(OCC_ask_component(children[0]), first);
    EXPECT_EQ(OCC_ask_part_occ(children[0]), root);
    EXPECT_EQ(OCC_ask_part_of_part_occ(children[1]), child);
    EXPECT_EQ(OCC_ask_ref_set_name(children[0]).str(), "MODEL");
    EXPECT_EQ(OCC_ask_ref_set_name(root).str(), ASSY_ENTIRE_PART_NAME);

    // One object seen through two components is two occurrences, while asking twice through the
    // same component gives the same one. The occurrence is thus fixed by the pair of component and
    // object.
    tag_t inFirst = OCC_find_occurrence(children[0], object);
    tag_t inSecond = OCC_find_occurrence(children[1], object);
    EXPECT_NE(inFirst, inSecond);
    EXPECT_EQ(OCC_find_occurrence(children[0], object), inFirst);
    EXPECT_TRUE(OCC_is_occurrence(inFirst));
    EXPECT_FALSE(OCC_is_part_occurrence(inFirst));
    EXPECT_EQ(OCC_ask_prototype(inFirst), object);
    EXPECT_EQ(OCC_ask_part_occ(inFirst), children[0]);
    // The type and the name of an occurrence are those of its prototype: "Model" was set on the
    // object in the child, never on the occurrence.
    EXPECT_EQ(OBJ_ask_type(inFirst), OBJ_TYPE_REFERENCE_SET);
    EXPECT_EQ(OBJ_ask_name(inFirst).str(), "Model");
    EXPECT_EQ(OCC_ask_objects_of_type(children[1], OBJ_TYPE_REFERENCE_SET), std::vector<tag_t>{inSecond});
    EXPECT_EQ(OCC_find_occurrence(children[0], OM_ask_object_tag(assembly)), NULL_TAG);  // not of that part

    // Closing the child takes its occurrences away while the assembly stays open. The old tag is
    // merely no occurrence any more, and the root can still be asked; it has no children left, as
    // no component's part is loaded.
    PART_close(child);
    EXPECT_FALSE(OCC_is_occurrence(inFirst));
    EXPECT_TRUE(ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly)).empty());
}

// The assemblies are the loaded parts with components, in loading order,
// while components come and go and an assembly is closed.
TEST_F(PartObjects, LoadedAssembliesAreTheLoadedPartsWithComponents) {
    PART_part* leaf = part("assemblies_leaf");
    PART_part* middle = part("assemblies_middle");
    PART_part* top = part("assemblies_top");
    using Parts = std::vector<PART_part*>;
    EXPECT_EQ(ASSY_ask_loaded_assemblies(), Parts{});
    // The leaf is loaded first but never listed, since it has no components. From here on the
    // middle and the top count, in the order the parts were loaded.
    tag_t toLeaf = ASSY_create_component(middle, PART_ask_name(leaf).utf8_str(), nullptr);
    ASSY_create_component(top, PART_ask_name(middle).utf8_str(), nullptr);
    EXPECT_EQ(ASSY_ask_loaded_assemblies(), (Parts{middle, top}));

    ASSY_delete_component(toLeaf);
    EXPECT_EQ(ASSY_ask_loaded_assemblies(), Parts{top}) << "its last component deleted";
    PART_close(top);
    EXPECT_EQ(ASSY_ask_loaded_assemblies(), Parts{}) << "closed";
}

// A quarter turn about Z and a shift: the child's x axis becomes the parent's y.
const double kTurnAndShift[16] = {0, -1, 0, 10, 1, 0, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1};

// Turns and shifts the middle part in the top and shifts the leaf in the middle, then checks the
// leaf's place in the top, its inverse, the undo, and the placement read back from the file.
TEST_F(PartObjects, PlacementsComposeFromTheRootDownAndAreStoredAndUndone) {
    PART_part* leaf = part("placed_leaf");
    PART_part* middle = part("placed_middle");
    PART_part* top = part("placed_top");
    // The 16 numbers are the rows of a 4 by 4 matrix, so the shift stands at indices 3, 7 and 11.
    // This one moves by 5 along x and does not turn.
    const double shift[16] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t toMiddle = ASSY_create_component(top, PART_ask_name(middle).utf8_str(), nullptr, kTurnAndShift);
    tag_t toLeaf = ASSY_create_component(middle, PART_ask_name(leaf).utf8_str(), nullptr);
    double m[16];
    ASSY_ask_component_placement(toLeaf, m);
    EXPECT_EQ(std::vector<double>(m, m + 16),
              (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));  // a new one sits at the identity

    ASSY_ask_component_placement(toMiddle, m);
    EXPECT_EQ(std::vector<double>(m, m + 16), std::vector<double>(kTurnAndShift, kTurnAndShift + 16));

    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "place");
    ASSY_set_component_placement(toLeaf, shift);
    tag_t middleOcc = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(top)).at(0);
    tag_t leafOcc = ASSY_ask_part_occ_children(middleOcc).at(0);
    // The leaf's origin: shifted 5 along the middle's x, which the turn makes the top's y.
    OCC_ask_placement(leafOcc, m);
    // Worked through: the leaf's origin is (5, 0, 0) in the middle. The turn makes it (0, 5, 0),
    // and the shift (10, 20, 30) gives (10, 25, 30). Composing in the other order would give (15,
    // 20, 30).
    EXPECT_DOUBLE_EQ(m[3], 10);
    EXPECT_DOUBLE_EQ(m[7], 25);
    EXPECT_DOUBLE_EQ(m[11], 30);
    double inverse[16], product[16];
    ASSY_invert_placement(m, inverse);
    ASSY_multiply_placements(m, inverse, product);
    // Indices 0, 5, 10 and 15 are the diagonal, so this expects the identity. The tolerance allows
    // for rounding in the inversion and the product.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product[i], i % 5 == 0 ? 1.0 : 0.0, 1e-12) << i;
    OCC_ask_placement(ASSY_ask_root_part_occ(top), m);
    EXPECT_DOUBLE_EQ(m[3], 0);

    UNDO_ZAN_undo_to_mark(mark, nullptr);
    ASSY_ask_component_placement(toLeaf, m);
    EXPECT_DOUBLE_EQ(m[3], 0);

    std::string file = PART_ask_filename_of_part(top);
    // Only the top is saved: the placement belongs to the component, and the component to the
    // assembly that holds it.
    PART_save(top);
    PART_close_all();
    PART_part* again = PART_open(file.c_str());
    ASSY_ask_component_placement(ASSY_ask_components(again).at(0), m);
    // Compared without a tolerance: the numbers must come back from the file exactly as they were
    // set.
    EXPECT_EQ(std::vector<double>(m, m + 16), std::vector<double>(kTurnAndShift, kTurnAndShift + 16));
}

TEST_F(PartObjects, DistortedPlacementsAreRefused) {
    PART_part* child = part("distorted_child");
    PART_part* assembly = part("distorted_assembly");
    std::string childName = PART_ask_name(child).str();
    const char* name = childName.c_str();
    struct Case {
        const char* what;
        // Each matrix breaks one rule. The first has axes of length 2. The mirrored one has unit
        // axes at right angles but the wrong hand, so checking lengths and angles alone would pass
        // it. The sheared one has a y axis of (0.5, 1, 0), not square to x. The projective one has
        // a bottom row other than 0 0 0 1, and the last has a shift that is no number.
        double m[16];
    } cases[] = {
        {"scaled", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}},
        {"mirrored", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"sheared", {1, 0.5, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"projective", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1}},
        {"not finite", {1, 0, 0, NAN, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    tag_t component = ASSY_create_component(assembly, name, nullptr, kTurnAndShift);
    // The test function and both ways of setting a placement must agree on every case.
    for (const Case& c : cases) {
        EXPECT_FALSE(ASSY_is_rigid_placement(c.m)) << c.what;
        EXPECT_EQ(CodeOf([&] { ASSY_create_component(assembly, name, nullptr, c.m); }), ERROR_INVALID_ARGUMENT)
            << c.what;
        EXPECT_EQ(CodeOf([&] { ASSY_set_component_placement(component, c.m); }), ERROR_INVALID_ARGUMENT)
            << c.what;
    }
    EXPECT_EQ(ASSY_ask_components(assembly).size(), 1u);  // nothing half made
    double m[16];
    ASSY_ask_component_placement(component, m);
    // Still the x shift of kTurnAndShift: a refused placement leaves the one the component had.
    EXPECT_EQ(m[3], 10);
}

TEST_F(PartObjects, BlankingAndTranslucencyAreStoredAndUndoneOccurrencesKeepTheirOwn) {
    PART_part* child = part("display_child");
    PART_part* assembly = part("display_assembly");
    double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t object = PART_create_ref_set(child, "MODEL", origin, matrix);
    ASSY_create_component(assembly, PART_ask_name(child).utf8_str(), nullptr);
    tag_t occ = OCC_find_occurrence(ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly)).at(0), object);

    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "display");
    DISP_blank(object);
    DISP_set_translucency(object, 40);
    EXPECT_TRUE(DISP_is_blanked(object));
    EXPECT_EQ(DISP_ask_translucency(object), 40);
    // Blanking the object in its own part does not blank its occurrence in the assembly; each has
    // a state of its own.
    EXPECT_FALSE(DISP_is_blanked(occ));
    DISP_blank(occ);
    EXPECT_TRUE(DISP_is_blanked(occ));
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXPECT_FALSE(DISP_is_blanked(object));
    EXPECT_EQ(DISP_ask_translucency(object), 0);
    // The occurrence was blanked after the mark as well, yet it stays blanked. Undo takes back the
    // state of the object, which is stored with its part, but not that of the occurrence.
    EXPECT_TRUE(DISP_is_blanked(occ));
    DISP_unblank(occ);
    EXPECT_FALSE(DISP_is_blanked(occ));
    EXPECT_EQ(CodeOf([&] { DISP_set_translucency(object, 101); }), ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(CodeOf([] { DISP_blank(NULL_TAG); }), PART_ERR_NOT_IN_PART);

    // Compared with the count just before, because earlier calls may already have regenerated the
    // object.
    int before = DISP_ask_regeneration_count(object);
    DISP_regenerate(object);
    EXPECT_EQ(DISP_ask_regeneration_count(object), before + 1);
}

TEST_F(PartObjects, TheWorkViewKeepsItsRenderingStyle) {
    // The work view is not something this fixture makes, so its style is remembered and set back
    // at the end; other tests then find it as it was.
    int style = VIEW_ask_work_view_rendering_style();
    int regenerations = VIEW_ask_work_view_regeneration_count();
    VIEW_set_work_view_rendering_style(VIEW_RENDERING_WIREFRAME);
    VIEW_regenerate_work_view();
    EXPECT_EQ(VIEW_ask_work_view_rendering_style(), VIEW_RENDERING_WIREFRAME);
    EXPECT_EQ(VIEW_ask_work_view_regeneration_count(), regenerations + 1);
    // The number of styles is itself no style, so this is the first value past the valid range.
    EXPECT_EQ(CodeOf([] { VIEW_set_work_view_rendering_style(VIEW_RENDERING_STYLE_COUNT); }), ERROR_INVALID_ARGUMENT);
    VIEW_set_work_view_rendering_style(style);
}

}  // namespace
