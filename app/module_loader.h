// Loads a module library into the host process the way the CAD host does:
// dlopen with local symbols, then look up its entry points by name.
#pragma once
#include <string>

namespace keelform_app {

class ModuleLibrary {
public:
    ModuleLibrary() = default;
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    // False with a message naming the file when it cannot be loaded.
    bool Open(const std::string& path, std::string* error);
    // Null when the symbol is missing.
    void* Symbol(const char* name) const;
    const std::string& Path() const { return m_path; }
    // The dlopen handle (null before a successful Open).
    void* Handle() const { return m_handle; }
    // An address inside the loaded library (its dynamic section), by which
    // the host tells what the library registered; null before Open.
    const void* Address() const;

private:
    void* m_handle = nullptr;
    std::string m_path;
};

// The folder holding the running executable ("" when unknown).
std::string ExecutableDir();

}  // namespace keelform_app
