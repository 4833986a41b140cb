// The frame-bar data set of the earlier build, read back from the file the
// commit writes: the ship data found or made, the configuration records, the
// plane records, the bad input that makes neither instance nor file, and the
// failures that leave an earlier file as it was.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "jax_legacy_builders.h"
#include "legacy_fixture.h"
#include "vemo/attr.h"
#include "vemo/datum.h"
#include "vemo/entity_search.h"
#include "vemo/error.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/rule_value.h"
#include "vemo/xml.h"
#include "ship/no/ind/Ship_FrameBarOutBuilder_SchemaRegistrant.h"

using namespace Vemo;
using LegacyFx::LegacyRules;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file fails a comparison with
// real text instead of stopping the test.
std::string ReadFrameBarFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream truncates an existing file and closes at the end of the statement, so the
// text is complete before a commit reads it.
void WriteFrameBarFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

bool FrameBarFileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Writes tags as a list in the rule language: tags 12 and 15 give "{hostpointer(12),
// hostpointer(15)}", and no tags give "{}".
std::string Hostpointers(const std::vector<tag_t>& tags) {
    std::string list = "{";
    for (std::size_t i = 0; i < tags.size(); ++i)
        list += (i ? ", hostpointer(" : "hostpointer(") + std::to_string(tags[i]) + ")";
    return list + "}";
}

// A test fills the part, takes a Builder that already points at m_out, runs Commit and then reads
// the file or counts instances. The tags kept here belong to the current part, so they are stale
// once NewPart has run, until MainPlanes fills them in again.
class LegacyFrameBar : public LegacyRules {
public:
    void SetUp() override {
        LegacyRules::SetUp();
        m_out = ::testing::TempDir() + "legacy_frame_bar.xml";
        m_config = ::testing::TempDir() + "legacy_frame_bar_config.xml";
        // The file names are the same for each test, so leftovers are removed first; otherwise a
        // file from an earlier test could satisfy a check or break the ones that expect none.
        std::remove(m_out.c_str());
        std::remove(m_config.c_str());
    }

    // The nine main planes, the top one in the "SPC" set and in `linkedSet`.
    void MainPlanes(const char* linkedSet = "GSD_GRID") {
        // The nine planes share one origin and one orientation. Only their names tell them apart,
        // which is enough for tests that look at how planes are found.
        static const double kAxes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const double origin[3] = {0, 0, 0};
        for (const char* name : {"X", "Y", "Z", "X_MIN", "X_MAX", "Y_MIN", "Y_MAX", "Z_MIN", "Z_MAX"}) {
            tag_t plane = DPLANE_create_fixed(origin, kAxes);
            OBJ_set_name(plane, name);
            m_planes[name] = plane;
        }
        tag_t spc = PART_create_ref_set(m_part, "SPC", nullptr, nullptr);
        REFSET_add_members(spc, 1, &m_planes["Z_MAX"]);
        // A null linkedSet leaves the top plane in "SPC" alone, which is one of the failures
        // tested below.
        if (linkedSet) {
            m_linkedSet = PART_create_ref_set(m_part, linkedSet, nullptr, nullptr);
            REFSET_add_members(m_linkedSet, 1, &m_planes["Z_MAX"]);
        }
    }
    tag_t SolidBody() {
        QG_AXIS2_sf_t frame = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
        tag_t block = NULL_TAG;
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a tag.
        EXPECT_EQ(QG_BODY_create_solid_block(1, 1, 1, &frame, &block), 0);
        return SOLID_create_free_body(m_part, block);
    }
    // A plane of the grid with its text attributes.
    tag_t Plane(const std::vector<std::pair<const char*, const char*>>& attributes) {
        static const double kAxes[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
        const double origin[3] = {0, 0, 0};
        tag_t plane = DPLANE_create_fixed(origin, kAxes);
        // Each value is stored as text, numbers included, so "-1.5" can be compared with the file
        // character for character.
        for (const auto& a : attributes) Attr::SetUserAttribute(plane, "GSD", a.first, Attr::Value(UString(a.second)));
        return plane;
    }
    Ship::FrameBarOutBuilder* Builder() {
        auto* b = Ship::FrameBarOutBuilderFactory::Create(Cm(), nullptr);
        LegacyFx::Text out(m_out.c_str());
        b->SetOutputFile(out);
        return b;
    }
    // The code the commit raised; 0 when it returned.
    int Commit(Ship::FrameBarOutBuilder* b) {
        // Turns a raised error into a plain number that a test can compare. A nonzero return
        // without an exception is reported by the EXPECT, and the function still gives 0.
        // Exceptions of other types pass through to the test framework.
        try {
            EXPECT_EQ(b->commit_feature(nullptr), 0);
            return 0;
        } catch (Error::Exception& e) {
            return e.askCode();
        }
    }

    // Keyed by plane name, so that a test can take the name off one plane and leave the other
    // eight alone.
    std::map<std::string, tag_t> m_planes;
    tag_t m_linkedSet = NULL_TAG;
    std::string m_out, m_config;
};

// The two ANN_RECORD elements stand on either side of the TIC_RECORD, and they hold a comment and
// loose text. The expected file groups the records by kind, ANN before TIC, and keeps only the
// child elements.
const char kFrameBarConfig[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<CONFIG>\n"
    "  <ANN_RECORD><TEXT>Frame</TEXT><HEIGHT>3.5</HEIGHT><!-- not copied --></ANN_RECORD>\n"
    "  <TIC_RECORD><LENGTH>10</LENGTH></TIC_RECORD>\n"
    "  <ANN_RECORD>loose<SIZE>2</SIZE></ANN_RECORD>\n"
    "</CONFIG>\n";

TEST_F(LegacyFrameBar, WritesTheShipDataItFindsWithConfigurationRecordsAndEveryPlaneFamily) {
    tag_t apt = Plane({{"GSDNUMBER", "APT"}, {"GSDDIMENSION", "-1.5"}, {"GSDNAME", "AP"}, {"GSDDIR", "X"}});
    tag_t fpt = Plane({{"GSDNUMBER", "FPT"}, {"GSDDIMENSION", "120"}, {"GSDNAME", "FP"}, {"GSDDIR", "X"}});
    tag_t fr0 = Plane({{"GSDNUMBER", "0"}, {"GSDDIMENSION", "0"}, {"GSDNAME", "FR0"}, {"GSDDIR", "X"}});
    tag_t fr1 = Plane({{"GSDNUMBER", "1"}, {"GSDDIMENSION", "700"}, {"GSDNAME", "FR1"}, {"GSDDIR", "X"}});
    // This plane gives its direction in GSDSCHLAG where the others use GSDDIR; the expected record
    // still has Y as its FRAME_DIRECTION.
    tag_t l1 = Plane({{"GSDNUMBER", "1"}, {"GSDDIMENSION", "800"}, {"GSDNAME", "L1"}, {"GSDSCHLAG", "Y"}});
    tag_t deck = Plane({{"GSDNUMBER", "D1"}, {"GSDDIMENSION", "2500"}, {"GSDNAME", "MAIN"}, {"GSDDIR", "Z"}});
    tag_t bulkhead = Plane({{"GSDNUMBER", "B1"}, {"GSDDIMENSION", "700"}, {"GSDNAME", "BH1"}, {"GSDDIR", "X"}});
    // The order of the four inner lists decides the section each plane lands in: transversal
    // frames, longitudinal frames, decks, bulkheads. The APT and FPT planes go in by
    // additionalDatums instead and come out under MAINSHIPITEMS.
    std::string families = "{" + Hostpointers({fr0, fr1}) + ", " + Hostpointers({l1}) + ", " + Hostpointers({deck}) +
                           ", " + Hostpointers({bulkhead}) + "}";
    // The instance is made by hand under the name the commit looks for, so its values are fixed
    // here. The sixteen numbers of the frame read in fours: X direction, Y direction, Z direction,
    // origin. The last four, 10.0, 20.5, -3.25 and 1.0, become the ORIGIN 10.000,20.500,-3.250.
    ASSERT_EQ(CreateByHand("getshipdata", "test_frame_bar_data",
                           {{"gsdRefFrame", "frame(1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, -1.0, 0.0, 0.0, "
                                            "10.0, 20.5, -3.25, 1.0)"},
                            {"additionalDatums", Hostpointers({apt, fpt})},
                            {"gsdFrameBarOut", families}}),
              0);
    WriteFrameBarFile(m_config, kFrameBarConfig);
    auto* b = Builder();
    LegacyFx::Text config(m_config.c_str()), grid("GRID-7");
    // Through the automation accessors, as a journal sets them.
    ASSERT_EQ(JAX_FRAME_BAR_OUT_BUILDER_set_config_file(b, config), 0);
    ASSERT_EQ(JAX_FRAME_BAR_OUT_BUILDER_set_grid_id(b, grid), 0);
    ASSERT_EQ(JAX_FRAME_BAR_OUT_BUILDER_set_uni_factor(b, 0.001), 0);
    ASSERT_EQ(JAX_FRAME_BAR_OUT_BUILDER_set_precision(b, 3), 0);
    // The getter hands back a text that the caller has to free, unlike the Text arguments above,
    // which free themselves.
    TEXT_s* read = nullptr;
    ASSERT_EQ(JAX_FRAME_BAR_OUT_BUILDER_get_output_file(b, &read), 0);
    EXPECT_EQ(UString(read).str(), m_out);
    TEXT_free(read);
    ASSERT_EQ(Commit(b), 0);
    // Found, not made: no main plane was needed.
    EXPECT_EQ(CountOfClass("orvo_ship_getshipdata_01"), 0);
    EXPECT_EQ(b->GetZrDataObject().str(), "root:getshipdata:");
    auto record = [](const char* id, const char* position, const char* name, const char* direction) {
        return std::string("    <FRAME_RECORD>\n      <IDENTIFIER>") + id + "</IDENTIFIER>\n      <ABS_POSITION>" +
               position + "</ABS_POSITION>\n      <FRAME_NAME>" + name + "</FRAME_NAME>\n      <FRAME_DIRECTION>" +
               direction + "</FRAME_DIRECTION>\n    </FRAME_RECORD>\n";
    };
    // Coordinates are written with three decimals and the unit factor with six, while frame
    // positions keep the text of their attribute, such as 120 or -1.5. The CENTERLINE record
    // matches none of the planes made above; the commit adds it itself.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<NewDataSet>\n"
        "  <QPLDATAFILE>\n"
        "    <GRIDID>GRID-7</GRIDID>\n"
        "    <UNITFACTOR>0.001000</UNITFACTOR>\n"
        "    <PRECISIONFACTOR>3</PRECISIONFACTOR>\n"
        "    <MAPPING_FILE_UNITS>MM</MAPPING_FILE_UNITS>\n"
        "    <ORIGIN>10.000,20.500,-3.250</ORIGIN>\n"
        "    <X_DIRECTION>1.000,0.000,0.000</X_DIRECTION>\n"
        "    <Y_DIRECTION>0.000,0.000,1.000</Y_DIRECTION>\n"
        "    <Z_DIRECTION>0.000,-1.000,0.000</Z_DIRECTION>\n"
        "  </QPLDATAFILE>\n"
        "  <ANN_RECORD>\n    <TEXT>Frame</TEXT>\n    <HEIGHT>3.5</HEIGHT>\n  </ANN_RECORD>\n"
        "  <ANN_RECORD>\n    <SIZE>2</SIZE>\n  </ANN_RECORD>\n"
        "  <TIC_RECORD>\n    <LENGTH>10</LENGTH>\n  </TIC_RECORD>\n"
        "  <MAINSHIPITEMS>\n" +
        record("APT", "-1.5", "AP", "X") + record("FPT", "120", "FP", "X") + record("CENTERLINE", "0", "MS", "Y") +
        "  </MAINSHIPITEMS>\n  <TRANSVERSALFRAMES>\n" + record("0", "0", "FR0", "X") + record("1", "700", "FR1", "X") +
        "  </TRANSVERSALFRAMES>\n  <LONGITUDINALFRAMES>\n" + record("1", "800", "L1", "Y") +
        "  </LONGITUDINALFRAMES>\n  <DECKS>\n" + record("D1", "2500", "MAIN", "Z") + "  </DECKS>\n  <BULKHEADS>\n" +
        record("B1", "700", "BH1", "X") + "  </BULKHEADS>\n</NewDataSet>\n";
    // Comparing the whole file also pins the order of the sections, the indentation and the final
    // line break.
    EXPECT_EQ(ReadFrameBarFile(m_out), expected);
}

TEST_F(LegacyFrameBar, MakesTheShipDataOnceAndWritesOnlyTheCentreLineWithoutPlanes) {
    MainPlanes();
    tag_t body = SolidBody();
    auto* b = Builder();
    ASSERT_EQ(Commit(b), 0);
    EXPECT_EQ(CountOfClass("orvo_ship_getshipdata_01"), 1);
    EXPECT_EQ(CountOfClass("orvo_ship_getsectiondata_01"), 0);
    // The value is searched for the tag and not compared as a whole, so the check does not depend
    // on what surrounds the pointer.
    EXPECT_NE(Eval("root:getshipdata:ShipBodyFromUI:").find("hostpointer(" + std::to_string(body) + ")"),
              std::string::npos);
    EXPECT_NE(Eval("root:getshipdata:LinkedRefSet:").find("hostpointer(" + std::to_string(m_linkedSet) + ")"),
              std::string::npos);
    std::string written = ReadFrameBarFile(m_out);
    // The closing NewDataSet tag directly after MAINSHIPITEMS shows that no further section
    // follows it.
    EXPECT_NE(written.find("<MAINSHIPITEMS>\n    <FRAME_RECORD>\n      <IDENTIFIER>CENTERLINE</IDENTIFIER>\n"
                           "      <ABS_POSITION>0</ABS_POSITION>\n      <FRAME_NAME>MS</FRAME_NAME>\n"
                           "      <FRAME_DIRECTION>Y</FRAME_DIRECTION>\n    </FRAME_RECORD>\n  </MAINSHIPITEMS>\n"
                           "</NewDataSet>"),
              std::string::npos)
        << written;
    for (const char* none : {"DECKS", "BULKHEADS", "TRANSVERSALFRAMES", "LONGITUDINALFRAMES", "ANN_RECORD"})
        EXPECT_EQ(written.find(none), std::string::npos) << none;
    EXPECT_NE(written.find("<ORIGIN>0.000,0.000,0.000</ORIGIN>"), std::string::npos);

    // A second commit finds the instance: the planes are no longer needed.
    OBJ_set_name(m_planes["X_MIN"], nullptr);
    ASSERT_EQ(Commit(Builder()), 0);
    EXPECT_EQ(CountOfClass("orvo_ship_getshipdata_01"), 1);
}

TEST_F(LegacyFrameBar, AGridOfAnotherSetIsASectionWhoseDataIsWhatTheSetWrites) {
    // Only the name of the linked set differs from the ship-data test; that alone moves the commit
    // from getshipdata to getsectiondata.
    MainPlanes("SECTION_7");
    SolidBody();
    auto* b = Builder();
    ASSERT_EQ(Commit(b), 0);
    EXPECT_EQ(CountOfClass("orvo_ship_getsectiondata_01"), 1);
    EXPECT_EQ(CountOfClass("orvo_ship_getshipdata_01"), 0);
    EXPECT_EQ(b->GetZrDataObject().str(), "root:getsectiondata:");
    std::string written = ReadFrameBarFile(m_out);
    // The planes all sit at the origin with X along 1,0,0, so a 5 in the origin and a turned X
    // direction can only come from the section instance.
    EXPECT_NE(written.find("<ORIGIN>5.000,0.000,0.000</ORIGIN>"), std::string::npos) << written;
    EXPECT_NE(written.find("<X_DIRECTION>0.000,1.000,0.000</X_DIRECTION>"), std::string::npos) << written;
    // Found again, the section is read and not made twice.
    ASSERT_EQ(Commit(Builder()), 0);
    EXPECT_EQ(CountOfClass("orvo_ship_getsectiondata_01"), 1);
}

TEST_F(LegacyFrameBar, AnInchPartMapsInches) {
    // SetUp has already made a metric part. It is closed, and m_part is pointed at the inch part,
    // because the fixture's helpers and Builder work on m_part.
    PART_close_all();
    m_part = PART_create_part((::testing::TempDir() + "legacy_frame_bar_inch.prt").c_str(), PART_UNITS_ENGLISH);
    CONTEXT_set_work_part(m_part);
    MainPlanes();
    SolidBody();
    ASSERT_EQ(Commit(Builder()), 0);
    EXPECT_NE(ReadFrameBarFile(m_out).find("<MAPPING_FILE_UNITS>INCHES</MAPPING_FILE_UNITS>"), std::string::npos);
}

TEST_F(LegacyFrameBar, WithoutTheMainPlanesOrOneShipBodyNeitherInstanceNorFileIsMade) {
    // Each case fills a new part with one thing wrong and names the code the commit must raise.
    // The fixture is passed in because the lambdas capture nothing.
    struct Case {
        const char* what;
        std::function<void(LegacyFrameBar&)> prepare;
        int code;
    };
    const Case cases[] = {
        {"no plane named X_MIN",
         [](LegacyFrameBar& f) {
             f.MainPlanes();
             f.SolidBody();
             // The planes must exist before this line: looking up a missing name in the map would
             // insert a null tag instead of finding the plane.
             OBJ_set_name(f.m_planes["X_MIN"], nullptr);
         },
         3685001},
        {"top plane in no set but SPC",
         [](LegacyFrameBar& f) {
             f.MainPlanes(nullptr);
             f.SolidBody();
         },
         3685001},
        {"no body", [](LegacyFrameBar& f) { f.MainPlanes(); }, MODL_ERR_ONE_SOLID_BODY},
        {"two bodies",
         [](LegacyFrameBar& f) {
             f.MainPlanes();
             f.SolidBody();
             f.SolidBody();
         },
         MODL_ERR_ONE_SOLID_BODY},
    };
    for (const Case& c : cases) {
        // A new part for each case keeps the bodies of one from being counted in the next, and the
        // map is cleared because its tags belonged to the closed part.
        NewPart();
        m_planes.clear();
        c.prepare(*this);
        EXPECT_EQ(Commit(Builder()), c.code) << c.what;
        EXPECT_EQ(CountOfClass("orvo_ship_getshipdata_01"), 0) << c.what;
        EXPECT_EQ(CountOfClass("orvo_ship_getsectiondata_01"), 0) << c.what;
        // SetUp removed the file and none of these commits may write it, so it has to stay absent
        // through the whole loop.
        EXPECT_FALSE(FrameBarFileExists(m_out)) << c.what;
    }
    // A main plane that is an occurrence of a component's plane.
    NewPart();
    m_planes.clear();
    PART_part* work = m_part;
    PART_part* child = PART_create_part((::testing::TempDir() + "legacy_frame_bar_child.prt").c_str(), PART_UNITS_METRIC);
    // DPLANE_create_fixed takes no part argument and builds in the work part, so the child must be
    // the work part while its plane is made, and the parent must be set back before its own planes
    // are added.
    CONTEXT_set_work_part(child);
    static const double kAxes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const double origin[3] = {0, 0, 0};
    tag_t childPlane = DPLANE_create_fixed(origin, kAxes);
    OBJ_set_name(childPlane, "X");
    CONTEXT_set_work_part(work);
    MainPlanes();
    SolidBody();
    // With the parent's own plane unnamed, the occurrence from the child is the only plane left
    // that answers to "X".
    OBJ_set_name(m_planes["X"], nullptr);
    // An identity placement: the component sits in the assembly without being moved or turned.
    const double placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tag_t component = NULL_TAG;
    ASSERT_EQ(ASSY_add_part_to_assembly(work, child, "CHILD", nullptr, -1, placement, &component), 0);
    std::vector<tag_t> partOccs = ASSY_ask_part_occ_children(ASSY_ask_root_part_occ(work));
    ASSERT_EQ(partOccs.size(), 1u);
    tag_t occurrence = OCC_find_occurrence(partOccs[0], childPlane);
    ASSERT_TRUE(OCC_is_occurrence(occurrence));
    tag_t found = NULL_TAG;
    ES_find_entity_from_name(work, "X", OBJ_TYPE_DATUM_PLANE, &found);
    // Confirms that a search by name does reach the occurrence. The 3685001 that follows is then a
    // refusal of an occurrence as a main plane, and not a name that was not found.
    ASSERT_EQ(found, occurrence);
    EXPECT_EQ(Commit(Builder()), 3685001);
    EXPECT_EQ(CountOfClass("orvo_ship_getshipdata_01"), 0);
    EXPECT_FALSE(FrameBarFileExists(m_out));

    EXPECT_STREQ(ERROR_decode(MODL_ERR_ONE_SOLID_BODY),
                 "Exactly one solid body is needed, and the part has none or several.");
}

TEST_F(LegacyFrameBar, AFailedWriteLeavesTheEarlierFileAndThePartAsTheyWere) {
    // Well-formed XML, but unlike anything a commit writes, so a partial or complete overwrite
    // would show in the comparison.
    const std::string earlier = "<?xml version=\"1.0\"?>\n<NewDataSet/>\n";
    struct Case {
        const char* what;
        std::function<void(LegacyFrameBar&, Ship::FrameBarOutBuilder*)> prepare;
        int code;
    };
    // The two codes keep apart a configuration file that is there but cannot be parsed and one
    // that does not exist.
    const Case cases[] = {
        {"unparsable configuration",
         [](LegacyFrameBar& f, Ship::FrameBarOutBuilder* b) {
             WriteFrameBarFile(f.m_config, "<CONFIG><ANN_RECORD>");
             LegacyFx::Text config(f.m_config.c_str());
             b->SetConfigFile(config);
         },
         3685077},
        {"missing configuration",
         [](LegacyFrameBar& f, Ship::FrameBarOutBuilder* b) {
             LegacyFx::Text config((f.m_config + ".none").c_str());
             b->SetConfigFile(config);
         },
         3685078},
    };
    for (const Case& c : cases) {
        NewPart();
        // Planes and body are complete here, so the configuration is the only thing that can make
        // the commit fail.
        MainPlanes();
        SolidBody();
        WriteFrameBarFile(m_out, earlier);
        auto* b = Builder();
        c.prepare(*this, b);
        EXPECT_EQ(Commit(b), c.code) << c.what;
        EXPECT_EQ(ReadFrameBarFile(m_out), earlier) << c.what;
        // The instance the commit made goes with it.
        EXPECT_EQ(CountOfClass("orvo_ship_getshipdata_01"), 0) << c.what;
    }

    // A ship-data frame that is no frame: no frame of zeros is written.
    NewPart();
    // The commit finds this instance, so the part needs neither planes nor a body. The number 5
    // stands where a frame belongs, and the empty lists keep the other two parameters valid, which
    // leaves the frame as the one cause of the error.
    ASSERT_EQ(CreateByHand("getshipdata", "test_frame_bar_data",
                           {{"gsdRefFrame", "5"}, {"additionalDatums", "{}"}, {"gsdFrameBarOut", "{}"}}),
              0);
    WriteFrameBarFile(m_out, earlier);
    EXPECT_EQ(Commit(Builder()), KBL_ERR_WRONG_KIND);
    EXPECT_EQ(ReadFrameBarFile(m_out), earlier);

    // An output path that is a folder: the XML service's refusal, nothing
    // written into it.
    NewPart();
    MainPlanes();
    SolidBody();
    std::string folder = ::testing::TempDir() + "legacy_frame_bar_folder";
    // The result is not checked because the folder may remain from an earlier run; the stat call
    // after the commit confirms that it is a folder.
    mkdir(folder.c_str(), 0755);
    auto* b = Builder();
    LegacyFx::Text out(folder.c_str());
    // Replaces the m_out path that Builder has set.
    b->SetOutputFile(out);
    int code = Commit(b);
    // The bounds accept any code in the XML service's range, so the test does not depend on which
    // of them a folder produces.
    EXPECT_GT(code, XML_ERR_BASE);
    EXPECT_LE(code, XML_ERR_NULL);
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Two links are the folder's entry in its parent and its own "."; a subfolder made inside it
    // would add a third.
    EXPECT_EQ(st.st_nlink, 2u);
    // The planes and the body would have allowed ship data to be made, so a count of 0 shows that
    // the failed write left no instance behind.
    EXPECT_EQ(CountOfClass("orvo_ship_getshipdata_01"), 0);
}

}  // namespace
