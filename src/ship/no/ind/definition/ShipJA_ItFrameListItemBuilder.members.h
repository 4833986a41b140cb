// Hand-written members of Vemo::ShipJA::ItFrameListItemBuilder: one row of
// the inter-transverse frames builder.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    int validate_nothrow() override { return 0; }
    char* ask_journal_class_name() const override;
#endif
