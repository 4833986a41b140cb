/*
 * Turns ship direction and feature-type codes into words and back, makes kernel lines between two
 * points, and reads the ship's coordinate system. The word lookups keep no state, and the
 * text-to-type search runs through the type-to-word function, so one table serves both ways. The
 * geometry functions differ in how they fail: the line maker raises, while the coordinate-system
 * query returns false with usable defaults already written.
 */
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "ship/no/ind/core/ship_grid_frames.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/known_errors.h"
#include "vemo/om_undo.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace Utils {

UString DirectionOrientationUtils_GetFeatureTypeString(Ship_DirectionOrientation_feature_type_t type) {
    static const char* const words[] = {"Deck", "TrnsBkhd", "LongBkhd", "Hull", "Generic"};
    return type >= 0 && type < Ship_DirectionOrientation_feature_type_Count ? words[type] : "";
}

UString DirectionOrientationUtils_AskDirectionLabelString(Ship_DirectionOrientation_type_t key) {
    // The position in this table is the key's value, so entries must stay in enum order. Keys 9 to
    // 11 share one label and 12 to 14 another, so a label cannot be turned back into a single key.
    static const char* const labels[] = {"",           "Up",         "Down",           "Forward",
                                         "Aft",        "Port",       "Starboard",      "Inboard",
                                         "Outboard",   "To Reference", "To Reference", "To Reference",
                                         "From Reference", "From Reference", "From Reference", "Centered Port",
                                         "Centered Starboard", "Centered Forward", "Centered Aft", "Centered"};
    const int k = static_cast<int>(key);
    return k >= 0 && k < static_cast<int>(sizeof(labels) / sizeof(labels[0])) ? labels[k] : "";
}

Ship_DirectionOrientation_feature_type_t DirectionOrientationUtils_AskFeatureTypeFromDefaultString(
    const UString& text) {
    const std::string wanted = text.str();
    for (int type = 0; type < Ship_DirectionOrientation_feature_type_Count; ++type) {
        const auto t = static_cast<Ship_DirectionOrientation_feature_type_t>(type);
        const std::string word = DirectionOrientationUtils_GetFeatureTypeString(t).str();
        // The sizes are compared first because std::equal reads as many characters from the wanted
        // text as the word has. The unsigned char parameters keep tolower defined for bytes above
        // 127. An empty text matches no word and ends at Count.
        if (word.size() == wanted.size() &&
            std::equal(word.begin(), word.end(), wanted.begin(), [](unsigned char a, unsigned char b) {
                return std::tolower(a) == std::tolower(b);
            }))
            return t;
    }
    return Ship_DirectionOrientation_feature_type_Count;
}

}  // namespace Utils

namespace BasicDesign {
namespace Utils {

tag_t CreateCurveFromPoints(const Math::Point3& start, const Math::Point3& end, double interval[2]) {
    const double d[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length <= 1e-10)
        ERROR_raise("src/ship/no/ind/ship_basic_design_utils", __LINE__, MODL_ERR_ZERO_LENGTH_LINE, "Trying to create zero length line.");
    const double location[3] = {start.x, start.y, start.z};
    // Dividing by the length gives a unit direction, so the interval can run from 0 to the
    // distance: from (0, 0, 0) to (3, 4, 0) the length is 5, the direction (0.6, 0.8, 0) and the
    // interval [0, 5].
    const double direction[3] = {d[0] / length, d[1] / length, d[2] / length};
    tag_t line = NULL_TAG;
    if (int code = QG_LINE_create(location, direction, &line))
        ERROR_raise("src/ship/no/ind/ship_basic_design_utils", __LINE__, code, "The line cannot be created.");
    if (interval) {
        interval[0] = 0;
        interval[1] = length;
    }
    return line;
}

bool AskShipCoordinateSystemDirection(Math::Point3* origin, Math::Vector3* x, Math::Vector3* y, Math::Vector3* z) {
    // Defaults are written before anything can fail, so the caller has a full frame even when the
    // answer is false. Each output may be null.
    if (origin) *origin = {0, 0, 0};
    if (x) *x = {1, 0, 0};
    if (y) *y = {0, 1, 0};
    if (z) *z = {0, 0, 1};
    UString gridId;
    SHIP_CSYS_s csys{};
    SHIP_frame_s* frames = nullptr;
    int count = 0;
    // Reading the main dimensions may load the grid part, which can move the
    // undo partition; the caller's partition is put back.
    const int partition = UNDO_ZAN_ask_current_partition();
    const int code = SHIP_UTILS_GetMainDimensionsInformation(gridId, csys, &frames, &count);
    if (UNDO_ZAN_ask_current_partition() != partition) UNDO_ZAN_set_current_partition(partition);
    // Freed ahead of the code check, so the failure return does not leak the frames.
    SM_free(frames);
    if (code != 0) return false;
    const double* o = csys.origin;
    // The origin is taken whole or not at all: one coordinate out of range keeps all three at 0.
    if (origin && std::fabs(o[0]) < 1e19 && std::fabs(o[1]) < 1e19 && std::fabs(o[2]) < 1e19) *origin = {o[0], o[1], o[2]};
    // An axis without length (a main-dimensions axis that cannot be read)
    // keeps its default.
    auto take = [](Math::Vector3* out, const double* axis) {
        // The test is on the squared length, so 1e-20 means a length of 1e-10. The axis is copied
        // without being normalised.
        if (out && axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2] > 1e-20) *out = {axis[0], axis[1], axis[2]};
    };
    take(x, csys.xAxis);
    take(y, csys.yAxis);
    take(z, csys.zAxis);
    return true;
}

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
