// The commit of a diagram tool's builder: the tool takes the placement of
// the builder's tab-note group and draws its diagrams with the display held
// still; what failed is logged and reported as the builders report it.
#pragma once
#include <functional>

#include "ship/no/ind/core/ship_export.h"

namespace Vemo {
namespace Ship {

class DiagramTool;
class LogService;
class TabNoteCfgBuilder;

// 3685055 when the tool has no settings; 3685056 when the group gives no
// coordinate system (nothing drawn). Otherwise the group's block offset,
// rows, delete flag and coordinate system go to the tool and `draw` runs at
// display-suppression level 3 (the level in force before is back
// afterwards, also after an exception). A failed run (false, or an
// exception, whose code it takes) logs the code's text and "Not all
// profiles were orderly processed" and gives 0, or the code when
// `drewNothing` says no diagram was drawn at all.
KEELFORM_EXPORT int DiagramCommitRun(DiagramTool* tool, TabNoteCfgBuilder* group, const char* source,
                                     LogService& log, const std::function<bool()>& draw,
                                     const std::function<bool()>& drewNothing);

// The same for a tool with the diagram tools' members.
template <class Tool>
int DiagramCommit(Tool* tool, TabNoteCfgBuilder* group, const char* source) {
    return DiagramCommitRun(
        tool, group, source, const_cast<LogService&>(tool->GetLog()), [tool] { return tool->CreateMfgItems(); },
        [tool] { return tool->HasSomeProfileBody() && tool->GetDrawnDiagramCount() == 0; });
}

}  // namespace Ship
}  // namespace Vemo
