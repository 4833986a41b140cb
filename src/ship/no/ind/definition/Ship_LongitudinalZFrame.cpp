// The longitudinal Z frames: horizontal planes at heights; the plane at
// z = 0 exists only while the system has rows below it.
#include "ship/no/ind/Ship_LongitudinalZFrame_SchemaRegistrant.h"
#include "vemo/cformat.h"
#include "vemo/env.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

int LongitudinalZFrame::AskType() { return 1; }

void LongitudinalZFrame::AskCustomerAttribute(int* colour, int* layer, UString& category) {
    *colour = PMAN_ask_int("PMAN_Ship_Longitudinal_Z_Color");
    *layer = PMAN_ask_int("PMAN_Ship_Longitudinal_Z_Layer");
    char* text = PMAN_ask_string("PMAN_Ship_Longitudinal_Z_Layer_Category");
    category = text ? text : "";
    SM_free(text);
}

void LongitudinalZFrame::AskGSDAttribute(tag_t plane, int frameNumber, std::vector<UString>& values) {
    Math::Point3 point;
    GetFrameThroughPointAndDirection(plane, &point, nullptr);
    bool metric = PART_ask_units(CONTEXT_ask_work_part()) == PART_UNITS_METRIC;
    double c = metric ? point.z * 0.001 : point.z;
    std::string a = GetAttributeName().str();
    FrameAttributes(plane, 2, FormatC("%s%d", "LFZ_", frameNumber), a + FormatC("%s%d", "_", frameNumber),
                    a + FormatC("%s%.2f", "_", c), values);
    values[2] = FormatC("%d", frameNumber);
}

void LongitudinalZFrame::AskLimited(double* upper, double* lower) {
    SHIP_Boundary_s b;
    if (GetShipBoundary(b)) return;
    *upper = b.z_max;
    *lower = b.z_min;
}

SHIP_FrameDir_e LongitudinalZFrame::AskDirection(int index, bool positive) {
    return DirectionOf(index, positive, SHIP_FRAME_DIR_PLUS_Z, SHIP_FRAME_DIR_MINUS_Z);
}

int LongitudinalZFrame::AskExistNullFrame() { return GetNumNegativeTransFrameListItems() > 0 ? 1 : 0; }

}  // namespace Ship
}  // namespace Vemo
