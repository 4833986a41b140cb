// The planes of a ship's grid, read from a reference set that holds them, in
// ordered collections by direction, family, side and coordinate, with the
// sheet bodies of the set by name and, on request, the (name, coordinate)
// lists of each family framed by the ship's limit planes.
//
// Everything comes from the grid-plane attributes the concept features write
// on their planes (GSDNUMBER, GSDDIR, GSDDIMENSION, GSDINDEX); the sorter
// keeps nothing in the part and lives only as long as its owner.
#pragma once

#include "ship/no/ind/core/ship_export.h"
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT ShipGridSorter {
public:
    // Coordinate (ascending) to datum-plane entity; a plane at the coordinate
    // of an earlier one replaces it.
    using PlaneMap = std::map<double, tag_t>;

    struct NamePosition {
        UString name;
        double position = 0.0;
    };
    using NamePositions = std::vector<NamePosition>;

    ShipGridSorter();
    ~ShipGridSorter();

    // Fills the collections from the members of the reference set; with
    // `withLists`, also the name lists. A grid without its main or limit
    // planes gives lists of what it has: a limit pair is listed only when
    // its limit plane, the X main plane (the origin) and the main plane of
    // its axis are all there.
    void SortGridPlanes(tag_t referenceSet, bool withLists);

    PlaneMap m_xPlanes;
    PlaneMap m_transverseFrames, m_transverseFramesMinus, m_transverseFramesPlus;
    PlaneMap m_interTransverseFramesMinus, m_interTransverseFramesPlus;
    PlaneMap m_bulkheads, m_bulkheadsMinus, m_bulkheadsPlus;
    PlaneMap m_yPlanes;
    PlaneMap m_zPlanes;
    PlaneMap m_zFrames, m_zFramesMinus, m_zFramesPlus;
    PlaneMap m_decks, m_decksMinus, m_decksPlus;

    // The Y planes by their GSDINDEX value, per side.
    std::map<UString, PlaneMap> m_yFramesMinusByIndex, m_yFramesPlusByIndex;

    // Sheet bodies of the set by object name (a later one replaces an earlier).
    std::unordered_map<std::string, tag_t> m_sheetBodiesByName;

    tag_t m_mainPlaneX = NULL_TAG, m_mainPlaneY = NULL_TAG, m_mainPlaneZ = NULL_TAG;
    tag_t m_xMinPlane = NULL_TAG, m_yMinPlane = NULL_TAG, m_zMinPlane = NULL_TAG;
    tag_t m_xMaxPlane = NULL_TAG, m_yMaxPlane = NULL_TAG, m_zMaxPlane = NULL_TAG;

    NamePositions m_xNamePositions;
    NamePositions m_transverseFrameNamePositions;
    NamePositions m_bulkheadNamePositions;
    NamePositions m_zNamePositions;
    NamePositions m_zFrameNamePositions;
    NamePositions m_deckNamePositions;
    std::vector<UString> m_yIndexNames;
    std::vector<NamePositions> m_yFrameNamePositions;

private:
    void SortPlane(tag_t plane, const std::string& number);
    void FillNameLists();
};

}  // namespace Ship
}  // namespace Vemo
