// The edge-reinforcement builder: its defaults, the conversion to and from
// the feature, one clone per loop of the edges, and the stock and weld
// steps around the commit and the preview.
#include "ship/no/ind/ShipJA_BasicDesign_EdgeReinforcementBuilder_SchemaRegistrant.h"

#include <set>
#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/basicdesign/ship_profile_system_stock.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/known_errors.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_attribute.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/sm.h"
#include "vemo/update.h"
#include "vemo/weld.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

// Holds the inputs of an edge reinforcement (edges, offset, orientation, stock and weld) and moves
// them to and from its feature. Initialisation reads an existing feature first and then creates
// only what is still missing. A clone takes one loop of the source's edges, gets linked copies of
// its expressions and a stock builder of its own, but shares the source's weld builder. That
// sharing is recorded in a flag, which decides who may delete the weld when builders are cloned
// again or destroyed. The weld is applied once the feature record exists.
const char kEdgeBuilderSource[] = "src/ship/no/ind/ShipJA_BasicDesign_EdgeReinforcementBuilder";
const int kEdgeReinforcementWeldKind = 63;
using Ship::BasicDesign::EdgeReinforcement;

// Gives null both for a null tag and for an object of another type, so the setters that take its
// result may receive null.
template <class T>
T* EdgeBuilderObjectOf(tag_t tag) {
    return tag ? dynamic_cast<T*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr;
}

template <class T>
tag_t EdgeBuilderTagOf(const T* object) {
    return object ? OM_ask_object_tag(object) : NULL_TAG;
}

// A linked expression of the work part following the source's formula.
EXP_expression* EdgeLinkedExpression(EXP_expression* source) {
    // Stays null when there is no source, so the clone then ends up without that expression.
    // Unlike a plain pointer copy, this gives each clone an expression of its own.
    EXP_expression* linked = nullptr;
    if (source) Ship::CpdUtils(kEdgeBuilderSource)->CopyExpression(source, linked);
    return linked;
}

}  // namespace

char* EdgeReinforcementBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.EdgeReinforcementBuilder");
}

int EdgeReinforcementBuilder::GetFeatureParmsClass(int) const { return EdgeReinforcement::ThisClassId; }

// Null when no weld builder was made, which happens without a weld manager or an owning part.
// Cloning and destruction test for that before they delete anything.
tag_t EdgeReinforcementBuilder::WeldTag() const {
    return m_weld ? OM_ask_object_tag(reinterpret_cast<const OM::Object*>(m_weld)) : NULL_TAG;
}

void EdgeReinforcementBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    ProfileSystemBuilder::init_object(part, record);
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    const tag_t ownerTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;

    auto* manager =
        static_cast<JAM::WeldManager_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("Weld.WeldManager"));
    // Both the manager and a part are needed to create the weld builder; without them m_weld is
    // left unset and initialisation goes on.
    if (manager && ownerTag) {
        const tag_t weld =
            manager->CreateCharacteristicsBuilder(ownerTag, record ? OM_ask_object_tag(record) : NULL_TAG,
                                                  kEdgeReinforcementWeldKind);
        SetWeld(reinterpret_cast<WeldJA::CharacteristicsBuilder*>(OM::TAG_ask_pointer_of_tag(weld)));
    }
    // The type test keeps a record of another feature class out of the conversion; such a builder
    // gets the defaults below.
    if (record && dynamic_cast<EdgeReinforcement*>(FREC_ask_parms_of_frec(record)))
        ConvertParmsToBuilderData(static_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(record)));

    // Has to follow the conversion, which already sets a stock builder made from the feature's own
    // stock. Only a builder without one gets a fresh stock with the steel type reset.
    if (!m_stockData) {
        StiffenerStockBuilder* stock = StiffenerStockBuilderFactory::Create(owner, nullptr);
        if (SteelFeatureSpreadsheetBuilder* sheet = stock->GetProfileStockData())
            sheet->ResetSteelType("Edge Reinforcement");
        SetStockData(stock);
    }
    const UNIT_unit* noMeasure = UNIT_ask_default_unit_obj_for_measure(-1);
    if (!m_offset) SetOffset(EXP_create_sys_exp_with_units_all_errors(ownerTag, "0", noMeasure));
    if (!m_edges) {
        const tag_t section = SC_create_section();
        const double distance = m_distanceTolerance;
        // The second tolerance is 95 percent of the first, so a distance tolerance of 0.01 gives
        // 0.01 and 0.0095.
        SC_section_set_tolerances(section, distance, 0.95 * distance, m_angleTolerance);
        SetEdges(EdgeBuilderObjectOf<SC_section>(section));
    }
    if (!m_orientationAngle) SetOrientationAngle(EXP_create_sys_exp_with_units_all_errors(ownerTag, "0", noMeasure));
}

// --- design elements and clones -----------------------------------------------------------

int EdgeReinforcementBuilder::GetNumberOfDesignElements() const {
    if (!m_edges) return 0;
    // The count of loops is returned negated: three loops give -3, and a section without loops
    // gives 0. Code using this number has to allow for the sign.
    return -static_cast<int>(SC_loop::AskLoops(EdgeBuilderTagOf(m_edges)).size());
}

// Returns the part that holds the first parent object of the edges, whatever index is asked for,
// or null when the edges have no parent.
tag_t EdgeReinforcementBuilder::GetDesignElement(int) const {
    if (!m_edges) return NULL_TAG;
    OM::Set* set = OM::OM_create_set();
    SC_add_parents_to_set(EdgeBuilderTagOf(m_edges), set);
    // The tag is copied out before the temporary set is deleted, since the set cannot be read
    // afterwards.
    const tag_t first = set->Count() ? set->At(0) : NULL_TAG;
    OM::OM_delete_object(set);
    if (!first) return NULL_TAG;
    tag_t prototype = OCC_ask_prototype(first);
    // An object that is not an occurrence has no prototype and stands for itself.
    if (!prototype) prototype = first;
    PART_part* part = PART_ask_part_of_object(prototype);
    return part ? OM_ask_object_tag(part) : NULL_TAG;
}

void EdgeReinforcementBuilder::ImplementCloneBuilder(int index, ShipJA::FeatureParmsBuilder* given) {
    auto* source = dynamic_cast<EdgeReinforcementBuilder*>(given);
    if (!source)
        ERROR_raise(kEdgeBuilderSource, __LINE__, MODL_ERR_BAD_INPUT, "Wrong builder passed to CloneBuilder");
    if (source->m_stockData) {
        StiffenerStockBuilder* stock = m_stockData;
        source->m_stockData->CloneToWorkOcc(&stock);
        // CloneToWorkOcc may put another builder in the pointer. The new one is stored before the
        // old one is destroyed, so the field never refers to a destroyed builder, and the commit
        // below reaches the one now held.
        if (stock != m_stockData) {
            StiffenerStockBuilder* old = m_stockData;
            SetStockData(stock);
            if (old) JAX_destroy_builder(old);
        }
        stock->commit();
    }
    // Each clone follows the source's values, wherever the source's
    // expressions lie.
    // (The clone's own defaults are nobody's once replaced.)
    EXP_expression* const defaults[2] = {m_offset, m_orientationAngle};
    SetOffset(EdgeLinkedExpression(source->m_offset));
    SetOrientationAngle(EdgeLinkedExpression(source->m_orientationAngle));
    for (EXP_expression* e : defaults)
        if (e && e != m_offset && e != m_orientationAngle) EXP_delete_exp(e);
    if (source->m_edges) {
        SC_section* old = m_edges;
        // The index picks the loop, so the clone for index 2 gets loop 2 of the source's section
        // and not the whole section.
        const tag_t loop = Ship::CpdUtils(kEdgeBuilderSource)->CopySectionLoop(EdgeBuilderTagOf(source->m_edges), index, 0, 0);
        SetEdges(EdgeBuilderObjectOf<SC_section>(loop));
        // The replaced section is logged for deletion only if it differs from the new one, which
        // protects the section now in use.
        if (old && old != m_edges) UPDATE_log_object_to_delete(EdgeBuilderTagOf(old));
    }
    SetOrientationMethod(static_cast<JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods>(source->m_orientationMethod));
    SetType(static_cast<JA_EDGE_REINFORCEMENT_BUILDER_types>(source->m_type));
    SetReverse(source->m_reverse);
    if (source->m_weld != m_weld) {
        // The clone's own weld builder is dropped, but one shared from an earlier source is left
        // alone because it belongs to that source.
        if (tag_t own = WeldTag(); own && !m_sharesSourceWeld) UPDATE_log_object_to_delete(own);
        SetWeld(source->m_weld);
        // From here on cascade_destroy must not delete the weld, since the source still holds it.
        m_sharesSourceWeld = true;
    }
}

// --- conversion -------------------------------------------------------------------------

void EdgeReinforcementBuilder::ImplementConvertBuilderDataToParms(int element, Ship::FeatureParms* given) {
    if (!given)
        ERROR_raise(kEdgeBuilderSource, __LINE__, MODL_ERR_BAD_INPUT,
                    "Ship Basic Design Stiffener System Parms are NULL.");
    auto* parms = dynamic_cast<EdgeReinforcement*>(given);
    // A null argument raises an error, while parms of another class are passed over silently and
    // nothing is written.
    if (!parms) return;
    // Both enumerations are checked before anything is written: a value out
    // of range leaves the feature as it was.
    ProfileStock::CheckRange(EdgeReinforcement::m_typeAttId, m_type);
    ProfileStock::CheckRange(EdgeReinforcement::m_orientationMethodAttId, m_orientationMethod);
    // The stock is told whether the element is -1 and whether an existing feature is being edited,
    // as the hand-over depends on both.
    ProfileStock::HandOver(m_stockData, parms, element == -1, get_mode() == MODE_EDIT);
    parms->SetOffset(m_offset);
    parms->SetEdges(m_edges);
    parms->SetOrientationMethod(m_orientationMethod);
    parms->SetOrientationAngle(m_orientationAngle);
    parms->SetType(m_type);
    parms->SetReverse(m_reverse);
}

void EdgeReinforcementBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* given) {
    if (!given)
        ERROR_raise(kEdgeBuilderSource, __LINE__, MODL_ERR_BAD_INPUT,
                    "Ship Basic Design Stiffener System parms are NULL.");
    auto* parms = dynamic_cast<EdgeReinforcement*>(given);
    if (!parms) return;
    PART_part* owner = ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
    // The old stock builder is destroyed only after its successor is in place.
    StiffenerStockBuilder* old = m_stockData;
    SetStockData(StiffenerStockBuilderFactory::Create(owner, parms->GetStiffenerStock()));
    if (old) JAX_destroy_builder(old);
    // A feature without an offset leaves the field alone, and init_object then supplies a zero
    // offset if it is still empty. The edges and the orientation angle follow the same rule.
    if (parms->GetOffset()) SetOffset(parms->GetOffset());
    SetReverse(parms->GetReverse());
    if (parms->GetEdges()) SetEdges(parms->GetEdges());
    SetOrientationMethod(static_cast<JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods>(parms->GetOrientationMethod()));
    if (parms->GetOrientationAngle()) SetOrientationAngle(parms->GetOrientationAngle());
    SetType(static_cast<JA_EDGE_REINFORCEMENT_BUILDER_types>(parms->GetType()));
}

// Only the boundaries are checked at this point; the ranges of type and orientation method are
// checked when the feature is written.
void EdgeReinforcementBuilder::ImplementValidateBuilderData() { ValidateBoundaries(); }

// --- commit and preview steps -------------------------------------------------------------

void EdgeReinforcementBuilder::PostCreatePreview(Ship::BasicDesign::ProfileSystem* parms) {
    ProfileStock::TakeBackFromPreview(parms, get_mode() == MODE_CREATE);
}

// Runs with the finished record, because the weld needs a feature to be applied to.
void EdgeReinforcementBuilder::PostCreate(FEATURE_RECORD* record) { ProfileStock::ApplyWeld(WeldTag(), record); }

void EdgeReinforcementBuilder::PostProcess() {
    // Editing leaves the library choice as it is; it is reset only after a new reinforcement is
    // made.
    if (get_mode() == MODE_CREATE) ProfileStock::ResetLibraryChoice(m_stockData);
}

// Each field is cleared before its object is destroyed or logged for deletion, so nothing called
// on the way finds a dying object through it. The base class comes last, when the stock and weld
// are already released.
void EdgeReinforcementBuilder::cascade_destroy() {
    if (StiffenerStockBuilder* stock = m_stockData) {
        SetStockData(nullptr);
        JAX_destroy_builder(stock);
    }
    // The tag is read before SetWeld clears the field it is derived from. A shared weld is only
    // let go, not deleted.
    if (const tag_t weld = WeldTag()) {
        SetWeld(nullptr);
        if (!m_sharesSourceWeld) UPDATE_log_object_to_delete(weld);
    }
    ProfileSystemBuilder::cascade_destroy();
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
