// The builders of the offset-face, divide-face and taper features
// (vemo/face_features.h). A new builder makes the collectors and the
// expression its feature will take, in the builder's part; a builder of an
// existing feature works on the feature's own. Each validates its data,
// commits by creating or editing its feature (0 or the failure's code, the
// part left as it was on failure) and, destroyed without a commit that made
// a feature, deletes what it made.
#pragma once
#include <vector>

#include "vemo/builder.h"
#include "vemo/face_features.h"

namespace Vemo {

// What the three builders share: the objects a new builder made for its
// feature, deleted with a builder that made no feature.
class FACE_FEATURE_BUILDER : public JAX_FEAT_BUILDER {
public:
    // What it made for its feature until a commit handed it over.
    void ask_objects_made_for_itself(std::vector<tag_t>& objects) const override;

protected:
    FACE_FEATURE_BUILDER(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}
    ~FACE_FEATURE_BUILDER() override;
    void cascade_destroy() override;
    // Notes an object the new builder made for its feature.
    tag_t Own(tag_t object);
    // The feature made by a commit has taken what the builder made.
    void HandOver() { m_made.clear(); }

private:
    std::vector<tag_t> m_made;
};

namespace ModlFeatureJA {

class OffsetFaceBuilder : public FACE_FEATURE_BUILDER {
public:
    static OffsetFaceBuilder* Create(CM_part* part, FEATURE_RECORD* record);
    static OM::Object* Create(void* memory, int classId, void* context);

    // The face collector (vemo/sc.h) and the distance (a length of the part).
    tag_t GetFaceCollector() const { return m_data.faces; }
    EXP_expression* GetDistance() const { return m_data.distance; }

    // FACEF_ERR_NO_FACES without faces or with faces of several bodies,
    // MODL_ERR_OFFSET_FACE_GEOMETRY for a face without kernel geometry.
    int validate_nothrow() override;
    int commit_feature(FEATURE_RECORD** record) override;
    // The faces' body as it would be offset: new kernel bodies the caller
    // deletes, in a host-memory array the caller frees (SM_free). 0, or the
    // validation's or the kernel's code with no bodies.
    int PreviewBody(int* count, tag_t** bodies);

protected:
    OffsetFaceBuilder(int classId, void* context) : FACE_FEATURE_BUILDER(classId, context) {}

private:
    OFFSET_FACE_data_s m_data;
};

}  // namespace ModlFeatureJA

class DIVIDEFACE_BUILDER : public FACE_FEATURE_BUILDER {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

    // The faces to divide (a face collector) and the dividing object: a datum
    // plane or a curve object.
    tag_t GetFaceCollector() const { return m_data.faces; }
    tag_t GetDividingObject() const { return m_data.tool; }
    void SetDividingObject(tag_t tool) { m_data.tool = tool; }
    double GetTolerance() const { return m_data.tolerance; }
    void SetTolerance(double tolerance) { m_data.tolerance = tolerance; }

    int validate_nothrow() override;
    int commit_feature(FEATURE_RECORD** record) override;

protected:
    DIVIDEFACE_BUILDER(int classId, void* context) : FACE_FEATURE_BUILDER(classId, context) {}

private:
    friend struct DIVIDEFACE_BUILDERFactory;
    DIVIDE_FACE_data_s m_data;
};

struct DIVIDEFACE_BUILDERFactory {
    // A builder creating a divide-face feature in the part.
    static DIVIDEFACE_BUILDER* divideface_data(CM_part* part);
    // A builder of an existing divide-face feature (FACEF_ERR_NOT_FEATURE for another record).
    static DIVIDEFACE_BUILDER* edit_divideface_data(CM_part* part, FEATURE_RECORD* record);
};

class DRAFT_BUILDER : public FACE_FEATURE_BUILDER {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

    // TAPER_TYPE_FACES or TAPER_TYPE_EDGES.
    int GetType() const { return m_data.type; }
    void SetType(int type) { m_data.type = type; }
    // The face set (a face collector, made on first asking) and the
    // stationary datum plane of a taper of faces; the edge set (an edge
    // collector, made on first asking) of a taper of edges.
    tag_t GetFaceSet();
    void SetStationaryReference(tag_t plane) { m_data.stationary = plane; }
    tag_t GetStationaryReference() const { return m_data.stationary; }
    tag_t GetEdgeSet();
    // Only one edge set is kept: set 0 (ERROR_INVALID_ARGUMENT for another).
    void SetFlipFace(int set, bool flip);
    bool GetFlipFace(int set) const;
    // The draw direction (a direction object) and the angle (degrees).
    void SetDirection(tag_t direction) { m_data.direction = direction; }
    tag_t GetDirection() const { return m_data.direction; }
    void SetAngle(EXP_expression* angle) { m_data.angle = angle; }
    EXP_expression* GetAngle() const { return m_data.angle; }

    int validate_nothrow() override;
    int commit_feature(FEATURE_RECORD** record) override;

protected:
    DRAFT_BUILDER(int classId, void* context) : FACE_FEATURE_BUILDER(classId, context) {}

private:
    friend struct DRAFT_BUILDERFactory;
    TAPER_data_s m_data;
};

struct DRAFT_BUILDERFactory {
    // A builder creating a taper (null record) or editing the taper.
    static DRAFT_BUILDER* object(CM_part* part, FEATURE_RECORD* record);
};

extern int FACE_FEATURE_BUILDERClassId;
extern int OffsetFaceBuilderClassId;
extern int DIVIDEFACE_BUILDERClassId;
extern int DRAFT_BUILDERClassId;

}  // namespace Vemo
