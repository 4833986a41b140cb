/*
 * Keeps one dlopen handle and looks up symbols and an address through it, and finds the running
 * program's folder from /proc; until Open has succeeded, Symbol and Address return null.
 */
#include "module_loader.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>

namespace keelform_app {

ModuleLibrary::~ModuleLibrary() {
    // The module's registrations stay in host tables for the life of the
    // process, so the library is never unloaded.
}

bool ModuleLibrary::Open(const std::string& path, std::string* error) {
    m_path = path;
    dlerror();
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        if (error) *error = "cannot load module library " + path + ": " + (why ? why : "unknown reason");
        return false;
    }
    return true;
}

void* ModuleLibrary::Symbol(const char* name) const {
    if (!m_handle) return nullptr;
    // A symbol's value may itself be null, so dlerror decides whether the lookup failed; it is
    // cleared first so that an older error is not taken for this one.
    dlerror();
    void* sym = dlsym(m_handle, name);
    return dlerror() ? nullptr : sym;
}

const void* ModuleLibrary::Address() const {
    struct link_map* map = nullptr;
    if (!m_handle || dlinfo(m_handle, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
    return map->l_ld;
}

std::string ExecutableDir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    // readlink writes no terminating zero, so the returned length bounds the string.
    std::string exe(buf, static_cast<std::size_t>(n));
    auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
}

}  // namespace keelform_app
