// Library parts written by code: the profile library of the update-library
// example journal and tests.
#pragma once
#include <string>
#include <vector>

#include "vemo/feature.h"

namespace ExampleLibrary {

struct Pt {
    double x, y;
};

// A sketch feature of the work part named `name` whose lines join the
// points in turn (closed back to the first when `closed`), each line with
// its role (MK_TYPE) where one is given.
Vemo::FEATURE_RECORD* Sketch(const char* name, const std::vector<Pt>& pts, bool closed,
                             const std::vector<const char*>& roles = {});

// Writes the profile library part at `path` (metric) and closes it: an L
// profile with its roles and a flat bar whose roles are found at its
// origin; with `withRefused` also an open sketch (OPEN_1) and a sketch whose
// name has no size (NOSIZE). The work part is left unset.
void Write(const std::string& path, bool withRefused);

}  // namespace ExampleLibrary
