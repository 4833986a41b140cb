// The pair of host calls a feature puts around a boolean that changes a body
// it does not build, with a tool body of its own:
//
//   SMDF_boolean_state_s state;
//   SMDF_prepare_body_for_boolean(record, tool, &state);
//   ... QG_BODY_boolean(target, 1, &tool, ...) ...
//   SMDF_cleanup_after_boolean(record, &state);
//
// Preparing checks the tool and makes sure the kernel's bulletin board
// records what the boolean makes of the target's faces and edges (an update
// has it on already; a preview outside an update has not), so that the
// record's new faces can be made known and the host's faces follow. Cleaning
// up turns the board back to how it was (emptied when the preparation turned
// it on) and releases the tool when it is still there: a boolean consumes
// its tools when it succeeds, so a tool left over is one of a boolean that
// failed, and nothing else would ever delete it. Cleaning up is to be called
// on every path after a preparation, a failing boolean's too.
#pragma once
#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
}

struct SMDF_boolean_state_s {
    tag_t record = NULL_TAG;  // the record the preparation was made for
    tag_t tool = NULL_TAG;    // its tool body (kernel tag)
    int bulletinStatus = 0;   // the board's status before the preparation
    bool prepared = false;
};

// Raises ERROR_NULL_PTR without a record or state and ERROR_INVALID_ARGUMENT
// for a tool that is no kernel body; nothing is changed then.
void SMDF_prepare_body_for_boolean(Vemo::FEATURE_RECORD* record, tag_t tool, SMDF_boolean_state_s* state);
// Does nothing for a state not prepared; raises ERROR_INVALID_ARGUMENT for
// a state prepared for another record (nothing is changed then). Leaves the
// state unprepared.
void SMDF_cleanup_after_boolean(Vemo::FEATURE_RECORD* record, SMDF_boolean_state_s* state);
