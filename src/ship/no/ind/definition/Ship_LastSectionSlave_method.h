// The feature-method table of the last section slave, registered once at
// start-up, and its children callback, which the ship section shares.
#pragma once
#include "vemo/om_set.h"

namespace Vemo {
class FEATURE_RECORD;
}

void LastSectionSlave_init_method();
// Gives the caller an empty set when it passed none; 0.
int LastSectionSlave_ask_rm_children(Vemo::FEATURE_RECORD* record, Vemo::OM::Set** children);
