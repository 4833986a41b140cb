// The builders of the offset-face, divide-face and taper features.
#include <new>

#include "vemo/body_topology.h"
#include "feature_builder_commit.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_feature_builders.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace Vemo {

// Provides the builders that create and edit offset-face, divide-face and taper features. A
// builder starts with fresh data or with the data asked from an existing feature, checks it in
// validate_nothrow and passes it to Jam::CommitFeature with one function for creating and one for
// editing. Objects a builder makes for itself are recorded through Own and destroyed with it in
// cascade_destroy. HandOver runs only after a commit returned 0, so after a failed commit they
// still belong to the builder.
int FACE_FEATURE_BUILDERClassId = 0;
int OffsetFaceBuilderClassId = 0;
int DIVIDEFACE_BUILDERClassId = 0;
int DRAFT_BUILDERClassId = 0;

namespace {

// Builders live for one program step and are never saved.
OM::HostClassRegistration g_base("Vemo::FACE_FEATURE_BUILDER", "Vemo::JAX_FEAT_BUILDER", &FACE_FEATURE_BUILDERClassId,
                                 0, nullptr, 0, nullptr, nullptr);
OM::HostClassRegistration g_offset("Vemo::ModlFeatureJA::OffsetFaceBuilder", "Vemo::FACE_FEATURE_BUILDER",
                                   &OffsetFaceBuilderClassId, 0, nullptr, 0, &ModlFeatureJA::OffsetFaceBuilder::Create,
                                   [](void*) -> unsigned int { return sizeof(ModlFeatureJA::OffsetFaceBuilder); });
OM::HostClassRegistration g_divide("Vemo::DIVIDEFACE_BUILDER", "Vemo::FACE_FEATURE_BUILDER", &DIVIDEFACE_BUILDERClassId,
                                   0, nullptr, 0, &DIVIDEFACE_BUILDER::Create,
                                   [](void*) -> unsigned int { return sizeof(DIVIDEFACE_BUILDER); });
OM::HostClassRegistration g_draft("Vemo::DRAFT_BUILDER", "Vemo::FACE_FEATURE_BUILDER", &DRAFT_BUILDERClassId, 0,
                                  nullptr, 0, &DRAFT_BUILDER::Create,
                                  [](void*) -> unsigned int { return sizeof(DRAFT_BUILDER); });

// The faces of a collector all on one body, each with kernel geometry:
// 0 or the code.
int checkFaces(tag_t collector, int lostCode) {
    // A null collector counts as one without faces. With faces on bodies A, A and B the third face
    // ends the loop with FACEF_ERR_NO_FACES, the code also used for an empty set. A face that has
    // lost its kernel geometry gives lostCode, which each caller picks to suit its feature.
    std::vector<tag_t> faces = collector ? SC_ask_faces(collector) : std::vector<tag_t>();
    if (faces.empty()) return FACEF_ERR_NO_FACES;
    tag_t body = NULL_TAG;
    for (tag_t f : faces) {
        if (!TOPOL_ask_kernel_entity(f)) return lostCode;
        if (body && TOPOL_ask_body(f) != body) return FACEF_ERR_NO_FACES;
        body = TOPOL_ask_body(f);
    }
    return 0;
}

// A system expression "0" in the part's length unit.
EXP_expression* newLength(CM_part* part) {
    // The expression belongs to the part, and its text "0" leaves the real value to be set later.
    return EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(CM_ask_part(part)), "0",
                                                     UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
}

}  // namespace

// --- What the builders share ----------------------------------------------------------

FACE_FEATURE_BUILDER::~FACE_FEATURE_BUILDER() = default;

// Returns the tag it was given, so that a creating call can be wrapped in Own and assigned in one
// statement.
tag_t FACE_FEATURE_BUILDER::Own(tag_t object) {
    m_made.push_back(object);
    return object;
}

// Appends to the caller's list and keeps what is already in it.
void FACE_FEATURE_BUILDER::ask_objects_made_for_itself(std::vector<tag_t>& objects) const {
    objects.insert(objects.end(), m_made.begin(), m_made.end());
}

void FACE_FEATURE_BUILDER::cascade_destroy() {
    // What a commit handed over to a feature stays with it.
    for (tag_t t : m_made)
            if (OM::Object* o = TAG_ask_pointer_of_tag(t)) {
                // Expressions are deleted by their own function, other objects by the general one.
                // A tag that no longer leads to an object is skipped.
                if (OM::IsSubClass(o->GetClassId(), EXP_expressionClassId))
                    EXP_delete_exp(static_cast<EXP_expression*>(o));
                else
                    OM_delete_object(o);
            }
    // Emptied before the base class continues, so a second call finds nothing left to delete.
    m_made.clear();
    JAX_FEAT_BUILDER::cascade_destroy();
}

// --- Offset face --------------------------------------------------------------------------

namespace ModlFeatureJA {

OM::Object* OffsetFaceBuilder::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) OffsetFaceBuilder(classId, context) : nullptr;
}

OffsetFaceBuilder* OffsetFaceBuilder::Create(CM_part* part, FEATURE_RECORD* record) {
    // The record is tested before a builder is made, so a refusal leaves no builder to clean up.
    if (record && !OFFSET_FACE_is_offset_face(record))
        ERROR_raise(__FILE__, __LINE__, FACEF_ERR_NOT_FEATURE, "The feature is no offset face.");
    auto* b = Jam::MakeBuilder<OffsetFaceBuilder>(OffsetFaceBuilderClassId, part);
    b->init_feat_builder(part, record);
    if (record) {
        // When editing, the collector and the distance come from the feature. They are not passed
        // to Own, so destroying the builder leaves them alone.
        b->m_data = OFFSET_FACE_ask(record);
    } else {
        // A new offset needs a collector and a distance expression of its own. Both are made in
        // the part's partition and recorded, so that an abandoned builder takes them with it.
        OM::PartitionScope scope(PART_ask_partition(CM_ask_part(part)));
        b->m_data.faces = b->Own(SC_create_face_collector());
        b->m_data.distance = newLength(part);
        // The data holds the expression as a pointer while the list of owned objects holds tags,
        // hence the separate call.
        b->Own(OM_ask_object_tag(b->m_data.distance));
    }
    return b;
}

int OffsetFaceBuilder::validate_nothrow() {
    return checkFaces(m_data.faces, MODL_ERR_OFFSET_FACE_GEOMETRY);
}

// A validation failure returns before CommitFeature is entered. The data is captured by reference,
// so the values current at commit time are the ones used.
int OffsetFaceBuilder::commit_feature(FEATURE_RECORD** record) {
    if (int code = validate_nothrow()) return code;
    const int code = Jam::CommitFeature(
        record, "Face feature builder", [&] { return OFFSET_FACE_create(ask_cm_part(), m_data); },
        [&](FEATURE_RECORD* r) { OFFSET_FACE_edit(r, m_data); });
    if (!code) HandOver();
    return code;
}

// Offsets the chosen faces on a copy of their kernel body, so the body in the part stays
// unchanged. On success the caller gets one body tag in an array from SM_alloc and owns both. On
// failure the outputs stay 0 and null once the two pointers have passed the null check.
int OffsetFaceBuilder::PreviewBody(int* count, tag_t** bodies) {
    if (!count || !bodies) return ERROR_NULL_PTR;
    *count = 0;
    *bodies = nullptr;
    if (int code = validate_nothrow()) return code;
    tag_t copy = NULL_TAG;
    // CodeOf gives a failure back as a code, so the copy can still be deleted below before the
    // code is returned. That is why the tag of the copy is declared outside the function.
    int code = Jam::CodeOf([&] {
        std::vector<tag_t> faces = SC_ask_faces(m_data.faces);
        // The first face is enough to find the body, because validate_nothrow has checked that the
        // faces share one.
        tag_t body = SOLID_ask_kernel_body(TOPOL_ask_body(faces.front()));
        // The copy keeps the order of its faces: each face is found again
        // by its place in the body.
        int n = 0;
        tag_t* all = nullptr;
        QG_BODY_ask_faces(body, &n, &all);
        // The tags are moved into a vector and the kernel's array is freed at once, as the same
        // pointer is used again for the faces of the copy.
        std::vector<tag_t> original(all, all + n);
        SM_free(all);
        QG_ENTITY_copy(body, &copy);
        QG_BODY_ask_faces(copy, &n, &all);
        std::vector<tag_t> copied(all, all + n);
        SM_free(all);
        std::vector<tag_t> moved;
        for (tag_t f : faces) {
            tag_t k = TOPOL_ask_kernel_entity(f);
            // With original {11, 12, 13} and copied {21, 22, 23}, a chosen face 12 is found at
            // place 1 and gives 22. Both sizes bound the loop, so a shorter list is never read
            // past its end.
            for (std::size_t i = 0; i < original.size() && i < copied.size(); ++i)
                if (original[i] == k) moved.push_back(copied[i]);
        }
        const double scale = PART_ask_kernel_scale(CM_ask_part(ask_cm_part()));
        // Each face gets the same distance, converted from the part's unit by the kernel scale: a
        // value of 2 with a scale of 0.001 becomes 0.002.
        std::vector<double> distances(moved.size(), EXP_ask_value_of_exp(m_data.distance) * scale);
        QG_FACE_offset(static_cast<int>(moved.size()), moved.data(), distances.data(), nullptr, nullptr, nullptr);
    });
    if (code) {
        // The copy is null when the failure came before it was made, and then there is nothing to
        // delete.
        if (copy) QG_ENTITY_delete(1, &copy);
        return code;
    }
    *count = 1;
    *bodies = static_cast<tag_t*>(SM_alloc(sizeof(tag_t)));
    (*bodies)[0] = copy;
    return 0;
}

}  // namespace ModlFeatureJA

// --- Divide face ---------------------------------------------------------------------------

OM::Object* DIVIDEFACE_BUILDER::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) DIVIDEFACE_BUILDER(classId, context) : nullptr;
}

// Creates a builder for a new feature with an empty collector of its own. The tool is not made
// here, and validate_nothrow refuses the data as long as it is null.
DIVIDEFACE_BUILDER* DIVIDEFACE_BUILDERFactory::divideface_data(CM_part* part) {
    auto* b = Jam::MakeBuilder<DIVIDEFACE_BUILDER>(DIVIDEFACE_BUILDERClassId, part);
    b->init_feat_builder(part, nullptr);
    OM::PartitionScope scope(PART_ask_partition(CM_ask_part(part)));
    b->m_data.faces = b->Own(SC_create_face_collector());
    return b;
}

DIVIDEFACE_BUILDER* DIVIDEFACE_BUILDERFactory::edit_divideface_data(CM_part* part, FEATURE_RECORD* record) {
    if (!MODL_is_divide_feature(record))
        ERROR_raise(__FILE__, __LINE__, FACEF_ERR_NOT_FEATURE, "The feature is no divide face.");
    auto* b = Jam::MakeBuilder<DIVIDEFACE_BUILDER>(DIVIDEFACE_BUILDERClassId, part);
    b->init_feat_builder(part, record);
    // The data, collector included, is the feature's, so nothing is recorded as owned by this
    // builder.
    b->m_data = DIVIDE_FACE_ask(record);
    return b;
}

int DIVIDEFACE_BUILDER::validate_nothrow() {
    // The faces are checked before the tool, so data lacking both reports the faces.
    if (int code = checkFaces(m_data.faces, FEATURE_ERR_TOPOLOGY_LOST)) return code;
    if (!m_data.tool) return FACEF_ERR_BAD_TOOL;
    return 0;
}

int DIVIDEFACE_BUILDER::commit_feature(FEATURE_RECORD** record) {
    if (int code = validate_nothrow()) return code;
    const int code = Jam::CommitFeature(
        record, "Face feature builder", [&] { return DIVIDE_FACE_create(ask_cm_part(), m_data); },
        [&](FEATURE_RECORD* r) { DIVIDE_FACE_edit(r, m_data); });
    if (!code) HandOver();
    return code;
}

// --- Taper ---------------------------------------------------------------------------------

OM::Object* DRAFT_BUILDER::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) DRAFT_BUILDER(classId, context) : nullptr;
}

// Makes no collectors for a new taper. GetFaceSet and GetEdgeSet create them on first use, so a
// taper of one type need not carry the collector of the other.
DRAFT_BUILDER* DRAFT_BUILDERFactory::object(CM_part* part, FEATURE_RECORD* record) {
    if (record && !TAPER_is_taper(record))
        ERROR_raise(__FILE__, __LINE__, FACEF_ERR_NOT_FEATURE, "The feature is no taper.");
    auto* b = Jam::MakeBuilder<DRAFT_BUILDER>(DRAFT_BUILDERClassId, part);
    b->init_feat_builder(part, record);
    if (record) b->m_data = TAPER_ask(record);
    return b;
}

tag_t DRAFT_BUILDER::GetFaceSet() {
    // A collector taken from an edited feature is returned as it is. Only one created here is
    // recorded as owned, and later calls return that same one.
    if (!m_data.faces) {
        OM::PartitionScope scope(PART_ask_partition(CM_ask_part(ask_cm_part())));
        m_data.faces = Own(SC_create_face_collector());
    }
    return m_data.faces;
}

tag_t DRAFT_BUILDER::GetEdgeSet() {
    if (!m_data.edges) {
        OM::PartitionScope scope(PART_ask_partition(CM_ask_part(ask_cm_part())));
        m_data.edges = Own(SC_create_face_collector());
    }
    return m_data.edges;
}

void DRAFT_BUILDER::SetFlipFace(int set, bool flip) {
    // Sets are counted from 0, but the message counts from 1: a call with set 1 says "not 2".
    if (set != 0) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The taper keeps one edge set, not %d.", set + 1);
    m_data.flipFace = flip;
}

bool DRAFT_BUILDER::GetFlipFace(int set) const {
    if (set != 0) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The taper keeps one edge set, not %d.", set + 1);
    return m_data.flipFace;
}

// Type, angle and direction are needed for both kinds of taper. After that a face taper needs a
// stationary plane and valid faces, while an edge taper needs at least one edge with kernel
// geometry.
int DRAFT_BUILDER::validate_nothrow() {
    if (m_data.type != TAPER_TYPE_FACES && m_data.type != TAPER_TYPE_EDGES) return ERROR_INVALID_ARGUMENT;
    if (!m_data.angle) return ERROR_NULL_PTR;
    double d[3];
    if (!m_data.direction || !DIRR_ask_direction(m_data.direction, d)) return FACEF_ERR_NO_DIRECTION;
    if (m_data.type == TAPER_TYPE_FACES) {
        // The plane's origin and normal are read only to learn whether the query works. A missing
        // plane shares its code with a missing direction.
        double o[3], n[3];
        if (!DPLANE_ask(m_data.stationary, o, n)) return FACEF_ERR_NO_DIRECTION;
        return checkFaces(m_data.faces, FEATURE_ERR_TOPOLOGY_LOST);
    }
    std::vector<tag_t> refs = m_data.edges ? SC_ask_edge_references(m_data.edges) : std::vector<tag_t>();
    if (refs.empty()) return FACEF_ERR_NO_FACES;
    // Edges are held as references, so each one is resolved to its edge before the kernel geometry
    // is looked up. Unlike checkFaces, this loop does not compare the bodies.
    for (tag_t r : refs)
        if (!TOPOL_ask_kernel_entity(EDGEREF_ask_edge(r))) return FEATURE_ERR_TOPOLOGY_LOST;
    return 0;
}

int DRAFT_BUILDER::commit_feature(FEATURE_RECORD** record) {
    if (int code = validate_nothrow()) return code;
    const int code = Jam::CommitFeature(
        record, "Face feature builder", [&] { return TAPER_create(ask_cm_part(), m_data); },
        [&](FEATURE_RECORD* r) { TAPER_edit(r, m_data); });
    // The code is tested first because objects handed over after a failure would have no feature
    // to belong to.
    if (!code) HandOver();
    return code;
}

}  // namespace Vemo
