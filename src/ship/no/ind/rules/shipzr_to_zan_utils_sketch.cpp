// Rule-callable functions that read sketches: the commented expressions of a
// sketch and the curves of a named sketch.
//
// A sketch is named by its feature's name, or by the name of the sketch
// object itself.
#include <cctype>
#include <string>

#include "ship/no/ind/rules/shipzr_to_zan_utils_frame.h"
#include "vemo/exp.h"
#include "vemo/exp_zr.h"
#include "vemo/feature.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"

using namespace Vemo;
using namespace Vemo::Ship::ZrCall;

namespace {

// The sketch of the feature of that name in the work part, or of the first
// sketch object of that name; 0 for none.
tag_t sketchOfName(const char* name) {
    PART_part* work = CONTEXT_ask_work_part();
    if (!name || !*name || !work) return NULL_TAG;
    if (FEATURE_RECORD* record = FREC_ask_frec_from_name(PART_ask_cm_part_of_part_p(work), name))
        return SKETCH_ask_sketch_of_feature(OM_ask_object_tag(record));
    for (tag_t t : OBJ_ask_objects_of_type(work, OBJ_TYPE_SKETCH))
        if (OBJ_ask_name(t).str() == name && SKETCH_ask_feature(t)) return t;
    return NULL_TAG;
}

std::string upper(std::string s) {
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
    Values list(call.Instance());
    for (EXP_expression* exp : SKET_ask_exps_of_sketch(sketch)) {
        std::string comment = ExpZr::ExtractComment(exp).str();
        std::string key = upper(comment);
        if (key.empty() || key == "REF") continue;
        Values pair(call.Instance());
        pair.String(comment.c_str()).Number(EXP_ask_value_of_exp(exp));
        list.List(pair);
    }
    if (list.Count()) call.Set(list.Make());
}

SHIPZR_FUNCTION(SHIPZR_get_sketch_curves_from_sketchName) {
    call.SetEmptyList();
    tag_t sketch = sketchOfName(call.String(1));
    if (!sketch) return;
    Values list(call.Instance());
    for (tag_t member : SKETCH_ask_geometry(sketch))
        if (!SKETCH_is_reference(member)) list.Object(member);
    call.Set(list.Make());
}
