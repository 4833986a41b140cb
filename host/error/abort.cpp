// The user-abort request and the abort lock.
#include "vemo/abort.h"

#include "vemo/error.h"

namespace {
struct AbortState {
    int lockLevel = 0;
    bool requested = false;
};
AbortState& state() {
    static AbortState s;
    return s;
}
}  // namespace

int ABORT_ask_lock_level() { return state().lockLevel; }

void ABORT_reset_lock_level(int level) {
    if (level < 0) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "The abort lock level cannot be negative.");
    state().lockLevel = level;
}

void ABORT_lock() { ++state().lockLevel; }

// Locks nest, so each release takes back one level. Going below zero raises, because ABORT_check
// holds requests back at any level but zero.
void ABORT_unlock() {
    if (state().lockLevel == 0)
        ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "The abort lock is released more often than it was taken.");
    --state().lockLevel;
}

void ABORT_request() { state().requested = true; }
bool ABORT_is_requested() { return state().requested; }
void ABORT_clear_request() { state().requested = false; }

// While locked, the request is left standing, and the first check after the last unlock raises it.
// It is cleared before the raise so that checks made while the abort is being handled do not raise
// it again.
void ABORT_check(const char* file, int line) {
    AbortState& s = state();
    if (!s.requested || s.lockLevel != 0) return;
    s.requested = false;
    ERROR_raise(file, line, ERROR_USER_ABORTED, nullptr);
}
