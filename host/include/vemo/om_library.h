// Object manager: classes by the library that registered them.
//
// A library loaded beside the module (keelform --with) may register a class
// name the module registers too. Each library then has a class of its own
// under that name; look-ups by name, and so part files, mean the class the
// first library registered. A library is named by any address inside it (one
// of its functions or variables, or its dynamic section).
#pragma once
#include <string>

namespace Vemo {
namespace OM {

// The identifier of the class the library holding `address` registered under
// a name; 0 when it registered none.
int OM_ask_class_id_of_library(const char* name, const void* address);

// Objects of every class the library holding `address` registered, before or
// after this call, are never saved (their class is transient): a library
// whose classes part files must not hold.
void OM_set_library_unsaved(const void* address);

struct ClassLibrary {
    std::string file;                 // the library's file ("" when it cannot be told)
    bool secondRegistration = false;  // another library registered the name first
};
// Of a registered class; empty for an unknown identifier.
ClassLibrary OM_ask_class_library(int classId);

}  // namespace OM
}  // namespace Vemo
