// The weld edges a characteristics builder keeps for the weld it edits.
#include <gtest/gtest.h>

#include <vector>

#include "assembly_geometry_fixture.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/jam.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/weld.h"

using namespace Vemo;

namespace {

using WeldEdges = HostFx::PlacedCubes;

// Gives one characteristics builder a series of edge lists and reads its edges back after each
// call. The cases share the builder and run in order, so the list one case leaves is what the next
// must replace. Zero tags are dropped, the rest keep their order, and the occurrence of an edge in
// a placed part is taken as well as the edge itself.
TEST_F(WeldEdges, TheBuilderKeepsTheEdgesLastGiven) {
    auto* manager =
        static_cast<JAM::WeldManager_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("Weld.WeldManager"));
    auto* builders = static_cast<JAM::CharacteristicsBuilder_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("Weld.CharacteristicsBuilder"));
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(builders, nullptr);
    tag_t builder = manager->CreateCharacteristicsBuilder(OM_ask_object_tag(ship), NULL_TAG,
                                                          WELD_CHARACTERISTICS_USER_ATTRIBUTES);
    const std::vector<tag_t> edges = BODY_ask_edges(cubeB);
    ASSERT_GE(edges.size(), 2u);
    const tag_t placed = OCC_find_occurrence(occB, edges[1]);
    EXPECT_TRUE(builders->AskWeldEdges(builder).empty());

    struct Case {
        const char* name;
        std::vector<tag_t> given;
        std::vector<tag_t> kept;
    } cases[] = {
        {"edges and an edge occurrence, zeros passed over", {edges[0], NULL_TAG, placed}, {edges[0], placed}},
        {"a new list replaces the old", {edges[1]}, {edges[1]}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        builders->SetWeldEdges(builder, static_cast<int>(c.given.size()), c.given.data());
        EXPECT_EQ(builders->AskWeldEdges(builder), c.kept);
    }

    // The last case left the builder empty, so an edge is put back: a builder cleared by a failing
    // call would otherwise look untouched.
    builders->SetWeldEdges(builder, 1, &edges[0]);
    for (tag_t notAnEdge : {cubeB, FaceNear(cubeB, 5, 5, 10), OM_ask_object_tag(partB)}) {
        // The valid edge stands first, so a builder that stored entries while checking them would
        // show edges[1].
        const tag_t list[] = {edges[1], notAnEdge};
        EXPECT_THROW(builders->SetWeldEdges(builder, 2, list), Error::Exception);
        EXPECT_EQ(builders->AskWeldEdges(builder), (std::vector<tag_t>{edges[0]}));
    }
}

}  // namespace
