// Hand-written members of Vemo::ShipJA::InsertFramesBuilder: the builder of
// frames inserted after a start frame of a frame system.
#ifdef KEELFORM_SCHEMA_PROLOGUE
// The frame system an insert builder's start frame belongs to.
enum JA_INSERT_FRAMES_BUILDER_types : int {
    JA_INSERT_FRAMES_BUILDER_TYPES_TRANSVERSE = 0,
    JA_INSERT_FRAMES_BUILDER_TYPES_LONGITUDNAL_Z = 1,
    JA_INSERT_FRAMES_BUILDER_TYPES_LONGITUDNAL_Y = 2,
};
#else
public:
    // The concept name of the system holding the start frame, by type, and
    // the start frame's name.
    virtual void GetFeatureNameAndStartFrameName(Vemo::UString& conceptName, Vemo::UString& startFrameName);
    int ToParms(Vemo::Ship::TransverseFrame* parms, bool isNew) override;
    int FromParms(Vemo::Ship::TransverseFrame* parms) override;
    int AskClassID() override;
    char* ask_journal_class_name() const override;
#endif
