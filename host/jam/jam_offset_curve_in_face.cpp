// The offset-curve-in-face builder, and the interfaces that make and turn
// its expression-section sets.
#include <new>

#include "jam_internal.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/offset_curve_in_face_builder.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace Vemo {

int AOCS_builderClassId = 0;

namespace {

// Does nothing for a null tag or a tag whose object is gone, so callers need not test first.
void deleteBuilderObject(tag_t t) {
    if (OM::Object* o = t ? TAG_ask_pointer_of_tag(t) : nullptr) OM_delete_object(o);
}

}  // namespace

AOCS_builder::~AOCS_builder() = default;

OM::Object* AOCS_builder::CreateObject(void* memory, int classId, void* context) {
    return memory ? new (memory) AOCS_builder(classId, context) : nullptr;
}

// With a record the builder starts from that feature's data; without one it starts with an empty
// collector and the modelling tolerances. Both argument checks come before the object is created,
// so a raise there leaves no builder behind.
AOCS_builder* AOCS_builder::Create(CM_part* part, FEATURE_RECORD* record) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No part for the offset-curve builder.");
    if (record && !AOCS_is_offset_curve(record))
        ERROR_raise(__FILE__, __LINE__, AOCS_ERR_NOT_OFFSET, "The feature is no offset curve in faces.");
    OM::PartitionScope scope(PART_ask_partition(CM_ask_part(part)));
    auto* b = static_cast<AOCS_builder*>(OM_create_object(AOCS_builderClassId));
    b->init_feat_builder(part, record);
    if (record) {
        b->m_data = AOCS_ask(record);
        // The builder works on a copy of the collector, so changing its faces does not alter the
        // record's own. The set tags are taken over as they are.
        b->m_data.faces = SC_collector_copy(b->m_data.faces);
    } else {
        b->m_data.faces = SC_create_face_collector();
        b->m_data.options.distanceTolerance = MODL_ask_distance_tolerance();
        b->m_data.options.angleTolerance = MODL_ask_angle_tolerance();
    }
    // Remembers which collector the builder made and must delete. It equals m_data.faces until
    // SetFaces puts in another.
    b->m_ownFaces = b->m_data.faces;
    return b;
}

// Replaces the face collector and deletes the old one only if the builder made it. Later
// replacements delete nothing, because m_ownFaces is null from then on.
void AOCS_builder::SetFaces(tag_t collector) {
    // Without this return, passing the builder's own collector back in would delete it and then
    // store its dead tag.
    if (collector == m_data.faces) return;
    if (m_data.faces == m_ownFaces) {
        deleteBuilderObject(m_ownFaces);
        m_ownFaces = NULL_TAG;
    }
    m_data.faces = collector;
}

// An index out of range gives NULL_TAG instead of raising.
tag_t AOCS_builder::GetSet(int index) const {
    return index >= 0 && index < GetSetCount() ? m_data.sets[static_cast<std::size_t>(index)] : NULL_TAG;
}

void AOCS_builder::AppendSet(tag_t set) {
    if (!AOCS_is_expression_section_set(set))
        ERROR_raisef(__FILE__, __LINE__, AOCS_ERR_NOT_OFFSET, "%u is no expression-section set.", set);
    m_data.sets.push_back(set);
}

void AOCS_builder::ReplaceSets(const std::vector<tag_t>& sets) {
    // Every tag is tested before the assignment, so one bad tag leaves the old sets in place.
    for (tag_t s : sets)
        if (!AOCS_is_expression_section_set(s))
            ERROR_raisef(__FILE__, __LINE__, AOCS_ERR_NOT_OFFSET, "%u is no expression-section set.", s);
    m_data.sets = sets;
}

// Exactly zero asks for the modelling default. A negative angle is stored as given and is refused
// later by validate_nothrow.
void AOCS_builder::SetAngleTolerance(double degrees) {
    m_data.options.angleTolerance = degrees == 0.0 ? MODL_ask_angle_tolerance() : degrees;
}

// Goes through the single setters, so an angle of 0 again means the default. The distance
// tolerance is not among these options and keeps its value.
void AOCS_builder::SetOptions(int method, bool associative, bool projectInput, bool joinOutput,
                              bool skipFailedChains, double angleTolerance, bool approximateOutput) {
    SetOffsetMethod(method);
    SetAssociative(associative);
    SetProjectInput(projectInput);
    SetJoinOutput(joinOutput);
    SetSkipFailedChains(skipFailedChains);
    SetAngleTolerance(angleTolerance);
    SetApproximateOutput(approximateOutput);
}

// Returns a code for the first failed test and 0 when the data can be used. Both commit_feature
// and Evaluate call it before doing any work.
int AOCS_builder::validate_nothrow() {
    if (m_data.options.method != AOCS_METHOD_ALONG_FACES) return AOCS_ERR_UNSUPPORTED;
    // The null test comes first, so the collector is asked for its faces only when there is one.
    if (!m_data.faces || SC_ask_faces(m_data.faces).empty() || m_data.sets.empty()) return AOCS_ERR_BAD_INPUT;
    // Written as "not greater than zero" so that a NaN tolerance is refused along with zero and
    // negative ones.
    if (!(m_data.options.distanceTolerance > 0) || !(m_data.options.angleTolerance > 0)) return AOCS_ERR_BAD_INPUT;
    return 0;
}

// A null *record makes a new feature and a set one is edited. On failure the work is rolled back
// to the mark, and *record stays null if it came in null, because it is assigned only once
// AOCS_create has returned.
int AOCS_builder::commit_feature(FEATURE_RECORD** record) {
    if (int code = validate_nothrow()) return code;
    // Set after validation, so the early return above has no mark to remove.
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "Offset curve builder");
    try {
        if (*record) {
            AOCS_edit(*record, m_data);
            // The code is raised, not returned, so that a failed update reaches the rollback
            // below.
            if (int code = CM_apply_frec(*record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
        } else {
            *record = AOCS_create(ask_cm_part(), m_data);
        }
    } catch (const Error::Exception& e) {
        CMERR_undo_and_delete_mark(mark);
        // An exception that carries code 0 must not look like success, so it is reported as
        // ERROR_INTERNAL.
        return e.askCode() ? e.askCode() : ERROR_INTERNAL;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
    // The builder goes on with the record's own sets (the record copied the
    // others); its collector stays its own.
    m_data.sets = AOCS_ask(*record).sets;
    return 0;
}

// Computes the curves from the builder's present data without touching a record, and sets no undo
// mark of its own.
int AOCS_builder::Evaluate(std::vector<tag_t>* curves, std::vector<QG_INTERVAL_t>* intervals) {
    if (!curves || !intervals) return ERROR_NULL_PTR;
    if (int code = validate_nothrow()) return code;
    try {
        AOCS_evaluate(ask_cm_part(), m_data, curves, intervals);
    } catch (const Error::Exception& e) {
        return e.askCode() ? e.askCode() : ERROR_INTERNAL;
    }
    return 0;
}

// Reports the collector only while the builder still owns it; after SetFaces has replaced it there
// is nothing to report.
void AOCS_builder::ask_objects_made_for_itself(std::vector<tag_t>& objects) const {
    if (m_ownFaces) objects.push_back(m_ownFaces);
}

void AOCS_builder::cascade_destroy() {
    // Only the collector the builder made is its own: the sets are their
    // makers', the record keeps copies.
    deleteBuilderObject(m_ownFaces);
    // Cleared before the base class runs, so that ask_objects_made_for_itself cannot name the
    // deleted collector from here on.
    m_ownFaces = NULL_TAG;
    JAX_FEAT_BUILDER::cascade_destroy();
}

namespace {
// Builders live for one program step and are never saved.
OM::HostClassRegistration g_offsetCurveBuilderClass("Vemo::AOCS_builder", "Vemo::JAX_FEAT_BUILDER",
                                                    &AOCS_builderClassId, 0, nullptr, 0, &AOCS_builder::CreateObject,
                                                    [](void*) -> unsigned int { return sizeof(AOCS_builder); });

class PartInterface final : public JAM::Part_Interface {
public:
    void CreateExpressionSectionSet(tag_t part, tag_t section, const char* formula, const char* name,
                                    tag_t* set) override {
        // Tested before the set is made; otherwise a set would be created with no way to hand back
        // its tag.
        if (!set) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "CreateExpressionSectionSet: no output");
        *set = AOCS_create_expression_section_set(part, section, formula, name);
    }
};

class ExpressionSectionSetInterface final : public JAM::ExpressionSectionSet_Interface {
public:
    void SetReverseDirection(tag_t set, bool reverse) override { AOCS_set_set_reverse(set, reverse); }
    bool GetReverseDirection(tag_t set) override { return AOCS_set_ask_reverse(set); }
};
}  // namespace

namespace JAM {
namespace Internal {
// Registered when interfaces are first asked for, as the host's other
// interfaces are.
void EnsureOffsetCurveInterfaces() {
    // Statics are built once, on the first call. The interfaces stand before the initialisers that
    // point to them, so they are also destroyed after them.
    static PartInterface part;
    static ExpressionSectionSetInterface sets;
    static const ClassInitializer partClass("Part", nullptr, &part);
    static const ClassInitializer setClass("ExpressionSectionSet", nullptr, &sets);
}
}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo
