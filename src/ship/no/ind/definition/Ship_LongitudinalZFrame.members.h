// Hand-written members of Vemo::Ship::LongitudinalZFrame: a frame system
// along the ship with its planes normal to Z.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    // Declares what sets the Z frames apart from other frame systems: fixed names for the user
    // interface and the overrides that supply attributes, limits, directions and rule counts.
    Vemo::UString GetName() override { return "Longitudinal_Z_Frames"; }
    const char* ask_ui_class_name() const override { return "Vemo::ShipUI::ZFrame"; }
    const char* ask_icon() const override { return "orvo_ship_longitudinalzframe"; }
    char* ask_name_prefix() const override;
    int AskType() override;
    void AskCustomerAttribute(int* colour, int* layer, Vemo::UString& category) override;
    void AskGSDAttribute(tag_t plane, int frameNumber, std::vector<Vemo::UString>& values) override;
    void AskLimited(double* upper, double* lower) override;
    SHIP_FrameDir_e AskDirection(int index, bool positive) override;
    // Gives 1 or 0, not just a truth value, because TransverseZRObject adds it to the number of
    // planes.
    int AskExistNullFrame() override;
    void AskZRDatumPlaneNumber(const Vemo::UString& ruleName, int* positive, int* negative) override;
    void TransverseZRObject(Vemo::IM::Instance* instance) override;
#endif
