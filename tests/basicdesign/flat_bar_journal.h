// The journal through which a user gives picked structures a new flat bar
// with the edit-stock tool: 150 high, S235, of the thickness given as a
// formula, committed on the last line (line 12).
#pragma once
#include <string>

#include "vemo/types.h"

namespace BdJournals {

inline std::string EditStockFlatBar(tag_t picked, const std::string& thickness) {
    return "$b = Features.ShipCollection(@work).CreateEditStockBuilder()\n"
           "$s = $b.ShipStructure\n"
           "$s.Add(object=#" + std::to_string(picked) + ")\n"
           "$bar = $b.StiffenerStock\n"
           "$bar.SectionType = Plate\n"
           "$h = $bar.PlateHeight\n"
           "$h.Value = 150\n"
           "$p = $bar.PlateStockData\n"
           "$p.MaterialName = \"S235\"\n"
           "$t = $p.Thickness\n"
           "$t.RightHandSide = \"" + thickness + "\"\n"
           "$b.Commit()\n";
}

}  // namespace BdJournals
