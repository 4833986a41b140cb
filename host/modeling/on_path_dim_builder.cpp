// On-path dimension builders: the wrapped expression is stored as a tag, so
// the builder is undone and saved with its part and never deletes what it
// wraps.
#include "vemo/on_path_dim_builder.h"

#include <cstddef>
#include <new>

#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {

// Defines a tagged object class that holds one attribute, the tag of an expression, and registers
// it with the object model during static initialization. Creation goes through the object model,
// which is given Create as the class's constructor callback, and the expression is attached
// afterwards. Readers turn the stored tag back into a pointer on each call, so no expression
// pointer is kept between calls.
int OnPathDimBuilderClassId = 0;

struct OnPathDimAccess {
    static OM::AttributeId expressionAttId;
    static void registerClass();
};
OM::AttributeId OnPathDimAccess::expressionAttId;

OnPathDimBuilder::~OnPathDimBuilder() = default;

OM::Object* OnPathDimBuilder::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) OnPathDimBuilder(classId, context) : nullptr;
}

// Gives null both for a null tag and for a tag whose object is not an EXP_expression.
EXP_expression* OnPathDimBuilder::GetExpression() const {
    return m_expression ? dynamic_cast<EXP_expression*>(OM::TAG_ask_pointer_of_tag(m_expression)) : nullptr;
}

// A null expression stores NULL_TAG, which detaches the current one. The type check comes before
// the write.
void OnPathDimBuilder::SetExpression(EXP_expression* expression) {
    const tag_t tag = expression ? OM_ask_object_tag(expression) : NULL_TAG;
    if (expression && !dynamic_cast<EXP_expression*>(OM::TAG_ask_pointer_of_tag(tag)))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Object %u is no expression", tag);
    OM_set_tag(this, OnPathDimAccess::expressionAttId, tag);
}

double OnPathDimBuilder::AskValue() const {
    const EXP_expression* e = GetExpression();
    // 0.0 also stands for no expression, so callers that must tell the two apart need
    // GetExpression.
    return e ? EXP_ask_value_of_exp(e) : 0.0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void OnPathDimAccess::registerClass() {
    using OM::HostAttribute;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(&OnPathDimBuilderClassId, &expressionAttId, "m_expression",
                      offsetof(OnPathDimBuilder, m_expression), 9, 1, 0x4000),
    };
    // Being function-local statics, the table and the registration are set up once, even if this
    // is called again.
    static OM::HostClassRegistration r("Vemo::OnPathDimBuilder", "Vemo::OM::TaggedObject", &OnPathDimBuilderClassId, 0,
                                       attrs, 1, &OnPathDimBuilder::Create,
                                       [](void*) -> unsigned int { return sizeof(OnPathDimBuilder); });
}
#pragma GCC diagnostic pop

namespace {
struct OnPathDimRegistrar {
    OnPathDimRegistrar() { OnPathDimAccess::registerClass(); }
} g_onPathDimRegistrar;
}  // namespace

OnPathDimBuilder* ONPATH_DIM_create(PART_part* part, EXP_expression* expression) {
    OnPathDimBuilder* b = nullptr;
    {
        // A null part falls back to the current partition. The scope covers only the object's
        // creation and ends before the expression is set.
        OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
        b = static_cast<OnPathDimBuilder*>(OM_create_object(OnPathDimBuilderClassId));
    }
    b->SetExpression(expression);
    return b;
}

}  // namespace Vemo
