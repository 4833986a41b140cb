// Hand-written members of Vemo::Ship::TabNoteCfgBuilder: the reference plane
// and the coordinate system of the diagrams and tabular notes it places.
#ifdef KEELFORM_SCHEMA_PROLOGUE
// The orientations of the output plane ("Features.TabNoteCfgBuilder.Refplane").
// Based on int, so that a value no member has, which callers and journals may
// pass, is kept as it came (AskCsys reads it as the Xy plane).
enum JA_TAB_NOTE_CFG_BUILDER_REFPLANE : int {
    JA_TAB_NOTE_CFG_BUILDER_REFPLANE_XY = 0,
    JA_TAB_NOTE_CFG_BUILDER_REFPLANE_YZ = 1,
    JA_TAB_NOTE_CFG_BUILDER_REFPLANE_ZX = 2,
    JA_TAB_NOTE_CFG_BUILDER_REFPLANE_NEG_XY = 3,
    JA_TAB_NOTE_CFG_BUILDER_REFPLANE_NEG_YZ = 4,
    JA_TAB_NOTE_CFG_BUILDER_REFPLANE_NEG_ZX = 5
};
#else
public:
    virtual JA_TAB_NOTE_CFG_BUILDER_REFPLANE GetReferencePlane() const;
    virtual void SetReferencePlane(JA_TAB_NOTE_CFG_BUILDER_REFPLANE plane);
    // The output's coordinate system: csys[0..2] the origin (the insertion
    // point), csys[3..11] the orientation row by row. False, with csys left
    // alone, when there is no record or no insertion point.
    virtual bool AskCsys(double* csys) const;
    char* ask_journal_class_name() const override;
#endif
