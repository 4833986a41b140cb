// What the vent holes of both generations and their builders share: the
// check of the placement inputs, the hole frames along the guide, the cut
// depth at a hole, and the attributes each hole's faces carry for the
// manufacturing output.
#pragma once
#include <string>
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class EXP_expression;
class FEATURE_RECORD;
namespace Ship {

// An expression's value, 0 without one.
double VentHoleValueOf(const EXP_expression* e);

// The inputs of a row of holes (values in part units and degrees).
struct VentHoleInputs {
    std::vector<tag_t> faces;
    tag_t guide = NULL_TAG;
    double guideOffset = 0.0;
    bool reverseGuideOffset = false;
    int numVents = 0;
    double startOffset = 0.0;
    double endOffset = 0.0;
    bool equalSpacing = false;
    bool symmetric = false;
    double spacing = 0.0;
    tag_t startTrim = NULL_TAG;
    tag_t endTrim = NULL_TAG;
    double angle = 0.0;
};

// Whether the face stands for a live kernel face (a live kernel entity of
// another class does not count).
bool VentHoleFaceValid(tag_t face);

// Whether a row can be placed: every face has a live kernel face, the guide
// section is there and each of its members has a live kernel edge or curve,
// and each trim that is set (`startSet`, `endSet`) is there now and is a
// datum, a live face or edge of a solid or a live curve.
bool VentHoleInputsValid(const std::vector<tag_t>& faces, tag_t guide, tag_t startTrim, bool startSet, tag_t endTrim,
                         bool endSet);

// Raises 3685060 "The placement face %u was invalid." (the face's tag) for
// the first face without a live kernel face. A builder's preview and commit
// check their faces with it before VentHoleFrames: a face that is gone (or
// is no face) is the user's error to be told about, while the feature's
// update skips such a row quietly (VentHoleInputsValid).
void VentHoleCheckFaces(const std::vector<tag_t>& faces);

// The frames of the holes (origins, X and Y axes: three values a hole) and
// their number, from the ship utilities' layout. Checks no face itself: the
// layout only reports a face that is gone and places no holes. Raises what
// the layout raises (a spacing that is not positive where one is used,
// say).
int VentHoleFrames(const VentHoleInputs& in, std::vector<double>* origins, std::vector<double>* xAxes,
                   std::vector<double>* yAxes);

// Raises when holes were asked for and the layout places none: a row of no
// holes would be committed as if it were made. 3686753 when the guide (as
// offset) gives no path on the faces at all (it lies beside them or on
// another body), else 3686749 (the start lies beyond the guide's end or its
// end limit, say).
void VentHoleCheckSomePlaced(const VentHoleInputs& in, int placed);

// Raises 3686745 when two neighbouring holes of the row (the sketch's
// outline placed at each frame) overlap or touch: their cuts would merge
// into one slot that is no hole of the sketch. Nothing for a sketch without
// lines or arcs.
void VentHoleCheckOverlap(tag_t sketch, const std::vector<double>& origins, const std::vector<double>& xAxes,
                          const std::vector<double>& yAxes);

// Raises 3686754 when a cut that is kept for the holes (the last `holes` of
// the extrusions, as an edit keeps them) subtracts from another body than
// the one the placement faces lie on: an edit would re-place it on faces it
// cannot cut, leaving both bodies whole. Extrusions that are gone or are no
// cutting sheet extrusions are not asked.
void VentHoleCheckCutBody(const std::vector<tag_t>& extrudes, int holes, const std::vector<tag_t>& faces);

// The cut at a hole: the plate thickness met along Z from the target face
// nearest the origin (10 when none), widened to the sketch's extent, the
// offset from the origin to the plate and the body to cut.
struct VentHoleCut {
    double thickness = 10.0;
    double offset = 0.0;
    tag_t body = NULL_TAG;
};
VentHoleCut VentHoleCutAt(const std::vector<tag_t>& faces, tag_t sketch, const double origin[3], const double x[3],
                          const double y[3], bool quiet);

// Z = X x Y of a frame.
void VentHoleZ(const double x[3], const double y[3], double z[3]);

// The six attributes of a hole on each top face of its extrusion: insert
// point and axes ("%f,%f,%f"), type (customer default
// PMAN_Ship_Feature_Identifier_Ventilation_Hole), size (the sketch's
// "SKETCH_NAME", empty without one) and parameters (the sketch's commented
// expressions). Nothing for an extrusion that is gone or has no top faces.
void VentHoleStampFaces(tag_t extrude, FEATURE_RECORD* sketchFeature, const double origin[3], const double x[3],
                        const double y[3]);

}  // namespace Ship
}  // namespace Vemo
