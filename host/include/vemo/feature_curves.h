// What curve features need of the host besides records: links from curves to
// the feature that owns them, the sleeping and condemned states of entities,
// erasing objects from the display, moving the data of one object onto
// another, parameter constraints of records, and the user's abort request.
//
// A link is a record object in the curve's part, stored and undone with it;
// entity states and erasure are kept for the session.
#pragma once
#include "vemo/feature.h"

// Dependent-curve links: a curve that a feature produced knows the feature
// (one link a curve: creating a link again gives it the new feature). A link
// whose feature is deleted counts no more; a tag of no object gets no link.
int es_dcurve_ask_num_links(tag_t curve);
tag_t es_dcurve_ask_feature(tag_t curve);
void es_dcurve_create_link_rec(tag_t curve, tag_t feature);
void es_dcurve_delete_link_rec(tag_t curve);

// Sleeping entities are left out of updates; condemned ones are to be deleted.
int RM_ask_sleep_state(tag_t entity);  // 1 sleeping, 0 awake
void RM_set_sleep_state(tag_t entity, int state);
void CM_wake_entity(tag_t entity);
int RM_ask_condemned_state(tag_t entity);  // 1 condemned, 0 not
void RM_condemn_entity(tag_t entity);
void RM_uncondemn_entity(tag_t entity);

// Erases the object from the display; it is shown again when it is next
// displayed (DS_display_object).
void ds0316(tag_t object);
void DS_display_object(tag_t object);
bool DS_is_erased(tag_t object);
// Hides a curve that a feature keeps for its own use (a construction curve
// the user does not work with): erased from the display now and blanked,
// so it stays hidden when the part is displayed again or reopened (the
// blanking is stored with the part and undone with it). Raises
// PART_ERR_NOT_IN_PART for an object of no part.
void gt316(tag_t curve);

// Gives the old object the data of the new one, so that references to the
// old object now see the new data. Each class that allows it registers how;
// other classes raise ERROR_INVALID_ARGUMENT.
typedef void (*RM_replace_data_fn)(tag_t oldObject, tag_t newObject);
void RM_set_replace_data_fn(int classId, RM_replace_data_fn fn);
void RM_replace_object_data(tag_t oldObject, tag_t newObject);

// A record's parameter constraint (an object the record keeps its parameters
// under). delete_parm_constraint deletes it and tells whether there was one.
void FREC_set_parm_constraint(FEATURE_RECORD* record, tag_t constraint);
tag_t FREC_ask_parm_constraint(const FEATURE_RECORD* record);
int delete_parm_constraint(FEATURE_RECORD* record, int flag, bool* deleted);
// Drops the record's face and edge references and its uses of body references.
void FEATURE_remove_references(FEATURE_RECORD* record);

namespace Vemo {
namespace SurfaceLineUtils {
// Whether the user asked to abort the running operation.
bool CheckAbortStatus(int flag);
void SetAbortRequest(bool requested);
}  // namespace SurfaceLineUtils
}  // namespace Vemo
