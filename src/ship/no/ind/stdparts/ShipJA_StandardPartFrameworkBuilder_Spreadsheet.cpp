// The parameter spreadsheet flow between the framework builder's
// spreadsheet data and its item builders, and the values a new part takes
// from the most recently placed matching one.
#include "ship/no/ind/ShipJA_StandardPartFrameworkBuilder_SchemaRegistrant.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/stdparts/Ship_StdPartPlacement.h"
#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/assy_options.h"
#include "vemo/attr.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/tooling.h"
#include "vemo/weld.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Status bit tested in the second pass of RestoreKRUData: a non-key parameter whose spreadsheet
// status carries it keeps its spreadsheet value, though the item's status bits are still merged in
// afterwards.
const int kNotWrittenBack = 32;

// Names and values are both compared without regard to case, so "HIDE" and "Hide" count as equal.
bool Same(const UString& a, const UString& b) { return !strcasecmp(a.utf8_str(), b.utf8_str()); }

// The user's value wins over the current one; an empty user value means that there is none.
UString ShownValue(const Tooling::KRUParameterValue& p) {
    return p.GetUserValue().empty() ? p.GetCurrentValue() : p.GetUserValue();
}

// Owns the parameter objects that the spreadsheet data hands out as pointers and deletes them on
// leaving the scope, so the early return in CacheKRUData frees them too. It must not be copied, as
// both copies would delete the same objects.
struct OwnedParameters {
    std::vector<Tooling::KRUParameterValue*> list;
    ~OwnedParameters() {
        for (auto* p : list) delete p;
    }
};

// The interface takes TEXT values, so both strings are copied for the call and freed here
// afterwards. The key flag picks the edit call, since a key edit can move the spreadsheet to
// another row.
void SetThroughInterface(Tooling::KRUSpreadsheetData* data, const UString& name, const UString& value, bool key) {
    TEXT_p_t n = TEXT_create(name.utf8_str());
    TEXT_p_t v = TEXT_create(value.utf8_str());
    const Tooling::SpreadsheetDataInterface* sheet = Tooling::AskSpreadsheetDataInterface();
    if (key)
        sheet->EditKeyParameter(data, n, v);
    else
        sheet->EditParameter(data, n, v);
    TEXT_free(n);
    TEXT_free(v);
}

std::string SheetUpper(std::string s) {
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative numbers,
    // for which it is not defined.
    for (char& c : s) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return s;
}

// The item's parameters that differ from the spreadsheet's parameter of
// their name: the index of that parameter, else -1.
std::vector<int> Differences(const StandardPartItemBuilder* item, const std::vector<Tooling::KRUParameterValue>& list) {
    // The result has one entry per item parameter, in the item's order, so callers use the same
    // index for both. With a current value of "10", an item value of "12" gives the parameter's
    // index, while "10" gives -1, as does a name the list lacks.
    std::vector<int> d;
    for (int i = 0; i < item->GetParamNameCount(); ++i) {
        int found = -1;
        for (std::size_t k = 0; k < list.size(); ++k)
            if (Same(list[k].GetParameterName(), item->GetParamName(i))) {
                found = static_cast<int>(k);
                break;
            }
        if (found >= 0 && Same(list[found].GetCurrentValue(), item->GetParamValue(i))) found = -1;
        d.push_back(found);
    }
    return d;
}

}  // namespace

// Carries values from the spreadsheet into the item, the opposite way to RestoreKRUData. An item
// that already has parameters is refreshed by name, keeping its order and expression tags; an
// empty item, or a rebuild, gets a whole new list.
void StandardPartFrameworkBuilder::CacheKRUData(StandardPartItemBuilder* item, bool rebuild) const {
    if (!m_stdPartParameters || !item) return;
    OwnedParameters all;
    m_stdPartParameters->GetParameterNameValues2(&all.list);
    std::vector<UString> names, values;
    std::vector<int> statuses;
    std::set<std::string> seen;
    for (const Tooling::KRUParameterValue* p : all.list) {
        // The first entry of a repeated name wins. This test is exact, so names that differ in
        // case both stay.
        if (!seen.insert(p->GetParameterName().str()).second) continue;
        names.push_back(p->GetParameterName());
        values.push_back(ShownValue(*p));
        statuses.push_back(p->GetParameterStatus());
    }
    if (item->GetParamNameCount() > 0 && !rebuild) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // "Hide" and "NULL" are markers rather than values, so the item keeps the value and
            // status it had.
            if (Same(values[i], "Hide") || Same(values[i], "NULL")) continue;
            for (int k = 0; k < item->GetParamNameCount(); ++k)
                if (Same(item->GetParamName(k), names[i])) {
                    item->SetParamValue(k, values[i]);
                    item->SetParamStatus(k, statuses[i]);
                }
        }
        return;
    }
    // Longer names first, so that a name is placed before the names it
    // begins with.
    std::vector<UString> sorted = names;
    // The names "D", "LEN" and "D1" become "LEN", "D1", "D". The stable sort leaves names of equal
    // length in spreadsheet order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const UString& a, const UString& b) { return a.byte_length() > b.byte_length(); });
    std::vector<UString> newValues;
    std::vector<int> newStatuses;
    for (const UString& n : sorted) {
        // Values and statuses are still in the unsorted order, so each sorted name is looked up
        // again to fetch its own pair.
        const std::size_t k = std::find(names.begin(), names.end(), n) - names.begin();
        newValues.push_back(values[k]);
        newStatuses.push_back(statuses[k]);
    }
    // Null tags are passed for the expressions, so a rebuild drops the mapping the item had until
    // SetExpMapping finds it again.
    item->SetParameters(sorted, newValues, std::vector<tag_t>(sorted.size(), NULL_TAG), newStatuses);
}

// Writes the item's values back in two passes, keys first, because a key edit can change the other
// parameters and would overwrite them if they were written earlier. Statuses and the expression
// mapping follow once the values are settled.
void StandardPartFrameworkBuilder::RestoreKRUData(StandardPartItemBuilder* item) const {
    if (!m_stdPartParameters || !item) return;
    std::vector<Tooling::KRUParameterValue> list;
    m_stdPartParameters->GetParameterNameValues(&list);
    std::vector<int> d = Differences(item, list);
    for (int i = 0; i < static_cast<int>(d.size()); ++i) {
        if (d[i] < 0) continue;
        const Tooling::KRUParameterValue& p = list[d[i]];
        if (!p.IsKeyPara() || p.HasHiddenValue()) continue;
        // Differences compares with the current value, this test with the shown one. If the
        // current value is "10" and both the user value and the item say "12", the edit is skipped
        // and just the status is merged.
        if (!Same(item->GetParamValue(i), ShownValue(p)))
            SetThroughInterface(m_stdPartParameters, p.GetParameterName(), item->GetParamValue(i), true);
        // Status bits are added and none is cleared: 1 merged with 4 gives 5.
        m_stdPartParameters->SetParameterStatus(p.GetParameterName(), p.GetParameterStatus() | item->GetParamStatus(i));
    }
    // A key may have chosen another row.
    list.clear();
    m_stdPartParameters->GetParameterNameValues(&list);
    // Compared afresh, because the indices and differences found before the key edits may no
    // longer hold for the new row.
    d = Differences(item, list);
    for (int i = 0; i < static_cast<int>(d.size()); ++i) {
        if (d[i] < 0) continue;
        const Tooling::KRUParameterValue& p = list[d[i]];
        if (p.IsKeyPara() || p.HasHiddenValue() || (p.GetParameterStatus() & kNotWrittenBack)) continue;
        if (!Same(item->GetParamValue(i), ShownValue(p)))
            SetThroughInterface(m_stdPartParameters, p.GetParameterName(), item->GetParamValue(i), false);
    }
    for (int i = 0; i < static_cast<int>(d.size()); ++i) {
        if (d[i] < 0) continue;
        // The list holds copies read before the edits, so the live parameter is fetched to merge
        // with its present status. This pass also reaches the keys and hidden values that the loop
        // above skipped.
        const Tooling::KRUParameterValue* p = m_stdPartParameters->FindParameter(item->GetParamName(i));
        if (p) m_stdPartParameters->SetParameterStatus(p->GetParameterName(), p->GetParameterStatus() | item->GetParamStatus(i));
    }
    if (item->GetStdPartInst()) {
        std::vector<UString> names;
        std::vector<tag_t> tags;
        item->GetParameters(&names, nullptr, &tags, nullptr);
        m_stdPartParameters->MapParameterAndExpression(names, tags);
    }
    TakeSpreadsheetErrors();
}

// Looks for the newest placed part of the same kind and reads its stored parameters. Candidates
// are chosen by part name, then tried from the highest number down until one matches the builder's
// configuration. On false the three lists are left as they were.
bool StandardPartFrameworkBuilder::InitialSpreadsheetData(std::vector<UString>& names, std::vector<UString>& values,
                                                          std::vector<int>& statuses) const {
    if (!m_standardPartItem) return false;
    PART_part* root = Ship::StdPartTargetPart();
    if (!root) return false;
    std::vector<tag_t> all;
    Ship::SHIP_STDPART_UTILS_ask_all_standard_parts(OM_ask_object_tag(root), all);
    if (all.empty()) return false;
    const char* registered = GetRegData() ? GetRegData()->GetPartName(GetPartCategory()) : nullptr;
    const std::string partName = SheetUpper(registered ? registered : "");
    const std::string deck = SheetUpper(GetDeckNo().str());
    std::vector<std::pair<int, tag_t>> candidates;
    for (tag_t occ : all) {
        PART_part* part = OCC_ask_part_of_part_occ(occ);
        if (!part || partName.empty()) continue;
        const std::string name = SheetUpper(Ship::StdPartBaseName(part));
        if (name.find(deck) == std::string::npos) continue;
        // The last place where the name occurs must be followed directly by a digit. For the part
        // name "PLATE", "D3-PLATE12" gives the number 12, while "D3-PLATE-A" is passed over.
        const std::size_t at = name.rfind(partName);
        if (at == std::string::npos) continue;
        const std::size_t after = at + partName.size();
        if (after >= name.size() || !isdigit(static_cast<unsigned char>(name[after]))) continue;
        candidates.emplace_back(std::atoi(name.c_str() + after), occ);
    }
    if (candidates.empty()) return false;
    // Sorted by number rather than text, so 12 ranks above 9. The loop below walks from the back
    // and so meets the highest number first.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const std::pair<int, tag_t>& a, const std::pair<int, tag_t>& b) { return a.first < b.first; });
    std::set<tag_t> tried;
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        const tag_t occ = it->second;
        if (tried.count(occ)) continue;
        PART_part* part = OCC_ask_part_of_part_occ(occ);
        const tag_t first = Tooling::APO_GetShipStdPartParamInPart(part);
        if (!first) continue;
        // The other members of its group are not tried again.
        if (const tag_t group = Ship::StdPartGroupOf(first))
            for (tag_t member : Tooling::APO_GetGroupMembers(group)) {
                if (member == first) continue;
                PART_part* memberPart = PART_ask_part_of_object(member);
                // Members are parameter objects but candidates are occurrences, so they are
                // matched through their part. This happens before the configuration test, so a
                // group is judged by whichever member is reached first.
                for (const auto& c : candidates)
                    if (OCC_ask_part_of_part_occ(c.second) == memberPart) tried.insert(c.second);
            }
        // Takes over the string and frees it; a null becomes an empty text.
        auto text = [](char* t) {
            UString s(t ? t : "");
            if (t) SM_free(t);
            return s;
        };
        const UString type = text(Tooling::APO_GetPartTypeParam(first));
        const UString subType = text(Tooling::APO_GetPartSubtypeParam(first));
        const UString leafType = text(Tooling::APO_GetPartSubSubtypeParam(first));
        char* rawAttr = Tooling::APO_GetConfigAttribute1(first);
        // Remembered before the conversion, which makes a missing attribute look the same as an
        // empty one.
        const bool hasAttr = rawAttr != nullptr;
        const UString attr = text(rawAttr);
        // The names are one level apart: the object's type, subtype and sub-subtype are held
        // against the builder's category, type and subtype.
        if (!Same(type, GetPartCategory()) || subType != GetPartType() || !Same(leafType, GetPartSubType())) continue;
        if (!GetConfigAttribute().empty() && (!hasAttr || !Same(attr, GetConfigAttribute()))) continue;
        // The tags name expressions of the part being read, so they are dropped rather than
        // returned for the new part.
        std::vector<tag_t> tags;
        Ship::SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(first, names, values, tags, statuses);
        // A builder without an attribute accepts any match and takes over the one found, which is
        // why a const method changes the builder here.
        if (GetConfigAttribute().empty()) const_cast<StandardPartFrameworkBuilder*>(this)->SetConfigAttribute(attr);
        const tag_t characteristics = GetWeldCharacteristicsTag();
        if (characteristics) {
            std::vector<tag_t> edges;
            StandardPartItemBuilder::RetrieveWeldEdge(occ, edges);
            auto* weld = static_cast<JAM::CharacteristicsBuilder_Interface*>(
                JAM::ClassInitializer::GetUnjournalledInterface("Weld.CharacteristicsBuilder"));
            // The first weld edge of the matching part becomes the source of the weld
            // characteristics. Without the interface or an edge this is skipped and the parameters
            // still count as found.
            if (weld && !edges.empty()) weld->SetSourceObject(characteristics, edges.front());
        }
        return true;
    }
    return false;
}

}  // namespace ShipJA
}  // namespace Vemo
