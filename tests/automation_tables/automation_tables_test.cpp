// Checks the automation tables that the automation generator reads (drv/tables/automation_*.tsv
// and ship_collection_creators.tsv, format in drv/tables/README.md): that they parse, that they
// hold every class, property, operation and creator, and that they follow the naming, journal,
// registration and property-owner rules of the automation layer. A value that breaks a rule on
// purpose is listed in tests/fixtures/automation_departures.tsv; nothing is excused here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../schema/table_cells.h"
#include "text_pattern.h"

namespace {

using namespace TableCells;

// The path comes from a macro that the build must define as a string literal. Since kDir is built
// during static initialisation, the tables are read lazily, on the first call of tables() inside a
// test, and not from another global's initialiser.
const std::string kDir = KEELFORM_AUTOMATION_TABLES;
// The order matters. Classes from the three files are appended in this sequence, and
// ClassesFollowTheBindingFileOrder compares neighbours across the file borders as well as inside a
// file.
const int kSubsystems[] = {15, 16, 17};

// The cast to unsigned char is needed because std::tolower has undefined behaviour for negative
// values, which a plain char may hold. The string is taken by value, so the caller's text stays as
// it was.
std::string lower(std::string s) {
    for (auto &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// For a name without a dot, rfind returns npos, and npos + 1 wraps to 0, so the whole name comes
// back. "Features.HullBuilder" gives "HullBuilder".
std::string lastComponent(const std::string &name) { return name.substr(name.rfind('.') + 1); }

// "ReverseDirection2" -> "reverse_direction2", "SelectCSYSFace" -> "select_c_s_y_s_face".
std::string snakeAlias(const std::string &name) {
    // Each capital after the first character gets its own underscore, whatever stands before it.
    // That sets this function apart from snakeWords, which keeps a run of capitals together, so
    // the two can't be swapped.
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (i > 0 && std::isupper(static_cast<unsigned char>(c))) out += '_';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Binding-file and export words: "_" before a capital that follows a small letter or a digit.
std::string snakeWords(const std::string &name) {
    // Only the character before a capital decides. "SelectCSYSFace" gives "select_csysface",
    // because S, Y, S and F each follow a capital, while "Edge2Face" gives "edge2_face".
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        // A dot becomes the one separator. The capital after it gets no second underscore, since
        // the character before it is neither a small letter nor a digit: "Features.HullBuilder"
        // gives "features_hull_builder".
        if (c == '.') {
            out += '_';
            continue;
        }
        if (i > 0 && std::isupper(static_cast<unsigned char>(c)) &&
            (std::islower(static_cast<unsigned char>(name[i - 1])) || std::isdigit(static_cast<unsigned char>(name[i - 1]))))
            out += '_';
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string upper(std::string s) {
    for (auto &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ---- records --------------------------------------------------------------------------------

struct Member;

// A value kind of the bindings: "tag Plane", "ptr[] Expression", "int".
struct Kind {
    std::string base;  // tag, ptr, enum, int, double, logical, text, string, struct, idclass
    bool array = false;
    std::string arg;  // class, enumeration or structure; "" for the plain kinds
};

// One "journal:kind" entry of a parameter, result or out cell, as parseItems splits it: "edge:ptr
// Expression" has the journal name "edge" and a pointer kind whose arg is "Expression".
struct Item {
    std::string journal;
    Kind kind;
};

// One binding operation. The strings hold the row's cells as written, and load() parses params,
// result and outs into in, res and out, so the rules can compare kinds while the messages still
// quote the text.
struct Member {
    std::string where, cls, slot, exp, access, name, params, result, outs, jax, flags, note;
    std::vector<Item> in, res, out;  // res has zero or one item
    // The flags cell is split and compared item by item, so a flag matches only as a whole word
    // and not as part of a longer one.
    bool flag(const std::string &f) const {
        auto fl = items(flags);
        return std::find(fl.begin(), fl.end(), f) != fl.end();
    }
};

// One automation class. The strings are the cells of its row; the containers at the end are
// derived by load(), the look-up sets from the lookups cell and ops from the member rows that name
// the class.
struct Klass {
    std::string where;
    int sub = 0;
    std::string name, parent, file, prefix, builder, identifier, members, forceLoad, initFirst, lookups,
        structs, enums, init, interfaces, printParent, prints, accessors, built, note;
    // Pointers into Tables::members, in row order. The slot check counts along this order, and
    // getter() and setter() return the first match in it.
    std::vector<const Member *> ops;
    std::set<std::string> plainLookups, templateLookups;
    std::map<std::string, std::string> templateBase;  // template class -> its template
};

struct EnumRow {
    std::string where, cls, name, member, value, cEnum;
};

// A default set for a property. The path is either the property's name or, for an expression
// property, the name followed by ".Value"; inch is "-" when the row gives no separate value.
struct Default {
    std::string where, cls, path, value, inch;
};

// The property owner row of a class. The properties cell is a stated number, which EveryRowParses
// compares with the property rows counted for that class.
struct Owner {
    std::string where, cls, owner, superclass, properties, built, note;
};

// One property as its owner exposes it. For an enumeration, members is joined with commas and
// values with semicolons, and the two must run in the same order as the rows of the enumeration
// table.
struct Prop {
    std::string where, cls, name, alias, kind, subclass, members, values, enumName, access, getter, setter, note;
};

// A creator method. Its exp cell ties it to the binding: the member with the same export name must
// have the same class, name and result.
struct Creator {
    std::string where, method, creator, creates, exp, registered, group, factory, built, note;
};

// The parsed rows plus indexes that point into them. Moving the object keeps the pointers valid,
// because a moved vector hands over its storage; a copy would still point into the object it was
// taken from. Don't add elements to classes, members or owners once the indexes are built, since
// growth would move the rows.
struct Tables {
    std::vector<std::string> errors;  // format faults, each with its file:line
    std::vector<Klass> classes;       // 15, 16, 17 read one after the other
    std::vector<Member> members;
    std::vector<EnumRow> enums;
    std::vector<Default> defaults;
    std::vector<Owner> owners;
    std::vector<Prop> props;
    std::vector<Creator> creators;
    // The pointer is not const because load() goes through this index to append each member to the
    // ops of its class.
    std::map<std::string, Klass *> byClass;
    std::map<std::string, const Member *> byExport;
    std::map<std::string, const Owner *> ownerOf;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> enumMembers;  // enum -> (member, value)
    std::map<std::string, std::string> enumClass;  // enum -> class that adds its members

    // Returns null for a class outside these tables, so callers must test the result.
    // inheritedGetter relies on that null to stop at the first ancestor that has no row.
    const Klass *klass(const std::string &n) const {
        auto it = byClass.find(n);
        return it == byClass.end() ? nullptr : it->second;
    }
    const Member *getter(const Klass &k, const std::string &name) const {
        for (const auto *m : k.ops)
            if (m->access == "get" && m->name == name) return m;
        return nullptr;
    }
    const Member *setter(const Klass &k, const std::string &name) const {
        for (const auto *m : k.ops)
            if (m->access == "set" && m->name == name) return m;
        return nullptr;
    }
    // The getter of a property on the class or, failing that, on its ancestors in these tables.
    const Member *inheritedGetter(const Klass &k, const std::string &name) const {
        // Starts with the class itself, so its own getter wins over an inherited one of the same
        // name. The walk ends when klass() finds no row for a parent, which requires that the
        // parent cells form no cycle.
        for (const Klass *c = &k; c; c = klass(c->parent))
            if (const Member *m = getter(*c, name)) return m;
        return nullptr;
    }
};

// Returns each data row as its "file:line" mark and its cells. Faults go to errors instead of
// failing at once, so loading can go on and EveryRowParses can report the faults together.
std::vector<std::pair<std::string, std::vector<std::string>>> readRows(const std::string &file, std::size_t fields,
                                                                      std::vector<std::string> &errors) {
    std::vector<std::pair<std::string, std::vector<std::string>>> rows;
    std::ifstream in(kDir + "/" + file);
    if (!in) {
        errors.push_back(file + ": cannot be read");
        return rows;
    }
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        // Counted before the skip below, so that blank and comment lines keep the reported number
        // equal to the line in the file.
        ++no;
        if (line.empty() || line[0] == '#') continue;
        std::string where = file + ":" + std::to_string(no);
        auto f = splitOn(line, '\t');
        // A row with the wrong number of cells is dropped, not just reported, because load()
        // indexes the cells by fixed position and would read past the end of a short row.
        if (f.size() != fields) {
            errors.push_back(where + ": " + std::to_string(f.size()) + " fields, not " + std::to_string(fields));
            continue;
        }
        // A lone "-" is the way to write an empty cell. Inside a list it is a fault, as is an
        // empty item: "a;;b" and "a;-" both fail. The row is still kept, since its cell count is
        // right, and it yields one message however many cells are wrong.
        bool ok = true;
        for (const auto &cell : f) {
            if (cell.empty()) ok = false;
            if (cell != "-")
                for (const auto &it : splitOn(cell, ';'))
                    if (it.empty() || it == "-") ok = false;
        }
        if (!ok) errors.push_back(where + ": empty cell or list item (write -)");
        rows.emplace_back(where, f);
    }
    return rows;
}

// Fills k from text such as "ptr[] Expression" and returns false for text outside the grammar. The
// pattern has two branches: groups 1 to 3 are kinds that need a class, enumeration or structure
// name, groups 4 and 5 the plain kinds without one.
bool parseKind(const std::string &s, Kind &k) {
    static const TestText::Pattern re(R"(^(tag|ptr|enum|idclass|struct)(\[\])? ([A-Za-z][\w.]*)$|^(int|double|logical|text|string)(\[\])?$)");
    TestText::Match m;
    if (!re.matches(s, m)) return false;
    if (m.matched(1)) {
        k.base = m[1];
        k.array = m.matched(2);
        k.arg = m[3];
        // The pattern admits "[]" after each base, so the array forms that are refused, those of
        // enum and idclass here and of double and logical below, have to be rejected by hand.
        return !(k.array && (k.base == "enum" || k.base == "idclass"));
    }
    k.base = m[4];
    k.array = m.matched(5);
    return !(k.array && (k.base == "double" || k.base == "logical"));
}

// Appends the parsed items to out and stops at the first malformed one, so after a false result
// out may hold the items before it. The split is at the first colon, and the text before it must
// be a word.
bool parseItems(const std::string &cell, std::vector<Item> &out) {
    for (const auto &it : items(cell)) {
        auto colon = it.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        Item i;
        i.journal = it.substr(0, colon);
        static const TestText::Pattern word(R"(\w+)");
        if (!word.matches(i.journal) || !parseKind(it.substr(colon + 1), i.kind)) return false;
        out.push_back(i);
    }
    return true;
}

// Reads the files first and builds the indexes afterwards. The indexes store addresses of vector
// elements, so the row vectors must have stopped growing by then. Faults of the rows and of their
// cross-references land in errors, in the order they are met.
Tables load() {
    Tables t;
    for (int sub : kSubsystems) {
        auto s = std::to_string(sub);
        for (auto &[where, f] : readRows("automation_classes_" + s + ".tsv", 19, t.errors)) {
            Klass k;
            k.where = where;
            k.sub = sub;
            // The order of these addresses is the column order of the file, and their number must
            // equal the 19 fields asked of readRows. A new column needs a change in both places.
            std::string *cols[] = {&k.name, &k.parent, &k.file, &k.prefix, &k.builder, &k.identifier, &k.members,
                                   &k.forceLoad, &k.initFirst, &k.lookups, &k.structs, &k.enums, &k.init,
                                   &k.interfaces, &k.printParent, &k.prints, &k.accessors, &k.built, &k.note};
            for (std::size_t i = 0; i < std::size(cols); ++i) *cols[i] = f[i];
            t.classes.push_back(k);
        }
        for (auto &[where, f] : readRows("automation_members_" + s + ".tsv", 11, t.errors)) {
            Member m;
            m.where = where;
            std::string *cols[] = {&m.cls, &m.slot, &m.exp, &m.access, &m.name, &m.params,
                                   &m.result, &m.outs, &m.jax, &m.flags, &m.note};
            for (std::size_t i = 0; i < std::size(cols); ++i) *cols[i] = f[i];
            // The || stops at the first malformed list, so the later lists of that row stay empty.
            // The member is kept nevertheless, and its class still counts it in ops.
            if (!parseItems(m.params, m.in) || !parseItems(m.result, m.res) || !parseItems(m.outs, m.out) || m.res.size() > 1)
                t.errors.push_back(where + ": malformed parameter, result or out item");
            t.members.push_back(m);
        }
        // The rows from here on are filled by aggregate initialisation, so the cells land in the
        // structure's fields in declaration order. Reordering the fields would shift the columns
        // without a compile error.
        for (auto &[where, f] : readRows("automation_enums_" + s + ".tsv", 5, t.errors))
            t.enums.push_back({where, f[0], f[1], f[2], f[3], f[4]});
        for (auto &[where, f] : readRows("automation_defaults_" + s + ".tsv", 4, t.errors))
            t.defaults.push_back({where, f[0], f[1], f[2], f[3]});
    }
    for (auto &[where, f] : readRows("automation_owners_14.tsv", 6, t.errors))
        t.owners.push_back({where, f[0], f[1], f[2], f[3], f[4], f[5]});
    for (auto &[where, f] : readRows("automation_properties_14.tsv", 12, t.errors))
        t.props.push_back({where, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]});
    for (auto &[where, f] : readRows("ship_collection_creators.tsv", 9, t.errors))
        t.creators.push_back({where, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]});

    // On a repeated class name, emplace keeps the first row, and members are attached to that one.
    // The loop takes k by reference, because a copy would lose the look-ups and leave byClass
    // pointing at a temporary.
    for (auto &k : t.classes) {
        if (!t.byClass.emplace(k.name, &k).second) t.errors.push_back(k.where + ": class " + k.name + " twice");
        // A plain look-up is a class name. A template look-up has the form "L=T(E)": L goes into
        // templateLookups, and templateBase maps L to T, the name that the init-first rule expects
        // among the dependencies.
        for (const auto &l : items(k.lookups)) {
            auto eq = l.find('=');
            if (eq == std::string::npos) {
                k.plainLookups.insert(l);
                continue;
            }
            TestText::Match m;
            if (!TestText::Pattern(R"(([\w.]+)=([\w.]+)\(([\w.]+)\))").matches(l, m)) {
                t.errors.push_back(k.where + ": malformed template look-up " + l);
                continue;
            }
            k.templateLookups.insert(m[1]);
            k.templateBase[m[1]] = m[2];
        }
    }
    // Walks the members in file order, which gives each class its ops in row order. A member of an
    // unknown class is reported and joins no ops, yet stays reachable through byExport.
    for (const auto &m : t.members) {
        if (!t.byExport.emplace(m.exp, &m).second) t.errors.push_back(m.where + ": export " + m.exp + " twice");
        auto it = t.byClass.find(m.cls);
        if (it == t.byClass.end()) {
            t.errors.push_back(m.where + ": member of unknown class " + m.cls);
            continue;
        }
        it->second->ops.push_back(&m);
    }
    // Members are gathered per enumeration in row order, which the property rows must repeat. The
    // first class seen becomes the enumeration's class; a row from another class is an error,
    // though its member is added too.
    for (const auto &e : t.enums) {
        t.enumMembers[e.name].emplace_back(e.member, e.value);
        auto [it, fresh] = t.enumClass.emplace(e.name, e.cls);
        if (!fresh && it->second != e.cls) t.errors.push_back(e.where + ": " + e.name + " gets members from two classes");
    }
    for (const auto &o : t.owners)
        if (!t.ownerOf.emplace(o.cls, &o).second) t.errors.push_back(o.where + ": second owner of " + o.cls);
    return t;
}

// Loaded once, on first use, and shared by the tests. Pointers into the result stay valid for the
// rest of the run.
const Tables &tables() {
    static const Tables t = load();
    return t;
}

// Whether an owner's value kind travels as the binding kind of the property's getter.
bool kindTravels(const std::string &ownerKind, const Kind &k) {
    // An integer property may be read as a plain int or as a class identifier, hence two bases.
    // Point and vector both travel as a structure, so the structure's name has to tell them apart
    // below.
    static const std::map<std::string, std::set<std::string>> travels = {
        {"sub-object", {"ptr"}},   {"sub-object from tag", {"tag"}}, {"enumeration", {"enum"}},
        {"UTF-8 text", {"text"}},  {"logical", {"logical"}},          {"integer", {"int", "idclass"}},
        {"double", {"double"}},    {"tag", {"tag"}},                  {"tag from object", {"ptr"}},
        {"string", {"string"}},    {"point", {"struct"}},             {"vector", {"struct"}}};
    auto it = travels.find(ownerKind);
    // The lookup of the base comes last, because it dereferences the iterator that the first test
    // checks. Arrays are refused for every owner kind.
    if (it == travels.end() || k.array || !it->second.count(k.base)) return false;
    if (ownerKind == "point") return k.arg == "Point3d";
    if (ownerKind == "vector") return k.arg == "Vector3d";
    return true;
}

// ---- rule checking --------------------------------------------------------------------------

using Violation = std::string;  // "class\titem\trule"

// Every break of a general rule, keyed like the departures fixture.
std::map<Violation, std::string> findViolations(const Tables &t) {
    std::map<Violation, std::string> v;
    // The key is class, item and rule, so two breaks that share all three count as one violation,
    // and the later detail replaces the earlier. The key has the same three cells as a departures
    // row; the detail serves only the message.
    auto add = [&](const std::string &cls, const std::string &item, const std::string &rule, const std::string &detail) {
        v[cls + "\t" + item + "\t" + rule] = detail;
    };

    // Classes ----------------------------------------------------------------------------------
    for (const auto &k : t.classes) {
        // The parent is looked up so that the class can be created under it.
        if (!k.plainLookups.count(k.parent)) add(k.name, "-", "parent-lookup", k.parent + " is not looked up");

        // Every class the members name is looked up, as a class or as a template class, and
        // nothing else is, besides the parent and the added interfaces.
        std::set<std::string> named, namedTemplates, namedEnums, namedStructs;
        bool usesStruct = false;
        std::set<std::string> deps;
        for (const auto *m : k.ops)
            for (const auto *list : {&m->in, &m->res, &m->out})
                for (const auto &i : *list) {
                    // One kind can feed several sets. With the look-up "L=T(E)", a "ptr L" puts L
                    // in namedTemplates and T in deps. A "tag Plane" or "idclass Plane" only has
                    // to be looked up: passing by tag or by class identifier creates no
                    // dependency.
                    const auto &kd = i.kind;
                    if (kd.base == "enum") namedEnums.insert(kd.arg);
                    if (kd.base == "struct") {
                        usesStruct = true;
                        namedStructs.insert(kd.arg);
                    }
                    if (kd.base == "tag" || kd.base == "ptr" || kd.base == "idclass")
                        (k.templateLookups.count(kd.arg) ? namedTemplates : named).insert(kd.arg);
                    if (kd.base == "ptr")
                        deps.insert(k.templateLookups.count(kd.arg) ? k.templateBase.at(kd.arg) : kd.arg);
                }
        for (const auto &c : named)
            if (!k.plainLookups.count(c)) add(k.name, c, "lookup-coverage", "named by a member but not looked up");
        auto interfaces = items(k.interfaces);
        // The reverse direction: a look-up that serves no member is a violation too, unless it is
        // the parent or an added interface. Removing the last member that uses a class therefore
        // means removing its look-up.
        for (const auto &c : k.plainLookups)
            if (!named.count(c) && c != k.parent && std::find(interfaces.begin(), interfaces.end(), c) == interfaces.end())
                add(k.name, c, "lookup-coverage", "looked up but named by no member");
        for (const auto &c : k.templateLookups)
            if (!namedTemplates.count(c)) add(k.name, c, "lookup-coverage", "template class named by no member");
        for (const auto &i : interfaces)
            if (!k.plainLookups.count(i)) add(k.name, i, "lookup-coverage", "added interface not looked up");
        // Compared as sets, so the order of the structures in the cell doesn't matter here, unlike
        // the init-first list below.
        std::set<std::string> structs;
        for (const auto &s : items(k.structs)) structs.insert(s);
        if (structs != namedStructs) add(k.name, "-", "lookup-coverage", "structures looked up differ from those the members use");

        // Dependencies initialised first: the classes passed by pointer and the templates of the
        // template classes, the host's math types for structures, and the class that adds the
        // members of a foreign enumeration; in byte order.
        std::set<std::string> ownEnums;
        for (const auto &e : items(k.enums)) {
            // An enumeration is the class's own if its name starts with the class name and a dot.
            // For the class Features.Hull, "Features.Hull.Side" is its own, while
            // "Features.Rib.Side" adds Features.Rib to the dependencies. The dot in the test keeps
            // Features.Hull from claiming "Features.HullBuilder.Side".
            if (e.rfind(k.name + ".", 0) == 0) {
                ownEnums.insert(e);
                continue;
            }
            deps.insert(e.substr(0, e.rfind('.')));
        }
        if (usesStruct) deps.insert("zanmath");
        // A std::set iterates in byte order, which gives the expected sequence. The comparison is
        // of whole lists, so a missing, extra, repeated or misplaced entry each breaks the rule.
        std::vector<std::string> expect(deps.begin(), deps.end());
        if (expect != items(k.initFirst)) add(k.name, "-", "init-first", "initialised first: " + k.initFirst);

        // Enumerations: each one a member uses is looked up; the class adds the members of its own.
        auto enumList = items(k.enums);
        for (const auto &e : namedEnums)
            if (std::find(enumList.begin(), enumList.end(), e) == enumList.end()) add(k.name, e, "enum-lookup", "used but not looked up");
        // Own enumerations must have member rows. The loop after this covers the opposite case: a
        // listed enumeration whose members this class adds although its name doesn't stand under
        // the class.
        for (const auto &e : ownEnums)
            if (!t.enumMembers.count(e)) add(k.name, e, "enum-lookup", "own enumeration without members");
        for (const auto &e : enumList)
            if (!ownEnums.count(e) && t.enumClass.count(e) && t.enumClass.at(e) == k.name)
                add(k.name, e, "enum-lookup", "members added to a foreign enumeration");

        // Property accessors: one per getter of an object or a tag, in byte order of the
        // property names; attribute 1 for an obsolete getter, flag 1 for objects, 0 for tags.
        std::map<std::string, std::string> expected;  // name -> "kind name attribute flag"
        for (const auto *m : k.ops) {
            if (m->access != "get" || m->res.size() != 1 || m->res[0].kind.array) continue;
            const auto &b = m->res[0].kind.base;
            if (b != "ptr" && b != "tag") continue;
            // Built as text in the form of the table cell, so one comparison covers kind and
            // flags. A current getter Plane that returns an object gives "ptr Plane 0 1"; an
            // obsolete getter Target that returns a tag gives "tag Target 1 0".
            expected[m->name] = b + " " + m->name + " " + (m->flag("obsolete") ? "1" : "0") + " " + (b == "ptr" ? "1" : "0");
        }
        std::vector<std::string> declared = items(k.accessors), names;
        // The name is the second word of an entry; at(1) throws if there is none, so each accessor
        // needs at least two words for this function to finish.
        for (const auto &d : declared) names.push_back(splitOn(d, ' ').at(1));
        std::vector<std::string> expectNames;
        for (const auto &[n, d] : expected) expectNames.push_back(n);
        // Names are compared first, as ordered lists. The flags are looked at only when the names
        // agree, so a missing accessor is reported once under "accessors" and doesn't also produce
        // flag violations.
        if (names != expectNames) add(k.name, "-", "accessors", "declared: " + k.accessors);
        else
            for (const auto &d : declared)
                if (expected[splitOn(d, ' ').at(1)] != d) add(k.name, splitOn(d, ' ').at(1), "accessor-flag", d);

        // Print function: getters of the class, printed under a lowerCamel label; a structure
        // under its structure name; selections and lists (template classes) are not printed.
        for (const auto &p : items(k.prints)) {
            auto colon = p.find(':');
            // For the entry "Origin:Point3d", prop is "Origin" and label "Point3d", which is right
            // only if the getter returns the structure Point3d. Kinds other than structures need a
            // label that begins with a small letter.
            std::string prop = p.substr(0, colon), label = p.substr(colon + 1);
            const Member *g = t.getter(k, prop);
            if (!g || g->res.size() != 1) continue;  // reported as a format fault
            const auto &kd = g->res[0].kind;
            bool ok = kd.base == "struct" ? label == kd.arg : std::islower(static_cast<unsigned char>(label[0])) != 0;
            if (!ok) add(k.name, prop, "print-label", label);
            if (k.templateLookups.count(kd.arg)) add(k.name, prop, "print-template", "prints a selection or list");
        }

        // A class without members registers no initialisation function.
        if (k.members == "0" && k.init != "none") add(k.name, "-", "init-without-members", k.init);
    }

    // Defaults ---------------------------------------------------------------------------------
    std::map<std::string, std::vector<const Default *>> defaultsOf;
    for (const auto &d : t.defaults) defaultsOf[d.cls].push_back(&d);
    for (const auto &k : t.classes) {
        // Operator [] creates an empty list for a class without defaults, so the size checks below
        // need no special case. The reference stays valid, because inserting into a std::map
        // doesn't move its other values.
        const auto &ds = defaultsOf[k.name];
        bool sets = k.init == "defaults" || k.init == "traversal+defaults";
        // Works both ways: an init that sets defaults must have rows, and rows need an init that
        // sets them.
        if (sets != !ds.empty()) add(k.name, "-", "defaults-init", k.init + " with " + std::to_string(ds.size()) + " defaults");
        // The comparison is strict, so the same path twice in a row is reported as well as a path
        // out of order.
        for (std::size_t i = 1; i < ds.size(); ++i)
            if (!(ds[i - 1]->path < ds[i]->path)) add(k.name, ds[i]->path, "defaults-order", "after " + ds[i - 1]->path);
        for (const auto *d : ds) {
            // The test for more than 6 characters leaves at least one for the property name once
            // ".Value" is cut off. "Height.Value" has 12, the suffix starts at 6, and prop becomes
            // "Height".
            bool value = d->path.size() > 6 && d->path.compare(d->path.size() - 6, 6, ".Value") == 0;
            std::string prop = value ? d->path.substr(0, d->path.size() - 6) : d->path;
            const Member *g = t.inheritedGetter(k, prop);
            if (!g || g->res.size() != 1) {
                add(k.name, d->path, "default-path", "no getter of " + prop + " on the class or its parents");
                continue;
            }
            const auto &kd = g->res[0].kind;
            // Both sides are booleans, so this catches ".Value" on a property that is no
            // expression and also an expression property whose path lacks it.
            if (value != (kd.base == "ptr" && kd.arg == "Expression"))
                add(k.name, d->path, "default-path", ".Value goes with expression properties only");
            // Enumerations without member rows in these tables are passed over, as there is
            // nothing to compare with. Where inch is given, it has to name the same member as the
            // value does.
            if (kd.base == "enum" && t.enumMembers.count(kd.arg)) {
                bool found = false;
                for (const auto &[mem, val] : t.enumMembers.at(kd.arg)) found |= mem == d->value && (d->inch == "-" || mem == d->inch);
                if (!found) add(k.name, d->path, "default-path", d->value + " is no member of " + kd.arg);
            }
        }
    }

    // Members ----------------------------------------------------------------------------------
    for (const auto &k : t.classes) {
        auto prefixes = items(k.prefix);
        std::map<std::string, std::string> getJournal;
        for (const auto *m : k.ops) {
            // A class may list several prefixes, and one match is enough. The underscore is part
            // of the comparison, so the prefix XJA_HULL doesn't accept an export that begins with
            // XJA_HULLS_.
            bool prefixed = false;
            for (const auto &p : prefixes) prefixed |= m->exp.rfind(p + "_", 0) == 0;
            if (!prefixed) add(k.name, m->exp, "export-prefix", "not under " + k.prefix);
            // The expected name is "JAX_" and what follows the first "JA_" of the export:
            // "XJA_HULL_get_edge" goes with "JAX_HULL_get_edge". An export without "JA_" breaks
            // the rule whatever its jax cell says.
            auto ja = m->exp.find("JA_");
            if (ja == std::string::npos || m->jax != "JAX_" + m->exp.substr(ja + 3))
                add(k.name, m->exp, "jax-name", m->jax);
            if (m->access == "get" || m->access == "set") {
                std::string op = m->access + "_";
                auto at = m->exp.find("_" + op);
                // Takes what follows "_get_" or "_set_": in "XJA_HULL_get_edge" the match is at 8,
                // and 8 + 4 + 1 = 13 is where "edge" starts. The rest may be the property's name
                // as written or its snakeWords form.
                std::string rest = at == std::string::npos ? "" : m->exp.substr(at + op.size() + 1);
                if (rest != m->name && rest != snakeWords(m->name)) add(k.name, m->exp, "property-export", "operation " + rest);
                // A getter journals its result and a setter its input. The size test keeps a
                // malformed row from being indexed; EveryRowParses reports such a row.
                const auto &j = m->access == "get" ? m->res : m->in;
                if (j.size() == 1 && j[0].journal != lower(j[0].journal)) add(k.name, m->exp, "journal-case", j[0].journal);
            }
        }
        // Getter and setter of one property journal their value under one name, and pass it as
        // the same kind; a setter always has its getter.
        for (const auto *m : k.ops) {
            if (m->access != "set" || m->in.size() != 1) continue;
            const Member *g = t.getter(k, m->name);
            if (!g || g->res.size() != 1) {
                add(k.name, m->name, "setter-getter", "setter without getter");
                continue;
            }
            if (g->res[0].journal != m->in[0].journal) add(k.name, m->name, "journal-shared", g->res[0].journal + " / " + m->in[0].journal);
            // Base, array mark and class name are compared separately, so a getter returning "ptr
            // Plane" doesn't pair with a setter taking "tag Plane".
            const auto &a = g->res[0].kind, &b = m->in[0].kind;
            if (a.base != b.base || a.array != b.array || a.arg != b.arg) add(k.name, m->name, "setter-getter", "kinds differ");
        }
    }

    // Owners -----------------------------------------------------------------------------------
    std::map<std::string, std::vector<const Prop *>> propsOf;
    for (const auto &p : t.props) propsOf[p.cls].push_back(&p);
    for (const auto &k : t.classes)
        if (!t.ownerOf.count(k.name)) add(k.name, "-", "owner-missing", "automation class without a property owner");
    for (const auto &o : t.owners) {
        std::string c = o.cls;
        // The dots of the class name become underscores, so the class Features.Hull must have the
        // owner "Vemo::JAM::Features_HullPropertyOwner".
        std::replace(c.begin(), c.end(), '.', '_');
        if (o.owner != "Vemo::JAM::" + c + "PropertyOwner") add(o.cls, "-", "owner-name", o.owner);
        const Klass *k = t.klass(o.cls);
        if (!k) continue;  // reported as a format fault
        if (o.superclass != k->parent) add(o.cls, "-", "owner-superclass", o.superclass + " against the parent " + k->parent);
        // Coverage is checked from the binding to the owner here. The loop over the property rows
        // below checks the other direction, where each row must name an existing getter.
        std::set<std::string> named;
        for (const auto *p : propsOf[o.cls]) named.insert(p->name);
        for (const auto *m : k->ops)
            if ((m->access == "get" || m->access == "set") && !named.count(m->name))
                add(o.cls, m->name, "owner-coverage", "property of the binding without a row");
    }
    for (const auto &p : t.props) {
        // An alias is needed only when the snake form differs from the lower-cased name. "Edge"
        // gives "edge" both ways, so the cell must be "-"; "EdgeCount" gives "edgecount" and
        // "edge_count", so the alias must be "edge_count".
        std::string expect = lower(p.name) == snakeAlias(p.name) ? "-" : snakeAlias(p.name);
        if (p.alias != expect) add(p.cls, p.name, "alias", p.alias + ", not " + expect);
        const Klass *k = t.klass(p.cls);
        if (!k) continue;
        const Member *g = t.getter(*k, p.name);
        if (!g || p.getter != g->exp) {
            add(p.cls, p.name, "property-getter", "reads through " + p.getter);
            continue;
        }
        const Member *s = t.setter(*k, p.name);
        // && binds tighter than ?:, so a setter export is expected only when the access is "get,
        // set" and the binding has a setter. The second test below also demands that the two go
        // together: a binding setter behind "get" or "get, set ignored" is a violation.
        std::string wantSetter = p.access == "get, set" && s ? s->exp : "-";
        if (p.setter != wantSetter || (p.access == "get, set") != (s != nullptr))
            add(p.cls, p.name, "property-setter", "writes through " + p.setter);
        if (g->res.size() != 1) continue;
        const auto &kd = g->res[0].kind;
        // Only a plain "sub-object" must name the class that the getter returns. For a "sub-object
        // from tag" the kind alone is checked here.
        if (!kindTravels(p.kind, kd) || (p.kind == "sub-object" && p.subclass != kd.arg))
            add(p.cls, p.name, "property-kind", p.kind + " read as " + kd.base + " " + kd.arg);
        if (p.kind == "enumeration") {
            if (p.enumName != kd.arg) add(p.cls, p.name, "property-kind", "enumeration type " + p.enumName);
            auto it = t.enumMembers.find(p.enumName);
            if (it == t.enumMembers.end()) {
                add(p.cls, p.name, "enum-members", p.enumName + " has no members in the tables");
                continue;
            }
            // The member rows are joined again in the form of the property cells, for example
            // "Left,Right" and "0;1". Comparing the joined text makes the order of the members
            // count too.
            std::string names, values;
            for (const auto &[mem, val] : it->second) {
                names += (names.empty() ? "" : ",") + mem;
                values += (values.empty() ? "" : ";") + val;
            }
            if (names != p.members || values != p.values) add(p.cls, p.name, "enum-members", names + " = " + values);
        }
    }

    // Creators ---------------------------------------------------------------------------------
    for (const auto &c : t.creators) {
        // The method is named after the last part of the class it creates: Features.HullBuilder
        // needs "CreateHullBuilder". In the ship collection its export is then
        // "XJA_FEATURE_create_hull_builder".
        if (c.method != "Create" + lastComponent(c.creates)) add(c.creates, c.method, "creator-name", "creates " + c.creates);
        if (c.creator == "Features.ShipCollection" && c.exp != "XJA_FEATURE_" + snakeAlias(c.method))
            add(c.creates, c.method, "creator-export", c.exp);
        auto it = t.byExport.find(c.exp);
        if (it == t.byExport.end() || it->second->res.size() != 1) continue;  // a format fault
        if (it->second->res[0].kind.arg != c.creates) add(c.creates, c.method, "creator-result", it->second->result);
    }
    return v;
}

// The rules run once over the loaded tables, and the tests below each pick their own rules out of
// the shared result.
const std::map<Violation, std::string> &violations() {
    static const auto v = findViolations(tables());
    return v;
}

void expectOnlyListedDepartures(const std::set<std::string> &rules) {
    // The qualifier is required: the wrapper has the same name as the helper and hides it in this
    // namespace. The whole map is handed over along with the rules that the calling test answers
    // for.
    TableCells::expectOnlyListedDepartures("automation_departures.tsv", rules, violations());
}

const std::set<std::string> &allRules() {
    // Holds the rule names that findViolations passes to add(). A new rule has to be entered here,
    // so that departures may name it, and in one of the tests below, or its violations go
    // unreported.
    static const std::set<std::string> r = {
        "parent-lookup", "lookup-coverage", "init-first", "enum-lookup", "accessors", "accessor-flag",
        "print-label", "print-template", "init-without-members", "defaults-init", "defaults-order", "default-path",
        "export-prefix", "jax-name", "property-export", "journal-case", "journal-shared", "setter-getter",
        "owner-missing", "owner-name", "owner-superclass", "owner-coverage", "alias", "property-getter",
        "property-setter", "property-kind", "enum-members", "creator-name", "creator-export", "creator-result"};
    return r;
}

// ---- tests ----------------------------------------------------------------------------------

TEST(AutomationTables, EveryRowParses) {
    const auto &t = tables();
    // The loops below would pass on empty tables, so an unreadable class file must not look like a
    // success.
    ASSERT_FALSE(t.classes.empty());
    for (const auto &e : t.errors) ADD_FAILURE() << e;

    const TestText::Pattern className(R"([A-Z][A-Za-z0-9]*(\.[A-Z][A-Za-z0-9]*)*)");
    const TestText::Pattern identifier("0x[0-9a-f]{8}");
    const TestText::Pattern accessor(R"((ptr|tag) \w+ [01] [01])");
    const TestText::Pattern print(R"(\w+:\w+)");
    const TestText::Pattern exportName(R"(X\d*JA_\w+)");
    static const std::set<std::string> inits = {"none", "defaults", "traversal", "traversal+defaults"};
    static const std::set<std::string> accesses = {"get", "set", "method", "enumerator"};
    static const std::set<std::string> flags = {"obsolete", "by-tag", "shared-count", "count-last", "result-first"};
    std::set<std::string> identifiers;
    for (const auto &k : t.classes) {
        SCOPED_TRACE(k.where + " " + k.name);
        EXPECT_TRUE(className.matches(k.name));
        EXPECT_TRUE(className.matches(k.parent)) << k.parent;
        EXPECT_TRUE(inits.count(k.init)) << k.init;
        EXPECT_TRUE(k.built == "0" || k.built == "1") << k.built;
        // An ASSERT, because std::stoul on the next line throws for text without digits. If it
        // fails the test ends here and the later classes go unchecked in that run.
        ASSERT_TRUE(isDec(k.members)) << k.members;
        EXPECT_EQ(std::stoul(k.members), k.ops.size()) << "members against rows";
        bool hasMembers = k.members != "0";
        EXPECT_EQ(hasMembers, k.prefix != "-") << "a prefix exactly with members";
        EXPECT_EQ(hasMembers, k.identifier != "-") << "an interface identifier exactly with members";
        if (hasMembers) {
            EXPECT_TRUE(identifier.matches(k.identifier)) << k.identifier;
            EXPECT_TRUE(identifiers.insert(k.identifier).second) << "identifier " << k.identifier << " twice";
        }
        for (const auto &a : items(k.accessors)) EXPECT_TRUE(accessor.matches(a)) << a;
        for (const auto &p : items(k.prints)) {
            EXPECT_TRUE(print.matches(p)) << p;
            // findViolations skips a print entry without a usable getter and leaves it to this
            // check. The two belong together: without this one, such an entry would pass
            // unnoticed.
            const Member *g = t.getter(k, p.substr(0, p.find(':')));
            EXPECT_TRUE(g && g->res.size() == 1) << p << " prints no getter of the class";
        }
        for (std::size_t i = 0; i < k.ops.size(); ++i) {
            const auto &m = *k.ops[i];
            SCOPED_TRACE(m.where + " " + m.exp);
            // Slots start at 1 while i starts at 0, so the first row of a class must say "1".
            // Inserting a member in the middle means renumbering the rows after it.
            EXPECT_EQ(m.slot, std::to_string(i + 1)) << "slots run from 1 in row order";
            EXPECT_TRUE(accesses.count(m.access)) << m.access;
            for (const auto &f : items(m.flags)) {
                EXPECT_TRUE(flags.count(f)) << f;
            }
            bool property = m.access == "get" || m.access == "set";
            // Written as an implication: rows that are no getters pass, and getters must have no
            // input, one result and no out items. The setter line below works the same way.
            EXPECT_TRUE(m.access != "get" || (m.in.empty() && m.res.size() == 1 && m.out.empty())) << "a getter has one result";
            EXPECT_TRUE(m.access != "set" || (m.in.size() == 1 && m.res.empty() && m.out.empty())) << "a setter has one input";
            EXPECT_FALSE(property && m.flag("by-tag")) << "properties pass the object itself";
            EXPECT_FALSE(m.access == "set" && m.flag("obsolete")) << "only getters and methods are obsolete";
            EXPECT_EQ(m.access == "enumerator", m.name == "-");
            EXPECT_TRUE(exportName.matches(m.exp)) << m.exp;
        }
    }
    for (const auto &e : t.enums) {
        SCOPED_TRACE(e.where);
        EXPECT_TRUE(isDec(e.value)) << e.value;
        EXPECT_NE(t.klass(e.cls), nullptr) << e.cls;
    }
    // Within one enumeration neither a member nor a value may repeat. The values are compared as
    // text, after the decimal check above.
    for (const auto &[name, members] : t.enumMembers) {
        std::set<std::string> names, values;
        for (const auto &[m, val] : members) {
            EXPECT_TRUE(names.insert(m).second) << name << ": member " << m << " twice";
            EXPECT_TRUE(values.insert(val).second) << name << ": value " << val << " twice";
        }
    }
    for (const auto &d : t.defaults) EXPECT_NE(t.klass(d.cls), nullptr) << d.where;

    static const std::set<std::string> kinds = {"sub-object", "sub-object from tag", "enumeration", "UTF-8 text", "logical",
                                                "integer",    "double",              "tag",         "tag from object",
                                                "string",     "point",               "vector"};
    static const std::set<std::string> propAccess = {"get", "get, set", "get, set ignored"};
    std::map<std::string, std::size_t> rows;
    for (const auto &p : t.props) {
        SCOPED_TRACE(p.where + " " + p.cls + " " + p.name);
        ++rows[p.cls];
        EXPECT_TRUE(t.ownerOf.count(p.cls)) << "property of a class without an owner row";
        EXPECT_TRUE(kinds.count(p.kind)) << p.kind;
        EXPECT_TRUE(propAccess.count(p.access)) << p.access;
        // rfind with position 0 is a prefix test, so it covers both "sub-object" and "sub-object
        // from tag". Comparing the two booleans demands a subclass on these kinds and "-" on the
        // others.
        EXPECT_EQ(p.subclass != "-", p.kind.rfind("sub-object", 0) == 0) << "a sub-object class exactly on sub-objects";
        bool isEnum = p.kind == "enumeration";
        EXPECT_EQ(isEnum, p.members != "-");
        EXPECT_EQ(isEnum, p.enumName != "-");
        if (isEnum) {
            EXPECT_EQ(splitOn(p.members, ',').size(), items(p.values).size()) << "one value per member";
        }
        // Sub-objects are never written through an owner; a tag from an object only pretends to be.
        EXPECT_TRUE(p.kind.rfind("sub-object", 0) != 0 || p.access == "get") << p.access;
        EXPECT_TRUE(p.kind != "tag from object" || p.access == "get, set ignored") << p.access;
    }
    for (const auto &o : t.owners) {
        SCOPED_TRACE(o.where + " " + o.cls);
        EXPECT_TRUE(o.built == "0" || o.built == "1");
        ASSERT_TRUE(isDec(o.properties));
        // Operator [] yields 0 for a class without property rows, so an owner that only registers
        // must state 0.
        EXPECT_EQ(std::stoul(o.properties), rows[o.cls]) << "properties against rows";
        EXPECT_NE(t.klass(o.cls), nullptr) << "owner of a class without a binding source";
    }
    static const std::set<std::string> groups = {"A", "B", "C", "D", "obsolete", "-"};
    for (const auto &c : t.creators) {
        SCOPED_TRACE(c.where + " " + c.method);
        EXPECT_TRUE(groups.count(c.group)) << c.group;
        EXPECT_TRUE(c.registered == "0" || c.registered == "1");
        EXPECT_TRUE(c.built == "0" || c.built == "1");
        EXPECT_EQ(c.group == "-", c.creator != "Features.ShipCollection") << "groups are the ship collection's";
        // Reads in both directions: an obsolete creator must have "-" as its factory, and a
        // creator of another group must name one.
        EXPECT_EQ(c.factory == "-", c.group == "obsolete") << "every creator but the obsolete one has a factory";
        EXPECT_NE(t.klass(c.creates), nullptr) << c.creates;
        auto it = t.byExport.find(c.exp);
        // Has to stop the test on failure, because the next line dereferences the iterator. The
        // same holds for the result count below, which guards res[0].
        ASSERT_NE(it, t.byExport.end()) << c.exp;
        const Member &m = *it->second;
        EXPECT_EQ(m.cls, c.creator);
        EXPECT_EQ(m.access, "method");
        EXPECT_EQ(m.name, c.method);
        ASSERT_EQ(m.res.size(), 1u);
        if (c.creator == "Features.ShipCollection") {
            EXPECT_TRUE(m.flag("by-tag")) << "the collection is addressed by its part's tag";
            EXPECT_EQ(m.res[0].journal, "builder");
            EXPECT_EQ(m.res[0].kind.base, "tag");
            EXPECT_LE(m.in.size(), 1u);
        }
        EXPECT_EQ(c.group == "obsolete", m.flag("obsolete"));
    }
}

// Binding files sort by their upper-cased paths; the three class files read in turn give that
// order, which is the order of registration at load.
TEST(AutomationTables, ClassesFollowTheBindingFileOrder) {
    const auto &t = tables();
    // Starts empty, and the empty string sorts before any path, so the first class passes the
    // order check.
    std::string previous;
    for (const auto &k : t.classes) {
        SCOPED_TRACE(k.where + " " + k.name);
        // For Features.HullBuilder the file is "drv/ship/no/ind/ja_features_hull_builder_jam" and
        // the force-load function "XJA_HullBuilder_force_load". The file uses the full name, the
        // function only its last part.
        EXPECT_EQ(k.file, "drv/ship/no/ind/ja_" + snakeWords(k.name) + "_jam");
        EXPECT_EQ(k.forceLoad, "XJA_" + lastComponent(k.name) + "_force_load");
        EXPECT_EQ(k.printParent, lastComponent(k.parent));
        // Upper-casing changes the order: in ASCII the underscore comes after the capitals but
        // before the small letters. The comparison is strict, so two classes with the same file
        // fail too.
        EXPECT_LT(previous, upper(k.file)) << "out of binding-file order";
        previous = upper(k.file);
    }
    // Creators register right before the file initializer of the class they make.
    std::map<std::string, std::size_t> position;
    for (std::size_t i = 0; i < t.classes.size(); ++i) position[t.classes[i].name] = i;
    std::size_t last = 0;
    std::set<std::string> collectionMethods;
    for (const auto &c : t.creators) {
        // Must come before position[...] is used, since operator [] would add an unknown class at
        // index 0 and hide the mistake. EXPECT_LE below allows equality, because several creators
        // may make the same class.
        ASSERT_TRUE(position.count(c.creates)) << c.creates;
        EXPECT_LE(last, position[c.creates]) << c.method << " out of registration order";
        last = position[c.creates];
        if (c.creator == "Features.ShipCollection") collectionMethods.insert(c.method);
    }
    // Every method of the ship collection is a creator.
    const Klass *collection = t.klass("Features.ShipCollection");
    ASSERT_NE(collection, nullptr);
    for (const auto *m : collection->ops)
        EXPECT_TRUE(m->access != "method" || collectionMethods.count(m->name)) << m->name;
}

TEST(AutomationTables, HoldTheStatedCounts) {
    const auto &t = tables();
    // Rows of a table kind in file order, with what each counts towards.
    auto classRange = [&](const std::string &first, const std::string &last) {
        std::vector<const Klass *> out;
        // "-" as the first name starts the range at the first row. As the last name it matches no
        // class, so the range runs to the end of the table.
        bool in = first == "-";
        for (const auto &k : t.classes) {
            if (k.name == first) in = true;
            if (in) out.push_back(&k);
            // Cleared only after the row was added, so the last class belongs to the range. An
            // unknown first name gives an empty range, which the ASSERT in the caller reports.
            if (k.name == last) in = false;
        }
        return out;
    };
    auto ownerRange = [&](const std::string &first, const std::string &last) {
        std::vector<const Owner *> out;
        bool in = first == "-";
        for (const auto &o : t.owners) {
            if (o.cls == first) in = true;
            if (in) out.push_back(&o);
            if (o.cls == last) in = false;
        }
        return out;
    };
    std::map<std::string, std::vector<const Prop *>> propsOf;
    for (const auto &p : t.props) propsOf[p.cls].push_back(&p);

    auto rows = readFixture("automation_counts.tsv");
    ASSERT_FALSE(rows.empty());
    for (const auto &r : rows) {
        ASSERT_EQ(r.size(), 5u) << "count rows are table, first, last, quantity, count";
        const std::string &table = r[0], &first = r[1], &last = r[2], &what = r[3];
        // n stays 0 for a quantity that no branch knows, so a misspelt name fails against a stated
        // count other than 0.
        std::size_t stated = std::stoul(r[4]), n = 0;
        SCOPED_TRACE(table + " " + first + " .. " + last + ": " + what);
        if (table == "owners") {
            auto os = ownerRange(first, last);
            ASSERT_FALSE(os.empty());
            std::set<std::string> pairs;
            for (const auto *o : os) {
                const auto &ps = propsOf[o->cls];
                if (what == "owners") ++n;
                // The comparisons add as 0 or 1, which makes each line a conditional count. An
                // owner with no property rows counts as registration-only, the others as
                // with-properties.
                if (what == "with-properties") n += !ps.empty();
                if (what == "registration-only") n += ps.empty();
                for (const auto *p : ps) {
                    if (what == "properties") ++n;
                    if (what == "settable") n += p->access == "get, set";
                    if (what == "set-ignored") n += p->access == "get, set ignored";
                    // A set, because a class may have several properties of the same enumeration,
                    // and the pair of class and enumeration is to be counted once.
                    if (p->kind == "enumeration") pairs.insert(p->cls + "\t" + p->enumName);
                }
            }
            if (what == "enum-pairs") n = pairs.size();
        } else if (table == "classes") {
            auto ks = classRange(first, last);
            ASSERT_FALSE(ks.empty());
            for (const auto *k : ks) {
                if (what == "classes") ++n;
                if (what == "with-members") n += !k->ops.empty();
                if (what == "registration-only") n += k->ops.empty();
                if (what == "members") n += k->ops.size();
                if (what == "enums")
                    for (const auto &e : items(k->enums)) n += t.enumClass.count(e) && t.enumClass.at(e) == k->name;
                if (what == "defaults")
                    for (const auto &d : t.defaults) n += d.cls == k->name;
            }
        } else if (table == "creators") {
            // Creators are counted over the whole table; the first and last cells of the row
            // appear only in the trace.
            for (const auto &c : t.creators) {
                if (what == "creators") ++n;
                if (what == "registered") n += c.registered == "1";
                if (what == "collection") n += c.creator == "Features.ShipCollection";
            }
        } else {
            ADD_FAILURE() << "unknown table " << table;
        }
        EXPECT_EQ(n, stated);
    }
}

TEST(AutomationTables, ClassesRegisterWhatTheirMembersUse) {
    expectOnlyListedDepartures({"parent-lookup", "lookup-coverage", "init-first", "enum-lookup"});
}

TEST(AutomationTables, AccessorsAndPrintsFollowTheGetters) {
    expectOnlyListedDepartures({"accessors", "accessor-flag", "print-label", "print-template"});
}

TEST(AutomationTables, DefaultsNameInheritedPropertiesInPathOrder) {
    expectOnlyListedDepartures({"init-without-members", "defaults-init", "defaults-order", "default-path"});
}

TEST(AutomationTables, ExportsAndJournalNamesFollowTheNamingRules) {
    expectOnlyListedDepartures({"export-prefix", "jax-name", "property-export", "journal-case", "journal-shared", "setter-getter"});
}

TEST(AutomationTables, OwnersMirrorTheirBindings) {
    expectOnlyListedDepartures({"owner-missing", "owner-name", "owner-superclass", "owner-coverage", "alias",
                                "property-getter", "property-setter", "property-kind", "enum-members"});
}

TEST(AutomationTables, CreatorsAreNamedAfterTheirBuilders) {
    expectOnlyListedDepartures({"creator-name", "creator-export", "creator-result"});
}

TEST(AutomationTables, DeparturesNameKnownClassesAndRules) {
    // A departure row is class, item and rule, the same three parts as a violation key. A misspelt
    // rule would belong to no test's set, so it is caught here.
    for (const auto &r : readFixture("automation_departures.tsv")) {
        ASSERT_EQ(r.size(), 3u);
        EXPECT_TRUE(allRules().count(r[2])) << "unknown rule " << r[2];
        EXPECT_NE(tables().klass(r[0]), nullptr) << "unknown class " << r[0];
    }
}

}  // namespace
