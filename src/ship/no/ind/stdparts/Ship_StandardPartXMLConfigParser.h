// The standard-part XML configuration: per classification of a standard
// part (type, sub-type, leaf type) what the designer selects, the choice
// lists of the dialog, how the selections are used and which knowledge
// rules infer the part's parameters. Read whole once; answers lookups.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/selection.h"
#include "vemo/types.h"
#include "vemo/ustring.h"
#include "vemo/xml_dom.h"

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT StandardPartXMLConfigParser {
public:
    enum { ERR_CANNOT_OPEN = 3685256, ERR_NOT_CONFIGURED = 3685267 };
    // Reference kinds of a usage's reference sources.
    enum { REF_INTERSECTION = 2, REF_OTHER = 3, REF_DISTANCE_CHECK = 4 };

    struct _StdSelUsageInfo {
        UString strAttrName, strFromName, strToName, strValueType, strDestination;
        int nRefSource = 0;
        std::unique_ptr<int[]> pRefType;
        std::unique_ptr<UString[]> strRefGeometry;
    };
    struct _StdConfigRecord {
        bool bRegistration = false;
        bool bSpreadsheet = false;
        int nSelType = 0;  // 1 plane selection, 0 object selection
        bool bReusable = true;
        UString strLabel, strCue, strName;
        UString strEntityType[2];  // detail stage, "Basic Design"
        std::unique_ptr<std::vector<UString>> pAttrFilter;
        UString strUsageName;
        std::unique_ptr<_StdSelUsageInfo[]> pUsage;
        int nUsage = 0;
    };
    struct _StdListValue {
        UString strName, strCachedName;
        int nValueFrom = 0;
    };
    struct _StdCachedValue {
        UString strDescription;
        int nListValue = 0;
        std::unique_ptr<_StdListValue[]> pListValue;
    };
    struct _StdEnumUsage {
        UString strName;
        int nCachedValue = 0;
        std::unique_ptr<_StdCachedValue[]> pCachedValue;
    };
    struct _StdEnumConfig {
        UString strLabel;
        int nOptions = 0;
        std::unique_ptr<UString[]> strOptions;
        int nEnumUsage = 0;
        std::unique_ptr<_StdEnumUsage[]> pEnumUsage;
        UString strName;
    };
    struct _stdInferInput {
        UString strName, strSource, strSourceName;
        int nSourceType = 0;  // 0 EXP, 1 UI, 2 ATTRIBUTE, 3 CONST, 4 RESULT
        UString strType, strValue;
    };
    struct _stdRuleCallback {
        UString strObject, strAttribute, strValue;
    };
    struct _stdInferRule {
        UString strRuleGoal;
        int nInput = 0;
        std::unique_ptr<_stdInferInput[]> pInput;
        int nCallback = 0;
        std::unique_ptr<_stdRuleCallback[]> pCallback;
        std::vector<UString> rulePath;
        std::vector<UString> updateDrivers;  // empty: any input
        bool bNegateDrivers = false;
        int nUpdateStage = 0;  // 0 pre-update, 1 post-update
    };
    struct _StdConfigInfo {
        std::unique_ptr<char[]> pStdType, pStdSubType, pStdSubSubType;  // null when the level is missing
        std::unique_ptr<_StdConfigRecord[]> pSelConfig;
        int nSelConfig = 0;
        int nEnumConfig = 0;
        std::unique_ptr<_StdEnumConfig[]> pEnumConfig;
        std::unique_ptr<_stdInferRule[]> pInferRule;
        int nInferRule = 0;
        std::unique_ptr<_StdSelUsageInfo[]> pTemplateUsage;
        int nTemplateUsage = 0;
    };

    static const char* const strSelTag;
    static const char* const strPlane;
    static const char* const pStrSelFilter[3];

    StandardPartXMLConfigParser();
    ~StandardPartXMLConfigParser();
    StandardPartXMLConfigParser(const StandardPartXMLConfigParser&) = delete;
    StandardPartXMLConfigParser& operator=(const StandardPartXMLConfigParser&) = delete;

    // Reads the file; raises ERR_CANNOT_OPEN ("XML parser is not ready",
    // "Cannot open file %s") before reading anything.
    void Init(const char* path);
    int GetConfigCount() const { return m_count; }
    const _StdConfigInfo* GetConfigInfo(int index) const;
    // The first record of the range the classification selects; raises
    // ERR_NOT_CONFIGURED when none fits.
    const _StdConfigInfo* GetStdPartSelInfo(UString type, UString subType, UString leafType) const;

    static const _StdSelUsageInfo* GetUsageInfo(const _StdConfigInfo* info, int index);
    static int GetCheckingIndex(const _StdConfigInfo* info, const UString& name, int kind);
    static void RetrieveUsages(ZANXML_node_list_t list, int& count, std::unique_ptr<_StdSelUsageInfo[]>& usages);
    // The selection filters of an entity-type text, in host memory the
    // caller frees with SM_free; false for an empty text.
    static bool AskFilterTriples(const UString& text, int& count, SEL_filter_triple_s** triples);
    static void RemoveQuote(UString& text);

private:
    std::unique_ptr<_StdConfigInfo[]> m_records;
    int m_count = 0;
};

// The objects chosen per usage of a configuration (usage indices as
// GetUsageInfo numbers them). Copies share the arrays, which go with the
// last holder.
class KEELFORM_EXPORT StandardPartSelectionUsage {
public:
    StandardPartSelectionUsage();
    ~StandardPartSelectionUsage();
    StandardPartSelectionUsage(const StandardPartSelectionUsage& other) = default;
    StandardPartSelectionUsage& operator=(const StandardPartSelectionUsage& other) = default;

    void Init(const StandardPartXMLConfigParser::_StdConfigInfo* info);
    int GetSize() const { return m_size; }
    std::vector<tag_t>* GetEntityVector(int index) const { return &m_entities.get()[index]; }
    void AddTag(int index, tag_t tag);
    UString& GetNameString(int index) const { return m_names.get()[index]; }
    void SetNameString(int index, const UString& name);
    tag_t GetSelEntity(int index) const { return m_selected.get()[index]; }
    void SetSelEntity(int index, tag_t tag);
    tag_t GetLinkingEntity(int index) const { return m_linking.get()[index]; }
    void SetLinkingEntity(int index, tag_t tag) { m_linking.get()[index] = tag; }
    UString& GetAttrName(int index) { return m_attrNames.get()[index]; }
    void SetAttrName(int index, const UString& name);

private:
    int m_size = 0;
    std::shared_ptr<std::vector<tag_t>> m_entities;
    std::shared_ptr<UString> m_names;
    std::shared_ptr<tag_t> m_selected;
    std::shared_ptr<tag_t> m_linking;
    std::shared_ptr<UString> m_attrNames;
};

// The text of an update driver or attribute filter cleaned: trimmed, a
// leading "!" and everything up to a "{" removed, cut before a "}".
KEELFORM_EXPORT void RemoveFilterStringToken(UString& text);
// Appends a host-memory copy of the text to a host-memory array of texts.
KEELFORM_EXPORT void AppendString(char*** array, int& count, const char* text);

}  // namespace Ship
}  // namespace Vemo
