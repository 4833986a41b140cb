// Every automation member of every built class of the module's tables, by
// the kind of its accessor: value setters are undone by undo (unless the
// object is not logged, when they log nothing), tag setters keep the tag as
// a reference, text getters hand out records of their own, text setters
// replace the stored text, object getters hand out the builder's own
// sub-object, and the obsolete getter hands out nothing. Rows join these
// sweeps as their classes are built.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "automation_fixture.h"
#include "vemo/jam.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/sketch.h"
#include "vemo/sm.h"
#include "vemo/text.h"

using namespace Vemo;

namespace {

// One member row of the module's tables, with the value kind of its single
// input or of its result (the first word of `journal:KIND`).
struct SweepRow {
    std::string cls, access, name, kind, valueClass, flags, note;
};

std::string SweepKindOf(const std::string& cell) {
    if (cell == "-") return "";
    const std::size_t colon = cell.find(':');
    const std::string kind = colon == std::string::npos ? cell : cell.substr(colon + 1);
    return kind.substr(0, kind.find(' '));
}

// The class of a tag or object value ("" for other kinds).
std::string SweepClassOf(const std::string& cell) {
    const std::size_t space = cell.find(' ', cell.find(':'));
    return space == std::string::npos ? "" : cell.substr(space + 1);
}

// Members whose classes give them logic of their own rather than one of
// the plain kinds swept here (each has its own tests):
// - the steel type of a spreadsheet sub-builder switches to a registered
//   type and reloads its data, ignoring a type it does not know;
// - the sub-system builder is made as a sub-plate builder, which has no
//   sub-profile's orientation or stock (no object, writes ignored).
bool SweepOwnLogic(const std::string& cls, const std::string& name) {
    if (cls == "Features.ShipDesign.SteelFeatureSpreadsheetBuilder" && name == "SteelFeatureType") return true;
    return cls == "Features.ShipDesign.SubSystemBuilder" && name != "SubSystem" && name != "PlateStockData";
}

// Rows of the built classes; `access` get or set, with one input (a
// setter) or a result and no input (a getter).
std::vector<SweepRow> SweepBuiltRows(const std::string& access) {
    std::set<std::string> built;
    for (const AutoFx::ClassRow& c : AutoFx::BuiltClasses(AutoFx::ModuleTables())) built.insert(c.name);
    std::vector<SweepRow> out;
    for (const char* file : {"/automation_members_15.tsv", "/automation_members_16.tsv", "/automation_members_17.tsv"})
        for (const auto& c : AutoFx::Rows(AutoFx::ModuleTables() + file)) {
            if (c.size() != 11 || !built.count(c[0]) || c[3] != access) continue;
            if (access == "set" && AutoFx::Items(c[5]).size() != 1) continue;
            if (access == "get" && (c[5] != "-" || c[6] == "-")) continue;
            if (SweepOwnLogic(c[0], c[4])) continue;
            const std::string& value = access == "set" ? c[5] : c[6];
            out.push_back(SweepRow{c[0], c[3], c[4], SweepKindOf(value), SweepClassOf(value), c[9], c[10]});
        }
    return out;
}

// The getter of the same property, when the class has one of that kind.
bool SweepHasGetter(const std::vector<SweepRow>& getters, const SweepRow& setter) {
    for (const SweepRow& g : getters)
        if (g.cls == setter.cls && g.name == setter.name && g.kind == setter.kind) return true;
    return false;
}

// A program's call with at most one input of any kind.
class SweepCall : public JAM::Call {
public:
    explicit SweepCall(const AutoFx::Made& m) : Call(m.object, m.tag) {}
    int integer = 0;
    double real = 0;
    bool logical = false;
    tag_t tag = NULL_TAG;
    std::string text;

    int InInt(int) override { return integer; }
    int InEnum(int, JAM_type_enum_s*) override { return integer; }
    double InDouble(int) override { return real; }
    bool InLogical(int) override { return logical; }
    tag_t InTag(int) override { return tag; }
    const TEXT_s* InText(int) override {
        record.utf8 = const_cast<char*>(text.c_str());
        record.length = text.size();
        return &record;
    }

private:
    TEXT_s record{};
};

int SweepRun(const SweepRow& row, SweepCall& call, int type) {
    return JAM::CallMember(row.cls.c_str(), type, row.name.c_str(), call, false);
}

// A value setter's value read back as a number (logicals 0 or 1).
double SweepReadValue(const SweepRow& row, const AutoFx::Made& m) {
    SweepCall get(m);
    EXPECT_EQ(SweepRun(row, get, 1), 0);
    if (row.kind == "double") return *get.Out<double>(0);
    if (row.kind == "logical") return *get.Out<bool>(0) ? 1 : 0;
    return *get.Out<int>(0);
}

int SweepWriteValue(const SweepRow& row, const AutoFx::Made& m, double value) {
    SweepCall set(m);
    set.real = value;
    set.integer = static_cast<int>(value);
    set.logical = value != 0;
    return SweepRun(row, set, 2);
}

std::string SweepTextOf(const TEXT_s* t) { return t && t->utf8 ? std::string(t->utf8, t->length) : std::string(); }

std::string SweepReadText(const SweepRow& row, const AutoFx::Made& m) {
    SweepCall get(m);
    EXPECT_EQ(SweepRun(row, get, 1), 0);
    const std::string text = SweepTextOf(*get.Out<TEXT_s*>(0));
    JAM::ReleaseResults(get);
    return text;
}

int SweepWriteText(const SweepRow& row, const AutoFx::Made& m, const std::string& text) {
    SweepCall set(m);
    set.text = text;
    return SweepRun(row, set, 2);
}

class AccessorKinds : public ::testing::Test {
protected:
    void SetUp() override {
        AutoFx::Setup();
        AutoFx::NewPart("accessor_kinds");
        getters = SweepBuiltRows("get");
        setters = SweepBuiltRows("set");
    }
    // A new object of the row's class; fails the test when the tests know
    // no way to make one.
    AutoFx::Made Make(const SweepRow& row) {
        AutoFx::Made m = AutoFx::MakeObject(row.cls);
        EXPECT_NE(m.object, nullptr) << "the tests know no way to make a " << row.cls;
        return m;
    }
    std::vector<SweepRow> getters, setters;
};

// Each value setter logs its object before it stores, so that undo takes the
// value back; an object that is not logged keeps the new value and nothing
// is logged. Values are stored as given: an enumeration value of 7 too.
TEST_F(AccessorKinds, ValueSettersAreUndoneUnlessTheObjectIsNotLogged) {
    int swept = 0;
    for (const SweepRow& row : setters) {
        if (row.kind != "int" && row.kind != "double" && row.kind != "logical" && row.kind != "enum") continue;
        if (!SweepHasGetter(getters, row)) continue;
        SCOPED_TRACE(row.cls + "." + row.name);
        AutoFx::Made m = Make(row);
        if (!m.object) continue;
        ++swept;
        const double before = SweepReadValue(row, m);
        double changed = before + 2.5;
        if (row.kind == "int") changed = before + 7;
        // A stored-value setter stores an enumeration value as given; one
        // that forwards to the builder's own setter gets a member's value.
        const bool forwarding = row.note.rfind("calls ", 0) == 0 || row.note.find("virtual") != std::string::npos ||
                                row.note.find("forwarding setter") != std::string::npos;
        if (row.kind == "enum") changed = forwarding ? (before == 0 ? 1 : 0) : (before == 7 ? 6 : 7);
        if (row.kind == "logical") changed = before != 0 ? 0 : 1;
        // A class may store a flag for any value (its note says so).
        const double stored =
            row.note.find("for any non-zero value") != std::string::npos ? (changed != 0 ? 1 : 0) : changed;
        auto* object = static_cast<OM::Object*>(m.object);
        // Some builders are never logged (their settings outlive an undone
        // commit): for them only the second half holds.
        const bool loggedObject = !(object->GetOmFlags() & OM::OM_FLAG_NOT_LOGGED);

        const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "sweep");
        if (loggedObject) {
            EXPECT_EQ(SweepWriteValue(row, m, changed), 0);
            EXPECT_EQ(SweepReadValue(row, m), stored);
            UNDO_ZAN_undo_to_mark(mark, nullptr);
            EXPECT_EQ(SweepReadValue(row, m), before);
        }

        OM_set_not_logged(object, true);
        const std::size_t logged = UNDO_ZAN_ask_log_length();
        EXPECT_EQ(SweepWriteValue(row, m, changed), 0);
        EXPECT_EQ(UNDO_ZAN_ask_log_length(), logged);
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        EXPECT_EQ(SweepReadValue(row, m), stored);
        OM_set_not_logged(object, !loggedObject);
        UNDO_ZAN_delete_mark(mark, nullptr);
    }
    EXPECT_GT(swept, 0);
}

// A tag setter keeps the tag as a reference of the object: deleting the
// tagged object leaves no dangling tag behind.
TEST_F(AccessorKinds, TagSettersKeepAReference) {
    int swept = 0;
    for (const SweepRow& row : setters) {
        if (row.kind != "tag" || !SweepHasGetter(getters, row)) continue;
        SCOPED_TRACE(row.cls + "." + row.name);
        AutoFx::Made m = Make(row);
        if (!m.object) continue;
        ++swept;
        // An object of the class the member takes: a sketch, else a datum plane.
        const double origin[3] = {0, 0, 0}, normal[3] = {0, 0, 1}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        const tag_t plane = row.valueClass == "Sketch" ? SKETCH_create(origin, x, y) : DPLANE_create(origin, normal);
        SweepCall set(m);
        set.tag = plane;
        ASSERT_EQ(SweepRun(row, set, 2), 0);
        SweepCall get(m);
        ASSERT_EQ(SweepRun(row, get, 1), 0);
        EXPECT_EQ(*get.Out<tag_t>(0), plane);

        OM_delete_object(TAG_ask_pointer_of_tag(plane));
        SweepCall after(m);
        ASSERT_EQ(SweepRun(row, after, 1), 0);
        EXPECT_EQ(*after.Out<tag_t>(0), NULL_TAG);
    }
    EXPECT_GT(swept, 0);
}

// A text getter hands out a new record on every call: two reads give two
// records of equal text, and freeing one leaves the other and the object's
// own text as they were.
TEST_F(AccessorKinds, TextGettersHandOutRecordsOfTheirOwn) {
    int swept = 0;
    for (const SweepRow& row : getters) {
        if (row.kind != "text") continue;
        SCOPED_TRACE(row.cls + "." + row.name);
        AutoFx::Made m = Make(row);
        if (!m.object) continue;
        ++swept;
        for (const SweepRow& s : setters)
            if (s.cls == row.cls && s.name == row.name && s.kind == "text") {
                EXPECT_EQ(SweepWriteText(s, m, "sweep \xc3\xbc"), 0);
            }
        SweepCall first(m), second(m);
        ASSERT_EQ(SweepRun(row, first, 1), 0);
        ASSERT_EQ(SweepRun(row, second, 1), 0);
        // The records are the caller's: taken out of the calls, freed here.
        TEXT_s* a = *first.Out<TEXT_s*>(0);
        TEXT_s* b = *second.Out<TEXT_s*>(0);
        *first.Out<TEXT_s*>(0) = nullptr;
        *second.Out<TEXT_s*>(0) = nullptr;
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b);
        EXPECT_NE(a->utf8, b->utf8);
        const std::string text = SweepTextOf(a);
        EXPECT_EQ(SweepTextOf(b), text);
        TEXT_free(a);
        EXPECT_EQ(SweepTextOf(b), text);
        EXPECT_EQ(SweepReadText(row, m), text);
        TEXT_free(b);
    }
    EXPECT_GT(swept, 0);
}

// A text setter stores its own copy and lets the old one go: undo brings the
// old text back, and an empty text is stored as "".
TEST_F(AccessorKinds, TextSettersReplaceTheStoredText) {
    int swept = 0;
    for (const SweepRow& row : setters) {
        if (row.kind != "text" || !SweepHasGetter(getters, row)) continue;
        SCOPED_TRACE(row.cls + "." + row.name);
        AutoFx::Made m = Make(row);
        if (!m.object) continue;
        ++swept;
        ASSERT_EQ(SweepWriteText(row, m, "old text"), 0);
        const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "sweep");
        ASSERT_EQ(SweepWriteText(row, m, "new text \xc3\xbc"), 0);
        EXPECT_EQ(SweepReadText(row, m), "new text \xc3\xbc");
        UNDO_ZAN_undo_to_mark(mark, nullptr);
        EXPECT_EQ(SweepReadText(row, m), "old text");
        UNDO_ZAN_delete_mark(mark, nullptr);
        ASSERT_EQ(SweepWriteText(row, m, ""), 0);
        EXPECT_EQ(SweepReadText(row, m), "");
    }
    EXPECT_GT(swept, 0);
}

// An object getter hands out the object's own sub-object: the same one on
// every read, alive, never the object itself. The obsolete getters hand out
// nothing.
TEST_F(AccessorKinds, ObjectGettersHandOutTheOwnSubObject) {
    int swept = 0;
    for (const SweepRow& row : getters) {
        if (row.kind != "ptr") continue;
        SCOPED_TRACE(row.cls + "." + row.name);
        AutoFx::Made m = Make(row);
        if (!m.object) continue;
        SweepCall first(m), second(m);
        ASSERT_EQ(SweepRun(row, first, 1), 0);
        ASSERT_EQ(SweepRun(row, second, 1), 0);
        void* a = *first.Out<void*>(0);
        if (row.flags.find("obsolete") != std::string::npos) {
            EXPECT_EQ(a, nullptr);
            continue;
        }
        ++swept;
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(*second.Out<void*>(0), a);
        EXPECT_NE(a, m.object);
    }
    EXPECT_GT(swept, 0);
}

}  // namespace
