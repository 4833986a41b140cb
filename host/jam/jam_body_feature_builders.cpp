// The builders of the block, boolean and trim features.
#include <cmath>
#include <new>

#include "vemo/body_feature_builders.h"
#include "feature_builder_commit.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace Vemo {

// Holds the parameters of a block, boolean or trim feature while they are edited and turns them
// into a feature on commit. Each class has two Create overloads: one constructs in memory it is
// handed, the other makes a builder for a part through Jam::MakeBuilder, initialises it and, given
// an existing record, loads that record's parameters. validate_nothrow answers bad input with an
// error code instead of raising. commit_feature passes Jam::CommitFeature one lambda that creates
// the feature and one that edits an existing record.
int BLOCK_FEAT_BUILDERClassId = 0;
int BOOLEAN_FEAT_BUILDERClassId = 0;
int TRIM_BODY_FEAT_BUILDERClassId = 0;

namespace {

// Builders live for one program step and are never saved.
OM::HostClassRegistration g_block("Vemo::BLOCK_FEAT_BUILDER", "Vemo::JAX_FEAT_BUILDER", &BLOCK_FEAT_BUILDERClassId, 0,
                                  nullptr, 0, &BLOCK_FEAT_BUILDER::Create,
                                  [](void*) -> unsigned int { return sizeof(BLOCK_FEAT_BUILDER); });
// The class in the size callback must match the one Create constructs: Create builds in place and
// does not check how much memory it got.
OM::HostClassRegistration g_boolean("Vemo::BOOLEAN_FEAT_BUILDER", "Vemo::JAX_FEAT_BUILDER",
                                    &BOOLEAN_FEAT_BUILDERClassId, 0, nullptr, 0, &BOOLEAN_FEAT_BUILDER::Create,
                                    [](void*) -> unsigned int { return sizeof(BOOLEAN_FEAT_BUILDER); });
OM::HostClassRegistration g_trim("Vemo::TRIM_BODY_FEAT_BUILDER", "Vemo::JAX_FEAT_BUILDER",
                                 &TRIM_BODY_FEAT_BUILDERClassId, 0, nullptr, 0, &TRIM_BODY_FEAT_BUILDER::Create,
                                 [](void*) -> unsigned int { return sizeof(TRIM_BODY_FEAT_BUILDER); });

}  // namespace

// --- Block ---------------------------------------------------------------------

OM::Object* BLOCK_FEAT_BUILDER::Create(void* memory, int classId, void* context) {
    // Placement new needs real storage, so null memory is passed back as a null object instead of
    // being constructed in.
    return memory ? new (memory) BLOCK_FEAT_BUILDER(classId, context) : nullptr;
}

BLOCK_FEAT_BUILDER* BLOCK_FEAT_BUILDER::Create(CM_part* part, FEATURE_RECORD* record) {
    auto* b = Jam::MakeBuilder<BLOCK_FEAT_BUILDER>(BLOCK_FEAT_BUILDERClassId, part);
    b->init_feat_builder(part, record);
    // Runs after init_feat_builder and overwrites the members with the record's values. Without a
    // record they stay as the constructor and the initialisation left them.
    if (record) BLOCK_ask(record, &b->m_kind, b->m_origin, b->m_corner);
    return b;
}

void BLOCK_FEAT_BUILDER::GetOriginPoint(double origin[3]) const {
    for (int i = 0; i < 3; ++i) origin[i] = m_origin[i];
}
void BLOCK_FEAT_BUILDER::SetOriginPoint(const double origin[3]) {
    for (int i = 0; i < 3; ++i) m_origin[i] = origin[i];
}
void BLOCK_FEAT_BUILDER::GetPointXcYcZc(double corner[3]) const {
    for (int i = 0; i < 3; ++i) corner[i] = m_corner[i];
}
void BLOCK_FEAT_BUILDER::SetPointXcYcZc(const double corner[3]) {
    for (int i = 0; i < 3; ++i) m_corner[i] = corner[i];
}

// The two points are opposite corners, so they must differ by more than the tolerance along all
// three axes. The sign is free: origin (0,0,0) with corner (10,-5,2) passes, while corner
// (10,-5,0) fails on the third axis because the block would be flat. Writing the test as "not
// greater than" also rejects a NaN coordinate, which a plain "less or equal" would let through.
int BLOCK_FEAT_BUILDER::validate_nothrow() {
    if (m_kind != BLOCK_KIND_TWO_POINTS) return BODYF_ERR_BAD_BLOCK;
    const double tol = MODL_ask_distance_tolerance();
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(m_corner[i] - m_origin[i]) > tol)) return BODYF_ERR_BAD_BLOCK;
    return 0;
}

// The lambdas capture by reference, so they read the kind and both points when CommitFeature runs
// them, not when they are built.
int BLOCK_FEAT_BUILDER::commit_feature(FEATURE_RECORD** record) {
    return Jam::CommitFeature(
        record, "Body feature builder", [&] { return BLOCK_create(ask_cm_part(), m_kind, m_origin, m_corner); },
        [&](FEATURE_RECORD* r) { BLOCK_edit(r, m_kind, m_origin, m_corner); });
}

// --- Boolean -------------------------------------------------------------------

OM::Object* BOOLEAN_FEAT_BUILDER::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) BOOLEAN_FEAT_BUILDER(classId, context) : nullptr;
}

BOOLEAN_FEAT_BUILDER* BOOLEAN_FEAT_BUILDER::Create(CM_part* part, FEATURE_RECORD* record) {
    auto* b = Jam::MakeBuilder<BOOLEAN_FEAT_BUILDER>(BOOLEAN_FEAT_BUILDERClassId, part);
    b->init_feat_builder(part, record);
    if (record) b->m_data = BOOLEAN_ask(record);
    return b;
}

int BOOLEAN_FEAT_BUILDER::validate_nothrow() {
    if (!m_data.target || m_data.tools.empty()) return BODYF_ERR_BAD_BOOLEAN;
    // A range check on the enumeration: it holds as long as the permitted operations lie between
    // BOOLEAN_UNITE and BOOLEAN_INTERSECT. An operation added outside these bounds is refused
    // here.
    if (m_data.operation < BOOLEAN_UNITE || m_data.operation > BOOLEAN_INTERSECT) return BODYF_ERR_BAD_BOOLEAN;
    return 0;
}

int BOOLEAN_FEAT_BUILDER::commit_feature(FEATURE_RECORD** record) {
    return Jam::CommitFeature(
        record, "Body feature builder", [&] { return BOOLEAN_create(ask_cm_part(), m_data); },
        [&](FEATURE_RECORD* r) { BOOLEAN_edit(r, m_data); });
}

// --- Trim ----------------------------------------------------------------------

OM::Object* TRIM_BODY_FEAT_BUILDER::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) TRIM_BODY_FEAT_BUILDER(classId, context) : nullptr;
}

TRIM_BODY_FEAT_BUILDER* TRIM_BODY_FEAT_BUILDER::Create(CM_part* part, FEATURE_RECORD* record) {
    auto* b = Jam::MakeBuilder<TRIM_BODY_FEAT_BUILDER>(TRIM_BODY_FEAT_BUILDERClassId, part);
    b->init_feat_builder(part, record);
    if (record) b->m_data = TRIM_ask(record);
    return b;
}

// Needs at least one body to trim and a tool to trim with. The reversal flag is not checked, since
// both of its values are meaningful.
int TRIM_BODY_FEAT_BUILDER::validate_nothrow() {
    if (m_data.targets.empty() || !m_data.tool) return BODYF_ERR_BAD_TRIM;
    return 0;
}

int TRIM_BODY_FEAT_BUILDER::commit_feature(FEATURE_RECORD** record) {
    return Jam::CommitFeature(
        record, "Body feature builder", [&] { return TRIM_create(ask_cm_part(), m_data); }, [&](FEATURE_RECORD* r) { TRIM_edit(r, m_data); });
}

// Without a tool the answer is an empty list, and the face query is not made on a null tool.
std::vector<tag_t> TRIMBODY_tool_data::AskFaces() const {
    return m_data->tool ? SC_ask_face_references(m_data->tool) : std::vector<tag_t>{};
}

bool TRIMBODY_tool_data::IsReversed() const { return m_data->reverse; }

// Changes the data behind the pointer, not a copy, so whoever shares that data sees the new side
// at once. Two calls restore the first state.
void TRIMBODY_tool_data::ToggleReversal() { m_data->reverse = !m_data->reverse; }

}  // namespace Vemo
