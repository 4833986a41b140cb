// keelform info --automation: every automation class the module's tables
// name, with what the loaded library registered for it.
#pragma once

namespace keelform_app {

class ModuleLibrary;

// Prints each class of the list the library carries (KEELFORM_automation_classes)
// with what the host holds for it: the file initializer, the interfaces, the
// property owner and the creator method name; then the classes that miss
// something. Returns 0, or 1 when something the list marks built is not
// registered, or the library carries no list.
int PrintAutomationInfo(const ModuleLibrary& lib);

}  // namespace keelform_app
