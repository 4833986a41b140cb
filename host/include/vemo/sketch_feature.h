// Sketch features: a feature record that owns a sketch, so that code given
// the feature can reach the sketch's geometry.
#pragma once
#include "vemo/feature.h"

// Makes the record the sketch's feature (replacing an earlier one); both
// must be of one part. Stored with the part.
void SKETCH_set_feature(tag_t sketch, FEATURE_RECORD* record);
// The sketch of a sketch feature, or the sketch itself when given one;
// NULL_TAG for a record without a sketch and for other tags.
tag_t SKETCH_ask_sketch_of_feature(tag_t feature);
FEATURE_RECORD* SKETCH_ask_feature(tag_t sketch);

// The feature record an entity belongs to: a record itself, a sketch's
// feature, the feature that made a body or other object; null for none.
FEATURE_RECORD* frec_by_eid(tag_t entity);

// Host code of moving features (sketch block of host/modeling).
enum { CM_ERR_CANNOT_MOVE = 641104 };
// Moves a feature by a 4x4 transform (rows, the last one 0 0 0 1; the 3x3
// part a rotation): a sketch feature's sketch takes the moved placement and
// the feature is marked out of date, so that the update rebuilds what hangs
// on it; the change is an edit of the feature, undone with the part.
// Returns 0, or CM_ERR_CANNOT_MOVE (nothing changed) for a null record, a
// feature that is no sketch feature (the only kind this host moves) or a
// matrix that is no rigid motion.
int cm_move_feature(FEATURE_RECORD* record, const double matrix[16]);

// A record of the host's own sketch feature class, which builds no body: the
// sketch is its whole geometry. Included after the part's current feature.
FEATURE_RECORD* SKETCH_create_feature(CM_part* part, tag_t sketch);
// Whether the record owns a sketch.
bool SKET_is_a_sketch_frec(const FEATURE_RECORD* record);

// --- Datums of a sketch feature ---------------------------------------------------------
// A sketch placed on a datum plane of its part (SKETCH_set_reference_object)
// can take that plane's datum feature in: the datum feature becomes the
// sketch feature's own (its slave), so that the sketch no longer depends on a
// feature outside it; making the datums external again gives the datum
// feature back as a record of the part on its own.
// Host codes of sketch datums (block 1720000..1720999 of host/modeling).
enum {
    SKETCH_ERR_NO_DATUMS = 1720066,       // no datum feature of the part to take in
    SKETCH_ERR_DATUMS_IN_USE = 1720067    // the datum feature serves other features too
};
// Whether the feature's sketch holds the datum feature it is placed on.
bool SKETCH_has_internal_datums(tag_t sketchFeature);
// Takes the datum feature in. Raises SKETCH_ERR_NOT_SKETCH for a tag that is
// no sketch feature (or sketch of one), SKETCH_ERR_NO_DATUMS when the sketch
// is placed on nothing or on something no datum feature of its part wraps,
// and SKETCH_ERR_DATUMS_IN_USE when the datum feature has another master,
// children, or carries another sketch; nothing changes then. A sketch whose
// datums are internal already stays as it is. Undone with the part.
void SKETCH_make_datums_internal(tag_t sketchFeature);
// Gives the datum feature back; nothing for a sketch without internal
// datums. Raises SKETCH_ERR_NOT_SKETCH as above.
void SKETCH_make_datums_external(tag_t sketchFeature);

// --- Updating a sketch ---------------------------------------------------------------------
// Brings a sketch up to date after what drives its dimensions changed:
// SKETCH_UPDATE_EXPRESSIONS evaluates every expression of the sketch
// (raising the expression's error for one that no longer evaluates) and
// moves its members as its driving dimensions say (sketch_dimensions.h;
// sketches carry no other constraints), SKETCH_UPDATE_FEATURE marks the
// sketch's feature out of date,
// so that the next model update rebuilds what hangs on it; mode 3 does both.
// Answers whether the members moved (SKETCH_UPDATE_EXPRESSIONS: the sketch
// took new sizes). Raises SKETCH_ERR_NOT_SKETCH for a tag that is no sketch
// and ERROR_INVALID_ARGUMENT for a mode outside 1..3.
enum { SKETCH_UPDATE_EXPRESSIONS = 1, SKETCH_UPDATE_FEATURE = 2 };
bool SKETCH_update(tag_t sketch, int mode);

// --- Sketches through the automation layer ---------------------------------------------
// The journalled calls behind the automation members, for programs that draw
// as journals do (each call is recorded while a journal is recorded). 0 or
// the code of the failure.
struct TEXT_s;
// "SketchCollection(part).CreateSketch(name, origin, xdirection, ydirection)":
// a sketch of the part (a PART_part) placed as SKETCH_create places it, named
// (an empty name leaves it unnamed), with a sketch feature of its own.
int XJA_SKETCH_COLLECTION_create_sketch(void* part, const TEXT_s* name, const double origin[3],
                                        const double xDirection[3], const double yDirection[3], tag_t* sketch);
// "Sketch.CreateLine(startpoint, endpoint)", "Sketch.CreateArc(center, radius,
// startangle, endangle)" (radians from the sketch's x axis) and
// "Sketch.CreatePoint(position)": members of the sketch (a SKETCH_sketch).
// Positions are in the part's coordinates and must lie in the sketch's plane
// within the distance tolerance (SKETCH_ERR_BAD_CURVE otherwise).
int XJA_SKETCH_create_line(void* sketch, const double start[3], const double end[3], tag_t* line);
int XJA_SKETCH_create_arc(void* sketch, const double centre[3], double radius, double startAngle, double endAngle,
                          tag_t* arc);
int XJA_SKETCH_create_point(void* sketch, const double position[3], tag_t* point);
