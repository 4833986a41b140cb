// Automation of selections: "SelectObject" (its Value) and
// "SelectObjectList" (its Size and the methods Add, Remove and Clear), the
// templates of every selection property of module builders.
#include "jam_internal.h"
#include "vemo/property.h"
#include "vemo/selection.h"

namespace Vemo {
namespace JAM {
namespace Internal {

namespace {

// Lets automation read and change selections that hold one object or a list of them. Changes,
// whether they come from a property owner or a call adapter, pass through RunHostBody with a
// description of their arguments; reads go straight to the selection object. Property owners
// answer the names they know and leave the rest to their base class. The handles below are null
// until SelectionAutomation fills them during static initialisation.
JAM_type_class_s* g_selectObject = nullptr;
JAM_type_class_s* g_selectList = nullptr;
JAM_type_class_s* g_selectionTaggedObject = nullptr;

// Turns an untyped pointer into a selection after checking its class, which makes the final
// downcast valid. The pointer must have been an OM::Object pointer when it became void*, because
// the cast back cannot adjust it.
template <typename T>
T* asSelection(void* object, int classId) {
    if (!object) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
    auto* o = static_cast<OM::Object*>(object);
    if (!OM::IsSubClass(o->GetClassId(), classId))
        ERROR_raise("host/jam", __LINE__, OM_ERR_WRONG_CLASS, "the object is not a selection of that kind");
    return static_cast<T*>(o);
}

SELECT_OBJECT* single(void* o) { return asSelection<SELECT_OBJECT>(o, SELECT_OBJECTClassId); }
SELECT_OBJECT_list* list(void* o) { return asSelection<SELECT_OBJECT_list>(o, SELECT_OBJECT_listClassId); }

void setSelectionValueAdapter(Call& call);
// Shared by the adapter and by SetProperty, so both ways of setting the value are described alike.
// The kind 2 and the name match the adapter declaration in SelectionAutomation.
int setSelectionValueBody(void* selection, tag_t value) {
    return RunHostBody(
        g_selectObject, 2, "Value", setSelectionValueAdapter,
        [&] {
            JAM_this_ptr(selection);
            JAM_in_tag(g_selectionTaggedObject, &value, "value");
        },
        [&] { single(selection)->SetValue(value); });
}
void setSelectionValueAdapter(Call& call) { call.SetResult(setSelectionValueBody(call.Object(), call.InTag(0))); }

// Declared ahead because listMethod compares its adapter argument with these addresses.
void addAdapter(Call& call);
void removeAdapter(Call& call);
void clearSelectionAdapter(Call& call);

// One body for three methods: the adapter tells which operation to run. The object is null for
// Clear, which takes no argument, and must be set for Add and Remove, which dereference it.
int listMethod(const char* method, CallAdapter adapter, void* selection, const tag_t* object) {
    return RunHostBody(
        g_selectList, 0, method, adapter,
        [&] {
            JAM_this_ptr(selection);
            if (object) JAM_in_tag(g_selectionTaggedObject, object, "object");
        },
        [&] {
            // Resolved inside the body, so a null or wrong object raises there and not while the
            // arguments are described.
            SELECT_OBJECT_list* l = list(selection);
            if (adapter == addAdapter)
                l->Add(*object);
            else if (adapter == removeAdapter)
                l->Remove(*object);
            else
                l->Clear();
        });
}

void addAdapter(Call& call) {
    // A local copy gives listMethod an address that stays valid for the whole call.
    tag_t object = call.InTag(0);
    call.SetResult(listMethod("Add", addAdapter, call.Object(), &object));
}
void removeAdapter(Call& call) {
    tag_t object = call.InTag(0);
    call.SetResult(listMethod("Remove", removeAdapter, call.Object(), &object));
}
void clearSelectionAdapter(Call& call) {
    call.SetResult(listMethod("Clear", clearSelectionAdapter, call.Object(), nullptr));
}

class SelectObjectOwner : public TaggedObjectPropertyOwner {
public:
    SelectObjectOwner() { PropertyMapper::RegisterPropertyOwner("SelectObject", "TaggedObject", this); }
    int GetProperties(void* object, Property::List& list) override {
        // A null object is tolerated here and listed with NULL_TAG, whereas GetProperty raises for
        // it.
        list.SetValue("Value", value(object));
        return TaggedObjectPropertyOwner::GetProperties(object, list);
    }
    int SetProperties(void* object, Property::List& list) override {
        // A list without "Value" leaves the selection unchanged. The value is applied before the
        // base class handles its own properties.
        if (Property::Value* v = list.GetProperty("Value")) SetProperty(object, "Value", v);
        return TaggedObjectPropertyOwner::SetProperties(object, list);
    }
    Property::Value* GetProperty(void* object, const char* name) override {
        if (!object) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
        // STR_compare_i returns zero on a match, hence the negation.
        if (!STR_compare_i(name, "Value")) return value(object);
        return TaggedObjectPropertyOwner::GetProperty(object, name);
    }
    int SetProperty(void* object, const char* name, Property::Value* v) override {
        if (STR_compare_i(name, "Value")) return TaggedObjectPropertyOwner::SetProperty(object, name, v);
        if (!v) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
        // The body reports failure as a nonzero code; callers of a property setter get it raised
        // instead.
        if (int code = setSelectionValueBody(object, v->GetTag())) RaiseBodyFailure(code);
        return 0;
    }

private:
    // Allocates a new value on every call and hands it to the caller.
    static Property::Value* value(void* object) {
        auto* v = new Property::Tag;
        v->SetTag(object ? single(object)->GetValue() : NULL_TAG);
        return v;
    }
};

// Has no setter of its own, so writing "Size" is left to the base class; the size changes through
// Add, Remove and Clear.
class SelectObjectListOwner : public TaggedObjectPropertyOwner {
public:
    SelectObjectListOwner() { PropertyMapper::RegisterPropertyOwner("SelectObjectList", "TaggedObject", this); }
    int GetProperties(void* object, Property::List& list) override {
        list.SetValue("Size", size(object));
        return TaggedObjectPropertyOwner::GetProperties(object, list);
    }
    Property::Value* GetProperty(void* object, const char* name) override {
        if (!object) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
        if (!STR_compare_i(name, "Size")) return size(object);
        return TaggedObjectPropertyOwner::GetProperty(object, name);
    }

private:
    static Property::Value* size(void* object) {
        auto* v = new Property::Integer;
        // A null object counts as an empty list when properties are listed.
        v->SetValue(object ? list(object)->GetSize() : 0);
        return v;
    }
};

struct SelectionAutomation {
    // Members are built before the constructor body, so both owners are registered before the
    // classes are looked up and the adapters declared. Each owner registers its own address, so
    // this object must stay in place.
    SelectObjectOwner singleOwner;
    SelectObjectListOwner listOwner;
    SelectionAutomation() {
        g_selectObject = JAM_lookup_or_create_class("SelectObject");
        g_selectList = JAM_lookup_or_create_class("SelectObjectList");
        g_selectionTaggedObject = JAM_lookup_or_create_class("TaggedObject");
        JAM_declare_call_adapter(g_selectObject, 2, "Value", setSelectionValueAdapter);
        JAM_declare_call_adapter(g_selectList, 0, "Add", addAdapter);
        JAM_declare_call_adapter(g_selectList, 0, "Remove", removeAdapter);
        JAM_declare_call_adapter(g_selectList, 0, "Clear", clearSelectionAdapter);
    }
};

SelectionAutomation* g_selectionAutomation = new SelectionAutomation;  // kept for the process

}  // namespace
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
