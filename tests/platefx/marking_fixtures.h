// Fixture steel for the marking lines, on the bodies of plate_fixtures.h, in
// millimetres on a millimetre work part:
//   MarkedPlate  plate x 0..2000, y 0..1000, z 0..12; its bottom face is the
//                cutting side ("MK_SIDE" "CUTTING_SIDE"), its top the
//                opposing side ("OPPOSING_CUTTING_SIDE"), host and kernel
//                marks both
//   Bar          flat bar 150 x 12 x 800 along y 0..800, its molding face
//                towards -x at x0, with the roles "MOLDINGLINE",
//                "OPPOSINGMOLDINGLINE" and "BASELINE" (host and kernel):
//     Standing   on the plate's top, z 12..162
//     Leaning    on the plate's top leaning 60 degrees from it towards +x
//     Above      as Standing, 0.5 higher: z 12.5..162.5
//     FarSide    under the plate, z -150..0 (its base the upper face)
//     Abutting   against the plate's +x rim: x 2000..2012, z -69..81, its
//                base the -x face
//
// Ship components: each plate or profile of a ship lies in a part of its
// own, which the assembly (the work part) places; the marking lines look for
// bodies only in such components.
#pragma once
#include <functional>
#include <string>

#include "vemo/types.h"

namespace Vemo {
class PART_part;
}

namespace MarkFx {

struct Component {
    Vemo::PART_part* part = nullptr;
    tag_t component = NULL_TAG;
    tag_t body = NULL_TAG;        // the body in its own part
    tag_t occurrence = NULL_TAG;  // the body where the work part sees it
};
// A new part at `path` holding the body `make` builds there (its
// "VUZ_TYPE" `type`, shown through the part's reference set "BODY"), the part
// named `name` by "BREL_I_NAME", added to the work part moved by (dx, dy,
// dz); the work part stays the work part.
Component AddComponent(const std::string& path, const char* name, const char* type,
                       const std::function<tag_t()>& make, double dx = 0, double dy = 0, double dz = 0);

// A path in the test's scratch folder (TEST_TMPDIR, else the system's
// temporary folder) for the file name.
std::string ScratchPath(const std::string& name);

tag_t MarkedPlate();
enum class Pose { Standing, Leaning, Above, FarSide, Abutting };
tag_t Bar(Pose pose, double x0 = 1000);
// Gives the host face and its kernel face the mark.
void Mark(tag_t hostFace, const char* title, const char* definition, const char* value);

}  // namespace MarkFx
