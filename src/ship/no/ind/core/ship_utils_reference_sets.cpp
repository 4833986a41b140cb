/*
 * Finds objects, solids and sketch anchor points by attribute or name, collects members in
 * reference sets of the work part, and gives objects ship attributes through a journalled holder.
 * The searches compare values without regard to case and append to the caller's vector without
 * clearing it, so several calls add up. Looking up an anchor point by name first gathers the
 * sketch's anchor points and then compares names. Setting attributes creates a holder, fills it
 * and destroys it in that order, and turns a host exception on the way into a returned code.
 */
#include "ship/no/ind/core/ship_utils_reference_sets.h"

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/env.h"
#include "vemo/jam.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"

using namespace Vemo;

namespace {

bool attributeEquals(tag_t object, const char* title, const std::string& value) {
    UString held;
    // An object without the attribute does not match, even when the wanted value is empty.
    return Ship::SHIP_UTILS_GetAttributeValue(object, title, &held) && Ship::EqualIgnoringCase(held.str(), value);
}

bool isAnchorPoint(tag_t object) {
    UString type;
    if (!Ship::SHIP_UTILS_GetAttributeValue(object, "MK_TYPE", &type)) return false;
    return Ship::EqualIgnoringCase(type.str(), "ANCHOR_POINT") ||
           Ship::EqualIgnoringCase(type.str(), "DEFAULT_ANCHOR_POINT");
}


}  // namespace

namespace Vemo {
namespace Ship {

tag_t SHIP_UpdateReferenceSet(const std::vector<tag_t>& members, const UString& name, const double origin[3],
                              const double matrix[9]) {
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) return NULL_TAG;
    // Search and creation both use the upper-case name, so "Deck" and "DECK" lead to the same set
    // and a second call extends the first one's set.
    std::string upper = UpperCaseUtf8(name.str());
    tag_t set = OCC_find_ref_set_by_name(work, upper.c_str());
    if (!set) {
        // A failed creation is reported here and answered with NULL_TAG. Adding the members lies
        // outside this block, so an exception raised there reaches the caller.
        try {
            set = PART_create_ref_set(work, upper.c_str(), origin, matrix);
        } catch (Error::Exception& e) {
            e.SetLocation(__FILE__, __LINE__);
            ERROR_report(e);
            return NULL_TAG;
        }
        if (!set) return NULL_TAG;
    }
    // Members are only added; those already in the set stay. For a set that existed before, origin
    // and matrix are not used.
    if (!members.empty()) REFSET_add_members(set, static_cast<int>(members.size()), members.data());
    return set;
}

tag_t SHIP_UpdateReferenceSet(const std::vector<tag_t>& members, const char* name, const double origin[3],
                              const double matrix[9]) {
    return SHIP_UpdateReferenceSet(members, UString(name), origin, matrix);
}

bool SHIP_CyclePartByTypeAttribute(tag_t part, int type, const int* subtype, const char* title, const UString& value,
                                   std::vector<tag_t>& objects) {
    PART_part* p = Ship::PartOfTag(part);
    if (!p) return false;
    std::string upperTitle = UpperCaseUtf8(title ? title : "");
    // Tells whether this call added something, whatever the vector held before.
    bool appended = false;
    for (tag_t object : OBJ_ask_objects_of_type(p, type)) {
        // The subtype comes as a pointer so that null can mean any subtype while 0 remains a value
        // to ask for.
        if (subtype) {
            int s = 0;
            OBJ_ask_type_and_subtype(object, nullptr, &s);
            if (s != *subtype) continue;
        }
        if (!attributeEquals(object, upperTitle.c_str(), value.str())) continue;
        objects.push_back(object);
        appended = true;
    }
    return appended;
}

void SHIP_UTILS_FindSolidsByAttribute(tag_t partOrOccurrence, const std::vector<UString>& titles, const char* value,
                                      std::vector<tag_t>& bodies) {
    // A null value is searched for as empty text.
    std::string wanted = value ? value : "";
    // The titles are alternatives, and a body is added once for each title that holds the value:
    // one matching two titles appears twice.
    for (tag_t body : BodiesOfPartOrOccurrence(partOrOccurrence))
        for (const UString& title : titles)
            if (attributeEquals(body, title.utf8_str(), wanted)) bodies.push_back(body);
}

void SHIP_UTILS_FindSolidsByAttribute(tag_t partOrOccurrence, const char* title, const char* value,
                                      std::vector<tag_t>& bodies) {
    SHIP_UTILS_FindSolidsByAttribute(partOrOccurrence, std::vector<UString>{UString(title)}, value, bodies);
}

}  // namespace Ship
}  // namespace Vemo

bool SHIP_UTILS_findTotalAnchorPointTag(tag_t sketchFeature, std::vector<tag_t>& points) {
    // Feature 0 is treated like a feature without a sketch: false, with the vector untouched.
    tag_t sketch = sketchFeature ? SKETCH_ask_sketch_of_feature(sketchFeature) : NULL_TAG;
    if (!sketch) return false;
    for (tag_t member : SKETCH_ask_geometry(sketch))
        if (OBJ_ask_type(member) == OBJ_TYPE_POINT && isAnchorPoint(member)) points.push_back(member);
    // True says that there was a sketch to search, not that it holds anchor points; callers must
    // look at the vector for that.
    return true;
}

bool SHIP_UTILS_findAnchorPointTagByName(tag_t sketchFeature, const UString& name, tag_t* point) {
    // Cleared first, so a failed search leaves no old tag behind. A null pointer is allowed for
    // callers that only ask whether the name exists.
    if (point) *point = NULL_TAG;
    std::vector<tag_t> anchors;
    // The answer can be ignored: without a sketch the list stays empty and the function ends with
    // false.
    SHIP_UTILS_findTotalAnchorPointTag(sketchFeature, anchors);
    for (tag_t anchor : anchors) {
        UString anchorName;
        SHIP_UTILS_findAnchorPointName(anchor, anchorName);
        // The first match in the order of the sketch's geometry wins when several anchor points
        // share a name.
        if (Ship::EqualIgnoringCase(anchorName.str(), name.str())) {
            if (point) *point = anchor;
            return true;
        }
    }
    return false;
}

namespace {

// A logical customer default; false when no default defines the key.
bool logicalDefault(const char* key) {
    try {
        return PMAN_ask_logical(key);
    } catch (Error::Exception& e) {
        // Only an undefined key counts as false; other failures are passed on, so that they are
        // not mistaken for a switched-off default.
        if (e.askCode() != ERROR_PMAN_UNKNOWN_KEY) throw;
        return false;
    }
}

// The host keeps no attribute templates whose reading could fail, so its
// ship-attribute error flag is always clear.
int shipAttributeErrorFlag() { return 0; }

// A ship attribute holder of the part, made through the ship collection.
tag_t createAttributeHolder(tag_t part) {
    JAM::ProgramCall create(part);
    Ship::CallAutomationMember("Features.ShipCollection", 0, "CreateShipAttributeHolder", create, true);
    // The new holder comes back as the call's first output. The caller has to destroy it.
    tag_t holder = *create.Out<tag_t>(0);
    if (!holder) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "The ship collection made no ship attribute holder.");
    return holder;
}

}  // namespace

int SHIP_UTILS_addAttribute(tag_t part, int count, const tag_t* objects, bool creating, bool* showDialog) {
    // Nothing to do is a success, and *showDialog is left as the caller set it.
    if (count <= 0) return 0;
    // Both defaults are read outside the try block below, so a failure other than an unknown key
    // leaves this function as an exception.
    bool onCreate = logicalDefault("PMAN_Ship_Project_Settings_Custom_Attributes_Display_Attr_Dlog_Create");
    bool onEdit = logicalDefault("PMAN_Ship_Project_Settings_Custom_Attributes_Display_Attr_Dlog_Edit");
    int result = shipAttributeErrorFlag();
    // When creating, the default is written whether true or false. When editing, only true is
    // written: with the edit default off, the caller's own value stands.
    if (showDialog) {
        if (creating)
            *showDialog = onCreate;
        else if (onEdit)
            *showDialog = true;
    }
    // Every call is journalled, so that a recorded journal sets the same
    // attributes again when it is replayed.
    tag_t holder = NULL_TAG;
    try {
        // Raised inside the block, so that missing objects end as a reported error and a returned
        // code like the other failures here.
        if (!objects) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No objects to give attributes.");
        holder = createAttributeHolder(part);
        JAM::ProgramCall set(holder);
        set.AddTags(std::vector<tag_t>(objects, objects + count));
        Ship::CallAutomationMember("Features.ShipDesign.ShipAttributeHolder", 0, "SetAttributesToObjects", set, true);
        // The tag moves to a second variable before the destruction, since the handler below
        // destroys whatever holder still names.
        tag_t done = holder;
        holder = NULL_TAG;  // a failing destruction is not tried twice
        if (int code = SHIP_UTILS_destroy_builder_journalled(done)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        // Reached with a holder when setting the attributes failed. The code of this clean-up is
        // dropped, so the first error remains the one reported and returned.
        if (holder) SHIP_UTILS_destroy_builder_journalled(holder);
        ERROR_report(e);
        // The flag alone would say all went well: the failure is the answer.
        result = e.askCode() ? e.askCode() : ERROR_INTERNAL;
    }
    return result;
}

bool SHIP_UTILS_is_line(tag_t tag) {
    // Checked before the tag is used for anything else, so a deleted object simply answers false.
    if (!OBJ_is_alive(tag)) return false;
    tag_t object = Ship::Kernel::Prototype(tag);
    // The prototype is what must belong to a part, which also lets an occurrence of a line pass;
    // the type is then asked of the given tag itself.
    if (!object || !PART_ask_part_of_object(object)) return false;
    return OBJ_ask_type(tag) == OBJ_TYPE_LINE;
}
