// The stock of a stiffener: which section it sweeps. Stiffeners, edge
// reinforcements and the basic-design profile systems each own one.
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"

#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "vemo/commit_services.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

// Gives a new stock a plate height of zero and copies one stock's section type, plate stock,
// height and anchor point to another. CloneToWorkOcc creates the target in the work part when the
// caller's pointer is empty and otherwise overwrites the stock it is given.
void StiffenerStock::InitCreate(unsigned int part) {
    SetPlateHeight(
        EXP_create_sys_exp_with_units_all_errors(part, "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
}

void StiffenerStock::CloneToWorkOcc(StiffenerStock** target) {
    if (!target) return;
    if (!*target) {
        PART_part* work = CONTEXT_ask_work_part();
        *target = StiffenerStockFactory::Create(work ? OM_ask_object_tag(work) : NULL_TAG);
    }
    StiffenerStock* to = *target;
    to->SetSectionType(GetSectionType());
    if (m_plateStockObject) {
        PlateStock* plate = to->GetPlateStockObject();
        // The call gets the pointer's address and may put another plate stock there; only then is
        // the target's own changed. The height below follows the same pattern.
        m_plateStockObject->CloneToWorkOcc(&plate);
        if (plate != to->GetPlateStockObject()) to->SetPlateStockObject(plate);
    }
    EXP_expression* height = to->GetPlateHeight();
    Vemo::Ship::CpdUtils(__FILE__)->CopyExpression(m_plateHeight, height);
    if (height != to->GetPlateHeight()) to->SetPlateHeight(height);
    to->SetAnchorPoint(GetAnchorPoint());
}

}  // namespace Ship
}  // namespace Vemo
