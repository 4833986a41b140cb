// One row of an earlier-build frame builder: the index of the row's last
// frame and the spacing of its frames (two numbers, where the newer build
// holds an expression).
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

void TransFrameListItemBuilder::InitCreate(PART_part* part, int endFrame, double spacing, bool) {
    init_base_builder(part ? part : CONTEXT_ask_work_part());
    SetEndFrame(endFrame);
    SetSpacing(spacing);
}

char* TransFrameListItemBuilder::ask_journal_class_name() const { return SM_string_copy("Features.TransFrameListItemBuilder"); }

// An item holds no checks of its own: the builder that writes it decides.
int TransFrameListItemBuilder::validate_nothrow() { return 0; }

// An item owns nothing beyond its fields.
void TransFrameListItemBuilder::implement_destroy() {}

}  // namespace ShipJA
}  // namespace Vemo
