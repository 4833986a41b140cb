// The host's automation list object and the automation of "ObjectList" (the
// template of builders' row lists) and of "Expression" (its Value and its
// RightHandSide, through which journals and defaults give builder
// expressions a value or a formula).
#include <algorithm>
#include <cstddef>
#include <new>
#include <memory>
#include <string>

#include "jam_internal.h"
#include "vemo/om.h"
#include "vemo/cformat.h"
#include "vemo/exp.h"
#include "vemo/jam_list.h"
#include "vemo/om_host.h"
#include "vemo/om_vla.h"
#include "vemo/part.h"
#include "vemo/property.h"
#include "vemo/sc.h"

namespace Vemo {

// Both ids are zero until g_listRegistrar runs registerClass, which hands their addresses to the
// class registration. Object creation and the class check in objectListOf read them, so neither
// can be used before that.
int UICOMPJA_listClassId = 0;
int UICOMPJA_expression_collector_setClassId = 0;

// Keeps the attribute ids of both classes together. registerClass passes their addresses on, and
// the setters name the attribute they change by these ids.
struct ListAccess {
    static OM::AttributeId itemsAttId;
    static OM::AttributeId setCollectorAttId, setExpressionAttId, setFlipAttId;
    static OM::TagVla* const& items(const UICOMPJA_list* l) { return l->m_items; }
    static void registerClass();
};
OM::AttributeId ListAccess::itemsAttId;
OM::AttributeId ListAccess::setCollectorAttId, ListAccess::setExpressionAttId, ListAccess::setFlipAttId;

UICOMPJA_expression_collector_set::~UICOMPJA_expression_collector_set() = default;

// Constructs in the storage the caller passes and allocates none itself; null storage gives null,
// not a raise. registerClass names this function as the class's maker.
OM::Object* UICOMPJA_expression_collector_set::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) UICOMPJA_expression_collector_set(classId, context) : nullptr;
}

// The reference is set through the object model under its attribute id, not by assigning
// m_collector. SetExpression and SetFlip work the same way.
void UICOMPJA_expression_collector_set::SetCollector(SC_collector* collector) {
    OM::SetReferencedObject(this, ListAccess::setCollectorAttId, collector);
}

void UICOMPJA_expression_collector_set::SetExpression(EXP_expression* expression) {
    OM::SetReferencedObject(this, ListAccess::setExpressionAttId, expression);
}

void UICOMPJA_expression_collector_set::SetFlip(bool flip) { OM_set_logical(this, ListAccess::setFlipAttId, flip); }

UICOMPJA_list::~UICOMPJA_list() = default;

OM::Object* UICOMPJA_list::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) UICOMPJA_list(classId, context) : nullptr;
}

// Counts the items GetItems returns, not the slots of the array: slots {5, 0, 9} count as 2. The
// item vector is built anew on each call, so keep this out of tight loops.
int UICOMPJA_list::GetCount() const { return static_cast<int>(GetItems().size()); }

// Returns the items in slot order with the empty slots left out, so a place in the result can be
// lower than the slot it came from. The vector is a copy; changing it leaves the list as it was.
std::vector<tag_t> UICOMPJA_list::GetItems() const {
    std::vector<tag_t> out;
    const OM::TagVla* v = m_items;
    // m_items can be null, and such a list reads as empty.
    int n = v ? v->GetCount() : 0;
    for (int i = 0; i < n; ++i)
        if (tag_t t = v->GetValue(i)) out.push_back(t);
    return out;
}

// The index counts non-empty items, as GetCount does. With slots {5, 0, 9}, index 1 gives 9 and
// index 2 raises.
tag_t UICOMPJA_list::GetItem(int index) const {
    std::vector<tag_t> items = GetItems();
    // On an empty list every index raises, and the message then reads "outside 0 .. -1".
    if (index < 0 || index >= static_cast<int>(items.size()))
        ERROR_raisef(__FILE__, __LINE__, OM_ERR_INDEX_OUT_OF_RANGE, "list index %d outside 0 .. %d", index,
                     static_cast<int>(items.size()) - 1);
    return items[index];
}

// Replaces the whole contents. Callers that pass in what GetItems returned, as Sort does, thereby
// also squeeze out the empty slots.
void UICOMPJA_list::SetItems(const std::vector<tag_t>& items) {
    // The length has to be set first, because the loop writes to slots that must already exist.
    // For an empty vector the loop does not run, so m_items is not dereferenced and may be null.
    OM_set_array_length(this, ListAccess::itemsAttId, static_cast<int>(items.size()));
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        m_items->SetTwoWayTagValue(ListAccess::itemsAttId, i, items[i]);
}

// Adds one item after the last slot. A null tag, or a tag with no object behind it, raises before
// the list is touched.
void UICOMPJA_list::Append(tag_t item) {
    if (!item || !TAG_ask_pointer_of_tag(item))
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Only a live object can be added to a list.");
    // The list grows by the one element: rewriting every element made
    // building a list of n items cost n squared.
    // Slots of deleted items stay empty until the list is next rewritten.
    const int count = m_items ? m_items->GetCount() : 0;
    // The new slot is placed by the raw slot count, not by GetCount. With slots {5, 0, 9} the item
    // goes to index 3; GetCount would give 2 and overwrite the 9. m_items is dereferenced only
    // after the resize, since it may be null before it.
    OM_set_array_length(this, ListAccess::itemsAttId, count + 1);
    m_items->SetTwoWayTagValue(ListAccess::itemsAttId, count, item);
}

// Sorts a copy and then writes it back, so a comparison that throws leaves the list unchanged.
// Items that compare equal keep their order, and "before" must be a strict ordering (false for an
// item against itself). Empty slots vanish: {9, 0, 5} sorted by number becomes {5, 9}.
void UICOMPJA_list::Sort(const std::function<bool(tag_t, tag_t)>& before) {
    std::vector<tag_t> items = GetItems();
    std::stable_sort(items.begin(), items.end(), before);
    SetItems(items);
}

// Sets the array length to zero. The item objects are not deleted by this call.
void UICOMPJA_list::Clear() { SetItems({}); }

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Describes both classes to the object model by member offsets. These classes are not standard
// layout, which is why the offsetof warning is switched off around the function. The tables and
// registrations are function statics: they last for the process, and a second call registers
// nothing again.
void ListAccess::registerClass() {
    static OM::ClassAttributeStruct attrs[] = {OM::HostAttribute(&UICOMPJA_listClassId, &itemsAttId, "m_items",
                                                                 offsetof(UICOMPJA_list, m_items), 0xffff0009, 1,
                                                                 0x4200)};
    // The count after attrs is written by hand and must equal the number of entries in the table.
    static OM::HostClassRegistration r("Vemo::UICOMPJA_list", "Vemo::OM::TaggedObject", &UICOMPJA_listClassId, 0,
                                       attrs, 1, &UICOMPJA_list::Create,
                                       [](void*) -> unsigned int { return sizeof(UICOMPJA_list); });
    using S = UICOMPJA_expression_collector_set;
    int* sid = &UICOMPJA_expression_collector_setClassId;
    static const char* const collectorRef[] = {"Vemo::SC_collector"};
    static const char* const expressionRef[] = {"Vemo::EXP_expression"};
    static OM::ClassAttributeStruct setAttrs[] = {
        OM::HostAttribute(sid, &setCollectorAttId, "m_collector", offsetof(S, m_collector), 4, 1, 0x4000, collectorRef,
                          1),
        OM::HostAttribute(sid, &setExpressionAttId, "m_expression", offsetof(S, m_expression), 4, 2, 0x4000,
                          expressionRef, 1),
        OM::HostAttribute(sid, &setFlipAttId, "m_flip", offsetof(S, m_flip), 0, 3),
    };
    // The 3 is the number of entries in setAttrs and has to change with it.
    static OM::HostClassRegistration rs("Vemo::UICOMPJA_expression_collector_set", "Vemo::OM::TaggedObject", sid, 0,
                                        setAttrs, 3, &S::Create, [](void*) -> unsigned int { return sizeof(S); });
}
#pragma GCC diagnostic pop

// The list is created in the partition of the given part, or in the current partition when the
// part is null. The scope object lives until the return, so it covers the creation.
UICOMPJA_list* UICOMPJA_list_create(PART_part* part) {
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    return static_cast<UICOMPJA_list*>(OM_create_object(UICOMPJA_listClassId));
}

// A null part means the work part here. If there is no work part either, UICOMPJA_list_create
// falls back to the current partition.
UICOMPJA_list* UICOMPJA_listFactory::object(PART_part* part) {
    return UICOMPJA_list_create(part ? part : CONTEXT_ask_work_part());
}

// Makes a set that is ready for use: it has a new face collector and a new length expression with
// the formula "0". The flip is left as the constructor sets it.
UICOMPJA_expression_collector_set* UICOMPJA_expression_collector_set_create(PART_part* part) {
    if (!part) part = CONTEXT_ask_work_part();
    // Opened before the set, its collector and its expression are made, so that all three
    // creations run under the same scope.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    auto* item = static_cast<UICOMPJA_expression_collector_set*>(OM_create_object(UICOMPJA_expression_collector_setClassId));
    // The collector is made as a tag, while the setter takes a pointer, hence the conversion.
    item->SetCollector(static_cast<SC_collector*>(OM::TAG_ask_pointer_of_tag(SC_create_face_collector())));
    // Without a part the expression is created with NULL_TAG in place of the part's tag.
    item->SetExpression(EXP_create_sys_exp_with_units_all_errors(part ? OM_ask_object_tag(part) : NULL_TAG, "0",
                                                                 UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
    return item;
}

namespace {

// Registers the classes while the program's static objects are set up. It stands below the
// attribute ids because objects in one source file are initialised from top to bottom.
struct ListRegistrar {
    ListRegistrar() { ListAccess::registerClass(); }
} g_listRegistrar;

}  // namespace

namespace JAM {
namespace Internal {

namespace {

// These handles are null until the ListAutomation constructor fills them. The bodies below pass
// them to RunHostBody, so they must be set before a call arrives.
JAM_type_class_s* g_objectList = nullptr;
JAM_type_class_s* g_listExpression = nullptr;
JAM_type_class_s* g_listTaggedObject = nullptr;

// Turns an untyped automation pointer into a list, raising different errors for null and for an
// object of another class. The pointer must lead to an OM::Object, since the cast from void*
// cannot test that.
UICOMPJA_list* objectListOf(void* object) {
    if (!object) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
    auto* o = static_cast<OM::Object*>(object);
    if (!OM::IsSubClass(o->GetClassId(), UICOMPJA_listClassId))
        ERROR_raise("host/jam", __LINE__, OM_ERR_WRONG_CLASS, "the object is not a list");
    return static_cast<UICOMPJA_list*>(o);
}

// The same test as objectListOf, for expressions.
EXP_expression* expressionOf(void* object) {
    if (!object) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
    auto* o = static_cast<OM::Object*>(object);
    if (!OM::IsSubClass(o->GetClassId(), EXP_expressionClassId))
        ERROR_raise("host/jam", __LINE__, OM_ERR_WRONG_CLASS, "the object is not an expression");
    return static_cast<EXP_expression*>(o);
}

// Declared ahead because body and adapter refer to each other: the body gives the adapter to
// RunHostBody, and the adapter calls the body with the arguments it unpacks from the Call. The
// other pairs below are built the same way.
void appendAdapter(Call& call);
// The first lambda describes the object and its arguments, and the second does the work. The class
// test sits in the second, so its errors are raised inside RunHostBody.
int appendBody(void* list, tag_t object) {
    return RunHostBody(
        g_objectList, 0, "Append", appendAdapter,
        [&] {
            JAM_this_ptr(list);
            JAM_in_tag(g_listTaggedObject, &object, "object");
        },
        [&] { objectListOf(list)->Append(object); });
}
void appendAdapter(Call& call) { call.SetResult(appendBody(call.Object(), call.InTag(0))); }

// The class of a list's items: the element class of the template class the
// list is known by (a "Features.ShipDesign.SubSystemBuilderList" holds
// "Features.ShipDesign.SubSystemBuilder" rows), else any tagged object.
JAM_type_class_s* itemClassOf(void* list) {
    // A null list gets an empty name and so ends at the general tagged-object class. This lets
    // findItemBody ask for the class before the list has been checked.
    const std::string known = list ? AskObjectClass(TagOfPointer(list)) : std::string();
    JAM_type_class_s* c = known.empty() ? nullptr : EnsureClass(known);
    if (c && c->isTemplate && !c->elementName.empty()) {
        // Asked on every call that hands out an item: a look-up, not a
        // registration call (which the registration log would record).
        if (JAM_type_class_s* element = EnsureClass(c->elementName)) return element;
        // Reached when EnsureClass gives nothing for the element name; the class is then looked up
        // or created by that name.
        return JAM_lookup_or_create_class(c->elementName.c_str());
    }
    return g_listTaggedObject;
}

// An item of the list by its place (0 first), as an object of the list's
// element class: a journal takes a builder's row out of its list this way
// to edit it.
void findItemAdapter(Call& call);
// The item's class is worked out before RunHostBody because the argument lambda needs it to
// describe the result. The output is written only after the index has passed its test.
int findItemBody(void* list, int index, tag_t* item) {
    JAM_type_class_s* itemClass = itemClassOf(list);
    return RunHostBody(
        g_objectList, 0, "FindItem", findItemAdapter,
        [&] {
            JAM_this_ptr(list);
            JAM_in_int(&index, "index");
            JAM_result_tag(itemClass, item, "item");
        },
        [&] {
            UICOMPJA_list* l = objectListOf(list);
            // Tested here although GetItem tests too, so that a bad index is reported as
            // ERROR_INVALID_ARGUMENT with the list's size. In a list of two items, 0 and 1 pass
            // and 2 raises.
            if (index < 0 || index >= l->GetCount())
                ERROR_raisef("host/jam", __LINE__, ERROR_INVALID_ARGUMENT, "The list has no item %d (it has %d).",
                             index, l->GetCount());
            *item = l->GetItem(index);
        });
}
void findItemAdapter(Call& call) { call.SetResult(findItemBody(call.Object(), call.InInt(0), call.Out<tag_t>(1))); }

void clearListAdapter(Call& call);
int clearBody(void* list) {
    return RunHostBody(
        g_objectList, 0, "Clear", clearListAdapter, [&] { JAM_this_ptr(list); }, [&] { objectListOf(list)->Clear(); });
}
void clearListAdapter(Call& call) { call.SetResult(clearBody(call.Object())); }

// An edit of the expression's formula in its part, with the part's update.
void editExpression(EXP_expression* e, const char* rhs) {
    // An expression with no part is edited with NULL_TAG as its part.
    PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(e));
    tag_t p = part ? OM_ask_object_tag(part) : NULL_TAG;
    // EXP_edit_exp reports by code; a nonzero code becomes a raise here, because the callers' work
    // lambdas look at no return value.
    if (int code = EXP_edit_exp(p, e, rhs)) ERROR_raise("host/jam", __LINE__, code, nullptr);
}

void setExpressionValueAdapter(Call& call);
// The number is written out as text and set as the formula, so an expression that was "a+b" no
// longer depends on a and b after its value is set. The formatted text is a temporary that lasts
// until editExpression has returned.
int setExpressionValueBody(void* expression, double value) {
    return RunHostBody(
        g_listExpression, 2, "Value", setExpressionValueAdapter,
        [&] {
            JAM_this_ptr(expression);
            JAM_in_double(&value, "value", 0);
        },
        [&] { editExpression(expressionOf(expression), EXP_format_value(value).utf8_str()); });
}
void setExpressionValueAdapter(Call& call) { call.SetResult(setExpressionValueBody(call.Object(), call.InDouble(0))); }

void setFormulaAdapter(Call& call);
int setFormulaBody(void* expression, const TEXT_s* formula) {
    return RunHostBody(
        g_listExpression, 2, "RightHandSide", setFormulaAdapter,
        [&] {
            JAM_this_ptr(expression);
            JAM_in_utf8_string(formula, "formula");
        },
        [&] {
            // The null test has to come before the text is read for its characters.
            if (!formula) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            editExpression(expressionOf(expression), TEXT_ask_utf8(formula));
        });
}
void setFormulaAdapter(Call& call) { call.SetResult(setFormulaBody(call.Object(), call.InText(0))); }

// Adds a "Length" property to lists. It can only be read through this class: there is no
// SetProperty override, so a write goes to the base class.
class ObjectListOwner : public TaggedObjectPropertyOwner {
public:
    // The mapper is given this object's address, so the owner has to stay alive; g_listAutomation,
    // which holds it, is not deleted.
    ObjectListOwner() { PropertyMapper::RegisterPropertyOwner("ObjectList", "TaggedObject", this); }
    int GetProperties(void* object, Property::List& list) override {
        list.SetValue("Length", length(object));
        return TaggedObjectPropertyOwner::GetProperties(object, list);
    }
    Property::Value* GetProperty(void* object, const char* name) override {
        // STR_compare_i gives zero on a match, hence the negation; case does not matter.
        if (!STR_compare_i(name, "Length")) return length(object);
        return TaggedObjectPropertyOwner::GetProperty(object, name);
    }

private:
    static Property::Value* length(void* object) {
        auto* v = new Property::Integer;
        v->SetValue(objectListOf(object)->GetCount());
        return v;
    }
};

// Reads take the value and formula straight from the expression, while writes go through the same
// bodies as the automation calls.
class ExpressionOwner : public TaggedObjectPropertyOwner {
public:
    ExpressionOwner() { PropertyMapper::RegisterPropertyOwner("Expression", "TaggedObject", this); }
    int GetProperties(void* object, Property::List& list) override {
        list.SetValue("Value", value(object));
        list.SetValue("RightHandSide", formula(object));
        return TaggedObjectPropertyOwner::GetProperties(object, list);
    }
    // The formula is applied before the value, so the value wins when a list carries both:
    // RightHandSide "2*3" with Value 5 ends at 5. The base class then gets the whole list.
    int SetProperties(void* object, Property::List& list) override {
        if (Property::Value* v = list.GetProperty("RightHandSide")) SetProperty(object, "RightHandSide", v);
        if (Property::Value* v = list.GetProperty("Value")) SetProperty(object, "Value", v);
        return TaggedObjectPropertyOwner::SetProperties(object, list);
    }
    Property::Value* GetProperty(void* object, const char* name) override {
        if (!STR_compare_i(name, "Value")) return value(object);
        if (!STR_compare_i(name, "RightHandSide")) return formula(object);
        return TaggedObjectPropertyOwner::GetProperty(object, name);
    }
    int SetProperty(void* object, const char* name, Property::Value* v) override {
        bool isValue = !STR_compare_i(name, "Value");
        // A nonzero comparison means another name, which is passed to the base class before the
        // null test below.
        if (!isValue && STR_compare_i(name, "RightHandSide"))
            return TaggedObjectPropertyOwner::SetProperty(object, name, v);
        if (!v) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
        int code =
            isValue ? setExpressionValueBody(object, v->GetDouble()) : setFormulaBody(object, v->GetTextString());
        // The bodies return a code, whereas property calls report failure by raising, so the code
        // is turned back into a raise.
        if (code) RaiseBodyFailure(code);
        return 0;
    }

private:
    // The expression is read before the value is made: a read that raises
    // (an object that holds no expression) leaves nothing behind.
    static Property::Value* value(void* object) {
        const double d = EXP_ask_value_of_exp(expressionOf(object));
        auto* v = new Property::Double;
        v->SetValue(d);
        return v;
    }
    static Property::Value* formula(void* object) {
        const char* rhs = EXP_ask_rhs(expressionOf(object));
        // Held by a smart pointer until the return, so that a raise while the text is made or set
        // still frees the value.
        auto v = std::make_unique<Property::UtfString>();
        TEXT_p_t text = TEXT_create(rhs);
        v->SetTextString(text);
        TEXT_free(text);
        return v.release();
    }
};

// The two owners are members, so they are built, and registered with the mapper, before the
// constructor body looks up the classes.
struct ListAutomation {
    ObjectListOwner listOwner;
    ExpressionOwner expressionOwner;
    ListAutomation() {
        g_objectList = JAM_lookup_or_create_class("ObjectList");
        g_listExpression = JAM_lookup_or_create_class("Expression");
        g_listTaggedObject = JAM_lookup_or_create_class("TaggedObject");
        // Name, number and adapter in each declaration must agree with what the matching body
        // passes to RunHostBody.
        JAM_declare_call_adapter(g_objectList, 0, "Append", appendAdapter);
        JAM_declare_call_adapter(g_objectList, 0, "Clear", clearListAdapter);
        JAM_declare_call_adapter(g_objectList, 0, "FindItem", findItemAdapter);
        JAM_declare_call_adapter(g_listExpression, 2, "Value", setExpressionValueAdapter);
        JAM_declare_call_adapter(g_listExpression, 2, "RightHandSide", setFormulaAdapter);
    }
};

ListAutomation* g_listAutomation = new ListAutomation;  // kept for the process

}  // namespace
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo

// The plain-function entries run the same bodies as the adapters, so direct calls get the same
// checks and come back with a code.
int XJA_OBJECT_LIST_append(void* list, tag_t object) { return Vemo::JAM::Internal::appendBody(list, object); }
int XJA_OBJECT_LIST_clear(void* list) { return Vemo::JAM::Internal::clearBody(list); }
