// Hand-written members of Vemo::ShipJA::WeldCutBuilder: the builder that
// creates and edits the older weld cut. Its sketch block holds the weld-cut
// library sketch whose dimensions the user edits; on commit the weld cut gets
// a copy of that sketch, an extrusion subtracting it from the plate and, at
// a corner, an angle measurement whose half drives the sketch's reference
// angle. It previews the cut as temporary bodies.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "vemo/extrude_builder.h"
#include "vemo/math.h"
#include "vemo/sc.h"
#include "vemo/selection.h"

// Where the weld cut's sketch is placed.
enum JA_WELD_CUT_BUILDER_CreationMethod : int {
    JA_WELD_CUT_BUILDER_CreationMethod_Corner = 0,
    JA_WELD_CUT_BUILDER_CreationMethod_AlongGuide = 1,
    JA_WELD_CUT_BUILDER_CreationMethod_SpecifyCSYS = 2
};
namespace Vemo {
namespace Ship {
class WeldCut;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.WeldCutBuilder";
    char* ask_journal_class_name() const override;
    // Everything is accepted: an incomplete placement shows in the update.
    int validate_nothrow() override { return 0; }
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Own operations, in slot order.
    virtual void TransferBuilderDataToFrec();
    // The preview bodies (kernel tags, each with a body object of no
    // feature) in a host-memory list the caller frees; the caller deletes
    // the bodies' objects.
    virtual void PreviewBody(int* count, int** bodies);
    virtual void InitPreviewData(CM_part* part);
    // The preview runs from offset - thickness to offset + 2 x thickness.
    virtual void UpdateExtrudeBuilderLimits(double thickness, double offset);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

    SELECT_OBJECT* GetSelectGuideCurve() const { return m_selectGuideCurve; }
    SELECT_OBJECT* GetSelectTargetFace() const { return m_selectTargetFace; }
    SELECT_OBJECT* GetSelectCSYSFace() const { return m_selectCSYSFace; }
    SketchExpressionModifierBuilder* GetSketchBlock() const { return m_sketchBlock; }

private:
    Vemo::Ship::WeldCut* WeldCutOf() const;
    std::vector<tag_t> MakePreview();
    // The new measurement's expression drives the copied sketch's "REF"
    // expression at half its value.
    void DriveReferenceAngle(tag_t sketchFeature, tag_t measure);

    // The record a commit is creating, until the commit ends.
    tag_t m_newRecord = NULL_TAG;
#endif
