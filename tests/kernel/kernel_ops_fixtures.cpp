/*
 * Gives tests small bodies, integer marks on entities and plain-number measures, so that a test
 * body can work with ints, doubles and vectors instead of kernel structures. Marks live in
 * attributes whose definition is looked up by name and created when it is not found, so marking
 * and reading must name the same definition. Arrays the kernel hands out are copied and released
 * before a helper returns, while the bodies built here belong to the caller, who deletes them.
 */
#include "kernel_ops_fixtures.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gtest/gtest.h>

#include <cmath>

#include "../../host/kernel/kernel_internal.h"

namespace kt {

namespace {

// The name alone decides which definition comes back: the owner list counts only when none is
// found and one is created. Two owner sets therefore need two names.
tag_t Def(const char* name, std::vector<int> owners) {
    tag_t d = NULL_TAG;
    QG_ATTDEF_find(name, &d);
    if (d != NULL_TAG) return d;
    const int field = QG_ATTRIB_field_integer;
    QG_ATTDEF_sf_t sf = {name, QG_ATTDEF_class_06, static_cast<int>(owners.size()), owners.data(), 1, &field, nullptr};
    QG_ATTDEF_create(&sf, &d);
    return d;
}

// One kernel amount serves as volume, area or length according to the dimension of the topology,
// which is why the three public measures all end here.
double Mass(tag_t topol) {
    double amount = 0;
    QG_TOPOL_eval_mass_props(1, &topol, 0.1, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
    return amount;
}

}  // namespace

// Bodies are in the owner list too, so a whole body can carry a mark.
tag_t MarkDef(const char* name) {
    return Def(name, {QG_CLASS_face, QG_CLASS_edge, QG_CLASS_vertex, QG_CLASS_body});
}

tag_t EdgeOnlyDef() { return Def("TEST_EDGE_ONLY", {QG_CLASS_edge}); }

// Asks for a new attribute without looking for an earlier one, then writes the value into field 0,
// the definition's only field.
void Mark(tag_t entity, int value, tag_t def) {
    tag_t a;
    QG_ATTRIB_create_empty(entity, def, &a);
    QG_ATTRIB_set_ints(a, 0, 1, &value);
}

// The answer -1 covers both an entity without the attribute and an attribute whose field is empty,
// so -1 is of no use as a mark.
int MarkOf(tag_t entity, tag_t def) {
    tag_t a = NULL_TAG;
    QG_ENTITY_ask_first_attrib(entity, def, &a);
    if (a == NULL_TAG) return -1;
    int n = 0;
    int* v = nullptr;
    QG_ATTRIB_ask_ints(a, 0, &n, &v);
    // The value is taken out before the array is released on the next line.
    int out = n > 0 ? v[0] : -1;
    SM_free(v);
    return out;
}

int MarkCount(tag_t entity, tag_t def) {
    int n = 0;
    // With no array asked for, only the count comes back and there is nothing to free.
    QG_ENTITY_ask_attribs(entity, def, &n, nullptr);
    return n;
}

std::vector<int> MarksOf(const std::vector<tag_t>& entities, tag_t def) {
    std::vector<int> out;
    for (tag_t e : entities) out.push_back(MarkOf(e, def));
    return out;
}

// Stops at the first fault. Faces are numbered over the whole body, curved ones included, so "face
// 2" means the third face the explorer meets, not the third plane.
std::string PlaneCurveFaults(tag_t body) {
    int face = 0;
    for (TopExp_Explorer f(Vemo::Kernel::At(body).shape, TopAbs_FACE); f.More(); f.Next(), ++face) {
        const TopoDS_Face& on = TopoDS::Face(f.Current());
        if (BRepAdaptor_Surface(on, Standard_False).GetType() != GeomAbs_Plane) continue;
        const Handle(Geom_Surface) plane = BRep_Tool::Surface(on);
        int edge = 0;
        for (TopExp_Explorer e(on, TopAbs_EDGE); e.More(); e.Next(), ++edge) {
            const std::string where = "face " + std::to_string(face) + ", edge " + std::to_string(edge);
            double first = 0, last = 0, from = 0, to = 0;
            Standard_Boolean stored = Standard_False;
            // Open CASCADE works out a curve for a plane when the edge keeps none, so a curve that
            // is not null proves nothing by itself; the stored flag tells the two apart.
            const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), on, first, last, &stored);
            if (curve.IsNull() || !stored) return where + ": no curve on the plane kept";
            const Handle(Geom_Curve) space = BRep_Tool::Curve(TopoDS::Edge(e.Current()), from, to);
            // The ranges must agree before points are compared, because the same parameter is put
            // into both curves below.
            if (std::fabs(first - from) > 1e-12 || std::fabs(last - to) > 1e-12) return where + ": another range";
            // Both ends and the middle are tried: an edge running from 0 to 2 is tested at 0, 1
            // and 2.
            for (double t : {from, 0.5 * (from + to), to}) {
                const gp_Pnt2d uv = curve->Value(t);
                if (plane->Value(uv.X(), uv.Y()).Distance(space->Value(t)) > 1e-9) return where + ": off the edge";
            }
        }
    }
    return "";
}

double Volume(tag_t body) { return Mass(body); }
double Area(tag_t topol) { return Mass(topol); }
double Length(tag_t topol) { return Mass(topol); }

int BodyType(tag_t body) {
    int t = 0;
    QG_BODY_ask_type(body, &t);
    return t;
}

std::vector<double> Box(tag_t topol) {
    QG_BOX_t b;
    QG_TOPOL_find_box(topol, &b);
    return std::vector<double>(b.coord, b.coord + 6);
}

tag_t Block(double x0, double y0, double z0, double x1, double y1, double z1) {
    // The frame sits in the middle of the base, not at a corner: Block(0, 0, 0, 4, 1, 0.1) places
    // it at (2, 0.5, 0) with sizes 4, 1 and 0.1.
    QG_AXIS2_sf_t f = Frame(0.5 * (x0 + x1), 0.5 * (y0 + y1), z0);
    tag_t b = NULL_TAG;
    QG_BODY_create_solid_block(x1 - x0, y1 - y0, z1 - z0, &f, &b);
    return b;
}

tag_t Rod(double x, double y, double radius, double z0, double z1) {
    QG_AXIS2_sf_t f = Frame(x, y, z0);
    tag_t b = NULL_TAG;
    QG_BODY_create_solid_cyl(radius, z1 - z0, &f, &b);
    return b;
}

tag_t Polygon(const std::vector<std::vector<double>>& points) {
    std::vector<double> flat;
    // Each point must have exactly three coordinates, since the flat list is read back as triples.
    for (auto& p : points) flat.insert(flat.end(), p.begin(), p.end());
    tag_t b = NULL_TAG;
    QG_BODY_create_sheet_planar(static_cast<int>(points.size()), reinterpret_cast<const double(*)[3]>(flat.data()), &b);
    return b;
}

tag_t Polyline(const std::vector<std::vector<double>>& points) {
    std::vector<tag_t> lines;
    std::vector<QG_INTERVAL_t> intervals;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        double d[3];
        for (int k = 0; k < 3; ++k) d[k] = points[i + 1][k] - points[i][k];
        // The interval is given in length along the line: from (0, 0, 0) to (3, 4, 0) it runs from
        // 0 to 5.
        double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        tag_t l;
        QG_LINE_create(points[i].data(), d, &l);
        lines.push_back(l);
        intervals.push_back({{0, len}});
    }
    tag_t wire = NULL_TAG;
    // A failure is reported but does not stop the function, so the lines are still deleted.
    EXPECT_EQ(0, QG_CURVE_make_wire_body(static_cast<int>(lines.size()), lines.data(), intervals.data(), nullptr,
                                         &wire, nullptr, nullptr, nullptr));
    QG_ENTITY_delete(static_cast<int>(lines.size()), lines.data());
    return wire;
}

tag_t PointAt(double x, double y, double z) {
    const double p[3] = {x, y, z};
    tag_t t = NULL_TAG;
    QG_POINT_create(p, &t);
    return t;
}

tag_t LineThrough(double x, double y, double z, double dx, double dy, double dz) {
    const double p[3] = {x, y, z}, d[3] = {dx, dy, dz};
    tag_t l = NULL_TAG;
    QG_LINE_create(p, d, &l);
    return l;
}

// Copies the tags of the matching records, in their order, so the result does not depend on the
// tracking arrays afterwards.
std::vector<Rec> Records(const QG_TRACK_r_t& tracking, int kind) {
    std::vector<Rec> out;
    for (int i = 0; i < tracking.n_track_records; ++i) {
        const QG_TRACK_record_t& r = tracking.track_records[i];
        if (r.track != kind) continue;
        Rec rec;
        rec.originals.assign(r.original_topols, r.original_topols + r.n_original_topols);
        rec.products.assign(r.product_topols, r.product_topols + r.n_product_topols);
        out.push_back(rec);
    }
    return out;
}

}  // namespace kt
