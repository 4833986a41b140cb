/*
 * Runs a commit as a fixed sequence: check the tool's settings, read the group's coordinate
 * system, pass the group's values to the tool, draw, then report. Both early returns come before
 * anything is set on the tool. A failure while drawing ends up in one code, which decides the
 * logging and the return value.
 */
#include "ship/no/ind/mfgcurves/Ship_DiagramCommit.h"

#include <exception>

#include "ship/no/ind/Ship_TabNoteCfgBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/mfgcurves/Ship_DiagramDrafting.h"
#include "ship/no/ind/mfgcurves/Ship_DiagramTool.h"
#include "vemo/error.h"
#include "vemo/error_convert.h"
#include "vemo/nat.h"

namespace Vemo {
namespace Ship {

namespace {

enum { kDiagramCommitNoSettings = 3685055, kDiagramCommitFailed = 3685056 };

}  // namespace

int DiagramCommitRun(DiagramTool* tool, TabNoteCfgBuilder* group, const char* source, LogService& log,
                     const std::function<bool()>& draw, const std::function<bool()>& drewNothing) {
    if (!tool->IsInitialized()) return kDiagramCommitNoSettings;
    double csys[12];
    if (!group || !group->AskCsys(csys)) return kDiagramCommitFailed;
    tool->SetBlockOffset(group->GetBlockOffset());
    tool->SetNumberOfRows(group->GetNumberOfRows());
    tool->SetDeletePreviousDiagrams(group->GetDeletePreviousDiagrams());
    CSYS_s placement;
    for (int i = 0; i < 3; ++i) placement.origin[i] = csys[i];
    // The origin fills csys[0] to csys[2] and the matrix the nine values after it, so matrix[8]
    // comes from csys[11].
    for (int i = 0; i < 9; ++i) placement.matrix[i] = csys[3 + i];
    tool->SetRefCsys(&placement);

    int code = 0;
    {
        DiagramDisplaySuppression suppression;
        try {
            if (!draw()) code = kDiagramCommitFailed;
        } catch (Error::Exception& e) {
            e.SetLocation(source, __LINE__);
            e.Acknowledge();
            code = e.askCode();
        } catch (std::exception&) {
            // A standard-library failure becomes a host error with its code.
            Error::Exception e = Error::ConvertCurrent();
            e.SetLocation(source, __LINE__);
            e.Acknowledge();
            code = e.askCode();
        }
        // Reached after success and after either handler; an exception of another type skips it
        // and leaves the level to the destructor.
        suppression.Finish();
    }
    if (code) {
        const char* text = ERROR_decode(code);
        log.Message("%s", nat110(text && *text ? text : " "));
        log.Message("%s", nat110("Not all profiles were orderly processed"));
        // A run that drew nothing at all failed as a whole and says so.
        if (drewNothing()) return code;
    }
    // A partial failure also ends here, with its code in the log only.
    return 0;
}

}  // namespace Ship
}  // namespace Vemo
