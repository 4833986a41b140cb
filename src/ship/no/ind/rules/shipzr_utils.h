// The bridge from the module into the rule language: reading rule values of
// the work part's rule instances by their paths ("root:<instance>:<rule>:"),
// with every kind the module understands, lists (counted from 1), and the
// host objects values designate.
//
// Results: 0 success; -1 a rule text that is not plain ASCII or a value of
// the wrong kind; -2 the wrong kind for points and vectors; 3095006 the work
// part has no rule instance manager; any other code is the engine's from a
// failed evaluation. Nothing is raised; a failed evaluation leaves the
// engine's error state clear. Texts and arrays handed out are host memory the
// caller frees (SM_free), unless said otherwise.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/rule.h"
#include "vemo/text.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

// Size of the fixed text buffers of the list readers and the instance
// reader: 133 characters and the terminator. Longer texts are cut at the
// last whole UTF-8 character that fits.
enum { SHIPZR_TEXT_BUFFER = 134 };

// ---- Work-part wrappers ----------------------------------------------------------
KEELFORM_EXPORT int SHIPZR_evaluate_rule_to_value(const TEXT_s* rule, ZRK_value_s** value);
KEELFORM_EXPORT int SHIPZR_evaluate_rule(const TEXT_s* rule, TEXT_s** result);
KEELFORM_EXPORT int SHIPZR_ask_tag_from_name(const TEXT_s* rule, tag_t* object, tag_t* instance);
// Count 0 and, when given, instances null first; without an instance manager
// they stay so.
KEELFORM_EXPORT void SHIPZR_ask_instances_of_class(const char* ruleClass, int* count, Vemo::IM::Instance*** instances);
KEELFORM_EXPORT TEXT_s* SHIPZR_ask_instance_class(const TEXT_s* rule);
// The instance the chain names (null without one or without a manager).
KEELFORM_EXPORT Vemo::IM::Instance* SHIPZR_ask_part_from_name_chain(const char* chain);
KEELFORM_EXPORT bool SHIPZR_instance_of_class_exists(const char* ruleClass);

// ---- Typed readers ------------------------------------------------------------------
// Preset first; a rule without a value returns 0 with the preset.
KEELFORM_EXPORT int SHIPZR_ask_zr_integer(const TEXT_s* rule, int* value);           // kind 7, preset 0
KEELFORM_EXPORT int SHIPZR_ask_zr_double(const TEXT_s* rule, double* value);         // kind 12, preset 0
KEELFORM_EXPORT int SHIPZR_ask_zr_boolean(const TEXT_s* rule, bool* value);          // kind 3, preset true
KEELFORM_EXPORT int SHIPZR_ask_zr_string(const TEXT_s* rule, char** value);          // kind 15, preset null
// The engine's own text of the symbol (not freed by the caller).
KEELFORM_EXPORT int SHIPZR_ask_zr_name(const TEXT_s* rule, const char** value);      // kind 10, preset null
KEELFORM_EXPORT int SHIPZR_ask_zr_point_coords(const TEXT_s* rule, double coords[3]);   // kind 14, -2
KEELFORM_EXPORT int SHIPZR_ask_zr_vector_coords(const TEXT_s* rule, double coords[3]);  // kind 16, -2
KEELFORM_EXPORT int SHIPZR_ask_zr_frame(const TEXT_s* rule, double matrix[16]);         // kind 5
// A new SHIPZR_TEXT_BUFFER buffer with the instance's name chain (kind 13).
KEELFORM_EXPORT int SHIPZR_ask_zr_instance_string(const TEXT_s* rule, char** value);
KEELFORM_EXPORT int SHIPZR_ask_zr_list_length(const TEXT_s* rule, int* length);      // kind 8

// ---- List readers ------------------------------------------------------------------------
// Objects and instances of a list as tags (object resolution below); an
// element that resolves to nothing is counted as tag 0; other kinds are
// skipped; no array when none qualifies.
KEELFORM_EXPORT int SHIPZR_ask_zr_objs_list(const TEXT_s* rule, int* count, tag_t** tags);
// The same for the inner list at a 1-based index.
KEELFORM_EXPORT int SHIPZR_ask_zr_objs_list_in_list(const TEXT_s* rule, int index, int* count, tag_t** tags);
// Copies of the strings of a list; another kind makes the result -1.
KEELFORM_EXPORT int SHIPZR_ask_zr_string_list(const TEXT_s* rule, int* count, char*** strings);
// One slot per element: strings in fresh SHIPZR_TEXT_BUFFER buffers, other
// kinds null with the result -1.
KEELFORM_EXPORT int SHIPZR_ask_string_list(const TEXT_s* rule, int* count, char*** strings);
// Per element of the outer list, its strings as SHIPZR_ask_string_list reads
// them, and the inner lengths.
KEELFORM_EXPORT int SHIPZR_ask_zr_string_list_of_lists(const TEXT_s* rule, int** lengths, char**** lists);
KEELFORM_EXPORT int SHIPZR_ask_zr_first_string_in_list(const TEXT_s* rule, Vemo::UString& text);
// Zero-based list and item; the text stays as it was when there is none.
KEELFORM_EXPORT void SHIPZR_ask_zr_string_list_in_list(const TEXT_s* rule, int list, int item, Vemo::UString& text);
// Zero-based list and item; -1.0 when the element is no number.
KEELFORM_EXPORT double SHIPZR_ask_zr_double_list_in_list(const TEXT_s* rule, int list, int item);

// ---- Objects ---------------------------------------------------------------------------------
// The tag a value designates: 0 for kinds 6 and 13 (tag 0 when nothing
// stands behind the value), -1 with tag 0 for other kinds.
extern "C" KEELFORM_EXPORT int SHIPZR_ask_zr_object_tag(ZRK_value_s value, tag_t* object);
// The tag of the object a rule yields; 0 when it does not evaluate.
KEELFORM_EXPORT tag_t SHIPZR_ask_child_tag(const TEXT_s* rule);
// The first object of the list (or of the first inner list) of the rule
// path made from a format with one string argument; 0 for none.
KEELFORM_EXPORT tag_t SHIPZR_ask_first_zr_object(const char* format, const char* argument);
KEELFORM_EXPORT tag_t SHIPZR_ask_first_zr_object_in_list(const char* format, const char* argument);

// ---- String arrays ---------------------------------------------------------------------------
// Appends a copy of the text to a null-terminated array (made anew); the new
// number of entries, or -1 for a null or empty text (the array unchanged).
KEELFORM_EXPORT int SHIPZR_add_str_list(char*** list, const char* text);
// Frees every string and the array; the pointer becomes null.
KEELFORM_EXPORT void SHIPZR_free_str_list(char*** list);

namespace Vemo {
namespace Ship {
// The work part's instance manager, or null.
Vemo::IM::InstanceManager* ShipZrWorkManager();
// Copies the text into a new zeroed buffer of `size` bytes, cut at the last
// whole UTF-8 character that fits (host memory).
char* ShipZrBufferCopy(const char* text, std::size_t size);
// Copies the text into the caller's buffer of `size` bytes the same way.
void ShipZrCopyInto(char* buffer, std::size_t size, const char* text);
}  // namespace Ship
}  // namespace Vemo
