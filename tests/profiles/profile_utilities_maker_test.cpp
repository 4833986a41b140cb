// The profile queries on stiffener bodies the stiffener feature builds, as
// lists, end cuts, cutouts and the topology meet them: a flat bar and an
// angle bar along a straight path on a plate, and a flat bar bent round a
// cylindrical plate. The bodies carry only what building and applying the
// feature put on them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_SteelFeatureSpreadsheetParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerStock_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/marking/ShipCurve_utils.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "ship/no/ind/profiles/Ship_SptEdgeMarker.h"
#include "stiffener_fixtures.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"

using namespace Vemo;
using Vemo::Ship::StiffenerParms;

namespace {


class MakerProfile : public ::testing::Test {
protected:
    void SetUp() override {
        GridFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name());
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Sheet", "ShipPlate");
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_Profile", "ShipProfile");
        PMAN_set_builtin("PMAN_Ship_Feature_Identifier_End_Cut", "SA_EndCut");
        PMAN_set_builtin("PMAN_Steel_Features_perpendicular_end_cut_attr_size", "SQ");
        PMAN_set_builtin("PMAN_Steel_Features_perpendicular_end_cut_attr_value", "S0");
        m_part = OM_ask_object_tag(CONTEXT_ask_work_part());
    }
    void TearDown() override {
        Ship::SPT_SetLogServer(nullptr);
        PART_close_all();
    }

public:
    EXP_expression* Length(const char* rhs) {
        return EXP_create_sys_exp_with_units_all_errors(m_part, rhs,
                                                        UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
    }

    // A stiffener of the section along the path on the placement faces, in
    // the history and built; its host body.
    tag_t Build(bool angleBar, tag_t placement, tag_t path) {
        FEATURE_RECORD* r = nullptr;
        EXPECT_EQ(0, CM_create_frec(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), Ship::StiffenerParmsClassId, &r));
        auto* p = static_cast<StiffenerParms*>(r->GetParms());
        Ship::StiffenerStock* stock = Ship::StiffenerStockFactory::Create(m_part);
        if (angleBar) {
            stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile);
            stock->SetAnchorPoint(UString("A"));
            CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
            FEATURE_RECORD* sheet = nullptr;
            EXPECT_EQ(0, CM_create_frec(cm, Ship::SteelFeatureSpreadsheetParmsClassId, &sheet));
            FREC_add_slave_feature(
                sheet, SKETCH_create_feature(cm, SKETCH_ask_sketch_of_feature(StiffenerFx::LSketch())), false);
            FREC_add_slave_feature(r, sheet, false);
        } else {
            stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
            Ship::PlateStock* plate = Ship::PlateStockFactory::Create(m_part);
            EXP_edit_exp_no_update(m_part, plate->GetThickness(), "10");
            stock->SetPlateStockObject(plate);
            EXP_edit_exp_no_update(m_part, stock->GetPlateHeight(), "100");
        }
        p->SetStiffenerStock(stock);
        p->SetPlacementGeometry(PlateFx::Collector({placement}));
        p->SetPathGeometry(path);
        p->SetFaceOffset(Length("0"));
        p->SetPathOffset(Length("0"));
        p->SetDistanceTolerance(0.01);
        p->SetAngularTolerance(0.5);
        CM_include_frec(r, true);
        EXPECT_EQ(0, CM_apply_frec(r, true));
        const tag_t kernel = FREC_ask_kernel_body(r);
        return kernel ? TOPOL_ask_object_of_kernel(kernel) : NULL_TAG;
    }

    tag_t m_part = NULL_TAG;
};

// The faces of the body with the host face label.
tag_t FaceLabelled(tag_t body, int label) {
    for (tag_t f : BODY_ask_faces(body))
        if (FREF_ask_face_label_of_face(TOPOL_ask_kernel_entity(f), nullptr, nullptr) == label) return f;
    return NULL_TAG;
}

void MarkFace(tag_t face, const char* title, const char* value) {
    Attr::SetUserAttribute(face, "Marking", title, Attr::Value(UString(value)));
}

struct Built {
    const char* name;
    std::function<tag_t(MakerProfile*)> build;
    double length;    // along the moulding line, mm
    double baseLine;  // the marker's base line: on a plane face the straight run between its ends, mm
    double height;    // of the moulding face above its base line, mm
    double ends[2][2];  // x and z of the moulding line's two ends, mm
};

// Flat and angle bars along 800 on the top of a plate, and a flat bar on the
// outer face of a cylinder (radius 1010) from 60 to 120 degrees: the arc,
// and its chord of 1010.
std::vector<Built> Bodies() {
    const double arc = 1010 * M_PI / 3;
    const double rx = 1010 * std::cos(M_PI / 3), rz = 1010 * std::sin(M_PI / 3);
    return {
        {"flat bar 100 x 10 along 800",
         [](MakerProfile* t) {
             const tag_t plate = StiffenerFx::RolePlate();
             return t->Build(false, StiffenerFx::Face(plate, 0, 0, 1),
                             PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false));
         },
         800, 800, 100, {{100, 12}, {900, 12}}},
        {"angle bar 100 x 50 along 800",
         [](MakerProfile* t) {
             const tag_t plate = StiffenerFx::RolePlate();
             return t->Build(true, StiffenerFx::Face(plate, 0, 0, 1),
                             PlateFx::LineSection({{100, 250, 12}, {900, 250, 12}}, false));
         },
         800, 800, 100, {{100, 12}, {900, 12}}},
        {"flat bar bent round the cylinder",
         [](MakerProfile* t) {
             const tag_t plate = StiffenerFx::RoleCylinderPlate();
             return t->Build(false, StiffenerFx::Face(plate, 0, 0, 1), PlateFx::DatumPlane(0, 150, 0, 0, 1, 0));
         },
         arc, 1010, 100, {{rx, rz}, {-rx, rz}}},
    };
}

// A finished stiffener carries its roles as host attributes on its faces,
// so the length, the guide curve and the topology's role search all find
// its moulding and base-line faces, and its plain ends are no end cuts.
TEST_F(MakerProfile, FinishedStiffenersAnswerTheProfileQueries) {
    for (const Built& b : Bodies()) {
        SCOPED_TRACE(b.name);
        const tag_t body = b.build(this);
        ASSERT_NE(body, NULL_TAG);

        std::vector<tag_t> base, molding;
        Ship::SPT_FindFacesByMarkType(body, "BASELINE", "MOLDINGLINE", &base, &molding);
        ASSERT_FALSE(base.empty());
        ASSERT_FALSE(molding.empty());

        const double tolerances[2] = {0.01, 0.01};
        EXPECT_NEAR(Ship::SHIP_UTILS_GetProfileLength(body, tolerances), b.length, 1e-3);

        unsigned curve = 0;
        Ship::ShipProfile_CreateGuideCurve(body, &curve);
        ASSERT_NE(curve, 0u);
        EXPECT_EQ(PART_ask_layer(curve), 257);
        EXPECT_NEAR(Ship::ShipProfile_GetCheckingLength(curve), b.length, 1e-3);

        EXPECT_FALSE(Ship::ShipProfile_ProfileHasEndCut(body));
        EXPECT_TRUE(Ship::ShipProfile_FindProfileEndCutFace(body).empty());

        // The edge marker finds base line and top line on the moulding side.
        Ship::LogService log{nullptr};
        Ship::SptEdgeMarker marker;
        std::vector<tag_t> markerBase;
        std::vector<Ship::SptFaceLoop> loops;
        std::vector<Ship::SptMlfBoundry> boundaries;
        std::vector<unsigned> order;
        ASSERT_TRUE(marker.Initialize(&log, "Profile %s\n  ", b.name, &markerBase, &loops, &boundaries, &order));
        markerBase = base;
        ASSERT_TRUE(marker.CreateMarkingFaces(molding));
        ASSERT_TRUE(marker.AssignBaseLineEdges());
        ASSERT_TRUE(marker.DeriveBaseAndTopLines());
        double baseLine = 0;
        for (Ship::SptMlfBoundry& m : boundaries) {
            bool alongV = false, decreasing = false;
            Ship::SptFacePoint from, to;
            m.EvaluateBaseLine(true, &alongV, &decreasing, &from, &to);
            baseLine += m.baseLineLength;
            EXPECT_NEAR(m.AskHeight(), b.height, 1e-3);
        }
        EXPECT_NEAR(baseLine, b.baseLine, 1e-3);
        boundaries.clear();
        loops.clear();
    }
}

// The end caps of a stiffener marked as end cuts: perpendicular values are
// no end cut, any other value is; both are found, and the guide curve then
// runs from one of them to the other.
TEST_F(MakerProfile, EndCapsMarkedAsEndCuts) {
    for (const Built& b : Bodies()) {
        SCOPED_TRACE(b.name);
        const tag_t body = b.build(this);
        ASSERT_NE(body, NULL_TAG);
        const tag_t start = FaceLabelled(body, 1), end = FaceLabelled(body, 2);
        ASSERT_NE(start, NULL_TAG);
        ASSERT_NE(end, NULL_TAG);
        for (tag_t f : {start, end}) {
            MarkFace(f, "VUZ_TYPE", "SA_EndCut");
            MarkFace(f, "VUZ_SIZE", "SQ");
            MarkFace(f, "VUZ_PARAMETER", "S0");
        }
        EXPECT_FALSE(Ship::ShipProfile_ProfileHasEndCut(body));
        EXPECT_EQ(Ship::ShipProfile_FindProfileEndCutFace(body), (std::set<tag_t>{start, end}));
        MarkFace(end, "VUZ_SIZE", "SNIPE40");
        EXPECT_TRUE(Ship::ShipProfile_ProfileHasEndCut(body));

        unsigned curve = 0;
        const Math::Point3 first = Ship::ShipProfile_CreateGuideCurve(body, &curve);
        ASSERT_NE(curve, 0u);
        EXPECT_EQ(PART_ask_layer(curve), 257);
        EXPECT_NEAR(Ship::ShipProfile_GetCheckingLength(curve), b.length, 1e-3);
        tag_t k = NULL_TAG;
        ASSERT_EQ(INT__get_wq_curve_from_curve(curve, 1e-8, &k), 0);
        double last[3], from[3];
        Ship::ShipCurve_AskEndPoints(k, last, from);
        QG_ENTITY_delete(1, &k);
        EXPECT_NEAR(first.x, from[0], 1e-6);
        EXPECT_NEAR(first.z, from[2], 1e-6);
        // The curve runs between the two ends, whichever it starts at.
        const double flip = std::fabs(first.x - b.ends[0][0]) < 1e-3 ? 0 : 1;
        for (int i = 0; i < 2; ++i) {
            const double* at = i == 0 ? from : last;
            const double* want = b.ends[(i + static_cast<int>(flip)) % 2];
            EXPECT_NEAR(at[0], want[0], 1e-3);
            EXPECT_NEAR(at[2], want[1], 1e-3);
        }
    }
}

// A stiffener from x = 100 to 1400 across frames at 0, 700 and 1400: the
// last only touches its end cap, which the sweep leaves on the frame only to
// rounding.
TEST_F(MakerProfile, FramesCrossedByAStiffener) {
    ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
    ASSERT_EQ(GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(
                  nullptr, [](ShipJA::TransFrameBuilder* b) { GridFx::AddRows(b, true, {{3, 700}}); }),
              0);
    const tag_t plate = StiffenerFx::RolePlate(1500, 500);
    const tag_t body = Build(false, StiffenerFx::Face(plate, 0, 0, 1),
                             PlateFx::LineSection({{100, 250, 12}, {1400, 250, 12}}, false));
    ASSERT_NE(body, NULL_TAG);
    std::vector<Ship::SHIP_frame_s> frames;
    ASSERT_EQ(Ship::ShipProfile_GetIntersectedFrames(body, frames), 0);
    std::vector<std::string> crossed;
    for (const auto& f : frames) crossed.push_back(f.identifier);
    EXPECT_EQ(crossed, std::vector<std::string>{"TF1"});
}

}  // namespace
