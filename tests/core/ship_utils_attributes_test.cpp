// String attributes on host objects and kernel entities, case-blind
// comparison, upper-casing of UTF-8 names, and class checks on tags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship_fixture.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/sm.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// Takes over a text returned by the functions under test and frees it. A null result becomes
// "(null)", which lets one string comparison tell a missing value from an empty one.
std::string take(char* text) {
    std::string s = text ? text : "(null)";
    SM_free(text);
    return s;
}

// Gives each test a new part with one 100 x 50 x 10 box, so attributes written by one test cannot
// reach the next.
class ShipAttributes : public ::testing::Test {
protected:
    void SetUp() override {
        m_part = ShipFx::NewPart("attributes");
        m_record = ShipFx::MakeBox(m_part, 100, 50, 10);
        m_body = ShipFx::BodyOf(m_record);
        // The point is the middle of the upper side, so the face found is the one at z 10.
        m_top = ShipFx::FaceNear(m_body, 50, 25, 10);
    }
    void TearDown() override { PART_close_all(); }
    PART_part* m_part = nullptr;
    FEATURE_RECORD* m_record = nullptr;
    tag_t m_body = NULL_TAG;
    tag_t m_top = NULL_TAG;
};

// Ignoring case does not loosen the length: a trailing space or a missing ending still makes the
// values differ. The accented rows need whole characters folded, since é takes two bytes in UTF-8.
// An empty stored value matches an empty question, which sets it apart from an attribute that does
// not exist.
TEST_F(ShipAttributes, HostValuesCompareByLengthAndByCaseOnlyWhenNotExact) {
    struct Case {
        const char* stored;  // null: no attribute
        const char* asked;
        bool exact;
        bool expected;
    } cases[] = {
        {"MOLDINGLINE", "MOLDINGLINE", true, true},
        {"moldingline", "MOLDINGLINE", false, true},
        {"moldingline", "MOLDINGLINE", true, false},
        {"MOLDINGLINE", "MOLDINGLINE ", false, false},
        {"MOLDINGLINE", "MOLDING", false, false},
        {"Café", "CAFÉ", false, true},
        {"Café", "CAFÉ", true, false},
        {nullptr, "MOLDINGLINE", false, false},
        {"", "", true, true},
    };
    for (const Case& c : cases) {
        // All rows use the same face, so the value of the row before has to go, above all for the
        // row that expects no attribute.
        Attr::DeleteUserAttribute(m_top, "MK_TYPE", Attr::TYPE_STRING);
        if (c.stored) SHIP_UTILS_SetAttributeValue(m_top, "MK_TYPE", c.stored);
        EXPECT_EQ(SHIP_UTILS_HasAttributeValue(m_top, "MK_TYPE", c.asked, c.exact), c.expected)
            << (c.stored ? c.stored : "(none)") << " asked " << c.asked << (c.exact ? " exactly" : " ignoring case");
        // This function has no exactness flag and ignores case, so only the rows that do the same
        // can be compared with it.
        if (!c.exact) {
            EXPECT_EQ(SHIP_UTILS_zantag_has_attribute_value(m_top, "MK_TYPE", c.asked), c.expected);
        }
    }
}

// The output starts with a stale text to show that a failed read empties it instead of leaving the
// old value to be mistaken for a result.
TEST_F(ShipAttributes, GetClearsTheOutputForAMissingAttributeAndSetReplaces) {
    UString value("stale");
    EXPECT_FALSE(SHIP_UTILS_GetAttributeValue(m_body, "MK_SIDE", &value));
    EXPECT_TRUE(value.empty());
    SHIP_UTILS_SetAttributeValue(m_body, "MK_SIDE", "A");
    SHIP_UTILS_SetAttributeValue(m_body, "MK_SIDE", "B");
    EXPECT_TRUE(SHIP_UTILS_GetAttributeValue(m_body, "MK_SIDE", &value));
    EXPECT_EQ(value.str(), "B");
    // A null output is allowed and turns the call into a plain test for existence.
    EXPECT_TRUE(SHIP_UTILS_GetAttributeValue(m_body, "MK_SIDE", nullptr));
    // Two writes under one title leave one attribute, so the second replaced the first.
    EXPECT_EQ(Attr::GetUserAttributes(m_body).size(), 1u);
    EXPECT_FALSE(SHIP_UTILS_GetAttributeValue(NULL_TAG, "MK_SIDE", &value));
}

// The stored spelling shows whether a write took place. "MOLDINGLINE" over "moldingline" is
// skipped because only the case differs, while "BASELINE" is a real change and is written.
TEST_F(ShipAttributes, NoUpdateWriteLeavesAValueThatDiffersOnlyInCase) {
    SHIP_UTILS_SetAttributeValue(m_top, "MK_TYPE", "moldingline");
    SHIP_UTILS_Set_Attr_Value_No_Update(m_top, "MK_TYPE", "MOLDINGLINE");
    UString value;
    SHIP_UTILS_GetAttributeValue(m_top, "MK_TYPE", &value);
    EXPECT_EQ(value.str(), "moldingline");
    SHIP_UTILS_Set_Attr_Value_No_Update(m_top, "MK_TYPE", "BASELINE");
    SHIP_UTILS_GetAttributeValue(m_top, "MK_TYPE", &value);
    EXPECT_EQ(value.str(), "BASELINE");
}

// A definition is made by the first write that needs it, and its numbered fields are parts of a
// single attribute on the entity. Writing field 1 must therefore keep field 0 and must not attach
// a second attribute.
TEST_F(ShipAttributes, KernelFieldsShareOneAttributeAndOneDefinition) {
    tag_t kernelTop = TOPOL_ask_kernel_entity(m_top);
    tag_t def = 0;
    QG_ATTDEF_find("RAREVIRE/VUZ_SIZE", &def);
    ASSERT_EQ(def, 0u) << "the test needs a definition nobody made yet";
    // Reading under a name that has no definition gives null, not an error.
    EXPECT_EQ(take(SHIP_UTILS_get_qg_attr_value(kernelTop, "RAREVIRE/VUZ_SIZE", 0)), "(null)");

    SHIP_UTILS_set_qg_type_attr(kernelTop, "RAREVIRE/VUZ_SIZE", 0, "A4");
    QG_ATTDEF_find("RAREVIRE/VUZ_SIZE", &def);
    ASSERT_NE(def, 0u);
    SHIP_UTILS_set_qg_type_attr(kernelTop, "RAREVIRE/VUZ_SIZE", 1, "portrait");
    int n = 0;
    tag_t* attribs = nullptr;
    // Only the count matters here, so the returned array is freed at once. A count of 2 would mean
    // that each field had made its own attribute.
    QG_ENTITY_ask_attribs(kernelTop, def, &n, &attribs);
    SM_free(attribs);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(take(SHIP_UTILS_get_qg_attr_value(kernelTop, "RAREVIRE/VUZ_SIZE", 0)), "A4");
    EXPECT_EQ(take(SHIP_UTILS_get_qg_attr_value(kernelTop, "RAREVIRE/VUZ_SIZE", 1)), "portrait");

    // Another face of the same class reuses the definition.
    tag_t kernelBottom = TOPOL_ask_kernel_entity(ShipFx::FaceNear(m_body, 50, 25, 0));
    SHIP_UTILS_set_qg_type_attr(kernelBottom, "RAREVIRE/VUZ_SIZE", 0, "A3");
    // Reset to 0 so that a failed lookup cannot pass for the old definition.
    tag_t again = 0;
    QG_ATTDEF_find("RAREVIRE/VUZ_SIZE", &again);
    EXPECT_EQ(again, def);
    EXPECT_EQ(take(SHIP_UTILS_get_qg_attr_value(kernelBottom, "RAREVIRE/VUZ_SIZE", 0)), "A3");
    EXPECT_EQ(take(SHIP_UTILS_get_qg_attr_value(kernelTop, "RAREVIRE/NO_SUCH", 0)), "(null)");
}

// A definition made for an edge's mark still takes the marks of faces, and
// the reverse: which entity a session marks first must not decide it.
TEST_F(ShipAttributes, KernelMarksGoOnFacesAndEdgesWhicheverCameFirst) {
    tag_t face = TOPOL_ask_kernel_entity(m_top);
    std::vector<tag_t> edges = Vemo::Ship::Kernel::FaceEdges(face);
    ASSERT_FALSE(edges.empty());
    struct Case {
        const char* definition;
        tag_t first, second;
    };
    // Each order needs a definition name of its own. The first mark creates the definition, so
    // with a shared name the second row would find it ready made and no longer test which entity
    // came first.
    for (const Case& c : {Case{"RAREVIRE/EDGE_FIRST", edges[0], face}, Case{"RAREVIRE/FACE_FIRST", face, edges[0]}}) {
        SCOPED_TRACE(c.definition);
        SHIP_UTILS_set_qg_type_attr(c.first, c.definition, 0, "BASELINE");
        SHIP_UTILS_set_qg_type_attr(c.second, c.definition, 0, "TOPLINE");
        EXPECT_EQ(take(SHIP_UTILS_get_qg_attr_value(c.first, c.definition, 0)), "BASELINE");
        EXPECT_EQ(take(SHIP_UTILS_get_qg_attr_value(c.second, c.definition, 0)), "TOPLINE");
    }
}

// Deleting a copied body gives a tag that once named a real entity, while the box's own body stays
// whole for its feature. Writing to the dead tag must do nothing and raise nothing, and reading it
// gives null just as NULL_TAG does.
TEST_F(ShipAttributes, DeadKernelEntitiesAreLeftAloneAndGiveNoValue) {
    tag_t dead = ShipFx::KernelBodyOf(ShipFx::MakeBox(m_part, 1, 1, 1));
    tag_t copy = 0;
    QG_ENTITY_copy(dead, &copy);
    QG_ENTITY_delete(1, &copy);
    SHIP_UTILS_set_qg_type_attr(copy, "RAREVIRE/MK_TYPE", 0, "MOLDINGLINE");
    EXPECT_EQ(take(SHIP_UTILS_get_qg_attr_value(copy, "RAREVIRE/MK_TYPE", 0)), "(null)");
    EXPECT_EQ(take(SHIP_UTILS_get_qg_attr_value(NULL_TAG, "RAREVIRE/MK_TYPE", 0)), "(null)");
}

// The attribute is written to the host face but asked for through the kernel face, so the call has
// to find the host object first. The comparison ignores case, as "Cutting_Side" against
// "CUTTING_SIDE" shows.
TEST_F(ShipAttributes, KernelEntitiesAnswerThroughTheirHostObjects) {
    SHIP_UTILS_SetAttributeValue(m_top, "MK_SIDE", "Cutting_Side");
    tag_t kernelTop = TOPOL_ask_kernel_entity(m_top);
    EXPECT_TRUE(SHIP_UTILS_qgtag_has_attribute_value(kernelTop, "MK_SIDE", "CUTTING_SIDE"));
    EXPECT_FALSE(SHIP_UTILS_qgtag_has_attribute_value(kernelTop, "MK_SIDE", "Opposite"));
    // A kernel body no body object holds has no host object.
    tag_t loose = 0;
    // The copy is made after the attribute was set, so its faces match the original's in shape but
    // have no host object to carry the value. The answer must then be false.
    QG_ENTITY_copy(ShipFx::KernelBodyOf(m_record), &loose);
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(loose, &n, &faces);
    EXPECT_FALSE(SHIP_UTILS_qgtag_has_attribute_value(faces[0], "MK_SIDE", "Cutting_Side"));
    SM_free(faces);
    // No feature owns the loose copy, so the test has to delete it itself.
    QG_ENTITY_delete(1, &loose);
}

// Conversion goes by whole characters, and what has no single capital, or is not valid UTF-8,
// passes through unchanged. The capital of ÿ lies outside the Latin-1 range, so a fixed offset
// between small and capital letters would not find it. The literals with \xff are split in two
// because a following b would be read as part of the hex number.
TEST(ShipUpperCase, RaisesLettersAndKeepsMultibyteCharactersWhole) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"ship_structure", "SHIP_STRUCTURE"},
        {"café", "CAFÉ"},
        {"straße", "STRAßE"},  // no one-to-one capital: kept
        {"ÿ", "Ÿ"},
        {"łódź", "ŁÓDŹ"},
        {"σκάφος", "ΣΚΆΦΟΣ"},
        {"корабль", "КОРАБЛЬ"},
        {"片材", "片材"},
        {"a\xff" "b", "A\xff" "B"},  // a byte that is not UTF-8 stays as it is
        {"\xc3", "\xc3"},          // a cut sequence too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UpperCaseUtf8(c.in), c.out) << c.in;
        // This form returns newly allocated text that the caller must free; null in gives null
        // out, as checked after the loop.
        char* upper = SHIP_UTILS_convert_to_upper(c.in.c_str());
        EXPECT_EQ(std::string(upper), c.out) << c.in;
        SM_free(upper);
    }
    EXPECT_EQ(SHIP_UTILS_convert_to_upper(nullptr), nullptr);
}

// The limit counts bytes, not characters, and a character that does not fit is dropped whole. With
// 254 letters before it, é would need bytes 255 and 256, so the result ends after 254 bytes
// instead of keeping half a letter.
TEST(ShipUpperCase, LongTextsStopAt255BytesOnACharacterBoundary) {
    std::string ascii(300, 'a');
    char* upper = SHIP_UTILS_convert_to_upper(ascii.c_str());
    EXPECT_EQ(std::string(upper), std::string(255, 'A'));
    SM_free(upper);
    std::string cut = std::string(254, 'a') + "é";  // the two-byte letter would end at byte 256
    upper = SHIP_UTILS_convert_to_upper(cut.c_str());
    EXPECT_EQ(std::string(upper), std::string(254, 'A'));
    SM_free(upper);
}

// The two checks differ in strictness. SHIP_UTILS_isTagSubClass answers true or false, accepts
// base classes and gives false for NULL_TAG. SHIP_UTILS_ask_object_of_class returns null for
// NULL_TAG only, and raises one code for a live object of another class and a different one for a
// deleted tag.
TEST_F(ShipAttributes, ClassChecksAnswerForPrototypesAndRaiseForDeadOrForeignTags) {
    EXPECT_TRUE(SHIP_UTILS_isTagSubClass(m_body, Solid::BodyClassId));
    EXPECT_TRUE(SHIP_UTILS_isTagSubClass(m_body, OM::TaggedObjectClassId));
    EXPECT_FALSE(SHIP_UTILS_isTagSubClass(m_top, Solid::BodyClassId));
    EXPECT_FALSE(SHIP_UTILS_isTagSubClass(NULL_TAG, Solid::BodyClassId));

    // A second part is needed because occurrences exist only within an assembly. The body's
    // occurrence must answer with the class of the body it stands for.
    PART_part* assembly = ShipFx::NewPart("attributes_assembly");
    ASSY_create_component(assembly, PART_ask_name(m_part).utf8_str(), nullptr);
    tag_t component = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(assembly)).at(0);
    tag_t bodyOcc = OCC_find_occurrence(component, m_body);
    ASSERT_NE(bodyOcc, 0u);
    EXPECT_TRUE(SHIP_UTILS_isTagSubClass(bodyOcc, Solid::BodyClassId));

    EXPECT_EQ(SHIP_UTILS_ask_object_of_class(NULL_TAG, Solid::BodyClassId, "Vemo::Solid::Body"), nullptr);
    EXPECT_EQ(SHIP_UTILS_ask_object_of_class<Solid::Body>(m_body, Solid::BodyClassId, "Vemo::Solid::Body"),
              TAG_ask_pointer_of_tag(m_body));
    EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_UTILS_ask_object_of_class(m_top, Solid::BodyClassId, "Vemo::Solid::Body"); }),
              OM_ERR_BAD_OBJECT);
    // The body is deleted through its feature, which leaves a tag that was valid a moment ago.
    tag_t gone = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 1, 1, 1));
    FREC_delete_features({FREC_ask_frec_of_object(gone)});
    EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_UTILS_ask_object_of_class(gone, Solid::BodyClassId, "Vemo::Solid::Body"); }),
              OM_ERR_DELETED_TAG);
}

// The return value tells only whether MK_TYPE exists, not whether the object is an anchor point:
// "MOLDINGLINE" gives true and leaves the name alone. Callers must therefore look at the name as
// well. An anchor without an object name gets "Point".
TEST_F(ShipAttributes, AnchorPointNamesComeFromTheObjectOrDefaultToPoint) {
    struct Case {
        const char* type;  // null: no MK_TYPE
        const char* name;  // the object's name, null for none
        bool found;
        const char* result;
    } cases[] = {
        {"ANCHOR_POINT", nullptr, true, "Point"},
        {"default_anchor_point", "Heel", true, "Heel"},
        {"MOLDINGLINE", "Heel", true, "unchanged"},
        {nullptr, "Heel", false, "unchanged"},
    };
    for (const Case& c : cases) {
        // A new body for each row keeps the type and name of the row before from carrying over.
        tag_t object = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 1, 1, 1));
        if (c.type) SHIP_UTILS_SetAttributeValue(object, "MK_TYPE", c.type);
        OBJ_set_name(object, c.name);
        UString name("unchanged");
        EXPECT_EQ(SHIP_UTILS_findAnchorPointName(object, name), c.found) << (c.type ? c.type : "(none)");
        EXPECT_EQ(name.str(), c.result) << (c.type ? c.type : "(none)");
    }
}

}  // namespace
