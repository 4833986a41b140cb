// The update: rebuilding out-of-date features in history order.
//
// An edit marks records out of date (FREC_mark_out_of_date, an expression
// edit marks the records that use the expression). UPDATE_do_update walks each
// part's history up to its current feature and rebuilds every record that is
// out of date or one of whose parents (records, their bodies and body
// references, edited expressions) was rebuilt in the same update. A record
// that changes bodies other records built (its body parents, the bodies it
// applies itself to) starts from those bodies as the records before it left
// them: when such a body was not built again earlier in the update, its
// builder is, and the walk goes on from there, so that the record's earlier
// result is not changed a second time. A rebuild
// asks the feature to create its body and then to apply itself; a record that
// fails keeps its diagnostic and its previous body, and the update goes on
// with the records after it. Then the rebuilt records' post-update entries
// run, then their parameters' PostFeatureUpdate, reference-manager entities
// logged created or to update are updated, objects logged for deletion are
// deleted and the end-of-update callbacks run. Records deleted there put
// the bodies they cut and what named them out of date (FREC_delete_features):
// outside a local update the walk runs once more for that work before the
// callbacks, so that the update leaves no cut of a deleted record behind.
#pragma once
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
}

// 0 when every rebuilt record succeeded, else the code of the first failure.
// Does nothing while updates are locked or during an update's rebuild; an
// end-of-update callback may update again (nested no deeper than 16, beyond
// which ERROR_INVALID_ARGUMENT is raised), and that update runs the
// end-of-update callbacks again.
int UPDATE_do_update();
// Whether an update is running (its records are being rebuilt).
bool UPDATE_is_running();
// The guard of automation operations that change the model: raises
// ERROR_INVALID_ARGUMENT naming the caller while an update is running (an
// operation called back from inside an update would change what the update
// is rebuilding), and does nothing otherwise.
void JAUTL_UPDATE__ensure_update_protected(const char* caller);
// Whether updates are locked (frozen): an update then does nothing outside a
// local update.
bool UPDATE_lock();
void UPDATE_set_lock_state(bool locked);

namespace Vemo {
class PART_part;
}
// A local update of a part: while one is open, UPDATE_do_update rebuilds
// only that part's out-of-date records (those of the innermost one when they
// nest), also while updates are locked. The other parts' work, and what
// edited expressions mean for them, waits for the next update outside every
// local one. Each start is ended once, innermost first; ending another
// part's raises ERROR_INVALID_ARGUMENT.
void UPDATE_start_local_update(Vemo::PART_part* part);
void UPDATE_end_local_update(Vemo::PART_part* part);

// A record is marked out of date, a reference-manager entity is updated by
// the next update.
void UPDATE_log_object_to_update(tag_t object);
void UPDATE_log_object_created(tag_t object);
// An entity whose inputs changed other than through an edit the update sees
// (a master's change that its slave must follow): a record is rebuilt by the
// next update, as is what depends on it; a reference-manager entity is
// updated. Other objects and NULL_TAG are left.
void UPDATE_log_entity_changed(tag_t entity);
// Deleted at the end of the next update.
void UPDATE_log_entity_to_delete(tag_t object);
void UPDATE_log_object_to_delete(tag_t object);
// An output entity of a record that is being deleted: deleted at the end of
// the next update like the above, and reported as going by
// UPDATE_is_entity_to_be_deleted meanwhile, so that the features that use
// it let it go while they process their delete links.
void UPDATE_log_entity_to_be_deleted(tag_t entity);
// Whether the entity was marked with UPDATE_log_entity_to_be_deleted and the
// update has not deleted it yet (objects merely logged for deletion, such as
// an operation's scratch curves, are not reported).
bool UPDATE_is_entity_to_be_deleted(tag_t entity);
// A record whose object changed in place (its body reference, for one):
// rebuilt by the next update, as is what depends on it. Another object
// changed in place outside an update (a datum plane edited directly) counts
// as changed at the next update: the records that name it as a parent, or
// whose parameters hold it, are built again. NULL_TAG, objects that no longer
// exist and objects logged while an update runs are left.
void UPDATE_log_object_changed(tag_t object);
// The update without display: the same rebuilds and end-of-update work as
// UPDATE_do_update, with UPDATE_is_hidden_update answering true meanwhile so
// that the features' own display refreshes can leave the screen alone.
int UPDATE_do_hidden_update();
bool UPDATE_is_hidden_update();

// What an update changed, told to one observer (the tooling layer, whose
// parameter objects follow the objects they refer to) after the rebuilds and
// the work logged for the end, before the end-of-update callbacks: the
// records rebuilt and the body objects they build. Not called when nothing
// was rebuilt.
typedef void (*UPDATE_changed_fn_t)(const std::vector<tag_t>& changed);
void UPDATE_set_changed_observer(UPDATE_changed_fn_t fn);
// The body object a face or edge reference lies on now (through the
// modelling services' function); NULL_TAG for other objects.
tag_t UPDATE_ask_parent_body(tag_t parent);

typedef void (*UPDATE_end_cb_t)(void* client);
int UPDATE_add_end_cb(UPDATE_end_cb_t callback, void* client);
void UPDATE_remove_end_cb(int id);
int UPDATE_ask_end_cb_count();

// How the update sees a parent that names part of a body (a face or edge
// reference): the body object it lies on now, NULL_TAG for other parents.
// The modelling services give it, so that a record naming a face or edge is
// built again after the body the face or edge lies on.
typedef tag_t (*UPDATE_parent_body_fn_t)(tag_t parent);
void UPDATE_set_parent_body_fn(UPDATE_parent_body_fn_t fn);

// How the update sees what a record's build moves besides its bodies: the
// entity a datum feature wraps (its plane or axis), NULL_TAG for other
// records. The modelling services give it, so that a record naming a datum
// plane (a plate bounded by a frame) is built again after the plane's
// feature, or the master that moves that feature from its own build.
typedef tag_t (*UPDATE_record_entity_fn_t)(tag_t record);
void UPDATE_set_record_entity_fn(UPDATE_record_entity_fn_t fn);

// Cuts an update applies together. A cut from a body costs the kernel time in
// proportion to the body's faces, so an update that replays many cuts on one
// body one after the other costs the square of their number; the walk keeps
// the cuts of consecutive records on one body waiting and makes them in one
// boolean when a record that is no part of them comes, or at the end of the
// walk. A record asks from its build (its apply) with the kernel tool bodies
// it would cut from the target kernel body, and the two ways of cutting them:
// - `one` cuts one record's tools now and names the record's new faces; it
//   raises the record's own code when it cannot;
// - `together` cuts the tools of all the waiting records in one boolean and
//   names each record's new faces; it answers false (or raises) when it
//   cannot tell every new face's record, and the walk then puts the kernel
//   back and cuts the records one by one with `one`, a failing record failing
//   with its own code and leaving the body as the records before it left it.
// True when the walk took the tools (they are the walk's now); false when the
// record must cut them itself: no walk is building it, or cuts on another
// body are waiting.
// Whether a record's build changes the bodies it is applied to only by such
// cuts (the modelling services answer for their records): the walk lets the
// records of a batch's cuts and their masters' other slaves build while the
// cuts wait, and makes the waiting cuts before it builds any other record.
typedef bool (*UPDATE_cuts_only_fn_t)(Vemo::FEATURE_RECORD* record);
void UPDATE_set_cuts_only_fn(UPDATE_cuts_only_fn_t fn);
// How the update sees the face or edge a parent names (a face or edge
// reference): the host face or edge, NULL_TAG for other parents. The
// modelling services give it, so that a record naming a face a waiting cut
// makes (or one it cannot find now) is built after the cuts are made.
typedef tag_t (*UPDATE_parent_entity_fn_t)(tag_t parent);
void UPDATE_set_parent_entity_fn(UPDATE_parent_entity_fn_t fn);
typedef void (*UPDATE_cut_one_fn_t)(Vemo::FEATURE_RECORD* record, tag_t target, const std::vector<tag_t>& tools);
typedef bool (*UPDATE_cut_together_fn_t)(tag_t target, const std::vector<Vemo::FEATURE_RECORD*>& records,
                                         const std::vector<std::vector<tag_t>>& tools);
bool UPDATE_defer_cut(Vemo::FEATURE_RECORD* record, tag_t target, const std::vector<tag_t>& tools,
                      UPDATE_cut_one_fn_t one, UPDATE_cut_together_fn_t together);
// The record an update or an application is rebuilding (null otherwise):
// diagnostics raised without a record go to it.
Vemo::FEATURE_RECORD* UPDATE_ask_frec_being_updated();

namespace Vemo {
namespace Update {
// What the latest update did.
struct Report {
    std::vector<tag_t> rebuilt;  // records, in the order they were rebuilt
    std::vector<tag_t> failed;
    // Records whose cuts were made in one boolean with others.
    std::vector<tag_t> cutTogether;
    int firstCode = 0;
};
const Report& AskLastReport();
}  // namespace Update
}  // namespace Vemo
