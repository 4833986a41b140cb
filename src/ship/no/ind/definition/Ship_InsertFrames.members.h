// Hand-written members of Vemo::Ship::InsertFrames: frames inserted after a
// start frame of the transverse, longitudinal Z or a longitudinal Y frame
// system, up to that system's next frame; limits, base and direction come
// from the start frame.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    // By type: "InsertTransverseFrames", "InsertLongitudinal_Z_Frames",
    // "InsertLongitudinal_Y_Frames" (any other type).
    Vemo::UString GetName() override;
    const char* ask_ui_class_name() const override { return "Vemo::ShipUI::InsertFrames"; }
    const char* ask_icon() const override { return "orvo_ship_inserttransverseframe"; }
    // The customer default naming the inserts of the type's system.
    char* ask_name_prefix() const override;
    // 4 + the type for types 0 to 2, else 4.
    int AskType() override;
    void AskCustomerAttribute(int* colour, int* layer, Vemo::UString& category) override;
    void AskGSDAttribute(tag_t plane, int frameNumber, std::vector<Vemo::UString>& values) override;
    // From the start frame to the system's next frame, or the ship's limit
    // when the start frame is the last; untouched without a start frame.
    void AskLimited(double* upper, double* lower) override;
    // The start frame's direction, for every plane.
    SHIP_FrameDir_e AskDirection(int index, bool positive) override;
    // The start frame's position; 0.0 without it.
    double AskBaseOffset() override;
    int AskExistNullFrame() override { return 0; }
    // The feature holding the start frame, when there is one.
    void SetParentFeature() override;
    void AskZRDatumPlaneNumber(const Vemo::UString& ruleName, int* positive, int* negative) override;
    void TransverseZRObject(Vemo::IM::Instance* instance) override;
    void ConvertZRData(const Vemo::UString& ruleName) override;

    // The concept name of the system holding the start frame, by type (any
    // other value is the transverse frames).
    Vemo::UString ParentConceptName() const;
    // The start frame's identifier in that system; "" when it has none.
    Vemo::UString StartFrameIdentifier() const;
#endif
