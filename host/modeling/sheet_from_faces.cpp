// One sheet of copies of referenced faces, sewn across bodies.
#include "vemo/sheet_from_faces.h"

#include <vector>

#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_sew_utility.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

// Copies the kernel faces behind the references into sheet bodies and sews these into one sheet,
// whose tag is returned. All references are checked before the first copy is made, so a bad one
// raises with nothing to undo.
tag_t MODL_create_sheet_from_face_refs(int count, const tag_t* refs, double tolerance) {
    if (count <= 0 || !refs) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "no faces for a sheet");
    std::vector<tag_t> faces;
    for (int i = 0; i < count; ++i) {
        tag_t face = MOD_UI_disp_entity_of_ref(refs[i]);
        tag_t kernelFace = face ? TOPOL_ask_kernel_entity(face) : NULL_TAG;
        int cls = 0;
        if (kernelFace) QG_ENTITY_ask_class(kernelFace, &cls);
        // The class stays 0 when the reference has no entity or no kernel face, so this one test
        // covers those cases too.
        if (cls != QG_CLASS_face)
            ERROR_raisef(__FILE__, __LINE__, MODL_ERR_FACE_NOT_LOADED, "reference %u names no face to copy", refs[i]);
        faces.push_back(kernelFace);
    }
    int n = 0;
    tag_t* made = nullptr;
    QG_FACE_make_sheet_bodies(count, faces.data(), &n, &made);
    std::vector<tag_t> sheets(made, made + n);
    SM_free(made);
    tag_t sheet = NULL_TAG;
    try {
        QG_SHEET_sew_utility(QG_SEW_mode_into_one, n, sheets.data(), tolerance, QG_SEW_option_keep_sheets, &sheet);
    } catch (...) {
        // The copies are deleted here when sewing fails, before the error goes on.
        QG_ENTITY_delete(n, sheets.data());
        throw;
    }
    return sheet;
}
