// Extrusions that cut: a closed section swept into a solid and subtracted
// from a body another feature builds, following its direction object, its
// limits and its target on update; a cut that cannot be made leaves the
// target as it was. Also the services features use around such cuts: slaves
// by category, the boolean preparation pair, displayed entities of
// references, parent records and parent-select records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "../kernel/kernel_ops_fixtures.h"
#include "vemo/body_feature_builders.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/extrude_builder.h"
#include "vemo/extrude_sheet.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_bulletin.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/smdf_boolean.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

class ExtrudeCut : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "extrude_cut.prt").c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
        // A plate 100 x 100 x 10 mm.
        const double origin[3] = {-50, -50, 0}, corner[3] = {50, 50, 10};
        BLOCK_FEAT_BUILDER* b = BLOCK_FEAT_BUILDER::Create(m_cm, nullptr);
        b->SetType(BLOCK_KIND_TWO_POINTS);
        b->SetOriginPoint(origin);
        b->SetPointXcYcZc(corner);
        EXPECT_EQ(b->commit_feature(&m_plate), 0);
        JAX_destroy_builder(b);
    }
    void TearDown() override { PART_close_all(); }

    // Cubic millimetres of a body object.
    static double Volume(tag_t body) { return kt::Volume(SOLID_ask_kernel_body(body)) * 1e9; }
    // A w x h rectangle centred at (cx, cy) in the plane z = 0, as a section.
    static tag_t Rectangle(double cx, double cy, double w, double h, bool closed = true) {
        const double p[4][3] = {{cx - w / 2, cy - h / 2, 0},
                                {cx + w / 2, cy - h / 2, 0},
                                {cx + w / 2, cy + h / 2, 0},
                                {cx - w / 2, cy + h / 2, 0}};
        std::vector<tag_t> lines;
        for (int i = 0; i < (closed ? 4 : 3); ++i) lines.push_back(CURVE_create_line(p[i], p[(i + 1) % 4]));
        tag_t section = SC_create_section();
        SC_section_add_curves_rule(section, lines, 0.0095, 0.01, 0.5, nullptr);
        return section;
    }
    EXTRUDE_SHEET_inputs_s Cut(tag_t section, const char* start, const char* end) {
        const double up[3] = {0, 0, 1}, at[3] = {0, 0, 0};
        EXTRUDE_SHEET_inputs_s in;
        in.section = section;
        in.directionObject = DIRR_create_doubles(at, up);
        in.startText = start;
        in.endText = end;
        in.distanceTolerance = 0.01;
        in.angleTolerance = 0.5;
        in.chainingTolerance = 0.0095;
        in.booleanType = EXTRUDE_BOOLEAN_SUBTRACT;
        in.target = FREC_ask_body(m_plate);
        return in;
    }
    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
    FEATURE_RECORD* m_plate = nullptr;
};

TEST_F(ExtrudeCut, CutsTheHoleLabelsItsFacesAndFollowsDirectionLimitsAndTarget) {
    tag_t plate = FREC_ask_body(m_plate);
    FEATURE_RECORD* cut = EXTRUDE_SHEET_create(m_cm, Cut(Rectangle(0, 0, 30, 20), "-10", "20"));
    EXPECT_EQ(FREC_ask_body(cut), NULL_TAG);
    EXPECT_NEAR(Volume(plate), 100.0 * 100 * 10 - 30.0 * 20 * 10, 1e-3);
    std::vector<tag_t> top = FREC_ask_top_faces(cut);
    ASSERT_EQ(top.size(), 4u);  // the four walls of the hole
    for (tag_t face : top) {
        EXPECT_EQ(TOPOL_ask_body(face), plate);
        FEATURE_RECORD* labeller = nullptr;
        int piece = -1;
        EXPECT_GT(FREF_ask_face_label_of_face(TOPOL_ask_kernel_entity(face), &labeller, &piece), 0);
        EXPECT_EQ(labeller, cut);
    }
    std::vector<tag_t> parents = FREC_ask_parents(cut);
    EXPECT_NE(std::find(parents.begin(), parents.end(), BREF_ask_bref_of_eidbody(plate)), parents.end());

    // Turned along the plate, the tool misses it: the cut fails, and the
    // plate is as the block leaves it, whole, not half cut.
    tag_t direction = NULL_TAG;
    EXTRUDE_SHEET_ask_inputs(cut, &direction, nullptr, nullptr);
    const double along[3] = {1, 0, 0};
    DIRR_set_direction(direction, along);
    FREC_mark_out_of_date(cut);
    EXPECT_EQ(UPDATE_do_update(), EXTRUDE_ERR_CUT_FAILED);
    EXPECT_TRUE(FREC_ask_state(cut) & FREC_STATE_FAILED);
    EXPECT_NEAR(Volume(plate), 100.0 * 100 * 10, 1e-3);

    // Back up, with limits that stop half way through: a pocket, cut once
    // from the plate as the block leaves it (not from its earlier result).
    const double up[3] = {0, 0, 1};
    DIRR_set_direction(direction, up);
    EXTRUDE_limit_s limits[2];
    limits[0].distance_text = "-10";
    limits[1].distance_text = "5";
    EXTRUDE_update_limits(EXTRUDE_ask_parms(cut), 2, limits, false);
    FREC_mark_out_of_date(cut);
    EXPECT_EQ(UPDATE_do_update(), 0);
    EXPECT_NEAR(Volume(plate), 100.0 * 100 * 10 - 30.0 * 20 * 5, 1e-3);
    EXPECT_EQ(FREC_ask_top_faces(cut).size(), 5u);  // four walls and the floor
}

// Inputs a cut cannot be made from are refused before anything is made;
// cuts the kernel cannot make leave the plate whole and the record failed.
// The faces a pocket leaves in the plate carry the labels of what made them,
// build after build: each wall the lateral label of the section curve it was
// swept from, the floor the start cap's.
TEST_F(ExtrudeCut, TheFacesItLeavesCarryTheLabelsOfTheirCurves) {
    const tag_t plate = FREC_ask_body(m_plate);
    FEATURE_RECORD* cut = EXTRUDE_SHEET_create(m_cm, Cut(Rectangle(0, 0, 30, 20), "5", "20"));
    ASSERT_NEAR(Volume(plate), 100.0 * 100 * 10 - 30.0 * 20 * 5, 1e-3);
    // Whether the kernel face holds the point given in millimetres.
    auto holds = [](tag_t face, const double mm[3]) {
        const double at[3] = {mm[0] * 1e-3, mm[1] * 1e-3, mm[2] * 1e-3};
        int result = 0;
        QG_range_1_t range{};
        return QG_TOPOL_range_vector(face, at, nullptr, &result, &range) == 0 && range.distance < 1e-9;
    };
    for (int build = 0; build < 3; ++build) {
        SCOPED_TRACE(build);
        if (build) {
            FREC_mark_out_of_date(m_plate);
            ASSERT_EQ(UPDATE_do_update(), 0);
        }
        const tag_t body = SOLID_ask_kernel_body(plate);
        const std::vector<EXTRUDE_lateral_label_s> lateral = EXTRUDE_SHEET_ask_lateral_labels(cut);
        ASSERT_EQ(lateral.size(), 4u);
        for (const EXTRUDE_lateral_label_s& l : lateral) {
            double s[3], e[3];
            ASSERT_TRUE(CURVE_ask_line_ends(l.curve, s, e));
            // The curve's middle, lifted into the pocket's wall.
            const double middle[3] = {(s[0] + e[0]) / 2, (s[1] + e[1]) / 2, 7.5};
            const std::vector<tag_t> faces = FREF_ask_faces_of_record_label(body, cut, l.label);
            ASSERT_EQ(faces.size(), 1u) << l.label;
            EXPECT_TRUE(holds(faces[0], middle)) << l.label;
        }
        const std::vector<tag_t> floor = FREF_ask_faces_of_record_label(body, cut, EXTRUDE_LABEL_START_CAP);
        ASSERT_EQ(floor.size(), 1u);
        const double centre[3] = {0, 0, 5};
        EXPECT_TRUE(holds(floor[0], centre));
    }
}

// A sheet is the same whether its section's curves run end to start in
// order or one of them runs backwards (the chain then has to be sorted): the
// same faces, edges and vertices (each corner shared by its two walls), the
// same area, each wall labelled by its curve and facing the same way (the
// chain runs the way its first curve runs). Limits from nothing and from
// below the section's plane both.
TEST_F(ExtrudeCut, SheetsOfChainsInOrderOrWithACurveBackwardsAreTheSame) {
    // The unit normal at the middle of a kernel face, as the face faces.
    auto normalOf = [](tag_t face) {
        tag_t surf = NULL_TAG;
        logical agrees = true;
        QG_UVBOX_t box{};
        std::vector<double> n(3, 0.0);
        if (QG_FACE_ask_oriented_surf(face, &surf, &agrees) || QG_FACE_find_uvbox(face, &box)) return n;
        double p[3];
        QG_SURF_eval_with_normal(surf, (box.param[0] + box.param[2]) / 2, (box.param[1] + box.param[3]) / 2, 0, 0,
                                 false, p, n.data());
        if (!agrees)
            for (double& c : n) c = -c;
        return n;
    };
    auto count = [](int (*ask)(tag_t, int*, tag_t**), tag_t body) {
        int n = 0;
        tag_t* all = nullptr;
        ask(body, &n, &all);
        SM_free(all);
        return n;
    };
    struct Case {
        const char* what;
        bool closed;
        int backwards;  // the curve given end first, or -1
        const char *start, *end;
        int faces, edges, vertices;
    };
    const Case cases[] = {
        {"closed, in order", true, -1, "0", "10", 4, 12, 8},
        {"closed, third curve backwards", true, 2, "0", "10", 4, 12, 8},
        {"closed, in order, from below", true, -1, "-5", "5", 4, 12, 8},
        {"closed, last curve backwards, from below", true, 3, "-5", "5", 4, 12, 8},
        {"open, in order", false, -1, "0", "10", 3, 10, 8},
        {"open, middle curve backwards", false, 1, "0", "10", 3, 10, 8},
    };
    const double p[4][3] = {{-15, -10, 0}, {15, -10, 0}, {15, 10, 0}, {-15, 10, 0}};
    std::map<std::pair<bool, int>, std::vector<double>> normals;  // (closed, label): the first case's normal
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<tag_t> lines;
        for (int i = 0; i < (c.closed ? 4 : 3); ++i)
            lines.push_back(i == c.backwards ? CURVE_create_line(p[(i + 1) % 4], p[i])
                                             : CURVE_create_line(p[i], p[(i + 1) % 4]));
        tag_t section = SC_create_section();
        SC_section_add_curves_rule(section, lines, 0.0095, 0.01, 0.5, nullptr);
        EXTRUDE_SHEET_inputs_s in = Cut(section, c.start, c.end);
        in.booleanType = EXTRUDE_BOOLEAN_NONE;
        in.target = NULL_TAG;
        FEATURE_RECORD* sheet = EXTRUDE_SHEET_create(m_cm, in);
        const tag_t body = SOLID_ask_kernel_body(FREC_ask_body(sheet));
        EXPECT_EQ(count(&QG_BODY_ask_faces, body), c.faces);
        EXPECT_EQ(count(&QG_BODY_ask_edges, body), c.edges);
        EXPECT_EQ(count(&QG_BODY_ask_vertices, body), c.vertices);
        EXPECT_NEAR(kt::Area(body) * 1e6, (c.closed ? 100.0 : 80.0) * 10, 1e-6);
        const std::vector<EXTRUDE_lateral_label_s> lateral = EXTRUDE_SHEET_ask_lateral_labels(sheet);
        ASSERT_EQ(lateral.size(), c.closed ? 4u : 3u);
        for (const EXTRUDE_lateral_label_s& l : lateral) {
            const std::vector<tag_t> faces = FREF_ask_faces_of_record_label(body, sheet, l.label);
            ASSERT_EQ(faces.size(), 1u) << l.label;
            // The wall stands on its curve's middle.
            double s[3], e[3];
            ASSERT_TRUE(CURVE_ask_line_ends(l.curve, s, e));
            const double lo = std::strtod(c.start, nullptr);
            const double at[3] = {(s[0] + e[0]) / 2e3, (s[1] + e[1]) / 2e3, (lo + 5) * 1e-3};
            int result = 0;
            QG_range_1_t range{};
            ASSERT_EQ(QG_TOPOL_range_vector(faces[0], at, nullptr, &result, &range), 0);
            EXPECT_LT(range.distance, 1e-9) << l.label;
            const std::vector<double> n = normalOf(faces[0]);
            auto first = normals.emplace(std::make_pair(c.closed, l.label), n).first->second;
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(n[k], first[k], 1e-9) << l.label;
        }
    }
}

TEST_F(ExtrudeCut, RefusedInputsAndFailedCutsLeaveThePlate) {
    tag_t plate = FREC_ask_body(m_plate);
    const double whole = Volume(plate);
    struct Case {
        const char* what;
        double cx, w;
        bool closed;
        const char *start, *end;
        int booleanType;
        bool noTarget;
        int code;
        bool recordMade;
    };
    const Case cases[] = {
        {"no target", 0, 30, true, "-10", "20", EXTRUDE_BOOLEAN_SUBTRACT, true, EXTRUDE_ERR_NO_TARGET, false},
        {"unknown boolean", 0, 30, true, "-10", "20", 1, false, ERROR_INVALID_ARGUMENT, false},
        {"limit no distance", 0, 30, true, "-10", "UNTIL_NEXT", EXTRUDE_BOOLEAN_SUBTRACT, false, EXTRUDE_ERR_BAD_LIMIT,
         true},
        {"open section", 0, 30, false, "-10", "20", EXTRUDE_BOOLEAN_SUBTRACT, false, EXTRUDE_ERR_NOT_CLOSED, true},
        {"limits meet", 0, 30, true, "5", "5", EXTRUDE_BOOLEAN_SUBTRACT, false, EXTRUDE_ERR_NO_SHEET, true},
        {"misses the plate", 500, 30, true, "-10", "20", EXTRUDE_BOOLEAN_SUBTRACT, false, EXTRUDE_ERR_CUT_FAILED, true},
        {"takes the whole plate", 0, 300, true, "-10", "20", EXTRUDE_BOOLEAN_SUBTRACT, false, EXTRUDE_ERR_CUT_FAILED,
         true},
        {"splits the plate", 0, 300, true, "-10", "20", EXTRUDE_BOOLEAN_SUBTRACT, false, EXTRUDE_ERR_CUT_FAILED, true},
    };
    for (const Case& c : cases) {
        const std::size_t before = FREC_ask_all_frecs_of_part(m_cm).size();
        // The last case cuts a 300 x 20 slot right across the plate.
        tag_t section = std::strcmp(c.what, "splits the plate") == 0 ? Rectangle(0, 0, 300, 20)
                                                                      : Rectangle(c.cx, 0, c.w, c.w, c.closed);
        EXTRUDE_SHEET_inputs_s in = Cut(section, c.start, c.end);
        in.booleanType = c.booleanType;
        if (c.noTarget) in.target = NULL_TAG;
        int code = 0;
        try {
            EXTRUDE_SHEET_create(m_cm, in);
        } catch (Error::Exception& e) {
            code = e.askCode();
            e.Acknowledge();
        }
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(FREC_ask_all_frecs_of_part(m_cm).size(), before + (c.recordMade ? 1u : 0u)) << c.what;
        EXPECT_NEAR(Volume(plate), whole, 1e-3) << c.what;
    }
}

// A builder's preview makes the tool as a free body and cuts nothing.
TEST_F(ExtrudeCut, PreviewBodiesAreFreeToolsAndCutNothing) {
    tag_t plate = FREC_ask_body(m_plate);
    EXTRUDE_BUILDER* b = EXTRUDE_BUILDERFactory::extrude_data(m_cm, nullptr, 0.01, 0.5, 0.0095);
    const double up[3] = {0, 0, 1}, at[3] = {1, 2, 3};
    tag_t direction = DIRR_create_doubles(at, up);
    double origin[3];
    ASSERT_TRUE(DIRR_ask_origin(direction, origin));
    EXPECT_EQ(origin[2], 3.0);
    b->SetSection(Rectangle(0, 0, 30, 20));
    b->SetDirection(direction);
    b->SetStartLimit("-10");
    b->SetEndLimit("20");
    b->SetBooleanType(EXTRUDE_BOOLEAN_SUBTRACT);
    b->SetTarget(plate);
    std::vector<tag_t> bodies = b->CreatePreviewBodies();
    ASSERT_EQ(bodies.size(), 1u);
    tag_t kernel = bodies[0];
    EXPECT_NEAR(kt::Volume(kernel) * 1e9, 30.0 * 20 * 30, 1e-3);
    EXPECT_NEAR(Volume(plate), 100.0 * 100 * 10, 1e-3);
    tag_t object = TOPOL_ask_object_of_kernel(kernel);
    ASSERT_NE(object, NULL_TAG);
    OM_delete_object(OM::TAG_ask_pointer_of_tag(object));
    JAX_destroy_builder(b);

    EXPECT_THROW(EXTRUDE_BUILDERFactory::extrude_data(m_cm, m_plate, 0.01, 0.5, 0.0095), Error::Exception);
}

// The tool a cut sweeps keeps its edges' curves on its end faces, so that
// the cut, which leaves its tool as it is, does not project them again.
TEST_F(ExtrudeCut, TheToolKeepsItsEdgesCurvesOnItsEnds) {
    EXTRUDE_BUILDER* b = EXTRUDE_BUILDERFactory::extrude_data(m_cm, nullptr, 0.01, 0.5, 0.0095);
    const double up[3] = {0, 0, 1}, at[3] = {0, 0, 0};
    b->SetSection(Rectangle(0, 0, 30, 20));
    b->SetDirection(DIRR_create_doubles(at, up));
    b->SetStartLimit("-10");
    b->SetEndLimit("20");
    b->SetBooleanType(EXTRUDE_BOOLEAN_SUBTRACT);
    b->SetTarget(FREC_ask_body(m_plate));
    std::vector<tag_t> bodies = b->CreatePreviewBodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(kt::PlaneCurveFaults(bodies[0]), "");
    JAX_destroy_builder(b);
}

TEST_F(ExtrudeCut, SlavesComeByCategory) {
    FEATURE_RECORD* cut = EXTRUDE_SHEET_create(m_cm, Cut(Rectangle(0, 0, 30, 20), "-10", "20"));
    const double origin[3] = {0, 0, 50}, corner[3] = {1, 1, 51};
    BLOCK_FEAT_BUILDER* b = BLOCK_FEAT_BUILDER::Create(m_cm, nullptr);
    b->SetType(BLOCK_KIND_TWO_POINTS);
    b->SetOriginPoint(origin);
    b->SetPointXcYcZc(corner);
    FEATURE_RECORD* data = nullptr;
    ASSERT_EQ(b->commit_feature(&data), 0);
    JAX_destroy_builder(b);
    FEATURE_RECORD* master = FREC_ask_all_frecs_of_part(m_cm).front();
    ASSERT_EQ(master, m_plate);
    FREC_add_slave_feature(master, data, false);
    FREC_add_slave_feature(master, cut, false);
    EXPECT_EQ(FREC_ask_slave_features_of_category(master, FREC_SLAVE_CATEGORY_MODELLING),
              std::vector<FEATURE_RECORD*>{cut});
    EXPECT_EQ(FREC_ask_slave_features_of_category(master, FREC_SLAVE_CATEGORY_DATA),
              std::vector<FEATURE_RECORD*>{data});
    EXPECT_TRUE(FREC_ask_slave_features_of_category(master, 7).empty());
}

// The pair around a feature's own boolean: the board records while it runs,
// is as it was afterwards, and a tool a failed boolean left is released.
TEST_F(ExtrudeCut, BooleanPreparationRecordsAndReleasesTheLeftTool) {
    QG_BULLETIN_set_status(QG_BULLETIN_status_off);
    std::vector<tag_t> tools = EXTRUDE_SHEET_make_kernel_bodies(Cut(Rectangle(500, 0, 30, 20), "-10", "20"));
    ASSERT_EQ(tools.size(), 1u);
    tag_t tool = tools[0];
    SMDF_boolean_state_s state;
    EXPECT_THROW(SMDF_prepare_body_for_boolean(m_plate, NULL_TAG, &state), Error::Exception);
    EXPECT_FALSE(state.prepared);
    SMDF_prepare_body_for_boolean(m_plate, tool, &state);
    int status = QG_BULLETIN_status_off;
    QG_BULLETIN_ask_status(&status);
    EXPECT_EQ(status, QG_BULLETIN_status_on);
    tag_t target = SOLID_ask_kernel_body(FREC_ask_body(m_plate));
    QG_BODY_boolean_o_t options{1, QG_boolean_subtract, 0.0};
    int n = 0;
    tag_t* bodies = nullptr;
    EXPECT_THROW(QG_BODY_boolean(target, 1, &tool, &options, &n, &bodies, nullptr, nullptr), Error::Exception);
    SM_free(bodies);
    EXPECT_THROW(SMDF_cleanup_after_boolean(nullptr, &state), Error::Exception);
    EXPECT_TRUE(state.prepared);
    SMDF_cleanup_after_boolean(m_plate, &state);
    EXPECT_FALSE(state.prepared);
    QG_BULLETIN_ask_status(&status);
    EXPECT_EQ(status, QG_BULLETIN_status_off);
    logical alive = true;
    QG_ENTITY_is(tool, &alive);
    EXPECT_FALSE(alive);
}

TEST_F(ExtrudeCut, DisplayedEntitiesAndRecordsOfReferences) {
    tag_t plate = FREC_ask_body(m_plate);
    std::vector<tag_t> faces = BODY_ask_faces(plate);
    ASSERT_FALSE(faces.empty());
    tag_t fref = FACEREF_create(faces[0]);
    tag_t edge = FACE_ask_edges(faces[0]).at(0);
    tag_t eref = EDGEREF_create(edge);
    tag_t bref = BREF_ask_bref_of_eidbody(plate);
    const double at[3] = {1, 2, 3};
    tag_t point = POINT_create(at);
    struct Case {
        const char* what;
        tag_t reference, entity;
    };
    const Case cases[] = {
        {"face reference", fref, faces[0]}, {"edge reference", eref, edge}, {"body reference", bref, plate},
        {"plain object", point, point},     {"nothing", NULL_TAG, NULL_TAG},
    };
    for (const Case& c : cases) EXPECT_EQ(MOD_UI_disp_entity_of_ref(c.reference), c.entity) << c.what;
    EXPECT_EQ(FREF_ask_frec_of_fref(fref), m_plate);
    EXPECT_EQ(FREF_ask_frec_of_fref(eref), nullptr);

    CMCP_parent_select_c entry;
    std::memset(&entry, 0x55, sizeof entry);
    CMCP_init_cmcp_parent_select(&entry);
    EXPECT_EQ(entry.object, NULL_TAG);
    EXPECT_EQ(entry.label[0], '\0');
    CMCP_ask_triple_of_tag(fref, &entry);
    EXPECT_EQ(entry.object, fref);
    EXPECT_EQ(entry.prototype, fref);
    EXPECT_EQ(entry.occurrence, NULL_TAG);
    EXPECT_EQ(entry.filterClassId, OM::TAG_ask_pointer_of_tag(fref)->GetClassId());
    EXPECT_THROW(CMCP_ask_triple_of_tag(NULL_TAG, &entry), Error::Exception);
}

}  // namespace
