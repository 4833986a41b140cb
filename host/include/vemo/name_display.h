// Where an object's name is shown. A named object (OBJ_set_name) may have
// its name shown in a view, lettered at a position of the model (part
// units); the display is stored with the object's part and undone with it.
// This host has one view, the work view (tag 0); other view tags raise
// OM_ERR_BAD_OBJECT.
#pragma once
#include "vemo/om_attribute.h"
#include "vemo/types.h"

namespace Vemo {
struct NameDisplayAccess;

class DRAFT_name_display : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    DRAFT_name_display(int classId, void* context) : TaggedObject(classId, context) {}
    ~DRAFT_name_display() override;

private:
    friend struct NameDisplayAccess;
    tag_t m_object = 0;
    tag_t m_view = 0;
    double m_position[3] = {0, 0, 0};
};

extern int DRAFT_name_displayClassId;

}  // namespace Vemo

// Whether the object's name is shown; with it, the view and the position.
// False for a dead tag or an object whose name is not shown.
bool OBJ_ask_name_display(tag_t object, tag_t* view, double position[3]);
// Shows the object's name in the view at the object's part origin, or
// keeps the display it has. Raises PART_ERR_NOT_IN_PART for an object of no
// part.
void OBJ_add_name_display(tag_t object, tag_t view);
// Moves the shown name. Raises ERROR_INVALID_ARGUMENT for a position that is
// not a finite point, and for an object whose name is not shown.
void OBJ_set_name_position(tag_t object, const double position[3]);
// Stops showing the name (nothing when it is not shown).
void OBJ_remove_name_display(tag_t object);
