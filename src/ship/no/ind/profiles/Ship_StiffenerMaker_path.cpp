// The stiffener maker's path: derived on the placement sheet from a curve
// section (imprinted on it) or a datum plane (cut with it), offset on the
// sheet, and made into one kernel wire; with the section and wire operations
// the other steps share.
#include <algorithm>
#include <cmath>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker_internal.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/modeling_intersect.h"
#include "vemo/mtx.h"
#include "vemo/occurrence.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace SM = StiffenerMakerDetail;

namespace {

using SM::VertexEdges;

// The input and output may be the same array, because each coordinate is read and written on its
// own. Later steps rely on this to scale points in place.
void Scaled(const double in[3], double s, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = in[i] * s;
}

// The caller's tag is cleared before anything else, so calling this again on the same variable
// does nothing. Cleanup paths can therefore call it without tracking how far the work had got. A
// tag that is no longer alive is skipped.
void DeleteFree(tag_t& curve) {
    tag_t c = curve;
    curve = NULL_TAG;
    if (!SM::Alive(c)) return;
    try {
        QG_ENTITY_delete(1, &c);
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();  // attached to an edge now: its body owns it
    }
}

// The tangent of a kernel curve at the parameter nearest the point (kernel units).
void TangentNear(tag_t curve, const double point[3], double tangent[3]) {
    double t = 0, p[3];
    QGP_CURVE_closest_point(curve, point, &t, nullptr);
    QG_CURVE_eval_with_tangent(curve, t, 0, p, tangent);
}

// The tangent of the loop's joined curve nearest a point (part units); the
// joined curve is made for the question and deleted again.
void LoopTangentNear(const SC_loop& loop, double tolerance, const double point[3], double tangent[3]) {
    // Callers use only the sign of this tangent's dot product with another direction, so its
    // length does not matter to them.
    tag_t joined = loop.Join(tolerance);
    if (!joined) SM::Raise(__LINE__, SM::kPathFailed);
    double p[3];
    try {
        // The joined curve lives in the kernel, so the point has to go from part units to kernel
        // units before the nearest parameter is sought.
        Scaled(point, SM::Scale(), p);
        TangentNear(joined, p, tangent);
    } catch (...) {
        DeleteFree(joined);
        throw;
    }
    DeleteFree(joined);
}

}  // namespace

// --- the path on the placement geometry ------------------------------------------

void StiffenerMaker::CreateDerivedPathSection() {
    // The source decides the route: a section is imprinted on the placement sheet and then turned
    // to agree with its source, while a datum plane is cut with the placement geometry. If neither
    // yields a section, the method returns with the reference point and direction untouched.
    if (SHIP_UTILS_isTagSubClass(m_pathGeometry, SC_sectionClassId)) {
        m_derivedPathSection = ProjectSectionToPlacementGeom(m_pathGeometry);
        MakeSectionDirectionConsistent(m_pathGeometry, m_derivedPathSection);
    } else if (SM::IsDatumPlane(m_pathGeometry)) {
        // For a datum plane the path offset is applied here, by shifting the plane before the cut.
        // An offset of 5 with the reverse flag set becomes -5, so the plane moves against its own
        // normal. OffsetPathOnPlacementFaceBody leaves such a path where it is, because a second
        // shift would double the offset.
        const double o = m_pathReverseDirection ? -m_pathOffsetValue : m_pathOffsetValue;
        std::vector<tag_t> curves;
        if (IntersectPlaneWithPlacementGeom(m_pathGeometry, m_placementGeometry, o, m_distanceTolerance,
                                            m_angularTolerance, &curves, true, &m_derivedPathSection)) {
            m_hostEntitiesToDelete.insert(curves.begin(), curves.end());
            // The flip comes after the intersection has settled its own direction from the face
            // normal and the plane, so it reverses a defined direction and not whatever order the
            // curves came in.
            if (m_flipPathDatum && m_derivedPathSection) SC_section_reverse_first_loop(m_derivedPathSection);
        }
    }
    if (!m_derivedPathSection) return;
    SC_loop loop = SM::OneLoop(m_derivedPathSection, __LINE__);
    m_derivedPathIsG1 = loop.IsG1(m_distanceTolerance, m_angularTolerance);
    // A mounting offset that is not the simple kind needs a tangent-continuous path, so a path
    // with corners is refused here, before any offset or sweep is built on it.
    if (m_applyMountingOffset && !m_derivedPathIsG1 && !m_simpleMountingOffset) SM::Raise(__LINE__, SM::kNonG1Offset);
    const double d[3] = {m_referenceDir.x, m_referenceDir.y, m_referenceDir.z};
    // A reference direction of zero length means none has been set. Only then are the start point
    // and start direction of the derived path taken over; a direction that is already set stays.
    // The loop is read after any reversal above, so the stored direction is the final one.
    if (std::sqrt(SM::Dot(d, d)) <= 1e-10) {
        double sp[3], ep[3], sd[3], ed[3];
        loop.AskStartAndEndPoints(sp, ep);
        loop.AskStartAndEndDirections(sd, ed);
        m_referenceDir = {sd[0], sd[1], sd[2]};
        m_referencePoint = {sp[0], sp[1], sp[2]};
    }
}

tag_t StiffenerMaker::ProjectSectionToPlacementGeom(tag_t section) {
    if (!section || !m_placementSheetCopy) return NULL_TAG;
    // A datum plane as placement has no face edges to imprint between, so the path section is
    // copied as it stands.
    if (SM::IsDatumPlane(m_placementGeometry)) return SC_section_copy(section);
    tag_t copy = NULL_TAG;
    // Imprinting adds edges to the body it works on, so it runs on a throwaway copy and the
    // placement sheet keeps its own topology. The section built from the edges uses converted
    // curves, which is why the copy can be deleted on both ways out.
    QG_ENTITY_copy(m_placementSheetCopy, &copy);
    tag_t result = NULL_TAG;
    try {
        SC_loop loop = SM::OneLoop(section, __LINE__);
        double sp[3], ep[3], sd[3], ed[3];
        loop.AskStartAndEndPoints(sp, ep);
        loop.AskStartAndEndDirections(sd, ed);
        std::vector<tag_t> edges;
        ImprintLoopOnBody(loop, copy, m_distanceTolerance, edges);
        if (edges.empty()) SM::Raise(__LINE__, SM::kInvalidPath);
        // The start point and direction come from the source loop, since the imprinted edges are
        // not gathered with any regard to where the path begins.
        result = CreateDumbSectionFromEdges(edges, sp, sd);
    } catch (...) {
        SM::DeleteLive({copy});
        throw;
    }
    SM::DeleteLive({copy});
    return result;
}

void StiffenerMaker::MakeSectionDirectionConsistent(tag_t source, tag_t derived) {
    if (!source || !derived) return;
    SC_loop sourceLoop = SM::OneLoop(source, __LINE__);
    SC_loop derivedLoop = SM::OneLoop(derived, __LINE__);
    // The two loops are compared at one place: the derived loop's start, and the point of the
    // source nearest to it. If the source runs (1,0,0) there and the derived loop starts along
    // (-1,0,0), the product is -1 and the derived loop is reversed. Near-perpendicular directions,
    // with a product of about zero, are left alone.
    double sp[3], ep[3], sd[3], ed[3];
    derivedLoop.AskStartAndEndPoints(sp, ep);
    derivedLoop.AskStartAndEndDirections(sd, ed);
    double tangent[3];
    // Joining the loop needs a positive tolerance, so 1e-3 stands in when none has been set.
    LoopTangentNear(sourceLoop, m_distanceTolerance > 0 ? m_distanceTolerance : 1e-3, sp, tangent);
    if (SM::Dot(tangent, sd) < -1e-10) SC_section_reverse_first_loop(derived);
}

bool StiffenerMaker::IntersectPlaneWithPlacementGeom(tag_t path, tag_t placement, double offset,
                                                     double distanceTolerance, double angleTolerance,
                                                     std::vector<tag_t>* curves, bool wantSection, tag_t* section) {
    if (!SM::IsDatumPlane(path)) return false;
    std::vector<tag_t> faces;
    // Collector and body tests are made on the prototype when the placement is an occurrence,
    // while the datum plane test further down looks at the placement itself. A placement of none
    // of these kinds gives no faces, so the method returns false.
    tag_t proto = placement && OCC_is_occurrence(placement) ? OCC_ask_prototype(placement) : placement;
    if (SHIP_UTILS_isTagSubClass(proto, SC_collectorClassId)) {
        faces = SC_ask_faces(proto);
    } else if (SHIP_UTILS_isTagSubClass(proto, Vemo::Solid::BodyClassId)) {
        // Of a solid body only the faces marked as molding line take part; its other faces are
        // ignored even where the plane cuts them.
        for (tag_t f : SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(proto, "MK_TYPE", "RAREVIRE/MK_TYPE",
                                                                       "MOLDINGLINE", false))
            faces.push_back(f);
    } else if (SM::IsDatumPlane(placement)) {
        faces.push_back(placement);
    }

    double direction[3], centre[3];
    DPLANE_ask_direction(path, direction);
    DPLANE_ask_point(path, centre);
    tag_t plane = path, madePlane = NULL_TAG;
    bool found = false;
    try {
        // A real offset needs a plane of its own: centre (0,0,10), direction (0,0,1) and offset 5
        // give a plane through (0,0,15). That temporary plane is logged for deletion on both ways
        // out. With no offset the caller's plane is used directly, madePlane stays null and
        // nothing of the caller's is deleted.
        if (std::fabs(offset) > 1e-10) {
            double origin[3], matrix[9];
            for (int i = 0; i < 3; ++i) origin[i] = centre[i] + offset * direction[i];
            MTX3_init_z(direction, matrix);
            plane = madePlane = ES_create_plane(origin, matrix);
        }
        double startPoint[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
        bool first = true;
        for (tag_t face : faces) {
            std::vector<tag_t> results = INT_object_object_no_reset_tol(face, plane, distanceTolerance);
            if (!results.empty()) found = true;
            // Without a curve list the caller only wants to know whether the plane meets the
            // placement, so the intersection results are logged for deletion at once.
            if (!curves) {
                for (tag_t r : results) UPDATE_log_entity_to_delete(r);
                continue;
            }
            for (tag_t r : results) {
                curves->push_back(r);
                // Only the first curve supplies the reference for the direction: its start point
                // and the normal of the face it lies on. Both must come from the same face, so
                // they are taken together here and used after the section is built.
                if (!first) continue;
                first = false;
                EVC_p_t evaluator = nullptr;
                if (EVC_initialize(r, &evaluator) != 0 || !evaluator) SM::Raise(__LINE__, SM::kPathFailed);
                double limits[2];
                EVC_ask_curve_limits(evaluator, limits);
                EVC_evaluate(evaluator, 0, limits[0], startPoint, nullptr);
                EVC_free(evaluator);
                SHIP_CUTOUT_get_face_normal_at_point(face, startPoint, normal);
            }
        }
        if (wantSection && section && found && curves && !curves->empty()) {
            // A section handed in is emptied and refilled, so its tag stays valid for whoever
            // holds it; a new one is made only when the tag is null.
            if (!*section)
                *section = SC_create_section();
            else
                SC_section_reset(*section);
            SC_section_add_curves_rule(*section, *curves, 0.95 * distanceTolerance, distanceTolerance, angleTolerance,
                                       nullptr);
            SC_loop loop = SM::OneLoop(*section, __LINE__);
            double tangent[3];
            LoopTangentNear(loop, distanceTolerance, startPoint, tangent);
            double along[3];
            double n[3] = {normal[0], normal[1], normal[2]};
            // The wanted direction is the face normal crossed with the plane's direction. Normal
            // (0,0,1) and plane direction (1,0,0) give (0,1,0), so a loop running (0,-1,0) at the
            // reference point is reversed. The sign of the offset plays no part, so shifting the
            // plane to its other side does not turn the path round.
            along[0] = n[1] * direction[2] - n[2] * direction[1];
            along[1] = n[2] * direction[0] - n[0] * direction[2];
            along[2] = n[0] * direction[1] - n[1] * direction[0];
            if (SM::Dot(along, tangent) < -1e-10) SC_section_reverse_first_loop(*section);
        }
    } catch (...) {
        if (madePlane) UPDATE_log_entity_to_delete(madePlane);
        throw;
    }
    if (madePlane) UPDATE_log_entity_to_delete(madePlane);
    return found;
}

namespace {

// Whether the edge runs along one of the curves where it is nearest to it:
// an existing edge the loop follows does, the pieces of a boundary edge the
// loop ends on, which it crosses, do not.
bool EdgeRunsAlongCurves(tag_t edge, const std::vector<tag_t>& curves) {
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(edge, &curve);
    if (!curve) return false;
    QG_INTERVAL_t interval{};
    QG_EDGE_find_interval(edge, &interval);
    double middle[3], along[3];
    // The test is made at the middle of the edge, away from its ends, because an edge the loop
    // merely ends on touches the loop at an end.
    QG_CURVE_eval_with_tangent(curve, 0.5 * (interval.value[0] + interval.value[1]), 0, middle, along);
    QG_GEOM_range_o_t options{};
    options.o_t_version = 1;
    for (tag_t c : curves) {
        int result = 0;
        QG_range_1_t range{};
        if (QG_GEOM_range_vector(c, middle, &options, &result, &range) != 0 || result != QG_range_result_found)
            continue;
        double p[3], tangent[3];
        QG_CURVE_eval_with_tangent(c, range.end.parameters[0], 0, p, tangent);
        const double a = std::sqrt(SM::Dot(along, along)), t = std::sqrt(SM::Dot(tangent, tangent));
        // The absolute value lets an edge run either way along the curve. The limit of 1 - 1e-6 on
        // the cosine allows about 0.0014 radians, or 0.08 degrees, between the two tangents. The
        // lengths are multiplied in so that neither tangent has to be of unit length, and zero
        // tangents are ruled out first.
        if (a > 0 && t > 0 && std::fabs(SM::Dot(along, tangent)) >= (1 - 1e-6) * a * t) return true;
    }
    return false;
}

}  // namespace

void StiffenerMaker::ImprintLoopOnBody(const SC_loop& loop, tag_t body, double tolerance,
                                       std::vector<tag_t>& edges) {
    // Curves and intervals are parallel lists, one entry for each loop member, and must stay the
    // same length because the imprint call reads them side by side. The tolerance arrives in part
    // units and is scaled for the kernel. Found edges are appended in tracking order, so a caller
    // that needs a start and a direction must set them itself.
    std::vector<tag_t> curves;
    std::vector<QG_INTERVAL_t> intervals;
    QG_TRACK_r_t tracking{};
    QG_RESULT_r_t results{};
    try {
        for (tag_t member : loop.GetMembers()) {
            tag_t curve = NULL_TAG;
            QG_INTERVAL_t interval{};
            MakeQgCurveFromCurve(member, curve, interval);
            curves.push_back(curve);
            intervals.push_back(interval);
        }
        QG_imprint_o_t options{6, tolerance * SM::Scale()};
        int n = 0;
        tag_t* made = nullptr;
        QG_BODY_imprint_cus_normal(body, static_cast<int>(curves.size()), curves.data(), intervals.data(), &options,
                                   &n, &made, &tracking, &results);
        const std::vector<tag_t> fresh(made, made + n);
        SM_free(made);
        // The pieces of boundary edges the loop split where it ends on a
        // face's boundary are tracked too, but they are no part of the loop:
        // of the edges that were there before, only those the loop runs
        // along are kept.
        std::vector<tag_t> tracked;
        CollectTrackedEdges(tracking, tracked);
        for (tag_t e : tracked)
            if (std::find(fresh.begin(), fresh.end(), e) != fresh.end() || EdgeRunsAlongCurves(e, curves))
                edges.push_back(e);
    } catch (Vemo::Error::Exception& e) {
        for (tag_t& c : curves) DeleteFree(c);
        QG_TRACK_r_f(&tracking);
        QG_RESULT_r_f(&results);
        // A kernel failure that need not be passed on is turned into the imprint error, carrying
        // the kernel's text, so that the user sees which step failed. Other errors go on
        // unchanged.
        if (KI_is_lithon_error(e.askCode()) && !ERROR_should_be_reraised(e.askCode(), e.askKind())) {
            e.Acknowledge();
            SM::RaiseHost(__LINE__, MODL_ERR_IMPRINT_LOOP, e.askText().c_str());
        }
        throw;
    }
    for (tag_t& c : curves) DeleteFree(c);
    QG_TRACK_r_f(&tracking);
    QG_RESULT_r_f(&results);
}

void StiffenerMaker::MakeQgCurveFromCurve(tag_t curve, tag_t& kernelCurve, QG_INTERVAL_t& interval) {
    kernelCurve = NULL_TAG;
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(curve, &evaluator) != 0 || !evaluator) SM::Raise(__LINE__, SM::kPathFailed);
    // The stretch is found by position: both ends are evaluated on the host curve, scaled, and
    // projected onto the kernel copy. The evaluator is freed before the conversion, since nothing
    // after this point needs it.
    double limits[2], start[3], end[3];
    EVC_ask_curve_limits(evaluator, limits);
    EVC_evaluate(evaluator, 0, limits[0], start, nullptr);
    EVC_evaluate(evaluator, 0, limits[1], end, nullptr);
    EVC_free(evaluator);
    const double s = SM::Scale();
    Scaled(start, s, start);
    Scaled(end, s, end);
    if (pxcvpr1(curve, &kernelCurve) != 0 || !kernelCurve)
        SM::RaiseHost(__LINE__, FEATURE_ERR_CURVE_CONVERSION, "curve into the kernel");
    try {
        QGP_CURVE_closest_point(kernelCurve, start, &interval.value[0], nullptr);
        QGP_CURVE_closest_point(kernelCurve, end, &interval.value[1], nullptr);
    } catch (...) {
        DeleteFree(kernelCurve);
        throw;
    }
    // A closed curve's ends are one point: its evaluator's limits are
    // parameters of the copy and tell the stretch.
    if (!(interval.value[1] - interval.value[0] > 1e-10)) {
        interval.value[0] = limits[0];
        interval.value[1] = limits[1];
    }
}

// Edges are added to the list, which is not cleared first, so the results of several kernel calls
// can be gathered in one list. An edge named by more than one record goes in once, and dead tags
// or products of another class are passed over.
void StiffenerMaker::CollectTrackedEdges(const QG_TRACK_r_t& tracking, std::vector<tag_t>& edges) {
    for (int r = 0; r < tracking.n_track_records; ++r) {
        const QG_TRACK_record_t& record = tracking.track_records[r];
        if (record.track == QG_TRACK_delete) continue;
        for (int i = 0; i < record.n_product_topols; ++i) {
            tag_t e = record.product_topols[i];
            int c = 0;
            if (SM::Alive(e)) QG_ENTITY_ask_class(e, &c);
            if (c == QG_CLASS_edge && std::find(edges.begin(), edges.end(), e) == edges.end()) edges.push_back(e);
        }
    }
}

void StiffenerMaker::MakeQgCurveFromLoop(const SC_loop& loop, double tolerance, tag_t& curve,
                                         QG_INTERVAL_t& interval) {
    curve = NULL_TAG;
    // The tolerance is in kernel units here, unlike in ImprintLoopOnBody, and is scaled back for
    // the join, which works in part units. The resulting curve belongs to the caller, who must
    // free it; on failure it has already been freed and its tag set to null.
    const double s = SM::Scale();
    double sp[3], ep[3], sd[3], ed[3];
    loop.AskStartAndEndPoints(sp, ep);
    loop.AskStartAndEndDirections(sd, ed);
    Scaled(sp, s, sp);
    Scaled(ep, s, ep);
    tag_t joined = loop.Join(tolerance * SM::InverseScale());
    if (!joined) SM::Raise(__LINE__, SM::kPathFailed);
    tag_t hostCurve = NULL_TAG;
    try {
        QG_INTERVAL_t whole{};
        QG_CURVE_ask_interval(joined, &whole);
        if (kcrvev(joined, whole.value, &hostCurve) != 0 || !hostCurve)
            SM::RaiseHost(__LINE__, FEATURE_ERR_CURVE_CONVERSION, "joined loop into a curve");
        if (pxcvpr1(hostCurve, &curve) != 0 || !curve)
            SM::RaiseHost(__LINE__, FEATURE_ERR_CURVE_CONVERSION, "curve into the kernel");
        QGP_CURVE_closest_point(curve, sp, &interval.value[0], nullptr);
        QGP_CURVE_closest_point(curve, ep, &interval.value[1], nullptr);
        // The two ends of a closed loop project to one parameter, which would leave an empty
        // stretch, so the whole interval of the joined curve is taken. An open loop does not get
        // this substitute.
        if (!(interval.value[1] - interval.value[0] > 1e-10) && loop.IsClosed()) interval = whole;
        double p[6];
        QG_CURVE_eval(curve, interval.value[0], 1, p);
        // The evaluation returns the point in the first three numbers and the first derivative in
        // the next three. That derivative is compared with the loop's start direction, because
        // joining and converting may leave the curve running the other way.
        if (SM::Dot(p + 3, sd) < -1e-10) {
            // The reversed copy runs t' = low + high - t of the original: the
            // stretch is mapped onto it.
            QG_INTERVAL_t natural{};
            // With a natural interval of 0 to 10 and a stretch of 2 to 5, the sum is 10 and the
            // reversed stretch is 5 to 8. The ends swap places, so the lower value still comes
            // first.
            QG_CURVE_ask_interval(curve, &natural);
            const double sum = natural.value[0] + natural.value[1];
            tag_t reversed = NULL_TAG;
            QG_CURVE_make_curve_reversed(curve, &reversed);
            DeleteFree(curve);
            curve = reversed;
            interval = {{sum - interval.value[1], sum - interval.value[0]}};
        }
    } catch (...) {
        DeleteFree(joined);
        DeleteFree(curve);
        if (hostCurve) UPDATE_log_entity_to_delete(hostCurve);
        throw;
    }
    DeleteFree(joined);
    if (hostCurve) UPDATE_log_entity_to_delete(hostCurve);
}

tag_t StiffenerMaker::MakeQGWireBodyFromCurveAndInterval(tag_t curve, const QG_INTERVAL_t& interval) {
    // A null curve gives a null body. The caller keeps its duty to release the curve's tag after
    // the call.
    if (!curve) return NULL_TAG;
    QG_make_wire_body_o_t options{2, 1e-6, 0, 0};
    tag_t body = NULL_TAG;
    QG_CURVE_make_wire_body(1, &curve, &interval, &options, &body, nullptr, nullptr, nullptr);
    return body;
}

tag_t StiffenerMaker::CreateSectionFromCurves(const std::vector<tag_t>& curves, const double* startPoint,
                                              tag_t startCurve, double distanceTolerance, double angleTolerance) {
    std::vector<tag_t> input;
    for (tag_t c : curves)
        if (c) input.push_back(c);
    tag_t section = SC_create_section();
    SC_section_add_curves_rule(section, input, 0.95 * distanceTolerance, distanceTolerance, angleTolerance,
                               startPoint);
    // Only a caller that names both a start point and a start curve gets the check for a single
    // loop. Curves that fall into two chains, or none, then raise the invalid path error, and the
    // section is logged for deletion first so that none is left behind.
    if (startPoint && startCurve) {
        std::vector<SC_loop> loops;
        try {
            loops = SC_loop::AskLoops(section);
        } catch (...) {
            UPDATE_log_object_to_delete(section);
            throw;
        }
        if (loops.size() != 1) {
            UPDATE_log_object_to_delete(section);
            SM::Raise(__LINE__, SM::kInvalidPath);
        }
        SC_section_set_start(section, startCurve, startPoint);
        if (loops.front().IsClosed()) SC_section_order_loops(section);
    }
    return section;
}

tag_t StiffenerMaker::CreateDumbSectionFromEdges(const std::vector<tag_t>& edges, const double startPoint[3],
                                                 const double startDirection[3]) {
    const double s = SM::Scale();
    std::vector<std::pair<tag_t, tag_t>> curveOfEdge;  // kernel edge, host curve
    for (tag_t edge : edges) {
        tag_t kc = NULL_TAG, curve = NULL_TAG;
        QG_EDGE_ask_curve(edge, &kc);
        QG_INTERVAL_t interval{};
        if (kc) QG_EDGE_find_interval(edge, &interval);
        if (!kc || kcrvev(kc, interval.value, &curve) != 0 || !curve)
            SM::RaiseHost(__LINE__, FEATURE_ERR_CURVE_CONVERSION, "edge into a curve");
        // Each converted curve is noted for deletion as soon as it exists, so a failure on a later
        // edge leaves none behind.
        m_hostEntitiesToDelete.insert(curve);
        curveOfEdge.push_back({edge, curve});
    }
    // The chain starts at the vertex nearest the start point.
    tag_t startVertex = NULL_TAG;
    double best = 0, startAt[3] = {0, 0, 0};
    for (tag_t edge : edges) {
        tag_t v[2] = {NULL_TAG, NULL_TAG};
        QG_EDGE_ask_vertices(edge, v);
        for (tag_t vertex : v) {
            if (!vertex) continue;
            tag_t point = NULL_TAG;
            double p[3];
            QG_VERTEX_ask_point(vertex, &point);
            QG_POINT_ask(point, p);
            Scaled(p, SM::InverseScale(), p);
            double d2 = 0;
            for (int i = 0; i < 3; ++i) d2 += (p[i] - startPoint[i]) * (p[i] - startPoint[i]);
            // A later vertex wins only if its squared distance is smaller by more than 1e-10. Ties
            // therefore stay with the first one found, and a vertex shared by two edges changes
            // nothing when it is met again.
            if (startVertex && !(d2 < best - 1e-10)) continue;
            startVertex = vertex;
            best = d2;
            for (int i = 0; i < 3; ++i) startAt[i] = p[i];
        }
    }
    // Of the edges there, the one nearest a step along the start direction.
    tag_t startCurve = NULL_TAG;
    double nearest = 0, ahead[3];
    // This matters on a closed path, where two edges meet at the start vertex. From (0,0,0) with
    // tolerance 0.01 and direction (1,0,0) the probe is (0.01,0,0): a straight edge leaving that
    // way is at distance 0, while one leaving the opposite way is 0.01 off. The scaling to kernel
    // units comes last because start point and tolerance are in part units.
    for (int i = 0; i < 3; ++i) ahead[i] = (startAt[i] + m_distanceTolerance * startDirection[i]) * s;
    for (const auto& [edge, curve] : curveOfEdge) {
        tag_t v[2] = {NULL_TAG, NULL_TAG};
        QG_EDGE_ask_vertices(edge, v);
        if (v[0] != startVertex && v[1] != startVertex) continue;
        tag_t kc = NULL_TAG;
        QG_EDGE_ask_curve(edge, &kc);
        QG_INTERVAL_t interval{};
        if (!kc) continue;
        QG_EDGE_find_interval(edge, &interval);
        // An edge without length has no direction to follow and could tie with the real one, so it
        // cannot become the start.
        if (!(interval.value[1] - interval.value[0] > 1e-10)) continue;
        int result = 0;
        QG_range_1_t range{};
        QG_TOPOL_range_vector(edge, ahead, nullptr, &result, &range);
        if (result != QG_range_result_found) continue;
        if (startCurve && !(range.distance < nearest)) continue;
        startCurve = curve;
        nearest = range.distance;
    }
    std::vector<tag_t> curves;
    for (const auto& entry : curveOfEdge) curves.push_back(entry.second);
    return CreateSectionFromCurves(curves, startVertex ? startAt : nullptr, startCurve, m_distanceTolerance,
                                   m_angularTolerance);
}

// --- the path offset across the placement faces ----------------------------------

void StiffenerMaker::OffsetPathOnPlacementFaceBody() {
    if (!m_derivedPathSection || !m_placementSheetBody) return;
    const double s = SM::Scale(), tol = Tol();
    // A section path was imprinted on the placement faces to derive it. When
    // the sheet has not moved off those faces (only its rim grown) and the
    // path is not offset across it, imprinting the derived path again would
    // lay the same edges along the same curves: the derived path is the
    // offset path.
    {
        double f = m_pathOffsetValue * s;
        if (m_type == JA_STIFFENER_BUILDER_types_EdgeReinforcement) f += m_edgeReinforcementOffset * s;
        // Both the total and the path offset alone must vanish. A path offset of 3 with a
        // reinforcement offset of -3 adds up to 0, yet the second test still sends it through the
        // full imprint.
        const bool notOffset = std::fabs(f) <= tol && std::fabs(m_pathOffsetValue) * s <= 1e-10;
        const bool sheetOnFaces = std::fabs(PlacementFaceOffset() * s) <= tol && !SM::IsDatumPlane(m_placementGeometry);
        if (notOffset && sheetOnFaces && SHIP_UTILS_isTagSubClass(m_pathGeometry, SC_sectionClassId)) {
            m_offsetPathSection = SC_section_copy(m_derivedPathSection);
            return;
        }
    }
    tag_t copy = NULL_TAG, loopCurve = NULL_TAG;
    QG_ENTITY_copy(m_placementSheetBody, &copy);
    QG_TRACK_r_t tracking{};
    QG_RESULT_r_t results{};
    try {
        SC_loop loop = SM::OneLoop(m_derivedPathSection, __LINE__);
        double sp[3], ep[3], sd[3], ed[3];
        loop.AskStartAndEndPoints(sp, ep);
        loop.AskStartAndEndDirections(sd, ed);
        std::vector<tag_t> edges;
        ImprintLoopOnBody(loop, copy, m_distanceTolerance, edges);
        if (edges.empty()) SM::Raise(__LINE__, SM::kInvalidPath);
        QG_INTERVAL_t loopInterval{};
        MakeQgCurveFromLoop(loop, tol, loopCurve, loopInterval);
        if (!m_derivedPathIsG1 && std::fabs(m_pathOffsetValue) * s > 1e-10) SM::Raise(__LINE__, SM::kNonG1Offset);
        double f = m_pathOffsetValue * s;
        // The reverse flag turns only the path offset. In kernel units, a path offset of 5
        // reversed with a reinforcement offset of 2 gives -5 + 2 = -3.
        if (m_pathReverseDirection) f = -f;
        if (m_type == JA_STIFFENER_BUILDER_types_EdgeReinforcement) f += m_edgeReinforcementOffset * s;
        std::vector<tag_t> result;
        if (std::fabs(f) <= tol || SM::IsDatumPlane(m_pathGeometry)) {
            result = edges;
        } else {
            // Sheet edges cannot be turned round: an edge running against the
            // path is offset to the other side instead.
            std::vector<tag_t> left, right;
            // With a positive offset, an edge running with the path goes to the left group and one
            // running against it to the right; a negative offset swaps the groups. The direction
            // is compared at the middle of the edge, and the curve's tangent is turned first where
            // the edge runs against its curve.
            for (tag_t edge : edges) {
                tag_t curve = NULL_TAG;
                QG_EDGE_ask_curve(edge, &curve);
                QG_INTERVAL_t interval{};
                QG_EDGE_find_interval(edge, &interval);
                double p[3], t[3], along[3];
                QG_CURVE_eval_with_tangent(curve, 0.5 * (interval.value[0] + interval.value[1]), 0, p, t);
                TangentNear(loopCurve, p, along);
                logical sense = 1;
                QG_EDGE_ask_geometry(edge, 0, nullptr, nullptr, nullptr, nullptr, &sense);
                if (!sense)
                    for (double& c : t) c = -c;
                ((SM::Dot(t, along) < -1e-10) == (f > 0) ? right : left).push_back(edge);
            }
            QG_EDGE_offset_on_body_o_t options{2, tol};
            // The group already carries the sign of the offset, so the kernel gets the plain
            // distance. Results of both sides collect in one list, and the tracking must be read
            // before it is freed for the next pass.
            for (int side : {QG_offset_side_left, QG_offset_side_right}) {
                std::vector<tag_t>& group = side == QG_offset_side_left ? left : right;
                if (group.empty()) continue;
                QG_EDGE_offset_on_body(static_cast<int>(group.size()), group.data(), side, std::fabs(f), &options,
                                       nullptr, nullptr, &tracking, &results);
                if (results.status != QG_offset_on_body_ok) SM::Raise(__LINE__, SM::kPathOffsetFailed);
                CollectTrackedEdges(tracking, result);
                QG_TRACK_r_f(&tracking);
                QG_RESULT_r_f(&results);
            }
        }
        // The start of the path before the offset still serves here, because the chain begins at
        // the vertex nearest to it. Direction is then settled against the derived path.
        m_offsetPathSection = CreateDumbSectionFromEdges(result, sp, sd);
        MakeSectionDirectionConsistent(m_derivedPathSection, m_offsetPathSection);
    } catch (Vemo::Error::Exception& e) {
        QG_TRACK_r_f(&tracking);
        QG_RESULT_r_f(&results);
        SM::DeleteLive({copy});
        DeleteFree(loopCurve);
        if (KI_is_lithon_error(e.askCode()) && !ERROR_should_be_reraised(e.askCode(), e.askKind())) {
            e.Acknowledge();
            SM::Raise(__LINE__, SM::kPathOffsetFailed);
        }
        throw;
    }
    SM::DeleteLive({copy});
    DeleteFree(loopCurve);
}

// --- the path as a wire body -----------------------------------------------------

void StiffenerMaker::CreateQgPathWirebody() {
    // The most processed section wins: the limited one, then the offset one, then the derived one.
    // Without any of them no wire is made.
    tag_t section = m_limitedPathSection ? m_limitedPathSection
                    : m_offsetPathSection ? m_offsetPathSection
                                          : m_derivedPathSection;
    if (!section) return;
    SC_loop loop = SM::OneLoop(section, __LINE__);
    tag_t curve = NULL_TAG;
    QG_INTERVAL_t interval{};
    MakeQgCurveFromLoop(loop, Tol(), curve, interval);
    try {
        m_pathWireBody = MakeQGWireBodyFromCurveAndInterval(curve, interval);
    } catch (...) {
        DeleteFree(curve);
        throw;
    }
    DeleteFree(curve);
}

// --- wire operations --------------------------------------------------------------

void StiffenerMaker::FindOpenPathEnds(tag_t wire, tag_t& startVertex, tag_t& endVertex, tag_t& startEdge,
                                      tag_t& endEdge) {
    // An end of the path is a vertex with a single edge. In a chain A-B-C-D whose edges all run
    // forward, A is the first vertex of its edge and becomes the start, and D is the second of its
    // edge and becomes the end. A closed wire has no such vertex, and an edge without vertices is
    // refused at once, so both raise the error for a path that is not open.
    startVertex = endVertex = startEdge = endEdge = NULL_TAG;
    for (tag_t edge : SM::Edges(wire)) {
        tag_t v[2] = {NULL_TAG, NULL_TAG};
        QG_EDGE_ask_vertices(edge, v);
        if (!v[0] || !v[1]) SM::Raise(__LINE__, SM::kPathNotOpen);
        for (int k = 0; k < 2; ++k) {
            if (VertexEdges(v[k]).size() != 1) continue;
            (k == 0 ? startVertex : endVertex) = v[k];
            (k == 0 ? startEdge : endEdge) = edge;
        }
    }
    if (!startVertex || !endVertex || !startEdge || !endEdge) SM::Raise(__LINE__, SM::kPathNotOpen);
}

void StiffenerMaker::MakeVertexOnWireAtPoint(tag_t wire, double tolerance, const double point[3], tag_t& vertex,
                                             tag_t& edge) {
    vertex = edge = NULL_TAG;
    int result = 0;
    QG_range_1_t range{};
    QG_TOPOL_range_vector(wire, point, nullptr, &result, &range);
    if (result != QG_range_result_found || range.distance > tolerance + 1e-10)
        SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "no point of the wire there");
    // A point that falls on an existing vertex returns that vertex and splits nothing, so asking
    // twice for the same place does not add a second vertex.
    if (range.end.type == QG_CLASS_vertex) {
        vertex = range.end.entity;
        std::vector<tag_t> at = VertexEdges(vertex);
        edge = at.empty() ? NULL_TAG : at.front();
        if (!edge) SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "a vertex without edges");
        return;
    }
    tag_t split = range.end.entity;
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(split, &curve);
    // The split yields a new edge and vertex that still need geometry. The new edge receives the
    // curve of the edge it came from, so both pieces lie on the same curve and AddAttributesToPath
    // gives them one number. The vertex is placed at the requested point, which may lie off the
    // wire by up to the tolerance.
    QG_EDGE_euler_split(split, &edge, &vertex);
    if (edge && curve) QG_EDGE_attach_curves(1, &edge, &curve);
    if (vertex) {
        tag_t p = NULL_TAG;
        QG_POINT_create(point, &p);
        QG_VERTEX_attach_points(1, &vertex, &p);
    }
    if (!vertex) SM::RaiseHost(__LINE__, MODL_ERR_KERNEL_QUERY, "no vertex made on the wire");
}

tag_t StiffenerMaker::FindAdjacentEdgeAtEnd(tag_t edge, bool atEnd) {
    if (!SM::Alive(edge)) return NULL_TAG;
    tag_t v[2] = {NULL_TAG, NULL_TAG};
    QG_EDGE_ask_vertices(edge, v);
    tag_t vertex = v[atEnd ? 1 : 0];
    if (!vertex) return NULL_TAG;
    // The first other edge at the vertex is taken, which is unambiguous on a simple chain. At an
    // open end there is none, and the null result ends a walk along the path.
    for (tag_t other : VertexEdges(vertex))
        if (other != edge) return other;
    return NULL_TAG;
}

double StiffenerMaker::PointDistance(tag_t p1, tag_t p2) {
    double a[3], b[3];
    QG_POINT_ask(p1, a);
    QG_POINT_ask(p2, b);
    return SM::Distance(a, b);
}

void StiffenerMaker::AddAttributesToPath() {
    if (!m_pathWireBody) return;
    tag_t startVertex, endVertex, startEdge, endEdge;
    FindOpenPathEnds(m_pathWireBody, startVertex, endVertex, startEdge, endEdge);
    // The edge count caps the walk, so it ends even if the links between edges were to lead round
    // in a circle.
    const std::size_t total = SM::Edges(m_pathWireBody).size();
    int counter = 0;
    tag_t previousCurve = NULL_TAG;
    tag_t edge = startEdge;
    for (std::size_t visited = 0; edge && visited < total; ++visited) {
        tag_t curve = NULL_TAG;
        QG_EDGE_ask_curve(edge, &curve);
        logical same = 0;
        // The number rises only when the curve changes. Two pieces of one split curve followed by
        // an edge on another curve are numbered 1, 1, 2. MountSectionsAlongGuide sorts its samples
        // by this number first and by position along the edge second, so the numbers must grow
        // from start to end.
        if (visited == 0 || !curve || !previousCurve) {
            ++counter;
        } else {
            QG_GEOM_is_coincident(curve, previousCurve, &same);
            if (!same) ++counter;
        }
        AddStiffenerQgAttr(edge, kPathEdgeNumber, counter);
        previousCurve = curve;
        if (edge == endEdge) break;
        edge = FindAdjacentEdgeAtEnd(edge, true);
    }
    // The marks tell the two ends apart, 1 for the start and 2 for the end.
    AddStiffenerQgAttr(startVertex, kPathEndMark, 1);
    AddStiffenerQgAttr(endVertex, kPathEndMark, 2);
}

Math::Vector3 StiffenerMaker::GetDerivedPathDirection() {
    // The derivation is run just to fill in the reference direction, which is copied out before
    // the derived data is reset. The reset happens on failure too, so a query leaves no half-built
    // path behind. If a reference direction was already set, that one is returned.
    try {
        CreateDerivedPathSection();
    } catch (...) {
        ResetDerivedData();
        throw;
    }
    Math::Vector3 direction = m_referenceDir;
    ResetDerivedData();
    return direction;
}

}  // namespace Ship
}  // namespace Vemo
