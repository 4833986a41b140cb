// What the template library's sources share: the template occurrence as the
// work occurrence for a scope, the evaluated kind list and the record of an
// id in it.
#pragma once
#include <string>

#include "ship/no/ind/rules/shipzr_reader.h"
#include "vemo/rule_value.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
namespace Library {

// Makes the template occurrence the work occurrence; the previous one comes
// back at the end of the scope, however it ends.
class TemplateScope {
public:
    TemplateScope();
    ~TemplateScope();
    TemplateScope(const TemplateScope&) = delete;
    TemplateScope& operator=(const TemplateScope&) = delete;
    tag_t Previous() const { return m_previous; }
    // The user's work occurrence back for a while, and the template again.
    void ToUser() const;
    void ToTemplate() const;

private:
    tag_t m_previous;
    tag_t m_template;
};

// Evaluates "root:orvo_ship_template_lib:<library>:" in the work part; false
// (the engine's error cleared) when it gives nothing.
bool EvaluateKindList(const char* library, OwnedValue& value);
// The record of the id in a kind list (exact comparison), or null.
ZRK_value_s* FindRecord(const ZRK_value_s* list, const char* id);
// The element of a record whose first item is the string `key`, or null.
ZRK_value_s* FindKeyedElement(const ZRK_value_s* record, const char* key);
// Extents x min, x max, y min, y max of a record in its own frame.
bool MeasureRecord(const ZRK_value_s* record, double ext[4]);
// Whether the record's base line runs from its corner against `xDir`.
bool RecordIsFlipped(const ZRK_value_s* record, const double xDir[3]);
// A text as a string literal of the rule language.
std::string Quote(const char* text);

bool IsList(const ZRK_value_s* v);
bool IsString(const ZRK_value_s* v);
bool IsNumber(const ZRK_value_s* v);  // number or integer
double NumberOf(const ZRK_value_s* v);
const char* StringOf(const ZRK_value_s* v);
// Three numbers of a list element (a point or a list of three numbers).
bool PointOf(const ZRK_value_s* v, double p[3]);

}  // namespace Library
}  // namespace Ship
}  // namespace Vemo
