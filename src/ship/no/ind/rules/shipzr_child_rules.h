// Writing into the rule language: child rules, free instance names, the rule
// names and reference texts of host objects, feature sets, names of host
// objects, and the expressions rules own.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

// Buffer sizes of the callers: reference texts (133 characters and the
// terminator) and formulas (1024 and the terminator). Longer texts are cut
// at the last whole UTF-8 character that fits.
enum { SHIPZR_REFERENCE_BUFFER = 134, SHIPZR_FORMULA_BUFFER = 1025 };

// Makes (or redefines) the child rule `name` of the class under `parent`
// ("Root:" when null) in the part, with parameter values in the value syntax.
// The parameter instance "ShipParams" is made first when the work part has
// none. A failure undoes everything to the call's mark and gives the
// engine's code with new_name null; a success leaves no mark and a host copy
// of the instance's name in new_name.
KEELFORM_EXPORT int SHIPZR_create_zr_child_rule(tag_t part, const char* parent, const char* name,
                                                const char* ruleClass, int count, char** names, char** values,
                                                char** new_name);
// A free instance name: the lower-case base followed by the next number
// after those the class's instances use (host memory).
KEELFORM_EXPORT char* SHIPZR_get_next_rule_name(const char* ruleClass, const char* base);
// The name chain of the instance the object's link points to (the engine's
// text); null for an object without a link or instance.
KEELFORM_EXPORT const char* SHIPZR_get_object_full_rule_name(tag_t object);
// The second name of that chain (host memory); null without one.
KEELFORM_EXPORT char* SHIPZR_get_object_rule_name(tag_t object);
// The text by which a rule designates the object, into a buffer of
// SHIPZR_REFERENCE_BUFFER bytes: 0, or -1 for tag 0 or an object that cannot
// be adopted (empty buffer).
KEELFORM_EXPORT int SHIPZR_reference_object(tag_t object, char* buffer);
KEELFORM_EXPORT int SHIPZR_reference_object_part_dependant(tag_t object, char* buffer);
// Adds the feature to the "sketches" of the feature-set instance.
KEELFORM_EXPORT void SHIPZR_add_frec_to_fset(const char* fset_name, tag_t feature);
// Names a host object (an empty name removes it).
KEELFORM_EXPORT void SHIPZR_set_zan_object_name(tag_t object, const char* name);
KEELFORM_EXPORT bool SHIPZR_is_child_zan_expression(const Vemo::UString& parent_chain, const Vemo::UString& name);
KEELFORM_EXPORT Vemo::EXP_expression* SHIPZR_ask_zr_expression(const char* instance, const char* name);
KEELFORM_EXPORT double SHIPZR_ask_zr_expression_value(const char* instance, const char* name);
KEELFORM_EXPORT int SHIPZR_ask_zr_expression_str(const Vemo::UString& instance, const Vemo::UString& name,
                                                 Vemo::UString& formula);
// The formula into a buffer of SHIPZR_FORMULA_BUFFER bytes.
KEELFORM_EXPORT int SHIPZR_ask_zr_expression_str(const char* instance, const char* name, char* formula);
KEELFORM_EXPORT int SHIPZR_edit_zr_expression_value(const Vemo::UString& instance, const Vemo::UString& name,
                                                    const Vemo::UString& value, Vemo::Exp::UnitType measure);
KEELFORM_EXPORT int SHIPZR_edit_zr_expression_value(const char* instance, const char* name, const char* value,
                                                    Vemo::Exp::UnitType measure);
KEELFORM_EXPORT int SHIPZR_initialize_zr_expression(Vemo::EXP_expression* source, const char* instance,
                                                    const char* name);
// Edits the sketch's first expression commented "REF" (any letter case) to
// the name of the given expression.
KEELFORM_EXPORT void SHIPZR_link_sketch_reference_dim(tag_t sketch, tag_t expression);
// A text written as a string of the value syntax: quoted, with '"' and '\'
// escaped (host memory). What the bridge hands the rule language as a string
// goes through it, so a text can never end the string early.
KEELFORM_EXPORT char* SHIPZR_quote_string(const char* text);
