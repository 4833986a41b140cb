#include "stiffener_fixtures.h"

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"

namespace StiffenerFx {

tag_t RolePlate() {
    tag_t body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 500, 12); });
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(Face(body, 0, 0, 1), "MK_TYPE", "MOLDINGLINE");
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(Face(body, 0, 0, -1), "MK_TYPE", "OPPOSINGMOLDINGLINE");
    return body;
}

tag_t Face(tag_t body, double x, double y, double z) { return PlateFx::FaceFacing(body, x, y, z); }

void MidNormal(tag_t kernelFace, double point[3], double normal[3]) {
    QGP_FACE_GetMidFaceNormal(kernelFace, point, normal);
    for (int i = 0; i < 3; ++i) point[i] *= 1000.0;
}

std::vector<double> Box(tag_t kernelEntity) {
    QG_BOX_t box{};
    QG_TOPOL_find_box(kernelEntity, &box);
    std::vector<double> v;
    for (double c : box.coord) v.push_back(c * 1000.0);
    return v;
}

}  // namespace StiffenerFx
