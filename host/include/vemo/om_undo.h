// Undo marks. Changes logged with OM__log, objects created and objects
// deleted after a mark can be undone back to it; marks nest.
//
// Every call returns 0 or an error code (OM_ERR_BAD_MARK for a mark that is
// not open); failures are not raised.
#pragma once
#include <cstddef>

enum UNDO_ZAN_visibility_t { UNDO_ZAN_INVISIBLE = 0, UNDO_ZAN_VISIBLE = 1 };

// Opens a mark and returns its identifier (positive).
int UNDO_ZAN_set_mark(int visibility, const char* name);
// Restores every object to its state at the mark: logged objects get their
// recorded states back, objects created after it are removed, objects deleted
// after it come back. The mark stays open; later marks are closed.
int UNDO_ZAN_undo_to_mark(int mark, const char* name);
// Closes the mark and keeps the changes made since it; they stay undoable to
// the enclosing mark, if any.
int UNDO_ZAN_delete_mark(int mark, const char* name);
// Closes the mark and every later one, keeping the changes.
int UNDO_ZAN_delete_to_mark(int mark, const char* name);

// The temporary mark of an operation that may fail: set it, then on failure
// undo to it and close it, on success close it keeping the changes.
int CMERR_set_temp_undo_mark();
int CMERR_undo_and_delete_mark(int mark);

// Open marks, innermost last, and the number of logged records.
int UNDO_ZAN_ask_mark_count();
std::size_t UNDO_ZAN_ask_log_length();
