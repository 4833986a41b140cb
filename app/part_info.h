// keelform info PART: what a saved part holds, for a user to check without
// writing code.
#pragma once
#include <string>
#include <vector>

namespace keelform_app {

// Opens the part (the module is loaded; nothing is saved) and prints its
// features with their state, its bodies with their volume (or area) and
// validity, the bodies no feature builds with where they lie, its named
// datum planes, its attributes and expressions, its components with their
// placements (their parts loaded, read only) and the standard-part
// parameter objects of the part and of the parts its components show, with
// what each was placed on. `full` adds each body's box, layer, colour,
// reference sets and attributes, each named datum plane's place, layer,
// colour, reference sets and attributes, and the part's layer categories and
// reference sets. Returns the exit code: 0, or 1 when the part cannot be
// opened (the message names the file and the reason).
int PrintPartInfo(const std::string& path, bool full);

// Prints words indented by two, as many to a line as fit in 100 columns.
void PrintWrapped(const std::vector<std::string>& words);

}  // namespace keelform_app
