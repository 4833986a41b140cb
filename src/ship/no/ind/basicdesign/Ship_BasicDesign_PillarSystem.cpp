// The pillar system: its names, the pillar axes between point pairs or from
// the feet where intersecting ship structures meet to the nearest limiting
// structure ahead, the pillar solids the pillar maker sweeps along them,
// its stock, parents, expressions and model check.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_PillarSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PointPair_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/steel/Ship_PillarMaker.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/display_state.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_geom_range.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om_check.h"
#include "vemo/om_set.h"
#include "vemo/parent_select.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// One severity for every report ImplementCheck makes, so a missing stock and a missing direction
// weigh the same.
const int kPillarCheckSeverity = 5;

// The head ends in a blank, so `rest` starts without one, as the texts in ImplementCheck do. The
// pointer prints in the platform's own form; snprintf cuts the head at 63 characters rather than
// overrun the buffer.
std::string PillarRecordText(const FEATURE_RECORD* record, const char* rest) {
    char head[64];
    std::snprintf(head, sizeof head, "Feature record &%p ", static_cast<const void*>(record));
    return std::string(head) + rest;
}

double PillarDot(const Math::Vector3& a, const Math::Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Math::Vector3 PillarCross(const Math::Vector3& a, const Math::Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The model entity a stored structure stands for (an occurrence answers for
// its prototype).
tag_t PillarEntityOf(tag_t stored) {
    // The prototype step is skipped when the stored tag resolves to nothing, so 0 comes back and
    // callers test for it. An entity without a prototype stands for itself.
    tag_t entity = Utils::AskZanEidOfTaggedObject(stored);
    if (const tag_t prototype = entity ? OCC_ask_prototype(entity) : NULL_TAG) entity = prototype;
    return entity;
}

// The kernel body of a body object, 0 for anything else.
tag_t PillarKernelBodyOf(tag_t entity) { return entity ? SOLID_ask_kernel_body(entity) : NULL_TAG; }

// The two ends of a curve or edge over its interval (part units).
bool PillarCurveEnds(tag_t curve, Math::Point3* start, Math::Point3* end) {
    EVC_p_t evaluator = nullptr;
    // Any failure leaves `start` and `end` untouched, so callers may pass uninitialised points as
    // long as they test the result.
    if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) return false;
    double limits[2], a[3], b[3];
    const bool ok = EVC_ask_curve_limits(evaluator, limits) == 0 && EVC_evaluate(evaluator, 0, limits[0], a, nullptr) == 0 &&
                    EVC_evaluate(evaluator, 0, limits[1], b, nullptr) == 0;
    // The evaluator is freed before `ok` is looked at, so a failed limit query or evaluation
    // releases it just as success does.
    EVC_free(evaluator);
    if (!ok) return false;
    *start = {a[0], a[1], a[2]};
    *end = {b[0], b[1], b[2]};
    return true;
}

// The kernel geometry a limiting object that is no body is ranged as: the
// surface of a face, the curve of an edge or curve object (theirs), a plane
// or point made for a datum plane, plane object or point (held for deletion).
tag_t PillarLimitGeometry(tag_t entity, Utils::TemporaryEntityHolder& made) {
    // Part objects are in part units while the kernel works in its own, so origins and positions
    // are scaled here. The normal and the x axis are directions and stay unscaled.
    const double toKernel = Units::PartToKernel();
    // Topology is tried first and ends the search: an entity with a kernel entity that is neither
    // a face nor an edge returns 0 and never reaches the curve, plane and point tests below.
    if (const tag_t kernel = TOPOL_ask_kernel_entity(entity)) {
        int cls = 0;
        QG_ENTITY_ask_class(kernel, &cls);
        tag_t geometry = NULL_TAG;
        if (cls == QG_CLASS_face) QG_FACE_ask_surf(kernel, &geometry);
        if (cls == QG_CLASS_edge) QG_EDGE_ask_curve(kernel, &geometry);
        return geometry;
    }
    if (CURVE_is_curve(entity)) return CURVE_ask_kernel_curve(entity);
    double origin[3], normal[3];
    if (DPLANE_ask(entity, origin, normal) || PLANE_ask(entity, origin, normal)) {
        double x[3];
        // The plane's frame needs an x axis square to the normal. Which perpendicular is chosen
        // makes no difference here, because the plane is unbounded and only its distance to a line
        // is asked.
        QG_VECTOR_perpendicular(normal, nullptr, x);
        QG_AXIS2_sf_t frame = {{origin[0] * toKernel, origin[1] * toKernel, origin[2] * toKernel},
                               {normal[0], normal[1], normal[2]},
                               {x[0], x[1], x[2]}};
        tag_t plane = NULL_TAG;
        QG_PLANE_create(&frame, &plane);
        // The holder belongs to the caller, so the plane outlives this function and must be used
        // before that holder goes out of scope. Geometry returned by the branches above is not
        // added, as it belongs to the model.
        made.AddKernelEntity(static_cast<int>(plane));
        return plane;
    }
    double at[3];
    if (POINT_ask(entity, at)) {
        const double position[3] = {at[0] * toKernel, at[1] * toKernel, at[2] * toKernel};
        tag_t point = NULL_TAG;
        QG_POINT_create(position, &point);
        made.AddKernelEntity(static_cast<int>(point));
        return point;
    }
    return NULL_TAG;
}

}  // namespace

char* PillarSystem::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.PillarSystem"); }

char* PillarSystem::ask_name_prefix() const { return SM_string_copy("Pillar System"); }

UString PillarSystem::GetName() { return "PillarSystem"; }

// --- stock ------------------------------------------------------------------------------------

void PillarSystem::GetStock(StiffenerStock** stock, tag_t* stockData) const {
    if (stock) *stock = nullptr;
    if (stockData) *stockData = m_stockData;
}

void PillarSystem::SetStock(StiffenerStock*, tag_t stockData, FEATURE_RECORD* record) {
    // Without a feature record there is nothing to hang a slave on, so the tag is stored and the
    // slave links are left alone.
    if (!record) {
        SetStockData(stockData);
        return;
    }
    if (!stockData) {
        // The old tag is copied first because SetStockData clears the member, and
        // RemoveSlaveSketchFrec still needs it. Clearing an already empty stock does nothing.
        if (const tag_t old = m_stockData) {
            SetStockData(NULL_TAG);
            RemoveSlaveSketchFrec(old, record);
        }
        return;
    }
    // The section's spreadsheet feature becomes a slave of this feature once.
    FEATURE_RECORD* slave = FREC_ask_frec_of_object(stockData);
    // The three tests skip stock data without a feature, a record that would become its own slave,
    // and a slave already attached here. Setting the same stock again therefore adds no second
    // link.
    if (slave && slave != record && FREC_ask_master_feature(slave) != record) {
        FREC_add_slave_feature(record, slave, false);
        FREC_set_slave_flags(slave, 0);
        // The flags are also reset one level down, on the slave's own slaves, which is where
        // AskSectionSketch looks for the section sketch when the stock data is not a sketch
        // itself.
        for (FEATURE_RECORD* own : FREC_ask_slave_features(slave)) FREC_set_slave_flags(own, 0);
    }
    SetStockData(stockData);
}

tag_t PillarSystem::AskSectionSketch(tag_t stockData) {
    FEATURE_RECORD* record = stockData ? FREC_ask_frec_of_object(stockData) : nullptr;
    if (!record) return NULL_TAG;
    // The stock data may be the sketch itself, which wins over any sketch among its slaves. The
    // search goes one level deep, so a sketch further down is not found and
    // CreateSolidBodiesWithCurveAndStock then makes no bodies.
    if (SKET_is_a_sketch_frec(record)) return OM_ask_object_tag(record);
    for (FEATURE_RECORD* slave : FREC_ask_slave_features(record))
        if (SKET_is_a_sketch_frec(slave)) return OM_ask_object_tag(slave);
    return NULL_TAG;
}

void PillarSystem::CopyBuildInfo(ProfileSystem* from) {
    // A source of another profile system type leaves this one unchanged. Stock, structures and
    // point pairs are not taken over, so a copy still needs its own.
    auto* other = dynamic_cast<PillarSystem*>(from);
    if (!other) return;
    SetDirection(other->m_direction);
    SetOrientationAngle(other->m_orientationAngle);
    SetDistanceTolerance(other->m_distanceTolerance);
    SetAngleTolerance(other->m_angleTolerance);
}

// --- pillar axes ----------------------------------------------------------------------------

std::vector<tag_t> PillarSystem::AskLimitingEntities() const {
    // Structures that resolve to no entity are left out, so a position in this list need not match
    // the index used with GetNthLimitingShipStructure.
    std::vector<tag_t> limiting;
    for (int i = 0; i < GetNumLimitingShipStructures(); ++i)
        if (const tag_t entity = PillarEntityOf(GetNthLimitingShipStructure(i))) limiting.push_back(entity);
    return limiting;
}

void PillarSystem::CreateCurves(std::vector<tag_t>& curves) {
    // The type decides which inputs count: point pairs are ignored for ShipStructure, and
    // structures and direction for Points. Any other value adds no curves.
    switch (m_type) {
        case JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure: CreateCurvesByIntersectionPoints(curves, false, nullptr); break;
        case JA_PILLAR_SYSTEM_BUILDER_Types_Points: CreateCurvesByPoints(curves); break;
        default: break;
    }
}

void PillarSystem::CreateCurvesByPoints(std::vector<tag_t>& curves) {
    for (int i = 0; i < GetNumPointPairs(); ++i) {
        const PointPair* pair = GetNthPointPair(i);
        // An incomplete pair is passed over and the later pairs still get their lines, so the
        // curves can be fewer than the pairs and their positions need not agree.
        if (!pair || !pair->GetPoint1() || !pair->GetPoint2()) continue;
        double a[3], b[3];
        if (!POINT_ask(pair->GetPoint1(), a) || !POINT_ask(pair->GetPoint2(), b)) continue;
        const Math::Point3 p1{a[0], a[1], a[2]}, p2{b[0], b[1], b[2]};
        // The test below uses the squared length, so 1e-20 stands for a distance of 1e-10 in part
        // units. It is fixed and does not follow the system's distance tolerance.
        const Math::Vector3 d{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
        // Coinciding points give no pillar.
        if (PillarDot(d, d) <= 1e-20) continue;
        const tag_t line = Utils::CreateCurveFromPoints(p1, p2);
        if (!line) continue;
        AddCurve(line, pair->GetPoint1(), static_cast<int>(pair->GetPoint2()), false);
        curves.push_back(line);
        DISP_regenerate(line);
    }
}

bool PillarSystem::CreateCurvesByIntersectionPoints(std::vector<tag_t>& curves, bool firstOnly,
                                                    Math::Point3* first) {
    if (!m_direction) return false;
    std::vector<tag_t> limiting = AskLimitingEntities();
    double tolerances[2];
    Tolerances(tolerances);
    bool made = false;
    const int n = GetNumIntersectingShipStructures();
    // Each unordered pair is visited once and no structure meets itself. Three structures give
    // (1,0), (2,0), (2,1); a single one gives no pair and so no pillar.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            // The stored tags and the resolved entities are kept apart: the geometry is computed
            // on `a` and `b`, while AddCurve labels the line with `si` and `sj`.
            const tag_t si = GetNthIntersectingShipStructure(i), sj = GetNthIntersectingShipStructure(j);
            const tag_t a = PillarEntityOf(si), b = PillarEntityOf(sj);
            if (!a || !b) continue;
            std::vector<Math::Point3> feet;
            GetIntersectionPoints(a, b, limiting, m_direction, tolerances, feet);
            for (std::size_t k = 0; k < feet.size(); ++k) {
                Math::Point3 end;
                // This supplies the pillar's far end. For two bodies the feet were already tested
                // against the limits, but feet from curves were not, so here a foot without a
                // limit ahead is dropped.
                if (!FindProjectPointToLimitting(&feet[k], &end, limiting, m_direction, tolerances, nullptr)) continue;
                // This must come before the line is created: GetFirstPillarInfo asks for a foot
                // only, and no line may be left in the part or labelled for it.
                if (firstOnly) {
                    if (first) *first = feet[k];
                    return true;
                }
                const tag_t line = Utils::CreateCurveFromPoints(feet[k], end);
                if (!line) continue;
                // The label uses `k`, the foot's place among all feet of the pair, not a count of
                // lines made. If foot 0 of three reaches no limit, the lines are labelled 1 and 2,
                // so a skipped foot does not shift the others.
                AddCurve(line, si, sj, static_cast<int>(k), false);
                curves.push_back(line);
                DISP_regenerate(line);
                made = true;
            }
        }
    }
    return made;
}

void PillarSystem::GetIntersectionPoints(tag_t a, tag_t b, std::vector<tag_t>& limiting, tag_t direction,
                                         double tolerances[2], std::vector<Math::Point3>& points) {
    if (!a || !b) return;
    const tag_t bodyA = PillarKernelBodyOf(a), bodyB = PillarKernelBodyOf(b);
    // The kernel body decides the route: neither operand a body means curve with curve, one means
    // body with curve, two means body with body. Only the last looks at the limits.
    if (!bodyA && !bodyB) {
        Utils::CreatePointsFromCurveCurve(a, b, tolerances[0], points);
        return;
    }
    if (!bodyA || !bodyB) {
        Utils::CreatePointsFromBodyCurve(static_cast<int>(bodyA ? bodyA : bodyB), bodyA ? b : a, tolerances[0],
                                         points);
        return;
    }
    // Two bodies meet along curves; each curve gives the end that reaches
    // its limit the shorter way.
    std::vector<tag_t> curves;
    Utils::CreateCurvesFromBodyBody(static_cast<int>(bodyA), static_cast<int>(bodyB), tolerances, curves);
    // The meeting curves are working geometry and must not stay in the part. The feet are copied
    // out as points, so the curves can be deleted afterwards, and the catch deletes them too
    // before passing the exception on.
    try {
        for (tag_t curve : curves) {
            Math::Point3 s, e, ps, pe;
            if (!PillarCurveEnds(curve, &s, &e)) continue;
            const bool hasS = FindProjectPointToLimitting(&s, &ps, limiting, direction, tolerances, nullptr);
            const bool hasE = FindProjectPointToLimitting(&e, &pe, limiting, direction, tolerances, nullptr);
            if (!hasS && !hasE) continue;
            if (hasS && !hasE) {
                points.push_back(s);
                continue;
            }
            if (!hasS) {
                points.push_back(e);
                continue;
            }
            // Squared lengths are enough for comparing. If `s` is 3 from its limit and `e` is 5,
            // then 9 < 25 and `s` becomes the foot; equal lengths give `e`.
            const Math::Vector3 ws{ps.x - s.x, ps.y - s.y, ps.z - s.z}, we{pe.x - e.x, pe.y - e.y, pe.z - e.z};
            points.push_back(PillarDot(ws, ws) < PillarDot(we, we) ? s : e);
        }
    } catch (...) {
        Utils::DeleteEntitiesInTagVectorImmediately(curves);
        throw;
    }
    Utils::DeleteEntitiesInTagVectorImmediately(curves);
}

bool PillarSystem::FindProjectPointToLimitting(const Math::Point3* from, Math::Point3* to,
                                               std::vector<tag_t>& limiting, tag_t direction,
                                               const double* tolerances, tag_t* hit) {
    if (!direction || !from) return false;
    double d[3];
    if (!DIRR_ask_direction(direction, d)) return false;
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length <= 1e-10) return false;
    // With a unit direction, the dot product further down is a length in part units that can be
    // held against the tolerance. For a direction (0,0,2) and a limit 3 above the foot it gives 3,
    // where the raw vector would give 6.
    const Math::Vector3 unit{d[0] / length, d[1] / length, d[2] / length};
    const double toKernel = Units::PartToKernel(), toPart = Units::KernelToPart();
    const double tolerance = tolerances ? tolerances[0] : 0.0;

    Utils::TemporaryEntityHolder made(true);
    const double location[3] = {from->x * toKernel, from->y * toKernel, from->z * toKernel};
    const double along[3] = {unit.x, unit.y, unit.z};
    // The line is unbounded both ways and the range query knows no "ahead", so points behind the
    // foot also come back and are sorted out by the dot product test below.
    tag_t line = NULL_TAG;
    QG_LINE_create(location, along, &line);
    made.AddKernelEntity(static_cast<int>(line));

    bool found = false;
    double best = 0;
    Math::Point3 bestPoint{};
    tag_t bestObject = NULL_TAG;
    for (tag_t object : limiting) {
        if (!object) continue;
        int result = 0;
        QG_range_2_t range{};
        if (const tag_t body = PillarKernelBodyOf(object)) {
            QG_TOPOL_range_geom(body, line, nullptr, &result, &range);
        } else {
            // Declared inside this branch so that a plane or point made for the limit lives
            // through the range call and is let go before the next object.
            Utils::TemporaryEntityHolder geometryHeld(true);
            const tag_t geometry = PillarLimitGeometry(object, geometryHeld);
            if (!geometry) continue;
            QG_GEOM_range(geometry, line, nullptr, &result, &range);
        }
        if (result != QG_range_result_found) continue;
        // The first end of the range lies on the first argument, the limiting object, so the
        // pillar ends on the structure. It comes in kernel units and is scaled back before it is
        // compared with `from`.
        const double* at = range.ends[0].vector;
        const Math::Point3 p{at[0] * toPart, at[1] * toPart, at[2] * toPart};
        const Math::Vector3 w{p.x - from->x, p.y - from->y, p.z - from->z};
        // A limit at the foot itself (or behind it) ends no pillar.
        if (PillarDot(w, unit) <= tolerance) continue;
        const double distance = std::sqrt(PillarDot(w, w));
        // The strict comparison keeps the earlier object on a tie. With the foot at z = 0,
        // direction +Z, tolerance 0.01 and limits at z = -2, 8 and 3, the first is dropped, 8 is
        // taken, then 3 replaces it.
        if (found && !(distance < best)) continue;
        found = true;
        best = distance;
        bestPoint = p;
        bestObject = object;
    }
    if (!found) return false;
    if (to) *to = bestPoint;
    if (hit) *hit = bestObject;
    return true;
}

bool PillarSystem::FindProjectPoint(const Math::Point3* from, Math::Point3* to, tag_t* hit) {
    if (!m_direction) return false;
    std::vector<tag_t> limiting = AskLimitingEntities();
    double tolerances[2];
    Tolerances(tolerances);
    return FindProjectPointToLimitting(from, to, limiting, m_direction, tolerances, hit);
}

bool PillarSystem::GetFirstPillarInfo(Math::Point3* start, Math::Vector3* direction) {
    if (m_type == JA_PILLAR_SYSTEM_BUILDER_Types_Points) {
        // Only the first pair is considered: if it is missing or its points cannot be read, the
        // answer is false even when a later pair would give a pillar.
        const PointPair* pair = GetNumPointPairs() > 0 ? GetNthPointPair(0) : nullptr;
        double a[3], b[3];
        if (!pair || !POINT_ask(pair->GetPoint1(), a) || !POINT_ask(pair->GetPoint2(), b)) return false;
        Math::Vector3 d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double length = std::sqrt(PillarDot(d, d));
        if (length > 1e-10) d = {d.x / length, d.y / length, d.z / length};
        if (start) *start = {a[0], a[1], a[2]};
        if (direction) *direction = d;
        return true;
    }
    if (m_type != JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure) return false;
    double d[3];
    if (!m_direction || !DIRR_ask_direction(m_direction, d)) return false;
    // Stays empty, since the search with `firstOnly` returns before it adds a curve.
    std::vector<tag_t> none;
    Math::Point3 foot;
    if (!CreateCurvesByIntersectionPoints(none, true, &foot)) return false;
    if (start) *start = foot;
    if (direction) *direction = {d[0], d[1], d[2]};
    return true;
}

// --- solids --------------------------------------------------------------------------------

void PillarSystem::CreateSolidBodies(std::vector<int>& bodies, bool regenerate) {
    std::vector<tag_t> curves;
    // Declared at function level so that fresh axes outlast the sweep at the end, which still
    // reads them as guide curves. Output curves from GetAllCurves are not put in it, as they
    // belong to the feature.
    Utils::TemporaryEntityHolder held;
    if (regenerate) {
        CreateCurves(curves);
        if (!curves.empty()) held.AddTags(static_cast<int>(curves.size()), curves.data());
    } else {
        GetAllCurves(curves);
    }
    std::vector<std::pair<std::vector<tag_t>, tag_t>> pairs{{curves, NULL_TAG}};
    std::vector<int> extra;
    CreateSolidBodiesWithCurveAndStock(pairs, extra, nullptr, m_stockData, bodies);
}

void PillarSystem::CreateSolidBodiesWithCurveAndStock(std::vector<std::pair<std::vector<tag_t>, tag_t>>& pairs,
                                                      std::vector<int>&, StiffenerStock*, tag_t stockData,
                                                      std::vector<int>& bodies) {
    // Without an angle, a pair or a section sketch, the method returns quietly and leaves `bodies`
    // as it was; ImplementCheck is what reports a missing angle or stock.
    if (!m_orientationAngle || pairs.empty()) return;
    const tag_t sketch = AskSectionSketch(stockData);
    if (!sketch) return;
    // The section's y axis follows the part of Y (a near-vertical pillar) or
    // Z (any other) that is perpendicular to the pillar.
    const double cos45 = std::sqrt(2.0) * 0.5;
    for (tag_t axis : pairs.front().first) {
        Math::Point3 p0, p1;
        if (!PillarCurveEnds(axis, &p0, &p1)) continue;
        Math::Vector3 d{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const double squared = PillarDot(d, d);
        if (squared <= 1e-20) continue;
        const double length = std::sqrt(squared);
        d = {d.x / length, d.y / length, d.z / length};
        // |d.z| above 0.7071 means the pillar is within 45 degrees of vertical. Switching there
        // keeps the reference at least 45 degrees away from the pillar, so the cross products
        // below cannot collapse to zero.
        const Math::Vector3 reference = std::fabs(d.z) > cos45 ? Math::Vector3{0, 1, 0} : Math::Vector3{0, 0, 1};
        // For a unit `d` this is the reference less its part along the pillar. A vertical d =
        // (0,0,1) with Y gives (0,1,0); a leaning d = (0.866,0,0.5) with Z gives (-0.433,0,0.75),
        // which is square to `d`.
        const Math::Vector3 across = PillarCross(PillarCross(d, reference), d);
        Utils::TemporaryEntityHolder held;
        // The line carries the direction to the maker, so its length, between about 0.71 and 1,
        // has no meaning of its own. It is held per axis and must exist until CreateQgBody has
        // run.
        const tag_t orientation = Utils::CreateCurveFromPoints(p0, {p0.x + across.x, p0.y + across.y, p0.z + across.z});
        held.AddTags(1, &orientation);
        PillarMaker maker;
        maker.SetMainStock(sketch);
        maker.SetPlacementMethod(JA_PILLAR_BUILDER_CreationMethod_SpecifyLine);
        maker.SetGuideCurve(axis);
        maker.SetAngularDim(m_orientationAngle);
        maker.SetOrientationLine(orientation);
        maker.SetDistanceTolerance(m_distanceTolerance);
        maker.SetAngularTolerance(m_angleTolerance);
        std::vector<tag_t> made;
        maker.CreateQgBody(made);
        // Bodies are appended, so whatever the caller already had in the list stays in front, and
        // one axis may add none or several.
        for (tag_t body : made) bodies.push_back(static_cast<int>(body));
    }
}

// --- parents, expressions, check ---------------------------------------------------------

void PillarSystem::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    // Unset tags are filtered here, so an empty direction or a half-filled point pair adds no
    // parent. The inputs are added whatever the type, including those the current type does not
    // use.
    auto add = [&](tag_t t) {
        if (t) GetParentsOfTag(record, t, mode, parents);
    };
    for (int i = 0; i < GetNumIntersectingShipStructures(); ++i) add(GetNthIntersectingShipStructure(i));
    for (int i = 0; i < GetNumLimitingShipStructures(); ++i) add(GetNthLimitingShipStructure(i));
    add(m_direction);
    for (int i = 0; i < GetNumPointPairs(); ++i)
        if (const PointPair* pair = GetNthPointPair(i)) {
            add(pair->GetPoint1());
            add(pair->GetPoint2());
        }
}

void PillarSystem::ImplementAskUiParents(const FEATURE_RECORD*, int* count, CMCP_parent_select_c** parents) const {
    if (!count || !parents) return;
    // A tag must still lead to an object to be offered, so a set but dead reference is left out of
    // the list. `count` and `parents` are passed on to each append, so the entries add up across
    // both loops.
    auto add = [&](tag_t object, const char* label) {
        if (object && OM::TAG_ask_pointer_of_tag(object)) CMCP_append_parent_select(parents, count, object, label);
    };
    for (int i = 0; i < GetNumIntersectingShipStructures(); ++i)
        add(GetNthIntersectingShipStructure(i), "Select Intersection Ship Structure");
    for (int i = 0; i < GetNumLimitingShipStructures(); ++i)
        add(GetNthLimitingShipStructure(i), "Select Limiting Ship Structure");
}

void PillarSystem::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                    std::vector<UString>& descriptions) const {
    // Both vectors grow together so that an expression and its description share an index; with no
    // angle neither gets an entry.
    if (!m_orientationAngle) return;
    exps.push_back(m_orientationAngle);
    descriptions.emplace_back("Orientation Angle");
}

void PillarSystem::ImplementCheck(const FEATURE_RECORD* record, OM_check_control_s* control) const {
    if (!control) return;
    // Reports do not stop the check, so one run names all missing inputs. An empty ShipStructure
    // system gives five: stock, angle, intersecting, limiting and direction. An empty Points
    // system gives three.
    auto report = [&](const OM::AttributeId& attribute, const char* text) {
        OM_check_report(control, this, &attribute, kPillarCheckSeverity, PillarRecordText(record, text));
    };
    if (!m_stockData) report(m_stockDataAttId, "specified invalid stock data");
    if (!m_orientationAngle) report(m_orientationAngleAttId, "specified invalid orientation angle");
    if (m_type == JA_PILLAR_SYSTEM_BUILDER_Types_ShipStructure) {
        if (GetNumIntersectingShipStructures() == 0)
            report(m_intersectingShipStructureAttId, "specified invalid intersecting ship structure");
        if (GetNumLimitingShipStructures() == 0)
            report(m_limitingShipStructureAttId, "specified invalid limiting ship structure");
        if (!m_direction) report(m_directionAttId, "specified invalid direction");
    } else if (m_type == JA_PILLAR_SYSTEM_BUILDER_Types_Points) {
        if (GetNumPointPairs() == 0) report(m_pointPairListAttId, "specified invalid point pairs");
    }
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
