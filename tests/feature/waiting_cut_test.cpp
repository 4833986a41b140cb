// Records whose builds only cut a block the update builds again: the walk
// lets their cuts wait and makes them after the last of them. A punch of the
// tests' own is such a record: its build counts itself on its parameters (an
// undoable change besides its cut) and hands the walk a 5 x 5 mm tool through
// the block; it may be told to raise a user abort from its build or its cut,
// or to refuse its cut. Cutting several together it leaves to the one-by-one
// fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "block_feature.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

class Punch : public FEATURE_PARMS {
public:
    tag_t m_block = NULL_TAG;  // the block record it cuts
    double m_x = 0;            // where, along the block's x (m)
    int m_builds = 0;          // builds that stood
    bool m_abortBuild = false;
    int m_failCut = 0;         // its cut raises this code
    static OM::AttributeId blockAtt, xAtt, buildsAtt, abortBuildAtt, failCutAtt;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) Punch(classId, context) : nullptr;
    }

protected:
    Punch(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};
OM::AttributeId Punch::blockAtt, Punch::xAtt, Punch::buildsAtt, Punch::abortBuildAtt, Punch::failCutAtt;
int g_punchClassId = 0;

Punch* PunchOf(FEATURE_RECORD* r) { return static_cast<Punch*>(r->GetParms()); }
tag_t BlockBodyOf(const Punch* p) { return FREC_ask_body(FREC_ask_frec_of_object(p->m_block)); }

void CutPunchTools(FEATURE_RECORD* record, tag_t target, const std::vector<tag_t>& tools) {
    if (const int code = PunchOf(record)->m_failCut) {
        for (tag_t t : tools) QG_ENTITY_delete(1, &t);
        ERROR_raise(__FILE__, __LINE__, code, "punch refused");
    }
    QG_BODY_boolean_o_t options{1, QG_boolean_subtract, 0.0};
    int n = 0;
    tag_t* bodies = nullptr;
    QG_RESULT_r_t result{};
    QG_BODY_boolean(target, static_cast<int>(tools.size()), tools.data(), &options, &n, &bodies, nullptr, &result);
    SM_free(bodies);
    QG_RESULT_r_f(&result);
}

bool LeavePunchesToOneByOne(tag_t, const std::vector<FEATURE_RECORD*>&, const std::vector<std::vector<tag_t>>&) {
    return false;
}

int BuildPunch(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    Punch* p = PunchOf(record);
    OM_set_int(p, Punch::buildsAtt, p->m_builds + 1);
    if (p->m_abortBuild) ERROR_raise(__FILE__, __LINE__, ERROR_USER_ABORTED, nullptr);
    return 0;
}

int ApplyPunch(FEATURE_RECORD* record, int, int, int, OM::Set*) {
    const Punch* p = PunchOf(record);
    const tag_t target = SOLID_ask_kernel_body(BlockBodyOf(p));
    QG_AXIS2_sf_t frame = {{p->m_x, 0.02, -0.05}, {0, 0, 1}, {1, 0, 0}};
    tag_t tool = NULL_TAG;
    QG_BODY_create_solid_block(0.005, 0.005, 0.2, &frame, &tool);
    if (!UPDATE_defer_cut(record, target, {tool}, &CutPunchTools, &LeavePunchesToOneByOne))
        CutPunchTools(record, target, {tool});
    return 0;
}

int AskPunchParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    parents->Insert(PunchOf(record)->m_block);
    return 0;
}

int AskPunchBodyParents(FEATURE_RECORD* record, OM::Set* parents) {
    if (tag_t bref = BREF_ask_bref_of_eidbody(BlockBodyOf(PunchOf(record)))) parents->Insert(bref);
    return 0;
}

// Punches and cutting extrusions only cut their body parents.
bool PunchesAndExtrusionsOnlyCut(FEATURE_RECORD* record) {
    if (!record || !record->GetParms()) return false;
    if (record->GetParms()->GetClassId() == g_punchClassId) return true;
    if (!EXTRUDE_is_sheet_extrusion(record)) return false;
    int bodyType = 0, booleanType = 0;
    tag_t target = NULL_TAG;
    EXTRUDE_SHEET_ask_boolean(record, &bodyType, &booleanType, &target);
    return booleanType == EXTRUDE_BOOLEAN_SUBTRACT;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void RegisterPunch() {
    static bool done = false;
    if (done) return;
    done = true;
    static OM::ClassAttributeStruct attrs[] = {
        OM::HostAttribute(&g_punchClassId, &Punch::blockAtt, "m_block", offsetof(Punch, m_block), OM::OM_TYPE_TAG, 1),
        OM::HostAttribute(&g_punchClassId, &Punch::xAtt, "m_x", offsetof(Punch, m_x), OM::OM_TYPE_REAL, 2),
        OM::HostAttribute(&g_punchClassId, &Punch::buildsAtt, "m_builds", offsetof(Punch, m_builds),
                          OM::OM_TYPE_INTEGER, 3),
        OM::HostAttribute(&g_punchClassId, &Punch::abortBuildAtt, "m_abortBuild", offsetof(Punch, m_abortBuild), 0, 4),
        OM::HostAttribute(&g_punchClassId, &Punch::failCutAtt, "m_failCut", offsetof(Punch, m_failCut),
                          OM::OM_TYPE_INTEGER, 5),
    };
    static OM::HostClassRegistration registration("Fx::Punch", "Vemo::FEATURE_PARMS", &g_punchClassId,
                                                  OM::OM_CLASS_SUB_OBJECT, attrs, 5, &Punch::Create,
                                                  [](void*) -> unsigned int { return sizeof(Punch); });
    FMI_set_create_body(g_punchClassId, &BuildPunch);
    FMI_set_apply_feature(g_punchClassId, &ApplyPunch);
    FMI_set_ask_parents(g_punchClassId, &AskPunchParents);
    FMI_set_ask_body_parents(g_punchClassId, &AskPunchBodyParents);
    UPDATE_set_cuts_only_fn(&PunchesAndExtrusionsOnlyCut);
}
#pragma GCC diagnostic pop

// A 100 mm block (x, y -50..50, z 0..100) and punches through it.
class WaitingCuts : public ::testing::Test {
protected:
    void SetUp() override {
        Fx::RegisterBlock();
        RegisterPunch();
    }
    void TearDown() override { PART_close_all(); }

    void NewPart() {
        PART_close_all();
        part = PART_create_part((::testing::TempDir() + "waiting_cuts.prt").c_str(), PART_UNITS_METRIC);
        cm = PART_ask_cm_part_of_part_p(part);
        block = Fx::MakeBlock(cm, "100");
    }

    FEATURE_RECORD* MakePunch(double x) {
        FEATURE_RECORD* r = nullptr;
        if (int code = CM_create_frec(cm, g_punchClassId, &r)) ADD_FAILURE() << ERROR_decode(code);
        OM_set_tag(PunchOf(r), Punch::blockAtt, OM_ask_object_tag(block));
        OM_set_double(PunchOf(r), Punch::xAtt, x);
        CM_include_frec(r, true);
        CM_apply_frec(r, true);
        return r;
    }
    // Cubic millimetres of the block.
    double Volume() const {
        tag_t body = FREC_ask_kernel_body(block);
        double amount = 0, mass = 0, c[3];
        QG_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &amount, &mass, c, nullptr, nullptr);
        return amount * 1e9;
    }
    // The punches' tools the kernel still holds: live bodies of a tool's
    // 5 x 5 x 200 mm.
    std::size_t ToolsLeft() const {
        int n = 0;
        tag_t* bodies = nullptr;
        QG_SESSION_ask_bodies(&n, &bodies);
        std::size_t tools = 0;
        for (int i = 0; i < n; ++i) {
            double amount = 0, mass = 0, c[3];
            QG_TOPOL_eval_mass_props(1, &bodies[i], 1.0, nullptr, &amount, &mass, c, nullptr, nullptr);
            if (std::fabs(amount * 1e9 - 5.0 * 5 * 200) < 1e-6) ++tools;
        }
        SM_free(bodies);
        return tools;
    }
    static int Builds(FEATURE_RECORD* r) { return PunchOf(r)->m_builds; }
    static tag_t Tag(FEATURE_RECORD* r) { return OM_ask_object_tag(r); }

    PART_part* part = nullptr;
    CM_part* cm = nullptr;
    FEATURE_RECORD* block = nullptr;
};

constexpr double kBlockMm3 = 100.0 * 100 * 100;
constexpr double kHoleMm3 = 5.0 * 5 * 100;

// A user abort while a punch's cut waits, from a later punch's build or from
// the cuts made at the end: the waiting tools go, the punches are out of
// date and not reported rebuilt, and the next update makes every hole.
TEST_F(WaitingCuts, AnAbortLeavesNoToolAndNoPunchBuiltWithoutItsCut) {
    struct Case {
        const char* what;
        bool abortBuild;
        int failCut;
        // The punches whose builds the abort undid: a build the abort left
        // under way is undone by its record's own failure.
        std::vector<int> undone;
    } cases[] = {{"the second punch's build aborts", true, 0, {0}},
                 {"the second punch's cut aborts", false, ERROR_USER_ABORTED, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewPart();
        FEATURE_RECORD* first = MakePunch(-0.03);
        FEATURE_RECORD* second = MakePunch(0.03);
        ASSERT_NEAR(Volume(), kBlockMm3 - 2 * kHoleMm3, 1e-6);
        const int firstBuilds = Builds(first), secondBuilds = Builds(second);
        OM_set_logical(PunchOf(second), Punch::abortBuildAtt, c.abortBuild);
        OM_set_int(PunchOf(second), Punch::failCutAtt, c.failCut);
        FREC_mark_out_of_date(block);
        int code = 0;
        try {
            UPDATE_do_update();
        } catch (const Error::Exception& e) {
            code = e.askCode();
        }
        EXPECT_EQ(code, ERROR_USER_ABORTED);
        EXPECT_EQ(UNDO_ZAN_ask_mark_count(), 0);
        EXPECT_EQ(ToolsLeft(), 0u);
        for (int i : c.undone) {
            FEATURE_RECORD* p = i ? second : first;
            EXPECT_NE(FREC_ask_state(p) & FREC_STATE_OUT_OF_DATE, 0) << i;
            const std::vector<tag_t>& rebuilt = Update::AskLastReport().rebuilt;
            EXPECT_EQ(std::count(rebuilt.begin(), rebuilt.end(), Tag(p)), 0) << i;
        }
        EXPECT_EQ(Builds(first), firstBuilds);
        EXPECT_EQ(Builds(second), secondBuilds);

        OM_set_logical(PunchOf(second), Punch::abortBuildAtt, false);
        OM_set_int(PunchOf(second), Punch::failCutAtt, 0);
        EXPECT_EQ(UPDATE_do_update(), 0);
        EXPECT_NEAR(Volume(), kBlockMm3 - 2 * kHoleMm3, 1e-6);
        EXPECT_EQ(Builds(first), firstBuilds + 1);
        EXPECT_EQ(Builds(second), secondBuilds + 1);
        EXPECT_EQ(ToolsLeft(), 0u);
    }
}

// The middle one of three waiting punches cannot cut: its whole build is
// undone (its count is what it was before the update) and it fails with its
// own code, while the punches either side of it cut their holes once.
TEST_F(WaitingCuts, APunchWhoseCutFailsIsUndoneWholeAndTheOthersCut) {
    NewPart();
    FEATURE_RECORD* punches[] = {MakePunch(-0.03), MakePunch(0.0), MakePunch(0.03)};
    ASSERT_NEAR(Volume(), kBlockMm3 - 3 * kHoleMm3, 1e-6);
    int before[3];
    for (int i = 0; i < 3; ++i) before[i] = Builds(punches[i]);
    OM_set_int(PunchOf(punches[1]), Punch::failCutAtt, ERROR_INVALID_ARGUMENT);
    FREC_mark_out_of_date(block);
    EXPECT_EQ(UPDATE_do_update(), ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(Update::AskLastReport().failed, std::vector<tag_t>{Tag(punches[1])});
    EXPECT_NE(FREC_ask_state(punches[1]) & FREC_STATE_FAILED, 0);
    const std::vector<Diagnostic::Entry> d = Diagnostic::AskDiagnostics(Tag(punches[1]));
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].code, ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(Builds(punches[1]), before[1]);
    for (int i : {0, 2}) {
        EXPECT_EQ(Builds(punches[i]), before[i] + 1) << i;
        EXPECT_EQ(FREC_ask_state(punches[i]) & (FREC_STATE_FAILED | FREC_STATE_OUT_OF_DATE), 0) << i;
    }
    EXPECT_NEAR(Volume(), kBlockMm3 - 2 * kHoleMm3, 1e-6);
    EXPECT_EQ(ToolsLeft(), 0u);
}

// A punch moved along its block after the block was moved up the history:
// the walk goes back to the block where it stands now, builds it again and
// cuts the one hole where the punch now is (not a second hole in the block
// as its last build left it).
TEST_F(WaitingCuts, AMovedPunchCutsItsBlockAgainAfterTheBlockWasMovedUpTheHistory) {
    NewPart();
    FEATURE_RECORD* first = block;
    block = Fx::MakeBlock(cm, "100");
    FEATURE_RECORD* punch = MakePunch(-0.03);
    ASSERT_EQ(UPDATE_do_update(), 0);
    ASSERT_NEAR(Volume(), kBlockMm3 - kHoleMm3, 1e-6);
    FREC_reorder_before(first, {block});
    ASSERT_EQ(FREC_ask_all_frecs_of_part(cm), (std::vector<FEATURE_RECORD*>{block, first, punch}));
    ASSERT_EQ(UPDATE_do_update(), 0);
    ASSERT_NEAR(Volume(), kBlockMm3 - kHoleMm3, 1e-6);

    const int builds = Builds(punch);
    OM_set_double(PunchOf(punch), Punch::xAtt, 0.03);
    FREC_mark_out_of_date(punch);
    EXPECT_EQ(UPDATE_do_update(), 0);
    const std::vector<tag_t>& rebuilt = Update::AskLastReport().rebuilt;
    EXPECT_EQ(std::count(rebuilt.begin(), rebuilt.end(), Tag(block)), 1);
    EXPECT_EQ(std::count(rebuilt.begin(), rebuilt.end(), Tag(first)), 0);
    EXPECT_EQ(Builds(punch), builds + 1);
    EXPECT_EQ(FREC_ask_state(block) & FREC_STATE_OUT_OF_DATE, 0);
    EXPECT_NEAR(Volume(), kBlockMm3 - kHoleMm3, 1e-6);
    EXPECT_EQ(ToolsLeft(), 0u);
}

}  // namespace
