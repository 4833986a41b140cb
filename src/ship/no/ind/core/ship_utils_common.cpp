/*
 * Shared helpers for text, customer defaults, part bodies, automation calls and frame-table XML.
 * The text functions rest on one decoder and encoder pair: text is taken apart into code points,
 * raised to capitals or converted from Latin-1, and written back as UTF-8, with malformed input
 * detected by a decoded length of 0. Customer defaults are read through one function that turns an
 * unknown key into false, and the number readers fall back on top of it. The frame-table functions
 * append to a document whose root the caller has already made.
 */
#include "ship/no/ind/core/ship_utils_common.h"

#include <strings.h>

#include <cerrno>

#include "ship/no/ind/core/ship_frame_table_xml.h"

#include "vemo/env.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"

void SHIP_UTILS_set_to_vector(const std::set<tag_t>& set, std::vector<tag_t>& vector) {
    vector.assign(set.begin(), set.end());
}

namespace Vemo {
namespace Ship {

namespace {

// Length of the well-formed UTF-8 sequence at p (at most `left` bytes), with
// its code point; 0 when the bytes there are not one.
std::size_t decode(const unsigned char* p, std::size_t left, char32_t* cp) {
    unsigned char c = p[0];
    std::size_t n;
    char32_t v;
    if (c < 0x80) {
        *cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        // The lead byte gives the length and the top bits; each following byte adds six more. For
        // C3 A9 the lead leaves 3, and 3 shifted by six with 29 hex added gives E9, the letter é.
        n = 2;
        v = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        v = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        v = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (n > left) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        v = (v << 6) | (p[i] & 0x3F);
    }
    // Smallest code point that needs each length, indexed by n. C0 AF would decode to 2F, below
    // 80, and is refused as an overlong form; surrogates and values past 10FFFF are refused too.
    static const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < least[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    *cp = v;
    return n;
}

// Does no checking of its own: callers pass code points that decode accepted or single byte
// values. 178 hex becomes C5 B8.
void encode(char32_t v, std::string& out) {
    if (v < 0x80) {
        out.push_back(static_cast<char>(v));
    } else if (v < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (v >> 6)));
        out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else if (v < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (v >> 12)));
        out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (v >> 18)));
        out.push_back(static_cast<char>(0x80 | ((v >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((v >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (v & 0x3F)));
    }
}

bool inRange(char32_t v, char32_t low, char32_t high) { return v >= low && v <= high; }

// The capital of a letter that has exactly one; any other character as it is.
char32_t upperCodePoint(char32_t v) {
    if (inRange(v, 'a', 'z')) return v - 0x20;
    // Capitals and signs need no change, and neither does ß at DF, which has no single-letter
    // capital in Latin-1.
    if (v < 0xE0) return v;
    // Latin-1
    if (inRange(v, 0xE0, 0xFE) && v != 0xF7) return v - 0x20;
    // The capital of ÿ lies outside Latin-1, so the fixed offset of 20 hex does not reach it.
    if (v == 0xFF) return 0x178;
    // Latin Extended-A: capitals and small letters alternate
    if (inRange(v, 0x100, 0x12F) || inRange(v, 0x132, 0x137) || inRange(v, 0x14A, 0x177))
        return (v & 1) ? v - 1 : v;
    // In these runs the capitals are the odd values, the reverse of the ranges above, so 13A
    // becomes 139. Values that fall between the ranges, such as 138 or 149, pass through
    // unchanged.
    if (inRange(v, 0x139, 0x148) || inRange(v, 0x179, 0x17E)) return (v & 1) ? v : v - 1;
    // Greek
    if (v == 0x3AC) return 0x386;
    if (inRange(v, 0x3AD, 0x3AF)) return v - 0x25;
    // Must come before the next range, which includes 3C2 and would turn it into 3A2, not a
    // letter.
    if (v == 0x3C2) return 0x3A3;  // final sigma
    if (inRange(v, 0x3B1, 0x3CB)) return v - 0x20;
    if (v == 0x3CC) return 0x38C;
    if (inRange(v, 0x3CD, 0x3CE)) return v - 0x3F;
    // Cyrillic
    if (inRange(v, 0x430, 0x44F)) return v - 0x20;
    if (inRange(v, 0x450, 0x45F)) return v - 0x50;
    if (inRange(v, 0x460, 0x481) || inRange(v, 0x48A, 0x4BF) || inRange(v, 0x4D0, 0x4FF)) return (v & 1) ? v - 1 : v;
    // Here too the capitals are odd: 4C2 becomes 4C1.
    if (inRange(v, 0x4C1, 0x4CE)) return (v & 1) ? v : v - 1;
    return v;
}

}  // namespace

std::string UpperCaseUtf8(const std::string& text, std::size_t maxBytes) {
    std::string out;
    out.reserve(text.size() < maxBytes ? text.size() : maxBytes);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t left = text.size();
    while (left) {
        char32_t v;
        std::size_t n = decode(p, left, &v);
        // The length before this character is kept so that it can be taken back whole if it does
        // not fit.
        std::size_t before = out.size();
        if (n == 0) {
            out.push_back(static_cast<char>(*p));  // not UTF-8: kept as it is
            n = 1;
        } else {
            encode(upperCodePoint(v), out);
        }
        // The limit applies to the bytes written. With a limit of 3, "aéé" gives A and É in three
        // bytes; the second É would make five, so it is removed and the loop ends.
        if (out.size() > maxBytes) {
            out.resize(before);
            break;
        }
        p += n;
        left -= n;
    }
    return out;
}

int HandOutStrings(const std::vector<std::string>& list, char*** out) {
    if (out) *out = nullptr;
    // With no array wanted, the count is still returned, so a caller can ask for the number alone.
    if (list.empty() || !out) return static_cast<int>(list.size());
    auto** a = static_cast<char**>(SM_alloc(list.size() * sizeof(char*)));
    for (std::size_t i = 0; i < list.size(); ++i) a[i] = SM_string_copy(list[i].c_str());
    *out = a;
    return static_cast<int>(list.size());
}

std::string UpperCaseUtf8(const std::string& text) { return UpperCaseUtf8(text, std::string::npos); }

std::string TextAsUtf8(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    bool utf8 = true;
    // One malformed sequence decides for the whole text: the loop stops there and everything is
    // read as Latin-1, including parts that would have been valid UTF-8.
    for (std::size_t at = 0, n = 0; at < bytes.size() && utf8; at += n) {
        char32_t v;
        n = decode(p + at, bytes.size() - at, &v);
        utf8 = n != 0;
    }
    if (utf8) return bytes;
    // Each byte of a Latin-1 text is the character of its value.
    std::string out;
    // A Latin-1 character takes at most two bytes in UTF-8, so no growth is needed. The single
    // byte E9 becomes C3 A9.
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) encode(c, out);
    return out;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) { return UpperCaseUtf8(a) == UpperCaseUtf8(b); }

bool ReadCustomerDefault(const char* key, std::string* value) {
    value->clear();
    char* text = nullptr;
    try {
        text = PMAN_ask_string(key);
    } catch (Error::Exception& e) {
        // Only an unknown key counts as an ordinary answer; other errors go on to the caller.
        if (e.askCode() != ERROR_PMAN_UNKNOWN_KEY) throw;
        return false;
    }
    *value = text ? text : "";
    SM_free(text);
    // The pointer is only compared with null here, as its text has been copied and freed. A key
    // whose text is null gives false, while an empty text gives true.
    return text != nullptr;
}

int CustomerDefaultInt(const char* key, int fallback) {
    std::string text;
    if (!ReadCustomerDefault(key, &text) || text.empty()) return fallback;
    try {
        // Trailing text is ignored, so "12mm" gives 12. Text without a leading number and a number
        // too large for int both throw and end in the fallback.
        return std::stoi(text);
    } catch (const std::exception&) {
        return fallback;
    }
}

double CustomerDefaultReal(const char* key, double fallback) {
    std::string text;
    if (!ReadCustomerDefault(key, &text) || text.empty()) return fallback;
    try {
        // Works as for integers, so "2.5mm" gives 2.5, and a value outside the range of double
        // gives the fallback.
        return std::stod(text);
    } catch (const std::exception&) {
        return fallback;
    }
}

std::string CustomerDefaultText(const char* key) {
    std::string text;
    // The result may be ignored because the text is cleared first and stays empty for an unknown
    // key.
    ReadCustomerDefault(key, &text);
    return text;
}

std::vector<tag_t> BodiesOfPartOrOccurrence(tag_t partOrOccurrence) {
    std::vector<tag_t> all;
    if (OCC_is_part_occurrence(partOrOccurrence)) {
        all = OCC_ask_all_objects_of_type(partOrOccurrence, OBJ_TYPE_SOLID_BODY);
    } else {
        PART_part* part = PartOfTag(partOrOccurrence);
        if (!part) return {};
        all = OBJ_ask_objects_of_type(part, OBJ_TYPE_SOLID_BODY);
        // The walk starts at the root's children, not the root, since the part's own bodies are
        // already in the list and would appear a second time as occurrences.
        if (tag_t root = ASSY_ask_root_part_occ(part))
            for (tag_t child : ASSY_ask_part_occ_children(root)) {
                std::vector<tag_t> below = OCC_ask_all_objects_of_type(child, OBJ_TYPE_SOLID_BODY);
                all.insert(all.end(), below.begin(), below.end());
            }
    }
    std::vector<tag_t> bodies;
    for (tag_t t : all) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(t, &type, &subtype);
        // The type asked for above covers more than bodies, so the subtype narrows the list while
        // keeping its order.
        if (subtype == OBJ_SUBTYPE_BODY) bodies.push_back(t);
    }
    return bodies;
}

tag_t FindKernelAttributeDefinition(const char* name) {
    tag_t def = 0;
    // The return code is not looked at: the definition starts at 0 and stays so when the name is
    // not found.
    QG_ATTDEF_find(OrEmpty(name), &def);
    return def;
}

PART_part* PartOfTag(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    // The class must match exactly before the cast, so an object of another class, even a derived
    // one, gives null.
    return o && o->GetClassId() == PART_partClassId ? static_cast<PART_part*>(o) : nullptr;
}

void CallAutomationMember(const char* className, int type, const char* member, JAM::Call& call, bool journalled) {
    // A code of 0 means success; anything else is raised and does not return to the caller.
    if (int code = JAM::CallMember(className, type, member, call, journalled))
        ERROR_raise(__FILE__, __LINE__, code, nullptr);
}

}  // namespace Ship
}  // namespace Vemo

// ---- Frame tables ------------------------------------------------------------
// The pieces both builds write: records of frames and the configuration
// file's records copied as they are.

namespace Vemo {
namespace Ship {
namespace FrameTable {

// Builds the element with its text before attaching it to the parent, so children appear in the
// order of the calls. An empty text still gives an element.
XML_node_t AppendTextElement(XML_document_t doc, XML_node_t parent, const char* name, const std::string& text) {
    XML_node_t element = XML_create_element(doc, name);
    XML_append_child(element, XML_create_text(doc, text.c_str()));
    XML_append_child(parent, element);
    return element;
}

XML_node_t AppendSection(XML_document_t doc, const char* name) {
    XML_node_t section = XML_create_element(doc, name);
    // Sections go directly under the root, so the document must have one before this is called.
    XML_append_child(XML_ask_root(doc), section);
    return section;
}

void AppendFrameRecord(XML_document_t doc, XML_node_t section, const std::string& identifier,
                       const std::string& position, const std::string& name, const std::string* direction) {
    // The fields are written in a fixed order, and a null direction leaves its element out
    // altogether, which differs from an empty one.
    XML_node_t record = XML_create_element(doc, "FRAME_RECORD");
    AppendTextElement(doc, record, "IDENTIFIER", identifier);
    AppendTextElement(doc, record, "ABS_POSITION", position);
    AppendTextElement(doc, record, "FRAME_NAME", name);
    if (direction) AppendTextElement(doc, record, "FRAME_DIRECTION", *direction);
    XML_append_child(section, record);
}

namespace {

// A parsed configuration released however its scope is left.
struct FrameTableConfigDocument {
    XML_document_t doc = nullptr;
    ~FrameTableConfigDocument() { XML_free_document(doc); }
};

}  // namespace

// Each child of a record becomes an element of its name holding its text.
// Text between the children is layout, and comments are no data (their DOM
// name is no element name either): both stay behind. The file is read in
// the encoding it declares. A configuration named but not read would give a
// table without its records that looks whole, so it fails instead.
void CopyConfigurationRecords(XML_document_t doc, const UString& configFile, const char* source) {
    // An empty name means that no configuration was chosen, which is no error and adds nothing.
    if (configFile.empty()) return;
    FrameTableConfigDocument config;
    if (XML_parse_file(configFile.utf8_str(), nullptr, &config.doc) != 0) {
        // The error number tells a file that is not there from one that could not be read as XML,
        // and each gets its own code and message.
        bool missing = XML_ask_last_error_errno() == ENOENT;
        ERROR_raisef(source, __LINE__, missing ? 3685078 : 3685077, "%s (%s)",
                     missing ? "The configuration file does not exist." : "The configuration file could not be parsed.",
                     XML_ask_last_error_text());
    }
    XML_node_t configRoot = XML_ask_root(config.doc);
    // Records are copied kind by kind in this order, whatever their order in the file; within a
    // kind they keep the order of the search.
    for (const char* name : {"ANN_RECORD", "TIC_RECORD", "EXT_TIC_RECORD"})
        for (XML_node_t from : XML_find_elements_by_tag_name(configRoot, name)) {
            XML_node_t copy = AppendSection(doc, name);
            for (XML_node_t child = XML_ask_first_child(from); child; child = XML_ask_next_sibling(child)) {
                std::string childName = XML_ask_node_name(child);
                if (!strcasecmp(childName.c_str(), "#text")) continue;
                XML_node_type_e type = XML_ask_node_type(child);
                if (type == XML_NODE_COMMENT) continue;
                // An element's text is held by its first child node, so <A>12</A> gives "12". Only
                // that node is read: deeper elements and attributes are not carried over.
                std::string text = type == XML_NODE_ELEMENT ? XML_ask_node_value(XML_ask_first_child(child))
                                                            : XML_ask_node_value(child);
                AppendTextElement(doc, copy, childName.c_str(), text);
            }
        }
}

}  // namespace FrameTable
}  // namespace Ship
}  // namespace Vemo
