/*
 * Reads, compares and writes string attributes on host objects and on kernel entities, and turns
 * tags into class-checked objects. The host side runs through one reader and one writer that first
 * go to the prototype of the tag, and the comparisons build on that reader. The kernel side finds
 * an attribute through its named definition, which the setter creates on demand and the getter
 * does not.
 */
#include "ship/no/ind/core/ship_utils_attributes.h"

#include <cstring>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace Vemo {
namespace Ship {

// A missing attribute is false even when the value asked for is empty, because the lookup decides
// before the comparison. The length test is in bytes and applies to both modes.
bool SHIP_UTILS_HasAttributeValue(tag_t tag, const char* title, const char* value, bool exact) {
    UString held;
    if (!SHIP_UTILS_GetAttributeValue(tag, title, &held)) return false;
    const std::string& a = held.str();
    std::string b = OrEmpty(value);
    if (a.size() != b.size()) return false;
    return exact ? a == b : EqualIgnoringCase(a, b);
}

bool SHIP_UTILS_GetAttributeValue(tag_t tag, const char* title, UString* out) {
    Attr::UserAttribute a;
    tag_t holder = Kernel::Prototype(tag);
    // A tag without a prototype counts as having no attribute, so `out` is cleared just as for a
    // missing title.
    bool found = holder && Attr::GetUserAttribute(holder, OrEmpty(title), Attr::TYPE_STRING, &a);
    if (out) *out = found ? a.value.GetString() : UString();
    return found;
}

void SHIP_UTILS_SetAttributeValue(tag_t tag, const char* title, const UString& value) {
    Attr::SetUserAttribute(Kernel::Prototype(tag), "", OrEmpty(title), Attr::Value(value));
}

// Declared with the part helpers (ship_utils_parts.h); defined beside the
// attribute reader it uses, so that a library that holds these helpers
// without the part helpers can name a part's reference set too.
std::string OwnReferenceSetName(const PART_part* part) {
    // Without an active ZANMGR the part's own name serves. With it the name comes from the
    // DB_PART_NAME attribute, and a part that lacks the attribute gives an empty string.
    if (!ZANMGR_is_active()) return PART_ask_name(part).str();
    UString name;
    SHIP_UTILS_GetAttributeValue(OM_ask_object_tag(part), "DB_PART_NAME", &name);
    return name.str();
}

}  // namespace Ship
}  // namespace Vemo

bool SHIP_UTILS_zantag_has_attribute_value(tag_t tag, const char* title, const char* value) {
    return Ship::SHIP_UTILS_HasAttributeValue(tag, title, value, false);
}

bool SHIP_UTILS_qgtag_has_attribute_value(tag_t entity, const char* title, const char* value) {
    return SHIP_UTILS_zantag_has_attribute_value(TOPOL_ask_object_of_kernel(entity), title, value);
}

void SHIP_UTILS_Set_Attr_Value_No_Update(tag_t tag, const char* title, const char* value) {
    // The comparison ignores case, so an attribute holding "Abc" is left as it is when "ABC" is
    // asked for.
    if (!Ship::SHIP_UTILS_HasAttributeValue(tag, title, value, false))
        Ship::SHIP_UTILS_SetAttributeValue(tag, title, UString(Ship::OrEmpty(value)));
}

void SHIP_UTILS_set_qg_type_attr(tag_t entity, const char* definition, int field, const char* value) {
    if (!Ship::Kernel::Alive(entity)) return;
    tag_t def = Ship::FindKernelAttributeDefinition(definition);
    if (!def) {
        // The marks name faces and edges: whichever of them is marked first,
        // the definition must take both (and the class of the entity marked).
        int owner = 0;
        QG_ENTITY_ask_class(entity, &owner);
        std::vector<int> owners = {QG_CLASS_face, QG_CLASS_edge};
        // A face or an edge gives two owner classes; an entity of another class adds its own as a
        // third. The owners matter only on creation: a definition that is found is used as it
        // stands.
        if (owner != QG_CLASS_face && owner != QG_CLASS_edge) owners.push_back(owner);
        static const int fields[] = {QG_ATTRIB_field_string, QG_ATTRIB_field_string};
        QG_ATTDEF_sf_t sf{};
        sf.name = definition;
        sf.attdef_class = QG_ATTDEF_class_06;
        sf.n_owner_types = static_cast<int>(owners.size());
        sf.owner_types = owners.data();
        sf.n_field_types = 2;
        sf.field_types = fields;
        QG_ATTDEF_create(&sf, &def);
    }
    tag_t attrib = 0;
    // The first attribute is reused, so repeated calls write to the same one, and setting one
    // field does not touch the other.
    QG_ENTITY_ask_first_attrib(entity, def, &attrib);
    if (!attrib) QG_ATTRIB_create_empty(entity, def, &attrib);
    QG_ATTRIB_set_string(attrib, field, Ship::OrEmpty(value));
}

char* SHIP_UTILS_get_qg_attr_value(tag_t entity, const char* definition, int field) {
    if (!Ship::Kernel::Alive(entity)) return nullptr;
    tag_t def = Ship::FindKernelAttributeDefinition(definition);
    if (!def) return nullptr;
    tag_t attrib = 0;
    QG_ENTITY_ask_first_attrib(entity, def, &attrib);
    if (!attrib) return nullptr;
    char* text = nullptr;
    QG_ATTRIB_ask_string(attrib, field, &text);
    return text;
}

char* SHIP_UTILS_convert_to_upper(const char* text) {
    if (!text) return nullptr;
    // Copied into host memory because the converted string ends with this statement.
    return SM_string_copy(Ship::UpperCaseUtf8(text, 255).c_str());
}

bool SHIP_UTILS_isTagSubClass(tag_t tag, int classId) {
    // Tests the prototype, whereas SHIP_UTILS_ask_object_of_class below tests the object of the
    // tag itself. An occurrence can therefore pass here and raise there.
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(Ship::Kernel::Prototype(tag)) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), classId);
}

OM::Object* SHIP_UTILS_ask_object_of_class(tag_t tag, int classId, const char* className) {
    if (!tag) return nullptr;
    OM::Object* o = TAG_ask_pointer_of_tag(tag);
    if (!o) OM::ThrowDeletedTagError(tag, className);
    if (!OM::IsSubClass(o->GetClassId(), classId)) OM::ThrowBadObjectError(o, className);
    return o;
}

OM::Object* SHIP_UTILS_ask_object_of_tag(tag_t tag, int classId, const char* className) {
    // Tag 0 has to be caught here, since the call at the end would answer it with null instead of
    // raising.
    if (!tag) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    if (RDEBUG_ask_check_level() > 0) OM::OM_check_tag_class(__FILE__, __LINE__, tag, classId);
    return SHIP_UTILS_ask_object_of_class(tag, classId, className);
}

bool SHIP_UTILS_findAnchorPointName(tag_t tag, UString& name) {
    UString type;
    if (!Ship::SHIP_UTILS_GetAttributeValue(tag, "MK_TYPE", &type)) return false;
    // Other types also answer true but leave the name alone, so a true result alone does not mean
    // that an anchor point was found.
    if (Ship::EqualIgnoringCase(type.str(), "ANCHOR_POINT") || Ship::EqualIgnoringCase(type.str(), "DEFAULT_ANCHOR_POINT")) {
        UString own = OBJ_ask_name(tag);
        name = own.empty() ? UString("Point") : own;
    }
    return true;
}
