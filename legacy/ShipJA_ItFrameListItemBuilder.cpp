// One range of the earlier build's inter-transverse frames builder: the two
// transverse frames that bound it and the number of frames between them.
#include "ship/no/ind/ShipJA_ItFrameListItemBuilder_SchemaRegistrant.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

void ItFrameListItemBuilder::InitCreate(PART_part* part, const TEXT_s* startFrame, const TEXT_s* endFrame, int count,
                                        bool) {
    init_base_builder(part ? part : CONTEXT_ask_work_part());
    SetNItFrames(count);
    SetStartFrameName(startFrame);
    SetEndFrameName(endFrame);
}

char* ItFrameListItemBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ItFrameListItemBuilder"); }

// An item holds no checks of its own: the builder that writes it decides.
int ItFrameListItemBuilder::validate_nothrow() { return 0; }

// An item owns nothing beyond its fields.
void ItFrameListItemBuilder::implement_destroy() {}

}  // namespace ShipJA
}  // namespace Vemo
