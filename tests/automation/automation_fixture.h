// What the automation tests share: parts made in code, the rows of the
// automation tables, objects of every built automation class, and the
// replay of journal text.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vemo/feature.h"
#include "vemo/journal.h"
#include "vemo/part.h"

namespace AutoFx {

// A new part of a unique name in the test folder, the work part.
Vemo::PART_part* NewPart(const std::string& name, int units = PART_UNITS_METRIC);
std::string TempPath(const std::string& name);
// Registers the tests' builder and ship features (once).
void Setup();

// The code of the host error the call raises, 0 when it raises none.
int CodeOf(const std::function<void()>& call);

// The part's features of the tests' ship feature class, in history order.
std::vector<Vemo::FEATURE_RECORD*> TestFeatures(Vemo::PART_part* part);

// Replays journal text with the current work part.
Vemo::Journal::ReplayResult Replay(const std::string& text);

// Rows of a table file of drv/tables (or of the tests' tables): the cells of
// each record, comments left out.
std::vector<std::vector<std::string>> Rows(const std::string& path);
std::vector<std::string> Items(const std::string& cell);

struct PropertyRow {
    std::string cls, name, alias, kind, subclass, members, values, enumeration, access, getter, setter;
};
struct OwnerRow {
    std::string cls, owner, superclass;
    std::vector<PropertyRow> properties;
};
struct DefaultRow {
    std::string cls, path, value, inch;
};
struct MemberRow {
    int type = 0;  // 0 method, 1 get, 2 set
    std::string name;
    std::string result;  // JOURNAL:KIND, "-" for none
};
struct ClassRow {
    std::string name, parent, prefix, builder;
    bool byTag = false;
    std::vector<std::string> getters;  // property names with a get member
    std::vector<MemberRow> members;    // every member but the enumerator
    // The registration columns, their lists split.
    std::string init, printParent;
    std::vector<std::string> lookups, structs, enums, interfaces, prints, accessors;
};
struct EnumMemberRow {
    std::string cls, enumeration, member;
    int value = 0;
};

// The built owners, classes and defaults of a tables folder.
std::vector<OwnerRow> BuiltOwners(const std::string& dir);
std::vector<ClassRow> BuiltClasses(const std::string& dir);
std::vector<DefaultRow> DefaultsOf(const std::string& dir, const std::string& cls);
// The enumeration members a class adds, in the order it adds them (every
// class's for an empty name).
std::vector<EnumMemberRow> EnumMembersOf(const std::string& dir, const std::string& cls);
struct CreatorRow {
    std::string method, creator, creates, exportName, group;
    bool built = false;
};
// The creator methods of the folder's creators tables.
std::vector<CreatorRow> CreatorsOf(const std::string& dir);
// Whether the creators table of the folder leaves the creator method with
// this export unbuilt (its class's binding then has no such member).
bool UnbuiltCreator(const std::string& dir, const std::string& exportName);

// A new object of a built automation class in the work part (an empty
// string when the tests know no way to make one) and its pointer.
// What MakeObject made. A builder among them is destroyed with the Made while
// it is still alive: builders may hold data outside the part that closing
// the part would not release.
struct Made {
    void* object = nullptr;
    tag_t tag = NULL_TAG;

    Made() = default;
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    Made(Made&& other) noexcept : object(other.object), tag(other.tag) { other.Forget(); }
    Made& operator=(Made&& other) noexcept;
    ~Made();

private:
    void Forget() {
        object = nullptr;
        tag = NULL_TAG;
    }
};
Made MakeObject(const std::string& cls);

const std::string& ModuleTables();
const std::string& TestTables();

}  // namespace AutoFx
