// One row of a frame builder: the last frame number of the row and the
// spacing of its frames.
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/definition/ship_concept_rows.h"
#include "vemo/exp.h"
#include "vemo/exp_formula.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {
namespace ShipJA {

namespace {
const char kTransFrameListItemBuilderSource[] = "src/ship/no/ind/ShipJA_TransFrameListItemBuilder";
const double kTransFrameItemTolerance = 1e-10;
double itemSpacingOf(const TransFrameListItemBuilder* row) {
    return row && row->GetFrameSpacing() ? SHIP_UTILS_EvaluateExpressionRHS(row->GetFrameSpacing()) : 0.0;
}
}  // namespace

// --- Rows --------------------------------------------------------------------------------

void TransFrameListItemBuilder::InitCreate(PART_part* part, bool withSpacing) {
    PART_part* owner = part ? part : CONTEXT_ask_work_part();
    init_base_builder(owner);
    if (!withSpacing) return;
    SetFrameSpacing(EXP_create_sys_exp_with_units_all_errors(
        owner ? OM_ask_object_tag(owner) : NULL_TAG, "0.0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
}

// The row's spacing goes with it, unless the feature it was loaded from
// still holds it.
void TransFrameListItemBuilder::implement_destroy() { Ship::SHIP_DeleteRowExpression(GetFrameSpacing(), this); }

int TransFrameListItemBuilder::validate_nothrow() {
    try {
        if (m_endFrame < 1) return 3685485;
        if (itemSpacingOf(this) < -kTransFrameItemTolerance) return 3685486;
    } catch (Error::Exception& e) {
        e.SetLocation(kTransFrameListItemBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
