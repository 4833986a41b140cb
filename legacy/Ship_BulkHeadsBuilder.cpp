// The bulkheads builder of the earlier build: sorts its bulkheads by frame
// name ("FR2" before "FR10"), names them automatically when asked, and
// writes them as the rule instance "BulkHeads", from which the rule class
// makes one datum plane per bulkhead.
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_BulkHeadListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BulkHeadsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/rules/shipzr_concept_data.h"
#include "ship_legacy_rules.h"
#include "vemo/cformat.h"
#include "vemo/error_convert.h"
#include "vemo/jam_list.h"
#include "vemo/om_host.h"
#include "vemo/rule.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {
const char kBulkHeadsSource[] = "src/ship/no/ind/Ship_BulkHeadsBuilder";
// The path without an index: entries are addressed by passing it together with a number counted
// from 1, and notes on unreadable entries name it too.
const char kBulkHeadsList[] = "root:bulkHeads:newBulkHeadList:";
}  // namespace

// The list object is attached before the record is read, because ConvertFrecToBuilderData appends
// to it. Without a record the list starts out empty.
void BulkHeadsBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    init_feat_builder(part, record);
    OM::SetReferencedObject(this, m_bulkHeadListAttId, UICOMPJA_listFactory::object(ask_owning_part()));
    if (record) ConvertFrecToBuilderData(record);
}

// The pointer is copied first, since clearing the reference takes the list away from
// m_bulkHeadList. The list and its items are deleted only once the builder no longer refers to
// them.
void BulkHeadsBuilder::implement_destroy() {
    UICOMPJA_list* list = m_bulkHeadList;
    OM::SetReferencedObject(this, m_bulkHeadListAttId, static_cast<OM::Object*>(nullptr));
    Legacy::DeleteListWithItems(list);
}

char* BulkHeadsBuilder::ask_journal_class_name() const { return SM_string_copy("Features.BulkHeadsBuilder"); }

int BulkHeadsBuilder::validate_nothrow() { return 0; }

int BulkHeadsBuilder::commit_feature(FEATURE_RECORD**) {
    Legacy::RequireWorkPart(kBulkHeadsSource, __LINE__);
    Legacy::CommitMark mark("Ship_BulkHeadsBuilder::commit_feature");
    try {
        // An edited feature keeps the version stored with it, with 2 as the fallback; a new one
        // gets 2.
        const int version = get_frec() ? Legacy::StoredVersion("root:bulkHeads:orvoVersion:", 2) : 2;
        // Sorted by frame name, number-aware ("FR2" before "FR10").
        std::vector<ShipJA::BulkHeadListItemBuilder*> items =
            Legacy::SortItemsByKey<ShipJA::BulkHeadListItemBuilder>(
                m_bulkHeadList, ShipJA::BulkHeadListItemBuilderClassId, "bulkheads",
                [](ShipJA::BulkHeadListItemBuilder* item) { return item->GetFrameName().str(); },
                [](const std::string& a, const std::string& b) { return ZAN_STRING_compare_num(a.c_str(), b.c_str()) < 0; });
        std::vector<std::string> entries;
        entries.reserve(items.size());
        // k counts from 1 in sorted order, so automatic numbers follow the frames: with the
        // automatic name "BH", the bulkheads at FR2 and FR10 become BH_1 and BH_2. The items keep
        // their own names, as only the written text changes.
        for (std::size_t k = 1; k <= items.size(); ++k) {
            ShipJA::BulkHeadListItemBuilder* item = items[k - 1];
            std::string name =
                m_autoNameToggle
                    ? Legacy::ItemTextLiteral(UString(FormatC("%s_%zu", GetAutoBulkHeadName().utf8_str(), k).c_str()))
                    : Legacy::ItemTextLiteral(item->GetBulkHeadName());
            // The order inside an entry is frame, coordinate, name. It has to match what the rule
            // class expects of newBulkHeadList.
            entries.push_back("{" + Legacy::ItemTextLiteral(item->GetFrameName()) + "," +
                              Legacy::LengthLiteral(item->GetBulkHeadCoord()) + "," + name + "}");
        }
        Legacy::RuleParameters parameters;
        Legacy::AddCommonParameters(parameters, version, "PMAN_Ship_Bulkhead_Layer", "PMAN_Ship_Bulkhead_Layer_Category");
        parameters.Add("newBulkHeadList", Legacy::ListLiteral(entries));
        Legacy::CreateInstanceOrRaise(kBulkHeadsSource, "BulkHeads", "orvo_ship_bulkheads_01", parameters);
        // This refers to the instance by its name, so it has to come after the creation.
        Legacy::FinishDatumInstance("BulkHeads", "bulkHeadPlanes", "BulkHeads");
    } catch (...) {
        // The active exception is captured before the mark is failed and thrown after it, so the
        // caller receives the failure that ended the commit.
        Error::Exception e = Legacy::StampedCurrent(kBulkHeadsSource, __LINE__);
        mark.Fail();
        throw e;
    }
    return 0;
}

// Works from fixed rule paths and not from the record. The count stays 0 when nothing is read into
// it, and the loop then adds no items.
void BulkHeadsBuilder::ConvertFrecToBuilderData(FEATURE_RECORD*) {
    int count = 0;
    Legacy::ReadInteger("root:bulkHeads:numBulkHeads:", &count);
    TEXT_p_t rule = TEXT_create(kBulkHeadsList);
    for (int k = 1; k <= count; ++k) {
        char* frame = nullptr;
        char* name = nullptr;
        double position = 0.0;
        int code = SHIPZR_ask_nth_bulkhead_list(rule, k, &frame, &position, &name);
        // The code is already held in a local, so the engine's error state can be cleared here.
        // One unreadable entry is noted and skipped, and the later ones are still read.
        KBL_clear_error();
        if (code) {
            Legacy::NoteUnreadableEntry(kBulkHeadsSource, __LINE__, kBulkHeadsList, k, code);
        } else {
            TEXT_p_t n = TEXT_create(name), f = TEXT_create(frame);
            // The factory takes name, position, frame, while the entry is read as frame, position,
            // name.
            auto* item = ShipJA::BulkHeadListItemBuilderFactory::Create(ask_owning_part(), n, position, f, false);
            TEXT_free(n);
            TEXT_free(f);
            m_bulkHeadList->Append(item->ask_tag());
        }
        // Both strings are released on either branch; they start as null in each pass, so a failed
        // read leaves no pointer from the entry before.
        SM_free(frame);
        SM_free(name);
    }
    TEXT_free(rule);
}

}  // namespace Ship
}  // namespace Vemo
