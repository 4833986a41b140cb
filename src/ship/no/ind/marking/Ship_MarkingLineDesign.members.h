// Hand-written members of Vemo::Ship::MarkingLineDesign: the host-slot answers
// and the questions the builder and the update ask of the feature.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    Vemo::UString GetName() override { return "Marking Line"; }
    virtual const char* ask_ui_class_name() const { return "Vemo::ShipUI::MarkingLineDesign"; }
    virtual const char* ask_icon() const { return "orvo_ship_marking_line"; }
    // New host strings (SM_free).
    char* ask_journal_class_name() const;
    virtual char* ask_name_prefix() const;
    bool CanBeMoved() const override { return false; }
    bool CanBeCopied() const override { return false; }
    bool CanBeInstanced() const override { return false; }
    // Whether the later feature may come after this one: not a feature that
    // makes the marked plate, which must stay before its marks.
    bool AllowLaterFeature(Vemo::FEATURE_RECORD* record, Vemo::FEATURE_RECORD* later) const override;

    // True unless some data entry holds a marking curve.
    bool IsEmpty() const;
    // Points the update-only containers back at nothing, each change logged.
    void CleanTransientData();
#endif
