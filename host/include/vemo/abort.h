// User aborts and the abort lock (ABORT_): a user's request to abort the
// running operation is honoured at the next check, unless the operation
// holds the abort lock; then it waits until the lock is released.
//
// The lock nests: each ABORT_lock raises the level by one, each
// ABORT_unlock lowers it. A caller that must be abortable whatever its
// callers hold keeps the level, resets it to 0 and sets it back afterwards.
#pragma once

// The current lock level (0: aborts are honoured).
int ABORT_ask_lock_level();
// Sets the lock level; ERROR_INVALID_ARGUMENT for a negative level.
void ABORT_reset_lock_level(int level);
void ABORT_lock();
// Lowers the lock level by one; ERROR_INTERNAL when it is 0 already.
void ABORT_unlock();

// Records that the user asked to abort.
void ABORT_request();
// Whether an abort is waiting.
bool ABORT_is_requested();
// Drops a waiting request: an operation that starts afresh does not stop
// for an abort asked before it began.
void ABORT_clear_request();
// Raises ERROR_USER_ABORTED ("User aborted.") when an abort is waiting and
// the lock level is 0; the request is used up by the raise. While locked the
// request stays waiting.
void ABORT_check(const char* file, int line);
