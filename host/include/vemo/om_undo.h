// Undo marks. Changes logged with OM__log, objects created and objects
// deleted after a mark can be undone back to it; marks nest.
//
// Every call returns 0 or an error code (OM_ERR_BAD_MARK for a mark that is
// not open); failures are not raised.
#pragma once
#include <cstddef>
#include <cstdint>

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

// The importance of an open mark (false when set): an important mark is one
// the user's undo list keeps. OM_ERR_BAD_MARK for a mark that is not open.
int UNDO_ZAN_set_mark_importance(int mark, bool important);
bool UNDO_ZAN_ask_mark_importance(int mark);
// How many operations the host lets run before it closes temporary marks
// for good: the customer default "UNDO_Permanent_Mark_Frequency", at least 1.
int UNDO_CM_ask_pmark_frequency();

// Undo partitions: marks belong to the partition current when they are set
// (0, the session's own, until another is made current). Creating returns
// the new partition's number without making it current; making an unknown
// one current gives OM_ERR_BAD_MARK. The partition of a mark that is not
// open is -1.
int UNDO_ZAN_create_partition(const char* name);
int UNDO_ZAN_ask_current_partition();
int UNDO_ZAN_set_current_partition(int partition);
int UNDO_ZAN_ask_mark_partition(int mark);

// Open marks, innermost last, and the number of logged records.
int UNDO_ZAN_ask_mark_count();
std::size_t UNDO_ZAN_ask_log_length();

namespace Vemo {
namespace OM {

// Host services that keep state outside objects (the geometric kernel's
// bodies) record it in the same log, so that one undo restores objects and
// that state together, each record in its place in the order of changes.
// A participant keeps its records itself and names each by a number.
struct UndoParticipant {
    // Restores the state the record holds and forgets the record.
    void (*undo)(std::uint64_t record) = nullptr;
    // Forgets the record: the changes made since it stay for good.
    void (*discard)(std::uint64_t record) = nullptr;
};
// Registers a participant for the life of the process; its identifier. Unlike
// the mark calls above these raise on misuse: a participant without both calls
// (OM_ERR_BAD_OBJECT), a record of an unknown participant (OM_ERR_BAD_OBJECT)
// or outside an epoch (OM_ERR_BAD_MARK).
int OM_register_undo_participant(const UndoParticipant& participant);
// The epoch of the innermost open mark; 0 while no mark is open, while an
// undo runs or while closing a mark frees what the log kept (what objects
// freed then delete is gone for good): nothing is recorded then. A participant records a thing once
// per epoch, before its first change; an undo to a mark opens a new epoch.
std::uint32_t OM_ask_undo_epoch();
// Enters a participant's record in the log after everything logged so far.
void OM_log_undo_record(int participant, std::uint64_t record);

}  // namespace OM
}  // namespace Vemo
