// The collectors and sections a feature's parameters hold, deleted with the
// feature (host/modeling/sc_of_frec.cpp).
#pragma once

namespace Vemo {
class FEATURE_RECORD;
}

// Deletes the collectors and sections of the record's part that its
// parameters hold and nothing else holds (as tracked references: object
// references or two-way tags), as a feature's delete does with its own.
void FREC_delete_sc_of_frec(Vemo::FEATURE_RECORD* record);
