// The rows a grid builder keeps in its row lists.
#pragma once
#include <vector>

#include "vemo/jam_list.h"
#include "vemo/om.h"

namespace Vemo {
class EXP_expression;
class PART_part;
namespace Ship {

// A row builder is the builder's own, and so is the expression it made; the
// feature row written from it gets an expression of its own, so that
// destroying the builder (committed or not) takes nothing from the feature
// and leaves nothing in the part.

// A copy of a row's expression for the feature: the same formula and measure,
// a new expression of the part.
EXP_expression* SHIP_CopyRowExpression(const EXP_expression* expression, PART_part* part);
// Deletes the expression unless an object besides `except` (the row that
// goes, null for none) still holds it: a feature row it was loaded from, or
// another expression that names it.
void SHIP_DeleteRowExpression(EXP_expression* expression, const OM::Object* except);
// Deletes every row builder of the list and then the list: a builder's lists
// go with the builder.
void SHIP_DeleteRowList(UICOMPJA_list* list);

// The items of the list that are objects of the row class, in list order
// (none for a null list).
template <class Row>
std::vector<Row*> SHIP_RowsOfList(const UICOMPJA_list* list, int rowClassId) {
    std::vector<Row*> out;
    if (!list) return out;
    for (tag_t t : list->GetItems()) {
        OM::Object* o = t ? TAG_ask_pointer_of_tag(t) : nullptr;
        if (o && OM::IsSubClass(o->GetClassId(), rowClassId)) out.push_back(static_cast<Row*>(o));
    }
    return out;
}

}  // namespace Ship
}  // namespace Vemo
