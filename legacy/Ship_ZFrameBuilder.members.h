// Hand-written members of Vemo::Ship::ZFrameBuilder (earlier build): the
// longitudinal Z frames, written as "Longitudinal_Z_Frames".
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
public:
    char* ask_journal_class_name() const override;
    std::string GetInstanceName() override;
    std::string GetInstanceClass() override;
    std::string GetInstanceList() override;
    std::string GetFeatureName() override;

protected:
    const char* LayerKey() override;
    const char* LayerCategoryKey() override;
#endif
