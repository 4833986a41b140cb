/*
 * Makes stiffener parts and end cuts for tests of the manufacturing mode. WriteRegistration has to
 * come first, as it sets the customer defaults that name the workbook and the ship number for the
 * features. StiffenerPart then builds a plate with a stiffener on it, and LiveEndCut adds a cut to
 * that stiffener, while ObsoleteEndCut places a cut on a separate block and deletes the block.
 * Features are included first and built by UPDATE_do_update, so the order of these calls decides
 * what a cut can still refer to.
 */
#include "mfg_data_fixtures.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "plate_fixtures.h"
#include "plate_sheets.h"
#include "steel_fixtures.h"
#include "ship/no/ind/ShipJA_StiffenerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_StiffenerParms_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/sc.h"
#include "vemo/spreadsheet.h"
#include "vemo/update.h"

using namespace Vemo;

namespace MfgDataFx {

void WriteRegistration(const std::string& folder) {
    auto text = [](const char* t) { return Spreadsheet::Cell::Text(t); };
    const std::string registration = folder + "/reg.xlsx";
    // The first row holds the column titles and each later row must give its cells in the same
    // order. The ship number in the first column is the one set as customer default below.
    const std::vector<std::vector<Spreadsheet::Cell>> rows = {
        {text("Ship_No"), text("FEATURE_TYPE"), text("CONTEXT_ATTRIBUTE"), text("SECTION_TYPE"), text("MODEL"),
         text("MODEL_PATH"), text("DATA"), text("DATA_PATH")},
        {text("100"), text("Profile"), text(""), text("FB"), text("NONE"), text(""), text("NONE"), text("")},
        {text("100"), text("Endcut_Web"), text(""), text("NONE"), text("NONE"), text(""), text("NONE"), text("")},
        {text("100"), text("Endcut_Toe"), text(""), text("NONE"), text("NONE"), text(""), text("NONE"), text("")}};
    if (Spreadsheet::WriteWorkbook(registration, {Spreadsheet::Sheet{"Reg", rows}}) != 0)
        throw std::runtime_error("cannot write " + registration);
    PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", registration.c_str());
    PMAN_set_builtin("PMAN_Ship_Number", "100");
}

void ForgetRegistration() { PMAN_set_builtin("PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN", ""); }

PART_part* StiffenerPart(const std::string& path) {
    PART_part* part = PART_create_part(path.c_str(), PART_UNITS_METRIC);
    CONTEXT_set_work_part(part);
    const tag_t plate = PlateFx::MakeBody([] { return PlateFx::FlatPlate(400, 400, 10); }, true);
    UPDATE_do_update();
    struct Destroy {
        void operator()(JAX_BASE_BUILDER* b) const { JAX_destroy_builder(b); }
    };
    // The builder is destroyed on each way out, also when the throw below is taken.
    std::unique_ptr<ShipJA::StiffenerBuilder, Destroy> b(
        ShipJA::StiffenerBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr));
    b->SetDistanceTolerance(0.01);
    b->SetAngularTolerance(0.5);
    ShipJA::StiffenerStockBuilder* stock = b->GetStockData();
    stock->SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
    // The two expressions are edited without an update; the new height and thickness take effect
    // with the commit and the update further down.
    EXP_edit_exp_no_update(OM_ask_object_tag(part), stock->GetPlateHeight(), "100");
    EXP_edit_exp_no_update(OM_ask_object_tag(part), stock->GetPlateStockData()->GetThickness(), "10");
    const tag_t collector = SC_create_face_collector();
    // The plate's top at z = 10 is the face the stiffener stands on, and the path below runs at
    // that same height, 360 long from y = 20 to 380.
    SC_add_faces_rule(collector, {PlateFx::FaceFacing(plate, 0, 0, 1)});
    b->GetPlacementGeometry()->Add(collector);
    b->GetPathGeometry()->Add(PlateFx::LineSection({{50, 20, 10}, {50, 380, 10}}, false));
    FEATURE_RECORD* stiffener = nullptr;
    // The order matters: the commit makes the feature, the update builds it, and only then is the
    // part searched for it. A failure at one step skips the later ones.
    if (b->commit_feature(&stiffener) != 0 || UPDATE_do_update() != 0 || !StiffenerOf(part))
        throw std::runtime_error("cannot make the stiffener of " + path);
    return part;
}

// Matches by class, subclasses included, and passes over records without parameters, such as could
// not be asked for a class id.
FEATURE_RECORD* StiffenerOf(PART_part* part) {
    for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (r->GetParms() && OM::IsSubClass(r->GetParms()->GetClassId(), Ship::StiffenerParmsClassId)) return r;
    return nullptr;
}

// The part must already hold a built stiffener, since the result of StiffenerOf is used without a
// test. The edge is found as the one that the +y end face shares with the face marked as base
// line.
FEATURE_RECORD* LiveEndCut(PART_part* part) {
    const tag_t body = FREC_ask_body(StiffenerOf(part));
    const tag_t end = PlateFx::FaceFacing(body, 0, 1, 0);
    tag_t base = NULL_TAG;
    for (tag_t f : BODY_ask_faces(body))
        if (Ship::SHIP_UTILS_HasAttributeValue(f, "MK_TYPE", "BASELINE", false)) base = f;
    tag_t edge = NULL_TAG;
    for (tag_t e : FACE_ask_edges(end)) {
        const std::vector<tag_t> faces = EDGE_ask_faces(e);
        if (std::find(faces.begin(), faces.end(), base) != faces.end()) edge = e;
    }
    if (!edge) throw std::runtime_error("the stiffener has no end edge on its base line");
    FEATURE_RECORD* cut = SteelFx::NewEndCut(end, edge, 0, "live", "10");
    if (CM_include_frec(cut, true) != 0 || UPDATE_do_update() != 0)
        throw std::runtime_error("cannot build the live end cut");
    return cut;
}

// The block sits at z 200 to 210, clear of the plate and the 100 high stiffener of StiffenerPart,
// so deleting it touches nothing else.
FEATURE_RECORD* ObsoleteEndCut() {
    const tag_t gone = PlateFx::MakeBody([] { return PlateFx::FlatPlate(50, 50, 10, 200); }, true);
    UPDATE_do_update();
    const tag_t face = PlateFx::FaceFacing(gone, 1, 0, 0);
    const tag_t edge = PlateFx::EdgeBetween(gone, {1, 0, 0}, {0, 0, 1});
    FEATURE_RECORD* cut = SteelFx::NewEndCut(face, edge, 0, "obsolete");
    // The cut is included while its face and edge still exist; the block's feature is deleted only
    // afterwards, which leaves the cut in the part with its references gone.
    if (CM_include_frec(cut, true) != 0) throw std::runtime_error("cannot include the obsolete end cut");
    FREC_delete_features({PlateFx::RecordOfBody(gone)});
    UPDATE_do_update();
    return cut;
}

}  // namespace MfgDataFx
