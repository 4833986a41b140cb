// The rule engine: rule files, child rules, evaluation, kept values and the
// functions of the test program that rules call.
#include <algorithm>
#include <cstring>

#include "rule_fixture.h"
#include "vemo/error.h"
#include "vemo/om.h"

using namespace Vemo;
using RuleTest::Fixtures;

namespace {

// Goes up by one in each run of test_count, so a test can tell a value the engine kept (count
// unchanged) from one it worked out again.
int g_counted = 0;
// test_kinds writes one entry per argument here and one in g_texts, in argument order, so the same
// index in both speaks of the same argument.
std::vector<int> g_kinds;
std::vector<std::string> g_texts;
// test_kinds sets this only when an object argument yields an object and does not clear it first,
// so a test must reset it to NULL_TAG before evaluating.
tag_t g_object = NULL_TAG;
// Holds 1 when test_kinds met an instance argument with no object behind it, which differs from
// the NULL_TAG a test puts here beforehand.
tag_t g_instanceObject = NULL_TAG;

// Takes over the value: it is converted, its kind and payload are copied into the caller's result,
// and then it is deleted. The deletion has to come last because the conversion reads the value.
// Other members of the result are left as the caller set them.
void setResult(IM::InstanceValue* value, ZRK_value_s* result) {
    ZRK_value_s converted = ZRK_convert_value(value);
    result->kind = converted.kind;
    result->payload = converted.payload;
    OM_delete_object(value);
}

}  // namespace

// Functions the rules of the fixture call, found in this program by name.
extern "C" __attribute__((visibility("default"))) void test_count(IM::Instance* instance, void* args,
                                                                  ZRK_value_s* result) {
    ++g_counted;
    // Argument positions count from 1, as the loop in test_kinds also shows.
    ZRK_value_s* width = zrk_getArg(0, 1, instance, args);
    // The payload is read as a floating number without looking at the kind, so a rule must pass a
    // number such as 10.0, which gives 20.0. For an argument that may be an integer, test_double
    // is the one to call.
    setResult(IM::NumberInstanceValueFactory::number_value(instance, width->payload.number * 2), result);
}

// Returns without writing the result, so whatever the engine put there before the call stands as
// the answer.
extern "C" __attribute__((visibility("default"))) void test_nothing(IM::Instance*, void*, ZRK_value_s*) {}

// Raises instead of returning a result. The code 671074 is repeated in the evaluation test's table
// of failing chains, so the two must change together.
extern "C" __attribute__((visibility("default"))) void test_fail(IM::Instance*, void*, ZRK_value_s*) {
    ERROR_raise(__FILE__, __LINE__, 671074, "offset curves cannot be combined");
}

extern "C" __attribute__((visibility("default"))) void test_double(IM::Instance* instance, void* args,
                                                                   ZRK_value_s* result) {
    ZRK_value_s* h = zrk_getArg(0, 1, instance, args);
    // The owner mark is stripped before the kind is compared, since a marked kind would not equal
    // the plain constant. An integer sits in another payload member than a number; 7 is read
    // there, widened to 7.0 and doubled to 14.0.
    double v = strip_owner(h->kind) == ZRK_KIND_INTEGER ? h->payload.integer : h->payload.number;
    setResult(IM::NumberInstanceValueFactory::number_value(instance, v * 2), result);
}

// Exported by the program but not offered to rules: a function of another
// signature called with the rule frame would crash the host.
extern "C" __attribute__((visibility("default"))) void test_unlisted(int* crash) { *crash = 1; }

// The program's table of the functions rules may call.
extern "C" __attribute__((visibility("default"))) const char* const* ZRK_rule_functions() {
    // The null entry ends the table. A function must be exported and also named here before a rule
    // can call it; test_unlisted is exported but left out, and the evaluation test expects
    // KBL_ERR_NO_FUNCTION for it. The array is static so that the returned pointer stays valid.
    static const char* const names[] = {"test_count", "test_nothing", "test_fail", "test_double", "test_kinds", nullptr};
    return names;
}

// Checks both directions of the value conversion in one call: the arguments coming in are recorded
// in the globals, and the list going out holds their kinds followed by five sample values made by
// the factories.
extern "C" __attribute__((visibility("default"))) void test_kinds(IM::Instance* instance, void* args,
                                                                  ZRK_value_s* result) {
    // Without clearing, a second evaluation would append to the first one's entries and shift the
    // indexes the test reads.
    g_kinds.clear();
    g_texts.clear();
    std::vector<IM::InstanceValue*> items;
    // The number of arguments is not passed in; the loop asks for positions 1, 2, 3 and so on
    // until zrk_getArg gives null.
    for (int position = 1;; ++position) {
        ZRK_value_s* a = zrk_getArg(0, position, instance, args);
        if (!a) break;
        g_kinds.push_back(strip_owner(a->kind));
        // The text belongs to this function and is freed below. A missing text is still recorded,
        // as "(null)", so that g_texts stays in step with g_kinds.
        char* text = ZRK_ask_value_string(a);
        g_texts.push_back(text ? text : "(null)");
        SM_free(text);
        OM::Object* object = nullptr;
        int classId = 0;
        // A return of 0 means an object was found. On any other return g_object keeps its earlier
        // value, which is how the dead tag shows up as NULL_TAG in the test.
        if (strip_owner(a->kind) == ZRK_KIND_OBJECT && ZR__get_any_object(a, &object, &classId) == 0)
            g_object = OM_ask_object_tag(object);
        if (strip_owner(a->kind) == ZRK_KIND_INSTANCE)
            g_instanceObject = ZR__get_any_object(a, &object, &classId) == 0 ? OM_ask_object_tag(object) : 1;
        items.push_back(IM::IntegerInstanceValueFactory::integer_value(instance, strip_owner(a->kind)));
    }
    items.push_back(IM::StringInstanceValueFactory::string_value(instance, "end"));
    // A name is made from a token and prints without quotes, as done, while the string before it
    // prints as "end" with them.
    items.push_back(IM::NameInstanceValueFactory::name_value(instance, ZRK_ask_token("done")));
    // The same three coordinates serve for the point and the vector, so in the printed list only
    // the kind tells the two apart.
    double p[3] = {1, 2, 3};
    items.push_back(IM::PointInstanceValueFactory::point_value(instance, p));
    items.push_back(IM::VectorInstanceValueFactory::vector_value(instance, p));
    items.push_back(IM::BooleanInstanceValueFactory::boolean_value(instance, false));
    // With the eleven arguments of the kinds test the list has sixteen elements: eleven kind
    // numbers and the five samples.
    setResult(IM::ListInstanceValueFactory::list_value(instance, static_cast<int>(items.size()), items.data()), result);
}

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class RuleEngine : public RuleTest::RuleFixture {};

TEST_F(RuleEngine, RuleFilesDefineClassesAndAFileWithAnErrorDefinesNoneAndNamesItsLine) {
    // The folders are separated by colons. The last one ends in a slash, while the exclusion
    // further down names it without one, so both spellings must mean the same folder.
    std::string path = Fixtures("good") + ":" + Fixtures("bad") + ":" + Fixtures("app") + "/";
    setenv("KEELFORM_RULE_PATH", path.c_str(), 1);
    EXPECT_TRUE(KBL_class_exists("test_plate"));
    // Class names are found whatever their letter case.
    EXPECT_TRUE(KBL_class_exists("TEST_PLATE"));
    EXPECT_TRUE(KBL_class_exists("test_app_class"));
    EXPECT_TRUE(KBL_class_exists("orvo_ship_template_lib"));
    // The class without a fault is lost together with the broken one, because a file with an error
    // defines nothing.
    EXPECT_FALSE(KBL_class_exists("test_fine_but_lost"));
    EXPECT_FALSE(KBL_class_exists("test_broken"));
    std::vector<std::string> errors = KBL_ask_rule_file_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(Fixtures("bad") + "/broken.rules:7: ", 0), 0u) << errors[0];
    EXPECT_EQ(Create("root:", "lost", "test_fine_but_lost"), KBL_ERR_UNKNOWN_CLASS);

    // What start-up code excludes: a folder's files are not read, a class is
    // not offered.
    ZRK_file_exclude_app_dir(Fixtures("app").c_str());
    // Registered in capitals but looked for in small letters below, so the exclusion ignores case
    // too. It takes the class out of the offered names only: KBL_class_exists still finds it.
    KBL_register_excluded_class("TEST_HIDDEN");
    EXPECT_FALSE(KBL_class_exists("test_app_class"));
    std::vector<std::string> names = KBL_ask_class_names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const char* offered : {"orvo_ship_parameter", "orvo_ship_fset_01", "zan_expression", "orvo_ship_template_lib",
                                "test_plate", "test_stiffener"})
        EXPECT_NE(std::find(names.begin(), names.end(), offered), names.end()) << offered;
    EXPECT_EQ(std::find(names.begin(), names.end(), "test_hidden"), names.end());
    EXPECT_TRUE(KBL_class_exists("test_hidden"));
}

TEST_F(RuleEngine, ChildRulesMakeInstancesWithTheirChildrenAndRedefineThem) {
    // A part has no manager until its first successful creation.
    EXPECT_EQ(Manager(), nullptr);
    std::string made;
    ASSERT_EQ(Create("Root:", "plate1", "test_plate", {{"width", "250.0"}, {"thickness", "12"}}, &made), 0);
    EXPECT_EQ(made, "plate1");
    ASSERT_NE(Manager(), nullptr);
    // Numbers keep the kind they were written in: 250.0 prints with its decimal, the integer 12
    // without one.
    EXPECT_EQ(Eval("root:plate1:width:"), "250.0");
    EXPECT_EQ(Eval("ROOT:Plate1:WIDTH:"), "250.0");
    EXPECT_EQ(Eval("root:plate1:thickness:"), "12");
    EXPECT_EQ(Eval("root:plate1:label:"), "\"P#1\"");
    EXPECT_EQ(Eval("root:plate1:copy:"), "250.0");
    EXPECT_EQ(Eval("root:plate1:fixed:"), "{1, 2.5, \"x\", true, sym, {}}");
    // One element of a list, counted from 1; none past its end or of no list.
    EXPECT_EQ(Eval("root:plate1:second:"), "2.5");
    EXPECT_EQ(Eval("root:plate1:beyond:"), "error " + std::to_string(KBL_ERR_WRONG_KIND));
    // A failed evaluation leaves its code standing until it is cleared, so it is removed before
    // the next check.
    KBL_clear_error();
    EXPECT_EQ(Eval("root:plate1:unlisted_kind:"), "error " + std::to_string(KBL_ERR_WRONG_KIND));
    KBL_clear_error();
    // The length of a list; nothing to count in another kind.
    EXPECT_EQ(Eval("root:plate1:size:"), "6");
    EXPECT_EQ(Eval("root:plate1:none:"), "0");
    EXPECT_EQ(Eval("root:plate1:uncountable:"), "error " + std::to_string(KBL_ERR_WRONG_KIND));
    KBL_clear_error();
    // An instance evaluates to its own chain rather than to a value.
    EXPECT_EQ(Eval("root:plate1:"), "root:plate1:");
    EXPECT_EQ(Eval("root:"), "root:");
    EXPECT_EQ(Eval("root:plate1:stiffener:"), "root:plate1:stiffener:");
    EXPECT_EQ(Eval("root:plate1:stiffener:name:"), "\"s1\"");
    EXPECT_EQ(Eval("root:plate1:stiffener:doubled:"), "500.0");
    TEXT_p_t chain = TEXT_create("root:plate1:stiffener:");
    // The class name is returned as a text that the caller frees, just like the chain made above.
    TEXT_s* cls = KBL_ask_instance_class(Manager(), chain);
    EXPECT_STREQ(TEXT_ask_utf8(cls), "test_stiffener");
    TEXT_free(cls);
    TEXT_free(chain);

    // Re-creating sets what is given and keeps the rest while the class stays.
    ASSERT_EQ(Create("root:", "PLATE1", "test_plate", {{"thickness", "15"}}, &made), 0);
    // The name was given as PLATE1, yet the first spelling comes back: the existing instance was
    // redefined, not joined by a second one.
    EXPECT_EQ(made, "plate1");
    EXPECT_EQ(Eval("root:plate1:width:"), "250.0");
    EXPECT_EQ(Eval("root:plate1:thickness:"), "15");
    // One plate and one stiffener show that the re-creation replaced the child as well instead of
    // leaving the old one beside it.
    EXPECT_EQ(CountOfClass("test_plate"), 1);
    EXPECT_EQ(CountOfClass("test_stiffener"), 1);

    // Another class starts the instance afresh.
    ASSERT_EQ(Create("root:", "plate1", "test_stiffener", {{"name", "\"alone\""}}), 0);
    // height is a parameter of the new class that was not given, so it has no value; width
    // belonged to the old class and is now an unknown path.
    EXPECT_EQ(Eval("root:plate1:height:"), "(none)");
    EXPECT_EQ(Eval("root:plate1:width:"), "error " + std::to_string(KBL_ERR_UNKNOWN_PATH));
    EXPECT_EQ(CountOfClass("test_plate"), 0);
    // The old plate's child stiffener went with the plate; the one counted here is plate1 itself,
    // now of class test_stiffener.
    EXPECT_EQ(CountOfClass("test_stiffener"), 1);

    // Children of children, and the object number the bridge counts.
    ASSERT_EQ(Create("root:plate1:", "inner", "test_stiffener", {{"height", "root:plate1:name:"}}), 0);
    // The parameter was given as a chain, and reading it yields the value at the end of that
    // chain.
    EXPECT_EQ(Eval("root:plate1:inner:height:"), "\"alone\"");
    // Creating instances does not move this number; it starts at 0 and the explicit increment
    // takes it to 1.
    EXPECT_EQ(Manager()->AskObjectNum(), 0);
    KBL_increment_object_num(Manager());
    EXPECT_EQ(Manager()->AskObjectNum(), 1);
}

struct BadCreation {
    const char* what;
    const char* parent;
    const char* name;
    const char* ruleClass;
    // Null means the creation is tried without parameters, and the value is then not read.
    const char* param;
    // "OTHER" is replaced in the loop by the text of an object in a second part, whose tag is
    // known only at run time.
    const char* value;
    int code;
};

TEST_F(RuleEngine, ABadChildRuleGivesItsCodeAndMakesNothing) {
    // The case named after a rule needs plate1 to exist, since copy clashes with a rule of its
    // class; plate1 is made before the loop.
    const BadCreation cases[] = {
        {"unknown class", "root:", "p", "no_such_class", nullptr, nullptr, KBL_ERR_UNKNOWN_CLASS},
        {"child rules without end", "root:", "p", "test_endless", nullptr, nullptr, KBL_ERR_CYCLE},
        {"unknown parent", "root:nowhere:", "p", "test_plate", nullptr, nullptr, KBL_ERR_UNKNOWN_PATH},
        {"parent no chain", "plate1", "p", "test_plate", nullptr, nullptr, KBL_ERR_UNKNOWN_PATH},
        {"unknown parameter", "root:", "p", "test_plate", "depth", "1", KBL_ERR_UNKNOWN_PARAMETER},
        {"unparsable value", "root:", "p", "test_plate", "width", "{1, 2", KBL_ERR_SYNTAX},
        {"value that is code", "root:", "p", "test_plate", "width", "1 + 2", KBL_ERR_SYNTAX},
        {"bad name", "root:", "two words", "test_plate", nullptr, nullptr, KBL_ERR_BAD_NAME},
        {"empty name", "root:", "", "test_plate", nullptr, nullptr, KBL_ERR_BAD_NAME},
        {"name of a rule", "root:plate1:", "copy", "test_stiffener", nullptr, nullptr, KBL_ERR_BAD_NAME},
        {"object of another part", "root:", "p", "test_plate", "owner", "OTHER", KBL_ERR_WRONG_KIND},
    };
    PART_part* other = PART_create_part((m_path + ".other.prt").c_str(), PART_UNITS_METRIC);
    std::string otherObject = "hostpointer(" + std::to_string(PART_create_ref_set(other, "X", nullptr, nullptr)) + ")";
    // The work part is set to the fixture's part again once the second part has been made, so the
    // creations below concern m_part.
    CONTEXT_set_work_part_quiet(m_part);
    // The first creation of a part fails without making its manager.
    EXPECT_EQ(Create("root:", "p", "no_such_class"), KBL_ERR_UNKNOWN_CLASS);
    EXPECT_EQ(Manager(), nullptr);
    ASSERT_EQ(Create("root:", "plate1", "test_plate"), 0);
    // Taken after plate1 and its manager exist, so a failed case must bring the count back to
    // exactly this number, even when child rules had begun to make instances.
    std::size_t live = OM::OM_ask_live_object_count();
    for (const BadCreation& c : cases) {
        std::vector<std::pair<std::string, std::string>> params;
        if (c.param) params.emplace_back(c.param, std::strcmp(c.value, "OTHER") ? c.value : otherObject);
        EXPECT_EQ(Create(c.parent, c.name, c.ruleClass, params), c.code) << c.what;
        std::string message;
        // The creation's error has to be read before the Eval below, which fails in its own right
        // and leaves KBL_ERR_UNKNOWN_PATH.
        EXPECT_EQ(KBL_ask_error(&message), c.code) << c.what;
        EXPECT_FALSE(message.empty()) << c.what;
        EXPECT_EQ(OM::OM_ask_live_object_count(), live) << c.what;
        EXPECT_EQ(Eval("root:p:"), "error " + std::to_string(KBL_ERR_UNKNOWN_PATH)) << c.what;
        KBL_clear_error();
    }
}

TEST_F(RuleEngine, EvaluationAnswersNoValueOrTheEnginesCodeAndKeepsTheErrorUntilCleared) {
    ASSERT_EQ(Create("root:", "plate1", "test_plate"), 0);
    EXPECT_EQ(Eval("root:plate1:thickness:"), "(none)");
    EXPECT_EQ(Eval("root:plate1:nothing:"), "(none)");
    // Starts as a non-null marker, so the null found afterwards proves that the call wrote it.
    ZRK_value_s* value = reinterpret_cast<ZRK_value_s*>(1);
    TEXT_p_t t = TEXT_create("root:plate1:thickness:");
    EXPECT_EQ(KBL_evaluate_rule_to_value(Manager(), t, &value), 0);
    EXPECT_EQ(value, nullptr);
    TEXT_free(t);

    // A chain must begin at root and end with a colon: plate1:width: and root:plate1:width each
    // break one of these and are unknown paths.
    const std::pair<const char*, int> failing[] = {
        {"root:plate1:nosuch:", KBL_ERR_UNKNOWN_PATH},
        {"root:nosuch:width:", KBL_ERR_UNKNOWN_PATH},
        {"plate1:width:", KBL_ERR_UNKNOWN_PATH},
        {"root:plate1:width", KBL_ERR_UNKNOWN_PATH},
        {"root:plate1:loop:", KBL_ERR_CYCLE},
        {"root:plate1:missing:", KBL_ERR_NO_FUNCTION},
        // What the program's libraries export is not the program's own.
        {"root:plate1:system:", KBL_ERR_NO_FUNCTION},
        // Nor is an export of its own that its table does not list.
        {"root:plate1:unlisted:", KBL_ERR_NO_FUNCTION},
        {"root:plate1:failing:", 671074},
    };
    for (const auto& f : failing) {
        EXPECT_EQ(Eval(f.first), "error " + std::to_string(f.second)) << f.first;
        EXPECT_EQ(KBL_ask_error(nullptr), f.second) << f.first;
        KBL_clear_error();
        EXPECT_EQ(KBL_ask_error(nullptr), 0);
    }
    // The frame of a rule, read through the host's wrapper.
    t = TEXT_create("root:plate1:placement:");
    // A fatal check, because the value is dereferenced right after it.
    ASSERT_EQ(KBL_evaluate_rule_to_value(Manager(), t, &value), 0);
    TEXT_free(t);
    EXPECT_EQ(strip_owner(value->kind), ZRK_KIND_FRAME);
    // The wrapper and the evaluated value are released separately, one with OM_delete_object and
    // the other with KBL_free_value.
    IM::InstanceValue* wrapped = ZRK_create_value(PartTag(), value);
    double m[16] = {};
    ASSERT_TRUE(wrapped->AskFrame(m));
    // The matrix is stored row by row with the origin in the fourth column, so x is at index 3 and
    // z at index 11.
    EXPECT_EQ(m[3], 10.0);
    EXPECT_EQ(m[11], 30.0);
    OM_delete_object(wrapped);
    KBL_free_value(value);
}

TEST_F(RuleEngine, TheTemplateLibraryKeepsEveryKindLoadedAndSplitsItsIds) {
    ASSERT_EQ(Create("root:", "orvo_ship_template_lib", "orvo_ship_template_lib",
                     {{"newProfiles", "{{\"FB_100x10\", {}}, {\"HP_200x9\", {}}, {\"FB_120x12\", {}, {\"MK_SIZE\", 5.0}}}"},
                      {"newProfiles?", "true"}}),
              0);
    // This second creation gives only the belts; the profiles loaded before must stay, as the
    // rules below check.
    ASSERT_EQ(Create("root:", "orvo_ship_template_lib", "orvo_ship_template_lib",
                     {{"newBelts", "{{\"BT_50x5\", {}}}"}, {"newBelts?", "true"}}),
              0);
    // An id is split at its underscore: FB_100x10 gives type FB and size 100x10. Types appear in
    // the order first met, and sizes are grouped under their type, so 120x12 joins 100x10 although
    // an HP profile stands between them.
    const std::pair<const char*, const char*> rules[] = {
        {"profileTypes", "{\"FB\", \"HP\"}"},
        {"profileSizes", "{{\"100x10\", \"120x12\"}, {\"200x9\"}}"},
        {"ProfileLib", "{{\"FB_100x10\", {}}, {\"HP_200x9\", {}}, {\"FB_120x12\", {}, {\"MK_SIZE\", 5.0}}}"},
        {"newProfiles?", "true"},
        {"beltLib", "{{\"BT_50x5\", {}}}"},
        {"BeltTypes", "{\"BT\"}"},
        {"beltSizes", "{{\"50x5\"}}"},
        {"supportLib", "{}"},
        {"supportCapTypes", "{}"},
        {"newSupports?", "false"},
    };
    for (const auto& r : rules)
        EXPECT_EQ(Eval(std::string("root:orvo_ship_template_lib:") + r.first + ":"), r.second) << r.first;
}

// One element of a list read by its key, as the library reads one record of
// thousands: the element the list's own value holds, the first of equal
// keys, and the new list's once the list is given again or undone.
TEST_F(RuleEngine, AListElementIsReadByItsLeadingStringAndFollowsTheList) {
    const char* lib = "root:orvo_ship_template_lib:ProfileLib:";
    // Gives the element as text, "(none)" when there is no such element, or "error" and the code.
    // On failure it also checks that the marker pointer was replaced by null and clears the error
    // for the next lookup.
    auto element = [this](const char* chain, const char* key) {
        TEXT_p_t t = TEXT_create(chain);
        ZRK_value_s* value = reinterpret_cast<ZRK_value_s*>(1);
        const int code = KBL_evaluate_list_element(Manager(), t, key, &value);
        TEXT_free(t);
        if (code) {
            EXPECT_EQ(value, nullptr);
            KBL_clear_error();
            return "error " + std::to_string(code);
        }
        char* text = value ? ZRK_ask_value_string(value) : nullptr;
        std::string out = text ? text : "(none)";
        SM_free(text);
        KBL_free_value(value);
        return out;
    };
    // The list mixes in elements that a lookup must pass over: a bare string, an empty list and a
    // list led by a number. For HP_200x9 the answer is therefore the fifth element, the first of
    // the two lists led by that key.
    ASSERT_EQ(Create("root:", "orvo_ship_template_lib", "orvo_ship_template_lib",
                     {{"newProfiles",
                       "{{\"FB_100x10\", {}}, \"HP_200x9\", {}, {7, {}}, {\"HP_200x9\", {1}}, {\"HP_200x9\", {2}},"
                       " {\"FB_120x12\", {}, {\"MK_SIZE\", 5.0}}}"},
                      {"newProfiles?", "true"}}),
              0);
    const std::pair<const char*, const char*> cases[] = {
        {"FB_100x10", "{\"FB_100x10\", {}}"},                       // the first element
        {"FB_120x12", "{\"FB_120x12\", {}, {\"MK_SIZE\", 5.0}}"},  // the last
        {"HP_200x9", "{\"HP_200x9\", {1}}"},  // the first list led by it, not the bare string nor the second
        {"fb_100x10", "(none)"},              // letter case counts
        {"7", "(none)"},                      // led by a number
        {"", "(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(element(lib, c.first), c.second) << c.first;
    // A rule that holds no list simply has no such element; a chain that does not exist is an
    // error.
    EXPECT_EQ(element("root:orvo_ship_template_lib:newProfiles?:", "true"), "(none)");  // no list
    EXPECT_EQ(element("root:orvo_ship_template_lib:nosuch:", "FB_100x10"),
              "error " + std::to_string(KBL_ERR_UNKNOWN_PATH));

    // The list given again: its elements, not those of the list read before.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "reload");
    ASSERT_EQ(Create("root:", "orvo_ship_template_lib", "orvo_ship_template_lib",
                     {{"newProfiles", "{{\"FB_120x12\", {3}}, {\"L_90x9\", {}}}"}, {"newProfiles?", "true"}}),
              0);
    // These reads must come before the undo: they make the engine look into the new list, so the
    // checks after the undo would catch anything still kept from it.
    EXPECT_EQ(element(lib, "FB_120x12"), "{\"FB_120x12\", {3}}");
    EXPECT_EQ(element(lib, "L_90x9"), "{\"L_90x9\", {}}");
    EXPECT_EQ(element(lib, "FB_100x10"), "(none)");
    UNDO_ZAN_undo_to_mark(mark, "reload");
    UNDO_ZAN_delete_mark(mark, "reload");
    EXPECT_EQ(element(lib, "FB_120x12"), "{\"FB_120x12\", {}, {\"MK_SIZE\", 5.0}}");
    EXPECT_EQ(element(lib, "L_90x9"), "(none)");
}

TEST_F(RuleEngine, AValueIsKeptUntilTheParametersItReadChangeOrAnUndoRuns) {
    ASSERT_EQ(Create("root:", "plate1", "test_plate", {{"width", "10.0"}}), 0);
    ASSERT_EQ(Create("root:", "plate2", "test_plate", {{"width", "20.0"}}), 0);
    // Reset after both plates are made, so that only the evaluations below are counted.
    g_counted = 0;
    EXPECT_EQ(Eval("root:plate1:counted:"), "20.0");
    EXPECT_EQ(Eval("root:plate1:counted:"), "20.0");
    EXPECT_EQ(g_counted, 1);
    ASSERT_EQ(Create("root:", "plate2", "test_plate", {{"width", "30.0"}}), 0);
    // plate2 changed, but this value reads only plate1's width, so the kept 20.0 is still good and
    // the count stays at 1.
    EXPECT_EQ(Eval("root:plate1:counted:"), "20.0");
    EXPECT_EQ(g_counted, 1);
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "change");
    ASSERT_EQ(Create("root:", "plate1", "test_plate", {{"width", "11.0"}}), 0);
    // The width is now 11.0, so the value is worked out again as 22.0 and the count reaches 2.
    EXPECT_EQ(Eval("root:plate1:counted:"), "22.0");
    EXPECT_EQ(g_counted, 2);
    UNDO_ZAN_undo_to_mark(mark, "change");
    UNDO_ZAN_delete_mark(mark, "change");
    EXPECT_EQ(Eval("root:plate1:counted:"), "20.0");
    // The undo restores the width but not the earlier result: the value is worked out a third
    // time.
    EXPECT_EQ(g_counted, 3);
}

TEST_F(RuleEngine, ARuleCallsAFunctionOfTheProgramWithEachKindOfArgument) {
    tag_t refSet = PART_create_ref_set(m_part, "SPC", nullptr, nullptr);
    ASSERT_EQ(Create("root:", "plate1", "test_plate"), 0);
    std::string object = "hostpointer(" + std::to_string(refSet) + ")";
    ASSERT_EQ(Create("root:", "kinds", "test_kinds", {{"object", object}, {"instance", "root:plate1:"}}), 0);
    g_object = g_instanceObject = NULL_TAG;
    EXPECT_EQ(Eval("root:kinds:all:"), "{3, 5, 6, 7, 8, 10, 12, 13, 14, 15, 16, \"end\", done, point(1.0, 2.0, 3.0), "
                                       "vector(1.0, 2.0, 3.0), false}");
    // The same order as the eleven numbers in the expected text above. The indexes into g_texts
    // below follow it too: 2 is the object, 4 the list, 5 the name, 7 the instance and 9 the
    // string.
    const std::vector<int> kinds = {ZRK_KIND_BOOLEAN, ZRK_KIND_FRAME,  ZRK_KIND_OBJECT,   ZRK_KIND_INTEGER,
                                    ZRK_KIND_LIST,    ZRK_KIND_NAME,   ZRK_KIND_NUMBER,   ZRK_KIND_INSTANCE,
                                    ZRK_KIND_POINT,   ZRK_KIND_STRING, ZRK_KIND_VECTOR};
    EXPECT_EQ(g_kinds, kinds);
    // Fatal, because the lines below index into g_texts.
    ASSERT_EQ(g_texts.size(), kinds.size());
    EXPECT_EQ(g_texts[2], object);
    EXPECT_EQ(g_texts[4], "{1, \"two\"}");
    EXPECT_EQ(g_texts[5], "BASELINE");
    EXPECT_EQ(g_texts[7], "root:plate1:");
    EXPECT_EQ(g_texts[9], "\"text\"");
    EXPECT_EQ(g_object, refSet);
    // The instance has no linked object: no object behind it.
    EXPECT_EQ(g_instanceObject, 1u);

    // A dead tag in a value gives no object.
    OCC_delete_ref_set(refSet);
    // The parameter is given again after its object was deleted. The creation still succeeds; only
    // the lookup of the object inside test_kinds fails.
    ASSERT_EQ(Create("root:", "kinds", "test_kinds", {{"object", object}}), 0);
    g_object = NULL_TAG;
    // The printed result is not compared; the evaluation is run for what test_kinds leaves in
    // g_object.
    Eval("root:kinds:all:");
    EXPECT_EQ(g_object, NULL_TAG);
}

// Objects of all parameters share one list in order: a parameter read alone
// or replaced by a re-creation must still find its own objects past the
// ones of the parameters before it (a string that only names an object holds
// none).
TEST_F(RuleEngine, EachParameterKeepsItsObjectsWhenAnotherIsReadOrReplaced) {
    // Builds the text that names an object in a value. It serves for giving parameters and for the
    // expected output, so it must match the engine's own spelling.
    auto pointer = [](tag_t t) { return "hostpointer(" + std::to_string(t) + ")"; };
    tag_t a = PART_create_ref_set(m_part, "A", nullptr, nullptr);
    tag_t b = PART_create_ref_set(m_part, "B", nullptr, nullptr);
    tag_t c = PART_create_ref_set(m_part, "C", nullptr, nullptr);
    tag_t d = PART_create_ref_set(m_part, "D", nullptr, nullptr);
    const std::string label = "\"hostpointer(" + std::to_string(d) + ")\"";
    ASSERT_EQ(Create("root:", "plate1", "test_plate",
                     {{"label", label}, {"owner", pointer(a)}, {"items", "{" + pointer(b) + ", 1, " + pointer(c) + "}"}}),
              0);
    EXPECT_EQ(Eval("root:plate1:items:"), "{" + pointer(b) + ", 1, " + pointer(c) + "}");
    EXPECT_EQ(Eval("root:plate1:owner:"), pointer(a));
    EXPECT_EQ(Eval("root:plate1:label:"), label);

    // The owner is replaced: the items keep theirs, the new owner its own.
    ASSERT_EQ(Create("root:", "plate1", "test_plate", {{"owner", "{" + pointer(d) + ", " + pointer(c) + "}"}}), 0);
    // The owner went from one object to two, which would shift the items' objects if their places
    // in the shared list were not adjusted.
    EXPECT_EQ(Eval("root:plate1:items:"), "{" + pointer(b) + ", 1, " + pointer(c) + "}");
    EXPECT_EQ(Eval("root:plate1:owner:"), "{" + pointer(d) + ", " + pointer(c) + "}");
    EXPECT_EQ(Eval("root:plate1:label:"), label);

    // The label and the items are replaced, the owner kept.
    ASSERT_EQ(Create("root:", "plate1", "test_plate", {{"items", pointer(a)}, {"label", "\"plain\""}}), 0);
    // Now the items shrink from two objects to one while the owner must keep both of its own, in
    // order.
    EXPECT_EQ(Eval("root:plate1:owner:"), "{" + pointer(d) + ", " + pointer(c) + "}");
    EXPECT_EQ(Eval("root:plate1:items:"), pointer(a));
    EXPECT_EQ(Eval("root:plate1:label:"), "\"plain\"");

    // They come back from the saved part with the same objects.
    PART_save(m_part);
    PART_close(m_part);
    // The fixture's part pointer is replaced, since the old one ended with the close.
    m_part = PART_open(m_path.c_str());
    ASSERT_NE(m_part, nullptr);
    // The objects are looked up by name because the tags held before the close cannot be relied on
    // in the reopened part. B is left out, as no parameter refers to it any more.
    a = OCC_find_ref_set_by_name(m_part, "A");
    c = OCC_find_ref_set_by_name(m_part, "C");
    d = OCC_find_ref_set_by_name(m_part, "D");
    ASSERT_TRUE(a && c && d);
    EXPECT_EQ(Eval("root:plate1:owner:"), "{" + pointer(d) + ", " + pointer(c) + "}");
    EXPECT_EQ(Eval("root:plate1:items:"), pointer(a));
}

}  // namespace
