// What the ship user interface's standard-part dialog is opened with: the
// placed standard part to edit and the design stage it is edited in.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// Design stages of the standard-part dialog; the user interface gives the
// stages other than the default their meaning.
enum _SHIP_STDPART_DesignStage : int { SHIP_STDPART_DESIGN_STAGE_DEFAULT = 1 };

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT StdPartDialogInput {
public:
    StdPartDialogInput(tag_t stdPart, _SHIP_STDPART_DesignStage stage);
    StdPartDialogInput(const StdPartDialogInput& other) = default;
    StdPartDialogInput& operator=(const StdPartDialogInput& other) = default;

    tag_t GetStdPart() const { return m_stdPart; }
    _SHIP_STDPART_DesignStage GetDesignStage() const { return m_stage; }

private:
    StdPartDialogInput();

    tag_t m_stdPart;
    _SHIP_STDPART_DesignStage m_stage;
};

}  // namespace Ship
}  // namespace Vemo
