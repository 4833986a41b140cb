// The inter-transverse frames builder of the earlier build: writes its frame
// ranges, in list order, as the rule instance "InterTransverseFrames", from
// which the rule class places the frames between the range's two frames.
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ItFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ItFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/rules/shipzr_concept_data.h"
#include "ship_legacy_rules.h"
#include "vemo/error_convert.h"
#include "vemo/jam_list.h"
#include "vemo/om_host.h"
#include "vemo/rule.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {
const char kItFramesSource[] = "src/ship/no/ind/Ship_ItFramesBuilder";
// Rule names in this code end in a colon. SHIPZR_ask_nth_frame_list gets this one together with an
// index, so one name serves for the whole stored list.
const char kItFramesList[] = "root:intertransverseFrames:newFrameList:";
}  // namespace

// The list has to be in place before ConvertFrecToBuilderData runs, because that method appends
// the stored ranges to it. Without a record the builder starts with no ranges.
void ItFramesBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    init_feat_builder(part, record);
    OM::SetReferencedObject(this, m_itFrameListAttId, UICOMPJA_listFactory::object(ask_owning_part()));
    if (record) ConvertFrecToBuilderData(record);
}

void ItFramesBuilder::implement_destroy() {
    // Kept in a local because the reference is cleared first and the list still has to be deleted
    // afterwards.
    UICOMPJA_list* list = m_itFrameList;
    OM::SetReferencedObject(this, m_itFrameListAttId, static_cast<OM::Object*>(nullptr));
    Legacy::DeleteListWithItems(list);
}

char* ItFramesBuilder::ask_journal_class_name() const { return SM_string_copy("Features.ItFramesBuilder"); }

int ItFramesBuilder::validate_nothrow() { return 0; }

int ItFramesBuilder::commit_feature(FEATURE_RECORD**) {
    // Runs before the mark exists and outside the try, so an error raised here reaches the caller
    // without the stamping and the Fail below.
    Legacy::RequireWorkPart(kItFramesSource, __LINE__);
    Legacy::CommitMark mark("Ship_ItFramesBuilder::commit_feature");
    try {
        // A new instance is written as version 2; an edit asks for the version the instance
        // already carries.
        const int version = get_frec() ? Legacy::StoredVersion("root:intertransverseFrames:orvoVersion:", 2) : 2;
        std::vector<std::string> entries;
        for (auto* item : Legacy::ItemsOf<ShipJA::ItFrameListItemBuilder>(
                 m_itFrameList, ShipJA::ItFrameListItemBuilderClassId, "frame ranges"))
            entries.push_back("{" + Legacy::ItemTextLiteral(item->GetStartFrameName()) + "," +
                              Legacy::ItemTextLiteral(item->GetEndFrameName()) + "," +
                              Legacy::IntegerLiteral(item->GetNItFrames()) + "}");
        Legacy::RuleParameters parameters;
        Legacy::AddCommonParameters(parameters, version, "PMAN_Ship_Intertransverse_Layer",
                                    "PMAN_Ship_Intertransverse_Layer_Category");
        parameters.Add("newFrameList", Legacy::ListLiteral(entries));
        // Raises on failure, so FinishDatumInstance runs on an instance that was really created.
        Legacy::CreateInstanceOrRaise(kItFramesSource, "InterTransverseFrames", "orvo_ship_intertransverseframes_01",
                                      parameters);
        Legacy::FinishDatumInstance("InterTransverseFrames", "interTransverseFramePlanes", "ItFrames");
    } catch (...) {
        // Taken first, while the exception is still the current one; after Fail the caller gets
        // this stamped form.
        Error::Exception e = Legacy::StampedCurrent(kItFramesSource, __LINE__);
        mark.Fail();
        throw e;
    }
    return 0;
}

void ItFramesBuilder::ConvertFrecToBuilderData(FEATURE_RECORD*) {
    int count = 0;
    Legacy::ReadInteger("root:intertransverseFrames:numFrames:", &count);
    TEXT_p_t rule = TEXT_create(kItFramesList);
    // Entries count from 1: with numFrames 3 the loop asks for 1, 2 and 3.
    for (int k = 1; k <= count; ++k) {
        char* start = nullptr;
        char* end = nullptr;
        int frames = 0;
        int code = SHIPZR_ask_nth_frame_list(rule, k, &start, &end, &frames);
        // The outcome is already in code, so the pending error is dropped before the next call.
        KBL_clear_error();
        if (code) {
            Legacy::NoteUnreadableEntry(kItFramesSource, __LINE__, kItFramesList, k, code);
        } else {
            TEXT_p_t s = TEXT_create(start), e = TEXT_create(end);
            auto* item = ShipJA::ItFrameListItemBuilderFactory::Create(ask_owning_part(), s, e, frames, false);
            TEXT_free(s);
            TEXT_free(e);
            m_itFrameList->Append(item->ask_tag());
        }
        // Reached on both branches, so the names are released for an unreadable entry too. They
        // start as null in each round, so no pointer from the round before is freed twice.
        SM_free(start);
        SM_free(end);
    }
    TEXT_free(rule);
}

}  // namespace Ship
}  // namespace Vemo
