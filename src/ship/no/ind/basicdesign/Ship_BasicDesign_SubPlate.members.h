// Hand-written members of Vemo::Ship::BasicDesign::SubPlate: a group of faces
// of a divided plate-system body with its own offset and plate stock.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/math.h"
#include "vemo/types.h"

// A list of kernel faces handed to a new sub-plate (the caller's memory).
typedef struct QG_FACE_array_s {
    int n_faces;
    tag_t* faces;
} QG_FACE_array_t;
#else
public:
    int GetType() const override { return 0; }
    // The faces of the piece in the bodies of the owner's record, in the
    // order of `m_faces`; their number.
    int GetAllFaces(const Vemo::FEATURE_RECORD* record, std::vector<int>& faces) const;
    // The face references of the piece.
    std::vector<tag_t> GetFaceReferences() const;
    // Writes the piece's own plate data into its faces' material attribute.
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int a, int b, int c, OM::Set* set) override;
    void SearchForExactMatch(SubSystems* owner, std::vector<double>& startParms,
                             std::vector<Vemo::Math::Point3>& startPoints, std::vector<double>& endParms,
                             std::vector<Vemo::Math::Point3>& endPoints, std::vector<std::vector<int>>& faceSets,
                             bool* used) const override;
    void SearchForPartialMatch(SubSystems* owner, std::vector<double>& startParms,
                               std::vector<Vemo::Math::Point3>& startPoints, std::vector<double>& endParms,
                               std::vector<Vemo::Math::Point3>& endPoints, std::vector<std::vector<int>>& faceSets,
                               bool* used) const override;
    // The face references of the kernel faces, found through their labels.
    static tag_t FaceReferenceOf(int face);
#endif
