// The session's registry of library callbacks: a library offers an
// interface under its library name and the interface's type name, and a
// caller asks for it by the interface's type alone. Callers ask anew on
// every use and never keep what they get, so an interface whose library
// goes is not called after it.
#pragma once
#include <string>

namespace Vemo {
namespace System {

// The library and type names an interface is offered under; each interface
// the registry serves specialises it next to its declaration.
template <class Interface>
struct InterfaceName;

class LibraryCallbackRegistrant {
public:
    typedef void* (*Provider)();
    // Offers `provider`'s interface under the two names until the
    // registrant goes; raises ERROR_INVALID_ARGUMENT for an empty name, a
    // null provider or names another registrant already holds.
    LibraryCallbackRegistrant(const char* library, const char* type, Provider provider);
    ~LibraryCallbackRegistrant();
    LibraryCallbackRegistrant(const LibraryCallbackRegistrant&) = delete;
    LibraryCallbackRegistrant& operator=(const LibraryCallbackRegistrant&) = delete;

    // The interface offered under the names, null when none is.
    static void* Lookup(const char* library, const char* type);

    template <class Interface>
    static Interface* GetInterface() {
        return static_cast<Interface*>(Lookup(InterfaceName<Interface>::Library(), InterfaceName<Interface>::Type()));
    }

private:
    std::string m_library;
    std::string m_type;
};

}  // namespace System
}  // namespace Vemo
