// Hand-written members of Vemo::ShipJA::ShipEndCutBuilder: the builder that
// creates and edits the older end cut. On commit it writes the selections
// and the taper block into the end cut and creates or edits its slave
// features (a datum coordinate system, a copy of the library sketch, an
// extrude cutting the profile, an offset face, a datum plane with a divide
// face, a taper); it previews the cut as temporary bodies.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/ShipJA_EndCutBlockBuilder_SchemaRegistrant.h"
#include "vemo/extrude_builder.h"
#include "vemo/face_feature_builders.h"
#include "vemo/math.h"
#include "vemo/sc.h"
#include "vemo/selection.h"

// How the end cut's sketch is placed.
enum JA_SHIP_END_CUT_BUILDER_CreationMethod : int {
    JA_SHIP_END_CUT_BUILDER_CreationMethod_FaceEdge = 0,
    JA_SHIP_END_CUT_BUILDER_CreationMethod_SpecifyCSYS = 1
};
namespace Vemo {
namespace Ship {
class EndCut;
}
}  // namespace Vemo

// The offset face of a face at a distance, created (tag 0) or edited (the
// feature's tag): 0 and the feature's tag, or the failure's code.
KEELFORM_EXPORT int SHIP_END_CUT_update_offset_face_feature(tag_t face, double distance, tag_t* feature);
// Whether the divide of an end cut must be flipped: from the edge's far end
// seen from the coordinate system, else the divide datum's reversal.
bool SHIP_END_CUT_ask_divide_flip(tag_t csysFeature, tag_t divideDatum, tag_t edge);
// The offset-face preview bodies of a face at a distance (new kernel bodies
// the caller deletes): 0, or the failure's code with none.
int SHIP_END_CUT_preview_offset_face(tag_t face, double distance, Vemo::ModlFeatureJA::OffsetFaceBuilder* builder,
                                     int* count, tag_t** bodies);
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.ShipEndCutBuilder";
    // Editing modes: creating, editing a feature whose face or edge is lost,
    // editing a feature whose face and edge resolve.
    enum { MODE_CREATE = 0, MODE_EDIT_LOST = 1, MODE_EDIT = 2 };

    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Own operations, in slot order.
    virtual void TransferBuilderDataToFrec();
    // The preview bodies (kernel tags, each with a body object of no
    // feature) in a host-memory list the caller frees; the caller deletes
    // the bodies' objects.
    virtual void PreviewBody(int* count, int** bodies);
    virtual void InitPreviewData(CM_part* part);
    virtual void UpdateExtrudeBuilderLimits(double height, double offset);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

    SELECT_OBJECT* GetSelectTargetFace() const { return m_selectTargetFace; }
    SELECT_OBJECT* GetSelectEdge() const { return m_selectEdge; }
    SELECT_OBJECT* GetSelectCSYSFace() const { return m_selectCSYSFace; }
    EndCutBlockBuilder* GetEndCutBlockBuilder() const { return m_endCutBlockBuilder; }

private:
    Vemo::Ship::EndCut* EndCutOf() const;
    tag_t UpdateSketch(Vemo::SC_section* section, double* offset, double* height, double* depth,
                       Vemo::Math::Vector3* direction, tag_t* body);
    tag_t UpdateDatumPlane(bool flip);
    tag_t UpdateOffsetFace(double depth);
    tag_t UpdateExtrude(Vemo::SC_section* section, double height, double offset, const Vemo::Math::Vector3& direction,
                        tag_t body);
    tag_t GetDraftData();
    tag_t UpdateDivideFace(tag_t faceReference, tag_t datumPlane);
    void UpdateTaper(tag_t faceReference, tag_t datumPlane, bool flip);
    void ResetSlaves();
    void MakePreview(std::vector<tag_t>* extrudeBodies, std::vector<tag_t>* offsetBodies);

    // The record a commit is creating, until the commit ends.
    tag_t m_newRecord = NULL_TAG;
#endif
