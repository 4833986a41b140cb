// What the cutouts on a plate face (the newer one and the older one) share:
// how their positioning lines are stored and found again, when a placement
// can still place the sketch, the placement of the sketch itself and the
// slave extrusion that cuts the plate.
#pragma once
#include <functional>
#include <vector>

#include "vemo/feature.h"
#include "vemo/math.h"
#include "vemo/types.h"

namespace Vemo {
class CM_part;
class EXP_expression;
class FACE_REFERENCE;
class ExtrudeBuilder;
using EXTRUDE_BUILDER = ExtrudeBuilder;
namespace OM {
class Set;
}

namespace Ship {

// The face a cutout's stored face reference designates now; 0 without one.
tag_t CutoutTargetFace(const FACE_REFERENCE* reference);
// The face reference a cutout stores for a displayed face: null for 0; a
// face without a reference raises "No face reference found" (from the
// source).
FACE_REFERENCE* CutoutFaceReference(tag_t face, const char* source);

// What a line is stored as: its edge or face reference when it has one,
// else itself (a curve, a datum); an occurrence stands for its prototype.
tag_t CutoutStoredLine(tag_t line);
// The line a stored tag names now: an edge or face reference's entity (0
// when it is gone), a datum plane reference's plane, anything else itself
// while it lives.
tag_t CutoutCurrentLine(tag_t stored);
// A line places the sketch while its object is alive and its geometry is
// there: a datum by being there, an edge by its kernel edge, a curve by its
// kernel curve.
bool CutoutLineIsValid(tag_t line);
// The parents a stored line gives: itself, and what it is displayed as
// when it is kept as itself.
void CutoutAddLineParents(tag_t stored, OM::Set* parents, const FEATURE_RECORD* record, int mode);
// The target face is alive and either a coordinate system places the sketch
// or both lines are valid.
bool CutoutPlacementIsValid(tag_t face, tag_t csys, tag_t line1, tag_t line2);

// Where a cutout's sketch goes: by a coordinate system and a face, or by a
// face and two lines with the offsets (signs already applied) and the angle.
struct CutoutPlacement {
    tag_t face = NULL_TAG;
    tag_t csys = NULL_TAG;
    tag_t line1 = NULL_TAG;
    tag_t line2 = NULL_TAG;
    double offset1 = 0.0;
    double offset2 = 0.0;
    double angle = 0.0;
};
// The offsets of two expressions negated by their reverse flags, and the
// angle, on a placement by lines.
void CutoutSetPlacementValues(CutoutPlacement* placement, const EXP_expression* offset1, bool reverse1,
                              const EXP_expression* offset2, bool reverse2, const EXP_expression* angle);
// A cutout feature's placement: its face and coordinate system, or its face,
// lines, offsets (reverse flags applied) and angle.
CutoutPlacement CutoutPlacementOf(tag_t face, tag_t csys, tag_t line1, tag_t line2, const EXP_expression* offset1,
                                  bool reverse1, const EXP_expression* offset2, bool reverse2,
                                  const EXP_expression* angle);
// Places the sketch (quietly: no notes when a line misses the face) and
// fills the section (when given) with its moved curves. The frame's z (the
// extrusion direction), the cut depth and offset and the body of the face;
// depth 10 and offset 0 where the placement finds nothing.
Math::Vector3 CutoutPlaceSketch(const CutoutPlacement& placement, tag_t sketch, bool quiet, tag_t section,
                                double* depth, double* offset, tag_t* body, Math::Point3* origin = nullptr);
// The section takes the sketch's curves moved into the frame (axes x, y, z
// at the origin).
void FillSectionFromSketch(tag_t sketch, const Math::Vector3& x, const Math::Vector3& y, const Math::Vector3& z,
                           const Math::Point3& origin, tag_t section);
// A preview extrusion takes the section, z from the origin as its direction
// and a solid body.
void AimPreviewExtrude(EXTRUDE_BUILDER* extrude, tag_t section, const Math::Point3& origin, const Math::Vector3& z);
// Readies a builder's preview extrusion: the sketch placed (quietly) into
// the section, which the extrusion takes with the frame's z from its origin
// as direction and a solid body; the depth and offset for its limits.
void CutoutPreparePreview(const CutoutPlacement& placement, tag_t sketch, tag_t section, EXTRUDE_BUILDER* extrude,
                          double* depth, double* offset);
// A new empty section of the work part with the cutouts' tolerances.
tag_t CutoutNewSection();
// A solid extrusion of the section along the direction between the limit
// texts, with the boolean (EXTRUDE_BOOLEAN_*) on the target body. A failure
// raises its code with the text (from the source). Not built, it is left
// out of date for the next update to build.
FEATURE_RECORD* CreateSolidExtrude(CM_part* part, tag_t section, const Math::Vector3& direction, const char* start,
                                   const char* end, int booleanType, tag_t target, const char* failure,
                                   const char* source, bool built = true);
// The same subtracted from the target body.
FEATURE_RECORD* CreateCuttingExtrude(CM_part* part, tag_t section, const Math::Vector3& direction,
                                     const char* start, const char* end, tag_t target, const char* failure,
                                     const char* source);
// The slave extrusion of a cutout: the section along the direction from
// offset - depth to offset + 2 x depth, subtracted from the target body;
// "Failed to create cutout slave extrude feature" when it cannot be made;
// built now or left for the next update.
FEATURE_RECORD* CutoutCreateSlaveExtrude(CM_part* part, tag_t section, const Math::Vector3& direction, double depth,
                                         double offset, tag_t target, const char* source, bool built);

// A builder's first preview is made, thrown away and made again: the bodies'
// objects are logged for deletion and the bodies deleted.
void DiscardPreviewBodies(const std::vector<tag_t>& bodies);
// The bodies as the host-memory list a preview hands out (null for none).
void HandOutPreviewBodies(const std::vector<tag_t>& bodies, int* count, int** list);
// A builder's preview: the bodies `make` makes, handed out as above. A
// dialog's first preview (`first`) is made, thrown away and made again,
// after `done` has recorded that the first one is over.
void HandOutPreview(bool first, const std::function<void()>& done, const std::function<std::vector<tag_t>()>& make,
                    int* count, int** list);

}  // namespace Ship
}  // namespace Vemo
