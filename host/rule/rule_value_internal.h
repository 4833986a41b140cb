// The rule engine's own form of a value, for its sources only: what the
// syntax parses into and prints from, what rules evaluate to and what the
// records of vemo/rule_value.h are made from.
#pragma once
#include <string>
#include <vector>

#include "vemo/rule_value.h"

namespace Vemo {
namespace Rule {

struct Value {
    // The record kinds, plus a name chain not yet resolved and "no value".
    enum Kind {
        None = ZRK_KIND_NONE,
        Boolean = ZRK_KIND_BOOLEAN,
        Frame = ZRK_KIND_FRAME,
        Object = ZRK_KIND_OBJECT,
        Integer = ZRK_KIND_INTEGER,
        List = ZRK_KIND_LIST,
        Name = ZRK_KIND_NAME,
        Number = ZRK_KIND_NUMBER,
        Instance = ZRK_KIND_INSTANCE,
        Point = ZRK_KIND_POINT,
        String = ZRK_KIND_STRING,
        Vector = ZRK_KIND_VECTOR,
        Chain = 100
    };
    Kind kind = None;
    int integer = 0;            // boolean, integer
    double number = 0.0;
    std::string text;           // string, name (symbol), chain (as written), object's part
    std::vector<double> coords; // point, vector (3), frame (16)
    tag_t tag = NULL_TAG;       // object, instance
    bool partDependent = false; // object: `text` names its part
    std::vector<Value> items;   // list

    static Value MakeBoolean(bool b);
    static Value MakeInteger(int i);
    static Value MakeNumber(double d);
    static Value MakeString(std::string s);
    static Value MakeName(std::string s);
    static Value MakeList(std::vector<Value> items);
    static Value MakeObject(tag_t tag);
    static Value MakeInstance(tag_t instance);
    static Value MakeCoords(Kind kind, const double* values);

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }
};

// Parses one value of the syntax; raises KBL_ERR_SYNTAX with the position and
// what was expected. Chains stay unresolved.
Value ParseValue(const std::string& text);
// Parses the value that starts at *pos (after blanks) and moves *pos past it.
Value ParseValueAt(const std::string& text, std::size_t* pos);
// Prints the value in the syntax: an instance as its name chain, none as "".
std::string PrintValue(const Value& value);

// Whether the text is a symbol of the syntax (and not true or false).
bool IsSymbol(const std::string& text);
// The text written as a string literal.
std::string QuoteString(const std::string& text);

// Records. ToRecord makes a record (host memory) that owns everything;
// FromRecord reads any record, owning or not. Chains and none have no record:
// ToRecord raises KBL_ERR_WRONG_KIND for a chain and gives null for none.
ZRK_value_s* ToRecord(const Value& value);
void FillRecord(const Value& value, ZRK_value_s* record);
Value FromRecord(const ZRK_value_s* record);
// Releases what a record owns, not the record.
void FreePayload(ZRK_value_s* record);

// What values need of the instance layer: the name chain of an instance
// ("root:a:b:"; "" for a dead tag) and the value with its chains resolved in
// the part's instance manager (KBL_ERR_UNKNOWN_PATH when one does not
// resolve).
std::string InstanceNameChain(tag_t instance);
Value ResolveChains(tag_t part, const Value& value);

}  // namespace Rule
}  // namespace Vemo
