// The steps every profile-system builder with a stock takes around its
// commit and preview: handing the stock builder's stock to the feature (for
// good, or lent to a preview's temporary feature), taking it back, the weld
// data for the new record and the fresh library choice after a creation.
#pragma once
#include "ship/no/ind/ShipJA_StiffenerStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_ProfileSystem_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_export.h"
#include "vemo/om_attribute.h"

namespace Vemo {
namespace ShipJA {
namespace BasicDesign {
namespace ProfileStock {

// The object manager's range error for a value outside the attribute's
// range, raised before the caller writes anything.
KEELFORM_EXPORT void CheckRange(const OM::AttributeId& attribute, int value);
// Commits the stock builder and hands its stock to the feature, which owns
// it from then on (a creation adopts the stock's sketch feature as a slave
// of the new record); a preview commits for preview only and lends the
// stock. Updates stay locked meanwhile; their lock state comes back also
// when the commit fails, whose error passes on.
KEELFORM_EXPORT void HandOver(StiffenerStockBuilder* stockData, Ship::BasicDesign::ProfileSystem* parms,
                              bool preview, bool editing);
// Takes a lent stock back from a preview's temporary feature (a creating
// builder's stock forgets the sketch feature the preview imported).
KEELFORM_EXPORT void TakeBackFromPreview(Ship::BasicDesign::ProfileSystem* parms, bool creating);
// The weld builder's characteristics to the record, then to its children.
KEELFORM_EXPORT void ApplyWeld(tag_t weld, FEATURE_RECORD* record);
// The stock's library choice starts afresh.
KEELFORM_EXPORT void ResetLibraryChoice(StiffenerStockBuilder* stockData);

}  // namespace ProfileStock
}  // namespace BasicDesign
}  // namespace ShipJA
}  // namespace Vemo
