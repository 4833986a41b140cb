// Values of the rule language: the records that evaluations hand out and
// rule-callable functions fill, their lists, symbol tokens, and the one text
// syntax in which values are written (child-rule parameters, rule files) and
// printed.
//
// A record is a kind word and one payload word. The kind word may carry the
// owner flag: such a record owns its payload (texts, coordinates, lists,
// object references) and KBL_free_value releases it with the record. Records
// the engine hands out are host memory and own everything below them; list
// elements reached through a list belong to it.
//
// Value syntax (C locale, whatever the user's locale):
//   7  -3                      integer (32 bits)
//   7.0  -0.5  1e3  2.5e-4     number (a '.' or an exponent makes a number)
//   "text"                     string; \" and \\ are the only escapes
//   true  false                boolean
//   name  newProfiles?         symbol (letters, digits, '_' and '?', not first a digit)
//   {a, 1, {b}}  {}            list
//   root:plate1:width:         name chain: the root (any letter case), then
//                              instance names and perhaps a rule name, each with ':'
//   hostpointer(123)           a host object by tag; hostpointer(123, "part")
//                              names the part it must lie in
//   point(x, y, z)  vector(x, y, z)  frame(16 numbers, rows of a 4x4 matrix)
// Lists nest at most ZRK_MAX_NESTING deep. Printing writes this syntax
// canonically: ", " between list items, numbers in their shortest form that
// reads back to the same double, always with '.' or an exponent.
#pragma once
#include "vemo/types.h"

namespace Vemo {
namespace IM {
class Instance;
}
}  // namespace Vemo

// Value kinds.
enum {
    ZRK_KIND_NONE = 0,
    ZRK_KIND_BOOLEAN = 3,
    ZRK_KIND_FRAME = 5,
    ZRK_KIND_OBJECT = 6,
    ZRK_KIND_INTEGER = 7,
    ZRK_KIND_LIST = 8,
    ZRK_KIND_NAME = 10,
    ZRK_KIND_NUMBER = 12,
    ZRK_KIND_INSTANCE = 13,
    ZRK_KIND_POINT = 14,
    ZRK_KIND_STRING = 15,
    ZRK_KIND_VECTOR = 16
};
// The owner flag of the kind word.
enum { ZRK_OWNER_FLAG = 0x40000000 };
enum { ZRK_MAX_NESTING = 100 };

// Host codes of the rule engine (block 3095000..3095999).
enum {
    KBL_ERR_BASE = 3095000,
    KBL_ERR_SYNTAX = 3095001,           // value text that does not parse
    KBL_ERR_UNKNOWN_CLASS = 3095002,    // no rule class of that name
    KBL_ERR_UNKNOWN_PATH = 3095003,     // no instance, rule or parameter at that name chain
    KBL_ERR_NO_FUNCTION = 3095004,      // a called function no registered library offers rules
    KBL_ERR_UNKNOWN_PARAMETER = 3095005,
    IM_ERR_NO_INSTANCE_MANAGER = 3095006,  // the part has no rule instance manager yet
    KBL_ERR_CYCLE = 3095007,            // a rule that needs its own value, child rules without end
    KBL_ERR_RULE_FILE = 3095008,        // an error in a rule file
    KBL_ERR_BAD_NAME = 3095009,         // an instance name that is no identifier, or taken by a rule
    KBL_ERR_WRONG_KIND = 3095010,       // a value of another kind than needed
    KBL_ERR_NO_PART = 3095011           // a child rule for a tag that is no part
};

struct ZRK_list_s;
struct ZRK_token_s;

// The payload of an object value: the object's tag and, for a part-dependent
// reference, the name of the part it lies in (null otherwise).
struct ZRK_object_s {
    tag_t tag;
    char* part;
};

union ZRK_payload_u {
    int integer;                  // boolean (non-zero is true), integer
    double number;                // number
    char* string;                 // string
    double* coords;               // point, vector (3), frame (16)
    ZRK_list_s* list;             // list; null for the empty list
    const ZRK_token_s* token;     // name
    ZRK_object_s* object;         // host object
    Vemo::IM::Instance* instance; // rule instance
    void* pointer;
};

struct ZRK_value_s {
    int kind;
    ZRK_payload_u payload;
};

// A list is a chain of cells.
struct ZRK_list_s {
    ZRK_value_s value;
    ZRK_list_s* next;
};

// The kind without the owner flag.
int strip_owner(int kind);

// Releases a record the engine handed out (null is accepted): with the owner
// flag, its payload too.
void KBL_free_value(ZRK_value_s* value);
// Releases what a record with the owner flag owns and leaves the record itself
// (a caller's, not necessarily host memory) holding nothing; a record without
// the flag is left as it is.
void KBL_free_payload(ZRK_value_s* value);
// A deep copy that owns everything (host memory).
ZRK_value_s* KBL_copy_value(const ZRK_value_s* value);

// Lists. Positions count from 1; an index outside 1..length gives null.
// KBL_list_pop hands out the first element and moves the handle to the rest
// of the list (null at the end); the list itself is not changed.
ZRK_value_s* KBL_list_nth(ZRK_list_s* list, int index);
int KBL_list_length(const ZRK_list_s* list);
ZRK_value_s* KBL_list_pop(ZRK_list_s** list);

// Symbol tokens, one per text for the life of the process.
// ZRK_ask_token makes the token when there is none; ZRK_get_token only finds
// one (null for a text never made a token, and for null).
const ZRK_token_s* ZRK_ask_token(const char* text);
const ZRK_token_s* ZRK_get_token(const char* text);
const char* ZRK_ask_string(const ZRK_token_s* token);

// The value in the value syntax: a new string in host memory (SM_free).
// Null for a null record or one of no kind. A rule instance is written as its
// name chain.
char* ZRK_ask_value_string(const ZRK_value_s* value);
// Parses one value. Name chains are resolved in the rule instance manager of
// the part (a chain that names an instance gives the instance, one that names
// a rule its value; the part may be null when the text holds no chain).
// Returns 0 and a new record, or an engine code (KBL_ERR_SYNTAX,
// KBL_ERR_UNKNOWN_PATH, ...) and null.
int ZRK_parse_value(tag_t part, const char* text, ZRK_value_s** value);
