// The extract builder: fixed linked bodies of features.
#include <new>

#include "feature_builder_commit.h"
#include "vemo/error.h"
#include "vemo/extract_face_builder.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/link.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace Vemo {

int EXTRACT_FACE_BUILDERClassId = 0;

namespace {

// Builders live for one program step and are never saved.
OM::HostClassRegistration g_extractFaceBuilder("Vemo::EXTRACT_FACE_BUILDER", "Vemo::JAX_FEAT_BUILDER",
                                               &EXTRACT_FACE_BUILDERClassId, 0, nullptr, 0,
                                               &EXTRACT_FACE_BUILDER::Create,
                                               [](void*) -> unsigned int { return sizeof(EXTRACT_FACE_BUILDER); });

// The copy of a new fixed link is what the source's builder and the records
// up to the link make: the link was built from the body as it is now, which
// records after it (before the current feature moved back) may have changed.
// The builder and its later users are rebuilt: the update walk stops at the
// link, the records after it wait for the update that reaches them.
void rebuildWhereItStands(FEATURE_RECORD* link, tag_t source) {
    FEATURE_RECORD* builder = FREC_ask_frec_of_object(source);
    if (!builder || FREC_ask_body(builder) != source) return;
    bool laterUser = false;
    for (FEATURE_RECORD* child : FREC_ask_children(builder))
        if (child != link && FREC_compare(child, link) > 0) {
            laterUser = true;
            FREC_mark_out_of_date(child);
        }
    if (!laterUser) return;
    FREC_mark_out_of_date(builder);
    FREC_mark_out_of_date(link);
    if (int failed = UPDATE_do_update()) ERROR_raise(__FILE__, __LINE__, failed, nullptr);
}

}  // namespace

OM::Object* EXTRACT_FACE_BUILDER::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) EXTRACT_FACE_BUILDER(classId, context) : nullptr;
}

EXTRACT_FACE_BUILDER* EXTRACT_FACE_BUILDER::Create(CM_part* part, FEATURE_RECORD* record) {
    auto* b = Jam::MakeBuilder<EXTRACT_FACE_BUILDER>(EXTRACT_FACE_BUILDERClassId, part);
    b->init_feat_builder(part, record);
    if (record) {
        if (!FERREL_ask_linking_kind(record) || FERREL_ask_linking_kind(record) == FERREL_LINK_PLANE) {
            JAX_destroy_builder(b);
            ERROR_raise(__FILE__, __LINE__, FERREL_ERR_NOT_A_LINK, nullptr);
        }
        b->m_type = FERREL_ask_linking_kind(record) == FERREL_LINK_BODY ? EXTRACT_TYPE_BODY : 0;
        b->m_fixed = FERREL_ask_link_fixed(record);
        if (tag_t source = FERREL_ask_link_source(record)) b->m_bodies.push_back(source);
    }
    return b;
}

int EXTRACT_FACE_BUILDER::validate_nothrow() {
    if (m_type != EXTRACT_TYPE_BODY || m_faceOption != EXTRACT_FACE_OPTION_BODY_FACES || !m_fixed)
        return FERREL_ERR_BAD_EXTRACT;
    if (get_mode() == MODE_CREATE && m_bodies.size() != 1) return FERREL_ERR_BAD_EXTRACT;
    return 0;
}

int EXTRACT_FACE_BUILDER::commit_feature(FEATURE_RECORD** record) {
    if (int code = validate_nothrow()) return code;
    return Jam::CommitFeature(
        record, "Extract builder",
        [&]() -> FEATURE_RECORD* {
            tag_t body = m_bodies.front();
            if (body && OCC_is_occurrence(body)) body = OCC_ask_prototype(body);
            PART_part* part = CM_ask_part(ask_cm_part());
            FEATURE_RECORD* link = nullptr;
            if (int code = FERREL_create_linked_body(part, body, NULL_TAG, &link))
                ERROR_raise(__FILE__, __LINE__, code, nullptr);
            if (int code = FERREL_fix_link_at_time_stamp(link)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
            rebuildWhereItStands(link, body);
            return link;
        },
        [&](FEATURE_RECORD* r) {
            if (int code = FERREL_fix_link_at_time_stamp(r)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
        });
}

}  // namespace Vemo
