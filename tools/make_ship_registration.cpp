// Writes the section registration workbook of the example grid journal:
// ship 100 registers end cuts without library sketches (its stiffeners are
// flat bars, which need no profile section), so that the journal runs
// without a section library. The same workbook holds the steel material
// table the examples' plates and bars take their mass density from.
#include <cstdio>
#include <string>
#include <vector>

#include "vemo/spreadsheet.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ship_registration WORKBOOK\n");
        return 2;
    }
    const char* const table[][8] = {
        {"SHIP_NO", "FEATURE_TYPE", "CONTEXT_ATTRIBUTE", "SECTION_TYPE", "MODEL", "MODEL_PATH", "DATA", "DATA_PATH"},
        {"100", "Endcut_Web", "", "NONE", "NONE", "", "NONE", ""},
        {"100", "Endcut_Toe", "", "NONE", "NONE", "", "NONE", ""},
    };
    Vemo::Spreadsheet::Sheet registration{"Reg_mm", {}};
    for (const auto& row : table) {
        registration.rows.emplace_back();
        for (const char* cell : row) registration.rows.back().push_back(Vemo::Spreadsheet::Cell::Text(cell));
    }
    // The steel the examples build with, by material and grade: its mass
    // density (kilograms per cubic millimetre) and thicknesses (mm).
    Vemo::Spreadsheet::Sheet steel{"SteelMaterials_mm", {}};
    steel.rows.push_back({Vemo::Spreadsheet::Cell::Text("#Material name"), Vemo::Spreadsheet::Cell::Text("Grade"),
                          Vemo::Spreadsheet::Cell::Text("Mass Density"), Vemo::Spreadsheet::Cell::Text("Thickness")});
    steel.rows.push_back({Vemo::Spreadsheet::Cell::Text("S235"), Vemo::Spreadsheet::Cell::Text(""),
                          Vemo::Spreadsheet::Cell::Number(7.85e-06),
                          Vemo::Spreadsheet::Cell::Text("5,6,8,10,12,15,20")});
    // The insulation the examples lay on steel: its mass density (kilograms
    // per cubic millimetre), thickness (mm), whether the thickness may be
    // changed, the colours and the attributes of the faces on and off the
    // steel.
    Vemo::Spreadsheet::Sheet insulation{"InsulationMaterials_mm", {}};
    for (const auto& row : std::vector<std::vector<const char*>>{
             {"#Material name", "Mass Density", "Thickness", "Thickness Modifiable", "Contact Face Color",
              "Non-contact Face Color", "Contact Face Attribute", "Non-contact Face Attribute"},
             {"Rockwool", "1.2e-07", "50", "TRUE", "216", "217", "INSULATION=CONTACT", "NULL"}}) {
        insulation.rows.emplace_back();
        for (const char* cell : row) insulation.rows.back().push_back(Vemo::Spreadsheet::Cell::Text(cell));
    }
    const std::string path = argv[1];
    if (int code = Vemo::Spreadsheet::WriteWorkbook(path, {registration, steel, insulation})) {
        std::fprintf(stderr, "make_ship_registration: %s not written (%d)\n", path.c_str(), code);
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    return 0;
}
