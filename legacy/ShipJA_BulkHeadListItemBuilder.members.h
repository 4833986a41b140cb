// Hand-written members of Vemo::ShipJA::BulkHeadListItemBuilder (earlier build):
// one bulkhead of the bulkheads builder: its name, the transverse frame it
// refers to and its position.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
#endif
