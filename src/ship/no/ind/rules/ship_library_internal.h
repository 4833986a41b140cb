// What the template library's sources share: the template occurrence as the
// work occurrence for a scope, the evaluated kind list and the record of an
// id in it.
#pragma once

#include "ship/no/ind/core/ship_export.h"
#include <string>
#include <vector>

#include "ship/no/ind/rules/shipzr_reader.h"
#include "vemo/rule_value.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
class PART_part;
}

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
// The record of the id in the library's kind list (exact comparison), read
// alone: the engine keeps the list and hands out the one record. False (the
// engine's error cleared) when the kind list gives nothing or holds no
// such record.
bool EvaluateRecord(const char* library, const char* id, OwnedValue& record);
// The element of a record whose first item is the string `key`, or null.
ZRK_value_s* FindKeyedElement(const ZRK_value_s* record, const char* key);
// Extents x min, x max, y min, y max of a record in its own frame.
bool MeasureRecord(const ZRK_value_s* record, double ext[4]);
// Whether the record's base line runs from its corner against `xDir`.
bool RecordIsFlipped(const ZRK_value_s* record, const double xDir[3]);
// A row of the library options: the library name, whether the kind is
// loaded as records (else as copied sketch features), the stem of its
// customer-default key and of its conversion file (null: the option has
// none), and the kind of its rule parameters (new<kind>, new<kind>?).
struct LibraryOption {
    const char* library;
    bool sketchRoute;
    const char* keyStem;
    const char* conversionStem;
    const char* kind;
};
// The row of an option; null for a value without one.
const LibraryOption* AskLibraryOption(int option);
// The conversion library part's path (environment variable not expanded)
// for the work part's units; empty for an option without one.
KEELFORM_EXPORT std::string ConversionPartPath(int option);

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

// The loading steps: opening a library part and running the route on it
// (the record count; the invalid list may be null), writing the records of
// an opened part, copying feature sketches into the work part, the presence
// test of a library in the work part, and the automatic base and molding
// lines of a profile or belt sketch (curves in the frame of `origin` and
// `xDir`).
int library_load_sketch_part(const char* path, int option, int assemblyOption, Vemo::UString* invalidList);
// The library list text of the part's valid sketches ("{<record>,...}"),
// with the count of records and the rejected sketches' names; roles found
// at the origin are written onto the curves. The work part is given back.
KEELFORM_EXPORT std::string library_sketch_records_text(Vemo::PART_part* libPart, int option, int* recordCount,
                                        Vemo::UString* invalidList);
int library_write_sketch_records(Vemo::PART_part* libPart, int option, int assemblyOption,
                                 Vemo::UString* invalidList);
void library_load_feature_part(const char* path, const char* library, int assemblyOption);
void library_copy_feature_sketches(Vemo::PART_part* libPart, const char* library);
KEELFORM_EXPORT bool library_is_loaded(bool sketchRoute, const char* library);
KEELFORM_EXPORT bool library_assign_base_and_molding_lines(const std::vector<tag_t>& curves, const double origin[3],
                                           const double xDir[3]);
// The "SA_LEGACY_CURVE_INDEX" of a curve made by an earlier generation of the
// profile features, read as an integer; -1 without one.
int library_legacy_curve_index(tag_t curve);
