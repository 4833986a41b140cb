/*
 * Turns millimetre inputs into the kernel sheets, collectors, datum planes and line sections of a
 * test, and counts what the kernel session holds. KernelSheet gives a bare kernel body, SheetFace
 * passes it through MakeBody to get a host face, and such faces, mixed with datum planes, are what
 * Collector takes.
 */
#include "plate_sheets.h"

#include "plate_fixtures.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace PlateFx {

namespace {
constexpr double kMm = 0.001;
}

tag_t KernelSheet(double x0, double y0, double lx, double ly, double z) {
    // The frame sits at the rectangle's centre and in metres: x0 = 10 with lx = 100 puts its
    // origin at x = 0.06.
    QG_AXIS2_sf_t frame = {{(x0 + lx / 2) * kMm, (y0 + ly / 2) * kMm, z * kMm}, {0, 0, 1}, {1, 0, 0}};
    tag_t body = 0;
    QG_BODY_create_sheet_rectangle(lx * kMm, ly * kMm, &frame, &body);
    return body;
}

tag_t SheetFace(double x0, double y0, double lx, double ly, double z) {
    tag_t body = MakeBody([=] { return KernelSheet(x0, y0, lx, ly, z); });
    return BODY_ask_faces(body).at(0);
}

tag_t Collector(const std::vector<tag_t>& facesAndPlanes) {
    std::vector<tag_t> refs;
    for (tag_t t : facesAndPlanes) {
        double o[3], n[3];
        refs.push_back(DPLANE_ask(t, o, n) ? DATUM_create_fref(t) : FACEREF_create(t));
    }
    tag_t collector = SC_create_face_collector();
    SC_add_references_rule(collector, refs);
    return collector;
}

tag_t DatumPlane(double x, double y, double z, double nx, double ny, double nz) {
    const double o[3] = {x, y, z}, n[3] = {nx, ny, nz};
    return DPLANE_create(o, n);
}

tag_t LineSection(const std::vector<std::vector<double>>& points, bool closed) {
    std::vector<tag_t> curves;
    std::size_t n = points.size();
    // Writing i + 1 < n instead of i < n - 1 keeps an empty list from wrapping the unsigned size.
    // When closed, the last pass has i = n - 1 and its end index wraps to 0.
    for (std::size_t i = 0; i + 1 < n || (closed && i < n); ++i)
        curves.push_back(CURVE_create_line(points[i].data(), points[(i + 1) % n].data()));
    tag_t section = SC_create_section();
    SC_section_add_element(section, curves);
    return section;
}

int SessionBodyCount() {
    int n = 0;
    QG_SESSION_ask_bodies(&n, nullptr);
    return n;
}

int SessionGeometryCount() {
    int n = 0;
    QG_SESSION_ask_geoms(&n, nullptr);
    return n;
}

}  // namespace PlateFx
