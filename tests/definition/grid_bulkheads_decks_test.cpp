// Bulkhead and deck planes made through their builders: planes within the
// limits with their tolerance, rows whose frame is gone, identifiers, names,
// dimensions and directions, edits that drop planes, rows written in order,
// the builders' validation and their failing commits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "ship/no/ind/ShipJA_BulkHeadListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BulkHeadsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_DeckListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_DecksBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Bulkheads_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Decks_SchemaRegistrant.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/rule_registry.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using GridFx::Attr;
using ShipJA::BulkHeadsBuilder;
using ShipJA::DecksBuilder;

namespace {

// One bulkhead to build: the plane stands at the position of the named frame plus the signed
// offset. With frames 1000 apart, TF2 and 100 give x 2100, and TF8 and -250 give 7750.
struct BulkheadRow {
    const char* name;
    const char* frame;
    double offset;
};

// One deck to build, placed by an absolute height rather than from a frame. The normal picks the
// direction written on the plane: 0 gives +Z, 1 gives -Z and 2 gives Z.
struct DeckRow {
    const char* name;
    double z;
    int normal = 0;
};

// An expression set to the exact value (the fixture's setter rounds to six
// decimals, too coarse for the limits' tolerance).
void SetExact(EXP_expression* e, double value) {
    // Seventeen significant digits carry a double through text unchanged. With six decimals, 5000
    // + 1e-10 would be stored as plain 5000 and the tolerance cases would test nothing.
    EXP_edit_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), e, FormatC("%.17g", value).c_str());
}

// The make helpers commit through the real builders and return the commit's code, 0 for success. A
// test asserts 0 where it only needs the feature as a setup, and compares with a specific code
// where the refusal itself is tested.
class BulkheadsDecks : public ::testing::Test {
protected:
    // The part is named after the running test, so tests do not share a part name.
    void SetUp() override { part = GridFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name()); }
    void TearDown() override { PART_close_all(); }

    // The work part is asked anew at each call instead of using the member below. Tests that close
    // the parts and make new ones in a loop can therefore go on using the helpers without storing
    // the new part.
    CM_part* cm() { return PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()); }

    // Main dimensions from x 0 to 10000 and z 0 to 5000, 5000 wide each side.
    int makeMainDimensions(double zMin = 0) {
        // The minimum is a parameter so that a test can start with room below zero and raise the
        // limit afterwards.
        return GridFx::MakeMainDimensions([zMin](ShipJA::MainDimensionsBuilder* b) {
            GridFx::SetValue(b->GetXMin(), 0);
            GridFx::SetValue(b->GetXMax(), 10000);
            GridFx::SetValue(b->GetYMax(), 5000);
            GridFx::SetValue(b->GetZMin(), zMin);
            GridFx::SetValue(b->GetZMax(), 5000);
        });
    }
    // Transverse frames TF0 .. TF10, 1000 apart.
    int makeTransverse() {
        // A null feature makes a new frame system. Ten spacings of 1000 give eleven frames, with
        // TF10 exactly on the X maximum of the main dimensions. The negate number 100 lies past
        // the last frame, so none is reversed.
        return GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(nullptr, [](ShipJA::TransFrameBuilder* b) {
            b->SetNegateFrame(100);
            GridFx::AddRows(b, true, {{10, 1000}});
        });
    }
    // Y frames of the suffix, 1000 apart up to 3 on each side; frames from
    // `reverse` on face -Y.
    int makeYFrames(const char* suffix, int reverse = 100) {
        // The suffix ends the frame names, as in LFY_1_A, which lets two Y frame systems stand in
        // one part and still be told apart by bulkhead rows. The text copies belong to this
        // function and are freed once the setters have run.
        return GridFx::CommitFrames<ShipJA::YFrameBuilderFactory>(nullptr, [&](ShipJA::TransFrameBuilder* b) {
            TEXT_p_t s = UString(suffix).copy(), n = UString("LY").copy();
            b->SetFeatureNameSuffix(s);
            b->SetAttribName(n);
            TEXT_free(s);
            TEXT_free(n);
            b->SetNegateFrame(reverse);
            GridFx::AddRows(b, true, {{3, 1000}});
        });
    }

    // Type 0 makes transverse bulkheads and type 1 longitudinal ones. With a feature in `edit` the
    // builder opens that feature and its rows are replaced by the given ones; with null a new
    // feature is made.
    int makeBulkheads(int type, const std::vector<BulkheadRow>& rows, bool autoName = false,
                      FEATURE_RECORD* edit = nullptr) {
        auto* b = ShipJA::BulkHeadsBuilderFactory::Create(cm(), edit);
        b->SetBulkheadsType(type);
        b->SetAutoNameToggle(autoName);
        // A builder opened on an existing feature brings that feature's rows along, so without
        // this the new rows would be added behind the old ones.
        if (edit) b->GetBulkHeadList()->Clear();
        for (const BulkheadRow& r : rows) {
            // Creating a row does not put it into the list; it counts for the commit after the
            // append at the end of the loop body.
            ShipJA::BulkHeadListItemBuilder* row = b->CreateBulkheadListItem(type);
            TEXT_p_t name = UString(r.name).copy(), frame = UString(r.frame).copy();
            row->SetBulkHeadName(name);
            row->SetFrameName(frame);
            TEXT_free(name);
            TEXT_free(frame);
            SetExact(row->GetFrameOffset(), r.offset);
            b->GetBulkHeadList()->Append(row->ask_tag());
        }
        return GridFx::Commit(b);
    }

    // Filling is kept apart from committing so that the failed-commit test can prepare a builder
    // and then call the commit itself.
    void fillDecks(DecksBuilder* b, const std::vector<DeckRow>& rows, bool autoName) {
        b->SetAutoNameToggle(autoName);
        b->GetDeckList()->Clear();
        for (const DeckRow& r : rows) {
            ShipJA::DeckListItemBuilder* row = b->CreateDeckListItemBuilder();
            row->SetDeckName(r.name);
            row->SetNormalDir(r.normal);
            SetExact(row->GetDeckCoord(), r.z);
            b->GetDeckList()->Append(row->ask_tag());
        }
    }
    int makeDecks(const std::vector<DeckRow>& rows, bool autoName = false, FEATURE_RECORD* edit = nullptr) {
        auto* b = ShipJA::DecksBuilderFactory::Create(cm(), edit);
        fillDecks(b, rows, autoName);
        return GridFx::Commit(b);
    }

    // The tags are those of the datum-plane features in plane order, not of the planes inside
    // them. Index i here matches index i in the two attribute helpers below.
    static std::vector<tag_t> frames(FEATURE_RECORD* r) {
        std::vector<tag_t> out;
        static_cast<Ship::ConceptParms*>(r->GetParms())->GetAllFrames(out);
        return out;
    }
    // Reads the attribute from the feature. An empty result means that the concept has no planes.
    static std::vector<std::string> attrs(FEATURE_RECORD* r, const char* title) {
        std::vector<std::string> out;
        for (tag_t f : frames(r)) out.push_back(Attr(f, title));
        return out;
    }
    // Reads the attribute from the datum plane inside the feature. Dimension and direction of
    // bulkheads are checked there, while number and name are mostly checked on the feature.
    static std::vector<std::string> planeAttrs(FEATURE_RECORD* r, const char* title) {
        std::vector<std::string> out;
        for (tag_t f : frames(r)) out.push_back(Attr(DATUM_ask_plane_of_feature(f), title));
        return out;
    }

    // Needed where a part tag is required, as in the failed-commit test and the rule features. A
    // test that uses it after opening another part has to assign it again.
    PART_part* part = nullptr;
};

using Strings = std::vector<std::string>;

// --- Bulkheads ----------------------------------------------------------------------------------

TEST_F(BulkheadsDecks, TransverseBulkheadsSkipARowWhoseFrameIsGone) {
    ASSERT_EQ(makeMainDimensions(), 0);
    ASSERT_EQ(makeTransverse(), 0);
    // The expected positions are 2000 + 100 = 2100, 5000 + 0 = 5000 and 8000 - 250 = 7750.
    ASSERT_EQ(makeBulkheads(0, {{"AFT", "TF2", 100}, {"MID", "TF5", 0}, {"FWD", "TF8", -250}}), 0);
    FEATURE_RECORD* r = GridFx::Features("TransverseBulkHeads").at(0);
    EXPECT_EQ(attrs(r, "GSDNUMBER"), (Strings{"BH1", "BH2", "BH3"}));
    EXPECT_EQ(planeAttrs(r, "GSDDIMENSION"), (Strings{"2100.000000", "5000.000000", "7750.000000"}));
    EXPECT_EQ(planeAttrs(r, "GSDDIR"), (Strings{"+X", "+X", "+X"}));
    // Kept before the update, because afterwards the feature no longer lists this plane and its
    // deletion could not be looked up.
    tag_t third = frames(r)[2];

    // The middle row's frame disappears: the planes that stay are BH1 and
    // BH2 with the first and third row's names; the surplus plane goes.
    auto* parms = static_cast<Ship::Bulkheads*>(r->GetParms());
    // The frame name is changed directly in the parameters. The builder would refuse an unknown
    // frame with 3685404, so this is how a row comes to point at a frame that is not there; the
    // frames end at TF10.
    parms->GetNthBulkheadListItem(1)->SetReferenceFrame("TF42");
    // No builder commit announces the change, so the feature has to be logged by hand for the
    // update to work on it.
    UPDATE_log_object_to_update(r->ask_tag());
    ASSERT_EQ(UPDATE_do_update(), 0);
    // Numbers follow the planes and names follow the rows. The second plane keeps the number BH2
    // but now takes the name and the position 7750 of the third row.
    EXPECT_EQ(attrs(r, "GSDNUMBER"), (Strings{"BH1", "BH2"}));
    EXPECT_EQ(attrs(r, "GSDNAME"), (Strings{"AFT", "FWD"}));
    EXPECT_EQ(planeAttrs(r, "GSDDIMENSION"), (Strings{"2100.000000", "7750.000000"}));
    // The row's name goes to the datum plane, while the feature around it bears the name of the
    // concept.
    EXPECT_EQ(OBJ_ask_name(DATUM_ask_plane_of_feature(frames(r)[1])).str(), "FWD");
    EXPECT_EQ(OBJ_ask_name(frames(r)[1]).str(), "TransverseBulkHeads");
    EXPECT_EQ(TAG_ask_pointer_of_tag(third), nullptr) << "the surplus plane is deleted";
    EXPECT_EQ(PART_ask_layer(DATUM_ask_plane_of_feature(frames(r)[0])), PMAN_ask_int("PMAN_Ship_Bulkhead_Layer"));
}

TEST_F(BulkheadsDecks, BulkheadsWithinTheLimitsWithTheirTolerance) {
    ASSERT_EQ(makeMainDimensions(), 0);
    ASSERT_EQ(makeTransverse(), 0);
    // TF10 stands at 10000, the X maximum. An offset of 1e-10 is still accepted and 2e-10 is not.
    // At the other end -10000 lands exactly on the minimum 0, and -10001 lands on -1, outside. The
    // last case also shows that a plane comes back after an edit that left none.
    struct Case {
        double offset;
        bool plane;
    } cases[] = {{0, true}, {1e-10, true}, {2e-10, false}, {-10001, false}, {-10000, true}};
    FEATURE_RECORD* r = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // The first pass has no feature yet and creates it; later passes edit the same one. The
        // commit succeeds even when the row lies outside, since such a row merely gets no plane.
        ASSERT_EQ(makeBulkheads(0, {{"B", "TF10", c.offset}}, false, r), 0);
        r = GridFx::Features("TransverseBulkHeads").at(0);
        ASSERT_EQ(UPDATE_do_update(), 0);
        EXPECT_EQ(frames(r).size(), c.plane ? 1u : 0u);
    }
}

TEST_F(BulkheadsDecks, LongitudinalBulkheadsWriteYAndTheirSide) {
    ASSERT_EQ(makeMainDimensions(), 0);
    ASSERT_EQ(makeTransverse(), 0);
    // In system A the frames from number 2 on face -Y, so LFY_1_A faces +Y and LFY_3_A faces -Y.
    // System B keeps its frames facing +Y.
    ASSERT_EQ(makeYFrames("A", 2), 0);
    ASSERT_EQ(makeYFrames("B"), 0);
    ASSERT_EQ(makeBulkheads(1, {{"CL", "LFY_1_A", -1000}, {"SIDE", "LFY_3_A", 200}, {"OUT", "LFY_2_B", 0}}), 0);
    FEATURE_RECORD* r = GridFx::Features("LongitudinalBulkHeads").at(0);
    EXPECT_EQ(attrs(r, "GSDNUMBER"), (Strings{"LBH1", "LBH2", "LBH3"}));
    // The rows come out by position, not in the order given: CL at 1000 - 1000 = 0, OUT at 2000
    // and SIDE at 3000 + 200 = 3200. The numbers LBH1 to LBH3 follow that order.
    EXPECT_EQ(attrs(r, "GSDNAME"), (Strings{"CL", "OUT", "SIDE"}));
    EXPECT_EQ(planeAttrs(r, "GSDDIMENSION"), (Strings{"0.000000", "2000.000000", "3200.000000"}));
    EXPECT_EQ(planeAttrs(r, "GSDDIR"), (Strings{"+Y", "+Y", "-Y"}));
    double o[3], n[3];
    // Longitudinal bulkheads take the side of their frame into the geometry too, so the normal is
    // checked as well as the direction text. Decks behave differently: their text changes and the
    // normal does not.
    GridFx::Plane(frames(r)[2], o, n);
    EXPECT_NEAR(n[1], -1, 1e-12) << "the plane faces as its frame";
    // Rows on two Y frame systems refer to both, each once.
    auto* parms = static_cast<Ship::Bulkheads*>(r->GetParms());
    // CL and SIDE both refer to system A and OUT to system B, so three rows give two references.
    ASSERT_EQ(parms->GetNumReferenceFeature(), 2);
    EXPECT_EQ(parms->GetNthReferenceFeature(0), GridFx::Features("Longitudinal_Y_Frames").at(0)->ask_tag());
    EXPECT_EQ(parms->GetNthReferenceFeature(1), GridFx::Features("Longitudinal_Y_Frames").at(1)->ask_tag());

    // The kind names the feature, its icon and its name prefix.
    EXPECT_EQ(parms->GetName().str(), "LongitudinalBulkHeads");
    EXPECT_STREQ(parms->ask_icon(), "orvo_ship_longitudinal_bulkhead");
    // The prefix is returned as memory that the caller owns and has to release with SM_free.
    char* prefix = parms->ask_name_prefix();
    EXPECT_STREQ(prefix, "LBH");
    SM_free(prefix);

    // One feature of each kind: a transverse one beside it, a second one refused.
    EXPECT_EQ(makeBulkheads(0, {{"B", "TF1", 0}}), 0);
    // The limit counts per kind: the transverse feature made just before blocks another transverse
    // one, although a longitudinal one stands in the part too.
    EXPECT_EQ(makeBulkheads(0, {{"C", "TF2", 0}}), 3685401);
    EXPECT_EQ(makeBulkheads(1, {{"D", "LFY_1_B", 0}}), 3685401);
}

// A case first builds the surroundings its flags ask for, then commits its rows. With `existing` a
// valid feature of the same type is committed beforehand, and `code` is what the second commit has
// to return.
struct BulkheadCase {
    const char* what;
    bool transverse, yFrames, existing;
    int type;
    std::vector<BulkheadRow> rows;
    bool autoName;
    int code;
};

TEST_F(BulkheadsDecks, BulkheadValidationGivesTheFirstFailingCode) {
    // Several cases break more than one rule to fix the order of the checks. The first has neither
    // transverse frames nor rows and must report the frames, 3685480, before the rows, 3685505.
    // The third has an existing feature and no rows, and must report 3685401. Automatic naming
    // lifts the ban on equal names.
    const BulkheadCase cases[] = {
        {"transverse without transverse frames", false, true, false, 0, {}, false, 3685480},
        {"longitudinal without Y frames", true, false, false, 1, {{"A", "TF1", 0}}, false, 3685580},
        {"a second transverse feature", true, true, true, 0, {}, false, 3685401},
        {"no rows", true, true, false, 0, {}, false, 3685505},
        {"names equal but for case", true, true, false, 0, {{"Wall", "TF1", 0}, {"WALL", "TF2", 0}}, false, 3685508},
        {"equal names with automatic naming", true, true, false, 0, {{"W", "TF1", 0}, {"W", "TF2", 0}}, true, 0},
        {"a frame that does not exist", true, true, false, 0, {{"A", "TF1", 0}, {"B", "TF11", 0}}, false, 3685404},
        {"a Y frame of the transverse kind", true, true, false, 0, {{"A", "LFY_1_A", 0}}, false, 3685404},
        {"rows sharing a frame", true, true, false, 0, {{"A", "TF1", 0}, {"B", "TF1", 0}}, false, 0},
        {"a row beyond the limits", true, true, false, 0, {{"A", "TF10", 500}}, false, 0},
    };
    int n = 0;
    for (const BulkheadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Features left by the case before would change the result, for example by turning a valid
        // commit into a refused second feature, so each case starts in a new part with its own
        // name.
        PART_close_all();
        GridFx::NewPart(FormatC("bulkhead_case_%d", n++));
        ASSERT_EQ(makeMainDimensions(), 0);
        if (c.transverse) {
            ASSERT_EQ(makeTransverse(), 0);
        }
        if (c.yFrames) {
            ASSERT_EQ(makeYFrames("A"), 0);
        }
        if (c.existing) {
            ASSERT_EQ(makeBulkheads(c.type, {{"X", "TF3", 0}}), 0);
        }
        EXPECT_EQ(makeBulkheads(c.type, c.rows, c.autoName), c.code);
        // With an existing feature the count stays 1 although the second commit is refused;
        // without one it is 1 after code 0 and 0 after a failure.
        EXPECT_EQ(GridFx::Features(c.type ? "LongitudinalBulkHeads" : "TransverseBulkHeads").size(),
                  c.existing || c.code == 0 ? 1u : 0u)
            << "a refused commit makes nothing";
    }
}

TEST_F(BulkheadsDecks, BulkheadRowsAreWrittenByPosition) {
    ASSERT_EQ(makeMainDimensions(), 0);
    ASSERT_EQ(makeTransverse(), 0);
    // Positions are 3000 for C, 1000 for A, 2000 for B and 3000 - 2500 = 500 for N. C and N share
    // the frame TF3, so sorting by frame alone could not give the expected order.
    ASSERT_EQ(makeBulkheads(0, {{"C", "TF3", 0}, {"A", "TF1", 0}, {"B", "TF2", 0}, {"N", "TF3", -2500}}), 0);
    auto* parms = static_cast<Ship::Bulkheads*>(GridFx::Features("TransverseBulkHeads").at(0)->GetParms());
    Strings names;
    // The stored rows are read here rather than the planes, which shows that the commit itself
    // sorts them and not just the placing of the planes.
    for (int i = 0; i < parms->GetNumBulkheadListItem(); ++i)
        names.push_back(parms->GetNthBulkheadListItem(i)->GetBulkheadName().str());
    EXPECT_EQ(names, (Strings{"N", "A", "B", "C"})) << "a negative offset stands before its frame";
}

// --- Decks -----------------------------------------------------------------------------------------

TEST_F(BulkheadsDecks, DecksGetNumberedPlanesWithinTheZLimits) {
    ASSERT_EQ(makeMainDimensions(), 0);
    // The heights 0 and 5000 lie exactly on the Z limits and both get a plane. The rows are given
    // out of order, and numbers and names come out from the lowest deck up.
    ASSERT_EQ(makeDecks({{"MAIN", 5000, 1}, {"TANKTOP", 0, 0}, {"TWEEN", 2500, 2}}), 0);
    FEATURE_RECORD* r = GridFx::Features("Decks").at(0);
    EXPECT_EQ(attrs(r, "GSDNUMBER"), (Strings{"DECK1", "DECK2", "DECK3"}));
    EXPECT_EQ(planeAttrs(r, "GSDNAME"), (Strings{"TANKTOP", "TWEEN", "MAIN"}));
    EXPECT_EQ(planeAttrs(r, "GSDDIMENSION"), (Strings{"0.0", "2500.0", "5000.0"}));
    EXPECT_EQ(planeAttrs(r, "GSDOBJNUMBER"), (Strings{"1", "2", "3"}));
    // The direction text follows each row's normal value, 0, 2 and 1 from the lowest deck up. The
    // loop below shows that the geometry does not follow it.
    EXPECT_EQ(planeAttrs(r, "GSDDIR"), (Strings{"+Z", "Z", "-Z"}));
    for (tag_t f : frames(r)) {
        double o[3], n[3];
        GridFx::Plane(f, o, n);
        EXPECT_NEAR(n[2], 1, 1e-12) << "every deck plane faces +Z";
        EXPECT_EQ(OBJ_ask_name(f).str(), "Decks");
    }
    // The layer comes from a preference, so the test compares with the preference and not with a
    // fixed number.
    EXPECT_EQ(PART_ask_layer(DATUM_ask_plane_of_feature(frames(r)[0])), PMAN_ask_int("PMAN_Ship_Decks_Layer"));

    // Accepted by the validation, but strictly outside: no plane.
    ASSERT_EQ(makeDecks({{"A", 0}, {"B", 5000 + 1e-10}}, false, r), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(attrs(r, "GSDNAME"), (Strings{"A"}));
}

TEST_F(BulkheadsDecks, ShrunkDecksDeleteTheSurplusPlanes) {
    // The minimum of -1000 leaves room for the deck at -500, which the later change to 0 pushes
    // outside.
    ASSERT_EQ(makeMainDimensions(-1000), 0);
    ASSERT_EQ(makeDecks({{"A", -500}, {"B", 2500}, {"C", 5000, 1}}), 0);
    FEATURE_RECORD* r = GridFx::Features("Decks").at(0);
    // The tags from before the change tell re-used planes from newly made ones.
    std::vector<tag_t> before = frames(r);

    // The Z minimum rises above the lowest deck: its plane goes, the others
    // keep their rows' names, heights and sides.
    auto* md = ShipJA::MainDimensionsBuilderFactory::Create(cm(), GridFx::Features("MainDimensions").at(0));
    // Only the main dimensions are edited here. The decks change through the update that follows,
    // because they depend on those limits.
    GridFx::SetValue(md->GetZMin(), 0);
    ASSERT_EQ(GridFx::Commit(md), 0);
    ASSERT_EQ(UPDATE_do_update(), 0);
    // The first plane used to carry A and now carries B, the second went from B to C, and the
    // third has no row left. A reference to a plane therefore stays with its index, not with the
    // deck's name.
    EXPECT_EQ(frames(r), (std::vector<tag_t>{before[0], before[1]})) << "planes are re-used by index";
    EXPECT_EQ(attrs(r, "GSDNUMBER"), (Strings{"DECK1", "DECK2"}));
    EXPECT_EQ(attrs(r, "GSDNAME"), (Strings{"B", "C"}));
    EXPECT_EQ(attrs(r, "GSDDIR"), (Strings{"+Z", "-Z"}));
    EXPECT_EQ(TAG_ask_pointer_of_tag(before[2]), nullptr) << "the surplus plane is deleted";

    // Removing a row on edit deletes its height expression.
    auto* parms = static_cast<Ship::Decks*>(r->GetParms());
    // The tag is kept instead of the pointer, since the expression is gone after the commit and a
    // tag can still be looked up. Item 0 is deck A, the lowest.
    tag_t dropped = OM_ask_object_tag(parms->GetNthDeckItemData(0)->GetDeckCoord());
    auto* b = ShipJA::DecksBuilderFactory::Create(cm(), r);
    std::vector<tag_t> rows = b->GetDeckList()->GetItems();
    // Deck A lost its plane but not its row: a row outside the limits stays in the feature and
    // would be available again if the limits widened.
    ASSERT_EQ(rows.size(), 3u);
    b->GetDeckList()->SetItems({rows[1], rows[2]});
    ASSERT_EQ(GridFx::Commit(b), 0);
    EXPECT_EQ(parms->GetNumDeckItemDatas(), 2);
    EXPECT_EQ(TAG_ask_pointer_of_tag(dropped), nullptr);
}

TEST_F(BulkheadsDecks, AFailedCommitLeavesThePartAsItWas) {
    // The two builders have different types, so each case hands its builder over as the common
    // base. The builder comes back filled but not committed.
    struct Case {
        const char* what;
        std::function<JAX_FEAT_BUILDER*()> make;
        const char* conceptName;
    };
    const Case cases[] = {
        {"decks",
         [this] {
             auto* b = ShipJA::DecksBuilderFactory::Create(cm(), nullptr);
             fillDecks(b, {{"A", 100}}, false);
             return static_cast<JAX_FEAT_BUILDER*>(b);
         },
         "Decks"},
        {"bulkheads",
         [this] {
             auto* b = ShipJA::BulkHeadsBuilderFactory::Create(cm(), nullptr);
             // The row keeps its default values. Its default frame is TF0, which is why the test
             // makes transverse frames before this runs.
             ShipJA::BulkHeadListItemBuilder* row = b->CreateBulkheadListItem(0);
             b->GetBulkHeadList()->Append(row->ask_tag());
             return static_cast<JAX_FEAT_BUILDER*>(b);
         },
         "TransverseBulkHeads"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PART_close_all();
        // The member has to follow the new part, because the expressions below are created under
        // its tag.
        part = GridFx::NewPart(FormatC("failed_commit_%d", n++));
        ASSERT_EQ(makeMainDimensions(), 0);
        ASSERT_EQ(makeTransverse(), 0);
        // The ship's height cannot be evaluated any more: the planes cannot
        // be placed when the new feature is applied (the builder's
        // validation, which would see it first, is not run).
        tag_t partTag = OM_ask_object_tag(part);
        auto* md = static_cast<Ship::MainDimensions*>(GridFx::Features("MainDimensions").at(0)->GetParms());
        EXP_expression* height = EXP_create_sys_exp_with_units_all_errors(
            partTag, "5000", UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH));
        EXP_expression* divisor = EXP_create_exp(partTag, "height_divisor", "1", "");
        // The divisor is still 1 at this point, so the Z maximum becomes 5000 / 1 and the edit
        // itself succeeds. Setting the divisor to 0 first would make this edit the failing step.
        EXP_edit_exp(partTag, md->GetZMax(), (std::string(EXP_ask_name(height)) + " / height_divisor").c_str());
        // Done without an update, so that the division by zero comes up when the new feature is
        // applied and not already here.
        EXP_edit_exp_no_update(partTag, divisor, "0");
        std::size_t records = FREC_ask_all_frecs_of_part(cm()).size();
        JAX_FEAT_BUILDER* b = c.make();
        // Counted after the builder is made, as the builder and its rows are live objects
        // themselves. The record count above is taken before, since a prepared builder must not
        // add a feature record either.
        std::size_t objects = OM::OM_ask_live_object_count();
        FEATURE_RECORD* record = nullptr;
        // The commit is called directly and the builder stays alive afterwards, which the object
        // count below relies on.
        EXPECT_NE(b->commit_feature(&record), 0);
        EXPECT_EQ(record, nullptr);
        EXPECT_EQ(GridFx::Features(c.conceptName).size(), 0u);
        EXPECT_EQ(FREC_ask_all_frecs_of_part(cm()).size(), records) << "no half-made feature stays";
        EXPECT_EQ(OM::OM_ask_live_object_count(), objects);
        // The builder is destroyed after the counts have been compared; doing it earlier would
        // lower the number of live objects and break the comparison.
        JAX_destroy_builder(b);
    }
}

// Works as the bulkhead cases do, except that decks depend on the main dimensions and not on
// frames, so those are the part of the setup that can be left out.
struct DeckCase {
    const char* what;
    bool mainDimensions, existing;
    std::vector<DeckRow> rows;
    bool autoName;
    int code;
};

TEST_F(BulkheadsDecks, DeckValidationGivesTheFirstFailingCode) {
    // The row at -1 named `a` breaks the limit and repeats the name `A`; it must give 3685552 for
    // the limit and not 3685549 for the name. A height of -1e-9 is refused while 5000 + 1e-10
    // passes, so the tolerance lies between them. Unlike bulkheads, decks may be committed without
    // rows.
    const DeckCase cases[] = {
        {"no main dimensions", false, false, {{"A", 0}}, false, 3685444},
        {"a second decks feature", true, true, {{"A", 0}}, false, 3685550},
        {"below Z minimum", true, false, {{"A", -1e-9}}, false, 3685552},
        {"above Z maximum", true, false, {{"A", 5000.001}}, false, 3685551},
        {"below before a later duplicate", true, false, {{"A", 0}, {"a", -1}}, false, 3685552},
        {"names equal but for case", true, false, {{"Main", 0}, {"MAIN", 100}}, false, 3685549},
        {"two new rows named alike with automatic naming", true, false, {{"DECK", 0}, {"DECK", 10}}, true, 0},
        {"at Z maximum plus the tolerance", true, false, {{"A", 5000 + 1e-10}}, false, 0},
        {"equal heights", true, false, {{"A", 100}, {"B", 100}}, false, 0},
        {"no rows", true, false, {}, false, 0},
    };
    int n = 0;
    for (const DeckCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A decks feature left from the case before would turn the next commit into a refused
        // second one with code 3685550.
        PART_close_all();
        GridFx::NewPart(FormatC("deck_case_%d", n++));
        if (c.mainDimensions) {
            ASSERT_EQ(makeMainDimensions(), 0);
        }
        if (c.existing) {
            ASSERT_EQ(makeDecks({{"X", 0}}), 0);
        }
        EXPECT_EQ(makeDecks(c.rows, c.autoName), c.code);
        EXPECT_EQ(GridFx::Features("Decks").size(), c.existing || c.code == 0 ? 1u : 0u);
    }
}

TEST_F(BulkheadsDecks, DeckRowsAreWrittenByHeight) {
    ASSERT_EQ(makeMainDimensions(), 0);
    // The rows are given as C, A, B and have to be stored as A, B, C, by their heights 0, 2500 and
    // 5000.
    ASSERT_EQ(makeDecks({{"C", 5000}, {"A", 0}, {"B", 2500}}), 0);
    auto* parms = static_cast<Ship::Decks*>(GridFx::Features("Decks").at(0)->GetParms());
    Strings names;
    for (int i = 0; i < parms->GetNumDeckItemDatas(); ++i)
        names.push_back(parms->GetNthDeckItemData(i)->GetDeckName().str());
    EXPECT_EQ(names, (Strings{"A", "B", "C"}));
    std::vector<EXP_expression*> exps;
    std::vector<UString> descriptions;
    UString empty;
    // Fills two lists that run side by side in row order: entry i of the descriptions belongs to
    // entry i of the expressions.
    parms->AskExps(&empty, &empty, exps, descriptions);
    ASSERT_EQ(descriptions.size(), 3u);
    // The description is made from the row's name and a fixed ending, so renaming a deck changes
    // it.
    EXPECT_EQ(descriptions[0].str(), "A_zCoord");
    // The pointers are equal, so the list hands out the row's own expression and not a copy.
    EXPECT_EQ(exps[2], parms->GetNthDeckItemData(2)->GetDeckCoord());
}

TEST_F(BulkheadsDecks, NewRowsStartWithTheirDefaults) {
    ASSERT_EQ(makeMainDimensions(), 0);
    ASSERT_EQ(makeTransverse(), 0);
    auto* d = ShipJA::DecksBuilderFactory::Create(cm(), nullptr);
    ShipJA::DeckListItemBuilder* deck = d->CreateDeckListItemBuilder();
    EXPECT_EQ(deck->GetDeckName().str(), "DECK");
    EXPECT_EQ(deck->GetNormalDir(), 0);
    EXPECT_EQ(EXP_ask_rhs(deck->GetDeckCoord()), std::string("0.0"));
    EXPECT_EQ(d->GetDeckList()->GetCount(), 0) << "the caller appends the row";
    // The builder was never committed, so the test has to destroy it itself.
    JAX_destroy_builder(d);
    auto* b = ShipJA::BulkHeadsBuilderFactory::Create(cm(), nullptr);
    ShipJA::BulkHeadListItemBuilder* first = b->CreateBulkheadListItem(0);
    // A second row gets the same default name as the first: creating rows does not number them.
    // Without automatic naming the user has to rename one, or the validation refuses the equal
    // names.
    ShipJA::BulkHeadListItemBuilder* second = b->CreateBulkheadListItem(0);
    // The default name comes from a preference, so the test holds for other settings too. The
    // string has to be freed after the comparisons.
    char* name = PMAN_ask_string("PMAN_Ship_Concept_Transverse_Bulkheads_Automatic_Name");
    EXPECT_EQ(first->GetBulkHeadName().str(), name);
    EXPECT_EQ(second->GetBulkHeadName().str(), name);
    SM_free(name);
    EXPECT_EQ(first->GetFrameName().str(), "TF0");
    // The row takes its kind from the argument: the same builder made type 0 rows just before.
    EXPECT_EQ(b->CreateBulkheadListItem(1)->GetBulkheadsType(), 1);
    JAX_destroy_builder(b);
}

TEST_F(BulkheadsDecks, FromParmsRefusesMissingAndForeignParameters) {
    ASSERT_EQ(makeMainDimensions(), 0);
    // Real parameters of another concept serve as the wrong kind, so the check has to look at
    // their class and not just at null.
    FEATURE_PARMS* foreign = GridFx::Features("MainDimensions").at(0)->GetParms();
    struct {
        FEATURE_PARMS* parms;
        const char* decks;
        const char* bulkheads;
    } cases[] = {{nullptr, "Decks parms are NULL.", "Bulkheads parms are NULL."},
                 {foreign, "Parms are not for a Decks.", "Parms are not for Bulkheads."}};
    // Both builders refuse the same input with the code 670156 but report it differently: decks
    // throw an exception, bulkheads return the code and leave the text among the reported errors.
    for (auto& c : cases) {
        SCOPED_TRACE(c.decks);
        auto* d = ShipJA::DecksBuilderFactory::Create(cm(), nullptr);
        try {
            d->FromParms(c.parms);
            // Records the failure without leaving the test, so the builder is still destroyed
            // below.
            ADD_FAILURE() << "no error";
        } catch (Error::Exception& e) {
            EXPECT_EQ(e.askCode(), 670156);
            EXPECT_NE(e.askText().find(c.decks), std::string::npos) << e.askText();
        }
        JAX_destroy_builder(d);
        auto* b = ShipJA::BulkHeadsBuilderFactory::Create(cm(), nullptr);
        // Cleared first so that the last reported error can only come from the call that follows.
        Error::ClearReportedErrors();
        EXPECT_EQ(b->FromParms(c.parms), 670156);
        std::vector<std::string> reported = Error::AskReportedErrors();
        // Has to stop the test when the list is empty, because taking the last element of an empty
        // vector is undefined.
        ASSERT_FALSE(reported.empty());
        EXPECT_NE(reported.back().find(c.bulkheads), std::string::npos) << reported.back();
        JAX_destroy_builder(b);
    }
}


// --- Conversion of the earlier rule-language features ------------------------------------------

class BulkheadsDecksConversion : public BulkheadsDecks {
protected:
    // The rule files are loaded before the part is made, so that the rule classes are known when
    // the tests create instances of them.
    void SetUp() override {
        setenv("KEELFORM_RULE_PATH", KEELFORM_CONCEPT_RULES, 1);
        KBL_reload_rule_files();
        BulkheadsDecks::SetUp();
    }
    // Runs the setup backwards: the parts with their rule instances are closed before the rules
    // are withdrawn. Unsetting the path and reloading keeps these rules out of the tests that run
    // afterwards.
    void TearDown() override {
        BulkheadsDecks::TearDown();
        unsetenv("KEELFORM_RULE_PATH");
        KBL_reload_rule_files();
    }

    // A rule feature root:NAME: of the class whose planes list holds the
    // planes, each planes also on the link `linkFormat` numbered from 1 (the
    // instance's own feature when it drives one).
    FEATURE_RECORD* ruleFeature(const char* name, const char* ruleClass, const char* listRule,
                                const std::vector<tag_t>& planes, const char* linkFormat) {
        tag_t partTag = OM_ask_object_tag(part);
        std::string list;
        // Builds the text of a rule list. Planes with the tags 12 and 34 would give
        // hostpointer(12), hostpointer(34), and the braces are added when the value is made below.
        for (tag_t p : planes) list += (list.empty() ? "" : ", ") + FormatC("hostpointer(%u)", p);
        TEXT_p_t parent = TEXT_create("root:"), n = TEXT_create(name), c = TEXT_create(ruleClass);
        TEXT_p_t names[] = {TEXT_create(listRule)}, values[] = {TEXT_create(("{" + list + "}").c_str())};
        EXPECT_EQ(KBL_create_child_rule(partTag, parent, n, c, 1, names, values, nullptr), 0);
        // The texts were made here and are freed here, after the call that needed them.
        for (TEXT_p_t t : {parent, n, c, names[0], values[0]}) TEXT_free(t);
        IM::Instance* instance =
            KBL_ask_part_from_name_chain(IM_ask_instance_manager(partTag), (std::string("root:") + name + ":").c_str());
        for (std::size_t k = 0; k < planes.size(); ++k)
            KLINK_create(instance, FormatC(linkFormat, static_cast<int>(k) + 1).c_str(), KLINK_KIND_DATUM_PLANE,
                         planes[k], KLINK_CREATE_MODE_CREATED);
        // A part written with the earlier build's classes holds the feature
        // the instance drives already.
        for (KLINK* link : KLINK_ask_links_of_instance(instance))
            if (KLINK_ask_kind(link) == KLINK_KIND_FEATURE)
                if (auto* record = static_cast<FEATURE_RECORD*>(TAG_ask_pointer_of_tag(KLINK_ask_object(link))))
                    return record;
        // Reached when no link of the instance leads to a living feature; then a feature is made
        // for the instance now.
        return ZR_create_feature(cm(), instance);
    }
    // A datum-plane feature at `at` along X (axis 0) or Z (axis 2).
    static tag_t plane(int axis, double at) {
        // Each matrix holds three axis vectors in a row, the last being the plane's normal: 1, 0,
        // 0 for X and 0, 0, 1 for Z.
        static const double kX[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0}, kZ[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        double o[3] = {0, 0, 0};
        o[axis] = at;
        FEATURE_RECORD* record = nullptr;
        EXPECT_EQ(CM_create_datum_plane_feature(DPLANE_create_fixed(o, axis == 0 ? kX : kZ), &record), 0);
        // Returns the tag of the feature and not of the plane, so it can be compared directly with
        // what frames() gives.
        return record->ask_tag();
    }
};

TEST_F(BulkheadsDecksConversion, BulkheadsAndDecksTakeTheirRuleRowsAndPlanesOver) {
    ASSERT_EQ(makeMainDimensions(), 0);
    ASSERT_EQ(makeTransverse(), 0);
    // Deliberately not in order of position: 4950 comes before 2100. The test can then show that
    // the conversion keeps the rule's row order, which a builder commit would have changed.
    std::vector<tag_t> walls = {plane(0, 4950), plane(0, 2100)};
    FEATURE_RECORD* bulkheads =
        ruleFeature("Bulkheads", "orvo_ship_bulkheads_01", "bulkHeadPlanes", walls, "Root:Bulkheads:bulkHeadPlanes_%d:");
    EXP_expression* count = EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(part), "2", nullptr);
    // The count is linked to the instance like an object the rule created itself, so the
    // conversion has to find and remove it together with the rule.
    KLINK_create(ZR_ask_instance_of_object(bulkheads->ask_tag()), "Root:Bulkheads:BulkHeadCount:",
                 KLINK_KIND_EXPRESSION, OM_ask_object_tag(count), KLINK_CREATE_MODE_CREATED);
    // Taken beforehand because the conversion deletes the expression and the pointer cannot be
    // used after that.
    tag_t countTag = OM_ask_object_tag(count);
    // The class is known whatever its letter case.
    std::vector<tag_t> decks = {plane(2, 0), plane(2, 2500)};
    FEATURE_RECORD* deckRecord =
        ruleFeature("Decks", "ORVO_SHIP_DECKS_01", "deckPlanes", decks, "Root:Decks:deckPlanes_%d:");

    ASSERT_EQ(Ship::ConceptParms::ConvertConceptZRFeatures(nullptr, 0), 0);
    // The feature record stays the same while its parameters are replaced, so the cast shows
    // whether the conversion took place.
    auto* b = dynamic_cast<Ship::Bulkheads*>(bulkheads->GetParms());
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(ZR_is_rule_feature(bulkheads));
    EXPECT_EQ(b->GetBulkheadType(), 0);
    ASSERT_EQ(b->GetNumBulkheadListItem(), 2);
    // The test passes just the planes to the rule; names, frames and offsets come from the rule
    // class. This row fits the first plane: TF5 at 5000 with the offset -50 gives 4950.
    EXPECT_EQ(b->GetNthBulkheadListItem(0)->GetBulkheadName().str(), "MID");
    EXPECT_EQ(b->GetNthBulkheadListItem(0)->GetReferenceFrame().str(), "TF5");
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(b->GetNthBulkheadListItem(0)->GetFrameOffset()), -50);
    EXPECT_EQ(b->GetAutoBulkheadName().str(), "BH");
    EXPECT_FALSE(b->GetAutoNameToggle());
    EXPECT_EQ(frames(bulkheads), walls) << "the planes keep their tags";
    // The planes no longer hang on the rule instance; they belong to the converted feature alone
    // as far as links go.
    for (tag_t w : walls) EXPECT_EQ(KLINK_ask_klink_of_object(w), nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(countTag), nullptr) << "the rule's count goes";
    ASSERT_EQ(b->GetNumReferenceFeature(), 1);
    EXPECT_EQ(b->GetNthReferenceFeature(0), GridFx::Features("TransverseFrames").at(0)->ask_tag());

    auto* d = dynamic_cast<Ship::Decks*>(deckRecord->GetParms());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetNumDeckItemDatas(), 2);
    EXPECT_EQ(d->GetNthDeckItemData(1)->GetDeckName().str(), "MAIN_DECK");
    EXPECT_EQ(d->GetNthDeckItemData(0)->GetNormalDir(), 0);
    EXPECT_EQ(d->GetNthDeckItemData(1)->GetNormalDir(), 1);
    EXPECT_TRUE(d->GetAutoNameToggle());
    EXPECT_EQ(frames(deckRecord), decks);
    // Decks refer to the main dimensions, whose Z limits decide which planes exist, while the
    // bulkheads above refer to their frame system.
    EXPECT_EQ(d->GetRefereceFeature(), GridFx::Features("MainDimensions").at(0)->ask_tag());

    // The update keeps the taken-over planes in row order and stamps them.
    ASSERT_EQ(UPDATE_do_update(), 0);
    // The update places planes by row and does not sort, so the first plane stays at 4950 with the
    // name MID and the second at 2100 with AFT.
    EXPECT_EQ(frames(bulkheads), walls);
    EXPECT_EQ(attrs(bulkheads, "GSDNAME"), (Strings{"MID", "AFT"}));
    EXPECT_EQ(planeAttrs(bulkheads, "GSDDIMENSION"), (Strings{"4950.000000", "2100.000000"}));
    EXPECT_EQ(frames(deckRecord), decks);
    EXPECT_EQ(attrs(deckRecord, "GSDNUMBER"), (Strings{"DECK1", "DECK2"}));
    EXPECT_EQ(attrs(deckRecord, "GSDDIR"), (Strings{"+Z", "-Z"}));
}

// Bulkheads and decks the earlier build's builders wrote (a CTest fixture
// writes the part and names it in KEELFORM_LEGACY_WALLS_PART) convert as the
// hand-written instances above do; the builders wrote the bulkheads sorted
// by frame and stored no automatic naming.
TEST_F(BulkheadsDecksConversion, BulkheadsAndDecksTheEarlierBuildWroteConvertAsTheHandWrittenOnes) {
    const char* written = std::getenv("KEELFORM_LEGACY_WALLS_PART");
    // The written part comes from outside this test program, so a run without it is skipped and
    // not failed.
    if (!written) GTEST_SKIP() << "KEELFORM_LEGACY_WALLS_PART names no part";
    // Opens a copy, so the conversion does not change the written part that other runs may use.
    // The member is replaced because the rule features are made in this part.
    part = GridFx::OpenCopyOfWrittenPart(written, "legacy_walls_copy.prt", KEELFORM_LEGACY_CONVERSION_RULES);
    ASSERT_NE(part, nullptr) << written;
    ASSERT_EQ(makeMainDimensions(), 0);
    ASSERT_EQ(makeTransverse(), 0);
    // Here the planes are in order of position, as the rows were written sorted: AFT at 2000 + 100
    // = 2100 and MID at 5000 - 50 = 4950.
    std::vector<tag_t> walls = {plane(0, 2100), plane(0, 4950)};
    FEATURE_RECORD* bulkheads =
        ruleFeature("Bulkheads", "orvo_ship_bulkheads_01", "bulkHeadPlanes", walls, "Root:Bulkheads:bulkHeadPlanes_%d:");
    std::vector<tag_t> decks = {plane(2, 0), plane(2, 2500)};
    FEATURE_RECORD* deckRecord =
        ruleFeature("Decks", "orvo_ship_decks_01", "deckPlanes", decks, "Root:Decks:deckPlanes_%d:");

    ASSERT_EQ(Ship::ConceptParms::ConvertConceptZRFeatures(nullptr, 0), 0);
    auto* b = dynamic_cast<Ship::Bulkheads*>(bulkheads->GetParms());
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(ZR_is_rule_feature(bulkheads));
    ASSERT_EQ(b->GetNumBulkheadListItem(), 2);
    EXPECT_EQ(b->GetNthBulkheadListItem(0)->GetBulkheadName().str(), "AFT");
    EXPECT_EQ(b->GetNthBulkheadListItem(0)->GetReferenceFrame().str(), "TF2");
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(b->GetNthBulkheadListItem(0)->GetFrameOffset()), 100);
    EXPECT_EQ(b->GetNthBulkheadListItem(1)->GetBulkheadName().str(), "MID");
    EXPECT_EQ(b->GetNthBulkheadListItem(1)->GetReferenceFrame().str(), "TF5");
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(b->GetNthBulkheadListItem(1)->GetFrameOffset()), -50);
    EXPECT_FALSE(b->GetAutoNameToggle());
    EXPECT_EQ(frames(bulkheads), walls);

    auto* d = dynamic_cast<Ship::Decks*>(deckRecord->GetParms());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->GetNumDeckItemDatas(), 2);
    EXPECT_EQ(d->GetNthDeckItemData(0)->GetDeckName().str(), "TANK_TOP");
    EXPECT_EQ(d->GetNthDeckItemData(1)->GetDeckName().str(), "MAIN_DECK");
    EXPECT_EQ(d->GetNthDeckItemData(0)->GetNormalDir(), 0);
    EXPECT_EQ(d->GetNthDeckItemData(1)->GetNormalDir(), 1);
    EXPECT_EQ(frames(deckRecord), decks);

    // The update must leave the tags and their order alone and only write the attributes, as after
    // the conversion of the hand-written instances.
    ASSERT_EQ(UPDATE_do_update(), 0);
    EXPECT_EQ(frames(bulkheads), walls);
    EXPECT_EQ(attrs(bulkheads, "GSDNAME"), (Strings{"AFT", "MID"}));
    EXPECT_EQ(planeAttrs(bulkheads, "GSDDIMENSION"), (Strings{"2100.000000", "4950.000000"}));
    EXPECT_EQ(attrs(deckRecord, "GSDDIR"), (Strings{"+Z", "-Z"}));
}

}  // namespace
