// Smart objects: objects of a part whose value is worked out from other
// objects of the part (their parents) whenever they are evaluated, so that a
// drawing can be driven by what it measures. This host has two kinds: the
// distance between two points, named, whose value is held by an expression of
// the part of the same name, which the formulas of other expressions name;
// and the direction from one point to another, a direction object that
// features take as their direction and that follows its points.
//
// Smart objects are stored with the part and undone with it.
#pragma once
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class PART_part;
class FEATURE_RECORD;
namespace OM {
class Set;
}
}

// A new distance between two point objects of the work part, named `name`,
// with its expression (the part's length unit) at the distance as it is now.
// Raises ERROR_INVALID_ARGUMENT for an empty name, a name an expression or
// smart object of the part has already, or parents that are no points of
// the work part.
tag_t SO_create_point_distance(const char* name, tag_t from, tag_t to);
// A new direction of the work part from one point object to another: a
// direction object (DIRR_ask_direction answers it, worked out from the two
// points as they are when asked, and false once they give no direction) and
// a smart object whose parents are the two points. Raises
// ERROR_INVALID_ARGUMENT for parents that are no points of the work part and
// MODL_ERR_BAD_VECTOR for two points at one place.
tag_t SO_create_direction_two_points(tag_t from, tag_t to);
// A new plane object of the work part through a planar face, moved along
// the face's normal by an offset: a plane object (PLANE_ask answers it, as
// the face and the offset were when it was last evaluated) whose offset is
// a new expression of the part's length unit with that formula ("0" for
// none), and a smart object whose parent is the face; SO_ask_expression
// answers the offset. Raises ERROR_INVALID_ARGUMENT without a work part or
// for a face that is not planar.
tag_t SO_create_plane_through_face(tag_t face, const char* offset);
bool SO_is_smart_object(tag_t object);
// The smart object of that name in the part; NULL_TAG when none.
tag_t SO_ask_object_of_name(const Vemo::PART_part* part, const char* name);
// The objects its value is worked out from, in order.
std::vector<tag_t> SO_ask_parents(tag_t smartObject);
// What a feature that uses the smart object depends on through it, by what
// the feature asks: SO_PARENTS_FOR_RECORD (24), what an update must have
// built before the feature, gives for each parent the feature record that
// made it (a point feature for the point it holds; the parent itself when no
// record of the feature's part made it);
// SO_PARENTS_FOR_RECORD_EDIT (20), what an edit of the feature offers,
// gives the parents themselves. Never the record itself. Raises
// ERROR_INVALID_ARGUMENT for a tag that is no smart object or for other
// flags.
enum { SO_PARENTS_FOR_RECORD_EDIT = 20, SO_PARENTS_FOR_RECORD = 24 };
std::vector<tag_t> SO_ask_parents_for_frec(tag_t smartObject, const Vemo::FEATURE_RECORD* record, int flags);
// The same inserted into a feature's parent set, by the mode of the
// feature's ask-parents entry: mode 3 (what an edit of the feature offers)
// asks SO_PARENTS_FOR_RECORD_EDIT, every other mode (the update's 0)
// SO_PARENTS_FOR_RECORD. Raises as SO_ask_parents_for_frec and
// ERROR_NULL_PTR without a set.
enum { SO_ASK_PARENTS_MODE_EDIT = 3 };
void SO_add_parents_to_set(tag_t smartObject, Vemo::OM::Set* set, const Vemo::FEATURE_RECORD* record, int mode);
// The expression that holds its value (NULL_TAG for a direction, which is a
// value of its own).
tag_t SO_ask_expression(tag_t smartObject);
// Works the value out from the parents as they are now and writes it into the
// expression (a direction: into the direction object) when it changed
// (reported, so that what names it is marked for the next update). Parents that are smart objects are not evaluated here.
// Raises ERROR_INVALID_ARGUMENT for a tag that is no smart object, and
// MODL_ERR_BAD_VECTOR when a parent is gone or no longer a point.
void SO_evaluate(tag_t smartObject);
// Brings an object that may be smart up to date, as a feature does with the
// objects it is about to be built on: a smart object's parents that are
// smart objects first, then the object itself (SO_evaluate). Anything else,
// NULL_TAG included, is left as it is. True when a smart object was
// evaluated; raises what SO_evaluate raises.
bool SO_update(tag_t object);
// Turns a smart object into a plain value that no longer follows its
// parents, keeping its tag: a direction keeps the direction its points give
// now and answers it as a plain direction object does; a distance leaves its
// expression as a plain expression at its last value and the smart object
// goes. Raises ERROR_INVALID_ARGUMENT for a tag that is no smart object and
// MODL_ERR_BAD_VECTOR for a direction whose points no longer give one
// (nothing changed).
void SO_delete_parms(tag_t smartObject);
