// Offset-face, divide-face and taper features on a block: the volume and
// faces each leaves, that each applies once when the block is built again,
// and what their builders refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "plate_fixtures.h"
#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/divide_face_parms.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_feature_builders.h"
#include "vemo/face_features.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/track.h"
#include "vemo/update.h"

namespace face_features_test {

using namespace Vemo;
using PlateFx::FaceFacing;

struct BuilderDeleter {
    void operator()(JAX_BASE_BUILDER* b) const { JAX_destroy_builder(b); }
};
template <typename B>
using Owned = std::unique_ptr<B, BuilderDeleter>;

const double kTan10 = std::tan(10 * 0.01745329251994328);

class FaceFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "face_features.prt").c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
        const double origin[3] = {0, 0, 0}, corner[3] = {100, 50, 20};
        m_block = BLOCK_create(m_cm, BLOCK_KIND_TWO_POINTS, origin, corner);
        m_body = FREC_ask_body(m_block);
    }
    void TearDown() override { PART_close_all(); }

    double Volume() const {
        tag_t kernel = SOLID_ask_kernel_body(m_body);
        double amount = 0;
        QG_TOPOL_eval_mass_props(1, &kernel, 1.0, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
        return amount * 1e9;
    }
    int FaceCount() const { return static_cast<int>(BODY_ask_faces(m_body).size()); }
    EXP_expression* Exp(const char* rhs, int measure) {
        return EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(m_part), rhs,
                                                         UNIT_ask_default_unit_obj_for_measure(measure));
    }
    // A datum plane at x (normal +X) or z (normal +Z).
    static tag_t PlaneX(double x) {
        const double o[3] = {x, 0, 0}, n[3] = {1, 0, 0};
        return DPLANE_create(o, n);
    }
    static tag_t PlaneZ(double z) {
        const double o[3] = {0, 0, z}, n[3] = {0, 0, 1};
        return DPLANE_create(o, n);
    }
    FEATURE_RECORD* Offset(tag_t face, const char* distance, int* code = nullptr) {
        Owned<ModlFeatureJA::OffsetFaceBuilder> b(ModlFeatureJA::OffsetFaceBuilder::Create(m_cm, nullptr));
        if (face) SC_add_faces_rule(b->GetFaceCollector(), {face});
        EXP_edit_exp(OM_ask_object_tag(m_part), b->GetDistance(), distance);
        FEATURE_RECORD* record = nullptr;
        int rc = b->commit_feature(&record);
        if (code) *code = rc;
        return record;
    }
    FEATURE_RECORD* Divide(tag_t face, tag_t tool, int* code = nullptr) {
        Owned<DIVIDEFACE_BUILDER> b(DIVIDEFACE_BUILDERFactory::divideface_data(m_cm));
        SC_add_faces_rule(b->GetFaceCollector(), {face});
        b->SetDividingObject(tool);
        FEATURE_RECORD* record = nullptr;
        int rc = b->commit_feature(&record);
        if (code) *code = rc;
        return record;
    }

    // The +X face tapered 10 degrees about z = 0, drawn along +Z.
    FEATURE_RECORD* TaperPlusX() {
        const double up[3] = {0, 0, 1};
        Owned<DRAFT_BUILDER> b(DRAFT_BUILDERFactory::object(m_cm, nullptr));
        b->SetType(TAPER_TYPE_FACES);
        SC_add_faces_rule(b->GetFaceSet(), {FaceFacing(m_body, 1, 0, 0)});
        b->SetStationaryReference(PlaneZ(0));
        b->SetDirection(DIRR_create(up));
        b->SetAngle(Exp("10", Exp::UNIT_ANGLE));
        FEATURE_RECORD* taper = nullptr;
        return b->commit_feature(&taper) == 0 ? taper : nullptr;
    }

    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
    FEATURE_RECORD* m_block = nullptr;
    tag_t m_body = NULL_TAG;
};

TEST_F(FaceFeatures, OffsetFacesMoveOnceAndFollowTheirDistance) {
    FEATURE_RECORD* offset = Offset(FaceFacing(m_body, 0, 0, 1), "5");
    ASSERT_TRUE(offset);
    EXPECT_NEAR(Volume(), 100 * 50 * 25, 1e-3);
    EXPECT_FALSE(FREC_ask_top_faces(offset).empty());

    // The block is built again before the offset applies: never twice.
    EXP_edit_exp(OM_ask_object_tag(m_part), OFFSET_FACE_ask(offset).distance, "-4");
    UPDATE_do_update();
    EXPECT_NEAR(Volume(), 100 * 50 * 16, 1e-3);
    const double origin[3] = {0, 0, 0}, corner[3] = {100, 50, 30};
    BLOCK_edit(m_block, BLOCK_KIND_TWO_POINTS, origin, corner);
    UPDATE_do_update();
    EXPECT_NEAR(Volume(), 100 * 50 * 26, 1e-3) << "the offset follows the grown block";
}

TEST_F(FaceFeatures, OffsetBuilderRefusesWithoutFacesAndLeavesNothing) {
    const int before = static_cast<int>(FREC_ask_all_frecs_of_part(m_cm).size());
    int code = 0;
    EXPECT_EQ(Offset(NULL_TAG, "5", &code), nullptr);
    EXPECT_EQ(code, FACEF_ERR_NO_FACES);
    EXPECT_EQ(static_cast<int>(FREC_ask_all_frecs_of_part(m_cm).size()), before);
    EXPECT_NEAR(Volume(), 100 * 50 * 20, 1e-3);
}

TEST_F(FaceFeatures, OffsetPreviewLeavesTheBodyAsItIs) {
    Owned<ModlFeatureJA::OffsetFaceBuilder> b(ModlFeatureJA::OffsetFaceBuilder::Create(m_cm, nullptr));
    SC_add_faces_rule(b->GetFaceCollector(), {FaceFacing(m_body, 1, 0, 0)});
    EXP_edit_exp(OM_ask_object_tag(m_part), b->GetDistance(), "10");
    int n = 0;
    tag_t* bodies = nullptr;
    ASSERT_EQ(b->PreviewBody(&n, &bodies), 0);
    ASSERT_EQ(n, 1);
    double amount = 0;
    QG_TOPOL_eval_mass_props(1, bodies, 1.0, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NEAR(amount * 1e9, 110 * 50 * 20, 1e-3);
    QG_ENTITY_delete(n, bodies);
    SM_free(bodies);
    EXPECT_NEAR(Volume(), 100 * 50 * 20, 1e-3);
}

TEST_F(FaceFeatures, DivideFacesByAPlaneOrALine) {
    struct Case {
        const char* what;
        bool line;
    } cases[] = {{"plane", false}, {"line", true}};
    for (const Case& c : cases) {
        SetUp();
        const int faces = FaceCount();
        tag_t tool = PlaneX(30);
        if (c.line) {
            const double s[3] = {30, -10, 20}, e[3] = {30, 60, 20};
            tool = CURVE_create_line(s, e);
        }
        int code = -1;
        FEATURE_RECORD* divide = Divide(FaceFacing(m_body, 0, 0, 1), tool, &code);
        ASSERT_EQ(code, 0) << c.what;
        EXPECT_EQ(FaceCount(), faces + 1) << c.what;
        EXPECT_NEAR(Volume(), 100 * 50 * 20, 1e-3) << c.what;
        std::vector<tag_t> edges = DIVIDE_FACE_ask_new_edges(divide);
        ASSERT_EQ(edges.size(), 1u) << c.what;
        EXPECT_EQ(EDGE_ask_faces(edges[0]).size(), 2u) << c.what;
        UPDATE_do_update();
        EXPECT_EQ(FaceCount(), faces + 1) << c.what << ": divided once after an update";
    }
}

// A face far from the origin against its size (the end of a long bar) is
// divided like one near it.
TEST_F(FaceFeatures, DivideASmallFaceFarFromTheOrigin) {
    const double origin[3] = {0, 1000, 40}, corner[3] = {12, 1040, 60};
    FEATURE_RECORD* small = BLOCK_create(m_cm, BLOCK_KIND_TWO_POINTS, origin, corner);
    const tag_t body = FREC_ask_body(small);
    const int faces = static_cast<int>(BODY_ask_faces(body).size());
    int code = -1;
    FEATURE_RECORD* divide = Divide(FaceFacing(body, 0, 0, 1), PlaneX(5), &code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(static_cast<int>(BODY_ask_faces(body).size()), faces + 1);
    const std::vector<tag_t> edges = DIVIDE_FACE_ask_new_edges(divide);
    ASSERT_EQ(edges.size(), 1u);
    // Across the whole face, at x = 5 (kernel metres).
    tag_t vertices[2] = {NULL_TAG, NULL_TAG};
    ASSERT_EQ(QG_EDGE_ask_vertices(TOPOL_ask_kernel_entity(edges[0]), vertices), 0);
    std::vector<double> ys;
    for (tag_t v : vertices) {
        tag_t point = NULL_TAG;
        double at[3] = {0, 0, 0};
        ASSERT_EQ(QG_VERTEX_ask_point(v, &point), 0);
        ASSERT_EQ(QG_POINT_ask(point, at), 0);
        EXPECT_NEAR(at[0], 0.005, 1e-9);
        ys.push_back(at[1]);
    }
    EXPECT_NEAR(std::fabs(ys[0] - ys[1]), 0.04, 1e-9);
}

// Divide parameters owned by another feature work on kernel copies of the
// section's curves: a division leaves no free kernel curve behind, whether
// it divides the body or not.
TEST_F(FaceFeatures, DivideParmsLeaveNoFreeKernelCurves) {
    auto freeGeoms = [] {
        int n = 0;
        QG_SESSION_ask_geoms(&n, nullptr);
        return n;
    };
    struct Case {
        const char* what;
        double start[3], end[3];
        int newFaces;
    } cases[] = {
        {"across the top face", {30, -10, 20}, {30, 60, 20}, 1},
        {"away from the block", {30, 500, 500}, {30, 600, 500}, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        const tag_t line = CURVE_create_line(c.start, c.end);
        DIVIDEFACE_PARMS* divide = DIVIDEFACE_PARMS::CreateNew();
        divide->SetSection(DIVIDEFACE_create_seam_section({line}, 0.01, 0.5));
        divide->SetFaceCollector(DIVIDEFACE_create_body_collector(m_body));
        divide->SetTolerance(0.01);
        const int faces = FaceCount();
        const int before = freeGeoms();
        // Far from the block the kernel may refuse the imprint: the copies
        // must go then too.
        try {
            divide->Apply(nullptr);
        } catch (Error::Exception& e) {
            e.Acknowledge();
        }
        EXPECT_EQ(freeGeoms(), before) << c.what;
        EXPECT_EQ(FaceCount(), faces + c.newFaces) << c.what;
        EXPECT_NEAR(Volume(), 100 * 50 * 20, 1e-3) << c.what;
    }
}

// The faces beside the seams of a division carry their seam's element and
// side: seams across the top at x = 30 and at x = 70 (drawn the other way)
// and one slanting between them, with one far from the block; each seam on
// the block labels one top face on each side, side 1 to its left seen from
// above, and the far one none.
TEST_F(FaceFeatures, DivideParmsLabelTheFacesBesideEachSeamWithItsSide) {
    const double seams[4][2][3] = {{{30, -10, 20}, {30, 60, 20}},
                                   {{70, 60, 20}, {70, -10, 20}},
                                   {{40, -10, 20}, {60, 60, 20}},
                                   {{30, 500, 500}, {30, 600, 500}}};
    std::vector<tag_t> lines;
    for (const auto& seam : seams) lines.push_back(CURVE_create_line(seam[0], seam[1]));
    DIVIDEFACE_PARMS* divide = DIVIDEFACE_PARMS::CreateNew();
    divide->SetSection(DIVIDEFACE_create_seam_section(lines, 0.01, 0.5));
    divide->SetFaceCollector(DIVIDEFACE_create_body_collector(m_body));
    divide->SetTolerance(0.01);
    divide->Apply(nullptr);
    EXPECT_EQ(FaceCount(), 9) << "the top in four pieces";
    // The faces of each seam's line by side.
    std::map<tag_t, std::map<int, std::vector<tag_t>>> labelled;
    const TRACK_label_table* labels = divide->GetLabelTable();
    ASSERT_NE(labels, nullptr);
    for (int i = 0; i < labels->AskNumEntities(); ++i) {
        const TRACK_curve_target_entity* entity = labels->AskEntity(i);
        int side = 0, element = 0;
        if (!DIVIDEFACE_side_of_label(entity, &side, &element)) continue;
        EXPECT_EQ(element, 0) << "the lines make one element";
        labelled[entity->AskOrigination()->AskSource(0)][side].push_back(entity->AskCurve());
    }
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const double* a = seams[k][0];
        const double* b = seams[k][1];
        const bool far = a[2] > 100;
        for (int side : {1, 2}) {
            const std::vector<tag_t>& faces = labelled[lines[k]][side];
            ASSERT_EQ(faces.size(), far ? 0u : 1u) << "seam " << k << " side " << side;
            if (faces.empty()) continue;
            double box[6];
            ASSERT_TRUE(MODL_ask_object_box(faces[0], box));
            EXPECT_NEAR(box[2], 20, 1e-3) << "a top face";
            EXPECT_NEAR(box[5], 20, 1e-3) << "a top face";
            const double centre[2] = {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2};
            const double left = (b[0] - a[0]) * (centre[1] - a[1]) - (b[1] - a[1]) * (centre[0] - a[0]);
            EXPECT_EQ(left > 0, side == 1) << "seam " << k << " side " << side;
        }
    }
}

TEST_F(FaceFeatures, DivideRefusesAPlaneParallelToTheFace) {
    const int faces = FaceCount();
    int code = 0;
    EXPECT_EQ(Divide(FaceFacing(m_body, 0, 0, 1), PlaneZ(10), &code), nullptr);
    EXPECT_EQ(code, FACEF_ERR_NOT_PLANAR);
    EXPECT_EQ(FaceCount(), faces);
    EXPECT_EQ(Divide(FaceFacing(m_body, 0, 0, 1), m_body, &code), nullptr);
    EXPECT_EQ(code, FACEF_ERR_BAD_TOOL);
}

// The +X face turned 10 degrees about z = 0 away from the draw direction:
// the wedge of the taper's triangle over the block's depth goes.
TEST_F(FaceFeatures, TaperOfFacesTurnsAboutTheStationaryPlane) {
    FEATURE_RECORD* taper = TaperPlusX();
    ASSERT_TRUE(taper);
    const double wedge = 0.5 * 20 * 20 * kTan10 * 50;
    EXPECT_NEAR(Volume(), 100 * 50 * 20 - wedge, 1e-2);
    EXPECT_FALSE(TAPER_is_taper_of_edges(taper));

    EXP_edit_exp(OM_ask_object_tag(m_part), TAPER_ask(taper).angle, "-10");
    UPDATE_do_update();
    EXPECT_NEAR(Volume(), 100 * 50 * 20 + wedge, 1e-2) << "a negative angle adds the wedge, once";
}

// The +X face divided at z = 10; the piece above (along the draw direction)
// turned about the dividing edge, or the piece below when flipped.
TEST_F(FaceFeatures, TaperOfEdgesTurnsTheFaceOnTheDrawSide) {
    FEATURE_RECORD* divide = Divide(FaceFacing(m_body, 1, 0, 0), PlaneZ(10));
    ASSERT_TRUE(divide);
    std::vector<tag_t> edges = DIVIDE_FACE_ask_new_edges(divide);
    ASSERT_EQ(edges.size(), 1u);
    const double up[3] = {0, 0, 1};
    Owned<DRAFT_BUILDER> b(DRAFT_BUILDERFactory::object(m_cm, nullptr));
    b->SetType(TAPER_TYPE_EDGES);
    SC_add_edges_rule(b->GetEdgeSet(), edges);
    b->SetDirection(DIRR_create(up));
    b->SetAngle(Exp("10", Exp::UNIT_ANGLE));
    FEATURE_RECORD* taper = nullptr;
    ASSERT_EQ(b->commit_feature(&taper), 0);
    EXPECT_TRUE(TAPER_is_taper_of_edges(taper));
    const double wedge = 0.5 * 10 * 10 * kTan10 * 50;
    EXPECT_NEAR(Volume(), 100 * 50 * 20 - wedge, 1e-2);
    EXPECT_NE(TOPOL_ask_kernel_entity(edges[0]), NULL_TAG) << "the turned face's edge keeps its object";

    Owned<DRAFT_BUILDER> edit(DRAFT_BUILDERFactory::object(m_cm, taper));
    edit->SetFlipFace(0, true);
    EXPECT_EQ(PlateFx::CodeOf([&] { edit->SetFlipFace(1, true); }), ERROR_INVALID_ARGUMENT);
    ASSERT_EQ(edit->commit_feature(&taper), 0);
    UPDATE_do_update();
    // The lower piece turns about the same edge, away from the draw
    // direction: matter is added below it.
    EXPECT_NEAR(std::fabs(Volume() - 100 * 50 * 20), wedge, 1e-2);
    EXPECT_NE(Volume(), 100 * 50 * 20 - wedge);
}

// A taper of faces edited into a taper of edges of a divide made before it.
TEST_F(FaceFeatures, TaperChangesKindOnEdit) {
    FEATURE_RECORD* divide = Divide(FaceFacing(m_body, -1, 0, 0), PlaneZ(10));
    ASSERT_TRUE(divide);
    FEATURE_RECORD* taper = TaperPlusX();
    ASSERT_TRUE(taper);
    EXPECT_FALSE(TAPER_is_taper_of_edges(taper));

    Owned<DRAFT_BUILDER> edit(DRAFT_BUILDERFactory::object(m_cm, taper));
    edit->SetType(TAPER_TYPE_EDGES);
    SC_add_edges_rule(edit->GetEdgeSet(), DIVIDE_FACE_ask_new_edges(divide));
    ASSERT_EQ(edit->commit_feature(&taper), 0);
    EXPECT_TRUE(TAPER_is_taper_of_edges(taper));
    UPDATE_do_update();
    EXPECT_NEAR(Volume(), 100 * 50 * 20 - 0.5 * 10 * 10 * kTan10 * 50, 1e-2);
}

TEST_F(FaceFeatures, UndoTakesTheFeaturesAndTheirChangesBack) {
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_VISIBLE, "faces");
    FEATURE_RECORD* offset = Offset(FaceFacing(m_body, 0, 0, 1), "5");
    ASSERT_TRUE(offset);
    tag_t tag = OM_ask_object_tag(offset);
    UNDO_ZAN_undo_to_mark(mark, "faces");
    UNDO_ZAN_delete_mark(mark, "faces");
    EXPECT_EQ(FREC_ask_frec_of_object(tag), nullptr);
    EXPECT_NEAR(Volume(), 100 * 50 * 20, 1e-3);
}

}  // namespace face_features_test
