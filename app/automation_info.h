// keelform info --automation: every automation class the module's tables
// name, with what the loaded library registered for it; keelform info
// --class: one class's members with their types.
#pragma once
#include <string>

namespace keelform_app {

class ModuleLibrary;

// Prints each class of the list the library carries (KEELFORM_automation_classes)
// with what the host holds for it: the file initializer, the interfaces, the
// property owner and the creator method name; then the classes that miss
// something. Returns 0, or 1 when something the list marks built is not
// registered, or the library carries no list.
int PrintAutomationInfo(const ModuleLibrary& lib);

// keelform info --class NAME: the automation class's properties (each with
// its type and whether it is read, written or both), its methods with the
// types of their inputs and results, the enumerations they use with their
// members, and what it inherits, class by class up its superclasses, as
// the loaded libraries registered them. Returns 0, or 1 when no library
// registers a class of the name (the message names it).
int PrintClassInfo(const std::string& name);

}  // namespace keelform_app
