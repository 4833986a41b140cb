// Positioning transforms of links: stored objects of the target part that
// hold the matrix placing a linked copy.
#include <cstddef>
#include <new>

#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/link.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {
namespace {

class LinkXform : public OM::TaggedObject {
public:
    double m_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static OM::AttributeId m_matrixAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) LinkXform(classId, context) : nullptr;
    }

protected:
    LinkXform(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId LinkXform::m_matrixAttId;
int LinkXformClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct LinkXformRegistrar {
    LinkXformRegistrar() {
        static OM::ClassAttributeStruct attrs[] = {
            OM::HostAttribute(&LinkXformClassId, &LinkXform::m_matrixAttId, "m_matrix", offsetof(LinkXform, m_matrix),
                              (16u << 16) | OM::OM_TYPE_REAL, 1),
        };
        static OM::HostClassRegistration r("Vemo::FERREL_link_xform", "Vemo::OM::TaggedObject", &LinkXformClassId, 0,
                                           attrs, 1, &LinkXform::Create,
                                           [](void*) -> unsigned int { return sizeof(LinkXform); });
    }
} g_linkXformRegistrar;
#pragma GCC diagnostic pop

LinkXform* linkXformOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && o->GetClassId() == LinkXformClassId ? static_cast<LinkXform*>(o) : nullptr;
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

int FERREL_create_link_xform(tag_t source, PART_part* target, tag_t* xform) {
    if (xform) *xform = NULL_TAG;
    if (!target || !xform) return FERREL_ERR_NO_TARGET;
    if (!PART_ask_part_of_object(Modeling::PrototypeOf(source))) return FERREL_ERR_BAD_SOURCE;
    // The placement of the source's part occurrence relative to the target
    // part: every component of this host sits where its part's own
    // coordinates put it, so the identity places the copy, also between
    // different parts.
    OM::PartitionScope scope(PART_ask_partition(target));
    auto* x = static_cast<LinkXform*>(OM_create_object(LinkXformClassId));
    *xform = OM_ask_object_tag(x);
    return 0;
}

bool FERREL_ask_link_xform_matrix(tag_t xform, double matrix[16]) {
    LinkXform* x = linkXformOf(xform);
    if (!x) return false;
    for (int i = 0; i < 16; ++i) matrix[i] = x->m_matrix[i];
    return true;
}

bool FERREL_is_link_xform(tag_t tag) { return linkXformOf(tag) != nullptr; }

namespace {

// Where an occurrence (a part occurrence, or the part occurrence of an
// object occurrence) lies in the root part; the identity for none.
void placementOf(tag_t occurrence, double placement[16]) {
    for (int i = 0; i < 16; ++i) placement[i] = i % 5 == 0 ? 1.0 : 0.0;
    if (occurrence) OCC_ask_placement(occurrence, placement);
}

}  // namespace

int FERREL_create_link_xform_between(tag_t sourceOcc, tag_t targetOcc, PART_part* target, tag_t* xform) {
    if (xform) *xform = NULL_TAG;
    if (!target || !xform || (targetOcc && !OCC_is_occurrence(targetOcc))) return FERREL_ERR_NO_TARGET;
    if (sourceOcc && !OCC_is_occurrence(sourceOcc)) return FERREL_ERR_BAD_SOURCE;
    // A point of the source part lies at S p in the root part, and a point
    // q of the root part at T^-1 q in the target part.
    double source[16], placed[16], inverse[16], m[16];
    placementOf(sourceOcc, source);
    placementOf(targetOcc, placed);
    ASSY_invert_placement(placed, inverse);
    ASSY_multiply_placements(inverse, source, m);
    // Placements move by part units, link transforms by kernel metres.
    const double scale = PART_ask_kernel_scale(target);
    for (int row = 0; row < 3; ++row) m[4 * row + 3] *= scale;
    OM::PartitionScope scope(PART_ask_partition(target));
    auto* x = static_cast<LinkXform*>(OM_create_object(LinkXformClassId));
    OM::OM_set_reals(x, LinkXform::m_matrixAttId, 16, m);
    *xform = OM_ask_object_tag(x);
    return 0;
}
