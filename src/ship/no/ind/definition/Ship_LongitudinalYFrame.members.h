// Hand-written members of Vemo::Ship::LongitudinalYFrame: a frame system
// along the ship with its planes normal to Y.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    Vemo::UString GetName() override { return "Longitudinal_Y_Frames"; }
    const char* ask_ui_class_name() const override { return "Vemo::ShipUI::YFrame"; }
    const char* ask_icon() const override { return "orvo_ship_longitudinalyframe"; }
    char* ask_name_prefix() const override;
    int AskType() override;
    void AskCustomerAttribute(int* colour, int* layer, Vemo::UString& category) override;
    void AskGSDAttribute(tag_t plane, int frameNumber, std::vector<Vemo::UString>& values) override;
    void AskLimited(double* upper, double* lower) override;
    SHIP_FrameDir_e AskDirection(int index, bool positive) override;
    void AskZRDatumPlaneNumber(const Vemo::UString& ruleName, int* positive, int* negative) override;
    void TransverseZRObject(Vemo::IM::Instance* instance) override;
    // The positive rows are read; the negative side mirrors them.
    void ConvertZRData(const Vemo::UString& ruleName) override;
#endif
