// Host faces and edges that follow a rebuild of their body: through the
// kernel history of the build, then through face labels; a face found by
// neither is lost and says so. Face labels themselves: set, asked, pieces of
// split faces told apart, kept through saving, loading and undo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "../part/error_code.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// A slab 100 x 100 x 20 mm centred on the z axis from z = m_z mm. It labels
// its faces by the way they face (m_labels 1; 2 leaves the top unlabelled),
// numbers 1..6 for +x, -x, +y, -y, -z, +z, and with m_split splits its top
// face in two. With m_copy it makes its body by copying the one it had and
// lifting the copy by m_z mm instead.
class Slab : public FEATURE_PARMS {
public:
    int m_z = 0, m_split = 0, m_labels = 1, m_copy = 0;
    static OM::AttributeId m_zAttId, m_splitAttId, m_labelsAttId, m_copyAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) Slab(classId, context) : nullptr;
    }

protected:
    Slab(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};
OM::AttributeId Slab::m_zAttId, Slab::m_splitAttId, Slab::m_labelsAttId, Slab::m_copyAttId;
int SlabClassId = 0;

enum { PLUS_X = 1, MINUS_X, PLUS_Y, MINUS_Y, BOTTOM, TOP };

Slab* SlabOf(FEATURE_RECORD* r) { return static_cast<Slab*>(r->GetParms()); }

QG_BOX_t BoxOf(tag_t topol) {
    QG_BOX_t box;
    QG_TOPOL_find_box(topol, &box);
    return box;
}

std::vector<tag_t> KernelFaces(tag_t kernelBody) {
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(kernelBody, &n, &faces);
    std::vector<tag_t> out(faces, faces + n);
    SM_free(faces);
    return out;
}

// The number of the face by the way it faces.
int Facing(tag_t face, double zMid) {
    QG_BOX_t b = BoxOf(face);
    const double* lo = b.coord;
    const double* hi = b.coord + 3;
    if (hi[2] - lo[2] < 1e-9) return lo[2] > zMid ? TOP : BOTTOM;
    if (hi[0] - lo[0] < 1e-9) return lo[0] > 0 ? PLUS_X : MINUS_X;
    return lo[1] > 0 ? PLUS_Y : MINUS_Y;
}

int createSlab(FEATURE_RECORD* record, int, int* body) {
    Slab* s = SlabOf(record);
    tag_t kernel = NULL_TAG;
    tag_t old = FREC_ask_kernel_body(record);
    if (s->m_copy && old) {
        QG_ENTITY_copy(old, &kernel);
        double lift[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, s->m_z / 1000.0}, {0, 0, 0, 1}};
        tag_t transf = NULL_TAG;
        QG_TRANSF_create(lift, &transf);
        QG_BODY_transform(kernel, transf, 0);
        QG_ENTITY_delete(1, &transf);
        *body = static_cast<int>(kernel);
        return 0;
    }
    double z0 = s->m_z / 1000.0;
    QG_AXIS2_sf_t frame = {{0, 0, z0}, {0, 0, 1}, {1, 0, 0}};
    QG_BODY_create_solid_block(0.1, 0.1, 0.02, &frame, &kernel);
    tag_t top = NULL_TAG;
    for (tag_t f : KernelFaces(kernel)) {
        int n = Facing(f, z0 + 0.01);
        if (n == TOP) top = f;
        if (s->m_labels == 1 || (s->m_labels == 2 && n != TOP)) FREF_set_face_label_of_face(f, record, n);
    }
    if (s->m_split) {
        QG_UVBOX_t uv;
        QG_FACE_find_uvbox(top, &uv);
        QG_FACE_split_at_param(top, 0.5 * (uv.param[0] + uv.param[2]), QG_PARAM_u, nullptr, nullptr);
    }
    *body = static_cast<int>(kernel);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void RegisterSlab() {
    static bool done = false;
    if (done) return;
    done = true;
    static OM::ClassAttributeStruct attrs[] = {
        OM::HostAttribute(&SlabClassId, &Slab::m_zAttId, "m_z", offsetof(Slab, m_z), 3, 1),
        OM::HostAttribute(&SlabClassId, &Slab::m_splitAttId, "m_split", offsetof(Slab, m_split), 3, 2),
        OM::HostAttribute(&SlabClassId, &Slab::m_labelsAttId, "m_labels", offsetof(Slab, m_labels), 3, 3),
        OM::HostAttribute(&SlabClassId, &Slab::m_copyAttId, "m_copy", offsetof(Slab, m_copy), 3, 4),
    };
    static OM::HostClassRegistration registration("Fx::Slab", "Vemo::FEATURE_PARMS", &SlabClassId,
                                                  OM::OM_CLASS_SUB_OBJECT, attrs, 4, &Slab::Create,
                                                  [](void*) -> unsigned int { return sizeof(Slab); });
    FMI_set_create_body(SlabClassId, &createSlab);
}
#pragma GCC diagnostic pop

class TopologyNaming : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSlab();
        part = PART_create_part((::testing::TempDir() + "naming.prt").c_str(), PART_UNITS_METRIC);
        cm = PART_ask_cm_part_of_part_p(part);
    }
    void TearDown() override { PART_close_all(); }

    FEATURE_RECORD* MakeSlab(int labels = 1) {
        FEATURE_RECORD* r = nullptr;
        CM_create_frec(cm, SlabClassId, &r);
        OM_set_int(SlabOf(r), Slab::m_labelsAttId, labels);
        CM_include_frec(r, true);
        EXPECT_EQ(CM_apply_frec(r, true), 0);
        return r;
    }
    // Changes the slab and updates the part; the update's first code.
    int Rebuild(FEATURE_RECORD* r, int z, int split, int labels = 1, int copy = 0, int expected = 0) {
        OM_set_int(SlabOf(r), Slab::m_zAttId, z);
        OM_set_int(SlabOf(r), Slab::m_splitAttId, split);
        OM_set_int(SlabOf(r), Slab::m_labelsAttId, labels);
        OM_set_int(SlabOf(r), Slab::m_copyAttId, copy);
        FREC_mark_out_of_date(r);
        int code = UPDATE_do_update();
        EXPECT_EQ(code, expected);
        return code;
    }
    // The host face of the slab whose kernel face carries the label.
    tag_t FaceOfLabel(FEATURE_RECORD* r, int number, int piece = 0) {
        std::vector<tag_t> k = FREF_ask_faces_of_record_label(FREC_ask_kernel_body(r), r, number, piece);
        return k.size() == 1 ? TOPOL_ask_object_of_kernel(k[0]) : NULL_TAG;
    }
    PART_part* part = nullptr;
    CM_part* cm = nullptr;
};

FREF_face_label_t LabelOf(tag_t hostFace) { return FREF_ask_face_label(TOPOL_ask_kernel_entity(hostFace)); }

double CentreX(tag_t topol) {
    QG_BOX_t b = BoxOf(topol);
    return 0.5 * (b.coord[0] + b.coord[3]);
}

TEST_F(TopologyNaming, LabelsAreSetAskedAndFoundOnKernelFaces) {
    FEATURE_RECORD* r = MakeSlab();
    tag_t body = FREC_ask_kernel_body(r);
    std::vector<tag_t> top = FREF_ask_faces_of_record_label(body, r, TOP);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_TRUE(FREF_face_has_label(top[0]));
    FEATURE_RECORD* owner = nullptr;
    int piece = -1;
    EXPECT_EQ(FREF_ask_face_label_of_face(top[0], &owner, &piece), TOP);
    EXPECT_EQ(owner, r);
    EXPECT_EQ(piece, 0);
    EXPECT_EQ(FREF_ask_face_label(top[0]), (FREF_face_label_t{FREC_ask_time_stamp(r), TOP, 0}));
    // Relabelling replaces; a stamp of 0 removes.
    FREF_set_face_label_of_face(top[0], r, 60);
    EXPECT_EQ(FREF_ask_face_label_of_face(top[0], nullptr, nullptr), 60);
    EXPECT_TRUE(FREF_ask_faces_of_record_label(body, r, TOP).empty());
    FREF_set_face_label(top[0], {});
    EXPECT_FALSE(FREF_face_has_label(top[0]));
    EXPECT_EQ(FREF_ask_face_label_of_face(top[0], &owner, &piece), -1);
    EXPECT_EQ(owner, nullptr);
    // Wrong arguments.
    tag_t edge = NULL_TAG;
    int n = 0;
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(body, &n, &edges);
    edge = edges[0];
    SM_free(edges);
    FEATURE_RECORD* loose = nullptr;
    CM_create_frec(cm, SlabClassId, &loose);
    struct Case {
        const char* what;
        std::function<void()> call;
        int code;
    } cases[] = {
        {"an edge", [&] { FREF_set_face_label_of_face(edge, r, 1); }, ERROR_INVALID_ARGUMENT},
        {"a dead tag", [&] { FREF_set_face_label_of_face(999999, r, 1); }, ERROR_INVALID_ARGUMENT},
        {"a negative number", [&] { FREF_set_face_label_of_face(top[0], r, -1); }, ERROR_INVALID_ARGUMENT},
        {"a null record", [&] { FREF_set_face_label_of_face(top[0], nullptr, 1); }, ERROR_NULL_PTR},
        {"a record outside the history", [&] { FREF_set_face_label_of_face(top[0], loose, 1); },
         FEATURE_ERR_NOT_IN_HISTORY},
        {"faces of a face", [&] { FREF_ask_faces_of_label(top[0], {1, 1, 0}); }, ERROR_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) EXPECT_EQ(CodeOf(c.call), c.code) << c.what;
    EXPECT_FALSE(FREF_face_has_label(edge));
}

TEST_F(TopologyNaming, AFaceReferenceAndAnEdgeFollowARebuildThatSplitsAndMovesTheirFace) {
    FEATURE_RECORD* r = MakeSlab();
    tag_t body = FREC_ask_body(r);
    tag_t top = FaceOfLabel(r, TOP), front = FaceOfLabel(r, MINUS_Y);
    ASSERT_NE(top, NULL_TAG);
    tag_t ref = FACEREF_create(top);
    tag_t topFront = NULL_TAG;
    for (tag_t e : BODY_ask_edges(body)) {
        QG_BOX_t b = BoxOf(TOPOL_ask_kernel_entity(e));
        if (b.coord[2] > 0.02 - 1e-9 && b.coord[4] < -0.05 + 1e-9) topFront = e;
    }
    ASSERT_NE(topFront, NULL_TAG);

    // Lifted by 50 mm and the top split in two: the reference's face is the
    // piece that kept the top's label (piece 0), the other piece is labelled
    // piece 1 and gets a face of its own.
    Rebuild(r, 50, 1);
    ASSERT_EQ(FACEREF_ask_face(ref), top);
    tag_t now = TOPOL_ask_kernel_entity(top);
    ASSERT_NE(now, NULL_TAG);
    EXPECT_EQ(LabelOf(top), (FREF_face_label_t{FREC_ask_time_stamp(r), TOP, 0}));
    EXPECT_NEAR(BoxOf(now).coord[2], 0.07, 1e-9);
    EXPECT_NEAR(BoxOf(now).coord[5], 0.07, 1e-9);
    double side = CentreX(now);
    EXPECT_NEAR(std::fabs(side), 0.025, 1e-9);  // half of the top
    std::vector<tag_t> faces = BODY_ask_faces(body);
    EXPECT_EQ(faces.size(), 7u);
    EXPECT_NE(std::find(faces.begin(), faces.end(), top), faces.end());
    EXPECT_NE(std::find(faces.begin(), faces.end(), front), faces.end());
    tag_t other = FaceOfLabel(r, TOP, 1);
    ASSERT_NE(other, NULL_TAG);
    EXPECT_NE(other, top);
    EXPECT_NEAR(CentreX(TOPOL_ask_kernel_entity(other)), -side, 1e-9);
    // The edge between the top and the front is where their labels meet:
    // on the piece of the top it followed, at the new height.
    tag_t edgeNow = TOPOL_ask_kernel_entity(topFront);
    ASSERT_NE(edgeNow, NULL_TAG);
    QG_BOX_t e = BoxOf(edgeNow);
    EXPECT_NEAR(e.coord[2], 0.07, 1e-9);
    EXPECT_NEAR(e.coord[1], -0.05, 1e-9);
    EXPECT_NEAR(0.5 * (e.coord[0] + e.coord[3]), side, 1e-9);

    // Down to 20 mm: both pieces keep their faces, each on its own side.
    Rebuild(r, 20, 1);
    EXPECT_EQ(LabelOf(top).piece, 0);
    EXPECT_NEAR(BoxOf(TOPOL_ask_kernel_entity(top)).coord[5], 0.04, 1e-9);
    EXPECT_NEAR(CentreX(TOPOL_ask_kernel_entity(top)), side, 1e-9);
    EXPECT_EQ(LabelOf(other).piece, 1);
    EXPECT_NEAR(CentreX(TOPOL_ask_kernel_entity(other)), -side, 1e-9);
    EXPECT_EQ(BODY_ask_faces(body).size(), 7u);
    EXPECT_NEAR(CentreX(TOPOL_ask_kernel_entity(topFront)), side, 1e-9);
}

// An edge of a piece of a split face, its body built again with that face
// whole (before what splits it): the edge is where the whole face meets the
// edge's other face; the piece's own face object is lost.
TEST_F(TopologyNaming, AnEdgeOfAPieceFollowsItsFaceMadeWholeAgain) {
    FEATURE_RECORD* r = MakeSlab();
    Rebuild(r, 0, 1);
    const tag_t piece = FaceOfLabel(r, TOP, 1);
    ASSERT_NE(piece, NULL_TAG);
    const double side = CentreX(TOPOL_ask_kernel_entity(piece)) > 0 ? 1 : -1;
    const tag_t sideFace = FaceOfLabel(r, side > 0 ? PLUS_X : MINUS_X);
    tag_t edge = NULL_TAG;
    for (tag_t e : FACE_ask_edges(piece)) {
        const std::vector<tag_t> faces = EDGE_ask_faces(e);
        if (std::find(faces.begin(), faces.end(), sideFace) != faces.end()) edge = e;
    }
    ASSERT_NE(edge, NULL_TAG);
    Rebuild(r, 30, 0);
    const tag_t now = TOPOL_ask_kernel_entity(edge);
    ASSERT_NE(now, NULL_TAG);
    const QG_BOX_t b = BoxOf(now);
    EXPECT_NEAR(b.coord[0], 0.05 * side, 1e-9);
    EXPECT_NEAR(b.coord[3], 0.05 * side, 1e-9);
    EXPECT_NEAR(b.coord[2], 0.05, 1e-9);
    EXPECT_NEAR(b.coord[5], 0.05, 1e-9);
    EXPECT_EQ(TOPOL_ask_kernel_entity(piece), NULL_TAG);
}

TEST_F(TopologyNaming, AFaceWhoseSourceIsGoneIsLostAndNeverBoundToAnotherFace) {
    FEATURE_RECORD* r = MakeSlab();
    tag_t body = FREC_ask_body(r);
    tag_t top = FaceOfLabel(r, TOP), bottom = FaceOfLabel(r, BOTTOM);
    tag_t ref = FACEREF_create(top);
    // The rebuilt slab leaves its top unlabelled: nothing names the old top.
    Rebuild(r, 10, 0, 2);
    EXPECT_EQ(FACEREF_ask_face(ref), top);
    tag_t kernel = 77;
    EXPECT_EQ(TOPOL_find_kernel_entity(top, &kernel), FEATURE_ERR_TOPOLOGY_LOST);
    EXPECT_EQ(kernel, NULL_TAG);
    EXPECT_EQ(TOPOL_ask_kernel_entity(top), NULL_TAG);
    EXPECT_STRNE(ERROR_decode(FEATURE_ERR_TOPOLOGY_LOST), "");
    // The new top is a new face; the labelled ones are the old ones.
    std::vector<tag_t> faces = BODY_ask_faces(body);
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_EQ(std::find(faces.begin(), faces.end(), top), faces.end());
    EXPECT_NE(std::find(faces.begin(), faces.end(), bottom), faces.end());
    EXPECT_EQ(TOPOL_find_kernel_entity(bottom, &kernel), 0);
    EXPECT_NEAR(BoxOf(kernel).coord[2], 0.01, 1e-9);
    // A label that comes back is found again; other objects are no topology.
    Rebuild(r, 30, 0, 1);
    EXPECT_EQ(TOPOL_find_kernel_entity(top, &kernel), 0);
    EXPECT_NEAR(BoxOf(kernel).coord[2], 0.05, 1e-9);
    EXPECT_EQ(TOPOL_find_kernel_entity(ref, &kernel), OM_ERR_WRONG_CLASS);
    EXPECT_EQ(CodeOf([&] { TOPOL_find_kernel_entity(top, nullptr); }), ERROR_NULL_PTR);
}

TEST_F(TopologyNaming, FacesWithoutLabelsFollowTheHistoryOfTheBuild) {
    // The slab is unlabelled; its rebuild copies the body it had and lifts
    // the copy, so only the kernel history says which face became which.
    FEATURE_RECORD* r = MakeSlab(0);
    tag_t body = FREC_ask_body(r);
    std::vector<tag_t> before = BODY_ask_faces(body);
    std::vector<double> lows;
    for (tag_t f : before) lows.push_back(BoxOf(TOPOL_ask_kernel_entity(f)).coord[2]);
    tag_t oldKernel = FREC_ask_kernel_body(r);
    Rebuild(r, 30, 0, 0, 1);
    ASSERT_NE(FREC_ask_kernel_body(r), oldKernel);
    EXPECT_EQ(BODY_ask_faces(body), before);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR(BoxOf(TOPOL_ask_kernel_entity(before[i])).coord[2], lows[i] + 0.03, 1e-9) << "face " << i;
    // Built anew without labels, nothing names them any more.
    Rebuild(r, 0, 0, 0, 0);
    for (tag_t f : before) EXPECT_EQ(TOPOL_ask_kernel_entity(f), NULL_TAG);
}

TEST_F(TopologyNaming, UndoAndAReloadedPartKeepFacesWithTheirLabels) {
    FEATURE_RECORD* r = MakeSlab();
    tag_t top = FaceOfLabel(r, TOP);
    tag_t before = TOPOL_ask_kernel_entity(top);
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "lift");
    Rebuild(r, 40, 1);
    EXPECT_NE(TOPOL_ask_kernel_entity(top), before);
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXPECT_EQ(TOPOL_ask_kernel_entity(top), before);
    EXPECT_EQ(LabelOf(top).number, TOP);
    // Undo gives a face the kernel face it had also when nothing labels it
    // and it followed the build through its history.
    FEATURE_RECORD* plain = MakeSlab(0);
    tag_t face = BODY_ask_faces(FREC_ask_body(plain)).at(0);
    tag_t had = TOPOL_ask_kernel_entity(face);
    mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "rebuild");
    Rebuild(plain, 5, 0, 0, 1);
    EXPECT_NE(TOPOL_ask_kernel_entity(face), had);
    EXPECT_NE(TOPOL_ask_kernel_entity(face), NULL_TAG);
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    UNDO_ZAN_delete_mark(mark, nullptr);
    EXPECT_EQ(TOPOL_ask_kernel_entity(face), had);

    Rebuild(r, 40, 1);
    tag_t other = FaceOfLabel(r, TOP, 1);
    ASSERT_NE(other, NULL_TAG);
    double side = CentreX(TOPOL_ask_kernel_entity(top));
    std::string path = PART_ask_filename_of_part(part);
    PART_save(part);
    PART_close(part);
    part = PART_open(path.c_str());
    cm = PART_ask_cm_part_of_part_p(part);
    FEATURE_RECORD* loaded = FREC_ask_all_frecs_of_part(cm).at(0);
    // The loaded faces know their labels: a rebuild finds them by those.
    tag_t loadedTop = FaceOfLabel(loaded, TOP), loadedOther = FaceOfLabel(loaded, TOP, 1);
    ASSERT_NE(loadedTop, NULL_TAG);
    ASSERT_NE(loadedOther, NULL_TAG);
    EXPECT_NEAR(CentreX(TOPOL_ask_kernel_entity(loadedTop)), side, 1e-9);
    Rebuild(loaded, 0, 1);
    EXPECT_NEAR(BoxOf(TOPOL_ask_kernel_entity(loadedTop)).coord[5], 0.02, 1e-9);
    EXPECT_NEAR(CentreX(TOPOL_ask_kernel_entity(loadedTop)), side, 1e-9);
    EXPECT_NEAR(CentreX(TOPOL_ask_kernel_entity(loadedOther)), -side, 1e-9);
}

double Area(tag_t kernel) {
    double amount = 0, mass = 0;
    QG_TOPOL_eval_mass_props(1, &kernel, 0.0, nullptr, &amount, &mass, nullptr, nullptr, nullptr);
    return amount;
}

TEST_F(TopologyNaming, ALinkFindsItsFaceThroughARebuildThatSplitsAndMovesItOrReportsItLost) {
    FEATURE_RECORD* r = MakeSlab();
    tag_t top = FaceOfLabel(r, TOP);
    FEATURE_RECORD* link = nullptr;
    ASSERT_EQ(FERREL_create_linked_face(part, top, NULL_TAG, &link), 0);
    auto sheet = [&](FEATURE_RECORD* l) { return FREC_ask_kernel_body(l); };
    EXPECT_NEAR(Area(sheet(link)), 0.01, 1e-9);
    // The copy's face carries the label as the link's.
    std::vector<tag_t> copied = KernelFaces(sheet(link));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(FREF_ask_face_label(copied[0]), (FREF_face_label_t{FREC_ask_time_stamp(link), TOP, 0}));

    // The source is lifted and split: the link copies the piece its face
    // became, at the new height.
    Rebuild(r, 50, 1);
    EXPECT_EQ(FERREL_ask_link_source(link), top);
    double side = CentreX(TOPOL_ask_kernel_entity(top));
    EXPECT_NEAR(Area(sheet(link)), 0.005, 1e-9);
    EXPECT_NEAR(BoxOf(sheet(link)).coord[2], 0.07, 1e-9);
    EXPECT_NEAR(CentreX(sheet(link)), side, 1e-9);

    // Reloaded, the link finds the face by the label it keeps.
    std::string path = PART_ask_filename_of_part(part);
    PART_save(part);
    PART_close(part);
    part = PART_open(path.c_str());
    cm = PART_ask_cm_part_of_part_p(part);
    std::vector<FEATURE_RECORD*> records = FREC_ask_all_frecs_of_part(cm);
    ASSERT_EQ(records.size(), 2u);
    FEATURE_RECORD* source = records[0];
    link = records[1];
    ASSERT_TRUE(FERREL_is_extraction(link));
    tag_t loadedTop = FaceOfLabel(source, TOP);
    EXPECT_EQ(FERREL_ask_link_source(link), loadedTop);
    Rebuild(source, 20, 1);
    EXPECT_NEAR(BoxOf(sheet(link)).coord[2], 0.04, 1e-9);
    EXPECT_NEAR(CentreX(sheet(link)), side, 1e-9);
    EXPECT_EQ(FERREL_ask_link_source(link), loadedTop);

    // A rebuild that leaves nothing with the face's label loses the face:
    // the link fails with the lost code and copies no other face.
    tag_t before = sheet(link);
    EXPECT_EQ(Rebuild(source, 10, 0, 2, 0, FEATURE_ERR_TOPOLOGY_LOST), FEATURE_ERR_TOPOLOGY_LOST);
    EXPECT_NE(FREC_ask_state(link) & FREC_STATE_FAILED, 0);
    EXPECT_EQ(FERREL_ask_link_source(link), NULL_TAG);
    EXPECT_EQ(CM_apply_frec(link, true), FEATURE_ERR_TOPOLOGY_LOST);
    EXPECT_EQ(sheet(link), before);
}

}  // namespace
