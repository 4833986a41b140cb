// The host's built-in customer defaults (private to host/env).
#pragma once
#include <map>
#include <string>

namespace Vemo {
namespace Env {
std::map<std::string, std::string>& BuiltinDefaults();
}
}  // namespace Vemo
