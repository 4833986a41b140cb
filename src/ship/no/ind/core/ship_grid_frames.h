// The ship's reference grid as other features see it: which loaded part is
// the grid part of a grid id, and the frames of its concept features.
#pragma once
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

// Axis and side of a frame plane (text form "+X", "-X", "X", "+Y"...).
enum SHIP_FrameDir_e {
    SHIP_FRAME_DIR_NONE = 0,
    SHIP_FRAME_DIR_PLUS_X = 1,
    SHIP_FRAME_DIR_MINUS_X = 2,
    SHIP_FRAME_DIR_X = 3,
    SHIP_FRAME_DIR_PLUS_Y = 4,
    SHIP_FRAME_DIR_MINUS_Y = 5,
    SHIP_FRAME_DIR_Y = 6,
    SHIP_FRAME_DIR_PLUS_Z = 7,
    SHIP_FRAME_DIR_MINUS_Z = 8,
    SHIP_FRAME_DIR_Z = 9
};

struct SHIP_frame_s {
    char identifier[134];
    char name[134];
    SHIP_FrameDir_e direction;
    double position;
    int layer;
    int colour;
};

struct SHIP_CSYS_s {
    double origin[3];
    double xAxis[3];
    double yAxis[3];
    double zAxis[3];
    int layer;
    int colour;
};

// The ship's extents: y_min is the signed minimum of the grid (minus y max)
// as the main dimensions give it, a magnitude as a measured hull gives it.
struct SHIP_Boundary_s {
    double x_min;
    double x_max;
    double y_min;
    double y_max;
    double z_min;
    double z_max;
};

enum { SHIP_GRID_NO_GRID_PART = 3685406, SHIP_GRID_NOT_A_CONCEPT_NAME = 3685407 };

// Fills the set with the loaded grid parts of the id (ignoring case); an
// empty id takes the first grid part found and is set to its id.
KEELFORM_EXPORT int SHIP_UTILS_find_loaded_grid_parts(std::set<tag_t>& parts, UString& gridId);
// Fills the set with the grid parts of the id, the loaded ones first and then,
// when product-data management manages the parts, those of a folder of the
// store, opened quietly when they are not loaded (they stay loaded). The
// folder is the one the path names below the user's folder ("Home/Grids" is
// "<user>:Grids"), else the user's root folder. An empty id that a loaded
// part answers is set to its id and ends the search.
KEELFORM_EXPORT int SHIP_UTILS_LoadGridPart(UString& gridId, const UString* folderPath, std::set<tag_t>& parts);
// The search of one folder and its subfolders, in the folder's order: a part
// item is taken when the part attributes kept in its file hold a string
// "SA_COMPONENT_GRID_ID" equal to the id (both ignoring case; an empty id
// takes a part whose stored id is empty, and the first one ends the search).
// A listing, name or attribute failure, or a part that fails to open, ends
// the search with its code.
KEELFORM_EXPORT int SHIP_UTILS_find_managed_grid_parts(const UString& gridId, const UString& folder,
                                                       std::set<tag_t>& parts);

// Each returns 0 with the frames (host memory, freed by the caller), 1 with
// none when the grid part has no frames of the asked features, 3685406 when
// no loaded part is a grid part of the id; the array is null and the count 0
// unless frames are returned.
// The common worker: the frames of the named concept features of the grid
// part, in the names' order; the coordinate system when `csys` is given and
// the main dimensions are among the names. A grid part that is loaded partly
// is loaded fully first (its load code raised as "Failed to load grid
// part.", caught and answered); one that is not in memory answers 1.
KEELFORM_EXPORT int SHIP_UTILS_GetGridFeaturesInformation(const std::vector<UString>& names, UString& gridId,
                                                          SHIP_CSYS_s* csys, SHIP_frame_s** frames, int* count);
KEELFORM_EXPORT int SHIP_UTILS_GetMainDimensionsInformation(UString& gridId, SHIP_CSYS_s& csys, SHIP_frame_s** frames,
                                                            int* count);
KEELFORM_EXPORT int SHIP_UTILS_GetConceptModelItemInformation(UString& gridId, const UString& item, SHIP_CSYS_s& csys,
                                                              SHIP_frame_s** frames, int* count);
// Transverse, inter-transverse and inserted transverse frames, in that order.
KEELFORM_EXPORT int SHIP_UTILS_GetTransverseFramesInformation(UString& gridId, SHIP_frame_s** frames, int* count);
// Every concept feature's frames and the coordinate system.
KEELFORM_EXPORT int SHIP_UTILS_GetConceptModelDataInformation(UString& gridId, SHIP_CSYS_s& csys, SHIP_frame_s** frames,
                                                              int* count);
// A host-memory copy of the main dimensions' frame named "MID" (case counts)
// of the first grid part, or null; the caller frees it.
KEELFORM_EXPORT SHIP_frame_s* SHIP_UTILS_GetTransverseMidShipFrameInformation();
KEELFORM_EXPORT int SHIP_UTILS_GetLongitudinalYFramesInformation(UString& gridId, SHIP_frame_s** frames, int* count);
KEELFORM_EXPORT int SHIP_UTILS_GetLongitudinalZFramesInformation(UString& gridId, SHIP_frame_s** frames, int* count);
KEELFORM_EXPORT int SHIP_UTILS_GetDecksInformation(UString& gridId, SHIP_frame_s** frames, int* count);
KEELFORM_EXPORT int SHIP_UTILS_GetBulkheadsInformation(UString& gridId, SHIP_frame_s** frames, int* count);

}  // namespace Ship
}  // namespace Vemo

// The axis of a grid plane read from its grid attributes.
enum SHIP_UTIL_dir_e_t { SHIP_UTIL_DIR_NONE = 0, SHIP_UTIL_DIR_X = 1, SHIP_UTIL_DIR_Y = 2, SHIP_UTIL_DIR_Z = 3 };
// The axis, side and position of a grid plane from its GSDNUMBER, GSDDIR and
// GSDDIMENSION; false (outputs 0, false, 0.0 unless set on the way) when
// they do not tell it. The three main planes "X", "Y", "Z" give their axis only.
KEELFORM_EXPORT bool SHIP_UTIL_find_plane_data(tag_t plane, SHIP_UTIL_dir_e_t* direction, bool* negative,
                                               double* position);
