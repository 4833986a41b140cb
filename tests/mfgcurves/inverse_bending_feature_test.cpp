// The inverse bending lines feature on the arc bar: its update takes over the
// engine's bending lines, diagram and table; the diagram queries answer the
// stored heights only within each line's rows; suppression drops what the
// diagram owns and keeps the curves on the profile; a failing engine leaves
// the previous output; frames give their planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_grid_frames.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/mfgcurves/Ship_RbBeam.h"
#include "vemo/attr.h"
#include "vemo/commit_services.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/exp.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/tabular_note.h"
#include "vemo/update.h"

namespace inverse_bending_feature_test {

using namespace Vemo;

class InvbendFeature : public ::testing::Test {
protected:
    void SetUp() override {
        m_part = PlateFx::NewPart("invbend_feature");
        m_feature = Ship::InverseBendingLinesFactory::Create();
        m_feature->SetBaselineFaceIdentifier("BASELINE");
        m_feature->SetOppositeFaceIdentifier("MARKING");
        m_feature->SetMaximumPlaneDeviation(1.0);
        m_feature->SetMaximumTwistAngle(5.0);
        m_feature->SetMethod(Ship::InverseBendingLines::NumberOfCurves);
        m_feature->SetNumberOfCurves(2);
        m_feature->SetNumberOfRows(5);
        m_feature->SetGridTextPrecision(1);
        m_feature->SetTableTextPrecision(1);
        m_feature->SetGridTextHeight(5);
        m_feature->SetGridHeaderHeight(7);
        m_feature->SetTableTextHeight(4);
        m_feature->SetGridSpacing(Length("invbend_feature_grid", "200"));
        m_feature->SetLowerMargin(Length("invbend_feature_lower", "0"));
        m_feature->SetUpperMargin(Length("invbend_feature_upper", "0"));
    }
    void TearDown() override { PART_close_all(); }

    EXP_expression* Length(const char* name, const char* value) {
        return EXP_create_exp(OM::OM_ask_object_tag(m_part), name, value, "mm");
    }
    static void Mark(tag_t kernelFace, const char* role) {
        Ship::SHIP_UTILS_SetAttributeValue(TOPOL_ask_object_of_kernel(kernelFace), "MK_TYPE", UString(role));
    }
    // The arc bar with its inner face the baseline and its web the marking
    // face, set as the feature's profile.
    tag_t ArcBarProfile() {
        const tag_t body = PlateFx::MakeBody([] { return PlateFx::ArcBar(); });
        const tag_t kernel = Ship::Kernel::Of(body);
        Mark(PlateFx::KernelFaceFacing(kernel, 0, 0, -1), "BASELINE");
        Mark(PlateFx::KernelFaceFacing(kernel, 0, 1, 0), "MARKING");
        Ship::SHIP_UTILS_SetAttributeValue(body, "SA_SECTIONNO", UString("S1"));
        Ship::SHIP_UTILS_SetAttributeValue(body, "SA_POSITIONSNO", UString("P1"));
        m_feature->SetProfileTag(body);
        return body;
    }
    // The update outside a record; the code of a failure, else 0.
    int Update() {
        try {
            m_feature->CreateCurves(nullptr);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            m_text = e.askText();
            return e.askCode();
        }
        return 0;
    }
    std::vector<tag_t> Outputs() const {
        std::vector<tag_t> out;
        m_feature->GetOutputCurves(out);
        return out;
    }

    PART_part* m_part = nullptr;
    Ship::InverseBendingLines* m_feature = nullptr;
    std::string m_text;
};

// The bending lines become the output curves, one line info per line with
// its rows; the diagram starts with its base line and left origin line, the
// label and the table note are held, and a second update keeps the curves'
// tags. Every row's distance answers with its stored height.
TEST_F(InvbendFeature, UpdateTakesOverLinesDiagramAndTable) {
    ArcBarProfile();
    ASSERT_EQ(0, Update()) << m_text;
    const std::vector<tag_t> outputs = Outputs();
    ASSERT_EQ(2u, outputs.size());
    const std::vector<Ship::InverseBendingLineInfo*> infos = m_feature->AskBendingLineInfos();
    ASSERT_EQ(outputs.size(), infos.size());
    for (Ship::InverseBendingLineInfo* info : infos) {
        EXPECT_TRUE(info->GetCurve() && OBJ_is_alive(info->GetCurve()));
        EXPECT_GE(info->GetTableValuesCount(), 2);
    }
    tag_t base = NULL_TAG, left = NULL_TAG;
    m_feature->AskDiagramOriginLines(base, left);
    const std::vector<tag_t> diagram = m_feature->AskDiagramObjects();
    ASSERT_GE(diagram.size(), 2u);
    EXPECT_EQ(diagram[0], base);
    EXPECT_EQ(diagram[1], left);
    EXPECT_EQ(OBJ_TYPE_LINE, OBJ_ask_type(base));
    EXPECT_TRUE(m_feature->AskDiagramLabel());
    const std::vector<tag_t> table = m_feature->AskTableObjects();
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table, m_feature->GetAllTableTags(table[0]));
    EXPECT_GT(TABNOT_ask_num_sections(table[0]), 1);
    EXPECT_TRUE(m_feature->AskMarkingFaceBaseCurve());
    EXPECT_EQ(1, RM_ask_sleep_state(m_feature->AskMarkingFaceBaseCurve()));
    EXPECT_GT(m_feature->GetTotalDiagramTableHeight(), 0.0);
    EXPECT_GT(m_feature->GetBaseLength(), 0.0);

    // The base line runs over the diagram's length: each row's distance is
    // a fraction of it.
    tag_t line = NULL_TAG;
    Math::Point3 start, end;
    Math::Vector3 direction;
    double length = 0;
    m_feature->AskDiagramBaseLine(line, start, end, direction, length);
    ASSERT_EQ(base, line);
    for (Ship::InverseBendingLineInfo* info : infos) {
        double x = 0, y = 0;
        info->GetNthTableValue(1, &x, &y);
        std::vector<tag_t> lines;
        std::vector<Math::Point2> values;
        m_feature->EvaluateBendingLinesAtBaseLengthPercent(x / length, lines, values);
        bool seen = false;
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == info->GetCurve()) {
                seen = true;
                EXPECT_DOUBLE_EQ(y, values[i].y);
                EXPECT_NEAR(x, values[i].x, 1e-9);
            }
        EXPECT_TRUE(seen);
    }

    const tag_t label = m_feature->AskDiagramLabel();
    ASSERT_EQ(0, Update()) << m_text;
    EXPECT_EQ(outputs, Outputs());
    // What the first update drew goes at the end of the next update.
    UPDATE_do_update();
    EXPECT_FALSE(OBJ_is_alive(label));
    EXPECT_TRUE(OBJ_is_alive(m_feature->AskDiagramLabel()));
}

// A line of rows 100 to 900 is read only within them (the tolerance of
// 1e-10 included); on a row the stored height, between rows the height of
// the line's curve over the base line. Without a base line nothing is read.
TEST_F(InvbendFeature, HeightsAreReadOnlyWithinALinesRows) {
    std::vector<tag_t> lines;
    std::vector<Math::Point2> values;
    EXPECT_EQ(0, m_feature->EvaluateBendingLinesAtBaseLengthPercent(0.5, lines, values));
    tag_t none = NULL_TAG;
    Math::Point3 start, end;
    Math::Vector3 direction;
    double length = 0;
    m_feature->AskDiagramBaseLine(none, start, end, direction, length);
    EXPECT_EQ(NULL_TAG, none);
    EXPECT_EQ(1.0, length);
    EXPECT_EQ(1.0, direction.x);

    const double a[3] = {0, 0, 0}, b[3] = {1000, 0, 0}, c[3] = {0, 300, 0};
    const double s[3] = {100, 20, 0}, e[3] = {900, 60, 0};
    const tag_t base = CURVE_create_line(a, b), left = CURVE_create_line(a, c), spline = CURVE_create_line(s, e);
    m_feature->ReplaceDiagramObjects({base, left});
    std::vector<Ship::RbTable> rows(3);
    const double distances[3] = {100, 500, 900}, heights[3] = {21, 41, 61};
    for (int i = 0; i < 3; ++i) {
        rows[i].distance = distances[i];
        rows[i].height = heights[i];
    }
    m_feature->ReplaceBendingLinesInDiagram({spline}, {3}, rows);
    const double t = m_feature->GetDistanceTolerance();
    const struct {
        double at;
        int count;
        double height;
    } cases[] = {{50, 0, 0}, {950, 0, 0}, {100 - 1e-11, 1, 21}, {500, 1, 41}, {500 + t / 2, 1, 41}, {300, 1, 30}};
    for (const auto& c : cases) {
        lines.clear();
        values.clear();
        ASSERT_EQ(c.count, m_feature->EvaluateBendingLinesAtBaseLengthPercent(c.at / 1000, lines, values)) << c.at;
        if (!c.count) continue;
        EXPECT_EQ(spline, lines[0]) << c.at;
        EXPECT_NEAR(c.at, values[0].x, 1e-9) << c.at;
        EXPECT_NEAR(c.height, values[0].y, 1e-9) << c.at;
    }
    // The query appends.
    lines.assign(1, base);
    values.assign(1, Math::Point2{});
    EXPECT_EQ(1, m_feature->EvaluateBendingLinesAtBaseLengthPercent(0.5, lines, values));
    EXPECT_EQ(2u, lines.size());
}

// Suppressed: label, table, diagram, line infos and base curve go (their
// objects at the end of the update), the neutral curve and the output
// curves stay. Every output curve, a B-curve too, is an owned child.
TEST_F(InvbendFeature, SuppressionDropsTheDiagramAndKeepsTheCurves) {
    ArcBarProfile();
    ASSERT_EQ(0, Update()) << m_text;
    const tag_t spline = PlateFx::UnitSpline({{{0, 0, 0}}, {{100, 50, 0}}, {{200, 0, 30}}});
    std::vector<tag_t> outputs = Outputs();
    outputs.push_back(spline);
    m_feature->ReplaceOutputCurves(outputs);
    OM::Set* children = OM::OM_create_set();
    m_feature->AskRMChildren(nullptr, children);
    for (tag_t c : outputs) EXPECT_TRUE(children->Contains(c));
    OM::OM_delete_object(children);

    const tag_t label = m_feature->AskDiagramLabel(), baseCurve = m_feature->AskMarkingFaceBaseCurve();
    const std::vector<tag_t> diagram = m_feature->AskDiagramObjects(), table = m_feature->AskTableObjects();
    const tag_t lineCurve = m_feature->AskBendingLineInfos().front()->GetCurve();
    const tag_t neutral = m_feature->AskNeutralCurve();
    m_feature->SuppressEntities();
    EXPECT_EQ(NULL_TAG, m_feature->AskDiagramLabel());
    EXPECT_EQ(NULL_TAG, m_feature->AskMarkingFaceBaseCurve());
    EXPECT_TRUE(m_feature->AskBendingLineInfos().empty());
    EXPECT_EQ(std::vector<tag_t>(diagram.size(), NULL_TAG), m_feature->AskDiagramObjects());
    EXPECT_EQ(std::vector<tag_t>(table.size(), NULL_TAG), m_feature->AskTableObjects());
    EXPECT_EQ(neutral, m_feature->AskNeutralCurve());
    EXPECT_EQ(outputs, Outputs());
    UPDATE_do_update();
    for (tag_t gone : {label, baseCurve, diagram[0], diagram[1], table[0], lineCurve})
        EXPECT_FALSE(OBJ_is_alive(gone)) << gone;
    for (tag_t kept : outputs) EXPECT_TRUE(OBJ_is_alive(kept)) << kept;
}

// The diagram is lengthened by the extension at both ends only when the
// profile's ends are plain perpendicular cuts and the extension exceeds the
// distance tolerance; a shaped end cut never takes it, whatever its size.
TEST_F(InvbendFeature, ExtensionOnlyOverPerpendicularEnds) {
    const char* keys[3] = {"PMAN_Ship_Feature_Identifier_End_Cut", "PMAN_Steel_Features_perpendicular_end_cut_attr_size",
                           "PMAN_Steel_Features_perpendicular_end_cut_attr_value"};
    std::string saved[3];
    for (int k = 0; k < 3; ++k) {
        char* v = nullptr;
        try {
            v = PMAN_ask_string(keys[k]);
        } catch (Error::Exception& e) {
            e.Acknowledge();
        }
        saved[k] = v ? v : "";
        SM_free(v);
    }
    PMAN_set_builtin(keys[0], "SA_EndCut");
    PMAN_set_builtin(keys[1], "SQ");
    PMAN_set_builtin(keys[2], "S0");
    const tag_t body = ArcBarProfile();
    const tag_t end = PlateFx::FaceFacing(body, 1, 0, 0);
    const double t = m_feature->GetDistanceTolerance();
    const struct {
        const char* type;  // the end face's marks; null leaves it unmarked
        const char* size;
        const char* parameter;
        std::string extension;
        bool applied;
    } cases[] = {
        {nullptr, "", "", "50", true},
        {nullptr, "", "", std::to_string(t), false},
        {nullptr, "", "", "0", false},
        {"sa_endcut", "sq", "s0", "50", true},
        {"SA_EndCut", "SNIPE40", "S0", "50", false},
        {"SA_EndCut", "SQ", "S1", "50", false},
        {"SA_EndCut", "SNIPE40", "S0", "5000", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type ? c.type : "-") + " " + c.size + " " + c.parameter + " " + c.extension);
        const char* titles[3] = {"VUZ_TYPE", "VUZ_SIZE", "VUZ_PARAMETER"};
        const char* values[3] = {c.type ? c.type : "", c.size, c.parameter};
        for (int k = 0; k < 3; ++k) Attr::SetUserAttribute(end, "Marking", titles[k], Attr::Value(UString(values[k])));
        const std::string name = "invbend_feature_extension_" + std::to_string(n++);
        m_feature->SetExtension(Length(name.c_str(), c.extension.c_str()));
        ASSERT_EQ(0, Update()) << m_text;
        EXPECT_EQ(c.applied, m_feature->AskApplyExtension());
        // What the shop sees: the diagram's base line over the measured
        // length, plus the extension before and after when it applies.
        tag_t line = NULL_TAG;
        Math::Point3 start, stop;
        Math::Vector3 direction;
        double length = 0;
        m_feature->AskDiagramBaseLine(line, start, stop, direction, length);
        ASSERT_NE(NULL_TAG, line);
        EXPECT_NEAR(m_feature->GetBaseLength() + (c.applied ? 2 * std::stod(c.extension) : 0.0), length, 1e-6);
    }
    for (int k = 0; k < 3; ++k) PMAN_set_builtin(keys[k], saved[k].c_str());
}

// The feature suppressed in its part's history: the next update takes away
// the label, the table, the diagram and the line infos with their objects,
// and keeps the neutral curve and the bending lines on the profile; taken
// back, the update draws them again.
TEST_F(InvbendFeature, SuppressedRecordLosesItsDrawingAndKeepsItsCurves) {
    KEELFORM_init_zanqkun();  // the feature methods the history's update calls
    ArcBarProfile();
    m_feature->SetNeutralMethod(Ship::InverseBendingLines::CenterLine);
    FEATURE_RECORD* record = nullptr;
    ASSERT_EQ(0, CM_create_frec_using_parms(PART_ask_cm_part_of_part_p(m_part), m_feature, &record));
    ASSERT_EQ(0, CM_include_frec(record, true));
    ASSERT_EQ(0, CM_apply_frec(record, true));
    const std::vector<tag_t> outputs = Outputs();
    ASSERT_FALSE(outputs.empty());
    const tag_t neutral = m_feature->AskNeutralCurve(), label = m_feature->AskDiagramLabel();
    ASSERT_NE(NULL_TAG, neutral);
    const std::vector<tag_t> diagram = m_feature->AskDiagramObjects(), table = m_feature->AskTableObjects();
    ASSERT_FALSE(diagram.empty());
    ASSERT_FALSE(table.empty());
    const tag_t lineCurve = m_feature->AskBendingLineInfos().front()->GetCurve();

    FREC_suppress(record, true);
    UPDATE_log_object_to_update(OM::OM_ask_object_tag(record));
    ASSERT_EQ(0, UPDATE_do_update());
    EXPECT_EQ(NULL_TAG, m_feature->AskDiagramLabel());
    EXPECT_TRUE(m_feature->AskBendingLineInfos().empty());
    EXPECT_EQ(std::vector<tag_t>(diagram.size(), NULL_TAG), m_feature->AskDiagramObjects());
    EXPECT_EQ(std::vector<tag_t>(table.size(), NULL_TAG), m_feature->AskTableObjects());
    for (tag_t gone : {label, diagram[0], table[0], lineCurve}) EXPECT_FALSE(OBJ_is_alive(gone)) << gone;
    EXPECT_EQ(neutral, m_feature->AskNeutralCurve());
    EXPECT_TRUE(OBJ_is_alive(neutral));
    EXPECT_EQ(outputs, Outputs());
    for (tag_t kept : outputs) EXPECT_TRUE(OBJ_is_alive(kept)) << kept;

    FREC_suppress(record, false);
    ASSERT_EQ(0, UPDATE_do_update());
    EXPECT_TRUE(OBJ_is_alive(m_feature->AskDiagramLabel()));
    ASSERT_FALSE(m_feature->AskTableObjects().empty());
    UString mark;
    EXPECT_TRUE(Ship::SHIP_UTILS_GetAttributeValue(m_feature->AskTableObjects()[0], "MK_TYPE", &mark));
    EXPECT_EQ(std::string("InverseBendingLinesTabularNote"), mark.utf8_str());
    EXPECT_EQ(outputs, Outputs());
}

// An engine that fails raises its code with "Failed to create bending
// lines" and leaves the previous update's curves, diagram and table.
TEST_F(InvbendFeature, FailingEngineKeepsThePreviousOutput) {
    ArcBarProfile();
    ASSERT_EQ(0, Update()) << m_text;
    const std::vector<tag_t> outputs = Outputs();
    const tag_t label = m_feature->AskDiagramLabel();
    const std::vector<tag_t> diagram = m_feature->AskDiagramObjects();
    m_feature->SetOppositeFaceIdentifier("NO SUCH FACE");
    EXPECT_EQ(670016, Update());
    EXPECT_EQ("Failed to create bending lines", m_text);
    UPDATE_do_update();
    EXPECT_EQ(outputs, Outputs());
    EXPECT_EQ(label, m_feature->AskDiagramLabel());
    EXPECT_EQ(diagram, m_feature->AskDiagramObjects());
    for (tag_t t : outputs) EXPECT_TRUE(OBJ_is_alive(t));
    EXPECT_TRUE(OBJ_is_alive(label));
}

// The engine's warnings are kept without its empty entries: a curve count
// the engine had to raise leaves exactly one warning, an update without
// warnings none, and the next update replaces what the last one kept.
TEST_F(InvbendFeature, WarningsKeepOnlyTheCodesTheEngineRaised) {
    ArcBarProfile();
    const struct {
        int curves;
        std::vector<int> warnings;
    } cases[] = {{1, {3686103}}, {2, {}}, {1, {3686103}}};
    for (const auto& c : cases) {
        m_feature->SetNumberOfCurves(c.curves);
        ASSERT_EQ(0, Update()) << m_text;
        EXPECT_EQ(c.warnings, m_feature->AskWarnings()) << c.curves;
        EXPECT_EQ(2u, Outputs().size()) << c.curves;
    }
}

// The frame query on a part placed in an assembly cuts the profile with
// the frame's plane once for each occurrence of the part, seen from that
// occurrence: two components, the second moved by 100 along X, give every
// line the heights at the frame and 100 before it; one component gives the
// frame alone.
TEST_F(InvbendFeature, FrameQueryCutsOncePerOccurrenceOfThePart) {
    ArcBarProfile();
    ASSERT_EQ(0, Update()) << m_text;
    using Found = std::map<tag_t, std::vector<std::pair<double, double>>>;
    const auto query = [&](double position, Found& found) {
        Ship::SHIP_frame_s frame{};
        frame.direction = Ship::SHIP_FRAME_DIR_PLUS_X;
        frame.position = position;
        std::vector<tag_t> lines;
        std::vector<std::vector<Math::Point2>> values;
        EXPECT_EQ(0, m_feature->GetInverseBendingLineCurveDataAtFrame(frame, lines, values)) << position;
        EXPECT_EQ(lines.size(), values.size());
        for (std::size_t i = 0; i < lines.size() && i < values.size(); ++i)
            for (const Math::Point2& v : values[i]) found[lines[i]].emplace_back(v.x, v.y);
        for (auto& f : found) std::sort(f.second.begin(), f.second.end());
    };
    CONTEXT_set_user_root_part(m_part);
    Found atFrame, both;
    query(50, atFrame);
    query(50, both);
    query(-50, both);
    ASSERT_FALSE(atFrame.empty());
    std::size_t extra = 0;
    for (const auto& f : both) extra += f.second.size();
    for (const auto& f : atFrame) extra -= f.second.size();
    ASSERT_GT(extra, 0u);

    PART_part* assembly = PlateFx::NewPart("invbend_feature_assembly");
    const double moved[16] = {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSY_create_component(assembly, "invbend_feature", "", nullptr);
    CONTEXT_set_user_root_part(assembly);
    Found one;
    query(50, one);
    EXPECT_EQ(atFrame, one);
    ASSY_create_component(assembly, "invbend_feature", "", moved);
    Found two;
    query(50, two);
    EXPECT_EQ(both, two);
    CONTEXT_set_user_root_part(nullptr);
}

// A frame's plane lies at its position along its axis of the work
// coordinate system; unsigned X and Y frames point along +X and +Y, every
// other direction but +Z along -Z.
TEST_F(InvbendFeature, FramePlanesFollowTheirAxisAndSign) {
    const double origin[3] = {10, 20, 30}, wcs[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    CONTEXT_set_wcs_origin(origin);
    CONTEXT_set_wcs_orientation(wcs);
    const struct {
        Ship::SHIP_FrameDir_e direction;
        double at[3], normal[3];
    } cases[] = {
        {Ship::SHIP_FRAME_DIR_PLUS_X, {10, 120, 30}, {0, 1, 0}},   {Ship::SHIP_FRAME_DIR_MINUS_X, {10, 120, 30}, {0, -1, 0}},
        {Ship::SHIP_FRAME_DIR_X, {10, 120, 30}, {0, 1, 0}},        {Ship::SHIP_FRAME_DIR_PLUS_Y, {-90, 20, 30}, {-1, 0, 0}},
        {Ship::SHIP_FRAME_DIR_MINUS_Y, {-90, 20, 30}, {1, 0, 0}},  {Ship::SHIP_FRAME_DIR_Y, {-90, 20, 30}, {-1, 0, 0}},
        {Ship::SHIP_FRAME_DIR_PLUS_Z, {10, 20, 130}, {0, 0, 1}},   {Ship::SHIP_FRAME_DIR_MINUS_Z, {10, 20, 130}, {0, 0, -1}},
        {Ship::SHIP_FRAME_DIR_Z, {10, 20, 130}, {0, 0, -1}}};
    for (const auto& c : cases) {
        Ship::SHIP_frame_s frame{};
        frame.direction = c.direction;
        frame.position = 100;
        const PLN3_s plane = Ship::InverseBendingLines::FramePlane(frame);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(c.at[k], plane.point[k], 1e-12) << c.direction << " " << k;
            EXPECT_NEAR(c.normal[k], plane.normal[k], 1e-12) << c.direction << " " << k;
        }
    }
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
    CONTEXT_set_wcs_orientation(identity);
    CONTEXT_set_wcs_origin(zero);
}

}  // namespace inverse_bending_feature_test
