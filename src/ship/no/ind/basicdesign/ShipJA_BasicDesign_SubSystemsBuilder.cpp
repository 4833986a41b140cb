// The builder of a sub-systems feature: the parent system and the seams that
// divide it, and one piece builder per sub-plate or sub-profile, loaded from
// the pieces and written back into them.
#include "ship/no/ind/ShipJA_BasicDesign_SubSystemsBuilder_SchemaRegistrant.h"

#include <cmath>
#include <vector>

#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_ProfileSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubPlate_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubProfile_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/feature.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {

namespace {

// Turns a divided parent system into a set of editable piece builders and writes them back.
// Loading takes over the parent and the seams, makes a builder for each plate or profile piece,
// and files it in the plate, profile or pillar list by its kind and stock. A piece without stock
// of its own is shown a copy of the parent's, so writing back compares the two again and drops
// what still matches. Validation reads the same plate and profile lists. The lists and the seam
// selection must exist before anything is loaded, and init_object keeps that order.
const char* const kSubSystemsBuilderSource = "src/ship/no/ind/basicdesign/ShipJA_BasicDesign_SubSystemsBuilder";
const int kSubSystemsBuilderInvalid = 670156;
// Piece offsets that differ from the parent's by no more than this follow
// the parent's.
const double kSubSystemsOffsetTolerance = 1e-10;

using Ship::BasicDesign::SubPlate;
using Ship::BasicDesign::SubProfile;
using Ship::BasicDesign::SubSystem;
using Ship::BasicDesign::SubSystems;

// Falls back to the work part while the builder has no owning part. The result can still be null,
// so init_object checks it before asking for a partition.
PART_part* SubSystemsBuilderOwner(const JAX_BASE_BUILDER* builder) {
    return builder->ask_owning_part() ? builder->ask_owning_part() : CONTEXT_ask_work_part();
}

// Gives null for a null tag and also for an object of another class, so callers test the result
// and pass over such list items instead of failing.
template <typename T>
T* SubSystemsBuilderItem(tag_t tag) {
    return tag ? dynamic_cast<T*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr;
}

}  // namespace

char* SubSystemsBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.SubSystemsBuilder");
}

// Ties this builder to the SubSystems parms class, the same class that both conversions cast to.
int SubSystemsBuilder::GetFeatureParmsClass(int) const { return SubSystems::ThisClassId; }

void SubSystemsBuilder::init_object(CM_part* part, FEATURE_RECORD* record) {
    FeatureParmsBuilder::init_object(part, record);
    PART_part* owner = SubSystemsBuilderOwner(this);
    {
        // The scope makes the new selection and list objects land in the owner's partition instead
        // of whichever is current. It closes before loading starts.
        OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
        OM::SetReferencedSubObject(this, m_seamsAttId, SELECT_create_object_list());
        SetSubProfileDefinitionList(UICOMPJA_list_create(owner));
        SetSubPlateDefinitionList(UICOMPJA_list_create(owner));
        SetSubPillarDefinitionList(UICOMPJA_list_create(owner));
    }
    // Loading comes last because it adds to the seam selection and appends to the three lists made
    // above. A null record means a new feature, which starts with empty lists.
    if (record)
        if (auto* parms = dynamic_cast<SubSystems*>(FREC_ask_parms_of_frec(record))) ConvertParmsToBuilderData(parms);
}

void SubSystemsBuilder::ImplementConvertParmsToBuilderData(Ship::FeatureParms* parms) {
    auto* s = dynamic_cast<SubSystems*>(parms);
    // ERROR_raise does not return, so the code below can use the cast pointer without another
    // test.
    if (!s) ERROR_raise(kSubSystemsBuilderSource, __LINE__, kSubSystemsBuilderInvalid, "Invalid feature parms supplied.");
    SetParentSystem(s->GetParentSystem());
    std::vector<tag_t> seams;
    s->GetSeams(seams);
    for (tag_t seam : seams) m_seams->Add(seam);
    const std::vector<SubSystem*> pieces = s->GetSubSystems();
    // The flag goes on before any piece builder is made. The profile path of the write-back ends
    // by clearing it on the pieces that still carry it, so the two steps belong together.
    for (SubSystem* piece : pieces)
        if (auto* profile = dynamic_cast<SubProfile*>(piece)) profile->SetInEdit(true);

    FEATURE_RECORD* record = get_frec();
    CM_part* cm = ask_cm_part();
    PART_part* owner = SubSystemsBuilderOwner(this);
    FEATURE_RECORD* parentRecord = s->GetParentSystem();
    Ship::FeatureParms* parentParms =
        parentRecord ? dynamic_cast<Ship::FeatureParms*>(FREC_ask_parms_of_frec(parentRecord)) : nullptr;
    // At most one of these two casts is expected to apply to a parent. Both stay null when there
    // is no parent record, and then profile pieces get no borrowed stock.
    auto* parentProfile = dynamic_cast<Ship::BasicDesign::ProfileSystem*>(parentParms);
    auto* parentPlate = dynamic_cast<Ship::BasicDesign::PlateSystem*>(parentParms);
    for (SubSystem* piece : pieces) {
        if (auto* profile = dynamic_cast<SubProfile*>(piece)) {
            SubProfileBuilder* builder = SubProfileBuilderFactory::object(cm, record);
            builder->ConvertParmsToBuilderData(profile);
            // The parent's stock is borrowed only when the piece has neither a profile stock nor a
            // spreadsheet stock. A piece with its own stock keeps it untouched.
            if (!builder->GetProfileStockData() && !builder->GetSpreadsheetStockData() && parentProfile) {
                Ship::StiffenerStock* stock = nullptr;
                tag_t stockData = NULL_TAG;
                // The parent answers through one of two outputs: a stiffener stock object or a tag
                // of spreadsheet data. The stiffener stock is tried first.
                parentProfile->GetStock(&stock, &stockData);
                if (stock) {
                    // A copy of the parent's stock, so that editing the piece
                    // leaves the parent as it is.
                    StiffenerStockBuilder* temporary = StiffenerStockBuilderFactory::Create(owner, stock);
                    // The temporary builder reads the parent's stock, the clone goes to the piece
                    // builder, and the temporary can then be destroyed without touching what the
                    // piece holds.
                    StiffenerStockBuilder* copy = nullptr;
                    temporary->CloneToWorkOcc(&copy);
                    builder->SetProfileStockData(copy);
                    JAX_destroy_builder(temporary);
                } else if (stockData) {
                    // This branch is reached only when the piece builder had no spreadsheet data,
                    // so InitCreate has to run before GetSpreadsheetStockData is used as the
                    // target of the copy.
                    builder->InitCreate(cm, 2);
                    SteelFeatureSpreadsheetBuilder* temporary = SteelFeatureSpreadsheetBuilderFactory::Create(
                        cm, FREC_ask_frec_of_object(stockData), "Pillar", "", "");
                    builder->GetSpreadsheetStockData()->Copy(temporary);
                    JAX_destroy_builder(temporary);
                }
            }
            // The stock found by now, own or borrowed, picks the list and the system type. A piece
            // with neither joins no list. The type is overwritten for each piece, so the last one
            // filed decides what AskSystemType returns.
            if (builder->GetProfileStockData()) {
                SetSystemType(1);
                m_subProfileDefinitionList->Append(OM_ask_object_tag(builder));
            } else if (builder->GetSpreadsheetStockData()) {
                SetSystemType(2);
                m_subPillarDefinitionList->Append(OM_ask_object_tag(builder));
            }
        } else if (auto* plate = dynamic_cast<SubPlate*>(piece)) {
            SetSystemType(0);
            // A piece shows the parent's stock and offset as its own while it
            // is edited, through copies its builder holds: loading changes
            // no piece, and writing back drops what still equals the parent's.
            SubPlateBuilder* builder = SubPlateBuilderFactory::object(cm, record);
            // The piece's own data is loaded first, so that the parent's stock and offset are
            // shown on top of a filled builder. The parent pointer is null when the parent is not
            // a plate system.
            builder->ConvertParmsToBuilderData(plate);
            builder->ShowParentStockAndOffset(parentPlate);
            m_subPlateDefinitionList->Append(OM_ask_object_tag(builder));
        }
    }
}

// Each piece's own stock is held to what its parent's builder demands of a
// stock, before any piece is written or divided again.
void SubSystemsBuilder::ImplementValidateBuilderData() {
    // The caller passes its own __LINE__, so the error names the check that failed and not this
    // lambda.
    auto raise = [](int line, int code) { ERROR_raise(kSubSystemsBuilderSource, line, code, nullptr); };
    // A missing list counts as empty. Items of another class and builders without a stock are
    // passed over, and the first non-zero code raises, so later pieces are not looked at.
    for (tag_t item : m_subPlateDefinitionList ? m_subPlateDefinitionList->GetItems() : std::vector<tag_t>{})
        if (auto* builder = SubSystemsBuilderItem<SubPlateBuilder>(item))
            if (PlateStockBuilder* stock = builder->GetPlateStockData())
                if (int code = stock->ValidateThickness(builder->GetDistanceTolerance())) raise(__LINE__, code);
    for (tag_t item : m_subProfileDefinitionList ? m_subProfileDefinitionList->GetItems() : std::vector<tag_t>{})
        if (auto* builder = SubSystemsBuilderItem<SubProfileBuilder>(item))
            if (StiffenerStockBuilder* stock = builder->GetProfileStockData())
                if (int code = stock->validate_nothrow()) raise(__LINE__, code);
}

// The parent and seams are written both on creation and on edit. Pieces are written only on edit,
// since their builders come from loading an existing feature.
void SubSystemsBuilder::ImplementConvertBuilderDataToParms(int, Ship::FeatureParms* parms) {
    auto* s = dynamic_cast<SubSystems*>(parms);
    if (!s) ERROR_raise(kSubSystemsBuilderSource, __LINE__, kSubSystemsBuilderInvalid, "Invalid feature parms supplied.");
    if (!m_parentSystem)
        ERROR_raise(kSubSystemsBuilderSource, __LINE__, kSubSystemsBuilderInvalid, "Parent feature not supplied.");
    auto* parent = dynamic_cast<Ship::BasicDesign::FeatureParms*>(FREC_ask_parms_of_frec(m_parentSystem));
    if (!parent)
        ERROR_raise(kSubSystemsBuilderSource, __LINE__, kSubSystemsBuilderInvalid, "Parent feature parms are NULL.");
    s->SetParentSystem(m_parentSystem);
    const std::vector<tag_t> seams = m_seams ? m_seams->GetObjects() : std::vector<tag_t>{};
    // The length is reset before the seams are set by index, so a shorter selection leaves no old
    // tail: going from three seams to two writes elements 0 and 1 and nothing remains at 2.
    s->SetSeamsLength(0);
    for (size_t i = 0; i < seams.size(); ++i) s->SetSeamsElement(static_cast<int>(i), seams[i]);
    // A feature record exists only once the feature does, so its presence tells an edit from a
    // creation.
    const bool editing = get_frec() != nullptr;
    PART_part* owner = SubSystemsBuilderOwner(this);

    // A parent that creates a body takes the plate path, which also stores the division seams with
    // the tolerances. Other parents take the profile path further down.
    if (parent->DoesCreateABody()) {
        s->SetDivisionSeams(seams, m_distanceTolerance, m_angleTolerance, !editing);
        if (!editing) return;
        auto* plateParent = dynamic_cast<Ship::BasicDesign::PlateSystem*>(parent);
        // A builder made from the parent's stock, just for comparing with the pieces. It is null
        // when the parent is no plate system or has no stock, and then no piece stock is dropped.
        PlateStockBuilder* parentStock =
            plateParent && plateParent->GetStock() ? PlateStockBuilderFactory::Create(owner, plateParent->GetStock())
                                                   : nullptr;
        // A parent without an offset counts as 0.0, so a piece offset of 0 is seen as equal to it
        // and dropped.
        const double parentOffset =
            plateParent && plateParent->GetOffset() ? EXP_ask_value_of_exp(plateParent->GetOffset()) : 0.0;
        for (tag_t item : m_subPlateDefinitionList->GetItems()) {
            auto* builder = SubSystemsBuilderItem<SubPlateBuilder>(item);
            if (!builder) continue;
            // Dropping must come before the piece is converted, or the copy shown during editing
            // would be written as the piece's own stock.
            if (parentStock && builder->GetPlateStockData() && builder->GetPlateStockData()->IsEqual(parentStock))
                builder->DropPlateStockData();
            // With a parent offset of 10, a piece at 10 differs by 0 and loses its own offset,
            // while one at 10.5 keeps it.
            if (builder->GetOffset() &&
                std::fabs(EXP_ask_value_of_exp(builder->GetOffset()) - parentOffset) <= kSubSystemsOffsetTolerance)
                builder->DropOffset();
            // The target is the database object the piece builder already belongs to, so the
            // existing piece is updated in place.
            builder->ConvertBuilderDataToParms(0, static_cast<Ship::FeatureParms*>(builder->GetDataBaseObject()));
        }
        // The comparison builder is needed until the loop ends. It is then logged for deletion by
        // the update instead of being destroyed here.
        if (parentStock) UPDATE_log_object_to_delete(OM_ask_object_tag(parentStock));
        return;
    }
    if (!editing) return;
    auto* profileParent = dynamic_cast<Ship::BasicDesign::ProfileSystem*>(parent);
    // Stays null when the parent's stock is spreadsheet data, so in that case no piece stock is
    // compared or dropped.
    StiffenerStockBuilder* parentStock = nullptr;
    if (profileParent) {
        Ship::StiffenerStock* stock = nullptr;
        tag_t stockData = NULL_TAG;
        profileParent->GetStock(&stock, &stockData);
        if (stock) parentStock = StiffenerStockBuilderFactory::Create(owner, stock);
    }
    // Profile and pillar lists both hold SubProfileBuilder items, so one loop writes the two.
    // Pillar items that carry spreadsheet data skip the stock comparison.
    for (UICOMPJA_list* list : {m_subProfileDefinitionList, m_subPillarDefinitionList})
        for (tag_t item : list->GetItems()) {
            auto* builder = SubSystemsBuilderItem<SubProfileBuilder>(item);
            if (!builder) continue;
            if (parentStock && builder->GetProfileStockData() && builder->GetProfileStockData()->IsEqual(parentStock))
                builder->DropProfileStockData();
            builder->ConvertBuilderDataToParms(0, static_cast<Ship::FeatureParms*>(builder->GetDataBaseObject()));
        }
    if (parentStock) UPDATE_log_object_to_delete(OM_ask_object_tag(parentStock));
    // A piece that joined no list (no stock of its own nor of the parent)
    // was marked in edit by the loading too: it must be rebuilt again.
    for (SubSystem* piece : s->GetSubSystems())
        if (auto* profile = dynamic_cast<SubProfile*>(piece); profile && profile->IsInEdit()) profile->SetInEdit(false);
}

}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
