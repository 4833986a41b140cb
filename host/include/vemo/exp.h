// Expressions: named values of a part, each defined by a formula
// (vemo/exp_formula.h) that may name other expressions of the same part or,
// as foreign names ("part"::name), of other loaded parts. An expression is a
// number expression (a unit-carrying number) or a string expression (a text,
// without unit); it keeps its type for life, and a formula that gives the
// other kind of value is refused (EXP_ERR_TYPE_MISMATCH). Part files written
// before string expressions existed hold number expressions only.
//
// An expression is an object-manager object of its part: it is stored in the
// part file and its edits are undone with the rest of the part. Names are
// unique within a part. System expressions are the ones features and builders
// create for their numeric inputs; the host names them "p<n>". Ordinary
// expressions are named by their creator.
//
// Values are handed out in part units: a length of a millimetre part in
// millimetres, of an inch part in inches, whatever unit the expression itself
// is kept in; angles in degrees. A formula's bare numbers are in the
// expression's own unit. Unknown names, cycles between expressions and
// formulas whose dimension does not fit the unit are errors (EXP_ERR_*), and
// an edit that would cause one leaves the expression as it was.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vemo/exp_formula.h"
#include "vemo/om_attribute.h"
#include "vemo/ustring.h"

namespace Vemo {

class EXP_expression : public OM::TaggedObject {
public:
    const char* AskName() const { return m_name.GetChars() ? m_name.GetChars() : ""; }
    const char* AskRhs() const { return m_rhs.GetChars() ? m_rhs.GetChars() : ""; }
    const char* AskUnitName() const { return m_unit.GetChars() ? m_unit.GetChars() : ""; }
    int AskFlags() const { return m_flags; }
    const char* AskQualifier() const { return m_qualifier.GetChars() ? m_qualifier.GetChars() : ""; }
    int AskType() const { return m_type; }

    static OM::Object* Create(void* memory, int classId, void* context);
    static OM::AttributeId m_nameAttId, m_rhsAttId, m_unitAttId, m_flagsAttId, m_qualifierAttId, m_typeAttId;

protected:
    EXP_expression(int classId, void* context) : TaggedObject(classId, context) {}
    ~EXP_expression() override;

private:
    friend struct ExpAccess;
    OM::String m_name;
    OM::Utf8String m_rhs;
    OM::String m_unit;
    int m_flags = 0;
    OM::String m_qualifier;
    int m_type = 0;  // EXP_TYPE_*
};

using EXP_generic = EXP_expression;
extern int EXP_expressionClassId;

// Flags of an expression.
// A locked expression's formula was fixed by the user; an owned one is
// written by what owns it (a measurement, a feature). Edits of either are
// refused with EXP_ERR_REFUSED until the flag is cleared.
// A disabled expression is one its dialog shows greyed out: its value
// stands but the user is not offered it.
enum { EXP_FLAG_SYSTEM = 1, EXP_FLAG_HIDDEN = 2, EXP_FLAG_LOCKED = 4, EXP_FLAG_OWNED = 8, EXP_FLAG_DISABLED = 16 };

// Types of an expression's value.
enum { EXP_TYPE_NUMBER = 0, EXP_TYPE_STRING = 1 };

// A measure's default unit: the unit the part's unit system uses for the
// measure (millimetres or inches for lengths). Measures are numbered as
// Vemo::Exp::UnitType; -1 is "no unit".
struct UNIT_unit {
    int measure;
};
// Null for a number that is no measure.
const UNIT_unit* UNIT_ask_default_unit_obj_for_measure(int measure);

namespace Exp {

// What expressions need to know about parts, supplied by the part service: the
// unit system of a part's partition, and the partition of a loaded part by
// the name foreign names use.
struct PartServices {
    UnitSystem (*unitSystemOfPartition)(std::uint32_t partition) = nullptr;
    bool (*partitionOfPartName)(const std::string& name, std::uint32_t* partition) = nullptr;
};
void SetPartServices(const PartServices& services);

}  // namespace Exp
}  // namespace Vemo

// `part` is the tag of a part object; expressions are created in its
// partition. Every creation and edit raises EXP_ERR_* on a bad formula.
Vemo::EXP_expression* EXP_create_exp(tag_t part, const char* name, const char* rhs, const char* unitName);
Vemo::EXP_expression* EXP_create_sys_exp_with_units_all_errors(tag_t part, const char* rhs,
                                                               const Vemo::UNIT_unit* unit);
// A string expression: its formula gives a text ("\"AH36\"", or the name of
// another string expression); it has no unit.
Vemo::EXP_expression* EXP_create_string_exp(tag_t part, const char* name, const char* rhs);
// The expression of that name in the part (a foreign name looks in the named
// part), or null.
Vemo::EXP_expression* EXP_generic_ask_exp_of_var(tag_t part, const char* name);
// The part's own expression of that name, or null: a foreign name, which
// would follow a link to another part, finds nothing.
Vemo::EXP_expression* EXP_ask_local_exp_of_var(tag_t part, const char* name);
std::vector<Vemo::EXP_expression*> EXP_ask_exps_of_part(tag_t part);
// The objects that hold the expression in a reference (feature parameters,
// builders and their rows), each once, without the part's own table of
// expressions: an expression none of them holds is used by nothing but the
// formulas that may name it.
std::vector<Vemo::OM::Object*> EXP_ask_holders(const Vemo::EXP_expression* exp);

// Edits the formula. The edit is checked against the expression's own part
// (`part` names the part the caller works in and is not used otherwise); the
// change is reported to the change callbacks, which mark what depends on the
// expression for the next update. The no-update form reports nothing; the
// hidden form edits hidden system expressions the same way. The array form
// edits all or none. Each returns 0.
int EXP_edit_exp(tag_t part, Vemo::EXP_expression* exp, const char* rhs);
int EXP_edit_exp_no_update(tag_t part, Vemo::EXP_expression* exp, const char* rhs);
int EXP_edit_hidden_exp(tag_t part, Vemo::EXP_expression* exp, const char* rhs);
int EXP_edit_exp_array(tag_t part, int count, Vemo::EXP_expression* const* exps, const char* const* rhs);
// Edits the formula as EXP_edit_exp does and gives the expression the value
// qualifier (a short word shown beside the value, such as "REF" for a value
// that is measured from the model rather than chosen; null or "" clears it).
// Formula and qualifier change together or not at all. Returns 0.
int EXP_edit_value_and_qualifier(tag_t part, Vemo::EXP_expression* exp, const char* rhs, const char* qualifier);
// The expression's value qualifier, "" when it has none.
const char* EXP_ask_qualifier(const Vemo::EXP_expression* exp);
void EXP_rename_exp(Vemo::EXP_expression* exp, const char* name);
// A count that moves whenever an expression's name may change after it was
// made: a rename, or undo putting names back.
std::uint64_t EXP_ask_rename_revision();
// Refuses (EXP_ERR_REFUSED) an expression that another expression names.
void EXP_delete_exp(Vemo::EXP_expression* exp);

// Values of number expressions in part units; a string expression has no
// number and raises EXP_ERR_TYPE_MISMATCH.
double EXP_ask_value_of_exp(const Vemo::EXP_expression* exp);
double EXP_ask_value_of_exp_tag(tag_t exp);
// Evaluates a formula text in the part, as a dimensionless-or-any value in
// part units; returns 0. A formula whose value is a text raises
// EXP_ERR_TYPE_MISMATCH.
int EXP_ask_value_of_exp_str(tag_t part, const char* text, double* value);
// EXP_TYPE_NUMBER or EXP_TYPE_STRING.
int EXP_ask_type(const Vemo::EXP_expression* exp);
bool EXP_is_string(const Vemo::EXP_expression* exp);
// The text of a string expression; a number expression raises
// EXP_ERR_TYPE_MISMATCH.
Vemo::UString EXP_ask_string_of_exp(const Vemo::EXP_expression* exp);
// The host's text for a value ("%.15g" style, C locale).
Vemo::UString EXP_format_value(double value);

const char* EXP_ask_name(const Vemo::EXP_expression* exp);
const char* EXP_ask_rhs(const Vemo::EXP_expression* exp);
// The measure of the expression's unit (Vemo::Exp::UnitType; -1 without
// unit, as for every string expression).
int EXP_ask_unit_type(const Vemo::EXP_expression* exp);
// Gives the expression the part's unit of that measure; a string expression
// takes none (EXP_ERR_TYPE_MISMATCH).
void EXP_set_unit_type(Vemo::EXP_expression* exp, int measure);
bool EXP_is_system(const Vemo::EXP_expression* exp);
void EXP_set_exp_visibility(Vemo::EXP_expression* exp, bool visible);
bool EXP_ask_exp_visibility(const Vemo::EXP_expression* exp);
// The two flags that keep a formula from being edited (logged for undo).
// A caller that drives an expression itself clears both before it edits.
void EXP_set_locked(Vemo::EXP_expression* exp, bool locked);
bool EXP_is_locked(const Vemo::EXP_expression* exp);
void EXP_set_owned(Vemo::EXP_expression* exp, bool owned);
bool EXP_is_owned(const Vemo::EXP_expression* exp);
// Whether the expression is offered for editing (logged for undo); an
// expression is enabled until it is disabled.
void EXP_set_enabled(Vemo::EXP_expression* exp, bool enabled);
bool EXP_is_enabled(const Vemo::EXP_expression* exp);
// The tolerance within which two expression values count as the same number:
// 1e-6, below which the "%f" text of a value no longer changes it.
double EQ_ask_number_tolerance();
// Byte position of the comment ("//") of a formula, -1 when it has none.
int EXP_find_comment_position(const char* rhs);

// Whether the expression's value depends on an expression that `changed`
// accepts (the expression itself included).
bool EXP_depends_on(const Vemo::EXP_expression* exp, const std::function<bool(tag_t)>& changed);

// Called after each reported edit with the edited expression.
typedef void (*EXP_change_cb_t)(Vemo::EXP_expression* exp, void* client);
int EXP_add_change_cb(EXP_change_cb_t callback, void* client);
void EXP_remove_change_cb(int id);
