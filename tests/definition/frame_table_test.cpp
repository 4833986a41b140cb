// The frame table: the example grid with the records of a configuration file
// equals its golden table; the units and the longitudinal families as the
// part has them; a table that cannot be written is the commit's failure and
// leaves the old table.
#include <gtest/gtest.h>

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
    int Write(const std::string& config, const std::string& output) {
        PART_part* work = CONTEXT_ask_work_part();
        auto* b = ShipJA::FrameBarOutBuilderFactory::Create(PART_ask_cm_part_of_part_p(work), nullptr);
        b->SetConfigFile(UString(config.c_str()));
        b->SetOutputFile(UString(output.c_str()));
        return GridFx::Commit(b);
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
    // A configuration file that cannot be read adds no records.
    ASSERT_EQ(Write(dir + "/missing.xml", dir + "/frames.xml"), 0);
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
    // A folder in the way of the table.
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/taken'").c_str()), 0);
    EXPECT_EQ(Write("", dir + "/taken"), XML_ERR_WRITE);
    // An edit after the last table, then a failing write: the old table stays whole.
    Frames<ShipJA::ZFrameBuilderFactory>("LZ", nullptr, {{2, 800}});
    EXPECT_EQ(Write("", dir + "/missing/frames.xml"), XML_ERR_WRITE);
    EXPECT_EQ(Read(dir + "/frames.xml"), old);
}

}  // namespace
