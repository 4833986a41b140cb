#include "automation_info.h"

#include <algorithm>
#include <cstdio>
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
    bool interfaces = false;
    char owner = '-';  // '1' built, '0' not built, '-' none
    std::string creatorClass, creatorMethod;
    char creatorBuilt = '-';
};

bool parseCatalogue(const char* text, std::vector<CatalogueClass>* out, std::string* problem) {
    std::istringstream in(text ? text : "");
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::vector<std::string> f;
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        auto flag = [](const std::string& s) { return s == "0" || s == "1"; };
        auto flagOrNone = [&](const std::string& s) { return flag(s) || s == "-"; };
        if (f.size() != 7 || f[0].empty() || !flag(f[1]) || !flag(f[2]) || !flagOrNone(f[3]) || !flagOrNone(f[6]) ||
            (f[6] == "-") != (f[4] == "-") || (f[6] == "-") != (f[5] == "-")) {
            *problem = "line " + std::to_string(number) + " of its list of automation classes is malformed: " + line;
            return false;
        }
        CatalogueClass c;
        c.name = f[0];
        c.built = f[1] == "1";
        c.interfaces = f[2] == "1";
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

bool creatorRegistered(const CatalogueClass& c) {
    std::vector<std::string> methods = Vemo::JAM::AskCreatorMethods(c.creatorClass.c_str());
    return std::find(methods.begin(), methods.end(), c.creatorMethod) != methods.end();
}

}  // namespace

int PrintAutomationInfo(const ModuleLibrary& lib) {
    typedef const char* (*catalogue_fn)();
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
    int on = 0, registered = 0, withInterfaces = 0, owners = 0, creators = 0;
    for (const CatalogueClass& c : classes) {
        if (c.built) ++on;
        const char* name = c.name.c_str();
        bool file = Vemo::JAM::HasFileInitializer(name);
        bool interfaces = Vemo::JAM::ClassInitializer::GetJournalledInterface(name) != nullptr &&
                          Vemo::JAM::ClassInitializer::GetUnjournalledInterface(name) != nullptr;
        bool owner = Vemo::JAM::PropertyMapper::GetOwner(name) != nullptr;
        bool creator = c.creatorBuilt != '-' && creatorRegistered(c);
        registered += file;
        withInterfaces += interfaces;
        owners += owner;
        creators += creator;

        std::string row = "  " + c.name + ":";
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
        auto expect = [&](bool there, bool wanted, bool built, const std::string& item) {
            if (!wanted || there) return;
            m.items.push_back(built ? item : item + " (off)");
            m.failed = m.failed || built;
        };
        expect(file, true, c.built, "file initializer");
        expect(interfaces, c.interfaces, c.built, "interfaces");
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
    return failed ? 1 : 0;
}

}  // namespace keelform_app
