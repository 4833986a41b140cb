// Hand-written members of Vemo::ShipJA::FrameBarOutBuilder: writes the ship's
// reference grid as a frame table (XML) for downstream tools. It makes no
// feature.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // Writes the frame table to the output file and leaves `record` as it
    // is. 0, or raises the failure with its text (the path and the reason);
    // a failing commit leaves an existing output file as it was.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
#endif
