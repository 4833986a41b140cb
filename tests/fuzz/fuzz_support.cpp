#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ship/no/ind/core/ship_init.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/journal.h"
#include "vemo/part.h"

// An undefined-behaviour report stops the target like every other finding:
// UBSan's checks are built recoverable, and a report that only printed would
// let the run pass.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

namespace FuzzSupport {
namespace {

std::string& folder() {
    static std::string f;
    return f;
}

}  // namespace

void Start() {
    if (!folder().empty()) return;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("keelform_fuzz_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    folder() = dir.string();
    // The targets read no defaults file but their own, and leave their
    // folder when the process ends.
    setenv("KEELFORM_DEFAULTS", "", 1);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(folder(), ec);
    });
    KEELFORM_init_zanqkun();
}

const std::string& Folder() { return folder(); }

std::string WriteInput(const std::string& leaf, const std::uint8_t* data, std::size_t size) {
    std::string path = folder() + "/" + leaf;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

void InFolder(const std::function<void()>& call) {
    std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(folder());
    try {
        call();
    } catch (...) {
        std::filesystem::current_path(back);
        throw;
    }
    std::filesystem::current_path(back);
}

void Tolerate(const std::function<void()>& call) {
    try {
        call();
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
    }
}

void Reset() {
    Tolerate([] { PART_close_all(); });
    Vemo::Journal::StopRecording();
    PMAN_reset();
    Vemo::Error::ClearReportedErrors();
    Vemo::Error::ClearSystemLog();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), ec))
        std::filesystem::remove_all(entry.path(), ec);
}

}  // namespace FuzzSupport
