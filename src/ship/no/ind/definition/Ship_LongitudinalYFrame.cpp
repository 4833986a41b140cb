// The longitudinal Y frames: planes across the ship at distances from the
// centre plane, symmetric on both sides, told apart from other Y systems by
// their suffix, which stands in every plane's identifier.
#include "ship/no/ind/Ship_LongitudinalYFrame_SchemaRegistrant.h"
#include "vemo/cformat.h"
#include "vemo/env.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

int LongitudinalYFrame::AskType() { return 2; }

void LongitudinalYFrame::AskCustomerAttribute(int* colour, int* layer, UString& category) {
    *colour = PMAN_ask_int("PMAN_Ship_Longitudinal_Y_Color");
    *layer = PMAN_ask_int("PMAN_Ship_Longitudinal_Y_Layer");
    char* text = PMAN_ask_string("PMAN_Ship_Longitudinal_Y_Layer_Category");
    category = text ? text : "";
    SM_free(text);
}

void LongitudinalYFrame::AskGSDAttribute(tag_t plane, int frameNumber, std::vector<UString>& values) {
    Math::Point3 point;
    GetFrameThroughPointAndDirection(plane, &point, nullptr);
    bool metric = PART_ask_units(CONTEXT_ask_work_part()) == PART_UNITS_METRIC;
    double c = metric ? point.y * 0.001 : point.y;
    std::string a = GetAttributeName().str(), s = GetSuffixName().str();
    FrameAttributes(plane, 1, FormatC("%s%d%s", "LFY_", frameNumber, "_") + s,
                    a + FormatC("%s%d%s", "_", frameNumber, "_") + s, a + FormatC("%s%.2f%s", "_", c, "_") + s,
                    values);
    values[2] = FormatC("%d", frameNumber);
    values.push_back(s);
}

void LongitudinalYFrame::AskLimited(double* upper, double* lower) {
    SHIP_Boundary_s b;
    if (GetShipBoundary(b)) return;
    *upper = b.y_max;
    *lower = b.y_min;
}

SHIP_FrameDir_e LongitudinalYFrame::AskDirection(int index, bool positive) {
    return DirectionOf(index, positive, SHIP_FRAME_DIR_PLUS_Y, SHIP_FRAME_DIR_MINUS_Y);
}

}  // namespace Ship
}  // namespace Vemo
