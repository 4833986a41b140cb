// What the plate preparation's sources share: its codes, fixed texts, the
// configuration it reads and the plate search's helpers.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/kernel_types.h"
#include "vemo/types.h"

namespace Vemo {
class EXP_expression;
class PART_part;
namespace Ship {
namespace PlatePrep {

extern const char* const kPrepSource;

enum {
    kPrepBadShrinkFactor = 670414,
    kPrepCannotMove = 670278,
    kPrepCannotRotate = 674860,
    kPrepCannotScale = 670009,
    kPrepNotConvertible = 670156,
    kPrepNoPlateBody = 690025,
    kPrepInvalidParms = 690000,
    kPrepNothingToFlatten = 672165,
    kPrepNoBaseEdge = 3685101,
    kPrepNoPlykonMaterial = 3105003,
    kPrepNoPlykonData = 3105005,
    kPrepNoPlykonOptions = 3105007,
    kPrepPlykonFailed = 3675182
};

constexpr int kPrepDefaultFlatSolidLayer = 61;
constexpr const char* kPrepReferenceSetName = "Plate Preparation";
constexpr const char* kPrepPlateCsysMark = "Plate Coordinate System";

// A key of the manufacturing configuration file ("" when missing).
KEELFORM_EXPORT std::string PrepConfig(const char* key);
KEELFORM_EXPORT bool PrepEqualNoCase(const std::string& a, const std::string& b);
KEELFORM_EXPORT std::string PrepUpper(std::string s);
// Names a factor expression; a name the part has already leaves it as it
// was named (the name is only a convenience for the user).
void NameFactor(EXP_expression* factor, const char* name);
// The layer of the result ("FLAT_SOLID_LAYER", 61 without a usable value)
// and of the forming solver's plates ("PLYKON_LAYER", 0 without one).
KEELFORM_EXPORT int FlatSolidLayer();
// The flat solids' layer as the key sets it, for those who look for them:
// 0 when the key is empty (no layer is set), else FlatSolidLayer(), so that
// a value that names no user layer means the layer the results are put on.
KEELFORM_EXPORT int FlatSolidLayerSetting();
KEELFORM_EXPORT int PlykonLayer();
KEELFORM_EXPORT std::string PrepString(tag_t object, const char* title);
KEELFORM_EXPORT bool PrepHasString(tag_t object, const char* title);
KEELFORM_EXPORT void PrepWriteString(tag_t object, const char* title, const std::string& value);
KEELFORM_EXPORT PART_part* PartOfRecord(const FEATURE_RECORD* record);
KEELFORM_EXPORT std::vector<FEATURE_RECORD*> EarlierRecords(const FEATURE_RECORD* record);
KEELFORM_EXPORT bool IsCurvedBody(tag_t body);
// The base face (a host face) of a host body and the base edge (a kernel
// edge) of a base face; 0 when there is none.
KEELFORM_EXPORT tag_t BaseFaceOf(tag_t body, double tolerance);
KEELFORM_EXPORT tag_t BaseEdgeOf(tag_t face);

}  // namespace PlatePrep
}  // namespace Ship
}  // namespace Vemo

namespace Vemo {
namespace Ship {
namespace PlatePrep {

// One face of the forming solver's start region, measured in its oriented
// box: the three extents sorted descending and whether the box's basis axis
// lies within 10 degrees of square to the face normal.
struct RegionFaceBox {
    double extents[3];
    bool axisInPlane;
};
// The region widths 0 and 2 of the faces; false (nothing set) when no face
// was measured or the largest extent is 0.
KEELFORM_EXPORT bool RegionWidths(const std::vector<RegionFaceBox>& faces, double* width0, double* width2);
// The oriented box with its basis reordered: X along the largest extent, Y
// along the next, Z (X cross Y) across the thinnest, the limits following.
// The kernel's own frame puts its axes in no particular order.
KEELFORM_EXPORT QG_NABOX_t OrderedPlateBox(const QG_NABOX_t& box);
// The forming solver's bodies (kernel bodies the caller hands over) made
// into one solid: sewn at growing gap widths (the tolerance, kernel units,
// times 1 up to 500) until they make one body; a sewn body that is no solid
// gets its openings filled, each in its own undo mark. The solid, or 0 when
// the bodies stay apart or do not close (every body then deleted).
KEELFORM_EXPORT tag_t SewRegionBodies(const std::vector<tag_t>& bodies, double tolerance);

}  // namespace PlatePrep
}  // namespace Ship
}  // namespace Vemo
