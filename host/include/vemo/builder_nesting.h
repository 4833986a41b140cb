// Whether a feature builder commits from inside another builder's commit:
// the outer commit updates the model once at its end, so a nested one
// leaves the update to it. A builder is not nested until it is set so; the
// setting goes with the builder when it is destroyed.
#pragma once

namespace Vemo {
class JAX_FEAT_BUILDER;
}

void JAX_set_nested_commit(Vemo::JAX_FEAT_BUILDER* builder, bool nested);
bool JAX_is_nested_commit(const Vemo::JAX_FEAT_BUILDER* builder);
