// One row of the inter-transverse frames builder: the transverse frames at
// its start and end and how many planes each interval between them gets.
#include <cstring>

#include "ship/no/ind/ShipJA_ItFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ConceptParms_SchemaRegistrant.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

void ItFrameListItemBuilder::InitCreate(PART_part* part, bool isNew) {
    init_base_builder(part ? part : CONTEXT_ask_work_part());
    if (!isNew) return;
    // A new row covers the first interval of the transverse frames.
    std::vector<UString> frames;
    if (Ship::ConceptParms::GetFeatureFrameIdentifiers("TransverseFrames", frames) == 0 && frames.size() >= 2) {
        TEXT_p_t start = frames[0].copy(), end = frames[1].copy();
        SetStartFrameName(start);
        SetEndFrameName(end);
        TEXT_free(start);
        TEXT_free(end);
    }
    SetNumberOfFrames(1);
}

// The row owns nothing besides its values.
void ItFrameListItemBuilder::implement_destroy() {}

char* ItFrameListItemBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ItFrameListItemBuilder");
}

}  // namespace ShipJA
}  // namespace Vemo
