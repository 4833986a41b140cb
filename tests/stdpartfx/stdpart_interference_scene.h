// A placed standard part on a deck, for the clearance check's tests and
// benchmark: a bracket model (a 60 x 60 x 40 solid, a link of an upward face
// for its placement, check sheets facing down) placed turned a quarter about
// z on the floor of a deck part, and the deck placed at (1000, 2000, 0) in
// the ship's assembly. Millimetres.
#pragma once
#include <string>
#include <vector>

#include "vemo/part.h"
#include "vemo/types.h"

namespace StdPartFx {

struct Hole {
    double x, y, radius;  // a through hole of the floor (deck coordinates)
};

struct SceneSpec {
    std::vector<Hole> holes;
    // The floor: 20 thick, top at z = 0, y from -500 to 500, x from -500 to
    // this.
    double floorXHigh = 500;
    // A 20 x 100 x 300 wall from (60, -50, -10) up, crossing the sheets.
    bool wall = false;
    // 0, 1 or 2 check sheets of 200 x 200 centred over the bracket: the
    // first on the floor (z = 0), the second at the bracket's top (z = 40).
    int checkSheets = 1;
    // 20 mm cubes in the deck in a grid clear of the bracket (y from 300).
    int extraSolids = 0;
};

struct Scene {
    Vemo::PART_part* ship = nullptr;
    Vemo::PART_part* deck = nullptr;
    Vemo::PART_part* model = nullptr;
    tag_t floor = NULL_TAG, wall = NULL_TAG;  // deck bodies (prototypes)
    std::vector<tag_t> checkSheets;           // model bodies
    tag_t instance = NULL_TAG;                // the bracket's component
    tag_t deckOcc = NULL_TAG;                 // the deck's part occurrence
};

// Builds the scene in new parts of the folder; the ship is the work part.
Scene BuildInterferenceScene(const std::string& folder, const SceneSpec& spec);

}  // namespace StdPartFx
