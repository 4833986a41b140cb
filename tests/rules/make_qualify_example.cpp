// Writes the workbooks of the qualify-and-copy example journal into a
// folder: the registration workbook, whose one row registers the L profile
// section part and its parameter workbook, and that parameter workbook (the
// section's sizes, a legend image).
#include <cstdio>
#include <string>

#include "vemo/spreadsheet.h"

using Vemo::Spreadsheet::Cell;
using Vemo::Spreadsheet::Sheet;

namespace {

std::vector<Cell> Row(std::initializer_list<const char*> cells) {
    std::vector<Cell> r;
    for (const char* c : cells) r.push_back(Cell::Text(c));
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_qualify_example FOLDER\n");
        return 2;
    }
    const std::string dir = argv[1];
    const Sheet registration{"Reg_mm",
                             {Row({"SHIP_NO", "FEATURE_TYPE", "CONTEXT_ATTRIBUTE", "SECTION_TYPE", "MODEL",
                                   "MODEL_PATH", "DATA", "DATA_PATH"}),
                              Row({"100", "Profile", "", "L", "l_section.prt", "$KEELFORM_EXAMPLE_DIR",
                                   "l_section.xlsx", "$KEELFORM_EXAMPLE_DIR"})}};
    const Sheet sizes{"L",
                      {Row({"PARAMETERS"}), Row({"SIZE", "HEIGHT", "WIDTH", "THICKNESS"}), Row({"4", "0", "0", "0"}),
                       Row({"90x9", "90", "90", "9"}), Row({"100x10", "100", "100", "10"}), Row({"END"}),
                       Row({"BITMAP"}), Row({"l_section.png"})}};
    for (const auto& [file, sheet] : {std::make_pair("registration.xlsx", &registration),
                                      std::make_pair("l_section.xlsx", &sizes)}) {
        const std::string path = dir + "/" + file;
        if (int code = Vemo::Spreadsheet::WriteWorkbook(path, {*sheet})) {
            std::fprintf(stderr, "make_qualify_example: %s not written (%d)\n", path.c_str(), code);
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
