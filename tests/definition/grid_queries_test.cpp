// How the rest of the module reads the grid: frame records of planes,
// look-ups by identifier, name and index within a feature and by concept
// name, the ship's limits, the grid part of a grid id and the frames it
// answers, and a plane's axis from its grid attributes.
#include <gtest/gtest.h>

#include <cstring>

#include "grid_fixture.h"
#include "ship/no/ind/core/ship_grid_frames.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/datum.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/sm.h"

using namespace Vemo;
using Ship::ConceptParms;
using Ship::SHIP_frame_s;

namespace {

// Each test gets a fresh part holding a main dimensions feature of grid "Grid-A" and one
// transverse frames feature. The counts, names and positions expected below all follow from these
// two features, so a change in SetUp shifts results in several tests.
class GridQueries : public ::testing::Test {
protected:
    void SetUp() override {
        part = GridFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) {
                      GridFx::SetValue(b->GetMidship(), 12000);
                      UString id("Grid-A");
                      b->SetGridID(id);
                  }),
                  0);
        // One positive row with end frame 3 and spacing 700 gives four frames, TF0 to TF3, since
        // the frame at the origin counts too. No decks or bulkheads are made, and some tests rely
        // on their absence.
        ASSERT_EQ(GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(nullptr,
                                                                         [](ShipJA::TransFrameBuilder* b) {
                                                                             GridFx::AddRows(b, true, {{3, 700}});
                                                                         }),
                  0);
        // The parameters belong to the feature, so md is only borrowed and must not be used once
        // TearDown has closed the part. `at` throws if the feature was not made, rather than
        // yielding a bad pointer.
        md = static_cast<ConceptParms*>(GridFx::Features("MainDimensions").at(0)->GetParms());
    }
    void TearDown() override { PART_close_all(); }

    // A datum-plane feature through the origin with the normal and attributes.
    tag_t plane(const double origin[3], const double normal[3],
                const std::vector<std::pair<const char*, std::string>>& attributes) {
        tag_t p = DPLANE_create(origin, normal);
        FEATURE_RECORD* r = nullptr;
        EXPECT_EQ(CM_create_datum_plane_feature(p, &r), 0);
        for (const auto& a : attributes) Ship::SHIP_UTILS_SetAttributeValue(p, a.first, a.second);
        // The attributes sit on the plane p, but the caller gets the tag of the feature around it.
        // A test that needs the plane itself goes back through DATUM_ask_plane_of_feature.
        return r->ask_tag();
    }

    PART_part* part = nullptr;
    ConceptParms* md = nullptr;
};

TEST_F(GridQueries, DirectionTextsMapToCodesIgnoringCase) {
    // The order matters: each text's code is its place in this list plus one, so "+X" is 1, "X" is
    // 3 and "Z" is 9.
    const char* texts[] = {"+X", "-X", "X", "+Y", "-Y", "Y", "+Z", "-Z", "Z"};
    for (int i = 0; i < 9; ++i) {
        Ship::SHIP_FrameDir_e code = Ship::SHIP_FRAME_DIR_NONE;
        EXPECT_EQ(ConceptParms::GetFrameDirByStr(texts[i], code), 0);
        EXPECT_EQ(code, i + 1);
        UString back;
        EXPECT_EQ(ConceptParms::GetFrameDirStrByEnum(code, back), 0);
        EXPECT_EQ(back.str(), texts[i]);
    }
    // Starting from another valid code shows that "z" really overwrites it. The unknown "+W" then
    // returns 1 and must leave that Z in place.
    Ship::SHIP_FrameDir_e code = Ship::SHIP_FRAME_DIR_PLUS_Y;
    EXPECT_EQ(ConceptParms::GetFrameDirByStr("z", code), 0);
    EXPECT_EQ(code, Ship::SHIP_FRAME_DIR_Z);
    EXPECT_EQ(ConceptParms::GetFrameDirByStr("+W", code), 1);
    EXPECT_EQ(code, Ship::SHIP_FRAME_DIR_Z) << "untouched";
    UString text("kept");
    EXPECT_EQ(ConceptParms::GetFrameDirStrByEnum(Ship::SHIP_FRAME_DIR_NONE, text), 1);
    EXPECT_EQ(text.str(), "kept");
}

TEST_F(GridQueries, AFrameRecordComesFromThePlaneAndItsAttributes) {
    // Three different coordinates let the position reveal which axis was read: 1 for X, 2 for Y, 3
    // for Z.
    const double o[3] = {1, 2, 3};
    // A minus direction does not negate the position: normal (0, 0, -1) still gives 3. In the
    // second case 5e-11 is too small to count as X, so -1 in Y is taken before the equally large
    // Z, giving minus Y at 2.
    struct Case {
        const char* what;
        double normal[3];
        std::vector<std::pair<const char*, std::string>> attributes;
        Ship::SHIP_FrameDir_e direction;
        double position;
        const char* name;
    } cases[] = {
        {"the normal decides", {0, 0, -1}, {}, Ship::SHIP_FRAME_DIR_MINUS_Z, 3, ""},
        {"the first component above the tolerance wins", {5e-11, -1, 1}, {}, Ship::SHIP_FRAME_DIR_MINUS_Y, 2, ""},
        {"a GSDDIR text replaces it", {1, 0, 0}, {{"GSDDIR", "x"}, {"GSDNAME", "FR7"}}, Ship::SHIP_FRAME_DIR_X, 1, "FR7"},
        {"an unknown text does not", {1, 0, 0}, {{"GSDDIR", "W"}}, Ship::SHIP_FRAME_DIR_PLUS_X, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SHIP_frame_s f;
        // The filler bytes make the empty name and identifier meaningful: they can only come from
        // the call, not from memory that happened to be zero.
        std::memset(&f, 0x5a, sizeof f);
        ASSERT_EQ(md->GetFrameInformationByTag(plane(o, c.normal, c.attributes), f), 0);
        EXPECT_EQ(f.direction, c.direction);
        EXPECT_EQ(f.position, c.position);
        EXPECT_STREQ(f.name, c.name);
        EXPECT_STREQ(f.identifier, "");
    }
}

TEST_F(GridQueries, LongIdentifiersAreCutWholeCharactersAt132Bytes) {
    const double o[3] = {0, 0, 0}, n[3] = {1, 0, 0};
    // The limit counts bytes, not characters. In the last case 130 letters plus the two bytes of
    // "é" make exactly 132, so it stays and only the "B" is dropped.
    struct Case {
        std::string id;
        std::string kept;
    } cases[] = {
        {std::string(140, 'A'), std::string(132, 'A')},
        // "é" is two bytes: the one that would straddle byte 132 goes whole.
        {std::string(131, 'A') + "\xc3\xa9" + "B", std::string(131, 'A')},
        {std::string(130, 'A') + "\xc3\xa9" + "B", std::string(130, 'A') + "\xc3\xa9"},
    };
    for (const Case& c : cases) {
        SHIP_frame_s f;
        // The same text goes into number and name, so one plane checks the cut in both fields.
        ASSERT_EQ(md->GetFrameInformationByTag(plane(o, n, {{"GSDNUMBER", c.id}, {"GSDNAME", c.id}}), f), 0);
        EXPECT_EQ(std::string(f.identifier), c.kept);
        EXPECT_EQ(std::string(f.name), c.kept);
    }
}

TEST_F(GridQueries, LookUpsWithinAFeatureAndByConceptName) {
    int index = -5;
    EXPECT_EQ(md->GetFrameIndexByIdentifier("x", &index), 0);
    EXPECT_EQ(index, 1) << "positions count from 1";
    // TF1 belongs to the transverse frames, not to this feature. A failed index look-up returns 1
    // and sets the index to 0, which no found frame has here because positions count from 1.
    EXPECT_EQ(md->GetFrameIndexByIdentifier("TF1", &index), 1);
    EXPECT_EQ(index, 0);
    UString name, id;
    EXPECT_EQ(md->GetFrameNameByIdentifier("mid", name), 0);
    EXPECT_EQ(name.str(), "MID");
    EXPECT_EQ(md->GetFrameIdentifierByName("cwl", id), 0);
    EXPECT_EQ(id.str(), "CWL");

    // A transverse frame's index is its frame number.
    EXPECT_EQ(ConceptParms::GetFeatureFrameIndex("TransverseFrames", "TF3", &index), 0);
    EXPECT_EQ(index, 3);
    SHIP_frame_s f;
    // The third argument is an offset from the named frame: TF2 with -1 gives TF1, while TF3 with
    // 1 runs past the end and returns 1.
    EXPECT_EQ(ConceptParms::GetFeatureFrameInformation("TransverseFrames", "TF2", -1, f), 0);
    EXPECT_STREQ(f.identifier, "TF1");
    // The record still holds TF1 from the call before, so it is cleared to let the empty
    // identifier prove that nothing was written.
    std::memset(&f, 0, sizeof f);
    EXPECT_EQ(ConceptParms::GetFeatureFrameInformation("TransverseFrames", "TF3", 1, f), 1);
    EXPECT_STREQ(f.identifier, "") << "untouched past the last frame";
    tag_t tag = NULL_TAG;
    EXPECT_EQ(ConceptParms::GetFeatureFrameTag("TransverseFrames", "tf2", &tag), 0);
    EXPECT_EQ(GridFx::Attr(tag, "GSDNUMBER"), "TF2");
    EXPECT_TRUE(ConceptParms::IsFeatureExist("transverseframes"));
    EXPECT_FALSE(ConceptParms::IsFeatureExist("Bulkheads"));
    std::vector<UString> ids;
    EXPECT_EQ(ConceptParms::GetFeatureFrameIdentifiers("TransverseFrames", ids), 0);
    EXPECT_EQ(ids.size(), 4u);
    // Without a name prefix the frames are named by their numbers.
    EXPECT_EQ(ConceptParms::GetFeatureFrameIdentifierByName("TransverseFrames", "3", id), 0);
    EXPECT_EQ(id.str(), "TF3");
    EXPECT_EQ(ConceptParms::GetFeatureFrameIdentifierByName("TransverseFrames", "FR3", id), 1);

    // The fixture sets no limits, so these are the builder's defaults. The selectors are not
    // interchangeable: 1 starts at 0, 2 at -2500, and 0 at the X_MIN default of -500.
    double min = 0, max = 0;
    ASSERT_EQ(ConceptParms::GetShipLimitation(1, min, max), 0);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 2500);
    ASSERT_EQ(ConceptParms::GetShipLimitation(2, min, max), 0);
    EXPECT_EQ(min, -2500);
    ASSERT_EQ(ConceptParms::GetShipLimitation(0, min, max), 0);
    EXPECT_EQ(min, -500);
}

TEST_F(GridQueries, TheGridPartOfAGridIdAnswersItsFrames) {
    // An empty id accepts the grid part found and is filled with its id. A given id matches
    // whatever its case but keeps the caller's spelling, and an unknown one comes back unchanged
    // with an error code.
    struct Case {
        const char* id;
        int code;
        const char* foundId;
    } cases[] = {{"", 0, "Grid-A"}, {"GRID-a", 0, "GRID-a"}, {"other", 3685406, "other"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        UString id(c.id);
        Ship::SHIP_CSYS_s csys;
        std::memset(&csys, 0x5a, sizeof csys);
        SHIP_frame_s* frames = nullptr;
        // Starting at -1 shows that a failed call sets the count to 0 itself.
        int count = -1;
        EXPECT_EQ(Ship::SHIP_UTILS_GetMainDimensionsInformation(id, csys, &frames, &count), c.code);
        EXPECT_EQ(id.str(), c.foundId);
        if (c.code == 0) {
            ASSERT_EQ(count, 14);
            EXPECT_STREQ(frames[13].identifier, "MID");
            EXPECT_EQ(frames[13].position, 12000);
            EXPECT_EQ(csys.xAxis[0], 1);
            EXPECT_EQ(csys.zAxis[2], 1);
            EXPECT_EQ(csys.origin[1], 0);
        } else {
            EXPECT_EQ(frames, nullptr);
            EXPECT_EQ(count, 0);
        }
        // The caller owns the returned array and releases it with SM_free; the failing case passes
        // null here.
        SM_free(frames);
    }
    UString id;
    SHIP_frame_s* frames = nullptr;
    int count = 0;
    ASSERT_EQ(Ship::SHIP_UTILS_GetTransverseFramesInformation(id, &frames, &count), 0);
    EXPECT_EQ(count, 4);
    EXPECT_STREQ(frames[0].identifier, "TF0");
    SM_free(frames);
    // The pointer still holds the array just freed, so the null check below proves that the call
    // resets it even when there are no decks.
    EXPECT_EQ(Ship::SHIP_UTILS_GetDecksInformation(id, &frames, &count), 1);
    EXPECT_EQ(frames, nullptr);
    Ship::SHIP_CSYS_s csys;
    ASSERT_EQ(Ship::SHIP_UTILS_GetConceptModelDataInformation(id, csys, &frames, &count), 0);
    // The concept model data joins the 14 main dimension frames and the 4 transverse frames.
    EXPECT_EQ(count, 14 + 4);
    SM_free(frames);
}

TEST_F(GridQueries, TheMidshipFrameIsFoundByItsExactName) {
    SHIP_frame_s* mid = Ship::SHIP_UTILS_GetTransverseMidShipFrameInformation();
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->position, 12000);
    SM_free(mid);
    std::vector<tag_t> frames;
    md->GetAllFrames(frames);
    // Index 13 is the MID plane. Changing only the case of its name is enough to lose it, unlike
    // the look-ups by name above, which ignore case.
    Ship::SHIP_UTILS_SetAttributeValue(DATUM_ask_plane_of_feature(frames[13]), "GSDNAME", "mid");
    EXPECT_EQ(Ship::SHIP_UTILS_GetTransverseMidShipFrameInformation(), nullptr);
}

TEST_F(GridQueries, APlaneTellsItsAxisSideAndPositionByItsAttributes) {
    const double o[3] = {0, 0, 0}, n[3] = {1, 0, 0};
    // A missing attribute leaves all three outputs at their neutral values. An unknown axis letter
    // also returns false, yet side and position are still filled in: "-W" with "4" gives negative
    // and 4. Callers must therefore go by the return value.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> attributes;
        bool found;
        SHIP_UTIL_dir_e_t axis;
        bool negative;
        double position;
    } cases[] = {
        {"a main plane needs nothing else", {{"GSDNUMBER", "Z"}}, true, SHIP_UTIL_DIR_Z, false, 0},
        {"side and position", {{"GSDNUMBER", "LFY_1"}, {"GSDDIR", "-Y"}, {"GSDDIMENSION", "12.5"}}, true,
         SHIP_UTIL_DIR_Y, true, 12.5},
        {"no GSDNUMBER", {{"GSDDIR", "+X"}, {"GSDDIMENSION", "1"}}, false, SHIP_UTIL_DIR_NONE, false, 0},
        {"no GSDDIMENSION", {{"GSDNUMBER", "TF1"}, {"GSDDIR", "+X"}}, false, SHIP_UTIL_DIR_NONE, false, 0},
        {"no axis letter", {{"GSDNUMBER", "TF1"}, {"GSDDIR", "-W"}, {"GSDDIMENSION", "4"}}, false,
         SHIP_UTIL_DIR_NONE, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every plane here has the normal +X, so the Z and Y answers can only come from the
        // attributes. The query takes the plane, not its feature.
        tag_t entity = DATUM_ask_plane_of_feature(plane(o, n, c.attributes));
        // No case expects X or -1, so an axis or position left unwritten would show.
        SHIP_UTIL_dir_e_t axis = SHIP_UTIL_DIR_X;
        bool negative = true;
        double position = -1;
        EXPECT_EQ(SHIP_UTIL_find_plane_data(entity, &axis, &negative, &position), c.found);
        EXPECT_EQ(axis, c.axis);
        EXPECT_EQ(negative, c.negative);
        EXPECT_EQ(position, c.position);
    }
    SHIP_UTIL_dir_e_t axis;
    bool negative;
    double position;
    EXPECT_FALSE(SHIP_UTIL_find_plane_data(NULL_TAG, &axis, &negative, &position));
}

}  // namespace
