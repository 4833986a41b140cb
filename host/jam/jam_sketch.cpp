// Sketches for programs and journals: the part's sketch collection
// ("SketchCollection.CreateSketch", a named sketch with its own sketch
// feature) and the members that draw in a sketch ("Sketch.CreateLine",
// "CreateArc" and "CreatePoint"). Positions are given in the part's
// coordinates, as everything else a journal names; they must lie in the
// sketch's plane, and are kept in the sketch's own coordinates.
#include <cmath>

#include "jam_internal.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"

namespace Vemo {
namespace {

const char kSketches[] = "SketchCollection";
const char kSketch[] = "Sketch";

// Null until the constructor of g_sketchAutomation, at the end of the file, fills them during
// static initialization. The functions below read them at each call, so none of those functions
// may be called before that constructor has run.
JAM_type_class_s* g_sketches = nullptr;
JAM_type_class_s* g_sketch = nullptr;
JAM_type_class_s* g_sketchLine = nullptr;
JAM_type_class_s* g_arc = nullptr;
JAM_type_class_s* g_sketchPoint = nullptr;
JAM_type_struct_s* g_sketchPoint3d = nullptr;
JAM_type_struct_s* g_sketchVector3d = nullptr;

// Turns the untyped object of a call into a sketch tag. A null object becomes NULL_TAG and is
// refused by the same test as an object of another kind, so callers need no null check of their
// own. The cast itself is unchecked: the pointer must really be an OM::Object.
tag_t sketchOf(void* object) {
    tag_t sketch = object ? OM::OM_ask_object_tag(static_cast<OM::Object*>(object)) : NULL_TAG;
    if (!SKETCH_is_sketch(sketch)) JAM::Internal::Raise(SKETCH_ERR_NOT_SKETCH, "the object is no sketch");
    return sketch;
}

// A position of the part in the sketch's coordinates; one off the sketch's
// plane (beyond the distance tolerance of the sketch's part) is refused, since the sketch could
// only keep its shadow.
void toSketch(tag_t sketch, const double model[3], double local[2], const char* what) {
    double origin[3], x[3], y[3];
    SKETCH_ask_placement(sketch, origin, x, y);
    // The plane's normal is x cross y. The products below are true distances only while x and y
    // are unit vectors at right angles. With origin (0, 0, 5), x (1, 0, 0) and y (0, 1, 0), z is
    // (0, 0, 1): the position (2, 3, 5) gives d (2, 3, 0), off 0 and local (2, 3), while (2, 3, 6)
    // gives off 1 and is refused under any tolerance below 1.
    const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    const double d[3] = {model[0] - origin[0], model[1] - origin[1], model[2] - origin[2]};
    const double off = d[0] * z[0] + d[1] * z[1] + d[2] * z[2];
    // The tolerance of the sketch's part, in its units.
    double tolerance = 0.0;
    // MODL_ask_distance_tolerance takes no part, so the sketch's part is made the work part while
    // it is asked. Asked directly, it could answer for another part, perhaps one in other units.
    JAM::Internal::InWorkPart(PART_ask_part_of_object(sketch), [&] { tolerance = MODL_ask_distance_tolerance(); });
    if (std::fabs(off) > tolerance)
        JAM::Internal::Raise(SKETCH_ERR_BAD_CURVE, "the %s (%g, %g, %g) lies %g off the sketch's plane", what, model[0],
                             model[1], model[2], off);
    local[0] = d[0] * x[0] + d[1] * x[1] + d[2] * x[2];
    local[1] = d[0] * y[0] + d[1] * y[1] + d[2] * y[2];
}

// Declared ahead because the two sides need each other: every XJA function hands its adapter to
// RunHostBody, and every adapter calls its XJA function.
void createSketchAdapter(JAM::Call& call);
void createSketchLineAdapter(JAM::Call& call);
void createArcAdapter(JAM::Call& call);
void createSketchPointAdapter(JAM::Call& call);

}  // namespace
}  // namespace Vemo

using namespace Vemo;

// The first lambda describes the arguments, the second does the work. The adapter reads the
// arguments by index in the order they are described here: name 0, origin 1, xdirection 2,
// ydirection 3 and the resulting sketch 4. A change to this order has to be made in
// createSketchAdapter too.
int XJA_SKETCH_COLLECTION_create_sketch(void* part, const TEXT_s* name, const double origin[3],
                                        const double xDirection[3], const double yDirection[3], tag_t* sketch) {
    return JAM::Internal::RunHostBody(
        g_sketches, 0, "CreateSketch", createSketchAdapter,
        [&] {
            JAM_this_ptr(part);
            JAM_in_utf8_string(name, "name");
            JAM_in_struct(g_sketchPoint3d, origin, "origin");
            JAM_in_struct(g_sketchVector3d, xDirection, "xdirection");
            JAM_in_struct(g_sketchVector3d, yDirection, "ydirection");
            JAM_result_tag(g_sketch, sketch, "sketch");
        },
        [&] {
            if (!origin || !xDirection || !yDirection || !sketch)
                ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            PART_part* p = JAM::Internal::PartOfObject(part, "collection");
            // A sketch is made in the work part: the collection's part is it
            // for the time of the call.
            JAM::Internal::InWorkPart(p, [&] {
                // The steps build on each other: the sketch must exist before it can be named or
                // given its feature. The caller's tag is written last, so a step that raises
                // leaves it as it was.
                tag_t made = SKETCH_create(origin, xDirection, yDirection);
                // The name is optional: a null or empty one is no error and simply skips the
                // naming.
                if (name && name->utf8 && name->length) OBJ_set_name(made, TEXT_ask_utf8(name));
                SKETCH_create_feature(PART_ask_cm_part_of_part_p(p), made);
                *sketch = made;
            });
        });
}

int XJA_SKETCH_create_line(void* sketch, const double start[3], const double end[3], tag_t* line) {
    return JAM::Internal::RunHostBody(
        g_sketch, 0, "CreateLine", createSketchLineAdapter,
        [&] {
            JAM_this_ptr(sketch);
            JAM_in_struct(g_sketchPoint3d, start, "startpoint");
            JAM_in_struct(g_sketchPoint3d, end, "endpoint");
            JAM_result_tag(g_sketchLine, line, "line");
        },
        [&] {
            if (!start || !end || !line) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            tag_t s = sketchOf(sketch);
            // Both ends are converted before the line is added, so an end point off the plane
            // stops the call with nothing drawn.
            double a[2], b[2];
            toSketch(s, start, a, "start point");
            toSketch(s, end, b, "end point");
            *line = SKETCH_add_line(s, a, b, false);
        });
}

// Only the centre is a position and goes through toSketch. The radius and the two angles reach
// SKETCH_add_arc just as the caller gave them.
int XJA_SKETCH_create_arc(void* sketch, const double centre[3], double radius, double startAngle, double endAngle,
                          tag_t* arc) {
    return JAM::Internal::RunHostBody(
        g_sketch, 0, "CreateArc", createArcAdapter,
        [&] {
            JAM_this_ptr(sketch);
            JAM_in_struct(g_sketchPoint3d, centre, "center");
            JAM_in_double(&radius, "radius", 0);
            JAM_in_double(&startAngle, "startangle", 0);
            JAM_in_double(&endAngle, "endangle", 0);
            JAM_result_tag(g_arc, arc, "arc");
        },
        [&] {
            if (!centre || !arc) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            // Has to come before toSketch, which asks the placement and the part of this tag and
            // does not itself check that it names a sketch.
            tag_t s = sketchOf(sketch);
            double c[2];
            toSketch(s, centre, c, "centre");
            *arc = SKETCH_add_arc(s, c, radius, startAngle, endAngle, false);
        });
}

int XJA_SKETCH_create_point(void* sketch, const double position[3], tag_t* point) {
    return JAM::Internal::RunHostBody(
        g_sketch, 0, "CreatePoint", createSketchPointAdapter,
        [&] {
            JAM_this_ptr(sketch);
            JAM_in_struct(g_sketchPoint3d, position, "position");
            JAM_result_tag(g_sketchPoint, point, "point");
        },
        [&] {
            if (!position || !point) ERROR_raise("host/jam", __LINE__, ERROR_NULL_PTR, "null ptr");
            tag_t s = sketchOf(sketch);
            double p[2];
            toSketch(s, position, p, "point");
            *point = SKETCH_add_point(s, p, false);
        });
}

namespace Vemo {
namespace {

// Replay goes through the same public function a program calls, so a replayed call meets the same
// checks, and the code it returns becomes the result of the call.
void createSketchAdapter(JAM::Call& call) {
    call.SetResult(XJA_SKETCH_COLLECTION_create_sketch(call.Object(), call.InText(0), call.InStruct(1),
                                                       call.InStruct(2), call.InStruct(3), call.Out<tag_t>(4)));
}
void createSketchLineAdapter(JAM::Call& call) {
    call.SetResult(XJA_SKETCH_create_line(call.Object(), call.InStruct(0), call.InStruct(1), call.Out<tag_t>(2)));
}
void createArcAdapter(JAM::Call& call) {
    call.SetResult(XJA_SKETCH_create_arc(call.Object(), call.InStruct(0), call.InDouble(1), call.InDouble(2),
                                         call.InDouble(3), call.Out<tag_t>(4)));
}
void createSketchPointAdapter(JAM::Call& call) {
    call.SetResult(XJA_SKETCH_create_point(call.Object(), call.InStruct(0), call.Out<tag_t>(1)));
}

struct SketchAutomation {
    SketchAutomation() {
        g_sketches = JAM_create_class(kSketches, "TaggedObjectCollection");
        // The collection has no object of its own: the part stands for it. That is why
        // create_sketch takes a part as its object and resolves it with PartOfObject.
        JAM_declare_object_class(g_sketches, "Vemo::PART_part");
        g_sketch = JAM_create_class(kSketch, "OrvoObject");
        JAM_declare_object_class(g_sketch, "Vemo::SKETCH_sketch");
        // Sketch members are curves of their sketch; a point member is a
        // point as any other.
        JAM_create_class("Curve", "OrvoObject");
        // "Curve" is created just before, since "Line" and "Arc" name it as their base.
        g_sketchLine = JAM_create_class("Line", "Curve");
        g_arc = JAM_create_class("Arc", "Curve");
        g_sketchPoint = JAM_lookup_or_create_class("Point");
        g_sketchPoint3d = JAM_lookup_struct("Point3d");
        g_sketchVector3d = JAM_lookup_struct("Vector3d");
        // The method names must be spelled as in the RunHostBody calls above, and the class
        // handles must already be set, so these declarations come last.
        JAM_declare_call_adapter(g_sketches, 0, "CreateSketch", createSketchAdapter);
        JAM_declare_call_adapter(g_sketch, 0, "CreateLine", createSketchLineAdapter);
        JAM_declare_call_adapter(g_sketch, 0, "CreateArc", createArcAdapter);
        JAM_declare_call_adapter(g_sketch, 0, "CreatePoint", createSketchPointAdapter);
    }
} g_sketchAutomation;

}  // namespace
}  // namespace Vemo
