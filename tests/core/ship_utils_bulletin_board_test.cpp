// Making a feature's new faces known to the host before its update ends: a
// notch feature cuts a corner out of a box record's body while it is
// applied and processes the bulletin board for itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>

#include "ship/no/ind/core/ship_utils_feature_tree.h"
#include "ship_fixture.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/feature_bulletin.h"
#include "vemo/kernel.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/kernel_ops.h"
#include "vemo/om_host.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

std::vector<tag_t> kernelFaces(tag_t kernelBody) {
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(kernelBody, &n, &faces);
    std::vector<tag_t> out(faces, faces + n);
    SM_free(faces);
    std::sort(out.begin(), out.end());
    return out;
}

int boardStatus() {
    int s = -1;
    QG_BULLETIN_ask_status(&s);
    return s;
}

int boardSize() {
    int n = -1;
    QG_BULLETIN_ask_entries(&n, nullptr);
    return n;
}

// What the notch saw while it was applied.
struct Seen {
    std::vector<tag_t> before, after;  // kernel faces of the cut body
    int statusBefore = -1, statusAfter = -1, entriesAfter = -1;
} g_seen;

class Notch : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) Notch(classId, context) : nullptr;
    }

protected:
    Notch(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};
int NotchClassId = 0;

int noBody(FEATURE_RECORD*, int, int* body) {
    *body = 0;
    return 0;
}

// Cuts a 20 mm cube off the top corner at the largest x and y of the box
// the record uses (100 x 60 x 40 mm from the origin).
int cutCorner(FEATURE_RECORD* record, int, int, int, OM::Set*) {
    tag_t target = SOLID_ask_kernel_body(FREC_ask_body_eids(record).front());
    g_seen.before = kernelFaces(target);
    QG_AXIS2_sf_t frame = {{0.1, 0.06, 0.03}, {0, 0, 1}, {1, 0, 0}};
    tag_t tool = NULL_TAG;
    QG_BODY_create_solid_block(0.02, 0.02, 0.02, &frame, &tool);
    QG_BODY_boolean_o_t o = {1, QG_boolean_subtract, 0};
    int n = 0;
    tag_t* bodies = nullptr;
    QG_BODY_boolean(target, 1, &tool, &o, &n, &bodies, nullptr, nullptr);
    SM_free(bodies);
    g_seen.after = kernelFaces(target);
    g_seen.statusBefore = boardStatus();
    SHIP_UTILS_process_bulletin_board(record);
    g_seen.statusAfter = boardStatus();
    g_seen.entriesAfter = boardSize();
    return 0;
}

void registerNotch() {
    static bool done = false;
    if (done) return;
    done = true;
    static OM::HostClassRegistration registration1("Test::Notch", "Vemo::FEATURE_PARMS", &NotchClassId, OM::OM_CLASS_SUB_OBJECT,
                                  nullptr, 0, &Notch::Create, [](void*) -> unsigned int { return sizeof(Notch); });
    FMI_set_create_body(NotchClassId, &noBody);
    FMI_set_apply_feature(NotchClassId, &cutCorner);
}

class ShipBulletinBoard : public ::testing::Test {
protected:
    void SetUp() override {
        registerNotch();
        g_seen = Seen();
        m_part = ShipFx::NewPart("bulletin");
        m_box = ShipFx::MakeBox(m_part, 100, 60, 40);
    }
    void TearDown() override {
        PART_close_all();
        QG_BULLETIN_set_status(QG_BULLETIN_status_off);
        QG_BULLETIN_empty();
    }
    // A notch on the box's body, included and applied.
    FEATURE_RECORD* notchTheBox() {
        FEATURE_RECORD* r = nullptr;
        EXPECT_EQ(CM_create_frec(PART_ask_cm_part_of_part_p(m_part), NotchClassId, &r), 0);
        tag_t ref = BREF_ask_bref_of_eidbody(ShipFx::BodyOf(m_box));
        CM_create_frec_mbf(r, 1, &ref, false);
        CM_include_frec(r, true);
        EXPECT_EQ(CM_apply_frec(r, true), 0);
        return r;
    }
    PART_part* m_part = nullptr;
    FEATURE_RECORD* m_box = nullptr;
};

TEST_F(ShipBulletinBoard, TheCutsNewFacesGetHostFacesOfTheNotch) {
    tag_t body = ShipFx::BodyOf(m_box);
    int redrawn = DISP_ask_regeneration_count(body);
    FEATURE_RECORD* notch = notchTheBox();

    std::vector<tag_t> made;
    std::set_difference(g_seen.after.begin(), g_seen.after.end(), g_seen.before.begin(), g_seen.before.end(),
                        std::back_inserter(made));
    ASSERT_EQ(made.size(), 3u);
    for (tag_t k : made) {
        tag_t face = TOPOL_ask_object_of_kernel(k);
        ASSERT_NE(face, NULL_TAG);
        EXPECT_EQ(TOPOL_ask_frec(face), notch);
        Attr::SetUserAttribute(face, "", "VUZ_TYPE", Attr::Value(UString("Notch")));
        Attr::UserAttribute read;
        ASSERT_TRUE(Attr::GetUserAttribute(face, "VUZ_TYPE", Attr::TYPE_STRING, &read));
        EXPECT_EQ(read.value.GetString().str(), "Notch");
    }
    // Faces that were there before, trimmed or untouched, stay the box's.
    for (tag_t k : g_seen.after) {
        if (!std::binary_search(made.begin(), made.end(), k)) {
            EXPECT_EQ(TOPOL_ask_frec(TOPOL_ask_object_of_kernel(k)), m_box);
        }
    }

    EXPECT_TRUE(FREC_ask_state(notch) & FREC_STATE_ADDED);
    EXPECT_EQ(g_seen.statusBefore, QG_BULLETIN_status_on);  // the update records the build
    EXPECT_EQ(g_seen.statusAfter, QG_BULLETIN_status_on);
    EXPECT_EQ(g_seen.entriesAfter, 0);
    EXPECT_EQ(boardStatus(), QG_BULLETIN_status_off);  // and puts the status back afterwards
    // The host's own board: the cut body was redrawn once, and nothing waits.
    EXPECT_EQ(DISP_ask_regeneration_count(body), redrawn + 1);
    EXPECT_TRUE(FEATURE_ask_host_bulletin_board().empty());
}

TEST_F(ShipBulletinBoard, TheStatusIsPutBackAndTheBoardEmptied) {
    for (int status : {QG_BULLETIN_status_off, QG_BULLETIN_status_on}) {
        SCOPED_TRACE(status == QG_BULLETIN_status_off ? "off" : "on");
        QG_BULLETIN_set_status(status);
        tag_t extra = NULL_TAG;
        QG_AXIS2_sf_t frame = {{1, 1, 1}, {0, 0, 1}, {1, 0, 0}};
        QG_BODY_create_solid_block(0.01, 0.01, 0.01, &frame, &extra);  // on the board when it is on
        SHIP_UTILS_process_bulletin_board(m_box);
        EXPECT_EQ(boardStatus(), status);
        EXPECT_EQ(boardSize(), 0);
        EXPECT_TRUE(FREC_ask_state(m_box) & FREC_STATE_ADDED);
        QG_ENTITY_delete(1, &extra);
    }
    // Every face of the box has its host face, made by the box.
    for (tag_t face : BODY_ask_faces(ShipFx::BodyOf(m_box))) EXPECT_EQ(TOPOL_ask_frec(face), m_box);
}

TEST_F(ShipBulletinBoard, ANullRecordIsRefused) {
    EXPECT_EQ(ShipFx::CodeOf([] { SHIP_UTILS_process_bulletin_board(nullptr); }), ERROR_NULL_PTR);
    EXPECT_EQ(boardStatus(), QG_BULLETIN_status_off);
}

}  // namespace
