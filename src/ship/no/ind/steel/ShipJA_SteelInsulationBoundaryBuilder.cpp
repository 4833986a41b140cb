// The boundary region of a steel insulation builder: the objects that bound
// the region, the offset of each, and their checks against the insulated
// faces through the owning builder.
#include <map>
#include <vector>

#include "ship/no/ind/ShipJA_SteelInsulationBoundaryBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_SteelInsulationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/body_topology.h"
#include "vemo/exp.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

// Returned when the region has no owning builder, or when one of its edges does not border exactly
// one insulated face.
const int kInvalidBoundaryObjects = 3685818;
const int kBoundariesNotClosed = 3685809;

typedef std::map<tag_t, EXP_expression*> OffsetMap;

// The map is held as a plain pointer; casting back to the type that was allocated lets delete run
// the map's destructor.
OffsetMap* MapOf(void* map) { return static_cast<OffsetMap*>(map); }

bool IsEdge(tag_t object) { return object && Ship::Kernel::IsSubclass(Ship::Kernel::Of(object), QG_CLASS_edge); }

// Whether a top object of the model still refers to the expression.
bool IsReferenced(EXP_expression* e) { return e && !OM::OM_ask_holders(OM_ask_object_tag(e)).empty(); }

}  // namespace

void SteelInsulationBoundaryBuilder::InitCreate(PART_part* part, const SteelInsulationBuilder* parent, bool) {
    if (!part) part = CONTEXT_ask_work_part();
    init_builder(part);
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    SetBoundaries(SELECT_create_object_list());
    // The offset map is made with the first offset it keeps: an item made
    // and never used holds nothing the object manager does not free.
    SetParentBuilder(const_cast<SteelInsulationBuilder*>(parent));
}

char* SteelInsulationBoundaryBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.SteelInsulationBoundaryBuilder");
}

// A region makes no object of its own: the owning builder reads its objects and offsets in
// ToParms.
tag_t SteelInsulationBoundaryBuilder::commit() { return NULL_TAG; }

// The first failing check gives the code. An empty region passes, even without an owning builder,
// since it bounds nothing yet.
int SteelInsulationBoundaryBuilder::validate_nothrow() {
    try {
        const std::vector<tag_t> objects = m_boundaries ? m_boundaries->GetObjects() : std::vector<tag_t>();
        if (objects.empty()) return 0;
        if (!m_parentBuilder) return kInvalidBoundaryObjects;
        // Edges alone are tested one by one, on their prototypes; objects of other kinds are
        // judged just by the loop check below.
        for (tag_t object : objects)
            if (IsEdge(object) && !m_parentBuilder->CheckEdgeBoundaryValidity(Ship::Kernel::Prototype(object)))
                return kInvalidBoundaryObjects;
        // The loop check needs somewhere to put its points and vectors; only its result is used
        // here.
        std::vector<Math::Point3> points;
        std::vector<Math::Vector3> vectors;
        if (!m_parentBuilder->CheckBoundaryLoop(static_cast<int>(objects.size()), objects.data(), points, vectors))
            return kBoundariesNotClosed;
    } catch (Error::Exception& e) {
        // An exception that carries code 0 must not read as success, so it becomes ERROR_INTERNAL.
        const int code = e.askCode();
        e.Acknowledge();
        return code ? code : ERROR_INTERNAL;
    }
    return 0;
}

void SteelInsulationBoundaryBuilder::CreateOffsetExpressions() {
    const std::vector<tag_t> objects = m_boundaries ? m_boundaries->GetObjects() : std::vector<tag_t>();
    if (!m_boundaryOffsetMap) SetBoundaryOffsetMap(new OffsetMap());
    OffsetMap* map = MapOf(m_boundaryOffsetMap);
    PART_part* work = CONTEXT_ask_work_part();
    const tag_t workTag = work ? OM_ask_object_tag(work) : NULL_TAG;
    // The new map is built beside the old one and swapped in at the end, which drops deselected
    // objects. With A:e1 and B:e2 remembered and B, C selected, slot 0 gets e2, slot 1 a new
    // expression, and A leaves the map.
    OffsetMap kept;
    SetNumBoundaryOffset(static_cast<int>(objects.size()));
    for (int i = 0; i < static_cast<int>(objects.size()); ++i) {
        EXP_expression* e = nullptr;
        auto found = map->find(objects[i]);
        // A remembered null, or an object that is no expression, fails the cast and is replaced by
        // a new expression.
        if (found != map->end()) e = dynamic_cast<EXP_expression*>(static_cast<OM::Object*>(found->second));
        if (!e)
            e = EXP_create_sys_exp_with_units_all_errors(
                workTag, "0.0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
        kept[objects[i]] = e;
        SetNthBoundaryOffset(i, e);
    }
    map->swap(kept);
}

std::vector<EXP_expression*> SteelInsulationBoundaryBuilder::GetOffsetExpressions() const {
    std::vector<EXP_expression*> out;
    for (int i = 0; i < GetNumBoundaryOffset(); ++i) out.push_back(GetNthBoundaryOffset(i));
    return out;
}

void SteelInsulationBoundaryBuilder::RememberOffset(tag_t object, EXP_expression* offset) {
    // FromParms calls this before the first CreateOffsetExpressions, so the map may not exist yet.
    if (!m_boundaryOffsetMap) SetBoundaryOffsetMap(new OffsetMap());
    (*MapOf(m_boundaryOffsetMap))[object] = offset;
}

void SteelInsulationBoundaryBuilder::implement_destroy() {
    if (m_boundaries) {
        UPDATE_log_object_to_delete(OM_ask_object_tag(m_boundaries));
        SetBoundaries(nullptr);
    }
    for (int i = GetNumBoundaryOffset() - 1; i >= 0; --i) {
        EXP_expression* e = GetNthBoundaryOffset(i);
        // The slot is emptied before the holders are asked, so that this builder's own reference
        // is gone by then. An expression that a feature has taken over still has a holder and
        // stays.
        SetNthBoundaryOffset(i, nullptr);
        if (e && !IsReferenced(e)) UPDATE_log_object_to_delete(OM_ask_object_tag(e));
    }
    SetNumBoundaryOffset(0);
    delete MapOf(m_boundaryOffsetMap);
    m_boundaryOffsetMap = nullptr;
}

}  // namespace ShipJA
}  // namespace Vemo
