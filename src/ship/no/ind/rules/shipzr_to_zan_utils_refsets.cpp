// Rule-callable functions that organise the model: reference sets, links,
// names, display (hiding, layers, colours) and attributes (string attributes
// of objects, the profile-size text on kernel bodies).
//
// Writers answer false when an argument is not what they need or the host
// refused the change.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_to_zan_utils_frame.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/jam_host_interfaces.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/klink.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;
namespace ZrCall = Vemo::Ship::ZrCall;

namespace {

// The set from which SHIPZR_remove_dlist_from_refset also takes the objects it removes from
// another set.
const char kSpcSet[] = "SPC";
// The setter and the getter of the profile size find their attribute definition by this name.
// Changing it would cut the getter off from texts already stored under the old one.
const char kProfileSizeDef[] = "RAREVIRE/PROFILE_SIZE";
const int kRefsetHiddenLayer = 257;

// Membership is asked from the object's side: the sets holding the object are listed and searched
// for this one.
bool refsetIsMember(tag_t set, tag_t object) {
    std::vector<tag_t> sets = REFSET_ask_sets_of_object(object);
    return std::find(sets.begin(), sets.end(), set) != sets.end();
}

bool isObjectOrInstance(int kind) { return kind == ZRK_KIND_OBJECT || kind == ZRK_KIND_INSTANCE; }

// A displayable object: geometry the host can blank, put on a layer and
// gather in a reference set (not a part, an expression, a feature or a set).
bool isDisplayable(tag_t object) { return object && OBJ_is_displayable(object); }

// The object an attribute function reads: a face reference's face, any
// other object's tag.
tag_t attributeObject(const ZrCall::Frame& call) {
    OM::Object* o = nullptr;
    int classId = 0;
    if (!call.Object(1, &o, &classId)) return NULL_TAG;
    // Must come before the general case, which would return the tag of the reference instead of
    // the face it refers to.
    if (OM::IsSubClass(classId, FACE_REFERENCEClassId)) return FACEREF_ask_face(OM_ask_object_tag(o));
    return call.Tag(1);
}

// The kernel body of the profile-size functions: a feature's body, a body
// reference's; nothing for other objects.
tag_t profileSizeBody(const ZrCall::Frame& call) {
    OM::Object* o = nullptr;
    int classId = 0;
    if (!call.Object(1, &o, &classId)) return NULL_TAG;
    tag_t t = OM_ask_object_tag(o);
    // Features are matched by exact class id, body references together with their subclasses. Any
    // other class gets NULL_TAG, which both callers treat as no body.
    if (classId == FEATURE_RECORDClassId || OM::IsSubClass(classId, BREF_referenceClassId))
        return ZrCall::KernelBodyOf(t);
    return NULL_TAG;
}

}  // namespace

// The whole list is checked before the set is looked up or made, so a refused list leaves the part
// unchanged. An empty list passes the check: the set is created if needed and the answer is true.
SHIPZR_FUNCTION(SHIPZR_add_dlist_to_refset) {
    call.SetBoolean(false);
    const char* name = call.String(1);
    ZRK_list_s* list = nullptr;
    PART_part* work = CONTEXT_ask_work_part();
    if (!name || !*name || !call.List(2, &list) || !work) return;
    std::vector<tag_t> tags = ZrCall::ListToTags(list);
    // A set gathers displayable objects only: a list with anything else in it
    // makes and adds nothing, and the rule hears of it.
    if (!std::all_of(tags.begin(), tags.end(), isDisplayable)) return;
    tag_t set = OCC_find_ref_set_by_name(work, name);
    if (!set) {
        // A new set is placed at the origin with an identity matrix, so it adds no shift or
        // rotation.
        const double origin[3] = {0, 0, 0};
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        set = PART_create_ref_set(work, name, origin, identity);
    }
    // Collects only what is new, since a rule's list may repeat objects or name present members.
    // For the list a, b, a with b already in the set, only a is added, once.
    std::vector<tag_t> add;
    for (tag_t t : tags)
        if (!refsetIsMember(set, t) && std::find(add.begin(), add.end(), t) == add.end()) add.push_back(t);
    if (!add.empty()) REFSET_add_members(set, static_cast<int>(add.size()), add.data());
    call.SetBoolean(true);
}

// Unlike the adding function, this one never creates the set: an unknown name answers false.
// Objects that aren't members are passed over and don't change the answer.
SHIPZR_FUNCTION(SHIPZR_remove_dlist_from_refset) {
    call.SetBoolean(false);
    const char* name = call.String(1);
    ZRK_list_s* list = nullptr;
    PART_part* work = CONTEXT_ask_work_part();
    if (!name || !call.List(2, &list) || !work) return;
    std::vector<tag_t> tags = ZrCall::ListToTags(list);
    tag_t set = OCC_find_ref_set_by_name(work, name);
    tag_t spc = OCC_find_ref_set_by_name(work, kSpcSet);
    if (!set) return;
    for (tag_t t : tags) {
        if (!refsetIsMember(set, t)) continue;
        REFSET_remove_members(set, 1, &t);
        // An object leaves the SPC set only if it was a member of the named set. The comparison
        // with set avoids a second removal when the rule named SPC itself.
        if (spc && spc != set && refsetIsMember(spc, t)) REFSET_remove_members(spc, 1, &t);
    }
    call.SetBoolean(true);
}

// The set is returned inside a list of one element, so a rule can tell "no such set" by the empty
// list.
SHIPZR_FUNCTION(SHIPZR_get_refset_hostpointer_from_name) {
    call.SetEmptyList();
    const char* name = call.String(1);
    PART_part* work = CONTEXT_ask_work_part();
    tag_t set = name && work ? OCC_find_ref_set_by_name(work, name) : NULL_TAG;
    if (!set) return;  // no set: the empty list
    ZrCall::Values list(call.Instance());
    list.Adopted(set);
    call.Set(list.Make());
}

// Both the value kind and the object type are checked first, so REFSET_ask_name is reached only
// with a reference set. Anything else gives the null string.
SHIPZR_FUNCTION(SHIPZR_get_refset_name_from_hostpointer) {
    call.SetString(nullptr);
    if (call.Kind(1) != ZRK_KIND_OBJECT) return;
    tag_t set = call.Tag(1);
    if (OBJ_ask_type(set) != OBJ_TYPE_REFERENCE_SET) return;
    call.SetString(REFSET_ask_name(set).utf8_str());
}

SHIPZR_FUNCTION(SHIPZR_get_refset_members) {
    call.SetEmptyList();
    if (call.Kind(1) != ZRK_KIND_OBJECT) return;
    tag_t set = call.Tag(1);
    if (OBJ_ask_type(set) != OBJ_TYPE_REFERENCE_SET) return;
    ZrCall::Values list(call.Instance());
    for (tag_t m : REFSET_ask_members(set)) {
        FEATURE_RECORD* record = FREC_ask_frec_of_object(m);
        // Leaves out suppressed features. The tag comparison limits this to members that are
        // themselves the feature record: a member that merely belongs to a suppressed feature,
        // such as its body, stays in the list.
        if (record && OM_ask_object_tag(record) == m && FREC_is_suppressed(record)) continue;
        list.Adopted(m);
    }
    call.Set(list.Make());
}

// Not an exact counterpart of SHIPZR_get_refset_members: suppressed features aren't filtered out
// here, so the two can give different lists for the same set.
SHIPZR_FUNCTION(SHIPZR_get_refset_members_from_name) {
    call.SetEmptyList();
    const char* name = call.String(1);
    PART_part* work = CONTEXT_ask_work_part();
    tag_t set = name && work ? OCC_find_ref_set_by_name(work, name) : NULL_TAG;
    if (!set) return;
    ZrCall::Values list(call.Instance());
    for (tag_t m : REFSET_ask_members(set)) list.Adopted(m);
    call.Set(list.Make());
}

// The argument only serves to find the part; the loop then goes through that part's features and
// gives those with a broken link an empty name. True is also the answer when no link was broken.
SHIPZR_FUNCTION(SHIPZR_rename_broken_link_features) {
    call.SetBoolean(false);
    if (call.Kind(1) != ZRK_KIND_OBJECT) return;
    tag_t t = call.Tag(1);
    PART_part* part = t ? PART_ask_part_of_object(t) : nullptr;
    if (!part) return;
    for (FEATURE_RECORD* record : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        tag_t r = OM_ask_object_tag(record);
        if (FERREL_is_link_broken(r)) SHIPZR_set_zan_object_name(r, "");
    }
    call.SetBoolean(true);
}

SHIPZR_FUNCTION(SHIPZR_is_datum_link_broken) {
    call.SetBoolean(false);
    tag_t t = call.Tag(1);
    if (t) call.SetBoolean(FERREL_is_link_broken(t));
}

// True is the starting answer, so a value that isn't an object, or an object that can't be
// displayed, counts as suppressed. A displayable object without a feature record counts as not
// suppressed.
SHIPZR_FUNCTION(SHIPZR_is_ferrel_datum_suppressed) {
    call.SetBoolean(true);
    if (call.Kind(1) != ZRK_KIND_OBJECT) return;
    tag_t t = call.Tag(1);
    if (!isDisplayable(t)) return;
    FEATURE_RECORD* record = FREC_ask_frec_of_object(t);
    call.SetBoolean(record && FREC_is_suppressed(record));
}

// The list has two integers whatever the argument: a value that isn't an object gives 0 and 0.
// Objects pass through FeatureToBody first, so for a feature with a body the numbers describe the
// body.
SHIPZR_FUNCTION(SHIPZR_get_object_type_subtype) {
    int type = 0, subtype = 0;
    if (call.Kind(1) == ZRK_KIND_OBJECT) OBJ_ask_type_and_subtype(ZrCall::FeatureToBody(call.Tag(1)), &type, &subtype);
    ZrCall::Values list(call.Instance());
    list.Integer(type).Integer(subtype);
    call.Set(list.Make());
}

// Both accepted kinds are turned into text from the argument value itself; the branches differ
// only in how they check that something stands behind it. Other kinds leave the null string.
SHIPZR_FUNCTION(SHIPZR_get_instance_string) {
    call.SetString(nullptr);
    int kind = call.Kind(1);
    char* text = nullptr;
    if (kind == ZRK_KIND_INSTANCE) {
        tag_t t = call.Tag(1);
        if (!t) return;
        text = ZRK_ask_value_string(call.Arg(1));
    } else if (kind == ZRK_KIND_OBJECT) {
        OM::Object* o = nullptr;
        int classId = 0;
        if (!call.Object(1, &o, &classId)) return;
        text = ZRK_ask_value_string(call.Arg(1));
    } else {
        return;
    }
    call.SetString(text ? text : "");
    SM_free(text);
}

SHIPZR_FUNCTION(SHIPZR_hide_displayable_object) {
    call.SetBoolean(false);
    bool hide = false;
    int layer = 0;
    if (!isObjectOrInstance(call.Kind(1)) || !call.Boolean(2, &hide)) return;
    tag_t t = call.Tag(1);
    if (!isDisplayable(t)) return;
    // Made before the first change and kept until the function returns, so blanking and layer
    // changes in both branches happen while it is in force.
    ZrCall::WorkPartSwitch work(t);
    if (hide) {
        auto* display = static_cast<JAM::DisplayableObject_Interface*>(
            JAM::ClassInitializer::GetUnjournalledInterface("DisplayableObject"));
        if (!display) return;
        // Blanking is skipped for an object already blanked, but the move to the hidden layer
        // still takes place, so a repeated call ends in the same state.
        if (!display->IsBlanked(t)) display->Blank(t);
        PART_set_layer(t, kRefsetHiddenLayer);
        call.SetBoolean(true);
    } else if (call.Integer(3, &layer)) {
        PART_set_layer(t, layer);
    }
}

// All four arguments are read before anything is touched, so a missing layer or colour leaves the
// body's name unchanged too.
SHIPZR_FUNCTION(SHIPZR_set_feature_body_name_layer_and_color) {
    call.SetBoolean(false);
    OM::Object* o = nullptr;
    int classId = 0;
    const char* name = call.String(2);
    int layer = 0, colour = 0;
    if (!call.Object(1, &o, &classId) || !name || !call.Integer(3, &layer) || !call.Integer(4, &colour)) return;
    tag_t t = OM_ask_object_tag(o);
    // A linked object is exchanged for the external one behind it. This has to precede the
    // IsFeature test, because the cast to FEATURE_RECORD below relies on that test having been
    // made on the final tag.
    if (tag_t external = KLINK_ask_external_zan_object(t)) t = external;
    if (!ZrCall::IsFeature(t)) return;
    std::vector<tag_t> bodies = FREC_ask_body_eids(static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(t)));
    if (bodies.empty()) return;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only the first body of the feature gets the name, colour and layer; further bodies stay as
    // they are.
    tag_t body = bodies.front();
    OBJ_set_name(body, upper.c_str());  // an empty name removes it
    DISPLAY_set_color(body, colour);
    PART_set_layer(body, layer);
    call.SetBoolean(true);
}

// Builds a new list from the tags of the objects in the given one, keeping their order and
// skipping null entries. Only the array is freed, not the objects it points to.
SHIPZR_FUNCTION(SHIPZR_remove_hp_part_dependancy) {
    call.SetEmptyList();
    ZRK_list_s* list = nullptr;
    if (!call.List(1, &list)) return;
    ZrCall::Values out(call.Instance());
    int n = 0;
    OM::Object** objects = SHIPZR_zr_list_to_objects(list, &n);
    for (int i = 0; i < n; ++i)
        if (objects[i]) out.Object(OM_ask_object_tag(objects[i]));
    SM_free(objects);
    call.Set(out.Make());
}

SHIPZR_FUNCTION(SHIPZR_get_attr_string_value) {
    OM::Object* o = nullptr;
    int classId = 0;
    // This check separates two outcomes: without an object no value is set at all, while an object
    // lacking the attribute, or a missing title, gives empty text.
    if (!call.Object(1, &o, &classId)) return;
    tag_t t = attributeObject(call);
    const char* title = call.String(2);
    Attr::UserAttribute a;
    if (t && title && Attr::GetUserAttribute(t, title, Attr::TYPE_STRING, &a))
        call.SetStringValue(a.value.GetString().utf8_str());
    else
        call.SetStringValue("");
}

// The title must not be empty, but an empty value is allowed and stored as such. The work-part
// switch has to exist before the attribute is written.
SHIPZR_FUNCTION(SHIPZR_set_attr_string_value) {
    call.SetBoolean(false);
    tag_t t = ZrCall::FeatureToBody(call.Tag(1));
    const char* title = call.String(2);
    const char* value = call.String(3);
    if (!t || !title || !*title || !value) return;
    ZrCall::WorkPartSwitch work(t);
    Attr::SetUserAttribute(t, "", title, Attr::Value(UString(value)));
    call.SetBoolean(true);
}

SHIPZR_FUNCTION(SHIPZR_delete_string_attr) {
    call.SetBoolean(false);
    tag_t t = attributeObject(call);
    const char* title = call.String(2);
    if (!t || !title) return;
    // For an occurrence the attribute is deleted on its prototype. The prototype's part may be
    // only partly loaded, so it is fully loaded before the deletion.
    if (OCC_is_occurrence(t)) {
        t = OCC_ask_prototype(t);
        PART_part* part = PART_ask_part_of_object(t);
        if (part && !PART_is_fully_loaded(part)) {
            PART_load_status_s status;
            PART_ensure_parts_fully_loaded(1, &part, &status);
            PART_free_load_status(&status);
        }
    }
    Attr::DeleteUserAttribute(t, title, Attr::TYPE_STRING);
    call.SetBoolean(true);
}

// Finds or creates in two steps: first the definition by name, then the attribute of that
// definition on the body. An existing attribute is reused, so a second call replaces the text
// instead of adding another attribute.
SHIPZR_FUNCTION(SHIPZR_set_profile_size_qgAttr) {
    call.SetBoolean(false);
    tag_t body = profileSizeBody(call);
    const char* text = call.String(2);
    if (!body || !text) return;
    tag_t def = NULL_TAG;
    QG_ATTDEF_find(kProfileSizeDef, &def);
    if (!def) {
        const int owners[1] = {5006};
        const int fields[2] = {5903, 5903};
        // The 1 before owners and the 2 before fields are the lengths of those arrays and must
        // change together with them.
        QG_ATTDEF_sf_t sf{kProfileSizeDef, 5806, 1, owners, 2, fields, nullptr};
        QG_ATTDEF_create(&sf, &def);
    }
    tag_t attrib = NULL_TAG;
    QG_ENTITY_ask_first_attrib(body, def, &attrib);
    if (!attrib) QG_ATTRIB_create_empty(body, def, &attrib);
    // The text goes into field 0, the one SHIPZR_get_profile_size_qgAttr reads; the two indexes
    // must stay equal.
    QG_ATTRIB_set_string(attrib, 0, text);
    call.SetBoolean(true);
}

// Purely a reader: it creates neither definition nor attribute. A missing body, definition,
// attribute or text leaves the empty string set at the start.
SHIPZR_FUNCTION(SHIPZR_get_profile_size_qgAttr) {
    call.SetString("");
    tag_t body = profileSizeBody(call);
    if (!body) return;
    tag_t def = NULL_TAG;
    QG_ATTDEF_find(kProfileSizeDef, &def);
    tag_t attrib = NULL_TAG;
    // Without a definition there can be no attribute to look for, so attrib stays null and the
    // next line returns.
    if (def) QG_ENTITY_ask_first_attrib(body, def, &attrib);
    if (!attrib) return;
    char* text = nullptr;
    QG_ATTRIB_ask_string(attrib, 0, &text);
    if (text) call.SetString(text);
    SM_free(text);
}
