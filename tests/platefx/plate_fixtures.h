// Fixture plates and profiles built in code, held by body objects of a part
// through a feature of the fixtures' own, so that they have host faces and
// edges like the bodies ship features build. Sizes are in millimetres; the
// fixture part is a millimetre part (kernel metres = millimetres / 1000).
//
// Shapes (kernel order of faces is Open CASCADE's; find faces by where they
// face, not by index):
//   FlatPlate       block x 0..lx, y 0..ly, z z0..z0+t
//   CurvedPlate     cylindrical shell about the y axis: radii r..r+t, from
//                   60 to 120 degrees above the xy plane, y 0..length
//   ChamferedPlate  plate x 0..200, y 0..100, z 0..10 whose edge at x = 200,
//                   z = 10 is chamfered 5 x 5
//   LProfile        angle bar along y 0..500: flange x 0..100, z 0..10; web
//                   x 0..10, z 0..80
//   BulbFlat        flat bar along y 0..500: web x 0..8, z 0..100, with a
//                   half-round bulb of radius 10 about (8, 110) on the +x
//                   side, the bar's top at z = 120
//   RoundedBar      flat bar along y 0..100: x 0..10, z 0..90 with a
//                   half-round top of radius 5 about (5, 90): its two sides
//                   and the round meet tangentially
//   HolePlate       plate x 0..(holes * 20 + 10), y 0..40, z 0..10 with
//                   `holes` square holes 10 x 10 through it: 6 + 4 * holes faces
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/types.h"

namespace Vemo {
class CM_profile;
}

namespace PlateFx {

// A new millimetre (or inch) part that is the work part.
Vemo::PART_part* NewPart(const std::string& name, int units = PART_UNITS_METRIC);

// A body object of the work part holding the kernel body the builder makes
// (through a fixture feature); its tag. With `labelFaces` every build gives
// the body's faces host face labels of the record numbered 20, 21, ... in
// the kernel's face order, as an adopted plate does.
tag_t MakeBody(const std::function<tag_t()>& builder, bool labelFaces = false);
// The feature record that built the body.
FEATURE_RECORD* RecordOfBody(tag_t body);
// Adds a face label of that index to the record's label table (fixture
// features keep one), standing for the entities (face references, faces).
void AddLabel(FEATURE_RECORD* record, int index, const std::vector<tag_t>& entities);

// An older extruded feature of the work part extruding the profile's chain
// along +x from 0 to the end text, built.
FEATURE_RECORD* OlderExtrusionAlongX(Vemo::CM_profile* profile, const char* endText, double tolerance);

// Kernel bodies (metres), sizes in millimetres.
tag_t FlatPlate(double lx = 200, double ly = 100, double t = 10, double z0 = 0);
tag_t CurvedPlate(double r = 1000, double t = 10, double length = 300);
// A flat bar bent in its web plane (x-z): web faces at y 0 and the
// thickness, the inner face on the circle of radius r about the origin, the
// outer at r + height, symmetric about the z axis over the arc length.
tag_t ArcBar(double r = 5000, double height = 200, double thickness = 12, double length = 3000);
// A flat bar bent like ArcBar, its base on the circle of radius r from angle
// `from` to `to` (radians; parameter t gives (r cos t, 0, r sin t)), its ends
// square to the base's chord, its rim on the circle of radius r + height.
tag_t SquareEndedArcBar(double r, double height, double thickness, double from, double to);
// The angle at which that bar's rim starts (its end at `from`).
double SquareEndedArcRimStart(double r, double height, double from, double to);
// A curve of the work part over [0, 1] through the points (millimetres,
// parameter by chord length): a line for two points, else a cubic spline.
tag_t UnitSpline(const std::vector<std::array<double, 3>>& points);
// A flat bar bent like ArcBar, its base on the circle of radius r in the
// plane y = 0, whose web turns about the base from its straight start edge
// (the end at positive x) until its rim has turned by `twist` degrees at the
// far end: the web's base and rim as curves of the work part over [0, 1],
// from the start edge.
std::array<tag_t, 2> TwistedBarCurves(double twist, double r = 5000, double height = 200, double length = 3000);
// That bar as a kernel solid: the web lofted (ruled) between base and rim
// and thickened to the thickness; the web keeps its face of the loft.
tag_t TwistedBar(double twist, double thickness = 12);
// The arc bar's web as a B-surface: a sheet lofted smoothly through the inner
// and outer arcs (y 0), thickened towards -y or +y by the thickness; the
// lofted face keeps its B-surface. With `from` above 0 the web is the part
// of the lofted surface from that share of the height to the outer arc, its
// parameter box across the height starting at the share (not at 0). With
// `pieces` above 1 the web is that many faces of the one surface, of equal
// parameter spans along the length, meeting smoothly.
tag_t ArcBarBSurfaceWeb(double r = 5000, double height = 200, double thickness = 12, double length = 3000,
                        double from = 0, int pieces = 1);
// A flat bar bent in its web plane (x-z) into an S: the base a cubic curve
// from (-length/2, 0) to (length/2, 0) through its one inflection at x 0,
// bulging up by the bulge's share of the control polygon first and down
// after it, the rim the base moved up by the height, straight ends along z.
tag_t SBar(double length = 3000, double height = 200, double thickness = 12, double bulge = 300);
// The same kind of bar bent into the given number of segments, the bend
// turning side at each of their joins: the base a clamped cubic B-curve
// whose inner control vertices alternate by the bulge above and below the
// x axis (all above for one segment, a C without inflection); two segments
// give the S-bar. With `splitBase` (one or two segments) the base is two
// cubics, the halves of the one curve, so that the web has three B-curve
// edges.
tag_t WaveBar(int segments, double length = 3000, double height = 200, double thickness = 12, double bulge = 300,
              bool splitBase = false);
tag_t ChamferedPlate();
tag_t LProfile();
tag_t BulbFlat();
tag_t RoundedBar();
tag_t HolePlate(int holes);
// A prism of the closed polygon (xz plane, millimetres) swept along y.
tag_t PolygonPrism(const std::vector<std::pair<double, double>>& xz, double length);

// The kernel face of the body whose outward normal at its middle is closest
// to (x, y, z) and, among equal ones, whose middle lies furthest along it.
tag_t KernelFaceFacing(tag_t kernelBody, double x, double y, double z);
// The host face of a body object facing that way.
tag_t FaceFacing(tag_t body, double x, double y, double z);
std::vector<tag_t> KernelFaces(tag_t kernelBody);
std::vector<tag_t> KernelEdges(tag_t kernelBody);
// The first kernel edge the two kernel faces share (0 when none).
tag_t CommonEdge(tag_t faceA, tag_t faceB);
// The host edge of a body object between its faces facing the two ways.
tag_t EdgeBetween(tag_t body, const std::array<double, 3>& a, const std::array<double, 3>& b);
// The volume of a kernel body in cubic millimetres.
double VolumeMm3(tag_t kernelBody);
// A cut of the body (a body object) by an extrusion of the work part made
// directly: the closed polygon (millimetres, x and y in the plane z = 0)
// extruded along +z from z = start to z = end and subtracted from the body.
FEATURE_RECORD* ExtrudedCut(tag_t body, const std::vector<std::array<double, 2>>& polygon, const char* start,
                            const char* end);
// The axis-aligned box of a kernel body in millimetres (low x, y, z, high
// x, y, z), each rounded to a thousandth so that boxes compare as arrays;
// all zero for no body.
std::array<double, 6> BoxMm(tag_t kernelBody);
// The start and end of a curve over its interval (x, y, z of each, part
// units); all zero for no curve.
std::array<double, 6> CurveEnds(tag_t curve);
// The same box of the ends of a section's output lines; every entry is NaN
// when a member is no line, so that no box matches it.
std::array<double, 6> LineSectionBoxMm(tag_t section);
// The string value of the object's host attribute of that title, "<none>"
// when it has none.
std::string HostString(tag_t object, const char* title);
// The code of the host error the call raises (0 when it raises none); with
// `text`, also the error's text (empty when it raises none).
int CodeOf(const std::function<void()>& call);
int CodeOf(const std::function<void()>& call, std::string* text);

}  // namespace PlateFx
