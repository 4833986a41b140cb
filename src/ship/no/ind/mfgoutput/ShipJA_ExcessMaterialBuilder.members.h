// Hand-written members of Vemo::ShipJA::ExcessMaterialBuilder: adds excess
// material to the selected faces of a plate through an excess-material
// feature and its two slaves (an offset of the faces, a composite curve of
// the edges they share with the cutting-side face).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/builder.h"
#include "vemo/face_feature_builders.h"
#include "vemo/feature.h"
#include "vemo/sc.h"
namespace Vemo {
class PART_part;
namespace Ship {
class ExcessMaterial;
}  // namespace Ship
}  // namespace Vemo
#else
public:
    char* ask_journal_class_name() const override;
    // 674877 for faces of more than one body, 670281 for an offset distance
    // not larger than the distance tolerance, else 0.
    int validate_nothrow() override;
    // 0, or the code of what failed (a slave, the feature's inclusion); a
    // commit that fails leaves the parts as they were.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    Vemo::SC_collector* GetSelectFaces() const { return m_selectFaces; }
    // The faces' body as the offset would leave it: a new kernel body the
    // caller deletes, and its faces that stand for the selected ones (host
    // memory, SM_free). Nothing (0, null) for an offset within the distance
    // tolerance or no face; a failure is reported and gives nothing too.
    void PreviewBody(tag_t* body, int* faceCount, tag_t** faces);
    // Hands the builder's data to the feature under edit (or just made):
    // its face cleared, the builder's offset expression when it has none,
    // and each slave given whose place is still empty.
    void TransferBuilderDataToFrec(unsigned int compositeCurve, unsigned int offsetFace);
    // Gives a builder of another part (the work part) this builder's faces,
    // as the faces of that part, and its offset formula.
    void TransferBuilderDataToNewBuilder(ExcessMaterialBuilder* other);
    void InitPreviewData(CM_part* part);
    void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

protected:
    void cascade_destroy() override;

private:
    // The excess-material parameters of the record under edit.
    Vemo::Ship::ExcessMaterial* Feature() const;
    void EditFeature(Vemo::FEATURE_RECORD* record, Vemo::PART_part* work);
    // Makes the feature in the work part; false when no face is selected.
    bool CreateFeature(Vemo::FEATURE_RECORD** record, Vemo::PART_part* work);
    // The two slaves, made (tag 0) or rebuilt from the builder's faces; a
    // failure raises its code.
    void CompositeCurveSlave(unsigned int* slave);
    void OffsetFaceSlave(unsigned int* slave);
#endif
