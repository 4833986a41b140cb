// Hand-written members of Vemo::ShipJA::SteelVentHolesBuilder: the builder
// that creates and edits steel vent holes. The user picks plate faces, a
// guide and optional trims, chooses a cutout sketch of the template library
// in the sketch block and sets the offsets, the angle and the distribution.
// It previews the hole positions as temporary markers and frames and the
// cut of the first hole as a body; on commit it writes the vent holes, keeps
// the slave sketch in step with the sketch block, makes a subtracting
// extrusion for every new hole, removes those of holes that went away and
// stamps the holes' faces.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "vemo/extrude_builder.h"
#include "vemo/on_path_dim_builder.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
namespace Vemo {
namespace Ship {
class SteelVentHoles;
struct VentHoleInputs;
}  // namespace Ship
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.SteelVentHolesBuilder";
    char* ask_journal_class_name() const override;
    // Everything is accepted: incomplete inputs give no preview and vent
    // holes whose update does nothing.
    int validate_nothrow() override { return 0; }
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Own operations, in slot order.
    virtual void TransferBuilderDataToFrec();
    // The preview: the temporary display erased, a marker and a triad for
    // every hole, and the cut of the first hole as bodies (kernel tags, each
    // with a body object of no feature, in a host-memory list the caller
    // frees). Out: the angle, the first hole's origin and axes. Returns the
    // number of holes.
    virtual int PreviewBody(int* count, int** bodies, double* angle, double firstOrigin[3], double firstX[3],
                            double firstY[3]);
    virtual void InitPreviewData(CM_part* part);
    // The preview extrusion between offset - thickness and offset + 2 x
    // thickness.
    virtual void UpdateExtrudeBuilderLimits(double thickness, double offset);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

    SELECT_OBJECT_list* GetSelectTargetFace() const { return m_selectTargetFace; }
    SELECT_OBJECT* GetSelectStartTrim() const { return m_selectStartTrim; }
    SELECT_OBJECT* GetSelectEndTrim() const { return m_selectEndTrim; }
    SketchExpressionModifierBuilder* GetSketchBlock() const { return m_sketchBlock; }
    OnPathDimBuilder* GetOnPathStartOffset() const { return m_onPathStartOffset; }
    OnPathDimBuilder* GetOnPathEndOffset() const { return m_onPathEndOffset; }

private:
    Vemo::Ship::SteelVentHoles* VentHolesOf() const;
    // The layout inputs of the builder's own fields.
    Vemo::Ship::VentHoleInputs Inputs() const;
    std::vector<tag_t> MakePreview(int* holes, double* angle, double origin[3], double x[3], double y[3]);

    // The record a commit is creating, until the commit ends.
    tag_t m_newRecord = NULL_TAG;
#endif
