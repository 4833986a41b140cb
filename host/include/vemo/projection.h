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
    // The object the options project (a section of curves); NULL_TAG for
    // none. Raises ERROR_INVALID_ARGUMENT for a tag that is no object.
    tag_t GetReference() const { return m_reference; }
    void SetReference(tag_t reference);
    // The check of the direction the type needs: 0 for type 0 and for a
    // direction object that gives a direction; MODL_ERR_NO_DIRECTION when
    // type 1 or 2 has no direction object or one that is gone or gives none
    // (no direction object); MODL_ERR_BAD_VECTOR for a zero or non-finite
    // direction.
    int CheckDirection() const;
    // The default for a referenced section: with no direction and a
    // reference section whose curves lie in one plane, a new direction object
    // (in the part of these options) along that plane's normal, and type 1.
    // Nothing changes with a direction, without a section, for a section
    // without curves or one whose curves lie on a line or in no plane.
    // Returns whether the default was set.
    bool ApplySectionDefault();

    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    PROJDIR_DATA(int classId, void* context) : TaggedObject(classId, context) {}
    ~PROJDIR_DATA() override;

private:
    friend struct ProjectionAccess;
    int m_type = PROJDIR_TYPE_NONE;
    tag_t m_direction = NULL_TAG;
    tag_t m_reference = NULL_TAG;
};

extern int PROJDIR_DATAClassId;

// New options (no projection, no direction) in the part (the current
// partition for null).
PROJDIR_DATA* PROJDIR_create(PART_part* part);

}  // namespace Vemo
