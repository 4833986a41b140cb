// Hand-written members of Vemo::ShipJA::TransFrameListItemBuilder (earlier build):
// one row of a frame builder of the earlier build: the index of the row's
// last frame and the spacing of its frames (two numbers, where the newer
// build holds an expression).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
#endif
