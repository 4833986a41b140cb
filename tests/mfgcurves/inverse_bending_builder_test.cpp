// The inverse bending lines builder: its checks with their codes, the
// diagram's coordinate system per reference plane, a commit over several
// bent profiles that stacks their diagrams and reopens with its features,
// a commit where every profile fails, an empty part and an edit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../app/app_support.h"
#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_InverseBendingLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InverseBendingLines_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/csys.h"
#include "vemo/diagnostic.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/jam.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/abort.h"
#include "vemo/sm.h"
#include "vemo/status_area.h"
#include "vemo/tabular_note.h"
#include "vemo/update.h"

namespace inverse_bending_builder_test {

using namespace Vemo;
using Builder = ShipJA::InverseBendingLinesBuilder;

class InvbendBuilder : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = ::testing::TempDir() + "invbend_builder_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string(::getpid()) +
                 ".prt";
        std::remove(m_path.c_str());
        KEELFORM_init_zanqkun();
        m_part = PlateFx::NewPart(m_path);
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Inverse_Bending_Line_Marking", "MARKING");
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Inverse_Bending_Line_Grid_Text_Precision", "1");
    }
    void TearDown() override {
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Inverse_Bending_Line_Marking", "MOLDINGLINE");
        PMAN_set_builtin("PMAN_Ship_Manufacturing_Inverse_Bending_Line_Reference_Set_Name", "");
        ABORT_clear_request();
        PART_close_all();
        std::remove(m_path.c_str());
    }
    static void Mark(tag_t kernelFace, const char* role) {
        Ship::SHIP_UTILS_SetAttributeValue(TOPOL_ask_object_of_kernel(kernelFace), "MK_TYPE", UString(role));
    }
    // An arc bar marked as a bent ship profile; `marked` false leaves its web
    // unmarked, so that the engine finds no marking face.
    static tag_t BentBar(bool marked = true) {
        const tag_t body = PlateFx::MakeBody([] { return PlateFx::ArcBar(); });
        const tag_t kernel = Ship::Kernel::Of(body);
        Mark(PlateFx::KernelFaceFacing(kernel, 0, 0, -1), "BASELINE");
        if (marked) Mark(PlateFx::KernelFaceFacing(kernel, 0, 1, 0), "MARKING");
        Ship::SHIP_UTILS_SetAttributeValue(body, "SA_TYPE", UString("Profile"));
        Ship::SHIP_UTILS_SetAttributeValue(body, "SA_FORM", UString("curved"));
        Ship::SHIP_UTILS_SetAttributeValue(body, "SA_SECTIONNO", UString("S1"));
        Ship::SHIP_UTILS_SetAttributeValue(body, "SA_POSITIONSNO", UString("P1"));
        return body;
    }
    Builder* NewBuilder(FEATURE_RECORD* record = nullptr) {
        Builder* b = ShipJA::InverseBendingLinesBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), record);
        if (record) return b;
        b->SetMethod(JA_INVERSE_BENDING_LINES_BUILDER_MethodType_NumberOfCurves);
        b->SetNumberOfCurves(2);
        b->SetNumberOfRows(5);
        b->SetOffsetBetweenDiagrams(50);
        EXP_edit_exp(OM::OM_ask_object_tag(m_part), b->GetGridSpacing(), "200");
        const double origin[3] = {0, 0, 1000};
        b->SetReferencePlanePoint(POINT_create(origin));
        return b;
    }
    // Commits through the host; the code raised, else 0.
    static int Commit(Builder* b) { return PlateFx::CodeOf([&] { JAX_commit_builder(b); }); }
    static Ship::InverseBendingLines* ParmsOf(tag_t record) {
        return dynamic_cast<Ship::InverseBendingLines*>(
            FREC_ask_parms_of_frec(static_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(record))));
    }
    std::vector<Ship::InverseBendingLines*> Features() const {
        std::vector<Ship::InverseBendingLines*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(m_part)))
            if (auto* f = dynamic_cast<Ship::InverseBendingLines*>(FREC_ask_parms_of_frec(r))) out.push_back(f);
        return out;
    }

    std::string m_path;
    PART_part* m_part = nullptr;
};

// Each check with its code and a text for it; the coefficients' limits:
// filling 0 and 1 fail, non-linearity 0 and 1 pass.
TEST_F(InvbendBuilder, ValidationCodes) {
    const double one[3] = {0, 0, 0};
    const tag_t point = POINT_create(one);
    const struct {
        const char* name;
        std::function<void(Builder*)> change;
        int code;
    } cases[] = {
        {"valid", [](Builder*) {}, 0},
        {"negative count", [](Builder* b) { b->SetNumberOfCurves(-1); }, 670348},
        {"as many curves as a template carries", [](Builder* b) { b->SetNumberOfCurves(100); }, 0},
        {"more curves than a template carries", [](Builder* b) { b->SetNumberOfCurves(100000); }, 670348},
        {"non-linearity 0", [](Builder* b) { b->SetNonlinearityCoefficient(0); }, 0},
        {"non-linearity 1", [](Builder* b) { b->SetNonlinearityCoefficient(1); }, 0},
        {"non-linearity above 1", [](Builder* b) { b->SetNonlinearityCoefficient(1.001); }, 671408},
        {"filling 0",
         [](Builder* b) {
             b->SetMethod(JA_INVERSE_BENDING_LINES_BUILDER_MethodType_FillingCoefficient);
             b->SetFillingCoefficient(0);
         },
         671408},
        {"filling 1",
         [](Builder* b) {
             b->SetMethod(JA_INVERSE_BENDING_LINES_BUILDER_MethodType_FillingCoefficient);
             b->SetFillingCoefficient(1);
         },
         671408},
        {"csys missing",
         [](Builder* b) { b->SetReferencePlane(JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType_DefineCSYS); },
         670955},
        {"point missing", [](Builder* b) { b->SetReferencePlanePoint(NULL_TAG); }, 670304},
        {"no rows", [](Builder* b) { b->SetNumberOfRows(0); }, 670257},
        {"negative overlap", [](Builder* b) { EXP_edit_exp(NULL_TAG, b->GetOverlap(), "-1"); }, 690007},
        {"grid spacing 0", [](Builder* b) { EXP_edit_exp(NULL_TAG, b->GetGridSpacing(), "0"); }, 690001},
        {"negative extension", [](Builder* b) { EXP_edit_exp(NULL_TAG, b->GetExtension(), "-1"); }, 671398},
        {"neutral axis above 100", [](Builder* b) { b->SetNeutralAxisPercent(100.5); }, 674290},
        {"negative offset", [](Builder* b) { b->SetOffsetBetweenDiagrams(-1); }, 690008},
    };
    for (const auto& c : cases) {
        Builder* b = NewBuilder();
        b->SetReferencePlanePoint(point);
        b->SetFillingCoefficient(0.5);
        c.change(b);
        EXPECT_EQ(c.code, b->validate_nothrow()) << c.name;
        if (c.code) {
            EXPECT_TRUE(ERROR_has_message(c.code)) << c.name;
        }
        JAX_destroy_builder(b);
    }
}

// The six reference planes at the point, turned by the work coordinate
// system; a chosen csys as it is.
TEST_F(InvbendBuilder, CsysOfEachReferencePlaneInTheWorkAxes) {
    const double at[3] = {5, 6, 7};
    Builder* b = NewBuilder();
    b->SetReferencePlanePoint(POINT_create(at));
    // Work X along model Y, work Y along model -X.
    const double wcs[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    CONTEXT_set_wcs_orientation(wcs);
    // Rows of each plane in work axes, then turned into model axes.
    const double planes[6][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 1},  {0, 1, 0, 0, 0, 1, 1, 0, 0},
                                 {1, 0, 0, 0, 0, 1, 0, -1, 0}, {1, 0, 0, 0, -1, 0, 0, 0, -1},
                                 {0, 1, 0, 0, 0, -1, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 0, -1, 0}};
    for (int p = 0; p < 6; ++p) {
        b->SetReferencePlane(static_cast<JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType>(p));
        CSYS_s csys;
        b->GetCsys(&csys);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(at[k], csys.origin[k]) << p;
        for (int r = 0; r < 3; ++r) {
            const double* w = planes[p] + 3 * r;
            // w in work axes: w.x * (0,1,0) + w.y * (-1,0,0) + w.z * (0,0,1).
            const double model[3] = {-w[1], w[0], w[2]};
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(model[k], csys.matrix[3 * r + k], 1e-12) << p << " " << r;
        }
    }
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    CONTEXT_set_wcs_orientation(identity);
    const double origin[3] = {1, 2, 3}, x[3] = {0, 0, 1}, y[3] = {1, 0, 0};
    b->SetUserCsys(CSYS_create(origin, x, y));
    b->SetReferencePlane(JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType_DefineCSYS);
    CSYS_s chosen;
    b->GetCsys(&chosen);
    EXPECT_EQ(2.0, chosen.origin[1]);
    EXPECT_EQ(1.0, chosen.matrix[2]);
    EXPECT_EQ(1.0, chosen.matrix[3]);
    JAX_destroy_builder(b);
}

// Two bent profiles selected: one feature each, lower tag first; the
// second diagram's origin lies the first's height plus the offset below
// along the csys Y axis. Saved and reopened, the features read back their
// settings and line infos, and the next update keeps the curves' tags.
TEST_F(InvbendBuilder, CommitMakesOneFeaturePerBentProfileStackedAndReopens) {
    const tag_t first = BentBar(), second = BentBar();
    const tag_t plain = PlateFx::MakeBody([] { return PlateFx::ArcBar(); });  // no ship profile
    (void)plain;
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Inverse_Bending_Line_Reference_Set_Name", "bending diagram");
    Builder* b = NewBuilder();
    b->GetProfileBodies()->Add(second);
    b->GetProfileBodies()->Add(first);
    EXPECT_TRUE(b->CanHaveMultipleCommittedObjects());
    ASSERT_EQ(0, Commit(b));
    ASSERT_EQ(std::vector<int>{}, b->GetFailedProfileErrorCodesRef());
    const std::vector<tag_t> results = b->GetResultFeaturesRef();
    ASSERT_EQ(2u, results.size());
    Ship::InverseBendingLines* f1 = ParmsOf(results[0]);
    Ship::InverseBendingLines* f2 = ParmsOf(results[1]);
    ASSERT_TRUE(f1 && f2);
    EXPECT_EQ(first, f1->GetProfileTag());
    EXPECT_EQ(second, f2->GetProfileTag());
    const double h1 = f1->GetTotalDiagramTableHeight();
    EXPECT_GT(h1, 0.0);
    EXPECT_EQ(1000.0, f1->AskCsysCoords().origin[2]);
    EXPECT_NEAR(-(h1 + 50), f2->AskCsysCoords().origin[1], 1e-9);
    EXPECT_EQ(1000.0, f2->AskCsysCoords().origin[2]);
    EXPECT_EQ(std::string("MARKING"), f1->GetOppositeFaceIdentifier());
    int count = 0;
    tag_t* committed = b->GetCommittedObjects(&count);
    ASSERT_EQ(2, count);
    EXPECT_EQ(results[0], committed[0]);
    SM_free(committed);
    // Through automation the array is handed to the caller.
    JAM::ProgramCall call(b->ask_tag());
    ASSERT_EQ(0, JAM::CallMember("Features.ShipDesign.InverseBendingLinesBuilder", 0, "GetCommittedObjects", call, false));
    ASSERT_EQ(2, *call.OutCount(0));
    auto* handed = static_cast<tag_t*>(JAM::TakeResult(call, -1));
    JAM::ReleaseResults(call);
    ASSERT_NE(nullptr, handed);
    EXPECT_EQ(results, std::vector<tag_t>(handed, handed + 2));
    SM_free(handed);
    JAX_destroy_builder(b);

    // What the reopened part must show of a feature's drawing: the table
    // note marked as this feature's, the diagram led by its base line along
    // the csys X axis and its left origin line rising from the base line's
    // start, and every diagram object with the label in the reference set.
    const auto expectDrawing = [&](Ship::InverseBendingLines* f, const char* when) {
        SCOPED_TRACE(when);
        const std::vector<tag_t> table = f->AskTableObjects();
        ASSERT_FALSE(table.empty());
        ASSERT_GT(TABNOT_ask_num_sections(table[0]), 0);
        std::vector<tag_t> marked{table[0]};
        for (int r = 0; r < TABNOT_ask_num_sections(table[0]); ++r) marked.push_back(TABNOT_ask_section(table[0], r));
        for (tag_t t : marked) {
            UString mark;
            EXPECT_TRUE(Ship::SHIP_UTILS_GetAttributeValue(t, "MK_TYPE", &mark)) << t;
            EXPECT_EQ(std::string("InverseBendingLinesTabularNote"), mark.str()) << t;
        }
        const std::vector<tag_t> diagram = f->AskDiagramObjects();
        ASSERT_GE(diagram.size(), 2u);
        tag_t base = NULL_TAG, left = NULL_TAG;
        f->AskDiagramOriginLines(base, left);
        EXPECT_EQ(diagram[0], base);
        EXPECT_EQ(diagram[1], left);
        const std::array<double, 6> b = PlateFx::CurveEnds(base), l = PlateFx::CurveEnds(left);
        const double y0 = f->AskCsysCoords().origin[1];
        EXPECT_NEAR(b[1], b[4], 1e-9);
        EXPECT_NEAR(f->GetBaseLength(), b[3] - b[0], 1e-6);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(b[k], l[k], 1e-9) << k;
        EXPECT_NEAR(l[0], l[3], 1e-9);
        EXPECT_GT(l[4], l[1]);
        EXPECT_LT(b[1], y0);
        for (double z : {b[2], b[5], l[2], l[5]}) EXPECT_NEAR(1000.0, z, 1e-9);
        const tag_t set = OCC_find_ref_set_by_name(m_part, "BENDING DIAGRAM");
        ASSERT_NE(NULL_TAG, set);
        const std::vector<tag_t> members = REFSET_ask_members(set);
        std::vector<tag_t> drawn = diagram;
        drawn.push_back(f->AskDiagramLabel());
        for (tag_t t : drawn) EXPECT_NE(members.end(), std::find(members.begin(), members.end(), t)) << t;
    };

    std::vector<tag_t> curves;
    f1->GetOutputCurves(curves);
    const std::size_t infos = f1->AskBendingLineInfos().size();
    const int rows = f1->AskBendingLineInfos().front()->GetTableValuesCount();
    const double height = f1->GetTotalDiagramTableHeight();
    PART_save(m_part);
    PART_close_all();
    m_part = PART_open(m_path.c_str());
    ASSERT_TRUE(m_part);
    const std::vector<Ship::InverseBendingLines*> again = Features();
    ASSERT_EQ(2u, again.size());
    Ship::InverseBendingLines* g = again[0];
    std::vector<tag_t> reread;
    g->GetOutputCurves(reread);
    EXPECT_EQ(curves.size(), reread.size());
    EXPECT_EQ(infos, g->AskBendingLineInfos().size());
    EXPECT_EQ(rows, g->AskBendingLineInfos().front()->GetTableValuesCount());
    EXPECT_EQ(height, g->GetTotalDiagramTableHeight());
    EXPECT_EQ(5, g->GetNumberOfRows());
    EXPECT_EQ(200.0, g->AskGridSpacing());
    EXPECT_EQ(std::string("MARKING"), g->GetOppositeFaceIdentifier());
    for (Ship::InverseBendingLines* f : again) expectDrawing(f, "reopened");
    UPDATE_log_object_to_update(OM::OM_ask_object_tag(FREC_ask_frec_of_object(OM::OM_ask_object_tag(g))));
    EXPECT_EQ(0, UPDATE_do_update());
    std::vector<tag_t> updated;
    g->GetOutputCurves(updated);
    EXPECT_EQ(reread, updated);
    expectDrawing(g, "updated again");
}

// Profiles in parts B, A and A of an assembly run in the order of their
// parts' names, a tie by tag: A's lower tag, A's other, then B. Each gets
// its feature in its own part, its csys seen from that part, and each
// diagram stands below the last one by its height plus the offset along
// the csys Y axis.
TEST_F(InvbendBuilder, ProfilesOfSeveralPartsRunByPartNameAndStack) {
    PART_part* partB = PlateFx::NewPart("invbend_builder_parts_B");
    const tag_t inB = BentBar();
    PART_part* partA = PlateFx::NewPart("invbend_builder_parts_A");
    const tag_t firstInA = BentBar(), secondInA = BentBar();
    ASSERT_LT(firstInA, secondInA);
    ASSY_create_component(m_part, "invbend_builder_parts_B", "", nullptr);
    // A sits 200 higher in the assembly: its diagrams lie 200 lower in it.
    const double raised[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 200, 0, 0, 0, 1};
    ASSY_create_component(m_part, "invbend_builder_parts_A", "", raised);
    CONTEXT_set_user_root_part(m_part);
    CONTEXT_set_work_part(m_part);
    Builder* b = NewBuilder();
    for (tag_t p : {inB, secondInA, firstInA}) b->GetProfileBodies()->Add(p);
    ASSERT_EQ(0, Commit(b));
    EXPECT_TRUE(b->GetFailedProfilesRef().empty());
    const std::vector<tag_t> results = b->GetResultFeaturesRef();
    ASSERT_EQ(3u, results.size());
    const struct {
        tag_t profile;
        PART_part* part;
        double z;
    } order[] = {{firstInA, partA, 800}, {secondInA, partA, 800}, {inB, partB, 1000}};
    double below = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        Ship::InverseBendingLines* f = ParmsOf(results[i]);
        ASSERT_TRUE(f) << i;
        EXPECT_EQ(order[i].profile, f->GetProfileTag()) << i;
        EXPECT_EQ(order[i].part, PART_ask_part_of_object(OM::OM_ask_object_tag(f))) << i;
        const Ship::InverseBendingLines::Csys csys = f->AskCsysCoords();
        EXPECT_NEAR(-below, csys.origin[1], 1e-9) << i;
        EXPECT_EQ(0.0, csys.origin[0]) << i;
        EXPECT_NEAR(order[i].z, csys.origin[2], 1e-9) << i;
        EXPECT_GT(f->GetTotalDiagramTableHeight(), 0.0) << i;
        below += f->GetTotalDiagramTableHeight() + 50;
    }
    EXPECT_EQ(PART_ask_name(m_part), PART_ask_name(CONTEXT_ask_work_part()));
    JAX_destroy_builder(b);
    CONTEXT_set_user_root_part(nullptr);
}

// A curve count the engine had to raise is one warning of the feature: the
// builder reports it once with its feature, and the feature's record shows
// it once among the update's warnings.
TEST_F(InvbendBuilder, RaisedCurveCountIsReportedOnce) {
    BentBar();
    Builder* b = NewBuilder();
    b->SetNumberOfCurves(1);
    ASSERT_EQ(0, Commit(b));
    ASSERT_EQ(1u, b->GetResultFeaturesRef().size());
    const tag_t record = b->GetResultFeaturesRef()[0];
    std::vector<tag_t> features;
    std::vector<int> codes;
    EXPECT_EQ(1, b->AskWarnings(features, codes));
    EXPECT_EQ(std::vector<tag_t>{record}, features);
    EXPECT_EQ(std::vector<int>{3686103}, codes);
    std::vector<int> logged;
    for (const Diagnostic::Entry& e : Diagnostic::AskDiagnostics(record))
        if (e.type == Diagnostic::TYPE_WARNING) logged.push_back(e.code);
    EXPECT_EQ(std::vector<int>{3686103}, logged);
    JAX_destroy_builder(b);
}

// A grid spacing that puts more positions on the profile than a template
// can show fails the profile with the spacing's code before any position
// is made, and leaves no feature.
TEST_F(InvbendBuilder, AGridTooFineForATemplateFailsTheProfile) {
    const tag_t bar = BentBar();
    Builder* b = NewBuilder();
    EXP_edit_exp(NULL_TAG, b->GetGridSpacing(), "0.01");
    ASSERT_EQ(0, b->validate_nothrow());
    EXPECT_EQ(690001, Commit(b));
    EXPECT_TRUE(Features().empty());
    EXPECT_EQ(std::vector<tag_t>{bar}, b->GetFailedProfilesRef());
    EXPECT_EQ(std::vector<int>{690001}, b->GetFailedProfileErrorCodesRef());
    JAX_destroy_builder(b);
}

// Every profile failing: the commit fails with the first profile's code,
// leaves no feature, and the lists name each profile with its code; a
// second commit appends to them. The two-array export hands out both.
TEST_F(InvbendBuilder, CommitWhereEveryProfileFailsReturnsTheFirstCode) {
    const tag_t a = BentBar(false), c = BentBar(false);
    Builder* b = NewBuilder();
    b->GetProfileBodies()->Add(a);
    b->GetProfileBodies()->Add(c);
    EXPECT_EQ(670016, Commit(b));
    EXPECT_TRUE(Features().empty());
    EXPECT_EQ((std::vector<tag_t>{a, c}), b->GetFailedProfilesRef());
    EXPECT_EQ((std::vector<int>{670016, 670016}), b->GetFailedProfileErrorCodesRef());
    EXPECT_TRUE(b->GetResultFeaturesRef().empty());
    int count = 0;
    tag_t* profiles = nullptr;
    int* codes = nullptr;
    ASSERT_EQ(0, b->GetFailedProfiles(&count, &profiles, &codes));
    ASSERT_EQ(2, count);
    EXPECT_EQ(a, profiles[0]);
    EXPECT_EQ(670016, codes[1]);
    SM_free(profiles);
    SM_free(codes);
    JAX_destroy_builder(b);
}

// A part without bent profiles: "There are no bent profiles".
TEST_F(InvbendBuilder, PartWithoutBentProfilesRefusesTheCommit) {
    PlateFx::MakeBody([] { return PlateFx::ArcBar(); });
    Builder* b = NewBuilder();
    std::string text;
    try {
        JAX_commit_builder(b);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        EXPECT_EQ(690025, e.askCode());
        text = e.askText();
    }
    EXPECT_EQ("There are no bent profiles", text);
    JAX_destroy_builder(b);
}

// A profile that has its feature is edited in place, by a new commit over
// it or by a builder opened on the feature: no second feature, the csys
// moved to the new origin. A body that is not bent is refused with
// 690034 and listed as failed.
TEST_F(InvbendBuilder, EditChangesTheFeatureInPlace) {
    BentBar();
    Builder* b = NewBuilder();
    ASSERT_EQ(0, Commit(b));
    const tag_t record = b->GetResultFeaturesRef().front();
    JAX_destroy_builder(b);
    Ship::InverseBendingLines* f = ParmsOf(record);
    const tag_t csys = f->GetReferencePlaneCsys();

    // Committing over the same profile again edits its feature; the csys
    // moves only beyond the length tolerance.
    const double tolerance = MODL_ask_distance_tolerance();
    const struct {
        double z, expected;
    } moves[] = {{1000 + tolerance / 2, 1000}, {1010, 1010}};
    for (const auto& move : moves) {
        Builder* again = NewBuilder();
        const double at[3] = {0, 0, move.z};
        again->SetReferencePlanePoint(POINT_create(at));
        ASSERT_EQ(0, Commit(again)) << move.z;
        EXPECT_EQ(std::vector<tag_t>{record}, again->GetResultFeaturesRef()) << move.z;
        JAX_destroy_builder(again);
        EXPECT_EQ(1u, Features().size()) << move.z;
        EXPECT_EQ(csys, f->GetReferencePlaneCsys()) << move.z;
        EXPECT_EQ(move.expected, f->AskCsysCoords().origin[2]) << move.z;
    }

    Builder* edit = NewBuilder(static_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(record)));
    EXPECT_EQ(JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType_DefineCSYS, edit->GetReferencePlane());
    EXPECT_EQ(f->GetGridSpacing(), edit->GetGridSpacing());
    EXP_edit_exp(NULL_TAG, edit->GetGridSpacing(), "300");
    const double origin[3] = {0, 0, 500}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    edit->SetUserCsys(CSYS_create(origin, x, y));
    ASSERT_EQ(0, Commit(edit));
    EXPECT_EQ(1u, Features().size());
    EXPECT_EQ(csys, f->GetReferencePlaneCsys());
    EXPECT_EQ(500.0, f->AskCsysCoords().origin[2]);
    EXPECT_EQ(300.0, f->AskGridSpacing());
    // The edit's update drew a new table: marked by the commit itself.
    ASSERT_FALSE(f->AskTableObjects().empty());
    UString mark;
    EXPECT_TRUE(Ship::SHIP_UTILS_GetAttributeValue(f->AskTableObjects()[0], "MK_TYPE", &mark));
    EXPECT_EQ(std::string("InverseBendingLinesTabularNote"), mark.utf8_str());

    const tag_t flat = PlateFx::MakeBody([] { return PlateFx::ArcBar(); });
    edit->GetProfileBodies()->Clear();
    edit->GetProfileBodies()->Add(flat);
    EXPECT_EQ(690034, Commit(edit));
    EXPECT_EQ(std::vector<tag_t>{flat}, edit->GetFailedProfilesRef());
    EXPECT_EQ(std::vector<int>{690034}, edit->GetFailedProfileErrorCodesRef());
    JAX_destroy_builder(edit);
}

// The user aborts while the first of three profiles is processed: that one
// keeps its feature, the others are listed as failed with 66, the commit
// does its job for the first (0) and the status tells of the cancel.
TEST_F(InvbendBuilder, AbortAfterTheFirstProfileFailsTheRest) {
    const tag_t p1 = BentBar(), p2 = BentBar(), p3 = BentBar();
    Builder* b = NewBuilder();
    for (tag_t p : {p3, p1, p2}) b->GetProfileBodies()->Add(p);
    // The user's abort arrives once, as the first profile's update ends.
    bool asked = false;
    const int hook = UPDATE_add_end_cb(
        [](void* client) {
            bool* done = static_cast<bool*>(client);
            if (!*done) ABORT_request();
            *done = true;
        },
        &asked);
    const int code = Commit(b);
    UPDATE_remove_end_cb(hook);
    EXPECT_EQ(0, code);
    ASSERT_EQ(1u, b->GetResultFeaturesRef().size());
    EXPECT_EQ(p1, ParmsOf(b->GetResultFeaturesRef()[0])->GetProfileTag());
    EXPECT_EQ((std::vector<tag_t>{p2, p3}), b->GetFailedProfilesRef());
    EXPECT_EQ((std::vector<int>{66, 66}), b->GetFailedProfileErrorCodesRef());
    EXPECT_EQ(1u, Features().size());
    EXPECT_FALSE(ABORT_is_requested());
    EXPECT_EQ("Processing was canceled", StatusArea::Ask());
    JAX_destroy_builder(b);
}

// The example journal run through `keelform run` as a user runs it: the
// saved part reopens with one feature for the bar bent along the shell, its
// bending lines bowed like the shell's section, the diagram and the table.
TEST(InvbendJournal, TheSavedPartHoldsTheBarsBendingLinesDiagramAndTable) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("invbend_jou_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string workbook = (dir / "ship_registration.xlsx").string();
    ASSERT_EQ(0, std::system(("'" + std::string(KEELFORM_MAKE_REGISTRATION) + "' '" + workbook + "' > /dev/null").c_str()));
    const std::string defaults = (dir / "invbend.defaults").string();
    std::ofstream(defaults) << "PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN = " << workbook << "\n"
                            << "PMAN_Ship_Materials_Spreadsheet_WIN = " << workbook << "\n"
                            << "PMAN_Ship_Number = 100\n";
    const std::string path = (dir / "inverse_bending.prt").string();
    AppTest::Outcome run = AppTest::keelform(
        {"run", std::string(KEELFORM_EXAMPLES_DIR) + "/inverse_bending.jou", "--part", path},
        {{"KEELFORM_DEFAULTS", defaults}, {"RAREVIRE_CONFIG_DIR", std::string(KEELFORM_EXAMPLES_DIR) + "/mfg_config"}});
    ASSERT_EQ(0, run.rc) << run.out << run.err;

    KEELFORM_init_zanqkun();
    PART_close_all();
    PART_part* part = PART_open(path.c_str());
    ASSERT_TRUE(part);
    std::vector<Ship::InverseBendingLines*> features;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (auto* f = dynamic_cast<Ship::InverseBendingLines*>(FREC_ask_parms_of_frec(r))) features.push_back(f);
    ASSERT_EQ(1u, features.size());
    Ship::InverseBendingLines* f = features[0];
    UString form;
    ASSERT_TRUE(Ship::SHIP_UTILS_GetAttributeValue(f->GetProfileTag(), "SA_FORM", &form));
    EXPECT_EQ(std::string("CURVED"), form.utf8_str());
    EXPECT_EQ(2000.0, f->AskCsysCoords().origin[2]);

    std::vector<tag_t> curves;
    f->GetOutputCurves(curves);
    const std::vector<Ship::InverseBendingLineInfo*> infos = f->AskBendingLineInfos();
    ASSERT_FALSE(infos.empty());
    ASSERT_EQ(curves.size(), infos.size());
    for (Ship::InverseBendingLineInfo* info : infos) {
        EXPECT_TRUE(OBJ_is_alive(info->GetCurve()));
        const int rows = info->GetTableValuesCount();
        ASSERT_GE(rows, 2);
        // The shell's section sags 300 (800/1500)^2 = 85.3 between the
        // bar's middle (800 from its start) and its ends: the line's height
        // is equal at both ends and lowest in the middle by about as much.
        double first = 0, last = 0, y = 0, x = 0, lowest = 1e9, lowestAt = -1;
        info->GetNthTableValue(0, &x, &first);
        info->GetNthTableValue(rows - 1, &x, &last);
        for (int i = 0; i < rows; ++i) {
            info->GetNthTableValue(i, &x, &y);
            if (y < lowest) lowest = y, lowestAt = x;
        }
        EXPECT_NEAR(first, last, 1e-6);
        EXPECT_NEAR(800.0, lowestAt, 1e-6);
        EXPECT_NEAR(85.33, first - lowest, 5.0);
    }

    tag_t base = NULL_TAG, left = NULL_TAG;
    f->AskDiagramOriginLines(base, left);
    const std::vector<tag_t> diagram = f->AskDiagramObjects();
    ASSERT_GE(diagram.size(), 2u);
    EXPECT_EQ(base, diagram[0]);
    EXPECT_EQ(left, diagram[1]);
    EXPECT_EQ(OBJ_TYPE_LINE, OBJ_ask_type(base));
    EXPECT_EQ(OBJ_TYPE_LINE, OBJ_ask_type(left));

    // The table note and its sections carry the feature's mark as saved by
    // the commit, and again after the next update.
    const auto expectMarked = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::vector<tag_t> table = f->AskTableObjects();
        ASSERT_FALSE(table.empty());
        EXPECT_GT(TABNOT_ask_num_sections(table[0]), 1);
        std::vector<tag_t> notes{table[0]};
        for (int r = 0; r < TABNOT_ask_num_sections(table[0]); ++r) notes.push_back(TABNOT_ask_section(table[0], r));
        for (tag_t t : notes) {
            UString mark;
            EXPECT_TRUE(Ship::SHIP_UTILS_GetAttributeValue(t, "MK_TYPE", &mark)) << t;
            EXPECT_EQ(std::string("InverseBendingLinesTabularNote"), mark.utf8_str()) << t;
        }
    };
    expectMarked("reopened");
    UPDATE_log_object_to_update(OM::OM_ask_object_tag(FREC_ask_frec_of_object(OM::OM_ask_object_tag(f))));
    ASSERT_EQ(0, UPDATE_do_update());
    expectMarked("updated");
    PART_close_all();
    fs::remove_all(dir);
}

}  // namespace inverse_bending_builder_test
