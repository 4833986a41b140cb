// Check objects: named checks a part carries on its own design (a bracket's
// scallop large enough, a clearance kept). Each judges one formula of the
// part's expressions against a least value. They are reference-manager
// entities of host type CHECK_OBJECT_TYPE, saved and undone with their part.
// A check is switched on when made; a switched-off check takes no part in
// the part's check run, though it can still be asked whether it fails.
#pragma once
#include <vector>

#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
class PART_part;
}

enum { CHECK_OBJECT_TYPE = 44 };

// A new check in the part, switched on: it fails while the formula's value
// (part units) is below `minimum`. Raises ERROR_NULL_PTR without a part and
// ERROR_INVALID_ARGUMENT for an empty name or formula.
tag_t CHECK_create(Vemo::PART_part* part, const char* name, const char* formula, double minimum);
// The part's live reference-manager entities of the type, in creation order
// (none for a null part).
std::vector<tag_t> RM_ask_all_entities_by_type(const Vemo::PART_part* part, int type);
// Switches the check on or off (logged for undo). Raises OM_ERR_WRONG_CLASS
// for a tag that is no check object.
void CHECK_switch(tag_t check, bool on);
bool CHECK_is_switched_on(tag_t check);
// Whether the check fails on the part as it is now: the formula's value is
// below the least value, or the formula cannot be evaluated (a name the part
// has no expression of). Raises OM_ERR_WRONG_CLASS for a tag that is no
// check object.
bool CHECK_has_failed(tag_t check);
Vemo::UString CHECK_ask_name(tag_t check);
// The names of the part's switched-on checks that fail, in creation order.
std::vector<Vemo::UString> CHECK_run_part(const Vemo::PART_part* part);
