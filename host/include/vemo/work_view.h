// The work view: where the session's display looks from. There is a work
// view while a part is the work part; it is the session's, not stored with
// any part and not undone with one. The host's unjournalled interfaces
// "View" (centre and orientation) and "ModelingView" (the section display)
// reach it (Vemo::JAM::ClassInitializer::GetUnjournalledInterface); calls
// through them are never journalled.
#pragma once
#include "vemo/jam.h"
#include "vemo/types.h"

namespace Vemo {
namespace JAM {

class View_Interface : public IJAInterface {
public:
    virtual bool HasWorkView() = 0;
    // The point the view looks at (model coordinates of the assembly) and its
    // orientation: three rows, the view's x axis (to the right), y axis (up)
    // and z axis (out of the screen, towards the viewer).
    virtual void GetCenter(double center[3]) = 0;
    virtual void GetOrientation(double matrix[9]) = 0;
    // Looks at `center` with the orientation. Raises JAM_ERR_NO_WORK_PART
    // without a work view and ERROR_INVALID_ARGUMENT for rows that are not
    // of unit length and square to each other; the view stays then.
    virtual void SetCenterAndOrientation(const double center[3], const double matrix[9]) = 0;

protected:
    ~View_Interface() = default;
};

class ModelingView_Interface : public IJAInterface {
public:
    // Whether the work view shows the model cut open by its dynamic
    // sections.
    virtual bool IsSectioningOn() = 0;
    // Raises JAM_ERR_NO_WORK_PART without a work view.
    virtual void SetSectioning(bool on) = 0;

protected:
    ~ModelingView_Interface() = default;
};

}  // namespace JAM
}  // namespace Vemo

// Asks that an undo across the changes logged from now on redraws the view
// (0: the work view, the only view this host has; another tag raises
// OM_ERR_BAD_OBJECT). Logged only while an undo mark is open.
void DSS_UNDO_log_regen_on_undo(tag_t view);
