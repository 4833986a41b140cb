// Object manager: checks, owners and deep copies of objects.
#include <cstring>

#include "om_internal.h"
#include "vemo/om_host.h"

namespace Vemo {

// Collects check findings, finds owners through back links and makes deep copies of objects. A
// finding is stored both as plain text and as a record with object, field and severity. Owner
// searches filter an object's holders down to the one that owns it. Copying walks the attributes
// of the whole class chain, duplicates owned sub-objects recursively, shares other references and
// adds back links at the end.
void OM_check_report(OM_check_control_s* control, const OM::Object* object, const OM::AttributeId* field,
                     int severity, const std::string& message) {
    if (!control) return;
    OM_check_control_s::Finding f;
    f.object = OM::OM_ask_object_tag(object);
    const OM::AttributeInfo* a = field ? field->GetInfo() : nullptr;
    f.field = a ? a->name : "";
    f.severity = severity;
    f.message = message;
    control->messages.push_back(message);
    control->findings.push_back(f);
}

void OM_check_object(OM::Object* object, OM_check_control_s* control) {
    // Null and objects that are not methodic fail the cast and are skipped.
    if (auto* m = dynamic_cast<OM::MethodicObject*>(object)) m->check_validity(control);
}

namespace OM {

void MethodicObject::check_validity(OM_check_control_s*) {}
void MethodicObject::get_navigator_substructure(std::vector<Object*>&) const {}
void MethodicObject::ask_more_dependees(int, DependeeCallback, void*) {}
void MethodicObject::on_reference_deleted(const AttributeId&, tag_t, int*) {}

Object* OM_ask_owner(const Object* object) {
    if (!object) return nullptr;
    // Holders include objects that merely refer to this one, so each is tested for ownership.
    for (Object* holder : OM_ask_holders(Internal::tag(object)))
        if (OwnerHolds(holder, object)) return holder;
    return nullptr;
}

// An object without an owner is its own top object; null gives null.
Object* OM_ask_top_object(const Object* object) {
    const Object* top = object;
    // Ownership has no cycles (an object cannot own itself, and an owner is
    // deleted with what it owns), but a bound keeps a damaged file finite.
    for (int depth = 0; top && depth < 10000; ++depth) {
        Object* owner = OM_ask_owner(top);
        if (!owner) break;
        top = owner;
    }
    return const_cast<Object*>(top);
}

std::string OM_ask_debug_name(const Object* object) {
    if (!object) return "";
    return std::string(OM_ask_class_name(object->GetClassId())) + " " + std::to_string(Internal::tag(object));
}

namespace {

void CopyList(const Object* source, Object* copy, const AttributeInfo* a) {
    // A source without a list leaves the copy without one.
    VariableObject* from = ListOf(source, a);
    if (!from) return;
    VariableObject* to = CreateList(copy, a);
    int n = from->GetCount();
    // Resize before taking the data pointers, since growing a list may move its elements.
    ResizeList(to, n);
    void* src = Internal::data(from);
    void* dst = Internal::data(to);
    for (int i = 0; i < n; ++i) {
        if (a->isString()) {
            static_cast<char**>(dst)[i] = CopyChars(static_cast<char**>(src)[i]);
        } else if (a->kind == OM_TYPE_OBJECT) {
            Object* e = static_cast<Object**>(src)[i];
            // Owned elements are duplicated, while plain references keep naming the original
            // object.
            static_cast<Object**>(dst)[i] = a->subObject ? OM_deep_copy_object(e) : e;
        } else if (a->kind == OM_TYPE_POINTER) {
            static_cast<void**>(dst)[i] = nullptr;
        } else {
            // Elements are copied by stride: with 24-byte elements, number 2 starts at byte 48.
            std::memcpy(static_cast<char*>(dst) + a->elementSize * i, static_cast<char*>(src) + a->elementSize * i,
                        a->elementSize);
        }
    }
}

}  // namespace

// Recursion follows owning attributes only, and it ends because ownership has no cycles.
Object* OM_deep_copy_object(const Object* source) {
    if (!source) return nullptr;
    ClassInfo* c = ClassOf(source);
    Object* copy = ObjectFactory::CreateObject(c->id, OM_MEMORY_PERSISTENT, nullptr);
    for (const AttributeInfo* a : c->all) {
        if (a->list) {
            CopyList(source, copy, a);
        } else if (a->isString()) {
            *Member<char*>(copy, a) = CopyChars(*Member<char*>(source, a));
        } else if (a->kind == OM_TYPE_OBJECT) {
            Object* value = *Member<Object*>(source, a);
            *Member<Object*>(copy, a) = a->subObject ? OM_deep_copy_object(value) : value;
        } else if (a->kind == OM_TYPE_POINTER) {
            // Run-time data belong to the object that made them.
            *Member<void*>(copy, a) = nullptr;
        } else {
            // memberSize covers the whole in-place array, not just its first element.
            std::memcpy(Member<char>(copy, a), Member<char>(source, a), a->memberSize());
        }
    }
    // The members were written directly, without the setters, so their back links are added here.
    // Without them OM_ask_owner could not find this copy as the owner of its sub-objects.
    AddBackLinks(copy);
    return copy;
}

}  // namespace OM
}  // namespace Vemo
