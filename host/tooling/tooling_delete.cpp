// Deleting features on a user's request, groups with the members they own.
#include <algorithm>
#include <vector>

#include "vemo/feature.h"
#include "vemo/om.h"
#include "vemo/tooling.h"

// Valid features and the members of groups that permit it are gathered into one list without
// repeats, then deleted in a single call. Passing a group with members A and B together with A
// returns 3, the number of records handed over.
int TOOLING_delete_feature(int count, const tag_t* features) {
    std::vector<FEATURE_RECORD*> doomed;
    auto add = [&doomed](FEATURE_RECORD* r) {
        if (r && std::find(doomed.begin(), doomed.end(), r) == doomed.end()) doomed.push_back(r);
    };
    for (int i = 0; features && i < count; ++i) {
        FEATURE_RECORD* r = FREC_ask_frec_of_object(features[i]);
        // A tag that leads to a record whose own tag differs is skipped, not deleted.
        if (!r || OM_ask_object_tag(r) != features[i]) continue;
        add(r);
        auto* group = dynamic_cast<Vemo::FSET_parms*>(r->GetParms());
        if (group && group->allow_delete_members(r))
            for (FEATURE_RECORD* m : FSET_ask_group_members(r)) add(m);
    }
    if (!doomed.empty()) FREC_delete_features(doomed);
    return static_cast<int>(doomed.size());
}
