/*
 * Builds the parts of a clearance scene in a folder and assembles them: a deck and a bracket
 * model, both placed in a ship. Bodies are made in the kernel, in metres, and then handed to a
 * part as free bodies, so sizes given in millimetres are scaled on the way. Holes are cut while
 * the floor is still a bare kernel body, and both parts are filled before they are added to the
 * ship. The source part only supplies the face that the bracket's link copies and is not placed in
 * the assembly.
 */
#include "stdpart_interference_scene.h"

#include "../core/ship_fixture.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/link.h"
#include "vemo/occurrence.h"
#include "vemo/sm.h"
#include "vemo/assy_options.h"
#include "vemo/update.h"

using namespace Vemo;

namespace StdPartFx {

namespace {

constexpr double kMm = 0.001;  // kernel metres per millimetre

// The point (cx, cy, cz) is the middle of the block's base, not its centre: the floor, 20 high
// from z = -20, has its top at z = 0.
tag_t KernelBlock(double x, double y, double z, double cx, double cy, double cz) {
    QG_AXIS2_sf_t basis{{cx * kMm, cy * kMm, cz * kMm}, {0, 0, 1}, {1, 0, 0}};
    tag_t body = NULL_TAG;
    QG_BODY_create_solid_block(x * kMm, y * kMm, z * kMm, &basis, &body);
    return body;
}

// Stops the build at the failing step, so a test does not go on with half a scene.
void Check(int code) {
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
}

// A 200 x 200 sheet at height z facing down (its corners turn clockwise
// seen from above).
tag_t CheckSheet(PART_part* model, double z) {
    const double corners[4][3] = {{-100 * kMm, -100 * kMm, z * kMm},
                                  {-100 * kMm, 100 * kMm, z * kMm},
                                  {100 * kMm, 100 * kMm, z * kMm},
                                  {100 * kMm, -100 * kMm, z * kMm}};
    tag_t k = NULL_TAG;
    Check(QG_BODY_create_sheet_planar(4, corners, &k));
    tag_t sheet = SOLID_create_free_body(model, k);
    Attr::SetUserAttribute(sheet, "", "MK_TYPE", Attr::Value(UString("geomcheck")));
    return sheet;
}

}  // namespace

Scene BuildInterferenceScene(const std::string& folder, const SceneSpec& spec) {
    Scene s;
    // The face the bracket's placement link copies: an upward top face.
    PART_part* source = PART_create_part(folder + "/source.prt", PART_UNITS_METRIC);
    FEATURE_RECORD* sourceBox = ShipFx::MakeBox(source, 10, 10, 10);
    UPDATE_do_update();

    s.deck = PART_create_part(folder + "/deck.prt", PART_UNITS_METRIC);
    // The length and the middle both follow from the two x limits: with floorXHigh = 300 the floor
    // is 800 long about x = -100.
    tag_t floor = KernelBlock(500 + spec.floorXHigh, 1000, 20, (spec.floorXHigh - 500) / 2, 0, -20);
    for (const Hole& h : spec.holes) {
        // The cylinder runs from z = -30 to 30 and so passes both floor faces, at -20 and 0,
        // instead of ending level with one of them.
        QG_AXIS2_sf_t basis{{h.x * kMm, h.y * kMm, -30 * kMm}, {0, 0, 1}, {1, 0, 0}};
        tag_t cyl = NULL_TAG;
        Check(QG_BODY_create_solid_cyl(h.radius * kMm, 60 * kMm, &basis, &cyl));
        QG_BODY_boolean_o_t o{1, QG_boolean_subtract, 0};
        int n = 0;
        tag_t* out = nullptr;
        Check(QG_BODY_boolean(floor, 1, &cyl, &o, &n, &out, nullptr, nullptr));
        // The list of resulting bodies is allocated for each cut and freed here; the next hole is
        // cut from the same floor body.
        SM_free(out);
    }
    s.floor = SOLID_create_free_body(s.deck, floor);
    if (spec.wall) s.wall = SOLID_create_free_body(s.deck, KernelBlock(20, 100, 300, 70, 0, -10));
    // Cubes fill 30 places in x, then 30 in y, then a new layer each 900: cube 931 gets x = -420,
    // y = 330 and its base at z = 130.
    for (int i = 0; i < spec.extraSolids; ++i)
        SOLID_create_free_body(s.deck, KernelBlock(20, 20, 20, -450 + 30 * (i % 30), 300 + 30 * ((i / 30) % 30),
                                                   100 + 30 * (i / 900)));

    s.model = PART_create_part(folder + "/bracket.prt", PART_UNITS_METRIC);
    SOLID_create_free_body(s.model, KernelBlock(60, 60, 40, 0, 0, 0));
    FEATURE_RECORD* link = nullptr;
    Check(FERREL_create_linked_face(s.model, ShipFx::FaceNear(ShipFx::BodyOf(sourceBox), 5, 5, 10), NULL_TAG, &link));
    UPDATE_do_update();
    if (spec.checkSheets > 0) s.checkSheets.push_back(CheckSheet(s.model, 0));
    if (spec.checkSheets > 1) s.checkSheets.push_back(CheckSheet(s.model, 40));

    s.ship = PART_create_part(folder + "/ship.prt", PART_UNITS_METRIC);
    const double deckAt[16] = {1, 0, 0, 1000, 0, 1, 0, 2000, 0, 0, 1, 0, 0, 0, 0, 1};
    // A quarter turn about z with the same shift as the deck, so the bracket stands on the deck's
    // origin: its point (30, 0, 0) lands at (1000, 2030, 0) in the ship.
    const double modelAt[16] = {0, -1, 0, 1000, 1, 0, 0, 2000, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t deckComponent = NULL_TAG;
    Check(ASSY_add_part_to_assembly(s.ship, s.deck, "DECK", "", -1, deckAt, &deckComponent));
    Check(ASSY_add_part_to_assembly(s.ship, s.model, "BRACKET", "", -1, modelAt, &s.instance));
    s.deckOcc = OCC_ask_part_occ_of_instance(deckComponent);
    CONTEXT_set_work_part(s.ship);
    return s;
}

}  // namespace StdPartFx
