// The example journal that prepares the deck plate and writes its cutting
// file, run through `keelform run` as a user runs it from the top of the
// source tree: the file and the summary sheet it leaves beside the part are
// read back, and nothing is written outside build/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../app/app_support.h"
#include "vemo/spreadsheet.h"
#include "vemo/xml_edit.h"

namespace fs = std::filesystem;

namespace {

// Looks at direct children only, so a Line inside a Loop is not found from the Part above it. Text
// nodes are skipped and document order is kept; no match gives an empty vector, so a caller that
// takes front() must know the element is there.
std::vector<XML_node_t> cuttingJou_children(XML_node_t node, const char* name) {
    std::vector<XML_node_t> out;
    for (XML_node_t c = XML_ask_first_child(node); c; c = XML_ask_next_sibling(c))
        if (XML_ask_node_type(c) == XML_NODE_ELEMENT && XML_ask_node_name(c) == name) out.push_back(c);
    return out;
}

// Both the point and its axis child must exist, because front() is called unchecked. atof skips
// leading blanks and gives 0 for text that is no number.
double cuttingJou_coord(XML_node_t segment, const char* point, const char* axis) {
    XML_node_t p = cuttingJou_children(segment, point).front();
    return std::atof(XML_ask_text(cuttingJou_children(p, axis).front()).c_str());
}

TEST(CuttingJournal, ThePreparedDeckPlateIsWrittenForCuttingThroughKeelformRun) {
    // The process id keeps test processes running at the same time apart; the folder is emptied
    // first in case an earlier process had the same id.
    const fs::path dir = fs::path(::testing::TempDir()) / ("cutting_jou_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "build" / "examples");
    const std::string workbook = (dir / "build" / "examples" / "ship_registration.xlsx").string();
    // The single quotes keep a path with spaces as one shell argument.
    ASSERT_EQ(std::system(("'" + std::string(KEELFORM_MAKE_REGISTRATION) + "' '" + workbook + "' > /dev/null").c_str()),
              0);
    const std::string defaults = (dir / "mfg.defaults").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the run needs it.
    std::ofstream(defaults) << "PMAN_Ship_Qualify_Sketch_Registration_Spreadsheet_WIN = " << workbook << "\n"
                            << "PMAN_Ship_Materials_Spreadsheet_WIN = " << workbook << "\n"
                            << "PMAN_Ship_Number = 100\n";
    const std::string part = (dir / "build" / "examples" / "cutting_output.prt").string();
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    AppTest::Outcome run = AppTest::keelform(
        {"run", std::string(KEELFORM_EXAMPLES) + "/cutting_output.jou", "--part", part},
        {{"KEELFORM_DEFAULTS", defaults},
         {"RAREVIRE_CONFIG_DIR", std::string(KEELFORM_EXAMPLES) + "/cutting_config"}});
    // Restored before the first check on the run: a failing ASSERT returns from the test at once
    // and would leave later tests in this folder.
    fs::current_path(before);
    ASSERT_EQ(run.rc, 0) << run.out << run.err;
    std::vector<std::string> outside;
    // Only the top level is listed, not what lies under build; mfg.defaults is expected because
    // the test itself wrote it above.
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename() != "build") outside.push_back(entry.path().filename().string());
    EXPECT_EQ(outside, std::vector<std::string>{"mfg.defaults"})
        << "the run writes under build/ only";

    const fs::path xml = dir / "build" / "examples" / "plates" / "cutting_output.prt.xml";
    ASSERT_TRUE(fs::exists(xml)) << run.out;
    XML_document_t doc = nullptr;
    ASSERT_EQ(XML_parse_file(xml.c_str(), "UTF-8", &doc), 0);
    EXPECT_EQ(XML_validate_document(doc, KEELFORM_FIXTURES "/cutting/cutting_output.xsd"), 0)
        << XML_ask_last_error_text();
    XML_node_t plate = cuttingJou_children(XML_ask_root(doc), "Part").front();
    const std::vector<XML_node_t> loops = cuttingJou_children(plate, "Loop");
    ASSERT_EQ(loops.size(), 1u);
    const std::vector<XML_node_t> lines = cuttingJou_children(loops[0], "Line");
    ASSERT_EQ(lines.size(), 4u);
    // The flat plate grown by 1.001 and 1.002: 2002 by 2004 in its own
    // coordinates.
    std::vector<double> xs, ys;
    // Start points are enough: in a closed loop of four lines each corner starts one line.
    for (XML_node_t line : lines) {
        xs.push_back(cuttingJou_coord(line, "StartPoint", "X"));
        ys.push_back(cuttingJou_coord(line, "StartPoint", "Y"));
    }
    const double dx = *std::max_element(xs.begin(), xs.end()) - *std::min_element(xs.begin(), xs.end());
    const double dy = *std::max_element(ys.begin(), ys.end()) - *std::min_element(ys.begin(), ys.end());
    // Comparing the larger and smaller extent leaves open which axis took which factor: 2000 x
    // 1.002 = 2004 and 2000 x 1.001 = 2002.
    EXPECT_NEAR(std::max(dx, dy), 2004.0, 1e-3);
    EXPECT_NEAR(std::min(dx, dy), 2002.0, 1e-3);
    const std::vector<XML_node_t> labels = cuttingJou_children(plate, "Label");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(XML_ask_text(cuttingJou_children(labels[0], "Text").front()), "cutting_output.prt");
    XML_free_document(doc);

    KRU_sheet_table_t* table = nullptr;
    ASSERT_EQ(KRU_read_spreadsheet(((dir / "build" / "examples" / "cutting_summary.xlsx").string() + "::Sheet1").c_str(), &table), 0);
    // A header and one part row, so the part's values are in row 1.
    ASSERT_EQ(table->n_rows, 2);
    EXPECT_STREQ(table->rows[1]->cells[0], "cutting_output.prt");
    EXPECT_STREQ(table->rows[1]->cells[1], "S235");
    EXPECT_STREQ(table->rows[1]->cells[2], "New");
    TOOLING_SHEET_release_memo(table);
    // Reached only when no ASSERT has failed, so a run stopped by one leaves its files for
    // inspection.
    fs::remove_all(dir);
}

}  // namespace
