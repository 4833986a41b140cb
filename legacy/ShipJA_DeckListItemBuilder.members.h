// Hand-written members of Vemo::ShipJA::DeckListItemBuilder (earlier build):
// one deck of the decks builder: its name, height and the direction of its
// plane's normal.
#ifdef KEELFORM_SCHEMA_PROLOGUE
// The direction of a deck plane's normal ("Features.DeckListItemBuilder.DatumDir").
enum JA_DECK_LIST_ITEM_BUILDER_datum_dir : int {
    JA_DECK_LIST_ITEM_BUILDER_DATUM_DIR_PLUS = 0,
    JA_DECK_LIST_ITEM_BUILDER_DATUM_DIR_MINUS = 1,
    JA_DECK_LIST_ITEM_BUILDER_DATUM_DIR_NUETRAL = 2,
};
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
#endif
