// The stock and weld steps of the profile-system builders.
#include "ship/no/ind/basicdesign/ship_profile_system_stock.h"

#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/feature.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {
namespace ProfileStock {

void CheckRange(const OM::AttributeId& attribute, int value) {
    if (!OM::CheckAttributeValue(attribute, value)) OM::ThrowAttributeOutOfRange(attribute, value);
}

void HandOver(StiffenerStockBuilder* stockData, Ship::BasicDesign::ProfileSystem* parms, bool preview, bool editing) {
    if (!stockData || !parms) return;
    // The lock state found on entry decides everything below: when updates were already locked,
    // both resets are skipped, so a caller holding its own lock still holds it afterwards.
    const bool wasLocked = UPDATE_lock();
    if (!wasLocked) UPDATE_set_lock_state(true);
    try {
        if (preview) {
            stockData->CommitForPreview(editing);
            // The builder keeps its pointer to the stock here, so feature and builder share it
            // until TakeBackFromPreview clears the feature's side.
            if (Ship::StiffenerStock* stock = stockData->GetStiffenerStockObject())
                parms->SetStock(stock, NULL_TAG, nullptr);
        } else {
            stockData->commit();
            if (Ship::StiffenerStock* stock = stockData->GetStiffenerStockObject()) {
                // The record goes along for a creation only; an edit passes null, as a preview
                // does.
                parms->SetStock(stock, NULL_TAG, editing ? nullptr : parms->AskRecord());
                // The feature owns the stock now: the builders must not
                // delete it with themselves.
                if (PlateStockBuilder* plate = stockData->GetPlateStockData()) plate->SetPlateStockObject(nullptr);
                stockData->SetStiffenerStockObject(nullptr);
            }
        }
    } catch (...) {
        // This also covers an error thrown by SetStock, after the commit itself has succeeded.
        if (!wasLocked) UPDATE_set_lock_state(false);
        throw;
    }
    if (!wasLocked) UPDATE_set_lock_state(false);
}

void TakeBackFromPreview(Ship::BasicDesign::ProfileSystem* parms, bool creating) {
    if (!parms) return;
    Ship::StiffenerStock* stock = nullptr;
    tag_t stockData = NULL_TAG;
    parms->GetStock(&stock, &stockData);
    if (!stock) return;
    // Only a creating builder drops the sketch feature; when editing, the stock keeps the one it
    // has.
    if (creating) stock->SetSpreadsheetSketchFeature(NULL_TAG);
    parms->SetStock(nullptr, NULL_TAG, nullptr);
}

void ApplyWeld(tag_t weld, FEATURE_RECORD* record) {
    if (!weld || !record) return;
    Ship::BasicDesign::Utils::ApplyWeldCharacteristics(weld, {OM_ask_object_tag(record)});
    std::vector<tag_t> children;
    for (FEATURE_RECORD* child : FREC_ask_children(record))
        if (child) children.push_back(OM_ask_object_tag(child));
    // The children go in one call after the record's own. Null children were left out above, and a
    // record without any gets no second call.
    if (!children.empty()) Ship::BasicDesign::Utils::ApplyWeldCharacteristics(weld, children);
}

void ResetLibraryChoice(StiffenerStockBuilder* stockData) {
    if (stockData && stockData->GetProfileStockData()) stockData->GetProfileStockData()->ResetBuilderData();
}

}  // namespace ProfileStock
}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
