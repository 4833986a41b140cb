// Hand-written members of Vemo::ShipJA::Cutout2Builder: the builder through
// which dialogs and journals create and edit cutouts. It holds the
// placement (a face and two lines with offsets and an angle, or a
// coordinate system and a face), a library-sketch sub-builder for context
// "Cutout", and an extrude sub-builder for its previews. Committing a face
// of another part commits a clone made in that part.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "vemo/selection.h"

// How the cutout's sketch is placed.
enum JA_CUTOUT2_BUILDER_CreationMethod : int {
    JA_CUTOUT2_BUILDER_CreationMethod_Face2Lines = 0,
    JA_CUTOUT2_BUILDER_CreationMethod_SpecifyCSYS = 1
};
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.Cutout2Builder";
    char* ask_journal_class_name() const override;
    // Everything is accepted: what cannot place a cutout shows in the commit.
    int validate_nothrow() override { return 0; }
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Own operations, in slot order.
    virtual void CloneToWorkOcc(tag_t face, Cutout2Builder** clone);
    virtual void InitPreviewData(CM_part* part);
    // The preview bodies (kernel tags, each with a body object of no
    // feature) in a host-memory list the caller frees; the caller deletes
    // the bodies' objects.
    virtual void PreviewBody(int* count, int** bodies);
    virtual void UpdateExtrudeBuilderLimits(double depth, double offset);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

    // The selected face when it is a live face (its prototype); 0 otherwise.
    tag_t FindPlacementFace() const;
    Vemo::FEATURE_RECORD* CreateOneFrec(tag_t face);
    void TransferBuilderDataToFrec(Vemo::FEATURE_RECORD* record);

    // The selections, expressions and sketch sub-builder, changed through
    // themselves.
    SELECT_OBJECT* GetSelectTargetFace() const { return m_selectTargetFace; }
    SELECT_OBJECT* GetSelectLine1() const { return m_selectLine1; }
    SELECT_OBJECT* GetSelectLine2() const { return m_selectLine2; }
    SELECT_OBJECT* GetSelectCSYSFace() const { return m_selectCSYSFace; }
    Vemo::EXP_expression* GetLinearOffset1() const { return m_linearOffset1; }
    Vemo::EXP_expression* GetLinearOffset2() const { return m_linearOffset2; }
    Vemo::EXP_expression* GetAngularDimension() const { return m_angularDimension; }
    SteelFeatureSpreadsheetBuilder* GetSketchBlock() const { return m_sketchBlock; }

private:
    void CreateSketchBlock(CM_part* part, Vemo::FEATURE_RECORD* spreadsheet, const char* shipNumber);
    std::vector<tag_t> MakePreview();
#endif
