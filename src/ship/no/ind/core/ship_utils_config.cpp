#include "ship/no/ind/core/ship_utils_config.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "ship/no/ind/core/ship_kept_until_part_close.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/sm.h"
#include "vemo/output_file.h"

namespace {

const std::size_t kMaxWord = 99;

struct ConfigFolder {
    std::string folder;
    bool known = false;
};

// The folder is translated once and kept until a part is closed; while the
// variable is missing it is asked again on every read.
const std::string* configFolder() {
    ConfigFolder& kept = Vemo::Ship::KeptUntilAPartIsClosed<ConfigFolder>();
    if (!kept.known) {
        const char* dir = ENV_translate_variable("RAREVIRE_CONFIG_DIR");
        if (!dir || !*dir) return nullptr;
        kept.folder = dir;
        kept.known = true;
    }
    return &kept.folder;
}

// A relative name none of whose steps is "..".
bool staysInFolder(const std::string& name) {
    if (name.empty() || name[0] == '/') return false;
    std::istringstream steps(name);
    std::string step;
    while (std::getline(steps, step, '/'))
        if (step == "..") return false;
    return true;
}

// The value word cut to the word limit without splitting a UTF-8 character.
std::string limited(std::string word) {
    if (word.size() <= kMaxWord) return word;
    std::size_t end = kMaxWord;
    while (end > 0 && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80) --end;
    word.resize(end);
    return word;
}

std::string valueOf(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    if (!in) return "";
    OUTPUT_FILE_note_read(path.c_str());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first != key) continue;
        std::string second;
        words >> second;
        // Files written by older tools are Latin-1; values are used as UTF-8.
        return limited(Vemo::Ship::TextAsUtf8(second));
    }
    return "";
}

}  // namespace

char* SHIP_UTILS_get_value_from_file(const char* fileName, const char* key) {
    const std::string* folder = configFolder();
    if (!folder || !fileName || !*fileName || !key || !*key) return SM_string_copy("");
    const std::string path = *folder + "/" + fileName;
    // A rule names the file: neither its text nor a link inside the folder
    // may lead out of the folder's real place. A file that does not exist
    // gives no value and leads nowhere.
    if (!staysInFolder(fileName) || SHIP_UTILS_ask_real_place(path, *folder) == SHIP_UTILS_RealPlace::Outside) {
        std::string note = std::string("Configuration file name leaves the configuration folder: ") + fileName;
        ERROR_note(__FILE__, __LINE__, ERROR_PATH_OUTSIDE_BASE, note.c_str());
        return SM_string_copy("");
    }
    return SM_string_copy(valueOf(path, key).c_str());
}

std::vector<std::string> SHIP_UTILS_ask_manufacturing_materials() {
    std::vector<std::string> out{""};
    const std::string* folder = configFolder();
    if (!folder) return out;
    const std::string file = *folder + "/rarevire_manufacturing_config.dat";
    std::ifstream in(file);
    OUTPUT_FILE_note_read(file.c_str());
    const std::string key = "MANUFACTURING_MATERIAL", blanks = " \t\r";
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t start = line.find_first_not_of(blanks);
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        const std::size_t afterKey = start + key.size();
        // The key is the whole first word, not the start of a longer one.
        if (afterKey < line.size() && blanks.find(line[afterKey]) == std::string::npos) continue;
        const std::size_t value = line.find_first_not_of(blanks, afterKey);
        // A key with nothing after it names no material.
        if (value == std::string::npos) continue;
        const std::string text = line.substr(value, line.find_last_not_of(blanks) + 1 - value);
        out.push_back(Vemo::Ship::UpperCaseUtf8(Vemo::Ship::TextAsUtf8(text), 255));
    }
    return out;
}

int SHIP_UTILS_ask_flat_solid_layer() {
    char* v = SHIP_UTILS_get_value_from_file("rarevire_manufacturing_config.dat", "FLAT_SOLID_LAYER");
    const std::string value = v ? v : "";
    SM_free(v);
    if (value.empty()) return 0;
    const bool digits = value.size() < 5 && std::all_of(value.begin(), value.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
    const int layer = digits ? std::atoi(value.c_str()) : 0;
    return layer >= 1 && layer <= 256 ? layer : 61;
}

SHIP_UTILS_RealPlace SHIP_UTILS_ask_real_place(const std::string& file, const std::string& folder) {
    std::error_code failed;
    const std::filesystem::path real = std::filesystem::canonical(file, failed);
    if (failed) return SHIP_UTILS_RealPlace::Missing;
    const std::filesystem::path base = std::filesystem::canonical(folder, failed);
    if (failed) return SHIP_UTILS_RealPlace::Outside;
    auto f = real.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++f)
        if (f == real.end() || *f != *b) return SHIP_UTILS_RealPlace::Outside;
    return SHIP_UTILS_RealPlace::Inside;
}
