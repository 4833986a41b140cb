// The pillar maker's construction: section wires from the stocks' sketches,
// the straight path, planar section sheets placed on the path, and the
// extrusion of the sheets piece by piece into the pillar's solids.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/steel/Ship_PillarMaker.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/kernel_develop.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/om_undo.h"
#include "vemo/sc.h"
#include "vemo/sketch.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

// Builds the pillar's solids from its section sketches in a fixed chain of steps. Each stock's
// curves become a wire, each wire becomes a planar sheet moved onto a straight path wire, and each
// sheet is extruded over its own stretch of the axis before three solids are united. The steps
// pass their results through the maker's members, so they must run in the order CreateQgBody gives
// them. Temporary curves, lines and transforms are deleted in the step that made them, while wires
// and sheets stay with the maker until ReleaseWorkState. Finished bodies go only into the caller's
// vector.
const char* const kPillarMakerSource = "src/ship/no/ind/Ship_PillarMaker";

[[noreturn]] void PillarRaise(int line, int code) { ERROR_raise(kPillarMakerSource, line, code, nullptr); }

// Skipping entities that are no longer alive lets the cleanup paths pass lists whose members a
// kernel operation may already have consumed. The kernel is not called for an empty list.
void PillarDeleteLive(const std::vector<tag_t>& entities) {
    std::vector<tag_t> live;
    for (tag_t e : entities)
        if (Kernel::Alive(e)) live.push_back(e);
    if (!live.empty()) QG_ENTITY_delete(static_cast<int>(live.size()), live.data());
}

// The tag is cleared through the reference, so releasing the same member again cannot reach an
// entity that later gets the same tag.
void PillarRelease(tag_t& entity) {
    PillarDeleteLive({entity});
    entity = NULL_TAG;
}

// A unit copy of the vector; false for a zero vector.
bool PillarUnit(const Math::Vector3& v, double u[3]) {
    u[0] = v.x, u[1] = v.y, u[2] = v.z;
    return Kernel::Unitise(u, 1e-300);
}

// The sheet copied in place of a piece too short to extrude, moved along the
// direction to where the piece lies.
tag_t PillarCopySheet(tag_t sheet, const double direction[3], double at) {
    tag_t copy = NULL_TAG;
    QG_ENTITY_copy(sheet, &copy);
    try {
        if (std::fabs(at) > 1e-12) {
            // The direction must be a unit vector, as the shift is the direction times the
            // distance; the translation stands in the last column.
            const double m[4][4] = {{1, 0, 0, direction[0] * at},
                                    {0, 1, 0, direction[1] * at},
                                    {0, 0, 1, direction[2] * at},
                                    {0, 0, 0, 1}};
            tag_t move = NULL_TAG;
            QG_TRANSF_create(m, &move);
            try {
                QG_BODY_transform(copy, move, 0.0);
            } catch (...) {
                // Two handlers share the cleanup: this one removes the transform, and the outer
                // one removes the copy as the exception passes through it.
                PillarDeleteLive({move});
                throw;
            }
            PillarDeleteLive({move});
        }
        QG_TOPOL_delete_redundant(copy);
        QG_BODY_reset_precision(copy);
    } catch (...) {
        PillarDeleteLive({copy});
        throw;
    }
    return copy;
}

}  // namespace

// A wire that has become a sheet is cleared from its member and listed only in m_profileList, so
// each entity is released from one place. The result body is left alone because the caller owns
// it.
void PillarMaker::ReleaseWorkState() {
    PillarRelease(m_pathWireBody);
    PillarRelease(m_startCapWireBody);
    PillarRelease(m_mainWireBody);
    PillarRelease(m_endCapWireBody);
    PillarDeleteLive(m_profileList);
    m_profileList.clear();
}

void PillarMaker::CreateQgBody(std::vector<tag_t>& bodies) {
    bodies.clear();
    // A maker runs once; what a previous run left is released first.
    ReleaseWorkState();
    m_resultBody = NULL_TAG;
    // The order of these steps matters. The sheets need both their wires and the path wire, and
    // the extrusion needs the sheets in the profile list in the order start cap, main, end cap.
    CreateQgStartCapSectionWireBody();
    CreateQgMainSectionWireBody();
    CreateQgEndCapSectionWireBody();
    CreateQgPathWirebody();
    CreateCrossSectionQgBodies();
    CreateQgExtrudeBody(bodies);
    // The extrusion returns without bodies when the number of sheets is neither one nor three, and
    // that case becomes an error here.
    if (bodies.empty()) PillarRaise(__LINE__, MODL_ERR_KERNEL_QUERY);
}

// Without caps no cap section is read; symmetric caps are both cut from the
// start cap's section.
void PillarMaker::CreateQgStartCapSectionWireBody() {
    if (m_supportCapOptions == JA_PILLAR_BUILDER_CapOptions_None) return;
    m_startCapWireBody = CreateQgSectionWireBody(m_startCapStock);
}
void PillarMaker::CreateQgMainSectionWireBody() { m_mainWireBody = CreateQgSectionWireBody(m_mainStock); }
void PillarMaker::CreateQgEndCapSectionWireBody() {
    if (m_supportCapOptions == JA_PILLAR_BUILDER_CapOptions_None) return;
    const bool symmetric = m_supportCapOptions == JA_PILLAR_BUILDER_CapOptions_Symmetric;
    // With symmetric caps the start cap's sketch is converted a second time, so each cap gets its
    // own wire and later its own sheet to place and extrude.
    m_endCapWireBody = CreateQgSectionWireBody(symmetric ? m_startCapStock : m_endCapStock);
}

tag_t PillarMaker::CreateQgSectionWireBody(tag_t stock) {
    // A missing stock is no error at this point. It gives no wire, hence no sheet, and shows up
    // only as a shorter profile list when the extrusion counts its sheets.
    if (!stock) return NULL_TAG;
    const FEATURE_RECORD* record = frec_by_eid(stock);
    int n = 0;
    tag_t* array = nullptr;
    if (!record || SC_CURVE_ask_feature_curves(record, &n, &array) != 0 || n <= 0) {
        SM_free(array);
        PillarRaise(__LINE__, MODL_ERR_SECTION_SKETCH);
    }
    const std::vector<tag_t> members = Kernel::Take(n, array);
    const double scale = Units::PartToKernel();

    // These two lists run in parallel: the interval at an index bounds the curve at the same
    // index, so a skipped member must add to neither.
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    for (tag_t member : members) {
        tag_t curve = NULL_TAG;
        double start[3] = {0, 0, 0}, end[3] = {0, 0, 0};
        int status = 0;
        try {
            status = SKETCH_ask_kernel_curve(member, scale, &curve, start, end);
        } catch (Error::Exception& e) {
            // A raised error and a returned status are brought into one variable, so that the
            // members to be skipped are recognised whichever way the call reports them.
            e.Acknowledge();
            status = e.askCode();
        }
        // Points and construction members stand for no edge of the section.
        if (status == SKETCH_ERR_POINT_MEMBER || status == ERROR_CONSTRUCTION_GEOMETRY || status == 16) {
            // The call may have made a curve before reporting the status, so it is deleted before
            // the member is skipped.
            PillarDeleteLive({curve});
            continue;
        }
        if (status != 0 || !curve) {
            // The current curve is not yet in the list here and needs its own deletion next to
            // those collected so far.
            PillarDeleteLive({curve});
            PillarDeleteLive(curves);
            PillarRaise(__LINE__, FEATURE_ERR_CURVE_CONVERSION);
        }
        curves.push_back(curve);
        QG_INTERVAL_t interval{};
        // Each end point of the sketch curve is projected onto the kernel curve to find its
        // parameter, the start giving value 0 of the interval and the end value 1.
        const double* ends[2] = {start, end};
        for (int i = 0; i < 2; ++i) {
            int result = 0;
            QG_range_1_t range{};
            bool found = false;
            try {
                QG_GEOM_range_vector(curve, ends[i], nullptr, &result, &range);
                double precision = 0.0;
                QG_SESSION_ask_precision(&precision);
                // An end may lie off its curve by at most 1e-6 plus the session precision, in
                // kernel units. A range call that raises leaves the flag false and is treated as
                // an end that is too far away.
                found = result == QG_range_result_found && range.distance <= 1e-6 + precision;
            } catch (Error::Exception& e) {
                e.Acknowledge();
            }
            if (!found) {
                // The current curve was added to the list before its ends were tested, so this one
                // call covers it too.
                PillarDeleteLive(curves);
                PillarRaise(__LINE__, MODL_ERR_SECTION_SKETCH);
            }
            interval.value[i] = range.end.parameters[0];
        }
        intervals.push_back(interval);
    }
    // A sketch made up only of points and construction members passes the loop without error and
    // is caught here.
    if (curves.empty()) PillarRaise(__LINE__, MODL_ERR_SECTION_SKETCH);

    tag_t wire = NULL_TAG;
    int nEdges = 0;
    tag_t* edges = nullptr;
    int* edgeIndex = nullptr;
    try {
        QG_make_wire_body_o_t options{1, 1e-6, 0, 0};
        QG_CURVE_make_wire_body(static_cast<int>(curves.size()), curves.data(), intervals.data(), &options, &wire,
                                &nEdges, &edges, &edgeIndex);
    } catch (...) {
        PillarDeleteLive(curves);
        throw;
    }
    SM_free(edges);
    SM_free(edgeIndex);
    // On success, too, any curve still alive is deleted, so the wire is the only entity this
    // method hands back.
    PillarDeleteLive(curves);
    return wire;
}

// Calculate measures from the start point along z, so the line is laid through that point along
// the unit z and the scaled axial positions serve as its parameters.
void PillarMaker::CreateQgPathWirebody() {
    Math::Point3 origin;
    Math::Vector3 x, y, z;
    double pathStart = 0, mainStart = 0, mainEnd = 0, pathEnd = 0;
    Calculate(origin, x, y, z, pathStart, mainStart, mainEnd, pathEnd);
    const double scale = Units::PartToKernel();
    double dir[3];
    if (!PillarUnit(z, dir)) PillarRaise(__LINE__, MODL_ERR_KERNEL_QUERY);
    const double point[3] = {origin.x * scale, origin.y * scale, origin.z * scale};
    tag_t line = NULL_TAG;
    QG_LINE_create(point, dir, &line);
    QG_INTERVAL_t interval{};
    if (std::fabs(pathStart - pathEnd) < m_distanceTolerance * scale + 1e-10) {
        // Start and end coincide: a short stub still tells the sections
        // where they sit and which way the pillar runs.
        interval.value[0] = 0.0;
        interval.value[1] = 0.05;
    } else {
        // The interval must rise even when the pillar runs backwards. A path from 0 to -100 gives
        // the interval from -100 to 0, times the scale, and the line keeps the direction of z.
        interval.value[0] = std::min(pathStart, pathEnd) * scale;
        interval.value[1] = std::max(pathStart, pathEnd) * scale;
    }
    try {
        QG_CURVE_make_wire_body(1, &line, &interval, nullptr, &m_pathWireBody, nullptr, nullptr, nullptr);
    } catch (...) {
        PillarDeleteLive({line});
        throw;
    }
    PillarDeleteLive({line});
    if (RDEBUG_ask_check_level() >= 1 && RDEBUG_is_token_on("Ship_PillarMaker"))
        RDEBUG_output_body(m_pathWireBody, "Path Wirebody");
}

void PillarMaker::CreateCrossSectionQgBodies() {
    CreateCrossSectionQgBody(m_startCapWireBody);
    CreateCrossSectionQgBody(m_mainWireBody);
    CreateCrossSectionQgBody(m_endCapWireBody);
}

// A section that gave no wire is passed over, which is how a maker without caps ends up with the
// main sheet alone.
void PillarMaker::CreateCrossSectionQgBody(tag_t& wire) {
    if (!m_pathWireBody || !wire) return;
    std::vector<tag_t> edges = Kernel::BodyEdges(wire);
    if (edges.empty()) PillarRaise(__LINE__, MODL_ERR_KERNEL_QUERY);
    // The wire's edges are brought into line with the first one before the face is made, because
    // the face is built from that edge and a single sense.
    QG_EDGE_propagate_orientation(edges.front());
    // The wire becomes the sheet in place: from here on the tag names the
    // sheet, which joins the profile list.
    const logical sense = 1;
    tag_t face = NULL_TAG;
    QG_EDGE_make_faces_from_wire(1, &edges.front(), &sense, nullptr, &face);
    int check = 0;
    QG_FACE_attach_surf_fitting(face, 1, &check);
    QG_TOPOL_delete_redundant(wire);
    QG_BODY_reset_precision(wire);
    // Ownership moves from the wire member to the profile list before the sheet is placed. If the
    // placement raises, the sheet is still released, and released once.
    tag_t sheet = wire;
    wire = NULL_TAG;
    m_profileList.push_back(sheet);

    double origin[3], orientation[3];
    GetCrossSectionOrientationVector(origin, orientation);
    TransformBodyToPathUsingVector(sheet, origin, orientation);
}

// The y axis of the placement fixes how the section is turned about the path. Its scaling does no
// harm, because the transform uses only its direction.
void PillarMaker::GetCrossSectionOrientationVector(double origin[3], double orientation[3]) const {
    Math::Point3 start;
    Math::Vector3 x, y, z;
    double a = 0, b = 0, c = 0, d = 0;
    Calculate(start, x, y, z, a, b, c, d);
    const double scale = Units::PartToKernel();
    origin[0] = start.x * scale, origin[1] = start.y * scale, origin[2] = start.z * scale;
    orientation[0] = y.x * scale, orientation[1] = y.y * scale, orientation[2] = y.z * scale;
}

void PillarMaker::TransformBodyToPathUsingVector(tag_t sheet, const double origin[3], const double orientation[3]) {
    int result = 0;
    QG_range_1_t range{};
    // The nearest entity on the path depends on the caps. Without an outside cap the start point
    // is an end of the wire and can be reported as a vertex; with a start cap of -5 the path
    // begins at -5 and the point lies inside an edge.
    QG_TOPOL_range_vector(m_pathWireBody, origin, nullptr, &result, &range);
    tag_t topol = range.end.entity;
    tag_t edge = NULL_TAG;
    if (Kernel::IsSubclass(topol, QG_CLASS_edge)) {
        edge = topol;
    } else if (Kernel::IsSubclass(topol, QG_CLASS_vertex)) {
        int n = 0;
        tag_t* oriented = nullptr;
        logical* senses = nullptr;
        QG_VERTEX_ask_oriented_edges(topol, &n, &oriented, &senses);
        std::vector<tag_t> vertexEdges = Kernel::Take(n, oriented);
        SM_free(senses);
        if (vertexEdges.empty()) PillarRaise(__LINE__, MODL_ERR_KERNEL_QUERY);
        // The path is one straight edge, so the first edge at the vertex gives the direction
        // wanted.
        edge = vertexEdges.front();
    }
    double tangent[3] = {0, 0, 0};
    if (edge) {
        tag_t curve = NULL_TAG;
        QG_EDGE_ask_curve(edge, &curve);
        double t = 0.0;
        // The tangent is taken at the point found on the path, and that same point, not the given
        // origin, becomes the origin of the transform.
        QG_CURVE_parameterise_vector(curve, range.end.vector, &t);
        double p[3];
        QG_CURVE_eval_with_tangent(curve, t, 0, p, tangent);
    }
    tag_t transform = CreateCrossSectionTransform(range.end.vector, orientation, tangent);
    try {
        QG_BODY_transform(sheet, transform, m_distanceTolerance * Units::PartToKernel());
    } catch (...) {
        PillarDeleteLive({transform});
        throw;
    }
    PillarDeleteLive({transform});
}

// Builds a right-handed frame from the path direction and the orientation, with the axes as the
// columns of the matrix. The orientation need not be a unit vector or square to the path, since y
// is rebuilt from z and x, but it must not be parallel to the path.
tag_t PillarMaker::CreateCrossSectionTransform(const double origin[3], const double orientation[3],
                                               const double tangent[3]) const {
    // The section's normal points against the path. For a tangent of (0,0,1) and an orientation of
    // (0,1,0), z is (0,0,-1), x is (-1,0,0) and y is (0,1,0).
    double zAxis[3] = {-tangent[0], -tangent[1], -tangent[2]};
    double xAxis[3], yAxis[3];
    Kernel::Unitise(zAxis, 0.0);
    Kernel::Cross(orientation, zAxis, xAxis);
    Kernel::Unitise(xAxis, 0.0);
    Kernel::Cross(zAxis, xAxis, yAxis);
    Kernel::Unitise(yAxis, 0.0);
    const double m[4][4] = {{xAxis[0], yAxis[0], zAxis[0], origin[0]},
                            {xAxis[1], yAxis[1], zAxis[1], origin[1]},
                            {xAxis[2], yAxis[2], zAxis[2], origin[2]},
                            {0, 0, 0, 1}};
    tag_t transform = NULL_TAG;
    QG_TRANSF_create(m, &transform);
    return transform;
}

void PillarMaker::CreateQgExtrudeBody(std::vector<tag_t>& bodies) {
    bodies.clear();
    const double scale = Units::PartToKernel();
    Math::Point3 origin;
    Math::Vector3 x, y, z;
    double pathStart = 0, mainStart = 0, mainEnd = 0, pathEnd = 0;
    Calculate(origin, x, y, z, pathStart, mainStart, mainEnd, pathEnd);
    double dir[3];
    if (!PillarUnit(z, dir)) PillarRaise(__LINE__, MODL_ERR_KERNEL_QUERY);
    // Positions along the extrusion direction, measured from the sheets
    // (which sit at the start point).
    const double sign = mainEnd < mainStart - 1e-10 ? -1.0 : 1.0;
    // Turning the direction together with the positions keeps the main piece running forwards. A
    // main piece from -10 to -90 along z becomes one from 10 to 90 along the reversed direction.
    for (double& d : dir) d *= sign;

    struct Piece {
        tag_t sheet;
        double from, to;  // kernel units along dir
    };
    std::vector<Piece> pieces;
    const std::size_t n = m_profileList.size();
    if (n == 1) {
        pieces.push_back({m_profileList[0], sign * mainStart * scale, sign * mainEnd * scale});
    } else if (n == 3) {
        // Neighbouring pieces share a boundary position, so the caps touch the main piece without
        // gap or overlap. A start cap of -5 on a forward pillar covers -5 to 0, and the main piece
        // starts at 0.
        pieces.push_back({m_profileList[0], sign * pathStart * scale, sign * mainStart * scale});
        pieces.push_back({m_profileList[1], sign * mainStart * scale, sign * mainEnd * scale});
        pieces.push_back({m_profileList[2], sign * mainEnd * scale, sign * pathEnd * scale});
    } else {
        // Two sheets: caps were asked for but one cap's stock is missing.
        return;
    }

    bool anyCopy = false;
    try {
        for (const Piece& piece : pieces) {
            const double lo = std::min(piece.from, piece.to), hi = std::max(piece.from, piece.to);
            tag_t body = NULL_TAG;
            // A piece without length, such as a cap of thickness 0, cannot be extruded and is
            // represented by a copy of its sheet.
            if (hi - lo <= 1e-10) {
                body = PillarCopySheet(piece.sheet, dir, lo);
                anyCopy = true;
            } else {
                // The first bound counts backwards from the sheet, hence the minus sign. A piece
                // from 10 to 90 gets the bounds -10 and 90 and starts 10 ahead of its sheet.
                QG_BODY_extrude_o_t options{1, QG_extrude_bound_distance, -lo, QG_extrude_bound_distance, hi};
                QG_BODY_extrude(piece.sheet, dir, &options, &body, nullptr, nullptr);
            }
            bodies.push_back(body);
        }
    } catch (...) {
        // Only the bodies made so far are deleted here; the sheets remain with the maker.
        PillarDeleteLive(bodies);
        bodies.clear();
        throw;
    }

    // A copied sheet is no solid, so a single one among the three keeps all pieces separate.
    if (bodies.size() == 3 && !anyCopy) {
        // The union changes its input bodies. The mark lets a failed attempt be rolled back, after
        // which the tags in the vector name the separate pieces again.
        const int mark = CMERR_set_temp_undo_mark();
        try {
            int united = 0;
            tag_t* result = nullptr;
            const tag_t tools[2] = {bodies[1], bodies[2]};
            QG_BODY_unite_bodies(bodies[0], 2, tools, &united, &result);
            std::vector<tag_t> out = Kernel::Take(united, result);
            // One body as a rule; should the union fall apart, every piece
            // is handed out, the first body first.
            bodies = out;
            UNDO_ZAN_delete_mark(mark, nullptr);
        } catch (Error::Exception& e) {
            if (e.askCode() == QG_ERROR_boolean_failed) {
                // No valid union: the pieces stay as they were, separate.
                e.Acknowledge();
                CMERR_undo_and_delete_mark(mark);
            } else {
                CMERR_undo_and_delete_mark(mark);
                // Any other error is passed on, so the restored pieces are deleted first and the
                // caller receives no bodies along with the exception.
                PillarDeleteLive(bodies);
                bodies.clear();
                throw;
            }
        }
    }
    // For pieces left separate this is the last of them, the end cap.
    m_resultBody = bodies.empty() ? NULL_TAG : bodies.back();
}

}  // namespace Ship
}  // namespace Vemo
