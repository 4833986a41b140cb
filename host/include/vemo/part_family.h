// Part families: a member part is made from a family's template part and is
// not to be changed on its own (its changes come from the template). A part
// knows whether it is a member, and of which template; the mark is stored
// with the part and undone with it.
#pragma once
#include "vemo/ustring.h"

namespace Vemo {
class PART_part;
}

// Marks the part a member of the family of the template part (by part name);
// an empty or null name makes it no member again.
void PART_set_family_template(Vemo::PART_part* part, const char* templateName);
// The template's name, "" for a part that is no member.
Vemo::UString PART_ask_family_template(const Vemo::PART_part* part);
bool PART_is_family_member(const Vemo::PART_part* part);
