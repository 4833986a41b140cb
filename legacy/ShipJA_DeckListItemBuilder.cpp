// One deck of the earlier build's decks builder: its name, its height and the
// direction of its plane's normal.
#include "ship/no/ind/ShipJA_DeckListItemBuilder_SchemaRegistrant.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

// A direction the enumeration does not know is taken as "Plus" when the item
// is made; the accessor stores any value, which the commit then refuses.
void DeckListItemBuilder::InitCreate(PART_part* part, const TEXT_s* name, double height, int direction, bool) {
    init_base_builder(part ? part : CONTEXT_ask_work_part());
    if (direction != JA_DECK_LIST_ITEM_BUILDER_DATUM_DIR_MINUS && direction != JA_DECK_LIST_ITEM_BUILDER_DATUM_DIR_NUETRAL)
        direction = JA_DECK_LIST_ITEM_BUILDER_DATUM_DIR_PLUS;
    SetDeckName(name);
    SetDeckCoord(height);
    SetNormalDir(direction);
}

char* DeckListItemBuilder::ask_journal_class_name() const { return SM_string_copy("Features.DeckListItemBuilder"); }

// An item holds no checks of its own: the builder that writes it decides.
int DeckListItemBuilder::validate_nothrow() { return 0; }

// An item owns nothing beyond its fields.
void DeckListItemBuilder::implement_destroy() {}

}  // namespace ShipJA
}  // namespace Vemo
