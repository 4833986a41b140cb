// keelform: the command-line host. It loads the ship module into the stand-in
// host and drives it.
//
//   keelform [--module LIB] info     load the module and list what it registered
//
// Journals ("keelform run JOURNAL") come with the automation layer.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "module_loader.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/listwin.h"

namespace {

void usage(std::FILE* out) {
    std::fputs(
        "usage: keelform [--module LIB] info\n"
        "  info   load the ship module into the host and list what it registered\n"
        "  --module LIB   the module library (default: libkeelform.so next to this program)\n",
        out);
}

typedef void (*entry_fn)();

int loadModule(const std::string& path, keelform_app::ModuleLibrary& lib) {
    std::string error;
    if (!lib.Open(path, &error)) {
        std::fprintf(stderr, "keelform: %s\n", error.c_str());
        return 3;
    }
    // The full load entry arrives with the module root; until then the
    // module's start-up is its error table.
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

void printRegistrations(const std::string& path) {
    std::printf("module: %s\n", path.c_str());
    std::printf("error decoders:\n");
    for (const ERROR_block_s& b : ERROR_ask_decoder_blocks()) {
        std::printf("  codes %d..%d", b.base, b.base + b.size - 1);
        if (b.entries >= 0) std::printf(": %d messages", b.entries);
        std::printf("\n");
    }
    std::vector<std::string> tokens = Vemo::Debug::AskRegistrations();
    std::printf("debug tokens: %zu\n", tokens.size());
    for (const std::string& t : tokens) std::printf("  %s\n", t.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string modulePath;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--module")) {
            if (i + 1 >= argc) {
                usage(stderr);
                return 2;
            }
            modulePath = argv[++i];
        } else if (!std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help")) {
            usage(stdout);
            return 0;
        } else {
            args.emplace_back(argv[i]);
        }
    }
    if (args.empty()) args.emplace_back("info");
    if (modulePath.empty()) modulePath = keelform_app::ExecutableDir() + "/libkeelform.so";

    Vemo::ListWin::SetEcho(true);
    const std::string& command = args[0];
    if (command == "info") {
        keelform_app::ModuleLibrary lib;
        if (int rc = loadModule(modulePath, lib)) return rc;
        printRegistrations(modulePath);
        return 0;
    }
    std::fprintf(stderr, "keelform: unknown command \"%s\"\n", command.c_str());
    usage(stderr);
    return 2;
}
