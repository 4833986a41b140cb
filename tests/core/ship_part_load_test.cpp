// Making sure the part of an object is fully loaded: components opened
// partly with an assembly are loaded on demand, failed loads are reported,
// and the journalled form records a load that replays in a fresh session.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ship/no/ind/core/ship_building_tools.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship_fixture.h"
#include "vemo/error.h"
#include "vemo/journal.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"

using namespace Vemo;
using Vemo::Ship::SHIP_BUILDING_TOOLS_FullyLoadPart;

namespace {

// On disk: an assembly with a component whose part holds a box. Each test
// opens the assembly with the component partly loaded.
class ShipPartLoad : public ::testing::Test {
protected:
    // The plate is saved before the assembly because the component refers to it by name. Names and
    // file paths are copied into strings here since openAssembly closes both parts, after which
    // their pointers may no longer be used.
    void SetUp() override {
        PART_close_all();
        PART_part* plate = ShipFx::NewPart("partload_plate");
        ShipFx::MakeBox(plate, 100, 50, 10);
        m_plateName = PART_ask_name(plate).str();
        m_plateFile = PART_ask_filename_of_part(plate);
        PART_save(plate);
        PART_part* assembly = ShipFx::NewPart("partload_assembly");
        ASSY_create_component(assembly, m_plateName.c_str(), nullptr);
        m_assemblyFile = PART_ask_filename_of_part(assembly);
        PART_save(assembly);
        openAssembly();
    }
    // Recording is stopped first because a failed ASSERT in the journal test returns before its
    // own stop call. Some tests have already removed the plate file; removing it again merely
    // fails, and the result is ignored.
    void TearDown() override {
        Journal::StopRecording();
        PART_close_all();
        std::remove(m_assemblyFile.c_str());
        std::remove(m_plateFile.c_str());
    }

    // Gives a test a fresh session in which the component is only partly loaded. Part pointers and
    // the occurrence tag belong to the session just closed, so all three members are looked up
    // again. A missing component makes at(0) throw instead of leaving a bad tag.
    void openAssembly() {
        PART_close_all();
        PART_load_status_s status;
        m_assembly = PART_open_assembly(m_assemblyFile.c_str(), PART_COMPONENTS_PARTLY_LOADED, &status);
        PART_free_load_status(&status);
        m_plate = PART_ask_part_of_name(m_plateName.c_str());
        m_plateOcc = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(m_assembly)).at(0);
    }
    // Empty while the plate is partly loaded and one body afterwards, which gives the tests proof
    // of a load that does not rest on the loaded flag alone.
    std::vector<tag_t> bodies() const { return OBJ_ask_objects_of_type(m_plate, OBJ_TYPE_SOLID_BODY); }

    std::string m_plateName, m_plateFile, m_assemblyFile;
    // Valid only until the next openAssembly, like the two members below.
    PART_part* m_assembly = nullptr;
    PART_part* m_plate = nullptr;
    tag_t m_plateOcc = NULL_TAG;
};

// Runs the plain and the journalled function on both kinds of tag, the component's occurrence in
// the assembly and the part itself. All four combinations must load the same part.
TEST_F(ShipPartLoad, PartOfAPartlyLoadedComponentIsLoadedFully) {
    const struct {
        const char* what;
        bool journalled;
        bool byOccurrence;
    } cases[] = {
        {"part occurrence", false, true},
        {"part", false, false},
        {"part occurrence, journalled", true, true},
        {"part, journalled", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous row left the plate fully loaded, so each row needs the assembly reopened.
        openAssembly();
        ASSERT_FALSE(PART_is_fully_loaded(m_plate));
        EXPECT_TRUE(bodies().empty());
        tag_t tag = c.byOccurrence ? m_plateOcc : OM_ask_object_tag(m_plate);
        EXPECT_TRUE(c.journalled ? SHIP_UTILS_loadPartOfObjectAndJournal(tag) : SHIP_UTILS_loadPartOfObject(tag));
        EXPECT_TRUE(PART_is_fully_loaded(m_plate));
        ASSERT_EQ(bodies().size(), 1u);
        // The body can be found under the component only after the load, so this also checks that
        // the open assembly sees the newly loaded geometry.
        tag_t bodyOcc = OCC_find_occurrence(m_plateOcc, bodies()[0]);
        EXPECT_NE(bodyOcc, NULL_TAG);
        // Once loaded, the part's objects and their occurrences answer at once.
        EXPECT_TRUE(SHIP_UTILS_loadPartOfObject(bodyOcc));
        EXPECT_TRUE(SHIP_UTILS_loadPartOfObjectAndJournal(bodies()[0]));
    }
}

// The plate stays partly loaded in the session while its file is gone, so completing the load must
// fail. The two utility functions report that by returning false, whereas
// SHIP_BUILDING_TOOLS_FullyLoadPart raises the file error with a text of its own.
TEST_F(ShipPartLoad, FailedLoadIsReportedAndLeavesThePartPartlyLoaded) {
    std::remove(m_plateFile.c_str());
    EXPECT_FALSE(SHIP_UTILS_loadPartOfObject(m_plateOcc));
    EXPECT_FALSE(SHIP_UTILS_loadPartOfObjectAndJournal(m_plateOcc));
    try {
        SHIP_BUILDING_TOOLS_FullyLoadPart(m_plateOcc);
        ADD_FAILURE() << "a failed load raises";
    } catch (Error::Exception& e) {
        EXPECT_EQ(e.askCode(), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(e.askText(), "Failed to load part.");
    }
    // Checked after three failed attempts: none of them may mark the part as loaded or leave some
    // of its bodies behind.
    EXPECT_FALSE(PART_is_fully_loaded(m_plate));
    EXPECT_TRUE(bodies().empty());
}

// The assembly was opened directly and counts as fully loaded although its component does not.
// Asking for the assembly must therefore succeed without touching the component, whose file no
// longer exists.
TEST_F(ShipPartLoad, LoadedPartsNeedNoLoadAndObjectsOfNoPartGiveFalse) {
    std::remove(m_plateFile.c_str());  // a load would fail now
    EXPECT_TRUE(SHIP_UTILS_loadPartOfObject(OM_ask_object_tag(m_assembly)));
    EXPECT_TRUE(SHIP_UTILS_loadPartOfObjectAndJournal(OM_ask_object_tag(m_assembly)));
    SHIP_BUILDING_TOOLS_FullyLoadPart(OM_ask_object_tag(m_assembly));
    double origin[3] = {0, 0, 0}, matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Creating and then deleting an object gives a tag that was once valid, a different case from
    // NULL_TAG.
    tag_t deleted = PART_create_ref_set(m_assembly, "GONE", origin, matrix);
    OCC_delete_ref_set(deleted);
    for (tag_t none : {NULL_TAG, deleted}) {
        EXPECT_FALSE(SHIP_UTILS_loadPartOfObject(none));
        EXPECT_FALSE(SHIP_UTILS_loadPartOfObjectAndJournal(none));
    }
    // There is nothing to compare: an exception leaving this call would fail the test.
    SHIP_BUILDING_TOOLS_FullyLoadPart(NULL_TAG);
}

// Records a journalled load, then runs the recorded text against a newly opened assembly.
// Recording is stopped before the text is read so that reopening the assembly does not become part
// of it.
TEST_F(ShipPartLoad, JournalledLoadReplaysInAFreshSession) {
    Journal::StartRecording(nullptr);
    ASSERT_TRUE(SHIP_UTILS_loadPartOfObjectAndJournal(m_plateOcc));
    Journal::StopRecording();
    std::string journal = Journal::RecordedText();
    EXPECT_NE(journal.find(".LoadFully()"), std::string::npos) << journal;
    EXPECT_NE(journal.find(".Dispose()"), std::string::npos) << journal;

    openAssembly();
    // Without this check the replay could pass merely because the plate was still loaded from the
    // recording.
    ASSERT_FALSE(PART_is_fully_loaded(m_plate));
    Journal::ReplayResult replay = Journal::ReplayText(journal, "load.jou");
    EXPECT_EQ(replay.code, 0) << replay.message << "\n" << journal;
    EXPECT_TRUE(PART_is_fully_loaded(m_plate));
    EXPECT_EQ(bodies().size(), 1u);
}

}  // namespace
