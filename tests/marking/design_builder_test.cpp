// The marking-line design builder on ship assemblies built in code: plates
// and bars in components of their own. One commit gives every plate
// component its feature (curves where the bars stand), a commit again
// refreshes them, the marked components show the marked reference set, and
// bad input or an input that marks nothing leaves no feature behind and
// says why. Bars removed or moved later take their marks along.
#include "design_builder_fixture.h"

using namespace Vemo;
using namespace DesignFx;

namespace {

// A commit with the defaults gives each plate component one feature that
// marks where its bar stands on the cutting side; the component shows the
// marked reference set; the plate of the assembly part itself stays
// unmarked. An update again and a second commit keep the features and
// their entries, the second commit writing its tolerance into them.
TEST_F(DesignBuilder, OneFeaturePerPlateComponentKeptByUpdateAndRefreshedByCommit) {
    BuildShip();
    MarkingLineDesignBuilder* builder = NewBuilder();
    tag_t committed = NULL_TAG;
    ASSERT_NO_THROW(committed = JAX_commit_builder(builder));
    JAX_destroy_builder(builder);
    EXPECT_NE(committed, NULL_TAG);

    EXPECT_TRUE(FeaturesOf(m_part).empty()) << "the assembly's own plate has no component to mark";
    std::map<std::string, FEATURE_RECORD*> features;
    std::map<std::string, std::map<tag_t, std::vector<tag_t>>> entries;
    for (const char* name : {"PLATE_A", "PLATE_B"}) {
        SCOPED_TRACE(name);
        const MarkFx::Component& c = m_components.at(name);
        const std::vector<FEATURE_RECORD*> found = FeaturesOf(c.part);
        ASSERT_EQ(found.size(), 1u);
        features[name] = found.front();
        Ship::MarkingLineDesign* parms = ParmsOf(found.front());
        ASSERT_NE(parms->GetPlateBody(), nullptr);
        EXPECT_EQ(BREF_ask_zaneid_of_bref(OM_ask_object_tag(parms->GetPlateBody())), c.body);
        EXPECT_FALSE(parms->IsEmpty());
        // The bar stands at x = 1000 on the plate's top, which its bar made
        // the cutting side: the line runs there along the bar (y 0 to 800,
        // open from 380 to 420 where its label goes), in the plate's own
        // coordinates.
        const std::vector<std::array<double, 6>> want = {{1000, 0, 12, 1000, 380, 12},
                                                         {1000, 420, 12, 1000, 800, 12}};
        std::vector<std::array<double, 6>> lines = MarkingLines(found.front());
        std::sort(lines.begin(), lines.end());
        ASSERT_EQ(lines.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(lines[i][k], want[i][k], 1e-6) << i << " " << k;
        EXPECT_EQ(ASSY_ask_component_ref_set_name(c.component).str(), "MARKED_PLATES");
        entries[name] = Entries(found.front());
    }
    EXPECT_EQ(committed, OM_ask_object_tag(features["PLATE_A"]));

    // What automation asks of a marking curve: the bar's baseline face it
    // stands on, and the plate's cutting side it marks; and which features
    // are marking-line features.
    builder = NewBuilder();
    tag_t line = NULL_TAG;
    for (const auto& [entry, curves] : entries["PLATE_A"])
        for (tag_t curve : curves)
            if (PlateFx::HostString(curve, "MK_TYPE") == "MARKING_LINE") line = curve;
    ASSERT_NE(line, NULL_TAG);
    int placementCount = 0, targetCount = 0;
    tag_t *placement = nullptr, *target = nullptr;
    ASSERT_EQ(XJA_MARKING_LINE_DESIGN_BUILDER_GetMarkingLineInformation(builder, line, &placementCount, &placement,
                                                                        &targetCount, &target),
              0);
    auto prototype = [](tag_t t) { return t && OCC_is_occurrence(t) ? OCC_ask_prototype(t) : t; };
    ASSERT_EQ(placementCount, 1);
    EXPECT_EQ(prototype(placement[0]), PlateFx::FaceFacing(m_components.at("BAR_A").body, 0, 0, -1));
    ASSERT_EQ(targetCount, 1);
    EXPECT_EQ(prototype(target[0]), PlateFx::FaceFacing(m_components.at("PLATE_A").body, 0, 0, 1));
    SM_free(placement);
    SM_free(target);
    bool isMarking = false;
    ASSERT_EQ(XJA_MARKING_LINE_DESIGN_BUILDER_IsMarkingLineFeature(builder, committed, &isMarking), 0);
    EXPECT_TRUE(isMarking);
    FEATURE_RECORD* plateFeature = PlateFx::RecordOfBody(m_components.at("PLATE_A").body);
    ASSERT_EQ(XJA_MARKING_LINE_DESIGN_BUILDER_IsMarkingLineFeature(builder, OM_ask_object_tag(plateFeature),
                                                                    &isMarking),
              0);
    EXPECT_FALSE(isMarking);
    JAX_destroy_builder(builder);

    // An update again, in the plate's component as the builder runs it,
    // keeps entries and curves by their tags.
    for (const auto& [name, record] : features) {
        const MarkFx::Component& c = m_components.at(name);
        const std::vector<tag_t> occurrences = OCC_ask_occs_of_part_in_assy(m_part, c.part);
        ASSERT_EQ(occurrences.size(), 1u);
        CONTEXT_set_work_occ_quiet(occurrences.front());
        UPDATE_log_object_to_update(OM_ask_object_tag(record));
        ASSERT_EQ(UPDATE_do_update(), 0);
        CONTEXT_set_work_part(m_part);
        EXPECT_EQ(Entries(record), entries[name]) << name;
    }

    // A second commit refreshes the same features.
    builder = NewBuilder();
    builder->SetDistanceTolerance(0.25);
    ASSERT_NO_THROW(JAX_commit_builder(builder));
    JAX_destroy_builder(builder);
    for (const auto& [name, record] : features) {
        const std::vector<FEATURE_RECORD*> found = FeaturesOf(m_components.at(name).part);
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(found.front(), record) << name;
        EXPECT_EQ(ParmsOf(record)->GetDistanceTolerance(), 0.25) << name;
        EXPECT_EQ(Entries(record), entries[name]) << name;
    }

    // A journal takes a feature for a marking-line design and makes the
    // builder of it, which reads the feature's tolerance.
    const std::string feature =
        "Features.ShipDesign.MarkingLineDesign(#" + std::to_string(features["PLATE_A"]->ask_tag()) + ")";
    Journal::StartRecording(nullptr);
    const Journal::ReplayResult r = Journal::ReplayText(
        "$m = Features.ShipCollection(@work).CreateMarkingLineDesignBuilder(markingline=" + feature + ")\n"
        "$m.DistanceTolerance\n"
        "$m.IsMarkingLineFeature(frectag=" + feature + ")\n"
        "$m.Destroy()\n",
        "marking_edit.jou");
    Journal::StopRecording();
    ASSERT_EQ(r.code, 0) << r.message;
    const std::string recorded = Journal::RecordedText();
    EXPECT_NE(recorded.find("distancetolerance=0.25"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("ismarkinglinefeature=true"), std::string::npos) << recorded;
}

// Bad tolerances are refused before anything is stamped or made; input that
// gives no plate or no marking curve leaves no feature.
TEST_F(DesignBuilder, InputThatCannotMarkFailsWithItsCodeAndLeavesNoFeature) {
    struct Case {
        const char* name;
        bool bars, plates;
        double distance, angle;
        int code;
        bool stamped;  // whether the plates' sides are decided all the same
    };
    const std::vector<Case> cases = {
        {"negative distance tolerance", true, true, -1.0, 0.5, 690007, false},
        {"negative angle tolerance", true, true, 0.5, -1.0, 690017, false},
        {"no plate", true, false, 0.5, 0.5, 3685053, false},
        {"plates with nothing on them", false, true, 0.5, 0.5, 3685052, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BuildShip(c.bars, c.plates);
        MarkingLineDesignBuilder* builder = NewBuilder();
        builder->SetDistanceTolerance(c.distance);
        builder->SetAngleTolerance(c.angle);
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(builder->commit_feature(&record), c.code);
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(AllFeatures(), 0);
        if (!c.stamped) {
            EXPECT_EQ(SideMarks(), 0);
        }
        for (const auto& [name, comp] : m_components)
            EXPECT_NE(ASSY_ask_component_ref_set_name(comp.component).str(), "MARKED_PLATES") << name;
        EXPECT_FALSE(Ship::MarkingLineUtils::FaceCacheIsOn());
        JAX_destroy_builder(builder);
    }
    // Zero tolerances, and a rounding below zero, are tolerances.
    for (double tolerance : {0.0, -1e-11}) {
        MarkingLineDesignBuilder* builder = NewBuilder();
        builder->SetDistanceTolerance(tolerance);
        builder->SetAngleTolerance(tolerance);
        EXPECT_EQ(builder->validate_nothrow(), 0) << tolerance;
        JAX_destroy_builder(builder);
    }
}

// A journal whose commit marks nothing fails with the code and the text
// that says why, not with the code's short text.
TEST_F(DesignBuilder, AJournalThatMarksNothingIsToldWhy) {
    const struct {
        const char* name;
        bool bars, plates;
        int code;
        const char* text;
        const char* shortText;
    } cases[] = {
        {"no plate", true, false, 3685053, "No plates with cutting side faces found. Input did not generate any marking lines.",
         "No cutting side face found."},
        {"plates with nothing on them", false, true, 3685052, "Input did not generate any marking lines.",
         "Failed to create Marking Line feature."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        BuildShip(c.bars, c.plates);
        const Journal::ReplayResult r = Journal::ReplayText(
            "$m = Features.ShipCollection(@work).CreateMarkingLineDesignBuilder(markingline=null)\n"
            "$m.Commit()\n",
            "mark_nothing.jou");
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.line, 2);
        EXPECT_NE(r.message.find(c.text), std::string::npos) << r.message;
        EXPECT_EQ(r.message.find(c.shortText), std::string::npos) << r.message;
        EXPECT_EQ(AllFeatures(), 0);
    }
}

// A failure that goes up out of the commit leaves the face cache off, the
// work part where it was and no progress bar open.
TEST_F(DesignBuilder, AFailureGoingUpLeavesNoCacheNoProgressAndTheWorkPart) {
    BuildShip();
    MarkingLineDesignBuilder* builder = NewBuilder();
    builder->SetUseExistingCuttingSideFace(true);
    // The plates' sides as a cutting-side run leaves them.
    for (const char* name : {"PLATE_A", "PLATE_B"}) {
        const tag_t body = m_components.at(name).body;
        MarkFx::Mark(PlateFx::FaceFacing(body, 0, 0, 1), "MK_SIDE", "RAREVIRE/MK_SIDE", "CUTTING_SIDE");
        MarkFx::Mark(PlateFx::FaceFacing(body, 0, 0, -1), "MK_SIDE", "RAREVIRE/MK_SIDE", "OPPOSING_CUTTING_SIDE");
    }
    const tag_t work = CONTEXT_ask_work_occ();
    ProgressBar::ClearUpdates();
    ABORT_request();
    FEATURE_RECORD* record = nullptr;
    EXPECT_EQ(PlateFx::CodeOf([&] { builder->commit_feature(&record); }), ERROR_USER_ABORTED);
    ABORT_clear_request();
    EXPECT_FALSE(Ship::MarkingLineUtils::FaceCacheIsOn());
    EXPECT_EQ(ProgressBar::AskOpenCount(), 0);
    EXPECT_FALSE(ProgressBar::AskUpdates().empty()) << "the failure came inside the plate loop";
    EXPECT_EQ(CONTEXT_ask_work_occ(), work);
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    EXPECT_EQ(AllFeatures(), 0);
    JAX_destroy_builder(builder);
}

}  // namespace

namespace {

// The marking lines of a plate part, as the saved part holds them: every
// line or spline of the part with "MK_TYPE" "MARKING_LINE", by its ends.
std::vector<std::array<double, 6>> LinesInPart(PART_part* part) {
    std::vector<tag_t> curves;
    for (int type : {OBJ_TYPE_LINE, OBJ_TYPE_SPLINE})
        for (tag_t curve : OBJ_ask_objects_of_type(part, type)) curves.push_back(curve);
    std::vector<std::array<double, 6>> out = DesignBuilder::MarkingLinesOf(curves);
    std::sort(out.begin(), out.end());
    return out;
}

// A bar's line at x along the bar, open where its label goes.
std::vector<std::array<double, 6>> BarLines(double x) {
    return {{x, 0, 12, x, 380, 12}, {x, 420, 12, x, 800, 12}};
}

void ExpectLines(std::vector<std::array<double, 6>> lines, const std::vector<std::array<double, 6>>& want) {
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(lines[i][k], want[i][k], 1e-6) << i << " " << k;
}

// The bar of plate B taken out of the ship: whatever notices it first, the
// next update or the next commit, takes plate B's line away and says so on
// its feature (the commit's refresh after it finding nothing either), which
// stays (a bar put back is marked again); plate A keeps its line. Bar A then moved 200 along x: the next update moves plate A's
// line with it. The saved and reopened plate parts hold just that.
TEST_F(DesignBuilder, ARemovedOrMovedBarTakesItsMarksAlong) {
    for (const bool byCommit : {false, true}) {
        SCOPED_TRACE(byCommit ? "noticed by the next commit" : "noticed by the next update");
        TearDown();
        SetUp();
        BuildShip();
        MarkingLineDesignBuilder* builder = NewBuilder();
        ASSERT_NO_THROW(JAX_commit_builder(builder));
        JAX_destroy_builder(builder);
        FEATURE_RECORD* a = FeaturesOf(m_components.at("PLATE_A").part).at(0);
        FEATURE_RECORD* b = FeaturesOf(m_components.at("PLATE_B").part).at(0);
        const auto entriesOfA = Entries(a);
        ExpectLines(MarkingLines(b), BarLines(1000));

        ASSY_delete_component(m_components.at("BAR_B").component);
        if (byCommit) {
            builder = NewBuilder();
            ASSERT_NO_THROW(JAX_commit_builder(builder));
            JAX_destroy_builder(builder);
        } else {
            ASSERT_EQ(UPDATE_do_update(), 0);
        }
        ASSERT_EQ(FeaturesOf(m_components.at("PLATE_B").part), std::vector<FEATURE_RECORD*>{b});
        EXPECT_TRUE(Entries(b).empty());
        EXPECT_TRUE(LinesInPart(m_components.at("PLATE_B").part).empty());
        EXPECT_FALSE(b->GetState() & FREC_STATE_FAILED);
        const std::vector<Diagnostic::Entry> said = Diagnostic::AskDiagnostics(OM_ask_object_tag(b));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].code, 3685031);
        EXPECT_NE(said[0].text.find("Input did not generate any marking lines"), std::string::npos) << said[0].text;
        EXPECT_EQ(Entries(a), entriesOfA);

        const double moved[16] = {1, 0, 0, 1200, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        ASSY_set_component_placement(m_components.at("BAR_A").component, moved);
        ASSERT_EQ(UPDATE_do_update(), 0);
        ExpectLines(MarkingLines(a), BarLines(1200));
        const std::map<tag_t, std::vector<tag_t>> movedEntries = Entries(a);
        ASSERT_FALSE(movedEntries.empty());
        for (tag_t curve : movedEntries.begin()->second)
            if (PlateFx::HostString(curve, "MK_TYPE") == "MARKING_LINE") {
                EXPECT_EQ(PlateFx::HostString(curve, "MK_VECTOR"), "1.000000,0.000000,0.000000");
            }

        for (const auto& [name, c] : m_components) PART_save(c.part);
        PART_save(m_part);
        const std::string assembly = m_prefix + "_assembly.prt";
        PART_close_all();
        PART_part* reopened = PART_open_assembly(assembly.c_str(), PART_COMPONENTS_FULLY_LOADED, nullptr);
        ASSERT_NE(reopened, nullptr);
        const std::string prefix = PART_ask_name(reopened).str();
        const std::string stem = prefix.substr(0, prefix.size() - std::string("assembly").size());
        PART_part* plateA = PART_ask_part_of_name((stem + "PLATE_A").c_str());
        PART_part* plateB = PART_ask_part_of_name((stem + "PLATE_B").c_str());
        ASSERT_TRUE(plateA && plateB);
        ExpectLines(LinesInPart(plateA), BarLines(1200));
        EXPECT_TRUE(LinesInPart(plateB).empty());
    }
}

}  // namespace
