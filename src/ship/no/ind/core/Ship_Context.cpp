// The ship context: which part of the assembly is the ship's container and
// the name of the ship system being worked on.
#include <cctype>
#include <cstring>
#include <set>

#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_Constants.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "vemo/attr.h"
#include "vemo/env.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kContextSource = "src/ship/no/ind/Ship_Context";
const int kInvalidContainer = 3686421;

// Ids of the two registered callbacks; zero means there is nothing to remove.
int g_deleteCallback = 0;
int g_workPartCallback = 0;

// A separate flag marks the title as read, so an empty title is kept too and the file is not read
// again on each call.
struct ComponentTypeTitle {
    bool read = false;
    std::string title;
};
ComponentTypeTitle& componentTypeTitle() {
    static ComponentTypeTitle t;
    return t;
}

// Copies the host's text before freeing it; a key without a value gives an empty string.
std::string configValue(const std::string& key) {
    char* v = SHIP_UTILS_get_value_from_file("rarevire_manufacturing_config.dat", key.c_str());
    std::string out = v ? v : "";
    SM_free(v);
    return out;
}

// The component-type title: the value stored under the key that
// "COMPONENT_TYPE" names.
const std::string& contextComponentTitle() {
    ComponentTypeTitle& t = componentTypeTitle();
    if (!t.read) {
        t.title = configValue(configValue("COMPONENT_TYPE"));
        t.read = true;
    }
    return t.title;
}

bool hasTextAttribute(const PART_part* part, const char* title) {
    return part && Attr::HasUserAttribute(OM_ask_object_tag(part), title, Attr::TYPE_STRING);
}

// The client pointer carries the context's tag, not its address, so each callback looks the object
// up afresh. A zero tag, a tag without an object or an object of another class gives null.
Context* contextOf(void* client) {
    tag_t tag = static_cast<tag_t>(reinterpret_cast<std::uintptr_t>(client));
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && o->GetClassId() == ContextClassId ? static_cast<Context*>(o) : nullptr;
}

// Drops the stored container when that very part is being deleted, so the context does not keep a
// pointer to it.
void partDeleted(tag_t part, void* client) {
    Context* c = contextOf(client);
    if (c && c->GetContainerPart() && OM_ask_object_tag(c->GetContainerPart()) == part) c->SetContainerPart(nullptr);
}

// A new work part takes over as container only if it carries the container attribute, whose value
// becomes the system name. Moving to an unmarked part leaves container and name as they were.
void workPartChanged(PART_part*, PART_part* work, void* client) {
    Context* c = contextOf(client);
    if (!c || !work || work == c->GetContainerPart()) return;
    Attr::UserAttribute a;
    if (!Attr::GetUserAttribute(OM_ask_object_tag(work), kShipContainerTitle, Attr::TYPE_STRING, &a)) return;
    c->SetSystemName(a.value.GetString());
    c->SetContainerPart(work);
}

PART_part* partOfTag(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && o->GetClassId() == PART_partClassId ? static_cast<PART_part*>(o) : nullptr;
}

bool enabled(const char* value) {
    if (!value) return false;
    std::string v;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (const char* p = value; *p; ++p) v += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return v == "1" || v == "yes" || v == "true" || v == "on";
}

}  // namespace

void Context::InitCreate() {
    SetContainerPart(nullptr);
    SetSystemName(UString("System001"));
    // Hands over the tag in the form contextOf decodes; the two must change together.
    void* client = reinterpret_cast<void*>(static_cast<std::uintptr_t>(OM_ask_object_tag(this)));
    g_deleteCallback = PART_add_start_delete_part_cb(&partDeleted, client);
    g_workPartCallback = CONTEXT_add_chg_work_part_cb(&workPartChanged, client);
}

void Context::implement_destroy() {
    if (g_deleteCallback) PART_remove_start_delete_part_cb(g_deleteCallback);
    if (g_workPartCallback) CONTEXT_remove_chg_work_part_cb(g_workPartCallback);
    // Clearing the ids keeps a repeated call from removing the same callbacks twice.
    g_deleteCallback = g_workPartCallback = 0;
}

UString Context::GetContainerSystem(PART_part* part) const {
    Attr::UserAttribute a;
    if (!part || !Attr::GetUserAttribute(OM_ask_object_tag(part), kShipContainerTitle, Attr::TYPE_STRING, &a))
        return UString();
    return a.value.GetString();
}

bool Context::IsContainerPart(const PART_part* part) const { return hasTextAttribute(part, kShipContainerTitle); }

bool Context::IsContainerPart(tag_t object) const {
    if (!object) return false;
    return IsContainerPart(PART_ask_part_of_object(object));
}

// Either attribute is enough. The second title comes from the configuration file, which is
// consulted only when the first attribute is not found.
bool Context::IsShipPart(const PART_part* part) const {
    return hasTextAttribute(part, "VUZ_TYPE") || hasTextAttribute(part, contextComponentTitle().c_str());
}

bool Context::AllowShipStructureApps() const { return enabled(ENV_translate_variable("ZANII_NATIVE_SHIP_STRUCTURE")); }

bool Context::IsContainerCandidate(tag_t partTag) const {
    PART_part* part = partOfTag(partTag);
    if (!part) return false;
    // A fully loaded part is judged by its read-only state, any other by whether its file can be
    // written.
    bool writable = PART_is_fully_loaded(part) ? !PART_is_read_only(part) : PART_can_write_file(part);
    return writable && !PART_ask_enforce_piece_part(part) && !IsShipPart(part);
}

// Adds to the candidate test that the part belongs to the assembly under the user's root part.
bool Context::IsValidContainerPart(PART_part* part) const {
    return part && IsContainerCandidate(OM_ask_object_tag(part)) &&
           ASSY_is_in_assembly(part, CONTEXT_ask_user_root_part_p());
}

void Context::MarkAsContainerPart(PART_part* part, const UString& name) const {
    // The check comes before the attribute is written, so a rejected part stays unmarked.
    if (!part || !IsValidContainerPart(part)) ERROR_raise(kContextSource, __LINE__, kInvalidContainer, nullptr);
    Attr::Value value(name);
    value.SetLocked(true);
    value.SetLockedNow();
    Attr::SetUserAttribute(OM_ask_object_tag(part), kShipAttributeCategory, kShipContainerTitle, value);
}

void Context::MarkAsContainerPart(PART_part* part) const { MarkAsContainerPart(part, GetSystemName()); }

// Tests the stored container again on each call, since its state may have changed since it was
// set. An invalid one is reported as null but stays stored; the output pointer may be null.
bool Context::HasValidContainer(PART_part** part) const {
    PART_part* p = GetContainerPart();
    if (p && !IsValidContainerPart(p)) p = nullptr;
    if (part) *part = p;
    return p != nullptr;
}

bool Context::GetContainerNameForTitle(char** text) const {
    if (!text) return false;
    *text = nullptr;
    PART_part* part = nullptr;
    if (!HasValidContainer(&part)) return false;
    // With an untranslated label and the display name "hull", the text becomes "  Container
    // Part:hull".
    UString display = PART_name_for_display(PART_ask_filename_of_part(part), 1);
    *text = SM_sprintf("%s%s%s%s", "  ", TEXT_translate("Container Part"), ":", display.utf8_str());
    return true;
}

// Walks the assembly from the root with an explicit stack instead of recursion. Children of a part
// that is no candidate are still visited, and the root itself may qualify. Without a root the list
// comes back empty.
void Context::FindCandidateContainerParts(std::vector<tag_t>& parts) const {
    parts.clear();
    std::set<tag_t> found;
    std::vector<PART_part*> todo;
    if (PART_part* root = CONTEXT_ask_user_root_part_p()) todo.push_back(root);
    while (!todo.empty()) {
        PART_part* p = todo.back();
        todo.pop_back();
        // A part used several times is expanded once: if the root holds A twice, the second A
        // fails to insert and is skipped.
        if (!found.insert(OM_ask_object_tag(p)).second) continue;
        for (PART_part* child : ASSY_ask_child_parts(p)) todo.push_back(child);
    }
    // The set is ordered, so the result comes in ascending tag order, not assembly order.
    for (tag_t t : found)
        if (IsContainerCandidate(t)) parts.push_back(t);
}

// A fresh value clears the read flag too, so the next ship-part test that needs the title reads
// the file again.
void Context::ResetCachedSettings() { componentTypeTitle() = ComponentTypeTitle(); }

}  // namespace Ship
}  // namespace Vemo
