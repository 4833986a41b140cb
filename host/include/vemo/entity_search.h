// Entities of a part found by name and type, the reference sets that hold
// an entity, an entity's text attribute by title, and the kernel side of a
// solid body, as the rule-writing builders ask for them.
#pragma once
#include "vemo/types.h"

namespace Vemo {
class PART_part;
}

// The first entity of the part (creation order) of that name and object
// type (vemo/object.h); without one, the occurrence of the first such
// entity of a component's part (depth first in component order); NULL_TAG
// when there is none. 0, or
// ES_ERR_NO_PART for no part.
int ES_find_entity_from_name(const Vemo::PART_part* part, const char* name, int type, tag_t* entity);
// The reference sets of the entity's part that hold the entity, in the
// part's order; host memory the caller frees (SM_free), null for none.
// 0, or ES_ERR_NO_PART for an entity of no part.
int ES_ask_ref_sets(tag_t entity, int* count, tag_t** refSets);
// The text attribute of that title: 0 with a copy the caller frees
// (SM_free), or ES_ERR_NO_ATTRIBUTE (`*value` null) when the entity has none.
int ES_read_att_by_title(tag_t entity, const char* title, char** value);
// The kernel body of a solid body; NULL_TAG for anything else.
tag_t ES_solid_ask_lithon_tag(tag_t body);
// The kernel type of a solid body (QG_BODY_type_solid ...): 0, or the
// kernel's code for an entity that is no kernel body.
int PX_body_ask_type(tag_t body, int* type);

enum { ES_ERR_NO_PART = 650001, ES_ERR_NO_ATTRIBUTE = 650002 };

// Not exactly one solid body where a command needs the ship's one body.
enum { MODL_ERR_ONE_SOLID_BODY = 672178 };
