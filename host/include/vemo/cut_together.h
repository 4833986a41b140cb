// Cuts of several records made in one boolean, for the records that hand
// their tools to the update walk (UPDATE_defer_cut in vemo/update.h).
#pragma once
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
}

// Records whose parameters are of this class (or derive from it) change the
// bodies they are applied to only by cuts they hand to the walk: the walk
// lets them build while the cuts of the records before them on the same
// body wait. Subtracting extrusions are such records already.
void MODL_register_cuts_only_class(int parmsClassId);

// Cuts every tool from the target kernel body in one boolean and tells, for
// each group of tools, the target's new faces that came from that group's
// faces, in `made` (one list per group). False when the kernel could not
// make the cut, the target did not stay one body, a new face came from no
// group or from two (a face of the target split apart), or a group made no
// face; the kernel is then left as the boolean left it, for the caller's
// undo mark to put back. The tools are the boolean's.
bool MODL_cut_tools_together(tag_t target, const std::vector<std::vector<tag_t>>& tools,
                             std::vector<std::vector<tag_t>>* made);
