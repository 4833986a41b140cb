// The rows a grid builder keeps in its row lists.
#pragma once
#include <vector>

#include "vemo/jam_list.h"
#include "vemo/om.h"

namespace Vemo {
namespace Ship {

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
