/*
 * Both constructors only store the tag and the stage; the private default one starts with NULL_TAG
 * and the default stage.
 */
#include "ship/no/ind/stdparts/Ship_StdPartDialogInput.h"

namespace Vemo {
namespace Ship {

StdPartDialogInput::StdPartDialogInput() : m_stdPart(NULL_TAG), m_stage(SHIP_STDPART_DESIGN_STAGE_DEFAULT) {}

StdPartDialogInput::StdPartDialogInput(tag_t stdPart, _SHIP_STDPART_DesignStage stage)
    : m_stdPart(stdPart), m_stage(stage) {}

}  // namespace Ship
}  // namespace Vemo
