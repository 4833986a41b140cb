// The plate system's use of the host's sheet services: the planar mould
// sheet, the imprint of the boundaries, the face labels, the swept
// extrusion of a longitudinal bulkhead.
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_LongitudinalBulkhead_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "vemo/error.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

const char* const kPlateHostSource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_PlateSystem_host";
const int kPlateHostSheetNotCreated = 3686312;

// The host's sheet services are not part of this build yet: the road fails
// rather than build a sheet it cannot finish.
[[noreturn]] void PlateHostUnavailable(int line) {
    ERROR_raise(kPlateHostSource, line, kPlateHostSheetNotCreated, ERROR_decode(kPlateHostSheetNotCreated));
}

}  // namespace

int PlateSystem::CreateOffsetPlanarSheet(const Math::Point3&, const Math::Vector3&) { PlateHostUnavailable(__LINE__); }

int PlateSystem::ImprintBoundaryObjects(FEATURE_RECORD*, int, std::vector<int>&) { PlateHostUnavailable(__LINE__); }

void PlateSystem::LabelFaces(FEATURE_RECORD*, tag_t) { PlateHostUnavailable(__LINE__); }

int LongitudinalBulkhead::CreateSweepBody(int, const tag_t*, const Math::Point3*, const Math::Vector3*,
                                          const Math::Point3*, const Math::Vector3*) {
    PlateHostUnavailable(__LINE__);
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
