// Face collectors and offset-boundary items for journals: "ScCollector"
// (AddObjects: faces, edges and datum planes picked by the journal), the list of
// offset boundaries "ExpressionCollectorSetList" (CreateItem: a new item in
// the list's part, appended with the list's Append) and the item
// "ExpressionCollectorSet" (its Collector, its offset Expression and its
// Flip). Every member runs as a journalled call, so a recording replays it.
#include <string>
#include <vector>

#include "jam_internal.h"
#include "vemo/jam_list.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/property.h"
#include "vemo/sc.h"

namespace Vemo {
namespace JAM {
namespace Internal {

namespace {

// Exposes face collectors and offset-boundary items to journals. Each operation has a body, which
// hands RunHostBody one function describing the arguments and one doing the work, and an adapter,
// which unpacks a Call, runs that body and stores its code as the result. Property access by name
// ends in the same bodies, so it takes the same journalled path. The class handles below are
// shared by all of them and are filled once by the FaceCollectorAutomation constructor, which also
// declares the adapters.
JAM_type_class_s* g_collector = nullptr;
JAM_type_class_s* g_boundaryList = nullptr;
JAM_type_class_s* g_boundaryItem = nullptr;
JAM_type_class_s* g_collectorExpression = nullptr;
JAM_type_class_s* g_collectorTaggedObject = nullptr;

// Turns an untyped object pointer from a call into a T, raising on null or on a wrong class. The
// pointer must come from an OM::Object, because its class id is read through that type before
// anything else is known about it. Subclasses of the wanted class are accepted. T and classId have
// to belong together, as the final cast depends on the id check alone.
template <typename T>
T* objectOf(void* object, int classId, const char* what) {
    if (!object) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
    auto* o = static_cast<OM::Object*>(object);
    if (!OM::IsSubClass(o->GetClassId(), classId))
        Raise(JAM_ERR_WRONG_CLASS, "the object is not %s", what);
    return static_cast<T*>(o);
}

SC_collector* collectorOf(void* o) { return objectOf<SC_collector>(o, SC_collectorClassId, "a face collector"); }
UICOMPJA_list* boundaryListOf(void* o) { return objectOf<UICOMPJA_list>(o, UICOMPJA_listClassId, "a list"); }
UICOMPJA_expression_collector_set* itemOf(void* o) {
    return objectOf<UICOMPJA_expression_collector_set>(o, UICOMPJA_expression_collector_setClassId,
                                                       "an offset-boundary item");
}

// The part an object lives in; the work part when it has none of its own.
PART_part* partOf(const void* object) {
    // The lookup goes through the object's tag. An object without a part falls back to the work
    // part, and the error is raised only when that is missing too.
    PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(static_cast<const OM::Object*>(object)));
    if (!part) part = CONTEXT_ask_work_part();
    if (!part) Raise(JAM_ERR_NO_WORK_PART, "there is no work part");
    return part;
}

// ---- ScCollector.AddObjects ---------------------------------------------------------

void addObjectsAdapter(Call& call);
// Sorts the given objects into faces or datum planes on one side and edges on the other, then adds
// at most one rule for each group. Three faces and two edges give one references rule with three
// entries and one edges rule with two.
int addObjectsBody(void* collector, int count, const tag_t* objects) {
    return RunHostBody(
        g_collector, 0, "AddObjects", addObjectsAdapter,
        [&] {
            JAM_this_ptr(collector);
            JAM_in_tag_array(g_collectorTaggedObject, count, objects, "objects");
        },
        [&] {
            SC_collector* c = collectorOf(collector);
            // A negative count gets the null pointer error as well. A null array with count 0
            // passes this line and is refused by the next one with its own message.
            if (count < 0 || (count > 0 && !objects)) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            if (count == 0) Raise(ERROR_INVALID_ARGUMENT, "a collector needs at least one face, edge or datum plane");
            // Everything is checked before the collector changes: a refused
            // object leaves it as it was. Faces and datum planes go into one
            // references rule, edges into one edges rule.
            std::vector<tag_t> picked, edges;
            for (int i = 0; i < count; ++i) {
                int type = 0, subtype = 0;
                OBJ_ask_type_and_subtype(objects[i], &type, &subtype);
                const bool solid = type == OBJ_TYPE_SOLID_BODY;
                // An edge can arrive as a solid edge object or as an edge reference. Both go into
                // the edge list unchanged, and continue keeps them away from the face test below.
                if ((solid && subtype == OBJ_SUBTYPE_EDGE) || EDGEREF_ask_edge(objects[i])) {
                    edges.push_back(objects[i]);
                    continue;
                }
                // Four kinds pass: a solid face, a datum plane, a face reference and a datum
                // reference. The message counts from 1, so a bad objects[1] in an array of three
                // is reported as "object 2 of 3".
                if (!(solid && subtype == OBJ_SUBTYPE_FACE) && type != OBJ_TYPE_DATUM_PLANE &&
                    !FACEREF_ask_face(objects[i]) && !DATUM_is_a_datum_fref(objects[i], nullptr))
                    Raise(ERROR_INVALID_ARGUMENT, "object %d of %d (#%u) is neither a face, an edge nor a datum plane",
                          i + 1, count, static_cast<unsigned>(objects[i]));
                picked.push_back(objects[i]);
            }
            // The references are made in the collector's part, where the
            // collector keeps them.
            InWorkPart(partOf(c), [&] {
                // The groups are tested separately because either may be empty, and no rule is
                // added for an empty one.
                if (!picked.empty()) {
                    std::vector<tag_t> references;
                    // Faces and datum planes are replaced by their references before the rule is
                    // made, in the order they were picked.
                    for (tag_t object : picked) references.push_back(MOD_UI_ask_ref_of_disp_entity(object));
                    SC_add_references_rule(OM_ask_object_tag(c), references);
                }
                if (!edges.empty()) SC_add_edges_rule(OM_ask_object_tag(c), edges);
            });
        });
}
// Count and array are two views of the same argument, hence index 0 for both.
void addObjectsAdapter(Call& call) {
    call.SetResult(addObjectsBody(call.Object(), call.InArrayCount(0), call.InTagArray(0)));
}

// ---- ExpressionCollectorSetList.CreateItem ------------------------------------------

void createItemAdapter(Call& call);
// The new item is handed back without being put into the list; the list serves only to find the
// part in which the item is made.
int createItemBody(void* list, UICOMPJA_expression_collector_set** item) {
    return RunHostBody(
        g_boundaryList, 0, "CreateItem", createItemAdapter,
        [&] {
            JAM_this_ptr(list);
            JAM_result_ptr(g_boundaryItem, item, "item");
        },
        [&] {
            if (!item) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            *item = UICOMPJA_expression_collector_set_create(partOf(boundaryListOf(list)));
        });
}
void createItemAdapter(Call& call) {
    call.SetResult(createItemBody(call.Object(), call.Out<UICOMPJA_expression_collector_set*>(0)));
}

// ---- ExpressionCollectorSet: Collector, Expression, Flip ---------------------------

void collectorAdapter(Call& call);
// The 1 passed to RunHostBody must agree with the number given when the adapter is declared. Reads
// use 1 and the Flip setter uses 2, which keeps the two members called "Flip" apart.
int collectorBody(void* item, SC_collector** collector) {
    return RunHostBody(
        g_boundaryItem, 1, "Collector", collectorAdapter,
        [&] {
            JAM_this_ptr(item);
            JAM_result_ptr(g_collector, collector, "collector");
        },
        [&] {
            if (!collector) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            *collector = itemOf(item)->GetCollector();
        });
}
void collectorAdapter(Call& call) { call.SetResult(collectorBody(call.Object(), call.Out<SC_collector*>(0))); }

void expressionAdapter(Call& call);
int expressionBody(void* item, EXP_expression** expression) {
    return RunHostBody(
        g_boundaryItem, 1, "Expression", expressionAdapter,
        [&] {
            JAM_this_ptr(item);
            JAM_result_ptr(g_collectorExpression, expression, "expression");
        },
        [&] {
            if (!expression) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            *expression = itemOf(item)->GetExpression();
        });
}
void expressionAdapter(Call& call) { call.SetResult(expressionBody(call.Object(), call.Out<EXP_expression*>(0))); }

void getFlipAdapter(Call& call);
// The result pointer is checked before the item is resolved, so a call with both wrong reports the
// null pointer.
int getFlipBody(void* item, bool* flip) {
    return RunHostBody(
        g_boundaryItem, 1, "Flip", getFlipAdapter,
        [&] {
            JAM_this_ptr(item);
            JAM_result_logical(flip, "flip");
        },
        [&] {
            if (!flip) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            *flip = itemOf(item)->GetFlip();
        });
}
void getFlipAdapter(Call& call) { call.SetResult(getFlipBody(call.Object(), call.Out<bool>(0))); }

void setFlipAdapter(Call& call);
int setFlipBody(void* item, bool flip) {
    return RunHostBody(
        g_boundaryItem, 2, "Flip", setFlipAdapter,
        [&] {
            JAM_this_ptr(item);
            // The address is that of the by-value parameter, which stays alive until RunHostBody
            // returns.
            JAM_in_logical(&flip, "flip");
        },
        [&] { itemOf(item)->SetFlip(flip); });
}
void setFlipAdapter(Call& call) { call.SetResult(setFlipBody(call.Object(), call.InLogical(0))); }

// Maps property names to the bodies above. Values are read and set through those bodies rather
// than directly on the item, so the class check and the journalling also apply to access by name.
// A body reports failure by code, and RaiseBodyFailure turns that into a raised error here.
class BoundaryItemOwner : public TaggedObjectPropertyOwner {
public:
    BoundaryItemOwner() { PropertyMapper::RegisterPropertyOwner("ExpressionCollectorSet", "TaggedObject", this); }
    // Adds the item's own three values first and then lets the base class add its properties to
    // the same list.
    int GetProperties(void* object, Property::List& list) override {
        list.SetValue("Collector", collector(object));
        list.SetValue("Expression", expression(object));
        list.SetValue("Flip", flip(object));
        return TaggedObjectPropertyOwner::GetProperties(object, list);
    }
    int SetProperties(void* object, Property::List& list) override {
        // Flip is the only one of the three values that can be set here. A list without it leaves
        // the flag as it is, and the whole list still goes on to the base class.
        if (Property::Value* v = list.GetProperty("Flip")) SetProperty(object, "Flip", v);
        return TaggedObjectPropertyOwner::SetProperties(object, list);
    }
    // STR_compare_i gives 0 on a match, hence the negations. A name that matches none of the three
    // is left to the base class.
    Property::Value* GetProperty(void* object, const char* name) override {
        if (!STR_compare_i(name, "Collector")) return collector(object);
        if (!STR_compare_i(name, "Expression")) return expression(object);
        if (!STR_compare_i(name, "Flip")) return flip(object);
        return TaggedObjectPropertyOwner::GetProperty(object, name);
    }
    int SetProperty(void* object, const char* name, Property::Value* v) override {
        // No negation here: a nonzero result means another name, so "Collector" and "Expression"
        // are passed to the base class too.
        if (STR_compare_i(name, "Flip")) return TaggedObjectPropertyOwner::SetProperty(object, name, v);
        if (!v) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
        if (int code = setFlipBody(object, v->GetLogical())) RaiseBodyFailure(code);
        return 0;
    }

private:
    static Property::Value* collector(void* object) {
        SC_collector* out = nullptr;
        if (int code = collectorBody(object, &out)) RaiseBodyFailure(code);
        // The value object is allocated after the body has succeeded, so a failed read leaves
        // nothing behind. The caller receives the new object.
        auto* v = new Property::Subobject;
        v->SetSubobject(out);
        v->SetClassName("ScCollector");
        return v;
    }
    static Property::Value* expression(void* object) {
        EXP_expression* out = nullptr;
        if (int code = expressionBody(object, &out)) RaiseBodyFailure(code);
        auto* v = new Property::Subobject;
        v->SetSubobject(out);
        v->SetClassName("Expression");
        return v;
    }
    static Property::Value* flip(void* object) {
        // The result is read into a local first and then wrapped; the local's initial value never
        // reaches a caller, because a failure raises.
        bool out = false;
        if (int code = getFlipBody(object, &out)) RaiseBodyFailure(code);
        auto* v = new Property::Logical;
        v->SetValue(out);
        return v;
    }
};

// The item owner is a member, so it is constructed, and registers itself as property owner, before
// the constructor body below fills the class handles.
struct FaceCollectorAutomation {
    BoundaryItemOwner itemOwner;
    FaceCollectorAutomation() {
        g_collector = JAM_create_class("ScCollector", "TaggedObject");
        JAM_declare_object_class(g_collector, "Vemo::SC_collector");
        g_boundaryItem = JAM_lookup_or_create_class("ExpressionCollectorSet");
        // The list class is built from the generic "ObjectList" and the item class, so the item
        // class is looked up or created just before it.
        g_boundaryList = JAM_lookup_or_create_template_class("ExpressionCollectorSetList", "ObjectList",
                                                             "ExpressionCollectorSet");
        g_collectorExpression = JAM_lookup_or_create_class("Expression");
        g_collectorTaggedObject = JAM_lookup_or_create_class("TaggedObject");
        // The adapters come last because each declaration takes a class handle assigned above.
        // Name and number must repeat what the matching body passes to RunHostBody.
        JAM_declare_call_adapter(g_collector, 0, "AddObjects", addObjectsAdapter);
        JAM_declare_call_adapter(g_boundaryList, 0, "CreateItem", createItemAdapter);
        JAM_declare_call_adapter(g_boundaryItem, 1, "Collector", collectorAdapter);
        JAM_declare_call_adapter(g_boundaryItem, 1, "Expression", expressionAdapter);
        JAM_declare_call_adapter(g_boundaryItem, 1, "Flip", getFlipAdapter);
        JAM_declare_call_adapter(g_boundaryItem, 2, "Flip", setFlipAdapter);
    }
};

// Runs the registration during static initialisation. The object is never deleted, so the property
// owner registered by address stays valid.
FaceCollectorAutomation* g_faceCollectorAutomation = new FaceCollectorAutomation;  // kept for the process

}  // namespace
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
