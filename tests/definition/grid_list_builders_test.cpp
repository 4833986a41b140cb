// The grid builders that keep rows in lists (frame systems, inter-transverse
// frames, bulkheads, decks) own their lists, their rows and the rows'
// expressions: a builder that is opened, given a row and cancelled leaves
// the part as it was, in code and through a journal; one that commits leaves
// the feature its rows, with expressions of their own.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "grid_fixture.h"
#include "ship/no/ind/ShipJA_BulkHeadListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_BulkHeadsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_DeckListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_DecksBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ItFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ItFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Bulkheads_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Decks_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InsertFrames_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InterTransverseFrame_SchemaRegistrant.h"
#include "vemo/builder.h"
#include "vemo/exp.h"
#include "vemo/jam_list.h"
#include "vemo/journal.h"
#include "vemo/om_class.h"
#include "vemo/om_host.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

// Every object of the work part by tag, with its class name.
std::map<tag_t, std::string> PartObjects() {
    std::map<tag_t, std::string> out;
    PART_part* work = CONTEXT_ask_work_part();
    for (OM::Object* o : OM::OM_ask_partition_objects(OM::OM_ask_object_partition(work)))
        out[OM_ask_object_tag(o)] = OM::OM_ask_class_name(o->GetClassId());
    return out;
}

// What one map has that the other has not, as "tag class" lines.
std::string Gained(const std::map<tag_t, std::string>& before, const std::map<tag_t, std::string>& after) {
    std::string out;
    for (const auto& [tag, cls] : after)
        if (!before.count(tag)) out += std::to_string(tag) + " " + cls + "\n";
    return out;
}

// How many objects of the class the work part holds.
int CountOfClass(const char* className) {
    int n = 0;
    for (const auto& [tag, cls] : PartObjects()) n += cls == className;
    return n;
}

CM_part* ListBuilderCm() { return PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()); }

// A builder of one kind, opened for `record` (null creates), given a row.
struct ListBuilder {
    const char* name;
    std::function<JAX_BASE_BUILDER*(FEATURE_RECORD* record)> openAndAdd;
};

template <typename Factory>
JAX_BASE_BUILDER* FramesWithRow(FEATURE_RECORD* record, bool positive) {
    auto* b = Factory::Create(ListBuilderCm(), record);
    GridFx::AddRows(b, positive, {{12, 250}});
    return b;
}

const ListBuilder kBuilders[] = {
    {"transverse frames, positive row",
     [](FEATURE_RECORD* r) { return FramesWithRow<ShipJA::TransFrameBuilderFactory>(r, true); }},
    {"transverse frames, negative row",
     [](FEATURE_RECORD* r) { return FramesWithRow<ShipJA::TransFrameBuilderFactory>(r, false); }},
    {"longitudinal Y frames", [](FEATURE_RECORD* r) { return FramesWithRow<ShipJA::YFrameBuilderFactory>(r, true); }},
    {"longitudinal Z frames", [](FEATURE_RECORD* r) { return FramesWithRow<ShipJA::ZFrameBuilderFactory>(r, true); }},
    {"insert frames", [](FEATURE_RECORD* r) { return FramesWithRow<ShipJA::InsertFramesBuilderFactory>(r, true); }},
    {"inter-transverse frames",
     [](FEATURE_RECORD* r) -> JAX_BASE_BUILDER* {
         auto* b = ShipJA::ItFramesBuilderFactory::Create(ListBuilderCm(), r);
         b->GetInterTransverseFrameList()->Append(b->CreateInterTransverseFrameListItem()->ask_tag());
         return b;
     }},
    {"transverse bulkheads",
     [](FEATURE_RECORD* r) -> JAX_BASE_BUILDER* {
         auto* b = ShipJA::BulkHeadsBuilderFactory::Create(ListBuilderCm(), r);
         b->GetBulkHeadList()->Append(b->CreateBulkheadListItem(0)->ask_tag());
         return b;
     }},
    {"longitudinal bulkheads",
     [](FEATURE_RECORD* r) -> JAX_BASE_BUILDER* {
         auto* b = ShipJA::BulkHeadsBuilderFactory::Create(ListBuilderCm(), r);
         b->SetBulkheadsType(1);
         b->GetBulkHeadList()->Append(b->CreateBulkheadListItem(1)->ask_tag());
         return b;
     }},
    {"decks",
     [](FEATURE_RECORD* r) -> JAX_BASE_BUILDER* {
         auto* b = ShipJA::DecksBuilderFactory::Create(ListBuilderCm(), r);
         ShipJA::DeckListItemBuilder* row = b->CreateDeckListItemBuilder();
         GridFx::SetValue(row->GetDeckCoord(), 1000);
         b->GetDeckList()->Append(row->ask_tag());
         return b;
     }},
};

class GridListBuilders : public ::testing::Test {
protected:
    void SetUp() override {
        GridFx::NewPart(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(GridFx::MakeMainDimensions([](ShipJA::MainDimensionsBuilder* b) {
                      GridFx::SetValue(b->GetXMax(), 10000);
                      GridFx::SetValue(b->GetYMax(), 5000);
                      GridFx::SetValue(b->GetZMax(), 5000);
                  }),
                  0);
    }
    void TearDown() override { PART_close_all(); }

    // Transverse frames TF0 .. TF10 1000 apart and Y frames "A" up to 3 on
    // each side: what the inter-transverse frames and bulkheads refer to.
    void MakeFrames() {
        ASSERT_EQ(GridFx::CommitFrames<ShipJA::TransFrameBuilderFactory>(
                      nullptr, [](ShipJA::TransFrameBuilder* b) { GridFx::AddRows(b, true, {{10, 1000}}); }),
                  0);
        ASSERT_EQ(GridFx::CommitFrames<ShipJA::YFrameBuilderFactory>(nullptr,
                                                                     [](ShipJA::TransFrameBuilder* b) {
                                                                         TEXT_p_t s = UString("A").copy();
                                                                         b->SetFeatureNameSuffix(s);
                                                                         TEXT_free(s);
                                                                         GridFx::AddRows(b, true, {{3, 1000}});
                                                                     }),
                  0);
    }
};

TEST_F(GridListBuilders, ACancelledBuilderLeavesThePartAsItWas) {
    MakeFrames();
    for (const ListBuilder& k : kBuilders) {
        const auto before = PartObjects();
        JAX_destroy_builder(k.openAndAdd(nullptr));
        EXPECT_EQ(Gained(before, PartObjects()), "") << k.name << " left these in the part";
        EXPECT_EQ(Gained(PartObjects(), before), "") << k.name << " took these from the part";
    }
}

// Editing: the rows loaded from the feature share its expressions, and a
// cancelled edit takes none of them.
TEST_F(GridListBuilders, ACancelledEditLeavesTheFeatureAndThePartAsTheyWere) {
    MakeFrames();
    ASSERT_EQ(GridFx::Commit(kBuilders[5].openAndAdd(nullptr)), 0);  // inter-transverse frames
    ASSERT_EQ(GridFx::Commit(kBuilders[6].openAndAdd(nullptr)), 0);  // transverse bulkheads
    ASSERT_EQ(GridFx::Commit(kBuilders[8].openAndAdd(nullptr)), 0);  // decks
    const std::pair<const char*, const char*> edited[] = {
        {"TransverseFrames", "transverse frames, positive row"},
        {"InterTransverseFrames", "inter-transverse frames"},
        {"TransverseBulkHeads", "transverse bulkheads"},
        {"Decks", "decks"},
    };
    for (const auto& [concept, kind] : edited) {
        const std::vector<FEATURE_RECORD*> features = GridFx::Features(concept);
        ASSERT_EQ(features.size(), 1u) << concept;
        const ListBuilder* k = nullptr;
        for (const ListBuilder& b : kBuilders)
            if (std::string(b.name) == kind) k = &b;
        const auto before = PartObjects();
        JAX_destroy_builder(k->openAndAdd(features[0]));
        EXPECT_EQ(Gained(before, PartObjects()), "") << kind << " left these in the part";
        EXPECT_EQ(Gained(PartObjects(), before), "") << kind << " took these from the part";
    }
    FREC_mark_out_of_date(GridFx::Features("TransverseFrames")[0]);
    EXPECT_EQ(UPDATE_do_update(), 0) << "the feature keeps every expression it had";
    EXPECT_EQ(GridFx::Identifiers(GridFx::Features("TransverseFrames")[0]).size(), 11u);
}

// A commit gives the feature rows with expressions of their own; the
// builder's lists, rows and their expressions go when it is destroyed, and
// an edit of the feature afterwards reads the values the rows had.
TEST_F(GridListBuilders, ACommittedBuilderLeavesTheFeatureItsRowsAndNothingElse) {
    MakeFrames();
    for (int k : {5, 6, 8}) ASSERT_EQ(GridFx::Commit(kBuilders[k].openAndAdd(nullptr)), 0) << kBuilders[k].name;
    EXPECT_EQ(CountOfClass("Vemo::UICOMPJA_list"), 0);
    for (const char* row : {"Vemo::ShipJA::TransFrameListItemBuilder", "Vemo::ShipJA::ItFrameListItemBuilder",
                            "Vemo::ShipJA::BulkHeadListItemBuilder", "Vemo::ShipJA::DeckListItemBuilder"})
        EXPECT_EQ(CountOfClass(row), 0) << row;

    // An edit that moves the deck: the feature's own expression follows the
    // committed value, and the part holds the deck plane where the row put it.
    FEATURE_RECORD* decks = GridFx::Features("Decks").at(0);
    auto* edit = ShipJA::DecksBuilderFactory::Create(ListBuilderCm(), decks);
    auto rows = edit->GetDeckList()->GetItems();
    ASSERT_EQ(rows.size(), 1u);
    auto* row = static_cast<ShipJA::DeckListItemBuilder*>(TAG_ask_pointer_of_tag(rows[0]));
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(row->GetDeckCoord()), 1000);
    GridFx::SetValue(row->GetDeckCoord(), 2000);
    ASSERT_EQ(GridFx::Commit(edit), 0);
    auto* parms = static_cast<Ship::Decks*>(decks->GetParms());
    ASSERT_EQ(parms->GetNumDeckItemDatas(), 1);
    EXP_expression* height = parms->GetNthDeckItemData(0)->GetDeckCoord();
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(TAG_ask_pointer_of_tag(OM_ask_object_tag(height)), height) << "the feature's height survives the builder";
    EXPECT_DOUBLE_EQ(EXP_ask_value_of_exp(height), 2000);
    EXPECT_EQ(CountOfClass("Vemo::ShipJA::DeckListItemBuilder"), 0);
}

// The same through a journal, as a dialog's recording replays it: open, add a
// row, destroy, for every list builder of the ship collection.
TEST_F(GridListBuilders, ACancelledBuilderInAJournalLeavesThePartAsItWas) {
    MakeFrames();
    const std::pair<const char*, const char*> journals[] = {
        {"transverse frames",
         "$b = Features.ShipCollection(@work).CreateTransFrameBuilder(transframe=null)\n"
         "$list = $b.TransFramePosList\n$row = $b.CreateTransFrameListItem()\n$row.EndFrame = 12\n"
         "$s = $row.FrameSpacing\n$s.Value = 250\n$list.Append(object=$row)\n$b.Destroy()\n"},
        {"longitudinal Y frames",
         "$b = Features.ShipCollection(@work).CreateYFrameBuilder(transframe=null)\n"
         "$list = $b.TransFramePosList\n$row = $b.CreateTransFrameListItem()\n$row.EndFrame = 2\n"
         "$list.Append(object=$row)\n$b.Destroy()\n"},
        {"inter-transverse frames",
         "$b = Features.ShipCollection(@work).CreateItFramesBuilder(itframe=null)\n"
         "$list = $b.InterTransverseFrameList\n$row = $b.CreateInterTransverseFrameListItem()\n"
         "$list.Append(object=$row)\n$b.Destroy()\n"},
        {"bulkheads",
         "$b = Features.ShipCollection(@work).CreateBulkHeadsBuilder(bulkhead=null)\n"
         "$list = $b.BulkHeadList\n$row = $b.CreateBulkheadListItem(bulkheadstype=Transverse)\n"
         "$o = $row.FrameOffset\n$o.Value = 200\n$list.Append(object=$row)\n$b.Destroy()\n"},
        {"decks",
         "$b = Features.ShipCollection(@work).CreateDecksBuilder(decks=null)\n"
         "$list = $b.DeckList\n$row = $b.CreateDeckListItemBuilder()\n$z = $row.DeckCoord\n$z.Value = 1200\n"
         "$list.Append(object=$row)\n$b.Destroy()\n"},
    };
    for (const auto& [kind, text] : journals) {
        const auto before = PartObjects();
        Journal::ReplayResult r = Journal::ReplayText(text, kind);
        ASSERT_EQ(r.code, 0) << kind << ": " << r.message;
        EXPECT_EQ(Gained(before, PartObjects()), "") << kind << " left these in the part";
    }
}

}  // namespace
