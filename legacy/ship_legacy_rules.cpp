/*
 * Turns builder settings into child rule instances of the work part and reads the rules of stored
 * instances back for editing. Values first become rule-language literals, which RuleParameters
 * gathers as name and value pairs; CreateInstance hands the pairs to the engine under an undo
 * mark, and FinishDatumInstance completes the result. The readers go the other way and report
 * failure by their return value, clearing the engine's error, while CreateInstanceOrRaise and the
 * list checks raise host errors. The remaining helpers serve a builder's commit and destruction.
 */
#include "ship_legacy_rules.h"

#include <algorithm>
#include <cmath>

#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_concept_data.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/error_convert.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/rule_value.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace Legacy {

namespace {

// A rule text for the readers, freed on every path.
class LegacyRuleText {
public:
    explicit LegacyRuleText(const std::string& rule) : m_text(TEXT_create(rule.c_str())) {}
    ~LegacyRuleText() { TEXT_free(m_text); }
    // A copy would hold the same pointer and free the text a second time.
    LegacyRuleText(const LegacyRuleText&) = delete;
    LegacyRuleText& operator=(const LegacyRuleText&) = delete;
    const TEXT_s* Get() const { return m_text; }

private:
    TEXT_p_t m_text;
};

// Whether the rule has a value at all: the typed readers take a rule without
// one (a parameter the instance was made without) for their preset.
bool legacyRuleHasValue(const TEXT_s* rule) {
    // Success needs both a zero code and a non-null value. The error is cleared because a rule
    // without a value is an ordinary answer here, not a failure to leave pending.
    ZRK_value_s* value = nullptr;
    int code = SHIPZR_evaluate_rule_to_value(rule, &value);
    bool has = !code && value;
    KBL_free_value(value);
    KBL_clear_error();
    return has;
}

std::string legacyCustomerText(const char* key) {
    // The host's string is copied before it is freed; a null result becomes an empty string.
    char* text = PMAN_ask_string(key);
    std::string out = text ? text : "";
    SM_free(text);
    return out;
}

}  // namespace

RuleParameters::~RuleParameters() {
    SHIPZR_free_str_list(&m_names);
    SHIPZR_free_str_list(&m_values);
}

// The check comes before either array is touched. An empty text still passes, since TextLiteral
// turns it into two quote characters, so an empty literal means that no value was formed.
void RuleParameters::Add(const char* name, const std::string& literal) {
    // Both arrays grow together or not at all: a pair is never half added.
    if (!name || !*name || literal.empty())
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "the rule parameter \"%s\" has no value",
                     name ? name : "");
    SHIPZR_add_str_list(&m_names, name);
    SHIPZR_add_str_list(&m_values, literal.c_str());
    ++m_count;
}

void RuleParameters::Release(int* count, char*** names, char*** values) {
    *count = m_count;
    *names = m_names;
    *values = m_values;
    // Clearing the members keeps the destructor from freeing arrays the caller now owns, and
    // leaves this object empty.
    m_names = m_values = nullptr;
    m_count = 0;
}

std::string IntegerLiteral(int value) { return FormatC("%d", value); }

// Six decimals are kept: 12.5 gives "12.500000", and 0.0000001 gives "0.000000".
std::string LengthLiteral(double value) { return FormatC("%f", value); }

std::string TextLiteral(const char* text) {
    // Null is quoted like an empty text. If quoting yields nothing, the fallback is a pair of
    // quotes, so the result is never an empty literal.
    char* quoted = SHIPZR_quote_string(text ? text : "");
    std::string out = quoted ? quoted : "\"\"";
    SM_free(quoted);
    return out;
}

std::string ItemTextLiteral(const UString& text) {
    TEXT_p_t record = text.copy();
    char* local = TEXT_to_locale(record);
    TEXT_free(record);
    std::string out = TextLiteral(local);
    SM_free(local);
    return out;
}

// The elements must already be literals, as nothing is quoted here: "1" and "2" give "{1,2}".
std::string ListLiteral(const std::vector<std::string>& elements) {
    std::string out = "{";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i) out += ",";
        out += elements[i];
    }
    return out + "}";
}

std::string PointLiteral(const double xyz[3]) { return FormatC("point(%f,%f,%f)", xyz[0], xyz[1], xyz[2]); }

std::string VectorLiteral(const double xyz[3]) { return FormatC("vector(%f,%f,%f)", xyz[0], xyz[1], xyz[2]); }

void AddCommonParameters(RuleParameters& parameters, int version, const char* layerKey, const char* categoryKey) {
    parameters.Add("orvoVersion", IntegerLiteral(version));
    parameters.Add("categoryLayer", IntegerLiteral(PMAN_ask_int(layerKey)));
    parameters.Add("categoryName", TextLiteral(legacyCustomerText(categoryKey).c_str()));
}

bool ReadInteger(const std::string& rule, int* value) {
    LegacyRuleText text(rule);
    int read = 0;
    // The value test runs first, because the typed reader alone would report a preset as a
    // successful read. The result goes to a local, so a failure leaves the caller's variable as it
    // was.
    bool ok = legacyRuleHasValue(text.Get()) && SHIPZR_ask_zr_integer(text.Get(), &read) == 0;
    KBL_clear_error();
    if (ok) *value = read;
    return ok;
}

bool ReadNumber(const std::string& rule, double* value) {
    LegacyRuleText text(rule);
    double read = 0.0;
    bool ok = legacyRuleHasValue(text.Get()) && SHIPZR_ask_zr_double(text.Get(), &read) == 0;
    KBL_clear_error();
    if (ok) *value = read;
    return ok;
}

bool ReadText(const std::string& rule, std::string* value) {
    LegacyRuleText text(rule);
    char* read = nullptr;
    // No separate value test is made here; a null string counts as a failed read. The text is
    // copied out before it is freed.
    bool ok = SHIPZR_ask_zr_string(text.Get(), &read) == 0 && read;
    KBL_clear_error();
    if (ok) *value = read;
    SM_free(read);
    return ok;
}

bool ReadCoordinates(const std::string& rule, bool point, double xyz[3]) {
    LegacyRuleText text(rule);
    double read[3] = {0.0, 0.0, 0.0};
    // The point flag picks the reader, and the three components are copied out only when the whole
    // read succeeded.
    bool ok = legacyRuleHasValue(text.Get()) && (point ? SHIPZR_ask_zr_point_coords(text.Get(), read) : SHIPZR_ask_zr_vector_coords(text.Get(), read)) == 0;
    KBL_clear_error();
    if (ok)
        for (int i = 0; i < 3; ++i) xyz[i] = read[i];
    return ok;
}

int StoredVersion(const std::string& rule, int fresh) {
    int version = fresh;
    return ReadInteger(rule, &version) ? version : fresh;
}

std::string RecordRuleName(const FEATURE_RECORD* record) {
    if (!record) return std::string();
    const char* chain = SHIPZR_get_object_full_rule_name(record->ask_tag());
    return chain ? chain : std::string();
}

void RequireWorkPart(const char* source, int line) {
    if (!CONTEXT_ask_work_part()) ERROR_raise(source, line, JAM_ERR_NO_WORK_PART, "There is no work part.");
}

// On failure the engine's error is left uncleared for the caller, and CreateInstanceOrRaise takes
// its message from there.
int CreateInstance(const char* instance, const char* ruleClass, const RuleParameters& parameters) {
    RequireWorkPart(__FILE__, __LINE__);
    PART_part* work = CONTEXT_ask_work_part();
    // The parameter instance the creation makes first goes with a failure too.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "create_legacy_instance");
    char* created = nullptr;
    int code = SHIPZR_create_zr_child_rule(OM_ask_object_tag(work), "root:", instance, ruleClass, parameters.Count(),
                                           parameters.Names(), parameters.Values(), &created);
    SM_free(created);
    // The undo must come before the mark is deleted, since it needs the mark to go back to. The
    // mark is deleted on success as well.
    if (code) UNDO_ZAN_undo_to_mark(mark, "create_legacy_instance");
    UNDO_ZAN_delete_mark(mark, "create_legacy_instance");
    return code;
}

void CreateInstanceOrRaise(const char* source, const char* instance, const char* ruleClass,
                           const RuleParameters& parameters) {
    int code = CreateInstance(instance, ruleClass, parameters);
    if (!code) return;
    std::string message;
    // The message has to be fetched before the error is cleared; the text built below stands in
    // when the engine gives none.
    KBL_ask_error(&message);
    KBL_clear_error();
    if (message.empty()) message = FormatC("The rule instance %s of class %s could not be created.", instance, ruleClass);
    ERROR_raise(source, __LINE__, code, message.c_str());
}

void FinishDatumInstance(const char* instance, const char* datumList, const char* featureName) {
    // The update runs first, so that the stamping below works on the updated part.
    UPDATE_do_update();
    // The earlier build keeps the grid set's members that no link adopts.
    SHIPZR_add_datum_attributes(instance, datumList, featureName, true);
    SHIPZR_add_layer_category(instance);
}

// The name is kept as a copy because Fail and the destructor need it after the caller's string may
// be gone.
CommitMark::CommitMark(const char* name) : m_mark(UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, name)), m_name(name) {}

CommitMark::~CommitMark() { UNDO_ZAN_delete_mark(m_mark, m_name.c_str()); }

// The mark stays in place here; the destructor still deletes it afterwards.
void CommitMark::Fail() { UNDO_ZAN_undo_to_mark(m_mark, m_name.c_str()); }

std::vector<tag_t> ItemTagsOf(UICOMPJA_list* list, int classId, const char* what) {
    if (!list) ERROR_raisef(__FILE__, __LINE__, ERROR_NULL_PTR, "The builder has no list of %s.", what);
    std::vector<tag_t> items = list->GetItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        OM::Object* o = OM::TAG_ask_pointer_of_tag(items[i]);
        // Subclasses of the class are accepted. ItemsOf casts the objects without a further check
        // and relies on this one. The message counts items from 1.
        if (!o || !OM::IsSubClass(o->GetClassId(), classId))
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Item %zu of the list of %s is no %s.", i + 1,
                         what, what);
    }
    return items;
}

void DeleteListWithItems(UICOMPJA_list* list) {
    if (!list) return;
    // Items go before the list that names them; null tags and tags without an object are skipped.
    for (tag_t t : list->GetItems())
        if (OM::Object* o = t ? OM::TAG_ask_pointer_of_tag(t) : nullptr) OM_delete_object(o);
    // The list is deleted only if its tag still leads to this same object.
    if (OM::TAG_ask_pointer_of_tag(OM_ask_object_tag(list)) == list) OM_delete_object(list);
}

// Call it only inside a catch handler, as it converts the exception in flight. The result is
// returned, not thrown.
Error::Exception StampedCurrent(const char* source, int line) {
    Error::Exception e = Error::ConvertCurrent();
    e.SetLocation(source, line);
    return e;
}

// Only logs and returns, so the caller can go on with the next entry.
void NoteUnreadableEntry(const char* source, int line, const std::string& rule, int entry, int code) {
    ERROR_note(source, line, code,
               FormatC("Entry %d of %s cannot be read (code %d); it is left out.", entry, rule.c_str(), code).c_str());
}

}  // namespace Legacy
}  // namespace Ship
}  // namespace Vemo
