// One row of the decks builder: the deck's name, its height and the side its
// planes face. Every row starts as "DECK" facing plus; a new one at height 0.
#include "ship/no/ind/ShipJA_DeckListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_concept_rows.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

void DeckListItemBuilder::InitCreate(PART_part* part, bool isNew) {
    PART_part* owner = part ? part : CONTEXT_ask_work_part();
    init_base_builder(owner);
    if (isNew)
        SetDeckCoord(EXP_create_sys_exp_with_units_all_errors(owner ? OM_ask_object_tag(owner) : NULL_TAG, "0.0",
                                                              UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_LENGTH)));
    SetDeckName("DECK");
    SetNormalDir(0);
}

// The row's height goes with it, unless the feature it was loaded from still
// holds it.
void DeckListItemBuilder::implement_destroy() { Ship::SHIP_DeleteRowExpression(GetDeckCoord(), this); }

char* DeckListItemBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.DeckListItemBuilder");
}

}  // namespace ShipJA
}  // namespace Vemo
