// Every method member of every built automation class, called once through
// the journal reader on an object of its class, with the code the call must
// return there. The calls are rows of tests/fixtures/automation_calls.tsv:
//
//   class <TAB> method <TAB> journal line <TAB> code <TAB> why
//
// In the line, `$object` stands for a new object of the row's class (the work
// part for the ship collection), `$feature` for a test feature of the work
// part, `$body` for its body, `$face` for a face of that body and `$curve`
// for a line of the work part. A line that binds `$made` hands out a builder
// the sweep destroys after the call. A method of a built class without a row,
// or a row of a method that is not one, fails the sweep.
//
// A creator of the ship collection that makes its builder is also checked for
// what the builder leaves: made and destroyed, it leaves the session's part
// with the objects it had, and the part saved after it holds, reopened, the
// objects of the part saved before it, and no builder. A builder whose
// method ran is destroyed after the call and leaves nothing of its own: no
// object made with it, no builder made since (the rows and pairs its
// methods hand out) and no expression of those that nothing holds. Each
// creator's builder is also committed as it was made: a commit that fails
// leaves the part as it was, one that succeeds none of the builder's own
// objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../core/ship_test_feature.h"
#include "automation_fixture.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/journal.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

struct CallRow {
    std::string cls, method, line, why;
    int code = 0;
    int at = 0;  // record number in the file, for messages
};

std::vector<CallRow> callRows() {
    std::vector<CallRow> rows;
    int at = 0;
    for (const auto& c : AutoFx::Rows(std::string(KEELFORM_FIXTURES) + "/automation_calls.tsv")) {
        ++at;
        EXPECT_EQ(c.size(), 5u) << "row " << at << ": class, method, line, code, why";
        if (c.size() != 5) continue;
        rows.push_back(CallRow{c[0], c[1], c[2], c[4], std::stoi(c[3]), at});
    }
    return rows;
}

// Replaces every `$name` of the line (a whole name, not a longer one) by the
// text given for it.
std::string callsSubstitute(std::string line, const std::map<std::string, std::string>& values) {
    for (const auto& [name, text] : values) {
        const std::string token = "$" + name;
        for (std::size_t at = line.find(token); at != std::string::npos; at = line.find(token, at)) {
            const std::size_t end = at + token.size();
            const bool longer = end < line.size() && (std::isalnum(static_cast<unsigned char>(line[end])) || line[end] == '_');
            if (longer) {
                at = end;
                continue;
            }
            line.replace(at, token.size(), text);
            at += text.size();
        }
    }
    return line;
}

// The class each creator method of the ship collection makes.
const std::map<std::string, std::string>& callsCreatedClasses() {
    static const std::map<std::string, std::string> classes = [] {
        std::map<std::string, std::string> out;
        for (const auto& c : AutoFx::Rows(AutoFx::ModuleTables() + "/ship_collection_creators.tsv"))
            if (c.size() == 9) out[c[0]] = c[2];
        return out;
    }();
    return classes;
}

std::string byTag(tag_t tag) { return "#" + std::to_string(tag); }

// The objects of the part by class name.
std::map<std::string, int> objectsByClass(PART_part* part) {
    std::map<std::string, int> out;
    for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part)))
        ++out[OM_ask_class_name(o->GetClassId())];
    return out;
}

// The objects of a saved part by class name, read from the part reopened.
std::map<std::string, int> savedObjectsByClass(const std::string& path) {
    PART_part* part = PART_open(path);
    EXPECT_NE(part, nullptr) << path;
    if (!part) return {};
    std::map<std::string, int> out = objectsByClass(part);
    PART_close(part);
    return out;
}

// Whether nothing but the part's table of expressions holds the expression.
bool heldOnlyByTable(tag_t expression) {
    static const int table = OM::OM_ask_class_id("Vemo::EXP_table");
    for (OM::Object* holder : OM::OM_ask_holders(expression))
        if (holder->GetClassId() != table) return false;
    return true;
}

// The classes of builders among the counted objects.
std::vector<std::string> builderClasses(const std::map<std::string, int>& objects) {
    std::vector<std::string> out;
    for (const auto& [name, count] : objects)
        if (OM::IsSubClass(OM::OM_ask_class_id(name.c_str()), JAX_BASE_BUILDERClassId)) out.push_back(name);
    return out;
}

// The builders among the counted objects, and the objects that exist only
// for builders: their lists, selections, projection options and on-path
// dimensions.
std::map<std::string, int> builderOwnObjects(const std::map<std::string, int>& objects) {
    std::map<std::string, int> out;
    for (const auto& [name, count] : objects)
        for (const char* own : {"Vemo::JAX_BASE_BUILDER", "Vemo::UICOMPJA_list", "Vemo::SELECT_OBJECT_list",
                                "Vemo::SELECT_OBJECT", "Vemo::PROJDIR_DATA", "Vemo::OnPathDimBuilder"})
            if (const int id = OM::OM_ask_class_id(own); id && OM::IsSubClass(OM::OM_ask_class_id(name.c_str()), id))
                out[name] = count;
    return out;
}

class AutomationCalls : public ::testing::Test {
protected:
    void SetUp() override { AutoFx::Setup(); }
};

// The table and the built classes' method members agree one to one.
TEST_F(AutomationCalls, EveryMethodOfABuiltClassHasOneRow) {
    std::set<std::pair<std::string, std::string>> methods;
    for (const AutoFx::ClassRow& c : AutoFx::BuiltClasses(AutoFx::ModuleTables()))
        for (const AutoFx::MemberRow& m : c.members)
            if (m.type == 0) methods.insert({c.name, m.name});
    ASSERT_FALSE(methods.empty());
    std::map<std::pair<std::string, std::string>, int> rows;
    for (const CallRow& r : callRows()) {
        ++rows[{r.cls, r.method}];
        EXPECT_TRUE(methods.count({r.cls, r.method}))
            << "row " << r.at << ": " << r.cls << "." << r.method << " is no method of a built class";
    }
    for (const auto& m : methods)
        EXPECT_EQ(rows[m], 1) << m.first << "." << m.second << " needs one row in automation_calls.tsv";
}

// Each row's line, replayed in a new part on a new object of its class,
// stops with the row's code at its own line (or runs through with 0); what
// it made is destroyed after it.
TEST_F(AutomationCalls, EachMethodReturnsItsCodeThroughTheJournal) {
    const std::vector<CallRow> rows = callRows();
    ASSERT_FALSE(rows.empty());
    for (const CallRow& row : rows) {
        SCOPED_TRACE("row " + std::to_string(row.at) + ": " + row.cls + "." + row.method + " (" + row.why + ")");
        EXPECT_NE(row.line.find("." + row.method + "("), std::string::npos) << "the line calls another member";
        PART_part* part = AutoFx::NewPart("calls");
        CM_part* cm = PART_ask_cm_part_of_part_p(part);
        std::map<std::string, std::string> values;
        AutoFx::Made made;
        if (row.cls == "Features.ShipCollection") {
            // The part is readied for the builder the creator makes (the
            // workbooks, grids and reference sets its factory reads) as the
            // fixture readies it for an object of that class.
            const auto creates = callsCreatedClasses().find(row.method);
            ASSERT_NE(creates, callsCreatedClasses().end()) << "no creator row names " << row.method;
            AutoFx::MakeObject(creates->second);
            values["object"] = "Features.ShipCollection(@work)";
        } else {
            made = AutoFx::MakeObject(row.cls);
            ASSERT_NE(made.object, nullptr) << "the tests know no way to make a " << row.cls;
            values["object"] = byTag(made.tag);
        }
        const tag_t inputsFrom = OM::OM_ask_next_tag();
        if (row.line.find("$feature") != std::string::npos || row.line.find("$body") != std::string::npos ||
            row.line.find("$face") != std::string::npos) {
            FEATURE_RECORD* feature = ShipTest::MakeTestFeature(cm, "100");
            const tag_t body = FREC_ask_body(feature);
            std::vector<tag_t> faces = BODY_ask_faces(body);
            ASSERT_FALSE(faces.empty());
            values["feature"] = byTag(feature->ask_tag());
            values["body"] = byTag(body);
            values["face"] = byTag(faces.front());
        }
        if (row.line.find("$curve") != std::string::npos) {
            const double a[3] = {0, 0, 0}, b[3] = {100, 0, 0};
            values["curve"] = byTag(CURVE_create_line(a, b));
        }
        std::string text = callsSubstitute(row.line, values) + "\n";
        const bool makes = row.line.rfind("$made", 0) == 0;
        // A creator's builder is saved open first, then destroyed and saved
        // again: each time the part holds, saved and reopened, what it held
        // before the builder, and no builder. What is logged for deletion
        // goes first, as before any save.
        const bool leftovers = makes && row.code == 0 && row.cls == "Features.ShipCollection";
        std::map<std::string, int> before;
        const std::string saved = PART_ask_filename_of_part(part),
                          savedBefore = AutoFx::TempPath("calls_before_" + std::to_string(row.at) + ".prt"),
                          savedOpen = AutoFx::TempPath("calls_open_" + std::to_string(row.at) + ".prt");
        const tag_t creatorFrom = OM::OM_ask_next_tag();
        if (leftovers) {
            ASSERT_EQ(UPDATE_do_update(), 0);
            before = objectsByClass(part);
            PART_save(part);
            std::filesystem::copy_file(saved, savedBefore, std::filesystem::copy_options::overwrite_existing);
        } else if (makes) {
            text += "$made.Destroy()\n";
        }
        const Journal::ReplayResult r = AutoFx::Replay(text);
        EXPECT_EQ(r.code, row.code) << r.message;
        if (r.code != 0) {
            EXPECT_EQ(r.line, 1) << "the line ran, what it made was not destroyed: " << r.message;
        }
        if (leftovers && r.code == 0) {
            // The builder the line made: the first one made by it.
            tag_t open = NULL_TAG;
            for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part)))
                if (!open && OM_ask_object_tag(o) >= creatorFrom && OM::IsSubClass(o->GetClassId(), JAX_BASE_BUILDERClassId))
                    open = OM_ask_object_tag(o);
            ASSERT_NE(open, NULL_TAG) << "the creator made no builder";
            PART_save(part);
            std::filesystem::copy_file(saved, savedOpen, std::filesystem::copy_options::overwrite_existing);
            const Journal::ReplayResult destroyed = AutoFx::Replay(byTag(open) + ".Destroy()\n");
            ASSERT_EQ(destroyed.code, 0) << destroyed.message;
        }
        // (Builders of no "Builder" class go with the builder that made them.)
        auto* builderMade = dynamic_cast<JAX_BASE_BUILDER*>(static_cast<OM::Object*>(made.object));
        if (r.code == 0 && row.code == 0 && builderMade && OM::TAG_ask_pointer_of_tag(made.tag) == builderMade &&
            JAM::IsKindOf(row.cls.c_str(), "Builder")) {
            const tag_t builder = made.tag;
            const Journal::ReplayResult destroyed = AutoFx::Replay(byTag(builder) + ".Destroy()\n");
            ASSERT_EQ(destroyed.code, 0) << destroyed.message;
            ASSERT_EQ(UPDATE_do_update(), 0);
            for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part))) {
                const tag_t t = OM_ask_object_tag(o);
                if (t < builder || OM::OM_is_root_object(o)) continue;
                const bool own = t < inputsFrom || OM::IsSubClass(o->GetClassId(), JAX_BASE_BUILDERClassId) ||
                                 (OM::IsSubClass(o->GetClassId(), EXP_expressionClassId) && heldOnlyByTable(t));
                EXPECT_FALSE(own) << "the destroyed builder left " << OM_ask_class_name(o->GetClassId()) << " " << t;
            }
        }
        if (!leftovers || r.code != 0) continue;
        ASSERT_EQ(UPDATE_do_update(), 0);
        EXPECT_EQ(objectsByClass(part), before) << "the builder left objects in the session's part";
        PART_save(part);
        PART_close_all();
        const std::map<std::string, int> kept = savedObjectsByClass(savedBefore);
        EXPECT_EQ(builderClasses(kept), std::vector<std::string>{}) << "a builder was saved";
        EXPECT_EQ(savedObjectsByClass(savedOpen), kept) << "the part saved with the builder open holds what it made";
        EXPECT_EQ(savedObjectsByClass(saved), kept) << "the builder left objects in the saved part";
    }
}

// A creator's builder committed as it was made, then destroyed: a commit
// that fails for want of input leaves the part, saved and reopened, as it
// was; one that succeeds leaves what it made and none of the builder's own
// objects (builders, lists, selections and the like).
TEST_F(AutomationCalls, ACreatorsBuilderCommittedWithItsDefaultsLeavesOnlyWhatItMade) {
    for (const CallRow& row : callRows()) {
        if (row.cls != "Features.ShipCollection" || row.code != 0) continue;
        SCOPED_TRACE("row " + std::to_string(row.at) + ": " + row.method);
        PART_part* part = AutoFx::NewPart("commit_defaults");
        const auto creates = callsCreatedClasses().find(row.method);
        ASSERT_NE(creates, callsCreatedClasses().end());
        AutoFx::MakeObject(creates->second);
        ASSERT_EQ(UPDATE_do_update(), 0);
        const std::map<std::string, int> before = objectsByClass(part);
        const std::string saved = PART_ask_filename_of_part(part),
                          savedBefore = AutoFx::TempPath("commit_before_" + std::to_string(row.at) + ".prt");
        PART_save(part);
        std::filesystem::copy_file(saved, savedBefore, std::filesystem::copy_options::overwrite_existing);
        const tag_t from = OM::OM_ask_next_tag();
        const Journal::ReplayResult r =
            AutoFx::Replay(callsSubstitute(row.line, {{"object", "Features.ShipCollection(@work)"}}) +
                           "\n$made.Commit()\n");
        ASSERT_TRUE(r.code == 0 || r.line == 2) << r.message;
        const bool committed = r.code == 0;
        tag_t builder = NULL_TAG;
        for (OM::Object* o : OM::OM_ask_partition_objects(PART_ask_partition(part))) {
            const tag_t t = OM_ask_object_tag(o);
            if (t >= from && OM::IsSubClass(o->GetClassId(), JAX_BASE_BUILDERClassId) && (!builder || t < builder))
                builder = t;
        }
        ASSERT_NE(builder, NULL_TAG) << "the creator made no builder";
        const Journal::ReplayResult destroyed = AutoFx::Replay(byTag(builder) + ".Destroy()\n");
        ASSERT_EQ(destroyed.code, 0) << destroyed.message;
        EXPECT_EQ(builderClasses(objectsByClass(part)), std::vector<std::string>{}) << "a builder outlived its maker";
        ASSERT_EQ(UPDATE_do_update(), 0);
        if (!committed) {
            EXPECT_EQ(objectsByClass(part), before) << "a failed commit left objects: " << r.message;
        }
        PART_save(part);
        PART_close_all();
        const std::map<std::string, int> after = savedObjectsByClass(saved), kept = savedObjectsByClass(savedBefore);
        if (committed) {
            EXPECT_EQ(builderOwnObjects(after), builderOwnObjects(kept)) << "the committed builder left its own objects";
        } else {
            EXPECT_EQ(after, kept) << "a failed commit left objects in the saved part";
        }
    }
}

// A creator that fails (here for want of the section registration workbook)
// makes nothing: the builder it began goes with all it made, in the session
// and in the part saved after it.
TEST_F(AutomationCalls, ACreatorThatFailsLeavesNoHalfMadeBuilder) {
    PART_part* part = AutoFx::NewPart("failing_creator");
    // What any first builder of a part makes for the part: its history and
    // its table of expressions.
    PART_ask_cm_part_of_part_p(part);
    EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(part), "1",
                                             UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "");
    const std::map<std::string, int> before = objectsByClass(part);
    const Journal::ReplayResult r =
        AutoFx::Replay("$v = Features.ShipCollection(@work).CreateVentilationHoles2Builder(ventilationHoles2=null)\n");
    PMAN_reset();
    EXPECT_EQ(r.code, 3685261) << r.message;
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(objectsByClass(part), before);
    const std::string saved = PART_ask_filename_of_part(part);
    PART_save(part);
    PART_close_all();
    EXPECT_EQ(savedObjectsByClass(saved), before);
}

}  // namespace
