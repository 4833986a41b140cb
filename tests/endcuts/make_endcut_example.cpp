// Writes the end-cut library of the end-cut example journal into a folder:
// the web and toe sketches of ship 100, the cutouts' rectangle registered
// with them, and the registration workbook that examples/end_cut.defaults
// names. It says which files it wrote.
#include <cstdio>
#include <exception>
#include <string>

#include "steel_fixtures.h"
#include "vemo/part.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_endcut_example FOLDER\n");
        return 2;
    }
    try {
        SteelFx::WriteEndCutLibrary(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_endcut_example: %s\n", e.what());
        return 1;
    }
    PART_close_all();
    std::printf("wrote %s/web.prt, toe.prt, rectangular.prt and reg.xlsx\n", argv[1]);
    return 0;
}
