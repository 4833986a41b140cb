// Knowledge links, rule-language features and the conversion functions
// modules register per rule class.
#include <algorithm>
#include <map>
#include <new>

#include "rule_internal.h"
#include "vemo/error.h"
#include "vemo/feature_conversion.h"
#include "vemo/klink.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {

// Both ids are handed by address to the class registrations in Register below. The class checks in
// klinkOf, OM_ask_holders and ZR_is_rule_feature compare against them, so they mean something only
// once that registration has run.
int KLINKClassId = 0;
int ZR_feature_parmsClassId = 0;

KLINK::~KLINK() = default;
ZR_feature_parms::~ZR_feature_parms() = default;

// Builds the link in place in the memory the caller supplies and allocates nothing itself. Null
// memory gives a null result instead of a constructor call on no storage.
OM::Object* KLINK::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) KLINK(classId, context) : nullptr;
}
OM::Object* ZR_feature_parms::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) ZR_feature_parms(classId, context) : nullptr;
}

// The one place that reads the link's members directly. Writers use the attribute ids kept here
// with the OM setters instead, so changes pass through the object manager and not past it.
struct KlinkAccess {
    static OM::AttributeId nameId, objectId, instanceId, kindId, createModeId;
    static const char* name(const KLINK* l) { return l->m_name.GetChars() ? l->m_name.GetChars() : ""; }
    static tag_t object(const KLINK* l) { return l->m_object; }
    static tag_t instance(const KLINK* l) { return l->m_instance; }
    static int kind(const KLINK* l) { return l->m_kind; }
    static int createMode(const KLINK* l) { return l->m_createMode; }
    static void Register();
};
OM::AttributeId KlinkAccess::nameId, KlinkAccess::objectId, KlinkAccess::instanceId, KlinkAccess::kindId,
    KlinkAccess::createModeId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The attribute table and both registrations are function statics: they are built on the first
// call, outlive it, and a second call registers nothing again. The member offsets tie each
// attribute id to its field.
void KlinkAccess::Register() {
        using OM::HostAttribute;
        using A = KlinkAccess;
        int* id = &KLINKClassId;
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &A::nameId, "m_name", offsetof(KLINK, m_name), 16, 1, 0x10000200),
            HostAttribute(id, &A::objectId, "m_object", offsetof(KLINK, m_object), 9, 2, 0x4000),
            HostAttribute(id, &A::instanceId, "m_instance", offsetof(KLINK, m_instance), 9, 3, 0x4000),
            HostAttribute(id, &A::kindId, "m_kind", offsetof(KLINK, m_kind), 3, 4),
            HostAttribute(id, &A::createModeId, "m_createMode", offsetof(KLINK, m_createMode), 3, 5),
        };
        // The 5 is the length of attrs and has to change with it when an attribute is added or
        // removed.
        static OM::HostClassRegistration r("Vemo::KLINK", "Vemo::OM::TaggedObject", id, 0, attrs, 5, &KLINK::Create,
                                           [](void*) -> unsigned int { return sizeof(KLINK); });
        static OM::HostClassRegistration p("Vemo::ZR_feature_parms", "Vemo::FEATURE_PARMS", &ZR_feature_parmsClassId,
                                           OM::OM_CLASS_SUB_OBJECT, nullptr, 0, &ZR_feature_parms::Create,
                                           [](void*) -> unsigned int { return sizeof(ZR_feature_parms); });
}
#pragma GCC diagnostic pop

namespace {

// Runs during static initialisation through the object below. The classes are registered first, so
// that the parameter class exists by the time its name is given to the feature conversion.
struct KlinkRegistrar {
    KlinkRegistrar() {
        KlinkAccess::Register();
        // Native features are made from rule-language features.
        FEATURE_register_convertible_parms_class("Vemo::ZR_feature_parms");
    }
} g_klinkRegistrar;

// Compares the exact class id, so an object of a class derived from KLINK gives null too. The
// match is what makes the static_cast valid.
KLINK* klinkOf(OM::Object* o) { return o && o->GetClassId() == KLINKClassId ? static_cast<KLINK*>(o) : nullptr; }

// A function static is built on first use, so modules may register conversions from their own
// static initialisers, whatever order those run in.
std::map<std::string, KBL_conversion_fn_t>& conversions() {
    static std::map<std::string, KBL_conversion_fn_t> c;
    return c;
}

// Goes depth first: the objects of the instance itself, then those of each child's subtree. Links
// without a live object are passed over. The loop walks a list of raw link pointers taken
// beforehand, so fn must not delete links of the instance being visited.
void visit(const IM::Instance* inst, void (*fn)(tag_t, void*), void* client) {
    for (KLINK* l : KLINK_ask_links_of_instance(inst))
        if (tag_t o = KLINK_ask_object(l)) fn(o, client);
    for (IM::Instance* c : Rule::Children(inst)) visit(c, fn, client);
}

}  // namespace

namespace IM {

// When several links name live objects, the one whose link has the lowest tag wins, because the
// links come sorted by tag. A link whose object was cleared or deleted does not hide a later one.
tag_t Instance::AskObject() const {
    for (KLINK* l : KLINK_ask_links_of_instance(this))
        if (tag_t o = KLINK_ask_object(l)) return o;
    return NULL_TAG;
}

void Instance::VisitObjects(void (*fn)(tag_t object, void* client), void* client) const {
    if (fn) visit(this, fn, client);
}

}  // namespace IM
}  // namespace Vemo

using namespace Vemo;

// Every check comes before the first change, so a refused call leaves the model as it was. A zero
// object is allowed and makes a link that names only its instance.
KLINK* KLINK_create(IM::Instance* instance, const char* name, int kind, tag_t object, int createMode) {
    if (!instance) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    OM::Object* target = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    if (object && !target) ERROR_raisef(__FILE__, __LINE__, OM_ERR_DELETED_TAG, "Tag %u names no object", object);
    // Link, instance and object have to share one partition, since the link is created in the
    // instance's partition and refers to both.
    if (target && OM_ask_object_partition(target) != OM_ask_object_partition(instance))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Object %u is not in the part of rule instance %s",
                     object, instance->AskNameChain().c_str());
    // Keeps at most one link per object, which lets KLINK_ask_klink_of_object return the first
    // match as the only one.
    if (object && KLINK_ask_klink_of_object(object))
        ERROR_raisef(__FILE__, __LINE__, KBL_ERR_WRONG_KIND, "Object %u has a knowledge link already", object);
    Rule::NoteUndoableChange();
    // Directs the creation into the instance's partition for the rest of the function, whatever
    // partition was current before.
    OM::PartitionScope scope(OM_ask_object_partition(instance));
    auto* l = static_cast<KLINK*>(OM_create_object(KLINKClassId));
    // TEXT_s takes a non-const pointer, so the text comes from a local copy that has to live until
    // OM_set_text returns. A null name is stored as empty text.
    std::string n = name ? name : "";
    TEXT_s t{const_cast<char*>(n.c_str()), n.size()};
    OM_set_text(l, KlinkAccess::nameId, &t);
    if (object) OM::SetReferencedObject(l, KlinkAccess::objectId, object);
    OM::SetReferencedObject(l, KlinkAccess::instanceId, OM_ask_object_tag(instance));
    OM_set_int(l, KlinkAccess::kindId, kind);
    OM_set_int(l, KlinkAccess::createModeId, createMode);
    // Comes last, so the change is announced only when the link has its name, references and kind.
    Rule::NoteTreeChange();
    return l;
}

// A link refers to an object and to an instance, so the holders of a tag may include links that
// hold it as their instance. The comparison with the object member sorts those out.
KLINK* KLINK_ask_klink_of_object(tag_t object) {
    if (!object) return nullptr;
    for (OM::Object* o : OM::OM_ask_holders(object, KLINKClassId))
        if (KLINK* l = klinkOf(o))
            if (KlinkAccess::object(l) == object) return l;
    return nullptr;
}

const char* KLINK_ask_name(const KLINK* link) { return link ? KlinkAccess::name(link) : ""; }
int KLINK_ask_kind(const KLINK* link) { return link ? KlinkAccess::kind(link) : 0; }
bool KLINK_is_host_pointer(const KLINK* link) { return link && KlinkAccess::kind(link) == KLINK_KIND_HOST_POINTER; }
int KLINK_ask_create_mode(const KLINK* link) { return link ? KlinkAccess::createMode(link) : 0; }

// A stored tag may outlive its object. It is looked up on each call, and a tag that no longer
// names anything is answered as NULL_TAG.
tag_t KLINK_ask_object(const KLINK* link) {
    tag_t t = link ? KlinkAccess::object(link) : NULL_TAG;
    return t && TAG_ask_pointer_of_tag(t) ? t : NULL_TAG;
}

// Drops only the reference: the link stays with its name, kind and instance, whereas
// KLINK_detach_object deletes it. The instance then reports this link as having no object.
void KLINK_clear_object(KLINK* link) {
    if (!link) return;
    Rule::NoteUndoableChange();
    OM::SetReferencedObject(link, KlinkAccess::objectId, NULL_TAG);
    Rule::NoteTreeChange();
}

IM::Instance* KLINK_ask_instance(const KLINK* link) {
    return link ? Rule::InstanceOf(KlinkAccess::instance(link)) : nullptr;
}

// Keeps only the links that hold the tag as their instance, since holders may refer to it as their
// object. Sorting by tag gives callers the same order each time, however the holders were listed.
// Null gives an empty list.
std::vector<KLINK*> KLINK_ask_links_of_instance(const IM::Instance* instance) {
    std::vector<KLINK*> out;
    if (!instance) return out;
    tag_t t = OM_ask_object_tag(instance);
    for (OM::Object* o : OM::OM_ask_holders(t, KLINKClassId))
        if (KLINK* l = klinkOf(o))
            if (KlinkAccess::instance(l) == t) out.push_back(l);
    std::sort(out.begin(), out.end(), [](KLINK* a, KLINK* b) { return OM_ask_object_tag(a) < OM_ask_object_tag(b); });
    return out;
}

// Expects the tag of a link, not of the object linked to. Any other tag gives NULL_TAG.
tag_t KLINK_ask_external_zan_object(tag_t object) {
    KLINK* l = klinkOf(object ? TAG_ask_pointer_of_tag(object) : nullptr);
    return l ? KLINK_ask_object(l) : NULL_TAG;
}

OM::Object* KLINK_ask_object_to_adopt(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && PART_ask_part_of_object(tag) ? o : nullptr;
}

// The result slot is cleared before any check, so a failed call never leaves an old pointer in it.
// The evaluation runs inside Guarded, whose code is returned, and the slot is written only after
// both evaluation and conversion succeed.
int KLINK_ask_value_of_rule(const KLINK* link, const char* rule, ZRK_value_s** value) {
    if (value) *value = nullptr;
    IM::Instance* inst = KLINK_ask_instance(link);
    if (!inst || !rule || !value) return ERROR_NULL_PTR;
    return Rule::Guarded([&] { *value = Rule::ToRecord(Rule::EvaluateRule(inst, rule)); });
}

void KLINK_detach_object(tag_t object) {
    if (KLINK* l = KLINK_ask_klink_of_object(object)) {
        Rule::NoteUndoableChange();
        OM_delete_object(l);
        Rule::NoteTreeChange();
    }
}

// Zero for a dead tag, an object outside any part, and the rule system's own links, instances and
// managers. Every other object in a part counts as a model entity.
int ES_ask_entity_type(tag_t object) {
    OM::Object* o = object ? TAG_ask_pointer_of_tag(object) : nullptr;
    if (!o || !PART_ask_part_of_object(object)) return 0;
    int c = o->GetClassId();
    if (c == KLINKClassId || c == IM::InstanceClassId || c == IM::InstanceManagerClassId) return 0;
    return ES_ENTITY_TYPE_MODEL;
}

// The record must exist and be included before it is linked. KLINK_create demands a common
// partition, so the part has to be the one that holds the instance. The link takes the instance's
// name chain as its name.
FEATURE_RECORD* ZR_create_feature(CM_part* part, IM::Instance* instance) {
    if (!part || !instance) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    FEATURE_RECORD* record = nullptr;
    int code = CM_create_frec(part, ZR_feature_parmsClassId, &record);
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    code = CM_include_frec(record, true);
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    KLINK_create(instance, instance->AskNameChain().c_str(), KLINK_KIND_FEATURE, OM_ask_object_tag(record),
                 KLINK_CREATE_MODE_CREATED);
    return record;
}

bool ZR_is_rule_feature(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), ZR_feature_parmsClassId);
}

IM::Instance* ZR_ask_instance_of_object(tag_t object) { return KLINK_ask_instance(KLINK_ask_klink_of_object(object)); }

// Keys are lower case, so lookups ignore case. A second function for a class replaces the first,
// and a null function removes the entry.
void KBL_register_conversion_function(const char* ruleClass, KBL_conversion_fn_t fn) {
    if (!ruleClass) return;
    if (fn)
        conversions()[Rule::Lower(ruleClass)] = fn;
    else
        conversions().erase(Rule::Lower(ruleClass));
}

KBL_conversion_fn_t KBL_ask_conversion_function(const char* ruleClass) {
    if (!ruleClass) return nullptr;
    auto it = conversions().find(Rule::Lower(ruleClass));
    return it == conversions().end() ? nullptr : it->second;
}

// Needs both a conversion function for the instance's class and a linked feature record. When
// either is missing there is nothing to convert: the call returns 0 and leaves the last error
// untouched.
int KBL_convert_instance(tag_t part, const char* chain, int option) {
    IM::InstanceManager* manager = IM_ask_instance_manager(part);
    if (!manager) {
        Rule::SetError(IM_ERR_NO_INSTANCE_MANAGER, ERROR_decode(IM_ERR_NO_INSTANCE_MANAGER));
        return IM_ERR_NO_INSTANCE_MANAGER;
    }
    IM::Instance* inst = chain ? Rule::FindInstance(manager, chain) : nullptr;
    if (!inst) {
        std::string message = std::string("No rule instance ") + (chain ? chain : "(none)");
        Rule::SetError(KBL_ERR_UNKNOWN_PATH, message);
        return KBL_ERR_UNKNOWN_PATH;
    }
    KBL_conversion_fn_t fn = KBL_ask_conversion_function(inst->AskClassName());
    OM::Object* o = TAG_ask_pointer_of_tag(inst->AskObject());
    FEATURE_RECORD* record = o && OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId) ? static_cast<FEATURE_RECORD*>(o) : nullptr;
    if (!fn || !record) return 0;
    // Cleared first so that the comparison below can tell a fresh error from an old one. If fn
    // returns 7 and sets nothing, the stored code is 0, which differs from 7, and the decoded text
    // is filled in. If fn stored 7 with its own text, that text stays.
    Rule::SetError(0, std::string());
    int code = fn(record, option);
    // A function that said nothing of its failure leaves the code's own text,
    // not what an evaluation before it left.
    if (code && KBL_ask_error(nullptr) != code) Rule::SetError(code, ERROR_decode(code));
    return code;
}
