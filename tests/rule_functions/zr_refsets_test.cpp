// Reference sets, names, display and attributes through the rule engine.
#include "plate_fixtures.h"
#include "vemo/datum.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "zr_functions_fixture.h"

namespace {

// Holds a plate body, the feature that made it and a datum plane. Body and feature have different
// tags, so a test can pass either one and see whether a function goes from the feature to its
// body.
class ZrRefsets : public ZrFx::Functions {
protected:
    void SetUp() override {
        Functions::SetUp();
        m_plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 500, 10); });
        m_record = OM_ask_object_tag(PlateFx::RecordOfBody(m_plate));
        double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
        m_datum = DPLANE_create(o, z);
    }
    tag_t Set(const char* name) const { return OCC_find_ref_set_by_name(m_part, name); }
    // A set that does not exist and a set without members both give an empty list; a test that
    // must tell them apart checks Set as well.
    std::vector<tag_t> Members(const char* name) const {
        tag_t s = Set(name);
        return s ? REFSET_ask_members(s) : std::vector<tag_t>{};
    }
    tag_t m_plate = NULL_TAG, m_record = NULL_TAG, m_datum = NULL_TAG;
};

TEST_F(ZrRefsets, SetsAreMadeFilledOnceAndFoundByName) {
    // A feature stands for its body; the same object twice is kept once.
    std::string list = "{" + Ptr(m_record) + ", " + Ptr(m_plate) + ", " + Ptr(m_datum) + "}";
    // Three entries make two members: the feature becomes the plate's body, the body itself is
    // then a repeat, and the datum plane is added after it.
    EXPECT_EQ(Call("SHIPZR_add_dlist_to_refset", {Str("HULL"), list}), "true");
    // Adding the plate in a second call must not repeat it either, so the set still has two
    // members below.
    EXPECT_EQ(Call("SHIPZR_add_dlist_to_refset", {Str("HULL"), "{" + Ptr(m_plate) + "}"}), "true");
    ASSERT_NE(Set("HULL"), NULL_TAG);
    EXPECT_EQ(Members("HULL"), (std::vector<tag_t>{m_plate, m_datum}));
    tag_t hull = Set("HULL");
    struct Case {
        const char* function;
        std::string arg;
        std::string expected;
    } cases[] = {
        {"SHIPZR_get_refset_hostpointer_from_name", Str("HULL"), "{" + Ptr(hull) + "}"},
        {"SHIPZR_get_refset_hostpointer_from_name", Str("DECK"), "{}"},
        {"SHIPZR_get_refset_name_from_hostpointer", Ptr(hull), "\"HULL\""},
        {"SHIPZR_get_refset_name_from_hostpointer", Str("HULL"), "\"\""},
        {"SHIPZR_get_refset_members", Ptr(hull), "{" + Ptr(m_plate) + ", " + Ptr(m_datum) + "}"},
        {"SHIPZR_get_refset_members", Str("HULL"), "{}"},
        {"SHIPZR_get_refset_members_from_name", Str("HULL"), "{" + Ptr(m_plate) + ", " + Ptr(m_datum) + "}"},
        {"SHIPZR_get_refset_members_from_name", Str("DECK"), "{}"},
    };
    // The functions that take a pointer and those that take a name do not stand in for each other:
    // the string "HULL" given where a pointer is wanted finds nothing, though the set exists.
    for (const Case& c : cases) EXPECT_EQ(Call(c.function, {c.arg}), c.expected) << c.function << " " << c.arg;
    // Bad arguments leave the model alone and answer false.
    EXPECT_EQ(Call("SHIPZR_add_dlist_to_refset", {"HULL", list}), "false");
    // The name is good here, but the second argument is a single pointer and not a list. The call
    // has to refuse before it makes the set, which the next line checks.
    EXPECT_EQ(Call("SHIPZR_add_dlist_to_refset", {Str("DECK"), Ptr(m_plate)}), "false");
    EXPECT_EQ(Set("DECK"), NULL_TAG);
}

TEST_F(ZrRefsets, RemovingTakesMembersOutOfSpcTooButLeavesOthersThere) {
    ASSERT_EQ(Call("SHIPZR_add_dlist_to_refset", {Str("HULL"), "{" + Ptr(m_plate) + "}"}), "true");
    ASSERT_EQ(Call("SHIPZR_add_dlist_to_refset", {Str("SPC"), "{" + Ptr(m_plate) + ", " + Ptr(m_datum) + "}"}), "true");
    // The plate is in HULL, so it leaves both HULL and SPC. The datum plane is listed too but was
    // never in HULL, so it stays in SPC, and the call still answers true.
    EXPECT_EQ(Call("SHIPZR_remove_dlist_from_refset", {Str("HULL"), "{" + Ptr(m_plate) + ", " + Ptr(m_datum) + "}"}),
              "true");
    EXPECT_TRUE(Members("HULL").empty());
    EXPECT_EQ(Members("SPC"), (std::vector<tag_t>{m_datum}));
    // With no set named DECK there is nothing to remove from, and SPC must keep the datum plane
    // even though the list names it.
    EXPECT_EQ(Call("SHIPZR_remove_dlist_from_refset", {Str("DECK"), "{" + Ptr(m_datum) + "}"}), "false");
    EXPECT_EQ(Members("SPC"), (std::vector<tag_t>{m_datum}));
}

TEST_F(ZrRefsets, HidingNamingLayersAndColours) {
    // The answer tells whether the object was hidden, not whether the call worked: with the flag
    // false the datum plane still moves to layer 12 and stays visible.
    EXPECT_EQ(Call("SHIPZR_hide_displayable_object", {Ptr(m_datum), "false", "12"}), "false");
    EXPECT_EQ(PART_ask_layer(m_datum), 12);
    EXPECT_FALSE(DISP_is_blanked(m_datum));
    EXPECT_EQ(Call("SHIPZR_hide_displayable_object", {Ptr(m_datum), "true", "12"}), "true");
    EXPECT_TRUE(DISP_is_blanked(m_datum));
    // When hiding, the layer argument is not used: the object goes to layer 257 and not to 12.
    EXPECT_EQ(PART_ask_layer(m_datum), 257);
    EXPECT_EQ(Call("SHIPZR_hide_displayable_object", {Str("datum"), "true", "12"}), "false");

    // The feature is passed, but name, layer and colour are read back from its body. The name is
    // stored in capitals, so keel_1 becomes KEEL_1.
    EXPECT_EQ(Call("SHIPZR_set_feature_body_name_layer_and_color", {Ptr(m_record), Str("keel_1"), "20", "186"}), "true");
    EXPECT_EQ(OBJ_ask_name(m_plate).str(), "KEEL_1");
    EXPECT_EQ(PART_ask_layer(m_plate), 20);
    EXPECT_EQ(DISPLAY_ask_color(m_plate), 186);
    // An empty name is a valid argument that clears the earlier name; it does not mean "leave the
    // name as it is".
    EXPECT_EQ(Call("SHIPZR_set_feature_body_name_layer_and_color", {Ptr(m_record), Str(""), "21", "5"}), "true");
    EXPECT_EQ(OBJ_ask_name(m_plate).str(), "");
    EXPECT_EQ(PART_ask_layer(m_plate), 21);
    // Not a feature, or a layer the host refuses: false.
    EXPECT_EQ(Call("SHIPZR_set_feature_body_name_layer_and_color", {Ptr(m_plate), Str("x"), "22", "5"}), "false");
    EXPECT_EQ(Call("SHIPZR_set_feature_body_name_layer_and_color", {Ptr(m_record), Str("x"), "999", "5"}), "false");
    // The number 7 is not taken as a name, although the layer and colour beside it are valid.
    EXPECT_EQ(Call("SHIPZR_set_feature_body_name_layer_and_color", {Ptr(m_record), "7", "22", "5"}), "false");

    EXPECT_EQ(Call("SHIPZR_get_object_type_subtype", {Ptr(m_record)}), "{70, 0}");
    EXPECT_EQ(Call("SHIPZR_get_object_type_subtype", {Ptr(m_datum)}), "{197, 0}");
    EXPECT_EQ(Call("SHIPZR_get_object_type_subtype", {Str("x")}), "{0, 0}");
    EXPECT_EQ(Call("SHIPZR_get_instance_string", {Ptr(m_datum)}), "\"" + Ptr(m_datum) + "\"");
    EXPECT_EQ(Call("SHIPZR_get_instance_string", {"1.5"}), "\"\"");
    EXPECT_EQ(Call("SHIPZR_is_ferrel_datum_suppressed", {Ptr(m_plate)}), "false");
    // The two answers differ on purpose: an existing object that is no such datum counts as not
    // suppressed, while an argument that is no object at all counts as suppressed.
    EXPECT_EQ(Call("SHIPZR_is_ferrel_datum_suppressed", {Str("x")}), "true");
    EXPECT_EQ(Call("SHIPZR_is_datum_link_broken", {Ptr(m_plate)}), "false");
    // Only the pointers of the list come back, in their old order; the number 3 between them is
    // dropped.
    EXPECT_EQ(Call("SHIPZR_remove_hp_part_dependancy", {"{" + Ptr(m_datum) + ", 3, " + Ptr(m_plate) + "}"}),
              "{" + Ptr(m_datum) + ", " + Ptr(m_plate) + "}");
}

// Hiding and gathering in a reference set are for displayable geometry: a
// body, a datum plane or a point is hidden and gathered; a part, an
// expression, a feature without a body (a datum feature) or a reference set
// is neither hidden nor gathered, and a refused list makes no set.
TEST_F(ZrRefsets, OnlyDisplayableObjectsAreHiddenOrGathered) {
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, at[3] = {1, 2, 3};
    Vemo::FEATURE_RECORD* datumFeature = nullptr;
    // The feature is made from a fixed datum plane and has no body, unlike m_record, which stands
    // for the plate.
    ASSERT_EQ(CM_create_datum_plane_feature(DPLANE_create_fixed(origin, identity), &datumFeature), 0);
    const struct Kind {
        const char* name;
        tag_t object;
        bool displayable;
    } kinds[] = {
        {"body", m_plate, true},
        {"datum plane", m_datum, true},
        {"point", POINT_create(at), true},
        {"part", OM_ask_object_tag(m_part), false},
        {"expression",
         OM_ask_object_tag(EXP_create_sys_exp_with_units_all_errors(
             OM_ask_object_tag(m_part), "5", Vemo::UNIT_ask_default_unit_obj_for_measure(Vemo::Exp::UNIT_LENGTH))),
         false},
        {"feature without a body", OM_ask_object_tag(datumFeature), false},
        {"reference set", PART_create_ref_set(m_part, "OTHER", origin, identity), false},
    };
    // Each kind is tried alone and then beside the datum plane, which is itself accepted. A
    // refusal of the pair therefore comes from the object under test.
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        ASSERT_NE(k.object, NULL_TAG);
        const std::string yes = k.displayable ? "true" : "false";
        EXPECT_EQ(Call("SHIPZR_hide_displayable_object", {Ptr(k.object), "true", "12"}), yes);
        EXPECT_EQ(DISP_is_blanked(k.object), k.displayable);
        // The tag in the name gives each kind a set of its own, so the checks on members and
        // existence cannot be met by a set an earlier round made.
        const std::string set = std::string("KIND_") + std::to_string(k.object);
        EXPECT_EQ(Call("SHIPZR_add_dlist_to_refset", {Str(set), "{" + Ptr(k.object) + "}"}), yes);
        EXPECT_EQ(Members(set.c_str()), k.displayable ? std::vector<tag_t>{k.object} : std::vector<tag_t>{});
        EXPECT_EQ(Set(set.c_str()) != NULL_TAG, k.displayable) << "a refused list makes no set";
        // With a displayable object beside it, nothing is added either.
        EXPECT_EQ(Call("SHIPZR_add_dlist_to_refset", {Str("MIXED"), "{" + Ptr(m_datum) + ", " + Ptr(k.object) + "}"}),
                  yes);
    }
    // The host's reference sets refuse parts, expressions and sets whoever asks.
    const tag_t mixed = Set("MIXED");
    // The displayable kinds made MIXED in the rounds above, so it already has members, and the
    // check for unchanged members below has something to compare.
    ASSERT_NE(mixed, NULL_TAG);
    for (const Kind& k : kinds) {
        // The datum feature is left out because this part covers only what the reference set
        // itself refuses; the rule function's refusal of it was checked above.
        if (k.displayable || k.object == OM_ask_object_tag(datumFeature)) continue;
        SCOPED_TRACE(k.name);
        const std::vector<tag_t> before = REFSET_ask_members(mixed);
        // A valid body goes first, so the test shows that one refused object stops the whole call
        // and not just its own entry.
        const tag_t both[2] = {m_plate, k.object};
        EXPECT_THROW(REFSET_add_members(mixed, 2, both), Vemo::Error::Exception);
        EXPECT_EQ(REFSET_ask_members(mixed), before) << "nothing is added";
    }
}

TEST_F(ZrRefsets, StringAttributesAndTheProfileSizeOnTheKernelBody) {
    tag_t top = PlateFx::FaceFacing(m_plate, 0, 0, 1);
    // The reference is an object apart from the face. Attributes read or deleted through it must
    // reach the face itself.
    tag_t ref = FACEREF_create(top);
    // Written through the feature here and read from the plate's body in the table below, which
    // shows where the attribute is kept.
    EXPECT_EQ(Call("SHIPZR_set_attr_string_value", {Ptr(m_record), Str("ROLE"), Str("bottom")}), "true");
    EXPECT_EQ(Call("SHIPZR_set_attr_string_value", {Ptr(top), Str("ROLE"), Str("top")}), "true");
    EXPECT_EQ(Call("SHIPZR_set_attr_string_value", {Ptr(top), "1", Str("top")}), "false");
    struct Case {
        std::string object, title, expected;
    } reads[] = {
        {Ptr(m_plate), Str("ROLE"), "\"bottom\""},  // written on the feature's body
        {Ptr(ref), Str("ROLE"), "\"top\""},         // a face reference reads its face
        {Ptr(top), Str("NONE"), "\"\""},
        {Ptr(top), "3", "\"\""},
        {Str("x"), Str("ROLE"), "(none)"},
    };
    // An existing object without the title, or with a title that is no string, gives an empty
    // string; only an argument that is no object gives (none).
    for (const Case& c : reads)
        EXPECT_EQ(Call("SHIPZR_get_attr_string_value", {c.object, c.title}), c.expected) << c.object << c.title;
    EXPECT_EQ(Call("SHIPZR_delete_string_attr", {Ptr(ref), Str("ROLE")}), "true");
    // The attribute was deleted through the face reference, so reading the face directly proves
    // that it is gone from there.
    EXPECT_EQ(Call("SHIPZR_get_attr_string_value", {Ptr(top), Str("ROLE")}), "\"\"");
    EXPECT_EQ(Call("SHIPZR_delete_string_attr", {Str("x"), Str("ROLE")}), "false");

    EXPECT_EQ(Call("SHIPZR_get_profile_size_qgAttr", {Ptr(m_record)}), "\"\"");
    // Setting the size must leave the number of kernel entities as it was, so the count is taken
    // just before the call and compared right after it.
    int before = KernelEntities();
    EXPECT_EQ(Call("SHIPZR_set_profile_size_qgAttr", {Ptr(m_record), Str("HP 200x10")}), "true");
    EXPECT_EQ(KernelEntities(), before);
    EXPECT_EQ(Call("SHIPZR_get_profile_size_qgAttr", {Ptr(m_record)}), "\"HP 200x10\"");
    // The size written through the feature is also found from the body's kernel object, so both
    // ways lead to the same attribute.
    EXPECT_EQ(Call("SHIPZR_get_profile_size_qgAttr", {Ptr(BREF_ask_bref_of_eidbody(m_plate))}), "\"HP 200x10\"");
    // A datum plane has no body to carry the size, so the call answers false.
    EXPECT_EQ(Call("SHIPZR_set_profile_size_qgAttr", {Ptr(m_datum), Str("HP")}), "false");
    EXPECT_EQ(Call("SHIPZR_set_profile_size_qgAttr", {Ptr(m_record), "3"}), "false");
}

}  // namespace
