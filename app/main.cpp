// keelform: the command-line host. It loads the ship module into the stand-in
// host and drives it.
//
//   keelform [--module LIB] [info]   load the module and list what it registered
//   keelform [--module LIB] info --automation
//                                    every automation class of the module's
//                                    tables with what the library registered
//   keelform [--module LIB] info PART [--full]
//                                    list what a part holds
//   keelform [--module LIB] info --class NAME
//                                    an automation class's members and
//                                    their types
//   keelform [--module LIB] run JOURNAL --part FILE [--record OUT]
//                                    replay a journal, update and save the part
//   --with LIB (repeatable)          load a further library after the module
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "automation_info.h"
#include "module_loader.h"
#include "part_info.h"
#include "run_journal.h"
#include "vemo/debug.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/listwin.h"
#include "vemo/status_area.h"
#include "vemo/om.h"
#include "vemo/om_library.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/rule_registry.h"

namespace {

void usage(std::FILE* out) {
    std::fputs(
        "usage: keelform [--module LIB] [--with LIB]... [info [PART [--full] | --automation | --class NAME]]\n"
        "       keelform [--module LIB] [--with LIB]... run JOURNAL --part FILE [--record OUT]\n"
        "  info   load the ship module into the host and list what it registered\n"
        "         (keelform with no command does this); with PART, list what the part\n"
        "         holds: features and their state, bodies with their volume and validity,\n"
        "         named datum planes, attributes (the part is not changed); --full adds\n"
        "         each body's box, layer, colour, reference sets and attributes, each\n"
        "         named datum plane's place, layer, colour, reference sets and attributes,\n"
        "         the layer categories and the reference sets; with --automation, every\n"
        "         automation class of the module's tables with what the library registered\n"
        "         for it (exit code 1 when one marked built is missing); with --class NAME,\n"
        "         the class's properties and methods with their types, and what it inherits\n"
        "  run    open FILE as the work part (a new part in millimetres when FILE does not\n"
        "         exist), replay the journal through the module's automation classes, update\n"
        "         and save the work part; when a line fails the work part is not saved\n"
        "         (what the journal wrote itself before that line, a SavePart or a frame\n"
        "         table, stays written)\n"
        "         --record writes the run's calls to OUT as a journal\n"
        "  --module LIB   the module library (default: libkeelform.so next to this program)\n"
        "  --with LIB     load a further library after the module (repeatable), such as\n"
        "                 libkeelform_legacy.so, the earlier build; its classes are its own\n"
        "                 beside the module's of the same names and are never saved\n"
        "settings: KEELFORM_DEFAULTS, KEELFORM_DEBUG, KEELFORM_CHECK_LEVEL, KEELFORM_SYSLOG\n",
        out);
}

// Words that begin with "--" are options; a file of such a name is given
// as ./--NAME.
bool isOption(const std::string& word) { return word.rfind("--", 0) == 0; }

// Takes the value of the option at words[i] (a file, a library) into
// `value`; false when the option ends the line or another option follows
// it, with `why` saying so.
bool optionValue(const std::vector<std::string>& words, std::size_t i, const char* wanted, std::string* value,
                 std::string* why) {
    if (i + 1 < words.size() && !isOption(words[i + 1])) {
        *value = words[i + 1];
        return true;
    }
    *why = words[i] + " needs " + wanted + (i + 1 < words.size() ? ", not \"" + words[i + 1] + "\"" : std::string());
    return false;
}

// The message for an option given twice: the second value would silently
// replace the first.
std::string givenTwice(const std::string& option, const std::string& first, const std::string& second) {
    return option + " is given twice (\"" + first + "\" and \"" + second + "\")";
}

// A command line that cannot be run: the message names the word that is
// wrong, the usage follows.
int usageError(const std::string& message) {
    std::fprintf(stderr, "keelform: %s\n", message.c_str());
    usage(stderr);
    return 2;
}

typedef void (*entry_fn)();

int loadModule(const std::string& path, keelform_app::ModuleLibrary& lib) {
    std::string error;
    if (!lib.Open(path, &error)) {
        std::fprintf(stderr, "keelform: %s\n", error.c_str());
        return 3;
    }
    // Rules call the module's exported functions by name.
    ZRK_register_function_library(lib.Handle());
    // A module without the full load entry starts with its error table.
    const char* entries[] = {"KEELFORM_init_zanqkun", "SHIP_init_error_table"};
    for (const char* name : entries) {
        if (auto fn = reinterpret_cast<entry_fn>(lib.Symbol(name))) {
            try {
                fn();
            } catch (Vemo::Error::Exception& e) {
                std::fprintf(stderr, "keelform: %s failed: error %d: %s\n", name, e.askCode(), e.askText().c_str());
                return 4;
            }
            return 0;
        }
    }
    std::fprintf(stderr, "keelform: %s has no entry point (KEELFORM_init_zanqkun or SHIP_init_error_table)\n",
                 path.c_str());
    return 3;
}

// The module root and its context, read through the object manager by
// attribute name (the host does not link the module).
void printRoot() {
    using namespace Vemo;
    OM::TaggedObject* root = Part::AskShipModuleRoot();
    if (!root) {
        std::printf("module root: none\n");
        return;
    }
    std::printf("module root: %s (tag %u)\n", OM_ask_class_name(root->GetClassId()), root->ask_tag());
    const OM::AttributeId* contextId = OM::OM_find_attribute(root->GetClassId(), "m_shipContext");
    OM::Object* context = contextId ? OM::OM_ask_object(root, *contextId) : nullptr;
    if (!context) {
        std::printf("ship context: none\n");
        return;
    }
    const OM::AttributeId* nameId = OM::OM_find_attribute(context->GetClassId(), "m_systemName");
    const OM::AttributeId* containerId = OM::OM_find_attribute(context->GetClassId(), "m_containerPart");
    OM::Object* container = containerId ? OM::OM_ask_object(context, *containerId) : nullptr;
    std::printf("ship context: %s, system \"%s\", container part: %s\n", OM_ask_class_name(context->GetClassId()),
                nameId ? OM::OM_ask_string(context, *nameId) : "",
                container ? PART_ask_filename_of_part(static_cast<PART_part*>(container)) : "none");
}

void printMethodTables() {
    std::vector<FMI_registration_s> regs = FMI_ask_registrations();
    std::vector<int> classes;
    for (const auto& r : regs)
        if (std::find(classes.begin(), classes.end(), r.classId) == classes.end()) classes.push_back(r.classId);
    std::printf("feature method tables: %zu classes\n", classes.size());
    for (int c : classes) {
        std::string entries;
        for (const auto& r : regs)
            if (r.classId == c) entries += (entries.empty() ? "" : ", ") + r.entry;
        std::printf("  %s: %s\n", OM_ask_class_name(c), entries.c_str());
    }
}

// The load entry may register a name more than once; a listing names it once,
// in the order it was first registered.
std::vector<std::string> distinct(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const std::string& n : names)
        if (seen.insert(n).second) out.push_back(n);
    return out;
}

const char* plural(long n, const char* one, const char* many) { return n == 1 ? one : many; }

void printRuleRegistrations() {
    std::vector<std::string> dirs = distinct(Vemo::Rule::AskExcludedAppDirs());
    std::printf("rule-language application folders excluded: %zu\n", dirs.size());
    for (const std::string& d : dirs) std::printf("  %s\n", d.empty() ? "(unset)" : d.c_str());
    std::vector<std::string> classes = distinct(Vemo::Rule::AskExcludedClassRegistrations());
    std::printf("rule-language classes excluded: %zu\n", classes.size());
    keelform_app::PrintWrapped(classes);
}

void printTypeMappings() {
    std::vector<RM_type_class_mapping_s> maps = RM_ask_type_class_mappings();
    std::printf("entity type mappings: %zu\n", maps.size());
    for (const auto& m : maps) std::printf("  %d/%d -> %s\n", m.type, m.subtype, OM_ask_class_name(m.classId));
}

void printAutomation() {
    std::vector<std::string> classes = Vemo::JAM::AskClassNames();
    int announced = 0, interfaces = 0;
    for (const std::string& c : classes) {
        if (Vemo::JAM::HasFileInitializer(c.c_str())) ++announced;
        if (Vemo::JAM::ClassInitializer::GetJournalledInterface(c.c_str())) ++interfaces;
    }
    std::printf("automation classes: %d announced, %d with interfaces\n", announced, interfaces);
    std::vector<std::string> creators = Vemo::JAM::AskCreatorMethods("Features.ShipCollection");
    std::printf("ship collection creators: %zu\n", creators.size());
    for (const std::string& c : creators) std::printf("  %s\n", c.c_str());
}

// What each library registered with the object manager. The module's
// classes are counted; a further library's are named, with those it
// registered again beside an earlier library's class of the same name.
void printLibraryClasses(const keelform_app::ModuleLibrary& lib, bool name) {
    std::vector<std::string> own, again;
    for (const Vemo::OM::ClassDescription& c : Vemo::OM::OM_ask_classes()) {
        if (Vemo::OM::OM_ask_class_id_of_library(c.name.c_str(), lib.Address()) != c.id) continue;
        own.push_back(c.name);
        if (Vemo::OM::OM_ask_class_library(c.id).secondRegistration) again.push_back(c.name);
    }
    std::printf("library %s: %zu object %s, %zu registered again beside an earlier library's\n",
                lib.Path().c_str(), own.size(), plural(static_cast<long>(own.size()), "class", "classes"),
                again.size());
    if (!name) return;
    keelform_app::PrintWrapped(own);
    if (!again.empty()) {
        std::printf("  registered again (never saved; part files name the earlier class):\n");
        keelform_app::PrintWrapped(again);
    }
}

void printRegistrations(const std::string& path) {
    std::printf("module: %s\n", path.c_str());
    printRoot();
    std::printf("error decoders:\n");
    for (const ERROR_block_s& b : ERROR_ask_decoder_blocks()) {
        std::printf("  codes %d..%d", b.base, b.base + b.size - 1);
        if (b.entries >= 0) std::printf(": %d %s", b.entries, plural(b.entries, "message", "messages"));
        std::printf("\n");
    }
    printMethodTables();
    printRuleRegistrations();
    printTypeMappings();
    printAutomation();
    std::vector<std::string> tokens = distinct(Vemo::Debug::AskRegistrations());
    std::printf("debug tokens: %zu\n", tokens.size());
    for (const std::string& t : tokens) std::printf("  %s\n", t.c_str());
}

// Loads the further libraries after the module, each with its own symbols;
// their classes are never saved.
int loadFurtherLibraries(const std::vector<std::string>& paths, const keelform_app::ModuleLibrary& module,
                         std::vector<std::unique_ptr<keelform_app::ModuleLibrary>>& libs) {
    for (const std::string& path : paths) {
        auto lib = std::make_unique<keelform_app::ModuleLibrary>();
        std::string error;
        if (!lib->Open(path, &error)) {
            std::fprintf(stderr, "keelform: %s\n", error.c_str());
            return 3;
        }
        // A library loaded already (the module itself, or one named twice)
        // is refused: marking it unsaved would drop its objects, the module's
        // among them, from every part saved.
        const bool loaded = lib->Handle() == module.Handle() ||
                            std::any_of(libs.begin(), libs.end(), [&](const auto& l) { return l->Handle() == lib->Handle(); });
        if (loaded) {
            std::fprintf(stderr, "keelform: --with %s: the library is loaded already (the module or an earlier --with)\n",
                         path.c_str());
            return 2;
        }
        try {
            Vemo::OM::OM_set_library_unsaved(lib->Address());
        } catch (const Vemo::Error::Exception& e) {
            std::fprintf(stderr, "keelform: %s: error %d: %s\n", path.c_str(), e.askCode(), e.askText().c_str());
            return 3;
        }
        libs.push_back(std::move(lib));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string modulePath;
    std::vector<std::string> withPaths;
    std::vector<std::string> args;
    bool module = false;  // --module given
    const std::vector<std::string> words(argv + 1, argv + argc);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--module" || word == "--with") {
            std::string path, why;
            if (!optionValue(words, i, "a library (LIB)", &path, &why)) return usageError(why);
            if (word == "--module" && module) return usageError(givenTwice(word, modulePath, path));
            module |= word == "--module";
            (word == "--module" ? modulePath : withPaths.emplace_back()) = path;
            ++i;
        } else if (word == "-h" || word == "--help") {
            usage(stdout);
            return 0;
        } else {
            args.push_back(word);
        }
    }
    if (args.empty()) args.emplace_back("info");
    if (modulePath.empty()) modulePath = keelform_app::ExecutableDir() + "/libkeelform.so";
    const std::string& command = args[0];
    if (isOption(command)) return usageError("unknown option \"" + command + "\"");
    if (command != "info" && command != "run") return usageError("unknown command \"" + command + "\"");

    // The command line first: the settings are checked against the files of
    // the run (the system log must not be written into its part or journal).
    keelform_app::RunOptions options;
    struct {
        bool automation = false, full = false;
        std::string className, part;
    } info;
    if (command == "run") {
        std::set<std::string> given;  // the options given so far
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string& word = args[i];
            if (word == "--part" || word == "--record") {
                std::string value, why;
                if (!optionValue(args, i, "a file (FILE)", &value, &why)) return usageError("run " + why);
                std::string& file = word == "--part" ? options.part : options.record;
                if (given.count(word)) return usageError("run " + givenTwice(word, file, value));
                given.insert(word);
                file = value;
                ++i;
            } else if (isOption(word)) {
                return usageError("run has no option \"" + word + "\"");
            } else if (!options.journal.empty()) {
                return usageError("run takes one journal: \"" + word + "\" follows \"" + options.journal + "\"");
            } else {
                options.journal = word;
            }
        }
        if (options.journal.empty()) return usageError("run needs a journal (JOURNAL)");
        if (options.part.empty()) {
            std::fprintf(stderr,
                         "keelform: run needs --part FILE: the part the journal works on (created in millimetres "
                         "when FILE does not exist) and where it is saved\n");
            return 2;
        }
        if (std::string problem = keelform_app::RecordPathProblem(options); !problem.empty()) {
            std::fprintf(stderr, "keelform: --record %s: %s\n", options.record.c_str(), problem.c_str());
            return 2;
        }
        if (std::string problem = keelform_app::SystemLogPathProblem(options); !problem.empty()) {
            std::fprintf(stderr, "keelform: KEELFORM_SYSLOG %s: %s\n", std::getenv("KEELFORM_SYSLOG"),
                         problem.c_str());
            return 2;
        }
    } else {
        std::set<std::string> given;
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string& word = args[i];
            if (word == "--automation" || word == "--full" || word == "--class") {
                if (given.count(word)) return usageError("info " + word + " is given twice");
                given.insert(word);
                if (word == "--automation") info.automation = true;
                if (word == "--full") info.full = true;
                if (word == "--class") {
                    std::string why;
                    if (!optionValue(args, i, "an automation class (NAME)", &info.className, &why))
                        return usageError("info " + why);
                    ++i;
                }
            } else if (isOption(word)) {
                return usageError("info has no option \"" + word + "\"");
            } else if (!info.part.empty()) {
                return usageError("info takes one part: \"" + word + "\" follows \"" + info.part + "\"");
            } else {
                info.part = word;
            }
        }
        // Each listing stands alone; only a part's has a fuller view.
        const int listings = int(info.automation) + int(!info.className.empty()) + int(!info.part.empty());
        if (listings > 1)
            return usageError("info lists one thing: a part, --automation or --class NAME, not more together");
        if (info.full && info.part.empty()) return usageError("info --full needs a part (PART)");
    }

    // A wrong setting stops the program here, before it can be ignored or
    // surface half-way through a journal.
    try {
        ENV_check_settings();
    } catch (const Vemo::Error::Exception& e) {
        std::fprintf(stderr, "keelform: error %d: %s\n", e.askCode(), e.askText().c_str());
        return 2;
    }
    Vemo::ListWin::SetEcho(true);
    Vemo::StatusArea::SetEcho(true);
    std::vector<std::unique_ptr<keelform_app::ModuleLibrary>> further;
    if (command == "info") {
        keelform_app::ModuleLibrary lib;
        if (int rc = loadModule(modulePath, lib)) return rc;
        if (int rc = loadFurtherLibraries(withPaths, lib, further)) return rc;
        if (info.automation) return keelform_app::PrintAutomationInfo(lib);
        if (!info.className.empty()) return keelform_app::PrintClassInfo(info.className);
        if (!info.part.empty()) return keelform_app::PrintPartInfo(info.part, info.full);
        printRegistrations(modulePath);
        printLibraryClasses(lib, false);
        for (const auto& f : further) printLibraryClasses(*f, true);
        return 0;
    }
    keelform_app::ModuleLibrary lib;
    if (int rc = loadModule(modulePath, lib)) return rc;
    if (int rc = loadFurtherLibraries(withPaths, lib, further)) return rc;
    return keelform_app::RunJournal(options);
}
