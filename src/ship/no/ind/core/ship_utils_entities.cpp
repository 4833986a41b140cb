/*
 * Reads and copies host entities with the help of their kernel counterparts: an edge's length, the
 * reference behind a face or edge, a coordinate system, a labelled body copy. The functions share
 * no state and can be called in any order. Unsuitable tags are treated in two ways: the length and
 * coordinate-system functions raise an error, while the reference lookups hand the tag back
 * unchanged. The body copy is given out only once it is fully labelled.
 */
#include "ship/no/ind/core/ship_utils_entities.h"

#include "ship/no/ind/core/ship_utils_topology.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/body_topology.h"
#include "vemo/csys.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/kernel.h"
#include "vemo/feature_body.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om.h"
#include "vemo/om_object.h"

namespace {

const char* const kUtilsEntitiesSource = "src/ship/no/ind/core/ship_utils_entities";

// Whether the tag is a host face (edge) whose kernel entity can be found.
bool IsLiveTopology(tag_t tag, int subtype) {
    int type = OBJ_TYPE_NONE, sub = 0;
    OBJ_ask_type_and_subtype(tag, &type, &sub);
    tag_t kernel = NULL_TAG;
    // The type is tested first, so the kernel lookup is made only for a face or edge; its failure
    // is an answer here, not an error.
    return type == OBJ_TYPE_SOLID_BODY && sub == subtype && TOPOL_find_kernel_entity(tag, &kernel) == 0 && kernel;
}

}  // namespace

double SHIP_UTILS_get_edge_length(tag_t edge) {
    if (!edge) return 0.0;
    tag_t kernel = NULL_TAG;
    if (int code = TOPOL_find_kernel_entity(edge, &kernel))
        ERROR_raisef(kUtilsEntitiesSource, __LINE__, code, "tag %u has no kernel edge", edge);
    // A tag can have a kernel entity and still be no edge, a face for instance, so the class is
    // tested apart from the lookup.
    if (!Vemo::Ship::Kernel::IsSubclass(kernel, QG_CLASS_edge))
        ERROR_raisef(kUtilsEntitiesSource, __LINE__, OM_ERR_WRONG_CLASS, "tag %u is no edge", edge);
    return Vemo::Ship::Kernel::EdgeLength(kernel) * Vemo::Ship::Units::KernelToPart();
}

void SHIP_UTILS_ask_bodies_of_brefs(FEATURE_RECORD* record, std::vector<tag_t>& bodies) {
    bodies.clear();
    if (record) bodies = FREC_ask_body_eids(record);
}

tag_t SHIP_UTILS_face_to_fref(tag_t tag) {
    if (!IsLiveTopology(tag, OBJ_SUBTYPE_FACE)) return tag;
    tag_t reference = FACEREF_ask_reference_of_face(tag);
    return reference ? reference : tag;
}

tag_t SHIP_UTILS_edge_to_eref(tag_t tag) {
    if (!IsLiveTopology(tag, OBJ_SUBTYPE_EDGE)) return tag;
    tag_t reference = EDGEREF_ask_reference_of_edge(tag);
    return reference ? reference : tag;
}

tag_t SHIP_UTILS_copy_csys_to_work_part(tag_t csys) {
    if (!csys) return NULL_TAG;
    double origin[3], matrix[9];
    if (!CSYS_ask(csys, origin, matrix))
        ERROR_raisef(kUtilsEntitiesSource, __LINE__, OM_ERR_WRONG_CLASS, "tag %u is no coordinate system", csys);
    // The new system's z is x cross y of the copied axes: the host makes it so.
    return CSYS_create(origin, &matrix[0], &matrix[3]);
}

void SHIP_UTILS_copy_body_with_face_labels(FEATURE_RECORD* record, tag_t body, bool stripHostData, tag_t* copy) {
    if (!copy) ERROR_raise(kUtilsEntitiesSource, __LINE__, ERROR_NULL_PTR, "no place for the copy");
    *copy = NULL_TAG;
    if (!record || !body) return;
    FREF_face_label_t label;
    label.stamp = FREC_ask_time_stamp(record);
    if (label.stamp <= 0)
        ERROR_raisef(kUtilsEntitiesSource, __LINE__, FEATURE_ERR_NOT_IN_HISTORY,
                     "record %u is not in its part's history", OM_ask_object_tag(record));
    tag_t made = NULL_TAG;
    if (QG_ENTITY_copy(body, &made) != 0 || !made) return;
    try {
        // What each face stands for, read before anything is stripped.
        struct Face {
            tag_t face;
            int number, piece;
        };
        std::vector<Face> faces;
        const int recordNumber = static_cast<int>(OM_ask_object_tag(record));
        // Number and piece come from the label a face brought along, the stamp from the record.
        // With record stamp 9, a carried label (5, 812, 2) becomes (9, 812, 2); with record tag
        // 900, an unlabelled face, stamp 0, becomes (9, 900, 0).
        for (tag_t f : Vemo::Ship::Kernel::BodyFaces(made)) {
            FREF_face_label_t carried = FREF_ask_face_label(f);
            faces.push_back(carried.stamp ? Face{f, carried.number, carried.piece} : Face{f, recordNumber, 0});
        }
        if (stripHostData)
            for (const Face& f : faces) FREF_set_face_label(f.face, FREF_face_label_t());
        for (const Face& f : faces) {
            if (!f.face) continue;
            label.number = f.number;
            label.piece = f.piece;
            FREF_set_face_label(f.face, label);
        }
    } catch (...) {
        // The caller has not received the copy yet, so it is deleted before the error goes on;
        // *copy remains 0.
        QG_ENTITY_delete(1, &made);
        throw;
    }
    *copy = made;
}
