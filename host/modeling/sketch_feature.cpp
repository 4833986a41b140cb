// The link between a sketch and its feature record: one small object per
// sketch in the sketch's part.
#include "vemo/sketch_feature.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "modeling_internal.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature_slaves.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/object.h"
#include "vemo/sketch.h"
#include "vemo/sketch_dimensions.h"
#include "vemo/sketch_expressions.h"

namespace Vemo {
namespace {

// Ties a sketch to its feature record through a link object in the partition of the sketch's part,
// and builds the sketch feature operations on that link. Lookups run in both directions, from
// sketch to record and from record to sketch, and both use the same search over the holders of the
// known end. Creating, moving and updating a feature, and making its datums internal or external,
// resolve their argument through these lookups first. The feature class itself has no attributes,
// so its update callback also reaches the sketch through the link.
class SketchFeatureLink : public OM::TaggedObject {
public:
    tag_t m_sketch = NULL_TAG;  // two-way
    tag_t m_record = NULL_TAG;  // two-way
    static OM::AttributeId m_sketchAttId, m_recordAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) SketchFeatureLink(classId, context) : nullptr;
    }

protected:
    SketchFeatureLink(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId SketchFeatureLink::m_sketchAttId, SketchFeatureLink::m_recordAttId;
int SketchFeatureLinkClassId = 0;

// The host's sketch feature: no attributes, no body.
class SketchFeatureParms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) SketchFeatureParms(classId, context) : nullptr;
    }

protected:
    SketchFeatureParms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};
int SketchFeatureParmsClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The attribute tables and registration objects are static locals, so they stay in place after the
// constructor has returned.
struct SketchFeatureRegistrar {
    SketchFeatureRegistrar() {
        using OM::HostAttribute;
        using L = SketchFeatureLink;
        int* id = &SketchFeatureLinkClassId;
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &L::m_sketchAttId, "m_sketch", offsetof(L, m_sketch), 9, 1, 0x4000),
            HostAttribute(id, &L::m_recordAttId, "m_record", offsetof(L, m_record), 9, 2, 0x4000),
        };
        static OM::HostClassRegistration r("Vemo::SKETCH_feature_link", "Vemo::OM::TaggedObject", id, 0, attrs, 2,
                                           &L::Create, [](void*) -> unsigned int { return sizeof(L); });
        // The parameter class is registered before its callbacks are set, because both callbacks
        // are keyed by its class id.
        static OM::HostClassRegistration f(
            "Vemo::SKETCH_feature_parms", "Vemo::FEATURE_PARMS", &SketchFeatureParmsClassId, OM::OM_CLASS_SUB_OBJECT,
            nullptr, 0, &SketchFeatureParms::Create, [](void*) -> unsigned int { return sizeof(SketchFeatureParms); });
        // The sketch is the feature's whole geometry: its update brings the
        // drawing to the sizes its expressions have now.
        FMI_set_create_body(SketchFeatureParmsClassId, [](FEATURE_RECORD* record, int, int* body) {
            // The callback reports no body. A record without a linked sketch still succeeds and
            // just applies no dimensions.
            if (body) *body = 0;
            if (tag_t sketch = record ? SKETCH_ask_sketch_of_feature(OM_ask_object_tag(record)) : NULL_TAG)
                SKETCH_apply_dimensions(sketch);
            return 0;
        });
        FMI_set_ask_name(SketchFeatureParmsClassId, [](FEATURE_RECORD*, TEXT_p_t* name) {
            *name = TEXT_create("Sketch");
            return 0;
        });
    }
} g_sketchFeatureRegistrar;
#pragma GCC diagnostic pop

// The link of the part of `held` that matches, one of the links holding
// `held` (both its references are two-way): found among the holders of
// `held`, or, when several match, the first in the part.
template <typename F>
SketchFeatureLink* findLink(tag_t held, F matches) {
    // A null tag or an object outside any part gives no link, so callers need not test for either
    // beforehand.
    PART_part* part = held ? PART_ask_part_of_object(held) : nullptr;
    if (!part) return nullptr;
    const std::uint32_t partition = PART_ask_partition(part);
    SketchFeatureLink* found = nullptr;
    int count = 0;
    for (OM::Object* o : OM::OM_ask_holders(held, SketchFeatureLinkClassId)) {
        auto* link = static_cast<SketchFeatureLink*>(o);
        // Links in another partition are passed over even when they hold the object, so a match
        // always belongs to the part of the held object.
        if (OM::OM_ask_object_partition(o) != partition || !matches(link)) continue;
        found = link;
        ++count;
    }
    // With several matches, the one remembered is the last in holder order, which need not be the
    // first in the part. It is dropped and the partition is searched instead, so the answer does
    // not depend on holder order.
    if (count <= 1) return found;
    return OM::FindPartitionObject<SketchFeatureLink>(partition, SketchFeatureLinkClassId, matches);
}

FEATURE_RECORD* sketchFeatureRecordOf(tag_t tag) {
    return static_cast<FEATURE_RECORD*>(Modeling::ObjectOfClass(tag, FEATURE_RECORDClassId));
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

// Finds the link by its sketch and creates it only when there is none. Calling again with another
// record points the existing link at the new record, so the sketch keeps one link.
void SKETCH_set_feature(tag_t sketch, FEATURE_RECORD* record) {
    if (!SKETCH_is_sketch(sketch) || !record ||
        PART_ask_part_of_object(sketch) != PART_ask_part_of_object(OM_ask_object_tag(record)))
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A sketch feature is a record of the sketch's part.");
    SketchFeatureLink* link = findLink(sketch, [&](SketchFeatureLink* l) { return l->m_sketch == sketch; });
    if (!link) {
        // The link must be created in the sketch's own partition, because the search for links
        // ignores those in other partitions.
        OM::PartitionScope scope(OM::OM_ask_object_partition(TAG_ask_pointer_of_tag(sketch)));
        link = static_cast<SketchFeatureLink*>(OM_create_object(SketchFeatureLinkClassId));
        OM_set_tag(link, SketchFeatureLink::m_sketchAttId, sketch);
    }
    OM_set_tag(link, SketchFeatureLink::m_recordAttId, OM_ask_object_tag(record));
}

// Takes the tag of a sketch or of a feature record. A sketch answers with itself, which lets the
// functions below accept either kind of tag.
tag_t SKETCH_ask_sketch_of_feature(tag_t feature) {
    if (SKETCH_is_sketch(feature)) return feature;
    if (!sketchFeatureRecordOf(feature)) return NULL_TAG;
    SketchFeatureLink* link = findLink(feature, [&](SketchFeatureLink* l) { return l->m_record == feature; });
    // The sketch held by the link is tested again, so a link whose reference no longer names a
    // sketch gives a null tag.
    return link && SKETCH_is_sketch(link->m_sketch) ? link->m_sketch : NULL_TAG;
}

FEATURE_RECORD* SKETCH_ask_feature(tag_t sketch) {
    if (!SKETCH_is_sketch(sketch)) return nullptr;
    SketchFeatureLink* link = findLink(sketch, [&](SketchFeatureLink* l) { return l->m_sketch == sketch; });
    return link ? sketchFeatureRecordOf(link->m_record) : nullptr;
}

// Tries the tag as a record, then as a sketch, then as some other object. The sketch branch
// returns even when its answer is null, so a sketch without a feature does not reach the general
// lookup.
FEATURE_RECORD* frec_by_eid(tag_t entity) {
    if (FEATURE_RECORD* r = sketchFeatureRecordOf(entity)) return r;
    if (SKETCH_is_sketch(entity)) return SKETCH_ask_feature(entity);
    return entity && OBJ_is_alive(entity) ? FREC_ask_frec_of_object(entity) : nullptr;
}

namespace {

// Whether the 3x3 part of the rows is a rotation (orthonormal, right-handed).
bool isRotation(const double m[16]) {
    // Each pair of rows must have the dot product 1 with itself and 0 with another row, within
    // 1e-9. A scaling by 2 fails at once, since its first row gives 4.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double dot = 0;
            for (int k = 0; k < 3; ++k) dot += m[4 * i + k] * m[4 * j + k];
            if (std::fabs(dot - (i == j ? 1.0 : 0.0)) > 1e-9) return false;
        }
    // The determinant tells a rotation from a mirror. Rows (1,0,0), (0,1,0), (0,0,-1) pass the dot
    // products but give -1 and are refused.
    double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                 m[2] * (m[4] * m[9] - m[5] * m[8]);
    // The last row must be 0, 0, 0, 1. The entries 3, 7 and 11 hold the translation and are not
    // restricted.
    return det > 0 && std::fabs(m[12]) + std::fabs(m[13]) + std::fabs(m[14]) < 1e-12 && std::fabs(m[15] - 1) < 1e-12;
}

// The matrix is stored by rows with the translation as the fourth entry of each. With unit rows
// and m[3] = 5, the point (1,2,3) becomes (6,2,3).
void transformPoint(const double m[16], const double p[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = m[4 * i] * p[0] + m[4 * i + 1] * p[1] + m[4 * i + 2] * p[2] + m[4 * i + 3];
}
// Leaves out the translation, so a pure shift does not change the axes of a sketch.
void transformVector(const double m[16], const double v[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = m[4 * i] * v[0] + m[4 * i + 1] * v[1] + m[4 * i + 2] * v[2];
}

}  // namespace

// Moves the feature by moving its sketch's placement. The checks come before the first change, so
// a refused matrix or record leaves the placement as it was.
int cm_move_feature(FEATURE_RECORD* record, const double matrix[16]) {
    if (!record || !matrix || !OBJ_is_alive(OM_ask_object_tag(record))) return CM_ERR_CANNOT_MOVE;
    tag_t sketch = SKETCH_ask_sketch_of_feature(OM_ask_object_tag(record));
    if (!sketch || !isRotation(matrix)) return CM_ERR_CANNOT_MOVE;
    double o[3], x[3], y[3], no[3], nx[3], ny[3];
    // The placement is an origin and two axes. The origin is transformed as a point and the axes
    // as vectors; a rotation keeps the axes' lengths and the angle between them.
    SKETCH_ask_placement(sketch, o, x, y);
    transformPoint(matrix, o, no);
    transformVector(matrix, x, nx);
    transformVector(matrix, y, ny);
    SKETCH_set_placement(sketch, no, nx, ny);
    // The placement has changed under the feature, so its record is marked for update after the
    // new placement is set.
    FREC_mark_out_of_date(record);
    return 0;
}

// Makes the record, links it to the sketch and only then includes it. With this order the record
// already resolves to its sketch if including it asks for one. A nonzero code from either step is
// raised as an error.
FEATURE_RECORD* SKETCH_create_feature(CM_part* part, tag_t sketch) {
    if (!part || !SKETCH_is_sketch(sketch))
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A sketch feature needs a part and a sketch.");
    FEATURE_RECORD* record = nullptr;
    if (int code = CM_create_frec(part, SketchFeatureParmsClassId, &record)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    SKETCH_set_feature(sketch, record);
    if (int code = CM_include_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return record;
}

bool SKET_is_a_sketch_frec(const FEATURE_RECORD* record) {
    return record && SKETCH_ask_sketch_of_feature(OM_ask_object_tag(record)) != NULL_TAG;
}

namespace {

// The sketch feature's record (raising for anything else) and the datum
// feature its sketch is placed on (null when none wraps the placement).
FEATURE_RECORD* sketchRecordOf(tag_t sketchFeature) {
    // Goes to the sketch first and then back to its record, so the tag of the sketch and the tag
    // of its feature give the same record. A sketch that has no feature raises as well.
    tag_t sketch = SKETCH_ask_sketch_of_feature(sketchFeature);
    FEATURE_RECORD* record = sketch ? SKETCH_ask_feature(sketch) : nullptr;
    if (!record) ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_NOT_SKETCH, "tag %u is no sketch feature", sketchFeature);
    return record;
}

FEATURE_RECORD* datumOf(tag_t sketch) {
    tag_t placedOn = SKETCH_ask_reference_object(sketch);
    if (!placedOn || !OBJ_is_alive(placedOn)) return nullptr;
    // The reference object may be the datum feature itself or an entity made by one. Both are
    // reduced to the feature tag before the record is looked up.
    tag_t feature = DATUM_ask_plane_of_feature(placedOn) ? placedOn : DATUM_ask_feature_of_entity(placedOn);
    FEATURE_RECORD* record = feature ? sketchFeatureRecordOf(feature) : nullptr;
    // A datum of another part counts as none, since it cannot be a slave of a record in this part.
    return record && PART_ask_part_of_object(feature) == PART_ask_part_of_object(sketch) ? record : nullptr;
}

}  // namespace

// The datums are internal when the datum's master is this sketch's own record. A datum owned by
// another feature gives false, as does a sketch without a record or a datum.
bool SKETCH_has_internal_datums(tag_t sketchFeature) {
    tag_t sketch = SKETCH_ask_sketch_of_feature(sketchFeature);
    FEATURE_RECORD* record = sketch ? SKETCH_ask_feature(sketch) : nullptr;
    FEATURE_RECORD* datum = sketch ? datumOf(sketch) : nullptr;
    return record && datum && FREC_ask_master_feature(datum) == record;
}

void SKETCH_make_datums_internal(tag_t sketchFeature) {
    FEATURE_RECORD* record = sketchRecordOf(sketchFeature);
    tag_t sketch = SKETCH_ask_sketch_of_feature(sketchFeature);
    FEATURE_RECORD* datum = datumOf(sketch);
    if (!datum)
        ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_NO_DATUMS, "Sketch %u is placed on no datum feature of its part",
                     sketch);
    FEATURE_RECORD* master = FREC_ask_master_feature(datum);
    // Datums that are already internal are left alone, so a repeated call has no effect.
    if (master == record) return;
    // The cheap signs of use are read first: another master, or children. The walk over the part's
    // records is needed only when neither is found.
    bool shared = master != nullptr || !FREC_ask_children(datum).empty();
    if (!shared)
        for (FEATURE_RECORD* other : FREC_ask_all_frecs_of_part(record->GetPart())) {
            // The record being changed is given a null sketch here. Otherwise its own placement
            // would count as a second use of the datum and the call would be refused every time.
            tag_t otherSketch = other == record ? NULL_TAG : SKETCH_ask_sketch_of_feature(OM_ask_object_tag(other));
            if (otherSketch && datumOf(otherSketch) == datum) shared = true;
        }
    if (shared)
        ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_DATUMS_IN_USE, "The datums of sketch %u are used by other features",
                     sketch);
    FREC_add_slave_feature(record, datum, false);
}

// A tag that is no sketch feature raises, while a sketch whose datums are already external is left
// unchanged.
void SKETCH_make_datums_external(tag_t sketchFeature) {
    FEATURE_RECORD* record = sketchRecordOf(sketchFeature);
    if (SKETCH_has_internal_datums(sketchFeature))
        FREC_release_slave_feature(record, datumOf(SKETCH_ask_sketch_of_feature(sketchFeature)));
}

bool SKETCH_update(tag_t sketch, int mode) {
    if (!SKETCH_is_sketch(sketch))
        ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_NOT_SKETCH, "tag %u is no sketch", sketch);
    // The mode is tested as bits further down, so one call can ask for both steps. Values outside
    // 1 to 3 are refused.
    if (mode < 1 || mode > 3) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "sketch update mode %d", mode);
    bool moved = false;
    if (mode & SKETCH_UPDATE_EXPRESSIONS) {
        // The values are asked for and dropped, so whatever evaluation this causes is finished
        // before the dimensions read them.
        for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) EXP_ask_value_of_exp(e);
        moved = SKETCH_apply_dimensions(sketch);
    }
    if (mode & SKETCH_UPDATE_FEATURE)
        if (FEATURE_RECORD* record = SKETCH_ask_feature(sketch)) FREC_mark_out_of_date(record);
    // The result tells only what the dimension step reported. It stays false when just the feature
    // was marked.
    return moved;
}
