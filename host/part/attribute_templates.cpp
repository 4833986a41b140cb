// Attribute templates of ship objects read from their template file, and
// the units a part knows.
#include "vemo/attr_templates.h"
#include "vemo/attr_value_errors.h"

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp_formula.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace AttributeDepositories {

// The titles are compared in order and the first match wins, so of two descriptions with one title
// the later is not reached. A null title is looked up as the empty string, which Read refuses as a
// title. The pointer leads into m_descriptions and holds until that vector changes.
const AttributeDescription* AttributeDescriptionDepository::Find(const char* title) const {
    for (const AttributeDescription& d : m_descriptions)
        if (d.title.str() == (title ? title : "")) return &d;
    return nullptr;
}

namespace {

const char kTemplateKey[] = "PMAN_Ship_Attribute_Template_File";

struct Cache {
    std::string path;
    long long stamp = 0;
    bool read = false;
    AttributeDescriptionDepository depository;
};

// Allocated once and not deleted, so the cache can still be used while static objects are
// destroyed at exit.
Cache& cache() {
    static Cache* c = new Cache;
    return *c;
}

// Empty fields are kept, so the count is the number of tabs plus one: "a", two tabs and "b" give
// "a", "" and "b". Read relies on this when it asks for six fields.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return out;
        start = tab + 1;
    }
}

[[noreturn]] void bad(const std::string& path, int line, const char* why) {
    ERROR_raisef(__FILE__, __LINE__, ATTR_ERR_BAD_TEMPLATE, "Attribute template file %s, line %d: %s", path.c_str(),
                 line, why);
}

// An unknown key means that no template file is set and gives an empty path; other errors go on to
// the caller. The string from PMAN_ask_string is copied before SM_free releases it.
std::string templatePath() {
    char* value = nullptr;
    try {
        value = PMAN_ask_string(kTemplateKey);
    } catch (Error::Exception& e) {
        if (e.askCode() != ERROR_PMAN_UNKNOWN_KEY) throw;
        return "";
    }
    std::string path = value ? value : "";
    SM_free(value);
    return path;
}

// The table is registered without a row count; the row of 0 and null closes it.
const ERROR_table_entry_s kTemplateErrors[] = {
    {ATTR_ERR_UNEXPECTED_TYPE, "unexpected attribute value type %d"},
    {ATTR_ERR_UNKNOWN_UNIT, "The unit of the attribute is not known in the part."},
    {ATTR_ERR_BAD_TEMPLATE, "A line of the attribute template file describes no attribute."},
    {0, nullptr}};

struct TemplateErrorsRegistrar {
    TemplateErrorsRegistrar() { ERROR_register_decoder_fn(512000, 100, ERROR_decode_in_table, kTemplateErrors); }
} g_templateErrors;

}  // namespace

struct DepositoryReader {
    // Appends one description per line to out. A bad line raises through bad() and leaves the
    // earlier ones in out, so the caller passes a depository it can throw away.
    static void Read(const std::string& path, AttributeDescriptionDepository& out) {
        std::ifstream in(path);
        if (!in) bad(path, 0, "the file cannot be read");
        std::string line;
        int number = 0;
        static const std::map<std::string, Attr::Type> kTypes = {{"boolean", Attr::TYPE_BOOLEAN},
                                                                  {"integer", Attr::TYPE_INTEGER},
                                                                  {"real", Attr::TYPE_REAL},
                                                                  {"text", Attr::TYPE_STRING},
                                                                  {"date", Attr::TYPE_DATE}};
        while (std::getline(in, line)) {
            ++number;
            // Lines ended by CR and LF keep the CR after getline; left there, a last field "auto"
            // would be refused as an unknown flag.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Skipped lines have been counted already, so the number in an error matches the line
            // in the file.
            if (line.empty() || line[0] == '#') continue;
            std::vector<std::string> f = fields(line);
            if (f.size() != 6) bad(path, number, "a description has six fields");
            AttributeDescription d;
            // A single "-" stands for an absent value in the other fields except the type, so it
            // cannot serve as a title.
            if (f[0].empty() || f[0] == "-") bad(path, number, "a description needs a title");
            d.title = f[0];
            d.category = f[1] == "-" ? "" : f[1];
            auto type = kTypes.find(f[2]);
            if (type == kTypes.end()) bad(path, number, "unknown type");
            d.type = type->second;
            d.defaultValue = f[3] == "-" ? "" : f[3];
            if (f[4] != "-") {
                const Exp::Unit* unit = Exp::FindUnit(f[4].c_str());
                if (!unit || d.type != Attr::TYPE_REAL) bad(path, number, "a unit is a known unit of a real");
                d.unit = f[4];
                d.measure = unit->type;
            }
            // "auto,required" sets both flags, and "-" or an empty field sets none, as the first
            // getline fails. An empty piece, as in "auto,,required", counts as an unknown flag.
            std::stringstream flags(f[5] == "-" ? "" : f[5]);
            std::string flag;
            while (std::getline(flags, flag, ',')) {
                if (flag == "auto")
                    d.autoSet = true;
                else if (flag == "required")
                    d.required = true;
                else
                    bad(path, number, "unknown flag");
            }
            out.m_descriptions.push_back(d);
        }
    }
};

// Null means no object, an object outside a part, or no template file set. Otherwise the address
// stays the same from call to call, but the contents are replaced when the file changes, so a
// description found earlier must not be kept across calls.
const AttributeDescriptionDepository* GetShipAttributeDescriptionDepository(tag_t object) {
    if (!object || !PART_ask_part_of_object(object)) return nullptr;
    std::string path = templatePath();
    if (path.empty()) return nullptr;
    Cache& c = cache();
    // A file written again is read again.
    struct stat st {};
    // The time of change in nanoseconds: 12 s and 5 ns give 12000000005. A failing stat gives 0.
    long long stamp = stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec : 0;
    if (!c.read || c.path != path || c.stamp != stamp) {
        // Reading goes into a separate depository first. If Read raises, the cache keeps its
        // former contents, path and stamp, and the next call tries again.
        AttributeDescriptionDepository fresh;
        DepositoryReader::Read(path, fresh);
        c.depository = fresh;
        c.path = path;
        c.stamp = stamp;
        c.read = true;
    }
    return &c.depository;
}

// Clearing the read flag forces a new read at the next request; emptying the depository also ends
// the life of descriptions handed out before.
void ResetShipAttributeDescriptionDepository() {
    Cache& c = cache();
    c.read = false;
    c.path.clear();
    c.depository = AttributeDescriptionDepository();
}

}  // namespace AttributeDepositories
}  // namespace Ship
}  // namespace Vemo

bool PART_knows_unit(const Vemo::PART_part* part, int measure, const char* name) {
    if (!part || !name) return false;
    const Vemo::Exp::Unit* unit = Vemo::Exp::FindUnit(name);
    if (!unit || unit->type != measure) return false;
    // Both systems share the units of time and angles and the absence of a unit.
    if (unit->type == Vemo::Exp::UNIT_TIME || unit->type == Vemo::Exp::UNIT_ANGLE || unit->type == Vemo::Exp::UNIT_NONE)
        return true;
    static const char* const kEnglish[] = {"in", "ft", "in^2", "in^3", "lbm", "lbm/in^3"};
    bool english = false;
    for (const char* e : kEnglish) english = english || !std::strcmp(e, name);
    // A unit outside the list above counts as metric. For "in" in a metric part this compares true
    // with false, so the part does not know it; in an English part both sides are true.
    return english == (PART_ask_units(part) == PART_UNITS_ENGLISH);
}
