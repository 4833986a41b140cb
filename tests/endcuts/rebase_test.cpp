// Rebasing: a design element's manufacturing end cuts take the settings of
// its design end cuts, keeping their own faces and edges.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "plate_fixtures.h"
#include "steel_fixtures.h"
#include "ship/no/ind/ShipJA_EndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_RebaseBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_building_tools.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/body_topology.h"
#include "vemo/commit_services.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/journal.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/link.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/selection.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using Vemo::FEATURE_RECORD;
using Vemo::UString;
using Vemo::ShipJA::EndCutBuilder;
using Vemo::ShipJA::EndCutBuilderFactory;
using Vemo::ShipJA::RebaseBuilder;
using Vemo::ShipJA::RebaseBuilderFactory;

// A name of its own: the file shares a unity batch with others.
namespace rebase_element_test {
namespace {

Vemo::Ship::EndCutParms* ParmsOf(FEATURE_RECORD* cut) {
    return dynamic_cast<Vemo::Ship::EndCutParms*>(cut->GetParms());
}

// The body the end cut's placement face is on now.
tag_t PlacementBody(FEATURE_RECORD* cut) {
    tag_t face = MOD_UI_disp_entity_of_ref(OM_ask_object_tag(ParmsOf(cut)->GetPlacementFace()));
    return face ? TOPOL_ask_body(face) : NULL_TAG;
}

double Tilt(FEATURE_RECORD* cut) { return EXP_ask_value_of_exp(ParmsOf(cut)->GetTiltAngle()); }

class Rebase : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        dir = fs::temp_directory_path() / ("rebase_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        SteelFx::WriteEndCutLibrary(dir.string());
        part = PlateFx::NewPart("rebase_element");
    }
    void TearDown() override {
        PART_close_all();
        SteelFx::ForgetEndCutLibrary();
        fs::remove_all(dir);
    }
    // An end cut committed on the bar's end facing +y (or -y), across the
    // edge of its base line.
    static FEATURE_RECORD* Cut(tag_t bar, double y, const char* tilt) {
        SteelFx::BuilderPtr<EndCutBuilder> b(
            EndCutBuilderFactory::Create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), nullptr));
        b->GetPlacementFaces()->Add(PlateFx::FaceFacing(bar, 0, y, 0));
        b->GetPlacementEdge()->SetValue(PlateFx::EdgeBetween(bar, {0, y, 0}, {0, 0, -1}));
        EXP_edit_exp(NULL_TAG, b->GetTiltAngle(), tilt);
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(b->commit_feature(&record), 0);
        return record;
    }
    fs::path dir;
    Vemo::PART_part* part = nullptr;
};

// A design element of the part: a design bar and a manufacturing bar 100
// beside it, each with an end cut at its +y end, in the design and the
// manufacturing feature group, the part in design mode.
class RebaseElement : public Rebase {
protected:
    void SetUp() override {
        Rebase::SetUp();
        designBar = SteelFx::MarkedFlatBar(0);
        mfgBar = SteelFx::MarkedFlatBar(100);
        designCut = Cut(designBar, 1, "10");
        mfgCut = Cut(mfgBar, 1, "0");
        ASSERT_TRUE(designCut && mfgCut);
        Vemo::CM_part* cm = PART_ask_cm_part_of_part_p(part);
        FSET_create_group(cm, "Ship Structure Design", 1, &designCut);
        FSET_create_group(cm, "Ship Structure Manufacturing", 1, &mfgCut);
        Vemo::Ship::SHIP_UTILS_SetAttributeValue(part->ask_tag(), "MANUFACTURING_MODE", UString("OFF"));
    }
    int Run(const std::vector<tag_t>& elements) {
        SteelFx::BuilderPtr<RebaseBuilder> b(RebaseBuilderFactory::Create(CONTEXT_ask_work_part()));
        for (tag_t e : elements) b->GetDesignElementToRebase()->Add(e);
        int result = -1;
        RebaseBuilder::DoRebase(b.get(), &result);
        return result;
    }
    tag_t designBar = NULL_TAG, mfgBar = NULL_TAG;
    FEATURE_RECORD* designCut = nullptr;
    FEATURE_RECORD* mfgCut = nullptr;
};

// The manufacturing end cut takes the design tilt and cuts its own bar's
// end with it; the design end cut and bar stay as they were.
TEST_F(RebaseElement, TheManufacturingEndCutTakesTheDesignSettingsOnItsOwnFace) {
    ASSERT_NEAR(SteelFx::EndTilt(mfgCut, SOLID_ask_kernel_body(mfgBar)), 0.0, 1e-6);
    EXPECT_EQ(Run({part->ask_tag()}), 0);
    EXPECT_NEAR(Tilt(mfgCut), 10.0, 1e-12);
    EXPECT_EQ(PlacementBody(mfgCut), mfgBar);
    EXPECT_NEAR(SteelFx::EndTilt(mfgCut, SOLID_ask_kernel_body(mfgBar)), 10.0, 1e-6);
    EXPECT_NEAR(Tilt(designCut), 10.0, 1e-12);
    EXPECT_EQ(PlacementBody(designCut), designBar);
    EXPECT_NEAR(SteelFx::EndTilt(designCut, SOLID_ask_kernel_body(designBar)), 10.0, 1e-6);
    // A second rebase finds nothing to change.
    EXPECT_EQ(Run({part->ask_tag()}), 0);
    EXPECT_NEAR(SteelFx::EndTilt(mfgCut, SOLID_ask_kernel_body(mfgBar)), 10.0, 1e-6);
}

// An element without manufacturing data is skipped and reported; the
// element after it is still rebased.
TEST_F(RebaseElement, AnElementWithoutManufacturingDataIsSkippedAndReported) {
    Vemo::PART_part* plain = PlateFx::NewPart("rebase_plain");
    CONTEXT_set_work_part(part);
    EXPECT_EQ(Run({plain->ask_tag(), part->ask_tag()}), 3686474);
    EXPECT_NEAR(Tilt(mfgCut), 10.0, 1e-12);
}

// The same through journal lines: the ship collection makes the builder,
// its selection takes the element, and "Rebase" runs.
TEST_F(RebaseElement, AJournalRebasesThroughTheCollection) {
    const std::string text =
        "$b = Features.ShipCollection(@work).CreateRebaseBuilder()\n"
        "$list = $b.DesignElementToRebase\n"
        "$list.Add(object=@work)\n"
        "$b.Rebase()\n"
        "$b.Destroy()\n";
    Vemo::Journal::ReplayResult r = Vemo::Journal::ReplayText(text, "rebase.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(r.callsRun, 5);
    EXPECT_NEAR(Tilt(mfgCut), 10.0, 1e-12);
    EXPECT_NEAR(SteelFx::EndTilt(mfgCut, SOLID_ask_kernel_body(mfgBar)), 10.0, 1e-6);
}

// Groups that do not pair up are passed over without a code: a design
// group without end cuts, or groups holding different numbers of them.
TEST_F(RebaseElement, GroupsThatDoNotPairUpArePassedOver) {
    FEATURE_RECORD* second = Cut(designBar, -1, "5");
    ASSERT_TRUE(second);
    FEATURE_RECORD* both[] = {designCut, second};
    FSET_populate_feature(FSET_ask_groups_of_frec(designCut).at(0), both, 2, 0, "Ship Structure Design");
    EXPECT_EQ(Run({part->ask_tag()}), 0);
    EXPECT_NEAR(Tilt(mfgCut), 0.0, 1e-12);
}

// An element picked as a component of an assembly is rebased in its own
// part, and the assembly stays the work part, also when the rebase fails
// there: with the end-cut library's folder gone no end-cut builder can be
// made, the rebase ends with that text and the manufacturing end cut is as
// it was. (The folder comes back for the second case.)
TEST_F(RebaseElement, AnOccurrenceIsRebasedAndTheWorkPartIsKept) {
    Vemo::PART_part* assembly = PlateFx::NewPart("rebase_assembly");
    ASSY_create_component(assembly, PART_ask_name(part).utf8_str(), nullptr);
    tag_t root = ASSY_ask_root_part_occ(assembly);
    std::vector<tag_t> children = ASSY_ask_part_occ_children(root);
    ASSERT_EQ(children.size(), 1u);
    CONTEXT_set_work_part(assembly);
    const tag_t workOcc = CONTEXT_ask_work_occ();
    struct Case {
        const char* name;
        bool libraryGone;
        double tilt;
    } cases[] = {{"library gone", true, 0.0}, {"library there", false, 10.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path away = dir.string() + "_away";
        if (c.libraryGone) fs::rename(dir, away);
        try {
            EXPECT_EQ(Run({children[0]}), 0);
            EXPECT_FALSE(c.libraryGone) << "rebased without a library";
        } catch (Vemo::Error::Exception& e) {
            EXPECT_TRUE(c.libraryGone) << e.what();
            EXPECT_NE(std::string(e.what()).find("Rebase: Create ShipEndCut Feature Builder Failed"), std::string::npos)
                << e.what();
            e.Acknowledge();
        }
        EXPECT_EQ(CONTEXT_ask_work_part(), assembly);
        EXPECT_EQ(CONTEXT_ask_work_occ(), workOcc);
        EXPECT_NEAR(Tilt(mfgCut), c.tilt, 1e-12);
        if (c.libraryGone) fs::rename(away, dir);
    }
}

// An end-cut builder the ship collection cannot make ends the rebase with
// that text, not as a failed copy.
TEST_F(RebaseElement, ABuilderThatCannotBeMadeEndsTheRebase) {
    const double at[3] = {0, 0, 0};
    const tag_t point = POINT_create(at);
    try {
        RebaseBuilder::SynchronizeEndCut(part, OM_ask_object_tag(mfgCut), point);
        ADD_FAILURE() << "a builder was made for a point";
    } catch (Vemo::Error::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Rebase: Create ShipEndCut Feature Builder Failed"), std::string::npos)
            << e.what();
        e.Acknowledge();
    }
    EXPECT_NEAR(Tilt(mfgCut), 0.0, 1e-12);
}

// The two manufacturing end cuts of a profile are put in the order of their
// design partners when the part's "Mfg Data" copy says which face is whose;
// without it, or with one end cut each, the order stays. The records are not
// built, so that the copy stays a copy of the design bar.
TEST_F(Rebase, TheManufacturingCopyDecidesWhichEndCutIsWhose) {
    tag_t designBar = SteelFx::MarkedFlatBar(0);
    FEATURE_RECORD* link = nullptr;
    ASSERT_EQ(FERREL_create_linked_body(part, designBar, NULL_TAG, &link), 0);
    tag_t copy = FREC_ask_body(link);
    auto endCut = [](tag_t bar, double y, const char* suffix) {
        return OM_ask_object_tag(SteelFx::NewEndCut(PlateFx::FaceFacing(bar, 0, y, 0),
                                                    PlateFx::EdgeBetween(bar, {0, y, 0}, {0, 0, -1}), 0, suffix));
    };
    const tag_t designStart = endCut(designBar, -1, "ds"), designEnd = endCut(designBar, 1, "de");
    const tag_t mfgStart = endCut(copy, -1, "ms"), mfgEnd = endCut(copy, 1, "me");
    struct Case {
        const char* name;
        const char* linkName;
        std::vector<tag_t> design, manufacturing, expected;
    };
    const Case cases[] = {
        {"paired as the copy pairs them", "Mfg Data", {designStart, designEnd}, {mfgStart, mfgEnd}, {mfgStart, mfgEnd}},
        {"made the other way round", "Mfg Data", {designStart, designEnd}, {mfgEnd, mfgStart}, {mfgStart, mfgEnd}},
        {"design the other way round", "Mfg Data", {designEnd, designStart}, {mfgStart, mfgEnd}, {mfgEnd, mfgStart}},
        {"no manufacturing copy", "Copy", {designStart, designEnd}, {mfgEnd, mfgStart}, {mfgEnd, mfgStart}},
        {"one end cut each", "Mfg Data", {designStart}, {mfgEnd}, {mfgEnd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FREC_set_name(link, c.linkName);
        std::vector<tag_t> manufacturing = c.manufacturing;
        RebaseBuilder::ReorderEndCuts(c.design, manufacturing);
        EXPECT_EQ(manufacturing, c.expected);
    }
}

}  // namespace
}  // namespace rebase_element_test
