// The features that use an expression.
#include <algorithm>
#include <functional>
#include <vector>

#include "feature_internal.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/feature_display.h"
#include "vemo/feature_slaves.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;

bool Feature::ExpressionsReach(FEATURE_RECORD* record, const std::function<bool(tag_t)>& picked) {
    // Asked of every record at every update: the expressions alone, without
    // the texts that describe them.
    EXP_expression** exps = nullptr;
    // Stays 0 for a record whose class has no ask_exps method, and the loop is then skipped.
    int n = 0;
    FMI_invoke_ask_exps(record, &exps, nullptr, &n);
    bool reaches = false;
    for (int i = 0; i < n && !reaches; ++i)
        if (exps && exps[i]) reaches = EXP_depends_on(exps[i], picked);
    // Only the array is released; the expressions in it are left alone.
    SM_free(exps);
    return reaches;
}

// Users in the part's history come first, followed by slave records outside it. A null expression
// or one without a part gives an empty list.
std::vector<FEATURE_RECORD*> EXP_ask_features_using_exp(const EXP_expression* exp) {
    std::vector<FEATURE_RECORD*> out;
    if (!exp) return out;
    const tag_t expTag = OM_ask_object_tag(exp);
    PART_part* part = PART_ask_part_of_object(expTag);
    if (!part) return out;
    std::vector<FEATURE_RECORD*> history = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part));
    std::vector<FEATURE_RECORD*> outside;
    // Follows slaves of slaves. Those in the history are passed over, since the loop below visits
    // them itself.
    std::function<void(FEATURE_RECORD*)> slavesOf = [&](FEATURE_RECORD* master) {
        for (FEATURE_RECORD* s : FREC_ask_slave_features(master))
            if (std::find(history.begin(), history.end(), s) == history.end() &&
                std::find(outside.begin(), outside.end(), s) == outside.end()) {
                // Listed before the recursion, so slaves that lead back to each other do not
                // recurse without end.
                outside.push_back(s);
                slavesOf(s);
            }
    };
    for (FEATURE_RECORD* r : history) slavesOf(r);
    // The test compares tags, and ExpressionsReach also follows formulas, so indirect users are
    // found.
    for (const auto* list : {&history, &outside})
        for (FEATURE_RECORD* r : *list)
            if (Feature::ExpressionsReach(r, [&](tag_t t) { return t == expTag; })) out.push_back(r);
    return out;
}
