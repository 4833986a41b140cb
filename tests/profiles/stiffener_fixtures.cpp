#include "stiffener_fixtures.h"

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/sketch.h"

namespace StiffenerFx {

tag_t RolePlate() {
    tag_t body = PlateFx::MakeBody([] { return PlateFx::FlatPlate(1000, 500, 12); });
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(Face(body, 0, 0, 1), "MK_TYPE", "MOLDINGLINE");
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(Face(body, 0, 0, -1), "MK_TYPE", "OPPOSINGMOLDINGLINE");
    return body;
}

tag_t LimitPlate(double x0, double width, bool opposing, bool roles) {
    tag_t body = PlateFx::MakeBody([=] {
        return PlateFx::PolygonPrism({{x0, -100}, {x0 + 12, -100}, {x0 + 12, 300}, {x0, 300}}, width);
    });
    if (roles) Vemo::Ship::SHIP_UTILS_SetAttributeValue(Face(body, -1, 0, 0), "MK_TYPE", "MOLDINGLINE");
    if (roles && opposing) Vemo::Ship::SHIP_UTILS_SetAttributeValue(Face(body, 1, 0, 0), "MK_TYPE", "OPPOSINGMOLDINGLINE");
    return body;
}

tag_t LSketch(bool roles) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    const double p[6][2] = {{0, 100}, {0, 0}, {50, 0}, {50, 8}, {10, 8}, {10, 100}};
    const char* role[6] = {"MOLDINGLINE", "BASELINE", nullptr, nullptr, "OPPOSINGMOLDINGLINE", "TOPLINE"};
    for (int i = 0; i < 6; ++i) {
        tag_t line = SKETCH_add_line(sketch, p[i], p[(i + 1) % 6], false);
        if (roles && role[i]) Vemo::Ship::SHIP_UTILS_SetAttributeValue(line, "MK_TYPE", role[i]);
    }
    const double a[2] = {0, 0}, b[2] = {10, 100};
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(SKETCH_add_point(sketch, a, false), "ANCHOR_POINT", "A");
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(SKETCH_add_point(sketch, b, false), "ANCHOR_POINT", "B");
    return sketch;
}

tag_t EmptySketch() {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    return SKETCH_create(o, x, y);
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

std::vector<double> VertexAt(tag_t vertex) {
    tag_t point = NULL_TAG;
    QG_VERTEX_ask_point(vertex, &point);
    std::vector<double> at(3);
    QG_POINT_ask(point, at.data());
    for (double& c : at) c *= 1000.0;
    return at;
}

}  // namespace StiffenerFx
