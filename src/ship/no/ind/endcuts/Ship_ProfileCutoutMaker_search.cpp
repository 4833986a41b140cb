// Which profile a cutout was made for, and the library spreadsheet row that
// fits the profile now.
//
// A cutout records its profile as a profile-parameter text: the context item
// ("ProfileCutoutContext=<value>", empty when the profile has no context),
// then "<title>=<value>" for each profile key title. When the profile's
// present values differ, the spreadsheet's key columns ("Profile_Size_Ref",
// "Profile_Flange_Thickness_Ref") are matched against them, an empty key cell
// accepting any value.
#include <cctype>
#include <string>

#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "vemo/kru_spreadsheet.h"

using namespace Vemo;
using Vemo::Ship::ProfileCutoutMaker;

namespace {

const char* const kProfileRefKeyTitles[] = {"VUZ_SIZE", "VUZ_FLANGE_THICKNESS"};
const char* const kCutoutKeyTitles[] = {"Profile_Size_Ref", "Profile_Flange_Thickness_Ref"};
const char* const kSearchContextTitle = "ProfileCutoutContext";

bool SearchEqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The text split at every separator, empty pieces kept.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return parts;
}

// The body's value of the first user attribute of that title (case ignored), or "".
UString SearchValueOf(tag_t body, const UString& title) {
    std::vector<UString> categories, titles, values;
    if (!ProfileCutoutMaker::GetEntityAttributes(body, categories, titles, values)) return UString();
    for (std::size_t i = 0; i < titles.size(); ++i)
        if (SearchEqualNoCase(titles[i].str(), title.str())) return values[i];
    return UString();
}

}  // namespace

void ProfileCutoutMaker::GetAllProfileRefParameterKeyTitles(std::vector<UString>& titles) {
    for (const char* t : kProfileRefKeyTitles) titles.emplace_back(t);
}

void ProfileCutoutMaker::GetAllProfileCutoutParameterKeyTitles(std::vector<UString>& titles) {
    for (const char* t : kCutoutKeyTitles) titles.emplace_back(t);
}

void ProfileCutoutMaker::GetNewProfileParameters(tag_t body, const std::vector<UString>& titles,
                                                 std::vector<UString>& values) {
    for (const UString& title : titles) values.push_back(SearchValueOf(body, title));
}

void ProfileCutoutMaker::ConstructProfileParameters(tag_t body, const UString& context, UString& text) {
    std::string out = context.str();
    std::vector<UString> titles, values;
    GetAllProfileRefParameterKeyTitles(titles);
    GetNewProfileParameters(body, titles, values);
    for (std::size_t i = 0; i < titles.size(); ++i) out += "," + titles[i].str() + "=" + values[i].str();
    text = UString(out);
}

void ProfileCutoutMaker::ParseCurrentProfileParameters(const UString& text, UString& context,
                                                       std::vector<UString>& names, std::vector<UString>& values) {
    // The first item is the context even when it is empty, so that the size
    // items stay where they belong.
    std::vector<std::string> items = Split(text.str(), ',');
    context = UString(items.front());
    for (std::size_t i = 1; i < items.size(); ++i) {
        std::vector<std::string> parts = Split(items[i], '=');
        if (parts.size() != 2) continue;
        names.emplace_back(parts[0]);
        values.emplace_back(parts[1]);
    }
}

void ProfileCutoutMaker::FindNewProfileCutoutParameters(PROFILECUTOUT_SPREADSHEET_PARAMETERS& p) {
    p.found = false;
    UString recordedContext;
    std::vector<UString> recordedNames, recordedValues;
    ParseCurrentProfileParameters(p.profileParameters, recordedContext, recordedNames, recordedValues);

    UString storedContext;
    if (p.spreadsheetFeature) storedContext = p.spreadsheetFeature->GetContextAttribute();
    std::vector<UString> present;
    GetNewProfileParameters(p.profileBody, recordedNames, present);

    bool same = SearchEqualNoCase(recordedContext.str(), storedContext.str());
    for (std::size_t i = 0; same && i < recordedValues.size(); ++i)
        same = SearchEqualNoCase(recordedValues[i].str(), present[i].str());
    if (same) return;

    p.found = true;
    // The search compares each key column with the profile's value of its
    // own key title, whatever items the recorded text lost.
    std::vector<UString> refTitles, keyTitles, current;
    GetAllProfileRefParameterKeyTitles(refTitles);
    GetAllProfileCutoutParameterKeyTitles(keyTitles);
    GetNewProfileParameters(p.profileBody, refTitles, current);
    FindNewProfileCutoutParametersFromKRUData(p.spreadsheetData, keyTitles, current, p.names, p.values);
}

void ProfileCutoutMaker::FindNewProfileCutoutParametersFromKRUData(const Tooling::KRUSpreadsheetData* data,
                                                                   const std::vector<UString>& titles,
                                                                   const std::vector<UString>& current,
                                                                   std::vector<UString>& names,
                                                                   std::vector<UString>& values) {
    if (!data) return;
    const int nParameters = data->GetNumParameters();
    struct Key {
        const Tooling::KRUParameterValue* column;
        std::string value;
    };
    std::vector<Key> keys;
    const Tooling::KRUParameterValue* lastExamined = nullptr;
    for (std::size_t t = 0; t < titles.size(); ++t) {
        const Tooling::KRUParameterValue* column = nullptr;
        for (int i = 0; i < nParameters && !column; ++i) {
            const Tooling::KRUParameterValue* p = data->GetParameter(i);
            if (p && SearchEqualNoCase(p->GetName().str(), titles[t].str())) column = p;
        }
        lastExamined = column ? column : (nParameters > 0 ? data->GetParameter(nParameters - 1) : nullptr);
        if (column) keys.push_back({column, t < current.size() ? current[t].str() : std::string()});
    }
    if (keys.empty() || !lastExamined) return;

    const int rows = lastExamined->GetNumCells();
    int accepted = -1;
    for (int row = 0; row < rows && accepted < 0; ++row) {
        bool accept = true;
        for (const Key& key : keys) {
            // A column is read only up to its own rows: past them it holds no value.
            const Tooling::KRUSpreadSheetCell* cell = row < key.column->GetNumCells() ? key.column->GetCell(row) : nullptr;
            if (!cell || cell->GetNumValues() == 0) break;  // an empty key cell fits any profile
            if (SearchEqualNoCase(cell->GetValue(0).str(), key.value)) continue;
            accept = false;
            break;
        }
        if (accept) accepted = row;
    }
    if (accepted < 0) return;

    names.clear();
    values.clear();
    for (int i = 0; i < nParameters; ++i) {
        const Tooling::KRUParameterValue* p = data->GetParameter(i);
        if (!p || accepted >= p->GetNumCells()) continue;
        const Tooling::KRUSpreadSheetCell* cell = p->GetCell(accepted);
        if (!cell || cell->GetNumValues() == 0) continue;
        names.push_back(p->GetName());
        values.push_back(cell->GetValue(0));
    }
}
