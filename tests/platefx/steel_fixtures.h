// Fixture steel as the ship module marks it, on the fixture bodies of
// plate_fixtures.h: flat bars whose faces carry their roles, plates with
// their plate information, notch sketches and the registered library
// sketches of end cuts, and end cut records. Sizes are in millimetres on a
// millimetre work part. Programs using it link the module's objects.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "vemo/builder.h"
#include "vemo/feature.h"
#include "vemo/types.h"

namespace Vemo {
namespace ShipJA {
class IPreviewGenerator;
}
}  // namespace Vemo

namespace SteelFx {

// A flat bar 200 x 12 x 1000 held by a body object of the work part: x
// x0..x0 + 12 (its molding face at x0), z 0..200 (its base at z = 0), y
// 0..1000 with its end towards +y. With `labelFaces` its faces carry face
// labels, as a profile's, so that they are found again when it is rebuilt.
// Another height and thickness give a bar of that size the same way.
tag_t FlatBar(double x0 = 0, bool labelFaces = true, double height = 200, double thickness = 12);
// Gives the bar's long faces their roles ("MK_TYPE"): "MOLDINGLINE" (-x),
// "OPPOSINGMOLDINGLINE" (+x), "BASELINE" (-z) and "TOPLINE" (+z).
void MarkFlatBar(tag_t bar);
// Both of the above.
tag_t MarkedFlatBar(double x0 = 0, double height = 200, double thickness = 12);

// A plate: the xz rectangle x0..x1, z0..z0 + t along y 0..100, its bottom
// the moulding line and its top the opposing one, "VUZ_TYPE" "PLATE" and
// the thickness in its kernel body's ship-plate information.
tag_t Plate(double x0, double x1, double t, double z0 = 0);
// The host edge between the plate's top and its side facing +x.
tag_t TopRightEdge(tag_t plate);

// A sketch feature of the part holding a notch of four lines in the
// sketch's own axes (x into the profile from the end, y up from the base):
// 40 deep between the heights, reaching 20 beyond the end. With a flange
// width its deep line is a flange line of that width (and clearance, when
// given) and its top line a taper line. The sketch's tag.
tag_t NotchSketch(Vemo::CM_part* part, double bottom, double top, const char* flangeWidth = nullptr,
                  const char* clearance = nullptr);

// A sketch feature of the part holding a width x height rectangle centred
// on the sketch's origin, its sides along the sketch's axes, with the
// expressions "L" (comment "WIDTH (L)") and "B" (comment "HEIGHT (B)")
// driving its sizes about the centre. The sketch's tag.
tag_t RectangleSketch(Vemo::CM_part* part, double width, double height);
// A cut of a 100 x 100 square centred at (cx, cy) through a plate lying
// between z = 0 and 10, by an extrusion of the work part made directly.
FEATURE_RECORD* SquareCut(tag_t plate, double cx, double cy);

// Writes the library of steel-feature sketches of ship 100 into the folder:
// a web notch 20..60 (flange line 30 wide with clearance 2, taper line) in
// "web.prt", a toe notch 150..180 in "toe.prt", both registered for any
// profile in "reg.xlsx" ("Endcut_Web", "Endcut_Toe"), and a 300 x 200
// rectangle in "rectangular.prt" registered as the "Cutout" section
// "RECTANGULAR" for any plate; points the customer defaults (registration
// workbook, ship number) at it. Throws when a file cannot be written.
void WriteEndCutLibrary(const std::string& folder);
// Takes the customer defaults back.
void ForgetEndCutLibrary();

// Writes the library of profile cutouts of ship 100 into the folder: a slot
// round a flat bar in "slot.prt" (outline (48 + 2 x CLEARANCE) x 80: x
// -18 - CLEARANCE..30 + CLEARANCE across the bar from its moulding side, y
// -50..30 about its top line; the bar's TOPLINE and MOLDINGLINE as reference
// lines; the CLEARANCE expression drives both sides), its rows in
// "slot_data.xlsx" keyed by "Profile_Size_Ref" and
// "Profile_Flange_Thickness_Ref" ("FB200x12": CLEARANCE 2, SLOT_TYPE S1;
// "FB250x14": 3, S2; SLOT_TYPE is an object attribute), registered for any
// profile as "SLOT" of "ProfileCutout" in "reg.xlsx"; points the customer
// defaults (registration workbook, ship number, the cutout identifier
// "PROFILECUTOUT") at it. Throws when a file cannot be written.
void WriteProfileCutoutLibrary(const std::string& folder);
void ForgetProfileCutoutLibrary();
// Both libraries a part with plates and flat bars cuts holes with: the
// profile cutout slot above and the 300 x 200 "Cutout" rectangle
// "RECTANGULAR" of WriteEndCutLibrary, registered together in "reg.xlsx";
// points the customer defaults at it as the two writers do, and names the
// holes' identifiers ("PROFILECUTOUT", "CUTOUT").
void WriteCutoutsLibrary(const std::string& folder);
void ForgetCutoutsLibrary();
// The slot outline's area in square millimetres, with the clearance of
// "FB200x12".
constexpr double kSlotOutlineArea = 52.0 * 80.0;
// An older extruded feature of the work part (as rule-language parts hold
// them): the square (x0, z0)..(x1, z1) of the plane y = 0, of four lines in
// a profile made before sections, extruded along +y from `start` to `end`.
FEATURE_RECORD* OlderExtrudedSquare(double x0, double z0, double x1, double z1, const char* start, const char* end);

// Writes the pillar section of ship 100 into the folder: a 200 x 100
// rectangle (RectangleSketch, its 200 along the sketch's x) in "pillar.prt",
// registered as the "Pillar" section "RECT200X100" in "reg.xlsx"; points the
// customer defaults (registration workbook, ship number) at it, which
// ForgetEndCutLibrary takes back. Throws when a file cannot be written.
void WritePillarSectionLibrary(const std::string& folder);

// A marked flat bar (MarkedFlatBar) of size "FB200x12" ("VUZ_SIZE").
tag_t SizedFlatBar(double x0 = 0);

// An end cut record of the work part on the face and edge, not yet built:
// its tilt, shear and offset, draft offset and angle 0, in expressions named
// "tilt<suffix>", "shear<suffix>", ...; `slaves` spreadsheet features as its
// slaves, none with a sketch. Throws when the record cannot be made.
FEATURE_RECORD* NewEndCut(tag_t face, tag_t edge, int slaves, const std::string& suffix, const char* tilt = "0",
                          const char* shear = "0", const char* offset = "0");
// Writes the pillar sections of ship 100 into the folder: a 100 x 100
// square "P100" (registered as "Pillar") and two cap plates, 200 x 200
// "CAP200" and 300 x 300 "CAP300" (registered as "Pillar Cap", in that
// order), each centred on its sketch's origin; points the customer defaults
// (registration workbook, ship number) at them. Forget with
// ForgetEndCutLibrary.
void WritePillarLibrary(const std::string& folder);

// The records of the work part whose parameters are of the class (or below it).
std::vector<FEATURE_RECORD*> RecordsOfClass(int classId);
// The end cut records of the work part.
std::vector<FEATURE_RECORD*> EndCuts();
// The tilt in degrees of the end an end cut made on the kernel body (the
// face it labelled 1, its normal measured from +y); -1 without such a face.
double EndTilt(FEATURE_RECORD* cut, tag_t kernelBody);

// The volume in cubic millimetres of the one body the generator previews;
// the body and the list it came in are freed. Throws when the preview makes
// no body or more than one (those are freed too).
double OnePreviewVolumeMm3(Vemo::ShipJA::IPreviewGenerator& generator);

// Destroys a builder however the test ends, so that what it holds
// (sub-builders, spreadsheet data) goes too.
struct DestroyBuilder {
    void operator()(Vemo::JAX_BASE_BUILDER* b) const {
        if (b) Vemo::JAX_destroy_builder(b);
    }
};
template <class B>
using BuilderPtr = std::unique_ptr<B, DestroyBuilder>;

// A flat bar whose web runs along the plan polyline `run` (x, y in mm, from
// the first end to the second), `thickness` thick on its right-hand side,
// standing `height` high along +z: a host extrusion of the outline (so that
// a part holding it opens in any session). Its faces along the polyline's
// left-hand side are the molding-line faces, its bottom the base-line face
// (marks written in mixed case: "BaseLine", "moldingLine"); "SA_FORM" (the
// form given) marks it as brake-pressed, "SA_TYPE" as a profile,
// "SA_SECTIONNO" "S7" and "SA_POSITIONSNO" "P3" name it.
struct KnuckledBar {
    tag_t body = NULL_TAG;
    std::vector<tag_t> molding;
    tag_t base = NULL_TAG;
};
KnuckledBar MakeKnuckledBar(const std::vector<std::array<double, 2>>& run, double height = 200,
                            double thickness = 12, const char* form = "straightbrake");
// The run of a knuckled bar: 1000 along +x, then 800 turned by `turn`
// degrees (positive: towards +y, the molding side).
std::vector<std::array<double, 2>> KnuckledRun(double turn);

// A planar flat bar lying in the xy plane: its web x0..x0+1000 long, 300 high
// (y; the base-line face at y 0), 12 thick (z; the marking face at z 0). With
// `holes` a round hole of diameter 100 about (x0 + 300, 150) and a
// rectangular one 400 long and 200 high about (x0 + 700, 150) are cut through
// it and their faces carry the vent-hole texts, the rectangle's on each of its
// four faces (one insert point).
struct VentBar {
    tag_t body = NULL_TAG;
    tag_t marking = NULL_TAG;
    std::vector<tag_t> roundFaces, squareFaces;
};
VentBar MakeVentBar(double x0 = 0, bool holes = true, const char* form = "planar");
// The same bar turned by `turn` degrees about the z axis and moved by y0
// along y; with `mirrored` its hole texts give each hole's mirror image in
// the plane y = 0 (insert point and axes), as written for the profile of the
// other side of the ship.
VentBar MakeTurnedVentBar(double turn, double y0, bool mirrored);
// A flat bar bent in its web plane (SquareEndedArcBar: base on the circle of
// radius 1000 about the y axis from 0.3 to 1.3 rad, 300 high, 12 thick, the
// marking face at y 0), curved form "NonPlanar", with two round holes (type
// "Kreis") cut through the web: diameter 100 at arc length 250 from the end
// at 0.3 rad, 150 above the base; diameter 60 at arc length 700, 100 above
// it; their x axes along the base line.
struct BentVentBar {
    tag_t body = NULL_TAG;
    tag_t marking = NULL_TAG;
    std::vector<tag_t> holeFaces[2];
};
BentVentBar MakeBentVentBar();
// A planar flat bar like it, 200 * holes + 200 long, with `holes` round holes
// of diameter 100 (type "Kreis"), 200 apart from x 200 on, all at height 150.
VentBar MakeRoundHoleBar(int holes);

}  // namespace SteelFx
