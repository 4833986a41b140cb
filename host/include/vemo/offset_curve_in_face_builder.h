// The builder of offset curves in faces (vemo/offset_curve_in_face.h), and
// the host's "Part" and "ExpressionSectionSet" interfaces through which
// programs make and turn the expression-section sets the builder takes.
//
// The builder's face collector is its own (made empty, or a copy of the
// record's for a builder made for a record) until another is given, which
// stays its giver's. Sets stay their makers' (AOCS_create_expression_section_set):
// a commit gives the feature copies of them. A builder made for a record
// lists the record's own sets, which the record keeps while they are listed
// at a commit; a builder destroyed without a commit leaves the record as it
// was.
#pragma once
#include <vector>

#include "vemo/builder.h"
#include "vemo/jam.h"
#include "vemo/offset_curve_in_face.h"

namespace Vemo {

class AOCS_builder : public JAX_FEAT_BUILDER {
public:
    // A builder in the part, editing `record` (an offset curve of the part) or
    // creating when it is null: options as AOCS_options_s starts them, the
    // host's distance and angle tolerances.
    static AOCS_builder* Create(CM_part* part, FEATURE_RECORD* record);

    // The faces the offsets run in (the builder's collector).
    tag_t GetFaces() const { return m_data.faces; }
    // Gives the builder another collector (the giver's; the builder's own goes).
    void SetFaces(tag_t collector);

    int GetSetCount() const { return static_cast<int>(m_data.sets.size()); }
    tag_t GetSet(int index) const;
    void AppendSet(tag_t set);
    // The builder's sets become these.
    void ReplaceSets(const std::vector<tag_t>& sets);

    // The options one by one, and all of them in the builder's order: offset
    // method, associative, bring the input onto the faces, join the output,
    // leave out chains that fail, angle tolerance (degrees; 0 takes the
    // host's), approximate the output.
    void SetOffsetMethod(int method) { m_data.options.method = method; }
    void SetAssociative(bool on) { m_data.options.associative = on; }
    void SetProjectInput(bool on) { m_data.options.projectInput = on; }
    void SetJoinOutput(bool on) { m_data.options.joinOutput = on; }
    void SetSkipFailedChains(bool on) { m_data.options.skipFailedChains = on; }
    void SetAngleTolerance(double degrees);
    void SetApproximateOutput(bool on) { m_data.options.approximateOutput = on; }
    void SetOptions(int method, bool associative, bool projectInput, bool joinOutput, bool skipFailedChains,
                    double angleTolerance, bool approximateOutput);
    void SetDistanceTolerance(double tolerance) { m_data.options.distanceTolerance = tolerance; }
    const AOCS_options_s& GetOptions() const { return m_data.options; }

    // AOCS_ERR_UNSUPPORTED for another method, AOCS_ERR_BAD_INPUT for no
    // faces, no set or a tolerance not above 0.
    int validate_nothrow() override;
    // Makes or edits the feature: 0 or the failure's code, the part as it was.
    int commit_feature(FEATURE_RECORD** record) override;
    // The offsets without a feature: free kernel curves (kernel units, the
    // caller deletes them) and their intervals; 0 or the failure's code
    // (nothing made).
    int Evaluate(std::vector<tag_t>* curves, std::vector<QG_INTERVAL_t>* intervals);

    static OM::Object* CreateObject(void* memory, int classId, void* context);
    // The collector it made for its faces.
    void ask_objects_made_for_itself(std::vector<tag_t>& objects) const override;

protected:
    AOCS_builder(int classId, void* context) : JAX_FEAT_BUILDER(classId, context) {}
    ~AOCS_builder() override;
    void cascade_destroy() override;

private:
    AOCS_data_s m_data;
    tag_t m_ownFaces = NULL_TAG;
};

extern int AOCS_builderClassId;

namespace JAM {

class Part_Interface : public IJAInterface {
public:
    // A new expression-section set of the part (the tag of a PART_part) over
    // the section, its distance a new hidden expression with the formula
    // (AOCS_create_expression_section_set), returned through `set`.
    virtual void CreateExpressionSectionSet(tag_t part, tag_t section, const char* formula, const char* name,
                                            tag_t* set) = 0;

protected:
    ~Part_Interface() = default;
};

class ExpressionSectionSet_Interface : public IJAInterface {
public:
    // Which side of its chains the set's offsets go (AOCS_ERR_NOT_OFFSET for
    // a tag that is no set).
    virtual void SetReverseDirection(tag_t set, bool reverse) = 0;
    virtual bool GetReverseDirection(tag_t set) = 0;

protected:
    ~ExpressionSectionSet_Interface() = default;
};

}  // namespace JAM
}  // namespace Vemo
