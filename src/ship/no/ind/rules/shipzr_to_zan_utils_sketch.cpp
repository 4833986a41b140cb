// Rule-callable sketch functions: the commented expressions of a sketch, the
// curves of a named sketch, the direction its reference faces, and moving a
// sketch onto a coordinate system.
//
// A sketch is named by a user name of the work part: its feature's name, or
// the name of the sketch object itself.
#include <cctype>
#include <string>

#include "ship/no/ind/rules/shipzr_to_zan_utils_frame.h"
#include "vemo/datum.h"
#include "vemo/exp.h"
#include "vemo/exp_zr.h"
#include "vemo/feature.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/jam_host_interfaces.h"
#include "vemo/mtx.h"
#include "vemo/modeling.h"
#include "vemo/sketch_feature.h"
#include "vemo/user_names.h"

using namespace Vemo;
namespace ZrCall = Vemo::Ship::ZrCall;

namespace {

// The sketch of the first object of that user name in the work part, taken
// as a feature record; 0 for none.
tag_t sketchOfName(const char* name) {
    PART_part* work = CONTEXT_ask_work_part();
    if (!name || !*name || !work) return NULL_TAG;
    Part::UserNameIterator names(work, Part::USER_NAME_TYPE, name);
    FEATURE_RECORD* record = frec_by_eid(names.Next());
    return record ? SKETCH_ask_sketch_of_feature(OM_ask_object_tag(record)) : NULL_TAG;
}

// The sketch of a sketch feature's tag; 0 for anything else.
tag_t sketchOfFeature(tag_t feature) {
    return ZrCall::IsFeature(feature) ? SKETCH_ask_sketch_of_feature(feature) : NULL_TAG;
}

std::string sketchUpper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

SHIPZR_FUNCTION(SHIPZR_get_sketch_exp_values) {
    call.SetEmptyList();
    tag_t sketch = NULL_TAG;
    if (const char* name = call.String(1)) {
        sketch = sketchOfName(name);
    } else {
        OM::Object* o = nullptr;
        int classId = 0;
        if (!call.Object(1, &o, &classId) || classId != FEATURE_RECORDClassId) return;
        sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(o));
    }
    if (!sketch) return;
    ZrCall::Values list(call.Instance());
    for (EXP_expression* exp : SKET_ask_exps_of_sketch(sketch)) {
        std::string comment = ExpZr::ExtractComment(exp).str();
        std::string key = sketchUpper(comment);
        if (key.empty() || key == "REF") continue;
        ZrCall::Values pair(call.Instance());
        pair.String(comment.c_str()).Number(EXP_ask_value_of_exp(exp));
        list.List(pair);
    }
    if (list.Count()) call.Set(list.Make());
}

SHIPZR_FUNCTION(SHIPZR_get_sketch_curves_from_sketchName) {
    call.SetEmptyList();
    tag_t sketch = sketchOfName(call.String(1));
    if (!sketch) return;
    ZrCall::Values list(call.Instance());
    for (tag_t member : SKETCH_ask_geometry(sketch))
        if (!SKETCH_is_reference(member)) list.Object(member);
    call.Set(list.Make());
}

SHIPZR_FUNCTION(SHIPZR_get_sketch_reference_dir) {
    double direction[3] = {0, 0, 1};
    call.SetVector(direction);
    tag_t sketch = sketchOfFeature(call.Tag(1));
    if (!sketch) return;
    auto* sketches = static_cast<JAM::Sketch_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("Sketch"));
    if (!sketches) return;
    tag_t reference = ZrCall::FeatureToBody(sketches->GetReferenceObject(sketch));
    double point[3];
    if (DPLANE_ask_direction(reference, direction) || PLANE_ask(reference, point, direction)) call.SetVector(direction);
}

SHIPZR_FUNCTION(SHIPZR_translate_sketch) {
    call.SetBoolean(false);
    tag_t feature = call.Tag(1);
    if (!sketchOfFeature(feature)) return;  // nothing else is moved
    auto* record = static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(feature));
    double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    if (call.Kind(2) == ZRK_KIND_POINT) call.Point(2, origin);
    if (call.Kind(3) == ZRK_KIND_VECTOR) call.Vector(3, x);
    if (call.Kind(4) == ZRK_KIND_VECTOR) call.Vector(4, y);
    double m[12];
    SKET_ask_sketch_matrix(SKETCH_ask_sketch_of_feature(feature), m);
    double transform[16];
    if (!MTX4_csys_to_csys(m + 9, m, m + 3, origin, x, y, transform)) return;
    call.SetBoolean(cm_move_feature(record, transform) == 0);
}
