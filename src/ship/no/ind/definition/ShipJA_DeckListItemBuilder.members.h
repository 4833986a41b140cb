// Hand-written members of Vemo::ShipJA::DeckListItemBuilder: one row of the
// decks builder.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    char* ask_journal_class_name() const override;
#endif
