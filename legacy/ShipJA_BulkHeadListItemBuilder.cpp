// One bulkhead of the earlier build's bulkheads builder: its name, the
// transverse frame it refers to and its position.
#include "ship/no/ind/ShipJA_BulkHeadListItemBuilder_SchemaRegistrant.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

void BulkHeadListItemBuilder::InitCreate(PART_part* part, const TEXT_s* name, double position, const TEXT_s* frameName,
                                         bool) {
    init_base_builder(part ? part : CONTEXT_ask_work_part());
    SetBulkHeadName(name);
    SetBulkHeadCoord(position);
    SetFrameName(frameName);
}

char* BulkHeadListItemBuilder::ask_journal_class_name() const { return SM_string_copy("Features.BulkHeadListItemBuilder"); }

// An item holds no checks of its own: the builder that writes it decides.
int BulkHeadListItemBuilder::validate_nothrow() { return 0; }

// An item owns nothing beyond its fields.
void BulkHeadListItemBuilder::implement_destroy() {}

}  // namespace ShipJA
}  // namespace Vemo
