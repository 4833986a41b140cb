// Driving dimensions of sketches: one object per dimension in the sketch's
// part, holding the sketch (two-way, so the sketch finds its dimensions),
// the expression, the value the drawing shows and what moves per unit of
// the value, resolved when the dimension is made into single values of
// members (member, place in its values, amount).
#include "vemo/sketch_dimensions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <new>

#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_vla.h"
#include "vemo/part.h"
#include "vemo/sketch.h"
#include "vemo/sketch_expressions.h"

namespace Vemo {
namespace {

// Ends closer than this (part units) are one point of the drawing.
constexpr double kSameEnd = 1e-6;

// The last three arrays run in parallel: at index i, the number at m_places[i] of member
// m_members[i] moves by m_amounts[i] for each unit the expression moves away from m_applied. They
// are filled once, when the dimension is made, so a curve added to the sketch later is not driven
// by it.
class SketchDimension : public OM::TaggedObject {
public:
    tag_t m_sketch = NULL_TAG;  // two-way
    // A plain tag that may outlast its expression, so it is read through expressionOf.
    tag_t m_exp = NULL_TAG;
    double m_applied = 0.0;  // the value the drawing shows
    OM::TagVla* m_members = nullptr;
    OM::IntVla* m_places = nullptr;
    OM::DoubleVla* m_amounts = nullptr;
    static OM::AttributeId m_sketchAttId, m_expAttId, m_appliedAttId, m_membersAttId, m_placesAttId, m_amountsAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) SketchDimension(classId, context) : nullptr;
    }

protected:
    SketchDimension(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId SketchDimension::m_sketchAttId, SketchDimension::m_expAttId, SketchDimension::m_appliedAttId,
    SketchDimension::m_membersAttId, SketchDimension::m_placesAttId, SketchDimension::m_amountsAttId;
int SketchDimensionClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Registers the class during static initialisation. The two-way flag on m_sketch serves
// dimensionsOf, which asks the sketch for its holders; the count 6 must match the table.
struct SketchDimensionsRegistrar {
    SketchDimensionsRegistrar() {
        using OM::HostAttribute;
        using D = SketchDimension;
        int* id = &SketchDimensionClassId;
        const unsigned int tags = (OM::OM_SHAPE_LIST << 16) | OM::OM_TYPE_TAG;
        const unsigned int ints = (OM::OM_SHAPE_LIST << 16) | OM::OM_TYPE_INTEGER;
        const unsigned int reals = (OM::OM_SHAPE_LIST << 16) | OM::OM_TYPE_REAL;
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &D::m_sketchAttId, "m_sketch", offsetof(D, m_sketch), OM::OM_TYPE_TAG, 1,
                          OM::OM_ATTR_TWO_WAY),
            HostAttribute(id, &D::m_expAttId, "m_exp", offsetof(D, m_exp), OM::OM_TYPE_TAG, 1),
            HostAttribute(id, &D::m_appliedAttId, "m_applied", offsetof(D, m_applied), OM::OM_TYPE_REAL, 1),
            HostAttribute(id, &D::m_membersAttId, "m_members", offsetof(D, m_members), tags, 1, OM::OM_ATTR_VARIABLE),
            HostAttribute(id, &D::m_placesAttId, "m_places", offsetof(D, m_places), ints, 1, OM::OM_ATTR_VARIABLE),
            HostAttribute(id, &D::m_amountsAttId, "m_amounts", offsetof(D, m_amounts), reals, 1,
                          OM::OM_ATTR_VARIABLE),
        };
        static OM::HostClassRegistration r("Vemo::SKETCH_dimension", "Vemo::OM::TaggedObject", id, 0, attrs, 6,
                                           &D::Create, [](void*) -> unsigned int { return sizeof(D); });
    }
} g_sketchDimensionsRegistrar;
#pragma GCC diagnostic pop

tag_t checkedDimensionSketch(tag_t sketch) {
    if (!SKETCH_is_sketch(sketch)) ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_NOT_SKETCH, "tag %u is no sketch", sketch);
    return sketch;
}

SketchDimension* dimensionOf(tag_t tag) {
    return static_cast<SketchDimension*>(Modeling::ObjectOfClass(tag, SketchDimensionClassId));
}

// Applying and copying both walk this list, so a copied sketch gets its dimensions in the order of
// the originals.
std::vector<SketchDimension*> dimensionsOf(tag_t sketch) {
    std::vector<SketchDimension*> out;
    for (OM::Object* o : OM::OM_ask_holders(sketch, SketchDimensionClassId)) out.push_back(static_cast<SketchDimension*>(o));
    // Tags grow as objects are made: their order is the order of making.
    std::sort(out.begin(), out.end(),
              [](SketchDimension* a, SketchDimension* b) { return OM_ask_object_tag(a) < OM_ask_object_tag(b); });
    return out;
}

// Null if there is no tag, no object behind it or an object of another class; callers take that as
// a dimension that drives nothing.
EXP_expression* expressionOf(const SketchDimension* d) {
    OM::Object* o = d->m_exp ? TAG_ask_pointer_of_tag(d->m_exp) : nullptr;
    return o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId) ? static_cast<EXP_expression*>(o) : nullptr;
}

// One value of one member moved per unit of the expression.
struct Effect {
    tag_t member;
    int place;
    double amount;
};

// The values of members that hold a point (x, y) at `place`, moved by (dx, dy).
void movePoint(std::map<std::pair<tag_t, int>, double>& effects, tag_t member, int place, double dx, double dy) {
    // Amounts add up, as several moves can touch one value; a zero shift makes no entry.
    if (dx != 0.0) effects[{member, place}] += dx;
    if (dy != 0.0) effects[{member, place + 1}] += dy;
}

// The places of the start and end points of a member whose ends are carried
// along (lines, splines, points); -1 for the ends of other kinds.
void carriedPlaces(tag_t member, int* start, int* end) {
    *start = *end = -1;
    switch (SKETCH_ask_curve_kind(member)) {
        case SKETCH_CURVE_LINE: *start = 0, *end = 2; break;
        case SKETCH_CURVE_POINT: *start = *end = 0; break;
        // A spline of three points has six values, so its last point starts at place 4.
        case SKETCH_CURVE_SPLINE: *start = 0, *end = static_cast<int>(SKETCH_ask_spline_points(member).size()) - 2; break;
        default: break;
    }
}

// Works in two passes. The first turns each move into amounts on its member and notes where the
// member's ends lie and how they shift. The second carries along the ends of unmoved members that
// lie on one of those. Keying the map by member and place sums the amounts that meet on one value.
std::vector<Effect> resolveMoves(tag_t sketch, const std::vector<SKETCH_dimension_move_s>& moves) {
    std::map<std::pair<tag_t, int>, double> effects;
    struct MovedEnd {
        double at[2];
        double dx, dy;
    };
    std::vector<MovedEnd> ends;
    std::vector<tag_t> moved;
    for (const SKETCH_dimension_move_s& m : moves) {
        if (!SKETCH_is_curve(m.member) || SKETCH_ask_sketch_of_curve(m.member) != sketch)
            ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_NOT_MEMBER, "tag %u is no member of sketch %u", m.member,
                         sketch);
        const int kind = SKETCH_ask_curve_kind(m.member);
        if (m.radius != 0.0 && kind != SKETCH_CURVE_ARC)
            ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_CURVE, "sketch member %u has no radius to drive", m.member);
        // A spline shifts with all its points and a line with both ends; for the other kinds
        // places 0 and 1 hold the centre or position, so one shift is enough.
        if (kind == SKETCH_CURVE_SPLINE) {
            const int n = static_cast<int>(SKETCH_ask_spline_points(m.member).size());
            for (int i = 0; i < n; i += 2) movePoint(effects, m.member, i, m.dx, m.dy);
        } else {
            movePoint(effects, m.member, 0, m.dx, m.dy);
            if (kind == SKETCH_CURVE_LINE) movePoint(effects, m.member, 2, m.dx, m.dy);
        }
        if (m.radius != 0.0) effects[{m.member, 2}] += m.radius;
        // A move of nothing does not count as moved, so the member can still be carried by its
        // neighbours.
        if (m.dx == 0.0 && m.dy == 0.0 && m.radius == 0.0) continue;
        moved.push_back(m.member);
        // Where the member's ends go per unit: an arc's ends also move out
        // with its radius.
        double start[3], end[3], centre[3], r = 0, a0 = 0, a1 = 0;
        SKETCH_ask_curve_ends(m.member, start, end);
        double grow[2][2] = {{0, 0}, {0, 0}};
        if (kind == SKETCH_CURVE_ARC) {
            SKETCH_ask_arc(m.member, centre, &r, &a0, &a1);
            // With a radius amount of 1 and a start angle of 0, the start goes out by (1,0) per
            // unit, on top of dx and dy.
            grow[0][0] = m.radius * std::cos(a0), grow[0][1] = m.radius * std::sin(a0);
            grow[1][0] = m.radius * std::cos(a1), grow[1][1] = m.radius * std::sin(a1);
        }
        ends.push_back({{start[0], start[1]}, m.dx + grow[0][0], m.dy + grow[0][1]});
        ends.push_back({{end[0], end[1]}, m.dx + grow[1][0], m.dy + grow[1][1]});
    }
    // Carried members add nothing to ends, so a shift reaches direct neighbours only and does not
    // run on along a chain. Unmoved arcs and ellipses stay where they are.
    for (tag_t member : SKETCH_ask_geometry(sketch)) {
        if (std::find(moved.begin(), moved.end(), member) != moved.end()) continue;
        int places[2];
        carriedPlaces(member, &places[0], &places[1]);
        if (places[0] < 0) continue;
        double at[2][3];
        SKETCH_ask_curve_ends(member, at[0], at[1]);
        // A point has one place for both ends; taking it once keeps it from moving twice as far.
        for (int e = 0; e < (places[0] == places[1] ? 1 : 2); ++e)
            for (const MovedEnd& m : ends)
                if (std::hypot(at[e][0] - m.at[0], at[e][1] - m.at[1]) <= kSameEnd) {
                    movePoint(effects, member, places[e], m.dx, m.dy);
                    // The first match is enough. Two lines moved by dx 1 that meet at a corner
                    // leave two ends there, and without the break a third line's end would move by
                    // 2.
                    break;
                }
    }
    // Amounts that cancel, such as 1 and -1, are left out here.
    std::vector<Effect> out;
    for (const auto& e : effects)
        if (e.second != 0.0) out.push_back({e.first.first, e.first.second, e.second});
    return out;
}

tag_t make(tag_t sketch, EXP_expression* exp, double applied, const std::vector<Effect>& effects) {
    OM::PartitionScope scope(OM::OM_ask_object_partition(TAG_ask_pointer_of_tag(sketch)));
    auto* d = static_cast<SketchDimension*>(OM_create_object(SketchDimensionClassId));
    // Set through OM_set_tag because this attribute is two-way; the one-way m_exp below is
    // assigned directly.
    OM_set_tag(d, SketchDimension::m_sketchAttId, sketch);
    d->m_exp = OM_ask_object_tag(exp);
    d->m_applied = applied;
    const int n = static_cast<int>(effects.size());
    OM_set_array_length(d, SketchDimension::m_membersAttId, n);
    OM_set_array_length(d, SketchDimension::m_placesAttId, n);
    OM_set_array_length(d, SketchDimension::m_amountsAttId, n);
    for (int i = 0; i < n; ++i) {
        d->m_members->SetOneWayTagValue(SketchDimension::m_membersAttId, i, effects[i].member);
        d->m_places->SetValue(i, effects[i].place);
        d->m_amounts->SetValue(i, effects[i].amount);
    }
    return OM_ask_object_tag(d);
}

// Whether the values leave the member a curve the sketch can hold.
bool possible(tag_t member, const std::vector<double>& v) {
    for (double x : v)
        if (!std::isfinite(x)) return false;
    switch (SKETCH_ask_curve_kind(member)) {
        // Place 2 is the arc's radius; in an ellipse places 2 and 3 are the major and minor radii,
        // under the same rule as in SKETCH_add_ellipse.
        case SKETCH_CURVE_ARC: return v[2] > 0.0;
        case SKETCH_CURVE_ELLIPSE: return v[3] > 0.0 && v[2] >= v[3];
        default: return true;
    }
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

tag_t SKETCH_add_dimension(tag_t sketch, EXP_expression* exp, const std::vector<SKETCH_dimension_move_s>& moves) {
    checkedDimensionSketch(sketch);
    if (!exp || PART_ask_part_of_object(OM_ask_object_tag(exp)) != PART_ask_part_of_object(sketch) || moves.empty())
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT,
                     "Sketch %u: a dimension needs an expression of the sketch's part and moves", sketch);
    // Resolved before the expression is added or the dimension made, so a bad move raises with the
    // sketch as it was.
    const std::vector<Effect> effects = resolveMoves(sketch, moves);
    // The present value counts as already drawn, so a new dimension moves nothing until its
    // expression changes.
    const double applied = EXP_ask_value_of_exp(exp);
    SKET_add_exp_to_sketch(sketch, exp);
    return make(sketch, exp, applied, effects);
}

std::vector<tag_t> SKETCH_ask_dimensions(tag_t sketch) {
    std::vector<tag_t> out;
    for (SketchDimension* d : dimensionsOf(checkedDimensionSketch(sketch))) out.push_back(OM_ask_object_tag(d));
    return out;
}

EXP_expression* SKETCH_ask_dimension_expression(tag_t dimension) {
    SketchDimension* d = dimensionOf(dimension);
    return d ? expressionOf(d) : nullptr;
}

// Gathers the changes of all dimensions in copies of the member values, tests the copies and only
// then writes them. A dimension contributes its difference from the last applied value: applied
// 10, expression now 12 and amount 0.5 raise a value of 4 to 5. Returns whether some dimension's
// value had changed.
bool SKETCH_apply_dimensions(tag_t sketch) {
    std::map<tag_t, std::vector<double>> values;
    std::vector<std::pair<SketchDimension*, double>> applied;
    for (SketchDimension* d : dimensionsOf(checkedDimensionSketch(sketch))) {
        EXP_expression* exp = expressionOf(d);
        if (!exp) continue;
        const double value = EXP_ask_value_of_exp(exp);
        const double change = value - d->m_applied;
        if (change == 0.0) continue;
        // Noted even if its members are all gone, so that m_applied still catches up.
        applied.emplace_back(d, value);
        for (int i = 0; d->m_members && i < d->m_members->GetCount(); ++i) {
            const tag_t member = d->m_members->GetValue(i);
            if (!SKETCH_is_curve(member)) continue;
            auto it = values.find(member);
            // Loaded once per member, so later dimensions add to what earlier ones did.
            if (it == values.end()) it = values.emplace(member, Modeling::SketchMemberValues(member)).first;
            const int place = d->m_places->GetValue(i);
            if (place >= 0 && place < static_cast<int>(it->second.size()))
                it->second[static_cast<std::size_t>(place)] += d->m_amounts->GetValue(i) * change;
        }
    }
    // Nothing changes unless every member stays possible.
    for (const auto& v : values)
        if (!possible(v.first, v.second))
            ERROR_raisef(__FILE__, __LINE__, SKETCH_ERR_BAD_DIMENSION,
                         "The sizes of sketch %u leave its member %u impossible", sketch, v.first);
    for (const auto& v : values) Modeling::SetSketchMemberValues(v.first, v.second);
    // The drawn values are recorded last: a second call then finds no change, while a raise above
    // leaves the change due for the next call.
    for (const auto& a : applied) {
        OM__log(a.first);
        a.first->m_applied = a.second;
    }
    return !applied.empty();
}

// map must turn a tag of the original into the tag of its copy. An expression without a copy in
// the new sketch's part raises; a member without a copy in the new sketch is only left out.
void SKETCH_copy_dimensions(tag_t original, tag_t copy, const std::function<tag_t(tag_t)>& map) {
    checkedDimensionSketch(copy);
    for (SketchDimension* d : dimensionsOf(checkedDimensionSketch(original))) {
        if (!expressionOf(d)) continue;  // drives nothing any more
        OM::Object* exp = TAG_ask_pointer_of_tag(map(d->m_exp));
        if (!exp || !OM::IsSubClass(exp->GetClassId(), EXP_expressionClassId) ||
            PART_ask_part_of_object(OM_ask_object_tag(exp)) != PART_ask_part_of_object(copy))
            ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT,
                         "The expression of a dimension of sketch %u has no copy beside sketch %u", original, copy);
        std::vector<Effect> effects;
        for (int i = 0; d->m_members && i < d->m_members->GetCount(); ++i) {
            const tag_t member = map(d->m_members->GetValue(i));
            if (SKETCH_is_curve(member) && SKETCH_ask_sketch_of_curve(member) == copy)
                effects.push_back({member, d->m_places->GetValue(i), d->m_amounts->GetValue(i)});
        }
        // Takes over the original's m_applied, not the expression's present value, so a change not
        // yet applied to the original stays due in the copy.
        make(copy, static_cast<EXP_expression*>(exp), d->m_applied, effects);
    }
}
