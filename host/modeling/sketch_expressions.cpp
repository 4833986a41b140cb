// The expressions of sketches: one record object per sketch that has any,
// holding the sketch and its expressions by two-way references.
#include "vemo/sketch_expressions.h"

#include <new>

#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sketch.h"

namespace Vemo {
namespace {

// Keeps a list of expressions for each sketch in a record object that references the sketch and
// the expressions. The class is registered with the object model while static objects are
// initialised, before any record can be created. The first add creates the record; later adds and
// queries find it again among the objects holding the sketch. A sketch without a record therefore
// simply has an empty list.
class SketchExpressions : public OM::TaggedObject {
public:
    tag_t m_sketch = NULL_TAG;       // two-way
    OM::TagVla* m_exps = nullptr;    // two-way
    static OM::AttributeId m_sketchAttId, m_expsAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) SketchExpressions(classId, context) : nullptr;
    }

protected:
    SketchExpressions(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId SketchExpressions::m_sketchAttId, SketchExpressions::m_expsAttId;
int SketchExpressionsClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct SketchExpressionsRegistrar {
    SketchExpressionsRegistrar() {
        using OM::HostAttribute;
        using S = SketchExpressions;
        int* id = &SketchExpressionsClassId;
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &S::m_sketchAttId, "m_sketch", offsetof(S, m_sketch), 9, 1, 0x4000),
            HostAttribute(id, &S::m_expsAttId, "m_exps", offsetof(S, m_exps), 0xffff0009, 2, 0x4200),
        };
        static OM::HostClassRegistration r("Vemo::SKETCH_expressions", "Vemo::OM::TaggedObject", id, 0, attrs, 2,
                                           &S::Create, [](void*) -> unsigned int { return sizeof(S); });
    }
} g_sketchExpressionsRegistrar;
#pragma GCC diagnostic pop

tag_t checkedExpressionSketch(tag_t sketch) {
    if (!SKETCH_is_sketch(sketch)) ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_NOT_SKETCH, "tag %u is no sketch", sketch);
    return sketch;
}

SketchExpressions* sketchExpressionsOf(tag_t sketch) {
    // The loop body returns at once, so the first holder is the answer and a sketch with no holder
    // falls through to null.
    for (OM::Object* o : OM::OM_ask_holders(sketch, SketchExpressionsClassId)) return static_cast<SketchExpressions*>(o);
    return nullptr;
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

void SKET_add_exp_to_sketch(tag_t sketch, EXP_expression* exp) {
    checkedExpressionSketch(sketch);
    // Both objects must belong to the same part. The null test comes first because the tag of the
    // expression is taken in the second half.
    if (!exp || PART_ask_part_of_object(OM_ask_object_tag(exp)) != PART_ask_part_of_object(sketch))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Sketch %u: the expression is none or of another part",
                     sketch);
    tag_t e = OM_ask_object_tag(exp);
    SketchExpressions* r = sketchExpressionsOf(sketch);
    if (!r) {
        // A new record is created with the scope on the partition of the sketch active, not on
        // whatever partition was current.
        OM::PartitionScope scope(OM_ask_object_partition(TAG_ask_pointer_of_tag(sketch)));
        r = static_cast<SketchExpressions*>(OM_create_object(SketchExpressionsClassId));
        OM::SetReferencedObject(r, SketchExpressions::m_sketchAttId, sketch);
    }
    // The old length is also the index of the new slot: with two expressions stored, the array
    // grows to three and the third goes to index 2. A repeated expression returns before the array
    // grows, so the list stays free of duplicates.
    int n = OM_vask_array_length(r, SketchExpressions::m_expsAttId, 0);
    for (int i = 0; i < n; ++i)
        if (r->m_exps->GetValue(i) == e) return;
    OM_set_array_length(r, SketchExpressions::m_expsAttId, n + 1);
    r->m_exps->SetTwoWayTagValue(SketchExpressions::m_expsAttId, n, e);
}

std::vector<EXP_expression*> SKET_ask_exps_of_sketch(tag_t sketch) {
    std::vector<EXP_expression*> out;
    SketchExpressions* r = sketchExpressionsOf(checkedExpressionSketch(sketch));
    // Empty slots and objects of another class are skipped, so the result can be shorter than the
    // stored array.
    for (int i = 0; r && r->m_exps && i < r->m_exps->GetCount(); ++i) {
        OM::Object* o = r->m_exps->GetValue(i) ? TAG_ask_pointer_of_tag(r->m_exps->GetValue(i)) : nullptr;
        if (o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId)) out.push_back(static_cast<EXP_expression*>(o));
    }
    return out;
}
