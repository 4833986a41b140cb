/*
 * Makes bodies for tests by running a caller's kernel builder inside a real feature, and offers
 * the queries to pick and measure their faces, edges and sizes. MakeBody stores the builder in a
 * table under a number, writes the number into a new FixtureBody feature and applies it; the
 * feature's update then calls createBody, which looks the builder up and runs it. The shape
 * functions are meant to be called from such builders and return kernel bodies. They take
 * millimetres and scale to the kernel's metres, mostly through line, arc and prism, which draw in
 * the xz plane and sweep along y.
 */
#include "plate_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <new>

#include "vemo/attr.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/loft.h"
#include "vemo/modeling_measure.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_vla.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/extrude_sheet.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/sweep_extruded.h"

using namespace Vemo;

namespace PlateFx {

namespace {

constexpr double kMm = 0.001;
constexpr double kPi = 3.14159265358979323846;

// The fixture feature: its parameters name a builder by number.
class FixtureBody : public FEATURE_PARMS {
public:
    // The key into builders(). Numbers start at 1, so the 0 of a fresh object has no entry.
    int m_builder = 0;
    OM::PointerVla* m_labels = nullptr;  // owned FREF_label objects
    static OM::AttributeId m_builderAttId, m_labelsAttId;
    void GetLabelTable(FREF_label*** labels, int* count) const override { GetLabelTableDo(m_labels, labels, count); }
    void SetLabelTable(FREF_label** labels, int count) override {
        SetLabelTableDo(this, m_labelsAttId, m_labels, labels, count);
    }
    void SetOneLabel(FREF_label* label) override { SetOneLabelDo(this, m_labelsAttId, m_labels, label); }
    // The object manager supplies the memory, sized by the callback given at registration, so the
    // object is constructed in place; null memory gives null.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) FixtureBody(classId, context) : nullptr;
    }

protected:
    FixtureBody(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};
OM::AttributeId FixtureBody::m_builderAttId, FixtureBody::m_labelsAttId;
// Zero until registerClass has run; MakeBody therefore registers before it creates a record.
int g_classId = 0;

struct Builder {
    std::function<tag_t()> make;
    bool labelFaces = false;
};

// The table lives in this process only and entries are not removed, which keeps size() + 1 a fresh
// number. The features hold just the number, not the builder.
std::map<int, Builder>& builders() {
    static std::map<int, Builder> m;
    return m;
}

// Builds the body anew by calling the stored builder, so a builder must give the same shape each
// time it is called and must not hold references to locals of its caller.
int createBody(FEATURE_RECORD* record, int, int* body) {
    auto* p = static_cast<FixtureBody*>(record->GetParms());
    // A number without an entry makes at() throw std::out_of_range rather than build an empty
    // body.
    const Builder& b = builders().at(p->m_builder);
    tag_t made = b.make();
    if (b.labelFaces) {
        int n = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(made, &n, &faces);
        // Labels follow the order in which the kernel lists the faces: a block's six faces get 20
        // to 25. The labels mean the same face after a rebuild only if the builder makes the faces
        // in the same order.
        for (int i = 0; i < n; ++i) FREF_set_face_label_of_face(faces[i], record, 20 + i);
        SM_free(faces);
    }
    *body = static_cast<int>(made);
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Both NewPart and MakeBody call this, so the flag keeps the class from being registered twice.
void registerClass() {
    static bool done = false;
    if (done) return;
    done = true;
    static const char* const labelRef[] = {"Vemo::FREF_label"};
    // These tables are static because the registration is given pointers to them. The count of 2
    // passed below must follow the number of entries here.
    static OM::ClassAttributeStruct attrs[] = {
        OM::HostAttribute(&g_classId, &FixtureBody::m_builderAttId, "m_builder", offsetof(FixtureBody, m_builder), 3,
                          1),
        OM::HostAttribute(&g_classId, &FixtureBody::m_labelsAttId, "m_labels", offsetof(FixtureBody, m_labels),
                          0xffff0004, 2, 0x10200, labelRef, 1),
    };
    static OM::HostClassRegistration registration1("PlateFx::FixtureBody", "Vemo::FEATURE_PARMS", &g_classId, OM::OM_CLASS_SUB_OBJECT,
                                  attrs, 2, &FixtureBody::Create,
                                  [](void*) -> unsigned int { return sizeof(FixtureBody); });
    // Comes after the registration, which fills in the class id used here.
    FMI_set_create_body(g_classId, &createBody);
}
#pragma GCC diagnostic pop

// The interval is the segment's length in metres, counted from its start: from (0, 0) to (100, 0)
// it is 0 to 0.1. The two points must differ, as a zero direction defines no line.
tag_t line(double x0, double z0, double x1, double z1, QG_INTERVAL_t* interval) {
    double p[3] = {x0 * kMm, 0, z0 * kMm}, d[3] = {(x1 - x0) * kMm, 0, (z1 - z0) * kMm};
    tag_t l = 0;
    QG_LINE_create(p, d, &l);
    interval->value[0] = 0;
    interval->value[1] = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    return l;
}

// An arc in the xz plane about (cx, cz): parameter t gives (cx + r cos t, cz + r sin t).
tag_t arc(double cx, double cz, double r, double t0, double t1, QG_INTERVAL_t* interval) {
    // The axis is -y so that, starting from +x, the angle grows towards +z. With +y it would turn
    // towards -z and the outlines would not close.
    QG_AXIS2_sf_t basis = {{cx * kMm, 0, cz * kMm}, {0, -1, 0}, {1, 0, 0}};
    tag_t c = 0;
    QG_CIRCLE_create(&basis, r * kMm, &c);
    interval->value[0] = t0;
    interval->value[1] = t1;
    return c;
}

// Sweeps the closed outline along +y and then deletes the curves, so the tags left in the caller's
// vector are dead. Curve and interval at the same index belong together.
tag_t prism(std::vector<tag_t>& curves, std::vector<QG_INTERVAL_t>& intervals, double length) {
    double path[3] = {0, length * kMm, 0};
    tag_t body = 0;
    QG_BODY_create_prism(static_cast<int>(curves.size()), curves.data(), intervals.data(), path, &body);
    QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
    return body;
}

}  // namespace

PART_part* NewPart(const std::string& name, int units) {
    registerClass();
    PART_part* p = PART_create_part(name.c_str(), units);
    CONTEXT_set_work_part(p);
    return p;
}

// Works in the current work part, so NewPart or a like call has to come first. Returns the host
// body of the feature, not the kernel body the builder made. A failing step raises an error
// instead of returning null.
tag_t MakeBody(const std::function<tag_t()>& builder, bool labelFaces) {
    registerClass();
    int id = static_cast<int>(builders().size()) + 1;
    // Stored before the record is applied, because applying it calls createBody, which already
    // looks the number up.
    builders()[id] = {builder, labelFaces};
    CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    FEATURE_RECORD* r = nullptr;
    if (int code = CM_create_frec(cm, g_classId, &r)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    OM_set_int(r->GetParms(), FixtureBody::m_builderAttId, id);
    CM_include_frec(r, true);
    if (int code = CM_apply_frec(r, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return FREC_ask_body(r);
}

FEATURE_RECORD* RecordOfBody(tag_t body) { return FREC_ask_frec_of_object(body); }

// Adds the label through the feature's own parameters, so it sits in the same table as the face
// labels createBody may have set; an index from 20 up can meet one of those.
void AddLabel(FEATURE_RECORD* record, int index, const std::vector<tag_t>& entities) {
    FREF_label* label = FREF_label_create(record, index, static_cast<int>(entities.size()), entities.data());
    record->GetParms()->SetOneLabel(label);
}

tag_t FlatPlate(double lx, double ly, double t, double z0) {
    // The block is placed by the centre of its base: lx = 400 puts the origin at x = 200, so the
    // plate spans 0 to 400 and rises from z0.
    QG_AXIS2_sf_t frame = {{lx / 2 * kMm, ly / 2 * kMm, z0 * kMm}, {0, 0, 1}, {1, 0, 0}};
    tag_t body = 0;
    QG_BODY_create_solid_block(lx * kMm, ly * kMm, t * kMm, &frame, &body);
    return body;
}

// The last corner is joined to the first by the modulo, so the list must not repeat its first
// corner at the end; that would give a line of length zero.
tag_t PolygonPrism(const std::vector<std::pair<double, double>>& xz, double length) {
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    for (std::size_t i = 0; i < xz.size(); ++i) {
        const auto& a = xz[i];
        const auto& b = xz[(i + 1) % xz.size()];
        QG_INTERVAL_t iv;
        curves.push_back(line(a.first, a.second, b.first, b.second, &iv));
        intervals.push_back(iv);
    }
    return prism(curves, intervals, length);
}

// A shell of 60 degrees about the y axis, symmetric to x = 0. For r = 1000 the inner arc runs from
// x = 500 to -500, with its ends at z = 866 and its crown at z = 1000. The thickness is added
// outwards.
tag_t CurvedPlate(double r, double t, double length) {
    const double a0 = 60 * kPi / 180, a1 = 120 * kPi / 180;
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals(4);
    curves.push_back(arc(0, 0, r, a0, a1, &intervals[0]));
    curves.push_back(arc(0, 0, r + t, a0, a1, &intervals[1]));
    curves.push_back(line(r * std::cos(a0), r * std::sin(a0), (r + t) * std::cos(a0), (r + t) * std::sin(a0),
                          &intervals[2]));
    curves.push_back(line(r * std::cos(a1), r * std::sin(a1), (r + t) * std::cos(a1), (r + t) * std::sin(a1),
                          &intervals[3]));
    return prism(curves, intervals, length);
}

// The length is measured along the inner arc: r = 1000 and length = 500 give half = 0.25 radians
// to either side of the crown. The ends are radial, so the outer arc is longer.
tag_t ArcBar(double r, double height, double thickness, double length) {
    const double half = 0.5 * length / r, a0 = kPi / 2 - half, a1 = kPi / 2 + half;
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals(4);
    curves.push_back(arc(0, 0, r, a0, a1, &intervals[0]));
    curves.push_back(arc(0, 0, r + height, a0, a1, &intervals[1]));
    curves.push_back(line(r * std::cos(a0), r * std::sin(a0), (r + height) * std::cos(a0),
                          (r + height) * std::sin(a0), &intervals[2]));
    curves.push_back(line(r * std::cos(a1), r * std::sin(a1), (r + height) * std::cos(a1),
                          (r + height) * std::sin(a1), &intervals[3]));
    return prism(curves, intervals, thickness);
}

// Finds the angle on the outer circle where a bar's end meets it when that end is square to the
// chord of the inner arc instead of radial. Expects from < to with less than half a turn between
// them.
double SquareEndedArcRimStart(double r, double height, double from, double to) {
    const double p0[2] = {r * std::cos(from), r * std::sin(from)}, p1[2] = {r * std::cos(to), r * std::sin(to)};
    const double chord = std::hypot(p1[0] - p0[0], p1[1] - p0[1]);
    // Square to the chord, away from the centre.
    const double n[2] = {(p1[1] - p0[1]) / chord, -(p1[0] - p0[0]) / chord};
    const double s = n[0] * p0[0] + n[1] * p0[1], R = r + height;
    const double sign = s < 0 ? -1 : 1;
    // Solves |p0 + t * n| = R for t. With r = 1000, height = 100 and angles of 60 and 120 degrees,
    // n is (0, 1) and s = 866, so t = -866 + sqrt(960000) = 113.8. The point is (500, 979.8), at
    // 62.96 degrees.
    const double t = -s + std::sqrt(s * s - r * r + R * R);
    return std::atan2(p0[1] + sign * t * n[1], p0[0] + sign * t * n[0]);
}

tag_t SquareEndedArcBar(double r, double height, double thickness, double from, double to) {
    const double R = r + height;
    // The far end is found by mirroring the arc in the x axis, where `to` becomes the start, and
    // turning the sign of the result back. For 60 to 120 degrees this gives 117.04, symmetric to
    // 62.96.
    const double b0 = SquareEndedArcRimStart(r, height, from, to), b1 = -SquareEndedArcRimStart(r, height, -to, -from);
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals(4);
    curves.push_back(arc(0, 0, r, from, to, &intervals[0]));
    curves.push_back(arc(0, 0, R, b0, b1, &intervals[1]));
    curves.push_back(line(r * std::cos(from), r * std::sin(from), R * std::cos(b0), R * std::sin(b0), &intervals[2]));
    curves.push_back(line(r * std::cos(to), r * std::sin(to), R * std::cos(b1), R * std::sin(b1), &intervals[3]));
    return prism(curves, intervals, thickness);
}

// Takes millimetres, splines through them in metres and wraps the kernel curve as a host curve
// bounded by the parameters 0 and 1. Gives a null tag when the kernel makes no spline.
tag_t UnitSpline(const std::vector<std::array<double, 3>>& points) {
    std::vector<std::array<double, 3>> metres;
    for (const auto& p : points) metres.push_back({p[0] * kMm, p[1] * kMm, p[2] * kMm});
    tag_t k = NULL_TAG;
    // The cast relies on std::array<double, 3> being three doubles without padding, so the vector
    // reads as one block of coordinates.
    QG_BCURVE_create_spline(static_cast<int>(metres.size()),
                            reinterpret_cast<const double(*)[3]>(metres.data()), nullptr, &k);
    const double unit[2] = {0.0, 1.0};
    return k ? CURVE_create_from_kernel(k, unit) : NULL_TAG;
}

// The base is an arc in the xz plane; the rim point stands off it by the height in a direction
// that turns from radial towards +y in step with the arc. At a twist of 90 degrees it starts
// radial and ends pointing along +y. Both curves have 61 points at the same shares of the arc, so
// ruling between them joins matching points.
std::array<tag_t, 2> TwistedBarCurves(double twist, double r, double height, double length) {
    const double half = 0.5 * length / r, a0 = kPi / 2 - half, turn = twist * kPi / 180;
    std::vector<std::array<double, 3>> base, rim;
    const int n = 60;
    for (int i = 0; i <= n; ++i) {
        const double s = static_cast<double>(i) / n, a = a0 + 2 * half * s, t = turn * s;
        const std::array<double, 3> b{r * std::cos(a), 0.0, r * std::sin(a)};
        base.push_back(b);
        rim.push_back({b[0] + height * std::cos(t) * std::cos(a), height * std::sin(t),
                       b[2] + height * std::cos(t) * std::sin(a)});
    }
    return {UnitSpline(base), UnitSpline(rim)};
}

// The ruled sheet between the two curves is thickened into a solid. If that fails the sheet is
// deleted and a null tag returned, so a caller does not take an open sheet for a bar.
tag_t TwistedBar(double twist, double thickness) {
    const std::array<tag_t, 2> curves = TwistedBarCurves(twist);
    tag_t body = NULL_TAG;
    k43loft(2, curves.data(), 0.01, 0.5, 0.02, 0.01, LOFT_MODE_RULED, &body);
    if (body && QGP_BODY_ThickenSheet(body, thickness * kMm, 1e-5)) {
        QG_ENTITY_delete(1, &body);
        body = NULL_TAG;
    }
    return body;
}

// Makes the web of an arc bar as a lofted B-surface between the inner and the outer arc,
// optionally trimmed and split, then thickened. `from` is the share of the height cut away at the
// inner arc, `pieces` the number of strips along the arc. A failing step returns a null tag.
tag_t ArcBarBSurfaceWeb(double r, double height, double thickness, double length, double from, int pieces) {
    const double half = 0.5 * length / r;
    tag_t sections[2] = {NULL_TAG, NULL_TAG};
    for (int i = 0; i < 2; ++i) {
        QG_INTERVAL_t interval{};
        // The first section is the inner arc and the second the outer one, both over the same
        // angles, so the ends of the web are radial.
        const tag_t circle = arc(0, 0, i == 0 ? r : r + height, kPi / 2 - half, kPi / 2 + half, &interval);
        sections[i] = CURVE_create_from_kernel(circle, interval.value);
    }
    tag_t sheet = NULL_TAG;
    if (k43loft(2, sections, 0.001, 0.5, 0.02, 0.001, LOFT_MODE_SMOOTH, &sheet) || !sheet) return NULL_TAG;
    if (from > 0 || pieces > 1) {
        // The web cut from the lofted surface's parameter box: the parameter
        // that runs across the height starts at the share `from` of it, the
        // other is cut into equal pieces sewn together again.
        int n = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(sheet, &n, &faces);
        tag_t surf = NULL_TAG;
        QG_UVBOX_t box{};
        // The trimming works on one parameter box, so a loft of several faces is turned down.
        const bool ok = n == 1 && QG_FACE_ask_surf(faces[0], &surf) == 0 && QG_FACE_find_uvbox(faces[0], &box) == 0;
        SM_free(faces);
        if (!ok || pieces < 1) return NULL_TAG;
        // Distance from the y axis in millimetres, which tells how far across the height a
        // parameter point lies.
        auto radius = [surf](double u, double v) {
            double p[3];
            QG_SURF_eval(surf, u, v, 0, 0, false, p);
            return std::hypot(p[0], p[2]) / kMm;
        };
        const double ru = radius(box.param[2], box.param[1]) - radius(box.param[0], box.param[1]);
        const double rv = radius(box.param[0], box.param[3]) - radius(box.param[0], box.param[1]);
        // The loft does not promise which parameter runs across the height, so the radius is
        // compared over both sides of the box; the one that changes it more is taken. The box
        // holds the low values at 0 and 1 and the high ones at 2 and 3, hence k and k + 2.
        const int k = std::fabs(ru) > std::fabs(rv) ? 0 : 1, along = 1 - k;
        const double grows = k == 0 ? ru : rv, lo = box.param[k], hi = box.param[k + 2];
        // The inner arc may lie at either end of the parameter. With from = 0.1 over 0 to 1, a
        // growing radius leaves 0.1 to 1, a shrinking one 0 to 0.9.
        if (grows > 0)
            box.param[k] = lo + from * (hi - lo);
        else
            box.param[k + 2] = hi - from * (hi - lo);
        std::vector<tag_t> cuts;
        const double a0 = box.param[along], a1 = box.param[along + 2];
        for (int i = 0; i < pieces; ++i) {
            QG_UVBOX_t piece = box;
            // A strip's end and the next one's start come from the same expression, so they agree
            // exactly and the strips meet without a gap. Four strips over 0 to 1 cut at 0.25, 0.5
            // and 0.75.
            piece.param[along] = a0 + (a1 - a0) * i / pieces;
            piece.param[along + 2] = a0 + (a1 - a0) * (i + 1) / pieces;
            tag_t cut = NULL_TAG;
            if (QG_SURF_make_sheet_body(surf, piece, &cut) || !cut) return NULL_TAG;
            cuts.push_back(cut);
        }
        // The surface was taken from this sheet, so the sheet is deleted only after the last strip
        // has been cut from it.
        QG_ENTITY_delete(1, &sheet);
        sheet = cuts.front();
        if (pieces > 1) {
            QG_BODY_sew_bodies_o_t sew{1, true};
            int nSewn = 0, nUnsewn = 0;
            tag_t *sewn = nullptr, *unsewn = nullptr;
            const int code = QG_BODY_sew_bodies(pieces, cuts.data(), 1e-6, &sew, &nSewn, &sewn, &nUnsewn, &unsewn);
            SM_free(sewn);
            SM_free(unsewn);
            // The code goes on with the first strip's tag, so anything but one sewn body with
            // nothing left over counts as a failure.
            if (code || nSewn != 1 || nUnsewn) return NULL_TAG;
        }
    }
    // Grows the web to one side of the surface only; the surface itself stays as one of its faces.
    QG_BODY_thicken_o_t options{1, 0, 0};
    if (QG_BODY_thicken(sheet, 0, thickness * kMm, &options, nullptr, nullptr)) return NULL_TAG;
    return sheet;
}

tag_t SBar(double length, double height, double thickness, double bulge) {
    return WaveBar(2, length, height, thickness, bulge);
}

// Makes a bar whose lower and upper edges are the same wave, the upper one moved up by the height.
// The height is thus measured along z, not square to the wave. splitBase gives the lower edge as
// two curves, and so two faces, without changing its shape.
tag_t WaveBar(int segments, double length, double height, double thickness, double bulge, bool splitBase) {
    if (segments < 1) return NULL_TAG;
    // The control polygon: flat ends, the inner vertices lifted by the bulge
    // with the sign turning at every segment (one segment keeps it).
    const int n = std::max(4, segments + 2);
    // The split below works on a single cubic with four vertices, which only one or two segments
    // give.
    if (splitBase && n != 4) return NULL_TAG;
    std::vector<double> lifts(n, 0.0);
    // One segment lifts the inner vertices to b, b; two to b, -b; three to b, -b, b. The first and
    // last stay at zero, so the ends of the bar keep their place whatever the bulge.
    for (int i = 1; i + 1 < n; ++i) lifts[i] = segments == 1 || i % 2 ? bulge : -bulge;
    // The vertices come by value because they are scaled to metres in place. The kernel form only
    // points into these vectors, so the curve is created before they go out of scope.
    auto bcurve = [](std::vector<double> vertex, const std::vector<double>& knots, const std::vector<int>& mult) {
        for (double& v : vertex) v *= kMm;
        QG_BCURVE_sf_t sf{};
        sf.degree = 3;
        sf.n_vertices = static_cast<int>(vertex.size() / 3);
        sf.vertex_dim = 3;
        sf.is_rational = false;
        sf.vertex = vertex.data();
        sf.form = QG_BCURVE_form_arbitrary;
        sf.n_knots = static_cast<int>(knots.size());
        sf.knot_mult = const_cast<int*>(mult.data());
        sf.knots = const_cast<double*>(knots.data());
        sf.knot_type = QG_knot_unset;
        tag_t made = NULL_TAG;
        QG_BCURVE_create(&sf, &made);
        return made;
    };
    auto polygon = [&](double lift) {
        std::vector<double> vertex;
        // The vertices are spread evenly in x: four over a length of 600 lie at -300, -100, 100
        // and 300.
        for (int i = 0; i < n; ++i)
            for (double c : {-length / 2 + length * i / (n - 1), 0.0, lift + lifts[i]}) vertex.push_back(c);
        return vertex;
    };
    auto curve = [&](double lift) {
        // Clamped cubic, uniform inner knots.
        std::vector<int> mult{4};
        std::vector<double> knots{0};
        // The multiplicities must add up to the vertex count plus 4. Four vertices need no inner
        // knot (4 + 4 = 8); five need one at 0.5 (4 + 1 + 4 = 9).
        for (int k = 1; k <= n - 4; ++k) {
            knots.push_back(static_cast<double>(k) / (n - 3));
            mult.push_back(1);
        }
        knots.push_back(1);
        mult.push_back(4);
        return bcurve(polygon(lift), knots, mult);
    };
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    if (!splitBase) {
        curves.push_back(curve(0));
        intervals.push_back(QG_INTERVAL_t{{0, 1}});
    } else {
        // The cubic's halves (de Casteljau at 0.5), each a cubic of its own.
        const std::vector<double> p = polygon(0);
        auto mid = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
            return std::array<double, 3>{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
        };
        const std::array<double, 3> p0{p[0], p[1], p[2]}, p1{p[3], p[4], p[5]}, p2{p[6], p[7], p[8]},
            p3{p[9], p[10], p[11]};
        const auto q1 = mid(p0, p1), q2 = mid(p1, p2), q3 = mid(p2, p3), r1 = mid(q1, q2), r2 = mid(q2, q3),
                   s = mid(r1, r2);
        // Both halves contain the point s, so they meet exactly there, and each is again a cubic
        // over 0 to 1.
        for (const auto& half : {std::array<std::array<double, 3>, 4>{p0, q1, r1, s}, {s, r2, q3, p3}}) {
            std::vector<double> vertex;
            for (const auto& v : half) vertex.insert(vertex.end(), v.begin(), v.end());
            curves.push_back(bcurve(vertex, {0, 1}, {4, 4}));
            intervals.push_back(QG_INTERVAL_t{{0, 1}});
        }
    }
    curves.push_back(curve(height));
    intervals.push_back(QG_INTERVAL_t{{0, 1}});
    // Both slots are added before either address is taken; a later push_back could move the vector
    // and leave the pointer given to line() dangling.
    intervals.push_back({});
    intervals.push_back({});
    curves.push_back(line(-length / 2, 0, -length / 2, height, &intervals[intervals.size() - 2]));
    curves.push_back(line(length / 2, 0, length / 2, height, &intervals[intervals.size() - 1]));
    return prism(curves, intervals, thickness);
}

// A plate 200 x 100 x 10 whose upper edge at +x is cut off by 5 x 5, leaving a face 45 degrees
// between the top and the +x side.
tag_t ChamferedPlate() { return PolygonPrism({{0, 0}, {200, 0}, {200, 5}, {195, 10}, {0, 10}}, 100); }

// A flange 100 wide and a web 80 high, both 10 thick, with their outer sides on z = 0 and x = 0,
// 500 long.
tag_t LProfile() { return PolygonPrism({{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 80}, {0, 80}}, 500); }

tag_t BulbFlat() {
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals(5);
    curves.push_back(line(0, 0, 8, 0, &intervals[0]));
    curves.push_back(line(8, 0, 8, 100, &intervals[1]));
    // The half circle about (8, 110) runs from (8, 100) by (18, 110) to (8, 120), so the bulb
    // stands out 10 beyond the web on the +x side only.
    curves.push_back(arc(8, 110, 10, -kPi / 2, kPi / 2, &intervals[2]));
    curves.push_back(line(8, 120, 0, 120, &intervals[3]));
    curves.push_back(line(0, 120, 0, 0, &intervals[4]));
    return prism(curves, intervals, 500);
}

tag_t RoundedBar() {
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals(4);
    curves.push_back(line(0, 0, 10, 0, &intervals[0]));
    curves.push_back(line(10, 0, 10, 90, &intervals[1]));
    // The half circle has the bar's full thickness as its diameter, so it runs tangent into both
    // sides and the bar tops out at z = 95.
    curves.push_back(arc(5, 90, 5, 0, kPi, &intervals[2]));
    curves.push_back(line(0, 90, 0, 0, &intervals[3]));
    return prism(curves, intervals, 100);
}

// A plate with a row of square through holes, for bodies with many faces: the outline and each
// hole give four side faces, so three holes make 4 + 12 + 2 = 18 faces on a plate 70 long.
tag_t HolePlate(int holes) {
    double lx = holes * 20.0 + 10;
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    auto loop = [&](const std::vector<std::pair<double, double>>& pts) {
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const auto& a = pts[i];
            const auto& b = pts[(i + 1) % pts.size()];
            double p[3] = {a.first * kMm, a.second * kMm, 0}, d[3] = {(b.first - a.first) * kMm,
                                                                    (b.second - a.second) * kMm, 0};
            tag_t l = 0;
            QG_LINE_create(p, d, &l);
            curves.push_back(l);
            intervals.push_back(QG_INTERVAL_t{{0, std::sqrt(d[0] * d[0] + d[1] * d[1])}});
        }
    };
    // The outline and the holes go into one prism call as separate closed loops. They lie in the
    // xy plane and are swept along z, which is why line and prism are not used here.
    loop({{0, 0}, {lx, 0}, {lx, 40}, {0, 40}});
    for (int h = 0; h < holes; ++h) {
        double x = 10 + 20.0 * h;
        loop({{x, 15}, {x + 10, 15}, {x + 10, 25}, {x, 25}});
    }
    double path[3] = {0, 0, 10 * kMm};
    tag_t body = 0;
    QG_BODY_create_prism(static_cast<int>(curves.size()), curves.data(), intervals.data(), path, &body);
    QG_ENTITY_delete(static_cast<int>(curves.size()), curves.data());
    return body;
}

namespace {

// Copies the kernel's list into a vector and frees the original, so callers have nothing to
// release. A query that leaves the count at zero gives an empty vector.
std::vector<tag_t> kernelList(int (*query)(tag_t, int*, tag_t**), tag_t entity) {
    int n = 0;
    tag_t* a = nullptr;
    query(entity, &n, &a);
    std::vector<tag_t> v(a, a + n);
    SM_free(a);
    return v;
}

}  // namespace

std::vector<tag_t> KernelFaces(tag_t kernelBody) { return kernelList(QG_BODY_ask_faces, kernelBody); }

std::vector<tag_t> KernelEdges(tag_t kernelBody) { return kernelList(QG_BODY_ask_edges, kernelBody); }

// Returns the face whose normal comes closest to the direction, even when none truly looks that
// way. Equal normals are settled by position: on a HolePlate with three holes, +x fits the hole
// walls at x = 10, 30 and 50 and the rim at 70, and the rim wins as the farthest along. A zero
// direction gives a null tag, since comparisons with NaN fail.
tag_t KernelFaceFacing(tag_t kernelBody, double x, double y, double z) {
    double d[3] = {x, y, z};
    double l = std::sqrt(x * x + y * y + z * z);
    for (double& c : d) c /= l;
    tag_t best = 0;
    double bestDot = -2, bestAlong = 0;
    for (tag_t f : KernelFaces(kernelBody)) {
        double p[3], n[3];
        if (!MODL_ask_face_point_and_normal(f, p, n)) continue;
        double dot = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
        double along = p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
        if (dot > bestDot + 1e-9 || (std::fabs(dot - bestDot) <= 1e-9 && along > bestAlong)) {
            best = f;
            bestDot = dot;
            bestAlong = along;
        }
    }
    return best;
}

// Goes from the host body to the kernel, searches there and returns the host face.
tag_t FaceFacing(tag_t body, double x, double y, double z) {
    return TOPOL_ask_object_of_kernel(KernelFaceFacing(TOPOL_ask_kernel_entity(body), x, y, z));
}

// Takes the first edge when the faces share several, and gives a null tag when they share none.
tag_t CommonEdge(tag_t faceA, tag_t faceB) {
    int n = 0;
    tag_t* edges = nullptr;
    QG_FACE_find_edges_common(faceA, faceB, &n, &edges);
    tag_t e = n > 0 ? edges[0] : NULL_TAG;
    SM_free(edges);
    return e;
}

tag_t EdgeBetween(tag_t body, const std::array<double, 3>& a, const std::array<double, 3>& b) {
    const tag_t k = TOPOL_ask_kernel_entity(body);
    return TOPOL_ask_object_of_kernel(
        CommonEdge(KernelFaceFacing(k, a[0], a[1], a[2]), KernelFaceFacing(k, b[0], b[1], b[2])));
}

FEATURE_RECORD* ExtrudedCut(tag_t body, const std::vector<std::array<double, 2>>& polygon, const char* start,
                            const char* end) {
    std::vector<tag_t> lines;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const std::array<double, 2>& a = polygon[i];
        const std::array<double, 2>& b = polygon[(i + 1) % polygon.size()];
        // These are host curves in part units, so the coordinates are not scaled as they are for
        // the kernel shapes. The outline lies at z = 0 and start and end count from there along
        // +z.
        const double from[3] = {a[0], a[1], 0}, to[3] = {b[0], b[1], 0};
        lines.push_back(CURVE_create_line(from, to));
    }
    tag_t section = SC_create_section();
    SC_section_add_curves_rule(section, lines, 0.0095, 0.01, 0.5, nullptr);
    const double up[3] = {0, 0, 1};
    EXTRUDE_SHEET_inputs_s in;
    in.section = section;
    in.directionObject = DIRR_create(up);
    in.startText = start;
    in.endText = end;
    in.distanceTolerance = 0.01;
    in.angleTolerance = 0.5;
    // The same value as the chaining tolerance given to the section above.
    in.chainingTolerance = 0.0095;
    in.booleanType = EXTRUDE_BOOLEAN_SUBTRACT;
    in.target = body;
    return EXTRUDE_SHEET_create(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), in);
}

double VolumeMm3(tag_t kernelBody) {
    double amount = 0, mass = 0, centre[3];
    QG_TOPOL_eval_mass_props(1, &kernelBody, 1.0, nullptr, &amount, &mass, centre, nullptr, nullptr);
    // The kernel answers in cubic metres: a cube of 10 mm has 1e-6, which becomes 1000.
    return amount * 1e9;
}

FEATURE_RECORD* OlderExtrusionAlongX(Vemo::CM_profile* profile, const char* endText, double tolerance) {
    SWEEP_extruded_inputs_s in;
    in.profile = profile;
    // Sets only the x and z components; y keeps what the inputs start with.
    in.direction[0] = 1;
    in.direction[2] = 0;
    in.startText = "0";
    in.endText = endText;
    in.distanceTolerance = tolerance;
    return SWEEP_create_extruded(PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part()), in);
}

// Returns the start point, then the end point. A null curve or one without an evaluator gives six
// zeros, which a test cannot tell from a curve lying at the origin.
std::array<double, 6> CurveEnds(tag_t curve) {
    EVC_p_t ev = nullptr;
    if (!curve || EVC_initialize(curve, &ev) != 0 || !ev) return {};
    double limits[2], s[3], e[3];
    EVC_ask_curve_limits(ev, limits);
    EVC_evaluate(ev, 0, limits[0], s, nullptr);
    EVC_evaluate(ev, 0, limits[1], e, nullptr);
    EVC_free(ev);
    return {s[0], s[1], s[2], e[0], e[1], e[2]};
}

std::array<double, 6> BoxMm(tag_t kernelBody) {
    std::array<double, 6> out{};
    QG_BOX_t box{};
    if (!kernelBody || QG_TOPOL_find_box(kernelBody, &box) != 0) return out;
    // Rounds to a thousandth of a millimetre and converts in one go, so results can be compared
    // with plain numbers: 0.0123456 m becomes 12346 and then 12.346.
    for (std::size_t i = 0; i < 6; ++i) out[i] = std::round(box.coord[i] * 1e6) / 1e3;
    return out;
}

std::array<double, 6> LineSectionBoxMm(tag_t section) {
    // Starts inside out, so the first line sets all six values. A section without curves returns
    // these limits unchanged.
    std::array<double, 6> out = {1e9, 1e9, 1e9, -1e9, -1e9, -1e9};
    for (const std::vector<tag_t>& chain : SC_section_ask_output(section))
        for (tag_t c : chain) {
            double a[3], b[3];
            if (!CURVE_ask_line_ends(c, a, b)) {
                // A curve that is not a line makes the whole result NaN, which equals nothing, so
                // a comparison in a test fails rather than passing on a partial box.
                out.fill(std::nan(""));
                return out;
            }
            for (std::size_t i = 0; i < 3; ++i) {
                out[i] = std::min({out[i], a[i], b[i]});
                out[i + 3] = std::max({out[i + 3], a[i], b[i]});
            }
        }
    for (double& v : out) v = std::round(v * 1e3) / 1e3;
    return out;
}

// The marker text keeps a missing attribute apart from one that is set but empty.
std::string HostString(tag_t object, const char* title) {
    Attr::UserAttribute a;
    if (!Attr::GetUserAttribute(object, title, Attr::TYPE_STRING, &a)) return "<none>";
    return a.value.GetString().str();
}

int CodeOf(const std::function<void()>& call) {
    std::string ignored;
    return CodeOf(call, &ignored);
}

// Gives 0 when the call returns normally, otherwise the code of the Error::Exception, with its
// text stored. Other kinds of exception pass through to the caller.
int CodeOf(const std::function<void()>& call, std::string* text) {
    text->clear();
    try {
        call();
    } catch (Error::Exception& e) {
        *text = e.askText();
        return e.askCode();
    }
    return 0;
}

}  // namespace PlateFx
