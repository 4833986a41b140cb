// What becomes of what a converted rule object made: its child features,
// and the values it kept for the dimensions of library sketches.
#include "ship/no/ind/steel/ship_conversion_children.h"

#include <string>
#include <vector>

#include "ship/no/ind/rules/shipzr_utils.h"
#include "vemo/cformat.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_zr.h"
#include "vemo/feature_slaves.h"
#include "vemo/part.h"
#include "vemo/sketch_expressions.h"
#include "vemo/text.h"
#include "vemo/update.h"

using namespace Vemo;

// Detaches the features a converted rule object made, and writes kept dimension values into a
// sketch's expressions. The two functions for children walk the slaves of a record alike: a child
// is released first, then logged for deletion unless it is to be kept, so a kept child leaves the
// owner too. One starts from an object's tag and spares a single feature, the other from the
// record and spares a set of tags.
void SHIP_CONVERSION_delete_zr_children(tag_t ruleObject, FEATURE_RECORD* keep) {
    FEATURE_RECORD* owner = ruleObject ? FREC_ask_frec_of_object(ruleObject) : nullptr;
    if (!owner) return;
    for (FEATURE_RECORD* child : FREC_ask_slave_features(owner)) {
        FREC_release_slave_feature(owner, child);
        if (child != keep) UPDATE_log_object_to_delete(OM_ask_object_tag(child));
    }
}

// With an empty set every slave is logged for deletion.
void SHIP_CONVERSION_release_zr_children(FEATURE_RECORD* owner, const std::set<tag_t>& keep) {
    if (!owner) return;
    for (FEATURE_RECORD* child : FREC_ask_slave_features(owner)) {
        FREC_release_slave_feature(owner, child);
        if (!keep.count(OM_ask_object_tag(child))) UPDATE_log_object_to_delete(OM_ask_object_tag(child));
    }
}

void SHIP_CONVERSION_apply_sketch_values(tag_t sketch, int count, const char* pairsRule) {
    TEXT_p_t pairs = TEXT_create(pairsRule ? pairsRule : "");
    const tag_t work = OM_ask_object_tag(CONTEXT_ask_work_part());
    const std::vector<EXP_expression*> exps = SKET_ask_exps_of_sketch(sketch);
    for (int i = 0; i < count; ++i) {
        UString name;
        // Within pair i, position 0 holds the name and position 1 the value.
        SHIPZR_ask_zr_string_list_in_list(pairs, i, 0, name);
        const double value = SHIPZR_ask_zr_double_list_in_list(pairs, i, 1);
        for (EXP_expression* e : exps) {
            const std::string comment = ExpZr::ExtractComment(e).str();
            // An expression without a comment is passed over even when the pair's name is empty.
            if (comment.empty() || comment != name.str()) continue;
            EXP_set_exp_visibility(e, true);
            // The formula carries the comment.
            EXP_edit_exp(work, e, (FormatC("%f", value) + " // " + comment).c_str());
            // For 12.5 and the comment W the formula was "12.500000 // W"; the comment is also set
            // by itself, as the match above relies on it.
            EXP_set_comment(e, comment.c_str());
        }
    }
    TEXT_free(pairs);
}
