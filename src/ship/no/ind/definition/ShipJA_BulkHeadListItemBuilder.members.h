// Hand-written members of Vemo::ShipJA::BulkHeadListItemBuilder: one row of
// the bulkheads builder.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    char* ask_journal_class_name() const override;
#endif
