// Writes the standard-part library of the example journal into a folder:
// the registration workbook, configuration and rules that
// examples/standard_part.defaults names, and the valve model with its data.
#include <cstdio>
#include <exception>
#include <string>

#include "stdpart_example_library.h"
#include "vemo/part.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_stdpart_example FOLDER\n");
        return 2;
    }
    try {
        StdPartFx::WriteExampleLibrary(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_stdpart_example: %s\n", e.what());
        return 1;
    }
    PART_close_all();
    std::printf("wrote %s/registration.xlsx, configuration.xml, rules.xml and lib/valve.prt, lib/valve.xlsx\n",
                argv[1]);
    return 0;
}
