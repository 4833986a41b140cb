// Hand-written members of Vemo::Ship::InsertFramesBuilder (earlier build):
// frames inserted from a start frame into the transverse, longitudinal Z or
// longitudinal Y system, each insertion an instance of its own.
#ifdef KEELFORM_SCHEMA_PROLOGUE
// The system the frames are inserted into ("Features.InsertFramesBuilder.Types").
enum JA_INSERT_FRAMES_BUILDER_types : int {
    JA_INSERT_FRAMES_BUILDER_TYPES_TRANSVERSE = 0,
    JA_INSERT_FRAMES_BUILDER_TYPES_LONGITUDNAL_Z = 1,
    JA_INSERT_FRAMES_BUILDER_TYPES_LONGITUDNAL_Y = 2,
};
#else
public:
    char* ask_journal_class_name() const override;
    // On edit the edited instance's name; otherwise the next free name of the
    // type's base.
    std::string GetInstanceName() override;
    // Empty for a type outside the three systems: no class has that name.
    std::string GetInstanceClass() override;
    std::string GetInstanceList() override;
    std::string GetFeatureName() override;
    std::string GetLayerCategory() override;
    int GetLayer() override;

protected:
    void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record) override;
    void GetRules(int* n, char*** names, char*** values) override;
    const char* LayerKey() override;
    const char* LayerCategoryKey() override;
#endif
