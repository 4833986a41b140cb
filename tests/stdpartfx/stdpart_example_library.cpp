/*
 * Writes a small standard-part library to disk and hands out the configuration and rule texts that
 * go into it. WriteExampleLibrary makes the lib folder first, then the two workbooks and the XML
 * files, and last the valve model with its expressions, body and reference set. The registration
 * row ties them together by naming valve.prt and valve.xlsx with the lib path. Failed workbook or
 * text writes and a model that cannot be made throw std::runtime_error, leaving the files written
 * so far in place.
 */
#include "stdpart_example_library.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/spreadsheet.h"

namespace StdPartFx {

namespace {

using Vemo::Spreadsheet::Cell;

// Digits become text cells too, so "100" is stored as a text and not as a number.
std::vector<Cell> Row(std::initializer_list<std::string> texts) {
    std::vector<Cell> cells;
    for (const std::string& t : texts) cells.push_back(Cell::Text(t));
    return cells;
}

void Workbook(const std::string& path, const Vemo::Spreadsheet::Sheet& sheet) {
    if (Vemo::Spreadsheet::WriteWorkbook(path, {sheet}) != 0) throw std::runtime_error("cannot write " + path);
}

void Text(const std::string& path, const char* text) {
    std::ofstream out(path);
    out << text;
    // Flushing before the check brings out a failed write here; the destructor would close the
    // file without reporting it.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

// The rule input "Valve" matches the Rule name in kRules, and the input thk is the name its
// formulas use, so the two texts must change together.
const char kConfiguration[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Configuration>
  <Std_Type name="Valve">
    <Std_Sub_Type name="Gate">
      <Std_Sub_Sub_Type name="DN100">
        <Interaction type="Selection" name="Deck plate" labelString="Deck plate">
          <filter designStage="Detail Design" entityType="&quot;Solid Body&quot;"/>
          <usage name="deck"><mapping attr_name="" from_name="any" to_name="DECK" value_type="body" destination="Template"/></usage>
        </Interaction>
        <InferenceRule rule_goal="::Size::Thickness" update_stage="post-update">
          <Input name="thk" source_type="ATTRIBUTE" source="Deck plate" source_name="THICKNESS" type="length"/>
          <Input name="rule" source_type="CONST" value="Valve" type="string"/>
        </InferenceRule>
      </Std_Sub_Sub_Type>
    </Std_Sub_Type>
  </Std_Type>
</Configuration>
)";

// With thk at 10, Thickness is 10 and Height is 100, the same values as in the data row of
// valve.xlsx.
const char kRules[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<StandardPartFrameworkKnowledgeRules>
  <Category name="Size">
    <Rule name="Valve">
      <Result name="Thickness" value="thk"/>
      <Result name="Height" value="thk * 10"/>
    </Rule>
  </Category>
</StandardPartFrameworkKnowledgeRules>
)";

}  // namespace

// Points to a static array, so the caller must not free it.
const char* ValveConfiguration() { return kConfiguration; }
const char* ValveRules() { return kRules; }

void WriteExampleLibrary(const std::string& folder) {
    const std::string lib = folder + "/lib";
    std::filesystem::create_directories(lib);
    Workbook(folder + "/registration.xlsx",
             {"Registration",
              {Row({"Ship_No", "STD_TYPE", "STD_SUB_TYPE", "STD_SUB_SUB_TYPE", "CONFIG_ATTR_1", "MODEL", "MODEL_PATH",
                    "DATA", "DATA_PATH"}),
               Row({"100", "Valve(VALVE_STD)", "Gate", "DN100", "S100", "valve.prt", lib, "valve.xlsx", lib})}});
    // The data row 100, 50, 100, 10 repeats the starting values of the model's expressions below,
    // under the same names.
    Workbook(lib + "/valve.xlsx", {"Valve",
                                   {Row({"PARAMETERS"}), Row({"DN", "H", "Height", "Thickness"}),
                                    Row({"4", "0", "0", "0"}), Row({"100", "50", "100", "10"}), Row({"END"})}});
    Text(folder + "/configuration.xml", kConfiguration);
    Text(folder + "/rules.xml", kRules);

    const std::string modelPath = lib + "/valve.prt";
    Vemo::PART_part* model = PART_create_part(modelPath, PART_UNITS_METRIC);
    if (!model) throw std::runtime_error("cannot make " + modelPath);
    const tag_t m = OM_ask_object_tag(model);
    EXP_create_exp(m, "DN", "100", "");
    EXP_create_exp(m, "H", "50", "mm");
    EXP_create_exp(m, "Height", "100", "mm");
    EXP_create_exp(m, "Thickness", "10", "mm");
    QG_AXIS2_sf_t basis{{0.02, 0.02, 0}, {0, 0, 1}, {1, 0, 0}};
    tag_t kernel = NULL_TAG;
    // The 0.1 edge stands for the 100 mm of Height, so kernel lengths are a thousandth of the
    // expression values.
    QG_BODY_create_solid_block(0.04, 0.04, 0.1, &basis, &kernel);
    const tag_t body = SOLID_create_free_body(model, kernel);
    // Zero origin and identity matrix leave the reference set aligned with the part.
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const tag_t set = PART_create_ref_set(model, "STDPART", origin, identity);
    REFSET_add_members(set, 1, &body);
    // Saved before closing, so that valve.prt holds the expressions, the body and the reference
    // set.
    PART_save(model);
    PART_close(model);
}

}  // namespace StdPartFx
