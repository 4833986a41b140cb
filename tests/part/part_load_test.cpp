// Assemblies opened with their components partly loaded, and loading such
// parts fully: what a partly loaded part shows, the tags that stay valid,
// failed loads that leave nothing half-read, and saves that keep what was not
// read.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "error_code.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// Reads the whole file unchanged, since binary mode translates no line ends. A file that cannot be
// opened gives an empty string and no error, so the tests read the bytes while the file still
// exists and put them back later with writeBytes.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the content of the file, or makes the file anew if it was removed. The unnamed stream
// is closed at the end of the statement, so the bytes are in the file before the next call opens
// it.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Ties the freeing of a load status to a scope, so that it also happens when a failing ASSERT
// leaves the test early. The tests give each loading call a Status of its own and read the arrays
// in it only within that scope.
struct Status {
    PART_load_status_s s;
    ~Status() { PART_free_load_status(&s); }
};

// On disk: an assembly with one component whose part holds an expression and
// a reference set listing it. Each test starts from a session with nothing
// loaded.
class PartLoad : public ::testing::Test {
protected:
    // Builds both files through the part functions themselves, child first, and closes everything
    // at the end. A test thus gets nothing but the files: whatever it finds in the session was
    // read from disk by its own calls.
    void SetUp() override {
        PART_close_all();
        // The process id in the file names keeps test processes that run at the same time from
        // overwriting each other's files. Within one process the names repeat from test to test,
        // which is why TearDown removes the files.
        std::string tag = std::to_string(getpid());
        m_childName = "partload_child_" + tag;
        m_assemblyFile = ::testing::TempDir() + "partload_assy_" + tag + ".prt";
        m_childFile = ::testing::TempDir() + m_childName + ".prt";
        PART_part* child = PART_create_part(m_childFile.c_str(), PART_UNITS_METRIC);
        EXP_expression* length = EXP_create_exp(OM_ask_object_tag(child), "length", "25", nullptr);
        double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        tag_t model = PART_create_ref_set(child, "MODEL", origin, matrix);
        (void)length;
        // POINT_create is given no part, so the child is made the work part first. The tests count
        // on finding the point among the child's objects.
        CONTEXT_set_work_part(child);
        tag_t member = POINT_create(origin);  // what a reference set shows: geometry
        REFSET_add_members(model, 1, &member);
        PART_save(child);
        PART_part* assembly = PART_create_part(m_assemblyFile.c_str(), PART_UNITS_METRIC);
        // The component refers to the child by part name and to the reference set by its name, not
        // by pointer or tag. Opening the assembly later has to find the child's file from that
        // name.
        ASSY_create_component(assembly, m_childName.c_str(), "MODEL");
        PART_save(assembly);
        PART_close_all();
    }
    // Closes the parts before their files go. Some tests have already removed or replaced the
    // child's file; a removal that finds nothing only returns an error, which is ignored here.
    void TearDown() override {
        PART_close_all();
        std::remove(m_assemblyFile.c_str());
        std::remove(m_childFile.c_str());
    }

    PART_part* openPartly(Status& status) {
        return PART_open_assembly(m_assemblyFile.c_str(), PART_COMPONENTS_PARTLY_LOADED, &status.s);
    }
    // Looks the child up again at each call and gives null while it is not loaded, so the tests
    // also use it to ask whether the child is in the session at all.
    PART_part* child() const { return PART_ask_part_of_name(m_childName.c_str()); }

    // The partly loaded state: the part's record without its model.
    void expectPartlyLoaded(PART_part* part) {
        EXPECT_FALSE(PART_is_fully_loaded(part));
        // The expression made in SetUp is in the file but not among the objects of the partly
        // loaded part. After a full load the same question gives one expression, which is how the
        // tests tell the two states apart.
        EXPECT_TRUE(OBJ_ask_objects_of_type(part, OBJ_TYPE_EXPRESSION).empty());
        tag_t model = OCC_find_ref_set_by_name(part, "MODEL");
        // The reference set belongs to what a partly loaded part does have. An ASSERT in this
        // helper returns from the helper only; the calling test is marked as failed but goes on.
        ASSERT_NE(model, NULL_TAG);
        // The point in the set is not read yet, so a member that is listed reads as NULL_TAG. The
        // number of members is not checked: an empty list passes too.
        for (tag_t member : REFSET_ask_members(model)) EXPECT_EQ(member, NULL_TAG);
    }

    std::string m_childName, m_assemblyFile, m_childFile;
};

// Takes tags of the part, its reference set and its occurrences while the component is partly
// loaded, loads it fully, and compares. Code that kept such tags must be able to go on using them
// after the load.
TEST_F(PartLoad, PartlyLoadedComponentLoadsFullyUnderTheTagsHandedOut) {
    Status opened;
    PART_part* assembly = openPartly(opened);
    // The status counts the component's part and not the assembly itself: one component gives one
    // entry, and that entry names the child's file.
    ASSERT_EQ(opened.s.n_parts, 1);
    EXPECT_FALSE(opened.s.failed);
    EXPECT_EQ(opened.s.statuses[0], 0);
    EXPECT_EQ(opened.s.file_names[0], m_childFile);
    EXPECT_EQ(CONTEXT_ask_work_part(), assembly);
    EXPECT_TRUE(PART_is_fully_loaded(assembly));

    PART_part* part = child();
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(PART_ask_units(part), PART_UNITS_METRIC);
    expectPartlyLoaded(part);
    // These tags are taken before the full load on purpose. If the load replaced the objects
    // instead of filling the part in place, the comparisons further down would fail.
    tag_t partTag = OM_ask_object_tag(part);
    tag_t model = OCC_find_ref_set_by_name(part, "MODEL");
    tag_t root = ASSY_ask_root_part_occ(assembly);
    std::vector<tag_t> occs = ASSY_ask_part_occ_children(root);
    ASSERT_EQ(occs.size(), 1u);
    EXPECT_EQ(OCC_ask_part_of_part_occ(occs[0]), part);
    EXPECT_EQ(OCC_ask_ref_set_name(occs[0]).str(), "MODEL");

    Status loaded;
    // Takes a count and an array of parts, here one part and its address. The same pointer is used
    // again afterwards, so the load must not exchange the part object for a new one.
    PART_ensure_parts_fully_loaded(1, &part, &loaded.s);
    ASSERT_EQ(loaded.s.n_parts, 1);
    EXPECT_FALSE(loaded.s.failed);
    EXPECT_EQ(loaded.s.statuses[0], 0);

    EXPECT_TRUE(PART_is_fully_loaded(part));
    EXPECT_EQ(OM_ask_object_tag(child()), partTag);
    EXPECT_EQ(OCC_find_ref_set_by_name(part, "MODEL"), model);
    // The occurrence tree was built while the child was partly loaded. It must come out with the
    // same tags, not as a second set of occurrences for the same component.
    EXPECT_EQ(ASSY_ask_part_occ_children(root), occs);
    std::vector<tag_t> expressions = OBJ_ask_objects_of_type(part, OBJ_TYPE_EXPRESSION);
    ASSERT_EQ(expressions.size(), 1u);
    std::vector<tag_t> points = OBJ_ask_objects_of_type(part, OBJ_TYPE_POINT);
    ASSERT_EQ(points.size(), 1u);
    // The reference the record held to the model is filled, back link and all.
    EXPECT_EQ(REFSET_ask_members(model), points);
    EXPECT_EQ(REFSET_ask_sets_of_object(points[0]), std::vector<tag_t>{model});
    // An occurrence of the point can be asked for only now: before the full load the point had no
    // tag to ask with. The part occurrence handed out earlier still serves as the way to it.
    tag_t occ = OCC_find_occurrence(occs[0], points[0]);
    EXPECT_NE(occ, NULL_TAG);
    EXPECT_EQ(OCC_ask_prototype(occ), points[0]);

    // Loading a loaded part again changes nothing.
    Status again;
    PART_ensure_parts_fully_loaded(1, &part, &again.s);
    EXPECT_FALSE(again.s.failed);
    EXPECT_EQ(OBJ_ask_objects_of_type(part, OBJ_TYPE_EXPRESSION), expressions);
}

// Each case spoils the child's file after the part was partly loaded, so that the failure falls on
// the second reading. It then puts the file back and loads the same part again. The restored file
// and the closing at the end of the round let the next case start from the same state.
TEST_F(PartLoad, FailedFullLoadLeavesThePartAsItWasAndALaterLoadSucceeds) {
    const struct {
        const char* what;
        const char* replacement;  // null: the file is removed
        int code;
    } cases[] = {
        {"file removed", nullptr, ERROR_FILE_NOT_FOUND},
        {"file no part file", "not a part file at all, only text", PART_ERR_NOT_A_PART_FILE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be read before the file is spoiled, as these bytes are the only copy from which it
        // is restored.
        std::string bytes = readBytes(m_childFile);
        Status opened;
        openPartly(opened);
        PART_part* part = child();
        ASSERT_NE(part, nullptr);
        if (c.replacement)
            writeBytes(m_childFile, c.replacement);
        else
            std::remove(m_childFile.c_str());

        Status failed;
        // The failure comes back in the status, not as an exception: failed is set and the part's
        // entry holds the error code. The call can therefore stand outside CodeOf.
        PART_ensure_parts_fully_loaded(1, &part, &failed.s);
        ASSERT_EQ(failed.s.n_parts, 1);
        EXPECT_TRUE(failed.s.failed);
        EXPECT_EQ(failed.s.statuses[0], c.code);
        expectPartlyLoaded(part);

        writeBytes(m_childFile, bytes);
        Status loaded;
        // Uses the pointer from before the failure. The retry must succeed without the part being
        // closed and opened again, so a failed load may leave no mark that blocks a later one.
        PART_ensure_parts_fully_loaded(1, &part, &loaded.s);
        EXPECT_FALSE(loaded.s.failed);
        EXPECT_EQ(OBJ_ask_objects_of_type(part, OBJ_TYPE_EXPRESSION).size(), 1u);
        PART_close_all();
    }
}

// Asks for three parts at once: one already full, a null pointer and one partly loaded. The
// entries keep the places of the array, and the null in the middle does not keep the third part
// from being loaded, although failed is set for the whole call.
TEST_F(PartLoad, StatusListsEveryPartAskedForInOrder) {
    Status opened;
    PART_part* assembly = openPartly(opened);
    PART_part* parts[] = {assembly, nullptr, child()};
    Status status;
    PART_ensure_parts_fully_loaded(3, parts, &status.s);
    ASSERT_EQ(status.s.n_parts, 3);
    EXPECT_TRUE(status.s.failed);
    EXPECT_EQ(status.s.statuses[0], 0);
    EXPECT_EQ(status.s.statuses[1], PART_ERR_INVALID_PART);
    EXPECT_EQ(status.s.statuses[2], 0);
    EXPECT_EQ(status.s.file_names[0], m_assemblyFile);
    EXPECT_TRUE(PART_is_fully_loaded(child()));
    // Without a status there is no place to report to, so a null status pointer is itself an error
    // and is raised, although parts[0] is fully loaded already.
    EXPECT_EQ(CodeOf([&] { PART_ensure_parts_fully_loaded(1, parts, nullptr); }), ERROR_NULL_PTR);
}

TEST_F(PartLoad, SavingAPartlyLoadedPartKeepsWhatWasNotRead) {
    Status opened;
    openPartly(opened);
    PART_part* part = child();
    std::string bytes = readBytes(m_childFile);
    std::remove(m_childFile.c_str());
    // Without its file the rest cannot be read: the save is refused, and
    // writes nothing.
    EXPECT_EQ(CodeOf([&] { PART_save(part); }), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(access(m_childFile.c_str(), F_OK), 0);
    expectPartlyLoaded(part);

    writeBytes(m_childFile, bytes);
    // With the file back the save first reads what was missing and then writes, which leaves the
    // part fully loaded. Writing only the partly loaded state would have lost the expression and
    // the point.
    PART_save(part);
    EXPECT_TRUE(PART_is_fully_loaded(part));
    PART_close_all();
    // Opens the saved file afresh, because the part in memory could look complete while the file
    // is not. One expression and one member are what SetUp put there.
    PART_part* reopened = PART_open(m_childFile.c_str());
    EXPECT_EQ(OBJ_ask_objects_of_type(reopened, OBJ_TYPE_EXPRESSION).size(), 1u);
    EXPECT_EQ(REFSET_ask_members(OCC_find_ref_set_by_name(reopened, "MODEL")).size(), 1u);
}

// Puts units that no part can have into the child's file and expects the same refusal on both ways
// in: an exception when the part is opened alone, an entry in the status when it is opened as a
// component.
TEST_F(PartLoad, UnitsNoPartHasAreRefusedOpenedAloneOrAsAComponent) {
    const OM::AttributeId& units = *OM::OM_find_attribute(PART_partClassId, "m_units");
    std::string good = readBytes(m_childFile);
    for (int bad : {0, 3, -1}) {
        SCOPED_TRACE(bad);
        // The round before left a file with bad units, which can no longer be opened. Each round
        // therefore starts again from the good bytes.
        writeBytes(m_childFile, good);
        // Sets the attribute directly in the object model, and the save accepts it. The check
        // under test is thus the one made when the file is read.
        OM_set_int(PART_open(m_childFile.c_str()), units, bad);
        PART_save(child());
        PART_close_all();
        // Counted after everything was closed. The refused open must come back to exactly this
        // number, so the objects it had already made from the file have to be gone again.
        std::size_t live = OM::OM_ask_live_object_count();
        try {
            PART_open(m_childFile.c_str());
            // Reached only if the open raised nothing. ADD_FAILURE records this without leaving
            // the test, so the remaining values are still tried.
            ADD_FAILURE() << "units " << bad << " loaded";
        } catch (Error::Exception& e) {
            e.Acknowledge();
            EXPECT_EQ(e.askCode(), PART_ERR_DAMAGED);
            // The text must name the file and the value found, for instance ending in "has units
            // 3" for the second round. It is searched for, not compared whole, so the message may
            // say more around it.
            EXPECT_NE(e.askText().find(m_childFile + " is damaged: its part has units " + std::to_string(bad)),
                      std::string::npos)
                << e.askText();
        }
        EXPECT_TRUE(PART_ask_loaded_parts().empty());
        EXPECT_EQ(OM::OM_ask_live_object_count(), live);

        Status status;
        PART_open_assembly(m_assemblyFile.c_str(), PART_COMPONENTS_PARTLY_LOADED, &status.s);
        ASSERT_EQ(status.s.n_parts, 1);
        EXPECT_EQ(status.s.statuses[0], PART_ERR_DAMAGED);
        EXPECT_EQ(child(), nullptr);
        PART_close_all();
    }
}

// Opens the same assembly with each loading option, then with a component whose file does not
// exist. The childFull column counts only where the child is loaded at all.
TEST_F(PartLoad, ComponentLoadingOptionsAndMissingComponentFiles) {
    const struct {
        int loading;
        bool childLoaded, childFull;
    } cases[] = {
        {PART_COMPONENTS_NOT_LOADED, false, false},
        {PART_COMPONENTS_PARTLY_LOADED, true, false},
        {PART_COMPONENTS_FULLY_LOADED, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loading);
        Status status;
        PART_part* assembly = PART_open_assembly(m_assemblyFile.c_str(), c.loading, &status.s);
        EXPECT_EQ(CONTEXT_ask_work_part(), assembly);
        EXPECT_EQ(child() != nullptr, c.childLoaded);
        if (child()) {
            EXPECT_EQ(PART_is_fully_loaded(child()), c.childFull);
        }
        // Holds for all three options: leaving a component out because the option says so is not a
        // failure.
        EXPECT_FALSE(status.s.failed);
        PART_close_all();
    }

    // A component whose file is missing stays out; the status names it.
    PART_part* assembly = PART_open(m_assemblyFile.c_str());
    // A component can be made for a name that no loaded part and no file has. The gap shows only
    // when the assembly is opened again and the file is looked for.
    ASSY_create_component(assembly, "partload_ghost", nullptr);
    PART_save(assembly);
    PART_close_all();
    Status status;
    PART_open_assembly(m_assemblyFile.c_str(), PART_COMPONENTS_PARTLY_LOADED, &status.s);
    // Two entries in the order the components were made: 0 for the child, which loads, and 1 for
    // the missing one. The path reported is the one expected beside the assembly, with .prt added
    // to the part name.
    ASSERT_EQ(status.s.n_parts, 2);
    EXPECT_TRUE(status.s.failed);
    EXPECT_EQ(status.s.statuses[0], 0);
    EXPECT_EQ(status.s.statuses[1], ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(status.s.file_names[1], ::testing::TempDir() + "partload_ghost.prt");
    EXPECT_EQ(PART_ask_part_of_name("partload_ghost"), nullptr);
    EXPECT_NE(child(), nullptr);
}

TEST_F(PartLoad, PartAttributesAreReadFromTheFileWithoutLoadingThePart) {
    PART_part* child = PART_open(m_childFile.c_str());
    tag_t part = OM_ask_object_tag(child);
    Attr::Value length(2.5);
    length.SetUnit("m");
    Attr::SetUserAttribute(part, "ship", "SA_COMPONENT_GRID_ID", Attr::Value(UString("Grid-A")));
    Attr::SetUserAttribute(part, "", "frames", Attr::Value(12));
    Attr::SetUserAttribute(part, "", "length", length);
    Attr::SetUserAttribute(part, "", "approved", Attr::Value::Boolean(true));
    Attr::SetUserAttribute(part, "", "issued", Attr::Value::Date("2026-12-13"));
    // An attribute of another object of the part is no part attribute.
    tag_t expression = OBJ_ask_objects_of_type(child, OBJ_TYPE_EXPRESSION).at(0);
    Attr::SetUserAttribute(expression, "", "note", Attr::Value(UString("kept with the expression")));
    PART_save(child);
    PART_close_all();

    std::vector<Attr::UserAttribute> read = PART_ask_part_attrs_in_file(m_childFile.c_str());
    EXPECT_TRUE(PART_ask_loaded_parts().empty());
    // Six attributes were set but five are read: the note belongs to the expression. The five come
    // in the order they were set, across categories, and the checks below rely on that order.
    ASSERT_EQ(read.size(), 5u);
    EXPECT_EQ(read[0].title.str(), "SA_COMPONENT_GRID_ID");
    EXPECT_EQ(read[0].category.str(), "ship");
    EXPECT_EQ(read[0].value.GetType(), Attr::TYPE_STRING);
    EXPECT_EQ(read[0].value.GetString().str(), "Grid-A");
    EXPECT_EQ(read[1].value.GetType(), Attr::TYPE_INTEGER);
    EXPECT_EQ(read[1].value.GetInteger(), 12);
    EXPECT_EQ(read[2].value.GetType(), Attr::TYPE_REAL);
    EXPECT_EQ(read[2].value.GetReal(), 2.5);
    EXPECT_EQ(read[2].value.GetUnit().str(), "m");
    EXPECT_EQ(read[3].value.GetType(), Attr::TYPE_BOOLEAN);
    EXPECT_TRUE(read[3].value.GetLogical());
    EXPECT_EQ(read[4].value.GetType(), Attr::TYPE_DATE);
    EXPECT_EQ(read[4].value.GetString().str(), "2026-12-13");

    // A part file saved before the part attributes were kept beside the
    // objects is not read as having none: the part is loaded for the reading
    // and closed again, or read as it stands when it is loaded.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(m_childFile.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE part_attributes;", nullptr, nullptr, nullptr), SQLITE_OK);
    // Closed before the part functions are called again, so that this connection does not hold the
    // file while they read it.
    sqlite3_close(db);
    // Joins the titles into one string, so that a single comparison checks the number, the order
    // and the names of the attributes.
    auto titles = [](const std::vector<Attr::UserAttribute>& attributes) {
        std::string s;
        for (const Attr::UserAttribute& a : attributes) s += a.title.str() + ";";
        return s;
    };
    const std::string all = "SA_COMPONENT_GRID_ID;frames;length;approved;issued;";
    EXPECT_EQ(titles(PART_ask_part_attrs_in_file(m_childFile.c_str())), all);
    EXPECT_TRUE(PART_ask_loaded_parts().empty());
    EXPECT_EQ(CONTEXT_ask_user_root_part_p(), nullptr);
    PART_part* reopened = PART_open(m_childFile.c_str());
    Attr::SetUserAttribute(OM_ask_object_tag(reopened), "", "unsaved", Attr::Value(1));
    // Now that the part is loaded, the answer comes from memory: the unsaved attribute appears
    // although the file does not have it.
    EXPECT_EQ(titles(PART_ask_part_attrs_in_file(m_childFile.c_str())), all + "unsaved;");
    // The part was open before the reading, so it must still be open after it. Only a part loaded
    // just for the reading is closed again.
    EXPECT_EQ(PART_ask_loaded_parts().size(), 1u);
    PART_close_all();

    // A missing file and a file of something else are refused.
    std::string other = ::testing::TempDir() + "partload_text_" + std::to_string(getpid()) + ".prt";
    writeBytes(other, "not a part");
    struct Case {
        std::string path;
        int code;
    } refused[] = {{other, PART_ERR_NOT_A_PART_FILE},
                   {::testing::TempDir() + "partload_none.prt", ERROR_FILE_NOT_FOUND}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CodeOf([&] { PART_ask_part_attrs_in_file(c.path.c_str()); }), c.code);
    }
    std::remove(other.c_str());
}

// Opens a second part quietly beside the assembly. The work part and the root part must stay the
// assembly, and a file that fails must be reported in the status, with no exception and no part
// left behind.
TEST_F(PartLoad, AQuietOpenKeepsTheWorkPartAndReportsAFailureWithNothingLoaded) {
    PART_part* assembly = PART_open(m_assemblyFile.c_str());
    int callbacks = 0;
    // The callback gets the address of the counter and adds one for each change of the work part.
    // Comparing the work part before and after would miss a change that was made and taken back.
    int id = CONTEXT_add_chg_work_part_cb([](PART_part*, PART_part*, void* n) { ++*static_cast<int*>(n); }, &callbacks);
    Status status;
    PART_part* child = PART_open_quiet(m_childFile.c_str(), &status.s);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(PART_is_fully_loaded(child));
    EXPECT_EQ(CONTEXT_ask_work_part(), assembly);
    EXPECT_EQ(CONTEXT_ask_user_root_part_p(), assembly);
    EXPECT_EQ(callbacks, 0);
    ASSERT_EQ(status.s.n_parts, 1);
    EXPECT_FALSE(status.s.failed);
    EXPECT_EQ(status.s.statuses[0], 0);
    Status again;
    EXPECT_EQ(PART_open_quiet(m_childFile.c_str(), &again.s), child) << "a loaded part is taken as it is";

    std::string broken = ::testing::TempDir() + "partload_broken_" + std::to_string(getpid()) + ".prt";
    // The first 600 bytes of a real part file: it starts like one but breaks off. The test asks
    // only for some error code, not for a particular one.
    writeBytes(broken, readBytes(m_childFile).substr(0, 600));
    Status failed;
    EXPECT_EQ(PART_open_quiet(broken.c_str(), &failed.s), nullptr);
    EXPECT_TRUE(failed.s.failed);
    ASSERT_EQ(failed.s.n_parts, 1);
    EXPECT_NE(failed.s.statuses[0], 0);
    EXPECT_EQ(failed.s.file_names[0], broken);
    // The assembly and the child; the broken file must add no third part.
    EXPECT_EQ(PART_ask_loaded_parts().size(), 2u);
    EXPECT_EQ(CONTEXT_ask_work_part(), assembly);
    // The callback points to a counter that lives on the stack of this test, so it is taken out
    // before the test ends.
    CONTEXT_remove_chg_work_part_cb(id);
    std::remove(broken.c_str());
}

}  // namespace
