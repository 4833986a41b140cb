/*
 * Prepares on disk what the standard-part tests read, and measures the copied body of a part's
 * linked feature. A test first asks for its scratch folder, which also creates the lib subfolder,
 * and then hands the same path to a workbook writer. The registration writer puts a data file into
 * lib, so that subfolder must exist by then. A failed workbook save is reported as a gtest
 * expectation and the path is still returned, so the writers belong inside a running test.
 */
#include "stdpart_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/link.h"
#include "vemo/modeling_measure.h"
#include "vemo/part.h"
#include "vemo/spreadsheet.h"

namespace fs = std::filesystem;
using Vemo::Spreadsheet::Cell;
using Vemo::Spreadsheet::Sheet;

namespace StdPartFx {

namespace {

// A null pointer becomes a missing cell, while "" becomes a text cell without characters; the rows
// below use only the second form.
std::vector<Cell> row(std::initializer_list<const char*> texts) {
    std::vector<Cell> cells;
    for (const char* t : texts) cells.push_back(t ? Cell::Text(t) : Cell::Missing());
    return cells;
}

}  // namespace

bool LinkedCopyBox(Vemo::PART_part* part, double box[6]) {
    // The search ends at the first extraction record: if its body cannot be measured, later links
    // are not tried.
    for (Vemo::FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part)))
        if (FERREL_is_extraction(r)) {
            // Boxes are measured in the work part's units.
            CONTEXT_set_work_part(part);
            return MODL_ask_object_box(FREC_ask_body(r), box);
        }
    return false;
}

// Asking again for the same name in one process empties the folder and returns the same path, so
// ask once per test.
std::string ScratchFolder(const std::string& name) {
    fs::path dir = fs::path(::testing::TempDir()) / ("stdpart_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir);
    fs::create_directories(dir / "lib");
    return dir.string();
}

std::string WriteRegistrationWorkbook(const std::string& folder) {
    const std::string lib = folder + "/lib";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // workbook refers to it.
    std::ofstream(lib + "/a.xlsx") << "data";
    const char* l = lib.c_str();
    Sheet sheet;
    sheet.name = "Registration";
    // The row of ship 200 lies among those of ship 100, so the two ways of counting part there:
    // the Pipe row is number 9 of its ship but the eleventh row below the headings.
    sheet.rows = {
        row({"Ship_No", "STD_TYPE", "STD_SUB_TYPE", "STD_SUB_SUB_TYPE", "CONFIG_ATTR_1", "MODEL", "MODEL_PATH", "DATA",
             "DATA_PATH"}),
        row({"100", "A", "S1", "L1", "C1", "a1.prt", l, "a.xlsx", l}),
        row({"100", "A", "S1", "L2", "C2", "a2.prt", l, "", ""}),
        row({"100", "B", "S1", "L1", "C1", "b.prt", l, "missing.xlsx", l}),
        row({"100", "Valve(VALVE_STD)", "Gate", "DN100", "S100", "v1.prt", l, "a.xlsx", l}),
        row({"100", "Valve(VALVE_STD)", "Gate", "DN150", "S100", "v2.prt", l, "", ""}),
        row({"100", "Valve(VALVE_STD)", "Ball", "DN100", "S100", "v3.prt", l, "", ""}),
        row({"100", "Valve(VALVE_STD)", "NULL", "NULL", "S200", "v4.prt", l, "", ""}),
        row({"100", "Valve(VALVE_STD)", "Plug", "DN100", "S300", "V1.PRT", l, "", ""}),
        row({"100", "Clip(CLIP_OLD)", "C", "NULL", "K1", "c1.prt", l, "", ""}),
        row({"200", "Z", "Z1", "Z2", "Z3", "z.prt", l, "", ""}),
        row({"100", "Pipe(PIPE", "P1", "NULL", "null", "p.prt", l, "", ""}),
        row({"100", "Clip(CLIP_NEW)", "C", "NULL", "K2", "c2.prt", l, "", ""}),
    };
    const std::string path = folder + "/registration.xlsx";
    EXPECT_EQ(Vemo::Spreadsheet::WriteWorkbook(path, {sheet}), 0);
    return path;
}

std::string WriteWorkbookWithoutConfigColumn(const std::string& folder) {
    Sheet sheet;
    sheet.name = "Registration";
    // The DATA and DATA_PATH columns are left out here too.
    sheet.rows = {row({"Ship_No", "STD_TYPE", "STD_SUB_TYPE", "STD_SUB_SUB_TYPE", "MODEL", "MODEL_PATH"}),
                  row({"100", "A", "S1", "L1", "a1.prt", ""})};
    const std::string path = folder + "/no_config.xlsx";
    EXPECT_EQ(Vemo::Spreadsheet::WriteWorkbook(path, {sheet}), 0);
    return path;
}

}  // namespace StdPartFx
