#include "ship/no/ind/core/ship_utils_config.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "vemo/env.h"
#include "vemo/sm.h"

namespace {

// The folder is translated once; a missing variable is asked again next time.
const std::string* configFolder() {
    static std::string folder;
    static bool known = false;
    if (!known) {
        const char* dir = ENV_translate_variable("RAREVIRE_CONFIG_DIR");
        if (!dir) return nullptr;
        folder = dir;
        known = true;
    }
    return &folder;
}

bool staysInFolder(const char* name) {
    if (!*name || name[0] == '/') return false;
    std::string n = name;
    std::size_t start = 0;
    while (start <= n.size()) {
        std::size_t end = n.find('/', start);
        if (end == std::string::npos) end = n.size();
        if (n.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

char* SHIP_UTILS_get_value_from_file(const char* fileName, const char* key) {
    const std::string* folder = configFolder();
    if (!folder || !fileName || !key || !staysInFolder(fileName)) return SM_string_copy("");
    std::string path = *folder + "/" + fileName;
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return SM_string_copy("");
    std::string value;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        if (!std::strstr(line, key)) continue;
        char first[100] = "", second[100] = "";
        if (std::sscanf(line, "%99s %99s", first, second) == 2) value = second;
        break;
    }
    std::fclose(f);
    return SM_string_copy(value.c_str());
}
