// The swept-feature builder.
#include <algorithm>
#include <new>

#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/swept_builder.h"

namespace Vemo {
namespace ModlSurfaceJA {

int SweptBuilderClassId = 0;

namespace {

// Passes over a null tag and a tag that no longer leads to an object, so callers can hand in
// whatever they hold.
void deleteObject(tag_t t) {
    if (OM::Object* o = t ? TAG_ask_pointer_of_tag(t) : nullptr) OM_delete_object(o);
}

// Callers read 0 as success, so an exception that carries no code is reported as ERROR_INTERNAL
// instead.
int codeOf(const Error::Exception& e) { return e.askCode() ? e.askCode() : ERROR_INTERNAL; }

}  // namespace

SweptBuilder::~SweptBuilder() = default;

// Constructs the builder in memory the caller supplies. Its size comes from the sizeof lambda in
// the registration at the end of the file; null memory gives a null object.
OM::Object* SweptBuilder::CreateObject(void* memory, int classId, void* context) {
    return memory ? new (memory) SweptBuilder(classId, context) : nullptr;
}

SweptBuilder* SweptBuilder::Create(CM_part* part, FEATURE_RECORD* record) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No part for the swept builder.");
    if (record && !SWEPT_is_swept(record))
        ERROR_raise(__FILE__, __LINE__, SWEPT_ERR_NOT_SWEPT, "The feature is no swept feature.");
    // The builder is created in the partition of its part, whichever partition was current before
    // the call.
    OM::PartitionScope scope(PART_ask_partition(CM_ask_part(part)));
    auto* b = static_cast<SweptBuilder*>(OM_create_object(SweptBuilderClassId));
    b->init_feat_builder(part, record);
    if (record) {
        // Two copies are taken: m_data is what the setters change, while m_recordData stays as the
        // record has it until a commit, so that ownedByRecord can tell the record's objects from
        // the builder's.
        b->m_data = b->m_recordData = SWEPT_ask(record);
        b->m_faces = b->m_data.normalFaces;
        b->m_faceNormals = b->m_faces != NULL_TAG;
    } else {
        // With no record to read from, the tolerances start from the modeling defaults, which also
        // lets them pass the check for positive values in validate_nothrow.
        b->m_data.distanceTolerance = MODL_ask_distance_tolerance();
        b->m_data.angleTolerance = MODL_ask_angle_tolerance();
    }
    return b;
}

// Compares with the record's data as last read or committed, not with the edited m_data. A section
// taken out of the builder therefore still counts as the record's until the commit.
bool SweptBuilder::ownedByRecord(tag_t object) const {
    const SWEPT_data_s& r = m_recordData;
    return object && (object == r.guide || object == r.normalFaces ||
                      std::find(r.sections.begin(), r.sections.end(), object) != r.sections.end());
}

tag_t SweptBuilder::GetSection(int index) const {
    return index >= 0 && index < GetSectionCount() ? m_data.sections[static_cast<size_t>(index)] : NULL_TAG;
}

void SweptBuilder::AppendSection(tag_t section) {
    if (!section) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "No section to append.");
    m_data.sections.push_back(section);
}

// If the record has sections A and B and the builder has A, B and C, RemoveSection(1) takes B off
// the list but keeps the object. The list is then A, C, and a second RemoveSection(1) takes off C
// and deletes it, since no record holds it.
void SweptBuilder::RemoveSection(int index) {
    if (index < 0 || index >= GetSectionCount())
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The builder has no section %d.", index);
    tag_t gone = m_data.sections[static_cast<size_t>(index)];
    m_data.sections.erase(m_data.sections.begin() + index);
    // The record's own section goes when the commit hands the record the new
    // list (until then an uncommitted builder leaves the record whole).
    if (!ownedByRecord(gone)) deleteObject(gone);
}

void SweptBuilder::ClearSections() { m_data.sections.clear(); }

void SweptBuilder::SetGuide(tag_t section) {
    // Setting the same guide again must not delete it, hence the comparison before the old one
    // goes.
    if (m_data.guide && m_data.guide != section && !ownedByRecord(m_data.guide)) deleteObject(m_data.guide);
    m_data.guide = section;
}

// The collector is made at the first request and then kept. Having one does not put it to use:
// GetData passes it on only while m_faceNormals is set.
tag_t SweptBuilder::GetNormalFaces() {
    if (!m_faces) {
        OM::PartitionScope scope(PART_ask_partition(ask_owning_part()));
        m_faces = SC_create_face_collector();
    }
    return m_faces;
}

SWEPT_data_s SweptBuilder::GetData() const {
    SWEPT_data_s d = m_data;
    d.normalFaces = m_faceNormals ? m_faces : NULL_TAG;
    return d;
}

int SweptBuilder::validate_nothrow() {
    if (!m_preserveShape) return SWEPT_ERR_UNSUPPORTED;
    const SWEPT_data_s d = GetData();
    if (d.sections.empty() || !d.guide) return SWEPT_ERR_BAD_INPUT;
    if (m_faceNormals && (!m_faces || SC_ask_faces(m_faces).empty())) return SWEPT_ERR_BAD_INPUT;
    if (d.bodyType != SWEPT_BODY_SOLID && d.bodyType != SWEPT_BODY_SHEET) return SWEPT_ERR_BAD_INPUT;
    if (d.guideOrientation != SWEPT_GUIDE_KEEP_PLANE && d.guideOrientation != SWEPT_GUIDE_FOLLOW)
        return SWEPT_ERR_BAD_INPUT;
    // Written as a negated "greater than" so that a NaN tolerance is refused along with zero and
    // negative ones.
    if (!(d.distanceTolerance > 0) || !(d.angleTolerance > 0)) return SWEPT_ERR_BAD_INPUT;
    return 0;
}

// Edits the feature when *record is set and creates one when it is null. Failures come back as
// codes: validation fails before the undo mark is set, and an exception afterwards rolls the model
// back to the mark.
int SweptBuilder::commit_feature(FEATURE_RECORD** record) {
    if (int code = validate_nothrow()) return code;
    const SWEPT_data_s d = GetData();
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "Swept builder");
    try {
        if (*record) {
            SWEPT_edit(*record, d);
            // An edit is built by the update; a failing one leaves the record
            // as it was.
            if (int code = CM_apply_frec(*record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
        } else {
            *record = SWEPT_create(ask_cm_part(), d);
        }
    } catch (const Error::Exception& e) {
        CMERR_undo_and_delete_mark(mark);
        return codeOf(e);
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
    // Reached only on success. From here the record owns the inputs: the new snapshot makes
    // ownedByRecord answer for them, and m_handedOver keeps cascade_destroy from deleting them.
    m_recordData = d;
    m_handedOver = true;
    return 0;
}

int SweptBuilder::CreatePreviewBody(tag_t* body) {
    if (!body) return ERROR_NULL_PTR;
    *body = NULL_TAG;
    if (int code = validate_nothrow()) return code;
    try {
        *body = SWEPT_make_body(ask_cm_part(), GetData());
    } catch (const Error::Exception& e) {
        return codeOf(e);
    }
    return 0;
}

void SweptBuilder::cascade_destroy() {
    // What a record took over is the record's; the rest dies with the builder.
    if (!m_handedOver) {
        for (tag_t s : m_data.sections)
            if (!ownedByRecord(s)) deleteObject(s);
        if (!ownedByRecord(m_data.guide)) deleteObject(m_data.guide);
    }
    // The collector is judged apart from the sections. One that was asked for but not in use at
    // the commit never reached the record, so it is deleted here even after a successful commit.
    if (m_faces && !ownedByRecord(m_faces) && !(m_handedOver && m_faceNormals)) deleteObject(m_faces);
    JAX_FEAT_BUILDER::cascade_destroy();
}

namespace {
// Builders live for one program step and are never saved.
OM::HostClassRegistration g_swept("Vemo::ModlSurfaceJA::SweptBuilder", "Vemo::JAX_FEAT_BUILDER", &SweptBuilderClassId,
                                  0, nullptr, 0, &SweptBuilder::CreateObject,
                                  [](void*) -> unsigned int { return sizeof(SweptBuilder); });
}  // namespace

}  // namespace ModlSurfaceJA
}  // namespace Vemo
