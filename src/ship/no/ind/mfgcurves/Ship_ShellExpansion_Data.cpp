// The working records of a shell expansion and the plane map's upkeep.
#include "ship/no/ind/mfgcurves/Ship_ShellExpansion_Data.h"

#include <cmath>
#include <utility>
#include <vector>

#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Fills and releases the records a shell expansion works on. A plane record owns its kernel plane
// and up to two girths, a curve record owns its curve, and both delete them when they go. The map
// holds the plane records in ascending X order and treats positions within its comparator's
// tolerance as one. Once the girths and their ship-space starts are set, the last function walks
// that order and lifts starts where sections fall into two pieces.
const double kEpsilon = 1e-10;

void deleteEntity(tag_t entity) {
    if (!entity) return;
    try {
        QG_ENTITY_delete(1, &entity);
    } catch (const Error::Exception&) {
        // Already gone with its owner: nothing left to release.
    }
}

void endPoint(tag_t curve, bool atEnd, double p[3]) {
    QG_INTERVAL_t interval;
    QG_CURVE_ask_interval(curve, &interval);
    QG_CURVE_eval(curve, interval.value[atEnd ? 1 : 0], 0, p);
}

}  // namespace

ShellExpansionPlaneData::ShellExpansionPlaneData(double position, tag_t framePlane, int additionalIndex)
    : m_position(position), m_framePlane(framePlane), m_additionalIndex(additionalIndex) {
    for (int i = 0; i < 2; ++i) {
        m_developedStart[i] = std::make_unique<Math::Point3>();
        m_developedEnd[i] = std::make_unique<Math::Point3>();
    }
    QG_AXIS2_sf_t basis = {{position, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    QG_PLANE_create(&basis, &m_plane);
}

ShellExpansionPlaneData::~ShellExpansionPlaneData() {
    deleteEntity(m_plane);
    deleteEntity(m_girths[0]);
    deleteEntity(m_girths[1]);
}

void ShellExpansionPlaneData::SetGirth(int i, tag_t girth) {
    // Passing the girth already held keeps it; without the second test the record would delete the
    // entity and go on holding its tag.
    if (m_girths[i] && m_girths[i] != girth) deleteEntity(m_girths[i]);
    m_girths[i] = girth;
}

void ShellExpansionPlaneData::ClearGirths() {
    SetGirth(0, NULL_TAG);
    SetGirth(1, NULL_TAG);
    m_twoPieces = false;
}

void ShellExpansionPlaneData::SwapGirths() {
    // The points change places by pointer, so a reference taken from DevelopedStart or
    // DevelopedEnd earlier stays with its point and belongs to the other index afterwards.
    std::swap(m_girths[0], m_girths[1]);
    std::swap(m_developedStart[0], m_developedStart[1]);
    std::swap(m_developedEnd[0], m_developedEnd[1]);
}

double ShellExpansionPlaneData::GirthLength(int i) const {
    if (!m_girths[i]) return 0.0;
    QG_INTERVAL_t interval;
    QG_CURVE_ask_interval(m_girths[i], &interval);
    return interval.value[1];
}

ShellExpansionCurveData::ShellExpansionCurveData(tag_t source, tag_t curve, bool outline, double precision)
    : m_source(source), m_curve(curve), m_outline(outline), m_precision(precision) {
    if (!source) return;
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(source, &type, &subtype);
    m_isCurve = !(type == OBJ_TYPE_SOLID_BODY && (subtype == OBJ_SUBTYPE_FACE || subtype == OBJ_SUBTYPE_EDGE));
    // Declared outside the try block so that the deletion at the end reaches the wire body whether
    // or not a kernel call failed in between.
    tag_t wire = NULL_TAG;
    try {
        int cls = 0;
        QG_ENTITY_ask_class(curve, &cls);
        logical isCurve = false;
        QG_CLASS_is_subclass(cls, QG_CLASS_curve, &isCurve);
        if (!isCurve) return;
        QG_INTERVAL_t interval;
        QG_CURVE_ask_interval(curve, &interval);
        double start[3], end[3];
        QG_CURVE_eval(curve, interval.value[0], 0, start);
        QG_CURVE_eval(curve, interval.value[1], 0, end);
        m_startX = start[0];
        m_endX = end[0];
        m_closed = std::fabs(start[0] - end[0]) <= kEpsilon && std::fabs(start[1] - end[1]) <= kEpsilon &&
                   std::fabs(start[2] - end[2]) <= kEpsilon;
        try {
            QG_make_wire_body_o_t options = {1, 1e-6, false, false};
            QG_CURVE_make_wire_body(1, &curve, &interval, &options, &wire, nullptr, nullptr, nullptr);
            // The first direction decides the extreme and the other two settle ties. Searching
            // along +X gives the greatest X and along -X the least; only the X coordinate of the
            // point found is used.
            const double px[3] = {1, 0, 0}, mx[3] = {-1, 0, 0}, py[3] = {0, 1, 0}, pz[3] = {0, 0, 1};
            double at[3];
            tag_t topol = NULL_TAG;
            QG_BODY_find_extreme(wire, px, py, pz, at, &topol);
            m_maxX = at[0];
            QG_BODY_find_extreme(wire, mx, py, pz, at, &topol);
            m_minX = at[0];
        } catch (Error::Exception& e) {
            // A curve no wire body is made of (a closed one) still has its
            // X range: its tight box gives it.
            e.Acknowledge();
            QG_BOX_t box;
            QG_CURVE_find_box(curve, interval, &box);
            m_minX = box.coord[0];
            m_maxX = box.coord[3];
        }
        // An extreme inside the curve is drawn in a little, so that the
        // plane put there cuts the curve instead of touching it.
        const double inwards = 0.01 * MODL_ask_distance_tolerance() * Units::PartToKernel();
        auto atAnEnd = [&](double x) {
            return std::fabs(x - m_startX) <= inwards || std::fabs(x - m_endX) <= inwards;
        };
        // An extreme at an end of the curve stays exact. With a distance tolerance of 0.01 and a
        // unit factor of 0.001, an inner maximum moves in by 0.01 * 0.01 * 0.001 = 1e-7.
        if (!atAnEnd(m_maxX)) m_maxX -= inwards;
        if (!atAnEnd(m_minX)) m_minX += inwards;
    } catch (const Error::Exception&) {
        // The record keeps what was filled so far.
    }
    deleteEntity(wire);
}

ShellExpansionCurveData::~ShellExpansionCurveData() { deleteEntity(m_curve); }

ShellExpansionPlaneMap* ShellExpansionCreatePlaneMap(double tolerance) {
    ShellExpansionPlaneLess less;
    less.tolerance = tolerance;
    return new ShellExpansionPlaneMap(less);
}

bool ShellExpansionInsertPlane(ShellExpansionPlaneMap& map, double position, tag_t framePlane, int additionalIndex) {
    // With a tolerance of 0.5, positions 10 and 10.4 are one key, as neither lies more than 0.5
    // below the other. The record inserted first stays, with its own position and frame plane.
    if (map.count(position)) return false;
    map.emplace(position, std::make_shared<ShellExpansionPlaneData>(position, framePlane, additionalIndex));
    return true;
}

ShellExpansionPlaneData* ShellExpansionFindPlane(ShellExpansionPlaneMap& map, double position) {
    auto it = map.find(position);
    return it == map.end() ? nullptr : it->second.get();
}

void ShellExpansionJoinTwoPieceRuns(ShellExpansionPlaneMap& map) {
    std::vector<ShellExpansionPlaneData*> planes;
    for (auto& [at, plane] : map)
        if (plane->GetGirth(0)) planes.push_back(plane.get());
    if (planes.empty()) return;
    const int n = static_cast<int>(planes.size());
    // The height b is that of the last single section before a run; a run that begins at the first
    // plane is compared with that plane's own start. The index a marks the first plane of the
    // current run, -1 outside one.
    double b = planes.front()->DevelopedStart(0).z;
    int a = -1;
    for (int i = 0; i < n; ++i) {
        ShellExpansionPlaneData* p = planes[i];
        if (!p->IsTwoPieces()) {
            b = p->DevelopedStart(0).z;
            continue;
        }
        if (a < 0) a = i;
        ShellExpansionPlaneData* next = i + 1 < n ? planes[i + 1] : nullptr;
        if (next && next->IsTwoPieces()) continue;
        const double h = (next ? next : p)->DevelopedStart(0).z;
        // Lift the side of the run whose neighbour the lower piece's excess
        // length would otherwise overlap.
        const bool forwards = b >= h - kEpsilon;
        const int start = forwards ? i : a;
        ShellExpansionPlaneData* s = planes[start];
        double end2[3];
        endPoint(s->GetGirth(1), true, end2);
        // How far the second piece, laid out straight at its full length, reaches above its true
        // end. A start at 2 with length 5 and an end at 6 gives 2 + 5 - 6 = 1.
        const double shift = s->DevelopedStart(1).z + s->GirthLength(1) - end2[2];
        bool afterSingle = false;
        // Goes from the run's edge outwards to the last plane on that side, so all that lies
        // beyond is lifted by the same amount. Second pieces move only past a single section, that
        // is, in other runs.
        for (int j = start; j >= 0 && j < n; j += forwards ? 1 : -1) {
            ShellExpansionPlaneData* q = planes[j];
            q->DevelopedStart(0).z += shift;
            if (q->IsTwoPieces() && afterSingle) q->DevelopedStart(1).z += shift;
            if (!q->IsTwoPieces()) afterSingle = true;
        }
        b = 0;
        a = -1;
    }
}

}  // namespace Ship
}  // namespace Vemo
