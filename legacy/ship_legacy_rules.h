// What the rule-writing builders of the earlier build share: the parameter
// arrays of a child instance and their literal forms, the common parameters,
// the stored values read back in edit mode, and the commit steps after the
// parameters (create the instance, update, stamp the datum planes and the
// layer category).
#pragma once
#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>
#include <string>
#include <vector>

#include "vemo/error.h"
#include "vemo/jam_list.h"
#include "vemo/om.h"
#include "vemo/text.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
class FEATURE_RECORD;
namespace Ship {
namespace Legacy {

// Two parallel null-terminated string arrays (host memory) of parameter
// names and rule-language literals, released with the object.
class RuleParameters {
public:
    RuleParameters() = default;
    ~RuleParameters();
    RuleParameters(const RuleParameters&) = delete;
    RuleParameters& operator=(const RuleParameters&) = delete;

    void Add(const char* name, const std::string& literal);
    int Count() const { return m_count; }
    char** Names() const { return m_names; }
    char** Values() const { return m_values; }
    // Hands the arrays over (the caller releases them with SHIPZR_free_str_list).
    void Release(int* count, char*** names, char*** values);

private:
    char** m_names = nullptr;
    char** m_values = nullptr;
    int m_count = 0;
};

// Literal forms. Every text goes through the rule language's string quoting,
// so a name holding '"' or '\' stays one literal.
std::string IntegerLiteral(int value);
std::string LengthLiteral(double value);  // "%f", C locale
std::string TextLiteral(const char* text);
// A host text of an item: in the locale's multibyte form, then quoted.
std::string ItemTextLiteral(const UString& text);
// "{a,b,...}"; "{}" for no element.
std::string ListLiteral(const std::vector<std::string>& elements);
std::string PointLiteral(const double xyz[3]);
std::string VectorLiteral(const double xyz[3]);

// The three parameters every instance starts with: the version, the layer
// and the layer category from the customer defaults of the two keys.
void AddCommonParameters(RuleParameters& parameters, int version, const char* layerKey, const char* categoryKey);

// Readers of a stored instance's rules: false when the rule cannot be read
// (the engine's error is cleared), the output then left as it was.
bool ReadInteger(const std::string& rule, int* value);
bool ReadNumber(const std::string& rule, double* value);
bool ReadText(const std::string& rule, std::string* value);
bool ReadCoordinates(const std::string& rule, bool point, double xyz[3]);
// The stored version of an edited instance, or `fresh` when it cannot be read.
int StoredVersion(const std::string& rule, int fresh);

// The name chain of the instance the record's rule-language link points to
// ("root:TransverseFrames:"), empty without one.
std::string RecordRuleName(const FEATURE_RECORD* record);

// Creates the child instance under "root:" of the work part. A failure
// undoes the part to the mark the call set and returns the engine's code;
// 0 on success. Raises the host's error when there is no work part.
int CreateInstance(const char* instance, const char* ruleClass, const RuleParameters& parameters);
// CreateInstance, raising a failure's code with the engine's message.
void CreateInstanceOrRaise(const char* source, const char* instance, const char* ruleClass,
                           const RuleParameters& parameters);
// The steps after a created instance: update, the datum planes' names,
// attributes and reference set, and the layer category.
void FinishDatumInstance(const char* instance, const char* datumList, const char* featureName);

// The work part; raises the host's error when there is none.
void RequireWorkPart(const char* source, int line);

// An undo mark named after a commit: Fail() takes the part back to it; the
// mark goes when the object does.
class CommitMark {
public:
    explicit CommitMark(const char* name);
    ~CommitMark();
    CommitMark(const CommitMark&) = delete;
    CommitMark& operator=(const CommitMark&) = delete;
    void Fail();

private:
    int m_mark;
    std::string m_name;
};

// The items of a builder's list, in list order; an object of another class
// in the list raises the host's invalid-argument error.
std::vector<tag_t> ItemTagsOf(UICOMPJA_list* list, int classId, const char* what);
template <class Item>
std::vector<Item*> ItemsOf(UICOMPJA_list* list, int classId, const char* what) {
    std::vector<Item*> items;
    for (tag_t t : ItemTagsOf(list, classId, what)) items.push_back(static_cast<Item*>(OM::TAG_ask_pointer_of_tag(t)));
    return items;
}
// The items of the list sorted by a key each item gives once (`keyOf`),
// compared by `before` (equal keys keep their order). The keys sit beside the
// items in one array, so a long list is sorted without reaching into its items
// again; the list is rewritten only when its order changes, so that a commit
// that changes nothing logs nothing for undo.
template <class Item, class KeyOf, class Before>
std::vector<Item*> SortItemsByKey(UICOMPJA_list* list, int classId, const char* what, KeyOf keyOf, Before before) {
    std::vector<Item*> items = ItemsOf<Item>(list, classId, what);
    using Key = std::decay_t<decltype(keyOf(items.front()))>;
    std::vector<std::pair<Key, Item*>> keyed;
    keyed.reserve(items.size());
    for (Item* item : items) keyed.emplace_back(keyOf(item), item);
    auto byKey = [&before](const std::pair<Key, Item*>& a, const std::pair<Key, Item*>& b) {
        return before(a.first, b.first);
    };
    if (std::is_sorted(keyed.begin(), keyed.end(), byKey)) return items;
    std::stable_sort(keyed.begin(), keyed.end(), byKey);
    std::vector<tag_t> tags;
    tags.reserve(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        items[i] = keyed[i].second;
        tags.push_back(items[i]->ask_tag());
    }
    list->SetItems(tags);
    return items;
}
// Deletes the list and the items it holds (a builder's destruction).
void DeleteListWithItems(UICOMPJA_list* list);

// The exception being handled, stamped with the builder's source location,
// as a host error (a standard exception converted into one).
Error::Exception StampedCurrent(const char* source, int line);

// A note in the system log that an edit skipped a stored entry it could not
// read.
void NoteUnreadableEntry(const char* source, int line, const std::string& rule, int entry, int code);

}  // namespace Legacy
}  // namespace Ship
}  // namespace Vemo
