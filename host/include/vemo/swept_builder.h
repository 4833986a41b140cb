// The builder of swept features (vemo/swept.h): its sections in order along
// the guide, one guide, the body type, how the sections turn along the
// guide, the tolerances and whether the sections keep their shape.
//
// The builder owns the sections and guides it is given until a commit hands
// them to the feature; a section removed from the builder, or given to a
// builder that is destroyed without a commit, is deleted. A builder made for
// a record starts with the record's own sections and guide (editing one in
// place edits the record's), so that a caller refills them and commits.
#pragma once
#include <vector>

#include "vemo/builder.h"
#include "vemo/swept.h"

namespace Vemo {
namespace ModlSurfaceJA {

class SweptBuilder : public JAX_FEAT_BUILDER {
public:
    // A builder in the part, editing `record` (a swept record of the part) or
    // creating when it is null. The tolerances start at the host's distance
    // and angle tolerances; a solid, the guide's plane kept, shapes kept.
    static SweptBuilder* Create(CM_part* part, FEATURE_RECORD* record);

    // --- Sections (in order along the guide) ---
    int GetSectionCount() const { return static_cast<int>(m_data.sections.size()); }
    // NULL_TAG outside the list.
    tag_t GetSection(int index) const;
    void AppendSection(tag_t section);
    // Takes the section at the index out of the list and deletes it;
    // ERROR_INVALID_ARGUMENT outside the list.
    void RemoveSection(int index);
    // Empties the list without deleting the sections (their caller keeps them).
    void ClearSections();

    // --- Guide (one) ---
    int GetGuideCount() const { return m_data.guide ? 1 : 0; }
    tag_t GetGuide() const { return m_data.guide; }
    // The guide; the one it had is deleted unless it is the record's.
    void SetGuide(tag_t section);
    // Forgets the guide without deleting it (its caller keeps it).
    void ClearGuides() { m_data.guide = NULL_TAG; }

    // --- Options ---
    // SWEPT_BODY_SOLID (0) or SWEPT_BODY_SHEET (1).
    void SetBodyType(int type) { m_data.bodyType = type; }
    int GetBodyType() const { return m_data.bodyType; }
    // SWEPT_GUIDE_KEEP_PLANE (0) or SWEPT_GUIDE_FOLLOW (1): how sections turn
    // along a guide when no orientation faces hold them.
    void SetGuideOrientation(int orientation) { m_data.guideOrientation = orientation; }
    int GetGuideOrientation() const { return m_data.guideOrientation; }
    // The sections keep their angle to the normals of the faces of the
    // collector (the builder's own, made on first use) while on.
    void SetOrientationByFaceNormals(bool on) { m_faceNormals = on; }
    bool GetOrientationByFaceNormals() const { return m_faceNormals; }
    tag_t GetNormalFaces();
    void SetTolerances(double distance, double angle) {
        m_data.distanceTolerance = distance;
        m_data.angleTolerance = angle;
    }
    double GetDistanceTolerance() const { return m_data.distanceTolerance; }
    double GetAngleTolerance() const { return m_data.angleTolerance; }
    // This host sweeps sections exactly as they are: a builder asked not to
    // keep their shapes answers SWEPT_ERR_UNSUPPORTED on validation.
    void SetPreserveShape(bool on) { m_preserveShape = on; }
    bool GetPreserveShape() const { return m_preserveShape; }

    // The data as a commit would give them to the feature.
    SWEPT_data_s GetData() const;
    int validate_nothrow() override;
    int commit_feature(FEATURE_RECORD** record) override;
    // A preview body (a free kernel body the caller deletes) swept from the
    // builder's data, no feature made: 0 or the code of the failure.
    int CreatePreviewBody(tag_t* body);

    static OM::Object* CreateObject(void* memory, int classId, void* context);

protected:
    SweptBuilder(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}
    ~SweptBuilder() override;
    void cascade_destroy() override;

private:
    bool ownedByRecord(tag_t object) const;
    SWEPT_data_s m_data;
    SWEPT_data_s m_recordData;  // what the record held when the builder was made
    tag_t m_faces = NULL_TAG;
    bool m_faceNormals = false;
    bool m_preserveShape = true;
    bool m_handedOver = false;
};

extern int SweptBuilderClassId;

}  // namespace ModlSurfaceJA
}  // namespace Vemo
