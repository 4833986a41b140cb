// Parts: work part and callbacks, files, attributes, layers, reference sets,
// components, and the registrations modules make through the part service.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "error_code.h"
#include "vemo/assy_options.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/om_set.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/rule_registry.h"

using namespace Vemo;

namespace {

// The lock travels with the value, not with a later call on the attribute: whichever
// SetUserAttribute call receives this value stores a locked attribute, which the tests read back
// as UserAttribute::locked.
Attr::Value lockedText(const char* text) {
    Attr::Value v{UString(text)};
    v.SetLocked(true);
    v.SetLockedNow();
    return v;
}

// Loaded parts are session state, and creating a part whose name is already loaded is refused.
// TearDown therefore closes them all, and it runs even when an ASSERT has ended the body early.
// Closing does not remove files, so what a test saves stays in the temporary folder.
class Parts : public ::testing::Test {
protected:
    void TearDown() override { PART_close_all(); }
    std::string path(const char* name) const { return ::testing::TempDir() + name; }
};

// Filled by two callbacks that have no captures, since they are registered as plain functions;
// they reach this object only through the context pointer given at registration. It must therefore
// live longer than both registrations.
struct Seen {
    std::vector<std::pair<PART_part*, PART_part*>> changes;
    std::vector<tag_t> deleted;
};

TEST_F(Parts, WorkPartFollowsCreationAndCallbacksSeeEveryChange) {
    Seen seen;
    int w = CONTEXT_add_chg_work_part_cb(
        [](PART_part* from, PART_part* to, void* c) { static_cast<Seen*>(c)->changes.push_back({from, to}); }, &seen);
    int d = PART_add_start_delete_part_cb([](tag_t p, void* c) { static_cast<Seen*>(c)->deleted.push_back(p); }, &seen);
    PART_part* a = PART_create_part(path("a.prt").c_str(), PART_UNITS_METRIC);
    PART_part* b = PART_create_part(path("b.prt").c_str(), PART_UNITS_ENGLISH);
    EXPECT_EQ(CONTEXT_ask_work_part(), b);
    // Making a second part moves the work part but leaves the user root with the first one.
    EXPECT_EQ(CONTEXT_ask_user_root_part_p(), a);
    EXPECT_EQ(OM::OM_ask_current_partition(), PART_ask_partition(b));
    EXPECT_EQ(PART_ask_units(a), PART_UNITS_METRIC);
    EXPECT_EQ(PART_ask_units(b), PART_UNITS_ENGLISH);
    // A null part is answered with 0 and raises nothing.
    EXPECT_EQ(PART_ask_units(nullptr), 0);
    EXPECT_EQ(PART_ask_name(a).str(), "a");
    // The quiet setter makes a the work part without telling the callbacks, so the next call has a
    // real change from a to b to report. Creating a, creating b and that last call give three
    // entries; a fourth would mean the quiet change was reported too.
    CONTEXT_set_work_part_quiet(a);
    CONTEXT_set_work_part(b);
    ASSERT_EQ(seen.changes.size(), 3u);
    EXPECT_EQ(seen.changes[2], std::make_pair(a, b));
    // The tag has to be read while b exists. After PART_close the pointer is dead, and the
    // callback names the deleted part by its tag.
    tag_t bt = OM_ask_object_tag(b);
    PART_close(b);
    EXPECT_EQ(seen.deleted, std::vector<tag_t>{bt});
    // Closing the work part does not fall back to a, although a is still loaded: there is then no
    // work part, and the current partition is 0.
    EXPECT_EQ(CONTEXT_ask_work_part(), nullptr);
    EXPECT_EQ(OM::OM_ask_current_partition(), 0u);
    // Being loaded is what counts here, not being the work part: a was left open, so its name
    // cannot be created again.
    EXPECT_EQ(CodeOf([&] { PART_create_part(path("a.prt").c_str(), PART_UNITS_METRIC); }), PART_ERR_ALREADY_LOADED);
    // The callbacks go before seen leaves scope. TearDown still closes a afterwards, and a
    // callback left registered would then write through a pointer to a dead local.
    CONTEXT_remove_chg_work_part_cb(w);
    PART_remove_start_delete_part_cb(d);
}

TEST_F(Parts, FilesSaveAndOpenWithTheirAttributesLayersAndReferenceSets) {
    PART_part* p = PART_create_part(path("ship.prt").c_str(), PART_UNITS_ENGLISH);
    tag_t pt = OM_ask_object_tag(p);
    // One locked string and one plain integer, under different categories, so that the reopened
    // file has to give back type, category and lock as well as the text.
    Attr::SetUserAttribute(pt, "Orvo Ship", "SHIP_CONTAINER", lockedText("System007"));
    Attr::SetUserAttribute(pt, "Misc", "COUNT", Attr::Value(4));
    // 257 is a layer an object may be on but that PART_set_work_layer refuses, so the file must
    // keep a number above the work layer range.
    PART_set_layer(pt, 257);
    double origin[3] = {1, 2, 3};
    tag_t rs = PART_create_ref_set(p, "GSD_GRID", origin, nullptr);
    // POINT_create names no part and puts the point in the work part. The point has to be in p, or
    // it would not be there when p is saved and opened again.
    CONTEXT_set_work_part(p);
    tag_t point = POINT_create(origin);
    REFSET_add_members(rs, 1, &point);
    // What a reference set shows is geometry: the part itself, its
    // expressions and other sets are refused, and nothing is added.
    const tag_t refused[] = {pt, OM_ask_object_tag(EXP_create_exp(pt, "length", "25", nullptr)),
                             PART_create_ref_set(p, "OTHER", origin, nullptr)};
    // The good point stands in front of the refused object in each call, so the whole list has to
    // be checked before anything is added. Afterwards the set must hold the point once: neither
    // the refused object nor a second copy of the point.
    for (tag_t r : refused) {
        const tag_t both[2] = {point, r};
        EXPECT_EQ(CodeOf([&] { REFSET_add_members(rs, 2, both); }), ERROR_INVALID_ARGUMENT) << r;
    }
    EXPECT_EQ(REFSET_ask_members(rs), std::vector<tag_t>{point});
    PART_save(p);
    PART_close(p);

    // Pointers and tags from before the close mean nothing for the reopened part, so what follows
    // is looked up again by name, title or type.
    PART_part* q = PART_open(path("ship.prt").c_str());
    tag_t qt = OM_ask_object_tag(q);
    EXPECT_EQ(PART_ask_units(q), PART_UNITS_ENGLISH);
    Attr::UserAttribute a;
    ASSERT_TRUE(Attr::GetUserAttribute(qt, "SHIP_CONTAINER", Attr::TYPE_STRING, &a));
    EXPECT_EQ(a.value.GetString().str(), "System007");
    EXPECT_EQ(a.category.str(), "Orvo Ship");
    EXPECT_TRUE(a.locked);
    EXPECT_EQ(Attr::GetUserAttributes(qt).size(), 2u);
    EXPECT_EQ(PART_ask_layer(qt), 257);
    tag_t found = OCC_find_ref_set_by_name(q, "GSD_GRID");
    ASSERT_NE(found, NULL_TAG);
    // The point has no name to search for, but it is the one point made in this part, so asking by
    // type must give exactly one.
    const std::vector<tag_t> points = OBJ_ask_objects_of_type(q, OBJ_TYPE_POINT);
    ASSERT_EQ(points.size(), 1u);
    // Membership has to lead to the point as it is now, with the tag it has in the reopened part.
    // The reverse question gives one set as well, because OTHER was created but never got a
    // member.
    EXPECT_EQ(REFSET_ask_members(found), points);
    EXPECT_EQ(REFSET_ask_sets_of_object(points[0]), std::vector<tag_t>{found});
    EXPECT_EQ(PART_open(path("ship.prt").c_str()), q);  // loaded once
    EXPECT_EQ(CodeOf([] { PART_open("/nonexistent/x.prt"); }), ERROR_FILE_NOT_FOUND);
}

TEST_F(Parts, LockedAttributesAreReplacedButNotDeleted) {
    PART_part* p = PART_create_part(path("c.prt").c_str(), PART_UNITS_METRIC);
    tag_t pt = OM_ask_object_tag(p);
    Attr::SetUserAttribute(pt, "Orvo Ship", "SHIP_CONTAINER", lockedText("one"));
    EXPECT_EQ(CodeOf([&] { Attr::DeleteUserAttribute(pt, "SHIP_CONTAINER", Attr::TYPE_STRING); }),
              PART_ERR_LOCKED_ATTRIBUTE);
    // The lock stops deletion, not writing. Setting the same title and type with an unlocked value
    // replaces both the text and the lock, which is why the deletion further down succeeds where
    // the first one raised.
    Attr::SetUserAttribute(pt, "Orvo Ship", "SHIP_CONTAINER", Attr::Value(UString("two")));
    Attr::UserAttribute a;
    ASSERT_TRUE(Attr::GetUserAttribute(pt, "SHIP_CONTAINER", Attr::TYPE_STRING, &a));
    EXPECT_EQ(a.value.GetString().str(), "two");
    EXPECT_FALSE(a.locked);
    // An attribute is found by title and type together: SHIP_CONTAINER exists as a string, so
    // asking for an integer of that title finds none.
    EXPECT_FALSE(Attr::HasUserAttribute(pt, "SHIP_CONTAINER", Attr::TYPE_INTEGER));
    // The mark comes before the deletion it is to take back. Undoing to a mark does not remove the
    // mark itself, so it is deleted in a call of its own.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "attr");
    EXPECT_TRUE(Attr::DeleteUserAttribute(pt, "SHIP_CONTAINER", Attr::TYPE_STRING));
    EXPECT_FALSE(Attr::HasUserAttribute(pt, "SHIP_CONTAINER", Attr::TYPE_STRING));
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXPECT_TRUE(Attr::HasUserAttribute(pt, "SHIP_CONTAINER", Attr::TYPE_STRING));
    // This set belongs to no part, and attributes can be held only by objects in one. TearDown
    // closes parts and would not reach the set, so the test deletes it itself.
    OM::Set* session = OM::OM_create_set();
    EXPECT_EQ(CodeOf([&] { Attr::SetUserAttribute(OM_ask_object_tag(session), "", "X", Attr::Value(1)); }),
              PART_ERR_NOT_IN_PART);
    OM_delete_object(session);
}

TEST_F(Parts, AttributesAreFoundByTheirOwnerThroughUndoDeletionAndReopening) {
    std::string file = path("attrs.prt");
    // The test saves this file and leaves it behind, so a second run would otherwise start with
    // the old one on disk.
    std::remove(file.c_str());
    PART_part* p = PART_create_part(file.c_str(), PART_UNITS_METRIC);
    // Many owners with a few attributes each, as the planes of a grid.
    std::vector<tag_t> owners;
    // This makes 200 owners with two attributes each, 400 in one part under just two titles. A
    // lookup by title alone would find the wrong owner; owner i must get FR followed by its own i.
    for (int i = 0; i < 200; ++i) {
        owners.push_back(PART_create_ref_set(p, ("S" + std::to_string(i)).c_str(), nullptr, nullptr));
        Attr::SetUserAttribute(owners.back(), "", "GSDNUMBER", Attr::Value(UString("FR" + std::to_string(i))));
        Attr::SetUserAttribute(owners.back(), "", "GSDINDEX", Attr::Value(i));
    }
    // Titles are returned in the order the part gives them, and the comparisons below depend on
    // that order, not only on which titles are present.
    auto titles = [](tag_t owner) {
        std::vector<std::string> out;
        for (const Attr::UserAttribute& a : Attr::GetUserAttributes(owner)) out.push_back(a.title.str());
        return out;
    };
    tag_t o = owners[7];
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "attr");
    // Owner S7 starts with GSDNUMBER, GSDINDEX. Deleting the first leaves GSDINDEX, and the new
    // GSDNAME goes to the end, which gives GSDINDEX, GSDNAME.
    EXPECT_TRUE(Attr::DeleteUserAttribute(o, "GSDNUMBER", Attr::TYPE_STRING));
    Attr::SetUserAttribute(o, "", "GSDNAME", Attr::Value(UString("FR7")));
    EXPECT_EQ(titles(o), (std::vector<std::string>{"GSDINDEX", "GSDNAME"}));
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    // The deleted one is back, the new one gone.
    EXPECT_EQ(titles(o), (std::vector<std::string>{"GSDNUMBER", "GSDINDEX"}));
    EXPECT_FALSE(Attr::HasUserAttribute(o, "GSDNAME", Attr::TYPE_STRING));
    // Attributes of another object of the part are not its own.
    EXPECT_EQ(titles(OM_ask_object_tag(p)), std::vector<std::string>{});

    PART_save(p);
    PART_close(p);
    p = PART_open(file.c_str());
    // S199 is the last owner made. Its tag from before the close is not used; the name leads to
    // the set in the reopened part, and both attributes must have followed it in their old order.
    tag_t reopened = OCC_find_ref_set_by_name(p, "S199");
    Attr::UserAttribute a;
    ASSERT_TRUE(Attr::GetUserAttribute(reopened, "GSDNUMBER", Attr::TYPE_STRING, &a));
    EXPECT_EQ(a.value.GetString().str(), "FR199");
    EXPECT_EQ(titles(reopened), (std::vector<std::string>{"GSDNUMBER", "GSDINDEX"}));
}

TEST_F(Parts, LayersAndReadOnlyAreChecked) {
    PART_part* p = PART_create_part(path("d.prt").c_str(), PART_UNITS_METRIC);
    tag_t pt = OM_ask_object_tag(p);
    EXPECT_EQ(PART_ask_layer(pt), 1);
    // Both ends of the range an object may use, 1 and 271, and the two numbers around 256, where
    // the work layer range stops. The loop after this one takes the numbers just outside, 0 and
    // 272.
    for (int layer : {1, 256, 257, 271}) {
        PART_set_layer(pt, layer);
        EXPECT_EQ(PART_ask_layer(pt), layer);
    }
    for (int layer : {0, -1, 272}) EXPECT_EQ(CodeOf([&] { PART_set_layer(pt, layer); }), PART_ERR_BAD_LAYER) << layer;
    // The work layer has a lower limit than an object's layer: 257 was accepted above and is
    // refused here.
    EXPECT_EQ(CodeOf([&] { PART_set_work_layer(p, 257); }), PART_ERR_BAD_LAYER);
    // The comma runs both calls in one lambda. The first has to succeed, so that the second meets
    // a set of the same name in the same part.
    EXPECT_EQ(CodeOf([&] { PART_create_ref_set(p, "A", nullptr, nullptr), PART_create_ref_set(p, "A", nullptr, nullptr); }),
              PART_ERR_REF_SET_EXISTS);
    // Read-only is a state of the loaded part and makes PART_save raise, while PART_can_write_file
    // still answers true. Neither answer can stand in for the other.
    PART_set_read_only(p, true);
    EXPECT_EQ(CodeOf([&] { PART_save(p); }), PART_ERR_READ_ONLY);
    EXPECT_TRUE(PART_can_write_file(p));
}

TEST_F(Parts, AssembliesHoldTheirLoadedComponents) {
    PART_part* root = PART_create_part(path("top.prt").c_str(), PART_UNITS_METRIC);
    PART_part* sub = PART_create_part(path("sub.prt").c_str(), PART_UNITS_METRIC);
    PART_part* loose = PART_create_part(path("loose.prt").c_str(), PART_UNITS_METRIC);
    // Components are added by part name, and the name need not be loaded. Adding sub twice makes
    // two components, so the child list holds sub twice; the third name is accepted but gives no
    // child, as no part of that name is loaded.
    ASSY_add_component(root, "sub");
    ASSY_add_component(root, "sub");
    ASSY_add_component(root, "unloaded");
    EXPECT_EQ(ASSY_ask_child_parts(root), (std::vector<PART_part*>{sub, sub}));
    EXPECT_TRUE(ASSY_is_in_assembly(sub, root));
    // A part counts as being in its own assembly, so callers that want real components have to
    // exclude the root themselves.
    EXPECT_TRUE(ASSY_is_in_assembly(root, root));
    EXPECT_FALSE(ASSY_is_in_assembly(loose, root));
}

// Each loaded part is found by its name whatever was asked before, and only
// while it has that name: parts renamed, saved under another name, closed
// and made again are found as they are now.
TEST_F(Parts, EachLoadedPartIsFoundByTheNameItHasNow) {
    std::vector<PART_part*> parts;
    for (int i = 0; i < 4; ++i)
        parts.push_back(PART_create_part(path(("named_" + std::to_string(i) + ".prt").c_str()), PART_UNITS_METRIC));
    // Null while the table below is built and set by the last step. That is why the table stores
    // the address of each pointer: it is read only after the step has run.
    PART_part* remade = nullptr;
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<std::string, PART_part**>> names;  // null: no part of that name
    };
    // The steps build on one another and must run in this order. named_3 can be made again only
    // because the step before closed it, and the later steps ask once more for the names given by
    // the earlier ones.
    const Step steps[] = {
        {"made",
         [] {},
         {{"named_3", &parts[3]}, {"named_0", &parts[0]}, {"named_2", &parts[2]}, {"named_1", &parts[1]},
          {"unnamed", nullptr}}},
        {"renamed",
         [&] { ASSERT_EQ(PART_rename_part(parts[2], path("named_two.prt").c_str()), 0); },
         {{"named_2", nullptr}, {"named_two", &parts[2]}, {"named_3", &parts[3]}}},
        {"saved under another name",
         [&] { PART_save_as(parts[1], path("named_one.prt")); },
         {{"named_1", nullptr}, {"named_one", &parts[1]}, {"named_0", &parts[0]}}},
        {"closed", [&] { PART_close(parts[3]); }, {{"named_3", nullptr}, {"named_0", &parts[0]}}},
        {"made again",
         [&] { remade = PART_create_part(path("named_3.prt"), PART_UNITS_METRIC); },
         {{"named_3", &remade}, {"named_two", &parts[2]}, {"named_one", &parts[1]}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // An ASSERT that fails inside a step leaves only that lambda, so the names are still
        // checked and show what the failure did to them.
        step.act();
        for (const auto& [name, part] : step.names) {
            SCOPED_TRACE(name);
            EXPECT_EQ(PART_ask_part_of_name(name.c_str()), part ? *part : nullptr);
        }
    }
    // Saving under another name wrote this file, and TearDown closes parts without removing files.
    std::remove(path("named_one.prt").c_str());
}

TEST(PartRegistrations, KeepEveryCallInOrder) {
    // Registrations belong to the process, not to a part, so no fixture clears them. Without this
    // call the exact lists below could hold entries from elsewhere.
    Rule::ClearRegistrations();
    KBL_register_excluded_class("orvo_a");
    KBL_register_excluded_class("orvo_a");
    // A null folder is recorded as an empty string, not dropped, so the list still shows one entry
    // for one call.
    ZRK_file_exclude_app_dir(nullptr);
    EXPECT_EQ(Rule::AskExcludedClassRegistrations(), (std::vector<std::string>{"orvo_a", "orvo_a"}));
    EXPECT_EQ(Rule::AskExcludedAppDirs(), std::vector<std::string>{""});
    EXPECT_TRUE(KBL_is_excluded_class("orvo_a"));
    RM_set_type_class_mapping(53, 80, 1234, nullptr);
    // The mapping is keyed by both numbers together: (53, 80) gives 1234, while (53, 81) was never
    // set and gives 0.
    EXPECT_EQ(RM_ask_type_class_mapping(53, 80), 1234);
    EXPECT_EQ(RM_ask_type_class_mapping(53, 81), 0);
    EXPECT_EQ(Part::AskShipModuleRoot(), nullptr);
}

TEST_F(Parts, CopiesLandBesideTheirSourceAndGoWithAnUndoneMark) {
    ::mkdir(path("copies").c_str(), 0755);
    PART_part* a = PART_create_part(path("copies/a.prt").c_str(), PART_UNITS_METRIC);
    const std::string uid = PART_ask_uid(a).str();
    EXPECT_EQ(uid.size(), 32u);
    // Copying works from the file by its path, so a has to be on disk first.
    PART_save(a);
    EXPECT_EQ(PART_ask_part_of_uid(uid.c_str()), a);

    struct Case {
        const char* what;
        std::string name;
        int code;
    };
    // Loaded names are compared without their folder, so elsewhere/a.prt clashes with the loaded
    // a. copies/a.prt is both loaded and on disk, and the loaded part decides the code; c.prt
    // below is only on disk and gets PART_ERR_FILE_EXISTS.
    const Case cases[] = {
        {"a new name", path("copies/b.prt"), 0},
        {"a loaded part's name", path("elsewhere/a.prt"), PART_ERR_ALREADY_LOADED},
        {"a file already there", path("copies/a.prt"), PART_ERR_ALREADY_LOADED},
        {"a control character", path("copies/b\x01.prt"), PART_ERR_BAD_FILE_NAME},
        {"no name", "", PART_ERR_NO_FILE_NAME},
    };
    for (const Case& c : cases) EXPECT_EQ(PART_validate_part_for_creation(c.name.c_str()), c.code) << c.what;
    { std::ofstream(path("copies/c.prt")) << "x"; }
    EXPECT_EQ(PART_validate_part_for_creation(path("copies/c.prt").c_str()), PART_ERR_FILE_EXISTS);

    // A name without a folder lands in the source's folder; the copy keeps
    // the source's identifier until it is given its own.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "copy");
    PART_part* b = nullptr;
    ASSERT_EQ(PART_copy_part(path("copies/a.prt").c_str(), "b.prt", &b), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(PART_ask_filename_of_part(b)), path("copies/b.prt"));
    // Unlike creating a part, copying one does not change the work part.
    EXPECT_EQ(CONTEXT_ask_work_part(), a);
    EXPECT_EQ(PART_ask_uid(b).str(), uid);
    PART_set_uid_and_date(b);
    EXPECT_NE(PART_ask_uid(b).str(), uid);
    // c.prt was written above, so this copy is refused and b is set to null. The first copy is
    // still loaded, though, and from here it can be reached only by its file name or identifier.
    EXPECT_EQ(PART_copy_part(path("copies/a.prt").c_str(), "c.prt", &b), PART_ERR_FILE_EXISTS);
    EXPECT_EQ(b, nullptr);
    // Undone: the copy leaves the session and its file goes.
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXPECT_EQ(PART_ask_part_of_filename(path("copies/b.prt").c_str()), nullptr);
    EXPECT_FALSE(std::ifstream(path("copies/b.prt")).good());
    EXPECT_EQ(PART_ask_loaded_parts(), std::vector<PART_part*>{a});

    // Kept: the copy stays; its identifier survives saving and opening.
    ASSERT_EQ(PART_copy_part(path("copies/a.prt").c_str(), "b.prt", &b), 0);
    // The new identifier must be given before the save, or the file would keep the one copied from
    // a. Since the two then differ, the lookup by identifier at the end can tell b from a.
    PART_set_uid_and_date(b);
    const std::string own = PART_ask_uid(b).str();
    PART_save(b);
    // Unloading, unlike undoing the copy, leaves the file where it is.
    PART_unload_single_part(b, false);
    EXPECT_TRUE(std::ifstream(path("copies/b.prt")).good());
    b = PART_open(path("copies/b.prt").c_str());
    EXPECT_EQ(PART_ask_uid(b).str(), own);
    EXPECT_EQ(PART_ask_part_of_uid(own.c_str()), b);
}

}  // namespace
