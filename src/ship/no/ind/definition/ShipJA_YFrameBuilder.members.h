// Hand-written members of Vemo::ShipJA::YFrameBuilder: the builder of
// longitudinal Y frame systems, symmetric and told apart by their suffix.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    int ToParms(Vemo::Ship::TransverseFrame* parms, bool isNew) override;
    int FromParms(Vemo::Ship::TransverseFrame* parms) override;
    int AskClassID() override;
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
#endif
