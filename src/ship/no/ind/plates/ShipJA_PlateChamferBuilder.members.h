// Hand-written members of Vemo::ShipJA::PlateChamferBuilder: collects the
// inputs of a plate chamfer from dialogs and journals, checks them against
// the plates, and creates or edits the chamfer feature; a plate of another
// part than the work part is chamfered by a copy of the builder committed in
// the plate's part.
#ifdef KEELFORM_SCHEMA_PROLOGUE
// "Features.ShipDesign.PlateChamferBuilder.Types", ".AngleMethod" and
// ".OffsetMethod".
enum JA_PLATE_CHAMFER_BUILDER_types : int {
    JA_PLATE_CHAMFER_BUILDER_types_OnEdge = 0,
    JA_PLATE_CHAMFER_BUILDER_types_ToPlate = 1
};
enum JA_PLATE_CHAMFER_BUILDER_AngleMethod : int {
    JA_PLATE_CHAMFER_BUILDER_AngleMethod_Angle = 0,
    JA_PLATE_CHAMFER_BUILDER_AngleMethod_Ratio = 1
};
enum JA_PLATE_CHAMFER_BUILDER_OffsetMethod : int {
    JA_PLATE_CHAMFER_BUILDER_OffsetMethod_Depth = 0,
    JA_PLATE_CHAMFER_BUILDER_OffsetMethod_RestDepth = 1,
    JA_PLATE_CHAMFER_BUILDER_OffsetMethod_ThinnerPlate = 2
};
#else
public:
    // Own operations.
    virtual void CloneToWorkOcc(PlateChamferBuilder** clone);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    virtual Vemo::FEATURE_RECORD* ConvertBuilderDataToFrec(Vemo::FEATURE_RECORD* record);
    virtual void CreateFrec(Vemo::FEATURE_RECORD** out);
    virtual void EditFrec(Vemo::FEATURE_RECORD* record);

    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    char* ask_journal_class_name() const override;

    // The four expressions the builder owns.
    Vemo::EXP_expression* GetAngularDimension() const { return m_angularDimension; }
    Vemo::EXP_expression* GetRatio() const { return m_ratio; }
    Vemo::EXP_expression* GetDepth() const { return m_depth; }
    Vemo::EXP_expression* GetRestDepth() const { return m_restDepth; }

private:
    void SetExpression(const Vemo::OM::AttributeId& id, Vemo::EXP_expression* expression);
    // The part holding the plate: of the first edge, else of the first
    // target body; null when neither is loaded.
    Vemo::PART_part* PlatePart() const;
    // The body object of the plate the chamfer goes on.
    tag_t PlateBody() const;
#endif
