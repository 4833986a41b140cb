// Customer-defaults files: the input is the file KEELFORM_DEFAULTS names. It
// is checked as start-up checks it, then the keys it sets are read through
// the host's readers and the module's checked readers, each kind of value in
// turn, so that every value of the file reaches every parser.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "ship/no/ind/core/Ship_PmanAccessors.h"
#include "vemo/env.h"
#include "vemo/sm.h"

using Vemo::Ship::PmanAccessors;

namespace {

// The keys the file sets, as far as a line before its "=" names one (the
// reader decides what it accepts); a bounded number of them.
std::vector<std::string> keysOf(const std::string& text) {
    std::vector<std::string> keys;
    std::size_t at = 0;
    while (at < text.size() && keys.size() < 64) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        std::size_t b = key.find_first_not_of(" \t\r");
        std::size_t e = key.find_last_not_of(" \t\r");
        if (b != std::string::npos) keys.push_back(key.substr(b, e - b + 1));
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string path = FuzzSupport::WriteInput("defaults.txt", data, size);
    setenv("KEELFORM_DEFAULTS", path.c_str(), 1);
    std::vector<std::string> keys = keysOf(std::string(reinterpret_cast<const char*>(data), size));
    FuzzSupport::Tolerate([] { ENV_check_settings(); });
    PmanAccessors accessors;
    for (const std::string& key : keys) {
        const char* k = key.c_str();
        FuzzSupport::Tolerate([&] { PMAN_ask_real(k); });
        FuzzSupport::Tolerate([&] { PMAN_ask_int(k); });
        FuzzSupport::Tolerate([&] { PMAN_ask_logical(k); });
        FuzzSupport::Tolerate([&] { SM_free(PMAN_ask_string(k)); });
        for (int kind = PmanAccessors::REAL_ANY; kind <= PmanAccessors::REAL_POSITIVE; ++kind) {
            double real = 0;
            accessors.GetReal(k, kind, &real);
        }
        for (int kind = PmanAccessors::INT_ANY; kind <= PmanAccessors::INT_PLANE_INDEX; ++kind) {
            int integer = 0;
            accessors.GetInteger(k, kind, &integer);
        }
        for (int kind = PmanAccessors::STRING_ANY; kind <= PmanAccessors::STRING_OBJECT_NAME; ++kind) {
            std::string text;
            accessors.GetString(k, kind, &text);
        }
        bool logical = false;
        accessors.GetLogical(k, &logical);
    }
    setenv("KEELFORM_DEFAULTS", "", 1);
    FuzzSupport::Reset();
    return 0;
}
