// Decks from the earlier rule-language feature: the rows and naming come
// from the rule's values, the planes from the objects its knowledge links
// hold, taken over with their tags.
#include "ship/no/ind/ShipJA_DecksBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Decks_SchemaRegistrant.h"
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
// Rebuilds a deck feature's parameters from the values and links of an earlier rule instance.
// ConvertZR fills the deck rows and naming settings first, then sizes the plane list and fills it
// with the tags found through the instance's links. It next gives the record these parameters,
// drops the old rule slave and attaches the adopted planes as slaves. implement_convert_parms runs
// after the rule data is taken over and commits a decks builder on the same record.
const char kDecksConversionSource[] = "src/ship/no/ind/Ship_DecksConversion";
}  // namespace

int Decks::ConvertZR(FEATURE_RECORD* record, IM::Instance* instance) {
    if (!record || !instance) return 1;
    try {
        // The full rule name is preferred and the instance's name chain is the fallback. Nothing
        // is inserted before "newDeckList:", so the chain must already end with its separator.
        const char* full = SHIPZR_get_object_full_rule_name(record->ask_tag());
        UString chain(full ? full : instance->AskNameChain());

        int rows = ConceptRuleInteger(chain, "numDecks");
        std::string listRule = chain.str() + "newDeckList:";
        // Emptying the rows first keeps rows from an earlier call out of the result.
        SetNumDeckItemDatas(0);
        for (int i = 1; i <= rows; ++i) {
            char* name = nullptr;
            double height = 0.0;
            int normal = 0;
            TEXT_p_t text = TEXT_create(listRule.c_str());
            int code = SHIPZR_ask_nth_deck_list(text, i, &height, &name, &normal);
            TEXT_free(text);
            // The name is copied and its host string freed before the code is tested, so the raise
            // below leaks nothing.
            UString deckName(name ? name : "");
            SM_free(name);
            if (code)
                ERROR_raisef(kDecksConversionSource, __LINE__, code, "Entry %d of %s cannot be read.", i,
                             listRule.c_str());
            DeckItemData* row = DeckItemDataFactory::Create();
            row->SetDeckName(deckName);
            row->SetDeckCoord(ConceptLengthExpression(height));
            row->SetNormalDir(normal);
            // Rule entries count from 1 and rows from 0: entry 3 becomes row 2.
            SetNthDeckItemData(i - 1, row);
        }
        SetAutoNameToggle(ConceptRuleBoolean(chain, "can_automatic_naming"));
        SetAutoDeckName(ConceptRuleString(chain, "automatic_name"));
        SetNumDeckPlaneFeatures(ConceptRuleObjectCount(chain, "deckPlanes"));

        for (KLINK* link : ConceptLinksOfInstanceObjects(instance)) {
            UString name(KLINK_ask_name(link));
            // Each link is tried against each plane number; a match stores the tag one slot lower,
            // so deckPlanes_1 fills slot 0.
            for (int j = 1; j <= GetNumDeckPlaneFeatures(); ++j) {
                unsigned int tag = 0;
                if (AskInstanceTagByRules(link, name, FormatC("Root:Decks:deckPlanes_%d:", j), KLINK_KIND_DATUM_PLANE,
                                          &tag))
                    SetNthDeckPlaneFeature(j - 1, tag);
            }
            EXP_expression* count = nullptr;
            if (AskExpressionByRules(link, UString("Root:Decks:DeckCount:"), &count)) EXP_delete_exp(count);
        }

        // The parameters go into the record before its slaves are changed. Slots that no link
        // filled, or whose tag has no record, add no slave.
        FREC_replace_parms(record, this);
        RemoveZRSlaveFeature(record);
        for (int i = 0; i < GetNumDeckPlaneFeatures(); ++i)
            if (FEATURE_RECORD* plane = ConceptRecordOfTag(GetNthDeckPlaneFeature(i)))
                FREC_add_slave_feature(record, plane, false);

        FEATURE_RECORD** records = nullptr;
        int count = 0;
        if (GetFeatureRecord("MainDimensions", &records, &count) == 0) SetRefereceFeature(records[0]->ask_tag());
        // This releases the array that held the records, after the first one's tag has been read.
        SM_free(records);

        if (!m_dummyPoint) {
            unsigned int point = 0;
            CreateDummyPoint(record, &point);
            SetDummyPoint(point);
        }
    } catch (Error::Exception& e) {
        return ConceptConversionFailed(record, e, kDecksConversionSource, __LINE__);
    }
    return 0;
}

void Decks::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    TakeOverRuleData(oldParms, record);
    auto* builder = ShipJA::DecksBuilderFactory::Create(record->GetPart(), record);
    CommitConversionBuilder(builder);
}

}  // namespace Ship
}  // namespace Vemo
