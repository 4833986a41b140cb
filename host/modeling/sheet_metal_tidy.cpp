// The sheet-metal services' tidy-up of bend faces.
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

// Looks for the first face whose surface is not a plane and, if there is one, lets the kernel
// delete the whole body's redundant topology; an all-planar body stays untouched.
void SBSM_UTIL_optimizeEdgesAndVerticesOfBendFaces(tag_t kernelBody) {
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(kernelBody, &n, &faces);
    bool bent = false;
    for (int i = 0; i < n && !bent; ++i) {
        tag_t surf = NULL_TAG;
        int surfClass = 0;
        QG_FACE_ask_surf(faces[i], &surf);
        QG_ENTITY_ask_class(surf, &surfClass);
        bent = surfClass != QG_CLASS_plane;
    }
    SM_free(faces);
    if (bent) QG_TOPOL_delete_redundant(kernelBody);
}
