// Parts of objects, file names, tests on tags and expression values.
#include <gtest/gtest.h>

#include "ship/no/ind/Ship_TabNoteCfgBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "vemo/jam.h"
#include "vemo/journal.h"
#include "ship_fixture.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

// Tests helpers that classify tags, derive file names, evaluate formulas, keep a current feature
// and destroy builders. The fixture makes one part with a box and an assembly with that part as
// its only component, so the same body is at hand directly and as an occurrence. Formulas depend
// on the work part, which the tests set themselves. The current feature outlives a fixture object,
// so TearDown resets it.
class ShipParts : public ::testing::Test {
protected:
    void SetUp() override {
        m_part = ShipFx::NewPart("parts_plate");
        m_record = ShipFx::MakeBox(m_part, 100, 50, 10);
        m_body = ShipFx::BodyOf(m_record);
        m_assembly = ShipFx::NewPart("parts_assembly");
        ASSY_create_component(m_assembly, PART_ask_name(m_part).utf8_str(), "MODEL");
        m_component = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(m_assembly)).at(0);
        m_bodyOcc = OCC_find_occurrence(m_component, m_body);
    }
    void TearDown() override {
        // Reset before the parts are closed, as the stored pointer may be to a record of one of
        // them.
        SHIP_UTILS_set_current_feature(nullptr);
        PART_close_all();
    }
    PART_part* m_part = nullptr;
    PART_part* m_assembly = nullptr;
    FEATURE_RECORD* m_record = nullptr;
    tag_t m_body = NULL_TAG, m_component = NULL_TAG, m_bodyOcc = NULL_TAG;
};

TEST_F(ShipParts, TagTestsTellBodiesPartsAndTheirOccurrences) {
    tag_t face = BODY_ask_faces(m_body).at(0);
    tag_t partTag = OM_ask_object_tag(m_part);
    // Each row gives the expected answers for one tag; the loading answer holds for both the plain
    // and the journalled call.
    struct Case {
        const char* what;
        tag_t tag;
        bool solid, partOrOcc, loads;
        FEATURE_RECORD* root;
    } cases[] = {
        {"body", m_body, true, false, true, m_record},
        {"body occurrence", m_bodyOcc, true, false, true, m_record},
        {"face", face, false, false, true, nullptr},
        {"part", partTag, false, true, true, nullptr},
        {"part occurrence", m_component, false, true, true, nullptr},
        {"record", OM_ask_object_tag(m_record), false, false, true, nullptr},
        {"no tag", NULL_TAG, false, false, false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSolidBody(c.tag), c.solid) << c.what;
        EXPECT_EQ(IsPartOrPartOccurrence(c.tag), c.partOrOcc) << c.what;
        EXPECT_EQ(SHIP_UTILS_loadPartOfObject(c.tag), c.loads) << c.what;
        EXPECT_EQ(SHIP_UTILS_loadPartOfObjectAndJournal(c.tag), c.loads) << c.what;
        // Only a body or its occurrence leads to a record, the same one for both. A face of that
        // body gives null.
        EXPECT_EQ(GetRootFeatureOfBody(c.tag), c.root) << c.what;
    }
}

TEST_F(ShipParts, FileNamesAreLeavesOfThePath) {
    std::string leaf = PART_ask_filename_of_part(m_part);
    // Without a slash the search gives npos, and adding 1 wraps it to 0, so the whole name would
    // be kept.
    leaf = leaf.substr(leaf.find_last_of('/') + 1);
    EXPECT_EQ(GetFileName(OM_ask_object_tag(m_part)).str(), leaf);
    EXPECT_EQ(leaf.substr(leaf.size() - 4), ".prt");
    EXPECT_TRUE(GetFileName(NULL_TAG).empty());
    // A body lies in a part but is not one, so it gets an empty name and not its part's.
    EXPECT_TRUE(GetFileName(m_body).empty());
}

TEST_F(ShipParts, FormulasEvaluateInTheWorkPartAndFailuresAreRaised) {
    tag_t partTag = OM_ask_object_tag(m_part);
    EXP_create_exp(partTag, "length", "1200", "mm");
    EXP_expression* twice = EXP_create_exp(partTag, "twice", "length * 2", "mm");
    EXP_expression* constant = EXP_create_exp(OM_ask_object_tag(m_assembly), "c", "3 * 4", "mm");
    // Names are looked up in the work part, here the one that has "length": 1200 * 2 = 2400. The
    // constant belongs to the assembly but names nothing, so it evaluates here too.
    CONTEXT_set_work_part(m_part);
    EXPECT_DOUBLE_EQ(SHIP_UTILS_EvaluateExpressionRHS(twice), 2400.0);
    EXPECT_DOUBLE_EQ(SHIP_UTILS_EvaluateExpressionRHS(constant), 12.0);
    // The formula names "length", which the assembly does not have.
    CONTEXT_set_work_part(m_assembly);
    // The expression is the same as before; only the work part has changed. The error is raised,
    // not returned, hence the helper that catches it and gives its code.
    EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_UTILS_EvaluateExpressionRHS(twice); }), Exp::EXP_ERR_UNKNOWN_NAME);
    EXPECT_EQ(ShipFx::CodeOf([&] { SHIP_UTILS_EvaluateExpressionRHS(nullptr); }), ERROR_NULL_PTR);
}

TEST_F(ShipParts, CurrentFeatureIsKeptUntilChanged) {
    // Holds only if the tests before this one have reset the feature, which the fixture does in
    // TearDown.
    EXPECT_EQ(SHIP_UTILS_ask_current_feature(), nullptr);
    SHIP_UTILS_set_current_feature(m_record);
    EXPECT_EQ(SHIP_UTILS_ask_current_feature(), m_record);
}

TEST_F(ShipParts, BuildersAreDestroyedThroughTheBuilderInterface) {
    Ship::TabNoteCfgBuilder* builder = Ship::TabNoteCfgBuilderFactory::Create(m_part);
    // Taken while the builder exists: afterwards the pointer is dead, and only the tag can show
    // that the object is gone.
    tag_t tag = OM_ask_object_tag(builder);
    // Recording encloses just the destroying call, so the text searched below comes from it.
    Journal::StartRecording(nullptr);
    EXPECT_EQ(SHIP_UTILS_destroy_builder_journalled(tag), 0);
    Journal::StopRecording();
    EXPECT_EQ(TAG_ask_pointer_of_tag(tag), nullptr);
    EXPECT_NE(Journal::RecordedText().find(".Destroy()"), std::string::npos) << Journal::RecordedText();
    // No tag and a tag of something else are told apart by their codes, and both come back as
    // return values.
    EXPECT_EQ(SHIP_UTILS_destroy_builder_journalled(NULL_TAG), ERROR_NULL_PTR);
    EXPECT_EQ(SHIP_UTILS_destroy_builder_journalled(m_body), JAM_ERR_NOT_A_BUILDER);
}

}  // namespace
