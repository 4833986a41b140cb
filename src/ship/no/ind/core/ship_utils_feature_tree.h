// Feature-tree and update utilities: what an object depends on, the model
// children of a feature with its sub-features, removing sub-features with
// their uses of body references, reference-line features for profiles, and
// the deferred body-delete set.
#pragma once
#include <map>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/om_set.h"

// Inserts the object and the objects and records it depends on: a model
// entity with the record that made it (points and lines are woken and
// uncondemned while they are looked at, then put back as they were), a
// collector or section with its inputs, a selection with what it selects.
KEELFORM_EXPORT void SHIP_UTILS_add_object_and_parents_to_set(tag_t object, Vemo::OM::Set* set);
// Inserts the model children and dependent curves of the feature and of its
// sub-features (last to first); the set is made when none is given.
KEELFORM_EXPORT void SHIP_UTILS_ask_rm_children_of_feature_tree(FEATURE_RECORD* record, Vemo::OM::Set** set);
// Inserts the feature's dependent curves, making the set when there are some
// and none is given.
KEELFORM_EXPORT void SHIP_UTILS_add_dependent_curves_to_set(FEATURE_RECORD* record, Vemo::OM::Set** set);
// Removes the sub-feature at the index (-1: all of them, last to first) with
// its own sub-features: the other records' uses of its body references are
// dropped, with the flag it leaves the rule language (its knowledge link
// goes), it leaves the record's sub-features, the record is marked for
// rebuilding and the sub-feature is deleted at the end of the next update.
// Nothing for a null record, an index below -1 or past the last sub-feature.
KEELFORM_EXPORT void SHIP_UTILS_detach_brefs_of_feature_tree(FEATURE_RECORD* record, int index,
                                                            bool removeFromRuleLanguage);
// Other records stop using the body references of the feature.
KEELFORM_EXPORT void SHIP_UTILS_detach_brefs_of_feature(FEATURE_RECORD* record);
// Makes what the feature's build changed known to the host: the record is
// marked as added, the kernel's bulletin board is processed for it (its
// bodies' new faces and edges get host objects made by the record) and then
// the host's own board; the kernel board's status is put back as it was
// and the board is emptied. A null record raises the host's null-pointer
// error.
KEELFORM_EXPORT void SHIP_UTILS_process_bulletin_board(FEATURE_RECORD* record);
// Reference-line features for the profiles on the faces, made by the
// reference-line builder that the work part's ship collection creates
// (unjournalled automation calls: the profiles into its "FramePlane" list,
// an explicit-faces rule into its "ReferenceFace" collector, commit). With a
// record, the new features of its part, each after those of its parents
// that come later than the record, move in front of it, and the features
// the move shifted are rebuilt. The new features go into the map by their
// tags and are rebuilt by the update that ends the call; the builder is
// destroyed on every path. Nothing is made for an empty list of either.
// Failures pass through: the automation layer's unknown class or member
// when the builder's classes are not registered, the builder's own error.
KEELFORM_EXPORT void SHIP_UTILS_create_reference_lines(const std::vector<tag_t>& profiles,
                                                      const std::vector<tag_t>& faces, FEATURE_RECORD* record,
                                                      std::map<tag_t, FEATURE_RECORD*>& created);
// The deferred body-delete set: cleared, or deleted when there is one.
KEELFORM_EXPORT void SHIP_UTILS_clear_deferred_deletes();
KEELFORM_EXPORT void SHIP_UTILS_process_deferred_deletes(Vemo::OM::Set* set);
