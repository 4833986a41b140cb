/*
 * Makes the marked plates and sketches that the maker's steps are run on, drives some of those
 * steps and reads the results back as plain numbers. Tests speak millimetres and the kernel
 * metres, so positions are divided by 1000 on the way in and multiplied by 1000 on the way out.
 * The plates get their meaning from "MK_TYPE" attributes on faces picked by direction, so each
 * body must exist before its faces can be marked.
 */
#include "stiffener_fixtures.h"

#include "plate_fixtures.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/sketch.h"

namespace StiffenerFx {

void Tolerances(Vemo::Ship::StiffenerMaker& m) {
    m.SetDistanceTolerance(0.01);
    m.SetAngularTolerance(0.5);
}

tag_t RolePlate(double lx, double ly) {
    tag_t body = PlateFx::MakeBody([lx, ly] { return PlateFx::FlatPlate(lx, ly, 12); });
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(Face(body, 0, 0, 1), "MK_TYPE", "MOLDINGLINE");
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(Face(body, 0, 0, -1), "MK_TYPE", "OPPOSINGMOLDINGLINE");
    return body;
}

tag_t LimitPlate(double x0, double width, bool opposing, bool roles) {
    tag_t body = PlateFx::MakeBody([=] {
        // The polygon's pairs are x and z, and the prism's depth runs along y: LimitPlate(950)
        // fills x 950..962, z -100..300 and y 0..500.
        return PlateFx::PolygonPrism({{x0, -100}, {x0 + 12, -100}, {x0 + 12, 300}, {x0, 300}}, width);
    });
    if (roles) Vemo::Ship::SHIP_UTILS_SetAttributeValue(Face(body, -1, 0, 0), "MK_TYPE", "MOLDINGLINE");
    // `opposing` counts only together with `roles`; with `roles` false neither face is marked,
    // whatever `opposing` says.
    if (roles && opposing) Vemo::Ship::SHIP_UTILS_SetAttributeValue(Face(body, 1, 0, 0), "MK_TYPE", "OPPOSINGMOLDINGLINE");
    return body;
}

tag_t RoleCylinderPlate() {
    tag_t body = PlateFx::MakeBody([] { return PlateFx::CurvedPlate(1000, 10, 300); });
    Vemo::Ship::SHIP_UTILS_SetAttributeValue(Face(body, 0, 0, 1), "MK_TYPE", "MOLDINGLINE");
    return body;
}

tag_t LSketch(bool roles) {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    tag_t sketch = SKETCH_create(o, x, y);
    const double p[6][2] = {{0, 100}, {0, 0}, {50, 0}, {50, 8}, {10, 8}, {10, 100}};
    // Entry i belongs to the line from p[i] to p[i + 1]; the two null entries are the flange's end
    // and top, which stay unmarked even with `roles`.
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
    // Only the point is scaled; the normal is a direction and has no unit of length.
    for (int i = 0; i < 3; ++i) point[i] *= 1000.0;
}

void Maker::ReplaceSheet(tag_t sheet) {
    // The old sheet goes first, so `sheet` must not be the body already held.
    if (m_placementSheetBody) QG_ENTITY_delete(1, &m_placementSheetBody);
    m_placementSheetBody = sheet;
}

void Maker::AddStation(const std::vector<double>& pointMm, bool face, bool baseLine, double twist, bool sectionCopy) {
    const double p[3] = {pointMm[0] / 1000.0, pointMm[1] / 1000.0, pointMm[2] / 1000.0};
    tag_t pathVertex = NULL_TAG, pathEdge = NULL_TAG;
    MakeVertexOnWireAtPoint(m_pathWireBody, Tol(), p, pathVertex, pathEdge);
    m_pathStationVertices.push_back(pathVertex);
    m_twistAngles.push_back(twist);
    // The path vertex and the twist are recorded by now, so a station without a section makes
    // those two lists longer than the two section lists.
    if (!sectionCopy) return;
    tag_t copy = NULL_TAG;
    QG_ENTITY_copy(baseLine ? m_baseLineWireBody : m_sectionWireBody, &copy);
    // Section x -> -y, y -> +z, z -> -x (against the path), anchor at p.
    const double rows[4][4] = {{0, 0, -1, p[0]}, {-1, 0, 0, p[1]}, {0, 1, 0, p[2]}, {0, 0, 0, 1}};
    tag_t transform = NULL_TAG;
    QG_TRANSF_create(rows, &transform);
    // In metres, the section point (0.01, 0.1, 0) lands at (p[0], p[1] - 0.01, p[2] + 0.1).
    QG_BODY_transform(copy, transform, Tol());
    QG_ENTITY_delete(1, &transform);
    std::vector<tag_t> edges = PlateFx::KernelEdges(copy);
    tag_t v[2] = {NULL_TAG, NULL_TAG};
    QG_EDGE_ask_vertices(edges.at(0), v);
    const logical withEdge = 1;
    if (face) QG_EDGE_make_faces_from_wire(1, &edges[0], &withEdge, nullptr, nullptr);
    m_crossSectionBodies.push_back(copy);
    // The station vertex is the first vertex of the copy's first edge, whichever corner of the
    // section that is.
    m_sectionStationVertices.push_back(v[0]);
}

void Maker::RunPlateSectionToPath(tag_t placement, tag_t path, double h, double t) {
    SetDistanceTolerance(0.01);
    SetAngularTolerance(0.5);
    SetPlacementGeometry(placement);
    SetPathGeometry(path);
    SetSectionType(JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate);
    SetPlateHeightValue(h);
    SetPlateThicknessValue(t);
    // The path is not limited here, and the attributes come last because they number the edges of
    // the finished path wire.
    CreateQgAbsoluteCrossSectionWireBody();
    RunToPathWire();
    AddAttributesToPath();
}

int FieldOf(tag_t entity, int field) {
    int v = 0;
    // A stored value of -1 cannot be told from a missing field.
    return Vemo::Ship::StiffenerMaker::GetStiffenerQgAttr(entity, field, v) ? v : -1;
}

double VolumeMm3(tag_t kernelBody) {
    double amount = 0;
    QG_TOPOL_eval_mass_props(1, &kernelBody, 0.99, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
    // Cubic metres to cubic millimetres: a 100 x 10 bar 800 long is 0.0008, returned as 800000.
    return amount * 1e9;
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
