// Projection options of builders that project curves or boundaries onto a
// face: a projection type and the direction object of the types that need
// one. What the types mean beyond that is the caller's.
#pragma once
#include "vemo/om.h"

namespace Vemo {
class PART_part;
struct ProjectionAccess;

// Types of projection: none (along the face normal), along a direction
// object, along a direction object in both senses.
enum { PROJDIR_TYPE_NONE = 0, PROJDIR_TYPE_VECTOR = 1, PROJDIR_TYPE_ALONG = 2 };

class PROJDIR_DATA : public OM::TaggedObject {
public:
    int GetType() const { return m_type; }
    // Raises ERROR_INVALID_ARGUMENT for a type outside 0 .. 2.
    void SetType(int type);
    // The direction object (a direction, a datum axis, a line); NULL_TAG for none.
    tag_t GetDirection() const { return m_direction; }
    void SetDirection(tag_t direction);
    // Whether the type needs a direction and has none.
    bool LacksDirection() const { return m_type != PROJDIR_TYPE_NONE && m_direction == NULL_TAG; }

    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    PROJDIR_DATA(int classId, void* context) : TaggedObject(classId, context) {}
    ~PROJDIR_DATA() override;

private:
    friend struct ProjectionAccess;
    int m_type = PROJDIR_TYPE_NONE;
    tag_t m_direction = NULL_TAG;
};

extern int PROJDIR_DATAClassId;

// New options (no projection, no direction) in the part (the current
// partition for null).
PROJDIR_DATA* PROJDIR_create(PART_part* part);

}  // namespace Vemo
