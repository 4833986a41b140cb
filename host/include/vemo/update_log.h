// What the next update was told of, object by object. Kept apart from
// vemo/update.h so that its few users do not rebuild every user of that.
#pragma once
#include "vemo/types.h"

// Takes an object out of what the next update was told of: an edit of it
// as an expression, a move of it, its logging as a reference-manager entity
// to update. Objects logged for deletion stay logged. Does nothing for an
// object that was never logged.
void UPDATE_unlog_object(tag_t object);
// Whether the next update was told of the object in one of those ways.
bool UPDATE_is_object_logged(tag_t object);
