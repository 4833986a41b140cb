// Unloading a part so that an undo can bring it back. Closing a part
// otherwise discards the whole undo log, since the log may hold states of
// the part's objects.
#pragma once

namespace Vemo {
class PART_part;
}
using Vemo::PART_part;

// Unloads the part as PART_unload_single_part does (vemo/part.h), but while
// an undo mark is open the undo log is kept: the part leaves the session (it
// is no longer loaded, found by name, file or unique identifier, nor the
// work or root part) while its objects stay until no undo can reach the
// unload; an undo to an earlier mark brings it back as it was, and once the
// log drops the unload its objects go. Without an open mark, and for a
// partly loaded part, it is PART_unload_single_part.
void PART_unload_single_part_keeping_undo(PART_part* part, bool runCallbacks);
