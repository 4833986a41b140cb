// The marking-line design builder opened on a feature it made (edit), and
// given grid planes to make reference lines from.
#include "design_builder_fixture.h"

#include "vemo/modeling.h"

using namespace Vemo;
using namespace DesignFx;

namespace {

// Committed on one plate's feature, the builder starts from that feature's
// values and writes the new tolerance into it alone: the other plate's
// feature, the entries and the marks stay; no feature is added; the cache
// is off and the work part where it was.
TEST_F(DesignBuilder, EditingAFeatureRefreshesItAloneWithTheNewTolerance) {
    BuildShip();
    MarkingLineDesignBuilder* builder = NewBuilder();
    ASSERT_NO_THROW(JAX_commit_builder(builder));
    JAX_destroy_builder(builder);
    ASSERT_EQ(FeaturesOf(m_components.at("PLATE_A").part).size(), 1u);
    ASSERT_EQ(FeaturesOf(m_components.at("PLATE_B").part).size(), 1u);
    FEATURE_RECORD* a = FeaturesOf(m_components.at("PLATE_A").part).front();
    FEATURE_RECORD* b = FeaturesOf(m_components.at("PLATE_B").part).front();
    ParmsOf(a)->SetAngleTolerance(0.75);
    const double toleranceB = ParmsOf(b)->GetDistanceTolerance();
    const auto entriesA = Entries(a), entriesB = Entries(b);
    const auto linesA = MarkingLines(a);
    const tag_t work = CONTEXT_ask_work_occ();

    MarkingLineDesignBuilder* edit = NewBuilder(a);
    EXPECT_EQ(edit->GetDistanceTolerance(), ParmsOf(a)->GetDistanceTolerance());
    EXPECT_EQ(edit->GetAngleTolerance(), 0.75);
    edit->SetDistanceTolerance(0.25);
    tag_t committed = NULL_TAG;
    ASSERT_NO_THROW(committed = JAX_commit_builder(edit));
    JAX_destroy_builder(edit);
    EXPECT_EQ(committed, OM_ask_object_tag(a));
    EXPECT_EQ(AllFeatures(), 2);
    EXPECT_EQ(ParmsOf(a)->GetDistanceTolerance(), 0.25);
    EXPECT_EQ(ParmsOf(a)->GetAngleTolerance(), 0.75);
    EXPECT_EQ(ParmsOf(b)->GetDistanceTolerance(), toleranceB);
    EXPECT_EQ(Entries(a), entriesA);
    EXPECT_EQ(Entries(b), entriesB);
    EXPECT_EQ(MarkingLines(a), linesA);
    EXPECT_FALSE(Ship::MarkingLineUtils::FaceCacheIsOn());
    EXPECT_EQ(CONTEXT_ask_work_occ(), work);
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
}

// Grid planes ask for reference lines from the reference-line builder; where
// the session has none the commit fails with the automation's code and
// leaves the assembly as it was: no feature, no side stamped, the
// components showing their sets, the cache off and the work part kept. The
// builder keeps the planes chosen.
TEST_F(DesignBuilder, GridPlanesWithoutAReferenceLineBuilderChangeNothing) {
    BuildShip();
    CONTEXT_set_work_part(m_part);
    const double origin[3] = {500, 0, 0}, normal[3] = {1, 0, 0};
    const tag_t plane = DPLANE_create(origin, normal);
    std::map<std::string, std::string> shown;
    for (const auto& [name, c] : m_components) shown[name] = ASSY_ask_component_ref_set_name(c.component).str();
    const tag_t work = CONTEXT_ask_work_occ();

    MarkingLineDesignBuilder* builder = NewBuilder();
    builder->GetGridPlanes()->Add(plane);
    const int code = PlateFx::CodeOf([&] { JAX_commit_builder(builder); });
    EXPECT_NE(code, 0);
    EXPECT_STRNE(ERROR_decode(code), "");
    EXPECT_EQ(builder->GetGridPlanes()->GetObjects(), std::vector<tag_t>{plane});
    JAX_destroy_builder(builder);
    EXPECT_EQ(AllFeatures(), 0);
    EXPECT_EQ(SideMarks(), 0);
    for (const auto& [name, c] : m_components)
        EXPECT_EQ(ASSY_ask_component_ref_set_name(c.component).str(), shown[name]) << name;
    EXPECT_FALSE(Ship::MarkingLineUtils::FaceCacheIsOn());
    EXPECT_EQ(CONTEXT_ask_work_occ(), work);
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    EXPECT_TRUE(OBJ_is_alive(plane));
}

}  // namespace
