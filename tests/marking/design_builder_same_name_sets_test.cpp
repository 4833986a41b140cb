// The marking-line design builder where the marked reference set has the
// name of the marking-line set, but for its case: one set holds the plate
// and its marks, and the components keep the set they show.
#include "design_builder_fixture.h"

using namespace Vemo;
using namespace DesignFx;

namespace {

class SameNameSets : public DesignBuilder {
protected:
    const char* MarkedSetName() const override { return "marking_lines"; }
};

TEST_F(SameNameSets, OneSetHoldsTheMarksAndComponentsKeepTheirSet) {
    BuildShip();
    MarkingLineDesignBuilder* builder = NewBuilder();
    ASSERT_NO_THROW(JAX_commit_builder(builder));
    JAX_destroy_builder(builder);
    for (const char* name : {"PLATE_A", "PLATE_B"}) {
        SCOPED_TRACE(name);
        const MarkFx::Component& c = m_components.at(name);
        const std::vector<FEATURE_RECORD*> found = FeaturesOf(c.part);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(MarkingLines(found.front()).size(), 2u);
        EXPECT_EQ(ASSY_ask_component_ref_set_name(c.component).str(), "BODY");
        const tag_t set = OCC_find_ref_set_by_name(c.part, "MARKING_LINES");
        ASSERT_NE(set, NULL_TAG);
        EXPECT_EQ(OCC_find_ref_set_by_name(c.part, "marking_lines"), NULL_TAG);
        const std::vector<tag_t> members = REFSET_ask_members(set);
        for (const auto& [entry, curves] : Entries(found.front()))
            for (tag_t curve : curves)
                EXPECT_NE(std::find(members.begin(), members.end(), curve), members.end()) << curve;
    }
}

}  // namespace
