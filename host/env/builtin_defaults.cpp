// Customer defaults every installation has before a defaults file overrides
// them. Services add their keys here as they come to need them.
#include "builtin_defaults.h"

namespace Vemo {
namespace Env {

std::map<std::string, std::string>& BuiltinDefaults() {
    static std::map<std::string, std::string> d = {
        // Units of new parts: "MM" or "INCH".
        {"PMAN_Part_Units", "MM"},
    };
    return d;
}

}  // namespace Env
}  // namespace Vemo
