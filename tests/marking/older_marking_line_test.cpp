// The older marking-line feature on a ship assembly built in code: a plate
// component with its cutting side below and bar components standing on it.
// What one update draws (curves, attributes, layers), what an update again
// and a reopened assembly keep, what flipping the cutting side keeps, and
// what the failures leave.
#include "older_marking_line_fixture.h"

using namespace Vemo;
using namespace OlderFx;

namespace {

// The bar's foot line lies under it on the plate's cutting side, marked as
// a marking line of the bar's part, without the attributes of the newer
// feature; the curves sit on the work layer, or on 257 when hidden.
TEST_F(OlderMarkingLine, TheBarIsMarkedUnderItsFootOnTheCuttingSide) {
    const struct {
        bool hide;
        int layer;
    } cases[] = {{false, 1}, {true, 257}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hide ? "hidden" : "shown");
        BuildShip();
        ASSERT_EQ(NewFeature(c.hide), 0);
        MarkingLineData* bar = RecordOf("BAR");
        ASSERT_NE(bar, nullptr);
        const std::vector<tag_t> marks = Marks(bar);
        ASSERT_EQ(marks.size(), 1u);
        StraightLine line{};
        ASSERT_TRUE(LineOf(marks[0], &line));
        EXPECT_NEAR(line.length, 800, 1e-6);
        for (const double* p : {line.a, line.b}) {
            EXPECT_NEAR(p[0], 1000, 1e-6);
            EXPECT_NEAR(p[2], 0, 1e-6);
        }
        EXPECT_EQ(PlateFx::HostString(marks[0], "MK_VECTOR"), "1.000000,0.000000,0.000000");
        EXPECT_FALSE(PlateFx::HostString(marks[0], "MK_SOURCE").empty());
        EXPECT_FALSE(Attr::HasUserAttribute(marks[0], "MK_SUBTYPE", Attr::TYPE_STRING));
        EXPECT_FALSE(Attr::HasUserAttribute(marks[0], "MK_ATTACH_TYPE", Attr::TYPE_STRING));
        for (tag_t curve : bar->MarkingCurves()) EXPECT_EQ(PART_ask_layer(curve), c.layer);
        PART_close_all();
        m_part = PlateFx::NewPart(m_prefix + "_again" + std::to_string(c.layer) + ".prt");
        m_components.clear();
    }
}

// An update again finds the bar's record and recomputes its curves under
// the same tags, where they were.
TEST_F(OlderMarkingLine, AnUpdateAgainKeepsTheRecordAndItsCurveTags) {
    BuildShip();
    ASSERT_EQ(NewFeature(), 0);
    auto lines = [&] {
        std::vector<std::array<double, 7>> s;
        for (MarkingLineData* d : m_parms->DataRecords())
            for (tag_t c : Marks(d)) {
                StraightLine l{};
                EXPECT_TRUE(LineOf(c, &l));
                s.push_back({l.a[0], l.a[1], l.a[2], l.b[0], l.b[1], l.b[2], l.length});
            }
        return s;
    };
    const auto first = lines();
    ASSERT_FALSE(first.empty());
    MarkingLineData* record = RecordOf("BAR");
    const std::vector<tag_t> curves = record->MarkingCurves();
    const std::string source = PlateFx::HostString(Marks(record).at(0), "MK_SOURCE");
    ASSERT_EQ(Update(), 0);
    EXPECT_EQ(RecordOf("BAR"), record);
    EXPECT_EQ(record->MarkingCurves(), curves);
    EXPECT_EQ(lines(), first);
    EXPECT_EQ(PlateFx::HostString(Marks(record).at(0), "MK_SOURCE"), source);
}

// The plate's cutting side turned to its top: the bar's record is found
// again through the face across the plate and kept, the old side's mark
// gone; the bar's own kernel face marks stay as its maker left them.
TEST_F(OlderMarkingLine, FlippingTheCuttingSideKeepsTheRecord) {
    BuildShip();
    ASSERT_EQ(NewFeature(), 0);
    MarkingLineData* before = RecordOf("BAR");
    ASSERT_NE(before, nullptr);
    const tag_t bottom = PlateFx::FaceFacing(m_plate, 0, 0, -1), top = PlateFx::FaceFacing(m_plate, 0, 0, 1);
    MarkFx::Mark(top, "MK_SIDE", "RAREVIRE/MK_SIDE", "CUTTING_SIDE");
    MarkFx::Mark(bottom, "MK_SIDE", "RAREVIRE/MK_SIDE", "OPPOSING_CUTTING_SIDE");
    m_parms->SetCuttingSideFaces(CuttingSide(1));
    std::map<tag_t, std::string> barMarks;
    for (tag_t f : BODY_ask_faces(m_components["BAR"].body)) barMarks[f] = KernelMark(f, "RAREVIRE/MK_TYPE");

    ASSERT_EQ(Update(), 0);
    ASSERT_EQ(m_parms->DataRecords().size(), 1u);
    EXPECT_EQ(RecordOf("BAR"), before);
    EXPECT_FALSE(Attr::HasUserAttribute(bottom, "MK_SIDE", Attr::TYPE_STRING));
    for (const auto& m : barMarks) EXPECT_EQ(KernelMark(m.first, "RAREVIRE/MK_TYPE"), m.second);
}

// The stiffener maker's kernel marks on the bar stay as they were after an
// update, also a moulding-line mark its host face does not repeat.
TEST_F(OlderMarkingLine, TheBarsKernelMarksStayAsItsMakerLeftThem) {
    BuildShip();
    const tag_t bar = m_components["BAR"].body;
    const tag_t mold = PlateFx::FaceFacing(bar, -1, 0, 0);
    Attr::DeleteUserAttribute(mold, "MK_TYPE", Attr::TYPE_STRING);
    ASSERT_EQ(KernelMark(mold, "RAREVIRE/MK_TYPE"), "MOLDINGLINE");
    std::map<tag_t, std::string> marks;
    for (tag_t f : BODY_ask_faces(bar)) marks[f] = KernelMark(f, "RAREVIRE/MK_TYPE");
    NewFeature();
    for (const auto& m : marks) EXPECT_EQ(KernelMark(m.first, "RAREVIRE/MK_TYPE"), m.second);
}

// Failures: nothing to mark 3685054; an update that would drop every record
// 600019, the records kept; a bar without the face roles gets a record but
// no curves and 3685053 reported, its faces without temporary marks.
TEST_F(OlderMarkingLine, FailuresLeaveTheFeatureAsItWas) {
    // No bar in a component.
    CONTEXT_set_work_part(m_part);
    m_plate = MarkFx::MarkedPlate();
    EXPECT_EQ(NewFeature(), 3685054);
    PART_close_all();
    m_part = PlateFx::NewPart(m_prefix + "_second.prt");

    BuildShip();
    ASSERT_EQ(NewFeature(), 0);
    const std::vector<MarkingLineData*> records = m_parms->DataRecords();
    const std::vector<tag_t> curves = records.at(0)->MarkingCurves();
    // The bar goes 500 up in its part, away from the plate.
    const double away[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0.5}, {0, 0, 0, 1}};
    tag_t transf = NULL_TAG;
    ASSERT_EQ(QG_TRANSF_create(away, &transf), 0);
    ASSERT_EQ(QG_BODY_transform(TOPOL_ask_kernel_entity(m_components["BAR"].body), transf, 0.0), 0);
    EXPECT_EQ(Update(), 600019);
    EXPECT_EQ(m_parms->DataRecords(), records);
    EXPECT_EQ(records[0]->MarkingCurves(), curves);
    EXPECT_STRNE(ERROR_decode(600019), "");
}

TEST_F(OlderMarkingLine, ABarWithoutFaceRolesIsReportedAndKeepsNoTemporaryMarks) {
    BuildShip(false);
    ASSERT_EQ(NewFeature(), 0);
    MarkingLineData* bar = RecordOf("BAR");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(Marks(bar).empty());
    bool reported = false;
    for (const std::string& e : Error::AskReportedErrors())
        reported = reported || e.find("No marking edge curves.") != std::string::npos;
    EXPECT_TRUE(reported);
    for (const auto& c : m_components)
        for (tag_t f : BODY_ask_faces(c.second.body))
            for (const char* temp : {"RAREVIRE/MK_QG_TEMP", "RAREVIRE/MK_CANTED_QG_TEMP"})
                EXPECT_EQ(KernelMark(f, temp), "") << c.first;
}

}  // namespace

namespace {

// A curve's two ends (part units).
std::array<double, 6> CurveEnds(tag_t curve) {
    std::array<double, 6> ends{};
    EVC_p_t e = nullptr;
    if (EVC_initialize(curve, &e)) return ends;
    double limits[2] = {0, 0};
    EVC_ask_curve_limits(e, limits);
    EVC_evaluate(e, 0, limits[0], ends.data(), nullptr);
    EVC_evaluate(e, 0, limits[1], ends.data() + 3, nullptr);
    EVC_free(e);
    return ends;
}

// The bar 100 along y from the plate's rim stands at x 1000, y 100..900, on
// the plate's top; its foot is marked on the cutting side below, where the
// assembly shows the plate: in the assembly part, or in a plate component
// placed 3000 along y (with the bar's component). The mark's direction is
// the moulding face's normal turned round, (1, 0, 0), as the design feature
// writes it, and the indicator's strokes go that way from the mark: 10 long
// across each end at z 0, and from the start along the mark 40 long, from
// the moulding face's foot 12 up to the point a tenth along the mark
// (80 mm) on the plate, so 40 * 80 / sqrt(80^2 + 12^2) = 39.5575 along y.
// Reopened and updated again, the marks are where they were, and a plate
// component's part holds the mark linked where its own coordinates have it.
TEST_F(OlderMarkingLine, TheMarkAndItsIndicatorLieOnThePlateWhereTheAssemblyPlacesIt) {
    const struct {
        const char* what;
        bool component;
        double y;  // where the plate's rim lies along y
    } cases[] = {{"plate in the assembly", false, 0},
                 {"plate component at the origin", true, 0},
                 {"plate component placed 3000 along y", true, 3000}};
    const double stroke = 40 * 80 / std::sqrt(80.0 * 80.0 + 12.0 * 12.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BuildPlacedShip(c.component, c.y);
        ASSERT_EQ(NewFeature(false, !c.component), 0);
        for (const std::string state : {"made", "reopened", "updated after reopening"}) {
            SCOPED_TRACE(state);
            if (state == "reopened") SaveAndReopen();
            if (state == "updated after reopening") {
                FREC_mark_out_of_date(m_record);
                ASSERT_EQ(UPDATE_do_update(), 0);
            }
            MarkingLineData* bar = RecordOf("BAR");
            ASSERT_NE(bar, nullptr);
            const std::vector<tag_t> marks = Marks(bar);
            ASSERT_EQ(marks.size(), 1u);
            const std::array<double, 6> mark = CurveEnds(marks[0]);
            StraightLine line{};
            ASSERT_TRUE(LineOf(marks[0], &line));
            EXPECT_NEAR(line.length, 800, 1e-6);
            EXPECT_NEAR(std::min(mark[1], mark[4]), c.y + 100, 1e-6);
            EXPECT_NEAR(std::max(mark[1], mark[4]), c.y + 900, 1e-6);
            for (int k : {0, 3}) EXPECT_NEAR(mark[k], 1000, 1e-6);
            for (int k : {2, 5}) EXPECT_NEAR(mark[k], 0, 1e-6);
            EXPECT_EQ(PlateFx::HostString(marks[0], "MK_VECTOR"), "1.000000,0.000000,0.000000");

            // The strokes: the one along the mark first, from the mark's end
            // it starts at; then those across the ends, from the mark.
            const double ends[2] = {c.y + 100, c.y + 900};
            auto offEnds = [&](double y) { return std::min(std::fabs(y - ends[0]), std::fabs(y - ends[1])); };
            std::vector<std::array<double, 6>> strokes;
            for (tag_t curve : bar->MarkingCurves()) {
                if (PlateFx::HostString(curve, "MK_TYPE") != "MARKING_LINE_SYMBOL") continue;
                std::array<double, 6> s = CurveEnds(curve);
                const bool along = std::fabs(s[0] - s[3]) < 1e-3;
                if (along ? offEnds(s[1]) > offEnds(s[4]) : s[0] > s[3]) s = {s[3], s[4], s[5], s[0], s[1], s[2]};
                strokes.push_back(s);
            }
            ASSERT_EQ(strokes.size(), 3u);
            std::sort(strokes.begin(), strokes.end(), [](const auto& a, const auto& b) {
                return std::make_pair(a[3] - a[0], a[1]) < std::make_pair(b[3] - b[0], b[1]);
            });
            const double start = strokes[0][1];
            ASSERT_LT(offEnds(start), 1e-3) << start;
            const double inwards = start < c.y + 500 ? 1 : -1;
            const std::array<double, 6> want[3] = {{1010, start, 0, 1010, start + inwards * stroke, 0},
                                                   {1000, ends[0], 0, 1010, ends[0], 0},
                                                   {1000, ends[1], 0, 1010, ends[1], 0}};
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 6; ++k) EXPECT_NEAR(strokes[i][k], want[i][k], 1e-3) << i << " " << k;
        }
        if (c.component) {
            // The plate's part holds the mark where its own coordinates have
            // it: 3000 back along y.
            std::vector<std::array<double, 6>> linked;
            for (tag_t curve : OBJ_ask_objects_of_type(m_components["PLATE"].part, OBJ_TYPE_LINE))
                linked.push_back(CurveEnds(curve));
            ASSERT_EQ(linked.size(), 1u);
            EXPECT_NEAR(std::min(linked[0][1], linked[0][4]), 100, 1e-6);
            EXPECT_NEAR(std::max(linked[0][1], linked[0][4]), 900, 1e-6);
            for (int k : {0, 3}) EXPECT_NEAR(linked[0][k], 1000, 1e-6);
            for (int k : {2, 5}) EXPECT_NEAR(linked[0][k], 0, 1e-6);
        }
        PART_close_all();
        m_components.clear();
        m_prefix += "_next";
        m_part = PlateFx::NewPart(m_prefix + "_assembly.prt");
    }
}

}  // namespace
