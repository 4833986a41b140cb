// What the conversion of rule-language profiles and belts into profile
// features makes on the way: the frames it starts from, the end-cut trace,
// the height an end-cut sketch refers to, the frame a profile standing off
// its face is turned by, and the last slave that closes the chain.
#pragma once

#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/sc.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

class Profile;

// A coordinate system of the work part at the origin with the part's axes:
// a datum coordinate-system feature (its tag) when asFeature, else the plain
// coordinate system.
tag_t CreateAbsoluteDatumCsys(bool asFeature);
// A curve-length feature of the guide's chains lengthened by `start` and
// `end` at their ends; its tag. A failed commit raises its code with the
// host's message; the builder goes with the update.
tag_t CreateCurveLengthForConversion(SC_section* guide, double start, double end);
// The height of the library section "<type>_<size>" of the profile library
// (profile true) or the belt library, from the template library's records;
// 0 when the library does not evaluate or holds no such section.
KEELFORM_EXPORT double GetLibSectionHeight(bool profile, const char* type, const char* size);
// A datum coordinate-system feature at the start P of the guide's first
// curve, its y axis the vector the rule gives and its x axis that vector
// crossed with the curve's reversed tangent; NULL_TAG when the guide has no
// curve.
KEELFORM_EXPORT tag_t CreateDirectionAxisDatumCsys(const char* vectorRule, SC_section* guide);
// Stands the section frames of a profile that sweeps along its guide square
// to the guide, as the profile's update does, before the builder that
// commits a conversion sweeps from them: a converted profile is an edit to
// that builder, which leaves the frames where they are, and the frame a
// conversion starts from lies at the part's origin. An extruded profile, or
// one turned by chosen coordinate systems, is left alone.
void PlaceSweepFramesForConversion(Profile* profile);
// A last slave filled from the profile of the record; when the profile has
// no last feature yet it is put into the history and built. Its tag.
tag_t CreateLastSlaveForConversion(FEATURE_RECORD* record);

}  // namespace Ship
}  // namespace Vemo
