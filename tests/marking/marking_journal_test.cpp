// The example marking-line journal replayed from the source tree as
// `keelform run` replays it with the example's customer defaults: each plate
// component's part holds one marking-line design feature whose line runs
// where the bar stands, the plate components show the marked reference set,
// and reopened and updated the features keep their entries and curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../app/app_support.h"
#include "../platefx/example_folder.h"
#include "../platefx/plate_fixtures.h"
#include "ship/no/ind/ShipJA_MarkingLineDesignBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MarkingLineDesign_SchemaRegistrant.h"
#include "vemo/assy_options.h"
#include "vemo/commit_services.h"
#include "vemo/curve_eval.h"
#include "vemo/feature.h"
#include "vemo/journal.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// What a user sees of a plate part's marking lines: the number of
// features, the entries with their curves, and the ends of the lines.
struct MarksSeen {
    int features = 0;
    std::map<tag_t, std::vector<tag_t>> entries;
    std::vector<std::array<double, 6>> lines;
    std::set<std::string> vectors;  // the lines' "MK_VECTOR"
};

MarksSeen MarksOf(PART_part* part) {
    MarksSeen seen;
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
        if (!ShipJA::MarkingLineDesignBuilder::IsMarkingLineFeature(r)) continue;
        ++seen.features;
        auto* parms = static_cast<Ship::MarkingLineDesign*>(r->GetParms());
        for (int i = 0; i < parms->GetNumMarkingLineData(); ++i) {
            Ship::MarkingLineDesignData* d = parms->GetMarkingLineData(i);
            if (!d) continue;
            seen.entries[OM_ask_object_tag(d)] = d->MarkingCurves();
            for (tag_t curve : d->MarkingCurves()) {
                if (PlateFx::HostString(curve, "MK_TYPE") != "MARKING_LINE") continue;
                seen.vectors.insert(PlateFx::HostString(curve, "MK_VECTOR"));
                EVC_p_t e = nullptr;
                if (EVC_initialize(curve, &e)) continue;
                double a[3], b[3], length = 0;
                if (EVC_ask_line_data(e, a, b, &length) == 0) seen.lines.push_back({a[0], a[1], a[2], b[0], b[1], b[2]});
                EVC_free(e);
            }
        }
    }
    return seen;
}

class MarkingJournal : public PlateFx::ExampleFolder {
public:
    void SetUp() override { Enter("marking_lines.defaults", "marking_lines_example"); }

protected:
    // The bar's moulding face at x = 1000 on the plate's top (its cutting
    // side), along the bar from y = 100 to 900, open from 480 to 520 where
    // its label goes; in the plate part's coordinates.
    static std::vector<std::array<double, 6>> BarLines() {
        return {{1000, 100, 12, 1000, 480, 12}, {1000, 520, 12, 1000, 900, 12}};
    }

    // Reopened, the assembly brings its components: each plate part holds
    // one feature with the lines `made` gives, and an update of the features
    // keeps every entry and curve.
    static void ExpectMarksKeptAfterReopenAndUpdate(const std::string& assemblyFile,
                                                    const std::map<std::string, MarksSeen>& made) {
        PART_close_all();
        PART_part* saved = PART_open(assemblyFile);
        ASSERT_NE(saved, nullptr);
        ASSY_load_component_parts(saved, nullptr);
        CONTEXT_set_user_root_part(saved);
        for (const auto& [name, want] : made) {
            SCOPED_TRACE(name);
            PART_part* plate = PART_ask_part_of_name(name.c_str());
            ASSERT_NE(plate, nullptr);
            const MarksSeen reopened = MarksOf(plate);
            EXPECT_EQ(reopened.features, 1);
            std::vector<std::array<double, 6>> lines = reopened.lines;
            std::sort(lines.begin(), lines.end());
            std::vector<std::array<double, 6>> wanted = want.lines;
            std::sort(wanted.begin(), wanted.end());
            ASSERT_EQ(lines.size(), wanted.size());
            for (size_t i = 0; i < wanted.size(); ++i)
                for (int k = 0; k < 6; ++k) EXPECT_NEAR(lines[i][k], wanted[i][k], 1e-6) << i << " " << k;
            for (tag_t occ : OCC_ask_occs_of_part_in_assy(saved, plate)) {
                CONTEXT_set_work_occ_quiet(occ);
                for (FEATURE_RECORD* f : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(plate)))
                    if (ShipJA::MarkingLineDesignBuilder::IsMarkingLineFeature(f)) FREC_mark_out_of_date(f);
                ASSERT_EQ(UPDATE_do_update(), 0);
            }
            const MarksSeen updated = MarksOf(plate);
            EXPECT_FALSE(updated.entries.empty());
            EXPECT_EQ(updated.entries, reopened.entries);
            EXPECT_EQ(updated.lines, reopened.lines);
            CONTEXT_set_work_part(saved);
        }
    }
};

TEST_F(MarkingJournal, MarksEachPlateComponentAndKeepsTheMarksThroughReopenAndUpdate) {
    PART_part* assembly = PlateFx::NewPart(m_folder + "/marking_lines.prt");
    const Journal::ReplayResult r = Journal::ReplayFile(KEELFORM_EXAMPLES_DIR "/marking_lines.jou");
    ASSERT_EQ(r.code, 0) << r.message;
    ASSERT_EQ(UPDATE_do_update(), 0);
    ASSERT_EQ(CONTEXT_ask_work_part(), assembly);

    std::map<std::string, MarksSeen> made;
    for (const char* name : {"marking_plate_a", "marking_plate_b"}) {
        SCOPED_TRACE(name);
        PART_part* plate = PART_ask_part_of_name(name);
        ASSERT_NE(plate, nullptr);
        made[name] = MarksOf(plate);
        const MarksSeen& seen = made[name];
        EXPECT_EQ(seen.features, 1);
        const std::vector<std::array<double, 6>> want = BarLines();
        std::vector<std::array<double, 6>> lines = seen.lines;
        std::sort(lines.begin(), lines.end());
        ASSERT_EQ(lines.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            for (int k = 0; k < 6; ++k) EXPECT_NEAR(lines[i][k], want[i][k], 1e-6) << i << " " << k;
        // The mark points from the bar's moulding face (its -x face) into the bar.
        EXPECT_EQ(seen.vectors, std::set<std::string>{"1.000000,0.000000,0.000000"});
    }
    EXPECT_EQ(MarksOf(PART_ask_part_of_name("marking_bar")).features, 0);
    for (tag_t component : ASSY_ask_components(assembly)) {
        const std::string part = ASSY_ask_component_part_name(component).str();
        EXPECT_EQ(ASSY_ask_component_ref_set_name(component).str(),
                  part.find("plate") != std::string::npos ? "MARKED_PLATES" : "BODY")
            << part;
    }
    for (const char* name : {"marking_plate_a", "marking_plate_b", "marking_bar"}) {
        CONTEXT_set_work_part(PART_ask_part_of_name(name));
        PART_save(CONTEXT_ask_work_part());
    }
    CONTEXT_set_work_part(assembly);
    PART_save(assembly);

    ExpectMarksKeptAfterReopenAndUpdate(m_folder + "/marking_lines.prt", made);
}

// What a user gets from `keelform run`: the run saves the assembly, and the
// journal saves the plate parts the marking lines were made in.
TEST_F(MarkingJournal, KeelformRunSavesTheMarksOfEachPlatePart) {
    const AppTest::Outcome run = AppTest::keelform(
        {"run", "examples/marking_lines.jou", "--part", "marking_lines.prt"},
        {{"KEELFORM_DEFAULTS", "examples/marking_lines.defaults"}});
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    std::map<std::string, MarksSeen> made;
    for (const char* name : {"marking_plate_a", "marking_plate_b"}) made[name].lines = BarLines();
    ExpectMarksKeptAfterReopenAndUpdate(m_folder + "/marking_lines.prt", made);
    PART_part* assembly = PART_ask_part_of_name("marking_lines");
    ASSERT_NE(assembly, nullptr);
    for (tag_t component : ASSY_ask_components(assembly)) {
        const std::string part = ASSY_ask_component_part_name(component).str();
        EXPECT_EQ(ASSY_ask_component_ref_set_name(component).str(),
                  part.find("plate") != std::string::npos ? "MARKED_PLATES" : "BODY")
            << part;
    }
}

}  // namespace
