// Writes the section registration workbook of the example grid journal:
// ship 100 registers end cuts without library sketches (its stiffeners are
// flat bars, which need no profile section), so that the journal runs
// without a section library. Its pillars have a library of their own,
// written beside the workbook: a 100 x 100 square pillar section "SHS_100"
// and a 200 x 200 cap plate "CAP_20" for caps of 20 mm. The same workbook
// holds the steel material table the examples' plates and bars take their
// mass density from.
#include <cstdio>
#include <string>
#include <vector>

#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/spreadsheet.h"

namespace {

// A library part holding one sketch feature: a square of the side centred
// on the sketch's origin. False when the part cannot be written.
bool WriteSquareSection(const std::string& path, double side) {
    std::remove(path.c_str());
    Vemo::PART_part* part = PART_create_part(path, PART_UNITS_METRIC);
    if (!part) return false;
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const tag_t sketch = SKETCH_create(o, x, y);
    const double h = side / 2, c[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    for (int i = 0; i < 4; ++i) SKETCH_add_line(sketch, c[i], c[(i + 1) % 4], false);
    SKETCH_create_feature(PART_ask_cm_part_of_part_p(part), sketch);
    PART_save(part);
    PART_close_all();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ship_registration WORKBOOK\n");
        return 2;
    }
    const std::string path = argv[1];
    // The pillar library lies beside the workbook, named as it is named.
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!WriteSquareSection(folder + "/pillar_shs_100.prt", 100) || !WriteSquareSection(folder + "/pillar_cap_20.prt", 200)) {
        std::fprintf(stderr, "make_ship_registration: the pillar library in %s not written\n", folder.c_str());
        return 1;
    }
    const char* const table[][8] = {
        {"SHIP_NO", "FEATURE_TYPE", "CONTEXT_ATTRIBUTE", "SECTION_TYPE", "MODEL", "MODEL_PATH", "DATA", "DATA_PATH"},
        {"100", "Endcut_Web", "", "NONE", "NONE", "", "NONE", ""},
        {"100", "Endcut_Toe", "", "NONE", "NONE", "", "NONE", ""},
        {"100", "Pillar", "", "SHS_100", "pillar_shs_100.prt", folder.c_str(), "NONE", ""},
        {"100", "Pillar Cap", "", "CAP_20", "pillar_cap_20.prt", folder.c_str(), "NONE", ""},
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
    if (int code = Vemo::Spreadsheet::WriteWorkbook(path, {registration, steel, insulation})) {
        std::fprintf(stderr, "make_ship_registration: %s not written (%d)\n", path.c_str(), code);
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    std::printf("wrote %s/pillar_shs_100.prt\n", folder.c_str());
    std::printf("wrote %s/pillar_cap_20.prt\n", folder.c_str());
    return 0;
}
