// Sketches and their geometry members.
#include <cmath>
#include <cstddef>
#include <new>

#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/object.h"
#include "vemo/om_host.h"
#include "vemo/sketch.h"
#include "vemo/update.h"

namespace Vemo {

// Keeps sketches and their curves as tagged objects: a sketch holds an origin, two axes and a list
// of curve tags, and a curve holds its sketch's tag, a kind, a reference flag and a flat array of
// numbers. The public functions lay out the numbers for a kind and go through SketchAccess, which
// checks tags and touches the fields. An add function and the ask function of its kind must agree
// on the order of the numbers. The classes are registered during static initialisation, and one
// file-wide tag remembers the active sketch.
int SKETCH_sketchClassId = 0;
int SKETCH_curveClassId = 0;

SKETCH_sketch::~SKETCH_sketch() = default;
SKETCH_curve::~SKETCH_curve() = default;
// Builds the object in memory the caller supplies, so nothing is allocated here; null memory gives
// nullptr instead of a constructor call.
OM::Object* SKETCH_sketch::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SKETCH_sketch(classId, context) : nullptr;
}
OM::Object* SKETCH_curve::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SKETCH_curve(classId, context) : nullptr;
}

// The functions further down reach the fields only through this struct. Lookups raise on a wrong
// tag unless told not to, and the code after a raise relies on ERROR_raisef not returning. Methods
// that change an existing object call OM__log on it before the first write; keep that order in new
// ones.
struct SketchAccess {
    static void registerClasses();
    static OM::AttributeId originId, xId, yId, curvesId, referenceObjectId, sketchId, kindId, referenceId, dataId;

    // With raise false a wrong tag gives nullptr, which is how SKETCH_is_sketch asks without an
    // error.
    static SKETCH_sketch* sketchOf(tag_t tag, bool raise = true) {
        if (OM::Object* o = Modeling::ObjectOfClass(tag, SKETCH_sketchClassId)) return static_cast<SKETCH_sketch*>(o);
        if (raise) ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_NOT_SKETCH, "tag %u is no sketch", tag);
        return nullptr;
    }
    static SKETCH_curve* curveOf(tag_t tag, bool raise = true) {
        if (OM::Object* o = Modeling::ObjectOfClass(tag, SKETCH_curveClassId)) return static_cast<SKETCH_curve*>(o);
        if (raise) ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_NOT_MEMBER, "tag %u is no sketch curve", tag);
        return nullptr;
    }
    // The kind decides what each place in the numbers means, so this check keeps SKETCH_ask_line
    // from reading an arc's radius as an end point.
    static SKETCH_curve* curveOfKind(tag_t tag, int kind) {
        SKETCH_curve* c = curveOf(tag);
        if (c->m_kind != kind)
            ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_CURVE, "sketch curve %u is of kind %d, not %d", tag,
                         c->m_kind, kind);
        return c;
    }

    static tag_t create(const double origin[3], const double x[3], const double y[3]) {
        double ux[3], uy[3];
        // The axes are checked before the object is made, so bad ones leave no half-filled sketch.
        // The cases need no break as long as a raise does not return.
        switch (Modeling::UnitAxes(x, y, ux, uy)) {
            case 1: ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_CURVE, "SKETCH_create: zero x axis");
            case 2: ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_CURVE, "SKETCH_create: y axis zero or along x");
        }
        auto* s = static_cast<SKETCH_sketch*>(OM_create_object(SKETCH_sketchClassId));
        for (int i = 0; i < 3; ++i) {
            s->m_origin[i] = origin[i];
            s->m_x[i] = ux[i];
            s->m_y[i] = uy[i];
        }
        return OM_ask_object_tag(s);
    }

    static tag_t add(tag_t sketch, int kind, const std::vector<double>& data, bool reference) {
        SKETCH_sketch* s = sketchOf(sketch);
        // Checked before anything is made, so a NaN or infinity leaves neither a loose curve nor a
        // longer list.
        for (double v : data)
            if (!std::isfinite(v)) ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_CURVE, "a sketch value is not finite");
        // The scope takes the sketch's partition and lasts to the end of the method, so it covers
        // the making of the curve.
        OM::PartitionScope scope(OM::OM_ask_object_partition(s));
        auto* c = static_cast<SKETCH_curve*>(OM_create_object(SKETCH_curveClassId));
        c->m_sketch = sketch;
        c->m_kind = kind;
        c->m_reference = reference ? 1 : 0;
        OM_set_array_length(c, dataId, static_cast<int>(data.size()));
        for (std::size_t i = 0; i < data.size(); ++i) c->m_data->SetValue(static_cast<int>(i), data[i]);
        OM__log(s);
        // A sketch without curves may have no list yet, hence the null test. With two curves n is
        // 2: the list grows to three and the new tag goes into place 2, so the list keeps the
        // order of adding.
        int n = s->m_curves ? s->m_curves->GetCount() : 0;
        OM_set_array_length(s, curvesId, n + 1);
        tag_t tag = OM_ask_object_tag(c);
        s->m_curves->SetOneWayTagValue(curvesId, n, tag);
        return tag;
    }

    // The numbers are copied as they stand into the given sketch, which may differ from the
    // member's own, so the copy is placed by the new sketch's axes.
    static tag_t addCopy(tag_t sketch, tag_t member) {
        const SKETCH_curve* c = curveOf(member);
        return add(sketch, c->m_kind, data(c), c->m_reference != 0);
    }
    // A curve without an array gives an empty vector, as two null pointers make an empty range.
    static std::vector<double> data(const SKETCH_curve* c) {
        int n = c->m_data ? c->m_data->GetCount() : 0;
        return std::vector<double>(c->m_data ? c->m_data->GetValues() : nullptr,
                                   c->m_data ? c->m_data->GetValues() + n : nullptr);
    }
    // Null entries are skipped, so a position in the result need not be the place in m_curves.
    static std::vector<tag_t> curves(tag_t sketch) {
        SKETCH_sketch* s = sketchOf(sketch);
        std::vector<tag_t> out;
        for (int i = 0; s->m_curves && i < s->m_curves->GetCount(); ++i)
            if (s->m_curves->GetValue(i)) out.push_back(s->m_curves->GetValue(i));
        return out;
    }
    static void placement(tag_t sketch, double origin[3], double x[3], double y[3]) {
        SKETCH_sketch* s = sketchOf(sketch);
        for (int i = 0; i < 3; ++i) {
            if (origin) origin[i] = s->m_origin[i];
            if (x) x[i] = s->m_x[i];
            if (y) y[i] = s->m_y[i];
        }
    }
    // Axes and origin are checked before the log and the writes, so a failed call leaves the old
    // placement. The curves are not touched: their numbers are relative to the sketch and follow
    // the new axes when mapped to the model.
    static void setPlacement(tag_t sketch, const double origin[3], const double x[3], const double y[3]) {
        SKETCH_sketch* s = sketchOf(sketch);
        double ux[3], uy[3];
        switch (Modeling::UnitAxes(x, y, ux, uy)) {
            case 1: ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_CURVE, "SKETCH_set_placement: zero x axis");
            case 2:
                ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_CURVE,
                             "SKETCH_set_placement: y axis zero or along x");
        }
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(origin[i]))
                ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_CURVE, "SKETCH_set_placement: origin not finite");
        OM__log(s);
        for (int i = 0; i < 3; ++i) {
            s->m_origin[i] = origin[i];
            s->m_x[i] = ux[i];
            s->m_y[i] = uy[i];
        }
    }
    static void setReferenceObject(tag_t sketch, tag_t object) {
        SKETCH_sketch* s = sketchOf(sketch);
        OM__log(s);
        s->m_referenceObject = object;
    }
    // A reference object that has died reads as NULL_TAG, though the stored tag stays.
    static tag_t referenceObject(tag_t sketch) {
        tag_t t = sketchOf(sketch)->m_referenceObject;
        return t && OBJ_is_alive(t) ? t : NULL_TAG;
    }
    static tag_t sketchOfCurve(tag_t curve) { return curveOf(curve)->m_sketch; }
    static int kind(tag_t curve) { return curveOf(curve)->m_kind; }
    static bool reference(tag_t curve) { return curveOf(curve)->m_reference != 0; }
    static void setReference(tag_t curve, bool reference) {
        SKETCH_curve* c = curveOf(curve);
        OM__log(c);
        c->m_reference = reference ? 1 : 0;
    }
    static std::vector<double> dataOf(tag_t curve, int kind) { return data(curveOfKind(curve, kind)); }
    // Replaces the numbers but never their count, so a spline keeps its number of points. Rules of
    // a kind, such as a positive radius, are up to the caller; SKETCH_apply_dimensions tests them
    // before it writes.
    static void setData(tag_t curve, const std::vector<double>& values) {
        SKETCH_curve* c = curveOf(curve);
        if (!c->m_data || c->m_data->GetCount() != static_cast<int>(values.size()))
            ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_CURVE, "sketch curve %u holds another count of values",
                         curve);
        OM__log(c);
        for (std::size_t i = 0; i < values.size(); ++i) c->m_data->SetValue(static_cast<int>(i), values[i]);
    }
};

OM::AttributeId SketchAccess::originId, SketchAccess::xId, SketchAccess::yId, SketchAccess::curvesId,
    SketchAccess::referenceObjectId, SketchAccess::sketchId, SketchAccess::kindId, SketchAccess::referenceId, SketchAccess::dataId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void SketchAccess::registerClasses() {
    {
        using OM::HostAttribute;
        // The upper 16 bits give the shape and the lower ones the type: here three reals in a row,
        // below lists of tags and of reals.
        const unsigned int point = (3u << 16) | OM::OM_TYPE_REAL;
        const unsigned int tags = (OM::OM_SHAPE_LIST << 16) | OM::OM_TYPE_TAG;
        const unsigned int reals = (OM::OM_SHAPE_LIST << 16) | OM::OM_TYPE_REAL;
        static const char* const sketchClass[] = {"Vemo::SKETCH_sketch"};
        static const char* const curveClass[] = {"Vemo::SKETCH_curve"};
        static OM::ClassAttributeStruct sketch[] = {
            HostAttribute(&SKETCH_sketchClassId, &SketchAccess::originId, "m_origin", offsetof(SKETCH_sketch, m_origin),
                          point, 1),
            HostAttribute(&SKETCH_sketchClassId, &SketchAccess::xId, "m_x", offsetof(SKETCH_sketch, m_x), point, 1),
            HostAttribute(&SKETCH_sketchClassId, &SketchAccess::yId, "m_y", offsetof(SKETCH_sketch, m_y), point, 1),
            HostAttribute(&SKETCH_sketchClassId, &SketchAccess::curvesId, "m_curves", offsetof(SKETCH_sketch, m_curves),
                          tags, 1, OM::OM_ATTR_VARIABLE, curveClass, 1),
            HostAttribute(&SKETCH_sketchClassId, &SketchAccess::referenceObjectId, "m_referenceObject",
                          offsetof(SKETCH_sketch, m_referenceObject), OM::OM_TYPE_TAG, 2),
        };
        static OM::ClassAttributeStruct curve[] = {
            HostAttribute(&SKETCH_curveClassId, &SketchAccess::sketchId, "m_sketch", offsetof(SKETCH_curve, m_sketch),
                          OM::OM_TYPE_TAG, 1, 0, sketchClass, 1),
            HostAttribute(&SKETCH_curveClassId, &SketchAccess::kindId, "m_kind", offsetof(SKETCH_curve, m_kind),
                          OM::OM_TYPE_INTEGER, 1),
            HostAttribute(&SKETCH_curveClassId, &SketchAccess::referenceId, "m_reference",
                          offsetof(SKETCH_curve, m_reference), OM::OM_TYPE_INTEGER, 1),
            HostAttribute(&SKETCH_curveClassId, &SketchAccess::dataId, "m_data", offsetof(SKETCH_curve, m_data), reals, 1,
                          OM::OM_ATTR_VARIABLE),
        };
        static OM::HostClassRegistration r1("Vemo::SKETCH_sketch", "Vemo::OM::TaggedObject", &SKETCH_sketchClassId, 0,
                                            sketch, 5, &SKETCH_sketch::Create,
                                            [](void*) -> unsigned int { return sizeof(SKETCH_sketch); });
        static OM::HostClassRegistration r2("Vemo::SKETCH_curve", "Vemo::OM::TaggedObject", &SKETCH_curveClassId, 0,
                                            curve, 4, &SKETCH_curve::Create,
                                            [](void*) -> unsigned int { return sizeof(SKETCH_curve); });
    }
}
#pragma GCC diagnostic pop

namespace {
// Its constructor runs the registration during static initialisation. The class ids start as
// constant zeros, which are in place before any constructor runs, so an id stored by the
// registration is not reset later.
struct SketchRegistrar {
    SketchRegistrar() { SketchAccess::registerClasses(); }
} g_sketchRegistrar;

void Zero(double p[3]) { p[0] = p[1] = p[2] = 0.0; }

}  // namespace

// Hands out a copy of the raw numbers, which the dimensions code changes and gives back in the
// same order and count through SetSketchMemberValues.
std::vector<double> Modeling::SketchMemberValues(tag_t member) { return SketchAccess::data(SketchAccess::curveOf(member)); }
void Modeling::SetSketchMemberValues(tag_t member, const std::vector<double>& values) {
    SketchAccess::setData(member, values);
}
}  // namespace Vemo

using Vemo::SketchAccess;

tag_t SKETCH_create(const double origin[3], const double x[3], const double y[3]) {
    return SketchAccess::create(origin, x, y);
}
bool SKETCH_is_sketch(tag_t tag) { return SketchAccess::sketchOf(tag, false) != nullptr; }

namespace {
// One tag for the whole process, not one per part. Read it through SKETCH_ask_active_sketch, which
// drops a tag that is no longer a sketch.
tag_t g_activeSketch = NULL_TAG;
}

// The tag check is the only work, and it raises for a tag that is no sketch; the status itself
// does not depend on the sketch.
int SKETCH_ask_status(tag_t sketch) {
    SketchAccess::sketchOf(sketch, true);
    return SKETCH_STATUS_NO_CONSTRAINTS;
}

void SKETCH_activate(tag_t sketch) {
    SketchAccess::sketchOf(sketch, true);
    g_activeSketch = sketch;
}

// Does nothing for null or for a sketch that is not the active one, and ignores the second
// argument. The tag is cleared before the update, so code run by the update finds this sketch no
// longer active.
void SKETCH_deactivate(tag_t sketch, bool, bool update) {
    if (!sketch || sketch != SKETCH_ask_active_sketch()) return;
    g_activeSketch = NULL_TAG;
    if (update) UPDATE_do_update();
}

tag_t SKETCH_ask_active_sketch() {
    if (g_activeSketch && !SKETCH_is_sketch(g_activeSketch)) g_activeSketch = NULL_TAG;
    return g_activeSketch;
}
void SKETCH_ask_placement(tag_t sketch, double origin[3], double x[3], double y[3]) {
    SketchAccess::placement(sketch, origin, x, y);
}
void SKETCH_set_placement(tag_t sketch, const double origin[3], const double x[3], const double y[3]) {
    SketchAccess::setPlacement(sketch, origin, x, y);
}
// Writes four triples in a row: x axis, y axis, normal and origin. The normal is x cross y, so x
// (1,0,0) and y (0,1,0) give (0,0,1).
void SKET_ask_sketch_matrix(tag_t sketch, double matrix[12]) {
    double o[3], x[3], y[3];
    SketchAccess::placement(sketch, o, x, y);
    const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
    for (int i = 0; i < 3; ++i) {
        matrix[i] = x[i];
        matrix[3 + i] = y[i];
        matrix[6 + i] = z[i];
        matrix[9 + i] = o[i];
    }
}
void SKETCH_set_reference_object(tag_t sketch, tag_t object) { SketchAccess::setReferenceObject(sketch, object); }
tag_t SKETCH_ask_reference_object(tag_t sketch) { return SketchAccess::referenceObject(sketch); }

tag_t SKETCH_add_line(tag_t sketch, const double start[2], const double end[2], bool reference) {
    return SketchAccess::add(sketch, SKETCH_CURVE_LINE, {start[0], start[1], end[0], end[1]}, reference);
}
tag_t SKETCH_add_arc(tag_t sketch, const double centre[2], double radius, double startAngle, double endAngle,
                     bool reference) {
    // Written as negations so that a NaN fails too, since comparisons with NaN are false. Equal
    // angles are refused; an infinite radius passes here and is stopped in add.
    if (!(radius > 0.0) || !(endAngle > startAngle))
        ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_CURVE, "SKETCH_add_arc: radius %g, angles %g..%g", radius,
                     startAngle, endAngle);
    // The radius sits at place 2, where the dimensions code expects it when it drives a radius.
    return SketchAccess::add(sketch, SKETCH_CURVE_ARC, {centre[0], centre[1], radius, startAngle, endAngle}, reference);
}
tag_t SKETCH_add_ellipse(tag_t sketch, const double centre[2], double majorRadius, double minorRadius, double rotation,
                         double startAngle, double endAngle, bool reference) {
    // Equal radii are allowed. A NaN major radius passes this test and is stopped by the finite
    // check in add.
    if (!(minorRadius > 0.0) || majorRadius < minorRadius || !(endAngle > startAngle))
        ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_CURVE, "SKETCH_add_ellipse: radii %g, %g, angles %g..%g",
                     majorRadius, minorRadius, startAngle, endAngle);
    return SketchAccess::add(sketch, SKETCH_CURVE_ELLIPSE,
                             {centre[0], centre[1], majorRadius, minorRadius, rotation, startAngle, endAngle}, reference);
}
tag_t SKETCH_add_spline(tag_t sketch, const std::vector<double>& xy, bool reference) {
    // Points are x, y pairs in one flat array, so two points need four values, and five values
    // fail on the odd count.
    if (xy.size() < 4 || xy.size() % 2)
        ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_CURVE, "SKETCH_add_spline: %zu values, not two or more points",
                     xy.size());
    return SketchAccess::add(sketch, SKETCH_CURVE_SPLINE, xy, reference);
}

tag_t SKETCH_add_copy_of_member(tag_t sketch, tag_t member) { return SketchAccess::addCopy(sketch, member); }
std::vector<tag_t> SKETCH_ask_geometry(tag_t sketch) { return SketchAccess::curves(sketch); }
bool SKETCH_is_curve(tag_t tag) { return SketchAccess::curveOf(tag, false) != nullptr; }
tag_t SKETCH_ask_sketch_of_curve(tag_t curve) { return SketchAccess::sketchOfCurve(curve); }
tag_t SKETCH_add_point(tag_t sketch, const double position[2], bool reference) {
    return SketchAccess::add(sketch, SKETCH_CURVE_POINT, {position[0], position[1]}, reference);
}

void SKETCH_ask_point(tag_t curve, double position[3]) {
    std::vector<double> d = SketchAccess::dataOf(curve, SKETCH_CURVE_POINT);
    position[0] = d[0], position[1] = d[1], position[2] = 0;
}

int SKETCH_ask_curve_kind(tag_t curve) { return SketchAccess::kind(curve); }
bool SKETCH_is_reference(tag_t curve) { return SketchAccess::reference(curve); }
void SKETCH_set_reference(tag_t curve, bool reference) { SketchAccess::setReference(curve, reference); }

void SKETCH_ask_line(tag_t curve, double start[3], double end[3]) {
    std::vector<double> d = SketchAccess::dataOf(curve, SKETCH_CURVE_LINE);
    start[0] = d[0], start[1] = d[1], start[2] = 0.0;
    end[0] = d[2], end[1] = d[3], end[2] = 0.0;
}
void SKETCH_ask_arc(tag_t curve, double centre[3], double* radius, double* startAngle, double* endAngle) {
    std::vector<double> d = SketchAccess::dataOf(curve, SKETCH_CURVE_ARC);
    centre[0] = d[0], centre[1] = d[1], centre[2] = 0.0;
    *radius = d[2];
    *startAngle = d[3];
    *endAngle = d[4];
}
void SKETCH_ask_ellipse(tag_t curve, double centre[3], double* majorRadius, double* minorRadius, double* rotation,
                        double* startAngle, double* endAngle) {
    std::vector<double> d = SketchAccess::dataOf(curve, SKETCH_CURVE_ELLIPSE);
    centre[0] = d[0], centre[1] = d[1], centre[2] = 0.0;
    *majorRadius = d[2];
    *minorRadius = d[3];
    *rotation = d[4];
    *startAngle = d[5];
    *endAngle = d[6];
}
std::vector<double> SKETCH_ask_spline_points(tag_t curve) {
    return SketchAccess::dataOf(curve, SKETCH_CURVE_SPLINE);
}

void SKETCH_ask_curve_ends(tag_t curve, double start[3], double end[3]) {
    // The arc, ellipse and spline cases below write only x and y, so this is what sets their z.
    Vemo::Zero(start);
    Vemo::Zero(end);
    double c[3], r = 0, r2 = 0, rot = 0, a0 = 0, a1 = 0;
    switch (SKETCH_ask_curve_kind(curve)) {
        case SKETCH_CURVE_LINE:
            SKETCH_ask_line(curve, start, end);
            break;
        case SKETCH_CURVE_ARC:
            SKETCH_ask_arc(curve, c, &r, &a0, &a1);
            // The angles are radians: centre (0,0), radius 2 and angles 0 and pi/2 give a start at
            // (2,0) and an end at (0,2).
            start[0] = c[0] + r * std::cos(a0), start[1] = c[1] + r * std::sin(a0);
            end[0] = c[0] + r * std::cos(a1), end[1] = c[1] + r * std::sin(a1);
            break;
        case SKETCH_CURVE_ELLIPSE: {
            SKETCH_ask_ellipse(curve, c, &r, &r2, &rot, &a0, &a1);
            // Takes the point on the unrotated ellipse, turns it by rot and shifts it to the
            // centre. With centre (1,2), radii 3 and 1, rotation pi/2 and t 0, ex is 3 and ey 0,
            // so the point is (1,5).
            auto at = [&](double t, double p[3]) {
                double ex = r * std::cos(t), ey = r2 * std::sin(t);
                p[0] = c[0] + ex * std::cos(rot) - ey * std::sin(rot);
                p[1] = c[1] + ex * std::sin(rot) + ey * std::cos(rot);
            };
            at(a0, start);
            at(a1, end);
            break;
        }
        case SKETCH_CURVE_POINT:
            SKETCH_ask_point(curve, start);
            SKETCH_ask_point(curve, end);
            break;
        // Kinds not named above land here too, and the spline lookup raises for them.
        // SKETCH_add_spline demands two points and setData keeps the count, so the last pair
        // exists.
        default: {
            std::vector<double> xy = SKETCH_ask_spline_points(curve);
            start[0] = xy[0], start[1] = xy[1];
            end[0] = xy[xy.size() - 2], end[1] = xy.back();
        }
    }
}

// Weights the axes and the normal by p and adds the origin. With origin (10,0,0), x (0,1,0) and y
// (0,0,1), the point (2,3,0) becomes (10,2,3).
void SKETCH_map_to_model(tag_t sketch, const double p[3], double model[3]) {
    double o[3], x[3], y[3];
    SketchAccess::placement(sketch, o, x, y);
    double z[3];
    Vemo::Modeling::Cross(x, y, z);
    for (int i = 0; i < 3; ++i) model[i] = o[i] + p[0] * x[i] + p[1] * y[i] + p[2] * z[i];
}
