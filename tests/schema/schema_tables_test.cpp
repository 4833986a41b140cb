// Checks the schema tables that the generator reads (drv/tables/schema_*.tsv, format in
// drv/tables/README.md): that they parse, that they hold every class, and that the registration
// values follow the version, flag and setter rules of the object manager. A value that breaks a
// rule on purpose is listed in tests/fixtures/schema_departures.tsv; nothing is excused here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "table_cells.h"

namespace {

using namespace TableCells;

// The top bit of a version. Versions that carry it come from a running counter; those without it
// are fixed numbers such as 100 or 1000. Class and attribute versions are both tested against it.
constexpr std::uint32_t kTop = 0x80000000u;
// One cell for the record kind and fifteen columns. The two cols arrays in load() rely on this
// count when they read f[i + 1].
constexpr std::size_t kFields = 16;

// One "attr" row. The cells stay as text for messages and pattern checks; code, ver and flags hold
// the parsed type, version and typeFlags. A cell with nothing to say holds "-".
struct Attr {
    std::string where;  // file:line, for messages
    std::string cls, name, type, kind, enumName, measure, refs, dims, version, typeFlags;
    std::string def, min, max, setters, note;
    std::uint32_t code = 0, ver = 0, flags = 0;
};

// One "class" row with the attribute rows that follow it, in table order. The text of version and
// flags is kept beside the parsed ver and flagValue so that a message can quote the table.
struct Class {
    std::string where, file;
    std::string name, base, version, flags, attributes, arg13, owner, factories, overrides;
    std::string stubs, classConstructor, abstract, interfaces, exports, built;
    std::uint32_t ver = 0;
    unsigned flagValue = 0;
    bool isAbstract = false;
    std::vector<Attr> attrs;
    bool top() const { return (ver & kTop) != 0; }
};

bool isHex(const std::string &s) { return TestText::Pattern("0x[0-9a-f]+").matches(s); }
// Throws when there are no digits to read, so load() tests a cell with isHex first.
std::uint32_t hex(const std::string &s) { return static_cast<std::uint32_t>(std::stoul(s, nullptr, 16)); }

// The whole text must be used up: for "1.5mm" strtod stops at the first m, which is not the end.
// Empty text is refused beforehand, since there the stop would be the end and it would pass.
bool isNumber(const std::string &s) {
    if (s.empty()) return false;
    char *end = nullptr;
    std::strtod(s.c_str(), &end);
    return *end == '\0';
}

struct Schema {
    std::vector<std::string> files;
    std::vector<Class> classes;
    std::vector<std::string> errors;  // format faults, each with its file:line
    // The pointers lead into classes, so that vector must not grow once this map is filled, and a
    // copied Schema would still point into the one it was copied from.
    std::map<std::string, const Class *> byName;

    // Null means the name is not in the tables. Walks up a chain of bases use that as their end.
    const Class *find(const std::string &n) const {
        auto it = byName.find(n);
        return it == byName.end() ? nullptr : it->second;
    }
};

// Collects format faults instead of stopping at the first, so one run can report them together. A
// row that cannot be used is left out of classes; EveryRecordParses turns the collected faults
// into failures.
Schema load() {
    Schema s;
    namespace fs = std::filesystem;
    for (const auto &e : fs::directory_iterator(KEELFORM_SCHEMA_TABLES)) {
        auto n = e.path().filename().string();
        if (n.rfind("schema_", 0) == 0 && e.path().extension() == ".tsv") s.files.push_back(n);
    }
    // A directory is listed in no fixed order. Sorting keeps the order of classes, and with it the
    // version counters and messages, the same from run to run.
    std::sort(s.files.begin(), s.files.end());
    for (const auto &file : s.files) {
        std::ifstream in(std::string(KEELFORM_SCHEMA_TABLES) + "/" + file);
        std::string line;
        int no = 0;
        while (std::getline(in, line)) {
            ++no;
            // Skipped only after the line is counted, so the numbers in messages agree with the
            // file.
            if (line.empty() || line[0] == '#') continue;
            std::string where = file + ":" + std::to_string(no);
            auto f = splitOn(line, '\t');
            // A row of the wrong length is dropped here, because the column loops below index the
            // cells without a check.
            if (f.size() != kFields) {
                s.errors.push_back(where + ": " + std::to_string(f.size()) + " fields");
                continue;
            }
            // An empty cell is reported, but the row is still read, so its other faults show in
            // the same run.
            for (const auto &cell : f)
                if (cell.empty()) s.errors.push_back(where + ": empty cell (write -)");
            if (f[0] == "class") {
                Class c;
                c.where = where;
                c.file = file;
                // The order here is the column order of the table after the kind cell. A column
                // moved in one place must be moved in the other.
                std::string *cols[] = {&c.name, &c.base, &c.version, &c.flags, &c.attributes,
                                       &c.arg13, &c.owner, &c.factories, &c.overrides, &c.stubs,
                                       &c.classConstructor, &c.abstract, &c.interfaces, &c.exports,
                                       &c.built};
                for (std::size_t i = 0; i < std::size(cols); ++i) *cols[i] = f[i + 1];
                // Tested before the conversions, which throw on text without digits. Dropping a
                // class row also makes its attribute rows fail below, since the last class read is
                // then a different one.
                if (!isHex(c.version) || !isDec(c.flags) || !isDec(c.attributes) || !isDec(c.arg13)) {
                    s.errors.push_back(where + ": version, flags, attributes or arg13 malformed");
                    continue;
                }
                c.ver = hex(c.version);
                c.flagValue = static_cast<unsigned>(std::stoul(c.flags));
                c.isAbstract = c.abstract == "1";
                s.classes.push_back(c);
            } else if (f[0] == "attr") {
                Attr a;
                a.where = where;
                std::string *cols[] = {&a.cls, &a.name, &a.type, &a.kind, &a.enumName,
                                       &a.measure, &a.refs, &a.dims, &a.version, &a.typeFlags,
                                       &a.def, &a.min, &a.max, &a.setters, &a.note};
                for (std::size_t i = 0; i < std::size(cols); ++i) *cols[i] = f[i + 1];
                // Attributes belong to the class row read last, and a class cannot continue in
                // another file. The empty() test comes first because back() needs an element.
                if (s.classes.empty() || s.classes.back().name != a.cls || s.classes.back().file != file) {
                    s.errors.push_back(where + ": attribute does not follow its class record");
                    continue;
                }
                // A type is written in hex or in decimal, and the prefix decides which reading
                // applies: 0xffff0004 is hex, 13 is decimal. EveryRecordParses checks that the
                // spelling suits the type.
                bool hexCode = a.type.rfind("0x", 0) == 0;
                if (!(hexCode ? isHex(a.type) : isDec(a.type)) || !isHex(a.version) || !isHex(a.typeFlags)) {
                    s.errors.push_back(where + ": type, version or type flags malformed");
                    continue;
                }
                a.code = hexCode ? hex(a.type) : static_cast<std::uint32_t>(std::stoul(a.type));
                a.ver = hex(a.version);
                a.flags = hex(a.typeFlags);
                s.classes.back().attrs.push_back(a);
            } else {
                s.errors.push_back(where + ": unknown record kind '" + f[0] + "'");
            }
        }
    }
    // Done last, because push_back may move the elements and leave earlier pointers dangling. For
    // a name declared twice emplace keeps the first; the names set in EveryRecordParses reports
    // the second.
    for (const auto &c : s.classes) s.byName.emplace(c.name, &c);
    return s;
}

// The tables are read on the first call and shared by the tests after that. Handing out a
// reference keeps the pointers in byName valid.
const Schema &schema() {
    static const Schema s = load();
    return s;
}

// Maps a host class to its kind. findViolations looks up the end of a base chain here, and the
// kind "sub-object" adds a class flag.
std::map<std::string, std::string> hostBases() {
    std::map<std::string, std::string> m;
    for (const auto &r : readFixture("schema_host_bases.tsv")) m[r.at(0)] = r.at(1);
    return m;
}

// The host class a class's chain of bases ends in.
std::string hostRoot(const Schema &s, const Class &c) {
    std::string b = c.base;
    // Bases that lead back to each other would never leave the tables, so the walk gives up after
    // 64 steps. The text returned then is reported as an unknown host base.
    for (int guard = 0; guard < 64; ++guard) {
        const Class *p = s.find(b);
        if (!p) return b;
        b = p->base;
    }
    return "(cycle)";
}

// ---- type codes -----------------------------------------------------------------------------

std::string elementWord(std::uint32_t low, bool plural) {
    switch (low) {
    case 0: return plural ? "logicals" : "logical";
    case 3: return plural ? "integers" : "integer";
    case 4: return plural ? "object references" : "object reference";
    case 6: return plural ? "reals" : "real";
    case 9: return plural ? "tags" : "tag";
    case 13: return plural ? "character strings" : "character string";
    // An opaque pointer has no plural, so a list of them, 0xffff000f, counts as a code that does
    // not exist.
    case 15: return plural ? "" : "opaque pointer";
    case 16: return plural ? "texts" : "text";
    case 17: return plural ? "kernel entities" : "kernel entity";
    default: return "";
    }
}

// The word a type code goes with, "" for a code that does not exist.
std::string kindWord(std::uint32_t code) {
    // The high half gives the shape and the low half the element. 0xffff0006 splits into 0xffff
    // and 6, "list of reals"; 0x30009 splits into 3 and 9, "three tags"; 13 has a high half of 0,
    // "character string".
    std::uint32_t high = code >> 16, low = code & 0xffff;
    if (high == 0) return elementWord(low, false);
    if (high == 0xffff) {
        auto w = elementWord(low, true);
        return w.empty() ? "" : "list of " + w;
    }
    if (high == 2 && low == 6) return "real array";
    // Indexed by the high half. The test below lets only 3, 5 and 6 through, so the empty places
    // are never used.
    static const char *counts[] = {"", "", "", "three", "", "five", "six"};
    // Five is valid for tags only: 0x50009 is "five tags", while 0x50006 gives no word.
    if ((high == 3 || high == 5 || high == 6) && (low == 6 || low == 9) && !(high == 5 && low == 6))
        return std::string(counts[high]) + (low == 6 ? " reals" : " tags");
    return "";
}

bool isList(const Attr &a) { return (a.code >> 16) == 0xffff; }
// A first dimension of -1 marks a variable number of points, as in "-1,3". Such an attribute is
// stored and flagged like a list although its code is not a list code.
bool isPointList(const Attr &a) { return a.code == 0x20006 && a.dims.rfind("-1,", 0) == 0; }
// A single point has two spellings: three reals, 0x30006, or a real array with the dimensions
// "1,3".
bool isInPlacePoint(const Attr &a) { return a.code == 0x30006 || (a.code == 0x20006 && a.dims == "1,3"); }

// Members are laid out by storage: eight-byte values, then pointer-sized ones (references,
// strings, texts, opaque pointers, lists, variable real arrays), then four-byte values, then
// logicals.
int storageGroup(const Attr &a) {
    std::uint32_t high = a.code >> 16, low = a.code & 0xffff;
    // The point list must be caught here. Its code 0x20006 has a high half of 2 and a low half of
    // 6, so the next line would put it with the eight-byte values.
    if (high == 0xffff || isPointList(a)) return 1;
    // What remains is held in place: 0x30006 is reals, group 0, and 0x30009 is tags, group 2.
    if (high != 0) return low == 6 ? 0 : 2;
    // Single values. Integers, tags and kernel entities fall to the default, the four-byte group.
    switch (low) {
    case 6: return 0;
    case 4: case 13: case 15: case 16: return 1;
    case 0: return 3;
    default: return 2;
    }
}

// One entry of an attribute's setters cell, split by parseSetter.
struct Setter {
    std::string name, params, kind, access;
    bool isVirtual = false;
};

// The closed list of kinds. A kind that is missing here does not parse, and a new one also needs
// its case in setterFits, which refuses what it does not know.
const std::set<std::string> &setterKinds() {
    static const std::set<std::string> k = {
        "inline", "bounded", "text record", "object", "tag", "sub-object", "point", "fixed element",
        "count", "nth one-way tag", "nth two-way tag", "nth one-way object", "nth two-way object",
        "nth sub-object", "nth point", "nth string", "nth text", "nth real", "nth integer",
        "nth logical", "nth kernel entity", "by identifier"};
    return k;
}

// "SetGap(double) bounded virtual" gives the name SetGap, the params "double", the kind "bounded",
// public access and isVirtual true. The kind is matched as short as possible, so " virtual" goes
// to its own group and does not become part of the kind. A false result can leave out partly
// filled, so use it only after true.
bool parseSetter(const std::string &item, Setter &out) {
    static const TestText::Pattern re(
        R"(^(\w+)\((.*)\) ([a-z -]+?)( private| protected)?( virtual)?( empty when unsized)?$)");
    TestText::Match m;
    if (!re.matches(item, m)) return false;
    out.name = m[1];
    out.params = m[2];
    out.kind = m[3];
    // The group includes the space before the word, which substr(1) drops. No word means public.
    out.access = m.matched(4) ? m[4].substr(1) : "public";
    out.isVirtual = m.matched(5);
    // Only a string list's getter can answer "" for a list never made.
    if (m.matched(6) && out.kind != "nth string") return false;
    return setterKinds().count(out.kind) != 0;
}

// Entries that do not parse are left out here, so the rules judge only well-formed ones;
// EveryRecordParses reports the others.
std::vector<Setter> setters(const Attr &a) {
    std::vector<Setter> out;
    for (const auto &it : items(a.setters)) {
        Setter s;
        if (parseSetter(it, s)) out.push_back(s);
    }
    return out;
}

// Whether a setter kind fits the attribute's type.
bool setterFits(const Attr &a, const std::string &kind) {
    std::uint32_t high = a.code >> 16, low = a.code & 0xffff;
    // These kinds need a list code with exactly this element. "nth point" is handled apart,
    // because a point list has the code 0x20006 and not a list code.
    static const std::map<std::string, std::uint32_t> nthElement = {
        {"nth one-way tag", 9}, {"nth two-way tag", 9}, {"nth one-way object", 4},
        {"nth two-way object", 4}, {"nth sub-object", 4}, {"nth string", 13}, {"nth text", 16},
        {"nth real", 6}, {"nth integer", 3}, {"nth logical", 0}, {"nth kernel entity", 17}};
    auto nth = nthElement.find(kind);
    if (nth != nthElement.end()) return high == 0xffff && low == nth->second;
    if (kind == "count") return isList(a) || isPointList(a);
    if (kind == "nth point") return isPointList(a);
    if (kind == "point") return isInPlacePoint(a);
    if (kind == "fixed element") return high == 3 || high == 5 || high == 6;
    if (kind == "text record") return a.code == 16;
    if (kind == "object" || kind == "sub-object") return a.code == 4;
    if (kind == "tag") return a.code == 9;
    if (kind == "by identifier") return a.code == 3;
    if (kind == "bounded") return a.code == 3 || a.code == 6;
    // Any other single value may be set inline. Object references and tags may not: they have
    // setter kinds of their own.
    if (kind == "inline") return high == 0 && low != 4 && low != 9;
    return false;
}

// ---- rule checking --------------------------------------------------------------------------

using Violation = std::string;  // "class\tattribute\trule"

// The three cells of a row in the departures fixture, joined by tabs, so a listed departure and a
// found break compare as equal text. Class-wide rules put "-" for the attribute.
Violation violation(const std::string &cls, const std::string &attr, const std::string &rule) {
    return cls + "\t" + attr + "\t" + rule;
}

// Every break of a general rule, keyed like the departures fixture.
std::map<Violation, std::string> findViolations(const Schema &s) {
    std::map<Violation, std::string> v;
    // A second break with the same key replaces the detail, so it still counts as one violation.
    auto add = [&](const std::string &cls, const std::string &attr, const std::string &rule,
                   const std::string &detail) { v[violation(cls, attr, rule)] = detail; };
    auto hosts = hostBases();

    // Versions from 0x80000000 up come from one counter per generated file, in the order the
    // file's classes are registered: first every such attribute, class by class in declaration
    // order, then the builder-side classes themselves. A file of one builder-side class gets
    // attribute versions 0x80000000.. and the class version 0x80000000 plus their number.
    std::map<std::string, std::vector<const Class *>> files;
    for (const auto &c : s.classes) files[c.owner].push_back(&c);
    for (const auto &[owner, members] : files) {
        // Example: a file has builder-side class A with three top-bit attributes, then B with two.
        // A's attributes take 0x80000000 to 0x80000002, B's 0x80000003 and 0x80000004, then class
        // A itself is 0x80000005 and class B 0x80000006.
        std::uint32_t counter = kTop;
        for (const Class *c : members) {
            std::vector<std::uint32_t> run;
            for (const auto &a : c->attrs)
                if (a.ver & kTop) run.push_back(a.ver);
            // The rows are in storage order, not version order, so the versions are sorted before
            // they are compared with the counter.
            std::sort(run.begin(), run.end());
            for (std::size_t i = 0; i < run.size(); ++i)
                if (run[i] != counter + i) {
                    add(c->name, "-", "attr-version-run", "top-bit attribute versions do not continue the file's counter");
                    // One wrong version usually shifts those after it, so the first is enough for
                    // the class.
                    break;
                }
            // Moves on by the number of attributes even after a break, so one faulty class does
            // not make the next ones fail too.
            counter += static_cast<std::uint32_t>(run.size());
        }
        // A second pass, because the class versions start only after the last attribute of the
        // whole file. Numbered classes take nothing from the counter.
        for (const Class *c : members)
            if (c->top()) {
                if (c->ver != counter)
                    add(c->name, "-", "class-version", "expected " + std::to_string(counter - kTop) + " above 0x80000000");
                ++counter;
            }
    }

    // The versions a numbered class may have. A class with a new base number needs it added here.
    static const std::set<std::uint32_t> bases = {100, 200, 1000, 1500, 1600, 2000, 3000, 4000,
                                                   5000, 5100, 5200, 5300, 5400, 5500, 10000};
    for (const auto &c : s.classes) {
        if (c.top()) {
            if (c.arg13 != "0") add(c.name, "-", "arg13", "builder-side class with argument 13 " + c.arg13);
        } else {
            if (!bases.count(c.ver)) add(c.name, "-", "numbered-base", c.version);
            int a13 = std::stoi(c.arg13);
            if (a13 < 1 || a13 > 6) add(c.name, "-", "arg13", "numbered class with argument 13 " + c.arg13);
        }

        auto root = hostRoot(s, c);
        auto kind = hosts.find(root);
        // Without a known host kind the expected flags cannot be worked out, so only the base is
        // reported.
        if (kind == hosts.end()) {
            add(c.name, "-", "host-base", "unknown host base " + root);
        } else {
            // An abstract builder-side class over a "sub-object" host gets 0x1000 | 0x200 | 1 =
            // 0x1201, which the table writes in decimal as 4609.
            unsigned expected = (c.top() ? 0x1000u : 0u) | (kind->second == "sub-object" ? 0x200u : 0u) |
                                (c.isAbstract ? 1u : 0u);
            if (c.flagValue != expected)
                add(c.name, "-", "class-flags", c.flags + " where " + std::to_string(expected) + " follows");
        }
        if (c.isAbstract && c.factories != "-") add(c.name, "-", "abstract-factory", c.factories);

        // The table follows the member layout: storage groups in order, and within a group the
        // declaration order, which is the order of the versions (persistent numbers first).
        for (std::size_t i = 1; i < c.attrs.size(); ++i) {
            const Attr &p = c.attrs[i - 1], &a = c.attrs[i];
            int gp = storageGroup(p), ga = storageGroup(a);
            // A version with the top bit comes after any without it; otherwise the larger one is
            // later. In one group 0x65, 0x66, 0x80000000 is in order, while two equal versions are
            // not.
            bool declaredLater = (p.ver & kTop) != (a.ver & kTop) ? (a.ver & kTop) != 0 : a.ver > p.ver;
            if (ga < gp || (ga == gp && !declaredLater)) {
                add(c.name, "-", "member-order", p.name + " before " + a.name);
                // Only the first pair out of order is named, as the key has no attribute in it.
                break;
            }
        }

        for (const auto &a : c.attrs) {
            bool topVer = (a.ver & kTop) != 0;
            if (c.top() && !topVer) add(c.name, a.name, "builder-attr-numbered", a.version);
            // A class with version 100 (0x64) may number its attributes from 0x65; 0x64 itself is
            // refused.
            if (!c.top() && !topVer && a.ver <= c.ver)
                add(c.name, a.name, "numbered-attr-above-base", a.version + " not above " + c.version);
            // Comparing the two truth values catches both directions: the flag without the top
            // bit, and the top bit without the flag. The next two flag checks work the same way.
            if (topVer != ((a.flags & 0x1) != 0)) add(c.name, a.name, "type-flag-1", a.version + " / " + a.typeFlags);
            // These are the attributes whose length is not fixed by the type: lists, strings,
            // texts and point lists.
            bool variable = isList(a) || a.code == 13 || a.code == 16 || isPointList(a);
            if (variable != ((a.flags & 0x200) != 0)) add(c.name, a.name, "type-flag-200", a.type + " / " + a.typeFlags);
            // Looks at the low half alone, so a single text, 16, and a list of texts, 0xffff0010,
            // both need the flag.
            bool text = (a.code & 0xffff) == 16;
            if (text != ((a.flags & 0x10000000) != 0)) add(c.name, a.name, "type-flag-text", a.type + " / " + a.typeFlags);

            bool bounded = false;
            for (const auto &st : setters(a)) {
                bounded = bounded || st.kind == "bounded";
                // Whether a link is two-way is stated twice, in the setter kind and in flag
                // 0x4000, and the two must agree. Kinds that say neither are not checked.
                if (st.kind.find("two-way") != std::string::npos && !(a.flags & 0x4000))
                    add(c.name, a.name, "two-way", st.name + " without 0x4000");
                if (st.kind.find("one-way") != std::string::npos && (a.flags & 0x4000))
                    add(c.name, a.name, "two-way", st.name + " one-way with 0x4000");
                bool sub = st.kind == "sub-object" || st.kind == "nth sub-object";
                bool obj = st.kind == "object" || st.kind == "nth one-way object" || st.kind == "nth two-way object";
                // Flag 0x10000 separates sub-objects from plain object references. A setter of one
                // sort on an attribute flagged as the other is a break in either direction.
                if ((sub && !(a.flags & 0x10000)) || (obj && (a.flags & 0x10000)))
                    add(c.name, a.name, "sub-object", st.name + " (" + st.kind + ") / " + a.typeFlags);
                if (!setterFits(a, st.kind)) add(c.name, a.name, "setter-shape", st.kind + " on " + a.type);
            }
            // Judged after the loop, since one bounded setter among several is enough. A minimum
            // or a maximum alone already counts as a range.
            if (bounded != (a.min != "-" || a.max != "-"))
                add(c.name, a.name, "bounded", "bounded setter and range do not go together");
        }

        // Chained overrides: the order belongs to the operation; "only" is for the class that
        // introduces the operation, so no ancestor among the tables may have it.
        static const std::set<std::string> ownFirst = {
            "CloneBuilder", "ConvertBuilderDataToParms", "ConvertParmsToBuilderData", "DeleteParms",
            "PartConvert", "PopulateParmsFromSC", "PostLoad", "ProcessDeleteLinks",
            "ValidateBuilderData", "cascade_destroy", "convert_parms"};
        static const std::set<std::string> ancestorFirst = {
            "AskBodyParents", "AskExps", "AskRMChildren", "AskUiParents", "Check", "GetParents",
            "PostUpdate", "ProcessBodyInformationNoUpdate", "TransformGeometry", "ask_more_dependees",
            "check_validity", "get_navigator_substructure", "on_reference_deleted"};
        // "PostLoad:own@Base" splits into the operation PostLoad, the order "own" and the ancestor
        // Base. The first colon is the separator, so the "::" of a qualified ancestor further on
        // does no harm.
        for (const auto &it : items(c.overrides)) {
            auto colon = it.find(':');
            auto at = it.find('@');
            std::string op = it.substr(0, colon);
            std::string order = it.substr(colon + 1, at == std::string::npos ? std::string::npos : at - colon - 1);
            // An operation that is in neither set may have either order.
            if ((order == "own" && ancestorFirst.count(op)) || (order == "ancestor" && ownFirst.count(op)))
                add(c.name, op, "override-order", order);
            // Climbs from the direct base and stops at the first class that overrides the same
            // operation. It stays null when the chain leaves the tables without one.
            const Class *nearest = nullptr;
            for (const Class *p = s.find(c.base); p && !nearest; p = s.find(p->base))
                for (const auto &pit : items(p->overrides))
                    if (pit.substr(0, pit.find(':')) == op) nearest = p;
            if (order == "only" && nearest)
                add(c.name, op, "override-order", "only, but " + nearest->name + " has it");
            // A named ancestor is the nearest one with the operation: a class of the tables
            // (short names resolve from the class's namespace) or, past all of them, the host.
            if (at != std::string::npos) {
                std::string anc = it.substr(at + 1);
                if (anc.rfind("host ", 0) == 0) {
                    // Naming the host claims that no class of the tables on the way up has the
                    // operation, so finding one contradicts it.
                    if (nearest) add(c.name, op, "override-ancestor", anc + ", but " + nearest->name + " has it");
                } else {
                    // For a class Vemo::Ship::Part the short name Base becomes Vemo::Ship::Base;
                    // the + 2 keeps the "::" at the end of the prefix.
                    std::string full = anc.rfind("Vemo::", 0) == 0 ? anc : c.name.substr(0, c.name.rfind("::") + 2) + anc;
                    if (!nearest || nearest->name != full)
                        add(c.name, op, "override-ancestor", full + " is not the nearest ancestor with it");
                }
            }
        }
    }
    return v;
}

// The rules run once over the tables, and each test below picks its own from the result.
const std::map<Violation, std::string> &violations() {
    static const auto v = findViolations(schema());
    return v;
}

void expectOnlyListedDepartures(const std::set<std::string> &rules) {
    // The qualified name is needed: the bare one would find this one-argument function and not the
    // shared helper.
    TableCells::expectOnlyListedDepartures("schema_departures.tsv", rules, violations());
}

// ---- tests ----------------------------------------------------------------------------------

TEST(SchemaTables, EveryRecordParses) {
    const auto &s = schema();
    // With no classes the loops below would check nothing and pass.
    ASSERT_FALSE(s.classes.empty());
    for (const auto &e : s.errors) ADD_FAILURE() << e;

    const TestText::Pattern className(R"(Vemo(::\w+)+)");
    // The arguments on both sides of the arrow are groups 2 and 4, which are compared below:
    // "Create(int n) -> InitCreate(int n)" passes, while a changed argument list fails.
    const TestText::Pattern factory(R"((Create|object)\((.*)\) -> (InitCreate|init_object)\((.*)\)( of Vemo(::\w+)+)?( empty)?)");
    const TestText::Pattern override_(R"(\w+:(own|ancestor|only)(@(host )?\w+(::\w+)*)?)");
    const TestText::Pattern stub(R"(\w+(\(.*\)( const)? -> \w+)?)");
    const TestText::Pattern exported(R"(Get\w+\(.*\)( protected)?)");
    const TestText::Pattern measure("0x88[89](:[0-9]+)?");
    const TestText::Pattern dims("-?[0-9]+,[0-9]+");
    const TestText::Pattern member(R"(m_\w+)");
    const TestText::Pattern enumName(R"(\w+(::\w+)*)");
    std::set<std::string> names;
    for (const auto &c : s.classes) {
        SCOPED_TRACE(c.where + " " + c.name);
        EXPECT_TRUE(className.matches(c.name));
        EXPECT_TRUE(className.matches(c.base)) << c.base;
        EXPECT_TRUE(className.matches(c.owner)) << c.owner;
        EXPECT_TRUE(names.insert(c.name).second) << "declared twice";
        for (const auto *flag : {&c.classConstructor, &c.abstract, &c.built})
            EXPECT_TRUE(*flag == "0" || *flag == "1") << *flag;
        // The count stated in the class row guards against attribute rows that were lost or added.
        EXPECT_EQ(std::stoul(c.attributes), c.attrs.size()) << "attribute count against rows";
        for (const auto &f : items(c.factories)) {
            TestText::Match m;
            EXPECT_TRUE(factory.matches(f, m)) << f;
            // The groups are read only when there was a match to fill them.
            if (!m.empty()) {
                EXPECT_EQ(m[2], m[4]) << "a factory passes its arguments on unchanged: " << f;
            }
        }
        for (const auto &o : items(c.overrides)) EXPECT_TRUE(override_.matches(o)) << o;
        for (const auto &st : items(c.stubs)) EXPECT_TRUE(stub.matches(st)) << st;
        for (const auto &i : items(c.interfaces)) EXPECT_TRUE(className.matches(i)) << i;
        for (const auto &e : items(c.exports)) EXPECT_TRUE(exported.matches(e)) << e;

        std::set<std::string> members;
        for (const auto &a : c.attrs) {
            SCOPED_TRACE(a.where + " " + a.name);
            EXPECT_TRUE(member.matches(a.name));
            EXPECT_TRUE(members.insert(a.name).second) << "attribute twice in one class";
            // The table gives the type as a code and in words, and both must agree. An unknown
            // code gives "", so it fails against the word beside it.
            EXPECT_EQ(a.kind, kindWord(a.code)) << "type " << a.type;
            EXPECT_EQ(a.type.rfind("0x", 0) == 0, (a.code >> 16) != 0) << "lists and arrays in hex, single values decimal";
            EXPECT_TRUE(a.enumName == "-" || (a.code == 3 && enumName.matches(a.enumName))) << a.enumName;
            EXPECT_TRUE(a.measure == "-" || measure.matches(a.measure)) << a.measure;
            EXPECT_EQ(a.dims != "-", a.code == 0x20006) << "dims exactly on real arrays";
            EXPECT_TRUE(a.dims == "-" || dims.matches(a.dims)) << a.dims;
            for (const auto &r : items(a.refs)) EXPECT_TRUE(className.matches(r)) << r;
            // References may stand on objects and tags, single or in lists, as the low half is
            // tested. The next check makes them compulsory for objects; for tags they are
            // optional.
            EXPECT_TRUE(a.refs == "-" || (a.code & 0xffff) == 4 || (a.code & 0xffff) == 9) << "references on " << a.type;
            EXPECT_TRUE((a.code & 0xffff) != 4 || a.refs != "-") << "object reference without a class";
            for (const auto *v : {&a.def, &a.min, &a.max}) EXPECT_TRUE(*v == "-" || isNumber(*v)) << *v;
            for (const auto &it : items(a.setters)) {
                Setter st;
                EXPECT_TRUE(parseSetter(it, st)) << it;
            }
        }
    }
}

TEST(SchemaTables, HoldEveryClassInItsTable) {
    const auto &s = schema();
    // The totals in this test are fixed on purpose: adding or removing a class means changing them
    // together with the tables.
    EXPECT_EQ(s.classes.size(), 194u);

    std::map<std::string, std::size_t> perFile;
    for (const auto &c : s.classes) ++perFile[c.file];
    std::set<std::string> stated;
    for (const auto &r : readFixture("schema_counts.tsv")) {
        stated.insert(r.at(0));
        // The index makes a count of 0 for a file that has no classes or does not exist, so a
        // stale row in the fixture fails unless it states 0. The loop below checks the other
        // direction.
        EXPECT_EQ(perFile[r.at(0)], std::stoul(r.at(1))) << r.at(0);
    }
    for (const auto &f : s.files) EXPECT_TRUE(stated.count(f)) << f << " has no stated class count";

    // Builder-side classes (versions from 0x80000000 up): every class of Vemo::ShipJA and three
    // of Vemo::Ship; all others are numbered classes.
    std::size_t builderJA = 0, builderShip = 0, numbered = 0;
    for (const auto &c : s.classes) {
        bool ja = c.name.rfind("Vemo::ShipJA::", 0) == 0;
        EXPECT_TRUE(!ja || c.top()) << c.name << " is in Vemo::ShipJA with a numbered version";
        if (!c.top()) ++numbered;
        else if (ja) ++builderJA;
        else if (c.name.rfind("Vemo::Ship::", 0) == 0) ++builderShip;
    }
    // The three counts add up to the total: 105 + 3 + 86 = 194. A builder-side class in another
    // namespace would be in none of them.
    EXPECT_EQ(builderJA, 105u);
    EXPECT_EQ(builderShip, 3u);
    EXPECT_EQ(numbered, 86u);

    // One generated file per owner; a class written into another's file names an owner that
    // declares itself, in the same table.
    std::set<std::string> owners;
    for (const auto &c : s.classes) {
        owners.insert(c.owner);
        const Class *o = s.find(c.owner);
        // Stops the test here, because the next checks read through the pointer.
        ASSERT_NE(o, nullptr) << c.name << ": unknown owner " << c.owner;
        EXPECT_EQ(o->owner, o->name) << c.name << ": owner " << c.owner << " is itself written elsewhere";
        EXPECT_EQ(o->file, c.file) << c.name;
    }
    // 194 classes with 180 owners leaves 14 classes that are written into the file of another.
    EXPECT_EQ(owners.size(), 180u);

    std::size_t constructors = 0, stubs = 0;
    for (const auto &c : s.classes) {
        // The comparison adds 1 for a class with a class constructor and 0 otherwise.
        constructors += c.classConstructor == "1";
        stubs += items(c.stubs).size();
        // A base outside the tables must be a listed host class, so a misspelled one is found
        // here.
        EXPECT_TRUE(s.find(c.base) || hostBases().count(c.base)) << c.name << ": base " << c.base;
        EXPECT_TRUE(items(c.stubs).empty() || c.isAbstract) << c.name << " has stubs but a size callback";
    }
    EXPECT_EQ(constructors, 9u);
    EXPECT_EQ(stubs, 3u);
}

// Covers the rules that depend on the counter, on the fixed base numbers and on argument 13.
TEST(SchemaTables, VersionsFollowTheRegistrationRules) {
    expectOnlyListedDepartures({"attr-version-run", "class-version", "builder-attr-numbered",
                                "numbered-base", "numbered-attr-above-base", "arg13"});
}

TEST(SchemaTables, AttributeRowsFollowTheMemberLayout) {
    expectOnlyListedDepartures({"member-order"});
}

TEST(SchemaTables, ClassFlagsFollowTheBaseAndVersion) {
    expectOnlyListedDepartures({"class-flags", "host-base", "abstract-factory"});
}

TEST(SchemaTables, TypeFlagsFollowTheStorage) {
    expectOnlyListedDepartures({"type-flag-1", "type-flag-200", "type-flag-text"});
}

// These rules compare each setter kind with the type code, the type flags and the range of its
// attribute.
TEST(SchemaTables, SettersFitTheirAttributes) {
    expectOnlyListedDepartures({"two-way", "sub-object", "setter-shape", "bounded"});
}

TEST(SchemaTables, ChainedOverridesKeepTheOrderOfTheirOperation) {
    expectOnlyListedDepartures({"override-order", "override-ancestor"});
}

TEST(SchemaTables, DeparturesNameKnownClassesAndRules) {
    // The rule names used by findViolations. A new rule belongs here and in the set of one of the
    // tests above; without the latter no test asks for its breaks.
    static const std::set<std::string> rules = {
        "attr-version-run", "class-version", "builder-attr-numbered", "numbered-base", "member-order",
        "numbered-attr-above-base", "arg13", "class-flags", "host-base", "abstract-factory",
        "type-flag-1", "type-flag-200", "type-flag-text", "two-way", "sub-object", "setter-shape",
        "bounded", "override-order", "override-ancestor"};
    for (const auto &r : readFixture("schema_departures.tsv")) {
        // Stops before the cells are indexed when a row does not have class, attribute and rule.
        ASSERT_EQ(r.size(), 3u);
        EXPECT_TRUE(rules.count(r[2])) << "unknown rule " << r[2];
        EXPECT_NE(schema().find(r[0]), nullptr) << "unknown class " << r[0];
    }
}

}  // namespace
