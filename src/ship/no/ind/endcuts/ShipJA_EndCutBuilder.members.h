// Hand-written members of Vemo::ShipJA::EndCutBuilder: the builder through
// which dialogs, journals and the stiffener builder create and edit end
// cuts. Committing makes one end cut per selected profile end face, each
// with a web and a toe library-sketch feature as slaves; its previews cut a
// copy of the profile (or a stiffener's preview body in place).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/endcuts/ShipJA_IPreviewGenerator.h"
#include "ship/no/ind/endcuts/ship_endcut_types.h"
#include "ship/no/ind/ShipJA_SteelFeatureSpreadsheetBuilder_SchemaRegistrant.h"
#include "vemo/selection.h"

namespace Vemo {
namespace Ship {
class EndCutData;
}
}  // namespace Vemo

// How the builder's placement faces are picked.
enum JA_END_CUT_BUILDER_SelectionTypes : int {
    JA_END_CUT_BUILDER_SelectionTypes_FacesWithAttributes = 0,
    JA_END_CUT_BUILDER_SelectionTypes_FaceAndEdge = 1
};
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.EndCutBuilder";
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    virtual void CloneToWorkOcc(unsigned face, unsigned edge, EndCutBuilder** clone);
    virtual bool IsAValidEndCutFaceWithContext(unsigned face);

    // Creates one end cut on the face and edge and returns its record.
    Vemo::FEATURE_RECORD* CreateOneFrec(unsigned face, unsigned edge);

    // Takes over the cut an end cut wrote on its face ("VUZ_SIZE",
    // "VUZ_PARAMETER" and their second-end pair): each end's section type
    // and parameters into its sketch sub-builder, the parameters the label
    // customer defaults name into the builder's own values (limit type
    // "Value"). A face without them changes nothing; a refused value leaves
    // everything as it was.
    void InheritParametersFromEndcutFace(tag_t face);

    // Copies of the profile bodies of the picked end faces, one per body,
    // cut at every picked end as the commit would cut them, in a host-memory
    // list the caller frees.
    void PreviewBody(int* count, int** bodies) override;
    // Cuts the end of a stiffener's preview body in place; its end face,
    // the face of the base line, the shear face (0: the molding face), the
    // molding and the opposing face are given.
    void QGPreviewBody(int sideFace, int baseFace, int shearFace, int moldingFace, int opposingFace);

    // An end face that carries only its profile's plain perpendicular cut.
    static bool IsAValidEndCutFace(unsigned face);
    static bool HasBodyGotMoldFaces(unsigned body);

    // The selections and sketch sub-builders, changed through themselves.
    SELECT_OBJECT_list* GetPlacementFaces() const { return m_placementFaces; }
    SELECT_OBJECT* GetPlacementEdge() const { return m_placementEdge; }
    SELECT_OBJECT* GetReferenceFace() const { return m_referenceFace; }
    SELECT_OBJECT* GetLimitGeometry() const { return m_limitGeometry; }
    SteelFeatureSpreadsheetBuilder* GetWebSketchData() const { return m_webSketchData; }
    SteelFeatureSpreadsheetBuilder* GetToeSketchData() const { return m_toeSketchData; }

private:
    void InheritEndOfFace(tag_t face, SteelFeatureSpreadsheetBuilder* sketch, const Vemo::UString& size,
                          const char* parameterTitle, bool web);
    tag_t FindPlacementFace(int index) const;
    tag_t FindPlacementEdge(tag_t face) const;
    void TransferBuilderDataToFrec(Vemo::FEATURE_RECORD* record);
    void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    // The limit plane and limit object the builder's limit type selects.
    void AskLimits(unsigned* plane, unsigned* object) const;
    // The values a preview cuts with: angles in radians, the offset in
    // kernel units, limits as their prototypes.
    struct PreviewValues {
        double tilt = 0, shear = 0, offset = 0;
        unsigned plane = 0, object = 0;
    };
    PreviewValues AskPreviewValues() const;
    void DriveSketches(const Vemo::Ship::EndCutData& data, bool straight[2]);
    void CutPreviewEnd(Vemo::Ship::EndCutData& data, tag_t body, const bool straight[2]);
    void CreateSubBuilders(Vemo::CM_part* part, Vemo::FEATURE_RECORD* web, Vemo::FEATURE_RECORD* toe,
                           const char* shipNumber);
#endif
