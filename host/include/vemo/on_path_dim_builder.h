// On-path dimension builders: a distance measured along a path (from its
// start, say), held as an expression that the builder wraps. A dialog shows
// it as a handle on the path; journals reach its expression through the
// automation class "GeometricUtilities.OnPathDimensionBuilder" (property
// "Expression"). The builder does not own its expression: a feature's own
// expression may be wrapped while the feature is edited.
#pragma once
#include "vemo/om.h"

namespace Vemo {
class PART_part;
class EXP_expression;
struct OnPathDimAccess;

class OnPathDimBuilder : public OM::TaggedObject {
public:
    EXP_expression* GetExpression() const;
    // Raises ERROR_INVALID_ARGUMENT for a tag of no expression; null clears.
    void SetExpression(EXP_expression* expression);
    // The expression's value (part units), 0 without one.
    double AskValue() const;

    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    OnPathDimBuilder(int classId, void* context) : TaggedObject(classId, context) {}
    ~OnPathDimBuilder() override;

private:
    friend struct OnPathDimAccess;
    tag_t m_expression = NULL_TAG;
};

extern int OnPathDimBuilderClassId;

// A new builder in the part (the current partition for null) wrapping the
// expression (none for null).
OnPathDimBuilder* ONPATH_DIM_create(PART_part* part, EXP_expression* expression);

}  // namespace Vemo
