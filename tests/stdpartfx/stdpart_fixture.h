// Standard-part fixtures written by code: the registration workbook of a
// ship with its library folder, model and data files.
#pragma once
#include <string>

namespace Vemo {
class PART_part;
}

namespace StdPartFx {

// The box (part units) of the copy the part's first linked feature keeps, in
// the part's own coordinates; false when the part has no linked feature.
bool LinkedCopyBox(Vemo::PART_part* part, double box[6]);

// A fresh folder of the test's own under the test scratch folder.
std::string ScratchFolder(const std::string& name);

// Writes "registration.xlsx" into the folder, with the library folder
// "<folder>/lib" holding "a.xlsx" (and no "missing.xlsx"); returns the
// workbook's path. Rows of ship "100", in order:
//   0 A     S1    L1     C1    a1.prt  a.xlsx
//   1 A     S1    L2     C2    a2.prt  (no data)
//   2 B     S1    L1     C1    b.prt   missing.xlsx
//   3 Valve(VALVE_STD) Gate DN100 S100 v1.prt a.xlsx
//   4 Valve(VALVE_STD) Gate DN150 S100 v2.prt
//   5 Valve(VALVE_STD) Ball DN100 S100 v3.prt
//   6 Valve(VALVE_STD) NULL NULL  S200 v4.prt
//   7 Valve(VALVE_STD) Plug DN100 S300 V1.PRT
//   8 Clip(CLIP_OLD)  C    NULL   K1   c1.prt
//   9 Pipe(PIPE       P1   NULL   null p.prt
//  10 Clip(CLIP_NEW)  C    NULL   K2   c2.prt
// and one row of ship "200" (type Z).
std::string WriteRegistrationWorkbook(const std::string& folder);
// The same columns without CONFIG_ATTR_1.
std::string WriteWorkbookWithoutConfigColumn(const std::string& folder);

}  // namespace StdPartFx
