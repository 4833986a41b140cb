// Faces of bodies and bodies of faces for the module's face sorting.
#include "vemo/solid_faces.h"

#include <algorithm>
#include <vector>

#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

// Lists the faces of a body and finds the body of a face, with the type and subtype of each object
// checked on its prototype.
bool isSolidOfSubtype(tag_t object, int subtype) {
    int type = 0, sub = 0;
    OBJ_ask_type_and_subtype(Modeling::PrototypeOf(object), &type, &sub);
    return type == OBJ_TYPE_SOLID_BODY && sub == subtype;
}

}  // namespace

int ES_solid_ask_faces(tag_t body, int* count, tag_t** faces) {
    if (!count || !faces) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "the face outputs");
    *count = 0;
    *faces = nullptr;
    if (!body || !isSolidOfSubtype(body, OBJ_SUBTYPE_BODY)) return OM_ERR_WRONG_CLASS;
    std::vector<tag_t> list = BODY_ask_faces(body);
    // A body without faces is a success with count zero and a null array, so there is no memory to
    // free.
    if (list.empty()) return 0;
    *faces = static_cast<tag_t*>(SM_alloc(list.size() * sizeof(tag_t)));
    std::copy(list.begin(), list.end(), *faces);
    *count = static_cast<int>(list.size());
    return 0;
}

tag_t PX_face_ask_body_sm(tag_t face) {
    if (!face) return NULL_TAG;
    // A face reference stands for the face it names now.
    if (!isSolidOfSubtype(face, OBJ_SUBTYPE_FACE)) face = MOD_UI_disp_entity_of_ref(face);
    // A null result of the lookup, or a reference that names something other than a face, ends as
    // NULL_TAG and not as an error.
    return face && isSolidOfSubtype(face, OBJ_SUBTYPE_FACE) ? TOPOL_ask_body(face) : NULL_TAG;
}
