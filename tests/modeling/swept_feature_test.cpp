// Swept features: the bodies they sweep (volumes, faces, labels), that an
// edited feature builds again on update, and that a builder whose sweep
// cannot be made answers its code and leaves nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "vemo/body_topology.h"
#include "vemo/composite_curve.h"
#include "vemo/curve_length_feature.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/swept_builder.h"
#include "vemo/update.h"

namespace swept_feature_test {

using namespace Vemo;
using Vemo::ModlSurfaceJA::SweptBuilder;

constexpr double kPi = 3.14159265358979323846;

struct BuilderDeleter {
    void operator()(SweptBuilder* b) const { JAX_destroy_builder(b); }
};
using BuilderPtr = std::unique_ptr<SweptBuilder, BuilderDeleter>;

class SweptFeatures : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + "swept_features.prt").c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
    }
    void TearDown() override { PART_close_all(); }

    static double Volume(tag_t kernel) {
        double amount = 0;
        QG_TOPOL_eval_mass_props(1, &kernel, 1.0, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
        return amount * 1e9;
    }
    static int FaceCount(tag_t kernel) {
        int n = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(kernel, &n, &faces);
        SM_free(faces);
        return n;
    }
    static tag_t Section(const std::vector<tag_t>& curves) {
        tag_t s = SC_create_section();
        SC_section_add_curves_rule(s, curves, 0.01, 0.01, 0.5, nullptr);
        return s;
    }
    // The chain of lines through the corners (closed back to the first when asked).
    static std::vector<tag_t> Polyline(const std::vector<std::vector<double>>& at, bool closed) {
        std::vector<tag_t> lines;
        for (size_t i = 0; i + 1 < at.size(); ++i) lines.push_back(CURVE_create_line(at[i].data(), at[i + 1].data()));
        if (closed) lines.push_back(CURVE_create_line(at.back().data(), at.front().data()));
        return lines;
    }
    // A w x h rectangle in the plane x = x0 centred on the x axis.
    static tag_t Rectangle(double x0, double w, double h) {
        return Section(Polyline({{x0, -w / 2, -h / 2}, {x0, w / 2, -h / 2}, {x0, w / 2, h / 2}, {x0, -w / 2, h / 2}},
                                true));
    }
    // Along x from 0 to a, a quarter arc of radius r turning to +y, then b on along +y.
    tag_t LineArcLine(double a, double r, double b) {
        const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        tag_t matrix = ES_create_matrix_in_part(m_part, m);
        const double p0[3] = {0, 0, 0}, p1[3] = {a, 0, 0}, c[3] = {a, r, 0};
        const double p2[3] = {a + r, r, 0}, p3[3] = {a + r, r + b, 0};
        return Section({CURVE_create_line(p0, p1), CURVE_create_arc(matrix, c, r, -kPi / 2, 0),
                        CURVE_create_line(p2, p3)});
    }
    std::multiset<int> Labels(FEATURE_RECORD* record) {
        std::multiset<int> out;
        for (const SWEPT_face_node_s& n : SWEPT_ask_face_nodes(record)) out.insert(n.label);
        return out;
    }
    BuilderPtr Builder(FEATURE_RECORD* record = nullptr) { return BuilderPtr(SweptBuilder::Create(m_cm, record)); }
    int RecordCount() { return static_cast<int>(FREC_ask_all_frecs_of_part(m_cm).size()); }

    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;
};

TEST_F(SweptFeatures, SolidsAlongGuidesHaveTheirVolumeFacesAndLabels) {
    const double line = 500, r = 200, rest = 300;
    const double arcLength = kPi * r / 2;
    struct Case {
        const char* name;
        bool bent;
        double volume;
        int faces;
        std::multiset<int> labels;
    } cases[] = {
        {"straight", false, 40.0 * 100 * line, 6, {1, 2, 10001, 10002, 10003, 10004}},
        {"line-arc-line",
         true,
         40.0 * 100 * (line + arcLength + rest),
         14,
         {1, 2, 10001, 10002, 10003, 10004, 20001, 20002, 20003, 20004, 30001, 30002, 30003, 30004}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuilderPtr b = Builder();
        b->AppendSection(Rectangle(0, 40, 100));
        const double o[3] = {0, 0, 0}, e[3] = {line, 0, 0};
        b->SetGuide(c.bent ? LineArcLine(line, r, rest) : Section({CURVE_create_line(o, e)}));
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(b->commit_feature(&record), 0);
        ASSERT_TRUE(SWEPT_is_swept(record));
        tag_t kernel = FREC_ask_kernel_body(record);
        EXPECT_NEAR(Volume(kernel), c.volume, c.volume * 1e-4);
        EXPECT_EQ(FaceCount(kernel), c.faces);
        EXPECT_EQ(Labels(record), c.labels);
    }
}

// The face labels name faces by what they were swept from: the start face
// lies where the first section does, and the side face of member 1 on the
// first guide curve sits on the section's first edge (kernel points are in
// metres).
TEST_F(SweptFeatures, LabelsNameTheFacesSweptFromEachMemberAndEnd) {
    BuilderPtr b = Builder();
    b->AppendSection(Rectangle(0, 40, 100));  // member 1 runs along y at z = -50
    const double o[3] = {0, 0, 0}, e[3] = {500, 0, 0};
    b->SetGuide(Section({CURVE_create_line(o, e)}));
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    for (const SWEPT_face_node_s& n : SWEPT_ask_face_nodes(record)) {
        double point[3], normal[3];
        ASSERT_TRUE(MODL_ask_face_point_and_normal(n.kernelFace, point, normal));
        ASSERT_NE(n.face, NULL_TAG);
        switch (n.label) {
            case SWEPT_LABEL_START: EXPECT_NEAR(point[0] * 1000, 0, 1e-6); break;
            case SWEPT_LABEL_END: EXPECT_NEAR(point[0] * 1000, 500, 1e-6); break;
            case 10001: EXPECT_NEAR(point[2] * 1000, -50, 1e-6); break;
            case 10003: EXPECT_NEAR(point[2] * 1000, 50, 1e-6); break;
            default: break;
        }
    }
}

// A sheet of an open section, and a loft between two sections of different
// size at the guide's two ends.
TEST_F(SweptFeatures, SheetsAndSeveralSections) {
    const double o[3] = {0, 0, 0}, e[3] = {1000, 0, 0};
    {
        BuilderPtr b = Builder();
        b->SetBodyType(SWEPT_BODY_SHEET);
        b->AppendSection(Section(Polyline({{0, 0, 100}, {0, 0, 0}, {0, 50, 0}}, false)));
        b->SetGuide(Section({CURVE_create_line(o, e)}));
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(b->commit_feature(&record), 0);
        int type = 0;
        QG_BODY_ask_type(FREC_ask_kernel_body(record), &type);
        EXPECT_EQ(type, QG_BODY_type_sheet);
        EXPECT_EQ(Labels(record), (std::multiset<int>{10001, 10002}));
    }
    {
        BuilderPtr b = Builder();
        b->AppendSection(Rectangle(0, 100, 100));
        b->AppendSection(Rectangle(1000, 50, 50));
        b->SetGuide(Section({CURVE_create_line(o, e)}));
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(b->commit_feature(&record), 0);
        // A frustum of square ends 100 and 50 over 1000.
        const double v = 1000.0 / 3 * (100.0 * 100 + 50.0 * 50 + 100.0 * 50);
        EXPECT_NEAR(Volume(FREC_ask_kernel_body(record)), v, v * 1e-3);
    }
}

// Editing through a builder on the record (sections refilled in place, one
// taken away) builds the body again on update; the host face of a side face
// follows it by its label.
TEST_F(SweptFeatures, AnEditedFeatureIsBuiltAgainOnUpdate) {
    BuilderPtr b = Builder();
    b->AppendSection(Rectangle(0, 40, 100));
    b->AppendSection(Rectangle(500, 40, 100));
    const double o[3] = {0, 0, 0}, e[3] = {500, 0, 0};
    tag_t line = CURVE_create_line(o, e);
    b->SetGuide(Section({line}));
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(b->commit_feature(&record), 0);
    b.reset();
    tag_t side = NULL_TAG;
    for (const SWEPT_face_node_s& n : SWEPT_ask_face_nodes(record))
        if (n.label == 10002) side = n.face;
    ASSERT_NE(side, NULL_TAG);

    BuilderPtr edit = Builder(record);
    ASSERT_EQ(edit->GetSectionCount(), 2);
    edit->RemoveSection(1);
    const double longer[3] = {800, 0, 0};
    CURVE_edit_geometry(line, CURVE_create_line(o, longer));
    FEATURE_RECORD* same = record;
    ASSERT_EQ(edit->commit_feature(&same), 0);
    EXPECT_EQ(same, record);
    edit.reset();
    UPDATE_do_update();
    EXPECT_EQ(SWEPT_ask(record).sections.size(), 1u);
    EXPECT_NEAR(Volume(FREC_ask_kernel_body(record)), 40.0 * 100 * 800, 1.0);
    tag_t kernelSide = TOPOL_ask_kernel_entity(side);
    ASSERT_NE(kernelSide, NULL_TAG);
    double point[3], normal[3];
    ASSERT_TRUE(MODL_ask_face_point_and_normal(kernelSide, point, normal));
    EXPECT_NEAR(point[1] * 1000, 20, 1e-6);
}

TEST_F(SweptFeatures, SweepsThatCannotBeMadeAnswerTheirCodeAndLeaveNothing) {
    struct Case {
        const char* name;
        int code;
        void (*fill)(SweptFeatures*, SweptBuilder*);
    } cases[] = {
        {"no guide", SWEPT_ERR_BAD_INPUT, [](SweptFeatures*, SweptBuilder* b) { b->AppendSection(Rectangle(0, 4, 4)); }},
        {"open section for a solid", SWEPT_ERR_BAD_SECTION,
         [](SweptFeatures*, SweptBuilder* b) {
             const double p[3] = {0, 0, 0}, q[3] = {500, 0, 0};
             b->AppendSection(Section(Polyline({{0, 0, 10}, {0, 0, 0}, {0, 10, 0}}, false)));
             b->SetGuide(Section({CURVE_create_line(p, q)}));
         }},
        {"guide in two pieces", SWEPT_ERR_BAD_GUIDE,
         [](SweptFeatures*, SweptBuilder* b) {
             const double p[3] = {0, 0, 0}, q[3] = {500, 0, 0}, s[3] = {900, 300, 0}, t[3] = {1200, 300, 0};
             b->AppendSection(Rectangle(0, 4, 4));
             b->SetGuide(Section({CURVE_create_line(p, q), CURVE_create_line(s, t)}));
         }},
        {"shapes not kept", SWEPT_ERR_UNSUPPORTED,
         [](SweptFeatures*, SweptBuilder* b) {
             const double p[3] = {0, 0, 0}, q[3] = {500, 0, 0};
             b->AppendSection(Rectangle(0, 4, 4));
             b->SetGuide(Section({CURVE_create_line(p, q)}));
             b->SetPreserveShape(false);
         }},
        {"orientation faces without faces", SWEPT_ERR_BAD_INPUT,
         [](SweptFeatures*, SweptBuilder* b) {
             const double p[3] = {0, 0, 0}, q[3] = {500, 0, 0};
             b->AppendSection(Rectangle(0, 4, 4));
             b->SetGuide(Section({CURVE_create_line(p, q)}));
             b->SetOrientationByFaceNormals(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = RecordCount();
        BuilderPtr b = Builder();
        c.fill(this, b.get());
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(b->commit_feature(&record), c.code);
        EXPECT_EQ(record, nullptr);
        tag_t preview = NULL_TAG;
        EXPECT_EQ(b->CreatePreviewBody(&preview), c.code);
        EXPECT_EQ(preview, NULL_TAG);
        EXPECT_EQ(RecordCount(), before);
    }
}

// The preview is the body the feature would have, made without a feature.
TEST_F(SweptFeatures, PreviewSweepsWithoutAFeature) {
    BuilderPtr b = Builder();
    b->AppendSection(Rectangle(0, 40, 100));
    b->SetGuide(LineArcLine(300, 150, 200));
    const int before = RecordCount();
    tag_t body = NULL_TAG;
    ASSERT_EQ(b->CreatePreviewBody(&body), 0);
    EXPECT_EQ(RecordCount(), before);
    EXPECT_NEAR(Volume(body), 4000.0 * (500 + kPi * 150 / 2), 4000.0);
    QG_ENTITY_delete(1, &body);
}

// Swept features share the modelling block with the composite and
// curve-length features: a caller telling failures apart by code needs each
// code to be one feature's alone, and each to read as its own message.
TEST(SweptFeatureCodes, AreTheirOwnInTheSharedBlockAndHaveMessages) {
    const int codes[] = {SWEPT_ERR_NOT_SWEPT,     SWEPT_ERR_BAD_INPUT,         SWEPT_ERR_BAD_GUIDE,
                         SWEPT_ERR_BAD_SECTION,   SWEPT_ERR_FAILED,            SWEPT_ERR_UNSUPPORTED,
                         CCURVE_ERR_NOT_COMPOSITE, CCURVE_ERR_BAD_INPUT,       CCURVE_ERR_SOURCE_LOST,
                         CURVELENGTH_ERR_NOT_FEATURE};
    std::set<int> distinct(std::begin(codes), std::end(codes));
    EXPECT_EQ(distinct.size(), std::size(codes));
    for (int code : codes) EXPECT_TRUE(ERROR_has_message(code)) << code;
}

}  // namespace swept_feature_test
