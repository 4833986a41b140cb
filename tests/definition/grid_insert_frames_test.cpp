// Insert frames: planes after a start frame of a frame system, up to the
// system's next frame or the ship's limit, numbered and named after the
// start frame; a sheet body made to stand for a grid plane; the earlier
// rule-language inserts taken over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "../core/ship_test_feature.h"
#include "ship/no/ind/ShipJA_InsertFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_InsertSheetBodyBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InsertFrames_SchemaRegistrant.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/feature_body.h"
#include "vemo/klink.h"
#include "vemo/rule_registry.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;
using GridFx::Attr;
using GridFx::Row;
using Ship::InsertFrames;
using ShipJA::InsertFramesBuilder;

namespace {

// Gives each test a fresh part named after the test, holding main dimensions and one transverse
// frame feature, so the positions quoted in the tests can be worked out from one row of frames.
class Inserts : public ::testing::Test {
protected:
    void SetUp() override {
        part = GridFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // FR1 ... FR11, 700 apart: FR10 at 7000, FR11 at 7700; x up to 25000.
        ASSERT_EQ(GridFx::MakeMainDimensions(), 0);
        ASSERT_EQ(GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(nullptr,
                                                                         [](ShipJA::TransFrameBuilder* b) {
                                                                             TEXT_p_t n = TEXT_create("FR");
                                                                             TEXT_p_t r = TEXT_create("Index");
                                                                             b->SetAttribName(n);
                                                                             b->SetAttribRef(r);
                                                                             TEXT_free(n);
                                                                             TEXT_free(r);
                                                                             b->SetNegateFrame(1000);
                                                                             // One row up to frame 11 in steps of 700: FR1 at
                                                                             // 700, FR2 at 1400, and so on to FR11 at 7700.
                                                                             GridFx::AddRows(b, true, {{11, 700}});
                                                                         }),
                  0);
    }
    // Parts are closed after each test, so the next one starts from its own part and not from
    // leftovers of this one.
    void TearDown() override { PART_close_all(); }

    // The commit's code of an insert builder after `start` of the system.
    int makeInserts(const char* start, const std::vector<Row>& rows, int type = 0, FEATURE_RECORD* edit = nullptr) {
        return GridFx::CommitFrames<ShipJA::InsertFramesBuilderFactory>(edit, [&](ShipJA::TransFrameBuilder* b) {
            // The shared helper hands builders over by their base class. The cast holds because
            // the insert factory, named in the same call, made this one.
            auto* insert = static_cast<InsertFramesBuilder*>(b);
            insert->SetType(static_cast<JA_INSERT_FRAMES_BUILDER_types>(type));
            insert->SetStartFrameName(start);
            // A builder opened on an existing record already holds that record's rows. Without the
            // clear, the new rows would be added to the old ones instead of replacing them.
            if (edit) b->GetTransFramePosList()->Clear();
            GridFx::AddRows(b, true, rows);
        });
    }

    // The x positions of a feature's planes in GetAllFrames order. Since the order is kept, a
    // comparison with a list checks sequence as well as places.
    static std::vector<double> xs(FEATURE_RECORD* r) {
        std::vector<tag_t> frames;
        static_cast<InsertFrames*>(r->GetParms())->GetAllFrames(frames);
        std::vector<double> out;
        for (tag_t f : frames) {
            double o[3], n[3];
            GridFx::Plane(f, o, n);
            out.push_back(o[0]);
        }
        return out;
    }

    PART_part* part = nullptr;
};

TEST_F(Inserts, PlanesFollowTheStartFrameUpToTheNextOne) {
    // The expected places follow from FR10 at 7000 and FR11 at 7700. Steps of 350 give 7350, 7700
    // and 8050, and the last lies past FR11 and is dropped. After FR11 only the ship's end at
    // 25000 limits them: 17700 fits, 27700 does not. The lower-case start name shows that case
    // does not matter.
    struct Case {
        const char* what;
        const char* start;
        std::vector<Row> rows;
        std::vector<double> at;
    } const cases[] = {
        {"two planes 300 apart", "FR10", {{2, 300}}, {7300, 7600}},
        // The second coincides with the next frame and counts; a third does not.
        {"three planes 350 apart", "fr10", {{3, 350}}, {7350, 7700}},
        {"after the last frame up to the ship's end", "FR11", {{2, 10000}}, {17700}},
        {"a start frame that is not there", "FR99", {{2, 300}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one part and each adds a feature, so the count is compared with the one
        // just before and the new feature is read from the back of the list.
        std::size_t before = GridFx::Features("InsertTransverseFrames").size();
        // The commit succeeds for the unknown start frame too: it leaves a feature without planes
        // rather than raising a code.
        ASSERT_EQ(makeInserts(c.start, c.rows), 0);
        std::vector<FEATURE_RECORD*> all = GridFx::Features("InsertTransverseFrames");
        ASSERT_EQ(all.size(), before + 1);
        EXPECT_EQ(xs(all.back()), c.at);
    }
}

TEST_F(Inserts, PlanesCarryTheStartFramesIdentityAndFaceLikeIt) {
    ASSERT_EQ(makeInserts("FR10", {{2, 300}}), 0);
    FEATURE_RECORD* r = GridFx::Features("InsertTransverseFrames").at(0);
    EXPECT_EQ(FREC_ask_name(r).str(), "InsertTransverseFrames");
    auto* parms = static_cast<InsertFrames*>(r->GetParms());
    EXPECT_EQ(parms->AskType(), 4);
    // The insert feature refers to the frame system its start frame belongs to, here the only
    // transverse frame feature of the part.
    EXPECT_EQ(parms->GetReferenceParent(), GridFx::Features("TransverseFrames").at(0)->ask_tag());
    std::vector<tag_t> frames;
    parms->GetAllFrames(frames);
    ASSERT_EQ(frames.size(), 2u);
    // The three texts are built on the same count after the start frame: the identifier from TF10,
    // the name from FR10 and the object number from the bare 10, each with .1 or .2 added.
    const char* const numbers[] = {"TF10.1", "TF10.2"};
    const char* const names[] = {"FR10.1", "FR10.2"};
    const char* const objects[] = {"10.1", "10.2"};
    const char* const dims[] = {"7300.0", "7600.0"};
    for (int i = 0; i < 2; ++i) {
        // A frame tag names the datum feature, not the plane itself. Both carry the identifier,
        // while the other attributes are checked on the plane.
        tag_t plane = DATUM_ask_plane_of_feature(frames[i]);
        EXPECT_EQ(Attr(plane, "GSDNUMBER"), numbers[i]);
        EXPECT_EQ(Attr(frames[i], "GSDNUMBER"), numbers[i]);
        EXPECT_EQ(Attr(plane, "GSDNAME"), names[i]);
        EXPECT_EQ(Attr(plane, "GSDOBJNUMBER"), objects[i]);
        EXPECT_EQ(Attr(plane, "GSDDIMENSION"), dims[i]);
        EXPECT_EQ(Attr(plane, "GSDDIR"), "+X");
        EXPECT_EQ(OBJ_ask_name(plane).str(), names[i]);
        // The feature keeps the concept name; only the plane is renamed after its frame.
        EXPECT_EQ(OBJ_ask_name(frames[i]).str(), "InsertTransverseFrames");
    }
    // The grid queries find the inserted frames by their identifiers.
    Ship::SHIP_frame_s f{};
    ASSERT_EQ(Ship::ConceptParms::GetFeatureFrameInformation("InsertTransverseFrames", "TF10.2", 0, f), 0);
    EXPECT_DOUBLE_EQ(f.position, 7600);
    // The editor reads the start frame back and keeps it.
    ASSERT_EQ(makeInserts("FR10", {{1, 300}}, 0, r), 0);
    // The record now has one row of one plane, so after the update 7300 is left and the plane at
    // 7600 is gone.
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(xs(r), std::vector<double>{7300});
}

// Commits the same plane and sheet twice, then tries the cases where the sheet is missing, the
// grid set is missing, or a set named after the part stands in for it.
TEST_F(Inserts, ASheetTakesAGridPlanesIdentityAndJoinsTheGridOnce) {
    ShipTest::RegisterTestFeatures();
    tag_t sheet = FREC_ask_body(ShipTest::MakeTestFeature(PART_ask_cm_part_of_part_p(part), "1000"));
    std::vector<tag_t> frames;
    static_cast<Ship::TransverseFrame*>(GridFx::Features("TransverseFrames").at(0)->GetParms())->GetAllFrames(frames);
    tag_t plane = DATUM_ask_plane_of_feature(frames.at(3));  // after the null frame TF0
    tag_t grid = OCC_find_ref_set_by_name(part, "GSD_GRID");
    // Counted before the first commit, so that the check after both rounds tells one new member
    // from two.
    std::size_t before = REFSET_ask_members(grid).size();
    // The second round repeats the first on a new builder. It must find the sheet already in the
    // set and leave the count alone.
    for (int round = 0; round < 2; ++round) {
        auto* b = ShipJA::InsertSheetBodyBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
        b->GetFramePlane()->SetValue(plane);
        b->GetFrameSheet()->SetValue(sheet);
        JAX_commit_builder(b);
        JAX_destroy_builder(b);
    }
    // The sheet takes over the plane's own values, identifier TF3 and name FR3, and no number of
    // its own is made up for it.
    EXPECT_EQ(Attr(sheet, "GSDNUMBER"), "TF3");
    EXPECT_EQ(Attr(sheet, "GSDNAME"), "FR3");
    EXPECT_EQ(Attr(sheet, "GSDDIR"), "+X");
    EXPECT_EQ(OBJ_ask_name(sheet).str(), "FR3");
    EXPECT_EQ(REFSET_ask_members(grid).size(), before + 1) << "the sheet joins the grid set once";

    // An empty selection changes nothing; a part without a grid set or a
    // set named after it cannot take the sheet.
    auto* none = ShipJA::InsertSheetBodyBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    // Only the plane is given. The commit returns 0 without a sheet to stamp, so a missing
    // selection is not an error.
    none->GetFramePlane()->SetValue(plane);
    EXPECT_EQ(none->commit_feature(nullptr), 0);
    JAX_destroy_builder(none);
    // Deleting the set leaves the part with nowhere to put the sheet, which the next builder runs
    // into.
    OCC_delete_ref_set(grid);
    auto* b = ShipJA::InsertSheetBodyBuilderFactory::Create(PART_ask_cm_part_of_part_p(part), nullptr);
    b->GetFramePlane()->SetValue(plane);
    b->GetFrameSheet()->SetValue(sheet);
    try {
        // Called on the builder directly, because the test needs the exception's text as well as
        // its code, and `GridFx::Commit` would hand back the code alone.
        b->commit_feature(nullptr);
        ADD_FAILURE() << "no reference set";
    } catch (Error::Exception& e) {
        EXPECT_EQ(e.askCode(), 3685064);
        EXPECT_EQ(e.askText(), "The current work part does not contain a valid reference set.");
    }
    // The set named after the part serves as well.
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The set must bear the part's own name to be found. The builder that has just failed is used
    // again, so a refused commit must leave its selections usable.
    tag_t own = PART_create_ref_set(part, PART_ask_name(part).utf8_str(), origin, identity);
    EXPECT_EQ(b->commit_feature(nullptr), 0);
    EXPECT_EQ(REFSET_ask_members(own), std::vector<tag_t>{sheet});
    JAX_destroy_builder(b);
}

TEST_F(Inserts, ARuleLanguageZInsertNamedByIdentifierTakesThatPlanesName) {
    // The variable only takes effect when the rule files are read again, so the two calls belong
    // together here and at the end of the test.
    setenv("KEELFORM_RULE_PATH", KEELFORM_CONCEPT_RULES, 1);
    KBL_reload_rule_files();
    // Z frames LZ_1 and LZ_2 at 1000 and 2000.
    ASSERT_EQ(GridFx::CommitFrames<ShipJA::ZFrameBuilderFactory>(nullptr,
                                                                 [](ShipJA::TransFrameBuilder* b) {
                                                                     TEXT_p_t n = TEXT_create("LZ");
                                                                     b->SetAttribName(n);
                                                                     TEXT_free(n);
                                                                     b->SetNegateFrame(1000);
                                                                     // Two frames in steps of 1000, which gives the
                                                                     // insert below an interval from 1000 to 2000 to work
                                                                     // in.
                                                                     GridFx::AddRows(b, true, {{2, 1000}});
                                                                 }),
              0);
    // Its start frame is the identifier LFZ_1, its two planes on links.
    IM::Instance* instance = GridFx::RuleInstance("InsertZ", "orvo_ship_insertlongitudinalzframes_01");
    std::vector<tag_t> planes;
    for (int k = 1; k <= 2; ++k) {
        // The planes start at 100 and 200, well away from the frames, so a right position later on
        // can only come from the update.
        planes.push_back(GridFx::LoosePlane(2, 100.0 * k));
        // The link path numbers the planes from 1. The links are in place before the conversion,
        // which takes the planes from them.
        KLINK_create(instance, FormatC("Root:InsertZ:InsertFramePlanes_%d:", k).c_str(), KLINK_KIND_DATUM_PLANE,
                     planes.back(), KLINK_CREATE_MODE_CREATED);
    }
    FEATURE_RECORD* record = ZR_create_feature(PART_ask_cm_part_of_part_p(part), instance);
    ASSERT_EQ(Ship::ConceptParms::ConvertConceptZRFeatures(nullptr, 0), 0);
    // The cast is dynamic because it is itself the check: it gives null unless the conversion has
    // put insert frame parameters on this record.
    auto* inserts = dynamic_cast<InsertFrames*>(record->GetParms());
    ASSERT_NE(inserts, nullptr);
    EXPECT_EQ(inserts->GetType(), 1);
    // The rule named its start frame by identifier, LFZ_1, and the converted feature holds the
    // frame's name, LZ_1.
    EXPECT_EQ(inserts->GetStartFrameName().str(), "LZ_1");
    EXPECT_EQ(inserts->GetReferenceParent(), GridFx::Features("Longitudinal_Z_Frames").at(0)->ask_tag());
    std::vector<tag_t> frames;
    inserts->GetAllFrames(frames);
    // The tags are compared, so the conversion has to adopt the existing planes; new ones in the
    // same places would fail.
    EXPECT_EQ(frames, planes);
    ASSERT_EQ(UPDATE_do_update(), 0);
    double o[3], n[3];
    GridFx::Plane(planes[1], o, n);
    // The second plane has moved from 200 to 1500, halfway between LZ_1 at 1000 and LZ_2 at 2000.
    // The update is needed first, since taking over a plane does not place it.
    EXPECT_DOUBLE_EQ(o[2], 1500);
    EXPECT_EQ(Attr(planes[0], "GSDNUMBER"), "LFZ_1.1");
    EXPECT_EQ(Attr(planes[1], "GSDDIR"), "+Z");
    // Undone so that later tests in this process do not run with these rule files.
    unsetenv("KEELFORM_RULE_PATH");
    KBL_reload_rule_files();
}

}  // namespace
