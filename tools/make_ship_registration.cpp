// Writes the section registration workbook of the example grid journal:
// ship 100 registers end cuts without library sketches (its stiffeners are
// flat bars, which need no profile section), so that the journal runs
// without a section library.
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
    const std::string path = argv[1];
    if (int code = Vemo::Spreadsheet::WriteWorkbook(path, {registration})) {
        std::fprintf(stderr, "make_ship_registration: %s not written (%d)\n", path.c_str(), code);
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    return 0;
}
