// Bulkheads from the earlier rule-language feature: the rows and naming come
// from the rule's values, the planes from the objects its knowledge links
// hold, taken over with their tags. Converted bulkheads are transverse.
#include <vector>

#include "ship/no/ind/ShipJA_BulkHeadsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Bulkheads_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_concept_rule_values.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_concept_data.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {
// Fills a bulkhead feature's native parameters from the rule values under the instance's name
// chain, then gives it the datum planes that the old knowledge links held. The rows are read
// first, next the planes are taken from the links, and last the record switches to the new
// parameters and registers those planes as its slaves. implement_convert_parms runs this through
// TakeOverRuleData and then commits a builder on the record; ConvertZR reports failure by its
// return code.
const char kBulkheadsConversionSource[] = "src/ship/no/ind/Ship_BulkheadsConversion";
}  // namespace

int Bulkheads::ConvertZR(FEATURE_RECORD* record, IM::Instance* instance) {
    if (!record || !instance) return 1;
    try {
        // The value and list rules are found by appending to this chain, so the full rule name is
        // preferred and the instance's own chain is the fallback.
        const char* full = SHIPZR_get_object_full_rule_name(record->ask_tag());
        UString chain(full ? full : instance->AskNameChain());

        int rows = ConceptRuleInteger(chain, "numBulkHeads");
        std::string listRule = chain.str() + "newBulkHeadList:";
        SetNumBulkheadListItem(0);
        // Rule entries count from 1 and native rows from 0: entry 1 becomes row 0.
        for (int i = 1; i <= rows; ++i) {
            char *frame = nullptr, *name = nullptr;
            double offset = 0.0;
            TEXT_p_t text = TEXT_create(listRule.c_str());
            int code = SHIPZR_ask_nth_bulkhead_list(text, i, &frame, &offset, &name);
            TEXT_free(text);
            UString frameName(frame ? frame : ""), bulkheadName(name ? name : "");
            // Both strings are copied by now, and freeing them before the code is tested keeps the
            // error path from leaking them.
            SM_free(frame);
            SM_free(name);
            if (code)
                ERROR_raisef(kBulkheadsConversionSource, __LINE__, code, "Entry %d of %s cannot be read.", i,
                             listRule.c_str());
            SetNthBulkheadListItem(i - 1,
                                   BulkheadsListItemFactory::Create(bulkheadName, frameName, ConceptLengthExpression(offset)));
        }
        SetAutoNameToggle(ConceptRuleBoolean(chain, "can_automatic_naming"));
        SetAutoBulkheadName(ConceptRuleString(chain, "automatic_name"));
        // The count has to be set before the links are walked, since the loop below tries path
        // numbers 1 to this count on each link.
        SetNumBulkheadSlaveFeature(ConceptRuleObjectCount(chain, "bulkHeadPlanes"));
        SetBulkheadType(0);

        for (KLINK* link : ConceptLinksOfInstanceObjects(instance)) {
            UString name(KLINK_ask_name(link));
            for (int j = 1; j <= GetNumBulkheadSlaveFeature(); ++j) {
                unsigned int tag = 0;
                if (AskInstanceTagByRules(link, name, FormatC("Root:Bulkheads:bulkHeadPlanes_%d:", j),
                                          KLINK_KIND_DATUM_PLANE, &tag))
                    SetNthBulkheadSlaveFeature(j - 1, tag);
            }
            EXP_expression* count = nullptr;
            if (AskExpressionByRules(link, UString("Root:Bulkheads:BulkHeadCount:"), &count)) EXP_delete_exp(count);
        }

        FREC_replace_parms(record, this);
        // Releasing must come before the planes are added below, or it would let go of those as
        // well.
        RemoveZRSlaveFeature(record);
        for (int i = 0; i < GetNumBulkheadSlaveFeature(); ++i)
            if (FEATURE_RECORD* plane = ConceptRecordOfTag(GetNthBulkheadSlaveFeature(i)))
                FREC_add_slave_feature(record, plane, false);

        FEATURE_RECORD** frames = nullptr;
        int count = 0;
        if (GetFeatureRecord("TransverseFrames", &frames, &count) == 0) {
            SetNumReferenceFeature(0);
            // GetFeatureRecord returns 0 only with at least one record, so the first element
            // exists.
            SetNthReferenceFeature(0, frames[0]->ask_tag());
        }
        SM_free(frames);

        if (!m_dummyPoint) {
            unsigned int point = 0;
            CreateDummyPoint(record, &point);
            SetDummyPoint(point);
        }
    } catch (Error::Exception& e) {
        return ConceptConversionFailed(record, e, kBulkheadsConversionSource, __LINE__);
    }
    return 0;
}

void Bulkheads::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    TakeOverRuleData(oldParms, record);
    auto* builder = ShipJA::BulkHeadsBuilderFactory::Create(record->GetPart(), record);
    CommitConversionBuilder(builder);
}

}  // namespace Ship
}  // namespace Vemo
