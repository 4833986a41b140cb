// The nested-commit setting of feature builders, kept beside the builders by
// their tags (a builder's layout is the modules' too).
#include "vemo/builder_nesting.h"

#include <unordered_set>

#include "jam_internal.h"
#include "vemo/builder.h"
#include "vemo/error.h"

namespace Vemo {
namespace JAM {
namespace Internal {

std::unordered_set<tag_t>& NestedCommitBuilders() {
    static auto* nested = new std::unordered_set<tag_t>;
    return *nested;
}

}  // namespace Internal
}  // namespace JAM
}  // namespace Vemo

void JAX_set_nested_commit(Vemo::JAX_FEAT_BUILDER* builder, bool nested) {
    if (!builder) ERROR_raise("host/jam/builder_nesting", __LINE__, ERROR_NULL_PTR, "null ptr");
    if (nested)
        Vemo::JAM::Internal::NestedCommitBuilders().insert(builder->ask_tag());
    else
        Vemo::JAM::Internal::NestedCommitBuilders().erase(builder->ask_tag());
}

bool JAX_is_nested_commit(const Vemo::JAX_FEAT_BUILDER* builder) {
    return builder && Vemo::JAM::Internal::NestedCommitBuilders().count(builder->ask_tag()) > 0;
}
