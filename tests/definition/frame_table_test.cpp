// The frame table: the example grid with the records of a configuration file
// equals its golden table; the units and the longitudinal families as the
// part has them; a table that cannot be written is the commit's failure and
// leaves the old table.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "ship/no/ind/ShipJA_FrameBarOutBuilder_SchemaRegistrant.h"
#include "vemo/builder.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/xml.h"

using namespace Vemo;
using GridFx::Row;
using ShipJA::TransFrameBuilder;

namespace {

const std::string kFixtures = std::string(KEELFORM_FIXTURES) + "/frame_table/";

std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FrameTable : public ::testing::Test {
protected:
    void SetUp() override {
        name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dir = ::testing::TempDir() + "frame_table_" + name;
        ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    }
    void TearDown() override { PART_close_all(); }

    // Frames named `attrib` with the rows given, through the builder of the
    // factory.
    template <typename Factory>
    void Frames(const char* attrib, const char* suffix, const std::vector<Row>& positive,
                const std::vector<Row>& negative = {}, int reverse = 1000) {
        ASSERT_EQ(GridFx::CommitFrames<Factory>(nullptr,
                                                [&](TransFrameBuilder* b) {
                                                    b->SetNegateFrame(reverse);
                                                    TEXT_p_t a = UString(attrib).copy();
                                                    b->SetAttribName(a);
                                                    TEXT_free(a);
                                                    if (suffix) {
                                                        TEXT_p_t s = UString(suffix).copy();
                                                        b->SetFeatureNameSuffix(s);
                                                        TEXT_free(s);
                                                    }
                                                    GridFx::AddRows(b, true, positive);
                                                    GridFx::AddRows(b, false, negative);
                                                }),
                  0);
    }

    // The grid of the example journal: main dimensions and transverse frames
    // FR.
    void ExampleGrid(int units = PART_UNITS_METRIC) {
        GridFx::NewPart(name, units);
        ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) {
                      b->SetGridID(UString("GRID"));
                      GridFx::SetValue(b->GetXMax(), 30000);
                      GridFx::SetValue(b->GetForwardPerpendicular(), 28000);
                      GridFx::SetValue(b->GetWaterline(), 1800);
                      GridFx::SetValue(b->GetMidship(), 14000);
                  }),
                  0);
        Frames<ShipJA::TransFrameBuilderFactory>("FR", nullptr, {{5, 700}, {10, 600}}, {{2, 500}}, 100);
    }

    // The commit's code, through the host's builder commit as a journal has it.
    int Write(const std::string& config, const std::string& output) { return Commit(config, output).code; }

    struct Outcome {
        int code = 0;
        std::string text;  // the failure's text, as a journal reports it
    };
    static Outcome Commit(const std::string& config, const std::string& output) {
        PART_part* work = CONTEXT_ask_work_part();
        auto* b = ShipJA::FrameBarOutBuilderFactory::Create(PART_ask_cm_part_of_part_p(work), nullptr);
        b->SetConfigFile(UString(config.c_str()));
        b->SetOutputFile(UString(output.c_str()));
        Outcome out;
        try {
            JAX_commit_builder(b);
        } catch (Error::Exception& e) {
            out.code = e.askCode();
            out.text = e.askText();
        }
        JAX_destroy_builder(b);
        return out;
    }

    // The texts of the elements `leaf` below the section `section` of a table.
    static std::vector<std::string> Texts(const std::string& table, const char* section, const char* leaf) {
        XML_document_t doc = nullptr;
        std::vector<std::string> out;
        EXPECT_EQ(XML_parse_file(table.c_str(), nullptr, &doc), 0);
        if (!doc) return out;
        for (XML_node_t s : XML_find_elements_by_tag_name(XML_ask_root(doc), section))
            for (XML_node_t e : XML_find_elements_by_tag_name(s, leaf))
                out.push_back(XML_ask_node_value(XML_ask_first_child(e)));
        XML_free_document(doc);
        return out;
    }

    std::string name, dir;
};

TEST_F(FrameTable, TheExampleGridWithTwoTicRecordsEqualsItsGoldenTable) {
    ExampleGrid();
    Frames<ShipJA::YFrameBuilderFactory>("LY", "A", {{2, 1000}});
    ASSERT_EQ(Write(kFixtures + "config.xml", dir + "/frames.xml"), 0);
    EXPECT_EQ(Read(dir + "/frames.xml"), Read(kFixtures + "example_grid.xml"));
}

TEST_F(FrameTable, TheHeaderTellsThePartUnits) {
    struct Case {
        int units;
        const char* text;
    } cases[] = {{PART_UNITS_METRIC, "MM"}, {PART_UNITS_ENGLISH, "INCHES"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExampleGrid(c.units);
        ASSERT_EQ(Write("", dir + "/frames.xml"), 0);
        EXPECT_EQ(Texts(dir + "/frames.xml", "QPLDATAFILE", "MAPPING_FILE_UNITS"), std::vector<std::string>{c.text});
        PART_close_all();
    }
}

TEST_F(FrameTable, LongitudinalFramesHoldYThenZ) {
    ExampleGrid();
    // Z frames only: the section holds them, and no Y record.
    Frames<ShipJA::ZFrameBuilderFactory>("LZ", nullptr, {{2, 800}});
    // No configuration file: no records.
    ASSERT_EQ(Write("", dir + "/frames.xml"), 0);
    EXPECT_EQ(Texts(dir + "/frames.xml", "LONGITUDINALFRAMES", "IDENTIFIER"),
              (std::vector<std::string>{"LFZ_1", "LFZ_2"}));
    EXPECT_EQ(Texts(dir + "/frames.xml", "LONGITUDINALFRAMES", "ABS_POSITION"),
              (std::vector<std::string>{"800.000", "1600.000"}));
    EXPECT_TRUE(Texts(dir + "/frames.xml", "NewDataSet", "TIC_RECORD").empty());
    // With Y frames as well, the Y records come first.
    Frames<ShipJA::YFrameBuilderFactory>("LY", "A", {{1, 1000}});
    ASSERT_EQ(Write("", dir + "/frames.xml"), 0);
    EXPECT_EQ(Texts(dir + "/frames.xml", "LONGITUDINALFRAMES", "IDENTIFIER"),
              (std::vector<std::string>{"LFY_-1_A", "LFY_0_A", "LFY_1_A", "LFZ_1", "LFZ_2"}));
}

TEST_F(FrameTable, ATableThatCannotBeWrittenFailsTheCommitAndKeepsTheOldOne) {
    ExampleGrid();
    ASSERT_EQ(Write("", dir + "/frames.xml"), 0);
    std::string old = Read(dir + "/frames.xml");
    // The folder does not exist: the writer's code, not success.
    EXPECT_EQ(Write("", dir + "/missing/frames.xml"), XML_ERR_WRITE);
    // An edit after the last table, then a failing write: the old table stays whole.
    Frames<ShipJA::ZFrameBuilderFactory>("LZ", nullptr, {{2, 800}});
    EXPECT_EQ(Write("", dir + "/missing/frames.xml"), XML_ERR_WRITE);
    EXPECT_EQ(Read(dir + "/frames.xml"), old);
}

// The table goes where an earlier table or nothing is; the user's files,
// the parts and the session's own files are refused by name and reason, and
// stay as they were.
TEST_F(FrameTable, ATableIsNeverWrittenOverAUsersPartOrAnythingButARegularFile) {
    ExampleGrid();
    PART_part* work = CONTEXT_ask_work_part();
    const std::string workFile = PART_ask_filename_of_part(work);
    std::remove(workFile.c_str());
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/folder'").c_str()), 0);
    ASSERT_EQ(std::system(("printf 'keep' > '" + dir + "/kept.xml' && chmod 444 '" + dir + "/kept.xml'").c_str()), 0);
    ASSERT_EQ(std::system(("printf '<NewDataSet/>' > '" + dir + "/target.xml' && ln -s target.xml '" + dir +
                           "/link.xml'").c_str()),
              0);
    ASSERT_EQ(std::system(("mkfifo '" + dir + "/fifo'").c_str()), 0);
    std::ofstream(dir + "/notes.txt") << "PMAN_Ship_Number = 100\n";
    // A part file that is not open in the session: a copy of a saved part.
    PART_save(work);
    ASSERT_EQ(std::system(("cp '" + workFile + "' '" + dir + "/other.prt'").c_str()), 0);
    std::remove(workFile.c_str());
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {
        {dir + "/folder", "it is a folder"},
        {dir + "/kept.xml", "it is read-only"},
        {dir + "/link.xml", "it is a symbolic link"},
        {dir + "/fifo", "it is a FIFO"},
        {dir + "/other.prt", "it is a part file"},
        // Any other file of the user's: an earlier table is XML.
        {dir + "/notes.txt", "it is not an XML document"},
        // The work part not yet saved: its file is the part's all the same.
        {workFile, "it is the file of the part"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string before = c.path == dir + "/fifo" || c.path == dir + "/folder" ? "" : Read(c.path);
        Outcome r = Commit("", c.path);
        EXPECT_EQ(r.code, XML_ERR_WRITE);
        EXPECT_NE(r.text.find(c.path), std::string::npos) << r.text;
        EXPECT_NE(r.text.find(c.reason), std::string::npos) << r.text;
        if (!before.empty()) {
            EXPECT_EQ(Read(c.path), before);
        }
    }
    struct stat st;
    EXPECT_NE(stat(workFile.c_str(), &st), 0) << "a table took the place of the work part's file";
    EXPECT_EQ(Read(dir + "/target.xml"), "<NewDataSet/>");
    // An earlier table, and a new file, take the table.
    EXPECT_EQ(Commit("", dir + "/target.xml").code, 0);
    EXPECT_EQ(Commit("", dir + "/new.xml").code, 0);
    EXPECT_EQ(Read(dir + "/target.xml"), Read(dir + "/new.xml"));
}

// The configuration a table is made from is never the table's place, under
// whatever name: the commit fails with the path and the reason, the
// configuration and the earlier table stay byte for byte.
TEST_F(FrameTable, AConfigurationIsNeverReplacedByTheTableItConfigures) {
    ExampleGrid();
    const std::string config = dir + "/config.xml", table = dir + "/frames.xml", other = dir + "/other.xml";
    ASSERT_EQ(std::system(("cp '" + kFixtures + "config.xml' '" + config + "' && cp '" + kFixtures +
                           "config.xml' '" + other + "' && ln '" + config + "' '" + dir + "/hard.xml'")
                              .c_str()),
              0);
    ASSERT_EQ(Write(config, table), 0);
    const std::string configBytes = Read(config), tableBytes = Read(table);
    struct Case {
        const char* what;
        std::string config, output;
        const char* reason;
    };
    const Case cases[] = {
        {"one name for both", config, config, "it is read by this commit"},
        {"another spelling", config, dir + "/./config.xml", "it is read by this commit"},
        {"a link", config, dir + "/hard.xml", "it is read by this commit"},
        // The names swapped: the table is read as the configuration, and
        // the configuration is no earlier table.
        {"the names swapped", table, config,
         "it is an XML document of another kind (its root element is CONFIGURATION, not NewDataSet)"},
        {"a configuration the commit does not read", config, other,
         "it is an XML document of another kind (its root element is CONFIGURATION, not NewDataSet)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = Commit(c.config, c.output);
        EXPECT_EQ(r.code, XML_ERR_WRITE);
        EXPECT_NE(r.text.find("Cannot write " + c.output + ": " + c.reason), std::string::npos) << r.text;
        EXPECT_EQ(Read(config), configBytes);
        EXPECT_EQ(Read(other), configBytes);
        EXPECT_EQ(Read(table), tableBytes);
    }
    // Read once, then written in a later commit: an earlier table like any.
    EXPECT_EQ(Commit(table, table).code, XML_ERR_WRITE);
    EXPECT_EQ(Write(config, table), 0);
}

// A grid id the table cannot hold as XML (bytes that are not UTF-8, a
// control character) fails the commit naming the id and its element, and the
// earlier table stays; any other id is written and reads back as it is.
TEST_F(FrameTable, AGridIdXmlCannotHoldFailsTheCommit) {
    struct Case {
        const char* what;
        std::string id;
        const char* shown;  // null: written
    };
    const Case cases[] = {
        {"Latin-1", "SKIB\xC5", "\"SKIB\\xC5\" of <GRIDID> holds the byte 0xC5"},
        {"a control character", std::string("GRID\x07", 5), "\"GRID\\x07\" of <GRIDID> holds the control character 0x07"},
        {"UTF-8", "SKIB\xC3\x85", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridFx::NewPart(name);
        ASSERT_EQ(Write("", dir + "/frames.xml"), 0);
        const std::string old = Read(dir + "/frames.xml");
        ASSERT_EQ(GridFx::MakeMainDimensions([&](ShipJA::MainDimensionsBuilder* b) { b->SetGridID(UString(c.id.c_str())); }),
                  0);
        Outcome r = Commit("", dir + "/frames.xml");
        if (c.shown) {
            EXPECT_EQ(r.code, XML_ERR_BAD_TEXT);
            EXPECT_NE(r.text.find("Cannot write " + dir + "/frames.xml: the text " + c.shown), std::string::npos)
                << r.text;
            EXPECT_EQ(Read(dir + "/frames.xml"), old);
        } else {
            ASSERT_EQ(r.code, 0) << r.text;
            // The XML parser reads only well-formed files.
            EXPECT_EQ(Texts(dir + "/frames.xml", "QPLDATAFILE", "GRIDID"), std::vector<std::string>{c.id});
        }
        PART_close_all();
    }
}

// A configuration the table cannot copy fails the commit, naming the file
// and why, instead of a table without its records that looks whole; the
// table written before stays.
TEST_F(FrameTable, AConfigurationThatCannotBeReadFailsTheCommit) {
    ExampleGrid();
    ASSERT_EQ(Write("", dir + "/frames.xml"), 0);
    const std::string old = Read(dir + "/frames.xml");
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/folder' && mkfifo '" + dir + "/fifo'").c_str()), 0);
    std::ofstream(dir + "/empty.xml").close();
    std::ofstream(dir + "/words.xml") << "TIC_RECORD NAME TIC_AFT\n";
    // Entities would be expanded on every read of a record, or copied into
    // the table unexpanded where nothing declares them.
    std::ofstream(dir + "/entities.xml") << "<!DOCTYPE C [<!ENTITY yard \"Yard\">]>\n"
                                            "<C><TIC_RECORD><NAME>&yard;</NAME></TIC_RECORD></C>\n";
    std::ofstream(dir + "/external.xml") << "<!DOCTYPE C SYSTEM \"yard.dtd\">\n"
                                            "<C><TIC_RECORD><NAME>&yard;</NAME></TIC_RECORD></C>\n";
    struct Case {
        std::string config;
        int code;
        const char* reason;
    };
    const Case cases[] = {
        {dir + "/missing.xml", 3685078, "No such file"},
        {dir + "/folder", 3685077, "it is a folder"},
        // A FIFO is refused at once: nothing waits for a writer.
        {dir + "/fifo", 3685077, "not a regular file"},
        {dir + "/empty.xml", 3685077, "empty"},
        {dir + "/words.xml", 3685077, "line 1"},
        {dir + "/entities.xml", 3685077, "line 1: it declares the entity \"yard\""},
        {dir + "/external.xml", 3685077, "line 2: it refers to the entity \"yard\", which it does not declare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        Outcome r = Commit(c.config, dir + "/frames.xml");
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.text.find(c.config), std::string::npos) << r.text;
        EXPECT_NE(r.text.find(c.reason), std::string::npos) << r.text;
        EXPECT_EQ(Read(dir + "/frames.xml"), old);
    }
}

// The configuration is read in the encoding it declares; its texts reach the
// table as UTF-8.
TEST_F(FrameTable, AConfigurationIsReadInTheEncodingItDeclares) {
    ExampleGrid();
    // "TIC_ÅRE" and "Märke" in UTF-8.
    const std::string name = "TIC_\xc3\x85RE", value = "M\xc3\xa4rke";
    auto utf16 = [](const std::string& ascii, const std::u16string& text) {
        std::string out = "\xff\xfe";  // little-endian byte-order mark
        std::u16string all = std::u16string(ascii.begin(), ascii.end()) + text;
        for (char16_t c : all) {
            out += static_cast<char>(c & 0xff);
            out += static_cast<char>(c >> 8);
        }
        return out;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-16", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
                         u"<C><TIC_RECORD><NAME>TIC_\u00c5RE</NAME><VALUE>M\u00e4rke</VALUE></TIC_RECORD></C>")},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                       "<C><TIC_RECORD><NAME>TIC_\xc5RE</NAME><VALUE>M\xe4rke</VALUE></TIC_RECORD></C>\n"},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<C><TIC_RECORD><NAME>" + name + "</NAME><VALUE>" +
                      value + "</VALUE></TIC_RECORD></C>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string config = dir + "/config.xml";
        std::ofstream(config, std::ios::binary) << c.bytes;
        Outcome r = Commit(config, dir + "/frames.xml");
        ASSERT_EQ(r.code, 0) << r.text;
        EXPECT_EQ(Texts(dir + "/frames.xml", "TIC_RECORD", "NAME"), std::vector<std::string>{name});
        EXPECT_EQ(Texts(dir + "/frames.xml", "TIC_RECORD", "VALUE"), std::vector<std::string>{value});
    }
}

}  // namespace
