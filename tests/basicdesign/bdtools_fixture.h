// The basic-design tools' ground: a millimetre part with deck plate systems
// built from their parameters, seams laid on them by planes, and a second
// part that stays the user's work part while the tools reach into the first.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../platefx/plate_fixtures.h"
#include "../platefx/plate_sheets.h"
#include "ship/no/ind/Ship_BasicDesign_Deck_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BasicDesign_SeamBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubPlate_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_init.h"
#include "vemo/builder.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/spreadsheet.h"
#include "vemo/jam_list.h"
#include "vemo/kernel.h"
#include "vemo/exp_units.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/update.h"

namespace BdTools {

// Area (mm2) of the faces a piece has in the division.
inline double PieceAreaMm2(Vemo::Ship::BasicDesign::SubPlate* piece, Vemo::FEATURE_RECORD* split) {
    // GetAllFaces fills a vector of int while the kernel call takes tag_t, so the faces are copied
    // into a second vector first.
    std::vector<int> faces;
    piece->GetAllFaces(split, faces);
    std::vector<tag_t> kernel(faces.begin(), faces.end());
    double area = 0;
    QG_TOPOL_eval_mass_props(static_cast<int>(kernel.size()), kernel.data(), 0.99, nullptr, &area, nullptr, nullptr,
                             nullptr, nullptr);
    // The kernel measures in metres, so square metres are scaled by 1e6: 0.5 becomes 500000 mm2.
    return area * 1e6;
}

// Summed volume (mm3) of a feature's solid bodies.
inline double SolidVolumeMm3(Vemo::Ship::BasicDesign::FeatureParms* parms) {
    // A feature without solid bodies leaves the vector empty and gives a volume of 0.
    std::vector<int> bodies;
    parms->GetSolidBodies(bodies);
    double volume = 0;
    for (int b : bodies) volume += PlateFx::VolumeMm3(static_cast<tag_t>(b));
    return volume;
}

// Tests derive from this class to get a fresh part in m_part and helpers that build into it. Deck
// comes first, since the seam helpers take its record and work on its body; the piece helpers then
// read the sub-systems record that divides it. Most checks inside the helpers are non-fatal, so a
// failure is reported while the helper carries on.
class ToolsTest : public ::testing::Test {
public:
    // Parts left open by an earlier test are closed first. The workbook is written and the
    // settings point to it before the part is created and updated. A fatal assertion here makes
    // the test framework skip the test body, though TearDown still runs.
    void SetUp() override {
        KEELFORM_init_zanqkun();
        PART_close_all();
        // The stock sub-builders read the section registration: flat bars
        // for profiles, one pillar section.
        m_registration = ::testing::TempDir() + "bdtools_" + std::to_string(::getpid()) + ".xlsx";
        auto text = [](const char* t) { return Vemo::Spreadsheet::Cell::Text(t); };
        // The first row holds the column titles and each later row one registration. Both rows
        // carry ship number 100, the same value given to PMAN_Ship_Number below, so the two must
        // be changed together.
        ASSERT_EQ(Vemo::Spreadsheet::WriteWorkbook(
                      m_registration,
                      {Vemo::Spreadsheet::Sheet{"Reg",
                                                {{text("Ship_No"), text("FEATURE_TYPE"), text("CONTEXT_ATTRIBUTE"),
                                                  text("SECTION_TYPE"), text("MODEL"), text("MODEL_PATH"),
                                                  text("DATA"), text("DATA_PATH")},
                                                 {text("100"), text("Profile"), text(""), text("FB"), text("NONE"),
                                                  text(""), text("NONE"), text("")},
                                                 {text("100"), text("Pillar"), text(""), text("PIPE"), text("NONE"),
                                                  text(""), text("NONE"), text("")}}}}),
                  0);
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", m_registration.c_str());
        PMAN_set_builtin("PMAN_Ship_Number", "100");
        // The running test's name goes into the part name, so tests of different names get
        // differently named parts.
        m_part = PlateFx::NewPart("bdtools_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_NE(m_part, nullptr);
        UPDATE_do_update();
    }
    // Parts are closed first, then the setting stops naming the workbook, and the file is deleted
    // last.
    void TearDown() override {
        PART_close_all();
        PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", "");
        std::remove(m_registration.c_str());
    }

    tag_t PartTag() const { return OM_ask_object_tag(m_part); }
    Vemo::CM_part* Cm() const { return PART_ask_cm_part_of_part_p(m_part); }

    // The right-hand side is text, so a caller may pass a formula as well as a number. It is read
    // in the part's default length unit.
    Vemo::EXP_expression* Length(const char* rhs) const {
        return EXP_create_sys_exp_with_units_all_errors(PartTag(), rhs,
                                                        Vemo::UNIT_ask_default_unit_obj_for_measure(Vemo::Exp::UNIT_LENGTH));
    }

    // A deck of `thickness` mm S235 at offset `offset` on the plane z
    // between four limit planes, its region point in the middle.
    Vemo::FEATURE_RECORD* Deck(double x0, double x1, double y0, double y1, double z, const char* thickness = "10",
                               const char* offset = "0") {
        // The parameters are all set before the record is included, and the update then builds the
        // deck from them. For Deck(0, 2000, 0, 1000, 6000) the region point is (1000, 500, 6000),
        // inside the four limits; x0 and x1, or y0 and y1, must differ to leave a region at all.
        Vemo::FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec(Cm(), Vemo::Ship::BasicDesign::DeckClassId, &record), 0);
        auto* deck = static_cast<Vemo::Ship::BasicDesign::Deck*>(record->GetParms());
        deck->SetDistanceTolerance(0.01);
        deck->SetAngleTolerance(0.5);
        deck->SetOffset(Length(offset));
        Vemo::Ship::PlateStock* stock = Vemo::Ship::PlateStockFactory::Create(PartTag());
        // The stock comes with its own thickness expression, which is edited in place, whereas the
        // offset expression is created new and handed to the deck.
        EXP_edit_exp(PartTag(), stock->GetThickness(), thickness);
        stock->SetMaterialName("S235");
        deck->SetStock(stock);
        deck->SetThicknessDirection(Vemo::Ship::ThicknessDirectionFactory::Create());
        deck->SetType(JA_DECK_BUILDER_types_Planes);
        deck->SetMoldFacePlane(PlateFx::DatumPlane(0, 0, z, 0, 0, 1));
        // The order is x0, x1, y0, y1: the first two planes face along x and the last two along y,
        // and the index becomes the boundary number.
        const tag_t planes[4] = {PlateFx::DatumPlane(x0, 0, z, 1, 0, 0), PlateFx::DatumPlane(x1, 0, z, 1, 0, 0),
                                 PlateFx::DatumPlane(0, y0, z, 0, 1, 0), PlateFx::DatumPlane(0, y1, z, 0, 1, 0)};
        for (int i = 0; i < 4; ++i) deck->SetNthBoundaryPlane(i, planes[i]);
        deck->SetNthRegionsPoint(0, {0.5 * (x0 + x1), 0.5 * (y0 + y1), z});
        CM_include_frec(record, false);
        EXPECT_EQ(UPDATE_do_update(), 0);
        return record;
    }
    // The cast is unchecked, so pass only records of the deck class, such as those Deck returns.
    static Vemo::Ship::BasicDesign::Deck* DeckOf(Vemo::FEATURE_RECORD* record) {
        return static_cast<Vemo::Ship::BasicDesign::Deck*>(record->GetParms());
    }

    // A seam of the kind on the structure's body, made by planes x = each
    // value; its record, updated.
    Vemo::FEATURE_RECORD* SeamByPlanes(Vemo::FEATURE_RECORD* structure, Vemo::Ship::BasicDesign::Seam::Types type,
                                       const std::vector<double>& xs) {
        // This path fills in the seam's parameters directly, without a builder, where SeamAt goes
        // through one. The structure must already have its body, because the seam refers to it.
        Vemo::FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_frec(Cm(), Vemo::Ship::BasicDesign::SeamClassId, &record), 0);
        auto* seam = static_cast<Vemo::Ship::BasicDesign::Seam*>(record->GetParms());
        seam->SetDistanceTolerance(0.01);
        seam->SetAngleTolerance(0.5);
        seam->SetType(type);
        seam->SetDefinitionMethod(Vemo::Ship::BasicDesign::Seam::CurvesPlanesShip);
        const tag_t body = FREC_ask_body(structure);
        // The seam is given the tagged object that stands for the body, not the body tag that
        // FREC_ask_body returns.
        seam->SetShipStructureElement(0, Vemo::Ship::BasicDesign::Utils::AskStoringTaggedObjectOfSolid(record, false, body));
        // Planes keep the order of xs, so {500, 1500} puts x = 500 at index 0 and x = 1500 at
        // index 1.
        for (std::size_t i = 0; i < xs.size(); ++i)
            seam->SetDefinitionPlanesElement(static_cast<int>(i), PlateFx::DatumPlane(xs[i], 0, 0, 1, 0, 0));
        CM_include_frec(record, false);
        EXPECT_EQ(UPDATE_do_update(), 0);
        return record;
    }
    static std::vector<tag_t> SeamCurves(Vemo::FEATURE_RECORD* record) {
        std::vector<tag_t> curves;
        static_cast<Vemo::Ship::BasicDesign::Seam*>(record->GetParms())->GetAllCurves(curves);
        return curves;
    }
    // The pointer is compared and never dereferenced, so the call is fine for a deleted record.
    // Comparing against the record also gives false if the tag has come to mean another object.
    static bool Alive(Vemo::FEATURE_RECORD* record, tag_t tag) {
        return Vemo::OM::TAG_ask_pointer_of_tag(tag) == record;
    }

    // A seam of the kind made by its builder, by transverse planes at the x
    // positions (z of the deck); the sub-systems feature of a scantling
    // seam divides the deck.
    void SeamAt(Vemo::FEATURE_RECORD* deck, JA_SEAM_BUILDER_Types type, const std::vector<double>& xs, double z) {
        // The builder is destroyed whether or not the commit succeeded, since the check is
        // non-fatal. The committed record is not returned, so callers find the results through the
        // model.
        auto* b = Vemo::ShipJA::BasicDesign::SeamBuilderFactory::object(Cm(), nullptr);
        b->GetShipStructure()->Add(FREC_ask_body(deck));
        b->SetType(type);
        for (double x : xs) b->AddPlaneToList(b->GetDefinitionPlaneList(), PlateFx::DatumPlane(x, 0, z, 1, 0, 0));
        Vemo::FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(b->commit_feature(&record), 0);
        JAX_destroy_builder(b);
    }
    // A null record gives an empty list. A sub-system that is not a plate becomes a null entry,
    // which keeps positions in step with GetSubSystems, so callers must test each pointer.
    static std::vector<Vemo::Ship::BasicDesign::SubPlate*> Pieces(Vemo::FEATURE_RECORD* split) {
        std::vector<Vemo::Ship::BasicDesign::SubPlate*> out;
        if (!split) return out;
        for (Vemo::Ship::BasicDesign::SubSystem* piece :
             static_cast<Vemo::Ship::BasicDesign::SubSystems*>(split->GetParms())->GetSubSystems())
            out.push_back(dynamic_cast<Vemo::Ship::BasicDesign::SubPlate*>(piece));
        return out;
    }
    // The nearest piece wins, however far off it is, so callers should check the area if it
    // matters. With pieces of 600000 and 1400000 and a request for 1300000, the gaps are 700000
    // and 100000 and the second is returned. On a tie the earlier piece stays, and with no plates
    // the result is null.
    static Vemo::Ship::BasicDesign::SubPlate* PieceOfArea(Vemo::FEATURE_RECORD* split, double area) {
        Vemo::Ship::BasicDesign::SubPlate* best = nullptr;
        double gap = 1e300;
        for (Vemo::Ship::BasicDesign::SubPlate* p : Pieces(split))
            if (p && std::fabs(PieceAreaMm2(p, split) - area) < gap) {
                gap = std::fabs(PieceAreaMm2(p, split) - area);
                best = p;
            }
        return best;
    }
    // A host face of the piece, as a user picks it.
    static tag_t FaceOfPiece(Vemo::Ship::BasicDesign::SubPlate* piece) {
        // References that resolve to no face are skipped and the first one that does is returned;
        // NULL_TAG means none did.
        for (tag_t reference : piece->GetFaceReferences())
            if (const tag_t face = Vemo::Ship::BasicDesign::Utils::AskZanEidOfTaggedObject(reference)) return face;
        return NULL_TAG;
    }

    // A second part, made the work part: the user's, which the tools must
    // leave as the work part whatever happens.
    Vemo::PART_part* UserPart() {
        // m_part is left as it was, so Cm() and PartTag() still lead to the first part after this
        // call.
        Vemo::PART_part* other = PlateFx::NewPart("bdtools_user_part");
        CONTEXT_set_work_part(other);
        return other;
    }

    // Set in SetUp for each test; the helpers create their records and expressions here through
    // Cm() and PartTag(), not through the work part.
    Vemo::PART_part* m_part = nullptr;
    // Path of the workbook, kept so TearDown can delete it. It includes the process id, so test
    // processes running side by side do not overwrite each other's file.
    std::string m_registration;
};

}  // namespace BdTools
