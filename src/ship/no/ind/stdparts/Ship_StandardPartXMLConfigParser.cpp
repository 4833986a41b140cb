/*
 * Reads a standard-part XML configuration into plain records and answers questions about them.
 * Init parses the document, groups its Interaction elements by parent and fills one record per
 * group through the Cfg readers: selections, enums, template usages and inference rules, plus the
 * type names found on the ancestors. GetStdPartSelInfo or GetConfigInfo then picks a record, and
 * GetUsageInfo numbers its mappings across the selections. StandardPartSelectionUsage is sized by
 * that same numbering and keeps entities and names per usage index, so its Init has to come before
 * its setters.
 */
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"

#include <strings.h>

#include <cstring>

#include "ship/no/ind/stdparts/Ship_KnowledgeRuleDocument.h"
#include "vemo/error.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

const char* const StandardPartXMLConfigParser::strSelTag = "Interaction";
// The quotes belong to the text. CfgReadSelection and AskFilterTriples compare the attribute as
// written, without RemoveQuote, so the XML value has to carry them too.
const char* const StandardPartXMLConfigParser::strPlane = "\"Plane\"";
// Paired by position with pSelFilter: a match with entry k here yields triple k there, so the two
// arrays have to change together.
const char* const StandardPartXMLConfigParser::pStrSelFilter[3] = {"\"Solid Body\"", "\"Curve\"", "\"face\""};

namespace {

// Handed to the error calls as the source name in place of __FILE__.
const char kConfigSource[] = "src/ship/no/ind/Ship_StandardPartXMLConfigParser";
const SEL_filter_triple_s pSelFilter[3] = {{70, 0, 36}, {3, 0, 0}, {70, 2, 20}};
const char m_cDelimitor = ',';

// A null right-hand side equals nothing, so an optional name can be passed without a test.
bool CfgSame(const std::string& a, const char* b) { return b && !strcasecmp(a.c_str(), b); }
bool CfgSame(const UString& a, const char* b) { return CfgSame(a.str(), b); }

// The elements of a name below a node, as a vector (the list is freed).
std::vector<XERCES_DOM_node*> CfgBelow(XERCES_DOM_node* node, const char* name) {
    // As in the DOM call of that name, descendants at every depth count, not just children. The
    // nodes stay part of the parsed document, so the vector must not be used once the context is
    // freed.
    ZANXML_node_list_t list = pvtbl_zanxml->get_elements_by_tag_name(node, name);
    std::vector<XERCES_DOM_node*> out;
    const int n = pvtbl_zanxml->ask_list_length(list);
    for (int i = 0; i < n; ++i) out.push_back(pvtbl_zanxml->ask_list_item(list, i));
    pvtbl_zanxml->free_node_list(list);
    return out;
}

UString CfgAttr(XERCES_DOM_node* node, const char* name) { return UString(pvtbl_zanxml->ask_attribute(node, name)); }
bool CfgHas(XERCES_DOM_node* node, const char* name) { return pvtbl_zanxml->has_attribute(node, name); }

std::vector<std::string> CfgSplit(const std::string& text, const char* delimiter) {
    std::vector<std::string> out;
    Ship_ShipRuleSplitString(text.c_str(), delimiter, out);
    return out;
}

std::unique_ptr<char[]> CfgCopy(const std::string& text) {
    // The extra byte takes the terminating zero, so the copy can serve as a C string for
    // strcasecmp in GetStdPartSelInfo.
    std::unique_ptr<char[]> out(new char[text.size() + 1]);
    std::memcpy(out.get(), text.c_str(), text.size() + 1);
    return out;
}

// Used for the mappings of a selection and for those of a TemplateUsage, so a change here reaches
// both.
void CfgReadMapping(XERCES_DOM_node* mapping, StandardPartXMLConfigParser::_StdSelUsageInfo& usage) {
    usage.strAttrName = CfgAttr(mapping, "attr_name");
    StandardPartXMLConfigParser::RemoveQuote(usage.strAttrName);
    // Tested after the quotes are gone, so an attr_name written as a pair of quotes around nothing
    // also falls back to MK_TYPE.
    if (usage.strAttrName.empty()) usage.strAttrName = "MK_TYPE";
    // The two arrays run in parallel: attribute i goes into field i, without its quotes.
    const char* names[] = {"from_name", "to_name", "value_type", "destination"};
    UString* fields[] = {&usage.strFromName, &usage.strToName, &usage.strValueType, &usage.strDestination};
    for (int i = 0; i < 4; ++i) {
        *fields[i] = CfgAttr(mapping, names[i]);
        StandardPartXMLConfigParser::RemoveQuote(*fields[i]);
    }
    const std::vector<XERCES_DOM_node*> sources = CfgBelow(mapping, "ReferenceSource");
    usage.nRefSource = static_cast<int>(sources.size());
    usage.pRefType.reset(new int[sources.size()]);
    usage.strRefGeometry.reset(new UString[sources.size()]);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const UString type = CfgAttr(sources[i], "type");
        // An unknown type becomes REF_OTHER and keeps its place, so pRefType and strRefGeometry
        // stay aligned and nRefSource long.
        usage.pRefType[i] = CfgSame(type, "DistanceCheck") ? StandardPartXMLConfigParser::REF_DISTANCE_CHECK
                            : CfgSame(type, "Intersection") ? StandardPartXMLConfigParser::REF_INTERSECTION
                                                             : StandardPartXMLConfigParser::REF_OTHER;
        usage.strRefGeometry[i] = CfgAttr(sources[i], "RefGeometry");
    }
}

void CfgReadSelection(XERCES_DOM_node* node, StandardPartXMLConfigParser::_StdConfigRecord& record) {
    record.strLabel = CfgAttr(node, "labelString");
    record.strCue = CfgAttr(node, "cueString");
    record.strName = CfgAttr(node, "name");
    const std::vector<XERCES_DOM_node*> filters = CfgBelow(node, "filter");
    // At most two filters are read. The stage and not the position decides the slot: "Basic
    // Design" goes to 1 and other texts to 0, so the two stages may stand in either order.
    for (std::size_t i = 0; i < filters.size() && i < 2; ++i) {
        const int stage = CfgSame(CfgAttr(filters[i], "designStage"), "Basic Design") ? 1 : 0;
        record.strEntityType[stage] = CfgAttr(filters[i], "entityType");
        record.nSelType = CfgSame(record.strEntityType[stage], StandardPartXMLConfigParser::strPlane) ? 1 : 0;
    }
    const std::vector<XERCES_DOM_node*> usages = CfgBelow(node, "usage");
    if (usages.empty()) return;
    // The first usage element supplies all the settings below; further ones are not read.
    XERCES_DOM_node* usage = usages.front();
    std::string filter = CfgAttr(usage, "attribute_filter").str();
    const std::size_t close = filter.rfind('}');
    if (close != std::string::npos) filter.erase(close);
    if (!filter.empty()) {
        record.pAttrFilter.reset(new std::vector<UString>);
        std::size_t start = 0;
        for (std::size_t at; (at = filter.find(m_cDelimitor, start)) != std::string::npos; start = at + 1)
            record.pAttrFilter->push_back(UString(filter.substr(start, at - start)));
        if (start < filter.size()) record.pAttrFilter->push_back(UString(filter.substr(start)));
    }
    // Reuse is the default: only the text "false", in capitals or not, turns it off.
    record.bReusable = !CfgSame(CfgAttr(usage, "reusebility"), "false");
    record.strUsageName = CfgAttr(usage, "name");
    const std::vector<XERCES_DOM_node*> mappings = CfgBelow(usage, "mapping");
    record.nUsage = static_cast<int>(mappings.size());
    record.pUsage.reset(new StandardPartXMLConfigParser::_StdSelUsageInfo[mappings.size()]);
    for (std::size_t i = 0; i < mappings.size(); ++i) {
        CfgReadMapping(mappings[i], record.pUsage[i]);
        // The flags sum up the mappings, so a caller can tell that the selection has a
        // registration or spreadsheet mapping without walking pUsage. They are set here but not
        // cleared, which relies on the record being new.
        if (CfgSame(record.pUsage[i].strDestination, "registration")) record.bRegistration = true;
        if (CfgSame(record.pUsage[i].strDestination, "spreadsheet")) record.bSpreadsheet = true;
    }
}

// An attribute that is absent leaves its field untouched, so the structure's own initial value
// stands.
void CfgReadEnum(XERCES_DOM_node* node, StandardPartXMLConfigParser::_StdEnumConfig& config) {
    if (CfgHas(node, "labelString")) config.strLabel = CfgAttr(node, "labelString");
    if (CfgHas(node, "Options")) {
        const std::vector<std::string> options = CfgSplit(CfgAttr(node, "Options").str(), ",");
        config.nOptions = static_cast<int>(options.size());
        config.strOptions.reset(new UString[options.size()]);
        for (std::size_t i = 0; i < options.size(); ++i) config.strOptions[i] = UString(options[i]);
    }
    if (CfgHas(node, "name")) config.strName = CfgAttr(node, "name");
    const std::vector<XERCES_DOM_node*> usages = CfgBelow(node, "usage");
    config.nEnumUsage = static_cast<int>(usages.size());
    // The levels usage, cachedValues and listvalue follow the same order: count the elements,
    // allocate that many, then fill by index. A count of 0 still allocates, so the pointer is set
    // but there is no element to read.
    config.pEnumUsage.reset(new StandardPartXMLConfigParser::_StdEnumUsage[usages.size()]);
    for (std::size_t u = 0; u < usages.size(); ++u) {
        auto& usage = config.pEnumUsage[u];
        if (CfgHas(usages[u], "name")) usage.strName = CfgAttr(usages[u], "name");
        const std::vector<XERCES_DOM_node*> cached = CfgBelow(usages[u], "cachedValues");
        usage.nCachedValue = static_cast<int>(cached.size());
        usage.pCachedValue.reset(new StandardPartXMLConfigParser::_StdCachedValue[cached.size()]);
        for (std::size_t c = 0; c < cached.size(); ++c) {
            auto& value = usage.pCachedValue[c];
            if (CfgHas(cached[c], "description")) value.strDescription = CfgAttr(cached[c], "description");
            const std::vector<XERCES_DOM_node*> list = CfgBelow(cached[c], "listvalue");
            value.nListValue = static_cast<int>(list.size());
            value.pListValue.reset(new StandardPartXMLConfigParser::_StdListValue[list.size()]);
            for (std::size_t l = 0; l < list.size(); ++l) {
                if (CfgHas(list[l], "name")) value.pListValue[l].strName = CfgAttr(list[l], "name");
                if (CfgHas(list[l], "cached_name")) value.pListValue[l].strCachedName = CfgAttr(list[l], "cached_name");
                // "UI" is the only source of a cached value there is.
                value.pListValue[l].nValueFrom = 0;
            }
        }
    }
}

// Lists packed into one attribute are cut at their own separators: "::" within the rule path, ","
// between callbacks and between drivers, and "==" between a callback's object and its value.
void CfgReadInferenceRule(XERCES_DOM_node* node, StandardPartXMLConfigParser::_stdInferRule& rule) {
    rule.strRuleGoal = CfgAttr(node, "rule_goal");
    if (CfgHas(node, "rule_name"))
        for (const std::string& piece : CfgSplit(CfgAttr(node, "rule_name").str(), "::")) rule.rulePath.push_back(UString(piece));
    if (CfgHas(node, "update_stage")) rule.nUpdateStage = CfgSame(CfgAttr(node, "update_stage"), "post-update") ? 1 : 0;
    if (CfgHas(node, "rule_callback")) {
        const std::vector<std::string> items = CfgSplit(CfgAttr(node, "rule_callback").str(), ",");
        rule.nCallback = static_cast<int>(items.size());
        rule.pCallback.reset(new StandardPartXMLConfigParser::_stdRuleCallback[items.size()]);
        // A callback such as "OBJ::ATT==5" is cut at "==" into two sides and the left one at "::",
        // giving OBJ, ATT and 5. An item without exactly two sides is passed over but keeps its
        // blank entry, since nCallback was set from the number of items. Readers have to expect
        // empty fields.
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::vector<std::string> sides = CfgSplit(items[i], "==");
            if (sides.size() != 2) continue;
            const std::vector<std::string> object = CfgSplit(sides[0], "::");
            // A left side that does not split into exactly two names leaves object and attribute
            // empty, yet the value is still stored.
            if (object.size() == 2) {
                rule.pCallback[i].strObject = UString(object[0]);
                rule.pCallback[i].strAttribute = UString(object[1]);
            }
            rule.pCallback[i].strValue = UString(sides[1]);
        }
    }
    for (XERCES_DOM_node* filter : CfgBelow(node, "filter")) {
        // The first filter that has an update_driver settles the drivers; the break at the end of
        // the loop body leaves later ones unread.
        if (!CfgHas(filter, "update_driver")) continue;
        const std::string drivers = CfgAttr(filter, "update_driver").str();
        // A leading "!" covers the whole list, so it is read before the split. For "!{A,B}" the
        // pieces are "!{A" and "B}", which RemoveFilterStringToken reduces to A and B, with
        // bNegateDrivers true.
        rule.bNegateDrivers = !drivers.empty() && drivers[0] == '!';
        for (const std::string& piece : CfgSplit(drivers, ",")) {
            // "Any" outweighs the names around it: the names collected so far are dropped and the
            // rest is skipped, so "A,Any,B" ends with an empty list.
            if (CfgSame(piece, "Any")) {
                rule.updateDrivers.clear();
                break;
            }
            UString driver(piece);
            RemoveFilterStringToken(driver);
            rule.updateDrivers.push_back(driver);
        }
        break;
    }
    const std::vector<XERCES_DOM_node*> inputs = CfgBelow(node, "Input");
    rule.nInput = static_cast<int>(inputs.size());
    rule.pInput.reset(new StandardPartXMLConfigParser::_stdInferInput[inputs.size()]);
    // The position in this table is the value stored in nSourceType, from 0 for EXP to 4 for
    // RESULT, so the order must not change. An unknown text leaves the field at its initial value.
    static const char* const kSourceTypes[] = {"EXP", "UI", "ATTRIBUTE", "CONST", "RESULT"};
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        auto& input = rule.pInput[i];
        if (CfgHas(inputs[i], "name")) input.strName = CfgAttr(inputs[i], "name");
        if (CfgHas(inputs[i], "source")) input.strSource = CfgAttr(inputs[i], "source");
        if (CfgHas(inputs[i], "source_name")) input.strSourceName = CfgAttr(inputs[i], "source_name");
        if (CfgHas(inputs[i], "type")) input.strType = CfgAttr(inputs[i], "type");
        if (CfgHas(inputs[i], "value")) input.strValue = CfgAttr(inputs[i], "value");
        if (CfgHas(inputs[i], "source_type")) {
            const UString type = CfgAttr(inputs[i], "source_type");
            for (int k = 0; k < 5; ++k)
                if (CfgSame(type, kSourceTypes[k])) input.nSourceType = k;
        }
    }
}

// Whether a mapping takes a usage index: its destination is empty or
// "Template".
bool CfgTakesUsageIndex(const StandardPartXMLConfigParser::_StdSelUsageInfo& usage) {
    // GetUsageInfo and GetCheckingIndex both apply this test. A mapping to another destination,
    // such as "registration" or "spreadsheet", gets no number in GetUsageInfo.
    return usage.strDestination.empty() || CfgSame(usage.strDestination, "Template");
}

// Frees the parser context however Init is left, a raise included. The nodes go with it, which is
// why Init stores none of them in the records.
struct CfgContextHolder {
    ZANXML_context_t context;
    ~CfgContextHolder() { pvtbl_zanxml->free_context(context); }
};

}  // namespace

StandardPartXMLConfigParser::StandardPartXMLConfigParser() = default;
StandardPartXMLConfigParser::~StandardPartXMLConfigParser() = default;

void StandardPartXMLConfigParser::Init(const char* path) {
    CfgContextHolder holder{pvtbl_zanxml->create_context("utf-8")};
    if (!holder.context) ERROR_raise(kConfigSource, __LINE__, ERR_CANNOT_OPEN, "XML parser is not ready");
    // A null path is reported like a file that cannot be parsed, with an empty name in the
    // message.
    if (!path || pvtbl_zanxml->parse_file(holder.context, path) != 0)
        ERROR_raisef(kConfigSource, __LINE__, ERR_CANNOT_OPEN, "Cannot open file %s", path ? path : "");
    XERCES_DOM_node* root = pvtbl_zanxml->ask_document_element(holder.context);
    const std::vector<XERCES_DOM_node*> all = root ? CfgBelow(root, strSelTag) : std::vector<XERCES_DOM_node*>();
    // Groups: the Interactions below the parent of the first of each.
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    // Interactions below one parent stand next to each other in document order. With 5 in all and
    // 3 below the first one's parent, the groups are (0, 3) and (3, 2). The min keeps a group
    // within the list, and the max keeps i moving even if the count were 0.
    for (std::size_t i = 0; i < all.size();) {
        const std::size_t n = CfgBelow(pvtbl_zanxml->ask_parent(all[i]), strSelTag).size();
        const std::size_t take = std::max<std::size_t>(1, std::min(n, all.size() - i));
        groups.emplace_back(i, take);
        i += take;
    }
    std::unique_ptr<_StdConfigInfo[]> records(new _StdConfigInfo[groups.size()]);
    for (std::size_t k = 0; k < groups.size(); ++k) {
        _StdConfigInfo& info = records[k];
        const std::size_t first = groups[k].first, n = groups[k].second;
        // Counted in a pass of their own because both arrays are allocated at full size before
        // they are filled.
        for (std::size_t i = first; i < first + n; ++i)
            (CfgAttr(all[i], "type").str() == "Selection" ? info.nSelConfig : info.nEnumConfig)++;
        info.pSelConfig.reset(new _StdConfigRecord[info.nSelConfig]);
        info.pEnumConfig.reset(new _StdEnumConfig[info.nEnumConfig]);
        // The two positions advance separately, so both arrays fill from 0 in document order even
        // where selections and enums are mixed.
        int s = 0, e = 0;
        for (std::size_t i = first; i < first + n; ++i) {
            const std::string type = CfgAttr(all[i], "type").str();
            if (type == "Selection") CfgReadSelection(all[i], info.pSelConfig[s++]);
            else if (type == "Enum") CfgReadEnum(all[i], info.pEnumConfig[e++]);
        }
        // Climbs from the group's parent towards the root and picks up the type names on the way.
        // The null tests keep the nearest sub-type and leaf type, and Std_Type ends the climb. A
        // level without such an ancestor stays null, which GetStdPartSelInfo reads as a wildcard
        // for sub-type and leaf type but as no match for the type.
        for (XERCES_DOM_node* up = pvtbl_zanxml->ask_parent(all[first]);
             up && pvtbl_zanxml->ask_node_type(up) == ZANXML_ELEMENT_NODE; up = pvtbl_zanxml->ask_parent(up)) {
            const std::string name = pvtbl_zanxml->ask_node_name(up);
            const std::string value = pvtbl_zanxml->ask_attribute(up, "name");
            if (CfgSame(name, "Std_Sub_Sub_Type") && !info.pStdSubSubType) info.pStdSubSubType = CfgCopy(value);
            else if (CfgSame(name, "Std_Sub_Type") && !info.pStdSubType) info.pStdSubType = CfgCopy(value);
            else if (CfgSame(name, "Std_Type")) {
                info.pStdType = CfgCopy(value);
                break;
            }
        }
        // Templates and rules are searched below the parent of the group's first Interaction, so
        // they apply to the group as a whole.
        XERCES_DOM_node* part = pvtbl_zanxml->ask_parent(all[first]);
        ZANXML_node_list_t templates = pvtbl_zanxml->get_elements_by_tag_name(part, "TemplateUsage");
        RetrieveUsages(templates, info.nTemplateUsage, info.pTemplateUsage);
        pvtbl_zanxml->free_node_list(templates);
        const std::vector<XERCES_DOM_node*> rules = CfgBelow(part, "InferenceRule");
        info.nInferRule = static_cast<int>(rules.size());
        info.pInferRule.reset(new _stdInferRule[rules.size()]);
        for (std::size_t r = 0; r < rules.size(); ++r) CfgReadInferenceRule(rules[r], info.pInferRule[r]);
    }
    // The members change only here, after the last record is built, so a raise further up leaves
    // the earlier configuration in place.
    m_records = std::move(records);
    m_count = static_cast<int>(groups.size());
}

// The result points into m_records and is not the caller's to delete; an index outside 0 to
// m_count - 1 gives null.
const StandardPartXMLConfigParser::_StdConfigInfo* StandardPartXMLConfigParser::GetConfigInfo(int index) const {
    return index >= 0 && index < m_count ? &m_records[index] : nullptr;
}

const StandardPartXMLConfigParser::_StdConfigInfo* StandardPartXMLConfigParser::GetStdPartSelInfo(
    UString type, UString subType, UString leafType) const {
    // The code after each call relies on the raise not returning: with start equal to m_count, the
    // final &m_records[start] would lie past the last record.
    auto fail = [&]() {
        ERROR_raisef(kConfigSource, __LINE__, ERR_NOT_CONFIGURED, "Part type %s is not configured for selection.",
                     type.utf8_str());
    };
    auto is = [](const std::unique_ptr<char[]>& field, const UString& text) {
        return field && !strcasecmp(field.get(), text.utf8_str());
    };
    // An absent level and the text "Any" mean the same: the record serves whatever is asked for.
    auto wild = [](const std::unique_ptr<char[]>& field) { return !field || !strcasecmp(field.get(), "Any"); };
    int start = 0;
    while (start < m_count && !is(m_records[start].pStdType, type)) ++start;
    if (start == m_count) fail();
    // Only the unbroken run of records that begins at the first match is considered. A record of
    // the same type that follows another type is not reached.
    int end = start;
    while (end < m_count && is(m_records[end].pStdType, type)) ++end;
    if (!subType.empty()) {
        int s = -1, e = -1;
        // A record that names the sub-type beats a wildcard wherever it stands in the run;
        // wildcards are searched only if there is none. With the sub-types Any, A and B, asking
        // for A gives the second record and asking for C the first.
        for (int i = start; i < end && s < 0; ++i)
            if (is(m_records[i].pStdSubType, subType)) s = i;
        if (s >= 0) {
            for (int i = s; i < end; ++i)
                if (is(m_records[i].pStdSubType, subType)) e = i + 1;
        } else {
            for (int i = start; i < end && s < 0; ++i)
                if (wild(m_records[i].pStdSubType)) s = i;
            if (s >= 0)
                for (int i = s; i < end; ++i)
                    if (wild(m_records[i].pStdSubType)) e = i + 1;
        }
        if (s < 0) fail();
        start = s, end = e;
    }
    if (!leafType.empty()) {
        int s = -1, e = -1;
        // Here a wildcard and the named leaf type count alike, and the first of them in document
        // order is returned.
        for (int i = start; i < end; ++i) {
            const auto& leaf = m_records[i].pStdSubSubType;
            if (wild(leaf) || is(leaf, leafType)) {
                if (s < 0) s = i;
                e = i + 1;
            }
        }
        if (s < 0) fail();
        start = s, end = e;
    }
    return &m_records[start];
}

const StandardPartXMLConfigParser::_StdSelUsageInfo* StandardPartXMLConfigParser::GetUsageInfo(
    const _StdConfigInfo* info, int index) {
    if (!info) return nullptr;
    // The numbering runs on across selections and leaves out mappings with other destinations. If
    // the first selection has the destinations "Template", "registration" and "Template" and the
    // second has one "Template", index 1 is the first selection's third mapping and index 2 the
    // second selection's only one.
    int next = 0;
    for (int s = 0; s < info->nSelConfig; ++s)
        for (int m = 0; m < info->pSelConfig[s].nUsage; ++m) {
            const _StdSelUsageInfo& usage = info->pSelConfig[s].pUsage[m];
            if (!CfgTakesUsageIndex(usage)) continue;
            if (next++ == index) return &usage;
        }
    // An index past the last usage ends here; StandardPartSelectionUsage::Init relies on this null
    // to find the number of usages.
    return nullptr;
}

int StandardPartXMLConfigParser::GetCheckingIndex(const _StdConfigInfo* info, const UString& name, int kind) {
    if (!info) return -1;
    int base = 0;
    for (int s = 0; s < info->nSelConfig; ++s) {
        const _StdConfigRecord& record = info->pSelConfig[s];
        if (!CfgSame(record.strName, name.utf8_str())) {
            // Selections before the named one add only those mappings that take a usage index, as
            // in GetUsageInfo.
            for (int m = 0; m < record.nUsage; ++m)
                if (CfgTakesUsageIndex(record.pUsage[m])) ++base;
            continue;
        }
        if (kind == REF_INTERSECTION && record.nUsage == 1) return base;
        const int wanted = kind == REF_INTERSECTION ? REF_OTHER : kind;
        for (int m = 0; m < record.nUsage; ++m)
            for (int r = 0; r < record.pUsage[m].nRefSource; ++r)
                if (record.pUsage[m].pRefType[r] == wanted) return base + m;
        return -1;
    }
    return -1;
}

void StandardPartXMLConfigParser::RetrieveUsages(ZANXML_node_list_t list, int& count,
                                                 std::unique_ptr<_StdSelUsageInfo[]>& usages) {
    // Cleared first, so a null or empty list leaves count 0 and no array. Of several TemplateUsage
    // elements only the first is read.
    usages.reset();
    count = 0;
    if (!list || pvtbl_zanxml->ask_list_length(list) == 0) return;
    const std::vector<XERCES_DOM_node*> mappings = CfgBelow(pvtbl_zanxml->ask_list_item(list, 0), "mapping");
    count = static_cast<int>(mappings.size());
    usages.reset(new _StdSelUsageInfo[mappings.size()]);
    for (std::size_t i = 0; i < mappings.size(); ++i) CfgReadMapping(mappings[i], usages[i]);
}

bool StandardPartXMLConfigParser::AskFilterTriples(const UString& text, int& count, SEL_filter_triple_s** triples) {
    // The outputs are set before the tests, so a false return leaves count 0 and, where triples
    // was given, a null array.
    count = 0;
    if (triples) *triples = nullptr;
    if (text.empty() || !triples) return false;
    const std::string t = text.str();
    // One more than the number of commas is enough room, because the three names differ and a
    // piece matches at most one. For "Curve","face" with their quotes pieces is 2, and the result
    // holds entries 1 and 2 of pSelFilter.
    std::size_t pieces = 1;
    for (char c : t) pieces += c == m_cDelimitor;
    *triples = static_cast<SEL_filter_triple_s*>(SM_alloc(sizeof(SEL_filter_triple_s) * pieces));
    std::size_t start = 0;
    // After a trailing comma start equals the length; the last piece is then empty and matches
    // nothing.
    while (start <= t.size()) {
        std::size_t at = t.find(m_cDelimitor, start);
        if (at == start) at = std::string::npos;  // a "," right here: the rest is the last piece
        const std::string piece = t.substr(start, at == std::string::npos ? std::string::npos : at - start);
        for (int k = 0; k < 3; ++k)
            if (CfgSame(piece, pStrSelFilter[k])) (*triples)[count++] = pSelFilter[k];
        if (at == std::string::npos) break;
        start = at + 1;
    }
    // True says that the text was read, not that a filter was found. Unknown names are skipped, so
    // count may be 0 although an array was allocated, and the caller has to free it all the same.
    return true;
}

// Keeps what stands between the first two quotes and drops the rest, so x"A"y becomes A. After a
// single quote all that follows is kept, and text without quotes is left alone.
void StandardPartXMLConfigParser::RemoveQuote(UString& text) {
    const std::string t = text.str();
    const std::size_t open = t.find('"');
    if (t.empty() || open == std::string::npos) return;
    const std::size_t close = t.find('"', open + 1);
    // A pair of quotes around nothing is the empty text.
    if (close == std::string::npos) text = UString(t.substr(open + 1));
    else text = UString(t.substr(open + 1, close - open - 1));
}

// ------------------------------------------------------- selection usage

StandardPartSelectionUsage::StandardPartSelectionUsage() = default;
StandardPartSelectionUsage::~StandardPartSelectionUsage() = default;

// Finds the size by asking for usage 0, 1, 2 and so on until GetUsageInfo gives null, so the
// arrays match its index range. A null info gives size 0, and a repeated call drops the earlier
// entries.
void StandardPartSelectionUsage::Init(const StandardPartXMLConfigParser::_StdConfigInfo* info) {
    int size = 0;
    while (StandardPartXMLConfigParser::GetUsageInfo(info, size)) ++size;
    m_size = size;
    // Memory from new[] has to be released with delete[], which the deleters given here and below
    // provide.
    m_entities.reset(new std::vector<tag_t>[size], std::default_delete<std::vector<tag_t>[]>());
    m_names.reset(new UString[size], std::default_delete<UString[]>());
    // The parentheses set the tags to zero; without them the entries would hold no defined value
    // until a setter ran.
    m_selected.reset(new tag_t[size](), std::default_delete<tag_t[]>());
    m_linking.reset(new tag_t[size](), std::default_delete<tag_t[]>());
    m_attrNames.reset(new UString[size], std::default_delete<UString[]>());
}

// Appends, so one index can hold several entities and a repeated tag is kept, while the setters
// below replace. In all four an index out of range is ignored without a sign.
void StandardPartSelectionUsage::AddTag(int index, tag_t tag) {
    if (index >= 0 && index < m_size) m_entities.get()[index].push_back(tag);
}

void StandardPartSelectionUsage::SetNameString(int index, const UString& name) {
    if (index >= 0 && index < m_size) m_names.get()[index] = name;
}

void StandardPartSelectionUsage::SetSelEntity(int index, tag_t tag) {
    if (index >= 0 && index < m_size) m_selected.get()[index] = tag;
}

void StandardPartSelectionUsage::SetAttrName(int index, const UString& name) {
    if (index >= 0 && index < m_size) m_attrNames.get()[index] = name;
}

// --------------------------------------------------------- text helpers

void RemoveFilterStringToken(UString& text) {
    // Trims, then strips one leading "!" and the text up to and including the first "{": " !{AB} "
    // becomes "!{AB}", "{AB}", "AB}" and finally AB. The trim has to come first, or a blank in
    // front would hide the "!".
    std::string t = text.str();
    const std::size_t first = t.find_first_not_of(" \t\r\n");
    t = first == std::string::npos ? std::string() : t.substr(first, t.find_last_not_of(" \t\r\n") - first + 1);
    if (!t.empty() && t[0] == '!') t.erase(0, 1);
    const std::size_t open = t.find('{');
    if (open != std::string::npos) t.erase(0, open + 1);
    // Only the brace goes: "{AB}" is AB.
    const std::size_t close = t.find('}');
    // A closing brace may stand without an opening one, as in the last piece of a split {A,B}, so
    // it is looked for on its own.
    if (!t.empty() && close != std::string::npos) t.erase(close);
    text = UString(t);
}

// Adds one slot per call. The strings already held move over as pointers and only the old array is
// freed, so pointers to the strings stay good while a saved pointer to the array does not. With
// count 0 the old *array is neither read nor freed. A null text is stored as an empty string.
void AppendString(char*** array, int& count, const char* text) {
    if (!array) return;
    char** grown = static_cast<char**>(SM_alloc(sizeof(char*) * (count + 1)));
    for (int i = 0; i < count; ++i) grown[i] = (*array)[i];
    grown[count] = SM_string_copy(text ? text : "");
    if (count > 0) SM_free(*array);
    *array = grown;
    ++count;
}

}  // namespace Ship
}  // namespace Vemo
