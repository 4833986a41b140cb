/*
 * Supplies cube-shaped features for tests, with switches that make a build fail on demand.
 * MakeBlock registers the classes, creates a record, gives it a size expression and an optional
 * parent, then includes and applies it. The build callback turns the expression into a kernel
 * block, raised by the parent's edge length. Further callbacks report parents and expressions and
 * handle copying. The build log and the build hook are globals, so they carry over from one test
 * to the next unless reset.
 */
#include "block_feature.h"

#include <cstddef>
#include <new>

#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/feature_copy.h"
#include "vemo/kernel.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace Fx {

// These stay 0 until RegisterBlock has run, and MakeBlock reads a class id of 0 as a request for a
// plain Block.
int BlockClassId = 0, DerivedBlockClassId = 0, UnlistedBlockClassId = 0, FixedBlockClassId = 0;
OM::AttributeId Block::m_sizeAttId, Block::m_parentAttId, Block::m_failWithAttId, Block::m_throwAttId;
// Tags in build order. An entry is added before the failure switch is looked at, so a refused
// build is logged too, and a record built twice appears twice.
std::vector<tag_t> g_built;
std::function<void(FEATURE_RECORD*)> g_onBuild;

// Constructs in storage supplied by the caller, which must hold at least the size reported by the
// matching lambda in RegisterBlock. Null storage gives null.
OM::Object* Block::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) Block(classId, context) : nullptr;
}
// Each class needs its own factory: Block::Create would make a plain Block under the derived id,
// and the virtual overrides would be lost.
OM::Object* DerivedBlock::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) DerivedBlock(classId, context) : nullptr;
}

OM::Object* UnlistedBlock::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) UnlistedBlock(classId, context) : nullptr;
}
// Copies the base flags into an array of its own before changing one, because writing through the
// base pointer would alter the flags of ordinary blocks. The array is static, so the returned
// pointer stays valid after the call.
const bool* UnlistedBlock::ask_frec_attributes() {
    static bool attributes[FREC_ATTR_COUNT];
    const bool* base = Block::ask_frec_attributes();
    for (int i = 0; i < FREC_ATTR_COUNT; ++i) attributes[i] = base[i];
    attributes[FREC_ATTR_BROWSEABLE] = false;
    return attributes;
}

OM::Object* FixedBlock::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) FixedBlock(classId, context) : nullptr;
}
const bool* FixedBlock::ask_frec_attributes() {
    static bool attributes[FREC_ATTR_COUNT];
    const bool* base = Block::ask_frec_attributes();
    for (int i = 0; i < FREC_ATTR_COUNT; ++i) attributes[i] = base[i];
    // The sole difference from an ordinary block; the other flags follow the base.
    attributes[FREC_ATTR_CAN_BE_SUPPRESSED] = false;
    return attributes;
}

// The cast is unchecked: the record's parameters must be a Block or a class derived from it.
Block* BlockOf(FEATURE_RECORD* record) { return static_cast<Block*>(record->GetParms()); }

namespace {

int createBody(FEATURE_RECORD* record, int, int* body) {
    Block* b = BlockOf(record);
    g_built.push_back(OM_ask_object_tag(record));
    // The hook runs before the switches and the size are read, so changes it makes to them affect
    // this very build. An empty std::function would throw if called, hence the test.
    if (g_onBuild) g_onBuild(record);
    // A failure can leave by exception or by return code, so callers can be tested against both;
    // either way no kernel body has been made yet.
    if (b->m_failWith) {
        if (b->m_throw) ERROR_raise(__FILE__, __LINE__, b->m_failWith, "block refused");
        return b->m_failWith;
    }
    // Expression values are a thousand times the kernel's: a size of 50 gives an edge of 0.05.
    // KernelEdge already returns the kernel scale, so z needs no division.
    double edge = EXP_ask_value_of_exp(b->m_size) / 1000.0;
    double z = 0;
    if (FEATURE_RECORD* parent = FREC_ask_frec_of_object(b->m_parent)) z = KernelEdge(parent);
    QG_AXIS2_sf_t frame = {{0, 0, z}, {0, 0, 1}, {1, 0, 0}};
    tag_t kernel = 0;
    QG_BODY_create_solid_block(edge, edge, edge, &frame, &kernel);
    *body = static_cast<int>(kernel);
    return 0;
}

// A block without a parent has tag 0, which must not enter the set.
int askParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    if (tag_t p = BlockOf(record)->m_parent) parents->Insert(p);
    return 0;
}

// A copy takes the edge formula and the parent the copy maps it to.
int copyBlock(FEATURE_RECORD* record, CMCP_closure* closure, FEATURE_RECORD* copy) {
    // The base class part is copied first, and a nonzero code ends the copy before the block's own
    // members are touched.
    if (int code = FMI_invoke_copy_as_class(record, FEATURE_PARMSClassId, closure, copy)) return code;
    Block* from = BlockOf(record);
    Block* to = BlockOf(copy);
    // The expression is created in the copy's part from the formula text, not the value, so the
    // copy has its own expression and does not refer to the source's.
    tag_t part = OM_ask_object_tag(CM_ask_part(copy->GetPart()));
    EXP_expression* size =
        EXP_create_sys_exp_with_units_all_errors(part, EXP_ask_rhs(from->m_size), UNIT_ask_default_unit_obj_for_measure(0));
    OM::SetReferencedObject(to, Block::m_sizeAttId, size);
    OM_set_tag(to, Block::m_parentAttId, closure->Map(from->m_parent));
    return 0;
}

// Both arrays are newly allocated with SM_alloc on each call, but the expression pointer inside is
// the block's own and not a duplicate.
int askExps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** descriptions, int* count) {
    *count = 1;
    *exps = static_cast<EXP_expression**>(SM_alloc(sizeof(EXP_expression*)));
    (*exps)[0] = BlockOf(record)->m_size;
    // Descriptions are optional; a null pointer means the caller wants only the expressions.
    if (!descriptions) return 0;
    *descriptions = static_cast<TEXT_p_t*>(SM_alloc(sizeof(TEXT_p_t)));
    (*descriptions)[0] = TEXT_create("edge");
    return 0;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Runs its body once, however often MakeBlock calls it. The classes must be registered before the
// callbacks are set, since those calls pass BlockClassId by value.
void RegisterBlock() {
    static bool done = false;
    if (done) return;
    done = true;
    static const char* const expRef[] = {"Vemo::EXP_expression"};
    static OM::ClassAttributeStruct attrs[] = {
        OM::HostAttribute(&BlockClassId, &Block::m_sizeAttId, "m_size", offsetof(Block, m_size), 4, 1, 0, expRef, 1),
        OM::HostAttribute(&BlockClassId, &Block::m_parentAttId, "m_parent", offsetof(Block, m_parent), 9, 2),
        OM::HostAttribute(&BlockClassId, &Block::m_failWithAttId, "m_failWith", offsetof(Block, m_failWith), 3, 3),
        OM::HostAttribute(&BlockClassId, &Block::m_throwAttId, "m_throw", offsetof(Block, m_throw), 0, 4),
    };
    // The count of 4 must match the attribute table. The derived classes below pass no table, as
    // they add no attributes of their own.
    static OM::HostClassRegistration registration1("Fx::Block", "Vemo::FEATURE_PARMS", &BlockClassId, OM::OM_CLASS_SUB_OBJECT, attrs,
                                  4, &Block::Create, [](void*) -> unsigned int { return sizeof(Block); });
    static OM::HostClassRegistration registration2("Fx::DerivedBlock", "Fx::Block", &DerivedBlockClassId, OM::OM_CLASS_SUB_OBJECT,
                                  nullptr, 0, &DerivedBlock::Create,
                                  [](void*) -> unsigned int { return sizeof(DerivedBlock); });
    static OM::HostClassRegistration registration3("Fx::UnlistedBlock", "Fx::Block", &UnlistedBlockClassId,
                                                   OM::OM_CLASS_SUB_OBJECT, nullptr, 0, &UnlistedBlock::Create,
                                                   [](void*) -> unsigned int { return sizeof(UnlistedBlock); });
    static OM::HostClassRegistration registration4("Fx::FixedBlock", "Fx::Block", &FixedBlockClassId,
                                                   OM::OM_CLASS_SUB_OBJECT, nullptr, 0, &FixedBlock::Create,
                                                   [](void*) -> unsigned int { return sizeof(FixedBlock); });
    FMI_set_create_body(BlockClassId, &createBody);
    FMI_set_ask_parents(BlockClassId, &askParents);
    FMI_set_ask_exps(BlockClassId, &askExps);
    FMI_set_copy(BlockClassId, &copyBlock);
}
#pragma GCC diagnostic pop

FEATURE_RECORD* MakeBlock(CM_part* part, const char* size, FEATURE_RECORD* parent, int classId) {
    RegisterBlock();
    FEATURE_RECORD* r = nullptr;
    if (int code = CM_create_frec(part, classId ? classId : BlockClassId, &r)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    tag_t partTag = OM_ask_object_tag(CM_ask_part(part));
    EXP_expression* e = EXP_create_sys_exp_with_units_all_errors(partTag, size, UNIT_ask_default_unit_obj_for_measure(0));
    // Size and parent are set before the record is applied, because createBody reads both.
    OM::SetReferencedObject(BlockOf(r), Block::m_sizeAttId, e);
    OM_set_tag(BlockOf(r), Block::m_parentAttId, OM_ask_object_tag(parent));
    CM_include_frec(r, true);
    CM_apply_frec(r, true);
    return r;
}

// Measures the body along x only, which is enough for a cube: the box holds the minimum corner in
// 0 to 2 and the maximum in 3 to 5. A record without a kernel body gives 0.
double KernelEdge(FEATURE_RECORD* record) {
    tag_t k = FREC_ask_kernel_body(record);
    if (!k) return 0;
    QG_BOX_t box;
    QG_TOPOL_find_box(k, &box);
    return box.coord[3] - box.coord[0];
}

}  // namespace Fx
