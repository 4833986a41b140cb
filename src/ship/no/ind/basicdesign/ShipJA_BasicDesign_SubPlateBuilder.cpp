// The builder of one sub-plate: its own offset and plate stock, loaded from
// the piece and written back into it.
#include "ship/no/ind/ShipJA_BasicDesign_SubPlateBuilder_SchemaRegistrant.h"

#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubPlate_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "vemo/error.h"
#include "vemo/exp_formula.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

const char* const kSubPlateBuilderSource = "src/ship/no/ind/basicdesign/ShipJA_BasicDesign_SubPlateBuilder";

// Falls back to the work part when the builder has no owning part. The result can still be null,
// so callers test it before asking for its tag or partition.
PART_part* SubPlateBuilderOwner(const JAX_BASE_BUILDER* builder) {
    return builder->ask_owning_part() ? builder->ask_owning_part() : CONTEXT_ask_work_part();
}

}  // namespace

void SubPlateBuilder::init_object(CM_part* part, FEATURE_RECORD* record) { SubSystemBuilder::init_object(part, record); }

void SubPlateBuilder::InitCreate(CM_part* part) {
    init_object(part, nullptr);
    PART_part* owner = SubPlateBuilderOwner(this);
    // The stock and its builder are created while this scope is alive, so they land in the owner's
    // partition, or in the current one when there is no owner.
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    Ship::PlateStock* stock = Ship::PlateStockFactory::Create(owner ? OM_ask_object_tag(owner) : NULL_TAG);
    PlateStockBuilder* builder = PlateStockBuilderFactory::Create(owner, stock);
    builder->SetHideTwoSidedOption(true);
    SetPlateStockData(builder);
}

// A second call does nothing, since the pointer is cleared after logging. With the pointer null,
// the next write-back takes the branch that clears the piece's stock.
void SubPlateBuilder::DropPlateStockData() {
    if (!m_plateStockData) return;
    UPDATE_log_object_to_delete(OM_ask_object_tag(m_plateStockData));
    SetPlateStockData(nullptr);
}

void SubPlateBuilder::DropOffset() {
    if (!m_offset) return;
    UPDATE_log_object_to_delete(OM_ask_object_tag(m_offset));
    SetOffset(nullptr);
}

// Fills only what is missing: a stock builder or offset already held stays as it is. Copying the
// stock needs an owner part, while the offset is created even without one.
void SubPlateBuilder::ShowParentStockAndOffset(const Ship::BasicDesign::PlateSystem* parent) {
    if (!parent) return;
    PART_part* owner = SubPlateBuilderOwner(this);
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    if (!m_plateStockData && parent->GetStock() && owner) {
        Ship::PlateStock* copy = Ship::PlateStock::Clone(parent->GetStock(), owner);
        PlateStockBuilder* builder = PlateStockBuilderFactory::Create(owner, copy);
        // The copy holds the parent's values: no defaults over them.
        builder->SetInEditMode(true);
        builder->SetHideTwoSidedOption(true);
        SetPlateStockData(builder);
    }
    if (!m_offset) {
        // The parent's offset is evaluated and written as plain number text, so the new expression
        // does not follow later changes to the parent's formula. A parent without an offset gives
        // 0.0.
        const double value = parent->GetOffset() ? EXP_ask_value_of_exp(parent->GetOffset()) : 0.0;
        SetOffset(EXP_create_sys_exp_with_units_all_errors(owner ? OM_ask_object_tag(owner) : NULL_TAG,
                                                           EXP_format_value(value).utf8_str(),
                                                           UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
    }
}

void SubPlateBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* parms) {
    auto* plate = dynamic_cast<Ship::BasicDesign::SubPlate*>(parms);
    // The cast yields null for null parms as well as for parms of another type; everything below
    // dereferences the result.
    if (!plate) ERROR_raise(kSubPlateBuilderSource, __LINE__, 670156, "Invalid feature parms supplied.");
    SetOffset(plate->GetOffset());
    if (Ship::PlateStock* stock = plate->GetPlateStock()) {
        PART_part* owner = SubPlateBuilderOwner(this);
        OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
        PlateStockBuilder* builder = PlateStockBuilderFactory::Create(owner, stock);
        builder->SetInEditMode(true);
        builder->SetHideTwoSidedOption(true);
        SetPlateStockData(builder);
    }
    // Empty references and references that no longer resolve to a face are skipped.
    if (m_subSystem)
        for (tag_t ref : plate->GetFaceReferences())
            if (const tag_t face = ref ? FACEREF_ask_face(ref) : NULL_TAG) m_subSystem->Add(face);
}

void SubPlateBuilder::ImplementConvertBuilderDataToParms(int, Ship::FeatureParms* parms) {
    auto* plate = dynamic_cast<Ship::BasicDesign::SubPlate*>(parms);
    if (!plate) ERROR_raise(kSubPlateBuilderSource, __LINE__, 670156, "Invalid feature parms supplied.");
    // The offset was dropped here but the piece still has one. It must be logged before the next
    // line overwrites the piece's pointer to it.
    if (!m_offset && plate->GetOffset()) UPDATE_log_object_to_delete(OM_ask_object_tag(plate->GetOffset()));
    plate->SetOffset(m_offset);
    // No stock builder means no own stock: the old stock's expressions are cleaned while the piece
    // still points to it, and there is nothing to commit.
    if (!m_plateStockData) {
        if (Ship::PlateStock* old = plate->GetPlateStock()) old->CleanExpressions();
        plate->SetPlateStock(nullptr);
        return;
    }
    m_plateStockData->commit();
    Ship::PlateStock* stock = m_plateStockData->GetPlateStockObject();
    // A stock loaded from this piece and edited in place is already set, so only a different one
    // is assigned. A null result leaves the piece's stock alone.
    if (stock && stock != plate->GetPlateStock()) plate->SetPlateStock(stock);
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
