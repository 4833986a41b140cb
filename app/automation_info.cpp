/*
 * Answers two listing requests by comparing or joining what the host holds under class names and
 * printing the result; the return values serve as exit codes. The catalogue path parses the
 * tab-separated text the library exports, asks the host about each listed class, and builds report
 * rows and a list of gaps before printing, because the totals come first. The single-class path
 * describes one class, walks up its ancestors, then prints members from the class outwards. A
 * shared set of shown members and a shared list of enumerations pass through that walk, so its
 * order decides which class a member appears under.
 */
#include "automation_info.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "module_loader.h"
#include "vemo/jam.h"
#include "vemo/property.h"

namespace keelform_app {

namespace {

// One line of the module's list: what the tables say the library registers
// for a class ('-' where they give nothing).
struct CatalogueClass {
    std::string name;
    bool built = false;
    // Whether both interfaces are expected; this column has no '-' form, so 0 means none are
    // wanted.
    bool interfaces = false;
    char owner = '-';  // '1' built, '0' not built, '-' none
    // Both stay empty when the creator columns hold '-'; creatorBuilt tells the two cases apart.
    std::string creatorClass, creatorMethod;
    char creatorBuilt = '-';
};

// Appends one entry per line to `out` and stops at the first malformed line. Entries parsed before
// that line stay in `out`, so a caller must not use it after false. `problem` is written only on
// failure.
bool parseCatalogue(const char* text, std::vector<CatalogueClass>* out, std::string* problem) {
    // A null text reads as an empty one and ends in the "empty" message below.
    std::istringstream in(text ? text : "");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> f;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            // With a trailing tab, `start` equals the line's length, which substr accepts, giving
            // an empty last field. "A\t1\t" therefore splits into three fields: "A", "1" and "".
            f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        auto flag = [](const std::string& s) { return s == "0" || s == "1"; };
        auto flagOrNone = [&](const std::string& s) { return flag(s) || s == "-"; };
        // The field count is tested first, so the indexing after it stays in range. The three
        // creator columns must be '-' together or not at all: "-", "-", "1" is refused. A blank
        // line has one field and is refused too.
        if (f.size() != 7 || f[0].empty() || !flag(f[1]) || !flag(f[2]) || !flagOrNone(f[3]) || !flagOrNone(f[6]) ||
            (f[6] == "-") != (f[4] == "-") || (f[6] == "-") != (f[5] == "-")) {
            *problem = "line " + std::to_string(number) + " of its list of automation classes is malformed: " + line;
            return false;
        }
        CatalogueClass c;
        c.name = f[0];
        c.built = f[1] == "1";
        c.interfaces = f[2] == "1";
        // The check above leaves exactly one character here, so taking the first loses nothing.
        c.owner = f[3][0];
        if (f[6] != "-") {
            c.creatorClass = f[4];
            c.creatorMethod = f[5];
            c.creatorBuilt = f[6][0];
        }
        out->push_back(c);
    }
    if (out->empty()) *problem = "its list of automation classes is empty";
    return !out->empty();
}

// Looks for an exact method name among those the host lists for the creator class, which may
// differ from the class the catalogue line is about.
bool creatorRegistered(const CatalogueClass& c) {
    std::vector<std::string> methods = Vemo::JAM::AskCreatorMethods(c.creatorClass.c_str());
    return std::find(methods.begin(), methods.end(), c.creatorMethod) != methods.end();
}

// A value's type as a journal user reads it: an object's class (tag or
// pointer alike), an enumeration, a structure or a plain kind, "[]" for an
// array.
std::string typeText(const std::string& kind) {
    // The word before the first space is the kind, the rest its argument: "tag[] Body" gives base
    // "tag[]" and argument "Body", and comes out as "Body[]". Without a space the whole text is
    // the base.
    const std::size_t space = kind.find(' ');
    std::string base = kind.substr(0, space), arg = space == std::string::npos ? "" : kind.substr(space + 1);
    std::string array;
    // The brackets are cut off before the kinds are compared, and put back at the end of each
    // result.
    if (base.size() > 2 && base.compare(base.size() - 2, 2, "[]") == 0) {
        array = "[]";
        base.resize(base.size() - 2);
    }
    if (base == "tag" || base == "ptr" || base == "struct") return arg + array;
    if (base == "enum") return "enum " + arg + array;
    if (base == "idclass") return "class id" + std::string(arg.empty() ? "" : " of " + arg) + array;
    return base + array;
}

std::string valuesText(const std::vector<Vemo::JAM::ValueDescription>& values) {
    std::string text;
    for (const auto& v : values) text += (text.empty() ? "" : ", ") + v.name + ": " + typeText(v.kind);
    return text;
}

// The enumerations a member's values name.
void enumsOf(const std::vector<Vemo::JAM::ValueDescription>& values, std::vector<std::string>* names) {
    // Only kinds that start with "enum " count, and 5 is that prefix's length. The search before
    // each append keeps names unique and in order of first use, across calls as well.
    for (const auto& v : values)
        if (v.kind.rfind("enum ", 0) == 0 &&
            std::find(names->begin(), names->end(), v.kind.substr(5)) == names->end())
            names->push_back(v.kind.substr(5));
}

struct PropertyRow {
    std::string name, type;
    bool get = false, set = false;
};

// The class's own members: its properties (a getter and a setter of one
// name make one property) and its methods, in declaration order; members
// that `shown` holds already (a subclass's own) are left out.
void printMembers(const Vemo::JAM::ClassDescription& d, std::set<std::pair<int, std::string>>* shown,
                  std::vector<std::string>* enums, const char* indent) {
    std::vector<PropertyRow> properties;
    std::vector<std::string> methods;
    for (const auto& m : d.members) {
        // A member is keyed by its type and name, so a getter and a setter of one name are
        // separate entries. Skipping happens before the enumerations are gathered, so a hidden
        // ancestor member adds none.
        if (!shown->insert({m.type, m.name}).second) continue;
        enumsOf(m.inputs, enums);
        enumsOf(m.results, enums);
        if (m.type == 0) {
            std::string line = m.name;
            // Keeps a method with unknown types apart from one that takes nothing, which prints as
            // "name()".
            if (!m.typed) {
                line += ": types not registered";
            } else {
                line += "(" + valuesText(m.inputs) + ")";
                if (!m.results.empty()) line += " -> " + valuesText(m.results);
            }
            methods.push_back(line);
            continue;
        }
        auto it = std::find_if(properties.begin(), properties.end(),
                               [&](const PropertyRow& p) { return p.name == m.name; });
        // The insertion may move the vector's storage, so `it` is taken from its result. The row
        // keeps the place of whichever accessor came first.
        if (it == properties.end()) it = properties.insert(properties.end(), PropertyRow{m.name, "", false, false});
        (m.type == 1 ? it->get : it->set) = true;
        // The getter's result or the setter's input: the property's type.
        const auto& values = m.type == 1 ? m.results : m.inputs;
        // The first typed accessor with exactly one value settles the type; a later one does not
        // replace it.
        if (it->type.empty() && m.typed && values.size() == 1) it->type = typeText(values[0].kind);
    }
    if (!properties.empty()) std::printf("%sproperties: %zu\n", indent, properties.size());
    for (const PropertyRow& p : properties)
        std::printf("%s  %s: %s (%s)\n", indent, p.name.c_str(), p.type.empty() ? "type not registered" : p.type.c_str(),
                    p.get && p.set ? "get, set" : p.get ? "get" : "set");
    if (!methods.empty()) std::printf("%smethods: %zu\n", indent, methods.size());
    for (const std::string& m : methods) std::printf("%s  %s\n", indent, m.c_str());
}

// A class the host knows only because others named it is no class a user
// can make or call.
bool registered(const Vemo::JAM::ClassDescription& d) { return !d.name.empty() && (d.created || d.isTemplate); }

}  // namespace

int PrintClassInfo(const std::string& name) {
    using namespace Vemo::JAM;
    const ClassDescription d = DescribeClass(name.c_str());
    // Tested before anything goes to standard output, so a failed request leaves only the error
    // message.
    if (!registered(d)) {
        std::fprintf(stderr,
                     "keelform: info --class: no library registers an automation class \"%s\" (keelform info "
                     "--automation lists the module's classes)\n",
                     name.c_str());
        return 1;
    }
    // The chain of classes it inherits from, nearest first.
    std::vector<ClassDescription> chain;
    // A template instance without a superclass continues at its template. The limit of 64
    // ancestors and the repeat test below keep the walk finite even if the registered names form a
    // loop.
    for (std::string up = d.superclass.empty() && d.isTemplate ? d.templateName : d.superclass;
         !up.empty() && chain.size() < 64;) {
        ClassDescription a = DescribeClass(up.c_str());
        if (a.name.empty() || std::any_of(chain.begin(), chain.end(), [&](const auto& c) { return c.name == up; }))
            break;
        // The next name must be read before `a` is moved into the chain, since the move leaves its
        // strings unspecified.
        up = a.superclass.empty() && a.isTemplate ? a.templateName : a.superclass;
        chain.push_back(std::move(a));
    }
    std::printf("class %s\n", d.name.c_str());
    if (d.isTemplate)
        std::printf("template %s of %s\n", d.templateName.c_str(),
                    d.elementName.empty() ? "no element" : d.elementName.c_str());
    std::string supers;
    for (const ClassDescription& c : chain) supers += (supers.empty() ? "" : ", ") + c.name;
    std::printf("superclasses: %s\n", supers.empty() ? "none" : supers.c_str());

    // Filled by the class itself first and then by each ancestor, nearest first, so an overridden
    // member is listed once, under the most derived class.
    std::set<std::pair<int, std::string>> shown;
    // Starts from the class's own list; printMembers adds those named by shown members, so the
    // printing waits until the chain is done.
    std::vector<std::string> enums = d.enums;
    printMembers(d, &shown, &enums, "");
    for (const ClassDescription& c : chain) {
        bool any = false;
        // Looks ahead without inserting, so that an ancestor with nothing new gets no heading.
        for (const auto& m : c.members) any = any || !shown.count({m.type, m.name});
        if (!any) continue;
        std::printf("inherited from %s:\n", c.name.c_str());
        printMembers(c, &shown, &enums, "  ");
    }
    if (!enums.empty()) std::printf("enumerations: %zu\n", enums.size());
    for (const std::string& e : enums) {
        std::string members;
        for (const auto& [member, value] : AskEnumMembers(e.c_str()))
            members += (members.empty() ? "" : ", ") + member + " = " + std::to_string(value);
        std::printf("  %s: %s\n", e.c_str(), members.empty() ? "no members registered" : members.c_str());
    }
    return 0;
}

int PrintAutomationInfo(const ModuleLibrary& lib) {
    typedef const char* (*catalogue_fn)();
    // The symbol comes back untyped; the cast is right only while the library exports a function
    // with no arguments that returns a C string.
    auto fn = reinterpret_cast<catalogue_fn>(lib.Symbol("KEELFORM_automation_classes"));
    if (!fn) {
        std::fprintf(stderr, "keelform: %s carries no list of its automation classes (KEELFORM_automation_classes)\n",
                     lib.Path().c_str());
        return 1;
    }
    std::vector<CatalogueClass> classes;
    std::string problem;
    if (!parseCatalogue(fn(), &classes, &problem)) {
        std::fprintf(stderr, "keelform: %s: %s\n", lib.Path().c_str(), problem.c_str());
        return 1;
    }

    // Only what the library announced at load is asked: nothing here runs a
    // class's registration routine.
    struct Missing {
        std::string name;
        std::vector<std::string> items;
        bool failed = false;
    };
    std::vector<Missing> missing;
    std::vector<std::string> rows;
    // `on` counts what the list marks built, while the other four count what the host really
    // holds, whatever the list says.
    int on = 0, registered = 0, withInterfaces = 0, owners = 0, creators = 0;
    for (const CatalogueClass& c : classes) {
        if (c.built) ++on;
        const char* name = c.name.c_str();
        bool file = Vemo::JAM::HasFileInitializer(name);
        // Both interfaces must be present; one alone counts as missing.
        bool interfaces = Vemo::JAM::ClassInitializer::GetJournalledInterface(name) != nullptr &&
                          Vemo::JAM::ClassInitializer::GetUnjournalledInterface(name) != nullptr;
        bool owner = Vemo::JAM::PropertyMapper::GetOwner(name) != nullptr;
        // Without a creator in the list the host is not asked, as the names would be empty.
        bool creator = c.creatorBuilt != '-' && creatorRegistered(c);
        registered += file;
        withInterfaces += interfaces;
        owners += owner;
        creators += creator;

        std::string row = "  " + c.name + ":";
        // Also marks an empty row: it is still a single space at the end only if `add` was never
        // called.
        std::string sep = " ";
        auto add = [&](const std::string& item) {
            row += sep + item;
            sep = ", ";
        };
        if (file) add("file initializer");
        if (interfaces) add("interfaces");
        if (owner) add("owner");
        if (creator) add("creator " + c.creatorClass + "." + c.creatorMethod);
        if (sep == " ") add("nothing");
        rows.push_back(row);

        Missing m{c.name, {}, false};
        // Records a gap only where the list wants the item, so extra registrations go unreported
        // here. With owner '0' and none registered, the item reads "owner (off)" and the exit code
        // is unaffected; with '1' it reads "owner" and the result is 1.
        auto expect = [&](bool there, bool wanted, bool built, const std::string& item) {
            if (!wanted || there) return;
            m.items.push_back(built ? item : item + " (off)");
            m.failed = m.failed || built;
        };
        // Wanted for every listed class, so one marked not built and without an initializer still
        // appears, as "(off)".
        expect(file, true, c.built, "file initializer");
        expect(interfaces, c.interfaces, c.built, "interfaces");
        // Owner and creator go by their own flags rather than the class's, so either can be off in
        // a class that is built.
        expect(owner, c.owner != '-', c.owner == '1', "owner");
        expect(creator, c.creatorBuilt != '-', c.creatorBuilt == '1',
               "creator " + c.creatorClass + "." + c.creatorMethod);
        if (!m.items.empty()) missing.push_back(m);
    }

    std::printf("automation classes of the tables: %zu, %d on\n", classes.size(), on);
    std::printf("registered: %d classes, %d with interfaces, %d owners, %d creator names\n", registered,
                withInterfaces, owners, creators);
    for (const std::string& row : rows) std::printf("%s\n", row.c_str());
    std::printf("not registered: %zu\n", missing.size());
    bool failed = false;
    for (const Missing& m : missing) {
        std::string items;
        for (const std::string& item : m.items) items += (items.empty() ? "" : ", ") + item;
        std::printf("  %s: %s\n", m.name.c_str(), items.c_str());
        failed = failed || m.failed;
    }
    // Items that are merely off are listed above but do not fail the run.
    return failed ? 1 : 0;
}

}  // namespace keelform_app
