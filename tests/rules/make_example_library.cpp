// Writes the profile library part of the update-library example journal: an
// L profile with its roles, a flat bar whose roles are found at its origin,
// an open sketch and a sketch whose name has no size.
#include <cstdio>

#include "example_library.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_example_library LIBRARY.prt\n");
        return 2;
    }
    ExampleLibrary::Write(argv[1], true);
    std::printf("wrote %s\n", argv[1]);
    return 0;
}
