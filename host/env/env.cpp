/*
 * Answers questions about the process's surroundings: customer defaults by key, environment
 * references inside texts, and file names and folders. The typed queries (real, integer, string,
 * list, logical) go through lookup, which loads the file named by KEELFORM_DEFAULTS when first
 * needed and falls back on the built-in map; each query then converts the text it gets. The loaded
 * values are shared process state kept until PMAN_reset, so a changed file or variable is noticed
 * only after that.
 */
#include "vemo/env.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>

#include "builtin_defaults.h"
#include "vemo/cfi.h"
#include "vemo/cformat.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/sm.h"

namespace {

// Strips white space from both ends; a text of nothing else comes back empty. Taking off \r makes
// a file with CRLF line ends read like one with LF.
std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// fileRead is kept apart from the map because an empty map is also a valid result: no file is
// named, or the file has no entries.
struct Defaults {
    bool fileRead = false;
    std::map<std::string, std::string> fromFile;
};

Defaults& defaults() {
    static Defaults d;
    return d;
}

// Loads at most once until PMAN_reset. When it raises, fileRead stays false, so the next query
// tries the file again.
void readDefaultsFile() {
    Defaults& d = defaults();
    if (d.fileRead) return;
    const char* path = std::getenv("KEELFORM_DEFAULTS");
    std::map<std::string, std::string> values;
    if (path && *path) {
        // A folder opens as a stream that reads nothing: check what the name is first.
        struct stat st;
        if (::stat(path, &st) != 0)
            ERROR_raisef(__FILE__, __LINE__, errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_BAD_SETTING,
                         "KEELFORM_DEFAULTS: the customer defaults file %s: %s.", path, std::strerror(errno));
        if (!S_ISREG(st.st_mode))
            ERROR_raisef(__FILE__, __LINE__, ERROR_BAD_SETTING,
                         "KEELFORM_DEFAULTS: the customer defaults file %s is not a regular file.", path);
        std::ifstream in(path);
        if (!in)
            ERROR_raisef(__FILE__, __LINE__, ERROR_BAD_SETTING,
                         "KEELFORM_DEFAULTS: the customer defaults file %s cannot be read: %s.", path,
                         std::strerror(errno));
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            // An editor's UTF-8 byte-order mark is no part of the first key.
            if (lineNo == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
            std::string t = trim(line);
            // A '#' counts only at the start of the trimmed line; in "a = 1 # x" it stays part of
            // the value.
            if (t.empty() || t[0] == '#') continue;
            // The first '=' splits, so "a = b=c" gives key "a" and value "b=c". A line without one
            // gets an empty key and is refused below, as "= x" is.
            std::size_t eq = t.find('=');
            std::string key = eq == std::string::npos ? std::string() : trim(t.substr(0, eq));
            if (key.empty() || key.find_first_of(" \t") != std::string::npos)
                ERROR_raisef(__FILE__, __LINE__, ERROR_PMAN_MALFORMED_FILE,
                             "%s:%d: expected \"key = value\", found \"%s\".", path, lineNo, t.c_str());
            // A key given twice keeps its last value. eq is a real position here, since a line
            // without '=' has already raised.
            values[key] = trim(t.substr(eq + 1));
        }
        if (in.bad())
            ERROR_raisef(__FILE__, __LINE__, ERROR_BAD_SETTING,
                         "KEELFORM_DEFAULTS: the customer defaults file %s could not be read to its end.", path);
    }
    // Only a fully read file replaces what is known, so a bad line changes nothing.
    d.fromFile = std::move(values);
    d.fileRead = true;
}

// The file's value wins over the built-in one, and a key in neither raises. The result refers into
// one of the two maps, so use or copy it before PMAN_reset or a change of the built-ins.
const std::string& lookup(const char* key) {
    if (!key) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    readDefaultsFile();
    auto& file = defaults().fromFile;
    auto it = file.find(key);
    if (it != file.end()) return it->second;
    auto& builtin = Vemo::Env::BuiltinDefaults();
    auto jt = builtin.find(key);
    if (jt != builtin.end()) return jt->second;
    ERROR_raisef(__FILE__, __LINE__, ERROR_PMAN_UNKNOWN_KEY, "Unknown customer default %s.", key);
}

// Changes only ASCII letters, so the result does not depend on the locale.
std::string lower(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

const char* ENV_translate_variable(const char* name) { return name ? std::getenv(name) : nullptr; }

namespace {

// Replaces $NAME, ${NAME} and, with `percent`, %NAME% by the environment's
// values; null when a named variable is not set.
char* expandReferences(const char* text, bool percent) {
    if (!text) return nullptr;
    std::string in(text), out;
    for (std::size_t i = 0; i < in.size();) {
        std::string name;
        std::size_t next = i + 1;
        if (in[i] == '%' && percent) {
            // The name must be closed and not empty: in "50% of" or "%%" the signs are copied as
            // plain text.
            std::size_t end = in.find('%', i + 1);
            if (end != std::string::npos && end > i + 1) name = in.substr(i + 1, end - i - 1), next = end + 1;
        } else if (in[i] == '$' && i + 1 < in.size() && in[i + 1] == '{') {
            std::size_t end = in.find('}', i + 2);
            if (end != std::string::npos) name = in.substr(i + 2, end - i - 2), next = end + 1;
        } else if (in[i] == '$') {
            // Takes the longest run of letters, digits and underscores: "$HOME/x" names HOME.
            std::size_t end = i + 1;
            while (end < in.size() && (std::isalnum(static_cast<unsigned char>(in[end])) || in[end] == '_')) ++end;
            if (end > i + 1) name = in.substr(i + 1, end - i - 1), next = end;
        }
        // No reference starts here. One character is copied and the scan goes on from the next, so
        // "${}" comes out unchanged.
        if (name.empty()) {
            out.push_back(in[i++]);
            continue;
        }
        const char* value = std::getenv(name.c_str());
        if (!value) return nullptr;
        // The value goes straight to the output and is not scanned again: a value that holds "$X"
        // keeps it as text, and a variable that names itself cannot loop.
        out += value;
        i = next;
    }
    return SM_string_copy(out.c_str());
}

}  // namespace

char* ENV_expand_variables(const char* text) { return expandReferences(text, true); }

// Leaves '%' alone, since it may be an ordinary character of a name: "a%b%c" stays as it is.
char* ENV_expand_name(const char* name) { return expandReferences(name, false); }

double PMAN_ask_real(const char* key) {
    const std::string& v = lookup(key);
    char* end = nullptr;
    double x = Vemo::StrtodC(v.c_str(), &end);
    // An empty value needs its own test, because nothing would be left over after the conversion.
    // Trailing blanks are accepted, but "1.5 mm" leaves "mm" and raises.
    if (v.empty() || trim(end).size() != 0)
        ERROR_raisef(__FILE__, __LINE__, ERROR_PMAN_BAD_VALUE, "Customer default %s = \"%s\" is not a number.", key,
                     v.c_str());
    return x;
}

int PMAN_ask_int(const char* key) {
    const std::string& v = lookup(key);
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
    // reject a good value.
    errno = 0;
    long x = std::strtol(v.c_str(), &end, 10);
    // Where long is wider than int, 3000000000 converts without ERANGE, so the int limits are
    // tested as well.
    if (v.empty() || trim(end).size() != 0 || errno == ERANGE || x < INT_MIN || x > INT_MAX)
        ERROR_raisef(__FILE__, __LINE__, ERROR_PMAN_BAD_VALUE, "Customer default %s = \"%s\" is not an integer.", key,
                     v.c_str());
    return static_cast<int>(x);
}

char* PMAN_ask_string(const char* key) { return SM_string_copy(lookup(key).c_str()); }

void PMAN_ask_string_list(const char* key, int* count, char*** values) {
    // Both outputs are set to an empty list before the lookup, so they hold defined values even
    // when the key is unknown and lookup raises.
    if (!count || !values) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "the list outputs");
    *count = 0;
    *values = nullptr;
    const std::string& v = lookup(key);
    std::vector<std::string> items;
    // Splits at ';' and drops blank items: "a; ;b" gives "a" and "b". With no ';' left, end
    // becomes the size and from moves past it, which ends the loop.
    for (std::size_t from = 0; from <= v.size();) {
        std::size_t end = v.find(';', from);
        if (end == std::string::npos) end = v.size();
        std::string item = trim(v.substr(from, end - from));
        if (!item.empty()) items.push_back(item);
        from = end + 1;
    }
    // A list without items leaves count 0 and a null array; nothing is allocated.
    if (items.empty()) return;
    *values = static_cast<char**>(SM_alloc(items.size() * sizeof(char*)));
    for (std::size_t i = 0; i < items.size(); ++i) (*values)[i] = SM_string_copy(items[i].c_str());
    *count = static_cast<int>(items.size());
}

// Upper and lower case count the same, so "Yes" and "YES" are both true. Anything outside the two
// sets of words raises instead of counting as false.
bool PMAN_ask_logical(const char* key) {
    std::string v = lower(lookup(key));
    if (v == "true" || v == "yes" || v == "on" || v == "1") return true;
    if (v == "false" || v == "no" || v == "off" || v == "0") return false;
    ERROR_raisef(__FILE__, __LINE__, ERROR_PMAN_BAD_VALUE, "Customer default %s = \"%s\" is not a logical.", key,
                 v.c_str());
}

// Replaces an earlier built-in of the same key; a null value is stored as an empty text. A value
// from the defaults file still takes precedence in lookup.
void PMAN_set_builtin(const char* key, const char* value) {
    if (!key) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    Vemo::Env::BuiltinDefaults()[key] = value ? value : "";
}

std::map<std::string, std::string> PMAN_ask_builtins() { return Vemo::Env::BuiltinDefaults(); }

// Replaces the whole map, so a key absent from the argument is gone afterwards. With the copy from
// PMAN_ask_builtins, a caller can save the built-ins and restore them.
void PMAN_set_builtins(const std::map<std::string, std::string>& builtins) { Vemo::Env::BuiltinDefaults() = builtins; }

// Reads the defaults file, the system log setting and the check level at once, so a bad one raises
// here and not at its first use. The reset comes first because readDefaultsFile would otherwise
// keep values loaded earlier.
void ENV_check_settings() {
    PMAN_reset();
    readDefaultsFile();
    ERROR_open_system_log();
    RDEBUG_ask_check_level();
}

// Forgets the file's values, and the next query reads the file again. The built-ins stay.
void PMAN_reset() {
    defaults().fromFile.clear();
    defaults().fileRead = false;
}

// stat follows symbolic links, so a link to a regular file counts as a file.
bool CFI_is_file(const char* path) {
    struct stat st;
    return path && *path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// An absolute name ignores the folder. Slashes at the folder's end are dropped except for the root
// itself: "/a//" and "b" give "/a/b", while "/" and "b" give "/b".
std::string CFI_merge_filespec(const char* folder, const char* name) {
    const std::string n = name ? name : "";
    std::string f = folder ? folder : "";
    if (f.empty() || (!n.empty() && n[0] == '/')) return n;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f == "/" ? f + n : f + "/" + n;
}

// The names come in the order readdir gives, which is not sorted. A folder that cannot be opened
// gives the same empty list as an empty one.
std::vector<std::string> CFI_ask_folder_entries(const char* folder) {
    std::vector<std::string> names;
    DIR* dir = folder && *folder ? ::opendir(folder) : nullptr;
    if (!dir) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(dir);
    return names;
}
