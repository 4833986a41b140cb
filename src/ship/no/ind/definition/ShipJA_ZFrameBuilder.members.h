// Hand-written members of Vemo::ShipJA::ZFrameBuilder: the builder of the one
// longitudinal Z frame system of a part.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    int AskClassID() override;
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
#endif
