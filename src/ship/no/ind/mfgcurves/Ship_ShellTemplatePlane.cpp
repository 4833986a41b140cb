// One plane a manufacturing feature uses: the plane's tag with a copy of its
// point and normal, so that templates and reference lines keep their planes'
// geometry when a plane is deleted or its part is not loaded.
#include "ship/no/ind/Ship_ShellTemplate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/known_errors.h"
#include "vemo/object.h"

#include <algorithm>

namespace Vemo {
namespace Ship {

void ShellTemplatePlane::InitCreate(OM::Object* owner) {
    // The owning feature refers to its planes and deletes them: both must be
    // kept in the same part.
    if (!owner)
        ERROR_raise(__FILE__, __LINE__, MODL_ERR_BAD_INPUT, "A plane object needs the feature that owns it.");
    if (OM::OM_ask_object_partition(owner) != OM::OM_ask_object_partition(this))
        ERROR_raise(__FILE__, __LINE__, MODL_ERR_BAD_INPUT, "A plane object must be made in its feature's part.");
}

void ShellTemplatePlane::ApplyGridPlaneDirection(unsigned int plane, double normal[3]) {
    UString direction;
    if (!SHIP_UTILS_GetAttributeValue(plane, "GSDDIR", &direction)) return;
    if (direction.empty() || direction.utf8_str()[0] != '-') return;
    for (int i = 0; i < 3; ++i) normal[i] = -normal[i];
}

bool ShellTemplatePlane::ReadPlane(unsigned int plane, PLN3_s* data) const {
    if (!ES_ask_plane_data(plane, data)) return false;
    if (m_checkDirection) ApplyGridPlaneDirection(plane, data->normal);
    return true;
}

void ShellTemplatePlane::StorePlane(const PLN3_s& data) {
    SetPlaneOrigin(Math::Point3{data.point[0], data.point[1], data.point[2]});
    SetPlaneNormal(Math::Vector3{data.normal[0], data.normal[1], data.normal[2]});
}

void ShellTemplatePlane::UpdateObjectData(unsigned int plane) {
    if (plane == NULL_TAG) return;
    PLN3_s data;
    if (!ReadPlane(plane, &data))
        ERROR_raise(__FILE__, __LINE__, MODL_ERR_BAD_INPUT, "The selected object is not a plane.");
    SetPlaneTag(plane);
    StorePlane(data);
}

unsigned int ShellTemplatePlane::GetPlaneData(PLN3_s* data) {
    PLN3_s current;
    // A plane of a part that is not loaded has no live tag: the stored copy
    // stands for it.
    if (m_planeTag != NULL_TAG && OBJ_is_alive(m_planeTag) && ReadPlane(m_planeTag, &current)) {
        const bool same = std::equal(current.point, current.point + 3, m_planeOrigin) &&
                          std::equal(current.normal, current.normal + 3, m_planeNormal);
        if (!same) StorePlane(current);
    }
    if (data) {
        for (int i = 0; i < 3; ++i) {
            data->point[i] = m_planeOrigin[i];
            data->normal[i] = m_planeNormal[i];
        }
    }
    return m_planeTag;
}

}  // namespace Ship
}  // namespace Vemo
