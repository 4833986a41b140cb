// A collector's bodies rule holding a body of a component part, seen through
// the assembly (a body occurrence): the part holding the collector saves,
// reopens with its components and gives the same body in the same place
// again; a component that does not come back gives no body, never another.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "vemo/body_features.h"
#include "vemo/body_topology.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace collector_occurrence_test {

using namespace Vemo;

class CollectorOccurrence : public ::testing::Test {
protected:
    void SetUp() override {
        PART_close_all();
        for (const char* name : {"occ_bars", "occ_panel", "occ_ship"}) {
            const std::string path = Path(name);
            std::remove(path.c_str());
        }
    }
    void TearDown() override { PART_close_all(); }

    static std::string Path(const char* name) { return ::testing::TempDir() + name + ".prt"; }

    static tag_t Bar(PART_part* part, double x) {
        const double lo[3] = {x, 0, 0}, hi[3] = {x + 12, 150, 800};
        return FREC_ask_body(BLOCK_create(PART_ask_cm_part_of_part_p(part), BLOCK_KIND_TWO_POINTS, lo, hi));
    }
    static void Translation(double x, double y, double z, double m[16]) {
        const double t[16] = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1};
        for (int i = 0; i < 16; ++i) m[i] = t[i];
    }
    static std::vector<tag_t> Collectors(PART_part* part) {
        std::vector<tag_t> out;
        for (OM::Object* o : OM::OM_ask_partition_objects_of_class(PART_ask_partition(part), SC_collectorClassId))
            out.push_back(OM_ask_object_tag(o));
        return out;
    }
    // The body's kernel box where the assembly shows it (part units).
    static void PlacedLowCorner(tag_t occurrence, double out[3]) {
        QG_BOX_t box{};
        ASSERT_EQ(QG_TOPOL_find_box(TOPOL_ask_kernel_entity(OCC_ask_prototype(occurrence)), &box), 0);
        double m[16];
        OCC_ask_placement(occurrence, m);
        // Kernel metres to millimetres, then the placement's translation (no
        // rotation here).
        for (int i = 0; i < 3; ++i) out[i] = box.coord[i] * 1000.0 + m[4 * i + 3];
    }
};

// Table of where the collector lives: in the assembly that places the
// component, and in a sub-assembly two levels down the ship.
TEST_F(CollectorOccurrence, ABodyOfAComponentSurvivesSaveAndReopen) {
    const struct {
        const char* what;
        bool nested;  // the collector's assembly is itself a component of a ship
    } cases[] = {{"assembly", false}, {"sub-assembly", true}};
    for (const auto& c : cases) {
        SetUp();
        PART_part* bars = PART_create_part(Path("occ_bars"), PART_UNITS_METRIC);
        Bar(bars, 0);
        const tag_t second = Bar(bars, 300);
        PART_save(bars);
        PART_part* panel = PART_create_part(Path("occ_panel"), PART_UNITS_METRIC);
        double m[16];
        Translation(1000, 2000, 30, m);
        tag_t component = NULL_TAG;
        ASSERT_EQ(ASSY_add_part_to_assembly(panel, bars, "BARS", nullptr, -1, m, &component), 0);
        PART_part* top = panel;
        if (c.nested) {
            PART_save(panel);
            top = PART_create_part(Path("occ_ship"), PART_UNITS_METRIC);
            Translation(-500, 0, 0, m);
            ASSERT_EQ(ASSY_add_part_to_assembly(top, panel, "PANEL", nullptr, -1, m, &component), 0);
        }
        const std::vector<tag_t> partOccs = OCC_ask_occs_of_part_in_assy(top, bars);
        ASSERT_EQ(partOccs.size(), 1u) << c.what;
        const tag_t occurrence = OCC_find_occurrence(partOccs[0], second);
        ASSERT_NE(occurrence, NULL_TAG) << c.what;
        double before[3];
        PlacedLowCorner(occurrence, before);

        CONTEXT_set_work_part(top);
        const tag_t collector = SC_create_face_collector();
        SC_add_bodies_rule(collector, {occurrence});
        EXPECT_EQ(SC_ask_bodies(collector), std::vector<tag_t>{occurrence}) << c.what;
        ASSERT_NO_THROW(PART_save(top)) << c.what;

        const std::string topPath = Path(c.nested ? "occ_ship" : "occ_panel");
        PART_close_all();
        PART_part* reopened = PART_open_assembly(topPath.c_str(), PART_COMPONENTS_FULLY_LOADED, nullptr);
        ASSERT_TRUE(reopened) << c.what;
        const std::vector<tag_t> collectors = Collectors(reopened);
        ASSERT_EQ(collectors.size(), 1u) << c.what;
        const std::vector<tag_t> bodies = SC_ask_bodies(collectors[0]);
        ASSERT_EQ(bodies.size(), 1u) << c.what;
        ASSERT_TRUE(OCC_is_occurrence(bodies[0])) << c.what;
        double after[3];
        PlacedLowCorner(bodies[0], after);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(after[i], before[i], 1e-6) << c.what << " coordinate " << i;
        EXPECT_EQ(PART_ask_name(PART_ask_part_of_object(OCC_ask_prototype(bodies[0]))).str(), "occ_bars") << c.what;

        // Saved again as it was reopened, the rule still holds the body.
        ASSERT_NO_THROW(PART_save(reopened)) << c.what;
        PART_close_all();
        reopened = PART_open_assembly(topPath.c_str(), PART_COMPONENTS_FULLY_LOADED, nullptr);
        EXPECT_EQ(SC_ask_bodies(Collectors(reopened)[0]).size(), 1u) << c.what;
    }
}

// Without the component's part the rule gives nothing; once the part is
// there the body comes back.
TEST_F(CollectorOccurrence, AnUnloadedComponentGivesNoBody) {
    PART_part* bars = PART_create_part(Path("occ_bars"), PART_UNITS_METRIC);
    const tag_t bar = Bar(bars, 0);
    PART_save(bars);
    PART_part* panel = PART_create_part(Path("occ_panel"), PART_UNITS_METRIC);
    tag_t component = NULL_TAG;
    double m[16];
    Translation(0, 0, 0, m);
    ASSERT_EQ(ASSY_add_part_to_assembly(panel, bars, "BARS", nullptr, -1, m, &component), 0);
    const tag_t occurrence = OCC_find_occurrence(OCC_ask_occs_of_part_in_assy(panel, bars)[0], bar);
    CONTEXT_set_work_part(panel);
    const tag_t collector = SC_create_face_collector();
    SC_add_bodies_rule(collector, {occurrence});
    PART_save(panel);
    PART_close_all();

    PART_part* reopened = PART_open_assembly(Path("occ_panel").c_str(), PART_COMPONENTS_NOT_LOADED, nullptr);
    ASSERT_TRUE(reopened);
    const tag_t stored = Collectors(reopened)[0];
    EXPECT_TRUE(SC_ask_bodies(stored).empty());
    PART_open(Path("occ_bars"));
    const std::vector<tag_t> bodies = SC_ask_bodies(stored);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(PART_ask_name(PART_ask_part_of_object(OCC_ask_prototype(bodies[0]))).str(), "occ_bars");
}

}  // namespace collector_occurrence_test
