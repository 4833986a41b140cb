// Making a link feature record in a target part: what every kind of link
// (faces, bodies and planes; points, directions, curves and edges; curves
// placed by a transform) does the same way.
#pragma once
#include <functional>

namespace Vemo {
class FEATURE_RECORD;
class PART_part;
}  // namespace Vemo

// Creates a record of the class in the target part under a temporary undo
// mark, lets `fill` store the link's data (and note the record in the
// session), includes and builds it. When anything fails, `forget` takes the
// record's session notes back and the mark undoes every write: nothing of a
// link that cannot be built stays in any part. 0 and the record, or the
// code; an error that must travel on is raised again after the undo.
int FERREL_make_link_record(Vemo::PART_part* target, int classId,
                            const std::function<void(Vemo::FEATURE_RECORD*)>& fill,
                            const std::function<void(Vemo::FEATURE_RECORD*)>& forget,
                            Vemo::FEATURE_RECORD** record);
