// The commit shared by the builders of the grid features.
#pragma once
#include <functional>

#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
class JAX_FEAT_BUILDER;
namespace Ship {
class ConceptParms;

// Commits a grid feature's builder under an undo mark named `markName`: an
// edited feature takes the builder's data (`toParms(parms, false)`, whose
// code is the result) and is logged for update; otherwise a record of
// `classId` is made, named after its concept (after filling it when the name
// follows the data, `nameAfterData`), filled (`toParms(parms, true)`; a
// non-zero code is raised), included and applied, then updated and
// post-updated. An error raised on the way becomes the result (reported with
// `source`); a non-zero result undoes the part to the mark.
// `record` (when given) receives the edited or created record, or the edited
// one again after a failure. A mark that cannot be set raises its code.
int SHIP_CommitConceptBuilder(JAX_FEAT_BUILDER* builder, int classId, const char* markName, const char* source,
                              const std::function<int(ConceptParms* parms, bool isNew)>& toParms,
                              bool nameAfterData, FEATURE_RECORD** record);

}  // namespace Ship
}  // namespace Vemo
