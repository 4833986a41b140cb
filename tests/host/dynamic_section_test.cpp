// Dynamic sections made through "Display.DynamicSectionCollection": the
// committed sections a part keeps for its views.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vemo/dynamic_section.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/om.h"
#include "vemo/part.h"

using namespace Vemo;

namespace {

// Starts each test with a new part and the collection looked up by its name. A null collection
// fails the assertion in SetUp, and the test body then does not run, so the tests use the pointer
// unchecked.
class DynamicSections : public ::testing::Test {
protected:
    void SetUp() override {
        part = PART_create_part(::testing::TempDir() + "dynamic_sections.prt", PART_UNITS_METRIC);
        collection = static_cast<JAM::DynamicSectionCollection_Interface*>(
            JAM::ClassInitializer::GetUnjournalledInterface("Display.DynamicSectionCollection"));
        ASSERT_NE(collection, nullptr);
    }
    void TearDown() override { PART_close_all(); }
    PART_part* part = nullptr;
    JAM::DynamicSectionCollection_Interface* collection = nullptr;
};

TEST_F(DynamicSections, CommittedSectionsAreKeptInOrderWithUnitNormals) {
    const tag_t p = OM_ask_object_tag(part);
    struct Case {
        tag_t view;
        double origin[3], normal[3];
        // The normal the section should keep: the given one divided by its length, so {3, 4, 0} of
        // length 5 becomes {0.6, 0.8, 0}.
        double unit[3];
    } cases[] = {
        {NULL_TAG, {1, 2, 3}, {0, 0, 5}, {0, 0, 1}},
        {NULL_TAG, {-4, 0, 7.5}, {3, 4, 0}, {0.6, 0.8, 0}},
    };
    for (const Case& c : cases) {
        tag_t builder = collection->CreateSectionBuilder(p, c.view);
        collection->SetOrigin(builder, c.origin);
        collection->SetNormal(builder, c.normal);
        collection->Commit(builder);
        // Commit keeps the section and Destroy ends the builder; the section must outlast it.
        collection->Destroy(builder);
    }
    std::vector<DYNAMIC_SECTION_s> kept = collection->AskSections(p);
    ASSERT_EQ(kept.size(), 2u);
    for (std::size_t i = 0; i < kept.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            // The origin is kept as given; the normal gets a small tolerance because dividing by
            // the length may round.
            EXPECT_DOUBLE_EQ(kept[i].origin[k], cases[i].origin[k]);
            EXPECT_NEAR(kept[i].normal[k], cases[i].unit[k], 1e-15);
        }
}

TEST_F(DynamicSections, BadInputIsRefusedAndChangesNothing) {
    const tag_t p = OM_ask_object_tag(part);
    tag_t builder = collection->CreateSectionBuilder(p, NULL_TAG);
    const double zero[3] = {0, 0, 0};
    // A zero vector has no direction, so no unit normal can be made from it. The refusal leaves
    // the builder usable: the commit below still adds one section.
    EXPECT_THROW(collection->SetNormal(builder, zero), Error::Exception);
    collection->Commit(builder);
    collection->Destroy(builder);
    std::vector<DYNAMIC_SECTION_s> kept = collection->AskSections(p);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].normal[2], 1.0);  // the builder's own normal stayed
    EXPECT_THROW(collection->SetOrigin(builder, zero), Error::Exception);  // destroyed
    // A section needs a part, while a NULL_TAG view alone is accepted, as in the calls above.
    EXPECT_THROW(collection->CreateSectionBuilder(NULL_TAG, NULL_TAG), Error::Exception);
}

}  // namespace
