// Attachment and match marks a marking-line record draws on the fixture
// plate: where bars stand on it (straight, leaning, on either side,
// abutting) and where reference lines cross a bar under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "marking_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/env.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/link_curve.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/pmi_label.h"

using namespace Vemo;
using Data = Ship::MarkingLineDesignData;

namespace {

struct MarkSegment {
    double a[3], b[3];
};

// The two ends of a line, the lower end (by x, y, z) first.
MarkSegment MarkEnds(tag_t curve) {
    MarkSegment s{};
    EVC_p_t e = nullptr;
    EXPECT_EQ(EVC_initialize(curve, &e), 0);
    double length = 0;
    EXPECT_EQ(EVC_ask_line_data(e, s.a, s.b, &length), 0) << "not a line";
    EVC_free(e);
    if (std::lexicographical_compare(s.b, s.b + 3, s.a, s.a + 3)) std::swap(s.a, s.b);
    return s;
}

void ExpectMark(tag_t curve, const MarkSegment& want, const std::string& what) {
    const MarkSegment got = MarkEnds(curve);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(got.a[i], want.a[i], 1e-6) << what << " start " << i;
        EXPECT_NEAR(got.b[i], want.b[i], 1e-6) << what << " end " << i;
    }
}

std::string MarkText(tag_t object, const char* title) { return PlateFx::HostString(object, title); }

// The marks (or, with `symbols`, the indicator curves) of a record of the
// given attach type ("design" or "manufacturing").
std::vector<tag_t> MarkOfKind(const std::vector<tag_t>& curves, const char* kind, bool symbols = false) {
    std::vector<tag_t> out;
    for (tag_t c : curves)
        if (MarkText(c, "MK_ATTACH_TYPE") == kind &&
            MarkText(c, "MK_TYPE") == (symbols ? "MARKING_LINE_SYMBOL" : "MARKING_LINE"))
            out.push_back(c);
    return out;
}

// The marks of one kind along the foot at x = 1000 on the cutting side:
// two pieces, 0..380 and 420..800, the line interrupted where its indicator
// (40 long, half way) stands.
void ExpectInterruptedFoot(const std::vector<tag_t>& marks, const std::string& what) {
    ASSERT_EQ(marks.size(), 2u) << what;
    std::vector<tag_t> sorted = marks;
    std::sort(sorted.begin(), sorted.end(),
              [](tag_t a, tag_t b) { return MarkEnds(a).a[1] < MarkEnds(b).a[1]; });
    ExpectMark(sorted[0], {{1000, 0, 0}, {1000, 380, 0}}, what + ", before the indicator");
    ExpectMark(sorted[1], {{1000, 420, 0}, {1000, 800, 0}}, what + ", after it");
}

class MarkingMarks : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        static int parts = 0;
        m_path = Scratch("marks_" + std::to_string(++parts));
        m_part = PlateFx::NewPart(m_path);
        m_plate = MarkFx::MarkedPlate();
        m_bottom = PlateFx::FaceFacing(m_plate, 0, 0, -1);
        m_top = PlateFx::FaceFacing(m_plate, 0, 0, 1);
    }
    void TearDown() override { PART_close_all(); }

    static std::string Scratch(const std::string& name) {
        const char* dir = std::getenv("TEST_TMPDIR");
        std::filesystem::path p = dir ? dir : std::filesystem::temp_directory_path();
        return (p / ("marking_marks_" + name)).string();
    }

    // A marking-line feature of the work part with one empty record.
    Data* NewRecord() {
        auto* parms = Ship::MarkingLineDesignFactory::Create();
        EXPECT_EQ(CM_create_frec_using_parms(PART_ask_cm_part_of_part_p(m_part), parms, &m_record), 0);
        EXPECT_EQ(CM_include_frec(m_record, false), 0);
        auto* data = static_cast<Data*>(OM_create_object(Ship::MarkingLineDesignDataClassId));
        parms->SetMarkingLineData(parms->GetNumMarkingLineData(), data);
        return data;
    }

    // The feature's temporary marks on a bar: its base face lying flat or
    // at an angle on the plate, as the collection of marked bodies stamps
    // them.
    static tag_t Stamped(tag_t bar, bool canted, double bx = 0, double by = 0, double bz = -1) {
        const tag_t base = TOPOL_ask_kernel_entity(PlateFx::FaceFacing(bar, bx, by, bz));
        if (canted)
            SHIP_UTILS_set_qg_type_attr(base, "RAREVIRE/MK_CANTED_QG_TEMP", 0, "CANTEDBASELINE");
        else
            SHIP_UTILS_set_qg_type_attr(base, "RAREVIRE/MK_QG_TEMP", 0, "BASELINE");
        return bar;
    }

    void Compute(Data* data) { data->CreateMarkingLines(m_record, 0.5, 0.01, 0.0174533); }

    std::string m_path;
    PART_part* m_part = nullptr;
    FEATURE_RECORD* m_record = nullptr;
    tag_t m_plate = NULL_TAG, m_bottom = NULL_TAG, m_top = NULL_TAG;
};

// A bar at x = 1000 marks the cutting side (the plate's underside, z = 0)
// along its moulding face, 800 long, wherever it stands.
TEST_F(MarkingMarks, StraightBarsMarkTheCuttingSideAlongTheirFoot) {
    const struct {
        const char* name;
        MarkFx::Pose pose;
        bool onFarSide;  // the bar stands on the side opposite the cutting side
        const char* placement;
    } cases[] = {
        {"under the plate, on the cutting side", MarkFx::Pose::FarSide, false, "cuttingSide"},
        {"on top, opposite the cutting side", MarkFx::Pose::Standing, true, "oppositeCuttingSide"},
    };
    for (const auto& c : cases) {
        const double bz = c.pose == MarkFx::Pose::FarSide ? 1 : -1;
        const tag_t bar = Stamped(MarkFx::Bar(c.pose), false, 0, 0, bz);
        Data* data = NewRecord();
        data->SetAttachmentMarkData(Data::ProfileFlat, bar, m_record, false, {m_bottom},
                                    c.onFarSide ? std::set<tag_t>{m_top} : std::set<tag_t>{});
        data->SetMatchMarkAttachType(static_cast<Data::MatchMarkAttachType>(3));  // both lines
        Compute(data);
        const std::vector<tag_t> curves = data->MarkingCurves();
        const std::vector<tag_t> design = MarkOfKind(curves, "design"), made = MarkOfKind(curves, "manufacturing");
        ExpectInterruptedFoot(design, std::string(c.name) + ", design");
        ExpectInterruptedFoot(made, std::string(c.name) + ", manufacturing");
        // Each indicator is a notch of two strokes from the apex 10 off the
        // mark, on the side the bar's web faces away from, to the gap's ends.
        for (const char* kind : {"design", "manufacturing"}) {
            const std::vector<tag_t> notch = MarkOfKind(curves, kind, true);
            ASSERT_EQ(notch.size(), 2u) << c.name << " " << kind;
            for (tag_t stroke : notch) {
                const MarkSegment s = MarkEnds(stroke);
                EXPECT_NEAR(s.a[0], 1000, 1e-6);
                EXPECT_NEAR(s.b[0], 1010, 1e-6);
                EXPECT_NEAR(s.b[1], 400, 1e-6);
                EXPECT_NEAR(std::fabs(s.a[1] - 400), 20, 1e-6);
                EXPECT_NEAR(s.a[2], 0, 1e-6);
                EXPECT_NEAR(s.b[2], 0, 1e-6);
                EXPECT_EQ(MarkText(stroke, "MK_PLACEMENT"), c.placement);
            }
        }
        EXPECT_EQ(curves.size(), 8u) << c.name;
        for (tag_t curve : curves) {
            EXPECT_EQ(MarkText(curve, "MK_SUBTYPE"), "ATTACHMENT") << c.name;
            EXPECT_EQ(MarkText(curve, "MK_PLACEMENT"), c.placement) << c.name;
            EXPECT_EQ(MarkText(curve, "MK_VECTOR"), "1.000000,0.000000,0.000000") << c.name;
            EXPECT_EQ(MarkText(curve, "MK_SOURCE"), Data::SourceText(bar)) << c.name;
            EXPECT_EQ(MarkText(curve, "MK_CANTED_ANGLE"), "<none>") << c.name;
        }
        EXPECT_EQ(Data::GetMarkingLineType(design[0]), Data::DesignMark);
        EXPECT_EQ(Data::GetMarkingLineType(made[0]), Data::ManufacturingMark);
    }
}

// The same bar in another component, placed there by the assembly, marks
// the plate where the assembly shows it.
TEST_F(MarkingMarks, ABarOfAnotherComponentMarksWhereTheAssemblyPlacesIt) {
    PART_part* bars = PlateFx::NewPart(Scratch("attached_bars_component"));
    const tag_t bar = Stamped(MarkFx::Bar(MarkFx::Pose::FarSide, 0), false, 0, 0, 1);
    const double placement[16] = {1, 0, 0, 1000, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t component = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(m_part, bars, "BARS", "", -1, placement, &component), 0);
    CONTEXT_set_work_part(m_part);
    const tag_t occurrence = OCC_find_occurrence(OCC_ask_occs_of_part_in_assy(m_part, bars)[0], bar);
    ASSERT_NE(occurrence, NULL_TAG);
    Data* data = NewRecord();
    data->SetAttachmentMarkData(Data::ProfileFlat, occurrence, m_record, false, {m_bottom}, {});
    data->SetMatchMarkAttachType(static_cast<Data::MatchMarkAttachType>(3));  // both lines
    Compute(data);
    const std::vector<tag_t> curves = data->MarkingCurves();
    ExpectInterruptedFoot(MarkOfKind(curves, "design"), "design");
    ExpectInterruptedFoot(MarkOfKind(curves, "manufacturing"), "manufacturing");
    for (tag_t curve : curves) EXPECT_EQ(PART_ask_part_of_object(curve), m_part);
}

TEST_F(MarkingMarks, WhichLinesAreDrawn) {
    const struct {
        const char* name;
        MarkFx::Pose pose;
        int sideSet;
        bool abutment;
        size_t design, made;
    } cases[] = {
        {"manufacturing only", MarkFx::Pose::FarSide, 1, false, 0, 1},
        {"design only", MarkFx::Pose::FarSide, 2, false, 1, 0},
        {"side set 0: nothing", MarkFx::Pose::FarSide, 0, false, 0, 0},
        {"an abutting stiffener has no design mark", MarkFx::Pose::FarSide, 3, true, 0, 1},
    };
    for (const auto& c : cases) {
        const tag_t bar = Stamped(MarkFx::Bar(c.pose), false, 0, 0, 1);
        Data* data = NewRecord();
        data->SetAttachmentMarkData(Data::ProfileFlat, bar, m_record, c.abutment, {m_bottom}, {});
        if (c.sideSet)
            data->SetMatchMarkAttachType(static_cast<Data::MatchMarkAttachType>(c.sideSet));
        else
            data->SetMatchMarkAttachType(static_cast<Data::MatchMarkAttachType>(4));  // no bit of either line
        Compute(data);
        const std::vector<tag_t> curves = data->MarkingCurves();
        EXPECT_EQ(MarkOfKind(curves, "design").size(), 2 * c.design) << c.name;
        EXPECT_EQ(MarkOfKind(curves, "manufacturing").size(), 2 * c.made) << c.name;
        EXPECT_EQ(curves.size(), 4 * (c.design + c.made)) << c.name;  // with the indicators
    }
}

// The leaning bar meets the plate at 60 degrees: its marks carry that
// angle, and they lie under its foot on the cutting side.
TEST_F(MarkingMarks, ALeaningBarRecordsItsAngle) {
    const tag_t bar = Stamped(MarkFx::Bar(MarkFx::Pose::Leaning), true);
    Data* data = NewRecord();
    data->SetAttachmentMarkData(Data::ProfileCanted, bar, m_record, false, {m_bottom}, {m_top});
    data->SetMatchMarkAttachType(static_cast<Data::MatchMarkAttachType>(3));
    Compute(data);
    const std::vector<tag_t> curves = data->MarkingCurves();
    ExpectInterruptedFoot(MarkOfKind(curves, "manufacturing"), "manufacturing");
    ExpectInterruptedFoot(MarkOfKind(curves, "design"), "design");
    for (tag_t curve : curves) {
        const std::string angle = MarkText(curve, "MK_CANTED_ANGLE");
        EXPECT_NEAR(std::atof(angle.c_str()), 60.0, 1e-5) << angle;
        EXPECT_EQ(MarkText(curve, "MK_PLACEMENT"), "oppositeCuttingSide");
    }
}

// A bar on top of the plate leaning `degrees` from it towards +x, foot at
// x = 1000, its moulding face marked.
tag_t LeaningBar(double degrees) {
    const double a = degrees * M_PI / 180, s = std::sin(a), c = std::cos(a), foot = 12 / s;
    const std::vector<std::pair<double, double>> xz = {
        {1000, 12}, {1000 + foot, 12}, {1000 + foot + 150 * c, 12 + 150 * s}, {1000 + 150 * c, 12 + 150 * s}};
    const tag_t bar = PlateFx::MakeBody([xz] { return PlateFx::PolygonPrism(xz, 800); }, true);
    MarkFx::Mark(PlateFx::FaceFacing(bar, -s, 0, c), "MK_TYPE", "RAREVIRE/MK_TYPE", "MOLDINGLINE");
    return bar;
}

double LineLength(tag_t line) {
    const MarkSegment s = MarkEnds(line);
    return std::sqrt(std::pow(s.b[0] - s.a[0], 2) + std::pow(s.b[1] - s.a[1], 2) + std::pow(s.b[2] - s.a[2], 2));
}

// A canted bar's manufacturing mark gets an angle template: a base leg, a
// branch leg at the bar's angle to it, both on the cutting side, and a
// label of the angle associated with the mark (bracketed: the bar stands
// on the far side). Within 0.1 degrees of square there is none.
TEST_F(MarkingMarks, CantedBarsGetAnAngleTemplate) {
    const struct {
        double degrees;
        const char* label;  // null: no template
    } cases[] = {{60.0, "(60.00<$s>)"}, {90.2, "(90.20<$s>)"}, {90.05, nullptr}};
    for (const auto& c : cases) {
        const tag_t bar = Stamped(LeaningBar(c.degrees), true);
        Data* data = NewRecord();
        data->SetAttachmentMarkData(Data::ProfileCanted, bar, m_record, false, {m_bottom}, {m_top});
        data->SetMatchMarkAttachType(static_cast<Data::MatchMarkAttachType>(1));
        Compute(data);
        const std::vector<tag_t> marks = MarkOfKind(data->MarkingCurves(), "manufacturing");
        const std::vector<tag_t> entries = data->CantedProfileMarks();
        ASSERT_EQ(marks.size(), 2u) << c.degrees;
        if (!c.label) {
            EXPECT_TRUE(entries.empty()) << c.degrees;
            continue;
        }
        ASSERT_EQ(entries.size(), 3u) << c.degrees;
        std::vector<tag_t> legs, labels;
        for (tag_t t : entries) (PMI_is_label(t) ? labels : legs).push_back(t);
        ASSERT_EQ(labels.size(), 1u) << c.degrees;
        ASSERT_EQ(legs.size(), 2u) << c.degrees;
        EXPECT_EQ(PMI_ask_text(labels[0]), c.label);
        EXPECT_EQ(PMI_ask_prefs(labels[0]).text_height, 10.0);
        ASSERT_EQ(PMI_ask_num_associations(labels[0]), 1);
        EXPECT_NE(std::find(marks.begin(), marks.end(), PMI_ask_association(labels[0], 0)), marks.end());
        // The longer leg is the base leg.
        if (LineLength(legs[0]) < LineLength(legs[1])) std::swap(legs[0], legs[1]);
        EXPECT_NEAR(LineLength(legs[0]), 100.0, 1e-6);
        EXPECT_NEAR(LineLength(legs[1]), 80.0, 1e-6);
        const MarkSegment base = MarkEnds(legs[0]), branch = MarkEnds(legs[1]);
        double u[3], v[3];
        for (int i = 0; i < 3; ++i) u[i] = (base.b[i] - base.a[i]) / 100, v[i] = (branch.b[i] - branch.a[i]) / 80;
        EXPECT_NEAR(std::fabs(u[0] * v[0] + u[1] * v[1] + u[2] * v[2]), std::fabs(std::cos(c.degrees * M_PI / 180)),
                    1e-6);
        EXPECT_NEAR(u[1], 0.0, 1e-9);  // square to the mark, which runs along y
        for (const MarkSegment* leg : {&base, &branch}) {
            EXPECT_NEAR(leg->a[2], 0.0, 1e-6);
            EXPECT_NEAR(leg->b[2], 0.0, 1e-6);
        }
        // The notch of a canted web stands off the plate; it is drawn on it.
        const std::vector<tag_t> notch = MarkOfKind(data->MarkingCurves(), "manufacturing", true);
        EXPECT_EQ(notch.size(), 2u) << c.degrees;
        for (tag_t stroke : notch) {
            const MarkSegment n = MarkEnds(stroke);
            EXPECT_NEAR(n.a[2], 0.0, 1e-6);
            EXPECT_NEAR(n.b[2], 0.0, 1e-6);
        }
        EXPECT_EQ(MarkText(legs[0], "MK_TYPE"), "MARKING_LINE_SYMBOL");
        EXPECT_EQ(MarkText(legs[0], "MK_ATTACH_TYPE"), "manufacturing");
    }
}

// Recomputing keeps the mark's and the template lines' tags; the new label
// stands on the kept mark.
TEST_F(MarkingMarks, RecomputedTemplatesKeepTheirTags) {
    const tag_t bar = Stamped(LeaningBar(60.0), true);
    Data* data = NewRecord();
    data->SetAttachmentMarkData(Data::ProfileCanted, bar, m_record, false, {m_bottom}, {m_top});
    data->SetMatchMarkAttachType(static_cast<Data::MatchMarkAttachType>(1));
    Compute(data);
    const std::vector<tag_t> marks = data->MarkingCurves();
    std::vector<tag_t> legs;
    for (tag_t t : data->CantedProfileMarks())
        if (!PMI_is_label(t)) legs.push_back(t);
    ASSERT_EQ(MarkOfKind(marks, "manufacturing").size(), 2u);
    ASSERT_EQ(legs.size(), 2u);
    Compute(data);
    EXPECT_EQ(data->MarkingCurves(), marks);
    std::vector<tag_t> legsAgain, labels;
    for (tag_t t : data->CantedProfileMarks()) (PMI_is_label(t) ? labels : legsAgain).push_back(t);
    EXPECT_EQ(legsAgain, legs);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_NE(std::find(marks.begin(), marks.end(), PMI_ask_association(labels[0], 0)), marks.end());
    ExpectInterruptedFoot(MarkOfKind(data->MarkingCurves(), "manufacturing"), "recomputed");

    // Hidden and shown with the marks; cleaned away with them.
    data->DisplayData(false);
    for (tag_t t : data->CantedProfileMarks()) EXPECT_EQ(PART_ask_layer(t), Data::kHiddenLayer);
    data->DisplayData(true);
    for (tag_t t : data->CantedProfileMarks()) EXPECT_EQ(PART_ask_layer(t), 1);
    data->Clean(m_record);
    EXPECT_TRUE(data->MarkingCurves().empty());
    EXPECT_TRUE(data->CantedProfileMarks().empty());
}

// The indicator's kind and size come from the customer defaults as they are
// when the marks are made; a chain shorter than the indicator keeps its
// whole line, gets no indicator and notes why.
TEST_F(MarkingMarks, IndicatorKindsAndChainsTooShort) {
    const struct {
        const char* name;
        const char* type;
        const char* length;
        const char* depth;
        const char* position;
        size_t pieces, strokes;
        bool noted;
    } cases[] = {
        {"notch", "3", "40.0", "10.0", "0.5", 2, 2, false},
        {"arc, its depth held to half the length", "1", "40.0", "30.0", "0.5", 2, 1, false},
        {"sloped strokes with a cantilever", "2", "40.0", "10.0", "0.5", 2, 3, false},
        // The hook stands off the plate: of its strokes only the one along the
        // line lands on it, and the line keeps no gap.
        {"the hook", "4", "40.0", "10.0", "0.5", 1, 1, false},
        {"longer than the chain", "3", "900.0", "10.0", "0.5", 1, 0, true},
        {"at the chain's start", "3", "40.0", "10.0", "0.0", 1, 0, true},
    };
    const char* const keys[] = {"PMAN_Ship_Manufacturing_Mfg_Marking_Line_Indicator_Design_Type",
                                "PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Length_MU",
                                "PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Depth_MU",
                                "PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Position"};
    for (const auto& c : cases) {
        const char* values[] = {c.type, c.length, c.depth, c.position};
        for (int i = 0; i < 4; ++i) PMAN_set_builtin(keys[i], values[i]);
        Error::ClearSystemLog();
        const tag_t bar = Stamped(MarkFx::Bar(MarkFx::Pose::FarSide), false, 0, 0, 1);
        Data* data = NewRecord();
        data->SetAttachmentMarkData(Data::ProfileFlat, bar, m_record, false, {m_bottom}, {});
        data->SetMatchMarkAttachType(static_cast<Data::MatchMarkAttachType>(1));
        Compute(data);
        const std::vector<tag_t> curves = data->MarkingCurves();
        const std::vector<tag_t> marks = MarkOfKind(curves, "manufacturing");
        const std::vector<tag_t> strokes = MarkOfKind(curves, "manufacturing", true);
        ASSERT_EQ(marks.size(), c.pieces) << c.name;
        EXPECT_EQ(strokes.size(), c.strokes) << c.name;
        if (c.pieces == 1) ExpectMark(marks[0], {{1000, 0, 0}, {1000, 800, 0}}, c.name);
        bool noted = false;
        for (const std::string& line : Error::AskSystemLog())
            noted = noted || line.find("Can not generate the Match Mark in the correct position.") != std::string::npos;
        EXPECT_EQ(noted, c.noted) << c.name;
        if (std::string(c.type) == "1" && strokes.size() == 1) {
            // Through the gap's ends 20 either side of y = 400 and an apex
            // 20 (half the length, not the depth of 30) off the line.
            EVC_p_t e = nullptr;
            ASSERT_EQ(EVC_initialize(strokes[0], &e), 0);
            double limits[2], mid[3];
            EVC_ask_curve_limits(e, limits);
            EVC_evaluate(e, 0, 0.5 * (limits[0] + limits[1]), mid, nullptr);
            EVC_free(e);
            EXPECT_NEAR(mid[0], 1020, 1e-6) << c.name;
            EXPECT_NEAR(mid[1], 400, 1e-6) << c.name;
        }
    }
    const char* defaults[] = {"3", "40.0", "10.0", "0.5"};
    for (int i = 0; i < 4; ++i) PMAN_set_builtin(keys[i], defaults[i]);
}

// The weld gap is the customer default as it is when the marks are made:
// a bar 0.5 above the plate touches it within a 2 mm gap, not within 0.2.
TEST_F(MarkingMarks, TheWeldGapIsTheCurrentDefault) {
    const struct {
        const char* gap;
        size_t marks;
    } cases[] = {{"0.2", 0}, {"2.0", 2}};
    for (const auto& c : cases) {
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Cutting_Weld_Gap_Tolerance_MU", c.gap);
        SetUp();
        const tag_t bar = Stamped(MarkFx::Bar(MarkFx::Pose::Above), false);
        const tag_t rim = PlateFx::FaceFacing(m_plate, 1, 0, 0);
        Data* data = NewRecord();
        // Two plate faces: the contact test decides.
        data->SetAttachmentMarkData(Data::ProfileFlat, bar, m_record, false, {m_bottom}, {m_top, rim});
        data->SetMatchMarkAttachType(static_cast<Data::MatchMarkAttachType>(1));
        Compute(data);
        EXPECT_EQ(MarkOfKind(data->MarkingCurves(), "manufacturing").size(), c.marks) << "gap " << c.gap;
    }
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Cutting_Weld_Gap_Tolerance_MU", "2.0");
}

TEST_F(MarkingMarks, MarksSurviveSaveAndReopen) {
    const tag_t bar = Stamped(MarkFx::Bar(MarkFx::Pose::FarSide), false, 0, 0, 1);
    Data* data = NewRecord();
    data->SetAttachmentMarkData(Data::ProfileFlat, bar, m_record, false, {m_bottom}, {});
    Compute(data);
    ASSERT_EQ(data->MarkingCurves().size(), 4u);
    const std::string path = m_path + ".prt";
    PART_save_as(m_part, path);
    PART_close_all();
    m_part = PART_open(path);
    ASSERT_TRUE(m_part);
    Data* reopened = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (auto* p = dynamic_cast<Ship::MarkingLineDesign*>(FREC_ask_parms_of_frec(r)))
            reopened = p->GetMarkingLineData(0);
    ASSERT_TRUE(reopened);
    const std::vector<tag_t> curves = reopened->MarkingCurves();
    ASSERT_EQ(curves.size(), 4u);
    ExpectInterruptedFoot(MarkOfKind(curves, "manufacturing"), "reopened");
    EXPECT_EQ(MarkOfKind(curves, "manufacturing", true).size(), 2u);
}

// Match marks of a bar under the plate at x = 10..22: a reference line
// across the middle gives a mark across the foot 50 from the nearer end
// (reaching 30 beyond the web, clipped at the plate's rim x = 0) and one up
// the web there; a line within the allowance of both ends gives only the
// web mark, at the line, with its grid name.
class MarkingMatchMarks : public MarkingMarks {
protected:
    tag_t ReferenceLine(double y) {
        const double a[3] = {-100, y, 0}, b[3] = {300, y, 0};
        const tag_t line = CURVE_create_line(a, b);
        Ship::SHIP_UTILS_SetAttributeValue(line, "MK_TYPE", UString("ReferenceLine"));
        Ship::SHIP_UTILS_SetAttributeValue(line, "MK_SOURCE", UString("FR7"));
        return line;
    }
    static std::vector<tag_t> WithZ(const std::vector<tag_t>& curves, bool vertical) {
        std::vector<tag_t> out;
        for (tag_t c : curves) {
            const MarkSegment s = MarkEnds(c);
            if ((std::fabs(s.a[2] - s.b[2]) > 1e-6) == vertical) out.push_back(c);
        }
        return out;
    }
    Data* MatchRecord(std::set<tag_t> cutting, tag_t line) {
        m_bar = Stamped(MarkFx::Bar(MarkFx::Pose::FarSide, 10), false, 0, 0, 1);
        Data* data = NewRecord();
        data->SetMatchMarkData(m_bar, m_record, cutting, {line}, Data::MatchMarkAttachFlat);
        return data;
    }
    tag_t m_bar = NULL_TAG;
};

TEST_F(MarkingMatchMarks, ALineAcrossTheMiddleMarksFootAndWeb) {
    Data* data = MatchRecord({m_bottom}, ReferenceLine(300));
    Compute(data);
    const std::vector<tag_t> curves = data->MarkingCurves();
    const std::vector<tag_t> foot = WithZ(curves, false), web = WithZ(curves, true);
    ASSERT_EQ(foot.size(), 1u);
    ASSERT_EQ(web.size(), 1u);
    ExpectMark(foot[0], {{0, 50, 0}, {52, 50, 0}}, "across the foot");
    ExpectMark(web[0], {{10, 50, -50}, {10, 50, 0}}, "up the web");
    for (tag_t c : curves) {
        EXPECT_EQ(MarkText(c, "MK_TYPE"), "MARKING_LINE");
        EXPECT_EQ(MarkText(c, "MK_SUBTYPE"), "MATCH");
        EXPECT_EQ(MarkText(c, "MK_GRID_NAME"), "<none>");
        EXPECT_EQ(MarkText(c, "MK_SOURCE"), "<none>");  // the bar is in the work part
    }
}

TEST_F(MarkingMatchMarks, APassingLineGivesTheWebMarkWithItsGridName) {
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Match_Marking_Line_Allowance_Distance_MU", "450");
    Data* data = MatchRecord({m_bottom}, ReferenceLine(400));
    Compute(data);
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Match_Marking_Line_Allowance_Distance_MU", "50.0");
    const std::vector<tag_t> curves = data->MarkingCurves();
    ASSERT_EQ(curves.size(), 1u);
    ExpectMark(curves[0], {{10, 400, -50}, {10, 400, 0}}, "at the line");
    EXPECT_EQ(MarkText(curves[0], "MK_GRID_NAME"), "FR7");
}

// Of several passing lines, the one nearer the bar's ends places the mark;
// a line along the web's one flat face crosses nothing.
TEST_F(MarkingMatchMarks, WhichLineIsUsed) {
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Match_Marking_Line_Allowance_Distance_MU", "450");
    {
        const tag_t first = ReferenceLine(400), second = ReferenceLine(410);
        Ship::SHIP_UTILS_SetAttributeValue(second, "MK_SOURCE", UString("FR8"));
        m_bar = Stamped(MarkFx::Bar(MarkFx::Pose::FarSide, 10), false, 0, 0, 1);
        Data* data = NewRecord();
        data->SetMatchMarkData(m_bar, m_record, {m_bottom}, {first, second}, Data::MatchMarkAttachFlat);
        Compute(data);
        const std::vector<tag_t> curves = data->MarkingCurves();
        ASSERT_EQ(curves.size(), 1u);
        ExpectMark(curves[0], {{10, 410, -50}, {10, 410, 0}}, "at the line nearer an end");
        EXPECT_EQ(MarkText(curves[0], "MK_GRID_NAME"), "FR8");
    }
    {
        const double a[3] = {10, -100, 0}, b[3] = {10, 900, 0};
        const tag_t along = CURVE_create_line(a, b);
        Data* data = MatchRecord({m_bottom}, along);
        Compute(data);
        EXPECT_TRUE(data->MarkingCurves().empty());
    }
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Match_Marking_Line_Allowance_Distance_MU", "50.0");
}

// The foot mark is the part of its line on the cutting faces, gathered over
// every sheet of them; a line on none of them gives no foot mark at all.
TEST_F(MarkingMatchMarks, TheFootMarkIsClippedToTheCuttingFaces) {
    const struct {
        const char* name;
        bool rim, top;  // cutting faces besides / instead of the underside
        size_t footMarks;
        double systemTolerance;
    } cases[] = {
        {"the underside and the rim, two sheets", true, false, 1, 0.01},
        {"no system tolerance: the host's", false, false, 1, 0.0},
        {"the top only: no piece", false, true, 0, 0.01},
    };
    for (const auto& c : cases) {
        std::set<tag_t> cutting;
        if (c.top)
            cutting.insert(m_top);
        else
            cutting.insert(m_bottom);
        if (c.rim) cutting.insert(PlateFx::FaceFacing(m_plate, -1, 0, 0));
        Data* data = MatchRecord(cutting, ReferenceLine(300));
        data->CreateMarkingLines(m_record, 0.5, c.systemTolerance, 0.0174533);
        const std::vector<tag_t> foot = WithZ(data->MarkingCurves(), false);
        ASSERT_EQ(foot.size(), c.footMarks) << c.name;
        if (c.footMarks) ExpectMark(foot[0], {{0, 50, 0}, {52, 50, 0}}, c.name);
    }
}

TEST_F(MarkingMatchMarks, NoReferenceLineNoMark) {
    m_bar = Stamped(MarkFx::Bar(MarkFx::Pose::FarSide, 10), false, 0, 0, 1);
    Data* data = NewRecord();
    data->SetMatchMarkData(m_bar, m_record, {m_bottom}, {}, Data::MatchMarkAttachFlat);
    Compute(data);
    EXPECT_TRUE(data->MarkingCurves().empty());
}


// A bar of another component, placed by the assembly under the plate where
// the work part's own bar stood, gets the same marks there; the web mark is
// carried into the bar's part as a linked curve in the bar's coordinates,
// and a recompute keeps the mark, its link and the linked curve.
TEST_F(MarkingMatchMarks, ABarOfAnotherComponentIsMarkedWhereTheAssemblyPlacesIt) {
    PART_part* bars = PlateFx::NewPart(Scratch("bars_component.prt"));
    const tag_t bar = Stamped(MarkFx::Bar(MarkFx::Pose::FarSide, -990), false, 0, 0, 1);
    const double placement[16] = {1, 0, 0, 1000, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t component = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(m_part, bars, "BARS", "", -1, placement, &component), 0);
    CONTEXT_set_work_part(m_part);
    const std::vector<tag_t> partOccs = OCC_ask_occs_of_part_in_assy(m_part, bars);
    ASSERT_EQ(partOccs.size(), 1u);
    const tag_t occurrence = OCC_find_occurrence(partOccs[0], bar);
    ASSERT_NE(occurrence, NULL_TAG);

    Data* data = NewRecord();
    data->SetMatchMarkData(occurrence, m_record, {m_bottom}, {ReferenceLine(300)}, Data::MatchMarkAttachFlat);
    tag_t mark = NULL_TAG, linked = NULL_TAG;
    FEATURE_RECORD* link = nullptr;
    for (int run = 0; run < 2; ++run) {
        const std::string what = run ? "recomputed" : "first";
        Compute(data);
        const std::vector<tag_t> curves = data->MarkingCurves();
        const std::vector<tag_t> foot = WithZ(curves, false), web = WithZ(curves, true);
        ASSERT_EQ(foot.size(), 1u) << what;
        ASSERT_EQ(web.size(), 1u) << what;
        ExpectMark(foot[0], {{0, 50, 0}, {52, 50, 0}}, what + ", across the foot");
        ExpectMark(web[0], {{10, 50, -50}, {10, 50, 0}}, what + ", up the web");
        EXPECT_EQ(MarkText(web[0], "MK_SOURCE_FERREL_LINKED"), "YES") << what;
        EXPECT_EQ(MarkText(foot[0], "MK_SOURCE_FERREL_LINKED"), "<none>") << what;
        const std::vector<FEATURE_RECORD*> links = FERREL_ask_links_of_curve(web[0]);
        ASSERT_EQ(links.size(), 1u) << what;
        EXPECT_EQ(PART_ask_part_of_object(OM_ask_object_tag(links[0])), bars) << what;
        const tag_t copy = FERREL_ask_linked_curve(links[0]);
        ASSERT_NE(copy, NULL_TAG) << what;
        EXPECT_EQ(PART_ask_part_of_object(copy), bars) << what;
        ExpectMark(copy, {{-990, 50, -50}, {-990, 50, 0}}, what + ", linked into the bar's part");
        EXPECT_EQ(MarkText(copy, "MK_SUBTYPE"), "MATCH") << what;
        EXPECT_EQ(MarkText(copy, "MK_SOURCE_FERREL_LINKED"), "<none>") << what;
        if (run) {
            EXPECT_EQ(web[0], mark) << "the mark keeps its tag";
            EXPECT_EQ(links[0], link) << "no second link";
            EXPECT_EQ(copy, linked) << "the linked curve keeps its tag";
        }
        mark = web[0], link = links[0], linked = copy;
    }

    // Saved and reopened with its component, the record finds the bar
    // again and a recompute keeps the stored mark and its one link.
    PART_save(bars);
    const std::string path = m_path + ".prt";
    PART_save_as(m_part, path);
    PART_close_all();
    m_part = PART_open_assembly(path.c_str(), PART_COMPONENTS_FULLY_LOADED, nullptr);
    ASSERT_TRUE(m_part);
    Data* reopened = nullptr;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
        if (auto* p = dynamic_cast<Ship::MarkingLineDesign*>(FREC_ask_parms_of_frec(r)))
            reopened = p->GetMarkingLineData(0), m_record = r;
    ASSERT_TRUE(reopened);
    const tag_t body = reopened->GetBodyFromCollector();
    ASSERT_TRUE(OCC_is_occurrence(body));
    const std::vector<tag_t> storedWeb = WithZ(reopened->MarkingCurves(), true);
    ASSERT_EQ(storedWeb.size(), 1u);
    Compute(reopened);
    const std::vector<tag_t> web = WithZ(reopened->MarkingCurves(), true);
    ASSERT_EQ(web.size(), 1u);
    EXPECT_EQ(web[0], storedWeb[0]) << "the reopened mark keeps its tag";
    ExpectMark(web[0], {{10, 50, -50}, {10, 50, 0}}, "reopened, up the web");
    const std::vector<FEATURE_RECORD*> links = FERREL_ask_links_of_curve(web[0]);
    ASSERT_EQ(links.size(), 1u);
    ExpectMark(FERREL_ask_linked_curve(links[0]), {{-990, 50, -50}, {-990, 50, 0}}, "reopened, linked");
}

}  // namespace
