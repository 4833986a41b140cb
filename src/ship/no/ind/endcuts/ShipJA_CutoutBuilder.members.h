// Hand-written members of Vemo::ShipJA::CutoutBuilder: the builder that
// creates and edits the older cutout. Its sketch block holds the library
// sketch whose dimensions the user edits; on commit the cutout gets a copy
// of that sketch and an extrusion subtracting it from the plate as its
// slaves, placed on the target face by two lines, two offsets and an angle
// or by a coordinate system. It previews the cut as temporary bodies.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "vemo/extrude_builder.h"
#include "vemo/sc.h"
#include "vemo/selection.h"

// How the cutout's sketch is placed.
enum JA_SHIP_CUTOUT_BUILDER_CreationMethod : int {
    JA_SHIP_CUTOUT_BUILDER_CreationMethod_Face2Lines = 0,
    JA_SHIP_CUTOUT_BUILDER_CreationMethod_SpecifyCSYS = 1
};
namespace Vemo {
namespace Ship {
class Cutout;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.ShipCutoutBuilder";
    char* ask_journal_class_name() const override;
    // Everything is accepted: what cannot place a cutout shows in the commit.
    int validate_nothrow() override { return 0; }
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Own operations, in slot order.
    virtual void TransferBuilderDataToFrec();
    // The preview bodies (kernel tags, each with a body object of no
    // feature) in a host-memory list the caller frees; the caller deletes
    // the bodies' objects.
    virtual void PreviewBody(int* count, int** bodies);
    virtual void InitPreviewData(CM_part* part);
    virtual void UpdateExtrudeBuilderLimits(double depth, double offset);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

    SELECT_OBJECT* GetSelectTargetFace() const { return m_selectTargetFace; }
    SELECT_OBJECT* GetSelectLine1() const { return m_selectLine1; }
    SELECT_OBJECT* GetSelectLine2() const { return m_selectLine2; }
    SELECT_OBJECT* GetSelectCSYSFace() const { return m_selectCSYSFace; }
    SketchExpressionModifierBuilder* GetSketchBlock() const { return m_sketchBlock; }

private:
    Vemo::Ship::Cutout* CutoutOf() const;
    std::vector<tag_t> MakePreview();

    // The record a commit is creating, until the commit ends.
    tag_t m_newRecord = NULL_TAG;
#endif
