// Small helpers every group of ship utilities shares: sets of tags into
// vectors, letter case of UTF-8 names, customer defaults, parts of tags,
// kernel attribute definitions and automation calls by name.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

// The members of the set, in set order, replace the vector's contents.
KEELFORM_EXPORT void SHIP_UTILS_set_to_vector(const std::set<tag_t>& set, std::vector<tag_t>& vector);

namespace Vemo {
class PART_part;
namespace JAM {
class Call;
}

namespace Ship {

// Upper case of a UTF-8 text: ASCII letters and the letters of the Latin-1,
// Latin Extended-A, Greek and Cyrillic blocks that have a one-to-one capital
// are raised; every other character, and any byte that is not well-formed
// UTF-8, is copied unchanged, so multibyte characters are never split.
KEELFORM_EXPORT std::string UpperCaseUtf8(const std::string& text);
// The same, cut to at most `maxBytes` bytes at a character boundary.
std::string UpperCaseUtf8(const std::string& text, std::size_t maxBytes);
// The text of bytes read from a user's file: well-formed UTF-8 as it is,
// anything else read as Latin-1 (each byte the character of its value), so
// that what the module writes from it is always UTF-8.
KEELFORM_EXPORT std::string TextAsUtf8(const std::string& bytes);
// A list handed out to a caller: its count, and in `out` (when given) a
// host-memory array of host-memory copies the caller frees, each and then
// the array; null for an empty list.
KEELFORM_EXPORT int HandOutStrings(const std::vector<std::string>& list, char*** out);
// Equal ignoring case (by the upper case above).
bool EqualIgnoringCase(const std::string& a, const std::string& b);

// Orders texts by their upper case: sets of names that compare ignoring case.
struct CaseBlindLess {
    bool operator()(const std::string& a, const std::string& b) const { return UpperCaseUtf8(a) < UpperCaseUtf8(b); }
};

// A customer default's text; false (and "" in `value`) for a key that no
// default and no defaults file defines. Other failures are raised.
bool ReadCustomerDefault(const char* key, std::string* value);
// A customer default read as a number (its leading digits, as std::stoi and
// std::stod read them): `fallback` when no default defines the key, its text
// is empty or it starts with no number.
int CustomerDefaultInt(const char* key, int fallback);
double CustomerDefaultReal(const char* key, double fallback);
// A customer default's text, "" when none defines it.
std::string CustomerDefaultText(const char* key);

// The bodies of a part (its own, then those of its components as
// occurrences, depth first) or of a part occurrence (the occurrences of its
// part's bodies and of its components'); empty for other tags.
std::vector<tag_t> BodiesOfPartOrOccurrence(tag_t partOrOccurrence);

// The kernel attribute definition of the name, 0 when there is none.
tag_t FindKernelAttributeDefinition(const char* name);

// The part a tag stands for; null for tag 0 and any other object.
PART_part* PartOfTag(tag_t tag);

// Runs a member of an automation class by its names (journalled or not, as
// vemo/jam.h CallMember does) and raises the member's code when it fails,
// so that callers see one kind of failure: an unknown class or member, or
// the member's own error.
void CallAutomationMember(const char* className, int type, const char* member, JAM::Call& call, bool journalled);

// A C text that may be null, as "" then.
inline const char* OrEmpty(const char* text) { return text ? text : ""; }

}  // namespace Ship
}  // namespace Vemo
