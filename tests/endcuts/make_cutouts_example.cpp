// Writes the library of the cutouts example journal into a folder: the
// profile cutout slot with its rows and the cutout rectangle of ship 100,
// and the registration workbook that examples/cutouts.defaults names.
#include <cstdio>
#include <exception>
#include <string>

#include "steel_fixtures.h"
#include "vemo/part.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cutouts_example FOLDER\n");
        return 2;
    }
    try {
        SteelFx::WriteCutoutsLibrary(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_cutouts_example: %s\n", e.what());
        return 1;
    }
    PART_close_all();
    std::printf("wrote %s/slot.prt, slot_data.xlsx, rectangular.prt and reg.xlsx\n", argv[1]);
    return 0;
}
