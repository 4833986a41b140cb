// Objects of parts as the user and the module see them: every object has a
// type and a subtype saying what kind of thing it is (a point, a line, a
// body, a face...), objects of a part can be gone through by type, and an
// object may carry a name.
//
// Classes declare their type by class name (so that a service may declare the
// types of classes that register later); a subclass has its nearest declared
// ancestor's type. An occurrence has the type of its prototype.
#pragma once
#include <vector>

#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
class PART_part;
}

// Object types the host gives out.
enum {
    OBJ_TYPE_NONE = 0,
    OBJ_TYPE_POINT = 2,
    OBJ_TYPE_LINE = 3,
    OBJ_TYPE_CIRCLE = 5,
    OBJ_TYPE_CONIC = 6,
    OBJ_TYPE_SPLINE = 9,
    OBJ_TYPE_PART = 11,  // a part: the object that holds the part's own attributes
    OBJ_TYPE_COMPONENT = 63,
    OBJ_TYPE_REFERENCE_SET = 64,
    OBJ_TYPE_SOLID_BODY = 70,  // bodies, faces and edges, told apart by subtype
    OBJ_TYPE_SKETCH = 121,
    OBJ_TYPE_DATUM_PLANE = 197,
    OBJ_TYPE_FEATURE = 205,  // a feature record of any kind (subtype 0)
    OBJ_TYPE_EXPRESSION = 206
};
// Subtypes of OBJ_TYPE_SOLID_BODY.
enum { OBJ_SUBTYPE_BODY = 0, OBJ_SUBTYPE_FACE = 2, OBJ_SUBTYPE_EDGE = 3 };

// Declares the type of the objects of a class and its subclasses.
void OBJ_set_class_type(const char* className, int type, int subtype);
// The same for a class whose objects differ in type (a curve object that is a
// line or an arc): the function answers for each object.
typedef void (*OBJ_type_fn_t)(tag_t object, int* type, int* subtype);
void OBJ_set_class_type_fn(const char* className, OBJ_type_fn_t fn);
// The type and subtype of an object; OBJ_TYPE_NONE for tag 0, a dead tag or an
// object of no declared type. Occurrences answer for their prototypes.
void OBJ_ask_type_and_subtype(tag_t object, int* type, int* subtype);
int OBJ_ask_type(tag_t object);
// Whether the tag names a live object.
bool OBJ_is_alive(tag_t object);
// Whether the object is displayable geometry, which can be blanked, moved to
// a layer and gathered in a reference set: a point, a curve, a body or one of
// its faces and edges, a sketch, a datum plane or a component. Parts,
// expressions, reference sets, features and objects of no type are not.
bool OBJ_is_displayable(tag_t object);

// The part's objects of a type (OBJ_TYPE_NONE: of any declared type), in the
// host's order (creation order).
std::vector<tag_t> OBJ_ask_objects_of_type(const Vemo::PART_part* part, int type);

// Names. An object has at most one name; a null or empty name removes it.
// Names are stored with the part and undone with it. Raise
// PART_ERR_NOT_IN_PART for an object of no part.
void OBJ_set_name(tag_t object, const char* name);
// "" for an object without a name (occurrences answer their prototype's).
Vemo::UString OBJ_ask_name(tag_t object);
// The part's objects that carry exactly this name, in tag order.
std::vector<tag_t> OBJ_ask_objects_of_name(const Vemo::PART_part* part, const char* name);
