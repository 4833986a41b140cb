// Hand-written members of Vemo::ShipJA::VentilationHoles2Builder: the builder
// of the newer ventilation holes. It collects the plate faces, the guide,
// the trims, the offsets, the spacing and the number of holes, and holds a
// steel-feature spreadsheet sub-builder (context "Cutout") that chooses the
// hole section. It works in the part of the first face: there it makes the
// record, its spreadsheet slave, the hole frames and one subtracting
// extrusion per hole; a face of another part is committed by a copy of the
// builder made in that part.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "vemo/extrude_builder.h"
#include "vemo/on_path_dim_builder.h"
#include "vemo/sc.h"
#include "vemo/selection.h"

// How the holes are spread along the guide.
enum JA_VENTILATION_HOLES2_BUILDER_ArraySpacing : int {
    JA_VENTILATION_HOLES2_BUILDER_ArraySpacing_EvenDistribution = 0,
    JA_VENTILATION_HOLES2_BUILDER_ArraySpacing_CustomDefined = 1
};
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.VentilationHoles2Builder";
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Own operations, in slot order.
    // Copies this builder into the work part (a new builder when *clone is
    // null) with the given faces; guide, trims and expressions are mapped
    // through the collaborative-design utilities.
    virtual void CloneToWorkOcc(int count, const tag_t* faces, VentilationHoles2Builder** clone);
    virtual void InitPreviewData(CM_part* part);
    // No preview of its own: count 0 and no bodies.
    virtual void PreviewBody(int* count, int** bodies);
    // The preview extrusion between b - a and b + 1.1 x a.
    virtual void UpdateExtrudeBuilderLimits(double a, double b);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

    // The i-th object of the target list when it is a live face (its
    // prototype); 0 beyond the list or for anything else.
    tag_t FindPlacementFace(int index) const;
    // FindPlacementFace of every entry, in a host-memory array the caller
    // frees (null for none).
    void FindPlacementFaces(int* count, tag_t** faces) const;
    // The record made from the builder's data in the work part: its
    // spreadsheet feature as only slave, the hole frames, one subtracting
    // extrusion per hole and the holes' attributes. Raises 3685060 "The
    // placement face %u was invalid." for an entry that is no live face, and
    // 3685059 (the library's "Failed to find sketches") when the chosen
    // section brings no sketch.
    Vemo::FEATURE_RECORD* CreateOneFrec(int count, const tag_t* faces);

    SELECT_OBJECT_list* GetSelectTargetFace() const { return m_selectTargetFace; }
    SELECT_OBJECT* GetSelectStartTrim() const { return m_selectStartTrim; }
    SELECT_OBJECT* GetSelectEndTrim() const { return m_selectEndTrim; }
    EXP_expression* GetGuideOffset() const { return m_guideOffset; }
    EXP_expression* GetAngularDimOffset() const { return m_angularDimOffset; }
    EXP_expression* GetVentSpacing() const { return m_ventSpacing; }
    SteelFeatureSpreadsheetBuilder* GetSketchBlock() const { return m_sketchBlock; }
    // The on-path dimensions, as automation hands them out.
    OnPathDimBuilder* StartOffsetDimension() const { return m_onPathStartOffset; }
    OnPathDimBuilder* EndOffsetDimension() const { return m_onPathEndOffset; }

private:
    void CreateSketchBlock(CM_part* part, Vemo::FEATURE_RECORD* spreadsheet, const char* shipNumber);
#endif
