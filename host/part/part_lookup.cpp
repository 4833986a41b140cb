// Loaded parts looked up by the names users and rules give them, and the
// folder of a part's file.
#include <cctype>
#include <filesystem>
#include <string>

#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;

// The name must equal the recorded file name character for character: "./a.prt" does not find a
// part recorded as "a.prt".
PART_part* PART_is_exact_part_loaded(const char* fileName) {
    if (!fileName || !*fileName) return nullptr;
    for (PART_part* p : PART_ask_loaded_parts()) {
        const char* f = PART_ask_filename_of_part(p);
        if (f && std::string(f) == fileName) return p;
    }
    return nullptr;
}

// Returns 0 for not loaded, 1 for partly and 2 for fully loaded. An exact file name wins over a
// part name.
int PART_is_part_loaded_tol(const char* name) {
    if (!name || !*name) return 0;
    PART_part* p = PART_is_exact_part_loaded(name);
    if (!p) p = PART_ask_part_of_name(name);
    if (!p) return 0;
    return PART_is_fully_loaded(p) ? 2 : 1;
}

// The caller owns the returned copy. A bare "a.prt" has an empty parent path, so it gives an empty
// string.
char* PART_get_part_directory(const PART_part* part) {
    const char* f = part ? PART_ask_filename_of_part(part) : nullptr;
    if (!f) return nullptr;
    return SM_string_copy(std::filesystem::path(f).parent_path().string().c_str());
}

// Ignores case, so "A.PRT" passes.
bool PART_is_part_file_type(const char* path) {
    if (!path) return false;
    const std::string name(path);
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".prt";
}
