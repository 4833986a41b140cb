// Hand-written members of Vemo::ShipJA::ItFrameListItemBuilder (earlier build):
// one range of the inter-transverse frames builder: the two transverse
// frames that bound it and the number of frames placed between them.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
#endif
