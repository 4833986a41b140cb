// The ship utilities' configuration files: the input is
// "rarevire_manufacturing_config.dat" of the configuration folder. The keys
// the module reads are looked up, and so is each line's first word, so that
// every entry of the file reaches the reader's value path.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "vemo/sm.h"

namespace {

const char* const kFile = "rarevire_manufacturing_config.dat";
const char* const kModuleKeys[] = {"COMPONENT_TYPE", "COMPONENT_ASSY", "MARKING_LINE_OPPOSINGSIDE",
                                   "FLAT_SOLID_LAYER"};

void lookUp(const std::string& key) { SM_free(SHIP_UTILS_get_value_from_file(kFile, key.c_str())); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Start();
    // The module keeps the folder once it has read the variable.
    setenv("RAREVIRE_CONFIG_DIR", FuzzSupport::Folder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzSupport::WriteInput(kFile, data, size);
    FuzzSupport::Tolerate([&] {
        for (const char* key : kModuleKeys) lookUp(key);
        std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
        std::string line;
        for (int n = 0; n < 64 && std::getline(lines, line); ++n) {
            std::istringstream words(line);
            std::string first;
            if (words >> first) lookUp(first);
        }
    });
    FuzzSupport::Reset();
    return 0;
}
