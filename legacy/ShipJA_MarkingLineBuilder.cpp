// The marking-line builder of the earlier build: it keeps the faces the user
// picks and the hide flag the earlier bindings read and write. The feature
// itself, its curves and their update live in the module's marking-line
// code, which this library does not hold; a commit here refuses and leaves
// the part as it was.
#include "ship/no/ind/ShipJA_MarkingLineBuilder_SchemaRegistrant.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {
const char kLegacyMarkingLineSource[] = "src/ship/no/ind/ShipJA_MarkingLineBuilder";
enum { kLegacyMarkingLineNotCreated = 3685052 };
}  // namespace

void MarkingLineBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    init_feat_builder(part, record);
    PART_part* owner = ask_owning_part();
    OM::PartitionScope scope(owner ? PART_ask_partition(owner) : OM::OM_ask_current_partition());
    OM::SetReferencedObject(this, m_cuttingSideFacesAttId, TAG_ask_pointer_of_tag(SC_create_face_collector()));
}

char* MarkingLineBuilder::ask_journal_class_name() const { return SM_string_copy("Features.MarkingLineBuilder"); }

int MarkingLineBuilder::commit_feature(FEATURE_RECORD**) {
    ERROR_raise(kLegacyMarkingLineSource, __LINE__, kLegacyMarkingLineNotCreated, "Failed to create Marking Line feature.");
}

}  // namespace ShipJA
}  // namespace Vemo
