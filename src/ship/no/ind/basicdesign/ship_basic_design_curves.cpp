// Basic-design curves, points, sections and collectors: host lines, sections
// and collectors of fixed members, points where curves meet curves and
// planes, and curves that bodies, planes and projections imprint on bodies.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/curve_plane.h"
#include "vemo/error.h"
#include "vemo/known_errors.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_develop.h"
#include "vemo/kernel_reach.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_object.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {
namespace Utils {

namespace {

// Makes points, lines, sections and collectors for plate design, and extends bodies until they
// cover a target. Curves on a body come from imprinting: faces, a plane or other curves are
// imprinted on a KernelCopy, and EdgesToCurves turns the resulting edges into part curves before
// the copy is deleted, which leaves the input body's own edges alone. The Extend functions, in
// contrast, change the body they are given. Points found by the search functions are converted to
// part units and appended to the caller's vector.
const char kCurvesSource[] = "src/ship/no/ind/ship_basic_design_curves";

// A kernel copy that is deleted when it goes out of scope.
struct KernelCopy {
    tag_t body = NULL_TAG;
    explicit KernelCopy(tag_t source) {
        // A null source makes no copy and leaves `body` null, so the destructor has nothing to
        // delete.
        if (source) QG_ENTITY_copy(source, &body);
    }
    ~KernelCopy() {
        logical alive = 0;
        // The body is deleted only if the kernel still knows it, since an operation may have used
        // it up in the meantime.
        if (body && QG_ENTITY_is(body, &alive) == 0 && alive) QG_ENTITY_delete(1, &body);
    }
    KernelCopy(const KernelCopy&) = delete;
    KernelCopy& operator=(const KernelCopy&) = delete;
};

// Takes over the kernel's edge array and frees it, so callers must not free it again. The edges
// belong to the caller's temporary body, which must therefore stay alive until this returns.
void EdgesToCurves(int n, tag_t* edges, const double tolerances[2], bool combine, std::vector<tag_t>& curves) {
    std::vector<int> ids(edges, edges + n);
    SM_free(edges);
    if (!ids.empty()) MakeCurvesFromEdges(static_cast<int>(ids.size()), ids.data(), tolerances, combine, curves);
}

// A kernel plane through the point (part units) with the normal, deleted
// when it goes out of scope; none for a normal without length.
struct KernelPlane {
    tag_t plane = NULL_TAG;
    KernelPlane(const Math::Point3& point, const Math::Vector3& normal) {
        const double n[3] = {normal.x, normal.y, normal.z};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // `plane` stays null here, and each user has to test it before going on.
        if (length == 0) return;
        const double z[3] = {n[0] / length, n[1] / length, n[2] / length};
        double x[3];
        // The kernel frame needs an X axis at right angles to its Z axis. Which one is picked does
        // not matter, since the plane has no bounds.
        QG_VECTOR_perpendicular(z, nullptr, x);
        const double toKernel = Units::PartToKernel();
        // Only the location is scaled to kernel units. The two axes are unit directions and carry
        // no length.
        QG_AXIS2_sf_t frame = {{point.x * toKernel, point.y * toKernel, point.z * toKernel}, {z[0], z[1], z[2]},
                               {x[0], x[1], x[2]}};
        QG_PLANE_create(&frame, &plane);
    }
    ~KernelPlane() {
        if (plane) QG_ENTITY_delete(1, &plane);
    }
    KernelPlane(const KernelPlane&) = delete;
    KernelPlane& operator=(const KernelPlane&) = delete;
};

// Members of a section or collector must all be there: one that is gone
// raises before anything is made.
void CheckMembers(int count, const tag_t* members, int line) {
    // A tag that is set but no longer leads to an object counts as gone, just like a null tag.
    for (int i = 0; i < count; ++i)
        if (!members[i] || !OM::TAG_ask_pointer_of_tag(members[i]))
            ERROR_raise(kCurvesSource, line, MODL_ERR_BAD_INPUT, "Input parameter is invalid.");
}

// The value is the session's own, in kernel units, so it goes to kernel calls without conversion.
double CurvePrecision() {
    double precision = 0;
    QG_SESSION_ask_precision(&precision);
    return precision;
}

}  // namespace

bool FindPlaneForCurve(tag_t section, tag_t* plane, Math::Vector3* normal) {
    if (!section || !OM::TAG_ask_pointer_of_tag(section) || SC_section_ask_element_count(section) == 0) return false;
    // A section can have elements that hold no members. One member anywhere is enough to go on, so
    // the loop stops at the first element that has any.
    bool any = false;
    for (int e = 0; e < SC_section_ask_element_count(section) && !any; ++e)
        any = !SC_section_ask_members(section, e).empty();
    if (!any) return false;
    double point[3], direction[3];
    if (SC_section_ask_plane(section, point, direction) != 0) return false;
    if (direction[0] == 0 && direction[1] == 0 && direction[2] == 0) return false;
    if (normal) *normal = {direction[0], direction[1], direction[2]};
    // The plane object is made only when asked for, so a caller that wants just the normal leaves
    // no extra object in the part.
    if (plane) *plane = PLANE_create(point, direction);
    return true;
}

bool FindPlaneForCurve(int count, const tag_t* curves, Math::Point3* point, Math::Vector3* normal) {
    if (count <= 0 || !curves) return false;
    const double tolerance = MODL_ask_distance_tolerance();
    double at[3], direction[3];
    if (CURVE_ask_plane_of_curves(count, curves, tolerance, MODL_ask_angle_tolerance(), at, direction) != 0)
        return false;
    if (point) *point = {at[0], at[1], at[2]};
    if (normal) *normal = {direction[0], direction[1], direction[2]};
    // Squares are compared to avoid a square root: with a tolerance of 0.01, a normal of length
    // 0.005 gives 0.000025 against 0.0001 and the result is false. The outputs are already filled
    // by then, so use them only when the function returns true.
    return direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2] >
           tolerance * tolerance;
}

tag_t CreateCurveFromPoints(const Math::Point3& start, const Math::Point3& end) {
    const double from[3] = {start.x, start.y, start.z}, to[3] = {end.x, end.y, end.z};
    return CURVE_create_line(from, to);
}

// No curves gives NULL_TAG, but a curve that is gone raises, so a caller has to be ready for both
// outcomes.
tag_t CreateDumbSectionFromCurves(int count, const tag_t* curves, double distanceTolerance, double angleTolerance) {
    if (count <= 0 || !curves) return NULL_TAG;
    CheckMembers(count, curves, __LINE__);
    const tag_t section = SC_create_section();
    const double origin[3] = {0, 0, 0};
    SC_section_add_curves_rule(section, std::vector<tag_t>(curves, curves + count), distanceTolerance,
                               distanceTolerance, angleTolerance, origin);
    return section;
}

// Follows the same contract as the section function above: NULL_TAG for an empty list, an error
// for a missing face.
tag_t CreateDumbCollectorFromFaces(int count, const tag_t* faces) {
    if (count <= 0 || !faces) return NULL_TAG;
    CheckMembers(count, faces, __LINE__);
    const tag_t collector = SC_create_face_collector();
    SC_add_faces_rule(collector, std::vector<tag_t>(faces, faces + count));
    return collector;
}

void CreatePointsFromCurveCurve(tag_t curve1, tag_t curve2, double tolerance, std::vector<Math::Point3>& points) {
    if (!curve1 || !curve2 || !OM::TAG_ask_pointer_of_tag(curve1) || !OM::TAG_ask_pointer_of_tag(curve2)) return;
    // Every place where the curves come nearest, not only the nearest of
    // them: a line across a circle meets it twice.
    const tag_t kernel1 = CURVE_ask_kernel_curve(curve1), kernel2 = CURVE_ask_kernel_curve(curve2);
    if (!kernel1 || !kernel2) return;
    // The search is held to each curve's own interval. Without it, places on the extended
    // underlying geometry could be reported as meetings.
    QG_INTERVAL_t interval1{}, interval2{};
    CURVE_ask_interval(curve1, interval1.value);
    CURVE_ask_interval(curve2, interval2.value);
    int n = 0;
    QG_CURVE_minimum_t* minima = nullptr;
    QG_CURVE_find_local_minima(kernel1, interval1, kernel2, interval2, &n, &minima);
    const double toPart = Units::KernelToPart();
    for (int i = 0; i < n; ++i) {
        // The distance comes back in kernel units and is scaled before the test because
        // `tolerance` is in part units. At a factor of 1000, a gap of 0.00002 counts as 0.02 and
        // is dropped for a tolerance of 0.01.
        if (minima[i].distance * toPart > tolerance) continue;
        // The point is taken on the first curve. Where the curves pass with a small gap, swapping
        // the arguments moves the point by that gap.
        const double* at = minima[i].position1;
        points.push_back({at[0] * toPart, at[1] * toPart, at[2] * toPart});
    }
    SM_free(minima);
}

// Adds at most one point, since the range query returns a single nearest pair. A normal without
// length or a curve without kernel geometry adds nothing and raises no error.
void CreatePointsFromPlaneCurve(const Math::Point3& point, const Math::Vector3& normal, tag_t curve, double tolerance,
                                std::vector<Math::Point3>& points) {
    if (!curve || !OM::TAG_ask_pointer_of_tag(curve)) return;
    const tag_t kernelCurve = CURVE_ask_kernel_curve(curve);
    if (!kernelCurve) return;
    double interval[2];
    CURVE_ask_interval(curve, interval);
    // The least distance between the plane and the curve over its
    // interval (kernel units).
    const KernelPlane plane(point, normal);
    if (!plane.plane) return;
    QG_GEOM_range_o_t options{};
    options.o_t_version = 1;
    // Index 1 is the second geometry of the query, the curve, so only the curve is limited and the
    // plane stays unbounded. The result uses the same index to read the point on the curve.
    options.have_limit[1] = 1;
    options.limit[1][0] = interval[0];
    options.limit[1][1] = interval[1];
    int result = 0;
    QG_range_2_t pair{};
    QG_GEOM_range(plane.plane, kernelCurve, &options, &result, &pair);
    const double toKernel = Units::PartToKernel();
    if (result == QG_range_result_found && pair.distance <= tolerance * toKernel) {
        const double* at = pair.ends[1].vector;
        points.push_back({at[0] / toKernel, at[1] / toKernel, at[2] / toKernel});
    }
}

// The faces of body1 are the tools and body2 is the one imprinted, through a copy. The curves
// therefore come from edges on body2's faces, and the order of the bodies matters.
void CreateCurvesFromBodyBody(int body1, int body2, const double tolerances[2], std::vector<tag_t>& curves) {
    if (!body1 || !body2) return;
    KernelCopy copy(static_cast<tag_t>(body2));
    int nFaces = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(static_cast<tag_t>(body1), &nFaces, &faces);
    // The tool faces are copied to a vector so that the kernel's array can be freed before the
    // imprint, which might raise.
    std::vector<tag_t> tools(faces, faces + nFaces);
    SM_free(faces);
    int n = 0;
    tag_t* edges = nullptr;
    QG_BODY_imprint_faces(copy.body, static_cast<int>(tools.size()), tools.data(), CurvePrecision(), &n, &edges, nullptr);
    EdgesToCurves(n, edges, tolerances, true, curves);
}

void CreateCurvesFromPlaneBody(const Math::Point3& point, const Math::Vector3& normal, int body, bool combine,
                               const double tolerances[2], std::vector<tag_t>& curves) {
    if (!body) return;
    const KernelPlane plane(point, normal);
    // A normal without length is an error here, whereas CreatePointsFromPlaneCurve returns
    // quietly. The test stands before the copy is made.
    if (!plane.plane)
        ERROR_raise(kCurvesSource, __LINE__, MODL_ERR_BAD_VECTOR, "The plane's normal has no length.");
    KernelCopy copy(static_cast<tag_t>(body));
    int count = 0;
    tag_t* edges = nullptr;
    QG_BODY_imprint_plane(copy.body, plane.plane, CurvePrecision(), &count, &edges, nullptr);
    EdgesToCurves(count, edges, tolerances, combine, curves);
}

void ProjectCurvesToBodyFaceNormal(const std::vector<tag_t>& curves, int body, const double tolerances[2],
                                   std::vector<tag_t>& out) {
    if (!body) return;
    std::vector<tag_t> kernelCurves;
    std::vector<QG_INTERVAL_t> intervals;
    for (tag_t curve : curves) {
        const tag_t kernel = curve ? CURVE_ask_kernel_curve(curve) : NULL_TAG;
        // A curve without kernel geometry is left out of both lists, which keeps each interval at
        // the same index as its curve.
        if (!kernel) continue;
        QG_INTERVAL_t interval{};
        CURVE_ask_interval(curve, interval.value);
        kernelCurves.push_back(kernel);
        intervals.push_back(interval);
    }
    // When no curve is left, the body is not copied and `out` stays as it was.
    if (kernelCurves.empty()) return;
    KernelCopy copy(static_cast<tag_t>(body));
    QG_imprint_o_t options{1, CurvePrecision()};
    int count = 0;
    tag_t* edges = nullptr;
    QG_BODY_imprint_cus_normal(copy.body, static_cast<int>(kernelCurves.size()), kernelCurves.data(), intervals.data(),
                               &options, &count, &edges, nullptr, nullptr);
    EdgesToCurves(count, edges, tolerances, false, out);
}

// A null curve is stopped here, and the rest is the list version called with one entry.
void ProjectCurveToBodyFaceNormal(tag_t curve, int body, const double tolerances[2], std::vector<tag_t>& out) {
    if (!curve || !body) return;
    ProjectCurvesToBodyFaceNormal({curve}, body, tolerances, out);
}

// Expects kernel curves, unlike ProjectCurvesToBodyFaceNormal, which takes part curves and looks
// up their kernel curves and intervals itself.
void ProjectCurvesToBodyAlongVector(const std::vector<tag_t>& kernelCurves, int body, const double direction[3],
                                    const double tolerances[2], std::vector<tag_t>& out) {
    if (kernelCurves.empty() || !body) return;
    KernelCopy copy(static_cast<tag_t>(body));
    int count = 0;
    tag_t* edges = nullptr;
    QG_BODY_imprint_curves_vector(copy.body, static_cast<int>(kernelCurves.size()), kernelCurves.data(), direction,
                                  CurvePrecision(), &count, &edges);
    EdgesToCurves(count, edges, tolerances, false, out);
}

void CreatePointsFromBodyCurve(int body, tag_t curve, double tolerance, std::vector<Math::Point3>& points) {
    if (!body || !curve || !OM::TAG_ask_pointer_of_tag(curve)) return;
    const tag_t kernelCurve = CURVE_ask_kernel_curve(curve);
    if (!kernelCurve) return;
    QG_INTERVAL_t interval{};
    CURVE_ask_interval(curve, interval.value);
    const double toKernel = Units::PartToKernel(), toPart = Units::KernelToPart();
    int n = 0;
    QG_BODY_curve_minimum_t* minima = nullptr;
    // The tolerance goes in scaled to kernel units and limits the search itself, so the loop below
    // takes every result without a distance test of its own.
    QG_BODY_find_curve_local_minima(static_cast<tag_t>(body), kernelCurve, interval, tolerance * toKernel, &n,
                                    &minima);
    for (int i = 0; i < n; ++i) {
        const double* at = minima[i].position_on_curve;
        points.push_back({at[0] * toPart, at[1] * toPart, at[2] * toPart});
    }
    SM_free(minima);
}

namespace {

// The eight corners of a box (min x, y, z, max x, y, z), x slowest and z
// fastest.
void BoxCorners(const double box[6], double corners[8][3]) {
    // The three bits of `i` choose minimum or maximum for x, y and z. For i = 5, binary 101, the
    // corner is box[3], box[1], box[5]: maximum x, minimum y, maximum z.
    for (int i = 0; i < 8; ++i) {
        corners[i][0] = box[(i & 4) ? 3 : 0];
        corners[i][1] = box[(i & 2) ? 4 : 1];
        corners[i][2] = box[(i & 1) ? 5 : 2];
    }
}

// Moves each side out by `by` in place, so every dimension grows by twice that amount.
void Enlarge(double box[6], double by) {
    for (int i = 0; i < 3; ++i) {
        box[i] -= by;
        box[i + 3] += by;
    }
}

}  // namespace

// Sweeps the body in place along the direction so that it covers the span of the target corners,
// which must be in kernel units. For a sheet at x = 0, direction +X and a target from -2 to 4,
// `behind` is -2 and `ahead` is 4. The sweep of 6 gives 0 to 6, and the move by -2 gives -2 to 4.
void ExtendBodyAlongDirection(int body, const double direction[3], const double corners[8][3]) {
    if (!body || !direction || !corners) return;
    double unit[3];
    // With a unit vector the dot products below are true lengths, whatever the length of the
    // direction passed in.
    QG_VECTOR_normalise(direction, unit);
    QG_BOX_t box{};
    QG_TOPOL_find_box(static_cast<tag_t>(body), &box);
    double own[8][3];
    BoxCorners(box.coord, own);
    // How far the target reaches behind and ahead of the body along the
    // direction, counted from the body's own extent.
    double behind = 0, ahead = 0;
    // Both distances start at 0, so a target lying wholly on one side leaves the other at 0. Each
    // target corner is paired with each corner of the body, 64 pairs in all, which finds the
    // largest reach needed from any part of the body's box.
    for (const double* target : {corners[0], corners[1], corners[2], corners[3], corners[4], corners[5], corners[6],
                                 corners[7]})
        for (const double* corner : own) {
            const double along = unit[0] * (target[0] - corner[0]) + unit[1] * (target[1] - corner[1]) +
                                 unit[2] * (target[2] - corner[2]);
            behind = std::min(behind, along);
            ahead = std::max(ahead, along);
        }
    const double precision = CurvePrecision();
    // The sweep goes first: when it fails the kernel leaves the body as it
    // was, and the move after it cannot fail. Swept, then moved back, the
    // body spans what moving back and then sweeping would give.
    if (ahead - behind > precision) QG_BODY_sweep_in_place(static_cast<tag_t>(body), unit, ahead - behind, nullptr, nullptr);
    if (behind < 0) {
        // The translation sits in the last column. As `behind` is negative, it shifts the body
        // against the direction.
        const double matrix[4][4] = {{1, 0, 0, behind * unit[0]},
                                     {0, 1, 0, behind * unit[1]},
                                     {0, 0, 1, behind * unit[2]},
                                     {0, 0, 0, 1}};
        tag_t move = NULL_TAG;
        QG_TRANSF_create(matrix, &move);
        // Releases the transform on leaving the block, even if moving the body raises.
        struct TransformRelease {
            tag_t transform;
            ~TransformRelease() { QG_ENTITY_delete(1, &transform); }
        } release{move};
        QG_BODY_transform(static_cast<tag_t>(body), move, precision);
    }
}

// The target is only measured; `body` is the one that changes.
void ExtendBodyToQGEntities(const double direction[3], double tolerance, int body, int target) {
    if (!body || !target) return;
    QG_BOX_t box{};
    QG_TOPOL_find_box(static_cast<tag_t>(target), &box);
    // The margin lets the body pass a little beyond the target instead of ending flush with it.
    // `tolerance` must be in kernel units like the box: 0.00001 adds 0.001 on each side.
    Enlarge(box.coord, 100 * tolerance);
    double corners[8][3];
    BoxCorners(box.coord, corners);
    ExtendBodyAlongDirection(body, direction, corners);
}

void ExtendBodyToBoundingBox(const double direction[3], double tolerance, int body, double box[6]) {
    if (!body || !box) return;
    // This enlarges the caller's own array. Passing the same box again for a second body adds the
    // margin a second time, so keep a copy if the original size is still needed.
    Enlarge(box, 100 * tolerance);
    double corners[8][3];
    BoxCorners(box, corners);
    ExtendBodyAlongDirection(body, direction, corners);
}

void GetOffsetFaceTrimmingCurves(bool useThickness, int face, int body, const double tolerances[2],
                                 std::vector<tag_t>& curves) {
    if (!face || !body) return;
    double offset = 0, thickness = 0, density = 0;
    UString material, grade;
    // The call serves as a test that the face carries stock data, and its values are not used
    // further. It comes before the sheet is made, so a face without stock leaves no curves and no
    // temporary body.
    if (!AskFaceMaterialAttribute(face, &offset, &thickness, &density, material, grade)) return;
    // A sheet of the face, moved by its stock, where it meets the body.
    tag_t sheet = NULL_TAG;
    const tag_t faces[1] = {static_cast<tag_t>(face)};
    QG_FACE_make_sheet_body(1, faces, &sheet);
    // Built with NULL_TAG the guard copies nothing. It is then given the sheet, so its destructor
    // deletes the sheet when the function ends or an error is raised.
    KernelCopy release(NULL_TAG);
    release.body = sheet;
    // The offset is applied to the temporary sheet, so the original face keeps its place.
    OffsetBodyByFaceMaterial(useThickness, static_cast<int>(sheet));
    // The sheet goes first, as the tool. The curves thus come from edges on a copy of `body`, and
    // they are made before the guard removes the sheet.
    CreateCurvesFromBodyBody(static_cast<int>(sheet), body, tolerances, curves);
}

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
