// The excess-material builder: the feature, its offset-face and
// composite-curve slaves, and the preview of the offset.
#include "ship/no/ind/ShipJA_ExcessMaterialBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ExcessMaterial_SchemaRegistrant.h"

#include <cmath>
#include <set>
#include <vector>

#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "vemo/body_topology.h"
#include "vemo/builder_nesting.h"
#include "vemo/cformat.h"
#include "vemo/composite_curve.h"
#include "vemo/composite_curve_builder.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_features.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/jam.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc_intent_rules.h"
#include "vemo/sm.h"
#include "vemo/update.h"
#include "vemo/update_log.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kExcessBuilderSource[] = "src/ship/no/ind/ShipJA_ExcessMaterialBuilder";

FEATURE_RECORD* excessRecordOf(tag_t tag) {
    OM::Object* o = tag ? TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId) ? static_cast<FEATURE_RECORD*>(o) : nullptr;
}

// Moves the selection rules of one collector into another through the
// host's collector interface: the other keeps its own rules before them.
void excessCopyRules(tag_t from, tag_t to) {
    auto* rules =
        static_cast<JAM::ScCollector_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("ScCollector"));
    auto* release = static_cast<JAM::SelectionIntentRule_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("SelectionIntentRule"));
    if (!rules || !release)
        ERROR_raise(kExcessBuilderSource, __LINE__, ERROR_INTERNAL, "The host offers no collector rules.");
    int count = 0;
    tag_t* list = nullptr;
    rules->GetRules(from, &count, &list);
    try {
        if (count) rules->AddRules(to, count, list, 0);
    } catch (...) {
        for (int i = 0; i < count; ++i) release->Release(list[i]);
        SM_free(list);
        throw;
    }
    for (int i = 0; i < count; ++i) release->Release(list[i]);
    SM_free(list);
}

tag_t excessPrototype(tag_t tag) { return tag && OCC_is_occurrence(tag) ? OCC_ask_prototype(tag) : tag; }

// The selected faces as faces (not references).
std::vector<tag_t> excessFacesOf(const SC_collector* collector) {
    std::vector<tag_t> out;
    if (!collector) return out;
    for (tag_t f : SC_ask_faces(OM_ask_object_tag(collector))) out.push_back(Ship::Utils::AskFaceOfFaceReference(f));
    return out;
}

// Fills a slave's builder, commits it (creating when `existing` is null)
// and hands back the slave's tag; the builder goes on every path, and a
// commit that fails raises its code.
template <typename Builder, typename Fill>
unsigned int excessCommitSlave(Builder* builder, FEATURE_RECORD* existing, Fill fill) {
    FEATURE_RECORD* record = existing;
    try {
        fill(builder);
        if (int code = builder->commit_feature(&record)) ERROR_raise(kExcessBuilderSource, __LINE__, code, nullptr);
    } catch (...) {
        JAX_destroy_builder(builder);
        throw;
    }
    JAX_destroy_builder(builder);
    return OM_ask_object_tag(record);
}

// Whatever a step raises gives up the work part it switched to.
struct ExcessWorkPartRestore {
    PART_part* work;
    ~ExcessWorkPartRestore() {
        if (CONTEXT_ask_work_part() != work) CONTEXT_set_work_part_quiet(work);
    }
};

}  // namespace

void ExcessMaterialBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    init_feat_builder(part, record);
    PART_part* owner = CM_ask_part(part);
    OM::PartitionScope scope(PART_ask_partition(owner));
    InitPreviewData(part);
    OM::SetReferencedObject(this, m_selectFacesAttId, TAG_ask_pointer_of_tag(SC_create_face_collector()));
    if (record) {
        ConvertFrecToBuilderData(record);
    } else {
        SetOffsetDistance(EXP_create_sys_exp_with_units_all_errors(
            OM_ask_object_tag(owner), "0", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
    }
}

void ExcessMaterialBuilder::InitPreviewData(CM_part* part) {
    SetOffsetFacePreview(ModlFeatureJA::OffsetFaceBuilder::Create(part, nullptr));
}

void ExcessMaterialBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    auto* p = Ship::ParmsOfClass<Ship::ExcessMaterial>(record, Ship::ExcessMaterialClassId);
    if (!p) ERROR_raise(kExcessBuilderSource, __LINE__, ERROR_INVALID_ARGUMENT, "The feature is no excess material.");
    SetOffsetDistance(p->GetOffsetDistance());
    FEATURE_RECORD* offset = excessRecordOf(p->GetSlaveOffsetFace());
    if (!offset || !OFFSET_FACE_is_offset_face(offset)) return;
    const tag_t faces = OFFSET_FACE_ask(offset).faces;
    if (faces && TAG_ask_pointer_of_tag(faces)) excessCopyRules(faces, OM_ask_object_tag(m_selectFaces));
}

char* ExcessMaterialBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ExcessMaterialBuilder");
}

Ship::ExcessMaterial* ExcessMaterialBuilder::Feature() const { return Ship::ParmsOfClass<Ship::ExcessMaterial>(get_frec(), Ship::ExcessMaterialClassId); }

int ExcessMaterialBuilder::validate_nothrow() {
    tag_t body = NULL_TAG;
    for (tag_t f : excessFacesOf(m_selectFaces)) {
        const tag_t b = TOPOL_ask_body(f);
        if (body && b != body) return MODL_ERR_OFFSET_FACES_OF_BODIES;
        body = b;
    }
    if (!m_offsetDistance || !(EXP_ask_value_of_exp(m_offsetDistance) > MODL_ask_distance_tolerance()))
        return MODL_ERR_OFFSET_DISTANCE_TOO_SMALL;
    return 0;
}

void ExcessMaterialBuilder::PreviewBody(tag_t* body, int* faceCount, tag_t** faces) {
    if (body) *body = NULL_TAG;
    if (faceCount) *faceCount = 0;
    if (faces) *faces = nullptr;
    if (!body || !m_offsetDistance || !m_offsetFacePreview) return;
    const double distance = EXP_ask_value_of_exp(m_offsetDistance);
    const std::vector<tag_t> selected = excessFacesOf(m_selectFaces);
    if (!(std::fabs(distance) > MODL_ask_distance_tolerance()) || selected.empty()) return;
    try {
        const tag_t collector = m_offsetFacePreview->GetFaceCollector();
        SC_collector_reset(collector);
        excessCopyRules(OM_ask_object_tag(m_selectFaces), collector);
        const tag_t partTag = OM_ask_object_tag(CM_ask_part(ask_cm_part()));
        EXP_edit_exp(partTag, m_offsetFacePreview->GetDistance(), FormatC("%f", distance).c_str());
        int count = 0;
        tag_t* bodies = nullptr;
        if (int code = m_offsetFacePreview->PreviewBody(&count, &bodies))
            ERROR_raise(kExcessBuilderSource, __LINE__, code, nullptr);
        const tag_t made = count > 0 ? bodies[0] : NULL_TAG;
        SM_free(bodies);
        if (!made) return;
        // The copy keeps the order of the body's faces: the selected faces
        // are found again by their places.
        int n = 0, m = 0;
        tag_t *original = nullptr, *copied = nullptr;
        QG_BODY_ask_faces(SOLID_ask_kernel_body(TOPOL_ask_body(selected.front())), &n, &original);
        QG_BODY_ask_faces(made, &m, &copied);
        std::vector<tag_t> moved;
        for (tag_t f : selected) {
            const tag_t k = TOPOL_ask_kernel_entity(f);
            for (int i = 0; i < n && i < m; ++i)
                if (original[i] == k) moved.push_back(copied[i]);
        }
        SM_free(original);
        SM_free(copied);
        *body = made;
        if (faceCount && faces && !moved.empty()) {
            *faceCount = static_cast<int>(moved.size());
            *faces = static_cast<tag_t*>(SM_alloc(sizeof(tag_t) * moved.size()));
            for (std::size_t i = 0; i < moved.size(); ++i) (*faces)[i] = moved[i];
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kExcessBuilderSource, __LINE__);
        ERROR_report(e);
    }
}

void ExcessMaterialBuilder::TransferBuilderDataToFrec(unsigned int compositeCurve, unsigned int offsetFace) {
    FEATURE_RECORD* record = get_frec();
    Ship::ExcessMaterial* p = Feature();
    if (!p) ERROR_raise(kExcessBuilderSource, __LINE__, ERROR_NULL_PTR, "null ptr");
    p->SetFace(NULL_TAG);
    if (!p->GetOffsetDistance()) p->SetOffsetDistance(m_offsetDistance);
    // A slave already recorded stays the feature's; an empty place (no edge
    // to mark when the feature was made) takes the slave made now.
    if (compositeCurve && !p->GetSlaveCompositeCurve()) {
        p->SetSlaveCompositeCurve(compositeCurve);
        FREC_add_slave_feature(record, excessRecordOf(compositeCurve), false);
    }
    if (offsetFace && !p->GetSlaveOffsetFace()) {
        p->SetSlaveOffsetFace(offsetFace);
        FREC_add_slave_feature(record, excessRecordOf(offsetFace), false);
    }
}

void ExcessMaterialBuilder::TransferBuilderDataToNewBuilder(ExcessMaterialBuilder* other) {
    if (!other) ERROR_raise(kExcessBuilderSource, __LINE__, ERROR_NULL_PTR, "null ptr");
    // The other part knows its own faces: faces picked in an occurrence of
    // it (or through references) become its prototypes' faces.
    const tag_t target = OM_ask_object_tag(other->m_selectFaces);
    SC_collector_reset(target);
    std::vector<tag_t> faces;
    for (tag_t f : excessFacesOf(m_selectFaces)) faces.push_back(excessPrototype(f));
    if (!faces.empty()) SC_add_faces_rule(target, faces);
    const tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
    EXP_edit_exp(work, other->m_offsetDistance, EXP_ask_rhs(m_offsetDistance));
}

void ExcessMaterialBuilder::CompositeCurveSlave(unsigned int* slave) {
    const std::vector<tag_t> faces = excessFacesOf(m_selectFaces);
    if (faces.empty()) return;
    std::set<tag_t> edges;
    for (tag_t f : faces) {
        tag_t* found = nullptr;
        const int n = SHIP_EXCESS_MATERIAL_find_edges(f, &found);
        for (int i = 0; i < n; ++i) edges.insert(found[i]);
        SM_free(found);
    }
    // A face that meets no cutting-side face (the cutting-side face itself)
    // is offset and marks nothing.
    if (edges.empty()) return;
    FEATURE_RECORD* existing = excessRecordOf(*slave);
    PART_part* facePart = PART_ask_part_of_object(excessPrototype(faces.front()));
    auto* builder = ModlCurveJA::CompositeCurveBuilder::Create(
        PART_ask_cm_part_of_part_p(facePart ? facePart : CM_ask_part(ask_cm_part())), existing);
    *slave = excessCommitSlave(builder, existing, [&](ModlCurveJA::CompositeCurveBuilder* b) {
        b->SetAssociative(true);
        b->SetFixAtCurrentTimestamp(false);
        b->SetHideOriginal(false);
        b->SetInheritDisplayProperties(false);
        b->SetAllowedEntityTypes(ModlCurveJA::CCURVE_ENTITIES_EDGES_ONLY);
        b->SetSources({});
        const tag_t section = b->GetSection();
        const std::vector<tag_t> list(edges.begin(), edges.end());
        std::vector<tag_t> chained;
        if (SC_section_ask_element_count(section) > 0 && SC_section_ask_chained_objects(section, 0, &chained))
            SC_section_add_chained_rule(section, chained, list, 0.0, 0.0, 0.0, nullptr);
        else
            SC_section_add_curves_rule(section, list, 0.0, 0.0, 0.0, nullptr);
    });
}

void ExcessMaterialBuilder::OffsetFaceSlave(unsigned int* slave) {
    if (excessFacesOf(m_selectFaces).empty()) return;
    FEATURE_RECORD* existing = excessRecordOf(*slave);
    auto* builder = ModlFeatureJA::OffsetFaceBuilder::Create(ask_cm_part(), existing);
    *slave = excessCommitSlave(builder, existing, [&](ModlFeatureJA::OffsetFaceBuilder* b) {
        SC_collector_reset(b->GetFaceCollector());
        excessCopyRules(OM_ask_object_tag(m_selectFaces), b->GetFaceCollector());
        // The slave's distance names the feature's expression, so that an
        // edit of the excess amount moves the faces with it.
        const tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
        EXP_edit_exp(work, b->GetDistance(), EXP_ask_name(m_offsetDistance));
    });
}

void ExcessMaterialBuilder::EditFeature(FEATURE_RECORD* record, PART_part* work) {
    Ship::ExcessMaterial* p = Feature();
    if (!p) ERROR_raise(kExcessBuilderSource, __LINE__, ERROR_INVALID_ARGUMENT, "The feature is no excess material.");
    unsigned int compositeCurve = p->GetSlaveCompositeCurve(), offsetFace = p->GetSlaveOffsetFace();
    const bool wasLocked = UPDATE_lock();
    UPDATE_set_lock_state(true);
    try {
        CompositeCurveSlave(&compositeCurve);
        if (CONTEXT_ask_work_part() != work) CONTEXT_set_work_part_quiet(work);
        OffsetFaceSlave(&offsetFace);
        if (CONTEXT_ask_work_part() != work) CONTEXT_set_work_part_quiet(work);
    } catch (...) {
        UPDATE_set_lock_state(wasLocked);
        throw;
    }
    UPDATE_set_lock_state(wasLocked);
    TransferBuilderDataToFrec(compositeCurve, offsetFace);
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

bool ExcessMaterialBuilder::CreateFeature(FEATURE_RECORD** record, PART_part* work) {
    const std::vector<tag_t> faces = excessFacesOf(m_selectFaces);
    if (faces.empty()) return false;
    const tag_t first = excessPrototype(faces.front());
    // A face whose part is only partly known gives no part to work in.
    PART_part* facePart = PART_ask_part_of_object(first);
    if (!facePart || !SHIP_UTILS_loadPartOfObject(first) || !TOPOL_ask_kernel_entity(first))
        ERROR_raisef(kExcessBuilderSource, __LINE__, MODL_ERR_FACE_NOT_LOADED, "%s",
                     ERROR_decode(MODL_ERR_FACE_NOT_LOADED));
    if (facePart != work) {
        // The feature belongs to the part of the faces: a builder there makes
        // it, and this commit updates once at its end.
        CONTEXT_set_work_part_quiet(facePart);
        auto* other = ExcessMaterialBuilderFactory::Create(PART_ask_cm_part_of_part_p(facePart), nullptr);
        int code = 0;
        try {
            TransferBuilderDataToNewBuilder(other);
            JAX_set_nested_commit(other, true);
            FEATURE_RECORD* made = nullptr;
            code = other->commit_feature(&made);
        } catch (...) {
            JAX_destroy_builder(other);
            throw;
        }
        JAX_destroy_builder(other);
        CONTEXT_set_work_part_quiet(work);
        if (code) ERROR_raise(kExcessBuilderSource, __LINE__, code, nullptr);
        return true;
    }
    unsigned int compositeCurve = 0, offsetFace = 0;
    const bool wasLocked = UPDATE_lock();
    UPDATE_set_lock_state(true);
    try {
        CompositeCurveSlave(&compositeCurve);
        OffsetFaceSlave(&offsetFace);
    } catch (...) {
        UPDATE_set_lock_state(wasLocked);
        throw;
    }
    UPDATE_set_lock_state(wasLocked);
    FEATURE_RECORD* made = nullptr;
    if (int code = CM_create_frec(ask_cm_part(), Ship::ExcessMaterialClassId, &made))
        ERROR_raise(kExcessBuilderSource, __LINE__, code, nullptr);
    init_feat_builder(ask_cm_part(), made);
    char* prefix = Feature()->ask_name_prefix();
    FREC_set_name(made, prefix);
    SM_free(prefix);
    TransferBuilderDataToFrec(compositeCurve, offsetFace);
    if (int code = CM_include_frec(made, true)) ERROR_raise(kExcessBuilderSource, __LINE__, code, nullptr);
    if (int code = CM_apply_frec(made, true)) ERROR_raise(kExcessBuilderSource, __LINE__, code, nullptr);
    // Made last in the history, the feature and its slaves were just built
    // with the amount as it now stands, and no record after them reads what
    // they made: an update would only build them again to the same result.
    // Only what the update does after its builds is left (the copies of the
    // edges marked). Made before other records, the update builds it with
    // them.
    const std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(ask_cm_part());
    if (!history.empty() && history.back() == made) {
        UPDATE_unlog_object(OM_ask_object_tag(m_offsetDistance));
        if (FEATURE_RECORD* slave = excessRecordOf(offsetFace))
            if (EXP_expression* distance = OFFSET_FACE_ask(slave).distance)
                UPDATE_unlog_object(OM_ask_object_tag(distance));
        if (int code = FMI_invoke_post_update(made)) ERROR_raise(kExcessBuilderSource, __LINE__, code, nullptr);
        made->GetParms()->PostFeatureUpdate();
    } else {
        UPDATE_log_object_created(OM_ask_object_tag(made));
    }
    *record = made;
    return true;
}

int ExcessMaterialBuilder::commit_feature(FEATURE_RECORD** record) {
    if (!record) return ERROR_NULL_PTR;
    if (int code = validate_nothrow()) return code;
    const int mark = CMERR_set_temp_undo_mark();
    PART_part* work = CONTEXT_ask_work_part();
    FEATURE_RECORD* const editing = *record;
    bool made = false;
    try {
        ExcessWorkPartRestore restore{work};
        if (editing) {
            EditFeature(editing, work);
            made = true;
        } else {
            made = CreateFeature(record, work);
        }
    } catch (Error::Exception& e) {
        CMERR_undo_and_delete_mark(mark);
        // The record made before the failure is gone with the undo.
        init_feat_builder(ask_cm_part(), editing);
        *record = editing;
        return e.askCode() ? e.askCode() : ERROR_INTERNAL;
    }
    if (int code = UNDO_ZAN_delete_to_mark(mark, nullptr))
        ERROR_raisef(kExcessBuilderSource, __LINE__, code, "Cannot delete to markd %d", mark);
    if (made && !JAX_is_nested_commit(this)) UPDATE_do_update();
    return 0;
}

void ExcessMaterialBuilder::cascade_destroy() {
    // What the builder made for itself goes with it; its references are
    // cleared first so that nothing reaches a deleted object.
    ModlFeatureJA::OffsetFaceBuilder* preview = m_offsetFacePreview;
    SC_collector* faces = m_selectFaces;
    EXP_expression* distance = m_offsetDistance;
    OM::SetReferencedObject(this, m_offsetFacePreviewAttId, static_cast<OM::Object*>(nullptr));
    OM::SetReferencedObject(this, m_selectFacesAttId, static_cast<OM::Object*>(nullptr));
    OM::SetReferencedObject(this, m_offsetDistanceAttId, static_cast<OM::Object*>(nullptr));
    if (preview) JAX_destroy_builder(preview);
    if (faces) OM_delete_object(faces);
    // A new builder's expression stays only with a feature that took it.
    if (distance && get_mode() == MODE_CREATE) {
        bool held = false;
        for (OM::Object* holder : EXP_ask_holders(distance))
            if (holder != this) held = true;
        if (!held) EXP_delete_exp(distance);
    }
    JAX_FEAT_BUILDER::cascade_destroy();
}

}  // namespace ShipJA
}  // namespace Vemo
