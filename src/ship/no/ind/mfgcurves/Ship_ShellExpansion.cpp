// The shell expansion feature: the stored inputs of a development of the
// hull and the curves its last update drew.
#include "ship/no/ind/Ship_ShellExpansion_SchemaRegistrant.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

char* ShellExpansion::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.ShellExpansion"); }

char* ShellExpansion::ask_name_prefix() const { return SM_string_copy("Shell Expansion"); }

const bool* ShellExpansion::ask_frec_attributes() {
    const bool* base = FEATURE_PARMS::ask_frec_attributes();
    // The host's array is shared by all parameters until the next call:
    // this class's answer differs in one flag only.
    bool* attributes = const_cast<bool*>(base);
    attributes[FREC_ATTR_CAN_BE_REORDERED] = false;
    return attributes;
}

void ShellExpansion::AskName(char** name) const {
    if (name) *name = SM_string_copy("Shell Expansion");
}

}  // namespace Ship
}  // namespace Vemo
