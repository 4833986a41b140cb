// The parameters of placed standard parts: stored on the part's parameter
// object, compared with and applied to the parameter spreadsheet.
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <memory>
#include <string>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/stdparts/Ship_KnowledgeRuleDocument.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/tooling.h"

namespace Vemo {
namespace Ship {

namespace {

// Keeps a part's parameters as four parallel arrays under these names, where entry i of each
// describes the same parameter. Saving and reading are the two ends of that store, so both must
// use the same names, kinds and equal lengths. The remaining functions work on spreadsheet data
// held in memory: one detects differing values, one writes values in, and one checks a value
// against the listed choices. They compare names and values without regard to case, and the choice
// check also accepts values that are numerically equal.
const char kParamNames[] = "PARAMNAME";
const char kParamValues[] = "PARAMVALUE";
const char kParamTags[] = "PARAMTAG";
const char kParamStatuses[] = "PARAMSTATUS";

bool sameParamText(const UString& a, const UString& b) { return EqualIgnoringCase(a.str(), b.str()); }

// Only the part after the last chain delimiter is compared, so a judgement result is recognised
// however long the rule chain before it is.
bool IsJudgementResult(const UString& name) {
    return sameParamText(SHIP_STDPART_UTILS_get_rule_result_name(name), UString(ShipRuleToken::kRULEJUDGEMENT));
}

// Treats the data's own parameters and those of its sheets as one numbered row. With 3 own
// parameters and sheets of 2 and 4, index 4 is the second parameter of the first sheet, index 5
// the first of the second sheet, and index 9 gives null.
const Tooling::KRUParameterValue* FindParameterByIndex(const Tooling::KRUSpreadsheetData* data, int index) {
    if (!data || index < 0) return nullptr;
    if (index < data->GetNumParameters()) return data->GetParameter(index);
    index -= data->GetNumParameters();
    for (int s = 0; s < data->GetNumSheets(); ++s) {
        const Tooling::KRUSpreadsheetData* sheet = data->GetSheet(s);
        if (index < sheet->GetNumParameters()) return sheet->GetParameter(index);
        index -= sheet->GetNumParameters();
    }
    return nullptr;
}

// A value entered by the user takes precedence over the current one. The pointer must not be null.
UString paramValueOf(const Tooling::KRUParameterValue* p) {
    return p->GetUserValue().empty() ? p->GetCurrentValue() : p->GetUserValue();
}

// The current value of an expression as text.
UString paramExpressionValue(const EXP_expression* exp) {
    if (EXP_ask_type(exp) == EXP_TYPE_STRING) return EXP_ask_string_of_exp(exp);
    return EXP_format_value(EXP_ask_value_of_exp(exp));
}

}  // namespace

// Empty names, or values or tags of another length, end the call without touching what is stored,
// whereas a wrong status count is raised as an error.
void SHIP_STDPART_UTILS_save_spreadsheetdata(const std::vector<UString>& names, const std::vector<UString>& values,
                                             const std::vector<tag_t>& tags, const std::vector<int>& statuses,
                                             tag_t apo) {
    if (!apo || names.empty() || values.size() != names.size() || tags.size() != names.size()) return;
    // Four arrays that the reader takes as one: a status list of another
    // length would store arrays it refuses to read back.
    if (statuses.size() != names.size())
        ERROR_raise(__FILE__, __LINE__, STDPART_ERR_PARAMETERS_SAVED, nullptr);
    std::vector<int> stored;
    // Transient bits are masked out so that they do not come back on the next read. Were 4 such a
    // bit, a status of 5 would be stored as 1.
    for (int s : statuses) stored.push_back(s & ~kStdPartTransientStatusBits);
    Tooling::APO_UpdateStringParam(apo, kParamNames, names);
    Tooling::APO_UpdateStringParam(apo, kParamValues, values);
    Tooling::APO_UpdateObjectParam(apo, kParamTags, tags);
    Tooling::APO_UpdateIntegerParam(apo, kParamStatuses, stored);
}

// Appends to the four lists without clearing them, so callers wanting only the stored values pass
// empty lists. If one of the arrays is absent, nothing is added.
void SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(tag_t apo, std::vector<UString>& names,
                                                       std::vector<UString>& values, std::vector<tag_t>& tags,
                                                       std::vector<int>& statuses) {
    Tooling::AssoParamObj* object = apo ? Tooling::APO_ask_object(apo) : nullptr;
    if (!object) return;
    std::unique_ptr<Tooling::AssoParam> n = object->GetParamByName(kParamNames);
    if (!n) return;
    std::unique_ptr<Tooling::AssoParam> v = object->GetParamByName(kParamValues);
    if (!v) return;
    std::unique_ptr<Tooling::AssoParam> t = object->GetParamByName(kParamTags);
    if (!t) return;
    std::unique_ptr<Tooling::AssoParam> s = object->GetParamByName(kParamStatuses);
    if (!s) return;
    const int count = n->Length();
    // Lengths and kinds are checked before the first entry is added, because the loop indexes all
    // four arrays with the same number.
    if (v->Length() != count || t->Length() != count || s->Length() != count ||
        n->kind != Tooling::APO_PARAM_STRING || v->kind != Tooling::APO_PARAM_STRING ||
        t->kind != Tooling::APO_PARAM_OBJECT || s->kind != Tooling::APO_PARAM_INTEGER)
        ERROR_raise(__FILE__, __LINE__, STDPART_ERR_PARAMETERS_SAVED, nullptr);
    for (int i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        names.push_back(n->strings[k]);
        const tag_t tag = t->objects[k];
        OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
        // A live expression overrides the saved text: a value saved as 10 whose expression now
        // stands at 12 is read as 12. If the tag no longer leads to an expression, the saved text
        // is used with a null tag. The class test also guards the static cast below.
        if (o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId)) {
            tags.push_back(tag);
            values.push_back(paramExpressionValue(static_cast<EXP_expression*>(o)));
        } else {
            tags.push_back(NULL_TAG);
            values.push_back(v->strings[k]);
        }
        statuses.push_back(s->integers[k]);
    }
}

// Cuts after the last delimiter, using its full length: A, delimiter, B, delimiter, C gives C. A
// name without a delimiter is returned unchanged.
UString SHIP_STDPART_UTILS_get_rule_result_name(const UString& qualified) {
    const std::string text = qualified.str();
    const std::size_t at = text.rfind(ShipRuleToken::kRULECHAINDELIMITER);
    if (at == std::string::npos) return qualified;
    return UString(text.substr(at + std::strlen(ShipRuleToken::kRULECHAINDELIMITER)));
}

// True means that a value differs, not that the check passed. Only the data's own parameters are
// compared, not those of its sheets, and unknown names are ignored. The comparison is by text, so
// 10 and 10.0 differ.
bool SHIP_STDPART_UTILS_check_rule_result(const Tooling::KRUSpreadsheetData* data, const std::vector<UString>& names,
                                          const std::vector<UString>& values) {
    if (!data) return false;
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        for (int p = 0; p < data->GetNumParameters(); ++p) {
            const Tooling::KRUParameterValue* param = data->GetParameter(p);
            if (sameParamText(param->GetParameterName(), names[i]) && !sameParamText(paramValueOf(param), values[i])) return true;
        }
    return false;
}

// Writes key parameters in a first pass and the others in a second, looking each one up again, so
// the second pass compares with the data as the key edits left it. An unknown name is raised in
// the first pass, before any non-key value is written, though key values listed ahead of it are
// already set.
void SHIP_STDPART_UTILS_apply_parameters(Tooling::KRUSpreadsheetData* data, const std::vector<UString>& names,
                                         const std::vector<UString>& values) {
    if (!data || names.empty()) return;
    const Tooling::SpreadsheetDataInterface* sheet = Tooling::AskSpreadsheetDataInterface();
    auto find = [&](const UString& name) {
        const Tooling::KRUParameterValue* p = data->FindParameter(name);
        if (!p)
            ERROR_raisef(__FILE__, __LINE__, STDPART_ERR_INVALID_PARAMETER,
                         "Parameter name %s is not defined in data spreadsheet.", name.utf8_str());
        return p;
    };
    auto set = [&](bool key, const UString& name, const UString& value) {
        // The edit calls take raw texts, so copies are made here and freed before the code is
        // tested; a failing edit leaves none behind.
        TEXT_p_t n = name.copy(), v = value.copy();
        const int code = key ? sheet->EditKeyParameter(data, n, v) : sheet->EditParameter(data, n, v);
        TEXT_free(n);
        TEXT_free(v);
        if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    };
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        if (IsJudgementResult(names[i])) continue;
        const Tooling::KRUParameterValue* p = find(names[i]);
        // Equal values are skipped, so an edit is made only where something changes.
        if (p->IsKeyPara() && !p->HasHiddenValue() && !sameParamText(paramValueOf(p), values[i]))
            set(true, p->GetParameterName(), values[i]);
    }
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
        if (IsJudgementResult(names[i])) continue;
        const Tooling::KRUParameterValue* p = find(names[i]);
        if (!p->IsKeyPara() && !p->HasHiddenValue() && !p->HasParameterStatus(0x20) && !sameParamText(paramValueOf(p), values[i]))
            set(false, p->GetParameterName(), values[i]);
    }
}

// A parameter that is not a key and has at most one listed value accepts anything. Otherwise the
// value must equal a listed one: with choices 10 and 12, 10.0 passes and 11 fails. A key parameter
// without choices accepts nothing.
bool SHIP_STDPART_UTILS_is_kru_parameter_value_valid(const Tooling::KRUSpreadsheetData* data, int index,
                                                     const UString& value) {
    const Tooling::KRUParameterValue* p = FindParameterByIndex(data, index);
    if (!p) return false;
    std::vector<UString> choices;
    for (int r = 0; r < p->GetNumCells(); ++r)
        for (int k = 0; k < p->GetCell(r)->GetNumValues(); ++k) choices.push_back(p->GetCell(r)->GetValue(k));
    if (choices.size() <= 1 && !p->IsKeyPara()) return true;
    for (const UString& c : choices)
        if (SHIP_STDPART_UTILS_are_values_equals(c, value)) return true;
    return false;
}

// Texts that differ are evaluated as expressions in the work part; without a work part, or if
// either fails to evaluate, they count as different. The allowance grows with size: near 10 it is
// about 1e-10, while at 1000000 the relative term adds roughly 9e-10.
bool SHIP_STDPART_UTILS_are_values_equals(const UString& a, const UString& b) {
    if (sameParamText(a, b)) return true;
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) return false;
    const tag_t part = OM_ask_object_tag(work);
    double x = 0, y = 0;
    try {
        if (EXP_ask_value_of_exp_str(part, a.utf8_str(), &x) != 0) return false;
        if (EXP_ask_value_of_exp_str(part, b.utf8_str(), &y) != 0) return false;
    } catch (const Error::Exception&) {
        return false;
    }
    // At most 1e-10 apart as written: the texts' own rounding (10 against
    // 10.0000000001 differs by a hair more in binary) does not count.
    return std::fabs(x - y) <= 1e-10 + 4 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(x), std::fabs(y));
}

}  // namespace Ship
}  // namespace Vemo
