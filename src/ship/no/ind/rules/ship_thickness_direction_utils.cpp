/*
 * Turns a plate's thickness option into a direction key and that key into a vector in ship axes.
 * One table, indexed by direction type, feature type and option, feeds both the option list for
 * display and the offset calculation, so a change to a row shows up in both. The offset
 * calculation measures the point against the mid-ship and centre planes, lets the reference option
 * replace the plate's own option on those planes, and then maps the key to an axis. Nothing is
 * kept between calls; the ship axes and the mid-ship frame are asked for afresh.
 */
#include "ship/no/ind/rules/ship_thickness_direction_utils.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <string>

#include "ship/no/ind/core/ship_grid_frames.h"
#include "vemo/cformat.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace Utils {

namespace {

// Direction key per direction type, feature type and option.
const int kOptionKeys[2][Ship_DirectionOrientation_feature_type_Count][ThicknessDirection_option_Count] = {
    {{1, 2, 19, 0, 0}, {3, 4, 19, 9, 12}, {7, 8, 19, 5, 6}, {7, 8, 19, 0, 0}, {7, 8, 19, 0, 0}},
    {{0, 0, 0, 0, 0}, {3, 4, 19, 0, 0}, {5, 6, 19, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
};

// Plain triple that holds both points and vectors, so the plane distances below can mix them
// without conversions between the host's two types.
struct V {
    double x, y, z;
};
V Of(const Math::Vector3& v) { return {v.x, v.y, v.z}; }
V Scale(V v, double s) { return {v.x * s, v.y * s, v.z * s}; }
double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V Sub(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

}  // namespace

// These words become part of the bitmap file names built below, so changing one also changes which
// bitmap is asked for.
UString ThicknessDirectionUtils_GetDirectionOptionTypeString(int option) {
    static const char* const words[] = {"FwdPortInUp", "AftStbdOutDn", "Ctr", "PortToInCtr", "StbdFrOutCtr"};
    return option >= 0 && option < ThicknessDirection_option_Count ? words[option] : "";
}

// Checks the three indices before the lookup, so a value out of range yields None instead of
// reading outside the table. For example, direction type 0, feature type 1 and option 3 give key
// 9, while the same option with direction type 1 gives 0, which means not offered.
Ship_DirectionOrientation_type_t ThicknessDirectionUtils_AskOptionKey(
    Ship_DirectionOrientation_feature_type_t featureType, ThicknessDirection_direction_type_t directionType,
    int option) {
    if (featureType < 0 || featureType >= Ship_DirectionOrientation_feature_type_Count || directionType < 0 ||
        directionType > 1 || option < 0 || option >= ThicknessDirection_option_Count)
        return Ship_DirectionOrientation_None;
    return static_cast<Ship_DirectionOrientation_type_t>(kOptionKeys[directionType][featureType][option]);
}

// A result of 0 is also a valid option number, so callers must look at the return value to tell a
// configured default from a missing key.
bool ThicknessDirectionUtils_AskDefaultThicknessDirectionValue(Ship_DirectionOrientation_feature_type_t featureType,
                                                               ThicknessDirection_direction_type_t directionType,
                                                               int* value) {
    assert(featureType >= 0 && featureType < Ship_DirectionOrientation_feature_type_Count);
    *value = 0;
    const std::string key =
        FormatC("%s%s_%s", "PMAN_Ship_", DirectionOrientationUtils_GetFeatureTypeString(featureType).utf8_str(),
                directionType == ThicknessDirection_direction_type_Direction ? "ThicknessDirection"
                                                                             : "ThicknessDirectionRef");
    try {
        *value = PMAN_ask_int(key.c_str());
        return true;
    } catch (const Error::Exception& e) {
        // A missing key is an expected case and ends in false; other errors travel on to the
        // caller.
        if (e.askCode() != ERROR_PMAN_UNKNOWN_KEY) throw;
        return false;
    }
}

bool ThicknessDirectionUtils_ReadMaterialThicknessTable(Ship_DirectionOrientation_feature_type_t featureType,
                                                        ThicknessDirection_direction_type_t directionType,
                                                        std::vector<ThicknessDirection_data_t>& entries) {
    assert(featureType >= 0 && featureType < Ship_DirectionOrientation_feature_type_Count);
    entries.clear();
    const UString type = DirectionOrientationUtils_GetFeatureTypeString(featureType);
    for (int option = 0; option < ThicknessDirection_option_Count; ++option) {
        const UString label = DirectionOrientationUtils_AskDirectionLabelString(
            ThicknessDirectionUtils_AskOptionKey(featureType, directionType, option));
        // The first option without a label ends the list, so the offered options must stand at the
        // front of a table row. A gap in a row would hide the options behind it. It also means
        // that an entry's position equals its option number.
        if (label.str().empty()) break;
        ThicknessDirection_data_t entry{};
        const std::string bitmap =
            FormatC("Ship_%s%s%s.bmp", type.utf8_str(),
                    directionType == ThicknessDirection_direction_type_Direction ? "_" : "_Ref",
                    ThicknessDirectionUtils_GetDirectionOptionTypeString(option).utf8_str());
        // Bitmap and label are cut to 132 characters plus the terminator when they are longer than
        // the fields.
        std::snprintf(entry.bitmap, sizeof entry.bitmap, "%s", bitmap.c_str());
        std::snprintf(entry.label, sizeof entry.label, "%s", label.utf8_str());
        entry.option = option;
        entries.push_back(entry);
    }
    return !entries.empty();
}

// Works in three steps: test whether the plate lies on its reference plane, choose the key, turn
// the key into an axis. The normal should have unit length, because its dot products with the axes
// are compared with a cosine.
bool ThicknessDirectionUtils_AskOffsetThicknessDirection(Ship_DirectionOrientation_feature_type_t featureType,
                                                         int option, int optionOnReference,
                                                         const Math::Point3* point, const Math::Vector3* normal,
                                                         const double tolerances[2], Math::Vector3* direction,
                                                         bool* reversed, bool* centred) {
    assert(featureType >= 0 && featureType < Ship_DirectionOrientation_feature_type_Count);
    *direction = {0, 0, 0};
    *reversed = *centred = false;
    // The angle test compares cosines, so the tolerance in degrees is converted once. One degree
    // gives about 0.99985.
    const double c = std::cos(tolerances[1] * M_PI / 180.0);
    Math::Point3 o;
    Math::Vector3 ax, ay, az;
    BasicDesign::Utils::AskShipCoordinateSystemDirection(&o, &ax, &ay, &az);
    const V X = Of(ax), Y = Of(ay), Z = Of(az), O = {o.x, o.y, o.z};
    V mid = O;
    // The mid-ship plane lies at the frame's position along X from the ship origin. Without frame
    // information it passes through the origin itself. The frame record belongs to this function
    // and is freed here.
    if (SHIP_frame_s* frame = SHIP_UTILS_GetTransverseMidShipFrameInformation()) {
        mid = {O.x + X.x * frame->position, O.y + X.y * frame->position, O.z + X.z * frame->position};
        SM_free(frame);
    }
    const V P = {point->x, point->y, point->z}, N = Of(*normal);
    // Signed distances from the mid-ship plane (normal X) and the centre
    // plane (normal Y).
    const double fromMid = Dot(Sub(P, mid), X), fromCentre = Dot(Sub(P, O), Y);
    // The absolute values accept a point on either side within the distance tolerance and a normal
    // facing either way. The 1e-10 leaves room for rounding when the angle tolerance is zero.
    const bool onMid = std::fabs(fromMid) <= tolerances[0] && std::fabs(Dot(N, X)) > c - 1e-10;
    const bool onCentre = std::fabs(fromCentre) <= tolerances[0] && std::fabs(Dot(N, Y)) > c - 1e-10;
    Ship_DirectionOrientation_type_t key =
        ThicknessDirectionUtils_AskOptionKey(featureType, ThicknessDirection_direction_type_Direction, option);
    const Ship_DirectionOrientation_type_t onReference = ThicknessDirectionUtils_AskOptionKey(
        featureType, ThicknessDirection_direction_type_DirectionOnReference, optionOnReference);
    // The reference option replaces the plate's own one for a transverse bulkhead on the mid-ship
    // plane or a longitudinal bulkhead on the centre plane, and only when the table offers it
    // there.
    if (onReference != Ship_DirectionOrientation_None &&
        ((featureType == Ship_DirectionOrientation_feature_type_TransverseBulkhead && onMid) ||
         (featureType == Ship_DirectionOrientation_feature_type_LongitudinalBulkhead && onCentre)))
        key = onReference;
    // A point within tolerance of a plane counts as not positive. With a tolerance of 0.01, a
    // distance of 5 from the centre plane makes inboard -Y, while -5 and 0.005 both make it +Y.
    const bool positiveOfCentre = fromCentre > tolerances[0], positiveOfMid = fromMid > tolerances[0];
    const bool hull = featureType == Ship_DirectionOrientation_feature_type_Hull;
    V d = {0, 0, 0};
    switch (key) {
        case Ship_DirectionOrientation_Up: d = Z; break;
        case Ship_DirectionOrientation_Down: d = Scale(Z, -1); break;
        case Ship_DirectionOrientation_Forward: d = X; break;
        case Ship_DirectionOrientation_Aft: d = Scale(X, -1); break;
        // The ship's Y axis points to starboard here, so port is its negative.
        case Ship_DirectionOrientation_Port: d = Scale(Y, -1); break;
        case Ship_DirectionOrientation_Starboard: d = Y; break;
        // For a hull, inboard and outboard follow Z instead of the side of the centre plane.
        case Ship_DirectionOrientation_Inboard: d = hull ? Z : positiveOfCentre ? Scale(Y, -1) : Y; break;
        case Ship_DirectionOrientation_Outboard: d = hull ? Scale(Z, -1) : positiveOfCentre ? Y : Scale(Y, -1); break;
        case Ship_DirectionOrientation_ToReference: d = positiveOfMid ? Scale(X, -1) : X; break;
        case Ship_DirectionOrientation_FromReference: d = positiveOfMid ? X : Scale(X, -1); break;
        // Centred plates still get an axis, fixed by feature type and not by the point's position,
        // so the caller has a direction to measure along.
        case Ship_DirectionOrientation_Centered:
            *centred = true;
            d = featureType == Ship_DirectionOrientation_feature_type_TransverseBulkhead     ? X
                : featureType == Ship_DirectionOrientation_feature_type_LongitudinalBulkhead ? Scale(Y, -1)
                                                                                             : Z;
            break;
        default: break;
    }
    // A key of None or one without a case leaves the vector at zero, which is how an option
    // without direction is recognised.
    if (Dot(d, d) <= 1e-20) return false;
    *direction = {d.x, d.y, d.z};
    *reversed = Dot(d, N) < -1e-10;
    return true;
}

}  // namespace Utils
}  // namespace Ship
}  // namespace Vemo
