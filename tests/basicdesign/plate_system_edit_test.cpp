// Editing plate systems bounded by the grid's planes: each kind (deck,
// hull, transverse and longitudinal bulkhead, generic) made by its builder
// on a copy of the grid journal's part, saved, reopened and opened again by
// its builder through the ship collection, its thickness taken from 10 to
// 15 mm. The part saved after the edits reopens with each plate 15 thick:
// its size attribute, and the solid over the region its bounds keep (the
// hull, the shell's offset surface, has none).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platefx/example_folder.h"
#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_GenericPlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Hull_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_LongitudinalBulkhead_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_TransverseBulkhead_SchemaRegistrant.h"
#include "vemo/feature.h"
#include "vemo/journal.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

struct Kind {
    const char* name;
    int classId;
    // The journal lines that make the plate system with the builder $b: its
    // mould, bounds and region point (the stock comes after them).
    std::string make;
    // The creator and its feature argument.
    const char* creator;
    const char* argument;
    // The area the bounds keep (mm²), for the kinds that are thickened.
    double area;
};

std::string Plane(const char* variable, const char* name) {
    return std::string("$") + variable + " = DatumCollection(@work).FindObject(name=\"" + name + "\")\n";
}

// Adds the named planes to the builder's boundary sheets.
std::string Bounds(const std::vector<const char*>& names) {
    std::string out = "$bounds = $b.BoundarySheets\n";
    for (const char* name : names) out += Plane("bound", name) + "$bounds.Add(object=$bound)\n";
    return out;
}

std::string OnPlane(const char* creator, const char* argument, const char* plane) {
    return std::string("$b = Features.ShipCollection(@work).") + creator + "(" + argument + "=null)\n" +
           "$b.Type = Planes\n" + Plane("mould", plane) + "$planes = $b.MoldFacePlanes\n$planes.Add(object=$mould)\n";
}

const char kThickness[] = "$stock = $b.Stock\n$stock.MaterialName = \"S235\"\n$t = $stock.Thickness\n";

class PlateSystemEdits : public PlateFx::ExampleFolder {
public:
    void SetUp() override { Enter("whole_deck.defaults", "plate_system_edits"); }

    // The part's one feature of the class (null, failing, for none or more).
    static FEATURE_RECORD* TheOne(PART_part* part, int classId) {
        std::vector<FEATURE_RECORD*> out;
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
            if (r->GetParms() && r->GetParms()->GetClassId() == classId) out.push_back(r);
        EXPECT_EQ(out.size(), 1u);
        return out.size() == 1 ? out[0] : nullptr;
    }
    // Saves the part and opens it again as the work part.
    static PART_part* SavedAndReopened(PART_part* part, const std::string& path) {
        PART_save(part);
        PART_close_all();
        part = PART_open(path);
        if (part) CONTEXT_set_work_part(part);
        return part;
    }
};

TEST_F(PlateSystemEdits, EachKindBoundedByGridPlanesTakesANewThickness) {
    ASSERT_NO_FATAL_FAILURE(CopyGridPart("edits.prt"));
    const std::string path = m_folder + "/build/examples/edits.prt";
    PART_part* part = PART_open(path);
    ASSERT_NE(part, nullptr);
    CONTEXT_set_work_part(part);
    // The hull's mould: a sheet under the ship at z = 0, wider than it.
    const tag_t hullSheet = TOPOL_ask_body(PlateFx::SheetFace(-1000, -3000, 32000, 6000, 0));
    const Kind kinds[] = {
        {"deck", Ship::BasicDesign::DeckClassId,
         OnPlane("CreateDeckBuilder", "deck", "TWEEN_DECK") + Bounds({"X_MIN", "X_MAX", "Y_MIN", "Y_MAX"}) +
             "$b.SetRegionPoints(regionpoints=[(14000.0, 0.0, 1200.0)])\n",
         "CreateDeckBuilder", "deck", 30500.0 * 5000.0},
        {"hull", Ship::BasicDesign::HullClassId,
         "$b = Features.ShipCollection(@work).CreateHullBuilder(hull=null)\n$b.Type = SheetBody\n"
         "$sheet = $b.MoldFaceSheet\n$sheet.Value = #" + std::to_string(hullSheet) + "\n" +
             Bounds({"FR0", "FR10", "LY_-2_A", "LY_2_A"}) + "$b.SetRegionPoints(regionpoints=[(3000.0, 0.0, 0.0)])\n",
         "CreateHullBuilder", "hull", 0},
        {"transverse bulkhead", Ship::BasicDesign::TransverseBulkheadClassId,
         OnPlane("CreateTransverseBulkheadBuilder", "transverseBulkhead", "FR10") +
             Bounds({"Y_MIN", "Y_MAX", "Z_MIN", "TWEEN_DECK"}) +
             "$b.SetRegionPoints(regionpoints=[(6500.0, 0.0, 600.0)])\n",
         "CreateTransverseBulkheadBuilder", "transverseBulkhead", 5000.0 * 1200.0},
        {"longitudinal bulkhead", Ship::BasicDesign::LongitudinalBulkheadClassId,
         OnPlane("CreateLongitudinalBulkheadBuilder", "longitudinalBulkhead", "LY_1_A") +
             Bounds({"FR0", "FR10", "Z_MIN", "TWEEN_DECK"}) +
             "$b.SetRegionPoints(regionpoints=[(3000.0, 1000.0, 600.0)])\n",
         "CreateLongitudinalBulkheadBuilder", "longitudinalBulkhead", 6500.0 * 1200.0},
        {"generic plate system", Ship::BasicDesign::GenericPlateSystemClassId,
         OnPlane("CreateGenericPlateSystemBuilder", "genericPlateSystem", "MAIN_DECK") +
             Bounds({"FR0", "FR10", "LY_-1_A", "LY_1_A"}) +
             "$b.SetRegionPoints(regionpoints=[(3000.0, 0.0, 2500.0)])\n",
         "CreateGenericPlateSystemBuilder", "genericPlateSystem", 6500.0 * 2000.0},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const Journal::ReplayResult made =
            Journal::ReplayText(k.make + kThickness + "$t.Value = 10\n$b.Commit()\n$b.Destroy()\n", "make.jou");
        ASSERT_EQ(made.code, 0) << made.message;
        ASSERT_NE(TheOne(part, k.classId), nullptr);
    }

    // Each opened again on its own feature in the reopened part.
    part = SavedAndReopened(part, path);
    ASSERT_NE(part, nullptr);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        FEATURE_RECORD* record = TheOne(part, k.classId);
        ASSERT_NE(record, nullptr);
        const std::string edit = std::string("$b = Features.ShipCollection(@work).") + k.creator + "(" + k.argument +
                                 "=#" + std::to_string(record->ask_tag()) + ")\n" + kThickness +
                                 "$t.Value = 15\n$b.Commit()\n$b.Destroy()\n";
        const Journal::ReplayResult edited = Journal::ReplayText(edit, "edit.jou");
        EXPECT_EQ(edited.code, 0) << edited.message;
    }

    part = SavedAndReopened(part, path);
    ASSERT_NE(part, nullptr);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        FEATURE_RECORD* record = TheOne(part, k.classId);
        ASSERT_NE(record, nullptr);
        // An update builds the plate's solid beside the model.
        FREC_mark_out_of_date(record);
        ASSERT_EQ(UPDATE_do_update(), 0);
        auto* parms = dynamic_cast<Ship::BasicDesign::FeatureParms*>(record->GetParms());
        ASSERT_NE(parms, nullptr);
        EXPECT_EQ(PlateFx::HostString(FREC_ask_body(record), "VUZ_SIZE"), "15.000000");
        std::vector<int> solids;
        parms->GetSolidBodies(solids);
        // The hull is the shell's offset surface and is never thickened.
        if (k.classId == Ship::BasicDesign::HullClassId) {
            EXPECT_TRUE(solids.empty());
            continue;
        }
        ASSERT_EQ(solids.size(), 1u);
        const double volume = k.area * 15;
        EXPECT_NEAR(PlateFx::VolumeMm3(static_cast<tag_t>(solids[0])), volume, 1e-6 * volume);
    }
}

}  // namespace
