// Frame systems from the earlier rule-language features: the rows and texts
// come from the rule's values, the planes from the objects its knowledge
// links hold, taken over with their tags.
#include <algorithm>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_InsertFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_YFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ZFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_concept_rule_values.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Turns the values and links of a rule-language frame system into the rows, texts and plane tags
// of a TransverseFrame. ConvertZR drives the work: it finds the rule name, has ConvertZRData read
// rows and texts, sizes the slave slots from AskZRDatumPlaneNumber, and has TransverseZRObject
// fill them before the planes join the record as slaves. The slots must be sized before the links
// are walked, because a link is matched only against slots that exist. implement_convert_parms
// then hands the record to the builder that fits the system's type.
const char kTransverseFrameConversionSource[] = "src/ship/no/ind/Ship_TransverseFrameConversion";

// One row of a rule's frame list: {end frame, spacing}.
TransverseFrameListItem* ReadZrFrameRow(const ZRK_value_s* element, const std::string& rule) {
    // List elements count from 1: the end frame is element 1, the spacing element 2. A null
    // element, or one that is no list, leaves both null and so ends in the error below.
    ZRK_value_s* end = element && strip_owner(element->kind) == ZRK_KIND_LIST ? KBL_list_nth(element->payload.list, 1)
                                                                              : nullptr;
    ZRK_value_s* spacing =
        element && strip_owner(element->kind) == ZRK_KIND_LIST ? KBL_list_nth(element->payload.list, 2) : nullptr;
    int spacingKind = spacing ? strip_owner(spacing->kind) : 0;
    if (!end || strip_owner(end->kind) != ZRK_KIND_INTEGER ||
        (spacingKind != ZRK_KIND_NUMBER && spacingKind != ZRK_KIND_INTEGER))
        ERROR_raisef(kTransverseFrameConversionSource, __LINE__, ERROR_INVALID_ARGUMENT,
                     "A row of %s is not {end frame, spacing}.", rule.c_str());
    // The spacing may be a real or a whole number, held in different payload members, so its kind
    // picks the member to read. A row {12, 800} gives 800.0 and the expression text "800.000000";
    // %f keeps six decimals, so anything finer is lost.
    double value = spacingKind == ZRK_KIND_NUMBER ? spacing->payload.number : spacing->payload.integer;
    const UNIT_unit* length = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH);
    EXP_expression* e = EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(CONTEXT_ask_work_part()),
                                                                 FormatC("%f", value).c_str(), length);
    return TransverseFrameListItemFactory::Create(end->payload.integer, e);
}

// The n - 1 rows of a frame list (its first element is no row).
std::vector<TransverseFrameListItem*> readRows(const UString& chain, const char* countRule, const char* listRule) {
    std::vector<TransverseFrameListItem*> rows;
    // The count includes the leading element that is no row: n = 4 reads elements 2, 3 and 4 and
    // gives three rows. With n = 0 the list rule is not even evaluated, while n = 1 still requires
    // a list but yields no rows.
    int n = ConceptRuleInteger(chain, countRule);
    if (n <= 0) return rows;
    // The chain has to end with its colon already, since the rule's name is appended directly:
    // "root:a:" with framePosData becomes "root:a:framePosData:".
    std::string name = chain.str() + listRule + ":";
    TEXT_p_t text = TEXT_create(name.c_str());
    ZRK_value_s* list = nullptr;
    int code = SHIPZR_evaluate_rule_to_value(text, &list);
    TEXT_free(text);
    if (code || !list || strip_owner(list->kind) != ZRK_KIND_LIST) {
        // The value is released before the raise, which leaves the function at once.
        KBL_free_value(list);
        ERROR_raisef(kTransverseFrameConversionSource, __LINE__, code ? code : ERROR_INVALID_ARGUMENT,
                     "The rule %s holds no frame list.", name.c_str());
    }
    try {
        for (int i = 2; i <= n; ++i) rows.push_back(ReadZrFrameRow(KBL_list_nth(list->payload.list, i), name));
    } catch (...) {
        // A malformed row raises out of ReadZrFrameRow, so the list is released here before the
        // error travels on.
        KBL_free_value(list);
        throw;
    }
    KBL_free_value(list);
    return rows;
}

// The instances whose links hold the objects the instance visits, each once,
// in the order of the visit.
std::vector<IM::Instance*> linkedInstances(IM::Instance* instance) {
    std::vector<tag_t> objects;
    instance->VisitObjects([](tag_t o, void* c) { static_cast<std::vector<tag_t>*>(c)->push_back(o); }, &objects);
    std::vector<IM::Instance*> out;
    // Objects without a link, or whose link has no instance, are passed over. The search through
    // the result keeps the first occurrence, so an instance reached through several objects is
    // walked once.
    for (tag_t o : objects)
        if (KLINK* link = KLINK_ask_klink_of_object(o))
            if (IM::Instance* i = KLINK_ask_instance(link))
                if (std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
    return out;
}

}  // namespace

// Both lists are read before the first setter runs, so a bad row on either side raises while the
// present rows are still untouched.
void TransverseFrame::ConvertZRData(const UString& ruleName) {
    std::vector<TransverseFrameListItem*> positive = readRows(ruleName, "numPosFrames", "framePosData");
    std::vector<TransverseFrameListItem*> negative = readRows(ruleName, "numNegFrames", "frameNegData");
    // Emptying the list first keeps old rows from staying behind when the new list is shorter.
    SetNumPositiveTransFrameListItems(0);
    for (std::size_t i = 0; i < positive.size(); ++i) SetNthPositiveTransFrameListItem(static_cast<int>(i), positive[i]);
    SetNumNegativeTransFrameListItems(0);
    for (std::size_t i = 0; i < negative.size(); ++i) SetNthNegativeTransFrameListItem(static_cast<int>(i), negative[i]);
    SetAttributeName(ConceptRuleString(ruleName, "nameOfFrames"));
    SetAttributeReference(ConceptRuleString(ruleName, "numberOfFrames"));
    SetAttributeReverseIndex(ConceptRuleInteger(ruleName, "changeMaterialSideAtFrame"));
    // Only some systems carry an instance identifier.
    TEXT_p_t text = TEXT_create((ruleName.str() + "frameIndex:").c_str());
    char* suffix = nullptr;
    // A non-zero code means the rule gave no text, and the suffix name then stays as it was. A
    // successful answer with a null text sets an empty suffix.
    if (!SHIPZR_ask_zr_string(text, &suffix)) SetSuffixName(UString(suffix ? suffix : ""));
    SM_free(suffix);
    TEXT_free(text);
}

// These are lengths of the plane lists, not of the row lists: one row can stand for many frames,
// so the number of rows cannot size the slave slots.
void TransverseFrame::AskZRDatumPlaneNumber(const UString& ruleName, int* positive, int* negative) {
    *positive = ConceptRuleListLength(ruleName, "transverseFramePositiv");
    *negative = ConceptRuleListLength(ruleName, "transverseFrameNegativ");
}

// Compares each link with the rule names of the slots sized beforehand. Slots that no link matches
// keep their value, so calls for several instances add up to one full set.
void TransverseFrame::TransverseZRObject(IM::Instance* instance) {
    for (KLINK* link : KLINK_ask_links_of_instance(instance)) {
        UString name(KLINK_ask_name(link));
        unsigned int tag = 0;
        // Rule names number the planes from 1, the slots from 0: posTransverseFramePlanes_3 fills
        // positive slot 2.
        for (int k = 1; k <= GetNumPositiveSlaveFeatures(); ++k)
            if (AskInstanceTagByRules(link, name, FormatC("Root:TransverseFrames:posTransverseFramePlanes_%d:", k),
                                      KLINK_KIND_DATUM_PLANE, &tag))
                SetNthPositiveSlaveFeature(k - 1, tag);
        for (int k = 1; k <= GetNumNegativeSlaveFeatures(); ++k)
            if (AskInstanceTagByRules(link, name, FormatC("Root:TransverseFrames:negTransverseFramePlanes_%d:", k),
                                      KLINK_KIND_DATUM_PLANE, &tag))
                SetNthNegativeSlaveFeature(k - 1, tag);
        if (AskInstanceTagByRules(link, name, UString("Root:TransverseFrames:nullFrame:"), KLINK_KIND_DATUM_PLANE,
                                  &tag))
            SetNullFrame(tag);
    }
}

int TransverseFrame::ConvertZR(FEATURE_RECORD* record, IM::Instance* instance) {
    if (!record || !instance) return 1;
    try {
        // The record's full rule name is preferred; the instance's name chain serves only when
        // there is none.
        const char* full = SHIPZR_get_object_full_rule_name(record->ask_tag());
        UString ruleName(full ? full : instance->AskNameChain());
        ConvertZRData(ruleName);
        int p = 0, n = 0;
        AskZRDatumPlaneNumber(ruleName, &p, &n);
        SetNumPositiveSlaveFeatures(p);
        SetNumNegativeSlaveFeatures(n);
        for (IM::Instance* linked : linkedInstances(instance)) TransverseZRObject(linked);

        FREC_replace_parms(record, this);
        // The old slaves are removed before the planes are added, so the removal cannot reach the
        // ones added below. The plane tags were already copied into the slots.
        RemoveZRSlaveFeature(record);
        std::vector<tag_t> planes;
        for (int i = 0; i < GetNumPositiveSlaveFeatures(); ++i) planes.push_back(GetNthPositiveSlaveFeature(i));
        for (int i = 0; i < GetNumNegativeSlaveFeatures(); ++i) planes.push_back(GetNthNegativeSlaveFeature(i));
        // With two positive planes and one negative the order is 1, 2, -1, null frame. An entry
        // that leads to no feature record, such as an unfilled slot, is skipped in the loop below.
        planes.push_back(m_nullFrame);
        for (tag_t plane : planes)
            if (FEATURE_RECORD* slave = ConceptRecordOfTag(plane)) FREC_add_slave_feature(record, slave, false);

        SetParentFeature();
        // An existing dummy point is kept; a new one is made only when the tag is zero.
        if (!m_dummyPoint) {
            unsigned int point = 0;
            CreateDummyPoint(record, &point);
            SetDummyPoint(point);
        }
    } catch (Error::Exception& e) {
        return ConceptConversionFailed(record, e, kTransverseFrameConversionSource, __LINE__);
    }
    return 0;
}

// The rule data must be taken over first, because the builder is created on the record and works
// from what the record then holds.
void TransverseFrame::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    TakeOverRuleData(oldParms, record);
    // The builder of the system's own kind reads it back and commits it.
    ShipJA::TransFrameBuilder* builder = nullptr;
    // Types from 4 upwards are tested first and share the insert frames builder. Type 2 is Y and
    // type 1 is Z; any other value, 0 included, falls through to the transverse builder.
    if (AskType() >= 4)
        builder = ShipJA::InsertFramesBuilderFactory::Create(record->GetPart(), record);
    else if (AskType() == 2)
        builder = ShipJA::YFrameBuilderFactory::Create(record->GetPart(), record);
    else if (AskType() == 1)
        builder = ShipJA::ZFrameBuilderFactory::Create(record->GetPart(), record);
    else
        builder = ShipJA::TransFrameBuilderFactory::Create(record->GetPart(), record);
    CommitConversionBuilder(builder);
}

}  // namespace Ship
}  // namespace Vemo
