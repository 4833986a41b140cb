// The plate-cutting output on a prepared plate part made in code: a
// 1000 x 500 x 10 plate with a hole of diameter 100, a marking-line symbol
// of four curves, a reference line and a user curve. The written file is
// read back and checked against the schema of the document written for the
// tests; the summary sheet is read back from its workbook. Also the tables
// of the configuration and of the curve approximation, and the bad input
// that ends a run.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "manprep_fixtures.h"
#include "plate_fixtures.h"
#include "ship/no/ind/ShipJA_ManufacturingOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlatePreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_init.h"
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutConfig.h"
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutCurveApprox.h"
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutState.h"
#include "ship/no/ind/mfgoutput/ship_plate_preparation_internal.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "vemo/attr.h"
#include "vemo/attr_value_errors.h"
#include "vemo/body_topology.h"
#include "vemo/builder.h"
#include "vemo/csys.h"
#include "vemo/datum.h"
#include "vemo/drafting_note.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/listwin.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/spreadsheet.h"
#include "vemo/occurrence.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sheet_metal.h"
#include "vemo/sm.h"
#include "vemo/spreadsheet.h"
#include "vemo/spreadsheet_append.h"
#include "vemo/temp_markers.h"
#include "vemo/text.h"
#include "vemo/xml_edit.h"

using namespace Vemo;
namespace fs = std::filesystem;
namespace MO = Vemo::Ship::MfgOut;

namespace {

const char kCuttingFxXsd[] = KEELFORM_FIXTURES "/cutting/cutting_output.xsd";
const char kCuttingFxConfig[] = KEELFORM_FIXTURES "/cutting/cutting_config.xml";
// The marking-line names the fixture's curves carry; the classification
// reads them once per process, so they are set before any test runs.
const bool kCuttingFxNames = [] {
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Marking_Line_Name", "markingLine");
    PMAN_set_builtin("PMAN_Ship_Manufacturing_Marking_Line_Symbols_Name", "markingLineSymbol");
    return true;
}();

void cuttingFxString(tag_t object, const char* title, const char* value) {
    Attr::SetUserAttribute(object, "", title, Attr::Value(UString(value)));
}

// The plate 1000 x 500 x 10 with its hole of diameter 100 centred at
// (250, 250), as a body object of the work part typed as a plate.
tag_t cuttingFxPlate() {
    const tag_t body = PlateFx::MakeBody([] {
        tag_t block = PlateFx::FlatPlate(1000, 500, 10);
        QG_AXIS2_sf_t frame = {{0.25, 0.25, -0.005}, {0, 0, 1}, {1, 0, 0}};
        tag_t cylinder = 0;
        QG_BODY_create_solid_cyl(0.05, 0.02, &frame, &cylinder);
        QG_BODY_boolean_o_t options{1, QG_boolean_subtract, 0};
        int n = 0;
        tag_t* bodies = nullptr;
        QG_BODY_boolean(block, 1, &cylinder, &options, &n, &bodies, nullptr, nullptr);
        SM_free(bodies);
        return block;
    });
    cuttingFxString(body, "VUZ_TYPE", ManPrepFx::kSheetType);
    return body;
}

tag_t cuttingFxLine(double x0, double y0, double x1, double y1, const char* type, double z = 10) {
    const double a[3] = {x0, y0, z}, b[3] = {x1, y1, z};
    const tag_t line = CURVE_create_line(a, b);
    if (type) cuttingFxString(line, "MK_TYPE", type);
    return line;
}

struct CuttingFxBuilderDeleter2 {
    void operator()(ShipJA::PlatePreparationBuilder* b) const {
        if (b) JAX_destroy_builder(b);
    }
};

struct CuttingFxBuilderDeleter {
    void operator()(ShipJA::ManufacturingOutBuilder* b) const {
        if (b) JAX_destroy_builder(b);
    }
};

// The text of the first element of the name below the node, "" when none.
std::string cuttingFxText(XML_node_t node, const char* name) {
    const std::vector<XML_node_t> found = XML_find_elements_by_tag_name(node, name);
    return found.empty() ? std::string() : XML_ask_text(found.front());
}

std::vector<XML_node_t> cuttingFxChildren(XML_node_t node, const char* name) {
    std::vector<XML_node_t> out;
    for (XML_node_t c = XML_ask_first_child(node); c; c = XML_ask_next_sibling(c))
        if (XML_ask_node_type(c) == XML_NODE_ELEMENT && XML_ask_node_name(c) == name) out.push_back(c);
    return out;
}

double cuttingFxCoord(XML_node_t element, const char* point, const char* axis) {
    const std::vector<XML_node_t> p = cuttingFxChildren(element, point);
    return p.empty() ? NAN : std::atof(cuttingFxText(p.front(), axis).c_str());
}

std::string cuttingFxFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class CuttingOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kCuttingFxNames);
        KEELFORM_init_zanqkun();
        PART_close_all();
        m_dir = fs::path(::testing::TempDir()) /
                ("cutting_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "out");
        const char* config = std::getenv("RAREVIRE_CONFIG_DIR");
        ManPrepFx::WriteConfig(config && *config ? config : (m_dir / "config").string());
        ManPrepFx::SetIdentifiers();
        m_path = (m_dir / "P-1.prt").string();
        m_part = PlateFx::NewPart(m_path);
        CONTEXT_set_user_root_part(m_part);
        BASE_LISTWIN_close_device();
        ListWin::Clear();
    }
    void TearDown() override { PART_close_all(); }

    // The prepared plate part of the fixture; the plate system at the
    // origin, its axes those of the model.
    void MakeFixture() {
        m_plate = cuttingFxPlate();
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        cuttingFxString(CSYS_create(o, x, y), "MK_TYPE", "plate coordinate system");
        const tag_t part = OM_ask_object_tag(m_part);
        cuttingFxString(part, "PART_SECTIONNO", "sec12");
        cuttingFxString(part, "PART_MATERIAL", "S235");
        // The marking-line symbol: a line with three symbol strokes.
        m_symbol = {cuttingFxLine(580, 100, 600, 100, "markingLineSymbol"),
                    cuttingFxLine(600, 100, 600, 400, "markingLine"),
                    cuttingFxLine(600, 400, 620, 400, "markingLineSymbol"),
                    cuttingFxLine(620, 400, 620, 420, "markingLineSymbol")};
        for (tag_t c : m_symbol) cuttingFxString(c, "MK_SOURCE", "L100x10");
        m_reference = cuttingFxLine(800, 50, 800, 450, "ReferenceLine");
        cuttingFxString(m_reference, "MK_SOURCE", "250 FR12");
        m_user = cuttingFxLine(100, 400, 200, 400, nullptr);
        cuttingFxString(m_user, "USER_CURVE", "yes");
        PART_save(m_part);
    }

    std::string WriteConfig(const std::string& from, const std::string& to) {
        std::string text = cuttingFxFile(kCuttingFxConfig);
        if (!from.empty()) text.replace(text.find(from), from.size(), to);
        const fs::path path = m_dir / "config.xml";
        std::ofstream(path) << text;
        return path.string();
    }

    // The configuration of the bend-line tests: the bend label "R" with the
    // inner radius, and a Property of every bend value on each marking.
    std::string BendConfig() {
        const std::string config = WriteConfig(
            "<Directive name=\"MarkingLineLabel\">",
            "<Directive name=\"BendCenterLineLabel\"><Value>R</Value><Value orvodynamic=\"BendRadiusInner\"/></Directive>"
            "<Directive name=\"LinearCharFormat\"><Value>%.2f</Value></Directive>"
            "<Directive name=\"AngularCharFormat\"><Value>%.1f</Value></Directive>"
            "<Property destination=\"Marking\" name=\"Bend\">"
            "<Value orvodynamic=\"BendRadiusInner\"/><Value orvodynamic=\"BendRadiusOuter\"/>"
            "<Value orvodynamic=\"BendRadiusNeutral\"/><Value orvodynamic=\"BendRadiusCutSide\"/>"
            "<Value orvodynamic=\"BendRadiusOppositeSide\"/><Value orvodynamic=\"BendIncludedAngle\"/>"
            "<Value orvodynamic=\"BendAngle\"/><Value orvodynamic=\"BendDirection\"/></Property>"
            "<Directive name=\"MarkingLineLabel\">");
        std::string text = cuttingFxFile(config);
        text.replace(text.find("<Value name=\"FontSizeScaleMarking\">"), 0,
                     "<Value name=\"FontSizeScaleBendCenter\">0.1</Value>");
        std::ofstream(config) << text;
        return config;
    }

    // A builder of the part with the two files.
    std::unique_ptr<ShipJA::ManufacturingOutBuilder, CuttingFxBuilderDeleter> Builder(const std::string& config,
                                                                                     const std::string& summary) {
        std::unique_ptr<ShipJA::ManufacturingOutBuilder, CuttingFxBuilderDeleter> builder(
            ShipJA::ManufacturingOutBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr));
        TEXT_s* c = TEXT_create(config.c_str());
        TEXT_s* s = TEXT_create(summary.c_str());
        builder->SetConfigFile(c);
        builder->SetOutputFile(s);
        TEXT_free(c);
        TEXT_free(s);
        return builder;
    }

    // Commits a builder with the two files; 0 or the code raised.
    int Run(const std::string& config, const std::string& summary) {
        auto builder = Builder(config, summary);
        try {
            builder->commit_feature(nullptr);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            return e.askCode();
        }
        return 0;
    }

    // Commits a builder as a journal does, through the host's commit: the
    // code raised (0 when none) and its text.
    struct Outcome {
        int code = 0;
        std::string text;
    };
    Outcome Commit(const std::string& config, const std::string& summary) {
        auto builder = Builder(config, summary);
        Outcome out;
        try {
            JAX_commit_builder(builder.get());
        } catch (Error::Exception& e) {
            e.Acknowledge();
            out.code = e.askCode();
            out.text = e.askText();
        }
        return out;
    }

    fs::path XmlPath() const { return m_dir / "out" / "sec12" / "P-1.prt.xml"; }
    // The written file read back, checked against the cutting schema; null
    // (after the failure) when it cannot be read.
    using Document = std::unique_ptr<XML_document_s, void (*)(XML_document_t)>;
    Document ValidFile() const {
        XML_document_t doc = nullptr;
        EXPECT_EQ(XML_parse_file(XmlPath().c_str(), "UTF-8", &doc), 0) << XML_ask_last_error_text();
        Document owned(doc, XML_free_document);
        if (doc) {
            EXPECT_EQ(XML_validate_document(doc, kCuttingFxXsd), 0) << XML_ask_last_error_text();
        }
        return owned;
    }
    std::string Summary() const { return (m_dir / "out" / "summary.xlsx").string(); }

    fs::path m_dir;
    std::string m_path;
    PART_part* m_part = nullptr;
    tag_t m_plate = 0, m_reference = 0, m_user = 0;
    std::vector<tag_t> m_symbol;
};

bool cuttingFxListed(const std::string& text) {
    for (const std::string& line : ListWin::AskLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST_F(CuttingOutput, OnePlateIsOneValidFileInPlateCoordinates) {
    MakeFixture();
    ASSERT_EQ(Run(WriteConfig("", ""), Summary()), 0);
    ASSERT_TRUE(fs::exists(XmlPath())) << XmlPath();
    const Document owned = ValidFile();
    XML_document_t doc = owned.get();
    ASSERT_TRUE(doc);
    XML_node_t root = XML_ask_root(doc);
    EXPECT_EQ(XML_ask_node_name(root), "orvosdci:RareVireDesignCuttingInterface");
    EXPECT_NE(cuttingFxFile(XmlPath()).find("xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""),
              std::string::npos);
    EXPECT_NE(XML_ask_attribute(root, "xsi:schemaLocation").find(" rarevire_xml_out.xsd"), std::string::npos);
    // The root part's Property copy follows its Part.
    const std::vector<XML_node_t> rootProperties = cuttingFxChildren(root, "Property");
    ASSERT_EQ(rootProperties.size(), 1u);
    EXPECT_EQ(cuttingFxText(rootProperties.front(), "Value"), "millimeters");

    XML_node_t part = cuttingFxChildren(root, "Part").front();
    const std::vector<XML_node_t> loops = cuttingFxChildren(part, "Loop");
    ASSERT_EQ(loops.size(), 2u);
    // The outer loop first: four lines round the plate, in plate
    // coordinates on the top face (the face the plate's Z points out of).
    const std::vector<XML_node_t> outer = cuttingFxChildren(loops[0], "Line");
    ASSERT_EQ(outer.size(), 4u);
    EXPECT_TRUE(cuttingFxChildren(loops[0], "Arc").empty());
    double xmax = 0, ymax = 0;
    for (XML_node_t line : outer) {
        xmax = std::max(xmax, cuttingFxCoord(line, "StartPoint", "X"));
        ymax = std::max(ymax, cuttingFxCoord(line, "StartPoint", "Y"));
    }
    EXPECT_DOUBLE_EQ(xmax, 1000.0);
    EXPECT_DOUBLE_EQ(ymax, 500.0);
    EXPECT_EQ(cuttingFxText(outer.front(), "X").front(), ' ') << "RealFormat \" %.5f\"";
    EXPECT_NE(cuttingFxText(outer.front(), "X").find('.'), std::string::npos);
    // The two Property templates of a loop: the outer one only on the first.
    EXPECT_EQ(cuttingFxChildren(loops[0], "Property").size(), 2u);
    EXPECT_EQ(cuttingFxChildren(loops[1], "Property").size(), 1u);
    // The hole: two arcs of 180 degrees round (250, 250), radius 50.
    const std::vector<XML_node_t> hole = cuttingFxChildren(loops[1], "Arc");
    ASSERT_EQ(hole.size(), 2u);
    for (XML_node_t arc : hole) {
        EXPECT_NEAR(cuttingFxCoord(arc, "CenterPoint", "X"), 250.0, 1e-5);
        EXPECT_NEAR(cuttingFxCoord(arc, "CenterPoint", "Y"), 250.0, 1e-5);
        const double dx = cuttingFxCoord(arc, "StartPoint", "X") - 250, dy = cuttingFxCoord(arc, "StartPoint", "Y") - 250;
        EXPECT_NEAR(std::hypot(dx, dy), 50.0, 1e-4);
    }
    // Part data through the Property copies, the control attributes gone.
    XML_node_t data = cuttingFxChildren(part, "Property").front();
    EXPECT_EQ(XML_ask_attribute(data, "name"), "PartData");
    EXPECT_FALSE(XML_has_attribute(data, "destination"));
    std::vector<std::string> values;
    for (XML_node_t v : cuttingFxChildren(data, "Value")) {
        values.push_back(XML_ask_text(v));
        EXPECT_FALSE(XML_has_attribute(v, "orvodynamic"));
        EXPECT_FALSE(XML_has_attribute(v, "found_level"));
    }
    EXPECT_EQ(values, (std::vector<std::string>{"P-1.prt", "Default", "S235"}));

    // Markings: the symbol as an L (its line and the stroke after it), the
    // reference line and the user curve.
    const std::vector<XML_node_t> markings = cuttingFxChildren(part, "Marking");
    ASSERT_EQ(markings.size(), 3u);
    EXPECT_EQ(cuttingFxChildren(markings[0], "Line").size(), 2u);
    EXPECT_EQ(XML_ask_attribute(cuttingFxChildren(markings[0], "Property").front(), "name"), "Scribe");
    EXPECT_EQ(cuttingFxText(cuttingFxChildren(markings[1], "Property").front(), "Value"), "250 FR12");
    EXPECT_EQ(XML_ask_attribute(cuttingFxChildren(markings[2], "Property").front(), "name"), "UserScribe");

    // Labels: each one unit long; the text block A above BB.
    std::vector<XML_node_t> labels = cuttingFxChildren(part, "Label");
    ASSERT_GE(labels.size(), 2u);
    for (XML_node_t label : labels) {
        const double dx = cuttingFxCoord(label, "EndPoint", "X") - cuttingFxCoord(label, "StartPoint", "X");
        const double dy = cuttingFxCoord(label, "EndPoint", "Y") - cuttingFxCoord(label, "StartPoint", "Y");
        EXPECT_NEAR(std::hypot(dx, dy), 1.0, 1e-5);
        const double x = cuttingFxCoord(label, "StartPoint", "X"), y = cuttingFxCoord(label, "StartPoint", "Y");
        EXPECT_TRUE(x > 0 && x < 1000 && y > 0 && y < 500) << x << " " << y;
        EXPECT_GT(std::hypot(x - 250, y - 250), 50.0);
    }
    XML_node_t a = labels[labels.size() - 2], bb = labels.back();
    EXPECT_EQ(cuttingFxText(a, "Text"), "A");
    EXPECT_EQ(cuttingFxText(bb, "Text"), "BB");
    EXPECT_GT(cuttingFxCoord(a, "StartPoint", "Y"), cuttingFxCoord(bb, "StartPoint", "Y"));
    EXPECT_EQ(cuttingFxChildren(a, "Property").size(), 2u) << "the label's and the text block's";

    // The summary: the header and the part's row.
    KRU_sheet_table_t* table = nullptr;
    ASSERT_EQ(KRU_read_spreadsheet((Summary() + "::Sheet1").c_str(), &table), 0) << TOOLING_SHEET_ask_last_error_text();
    ASSERT_EQ(table->n_rows, 2);
    EXPECT_STREQ(table->rows[0]->cells[0], "Part");
    EXPECT_STREQ(table->rows[1]->cells[0], "P-1.prt");
    EXPECT_STREQ(table->rows[1]->cells[1], "New");
    EXPECT_STREQ(table->rows[1]->cells[2], "S235");
    TOOLING_SHEET_release_memo(table);
    EXPECT_FALSE(BASE_LISTWIN_is_open()) << "the run closes the window it opened";
}

TEST_F(CuttingOutput, MaxArcAngleSplitsTheHoleAndTheModelIsLeftAsItWas) {
    MakeFixture();
    auto bodies = [] {
        int n = 0;
        tag_t* all = nullptr;
        QG_SESSION_ask_bodies(&n, &all);
        SM_free(all);
        return n;
    };
    const int before = bodies();
    ASSERT_EQ(Run(WriteConfig("maxarcangle\">180", "maxarcangle\">90"), Summary()), 0);
    EXPECT_EQ(bodies(), before) << "every temporary sheet is gone";
    XML_document_t doc = nullptr;
    ASSERT_EQ(XML_parse_file(XmlPath().c_str(), "UTF-8", &doc), 0);
    XML_node_t part = cuttingFxChildren(XML_ask_root(doc), "Part").front();
    const std::vector<XML_node_t> loops = cuttingFxChildren(part, "Loop");
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(cuttingFxChildren(loops[1], "Arc").size(), 4u);
    XML_free_document(doc);
}

TEST_F(CuttingOutput, AnUnchangedRerunLeavesTheFileAndSaysUpToDate) {
    MakeFixture();
    const std::string config = WriteConfig("", "");
    ASSERT_EQ(Run(config, Summary()), 0);
    // Files older than what they were made from, then newer.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    const struct timespec later[2] = {{2000000000, 0}, {2000000000, 0}};
    utimensat(AT_FDCWD, config.c_str(), old, 0);
    utimensat(AT_FDCWD, PART_ask_stored_file(m_path.c_str()).c_str(), old, 0);
    utimensat(AT_FDCWD, XmlPath().c_str(), later, 0);
    const std::string bytes = cuttingFxFile(XmlPath());
    ASSERT_EQ(Run(config, Summary()), 0);
    EXPECT_EQ(cuttingFxFile(XmlPath()), bytes);
    struct stat info;
    ASSERT_EQ(stat(XmlPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mtime, 2000000000);
    // Both runs' rows: the earlier survives the opening; CustomText turns
    // "Up to Date" into the yard's word.
    KRU_sheet_table_t* table = nullptr;
    ASSERT_EQ(KRU_read_spreadsheet((Summary() + "::Sheet1").c_str(), &table), 0);
    ASSERT_EQ(table->n_rows, 4);
    EXPECT_STREQ(table->rows[3]->cells[1], "unchanged");
    TOOLING_SHEET_release_memo(table);

    // A newer configuration: "OnPartOnly" keeps the file, "Always" writes it.
    struct Case {
        const char* policy;
        bool rewritten;
    };
    for (const Case& c : {Case{"OnPartOnly", false}, Case{"Always", true}}) {
        const std::string policed =
            WriteConfig("<Directive name=\"XMLFileName\">",
                        std::string("<Directive name=\"XMLUpdate\"><Value>") + c.policy +
                            "</Value></Directive><Directive name=\"XMLFileName\">");
        utimensat(AT_FDCWD, XmlPath().c_str(), old, 0);
        utimensat(AT_FDCWD, PART_ask_stored_file(m_path.c_str()).c_str(), old, 0);
        ASSERT_EQ(Run(policed, Summary()), 0);
        ASSERT_EQ(stat(XmlPath().c_str(), &info), 0);
        EXPECT_EQ(info.st_mtime != 1000000000, c.rewritten) << c.policy;
    }
}

TEST_F(CuttingOutput, NamesFromAttributesStayBelowTheSummaryFolder) {
    MakeFixture();
    fs::create_directories(m_dir / "elsewhere");
    fs::create_symlink(m_dir / "elsewhere", m_dir / "out" / "link");
    for (const char* section : {"../escape", "/tmp/abs", "link", "link/deeper"}) {
        cuttingFxString(OM_ask_object_tag(m_part), "PART_SECTIONNO", section);
        ListWin::Clear();
        ASSERT_EQ(Run(WriteConfig("", ""), Summary()), 0) << section;
        EXPECT_TRUE(cuttingFxListed("Cannot create directory for XML output file")) << section;
    }
    EXPECT_TRUE(fs::is_empty(m_dir / "elsewhere"));
    EXPECT_FALSE(fs::exists(m_dir / "escape"));

    // The file's own name: no step up, no absolute name, no link out of the
    // folder (the file it leads to keeps its bytes).
    cuttingFxString(OM_ask_object_tag(m_part), "PART_SECTIONNO", "sec12");
    fs::create_directories(m_dir / "out" / "sec12");
    std::ofstream(m_dir / "elsewhere" / "target.xml") << "<kept/>";
    fs::create_symlink(m_dir / "elsewhere" / "target.xml", m_dir / "out" / "sec12" / "linked.xml");
    const std::string named = WriteConfig(
        "<Directive name=\"XMLFileName\"><Value orvodynamic=\"SimplePartName\"/><Value>.xml</Value></Directive>",
        "<Directive name=\"XMLFileName\"><Value orvoattribute=\"XML_NAME\"/></Directive>");
    for (const char* file : {"..", "../escape.xml", "/", "/tmp/abs.xml", "linked.xml"}) {
        cuttingFxString(OM_ask_object_tag(m_part), "XML_NAME", file);
        ListWin::Clear();
        ASSERT_EQ(Run(named, Summary()), 0) << file;
        EXPECT_TRUE(cuttingFxListed("Cannot create directory for XML output file")) << file;
    }
    EXPECT_EQ(cuttingFxFile(m_dir / "elsewhere" / "target.xml"), "<kept/>");
    EXPECT_FALSE(fs::exists(m_dir / "out" / "escape.xml"));
    EXPECT_FALSE(fs::exists("/tmp/abs.xml"));
    EXPECT_TRUE(fs::is_symlink(m_dir / "out" / "sec12" / "linked.xml"));
}

// A summary that cannot be written stops the run before anything is
// written, with the workbook's code: the folder is missing, read-only (no
// write permission for anyone, whoever runs), or the name is a folder.
TEST_F(CuttingOutput, ASummaryThatCannotBeWrittenStopsTheRunBeforeAnyFile) {
    MakeFixture();
    fs::create_directories(m_dir / "locked");
    fs::permissions(m_dir / "locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(m_dir / "out" / "book.xlsx");
    const std::string config = WriteConfig("", "");
    for (const fs::path& summary :
         {m_dir / "nowhere" / "summary.xlsx", m_dir / "locked" / "summary.xlsx", m_dir / "out" / "book.xlsx"}) {
        ListWin::Clear();
        EXPECT_EQ(Run(config, summary.string()), SHEET_ERR_WRITE) << summary;
        EXPECT_TRUE(cuttingFxListed("Ouput file")) << summary;
        EXPECT_FALSE(fs::exists(summary.parent_path() / "sec12")) << "no XML file beside " << summary;
        EXPECT_FALSE(fs::is_regular_file(summary));
    }
    EXPECT_TRUE(fs::is_empty(m_dir / "locked"));
    EXPECT_FALSE(BASE_LISTWIN_is_open());
    fs::permissions(m_dir / "locked", fs::perms::owner_all);
}

// The summary lists a file only once it is written: a file the host may
// not replace (read-only) keeps its bytes, gets no row, and fails the run
// with the writer's code after the other parts are done.
TEST_F(CuttingOutput, ARowIsWrittenOnlyForAFileThatWasWritten) {
    MakeFixture();
    const std::string config = WriteConfig("", "");
    ASSERT_EQ(Run(config, Summary()), 0);
    const std::string bytes = cuttingFxFile(XmlPath());
    // Older than the part, so it is due; read-only, so it cannot be.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, XmlPath().c_str(), old, 0);
    fs::permissions(XmlPath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    ListWin::Clear();
    EXPECT_EQ(Run(config, Summary()), XML_ERR_WRITE);
    EXPECT_EQ(cuttingFxFile(XmlPath()), bytes);
    EXPECT_TRUE(cuttingFxListed("read-only"));
    KRU_sheet_table_t* table = nullptr;
    ASSERT_EQ(KRU_read_spreadsheet((Summary() + "::Sheet1").c_str(), &table), 0) << TOOLING_SHEET_ask_last_error_text();
    std::vector<std::string> status;
    for (int r = 0; r < table->n_rows; ++r) status.push_back(table->rows[r]->cells[1] ? table->rows[r]->cells[1] : "");
    TOOLING_SHEET_release_memo(table);
    EXPECT_EQ(status, (std::vector<std::string>{"Status", "New", "Status"})) << "no row for the refused file";
    fs::permissions(XmlPath(), fs::perms::owner_all);
}

// Settings a cutting file cannot carry, or that would not let the run end,
// are refused when the configuration is read, naming the key: nothing is
// written, not even the summary.
TEST_F(CuttingOutput, HostileSettingsAreRefusedBeforeAnyWork) {
    MakeFixture();
    const struct {
        const char* from;
        const char* to;
        const char* key;
    } cases[] = {
        {"FontSizeScaleBlock\">1<", "FontSizeScaleBlock\">-1<", "FontSizeScaleBlock"},
        {"<Value name=\"FontSizeScaleBlock\">", "<Value name=\"FontSizeScaleYBasis\">-50</Value><Value name=\"FontSizeScaleBlock\">",
         "FontSizeScaleYBasis"},
        {"<Value name=\"FontSizeScaleBlock\">", "<Value name=\"MarginToEdges\">-5</Value><Value name=\"FontSizeScaleBlock\">",
         "MarginToEdges"},
        {"<Value name=\"FontSizeScaleBlock\">", "<Value name=\"FontSizeScaleCharWidth_A\">inf</Value><Value name=\"FontSizeScaleBlock\">",
         "FontSizeScaleCharWidth_"},
        {"<Value> %.5f</Value>", "<Value>%2147483648f</Value>", "RealFormat"},
        {"<Value> %.5f</Value>", "<Value>%9999999.5f</Value>", "RealFormat"},
        {"<Value> %.5f</Value>", "<Value>%.99f</Value>", "RealFormat"},
        {"<Directive name=\"RealFormat\">", "<Directive name=\"IntegerFormat\"><Value>%d%d</Value></Directive><Directive name=\"RealFormat\">",
         "IntegerFormat"},
        {"maxarcangle\">180", "maxarcangle\">0.001", "maxarcangle"},
        {"maxarcangle\">180", "maxarcangle\">-90", "maxarcangle"},
        {"<Value name=\"maxarcangle\">", "<Value name=\"tolerance\">0</Value><Value name=\"maxarcangle\">", "tolerance"},
        {"<Value name=\"maxarcangle\">", "<Value name=\"atol\">nan</Value><Value name=\"maxarcangle\">", "atol"},
        {"<Value name=\"maxarcangle\">", "<Value name=\"maxstep\">1e-300</Value><Value name=\"maxarcangle\">", "maxstep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        ListWin::Clear();
        EXPECT_EQ(Run(WriteConfig(c.from, c.to), Summary()), MO::kMfgOutConfigNotParsed);
        EXPECT_TRUE(cuttingFxListed(c.key));
        EXPECT_FALSE(fs::exists(Summary()));
        EXPECT_FALSE(fs::exists(XmlPath().parent_path()));
    }
}

// A configuration written in Latin-1 without saying so is read as Latin-1:
// its words reach the file as the words they are.
TEST_F(CuttingOutput, ALatin1ConfigurationIsReadAsLatin1) {
    MakeFixture();
    std::string text = cuttingFxFile(WriteConfig("<Value>ML</Value>", "<Value>L\xE4nge</Value>"));
    text.erase(0, text.find('\n') + 1);  // no declaration of its encoding
    std::ofstream(m_dir / "config.xml", std::ios::binary | std::ios::trunc) << text;
    ASSERT_EQ(Run((m_dir / "config.xml").string(), Summary()), 0);
    const Document owned = ValidFile();
    XML_document_t doc = owned.get();
    ASSERT_TRUE(doc);
    std::vector<std::string> texts;
    for (XML_node_t label : cuttingFxChildren(cuttingFxChildren(XML_ask_root(doc), "Part").front(), "Label"))
        texts.push_back(cuttingFxText(label, "Text"));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "L\xC3\xA4nge"), texts.end());
}

// The text block goes where the yard put it: at the datum plane that
// carries the TextBlockLocation title, along the plane's X direction, its
// first line highest; no search.
TEST_F(CuttingOutput, TheTextBlockGoesToItsDatumPlane) {
    MakeFixture();
    const double origin[3] = {700, 300, 10}, alongY[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    cuttingFxString(DPLANE_create_fixed(origin, alongY), "TB_SPOT", "here");
    PART_save(m_part);
    ASSERT_EQ(Run(WriteConfig("<Value>A$%BB</Value>",
                              "<Value>A$%BB</Value><Value name=\"TextBlockLocation\">TB_SPOT</Value>"),
                  Summary()),
              0);
    const Document owned = ValidFile();
    XML_document_t doc = owned.get();
    ASSERT_TRUE(doc);
    std::vector<XML_node_t> block;
    for (XML_node_t label : cuttingFxChildren(cuttingFxChildren(XML_ask_root(doc), "Part").front(), "Label"))
        if (cuttingFxChildren(label, "Property").size() == 2u) block.push_back(label);
    ASSERT_EQ(block.size(), 2u);
    const struct {
        const char* text;
        double x, y;
    } lines[] = {{"A", 650, 300}, {"BB", 700, 300}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(lines[i].text);
        EXPECT_EQ(cuttingFxText(block[i], "Text"), lines[i].text);
        EXPECT_NEAR(cuttingFxCoord(block[i], "StartPoint", "X"), lines[i].x, 1e-5);
        EXPECT_NEAR(cuttingFxCoord(block[i], "StartPoint", "Y"), lines[i].y, 1e-5);
        EXPECT_NEAR(cuttingFxCoord(block[i], "EndPoint", "X"), lines[i].x, 1e-5);
        EXPECT_NEAR(cuttingFxCoord(block[i], "EndPoint", "Y"), lines[i].y + 1, 1e-5);
    }
}

TEST_F(CuttingOutput, BadInputEndsTheRunAfterTheCleanUp) {
    MakeFixture();
    // No configuration: nothing written, the window closed again.
    EXPECT_EQ(Run((m_dir / "none.xml").string(), Summary()), MO::kMfgOutConfigMissing);
    EXPECT_FALSE(fs::exists(Summary()));
    EXPECT_FALSE(BASE_LISTWIN_is_open());
    EXPECT_TRUE(cuttingFxListed("Configuration File not found"));
    // Not XML.
    std::ofstream(m_dir / "broken.xml") << "<Directive name=";
    EXPECT_EQ(Run((m_dir / "broken.xml").string(), Summary()), MO::kMfgOutConfigNotParsed);
    EXPECT_FALSE(fs::exists(XmlPath()));
    // A logical attribute where a value is filled: the run ends, the
    // summary is saved with what it had, the model is as before.
    Attr::SetUserAttribute(m_plate, "", "PART_MATERIAL", Attr::Value::Boolean(true));
    const std::string config = WriteConfig("<Property destination=\"Part\" name=\"PartData\">",
                                           "<Property destination=\"Part\" name=\"PartData\"><Value "
                                           "orvoattribute=\"PART_MATERIAL\"/>");
    EXPECT_EQ(Run(config, Summary()), ATTR_ERR_UNEXPECTED_TYPE);
    EXPECT_TRUE(fs::exists(Summary()));
    EXPECT_EQ(CONTEXT_ask_work_part(), m_part);
    EXPECT_FALSE(BASE_LISTWIN_is_open());
}

// A summary or a cutting file goes only where an earlier one or nothing is:
// the run fails with the writer's code, naming the path and why, before any
// file is written, and what stands there stays byte for byte.
TEST_F(CuttingOutput, ASummaryOrCuttingFileThatCannotBeWrittenFailsTheRun) {
    MakeFixture();
    const std::string config = WriteConfig("", "");
    ASSERT_EQ(Run(config, Summary()), 0);
    fs::permissions(Summary(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::ofstream(m_dir / "out" / "notes.txt") << "P-1 S235\n";
    struct Case {
        const char* what;
        std::string summary;
        int code;
        std::string reason;
    };
    const Case cases[] = {
        {"a read-only summary", Summary(), SHEET_ERR_WRITE, "Cannot write the workbook " + Summary() + ": it is read-only"},
        {"a user's notes", (m_dir / "out" / "notes.txt").string(), SHEET_ERR_WRITE, "it is not an xlsx workbook"},
        {"the part", m_path, SHEET_ERR_WRITE, "it is the file of the part"},
        {"the configuration", config, SHEET_ERR_WRITE, "Cannot write the workbook " + config + ": it is read by this commit"},
    };
    const std::string xmlBefore = cuttingFxFile(XmlPath().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = cuttingFxFile(c.summary);
        Outcome r = Commit(config, c.summary);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.text.find(c.reason), std::string::npos) << r.text;
        EXPECT_EQ(cuttingFxFile(c.summary), before);
        EXPECT_EQ(cuttingFxFile(XmlPath().string()), xmlBefore);
    }
    // A cutting file the run may not replace ends the run with its reason;
    // it was only logged before, and the run reported success.
    fs::permissions(Summary(), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(XmlPath(), fs::perms::owner_read);
    const std::string always = WriteConfig("<Directive name=\"XMLFileName\">",
                                           "<Directive name=\"XMLUpdate\"><Value>Always</Value></Directive>"
                                           "<Directive name=\"XMLFileName\">");
    Outcome r = Commit(always, Summary());
    EXPECT_EQ(r.code, XML_ERR_WRITE);
    EXPECT_NE(r.text.find("Cannot write " + XmlPath().string() + ": it is read-only"), std::string::npos) << r.text;
    EXPECT_EQ(cuttingFxFile(XmlPath().string()), xmlBefore);
}

// A configuration that declares an entity, or refers to one of a document
// type it does not hold, is refused: its references would be copied into a
// cutting file that declares nothing, which no reader accepts.
TEST_F(CuttingOutput, AConfigurationWithEntitiesIsRefused) {
    MakeFixture();
    const char* const heads[] = {
        "<!DOCTYPE CuttingConfiguration SYSTEM \"yard.dtd\">\n<CuttingConfiguration>",
        "<!DOCTYPE CuttingConfiguration [<!ENTITY yard \"Yard\">]>\n<CuttingConfiguration>",
    };
    for (const char* head : heads) {
        SCOPED_TRACE(head);
        const std::string config = WriteConfig(
            "<CuttingConfiguration>",
            std::string(head) + "<Property destination=\"Part\" name=\"Yard\"><Value>&yard;</Value></Property>");
        Outcome r = Commit(config, Summary());
        EXPECT_EQ(r.code, MO::kMfgOutConfigNotParsed);
        EXPECT_NE(r.text.find("entity \"yard\""), std::string::npos) << r.text;
        EXPECT_FALSE(fs::exists(XmlPath()));
        EXPECT_FALSE(fs::exists(Summary()));
    }
}

// The plate system decides the coordinates: a cutting face marked on the
// side the plate's Z points away from mirrors the system (Y keeps its
// sign on the plate); unmarked, the face the Z points out of is cut.
TEST_F(CuttingOutput, CuttingSideAndMirroredSystems) {
    struct Case {
        double yAxis;
        bool markTop;
        const char* side;
        double ySign;
    };
    for (const Case& c : {Case{1, false, "Default", 1}, Case{-1, true, "True", 1}, Case{-1, false, "Default", -1}}) {
        PART_close_all();
        m_part = PlateFx::NewPart((m_dir / "P-1.prt").string());
        CONTEXT_set_user_root_part(m_part);
        const tag_t plate = cuttingFxPlate();
        const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, c.yAxis, 0};
        cuttingFxString(CSYS_create(o, x, y), "MK_TYPE", "plate coordinate system");
        cuttingFxString(OM_ask_object_tag(m_part), "PART_SECTIONNO", "sec12");
        if (c.markTop) cuttingFxString(PlateFx::FaceFacing(plate, 0, 0, 1), "MK_SIDE", "cuttingSide");
        PART_save(m_part);
        fs::remove(XmlPath());
        ASSERT_EQ(Run(WriteConfig("", ""), Summary()), 0);
        XML_document_t doc = nullptr;
        ASSERT_EQ(XML_parse_file(XmlPath().c_str(), "UTF-8", &doc), 0);
        XML_node_t part = cuttingFxChildren(XML_ask_root(doc), "Part").front();
        const std::vector<XML_node_t> values = cuttingFxChildren(cuttingFxChildren(part, "Property").front(), "Value");
        EXPECT_EQ(XML_ask_text(values[1]), c.side) << c.yAxis << c.markTop;
        double ymin = 1e9, ymax = -1e9;
        for (XML_node_t line : cuttingFxChildren(cuttingFxChildren(part, "Loop").front(), "Line")) {
            ymin = std::min(ymin, cuttingFxCoord(line, "StartPoint", "Y"));
            ymax = std::max(ymax, cuttingFxCoord(line, "StartPoint", "Y"));
        }
        EXPECT_DOUBLE_EQ(c.ySign > 0 ? ymax : -ymin, 500.0) << c.yAxis << c.markTop;
        EXPECT_DOUBLE_EQ(c.ySign > 0 ? ymin : -ymax, 0.0) << c.yAxis << c.markTop;
        XML_free_document(doc);
    }
}

// The flat-solid layer filters the root part's bodies only: a component's
// plate is written wherever it lies; two bodies of one part make one file.
TEST_F(CuttingOutput, TheFlatSolidLayerFiltersTheRootPartOnly) {
    const char* folder = std::getenv("RAREVIRE_CONFIG_DIR");
    ASSERT_TRUE(folder && *folder);
    std::ofstream(fs::path(folder) / "rarevire_manufacturing_config.dat", std::ios::app) << "FLAT_SOLID_LAYER 61\n";
    PART_close_all();
    m_part = PlateFx::NewPart((m_dir / "ASSY.prt").string());
    cuttingFxPlate();
    cuttingFxString(OM_ask_object_tag(m_part), "PART_SECTIONNO", "sec12");
    PART_part* component = PlateFx::NewPart((m_dir / "P-2.prt").string());
    const tag_t first = cuttingFxPlate(), second = cuttingFxPlate();
    cuttingFxString(OM_ask_object_tag(component), "PART_SECTIONNO", "sec12");
    const double origin[3] = {0, 0, 0}, axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const tag_t both[2] = {first, second};
    REFSET_add_members(PART_create_ref_set(component, "BODY", origin, axes), 2, both);
    PART_save(component);
    CONTEXT_set_work_part(m_part);
    const double placement[16] = {1, 0, 0, 0, 0, 1, 0, 2000, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t occurrence = 0;
    ASSERT_EQ(ASSY_add_part_to_assembly(m_part, component, "P2", "BODY", -1, placement, &occurrence), 0);
    CONTEXT_set_user_root_part(m_part);
    PART_save(m_part);
    ASSERT_EQ(Run(WriteConfig("", ""), Summary()), 0);
    std::string listing;
    for (const std::string& line : ListWin::AskLines()) listing += line + "\n";
    ASSERT_TRUE(fs::exists(m_dir / "out" / "sec12")) << listing;
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(m_dir / "out" / "sec12")) written.push_back(entry.path().filename());
    EXPECT_EQ(written, std::vector<std::string>{"P-2.prt.xml"});
    KRU_sheet_table_t* table = nullptr;
    ASSERT_EQ(KRU_read_spreadsheet((Summary() + "::Sheet1").c_str(), &table), 0);
    EXPECT_EQ(table->n_rows, 2);
    TOOLING_SHEET_release_memo(table);
    ManPrepFx::WriteConfig(folder);
}

// The flat-solid layer is read as the plate preparation reads it when it
// puts its results there: a value that names no layer means 61, the layer
// the results go to; no value takes every layer.
TEST_F(CuttingOutput, TheFlatSolidLayerIsReadAsThePreparationReadsIt) {
    const char* folder = std::getenv("RAREVIRE_CONFIG_DIR");
    ASSERT_TRUE(folder && *folder);
    const tag_t plate = cuttingFxPlate();
    PART_set_layer(plate, 61);
    cuttingFxString(OM_ask_object_tag(m_part), "PART_SECTIONNO", "sec12");
    PART_save(m_part);
    const std::string config = WriteConfig("", "");
    const struct {
        const char* value;
        bool written;
    } cases[] = {{"61", true}, {"6a", true}, {"7", false}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        ManPrepFx::WriteConfig(folder);
        if (*c.value)
            std::ofstream(fs::path(folder) / "rarevire_manufacturing_config.dat", std::ios::app)
                << "FLAT_SOLID_LAYER " << c.value << "\n";
        EXPECT_EQ(Ship::PlatePrep::FlatSolidLayer(), *c.value == '7' ? 7 : 61);
        fs::remove_all(m_dir / "out" / "sec12");
        ASSERT_EQ(Run(config, Summary()), 0);
        EXPECT_EQ(fs::exists(XmlPath()), c.written);
    }
    ManPrepFx::WriteConfig(folder);
}

// A plate prepared with shrink factors: its flat body is grown, and the
// markings drawn on the design plate are grown with it.
TEST_F(CuttingOutput, ShrinkFactorsScaleTheMarkingsLikeTheContour) {
    const char* folder = std::getenv("RAREVIRE_CONFIG_DIR");
    ASSERT_TRUE(folder && *folder);
    std::ofstream(fs::path(folder) / "rarevire_manufacturing_config.dat", std::ios::app) << "FLAT_SOLID_LAYER 61\n";
    ManPrepFx::FlatPlate(1000, 500, 10);
    cuttingFxString(OM_ask_object_tag(m_part), "PART_SECTIONNO", "sec12");
    // One line on each face: only the one on the cut face is a marking.
    for (double z : {0.0, 10.0}) cuttingFxString(cuttingFxLine(100, 100, 900, 100, "ReferenceLine", z), "MK_SOURCE", "FR5");
    {
        std::unique_ptr<ShipJA::PlatePreparationBuilder, CuttingFxBuilderDeleter2> builder(
            ShipJA::PlatePreparationBuilderFactory::Create(PART_ask_cm_part_of_part_p(m_part), nullptr));
        EXP_edit_exp(OM_ask_object_tag(m_part), builder->LengthFactor(), "1.001");
        EXP_edit_exp(OM_ask_object_tag(m_part), builder->WidthFactor(), "1.002");
        builder->SetAllPartNames({PART_ask_filename_of_part(m_part)});
        FEATURE_RECORD* record = nullptr;
        ASSERT_EQ(builder->commit_feature(&record), 0);
    }
    PART_save(m_part);
    ASSERT_EQ(Run(WriteConfig("", ""), Summary()), 0);
    XML_document_t doc = nullptr;
    ASSERT_EQ(XML_parse_file(XmlPath().c_str(), "UTF-8", &doc), 0);
    XML_node_t part = cuttingFxChildren(XML_ask_root(doc), "Part").front();
    std::vector<double> xs, ys;
    for (XML_node_t line : cuttingFxChildren(cuttingFxChildren(part, "Loop").front(), "Line")) {
        xs.push_back(cuttingFxCoord(line, "StartPoint", "X"));
        ys.push_back(cuttingFxCoord(line, "StartPoint", "Y"));
    }
    ASSERT_EQ(xs.size(), 4u);
    EXPECT_NEAR(*std::max_element(xs.begin(), xs.end()) - *std::min_element(xs.begin(), xs.end()), 1001.0, 1e-4);
    EXPECT_NEAR(*std::max_element(ys.begin(), ys.end()) - *std::min_element(ys.begin(), ys.end()), 501.0, 1e-4);
    const std::vector<XML_node_t> markings = cuttingFxChildren(part, "Marking");
    ASSERT_EQ(markings.size(), 1u);
    XML_node_t line = cuttingFxChildren(markings[0], "Line").front();
    const double dx = cuttingFxCoord(line, "EndPoint", "X") - cuttingFxCoord(line, "StartPoint", "X");
    EXPECT_NEAR(std::fabs(dx), 800.8, 1e-4);
    // Its place grows with the plate too: 100 from the edge becomes 100.1.
    const double xmin = *std::min_element(xs.begin(), xs.end());
    EXPECT_NEAR(std::min(cuttingFxCoord(line, "StartPoint", "X"), cuttingFxCoord(line, "EndPoint", "X")) - xmin, 100.1,
                1e-4);
    XML_free_document(doc);
    ManPrepFx::WriteConfig(folder);
}

// Notes become labels where they stand: a user note (several lines,
// turned a quarter) after the user curves, a marking-line symbol's note
// after the marking lines; their lines trimmed, upper-cased, empty ones
// dropped, lettered at the note's character size, each filled at the
// label level from its note.
TEST_F(CuttingOutput, NotesAreLabelsAtTheirOwnPlaceAndSize) {
    MakeFixture();
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    DRAFT_lettering_s turned{10.0, M_PI / 2, 0.0};
    const double userOrigin[3] = {700, 300, 10};
    const tag_t user = DRAFT_create_note({"weld\r\n", "", "side a\x03"}, turned, userOrigin, identity);
    cuttingFxString(user, "USER_CURVE", "yes");
    cuttingFxString(user, "NOTE_ID", "N7");
    const double symbolOrigin[3] = {650, 200, 10};
    const tag_t symbol = DRAFT_create_note({"l100x10"}, DRAFT_lettering_s{8.0, 0.0, 12.0}, symbolOrigin, identity);
    cuttingFxString(symbol, "MK_TYPE", "markingLineSymbol");
    DRAFT_create_note({"any other note"}, DRAFT_lettering_s{}, symbolOrigin, identity);
    PART_save(m_part);
    ASSERT_EQ(Run(WriteConfig("<Property destination=\"Label\" name=\"Text\"/>",
                              "<Property destination=\"Label\" name=\"Text\"><Value orvoattribute=\"NOTE_ID\"/></Property>"),
                  Summary()),
              0);
    const Document owned = ValidFile();
    XML_document_t doc = owned.get();
    ASSERT_TRUE(doc);
    XML_node_t part = cuttingFxChildren(XML_ask_root(doc), "Part").front();
    // The markings ("M") and the notes' labels in the Part's order: the
    // symbol's note after the symbol, the user note after the user curve.
    std::vector<std::string> order;
    std::map<std::string, XML_node_t> byText;
    for (XML_node_t c = XML_ask_first_child(part); c; c = XML_ask_next_sibling(c)) {
        if (XML_ask_node_type(c) != XML_NODE_ELEMENT) continue;
        if (XML_ask_node_name(c) == "Marking") order.push_back("M");
        if (XML_ask_node_name(c) != "Label") continue;
        const std::string text = cuttingFxText(c, "Text");
        byText[text] = c;
        if (text == "WELD" || text == "SIDE A" || text == "L100X10") order.push_back(text);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"M", "L100X10", "M", "M", "WELD", "SIDE A"}));
    EXPECT_FALSE(byText.count("ANY OTHER NOTE"));
    struct Expected {
        const char* text;
        double x, y, dx, dy, scale;
        const char* id;
    };
    // The user note: the anchor two lines (1.5 character sizes each) below
    // its origin across the turned text, the first line one pitch above the
    // second; the symbol's note one line spacing of its own below.
    for (const Expected& e : {Expected{"WELD", 720, 300, 0, 1, 0.2, "N7"}, Expected{"SIDE A", 730, 300, 0, 1, 0.2, "N7"},
                              Expected{"L100X10", 650, 188, 1, 0, 0.16, ""}}) {
        ASSERT_TRUE(byText.count(e.text)) << e.text;
        XML_node_t label = byText[e.text];
        EXPECT_NEAR(cuttingFxCoord(label, "StartPoint", "X"), e.x, 1e-9) << e.text;
        EXPECT_NEAR(cuttingFxCoord(label, "StartPoint", "Y"), e.y, 1e-9) << e.text;
        EXPECT_NEAR(cuttingFxCoord(label, "EndPoint", "X") - e.x, e.dx, 1e-9) << e.text;
        EXPECT_NEAR(cuttingFxCoord(label, "EndPoint", "Y") - e.y, e.dy, 1e-9) << e.text;
        EXPECT_NEAR(cuttingFxCoord(label, "FontSizeScale", "Y"), e.scale, 1e-12) << e.text;
        EXPECT_EQ(cuttingFxText(cuttingFxChildren(label, "Property").front(), "Value"), e.id) << e.text;
    }
}

// Without a plate preparation feature the yard's rule-language shrink
// instance, or else its flatten instance, gives the plate system and the
// factors that scale the markings; a factor that is no number leaves its
// direction unscaled.
TEST_F(CuttingOutput, TheYardsRuleInstancesGiveThePlateSystemWithoutAFeature) {
    setenv("KEELFORM_RULE_PATH", (std::string(KEELFORM_FIXTURES) + "/rules/yard_library").c_str(), 1);
    struct Case {
        const char* instance;
        const char* ruleClass;
        const char* result;
        const char* yFactor;
        double height;
    };
    for (const Case& c : {Case{"shrinkfactor", "orvo_ship_shrink_sheet_01", "scaledFeature", "1.002", 400.8},
                          Case{"flatPattern", "orvo_ship_flatten_sheet_01", "scaledBody", "1.002", 400.8},
                          Case{"shrinkfactor", "orvo_ship_shrink_sheet_01", "scaledFeature", "\"wide\"", 400.0}}) {
        SCOPED_TRACE(std::string(c.instance) + " " + c.yFactor);
        PART_close_all();
        m_part = PlateFx::NewPart((m_dir / "P-1.prt").string());
        CONTEXT_set_user_root_part(m_part);
        cuttingFxPlate();
        const tag_t partTag = OM_ask_object_tag(m_part);
        cuttingFxString(partTag, "PART_SECTIONNO", "sec12");
        cuttingFxString(cuttingFxLine(800, 50, 800, 450, "ReferenceLine"), "MK_SOURCE", "FR5");
        const double o[3] = {100, 50, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
        const tag_t csys = CSYS_create(o, x, y);
        char* made = nullptr;
        ASSERT_EQ(SHIPZR_create_zr_child_rule(partTag, "root:", c.instance, c.ruleClass, 0, nullptr, nullptr, &made), 0);
        SM_free(made);
        std::string pointer = "hostpointer(" + std::to_string(csys) + ")", fx = "1.001", fy = c.yFactor;
        std::string n1 = "Csys", n2 = "Scale_Xdirection", n3 = "Scale_Ydirection";
        char* names[] = {&n1[0], &n2[0], &n3[0]};
        char* values[] = {&pointer[0], &fx[0], &fy[0]};
        ASSERT_EQ(SHIPZR_create_zr_child_rule(partTag, (std::string("root:") + c.instance + ":").c_str(), c.result,
                                              "orvo_ship_scaled_result", 3, names, values, &made),
                  0);
        SM_free(made);
        PART_save(m_part);
        fs::remove(XmlPath());
        ListWin::Clear();
        ASSERT_EQ(Run(WriteConfig("", ""), Summary()), 0);
        EXPECT_FALSE(cuttingFxListed("Cannot find plate preparation feature CSYS"));
        XML_document_t doc = nullptr;
        ASSERT_EQ(XML_parse_file(XmlPath().c_str(), "UTF-8", &doc), 0);
        std::unique_ptr<XML_document_s, void (*)(XML_document_t)> owned(doc, XML_free_document);
        XML_node_t part = cuttingFxChildren(XML_ask_root(doc), "Part").front();
        double xmin = 1e9, ymin = 1e9;
        for (XML_node_t line : cuttingFxChildren(cuttingFxChildren(part, "Loop").front(), "Line")) {
            xmin = std::min(xmin, cuttingFxCoord(line, "StartPoint", "X"));
            ymin = std::min(ymin, cuttingFxCoord(line, "StartPoint", "Y"));
        }
        EXPECT_DOUBLE_EQ(xmin, -100.0);
        EXPECT_DOUBLE_EQ(ymin, -50.0);
        // The marking scaled about the system's origin by the two factors.
        const std::vector<XML_node_t> markings = cuttingFxChildren(part, "Marking");
        ASSERT_EQ(markings.size(), 1u);
        XML_node_t line = cuttingFxChildren(markings[0], "Line").front();
        EXPECT_NEAR(cuttingFxCoord(line, "StartPoint", "X"), 700.7, 1e-9);
        EXPECT_NEAR(std::fabs(cuttingFxCoord(line, "EndPoint", "Y") - cuttingFxCoord(line, "StartPoint", "Y")), c.height,
                    1e-9);
        EXPECT_EQ(cuttingFxListed("cannot be read; taken as 1"), c.height == 400.0);
    }
    unsetenv("KEELFORM_RULE_PATH");
}

// A plate with no system anywhere: neither the plate preparation nor the
// yard's rule instances give one. The run says so once and reads no factor
// of a system it does not have, and leaves no rule-language error behind.
TEST_F(CuttingOutput, APlateWithoutAnySystemOnlySaysItHasNone) {
    cuttingFxPlate();
    cuttingFxString(OM_ask_object_tag(m_part), "PART_SECTIONNO", "sec12");
    PART_save(m_part);
    KBL_clear_error();
    ASSERT_EQ(Run(WriteConfig("", ""), Summary()), 0);
    ASSERT_TRUE(fs::exists(XmlPath()));
    int systemLines = 0;
    for (const std::string& line : ListWin::AskLines())
        if (line.find("Cannot find plate preparation feature CSYS") != std::string::npos) ++systemLines;
    EXPECT_EQ(systemLines, 1);
    EXPECT_FALSE(cuttingFxListed("cannot be read")) << "no factor is read without a system";
    std::string message;
    EXPECT_EQ(KBL_ask_error(&message), 0) << message;
}

// With "textfit" in the Debug directive every tried label rectangle is on
// the temporary display (its four corners on the cut face), the taken ones
// in a colour of their own; without it nothing is shown.
TEST_F(CuttingOutput, TextfitShowsEveryTriedLabelRectangle) {
    MakeFixture();
    DSS_TEMP_erase();
    ASSERT_EQ(Run(WriteConfig("", ""), Summary()), 0);
    EXPECT_TRUE(DSS_TEMP_ask_markers().empty());
    fs::remove(XmlPath());
    ASSERT_EQ(Run(WriteConfig("<Directive name=\"XMLFileName\">",
                              "<Directive name=\"Debug\"><Value>labels textfit</Value></Directive>"
                              "<Directive name=\"XMLFileName\">"),
                  Summary()),
              0);
    const std::vector<DSS_TEMP_marker_s> markers = DSS_TEMP_ask_markers();
    ASSERT_FALSE(markers.empty());
    EXPECT_EQ(markers.size() % 4, 0u);
    XML_document_t doc = nullptr;
    ASSERT_EQ(XML_parse_file(XmlPath().c_str(), "UTF-8", &doc), 0);
    std::unique_ptr<XML_document_s, void (*)(XML_document_t)> owned(doc, XML_free_document);
    XML_node_t bb = cuttingFxChildren(cuttingFxChildren(XML_ask_root(doc), "Part").front(), "Label").back();
    ASSERT_EQ(cuttingFxText(bb, "Text"), "BB");
    // The text block's rectangle starts above its last line's base line by
    // the pitch less the character height (50 - 38).
    const double corner[3] = {cuttingFxCoord(bb, "StartPoint", "X"), cuttingFxCoord(bb, "StartPoint", "Y") + 12, 10};
    int taken = 0, atCorner = 0;
    for (const DSS_TEMP_marker_s& m : markers) {
        if (m.colour != markers.back().colour) continue;
        ++taken;
        if (std::fabs(m.point[0] - corner[0]) < 1e-4 && std::fabs(m.point[1] - corner[1]) < 1e-4 &&
            std::fabs(m.point[2] - corner[2]) < 1e-9)
            ++atCorner;
    }
    EXPECT_EQ(atCorner, 1);
    EXPECT_LT(taken, static_cast<int>(markers.size())) << "refused tries are shown too";
    DSS_TEMP_erase();
}

// --- bend lines of a flat pattern -----------------------------------------------

// A line of the xz plane (millimetres) as a kernel curve over its length.
tag_t cuttingBendFxLine(double x0, double z0, double x1, double z1, QG_INTERVAL_t* interval) {
    const double p[3] = {x0 * 0.001, 0, z0 * 0.001};
    const double d[3] = {(x1 - x0) * 0.001, 0, (z1 - z0) * 0.001};
    tag_t line = NULL_TAG;
    QG_LINE_create(p, d, &line);
    interval->value[0] = 0;
    interval->value[1] = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    return line;
}

// An arc of the xz plane about (cx, cz): angle a at (cx + r cos a, cz + r sin a).
tag_t cuttingBendFxArc(double cx, double cz, double r, double a0, double a1, QG_INTERVAL_t* interval) {
    const QG_AXIS2_sf_t basis = {{cx * 0.001, 0, cz * 0.001}, {0, -1, 0}, {1, 0, 0}};
    tag_t circle = NULL_TAG;
    QG_CIRCLE_create(&basis, r * 0.001, &circle);
    interval->value[0] = a0;
    interval->value[1] = a1;
    return circle;
}

// A plate bent by `angle` and developed: flange a along x from -a to 0 with
// its outer side on z = 0, a bend of inner radius r about (0, r + t) turning
// up, flange b on along the bend's end tangent; t thick, `depth` along y.
// Converted with its flange a's underside as base face and flattened about
// it (the bends marked), so flange a stays where it is.
tag_t cuttingBendFxFlat(double a, double b, double r, double t, double depth, double angle) {
    const double cz = r + t, e = -M_PI / 2 + angle;
    const double ux = std::cos(e), uz = std::sin(e), tx = -std::sin(e), tz = std::cos(e);
    const double ox = (r + t) * ux, oz = cz + (r + t) * uz, ix = r * ux, iz = cz + r * uz;
    std::vector<QG_INTERVAL_t> iv(8);
    std::vector<tag_t> curves = {cuttingBendFxLine(-a, 0, 0, 0, &iv[0]),
                                 cuttingBendFxArc(0, cz, r + t, -M_PI / 2, e, &iv[1]),
                                 cuttingBendFxLine(ox, oz, ox + b * tx, oz + b * tz, &iv[2]),
                                 cuttingBendFxLine(ox + b * tx, oz + b * tz, ix + b * tx, iz + b * tz, &iv[3]),
                                 cuttingBendFxLine(ix + b * tx, iz + b * tz, ix, iz, &iv[4]),
                                 cuttingBendFxArc(0, cz, r, -M_PI / 2, e, &iv[5]),
                                 cuttingBendFxLine(0, t, -a, t, &iv[6]),
                                 cuttingBendFxLine(-a, t, -a, 0, &iv[7])};
    const double path[3] = {0, depth * 0.001, 0};
    tag_t body = NULL_TAG;
    QG_BODY_create_prism(static_cast<int>(curves.size()), curves.data(), iv.data(), path, &body);
    QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    const double under[3] = {-a / 2 * 0.001, depth / 2 * 0.001, 0};
    double closest[3];
    tag_t base = NULL_TAG;
    QGP_FACE_eval_closest_pt_normal_on_faces_2(n, faces, under, closest, nullptr, &base);
    SM_free(faces);
    // The base edge: flange a's free end on the underside.
    tag_t edge = NULL_TAG;
    double best = 1e9;
    int m = 0;
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(body, &m, &edges);
    for (const tag_t candidate : std::vector<tag_t>(edges, edges + m)) {
        tag_t curve = 0;
        int cls = 0;
        double ends[2][3];
        QG_INTERVAL_t range{};
        logical sense = 1;
        QG_EDGE_ask_geometry(candidate, 1, &curve, &cls, ends, &range, &sense);
        const double mid[3] = {(ends[0][0] + ends[1][0]) / 2, (ends[0][1] + ends[1][1]) / 2,
                               (ends[0][2] + ends[1][2]) / 2};
        const double d = std::hypot(mid[0] + a * 0.001, mid[1] - depth / 2 * 0.001, mid[2]);
        if (d < best) best = d, edge = candidate;
    }
    SM_free(edges);
    double thickness = 0;
    if (ZAN_WRAP_convert_to_SM(body, base, 3.0, 3.0, 0.03, 0.333, 6, &thickness) != 0) return NULL_TAG;
    int version = 0;
    SBSM_UTIL_get_feature_alg_ver_for_preview(SBSM_FEATURE_flatten_as_solid, &version);
    if (SBSM_UTIL_FlattenAsSolid(body, edge, version, 44, 44, 0.0, 0.0, 0, 44, 0.0, 0.0, 0, 1) != 0) return NULL_TAG;
    return body;
}

// A flat pattern of a plate bent 60 degrees (inner radius 50, 10 thick):
// its bend line is a marking across the developed bend's middle, its
// Property copies carry the bend's radii, angles and direction, and its
// label runs along it.
TEST_F(CuttingOutput, BendLinesOfTheFlatPatternWithTheirBendValues) {
    const double a = 500, b = 300, r = 50, t = 10, depth = 300, angle = M_PI / 3, k = 0.333;
    const tag_t body = PlateFx::MakeBody([&] { return cuttingBendFxFlat(a, b, r, t, depth, angle); });
    ASSERT_NE(SOLID_ask_kernel_body(body), NULL_TAG);
    cuttingFxString(body, "VUZ_TYPE", ManPrepFx::kSheetType);
    cuttingFxString(OM_ask_object_tag(m_part), "PART_SECTIONNO", "sec12");
    PART_save(m_part);
    ASSERT_EQ(Run(BendConfig(), Summary()), 0);
    const Document owned = ValidFile();
    XML_document_t doc = owned.get();
    ASSERT_TRUE(doc);
    XML_node_t part = cuttingFxChildren(XML_ask_root(doc), "Part").front();
    double xmin = 1e9;
    for (XML_node_t line : cuttingFxChildren(cuttingFxChildren(part, "Loop").front(), "Line"))
        xmin = std::min({xmin, cuttingFxCoord(line, "StartPoint", "X"), cuttingFxCoord(line, "EndPoint", "X")});
    const std::vector<XML_node_t> markings = cuttingFxChildren(part, "Marking");
    ASSERT_EQ(markings.size(), 1u);
    const std::vector<XML_node_t> lines = cuttingFxChildren(markings[0], "Line");
    ASSERT_EQ(lines.size(), 1u);
    // Across the plate in the middle of the developed bend.
    const double middle = a + angle * (r + k * t) / 2;
    for (const char* end : {"StartPoint", "EndPoint"}) EXPECT_NEAR(cuttingFxCoord(lines[0], end, "X") - xmin, middle, 1e-4);
    EXPECT_NEAR(std::fabs(cuttingFxCoord(lines[0], "EndPoint", "Y") - cuttingFxCoord(lines[0], "StartPoint", "Y")), depth,
                1e-4);
    std::vector<std::string> values;
    for (XML_node_t property : cuttingFxChildren(markings[0], "Property"))
        if (XML_ask_attribute(property, "name") == "Bend")
            for (XML_node_t v : cuttingFxChildren(property, "Value")) values.push_back(XML_ask_text(v));
    // The top face is cut: the bend's inner side, turning up towards it.
    EXPECT_EQ(values, (std::vector<std::string>{"50.00", "60.00", "53.33", "50.00", "60.00", "60.0", "120.0", "Up"}));
    // Its label along it, clear of it, one unit along the line.
    bool labelled = false;
    for (XML_node_t label : cuttingFxChildren(part, "Label")) {
        if (cuttingFxText(label, "Text") != "R50.00") continue;
        labelled = true;
        const double x = cuttingFxCoord(label, "StartPoint", "X") - xmin;
        EXPECT_GT(std::fabs(x - middle), 1.0);
        EXPECT_LT(std::fabs(x - middle), 20.0);
        EXPECT_NEAR(std::fabs(cuttingFxCoord(label, "EndPoint", "Y") - cuttingFxCoord(label, "StartPoint", "Y")), 1.0,
                    1e-5);
    }
    EXPECT_TRUE(labelled);
}

// A bend whose faces on one side carry no bend data still writes its own
// radii, inner and outer apart, and its direction: the unmarked side takes
// the bend's data on the other cylinder.
TEST_F(CuttingOutput, ABendMarkedOnOneSideOnlyKeepsItsInnerAndOuterRadius) {
    for (const int unmarked : {SBSM_SIDE_outer, SBSM_SIDE_inner}) {
        SCOPED_TRACE(unmarked == SBSM_SIDE_outer ? "outer side unmarked" : "inner side unmarked");
        PART_close_all();
        m_part = PlateFx::NewPart((m_dir / "P-1.prt").string());
        CONTEXT_set_user_root_part(m_part);
        const tag_t body = PlateFx::MakeBody([&] {
            const tag_t flat = cuttingBendFxFlat(500, 300, 50, 10, 300, M_PI / 3);
            int n = 0;
            tag_t* faces = nullptr;
            QG_BODY_ask_faces(flat, &n, &faces);
            for (int i = 0; i < n; ++i) {
                SBSM_bend_data_s d;
                int deleted = 0;
                if (SBSM_UTIL_ask_face_bend_data(faces[i], &d) && d.side == unmarked)
                    QG_ENTITY_delete_attribs(faces[i], NULL_TAG, &deleted);
            }
            SM_free(faces);
            return flat;
        });
        ASSERT_NE(SOLID_ask_kernel_body(body), NULL_TAG);
        std::vector<SBSM_bend_line_s> bends;
        ASSERT_EQ(SBSM_UTIL_ask_bend_lines(SOLID_ask_kernel_body(body), &bends), 0);
        ASSERT_EQ(bends.size(), 1u);
        for (const tag_t face : bends[0].faces) {
            SBSM_bend_data_s d;
            ASSERT_TRUE(SBSM_UTIL_ask_face_bend_data(face, &d));
            ASSERT_NE(d.side, unmarked);
        }
        cuttingFxString(body, "VUZ_TYPE", ManPrepFx::kSheetType);
        cuttingFxString(OM_ask_object_tag(m_part), "PART_SECTIONNO", "sec12");
        PART_save(m_part);
        fs::remove(XmlPath());
        ASSERT_EQ(Run(BendConfig(), Summary()), 0);
        XML_document_t doc = nullptr;
        ASSERT_EQ(XML_parse_file(XmlPath().c_str(), "UTF-8", &doc), 0);
        std::unique_ptr<XML_document_s, void (*)(XML_document_t)> owned(doc, XML_free_document);
        const std::vector<XML_node_t> markings =
            cuttingFxChildren(cuttingFxChildren(XML_ask_root(doc), "Part").front(), "Marking");
        ASSERT_EQ(markings.size(), 1u);
        std::vector<std::string> values;
        for (XML_node_t property : cuttingFxChildren(markings[0], "Property"))
            if (XML_ask_attribute(property, "name") == "Bend")
                for (XML_node_t v : cuttingFxChildren(property, "Value")) values.push_back(XML_ask_text(v));
        EXPECT_EQ(values,
                  (std::vector<std::string>{"50.00", "60.00", "53.33", "50.00", "60.00", "60.0", "120.0", "Up"}));
    }
}

// Output curves: every curve carrying the attribute a directive's "Title"
// names is a marking of its own, written after the reference lines and
// before the user curves, labelled with the text the directive's other
// Values compose; a curve off the plate's face is left out.
TEST_F(CuttingOutput, OutputCurveDirectivesWriteTheirCurvesWithComposedLabels) {
    MakeFixture();
    const tag_t weld = cuttingFxLine(100, 150, 500, 150, nullptr);
    cuttingFxString(weld, "CUT_MARK", "W1");
    Attr::SetUserAttribute(weld, "", "WELD_LEN", Attr::Value(12.5));
    Attr::SetUserAttribute(weld, "", "WELD_NO", Attr::Value(7));
    cuttingFxString(cuttingFxLine(100, 300, 200, 300, nullptr, 50), "CUT_MARK", "above the plate");
    PART_save(m_part);
    std::string config = WriteConfig(
        "<Directive name=\"MarkingLineLabel\">",
        "<Directive name=\"OutputCurve\"><Value name=\"Title\">CUT_MARK</Value><Value orvoattribute=\"CUT_MARK\"/>"
        "<Value>/</Value><Value orvoattribute=\"WELD_NO\"/><Value orvoattribute=\"WELD_LEN\" "
        "orvodynamic=\"OrvoUnits\"/><Value>:</Value></Directive>"
        "<Directive name=\"LinearCharFormat\"><Value>%.1f</Value></Directive>"
        "<Directive name=\"IntegerCharFormat\"><Value>%03d</Value></Directive>"
        "<Directive name=\"MarkingLineLabel\">");
    std::string text = cuttingFxFile(config);
    text.replace(text.find("<Value name=\"FontSizeScaleMarking\">"), 0, "<Value name=\"FontSizeScaleUser\">0.2</Value>");
    std::ofstream(config) << text;
    ASSERT_EQ(Run(config, Summary()), 0);
    const Document owned = ValidFile();
    XML_document_t doc = owned.get();
    ASSERT_TRUE(doc);
    XML_node_t part = cuttingFxChildren(XML_ask_root(doc), "Part").front();
    const std::vector<XML_node_t> markings = cuttingFxChildren(part, "Marking");
    ASSERT_EQ(markings.size(), 4u);
    EXPECT_EQ(cuttingFxText(cuttingFxChildren(markings[1], "Property").front(), "Value"), "250 FR12");
    EXPECT_EQ(XML_ask_attribute(cuttingFxChildren(markings[3], "Property").front(), "name"), "UserScribe");
    const std::vector<XML_node_t> lines = cuttingFxChildren(markings[2], "Line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(cuttingFxCoord(lines[0], "StartPoint", "X"), 100.0);
    EXPECT_DOUBLE_EQ(cuttingFxCoord(lines[0], "EndPoint", "X"), 500.0);
    EXPECT_DOUBLE_EQ(cuttingFxCoord(lines[0], "EndPoint", "Y"), 150.0);
    // The label: attribute, text, integer and real through the label
    // formats, then the dynamic value, then the Value's own text.
    int found = 0;
    for (XML_node_t label : cuttingFxChildren(part, "Label")) {
        if (cuttingFxText(label, "Text") != "W1/00712.5millimeters:") continue;
        ++found;
        const double y = cuttingFxCoord(label, "StartPoint", "Y");
        EXPECT_GT(std::fabs(y - 150), 1.0);
        EXPECT_LT(std::fabs(y - 150), 20.0);
        EXPECT_NEAR(cuttingFxCoord(label, "EndPoint", "X") - cuttingFxCoord(label, "StartPoint", "X"), 1.0, 1e-5);
    }
    EXPECT_EQ(found, 1);
}

// --- tables ------------------------------------------------------------------------

TEST(CuttingTables, FormatsTranslationsAndArcPieces) {
    struct FormatCase {
        const char* format;
        char kind;
        bool safe;
    };
    for (const FormatCase& c : {FormatCase{" %.5f", 'f', true}, {"%-10.3e", 'f', true}, {"x=%g%%", 'f', true},
                                {" %d", 'd', true}, {"%5i", 'd', true}, {"%s", 'f', false}, {"%n%f", 'f', false},
                                {"%*d", 'd', false}, {"%f %f", 'f', false}, {"no conversion", 'f', false},
                                {"%d", 'f', false}, {"%.2f", 'd', false}, {"%ld", 'd', false}})
        EXPECT_EQ(MO::FormatIsSafe(c.format, c.kind), c.safe) << c.format;

    MO::ResetState();
    MO::State().customText = "(inches,in)(New,created)(Up to Date,same)";
    EXPECT_EQ(MO::Translate("New"), "created");
    EXPECT_EQ(MO::Translate("inches"), "in");
    EXPECT_EQ(MO::Translate("Up to Date"), "same");
    EXPECT_EQ(MO::Translate("Updated"), "Updated");
    MO::State().customText = "(Up,)";
    EXPECT_EQ(MO::Translate("Up"), "");

    const double quarter = 3.141592653589793 / 2;
    struct PieceCase {
        double q;
        int pieces;
    };
    for (const PieceCase& c : {PieceCase{0.6, 2}, {1.4, 1}, {1.0, 1}, {2.0, 2}, {2.6, 3}, {0.3, 1}})
        EXPECT_EQ(MO::ArcPieces(c.q * quarter, quarter), c.pieces) << c.q;
    EXPECT_EQ(MO::ArcPieces(10.0, 0.0), 1);
    MO::ResetState();
}

TEST(CuttingTables, ClockwiseFlagAndCollinearPoints) {
    MO::ResetState();
    MO::State().distanceTolerance = 0.01;
    MO::State().lengthTolerance = 1e-6;
    const double c[2] = {0, 0};
    struct ArcCase {
        double s[2], m[2], e[2];
        const char* flag;
    };
    const double r = std::sqrt(0.5);
    for (const ArcCase& a : {ArcCase{{1, 0}, {r, r}, {0, 1}, "0"},      // a quarter counter-clockwise
                             ArcCase{{0, 1}, {r, r}, {1, 0}, "1"},      // the same backwards
                             ArcCase{{1, 0}, {0, 1}, {-1, 0}, "0"},     // a half: the middle tells
                             ArcCase{{1, 0}, {0, -1}, {-1, 0}, "1"},
                             ArcCase{{0, 1}, {-1, 0}, {1, 0}, "0"},     // three quarters counter-clockwise
                             ArcCase{{1, 0}, {-1, 0}, {1, 0}, "0"}})    // closed
        EXPECT_STREQ(MO::ClockwiseFlag(a.s, a.m, a.e, c), a.flag) << a.s[0] << "," << a.s[1] << " " << a.e[0] << ","
                                                                   << a.e[1];

    double centre[3], normal[3];
    const double p0[3] = {0, 0, 0}, p1[3] = {5, 0, 0}, p2[3] = {10, 0, 0}, q1[3] = {5, 5, 0}, q2[3] = {10, 0, 0};
    EXPECT_EQ(MO::CircleThrough(p0, p1, p2, centre, normal), MO::kCollinear);
    ASSERT_EQ(MO::CircleThrough(p0, q1, q2, centre, normal), 0);
    EXPECT_NEAR(centre[0], 5, 1e-12);
    EXPECT_NEAR(centre[1], 0, 1e-12);
    EXPECT_NEAR(normal[2], -1, 1e-12);
    MO::ResetState();
}

class CuttingCurves : public CuttingOutput {};

// Filling and resetting Values level by level, on two curves of the work
// part and the run's dynamic values.
TEST_F(CuttingCurves, FillLevelThenDynamicValueAndResetOfItsLevelOnly) {
    MO::ResetState();
    const fs::path config = m_dir / "levels.xml";
    std::ofstream(config) << "<C><Property destination=\"Part\">"
                             "<Value name=\"a\" orvoattribute=\"GRADE\"/>"
                             "<Value name=\"both\" orvoattribute=\"GRADE\" orvodynamic=\"PlateSide\"/>"
                             "<Value name=\"n\" orvoattribute=\"COUNT\"/>"
                             "<Value name=\"fixed\">kept</Value></Property>"
                             "<Directive name=\"XMLFileName\"><Value orvoattribute=\"GRADE\"/><Value>.xml</Value></Directive>"
                             "<Directive name=\"RealFormat\"><Value orvoattribute=\"GRADE\"/></Directive></C>";
    MO::ParseConfiguration(config.string());
    MO::LoadDirectives(true);
    const tag_t first = cuttingFxLine(0, 0, 10, 0, nullptr), second = cuttingFxLine(0, 0, 0, 10, nullptr);
    cuttingFxString(first, "GRADE", "A");
    cuttingFxString(second, "GRADE", "AH36");
    Attr::SetUserAttribute(second, "", "COUNT", Attr::Value(7));
    MO::State().dynamic[MO::DynPlateSide] = "Cutting";
    MO::FillLevel("marking_level", false, {first, second});
    auto values = [] {
        std::vector<std::string> out;
        XML_node_t p = XML_find_elements_by_tag_name(XML_ask_document_node(MO::State().config), "Property").front();
        for (XML_node_t v : XML_find_elements_by_tag_name(p, "Value")) out.push_back(XML_ask_text(v));
        return out;
    };
    // The last object that has the attribute wins; the dynamic value comes
    // after the attribute; integers through IntegerFormat.
    EXPECT_EQ(values(), (std::vector<std::string>{"AH36", "Cutting", " 7", "kept"}));
    // First-group directives are reloaded after the fill; the second group
    // is never filled.
    EXPECT_EQ(MO::State().xmlFileName, "AH36.xml");
    EXPECT_EQ(MO::State().realFormat, " %.5f");
    // A reset of another level leaves them; of their level clears them.
    MO::ResetLevel("part_level");
    EXPECT_EQ(values()[0], "AH36");
    MO::ResetLevel("marking_level");
    EXPECT_EQ(values(), (std::vector<std::string>{"", "", "", "kept"}));
    EXPECT_EQ(MO::State().xmlFileName, "AH36.xml") << "until the next fill reloads it";
    MO::FillLevel("part_level", false, {first});
    EXPECT_EQ(MO::State().xmlFileName, "A.xml");
    // A logical attribute cannot be written as a value.
    Attr::SetUserAttribute(first, "", "COUNT", Attr::Value::Boolean(true));
    try {
        MO::FillLevel("curve_level", false, {first});
        ADD_FAILURE() << "a logical attribute was filled";
    } catch (Error::Exception& e) {
        e.Acknowledge();
        EXPECT_EQ(e.askCode(), ATTR_ERR_UNEXPECTED_TYPE);
    }
    MO::ResetState();
}

// Records of the approximation with an algorithm other than the host's
// simplification, on curves of the work part.
TEST_F(CuttingCurves, ApproximationRecords) {
    MO::ResetState();
    MO::RunState& s = MO::State();
    s.algorithm = "Polyline";
    s.tolerance = s.distanceTolerance = 0.01;
    auto ref = [](tag_t curve) {
        MO::CurveRef r;
        r.curve = CURVE_ask_kernel_curve(curve);
        CURVE_ask_interval(curve, r.interval.value);
        return r;
    };
    const double rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const tag_t matrix = ES_create_matrix_in_part(m_part, rows);
    const double origin[3] = {0, 0, 0};
    // A full circle of radius 50: two half circles.
    const std::vector<MO::Segment> circle = MO::Approximate(ref(CURVE_create_arc(matrix, origin, 50, 0, 2 * M_PI)));
    ASSERT_EQ(circle.size(), 2u);
    for (const MO::Segment& seg : circle) EXPECT_EQ(seg.isArc, 1);
    EXPECT_NEAR(circle[0].end[0], -50, 1e-9);
    EXPECT_NEAR(circle[0].mid[1], 50, 1e-9);
    // A quarter of radius 150 (above largeradius 99): approximated by
    // records of the polyline, each at least minstep long, as arcs.
    const std::vector<MO::Segment> large = MO::Approximate(ref(CURVE_create_arc(matrix, origin, 150, 0, M_PI / 2)));
    ASSERT_GT(large.size(), 1u);
    for (const MO::Segment& seg : large) {
        EXPECT_EQ(seg.isArc, 1);
        EXPECT_NEAR(std::hypot(seg.mid[0], seg.mid[1]), 150, 1e-6);
    }
    EXPECT_NEAR(large.front().start[0], 150, 1e-9);
    EXPECT_NEAR(large.back().end[1], 150, 1e-9);
    // A whole circle of radius 150 run from the parameter 1.0 round to
    // 1.0 + 2 pi: the first record starts where the curve does, and each
    // record starts where the one before ends, the last closing the circle.
    MO::CurveRef round = ref(CURVE_create_arc(matrix, origin, 150, 0, 2 * M_PI));
    round.interval.value[0] = 1.0;
    round.interval.value[1] = 1.0 + 2 * M_PI;
    const std::vector<MO::Segment> turned = MO::Approximate(round);
    ASSERT_GT(turned.size(), 2u);
    EXPECT_NEAR(turned.front().start[0], 150 * std::cos(1.0), 1e-9);
    EXPECT_NEAR(turned.front().start[1], 150 * std::sin(1.0), 1e-9);
    for (std::size_t i = 0; i < turned.size(); ++i) {
        const MO::Segment& next = turned[(i + 1) % turned.size()];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(turned[i].end[k], next.start[k], 1e-9) << i;
        EXPECT_NEAR(std::hypot(turned[i].mid[0], turned[i].mid[1]), 150, 1e-6) << i;
        // Each mid point lies between its ends, on the short way round.
        const double chord = std::hypot(turned[i].end[0] - turned[i].start[0], turned[i].end[1] - turned[i].start[1]);
        EXPECT_LT(std::hypot(turned[i].mid[0] - turned[i].start[0], turned[i].mid[1] - turned[i].start[1]), chord) << i;
    }
    // A spline shorter than minstep: one record.
    double poles[12] = {0, 0, 0, 0.001, 0.001, 0, 0.002, -0.001, 0, 0.003, 0, 0};
    int mult[2] = {4, 4};
    double knots[2] = {0, 1};
    QG_BCURVE_sf_t sf{3, 4, 3, 0, poles, 0, 2, mult, knots, 0, 0, 0, 0};
    tag_t kernel = 0;
    ASSERT_EQ(QG_BCURVE_create(&sf, &kernel), 0);
    const double interval[2] = {0, 1};
    const std::vector<MO::Segment> shortSpline = MO::Approximate(ref(CURVE_create_from_kernel(kernel, interval)));
    EXPECT_EQ(shortSpline.size(), 1u);
    // A kernel entity that is no curve is refused with its message.
    const double at[3] = {0, 0, 0};
    tag_t point = 0;
    ASSERT_EQ(QG_POINT_create(at, &point), 0);
    BASE_LISTWIN_open_device_no_header();
    MO::CurveRef notCurve;
    notCurve.curve = point;
    EXPECT_FALSE(MO::WriteCurve(nullptr, notCurve, true));
    EXPECT_TRUE(cuttingFxListed("Invalid curve type"));
    BASE_LISTWIN_close_device();
    MO::ResetState();
}

}  // namespace
