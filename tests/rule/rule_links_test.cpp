// Knowledge links, rule-language features and conversion functions; instances
// and links through saving, loading and undo.
#include "rule_fixture.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/klink.h"
#include "vemo/om.h"

using namespace Vemo;

namespace {

// Ties host objects to rule instances and follows the ties through conversion, undo and a save and
// reload. A link joins one object to one instance; the tests ask for it from both ends, then clear
// or detach it. A rule feature is found again through its link when its instance is converted, and
// the converter reports to the test through globals. Instance looks a chain up afresh in the
// current manager, so pointers obtained before a reload must be fetched again.
class RuleLinks : public RuleTest::RuleFixture {
protected:
    IM::Instance* Instance(const char* chain) { return KBL_ask_part_from_name_chain(Manager(), chain); }
};

// The converter is registered as a plain function pointer and cannot carry state, so it leaves its
// call count and last record in globals. The test resets the count before the first conversion.
int g_converted = 0;
FEATURE_RECORD* g_convertedRecord = nullptr;
// Fails with the option as its code; 670006 says why.
int convertPlate(FEATURE_RECORD* record, int option) {
    // Counted before the result is known, so conversions that fail count as well.
    ++g_converted;
    g_convertedRecord = record;
    if (option == 670006) KBL_set_error(option, "root:plate1: the plate has no stiffener.");
    return option;
}

TEST_F(RuleLinks, LinksTieObjectsToInstancesAndCanLetGoOfThem) {
    ASSERT_EQ(Create("root:", "plate1", "test_plate"), 0);
    IM::Instance* plate = Instance("root:plate1:");
    ASSERT_NE(plate, nullptr);
    // An instance without links has no object.
    EXPECT_EQ(plate->AskObject(), NULL_TAG);
    tag_t grid = PART_create_ref_set(m_part, "GSD_GRID", nullptr, nullptr);
    tag_t spc = PART_create_ref_set(m_part, "SPC", nullptr, nullptr);
    KLINK* a = KLINK_create(plate, "root:plate1:grid:", KLINK_KIND_DATUM_PLANE, grid, KLINK_CREATE_MODE_CREATED);
    KLINK* b = KLINK_create(plate, "root:plate1:spc:", KLINK_KIND_HOST_POINTER, spc, KLINK_CREATE_MODE_ADOPTED);
    EXPECT_EQ(KLINK_ask_klink_of_object(grid), a);
    EXPECT_EQ(KLINK_ask_klink_of_object(OM_ask_object_tag(m_part)), nullptr);
    EXPECT_STREQ(KLINK_ask_name(a), "root:plate1:grid:");
    EXPECT_EQ(KLINK_ask_kind(a), KLINK_KIND_DATUM_PLANE);
    EXPECT_FALSE(KLINK_is_host_pointer(a));
    EXPECT_TRUE(KLINK_is_host_pointer(b));
    EXPECT_EQ(KLINK_ask_create_mode(b), KLINK_CREATE_MODE_ADOPTED);
    EXPECT_EQ(KLINK_ask_instance(a), plate);
    EXPECT_EQ(KLINK_ask_links_of_instance(plate), (std::vector<KLINK*>{a, b}));
    // With several links the instance answers with the object of the first one, here the grid and
    // not the SPC set linked after it.
    EXPECT_EQ(plate->AskObject(), grid);
    // The tag of a link leads to the object behind it; the tag of the object itself is no link and
    // gives NULL_TAG.
    EXPECT_EQ(KLINK_ask_external_zan_object(OM_ask_object_tag(a)), grid);
    EXPECT_EQ(KLINK_ask_external_zan_object(grid), NULL_TAG);
    EXPECT_EQ(KLINK_ask_object_to_adopt(grid), TAG_ask_pointer_of_tag(grid));
    EXPECT_EQ(KLINK_ask_object_to_adopt(NULL_TAG), nullptr);
    // An object has one link.
    EXPECT_THROW(KLINK_create(plate, "again", KLINK_KIND_HOST_POINTER, grid, 0), Error::Exception);

    // The instance's tag from its name gives its first link's object.
    TEXT_p_t chain = TEXT_create("root:plate1:");
    tag_t object = 0, instance = 0;
    EXPECT_EQ(KBL_ask_tag_from_name(Manager(), chain, &object, &instance), 0);
    TEXT_free(chain);
    EXPECT_EQ(object, grid);
    EXPECT_EQ(instance, OM_ask_object_tag(plate));

    // The instance visits the objects of its and its children's links.
    KLINK_create(Instance("root:plate1:stiffener:"), "s", KLINK_KIND_LINE,
                 PART_create_ref_set(m_part, "S", nullptr, nullptr), 0);
    std::vector<tag_t> seen;
    plate->VisitObjects([](tag_t o, void* c) { static_cast<std::vector<tag_t>*>(c)->push_back(o); }, &seen);
    // Two objects come from the plate's own links and the third from its stiffener, a child the
    // class made along with the plate. The plate's own come first, in the order they were linked.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], grid);
    EXPECT_EQ(seen[1], spc);

    // A converter takes the object over; detaching drops the link.
    KLINK_clear_object(a);
    // Clearing empties the link but keeps it: the grid no longer finds it, while the plate still
    // lists it at the end of these checks. Detaching removes the link itself, so only a remains.
    EXPECT_EQ(KLINK_ask_object(a), NULL_TAG);
    EXPECT_EQ(KLINK_ask_klink_of_object(grid), nullptr);
    // The first link has no object any more, so the answer moves on to the next one that has.
    EXPECT_EQ(plate->AskObject(), spc);
    KLINK_detach_object(spc);
    EXPECT_EQ(KLINK_ask_klink_of_object(spc), nullptr);
    EXPECT_EQ(KLINK_ask_links_of_instance(plate), (std::vector<KLINK*>{a}));

    ZRK_value_s* value = nullptr;
    // The cleared link still knows its instance, so a rule can be evaluated through it. The plate
    // was made without parameters, so the 100 comes from the class's defaults, and the caller
    // frees the value.
    EXPECT_EQ(KLINK_ask_value_of_rule(a, "copy", &value), 0);
    EXPECT_EQ(value->payload.number, 100.0);
    KBL_free_value(value);
}

TEST_F(RuleLinks, RuleFeaturesAreConvertedByTheFunctionOfTheirClass) {
    ASSERT_EQ(Create("root:", "plate1", "test_plate"), 0);
    ASSERT_EQ(Create("root:", "stiff1", "test_stiffener"), 0);
    CM_part* cm = PART_ask_cm_part_of_part_p(m_part);
    FEATURE_RECORD* record = ZR_create_feature(cm, Instance("root:plate1:"));
    EXPECT_TRUE(ZR_is_rule_feature(record));
    EXPECT_EQ(ZR_ask_instance_of_object(OM_ask_object_tag(record)), Instance("root:plate1:"));
    EXPECT_STREQ(KLINK_ask_name(KLINK_ask_klink_of_object(OM_ask_object_tag(record))), "root:plate1:");

    // Registered in capitals and found in small letters: class names are matched without regard to
    // case.
    KBL_register_conversion_function("TEST_PLATE", &convertPlate);
    EXPECT_EQ(KBL_ask_conversion_function("test_plate"), &convertPlate);
    g_converted = 0;
    // Option 0 makes the converter return 0, which is success; other options come back as the
    // error code.
    EXPECT_EQ(KBL_convert_instance(PartTag(), "root:plate1:", 0), 0);
    EXPECT_EQ(g_converted, 1);
    EXPECT_EQ(g_convertedRecord, record);
    // A failure's message is what the function said, else its code's own
    // text, never what an evaluation before it left.
    struct Case {
        int code;
        std::string message;
    };
    // Each round first evaluates an unknown chain, so a stale error is waiting when the conversion
    // starts. With 670004 the converter sets no message and the code's own text must appear; with
    // 670006 its own sentence must. The stale text may show in neither.
    for (const Case& c : {Case{670004, ERROR_decode(670004)}, Case{670006, "root:plate1: the plate has no stiffener."}}) {
        TEXT_p_t missing = TEXT_create("root:nowhere:");
        TEXT_s* none = nullptr;
        KBL_evaluate_rule(IM_ask_instance_manager(PartTag()), missing, &none);
        TEXT_free(missing);
        TEXT_free(none);
        ASSERT_EQ(KBL_ask_error(nullptr), KBL_ERR_UNKNOWN_PATH);
        EXPECT_EQ(KBL_convert_instance(PartTag(), "root:plate1:", c.code), c.code);
        std::string message;
        EXPECT_EQ(KBL_ask_error(&message), c.code);
        EXPECT_EQ(message, c.message);
    }
    // No function for the class, or no record: nothing to run.
    EXPECT_EQ(KBL_convert_instance(PartTag(), "root:stiff1:", 0), 0);
    EXPECT_EQ(KBL_convert_instance(PartTag(), "root:nowhere:", 0), KBL_ERR_UNKNOWN_PATH);
    // One call with option 0 and two with failing codes make three; the stiffener, whose class has
    // no function, and the unknown chain added none.
    EXPECT_EQ(g_converted, 3);
    KBL_register_conversion_function("test_plate", nullptr);

    // The base of feature parameters takes rule-language parameters over and
    // refuses others.
    FEATURE_PARMS* native = FREC_ask_parms_of_frec(FSET_create_group(cm, "group", 0, nullptr));
    EXPECT_NO_THROW(native->convert_parms(record->GetParms(), record, nullptr));
    try {
        native->convert_parms(native, record, nullptr);
        ADD_FAILURE() << "a group's parameters are no rule-language parameters";
    } catch (const Error::Exception& e) {
        EXPECT_EQ(e.askCode(), FEATURE_ERR_CONVERT);
    }

    KLINK_detach_object(OM_ask_object_tag(record));
    // The record still exists, but without its link no instance can be found from it.
    EXPECT_EQ(ZR_ask_instance_of_object(OM_ask_object_tag(record)), nullptr);
}

TEST_F(RuleLinks, InstancesAndLinksSurviveSavingLoadingAndUndo) {
    tag_t owner = PART_create_ref_set(m_part, "OWNER", nullptr, nullptr);
    // The reference set's tag is written into the parameter as text, inside a list with a second
    // element, so saving has to cope with an object nested in a value.
    std::string pointer = "{hostpointer(" + std::to_string(owner) + "), \"x\"}";
    ASSERT_EQ(Create("root:", "plate1", "test_plate", {{"width", "42.5"}, {"owner", pointer}}), 0);
    KLINK_create(Instance("root:plate1:"), "root:plate1:owner:", KLINK_KIND_HOST_POINTER, owner, 1);
    // Raises the manager's object number from 0 to 1, a value checked again after loading.
    KBL_increment_object_num(Manager());

    // Undo takes back a child rule, its children and a link.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "rules");
    ASSERT_EQ(Create("root:", "plate2", "test_plate"), 0);
    KLINK_create(Instance("root:plate2:"), "l", KLINK_KIND_HOST_POINTER,
                 PART_create_ref_set(m_part, "TMP", nullptr, nullptr), 0);
    // A redefinition inside the mark: undo must bring the width back from 1.0 to 42.5 as well as
    // remove what is new.
    ASSERT_EQ(Create("root:", "plate1", "test_plate", {{"width", "1.0"}}), 0);
    EXPECT_EQ(Eval("root:plate1:width:"), "1.0");
    UNDO_ZAN_undo_to_mark(mark, "rules");
    UNDO_ZAN_delete_mark(mark, "rules");
    EXPECT_EQ(Eval("root:plate2:"), "error " + std::to_string(KBL_ERR_UNKNOWN_PATH));
    EXPECT_EQ(Eval("root:plate1:width:"), "42.5");
    // Each plate brings a stiffener of its own, so a count of one shows that the child of plate2
    // went with it.
    EXPECT_EQ(CountOfClass("test_stiffener"), 1);

    PART_save(m_part);
    PART_close(m_part);
    // Storing the reopened part is essential, since Manager, Eval and Instance all work through
    // m_part. Instances and links from before the close must not be used again.
    m_part = PART_open(m_path.c_str());
    ASSERT_NE(Manager(), nullptr);
    EXPECT_EQ(Manager()->AskObjectNum(), 1);
    EXPECT_EQ(Eval("root:plate1:width:"), "42.5");
    // The stiffener takes its width from the plate and doubles it: 2 × 42.5 = 85.0.
    EXPECT_EQ(Eval("root:plate1:stiffener:doubled:"), "85.0");
    // The set is looked up by name because its tag may differ after loading; the stored pointer
    // must then print the new tag, not the one written into the text above.
    tag_t loadedOwner = OCC_find_ref_set_by_name(m_part, "OWNER");
    EXPECT_EQ(Eval("root:plate1:owner:"), "{hostpointer(" + std::to_string(loadedOwner) + "), \"x\"}");
    IM::Instance* plate = Instance("root:plate1:");
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->AskObject(), loadedOwner);
    KLINK* link = KLINK_ask_klink_of_object(loadedOwner);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(KLINK_ask_instance(link), plate);
    // The 1 is the creation mode passed when the owner was linked.
    EXPECT_EQ(KLINK_ask_create_mode(link), 1);
    EXPECT_STREQ(KLINK_ask_name(link), "root:plate1:owner:");
    // The set was made after the mark, so undo removed it before the part was saved.
    EXPECT_EQ(OCC_find_ref_set_by_name(m_part, "TMP"), NULL_TAG);
}

}  // namespace
