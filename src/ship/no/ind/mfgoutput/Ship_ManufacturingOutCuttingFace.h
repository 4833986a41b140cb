// The cutting face of a plate part, the markings written on it and the
// labels placed on the free plate area: clear of the plate edge, of the
// markings and of each other.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "vemo/kernel_types.h"
#include "vemo/types.h"
#include "vemo/xml_edit.h"

namespace Vemo {
class PART_part;
namespace Ship {
namespace MfgOut {

// The shrink transform applied to a model point (part units).
void ApplyShrink(const double in[3], double out[3]);
// Finds the solid body of the part, its cutting face and the cutting-face
// sheet with its label holder; sets the plate normal, the thickness and
// FoundCuttingSide. Problems are logged; the state then lacks the sheet.
void FindCuttingFace(PART_part* part);

// The plate's free area as the label search sees it (plate coordinates):
// the sheet's boundary loops as polylines and the three groups to keep
// away from (plate edges, markings, placed labels), indexed by a grid so
// that a tried position looks only at what lies near it.
void ResetLabelSpace();
// Adds the sheet's loops as the plate edges.
void AddPlateEdges(const std::vector<std::vector<std::pair<double, double>>>& loops);
// A kernel curve over an interval as a polyline in plate coordinates, in
// the interval's direction, sampled within the run's distance tolerance (at
// least 0.1); `shrink` applies the shrink transform first.
std::vector<std::pair<double, double>> PlatePolyline(tag_t kernelCurve, QG_INTERVAL_t interval, bool shrink);
// Adds a marking polyline (plate coordinates) to the markings group.
void AddMarkingPolyline(const std::vector<std::pair<double, double>>& polyline);

// Width, height and line pitch of a text at a font scale ("$%" separates
// lines).
void TextMetrics(const std::string& text, double scale, double* width, double* height, double* pitch);
// Whether the rectangle from the plate position along the unit direction
// (plate coordinates) fits; a rectangle that fits is taken (added to the
// labels group).
bool FitsAt(const double position[2], const double direction[2], double width, double height, double scale);

// The marking kinds, each run first without an element (the markings are
// only added to the label space) and then with the `Part` element.
void MarkingLines(XML_node_t part);
// The bend lines of the part's flat pattern (the flat solid's bends), with
// the bend's radii, angles and direction as dynamic values for their
// Property copies and label.
void BendLines(XML_node_t part);
void ReferenceLines(XML_node_t part);
// The curves of every "OutputCurve" directive (those carrying the attribute
// its "Title" Value names), each labelled with the text its other Values
// compose from the curve's attributes and the dynamic values.
void OutputCurves(XML_node_t part);
void UserElements(XML_node_t part);
void TextBlock(XML_node_t part);

// Writes a label; mode 0 at the given plate position and direction, mode 1
// searched over the plate, modes 2 and 3 searched along the curve (host
// curve object). False when it could not be placed.
bool WriteLabel(XML_node_t element, int mode, int kind, tag_t curve, const double* position,
                const double* direction, const std::string& text);

}  // namespace MfgOut
}  // namespace Ship
}  // namespace Vemo
