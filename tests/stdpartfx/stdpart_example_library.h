// The standard-part library of the example journal examples/standard_part.jou,
// written by code: what make_stdpart_example writes and the tests read.
#pragma once
#include <string>

namespace StdPartFx {

// The valve's configuration: its "Deck plate" selection and its rule after
// the update, which the plate's "THICKNESS" drives.
const char* ValveConfiguration();
// The knowledge rule it names: Thickness is the plate's thickness, Height
// ten times it.
const char* ValveRules();

// Writes into the folder (which must exist):
//   registration.xlsx  the gate valve DN100 of series S100 for ship 100
//                      ("Valve(VALVE_STD)"), placed from lib/valve.prt with
//                      the data lib/valve.xlsx;
//   lib/valve.prt      the library model: the expressions DN 100, H 50,
//                      Height 100 and Thickness 10, a block 40 x 40 x 100
//                      standing on its origin, shown by its reference set
//                      "STDPART";
//   lib/valve.xlsx     its parameters DN (the key), H, Height, Thickness;
//   configuration.xml  the valve's "Deck plate" selection and its rule after
//                      the update: the plate's "THICKNESS" gives Thickness,
//                      ten times it Height;
//   rules.xml          that rule.
// Throws std::runtime_error naming the file that could not be written.
void WriteExampleLibrary(const std::string& folder);

}  // namespace StdPartFx
