// Faces related through a feature's face labels, and copying every attribute
// of one object onto another.
#include <algorithm>

#include "modeling_internal.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/feature.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

// Whether a label entity stands for the kernel face: a face reference to a
// face of it, or the host face itself.
bool namesFace(tag_t entity, tag_t kernelFace) {
    tag_t face = FACEREF_ask_face(entity);
    if (!face) face = entity;
    return TOPOL_ask_body(face) && TOPOL_ask_kernel_entity(face) == kernelFace;
}

}  // namespace

std::vector<tag_t> FREF_label_find_refd_of_face(tag_t kernelFace, FEATURE_RECORD* record) {
    std::vector<tag_t> out;
    if (!kernelFace || !record || !record->GetParms()) return out;
    FREF_label** labels = nullptr;
    int n = 0;
    record->GetParms()->GetLabelTable(&labels, &n);
    std::vector<FREF_label*> table(labels, labels + (labels ? n : 0));
    SM_free(labels);
    for (FREF_label* label : table) {
        if (!label) continue;
        std::vector<tag_t> entities = label->GetReferredEntities();
        if (std::any_of(entities.begin(), entities.end(), [&](tag_t e) { return namesFace(e, kernelFace); }))
            out.insert(out.end(), entities.begin(), entities.end());
    }
    return out;
}

void ES_copy_all_attributes(tag_t from, tag_t to, bool copyDisplay) {
    Attr_CopyUserAttributes(from, to);
    if (copyDisplay && DISPLAY_ask_color(from)) DISPLAY_set_color(to, DISPLAY_ask_color(from));
}
