// Inter-transverse frames from the earlier rule-language feature: the rows
// come from the rule's frame list, the planes from the objects its knowledge
// links hold, taken over with their tags and re-used by the next update.
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ItFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InterTransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_concept_rule_values.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_concept_data.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Rebuilds the feature's data from the rules behind an older record: frame rows first, then one
// slot per plane, then the plane tags, and last the record's parameters and slave features. Slots
// are numbered by the rule index, so the order in which the instance's objects are visited does
// not matter. ConvertZR reports its outcome as a code: 1 for a missing argument, 0 on success, and
// the result of ConceptConversionFailed when an Error::Exception is caught.
// implement_convert_parms takes over the rule data before it creates and commits a builder on the
// same record.
const char kInterTransverseFrameConversionSource[] = "src/ship/no/ind/Ship_InterTransverseFrameConversion";

}  // namespace

int InterTransverseFrame::ConvertZR(FEATURE_RECORD* record, IM::Instance* instance) {
    if (!record || !instance) return 1;
    try {
        const char* full = SHIPZR_get_object_full_rule_name(record->ask_tag());
        // The record's own full rule name wins; the instance's name chain is the fallback when the
        // record has none.
        std::string chain = full ? full : instance->AskNameChain();

        int rows = ConceptRuleInteger(chain, "numFrames");
        SetNumInterTransverseFrameListItems(0);
        for (int i = 1; i <= rows; ++i) {
            // Rule rows count from 1, list items from 0. The pointers start as null, so a row for
            // which the rule delivers nothing still becomes an item, with empty frame names and a
            // count of 0, and later rows keep their places.
            char *start = nullptr, *end = nullptr;
            int count = 0;
            ConceptReadRule(chain, "newFrameList", [&](TEXT_s* t) {
                return SHIPZR_ask_nth_frame_list(t, i, &start, &end, &count);
            });
            UString s(start ? start : ""), e(end ? end : "");
            SM_free(start);
            SM_free(end);
            SetNthInterTransverseFrameListItem(i - 1, InterTransverseFrameListItemFactory::Create(s, e, count));
        }

        int planes = ConceptRuleObjectCount(chain, "interTransverseFramePlanes");
        // Going through 0 drops the tags of an earlier run before the list gets its new size.
        SetNumInterTransverseFrameSlaveFeatures(0);
        SetNumInterTransverseFrameSlaveFeatures(planes);

        // The planes hang on the links of the objects the instance holds.
        std::vector<tag_t> objects;
        instance->VisitObjects([](tag_t o, void* c) { static_cast<std::vector<tag_t>*>(c)->push_back(o); }, &objects);
        for (tag_t object : objects) {
            KLINK* link = KLINK_ask_klink_of_object(object);
            if (!link) continue;
            UString name(KLINK_ask_name(link));
            for (int j = 1; j <= planes; ++j) {
                // The index in the matching rule picks the slot: a link that answers to
                // interTransverseFramePlanes_2 fills slot 1. The first match ends the search, so a
                // link fills at most one slot.
                unsigned int tag = 0;
                if (!AskInstanceTagByRules(link, name,
                                           FormatC("Root:InterTransverseFrames:interTransverseFramePlanes_%d:", j),
                                           KLINK_KIND_DATUM_PLANE, &tag))
                    continue;
                SetNthInterTransverseFrameSlaveFeature(j - 1, tag);
                break;
            }
        }

        FREC_replace_parms(record, this);
        RemoveZRSlaveFeature(record);
        // Slots whose tag leads to no record are passed over. The old slave features are removed
        // first, so the record ends up with those of this conversion.
        for (int i = 0; i < GetNumInterTransverseFrameSlaveFeatures(); ++i)
            if (FEATURE_RECORD* slave = ConceptRecordOfTag(GetNthInterTransverseFrameSlaveFeature(i)))
                FREC_add_slave_feature(record, slave, false);

        FEATURE_RECORD** transverse = nullptr;
        int count = 0;
        if (GetFeatureRecord("TransverseFrames", &transverse, &count) == 0 && !m_parentFeature)
            SetParentFeature(transverse[0]->ask_tag());
        SM_free(transverse);
        // An existing dummy point is kept, as is an existing parent feature above.
        if (!m_dummyPoint) {
            unsigned int point = 0;
            CreateDummyPoint(record, &point);
            SetDummyPoint(point);
        }
    } catch (Error::Exception& e) {
        return ConceptConversionFailed(record, e, kInterTransverseFrameConversionSource, __LINE__);
    }
    return 0;
}

void InterTransverseFrame::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    TakeOverRuleData(oldParms, record);
    // The builder reads the feature back and commits it.
    ShipJA::ItFramesBuilder* builder = ShipJA::ItFramesBuilderFactory::Create(record->GetPart(), record);
    CommitConversionBuilder(builder);
}

}  // namespace Ship
}  // namespace Vemo
