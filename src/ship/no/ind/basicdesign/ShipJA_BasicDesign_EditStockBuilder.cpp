// The edit-stock tool: picked faces, curves or bodies lead to the
// basic-design structures that made them, and each gets the builder's stock
// in place. A piece given what its parent has drops its own, so that it
// follows later changes of the parent.
#include "ship/no/ind/ShipJA_BasicDesign_EditStockBuilder_SchemaRegistrant.h"

#include <cmath>
#include <set>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_EdgeReinforcement_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PillarSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_ProfileSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_StiffenerSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubPlate_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubProfile_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_units.h"
#include "vemo/feature.h"
#include "vemo/om.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

using Ship::BasicDesign::FeatureParms;
using Ship::BasicDesign::PlateSystem;
using Ship::BasicDesign::ProfileSystem;
using Ship::BasicDesign::SubPlate;
using Ship::BasicDesign::SubProfile;
using Ship::BasicDesign::SubSystems;
namespace BdUtils = Ship::BasicDesign::Utils;

namespace {

const char kEditStockSource[] = "ShipJA_BasicDesign_EditStockBuilder";
// A piece's offset this close to its parent's is the parent's.
constexpr double kEditStockOffsetTolerance = 1e-10;
// Each spreadsheet builder made in this file, blank or opened on an existing sheet, gets this one
// kind, so Copy and IsEqual work between builders of the same kind.
const char kEditStockPillarKind[] = "Pillar";

// A missing expression counts as 0. A parent plate without an offset therefore matches a builder
// offset of "0" when EditSubPlate compares the two.
double EditStockValueOf(const EXP_expression* expression) {
    return expression ? SHIP_UTILS_EvaluateExpressionRHS(expression) : 0.0;
}

// A stiffener stock is refused before it is written, as its system's
// builder refuses it.
void RaiseStockCode(StiffenerStockBuilder* stock) {
    // Code 0 means the stock is accepted. Callers run this after the values were cloned into the
    // target's builder and before that builder commits.
    if (const int code = stock->validate_nothrow()) ERROR_raise(kEditStockSource, __LINE__, code, nullptr);
}

PART_part* EditStockPartOfRecord(FEATURE_RECORD* record) {
    return record && record->GetPart() ? CM_ask_part(record->GetPart()) : nullptr;
}

// Null in gives null out, so callers may pass a tag they have not tested.
tag_t EditStockPartTagOf(tag_t object) {
    PART_part* part = object ? PART_ask_part_of_object(object) : nullptr;
    return part ? OM_ask_object_tag(part) : NULL_TAG;
}

SubSystems* EditStockSubSystemsOf(FEATURE_RECORD* record) {
    return record ? dynamic_cast<SubSystems*>(FREC_ask_parms_of_frec(record)) : nullptr;
}

// The parent system's parameters of the sub-systems feature.
FeatureParms* EditStockParentParmsOf(FEATURE_RECORD* subSystems) {
    // Goes from the sub-systems record to its parameters, then to the parent's record and its
    // parameters. A break anywhere in this chain gives null, and the callers' casts to PlateSystem
    // or ProfileSystem pass that null on as "no parent of that kind".
    SubSystems* parms = EditStockSubSystemsOf(subSystems);
    FEATURE_RECORD* parent = parms ? parms->GetParentSystem() : nullptr;
    return parent ? dynamic_cast<FeatureParms*>(FREC_ask_parms_of_frec(parent)) : nullptr;
}

// Expressions of a stock that leaves its holder go with the next update.
void EditStockCleanStock(Ship::PlateStock* stock) {
    // Call this while the holder still has the stock: the setters that follow may delete it. Null
    // is accepted because a piece that follows its parent has no stock of its own.
    if (stock) stock->CleanExpressions();
}

// The structure that made the object: the basic-design feature, or the
// piece of a split structure that the object belongs to.
FeatureParms* EditStockStructureOf(tag_t object) {
    // The entity list is only there because the call needs it; what counts here is the returned
    // parameters.
    std::vector<tag_t> entities;
    FeatureParms* parms = BdUtils::GetCreatedFacesOrCurvesFromInputEntity(object, false, entities);
    if (!parms) return nullptr;
    // A divided system is edited piece by piece: the piece the object lies
    // in, when there is one.
    FeatureParms* piece = SubSystems::GetSubSystemFromZanObject(object);
    // There are three outcomes: an object in a piece gives that piece, an object of an undivided
    // system gives the system, and an object of a divided system that lies in no piece gives null.
    // The last keeps an edit from reaching the whole divided system by way of one stray object.
    if (dynamic_cast<Ship::BasicDesign::SubSystem*>(piece)) return piece;
    return dynamic_cast<SubSystems*>(parms) ? nullptr : parms;
}

}  // namespace

// Fills a new builder with an empty selection, a zero offset and three stock builders of its own.
// The partition scope comes before the first sub-object because it has to cover all the creations
// below it.
void EditStockBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    PART_part* owner = OwningPart();
    const tag_t ownerTag = owner ? OM_ask_object_tag(owner) : NULL_TAG;
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_shipStructureAttId, SELECT_create_object_list());
    // The offset starts as the expression "0" in the default length unit of the owning part. Later
    // loads copy into it or replace it.
    OM::SetReferencedObject(this, m_offsetAttId,
                            EXP_create_sys_exp_with_units_all_errors(
                                ownerTag, "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
    // The plate builder gets a newly made stock at once, because commit() hands out clones of that
    // object. The stiffener builder starts with no stock, and its values are cloned out through
    // CloneToWorkOcc instead.
    PlateStockBuilder* plate = PlateStockBuilderFactory::Create(owner, Ship::PlateStockFactory::Create(ownerTag));
    plate->SetInEditMode(true);
    plate->SetHideTwoSidedOption(true);
    SetPlateStockBuilder(plate);
    SetStiffenerStockBuilder(StiffenerStockBuilderFactory::Create(owner, nullptr));
    SetPillarStockBuilder(SteelFeatureSpreadsheetBuilderFactory::Create(kEditStockPillarKind, NULL_TAG, ownerTag));
}

// The three stock builders are the tool's own: they go with it, and with
// them the spreadsheet data they loaded.
void EditStockBuilder::implement_destroy() {
    // Each field is cleared before its builder is destroyed, so this object does not refer to a
    // builder that is already gone. The local pointer keeps the builder reachable between the two
    // steps.
    if (PlateStockBuilder* plate = m_plateStock) {
        SetPlateStockBuilder(nullptr);
        JAX_destroy_builder(plate);
    }
    if (StiffenerStockBuilder* stiffener = m_stiffenerStock) {
        SetStiffenerStockBuilder(nullptr);
        JAX_destroy_builder(stiffener);
    }
    if (SteelFeatureSpreadsheetBuilder* pillar = m_pillarStock) {
        SetPillarStockBuilder(nullptr);
        JAX_destroy_builder(pillar);
    }
}

PART_part* EditStockBuilder::OwningPart() const {
    // With no owning part the answer follows the current work part, which the Edit methods change.
    // Called after MakeWorkPartOfFeature, it can therefore differ from the part seen in
    // InitCreate.
    return ask_owning_part() ? ask_owning_part() : CONTEXT_ask_work_part();
}

char* EditStockBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.EditStockBuilder");
}

// Plates are recognised directly. A sub-profile is judged by its own profile system, so a piece
// holding a StiffenerSystem counts as a stiffener. If that system is null, every later cast fails
// and the result is None.
BdUtils::Ship_Structure_types_t EditStockBuilder::AskParmsShipStructureType(FeatureParms* parms) {
    if (!parms) return BdUtils::Ship_Structure_types_None;
    if (dynamic_cast<PlateSystem*>(parms) || dynamic_cast<SubPlate*>(parms)) return BdUtils::Ship_Structure_types_Plate;
    const FeatureParms* system = parms;
    if (auto* piece = dynamic_cast<SubProfile*>(parms)) system = piece->AskProfileSystem();
    if (dynamic_cast<const Ship::BasicDesign::StiffenerSystem*>(system)) return BdUtils::Ship_Structure_types_Stiffener;
    if (dynamic_cast<const Ship::BasicDesign::EdgeReinforcement*>(system))
        return BdUtils::Ship_Structure_types_EdgeReinforcement;
    if (dynamic_cast<const Ship::BasicDesign::PillarSystem*>(system)) return BdUtils::Ship_Structure_types_Pillar;
    return BdUtils::Ship_Structure_types_None;
}

BdUtils::Ship_Structure_types_t EditStockBuilder::AskObjectShipStructureType(tag_t object) {
    // The structure found may be a piece, in which case the kind is the piece's. An object with no
    // structure passes null on and gives None.
    return AskParmsShipStructureType(EditStockStructureOf(object));
}

void EditStockBuilder::LoadStockOfObject(tag_t object) {
    FeatureParms* parms = EditStockStructureOf(object);
    // The kind is tested before anything is loaded, so a refused object leaves the builder's
    // current values as they were.
    if (AskParmsShipStructureType(parms) == BdUtils::Ship_Structure_types_None)
        ERROR_raisef(__FILE__, __LINE__, kNoStructureOfObject,
                     "Object %u was made by no plate, stiffener, edge reinforcement or pillar structure whose stock "
                     "could be loaded.",
                     object);
    UpdateStockInformationFromParms(parms);
}

// Finds the stock in force for the structure and hands it to three loaders. The four locals start
// empty and only the matching branch fills its own; a null makes a loader leave its part of the
// builder alone. A stiffener system, for instance, changes the stiffener builder but neither the
// plate stock nor the offset.
void EditStockBuilder::UpdateStockInformationFromParms(FeatureParms* parms) {
    if (!parms) return;
    Ship::PlateStock* plateStock = nullptr;
    EXP_expression* offset = nullptr;
    Ship::StiffenerStock* stiffenerStock = nullptr;
    tag_t spreadsheet = NULL_TAG;
    if (auto* plate = dynamic_cast<PlateSystem*>(parms)) {
        plateStock = plate->GetStock();
        offset = plate->GetOffset();
    } else if (auto* piece = dynamic_cast<SubPlate*>(parms)) {
        if (piece->GetPlateStock()) {
            plateStock = piece->GetPlateStock();
            offset = piece->GetOffset();
        } else if (auto* parent = dynamic_cast<PlateSystem*>(
                       EditStockParentParmsOf(BdUtils::AskOwningFeatureOfParms(piece)))) {
            plateStock = parent->GetStock();
            offset = parent->GetOffset();
        }
    } else if (auto* system = dynamic_cast<ProfileSystem*>(parms)) {
        system->GetStock(&stiffenerStock, &spreadsheet);
    } else if (auto* piece = dynamic_cast<SubProfile*>(parms)) {
        // The piece's own stock wins. The parent is asked only when the piece has neither a
        // stiffener stock nor a spreadsheet, which is the state EditSubProfile leaves when it
        // drops a piece's stock.
        if (ProfileSystem* own = piece->AskProfileSystem()) own->GetStock(&stiffenerStock, &spreadsheet);
        if (!stiffenerStock && !spreadsheet)
            if (auto* parent =
                    dynamic_cast<ProfileSystem*>(EditStockParentParmsOf(BdUtils::AskOwningFeatureOfParms(piece))))
                parent->GetStock(&stiffenerStock, &spreadsheet);
    }
    UpdatePlateStockToBuilder(plateStock, offset);
    UpdateStiffenerStockToBuilder(stiffenerStock);
    UpdateSpreadSheetStockToBuilder(spreadsheet);
}

void EditStockBuilder::UpdatePlateStockToBuilder(Ship::PlateStock* stock, EXP_expression* offset) {
    // Stock and offset are loaded independently, so either may be null without stopping the other.
    if (stock && m_plateStock) m_plateStock->ConvertObjectToBuilder(stock);
    if (offset) {
        EXP_expression* mine = m_offset;
        // The copy may hand back a different expression through the local variable. The attribute
        // is rewritten only then; otherwise the existing expression already carries the new value.
        Ship::CpdUtils(__FILE__)->CopyExpression(offset, mine);
        if (mine != m_offset) OM::SetReferencedObject(this, m_offsetAttId, mine);
    }
}

void EditStockBuilder::UpdateStiffenerStockToBuilder(Ship::StiffenerStock* stock) {
    if (!stock) return;
    // The temporary builder is opened in the part that holds the stock, which need not be the part
    // of this tool. OwningPart() is the fallback.
    PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(stock));
    StiffenerStockBuilder* temporary = StiffenerStockBuilderFactory::Create(part ? part : OwningPart(), stock);
    // The guard removes the temporary builder if the cloning below raises; on the normal path
    // Destroy() does it at the end. The other temporary builders in this file follow the same
    // pattern.
    BdUtils::TemporaryBuilderGuard drop(OM_ask_object_tag(temporary));
    StiffenerStockBuilder* mine = m_stiffenerStock;
    // Values flow from the temporary builder into this tool's own. The pointer may come back
    // changed, so it is compared and stored again if needed.
    temporary->CloneToWorkOcc(&mine);
    if (mine != m_stiffenerStock) SetStiffenerStockBuilder(mine);
    drop.Destroy();
}

void EditStockBuilder::UpdateSpreadSheetStockToBuilder(tag_t spreadsheetFeature) {
    if (!spreadsheetFeature || !m_pillarStock) return;
    SteelFeatureSpreadsheetBuilder* temporary = SteelFeatureSpreadsheetBuilderFactory::Create(
        kEditStockPillarKind, spreadsheetFeature, EditStockPartTagOf(spreadsheetFeature));
    BdUtils::TemporaryBuilderGuard drop(OM_ask_object_tag(temporary));
    // Copy takes the values from its argument: here the structure's sheet fills the tool.
    // EditProfileSystem and EditSubProfile call it the other way round.
    m_pillarStock->Copy(temporary);
    drop.Destroy();
}

Ship::PlateStock* EditStockBuilder::BuilderPlateStock() const {
    // Without a stock of its own the builder has nothing to give: a
    // structure must not lose its stock to it.
    Ship::PlateStock* stock = m_plateStock ? m_plateStock->GetPlateStockObject() : nullptr;
    if (!stock) ERROR_raise(kEditStockSource, __LINE__, ERROR_NULL_PTR, "The edit-stock builder has no plate stock.");
    return stock;
}

void EditStockBuilder::EditPlateSystem(FeatureParms* parms) {
    // The cast is unchecked. commit() has already chosen this method by a dynamic_cast to the same
    // type, and any other caller must do likewise; the other three Edit methods rely on this too.
    auto* system = static_cast<PlateSystem*>(parms);
    FEATURE_RECORD* record = system->AskRecord();
    if (!record) return;
    // The feature's part becomes the work part before anything is written to it. The guard in
    // commit() puts the user's work part back after all structures are done.
    BdUtils::MakeWorkPartOfFeature(record);
    Ship::PlateStock* previous = system->GetStock();
    // The clone is made first because BuilderPlateStock() can raise, and the system must still
    // have its old stock then. The old stock's expressions are cleaned next, while that object
    // still exists, and the new stock is set last.
    Ship::PlateStock* copy = Ship::PlateStock::Clone(BuilderPlateStock(), record);
    EditStockCleanStock(previous);
    // The owning setter deletes the stock it replaces.
    system->SetStock(copy);
    EXP_expression* offset = system->GetOffset();
    Ship::CpdUtils(__FILE__)->CopyExpression(m_offset, offset);
    if (offset != system->GetOffset()) system->SetOffset(offset);
    // This only registers the feature. The single UPDATE_do_update() in commit() rebuilds
    // everything registered by the Edit methods.
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

// Compares the builder with the parent plate system and decides stock and offset separately. A
// piece can thus follow its parent's thickness and keep an offset of its own, or the reverse.
void EditStockBuilder::EditSubPlate(FeatureParms* parms) {
    auto* piece = static_cast<SubPlate*>(parms);
    FEATURE_RECORD* record = BdUtils::AskOwningFeatureOfParms(piece);
    if (!record) return;
    BdUtils::MakeWorkPartOfFeature(record);
    if (auto* parent = dynamic_cast<PlateSystem*>(EditStockParentParmsOf(record))) {
        // Stays false when the parent has no stock, so the piece then receives its own clone.
        bool equal = false;
        if (Ship::PlateStock* parentStock = parent->GetStock()) {
            PlateStockBuilder* temporary = PlateStockBuilderFactory::Create(OwningPart(), parentStock);
            BdUtils::TemporaryBuilderGuard drop(OM_ask_object_tag(temporary));
            // Stocks are compared builder to builder, which is why a temporary builder is opened
            // on the parent's stock. It is used for reading only and is dropped before the piece
            // changes.
            equal = m_plateStock->IsEqual(temporary);
            drop.Destroy();
        }
        EditStockCleanStock(piece->GetPlateStock());
        // Equal to the parent's: the piece follows its parent again.
        piece->SetPlateStock(equal ? nullptr : Ship::PlateStock::Clone(BuilderPlateStock(), record));

        // Remembered before SetOffset(nullptr), after which the piece can no longer name the
        // expression that has to be deleted.
        EXP_expression* previous = piece->GetOffset();
        // With a parent offset of 5 and a builder offset of 5 the difference is 0, so the piece
        // drops its own offset. With 5 and 7 it is 2, far above 1e-10, so the piece keeps or gets
        // an expression of its own.
        if (std::fabs(EditStockValueOf(m_offset) - EditStockValueOf(parent->GetOffset())) <=
            kEditStockOffsetTolerance) {
            piece->SetOffset(nullptr);
            if (previous) UPDATE_log_object_to_delete(OM_ask_object_tag(previous));
        } else {
            // A piece that followed its parent starts with null here, and the expression handed
            // back by the copy is then attached to it. An existing expression that comes back
            // unchanged needs no new setter call.
            EXP_expression* offset = previous;
            Ship::CpdUtils(__FILE__)->CopyExpression(m_offset, offset);
            if (offset != previous) piece->SetOffset(offset);
        }
    }
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

// A profile system holds either a stiffener stock or a pillar spreadsheet, and the one found is
// rewritten in place. The system's reference to it stays the same, so no SetStock call is needed.
void EditStockBuilder::EditProfileSystem(FeatureParms* parms) {
    auto* system = static_cast<ProfileSystem*>(parms);
    FEATURE_RECORD* record = system->AskRecord();
    if (!record) return;
    BdUtils::MakeWorkPartOfFeature(record);
    PART_part* part = EditStockPartOfRecord(record);
    Ship::StiffenerStock* stock = nullptr;
    tag_t spreadsheet = NULL_TAG;
    system->GetStock(&stock, &spreadsheet);
    if (stock) {
        // The stock object stays the system's; it takes the new values.
        StiffenerStockBuilder* temporary = StiffenerStockBuilderFactory::Create(part, stock);
        BdUtils::TemporaryBuilderGuard drop(OM_ask_object_tag(temporary));
        m_stiffenerStock->CloneToWorkOcc(&temporary);
        RaiseStockCode(temporary);
        temporary->commit();
        drop.Destroy();
    } else if (spreadsheet) {
        SteelFeatureSpreadsheetBuilder* temporary = SteelFeatureSpreadsheetBuilderFactory::Create(
            kEditStockPillarKind, spreadsheet, EditStockPartTagOf(spreadsheet));
        BdUtils::TemporaryBuilderGuard drop(OM_ask_object_tag(temporary));
        temporary->Copy(m_pillarStock);
        // The sheet's existing record is passed to the commit, so that feature is edited and the
        // pillar system goes on referring to it.
        FEATURE_RECORD* sheet = FREC_ask_frec_of_object(spreadsheet);
        // The code is kept until the temporary builder is gone, and only then raised if it reports
        // a failure.
        const int code = temporary->commit_feature(&sheet);
        drop.Destroy();
        BdUtils::RaiseCommitCode(code, kEditStockSource, __LINE__);
    }
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

// First compares the builder with the parent's section, then acts on the piece's own profile
// system. An equal section is dropped, a pillar gets a committed spreadsheet, and any other
// profile gets a stiffener stock.
void EditStockBuilder::EditSubProfile(FeatureParms* parms) {
    auto* piece = static_cast<SubProfile*>(parms);
    FEATURE_RECORD* record = BdUtils::AskOwningFeatureOfParms(piece);
    if (!record) return;
    BdUtils::MakeWorkPartOfFeature(record);
    PART_part* part = EditStockPartOfRecord(record);
    const tag_t partTag = OM_ask_object_tag(part);

    // Stays false when there is no parent profile system or it holds neither kind of stock; the
    // piece then gets a section of its own.
    bool equal = false;
    if (auto* parent = dynamic_cast<ProfileSystem*>(EditStockParentParmsOf(record))) {
        Ship::StiffenerStock* parentStock = nullptr;
        tag_t parentSheet = NULL_TAG;
        parent->GetStock(&parentStock, &parentSheet);
        if (parentStock) {
            StiffenerStockBuilder* temporary = StiffenerStockBuilderFactory::Create(part, parentStock);
            BdUtils::TemporaryBuilderGuard drop(OM_ask_object_tag(temporary));
            equal = m_stiffenerStock->IsEqual(temporary);
            drop.Destroy();
        } else if (parentSheet) {
            SteelFeatureSpreadsheetBuilder* temporary =
                SteelFeatureSpreadsheetBuilderFactory::Create(kEditStockPillarKind, parentSheet, partTag);
            BdUtils::TemporaryBuilderGuard drop(OM_ask_object_tag(temporary));
            equal = m_pillarStock->IsEqual(temporary);
            drop.Destroy();
        }
    }

    if (ProfileSystem* own = piece->AskProfileSystem()) {
        Ship::StiffenerStock* stock = nullptr;
        tag_t spreadsheet = NULL_TAG;
        // Read before the setter below detaches them, because the equal case still needs both to
        // dispose of what the piece gave up.
        own->GetStock(&stock, &spreadsheet);
        if (equal) {
            own->SetStock(nullptr, NULL_TAG, record);
            // The builders made on the stock the piece gave up take it with
            // them when they go.
            if (stock)
                SHIP_BASICDESIGN_DestroyTemporaryBuilder(
                    OM_ask_object_tag(StiffenerStockBuilderFactory::Create(part, stock)));
            if (spreadsheet)
                SHIP_BASICDESIGN_DestroyTemporaryBuilder(OM_ask_object_tag(
                    SteelFeatureSpreadsheetBuilderFactory::Create(kEditStockPillarKind, spreadsheet, partTag)));
        } else if (dynamic_cast<Ship::BasicDesign::PillarSystem*>(own)) {
            SteelFeatureSpreadsheetBuilder* sheetBuilder =
                SteelFeatureSpreadsheetBuilderFactory::Create(kEditStockPillarKind, spreadsheet, partTag);
            BdUtils::TemporaryBuilderGuard drop(OM_ask_object_tag(sheetBuilder));
            sheetBuilder->Copy(m_pillarStock);
            // A piece that followed its parent has no sheet yet. The null record then lets the
            // commit supply one, and SetStock below attaches it to the piece.
            FEATURE_RECORD* sheet = spreadsheet ? FREC_ask_frec_of_object(spreadsheet) : nullptr;
            const int code = sheetBuilder->commit_feature(&sheet);
            drop.Destroy();
            BdUtils::RaiseCommitCode(code, kEditStockSource, __LINE__);
            own->SetStock(nullptr, OM_ask_object_tag(sheet), record);
        } else {
            // The stock may be null here for a piece that followed its parent. The object attached
            // afterwards is therefore asked from the builder after its commit, not taken from this
            // variable.
            StiffenerStockBuilder* stockBuilder = StiffenerStockBuilderFactory::Create(part, stock);
            BdUtils::TemporaryBuilderGuard drop(OM_ask_object_tag(stockBuilder));
            m_stiffenerStock->CloneToWorkOcc(&stockBuilder);
            RaiseStockCode(stockBuilder);
            stockBuilder->commit();
            own->SetStock(stockBuilder->GetStiffenerStockObject(), NULL_TAG, record);
            drop.Destroy();
        }
    }
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

// Resolves the selection to structures, checks plate thickness for all of them, edits each one and
// runs one update. Spreadsheet data held by the sub-builders is cleared only after that succeeds.
tag_t EditStockBuilder::commit() {
    {
        // Whatever happens below, the user's work part is put back before
        // anything is raised, and a failure leaves the model as it was.
        BdUtils::WorkPartGuard workPart;
        try {
            if (m_shipStructure) {
                // Unless Keep() is reached, leaving this block undoes the edits. Every check,
                // commit and update that can raise therefore lies between the two.
                BdUtils::ToolUndoMark mark("Edit Stock");
                std::vector<FeatureParms*> structures;
                // Several picks may lead to one structure: three faces of one plate give one entry
                // and one edit. The vector keeps the order of selection, which the pointer-sorted
                // set would lose.
                std::set<FeatureParms*> seen;
                for (tag_t object : m_shipStructure->GetObjects()) {
                    FeatureParms* parms = EditStockStructureOf(object);
                    if (parms && seen.insert(parms).second) structures.push_back(parms);
                }
                // A plate structure's new stock is held to what the
                // structure's own builder demands of it, before anything is
                // changed: no plate is left without a solid, nor one too
                // large for the model.
                for (FeatureParms* parms : structures)
                    if (dynamic_cast<PlateSystem*>(parms) || dynamic_cast<SubPlate*>(parms))
                        if (const int code = m_plateStock->ValidateThickness(parms->GetDistanceTolerance()))
                            ERROR_raise(kEditStockSource, __LINE__, code, nullptr);
                // Committed before the loop because EditPlateSystem and EditSubPlate clone the
                // stock object this builder holds.
                m_plateStock->commit();
                for (FeatureParms* parms : structures) {
                    if (dynamic_cast<PlateSystem*>(parms))
                        EditPlateSystem(parms);
                    else if (dynamic_cast<SubPlate*>(parms))
                        EditSubPlate(parms);
                    else if (dynamic_cast<ProfileSystem*>(parms))
                        EditProfileSystem(parms);
                    else if (dynamic_cast<SubProfile*>(parms))
                        EditSubProfile(parms);
                }
                // One update serves all structures. A failure code is raised before Keep(), so the
                // edits already written are undone as well.
                if (const int code = UPDATE_do_update()) BdUtils::RaiseCommitCode(code, kEditStockSource, __LINE__);
                mark.Keep();
            }
        } catch (Error::Exception& e) {
            e.SetLocation(kEditStockSource, __LINE__);
            throw;
        }
    }
    try {
        // Runs with the user's work part restored, and also when there was no selection list. An
        // exception here comes after the undo mark was kept, so it does not take the edits back.
        if (m_stiffenerStock)
            if (SteelFeatureSpreadsheetBuilder* sheet = m_stiffenerStock->GetProfileStockData())
                sheet->ResetBuilderData();
        if (m_pillarStock) m_pillarStock->ClearBuilderData();
    } catch (Error::Exception& e) {
        e.SetLocation(kEditStockSource, __LINE__);
        throw;
    }
    return NULL_TAG;
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
