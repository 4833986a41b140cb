/*
 * Finds functions by name in shared libraries that are loaded on first request. A lookup goes
 * through the table of functions, then the table of libraries, and only then to the folder search
 * and dlopen. Both tables also record failures as null, so a missing library or function is not
 * tried again while the process runs.
 */
#include "vemo/ui_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace {

// Null handles stand for libraries that could not be loaded.
std::map<std::string, void*>& uiLibraries() {
    // Allocated and not deleted, so the table stays usable while other static objects are
    // destroyed at exit.
    static std::map<std::string, void*>* libraries = new std::map<std::string, void*>;
    return *libraries;
}

std::map<std::pair<std::string, std::string>, void*>& uiFunctions() {
    static std::map<std::pair<std::string, std::string>, void*>* functions =
        new std::map<std::pair<std::string, std::string>, void*>;
    return *functions;
}

void* uiOpen(const std::string& library) {
    // Only a bare name is searched for; one with a slash goes straight to dlopen.
    if (library.find('/') == std::string::npos) {
        const char* path = std::getenv("KEELFORM_UI_LIBRARY_PATH");
        std::string folders = path ? path : "";
        std::size_t start = 0;
        while (start <= folders.size()) {
            const std::size_t end = folders.find(':', start);
            // For "/a::/b" this yields "/a", an empty entry that is skipped, and "/b".
            const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!folder.empty())
                if (void* handle = dlopen((folder + "/" + library).c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

void* UI_ask_library_function(const char* library, const char* function) {
    if (!library || !*library || !function || !*function) return nullptr;
    const auto key = std::make_pair(std::string(library), std::string(function));
    auto known = uiFunctions().find(key);
    // A stored null is returned here as well.
    if (known != uiFunctions().end()) return known->second;
    auto loaded = uiLibraries().find(library);
    void* handle = loaded != uiLibraries().end() ? loaded->second : (uiLibraries()[library] = uiOpen(library));
    void* found = handle ? dlsym(handle, function) : nullptr;
    uiFunctions()[key] = found;
    return found;
}
