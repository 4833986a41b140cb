// The automation of "GeometricUtilities.OnPathDimensionBuilder": its
// Expression, through which journals give an on-path distance its value.
#include "jam_internal.h"
#include "vemo/exp.h"
#include "vemo/on_path_dim_builder.h"
#include "vemo/property.h"

namespace Vemo {
namespace JAM {
namespace Internal {

namespace {

// Both handles are null until the OnPathDimAutomation constructor sets them.
JAM_type_class_s* g_onPathDim = nullptr;
JAM_type_class_s* g_onPathDimExpression = nullptr;

// Raises the same null-pointer error for a null object and for an object of another class, since
// dynamic_cast gives null in both cases. The pointer must lead to an OM::Object.
OnPathDimBuilder* onPathDimOf(void* object) {
    auto* b = dynamic_cast<OnPathDimBuilder*>(static_cast<OM::Object*>(object));
    if (!b) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
    return b;
}

void onPathDimExpressionAdapter(Call& call);
// Hands out the builder's own expression pointer, not a new expression. The output is written only
// when both it and the builder have passed their tests.
int onPathDimExpressionBody(void* builder, EXP_expression** expression) {
    return RunHostBody(
        g_onPathDim, 1, "Expression", onPathDimExpressionAdapter,
        [&] {
            JAM_this_ptr(builder);
            JAM_result_ptr(g_onPathDimExpression, expression, "expression");
        },
        [&] {
            if (!expression) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            *expression = onPathDimOf(builder)->GetExpression();
        });
}
void onPathDimExpressionAdapter(Call& call) {
    call.SetResult(onPathDimExpressionBody(call.Object(), call.Out<EXP_expression*>(0)));
}

// Offers "Expression" for reading only; a journal changes the distance by setting the value of the
// expression it gets here.
class OnPathDimOwner : public TaggedObjectPropertyOwner {
public:
    OnPathDimOwner() {
        PropertyMapper::RegisterPropertyOwner("GeometricUtilities.OnPathDimensionBuilder", "TaggedObject", this);
    }
    int GetProperties(void* object, Property::List& list) override {
        list.SetValue("Expression", expression(object));
        return TaggedObjectPropertyOwner::GetProperties(object, list);
    }
    Property::Value* GetProperty(void* object, const char* name) override {
        if (!STR_compare_i(name, "Expression")) return expression(object);
        return TaggedObjectPropertyOwner::GetProperty(object, name);
    }

private:
    static Property::Value* expression(void* object) {
        EXP_expression* out = nullptr;
        // The read goes through the body, so it runs as an automation call under RunHostBody. A
        // failure raises before the property value is allocated.
        if (int code = onPathDimExpressionBody(object, &out)) RaiseBodyFailure(code);
        auto* v = new Property::Subobject;
        v->SetSubobject(out);
        // Names the class under which the subobject is known, the same "Expression" that
        // g_onPathDimExpression is looked up by.
        v->SetClassName("Expression");
        return v;
    }
};

// The owner member registers itself before the constructor body looks up the classes.
struct OnPathDimAutomation {
    OnPathDimOwner owner;
    OnPathDimAutomation() {
        g_onPathDim = JAM_lookup_or_create_class("GeometricUtilities.OnPathDimensionBuilder");
        g_onPathDimExpression = JAM_lookup_or_create_class("Expression");
        // The name, number and adapter must match those onPathDimExpressionBody passes to
        // RunHostBody.
        JAM_declare_call_adapter(g_onPathDim, 1, "Expression", onPathDimExpressionAdapter);
    }
};

OnPathDimAutomation* g_onPathDimAutomation = new OnPathDimAutomation;  // kept for the process

}  // namespace
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
