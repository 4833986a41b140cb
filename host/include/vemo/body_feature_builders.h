// The builders of the host's block, boolean and trim features
// (vemo/body_features.h).
#pragma once
#include <vector>

#include "vemo/body_features.h"
#include "vemo/builder.h"

namespace Vemo {

// The builders. Each creates its feature (no record) or edits the one it was
// opened on; validate_nothrow checks the data, commit_feature makes or edits
// the feature and answers 0 or the failure's code, leaving nothing behind on
// failure. They live for one program step and are never saved.
class BLOCK_FEAT_BUILDER : public JAX_FEAT_BUILDER {
public:
    static BLOCK_FEAT_BUILDER* Create(CM_part* part, FEATURE_RECORD* record);
    static OM::Object* Create(void* memory, int classId, void* context);

    int GetType() const { return m_kind; }
    void SetType(int kind) { m_kind = kind; }
    void GetOriginPoint(double origin[3]) const;
    void SetOriginPoint(const double origin[3]);
    // The corner opposite the origin.
    void GetPointXcYcZc(double corner[3]) const;
    void SetPointXcYcZc(const double corner[3]);

    int validate_nothrow() override;
    int commit_feature(FEATURE_RECORD** record) override;

protected:
    BLOCK_FEAT_BUILDER(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}

private:
    int m_kind = BLOCK_KIND_TWO_POINTS;
    double m_origin[3] = {0, 0, 0};
    double m_corner[3] = {0, 0, 0};
};

class BOOLEAN_FEAT_BUILDER : public JAX_FEAT_BUILDER {
public:
    static BOOLEAN_FEAT_BUILDER* Create(CM_part* part, FEATURE_RECORD* record);
    static OM::Object* Create(void* memory, int classId, void* context);

    tag_t GetTarget() const { return m_data.target; }
    void SetTarget(tag_t body) { m_data.target = body; }
    const std::vector<tag_t>& GetTools() const { return m_data.tools; }
    void SetTools(const std::vector<tag_t>& bodies) { m_data.tools = bodies; }
    int GetOperation() const { return m_data.operation; }
    void SetOperation(int operation) { m_data.operation = operation; }
    // Whether the target and the tools stay shown after the boolean.
    void SetKeepBodies(bool keepTarget, bool keepTools) {
        m_data.keepTarget = keepTarget;
        m_data.keepTools = keepTools;
    }
    void GetKeepBodies(bool* keepTarget, bool* keepTools) const {
        *keepTarget = m_data.keepTarget;
        *keepTools = m_data.keepTools;
    }
    double GetTolerance() const { return m_data.tolerance; }
    void SetTolerance(double tolerance) { m_data.tolerance = tolerance; }

    int validate_nothrow() override;
    int commit_feature(FEATURE_RECORD** record) override;

protected:
    BOOLEAN_FEAT_BUILDER(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}

private:
    BOOLEAN_data_s m_data;
};

class TRIM_BODY_FEAT_BUILDER;

// The tool of a trim-body builder, as features that orient their trim see it:
// the faces of the tool sheet and the side the trim keeps. It belongs to its
// builder (it reads and changes the builder's tool) and goes with it.
class TRIMBODY_tool_data {
public:
    // A face reference for each face the tool collector gives, in its order
    // (SC_ask_face_references); empty without a tool.
    std::vector<tag_t> AskFaces() const;
    // Whether the trim keeps the side the sheet's normal points to.
    bool IsReversed() const;
    // Makes the trim keep the other side.
    void ToggleReversal();

private:
    friend class TRIM_BODY_FEAT_BUILDER;
    explicit TRIMBODY_tool_data(TRIM_data_s* data) : m_data(data) {}
    TRIM_data_s* m_data;
};

class TRIM_BODY_FEAT_BUILDER : public JAX_FEAT_BUILDER {
public:
    static TRIM_BODY_FEAT_BUILDER* Create(CM_part* part, FEATURE_RECORD* record);
    static OM::Object* Create(void* memory, int classId, void* context);

    const std::vector<tag_t>& GetTargets() const { return m_data.targets; }
    void SetTargets(const std::vector<tag_t>& bodies) { m_data.targets = bodies; }
    tag_t GetTool() const { return m_data.tool; }
    void SetTool(tag_t faceCollector) { m_data.tool = faceCollector; }
    bool GetReverseDirection() const { return m_data.reverse; }
    void SetReverseDirection(bool reverse) { m_data.reverse = reverse; }
    double GetTolerance() const { return m_data.tolerance; }
    void SetTolerance(double tolerance) { m_data.tolerance = tolerance; }
    // The builder's tool; valid while the builder lives.
    TRIMBODY_tool_data* GetToolData() { return &m_toolData; }

    int validate_nothrow() override;
    int commit_feature(FEATURE_RECORD** record) override;

protected:
    TRIM_BODY_FEAT_BUILDER(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}

private:
    TRIM_data_s m_data;
    TRIMBODY_tool_data m_toolData{&m_data};
};

extern int BLOCK_FEAT_BUILDERClassId;
extern int BOOLEAN_FEAT_BUILDERClassId;
extern int TRIM_BODY_FEAT_BUILDERClassId;

}  // namespace Vemo

// The journalled calls behind the automation members of the block builder,
// for programs that make blocks as journals do:
//   $b = Features.FeatureCollection(@work).CreateBlockFeatureBuilder(feature=null)
//   $b.SetTwoDiagonalPoints(origin=(0, 0, 0), corner=(100, 50, 20))
//   $f = $b.Commit()
// 0 or the code of the failure.
int XJA_FEATURE_COLLECTION_create_block_feature_builder(void* part, tag_t feature, tag_t* builder);
int XJA_BLOCK_FEATURE_BUILDER_set_two_diagonal_points(void* builder, const double origin[3], const double corner[3]);
