// Custom attributes and reference lines, which the ship utilities get made
// by automation classes through the ship collection: the ship attribute
// holder itself, and a stand-in of the reference-line builder registered
// under its class's name that records the calls.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ShipAttributeHolder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "ship_fixture.h"
#include "ship_jam_doubles.h"
#include "ship_test_feature.h"
#include "vemo/body_topology.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/journal.h"
#include "vemo/attr.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/om.h"
#include "vemo/update.h"

using namespace Vemo;
using ShipTest::JamDoubles;

namespace {

using Strings = std::vector<std::string>;
using Records = std::vector<FEATURE_RECORD*>;


// Runs two ship utilities that do their work through helper objects, and checks the outcome as
// well as that no helper stays alive. Attributes take the path from template text through a file
// and a setting to the real holder, and a recorded journal is replayed to set them again.
// Reference lines go through the doubles, whose recorded calls, profiles and faces are compared,
// along with the feature history and the update report. The fixtures put the doubles and the
// defaults in place before the part is made, and tear down the setting, the recording and the part
// afterwards.
std::vector<std::string> journalCalls(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

class ShipJamCalls : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();  // the module's feature method table, for the test features
        ShipTest::RegisterJamDoubles();
        ShipFx::SetShipDefaults();
        m_part = ShipFx::NewPart("jam_calls");
        // The part pointer, its tag and its CM part name the same part; the utilities and the
        // fixtures ask for different ones.
        m_partTag = OM_ask_object_tag(m_part);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
    }
    void TearDown() override {
        // The setting is not part data, so closing the part would leave it pointing at this test's
        // file.
        PMAN_set_builtin("PMAN_Ship_Attribute_Template_File", "");
        // Also covers a test that an exception ended while it was still recording.
        Journal::StopRecording();
        PART_close_all();
    }
    // Ship attribute holders alive in the part.
    int holders() const {
        // Counts by class id over the live objects of the part's partition, so a holder that was
        // made but not destroyed is found without knowing its tag.
        int n = 0;
        for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(m_part)))
            n += o->GetClassId() == ShipJA::ShipAttributeHolderClassId;
        return n;
    }
    // The attribute templates of ship objects, from a file of this text.
    void useTemplates(const std::string& text) {
        // Has to run before the utility is called, since the templates reach it only through this
        // setting.
        std::string path = ShipFx::TempPath("ship_attributes.tpl");
        ShipFx::WriteFile(path, text);
        PMAN_set_builtin("PMAN_Ship_Attribute_Template_File", path.c_str());
    }
    PART_part* m_part = nullptr;
    tag_t m_partTag = NULL_TAG;
    CM_part* m_cm = nullptr;
};

// The ship attribute holder a ship utility makes through the ship
// collection: nothing without objects, the templates' automatic attributes
// on every object, recorded as journal lines that set them again, and a unit
// the part lacks refused before anything is written.
TEST_F(ShipJamCalls, NoObjectsNoHolder) {
    tag_t body = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 10, 10, 10));
    // A negative count must be taken like zero, even though the array holds a valid body.
    for (int count : {0, -1}) {
        bool show = false;
        EXPECT_EQ(SHIP_UTILS_addAttribute(m_partTag, count, &body, true, &show), 0);
        EXPECT_FALSE(show);
    }
    EXPECT_EQ(holders(), 0);
}

TEST_F(ShipJamCalls, TheHolderSetsTheAttributesAndAJournalRepeatsIt) {
    // The columns are separated by tabs: name, owner, type, value, unit and a mark. YARD and LOAD
    // carry the mark auto, NOTE has a dash there and must not be set.
    useTemplates("YARD\tShip\ttext\tNorth\t-\tauto\nLOAD\tShip\treal\t2.5\tkg\tauto\nNOTE\tShip\ttext\tx\t-\t-\n");
    tag_t objects[] = {ShipFx::BodyOf(ShipFx::MakeBox(m_part, 10, 10, 10)),
                       ShipFx::BodyOf(ShipFx::MakeBox(m_part, 5, 5, 5, 20))};
    Journal::StartRecording(nullptr);
    bool show = false;
    EXPECT_EQ(SHIP_UTILS_addAttribute(m_partTag, 2, objects, true, &show), 0);
    Journal::StopRecording();
    for (tag_t o : objects) {
        Attr::UserAttribute a;
        // Asserted, because the value is read from a only when the attribute was found.
        ASSERT_TRUE(Attr::GetUserAttribute(o, "YARD", Attr::TYPE_STRING, &a));
        EXPECT_EQ(a.value.GetString().str(), "North");
        ASSERT_TRUE(Attr::GetUserAttribute(o, "LOAD", Attr::TYPE_REAL, &a));
        EXPECT_EQ(a.value.GetReal(), 2.5);
        EXPECT_EQ(a.value.GetUnit().str(), "kg");
        EXPECT_FALSE(Attr::HasUserAttribute(o, "NOTE", Attr::TYPE_STRING)) << "not an automatic one";
    }
    EXPECT_EQ(holders(), 0) << "the holder is destroyed";

    std::string journal = Journal::RecordedText();
    // Bodies features build are named through their features, which a
    // journal finds again in another session.
    std::string list = "[@body(@feature(1)), @body(@feature(2))]";
    // One call covers both objects, and the destruction is recorded too, so a replay cleans up
    // after itself.
    EXPECT_EQ(journalCalls(journal), (Strings{"$builder1 = Features.ShipCollection(@work).CreateShipAttributeHolder()",
                                              "$builder1.SetAttributesToObjects(object=" + list + ")",
                                              "$builder1.Destroy()"}));
    // Taken away first, so that finding YARD again below can only be the work of the replay.
    for (tag_t o : objects) Attr::DeleteUserAttribute(o, "YARD", Attr::TYPE_STRING);
    Journal::ReplayResult replay = Journal::ReplayText(journal, "attributes.jou");
    EXPECT_EQ(replay.code, 0) << replay.message;
    // The three recorded lines: create, set and destroy.
    EXPECT_EQ(replay.callsRun, 3);
    for (tag_t o : objects) EXPECT_TRUE(Attr::HasUserAttribute(o, "YARD", Attr::TYPE_STRING));
    EXPECT_EQ(holders(), 0);
}

TEST_F(ShipJamCalls, AFailingHolderIsDestroyedAndItsCodeIsTheAnswer) {
    // An inch unit is unknown in a millimetre part: nothing is written.
    useTemplates("YARD\tShip\ttext\tNorth\t-\tauto\nREACH\tShip\treal\t1\tin\tauto\n");
    tag_t body = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 10, 10, 10));
    // Errors reported earlier would spoil the count of exactly one at the end.
    Error::ClearReportedErrors();
    bool show = false;
    // The failure comes back as the return value and is not raised.
    EXPECT_EQ(SHIP_UTILS_addAttribute(m_partTag, 1, &body, true, &show), 512051);
    // YARD stands first in the templates and is valid by itself, so its absence shows that the
    // units are checked before the first attribute is written.
    EXPECT_FALSE(Attr::HasUserAttribute(body, "YARD", Attr::TYPE_STRING));
    EXPECT_EQ(holders(), 0);
    ASSERT_EQ(Error::AskReportedErrors().size(), 1u);
}

TEST_F(ShipJamCalls, TheDialogFlagFollowsTheCustomerDefaults) {
    tag_t body = ShipFx::BodyOf(ShipFx::MakeBox(m_part, 10, 10, 10));
    struct Case {
        const char* onCreate;
        const char* onEdit;
        bool creating;
        bool before;
        bool after;
    };
    // While creating, the create setting decides both ways, so false turns a true flag off. While
    // editing, the edit setting can only switch the flag on: with it false, the flag keeps
    // whatever value it had, true or false.
    const Case cases[] = {
        {"true", "false", true, false, true},   {"false", "true", true, true, false},
        {"false", "true", false, false, true},  {"true", "false", false, true, true},  // left alone
        {"true", "false", false, false, false},
    };
    for (const Case& c : cases) {
        PMAN_set_builtin("PMAN_Ship_Project_Settings_Custom_Attributes_Display_Attr_Dlog_Create", c.onCreate);
        PMAN_set_builtin("PMAN_Ship_Project_Settings_Custom_Attributes_Display_Attr_Dlog_Edit", c.onEdit);
        // Starts from the case's own value, because one branch leaves the flag as it finds it.
        bool show = c.before;
        EXPECT_EQ(SHIP_UTILS_addAttribute(m_partTag, 1, &body, c.creating, &show), 0);
        EXPECT_EQ(show, c.after) << "create " << c.onCreate << ", edit " << c.onEdit << ", creating " << c.creating
                                 << ", before " << c.before;
    }
}

TEST_F(ShipJamCalls, NoReferenceLineBuilderWithoutProfilesOrFaces) {
    // The first call has a profile but no faces, the second a face but no profiles; either gap is
    // enough to make no builder.
    FEATURE_RECORD* profile = ShipTest::MakeTestFeature(m_cm, "10");
    tag_t face = BODY_ask_faces(FREC_ask_body(profile)).at(0);
    std::map<tag_t, FEATURE_RECORD*> created;
    SHIP_UTILS_create_reference_lines({FREC_ask_body(profile)}, {}, profile, created);
    SHIP_UTILS_create_reference_lines({}, {face}, nullptr, created);
    EXPECT_TRUE(created.empty());
    EXPECT_TRUE(JamDoubles().calls.empty());
}

// History: before, record, other, later; lines are made on `before` and
// `later`. The line on `later` can only come in front of the record with it.
class ShipReferenceLines : public ShipJamCalls {
protected:
    void SetUp() override {
        // Has to come first, as the features below are made in the part it opens.
        ShipJamCalls::SetUp();
        // Features join the history in the order they are made, so these four lines fix the order
        // the tests rely on.
        before = ShipTest::MakeTestFeature(m_cm, "10");
        record = ShipTest::MakeTestFeature(m_cm, "20");
        other = ShipTest::MakeTestFeature(m_cm, "30");
        later = ShipTest::MakeTestFeature(m_cm, "40");
        face = BODY_ask_faces(FREC_ask_body(record)).at(0);
    }
    // The two new lines, in history order.
    Records newLines() {
        Records lines;
        // What is not one of the four known features counts as new; the order of the history is
        // kept.
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(m_cm))
            if (r != before && r != record && r != other && r != later) lines.push_back(r);
        return lines;
    }
    // The update report lists tags, so the records are turned into tags for the comparison.
    std::vector<tag_t> tags(const Records& records) {
        std::vector<tag_t> out;
        for (FEATURE_RECORD* r : records) out.push_back(ShipFx::TagOf(r));
        return out;
    }
    FEATURE_RECORD *before = nullptr, *record = nullptr, *other = nullptr, *later = nullptr;
    tag_t face = NULL_TAG;
};

TEST_F(ShipReferenceLines, NewLinesComeInFrontOfTheRecordWithTheirLaterParents) {
    std::map<tag_t, FEATURE_RECORD*> created;
    SHIP_UTILS_create_reference_lines({FREC_ask_body(before), FREC_ask_body(later)}, {face}, record, created);

    // One builder serves both profiles.
    EXPECT_EQ(JamDoubles().calls, Strings{"CreateReferenceLineBuilder"});
    EXPECT_EQ(JamDoubles().profiles, (std::vector<tag_t>{FREC_ask_body(before), FREC_ask_body(later)}));
    EXPECT_EQ(JamDoubles().faces, std::vector<tag_t>{face});
    EXPECT_TRUE(JamDoubles().liveBuilders.empty());

    Records lines = newLines();
    ASSERT_EQ(lines.size(), 2u);
    FEATURE_RECORD *onBefore = lines[0], *onLater = lines[1];
    // The history starts as before, record, other, later, with the new lines added at the end.
    // Each line then sits right behind its profile's feature; later itself had to move in front of
    // record, because onLater depends on it.
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm), (Records{before, onBefore, later, onLater, record, other}));
    EXPECT_EQ(created, (std::map<tag_t, FEATURE_RECORD*>{{ShipFx::TagOf(onBefore), onBefore}, {ShipFx::TagOf(onLater), onLater}}));
    // What moved or was pushed along is rebuilt, the record is left to its caller.
    EXPECT_EQ(Update::AskLastReport().rebuilt, tags({onBefore, later, onLater, other}));
    EXPECT_EQ(Update::AskLastReport().failed, std::vector<tag_t>{});
}

TEST_F(ShipReferenceLines, WithoutARecordTheLinesStayAtTheEnd) {
    std::map<tag_t, FEATURE_RECORD*> created;
    // The null record gives no place to move to, so the history keeps its order and only the new
    // line is rebuilt.
    SHIP_UTILS_create_reference_lines({FREC_ask_body(later)}, {face}, nullptr, created);
    Records lines = newLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm), (Records{before, record, other, later, lines[0]}));
    EXPECT_EQ(created, (std::map<tag_t, FEATURE_RECORD*>{{ShipFx::TagOf(lines[0]), lines[0]}}));
    EXPECT_EQ(Update::AskLastReport().rebuilt, tags({lines[0]}));
    EXPECT_TRUE(JamDoubles().liveBuilders.empty());
}

TEST_F(ShipReferenceLines, AFailingCommitPassesThroughAndTheBuilderStillGoes) {
    // Makes the double's commit raise this code.
    JamDoubles().failCommitCode = 3685001;
    std::map<tag_t, FEATURE_RECORD*> created;
    // The code reaches the caller as an exception here, unlike with the attributes, where it is
    // returned.
    EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_UTILS_create_reference_lines({FREC_ask_body(later)}, {face}, record, created); }),
              3685001);
    // The map is filled only after a commit that worked, so a caller that catches the error finds
    // no half-made entries.
    EXPECT_TRUE(created.empty());
    EXPECT_TRUE(newLines().empty());
    EXPECT_TRUE(JamDoubles().liveBuilders.empty());
}

}  // namespace
