// The bridge's readers of rule values on a fixture rule file: every kind,
// the presets, the wrong kinds (-1, -2), texts that are not ASCII, empty
// lists, buffers that must not overrun, and objects of lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ship/no/ind/rules/shipzr_utils.h"
#include "shipzr_fixture.h"
#include "vemo/klink.h"
#include "vemo/om.h"
#include "vemo/cformat.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

// Runs the readers of rule values on an instance whose parameters hold values of many kinds, and
// checks the returned code together with what the output holds afterwards. SetUp builds live,
// linked and deleted objects and writes them into one list for the object readers. Outputs mostly
// start with odd values, which shows whether a failing reader writes a preset or leaves the output
// alone. The readers find the instance manager through the work part, so changing that part
// changes their answers. A list reader may report -1 and still hand out an array that has to be
// freed.
class ShipZrReaders : public ShipZrTest::BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        m_set = PART_create_ref_set(m_part, "SPC", nullptr, nullptr);
        m_linkedObject = PART_create_ref_set(m_part, "LINKED", nullptr, nullptr);
        m_external = PART_create_ref_set(m_part, "EXTERNAL", nullptr, nullptr);
        // Made to be deleted below, once its tag is in the list text, so the list refers to an
        // object that is gone.
        tag_t dead = PART_create_ref_set(m_part, "DEAD", nullptr, nullptr);
        ASSERT_EQ(Create("root:", "linked", "test_layered"), 0);
        // The instance must exist before its links are made and before root:values: can refer to
        // it.
        IM::Instance* linked = Instance("root:linked:");
        // This link is how root:linked: in the list leads to m_linkedObject; the second link is
        // put into the list by its own tag.
        KLINK_create(linked, "root:linked:", KLINK_KIND_FEATURE, m_linkedObject, 0);
        KLINK* link = KLINK_create(linked, "external", KLINK_KIND_HOST_POINTER, m_external, 1);
        // Seven elements: two scalars that are no objects, and five that count, of which the
        // deleted set and the instance given by pointer resolve to nothing.
        std::string objects = "{" + Pointer(m_set) + ", root:linked:, " + Pointer(OM_ask_object_tag(link)) + ", 5, \"s\", " +
                              Pointer(dead) + ", " + Pointer(OM_ask_object_tag(linked)) + "}";
        OCC_delete_ref_set(dead);
        ASSERT_EQ(Create("root:", "values", "test_values", {{"objects", objects}, {"instance", "root:linked:"}}), 0);
    }
    tag_t m_set = NULL_TAG, m_linkedObject = NULL_TAG, m_external = NULL_TAG;
};

// One reader call on a rule of the fixture: its result and what it wrote.
struct ReaderCase {
    const char* what;
    // Returns the output as text, so readers of different types fit one table; the code comes back
    // through the second parameter.
    std::function<std::string(const TEXT_s*, int*)> read;
    const char* rule;
    int code;
    const char* output;
};

// A std::string must not be built from null, so null gets a text the table can compare.
std::string text(const char* s) { return s ? s : "(null)"; }

TEST_F(ShipZrReaders, EveryTypedReaderOnEveryKindWithItsPresets) {
    auto integer = [](const TEXT_s* r, int* code) {
        // A failed read is expected to give 0, so 99 left in place would show that the preset was
        // not written.
        int v = 99;
        *code = SHIPZR_ask_zr_integer(r, &v);
        return std::to_string(v);
    };
    auto number = [](const TEXT_s* r, int* code) {
        double v = 99;
        *code = SHIPZR_ask_zr_double(r, &v);
        return Vemo::FormatC("%g", v);
    };
    auto boolean = [](const TEXT_s* r, int* code) {
        // Starts as false because the preset is true; a start of true could not show that it was
        // written.
        bool v = false;
        *code = SHIPZR_ask_zr_boolean(r, &v);
        return std::string(v ? "true" : "false");
    };
    auto string = [](const TEXT_s* r, int* code) {
        // Not a valid address: the reader has to replace it with null or a string before the lines
        // below read and free it.
        char* v = reinterpret_cast<char*>(1);
        *code = SHIPZR_ask_zr_string(r, &v);
        std::string out = v ? v : "(null)";
        SM_free(v);
        return out;
    };
    auto name = [](const TEXT_s* r, int* code) {
        const char* v = "before";
        *code = SHIPZR_ask_zr_name(r, &v);
        return text(v);
    };
    auto point = [](const TEXT_s* r, int* code) {
        // Left at 9 by a failed read, since points and vectors have no preset.
        double c[3] = {9, 9, 9};
        *code = SHIPZR_ask_zr_point_coords(r, c);
        return Vemo::FormatC("%g %g %g", c[0], c[1], c[2]);
    };
    auto vector = [](const TEXT_s* r, int* code) {
        double c[3] = {9, 9, 9};
        *code = SHIPZR_ask_zr_vector_coords(r, c);
        return Vemo::FormatC("%g %g %g", c[0], c[1], c[2]);
    };
    auto frame = [](const TEXT_s* r, int* code) {
        double m[16] = {};
        // With 16 numbers stored in rows of four, entries 3, 7 and 11 end the first three rows and
        // carry the 10 20 30 of the fixture's frame. The 9 shows that a wrong kind writes nothing.
        m[3] = 9;
        *code = SHIPZR_ask_zr_frame(r, m);
        return Vemo::FormatC("%g %g %g", m[3], m[7], m[11]);
    };
    auto instance = [](const TEXT_s* r, int* code) {
        char* v = nullptr;
        *code = SHIPZR_ask_zr_instance_string(r, &v);
        std::string out = v ? v : "(null)";
        SM_free(v);
        return out;
    };
    auto length = [](const TEXT_s* r, int* code) {
        int n = -5;
        *code = SHIPZR_ask_zr_list_length(r, &n);
        return std::to_string(n);
    };
    // A rule with no value counts as success and gives the preset where there is one. A wrong kind
    // gives -1, or -2 for points and vectors, and kinds are not converted: an integer is refused
    // as a number. An unknown path passes the engine's own code through.
    const ReaderCase cases[] = {
        {"integer", integer, "root:values:integer:", 0, "7"},
        {"integer of a number", integer, "root:values:number:", -1, "0"},
        {"integer of no value", integer, "root:values:unset:", 0, "0"},
        {"integer, not ASCII", integer, "root:valües:integer:", -1, "0"},
        {"integer, unknown rule", integer, "root:values:nosuch:", KBL_ERR_UNKNOWN_PATH, "0"},
        {"number", number, "root:values:number:", 0, "2.5"},
        {"number of an integer", number, "root:values:integer:", -1, "0"},
        {"boolean", boolean, "root:values:flag:", 0, "false"},
        {"boolean of no value", boolean, "root:values:unset:", 0, "true"},
        {"boolean of a string", boolean, "root:values:text:", -1, "true"},
        {"string, not ASCII text", string, "root:values:text:", 0, "Größe 10×20"},
        {"string of a name", string, "root:values:symbol:", -1, "(null)"},
        {"string of no value", string, "root:values:unset:", 0, "(null)"},
        {"name", name, "root:values:symbol:", 0, "BASELINE"},
        {"name of a string", name, "root:values:text:", -1, "(null)"},
        {"point", point, "root:values:point:", 0, "1 2 3"},
        {"point of a number", point, "root:values:number:", -2, "9 9 9"},
        {"point of no value", point, "root:values:unset:", 0, "9 9 9"},
        {"vector", vector, "root:values:vector:", 0, "0 0 1"},
        {"vector of a point", vector, "root:values:point:", -2, "9 9 9"},
        {"frame", frame, "root:values:frame:", 0, "10 20 30"},
        {"frame of a list", frame, "root:values:list:", -1, "9 0 0"},
        {"instance", instance, "root:values:instance:", 0, "root:linked:"},
        {"instance of a string", instance, "root:values:text:", -1, "(null)"},
        {"list length", length, "root:values:list:", 0, "3"},
        {"empty list length", length, "root:values:empty:", 0, "0"},
        {"length of no list", length, "root:values:integer:", -1, "-5"},
    };
    for (const ReaderCase& c : cases) {
        TEXT_p_t rule = TEXT_create(c.rule);
        int code = 12345;
        std::string out = c.read(rule, &code);
        TEXT_free(rule);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(out, c.output) << c.what;
        // Checked after failures too, so an error left in the engine cannot leak into the next
        // case.
        EXPECT_EQ(KBL_ask_error(nullptr), 0) << c.what << ": the engine's error is cleared";
    }
}

TEST_F(ShipZrReaders, WithoutAnInstanceManagerTheWrappersAnswer3095006) {
    // Creating a part makes it the work part, and this one has no instance manager, so the readers
    // below look in vain although m_part is still open.
    PART_part* other = PART_create_part((m_path + ".other.prt").c_str(), PART_UNITS_METRIC);
    ASSERT_EQ(CONTEXT_ask_work_part(), other);
    TEXT_p_t rule = TEXT_create("root:values:integer:");
    int v = 5;
    EXPECT_EQ(SHIPZR_ask_zr_integer(rule, &v), IM_ERR_NO_INSTANCE_MANAGER);
    EXPECT_EQ(v, 0);
    ZRK_value_s* value = nullptr;
    EXPECT_EQ(SHIPZR_evaluate_rule_to_value(rule, &value), IM_ERR_NO_INSTANCE_MANAGER);
    tag_t object = 1, instance = 1;
    EXPECT_EQ(SHIPZR_ask_tag_from_name(rule, &object, &instance), IM_ERR_NO_INSTANCE_MANAGER);
    EXPECT_EQ(object, NULL_TAG);
    EXPECT_EQ(SHIPZR_ask_instance_class(rule), nullptr);
    EXPECT_EQ(SHIPZR_ask_part_from_name_chain("root:values:"), nullptr);
    EXPECT_FALSE(SHIPZR_instance_of_class_exists("test_values"));
    TEXT_free(rule);
    CONTEXT_set_work_part_quiet(m_part);
    // Made as test_values: class names are compared without regard to case.
    EXPECT_TRUE(SHIPZR_instance_of_class_exists("TEST_VALUES"));
    EXPECT_NE(SHIPZR_ask_part_from_name_chain("root:values:"), nullptr);
}

TEST_F(ShipZrReaders, ObjectListsResolveObjectsInstancesAndLinksAndCountWhatResolvesToNothing) {
    TEXT_p_t rule = TEXT_create("root:values:objects:");
    int count = -1;
    tag_t* tags = nullptr;
    ASSERT_EQ(SHIPZR_ask_zr_objs_list(rule, &count, &tags), 0);
    TEXT_free(rule);
    ASSERT_EQ(count, 5);
    // The reference set, the instance's linked object, the link's object,
    // nothing for the deleted set and for an instance held as an object.
    EXPECT_EQ(tags[0], m_set);
    EXPECT_EQ(tags[1], m_linkedObject);
    EXPECT_EQ(tags[2], m_external);
    EXPECT_EQ(tags[3], NULL_TAG);
    EXPECT_EQ(tags[4], NULL_TAG);
    SM_free(tags);

    // Strings are passed over without an error, while a rule that is no list is one. In neither
    // case is an array handed out.
    const std::pair<const char*, int> noArray[] = {{"root:values:empty:", 0}, {"root:values:strings:", 0},
                                                   {"root:values:integer:", -1}};
    for (const auto& c : noArray) {
        rule = TEXT_create(c.first);
        count = -1;
        tags = reinterpret_cast<tag_t*>(1);
        EXPECT_EQ(SHIPZR_ask_zr_objs_list(rule, &count, &tags), c.second) << c.first;
        EXPECT_EQ(count, 0) << c.first;
        EXPECT_EQ(tags, nullptr) << c.first;
        TEXT_free(rule);
    }
    // The first argument is a format: %s becomes values, giving root:values:objects:.
    EXPECT_EQ(SHIPZR_ask_first_zr_object("root:%s:objects:", "values"), m_set);
    EXPECT_EQ(SHIPZR_ask_first_zr_object("root:%s:empty:", "values"), NULL_TAG);
    TEXT_p_t linked = TEXT_create("root:linked:");
    EXPECT_EQ(SHIPZR_ask_child_tag(linked), m_linkedObject);
    TEXT_free(linked);
    ZRK_value_s number{};
    number.kind = ZRK_KIND_NUMBER;
    tag_t t = 7;
    EXPECT_EQ(SHIPZR_ask_zr_object_tag(number, &t), -1);
    EXPECT_EQ(t, NULL_TAG);
}

TEST_F(ShipZrReaders, StringListsKeepStringsCutLongOnesAndMarkOtherKinds) {
    TEXT_p_t rule = TEXT_create("root:values:strings:");
    int count = 0;
    char** strings = nullptr;
    EXPECT_EQ(SHIPZR_ask_zr_string_list(rule, &count, &strings), -1);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(strings[2], "gamma");
    for (int i = 0; i < count; ++i) SM_free(strings[i]);
    SM_free(strings);

    // On the same rule this reader keeps the wrong kind as a null slot and so returns four
    // entries, where the reader above drops it and returns three.
    EXPECT_EQ(SHIPZR_ask_string_list(rule, &count, &strings), -1);
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(strings[1], "beta");
    EXPECT_EQ(strings[2], nullptr);
    for (int i = 0; i < count; ++i) SM_free(strings[i]);
    SM_free(strings);
    TEXT_free(rule);

    // A string longer than the 133 characters of a buffer is cut before the
    // character that does not fit whole.
    rule = TEXT_create("root:values:longs:");
    ASSERT_EQ(SHIPZR_ask_string_list(rule, &count, &strings), 0);
    std::string expected = "Länge_" + std::string(125, 'x');
    EXPECT_EQ(std::string(strings[0]), expected);
    SM_free(strings[0]);
    SM_free(strings);
    TEXT_free(rule);

    rule = TEXT_create("root:values:lists:");
    int* lengths = nullptr;
    char*** lists = nullptr;
    EXPECT_EQ(SHIPZR_ask_zr_string_list_of_lists(rule, &lengths, &lists), -1);
    ASSERT_NE(lengths, nullptr);
    // The reader hands out no count of lists, so the caller has to know there are four; slots that
    // give no strings have length 0.
    EXPECT_EQ(lengths[0], 2);
    EXPECT_EQ(lengths[1], 1);
    EXPECT_EQ(lengths[2], 0);
    EXPECT_EQ(lengths[3], 0);
    EXPECT_STREQ(lists[0][1], "b");
    EXPECT_STREQ(lists[1][0], "c");
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < lengths[i]; ++j) SM_free(lists[i][j]);
        SM_free(lists[i]);
    }
    SM_free(lists);
    SM_free(lengths);
    TEXT_free(rule);

    UString first("unchanged");
    rule = TEXT_create("root:values:list:");
    // Success does not promise a string: this list gives none and leaves the text as it was.
    EXPECT_EQ(SHIPZR_ask_zr_first_string_in_list(rule, first), 0);
    EXPECT_EQ(first.str(), "unchanged");
    TEXT_free(rule);
    rule = TEXT_create("root:values:strings:");
    EXPECT_EQ(SHIPZR_ask_zr_first_string_in_list(rule, first), 0);
    EXPECT_EQ(first.str(), "alpha");
    TEXT_free(rule);
    rule = TEXT_create("root:values:integer:");
    EXPECT_EQ(SHIPZR_ask_zr_first_string_in_list(rule, first), -1);
    TEXT_free(rule);

    char* instance = nullptr;
    rule = TEXT_create("root:values:instance:");
    ASSERT_EQ(SHIPZR_ask_zr_instance_string(rule, &instance), 0);
    EXPECT_STREQ(instance, "root:linked:");
    SM_free(instance);
    TEXT_free(rule);
}

TEST_F(ShipZrReaders, ZeroBasedElementsOfListsInLists) {
    TEXT_p_t numbers = TEXT_create("root:values:numbers:");
    EXPECT_EQ(SHIPZR_ask_zr_double_list_in_list(numbers, 0, 0), 1.5);
    EXPECT_EQ(SHIPZR_ask_zr_double_list_in_list(numbers, 1, 0), 3.5);
    // Element 1 of list 1 is the string "x", so it is no number. A wrong kind and an index past
    // the end both give -1.0, which a stored -1.0 would look like.
    EXPECT_EQ(SHIPZR_ask_zr_double_list_in_list(numbers, 1, 1), -1.0);
    EXPECT_EQ(SHIPZR_ask_zr_double_list_in_list(numbers, 0, 5), -1.0);
    EXPECT_EQ(SHIPZR_ask_zr_double_list_in_list(numbers, 2, 0), -1.0);
    UString s("kept");
    SHIPZR_ask_zr_string_list_in_list(numbers, 1, 1, s);
    EXPECT_EQ(s.str(), "x");
    // Element 0 of list 0 is the number 1.5, so the text of the call before stays.
    SHIPZR_ask_zr_string_list_in_list(numbers, 0, 0, s);
    EXPECT_EQ(s.str(), "x");
    TEXT_free(numbers);
    int count = 0;
    tag_t* tags = nullptr;
    TEXT_p_t lists = TEXT_create("root:values:lists:");
    EXPECT_EQ(SHIPZR_ask_zr_objs_list_in_list(lists, 3, &count, &tags), -1);
    EXPECT_EQ(SHIPZR_ask_zr_objs_list_in_list(lists, 1, &count, &tags), 0);
    EXPECT_EQ(count, 0);
    TEXT_free(lists);
}

TEST_F(ShipZrReaders, StringArraysGrowByOneAndAreFreedWhole) {
    // Taken before the first allocation and compared at the end, so a string or array left behind
    // would show.
    std::size_t live = SM_ask_live_count();
    char** list = nullptr;
    EXPECT_EQ(SHIPZR_add_str_list(&list, ""), -1);
    EXPECT_EQ(list, nullptr);
    // Returns the new length; an empty or null text is refused with -1 and does not grow the
    // array.
    EXPECT_EQ(SHIPZR_add_str_list(&list, "a"), 1);
    EXPECT_EQ(SHIPZR_add_str_list(&list, "b"), 2);
    EXPECT_EQ(SHIPZR_add_str_list(&list, nullptr), -1);
    EXPECT_STREQ(list[1], "b");
    // The array ends with a null entry, which is how the call that frees it, given no length, can
    // find the end.
    EXPECT_EQ(list[2], nullptr);
    SHIPZR_free_str_list(&list);
    EXPECT_EQ(list, nullptr);
    // Freeing an array that is already null is allowed.
    SHIPZR_free_str_list(&list);
    EXPECT_EQ(SM_ask_live_count(), live);
}

}  // namespace
