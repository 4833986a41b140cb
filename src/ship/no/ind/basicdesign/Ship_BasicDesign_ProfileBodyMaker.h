// Profile solids of a profile system: one stiffener maker run per trace
// path, with the stock, offsets and orientation the system's paths share. A
// plain object on the caller's stack, never stored.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/profiles/ship_stiffener_types.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
class StiffenerStock;
namespace BasicDesign {

enum class ProfileBodyPathKind : int { Curves = 0, Geometry = 1 };
enum class ProfileBodyPlacementKind : int { Geometry = 0, Body = 1, Collector = 2, KernelFaces = 3 };

// One path and what it is placed on.
struct KEELFORM_EXPORT ProfileBodyInput {
    ProfileBodyPathKind pathKind = ProfileBodyPathKind::Curves;
    ProfileBodyPlacementKind placementKind = ProfileBodyPlacementKind::Geometry;
    tag_t path = 0;                  // pathKind Geometry: a section, plane or curve
    std::vector<tag_t> curves;       // pathKind Curves
    tag_t placementGeometry = 0;     // placementKind Geometry
    tag_t placementBody = 0;         // placementKind Body
    tag_t placementCollector = 0;    // placementKind Collector
    std::vector<int> placementFaces; // placementKind KernelFaces

    // The placement the kind names is set and so is the path.
    bool IsValid() const;
};

class KEELFORM_EXPORT ProfileBodyMaker {
public:
    ProfileBodyMaker();

    void AddInput(const ProfileBodyInput& input) { inputs.push_back(input); }
    // Drops the stock and every input.
    void Clear();
    // Appends one kernel body per path the stiffener maker could build.
    // Errors of the maker pass to the caller; temporary objects are released
    // in every case.
    void CreateBodies(std::vector<int>& bodies) const;

    JA_STIFFENER_BUILDER_types type = JA_STIFFENER_BUILDER_types_Stiffener;
    std::vector<ProfileBodyInput> inputs;
    Vemo::Ship::StiffenerStock* stock = nullptr;  // not owned
    tag_t sketch = 0;                              // section when there is no stock
    bool correctDirection = false;
    bool faceReverse = false;
    bool pathReverse = false;
    double faceOffset = 0.0;
    double pathOffset = 0.0;
    int orientationMethod = 0;  // 1: orientationVector; else the face normal
    tag_t orientationVector = 0;
    double mountingAngle = 0.0;  // degrees
    double distanceTolerance;
    double angularTolerance;
};

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
