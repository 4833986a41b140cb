// Hand-written members of Vemo::Ship::ShellExpansion: the stored inputs of a
// shell expansion and the pairs (source, output curve) of its last update.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    // The automation class, a copy in host memory (SM_free).
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::ShellExpansion"; }
    const char* ask_icon() const { return "display_flattenshape"; }
    // "Shell Expansion", a copy in host memory (SM_free).
    char* ask_name_prefix() const;
    bool is_curve_frec() const override { return true; }
    // The feature keeps its place in the history: it cannot be reordered.
    const bool* ask_frec_attributes() override;
    // A persistent copy of "Shell Expansion"; nothing for a null out pointer.
    void AskName(char** name) const;
#endif
