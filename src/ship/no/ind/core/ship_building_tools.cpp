/*
 * Works out which part an element tag stands for, finds that part's design and manufacturing
 * groups by name, and reads, shows or activates one of the two states. Bodies are collected in the
 * part itself and then mapped into the element's part occurrence, so that the tags fit the place
 * the caller looks at. The mode is an attribute of the part, so its occurrences share one mode.
 * The navigator callback is the only state kept here between calls, and no navigator refresh
 * happens until one is registered.
 */
#include "ship/no/ind/core/ship_building_tools.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "ship/no/ind/core/Ship_Constants.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/feature_tree.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

const char* const kModeTitle = "MANUFACTURING_MODE";
const char* const kModeOn = "ON";
const char* const kModeOff = "OFF";

Ship::SHIP_BUILDING_TOOLS_UpdatePartNAV_fn g_updatePartNav = nullptr;

// The part an element stands for: a part, the part of a part occurrence, the
// part of an object (of an occurrence's prototype).
PART_part* elementPart(tag_t element) {
    if (!element) return nullptr;
    if (OCC_is_part_occurrence(element)) return OCC_ask_part_of_part_occ(element);
    tag_t object = Ship::Kernel::Prototype(element);
    if (PART_part* p = Ship::PartOfTag(object)) return p;
    return object ? PART_ask_part_of_object(object) : nullptr;
}

// The part occurrence an element is seen through, 0 for a part.
tag_t elementPartOcc(tag_t element) {
    if (OCC_is_part_occurrence(element)) return element;
    return OCC_is_occurrence(element) ? OCC_ask_part_occ(element) : NULL_TAG;
}

// The class is checked before the cast, so a tag of another kind gives null instead of a wrongly
// typed pointer.
FEATURE_RECORD* buildingRecordOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId) ? static_cast<FEATURE_RECORD*>(o) : nullptr;
}

// A case-sensitive search for the word anywhere in the name, so a group with text before or after
// the word still matches.
bool nameHas(FEATURE_RECORD* group, const UString& word) {
    return FREC_ask_name(group).str().find(word.str()) != std::string::npos;
}

bool isDesignGroup(FEATURE_RECORD* r) { return FSET_frec_is_a_group(r) && nameHas(r, Ship::kDesignGroupName); }
// A name that holds both words counts as design, so a group is never taken for both kinds.
bool isManufacturingGroup(FEATURE_RECORD* r) {
    return FSET_frec_is_a_group(r) && !nameHas(r, Ship::kDesignGroupName) && nameHas(r, Ship::kManufacturingGroupName);
}

// A component opened partly has no features or bodies yet: they are read
// before anyone looks for them. A failed load raises the host's code.
void loadBuildingPartFully(PART_part* part) {
    if (int code = Ship::LoadPartFully(part)) ERROR_raise(__FILE__, __LINE__, code, "Failed to load part.");
}

// Null tags and tags already in the list are skipped; the order of first appearance stays.
void appendOnce(std::vector<tag_t>& list, tag_t tag) {
    if (tag && std::find(list.begin(), list.end(), tag) == list.end()) list.push_back(tag);
}

void groups(PART_part* part, FEATURE_RECORD** design, FEATURE_RECORD** manufacturing) {
    *design = *manufacturing = nullptr;
    if (!part) return;
    // The search ends once both groups are known. Until then a later match replaces an earlier
    // one: design A, design B, manufacturing M gives B and M, while A, M, B stops with A and M.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        if (*design && *manufacturing) break;
        if (isDesignGroup(r))
            *design = r;
        else if (isManufacturingGroup(r))
            *manufacturing = r;
    }
}

// The feature's own body comes before those of its sub-features. Several features may report the
// same body, which is then listed once.
void bodiesOfFeature(FEATURE_RECORD* record, std::vector<tag_t>& bodies) {
    if (!record) return;
    tag_t body = FREC_ask_body(record);
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(body, &type, &subtype);
    if (type == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_BODY) appendOnce(bodies, body);
    for (FEATURE_RECORD* sub : FREC_ask_sub_features(record)) bodiesOfFeature(sub, bodies);
}

void bodiesOfGroup(FEATURE_RECORD* group, std::vector<tag_t>& bodies) {
    for (FEATURE_RECORD* member : FSET_ask_group_members(group)) bodiesOfFeature(member, bodies);
}

// The design and manufacturing bodies of a part, and (when asked) the others.
void bodiesOfPart(PART_part* part, tag_t* design, tag_t* manufacturing, std::vector<tag_t>* others) {
    // A group without bodies leaves its output untouched, which is why the caller must set both
    // tags to 0 first. Of a group with several bodies only the first is given, and a later group
    // of the same kind that has a body replaces the earlier result.
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        if (isDesignGroup(r) || isManufacturingGroup(r)) {
            std::vector<tag_t> found;
            bodiesOfGroup(r, found);
            if (!found.empty()) *(isDesignGroup(r) ? design : manufacturing) = found.front();
        } else if (others) {
            if (FSET_frec_is_a_group(r))
                bodiesOfGroup(r, *others);
            else
                bodiesOfFeature(r, *others);
        }
    }
    // The other bodies may be gathered before the group that makes the same body is reached, so
    // the design and manufacturing bodies can be taken out only after the loop.
    if (others)
        others->erase(std::remove_if(others->begin(), others->end(),
                                     [&](tag_t b) { return b && (b == *design || b == *manufacturing); }),
                      others->end());
}

void showState(tag_t design, tag_t manufacturing, bool hideDesign) {
    // With only one of the two bodies nothing changes; blanking it would leave no counterpart on
    // show.
    if (!design || !manufacturing) return;
    if (hideDesign) {
        DISP_blank(design);
        DISP_unblank(manufacturing);
    } else {
        DISP_unblank(design);
        DISP_blank(manufacturing);
    }
    DISP_regenerate(design);
    DISP_regenerate(manufacturing);
}

// An element whose mode is not set (-1) passes only filter 3. One in design mode (0) passes
// filters 0, 2 and 3.
bool wanted(int filter, int mode) { return filter == 3 || (mode != -1 && (filter == 2 || filter == mode)); }

// $NAME, ${NAME} and %NAME% replaced by the environment; false when one is
// not set.
bool expandVariables(const std::string& text, std::string* out) {
    // With DIR set to "/ship", "$DIR/list" and "${DIR}/list" both give "/ship/list". Inserted
    // values are not scanned again, and a variable that is set but empty adds nothing. After a
    // false return the output holds only the text expanded so far.
    out->clear();
    for (std::size_t i = 0; i < text.size();) {
        std::string name;
        std::size_t next = i + 1;
        if (text[i] == '%') {
            std::size_t end = text.find('%', i + 1);
            if (end != std::string::npos && end > i + 1) name = text.substr(i + 1, end - i - 1), next = end + 1;
        } else if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '{') {
            std::size_t end = text.find('}', i + 2);
            if (end != std::string::npos) name = text.substr(i + 2, end - i - 2), next = end + 1;
        } else if (text[i] == '$') {
            std::size_t end = i + 1;
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
            if (end > i + 1) name = text.substr(i + 1, end - i - 1), next = end;
        }
        // A marker that forms no name is copied as plain text, one character at a time: "50%"
        // stays "50%", and so do "%%" and "${}".
        if (name.empty()) {
            out->push_back(text[i++]);
            continue;
        }
        const char* value = std::getenv(name.c_str());
        if (!value) return false;
        *out += value;
        i = next;
    }
    return true;
}

}  // namespace

namespace Vemo {
namespace Ship {

int SHIP_BUILDING_TOOLS_GetMfgMode(tag_t element) {
    PART_part* part = elementPart(element);
    UString value;
    if (!part || !SHIP_UTILS_GetAttributeValue(OM_ask_object_tag(part), kModeTitle, &value)) return -1;
    if (EqualIgnoringCase(value.str(), kModeOn)) return 1;
    if (EqualIgnoringCase(value.str(), kModeOff)) return 0;
    return -1;
}

void SHIP_BUILDING_TOOLS_SetMfgMode(tag_t element, int mode) {
    PART_part* part = elementPart(element);
    if (!part || (mode != 0 && mode != 1)) return;
    SHIP_UTILS_SetAttributeValue(OM_ask_object_tag(part), kModeTitle, UString(mode ? kModeOn : kModeOff));
}

void SHIP_BUILDING_TOOLS_FullyLoadPart(tag_t element) { loadBuildingPartFully(elementPart(element)); }

void SHIP_BUILDING_TOOLS_GetFeatureGroup(tag_t element, tag_t* designGroup, tag_t* manufacturingGroup) {
    FEATURE_RECORD *design = nullptr, *manufacturing = nullptr;
    PART_part* part = elementPart(element);
    loadBuildingPartFully(part);
    // Runs after the full load, because the groups are looked up among the feature records the
    // part holds at that moment.
    groups(part, &design, &manufacturing);
    if (designGroup) *designGroup = design ? OM_ask_object_tag(design) : NULL_TAG;
    if (manufacturingGroup) *manufacturingGroup = manufacturing ? OM_ask_object_tag(manufacturing) : NULL_TAG;
}

// Both groups must exist, even though only one becomes active. The part is not loaded here, so its
// groups have to be present already.
void SHIP_BUILDING_TOOLS_SetActiveFeatureGroup(tag_t element, bool manufacturing) {
    PART_part* part = elementPart(element);
    FEATURE_RECORD *design = nullptr, *mfg = nullptr;
    groups(part, &design, &mfg);
    if (!design || !mfg) return;
    PART_part* previous = CONTEXT_ask_work_part();
    // The part is made the work part only while its group is activated; the previous work part is
    // put back afterwards.
    CONTEXT_set_work_part_quiet(part);
    FSET_set_active_group(PART_ask_cm_part_of_part_p(part), manufacturing ? mfg : design);
    CONTEXT_set_work_part(previous);
}

void SHIP_BUILDING_TOOLS_GetFeatureBodyEids(tag_t feature, std::vector<tag_t>& bodies) {
    bodiesOfFeature(buildingRecordOf(feature), bodies);
}

void SHIP_BUILDING_TOOLS_GetFeatureGroupBodyEids(tag_t group, std::vector<tag_t>& bodies) {
    // A tag that is not a feature record adds nothing to the list.
    if (FEATURE_RECORD* g = buildingRecordOf(group)) bodiesOfGroup(g, bodies);
}

void SHIP_BUILDING_TOOLS_GetBodyEid(tag_t element, tag_t* designBody, tag_t* manufacturingBody,
                                   std::vector<tag_t>* others) {
    PART_part* part = elementPart(element);
    // Without a part the outputs and the list stay as the caller left them.
    if (!part) return;
    loadBuildingPartFully(part);
    bodiesOfPart(part, designBody, manufacturingBody, others);
    tag_t partOcc = elementPartOcc(element);
    if (!partOcc) return;
    // The bodies found so far belong to the part. For an element seen through a part occurrence
    // each is replaced by its occurrence there, and a null tag stays null. The whole list of
    // others is converted, including entries that were in it before the call, so it should come in
    // empty.
    auto inOccurrence = [&](tag_t body) { return body ? OCC_find_occurrence(partOcc, body) : NULL_TAG; };
    *designBody = inOccurrence(*designBody);
    *manufacturingBody = inOccurrence(*manufacturingBody);
    if (others)
        for (tag_t& body : *others) body = inOccurrence(body);
}

void SHIP_BUILDING_TOOLS_HideDesignFeatureGroup(tag_t element, bool hideDesign) {
    if (!element) return;
    tag_t design = NULL_TAG, manufacturing = NULL_TAG;
    SHIP_BUILDING_TOOLS_GetBodyEid(element, &design, &manufacturing, nullptr);
    showState(design, manufacturing, hideDesign);
    SHIP_BUILDING_TOOLS_SetMfgMode(element, hideDesign ? 1 : 0);
    // For an occurrence the part's own bodies are given the same display state in a second pass,
    // so that the part and this occurrence agree.
    if (OCC_is_occurrence(element)) {
        PART_part* part = elementPart(element);
        if (!part) return;
        tag_t partTag = OM_ask_object_tag(part);
        // Cleared again because the lookup writes a tag only when it finds a body; otherwise the
        // occurrence tags of the first pass could be left over.
        design = manufacturing = NULL_TAG;
        SHIP_BUILDING_TOOLS_GetBodyEid(partTag, &design, &manufacturing, nullptr);
        showState(design, manufacturing, hideDesign);
        SHIP_BUILDING_TOOLS_SetMfgMode(partTag, hideDesign ? 1 : 0);
    }
}

// A root without a part occurrence is tested as an element itself and given by its part tag.
// Otherwise only the direct children of the root are tested, not deeper levels, and they are given
// as part occurrences. A part placed twice under the root therefore appears twice.
void SHIP_BUILDING_TOOLS_FindAllDE(int filter, std::vector<tag_t>& elements) {
    PART_part* root = CONTEXT_ask_user_root_part_p();
    if (!root) return;
    tag_t rootOcc = ASSY_ask_root_part_occ(root);
    if (!rootOcc) {
        tag_t rootTag = OM_ask_object_tag(root);
        if (wanted(filter, SHIP_BUILDING_TOOLS_GetMfgMode(rootTag))) elements.push_back(rootTag);
        return;
    }
    for (tag_t child : ASSY_ask_part_occ_children(rootOcc))
        if (wanted(filter, SHIP_BUILDING_TOOLS_GetMfgMode(child))) elements.push_back(child);
}

// Both groups must be found before anything is refreshed. The two groups go to the callback first,
// then the members of each.
void SHIP_BUILDING_TOOLS_UpdateDisplayInPartNAV(tag_t part) {
    if (!g_updatePartNav || !part) return;
    FEATURE_RECORD *design = nullptr, *manufacturing = nullptr;
    groups(elementPart(part), &design, &manufacturing);
    if (!design || !manufacturing) return;
    g_updatePartNav(OM_ask_object_tag(design));
    g_updatePartNav(OM_ask_object_tag(manufacturing));
    for (FEATURE_RECORD* m : FSET_ask_group_members(design)) g_updatePartNav(OM_ask_object_tag(m));
    for (FEATURE_RECORD* m : FSET_ask_group_members(manufacturing)) g_updatePartNav(OM_ask_object_tag(m));
}

void SHIP_BUILDING_TOOLS_SetUpdatePartNAVPointer(SHIP_BUILDING_TOOLS_UpdatePartNAV_fn callback) {
    if (callback) g_updatePartNav = callback;
}

void SHIP_BUILDING_TOOLS_CallUpdatePartNAVPointer(tag_t object) {
    if (g_updatePartNav && object) g_updatePartNav(object);
}

bool SHIP_BUILDING_TOOLS_IsAlreadyExist(const std::vector<tag_t>& list, tag_t tag) {
    return std::find(list.begin(), list.end(), tag) != list.end();
}

// The returned style can be passed back later to restore the view.
int SHIP_BUILDING_TOOLS_SetRenderingStyle(int style) {
    if (style == -1) style = 0;
    int previous = VIEW_ask_work_view_rendering_style();
    if (previous != style) {
        VIEW_set_work_view_rendering_style(style);
        VIEW_regenerate_work_view();
    }
    return previous;
}

void SHIP_BUILDING_TOOLS_List() {
    std::string file, expanded;
    // A missing customer default, an unset variable or an empty path ends the call without a
    // message.
    if (!ReadCustomerDefault("PMAN_Ship_ShipbuildingTools_ManufacturingList_VisualReportingFile_WIN", &file)) return;
    if (!expandVariables(file, &expanded) || expanded.empty()) return;
    // This host has no visual reporting to load the report into: the list
    // cannot be shown, which is noted rather than raised.
    ERROR_note(__FILE__, __LINE__, 0, ("The manufacturing list needs visual reporting: " + expanded).c_str());
}

}  // namespace Ship
}  // namespace Vemo
