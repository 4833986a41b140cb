// Hand-written members of Vemo::Ship::BaseSolidParms: the label table of
// solid manufacturing features and their error helpers.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    void GetLabelTable(Vemo::FREF_label*** labels, int* count) const override;
    void SetLabelTable(Vemo::FREF_label** labels, int count) override;
    void SetOneLabel(Vemo::FREF_label* label) override;
    void RemoveLabel(Vemo::FREF_label* label) override;
    int GetNextLabel() const override;
    void SetNextLabel(int label) override;
    int GetLabelTableLength() const;

    bool CanBeMoved() const override;
    bool CanBeInstanced() const override;
    bool ShouldDeleteWithParent() const override;

    // Registers the labelling-entities entry of the class; only the first
    // call registers.
    static void InitBaseMethods();

    static void ErrorRaiseIfAbort();
    static void DoErrorRaiseWithDiagnostic(int code);
    static void AddDiagnosticWarning(int code, const char* text);
#endif
