// The switch of design elements to manufacturing mode: a stiffener part with
// a live end cut of its own and an obsolete one is switched, saved and
// reopened, and measured as a user gets it (mode, groups, manufacturing body
// and its layer, hidden design body, reference sets, the copied cut); a
// second run skips it, parts that hold no single design steel feature are
// skipped with their codes, and a selected assembly switches each component
// with the work part and occurrence left as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../platefx/mfg_data_fixtures.h"
#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/ShipJA_ManufacturingDataBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCutParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_building_tools.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/commit_services.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/jam.h"
#include "vemo/journal.h"
#include "vemo/body_features.h"
#include "vemo/link.h"
#include "vemo/layer_states.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/spreadsheet.h"
#include "vemo/update.h"

namespace fs = std::filesystem;
using namespace Vemo;
using ShipJA::ManufacturingDataBuilder;

namespace {

const int kMfgLayer = 70;

struct Destroy {
    void operator()(JAX_BASE_BUILDER* b) const {
        if (b && OM::TAG_ask_pointer_of_tag(OM_ask_object_tag(b)) == b) JAX_destroy_builder(b);
    }
};

UString AttributeOf(tag_t object, const char* title) {
    UString value;
    Ship::SHIP_UTILS_GetAttributeValue(object, title, &value);
    return value;
}

double Volume(tag_t body) { return PlateFx::VolumeMm3(TOPOL_ask_kernel_entity(body)); }

std::vector<FEATURE_RECORD*> Records(PART_part* part) {
    return FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part));
}

std::vector<FEATURE_RECORD*> GroupsNamed(PART_part* part, const char* word) {
    std::vector<FEATURE_RECORD*> out;
    for (FEATURE_RECORD* r : Records(part))
        if (FSET_frec_is_a_group(r) && FREC_ask_name(r).str().find(word) != std::string::npos) out.push_back(r);
    return out;
}

std::vector<FEATURE_RECORD*> EndCutsOf(PART_part* part) {
    std::vector<FEATURE_RECORD*> out;
    for (FEATURE_RECORD* r : Records(part))
        if (r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::EndCutParmsClassId) &&
            !FREC_ask_master_feature(r))
            out.push_back(r);
    return out;
}

class MfgDataBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_dir = fs::temp_directory_path() / ("mfgdata_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        MfgDataFx::WriteRegistration(m_dir.string());
    }
    void TearDown() override {
        PART_close_all();
        MfgDataFx::ForgetRegistration();
        fs::remove_all(m_dir);
    }

    std::string PathOf(const std::string& name) const { return (m_dir / (name + ".prt")).string(); }
    PART_part* StiffenerPart(const std::string& name) { return MfgDataFx::StiffenerPart(PathOf(name)); }

    int Switch(const std::vector<tag_t>& elements, PART_part* in) {
        std::unique_ptr<ManufacturingDataBuilder, Destroy> b(ShipJA::ManufacturingDataBuilderFactory::Create(in));
        for (tag_t e : elements) b->GetDesignElementToGenMfgData()->Add(e);
        int status = -1;
        ManufacturingDataBuilder::DoCreateMfgData(b.get(), &status);
        return status;
    }

    fs::path m_dir;
};

TEST_F(MfgDataBuilderTest, AStiffenerPartIsSwitchedToManufacturingMode) {
    PART_part* part = StiffenerPart("stiffener");
    FEATURE_RECORD* stiffener = MfgDataFx::StiffenerOf(part);
    ASSERT_NE(stiffener, nullptr);
    const tag_t design = FREC_ask_body(stiffener);
    const double uncut = Volume(design);
    FEATURE_RECORD* live = MfgDataFx::LiveEndCut(part);
    FEATURE_RECORD* obsolete = MfgDataFx::ObsoleteEndCut();
    ASSERT_EQ(EndCutsOf(part).size(), 2u);
    const double cut = Volume(design);
    ASSERT_LT(cut, uncut - 100) << "the live end cut takes material off";
    // A group the designer made already: reused, not doubled.
    FEATURE_RECORD* designGroup = FSET_create_group(PART_ask_cm_part_of_part_p(part), "Design", 1, &stiffener);
    // The manufacturing layer is hidden in the displayed part.
    CONTEXT_set_user_root_part(part);
    int states[256];
    base_Layer_AskStates(states);
    states[kMfgLayer - 1] = BASE_LAYER_STATE_HIDDEN;
    base_Layer_SetStates(states);

    EXPECT_EQ(Switch({OM_ask_object_tag(part)}, part), 0);
    EXPECT_TRUE(FREC_is_suppressed(obsolete));
    EXPECT_FALSE(FREC_is_suppressed(live));

    PART_save(part);
    PART_close_all();
    part = PART_open(PathOf("stiffener").c_str());
    ASSERT_NE(part, nullptr);
    CONTEXT_set_work_part(part);
    CONTEXT_set_user_root_part(part);
    ASSERT_EQ(UPDATE_do_update(), 0);
    const tag_t partTag = OM_ask_object_tag(part);

    EXPECT_EQ(Ship::SHIP_BUILDING_TOOLS_GetMfgMode(partTag), 1);
    ASSERT_EQ(GroupsNamed(part, "Design").size(), 1u);
    EXPECT_EQ(FREC_ask_name(GroupsNamed(part, "Design").front()).str(), "Design");
    (void)designGroup;
    ASSERT_EQ(GroupsNamed(part, "Manufacturing").size(), 1u);
    FEATURE_RECORD* mfgGroup = GroupsNamed(part, "Manufacturing").front();

    FEATURE_RECORD* mfgData = FREC_ask_frec_from_name(PART_ask_cm_part_of_part_p(part), "Mfg Data");
    ASSERT_NE(mfgData, nullptr);
    const tag_t mfgBody = FREC_ask_body(mfgData);
    ASSERT_NE(mfgBody, NULL_TAG);
    EXPECT_EQ(AttributeOf(mfgBody, "MK_TYPE").str(), "ManufacturingBody");
    EXPECT_EQ(PART_ask_layer(mfgBody), kMfgLayer);
    base_Layer_AskStates(states);
    EXPECT_EQ(states[kMfgLayer - 1], BASE_LAYER_STATE_SELECTABLE);
    EXPECT_FALSE(DISP_is_blanked(mfgBody));

    stiffener = MfgDataFx::StiffenerOf(part);
    const tag_t designBody = FREC_ask_body(stiffener);
    EXPECT_EQ(AttributeOf(designBody, "MK_TYPE").str(), "DesignBody");
    EXPECT_TRUE(DISP_is_blanked(designBody));

    struct SetRow {
        const char* name;
        tag_t body;
    } sets[] = {{"Ship Structure Design", designBody}, {"Ship Structure Manufacturing", mfgBody}};
    for (const SetRow& s : sets) {
        const tag_t set = OCC_find_ref_set_by_name(part, s.name);
        ASSERT_NE(set, NULL_TAG) << s.name;
        const std::vector<tag_t> members = REFSET_ask_members(set);
        EXPECT_NE(std::find(members.begin(), members.end(), s.body), members.end()) << s.name;
    }

    // The obsolete cut stays suppressed with no copy; the live one has its
    // copy on the manufacturing body, which it cuts exactly as the design
    // body is cut.
    std::vector<FEATURE_RECORD*> cuts = EndCutsOf(part);
    ASSERT_EQ(cuts.size(), 3u);
    int suppressed = 0, copies = 0;
    for (FEATURE_RECORD* c : cuts) {
        if (FREC_is_suppressed(c)) ++suppressed;
        if (c->GetParms()->GetFeatureMfgDesignModeTag() == 3) {
            ++copies;
            const std::vector<FEATURE_RECORD*> members = FSET_ask_group_members(mfgGroup);
            EXPECT_NE(std::find(members.begin(), members.end(), c), members.end());
        }
    }
    EXPECT_EQ(suppressed, 1);
    EXPECT_EQ(copies, 1);
    EXPECT_NEAR(Volume(designBody), cut, 1e-6 * cut);
    EXPECT_NEAR(Volume(mfgBody), cut, 1e-6 * cut);

    // Switched once only.
    EXPECT_EQ(Switch({partTag}, part), 3686473);
    EXPECT_EQ(GroupsNamed(part, "Manufacturing").size(), 1u);
}

TEST_F(MfgDataBuilderTest, PartsWithoutOneDesignSteelFeatureAreSkippedWithTheirCodes) {
    struct Row {
        const char* what;
        int stiffeners;
        bool older;
        const char* mode;
        int code;
    } rows[] = {
        {"no design steel feature", 0, false, nullptr, 3686472},
        {"two stiffeners", 2, false, nullptr, 3686472},
        {"an older profile beside one stiffener", 1, true, nullptr, 3686471},
        {"a part already in design mode", 1, false, "OFF", 3686473},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PART_close_all();
        PART_part* part = nullptr;
        if (r.stiffeners == 0) {
            part = PART_create_part(PathOf("none").c_str(), PART_UNITS_METRIC);
            CONTEXT_set_work_part(part);
            PlateFx::MakeBody([] { return PlateFx::FlatPlate(); }, true);
        } else {
            part = StiffenerPart("skip");
        }
        if (r.stiffeners == 2) {
            FEATURE_RECORD* first = MfgDataFx::StiffenerOf(part);
            FEATURE_RECORD* second = nullptr;
            ASSERT_EQ(CM_create_frec(PART_ask_cm_part_of_part_p(part), Ship::StiffenerParmsClassId, &second), 0);
            ASSERT_EQ(CM_include_frec(second, true), 0);
            ASSERT_NE(first, second);
        }
        if (r.older) {
            FEATURE_RECORD* older = nullptr;
            ASSERT_EQ(CM_create_frec(PART_ask_cm_part_of_part_p(part), Ship::ProfileClassId, &older), 0);
            ASSERT_EQ(CM_include_frec(older, true), 0);
        }
        if (r.mode) Ship::SHIP_BUILDING_TOOLS_SetMfgMode(OM_ask_object_tag(part), 0);
        const std::size_t before = Records(part).size();
        EXPECT_EQ(Switch({OM_ask_object_tag(part)}, part), r.code);
        EXPECT_EQ(Records(part).size(), before);
        EXPECT_TRUE(GroupsNamed(part, "Manufacturing").empty());
    }
}

// A later feature that cannot go in front of the design data (it copies a
// body made by design data after the first end cut) stops the switch: the journal line
// fails with the reorder's text and the part is as the line found it.
TEST_F(MfgDataBuilderTest, AFailedReorderLeavesThePartAsTheJournalLineFoundIt) {
    PART_part* part = StiffenerPart("reorder");
    MfgDataFx::LiveEndCut(part);
    FEATURE_RECORD* obsolete = MfgDataFx::ObsoleteEndCut();
    CM_part* cm = PART_ask_cm_part_of_part_p(part);
    const double lo[3] = {500, 0, 0}, hi[3] = {600, 100, 20};
    FEATURE_RECORD* tagged = BLOCK_create(cm, BLOCK_KIND_TWO_POINTS, lo, hi);
    tagged->GetParms()->SetFeatureMfgDesignModeTag(1);
    FEATURE_RECORD* copy = nullptr;
    ASSERT_EQ(FERREL_create_linked_body(part, FREC_ask_body(tagged), NULL_TAG, &copy), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    const std::size_t records = Records(part).size();
    std::unique_ptr<ManufacturingDataBuilder, Destroy> b(ShipJA::ManufacturingDataBuilderFactory::Create(part));
    b->GetDesignElementToGenMfgData()->Add(OM_ask_object_tag(part));
    const Journal::ReplayResult r = Journal::ReplayText(
        "$status = Features.ShipDesign.ManufacturingDataBuilder(#" + std::to_string(b->ask_tag()) +
            ").CreateMfgData()\n",
        "switch.jou");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.message.find("Unable to reorder feature(s) before first design data feature"), std::string::npos)
        << r.message;
    EXPECT_EQ(Records(part).size(), records);
    EXPECT_FALSE(FREC_is_suppressed(obsolete));
    EXPECT_EQ(Ship::SHIP_BUILDING_TOOLS_GetMfgMode(OM_ask_object_tag(part)), -1);
    EXPECT_EQ(CONTEXT_ask_work_part(), part);
}

TEST_F(MfgDataBuilderTest, EachComponentOfASelectedAssemblyIsSwitched) {
    std::vector<PART_part*> components = {StiffenerPart("first"), StiffenerPart("second")};
    PART_part* assembly = PART_create_part(PathOf("assembly").c_str(), PART_UNITS_METRIC);
    CONTEXT_set_work_part(assembly);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (PART_part* c : components) {
        tag_t component = NULL_TAG;
        ASSERT_EQ(ASSY_add_part_to_assembly(assembly, c, nullptr, nullptr, -1, identity, &component), 0);
    }
    const tag_t root = ASSY_ask_root_part_occ(assembly);
    ASSERT_NE(root, NULL_TAG);
    ASSERT_EQ(ASSY_ask_part_occ_children(root).size(), 2u);
    CONTEXT_set_user_root_part(assembly);
    const tag_t workOcc = CONTEXT_ask_work_occ();

    EXPECT_EQ(Switch({root}, assembly), 0);
    EXPECT_EQ(CONTEXT_ask_work_part(), assembly);
    EXPECT_EQ(CONTEXT_ask_work_occ(), workOcc);
    for (tag_t child : ASSY_ask_part_occ_children(root)) {
        PART_part* p = OCC_ask_part_of_part_occ(child);
        EXPECT_EQ(Ship::SHIP_BUILDING_TOOLS_GetMfgMode(OM_ask_object_tag(p)), 1) << PART_ask_name(p).str();
        EXPECT_NE(FREC_ask_frec_from_name(PART_ask_cm_part_of_part_p(p), "Mfg Data"), nullptr);
    }
}

}  // namespace
