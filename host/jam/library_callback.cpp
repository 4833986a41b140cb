// The library-callback registry: one provider per library and type name.
#include "vemo/library_callback.h"

#include <map>
#include <mutex>
#include <utility>

#include "vemo/error.h"

namespace Vemo {
namespace System {

namespace {

typedef std::pair<std::string, std::string> Key;

struct Registry {
    std::mutex lock;
    std::map<Key, LibraryCallbackRegistrant::Provider> providers;
};

// Built on first use: registrants live in other libraries' static data, whose
// construction order against this file's is not fixed.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}

}  // namespace

LibraryCallbackRegistrant::LibraryCallbackRegistrant(const char* library, const char* type, Provider provider) {
    if (!library || !*library || !type || !*type || !provider)
        ERROR_RAISE(ERROR_INVALID_ARGUMENT, "A library callback needs its library name, type name and provider.");
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!r.providers.emplace(Key(library, type), provider).second)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT,
                     "The library callback %s of %s is registered already.", type, library);
    m_library = library;
    m_type = type;
}

LibraryCallbackRegistrant::~LibraryCallbackRegistrant() {
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.providers.erase(Key(m_library, m_type));
}

void* LibraryCallbackRegistrant::Lookup(const char* library, const char* type) {
    if (!library || !type) return nullptr;
    Registry& r = registry();
    Provider provider = nullptr;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.providers.find(Key(library, type));
        if (it != r.providers.end()) provider = it->second;
    }
    return provider ? provider() : nullptr;
}

}  // namespace System
}  // namespace Vemo
