// Basic-design geometry on bodies and faces: the check of a mould face
// against the ship axes, boxes of selections, offsets by the stock written on
// plate faces, curves of kernel edges and the thickening of a mould sheet.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "vemo/cformat.h"
#include "vemo/curve_join.h"
#include "vemo/error.h"
#include "vemo/feature_curves.h"
#include "vemo/face_label.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/known_errors.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om_object.h"
#include "vemo/om_undo.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {
namespace Utils {

namespace {

const char kGeometrySource[] = "src/ship/no/ind/ship_basic_design_geometry";
const char kOffsetMark[] = "Offset Faces";

// Starts at 0 and is asked from the kernel session at each call. The offsets use it as their
// tolerance, and OffsetBodyByFaceMaterial uses it to tell distances apart.
double Precision() {
    double precision = 0;
    QG_SESSION_ask_precision(&precision);
    return precision;
}

bool KernelAlive(tag_t entity) { return Kernel::Alive(entity); }
std::vector<tag_t> Faces(tag_t body) { return Kernel::BodyFaces(body); }
std::vector<tag_t> Edges(tag_t body) { return Kernel::BodyEdges(body); }

// Opens the offset's own undo mark; a mark that cannot be set is noted and
// the offset runs without one (0).
int SetOffsetMark() {
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, kOffsetMark);
    // Only a positive value is a mark. Failures all become 0, which the callers test before they
    // undo to the mark or delete it.
    if (mark > 0) return mark;
    ERROR_note(kGeometrySource, __LINE__, mark, FormatC("Failed  to set mark = code %d", mark).c_str());
    return 0;
}

// Runs a kernel offset under its own mark: a failure puts the body back as
// it was and is not reported further.
template <typename Offset>
void RunOffset(Offset offset) {
    const int mark = SetOffsetMark();
    try {
        offset();
    } catch (const Error::Exception&) {
        // Undoing does not remove the mark, so the failed run goes on to the same delete as the
        // successful one.
        if (mark) UNDO_ZAN_undo_to_mark(mark, kOffsetMark);
    }
    if (mark) UNDO_ZAN_delete_mark(mark, kOffsetMark);
}

}  // namespace

// Takes the direction from the vector when there is one, otherwise from the object: the thinnest
// axis of a solid's box or the normal of a plane. It is then compared with the chosen ship axis,
// and pointing against the axis counts as well as pointing along it.
bool ValidateMoldingFaceObject(Ship_CoordinateAxis_type_t axis, const Math::Vector3* vector, tag_t object,
                               bool exact) {
    if (!vector && !object)
        ERROR_raise(kGeometrySource, __LINE__, MODL_ERR_BAD_INPUT, "Input parameter is invalid.");
    Math::Vector3 x, y, z;
    AskShipCoordinateSystemDirection(nullptr, &x, &y, &z);
    // A value other than X or Y is taken as Z.
    const Math::Vector3 reference = axis == Ship_CoordinateAxis_X ? x : axis == Ship_CoordinateAxis_Y ? y : z;
    double direction[3] = {0, 0, 0};
    // An object that is gone gives no direction.
    if (!vector && !OM::TAG_ask_pointer_of_tag(object)) return false;
    if (vector) {
        direction[0] = vector->x;
        direction[1] = vector->y;
        direction[2] = vector->z;
    } else if (OBJ_ask_type(object) == OBJ_TYPE_SOLID_BODY) {
        double corner[3], axes[3][3], extents[3];
        if (MODL_ask_bounding_box_aligned(1, &object, corner, axes, extents)) {
            // The thinnest side of the aligned box stands for the normal of a sheet. Extents of
            // 10, 8 and 0.01 move the index from 0 to 1 and then to 2, so axes[2] is the
            // direction. Extents equal within 1e-10 keep the earlier axis.
            int thinnest = 0;
            if (extents[0] - extents[1] > 1e-10) thinnest = 1;
            if (extents[thinnest] - extents[2] > 1e-10) thinnest = 2;
            std::copy(axes[thinnest], axes[thinnest] + 3, direction);
        }
    } else {
        double origin[3];
        if (!DPLANE_ask(object, origin, direction) && !PLANE_ask(object, origin, direction))
            std::fill(direction, direction + 3, 0.0);
    }
    for (double d : direction)
        if (std::fabs(d) >= 1e19) return false;
    // An object that gives no direction (neither sheet nor plane) faces no
    // axis: the angle to a zero vector means nothing.
    if (direction[0] == 0 && direction[1] == 0 && direction[2] == 0) return false;
    const double from[3] = {reference.x, reference.y, reference.z};
    const double angle = std::fabs(VEC3_angle_between(from, direction, nullptr) * 180.0 / M_PI);
    // Exact wants 0 or 180 degrees within 1e-10. Otherwise up to 45 degrees from the axis in
    // either sense passes: 30, 45 and 170 do, 60 and 90 do not. The small excess in the limits
    // keeps rounding from refusing exactly 45.
    if (exact) return angle <= 1e-10 || std::fabs(angle - 180.0) <= 1e-10;
    return !(angle > 45.0000000001 && angle < 134.9999999999);
}

// The corners are left as they were when the input is empty or the box cannot be made, so the
// caller sets them beforehand if it needs known values.
void AskCurvesBoundingBox(int count, const tag_t* curves, double tolerance, Math::Point3 corners[8]) {
    if (count <= 0 || !curves || !corners) return;
    double box[6];
    if (GEN_QGTPAD_get_curves_box(count, curves, box) != 0) return;
    // Each side moves out by a hundred tolerances: 0.01 grows the box by 1 in both senses of each
    // axis. The first three values of box are the lower limits, the last three the upper.
    const double grow = 100 * tolerance;
    for (int i = 0; i < 3; ++i) {
        box[i] -= grow;
        box[i + 3] += grow;
    }
    // The bits of i choose the limits: 4 for x, 2 for y, 1 for z. Corner 0 is the lowest and 7 the
    // highest, and corner 5 has the upper x, the lower y and the upper z.
    for (int i = 0; i < 8; ++i)
        corners[i] = {box[(i & 4) ? 3 : 0], box[(i & 2) ? 4 : 1], box[(i & 1) ? 5 : 2]};
}

// A failure gives the origin, which the caller cannot tell from a box that is really centred
// there.
Math::Point3 AskBoundingBoxCentre(int count, const tag_t* tags, bool onBase) {
    double corner[3], axes[3][3], extents[3];
    if (count <= 0 || !tags || !MODL_ask_bounding_box_aligned(count, tags, corner, axes, extents)) return {0, 0, 0};
    // Leaving out the third axis keeps the point on the side of the box that holds the corner.
    // With the corner at the origin, axes along x, y and z and extents 4, 2 and 6, the centre is
    // (2, 1, 3) and the base point (2, 1, 0).
    const int terms = onBase ? 2 : 3;
    for (int a = 0; a < terms; ++a)
        for (int k = 0; k < 3; ++k) corner[k] += 0.5 * extents[a] * axes[a][k];
    return {corner[0], corner[1], corner[2]};
}

Math::Point3 AskEntityBoundingBoxCentre(tag_t tag, bool onBase) { return AskBoundingBoxCentre(1, &tag, onBase); }

// The two arrays run in parallel, one offset in kernel units for each face. The ids are copied
// because the kernel call takes tags, not ints.
void OffsetFaces(int count, const int* faces, const double* offsets) {
    if (count <= 0 || !faces || !offsets) return;
    std::vector<tag_t> tags(faces, faces + count);
    RunOffset([&] {
        QG_BODY_offset_o_t options{1, Precision()};
        QG_FACE_offset(count, tags.data(), offsets, &options, nullptr, nullptr);
    });
}

void OffsetBody(int body, double offset) {
    if (!body) return;
    RunOffset([&] {
        QG_BODY_offset_o_t options{1, Precision()};
        QG_BODY_offset(static_cast<tag_t>(body), offset, &options, nullptr, nullptr);
    });
}

// Reads a distance from each face's material attribute and offsets the body as a whole when all
// faces agree, face by face when they differ. Thicknesses 10, 10, 10 give one body offset, and 10,
// 10, 12 give three face offsets.
void OffsetBodyByFaceMaterial(bool useThickness, int body) {
    if (!KernelAlive(static_cast<tag_t>(body))) return;
    const std::vector<tag_t> faces = Faces(static_cast<tag_t>(body));
    const double toKernel = Units::PartToKernel(), precision = Precision();
    std::vector<int> ids;
    std::vector<double> distances;
    bool uniform = true, any = false;
    for (tag_t face : faces) {
        double offset = 0, thickness = 0, density = 0;
        UString material, grade;
        double distance = 0;
        // The attribute holds part units, hence the factor. A face without the attribute keeps
        // distance 0 and rules out the offset of the whole body.
        if (AskFaceMaterialAttribute(static_cast<int>(face), &offset, &thickness, &density, material, grade))
            distance = (useThickness ? thickness : offset) * toKernel;
        else
            uniform = false;
        // Each distance is compared with the first face's only, within the session precision.
        if (!distances.empty() && std::fabs(distance - distances.front()) > precision) uniform = false;
        if (std::fabs(distance) > precision) any = true;
        ids.push_back(static_cast<int>(face));
        distances.push_back(distance);
    }
    // Nothing to move, so the kernel is not called. A body without faces also leaves here, before
    // front() is asked of an empty list.
    if (!any) return;
    if (uniform)
        OffsetBody(body, distances.front());
    else
        OffsetFaces(static_cast<int>(ids.size()), ids.data(), distances.data());
}

int CopyBodyOffsetByFaceMaterial(bool useThickness, int body, TemporaryEntityHolder& holder) {
    tag_t copy = NULL_TAG;
    if (!body || QG_ENTITY_copy(static_cast<tag_t>(body), &copy) != 0 || !copy) return 0;
    // The copy goes to the holder before the offset, so it has an owner whatever the offset does.
    // The distances are read from the copy's own faces.
    holder.AddKernelEntity(static_cast<int>(copy));
    OffsetBodyByFaceMaterial(useThickness, static_cast<int>(copy));
    return static_cast<int>(copy);
}

void OffsetFacesByDistance(int count, const int* faces, double distance) {
    if (count <= 0 || !faces) return;
    // The body is looked up before the mark is set: a face that is gone
    // raises with nothing opened.
    tag_t body = NULL_TAG;
    QG_FACE_ask_body(static_cast<tag_t>(faces[0]), &body);
    // Only the number of faces is compared, so the list has to hold different faces of one body.
    // Six faces of a box with six are offset as a body, five of them face by face.
    const bool whole = count == static_cast<int>(Faces(body).size());
    // This mark encloses the one that the offset sets for itself. A failure undoes to the inner
    // mark, and this one is only removed at the end.
    const int mark = SetOffsetMark();
    if (whole) {
        OffsetBody(static_cast<int>(body), distance);
    } else {
        std::vector<double> distances(static_cast<std::size_t>(count), distance);
        OffsetFaces(count, faces, distances.data());
    }
    if (mark) UNDO_ZAN_delete_mark(mark, kOffsetMark);
}

// Adds host curves for the edges to the list, which is not cleared first. With combine, edges that
// meet within the first tolerance become one curve for each chain; without it the tolerances are
// not read.
void MakeCurvesFromEdges(int count, const int* edges, const double tolerances[2], bool combine,
                         std::vector<tag_t>& curves) {
    if (count <= 0 || !edges) return;
    std::vector<tag_t> made;
    for (int i = 0; i < count; ++i) {
        // An edge that is gone gives no curve.
        if (!KernelAlive(static_cast<tag_t>(edges[i]))) continue;
        tag_t curve = NULL_TAG;
        int curveClass = 0;
        double ends[2][3];
        QG_INTERVAL_t interval{};
        logical sense = 1;
        QG_EDGE_ask_geometry(static_cast<tag_t>(edges[i]), 1, &curve, &curveClass, ends, &interval, &sense);
        if (!curve) continue;
        // The host curve takes its kernel curve over: it gets a copy, the
        // edge keeps its own.
        tag_t copy = NULL_TAG;
        QG_ENTITY_copy(curve, &copy);
        // The edge's interval goes along, so the host curve covers the edge's part of the kernel
        // curve and not the whole of it.
        made.push_back(CURVE_create_from_kernel(copy, interval.value));
    }
    if (!combine) {
        curves.insert(curves.end(), made.begin(), made.end());
        return;
    }
    std::vector<std::vector<tag_t>> chains;
    if (int code = CURVE_sort_into_chains(static_cast<int>(made.size()), made.data(), tolerances[0], &chains))
        ERROR_raise(kGeometrySource, __LINE__, code, "The curves of the edges cannot be sorted into chains.");
    for (const std::vector<tag_t>& chain : chains) {
        if (chain.size() == 1) {
            curves.push_back(chain.front());
            continue;
        }
        tag_t joined = NULL_TAG;
        CURVE_combine_curves(static_cast<int>(chain.size()), chain.data(), CURVE_COMBINE_JOIN, tolerances[0], &joined);
        // The joined curve stands in for the single ones, so these are put to sleep and logged for
        // deletion.
        for (tag_t single : chain) {
            RM_set_sleep_state(single, 1);
            UPDATE_log_object_to_delete(single);
        }
        if (joined) curves.push_back(joined);
    }
}

namespace {

// Whether the kernel edge lies on the host curve within the tolerance
// (kernel units): its ends and its middle do.
bool EdgeLiesOnCurve(tag_t edge, tag_t kernelCurve, double tolerance) {
    tag_t curve = NULL_TAG;
    int curveClass = 0;
    double ends[2][3];
    QG_INTERVAL_t interval{};
    logical sense = 1;
    QG_EDGE_ask_geometry(edge, 1, &curve, &curveClass, ends, &interval, &sense);
    if (!curve) return false;
    double middle[3];
    // The middle is taken at the centre of the parameter interval. Without it a straight edge
    // would match a half circle that shares its two ends.
    QG_CURVE_eval(curve, 0.5 * (interval.value[0] + interval.value[1]), 0, middle);
    const double* points[3] = {ends[0], ends[1], middle};
    for (const double* point : points) {
        int result = 0;
        QG_range_1_t range{};
        QG_GEOM_range_vector(kernelCurve, point, nullptr, &result, &range);
        if (result != QG_range_result_found || range.distance > tolerance) return false;
    }
    return true;
}

// Steps shared by every thickened piece: the thickened body's edges that lie
// on the listed edges' curves, and the side faces at them.
void MatchEdges(tag_t body, const std::vector<tag_t>& matchCurves, double tolerance, const std::set<tag_t>& sides,
                std::set<int>& matchedEdges, std::set<int>& sideFaces) {
    if (matchCurves.empty()) return;
    // The tolerance comes in part units while the distances measured in EdgeLiesOnCurve are in
    // kernel units.
    const double kernelTolerance = tolerance * Units::PartToKernel();
    for (tag_t edge : Edges(body)) {
        bool matched = false;
        for (tag_t curve : matchCurves)
            if (EdgeLiesOnCurve(edge, CURVE_ask_kernel_curve(curve), kernelTolerance)) matched = true;
        if (!matched) continue;
        matchedEdges.insert(static_cast<int>(edge));
        int n = 0;
        tag_t* faces = nullptr;
        QG_EDGE_ask_faces(edge, &n, &faces);
        // An edge also borders faces of the plate that are not sides; only those in the side set
        // are kept. The output sets gather over all pieces, and a face met by two matched edges is
        // held once.
        for (int i = 0; i < n; ++i)
            if (sides.count(faces[i])) sideFaces.insert(static_cast<int>(faces[i]));
        SM_free(faces);
    }
}

// The side faces of a thickened piece, as the thickening labelled them.
std::set<tag_t> SideFaces(const PlateUtil_FaceLabelMap& labels) {
    std::set<tag_t> sides;
    for (const auto& [face, label] : labels)
        if (label.side == 2) sides.insert(face);
    return sides;
}

}  // namespace

// Thickens the sheet and returns the resulting body. With data, each connected piece of a copy is
// thickened alike; without it, the faces are grouped by the thickness of their attribute and each
// group is thickened by its own. Matched edges and side faces are added to the two sets. A dead
// sheet or one that gives no piece returns 0.
int ThickenPlateBodyByStock(int sheet, const std::vector<int>& edges, double tolerance,
                            const PlateUtil_thickenData_t* data, std::set<int>& matchedEdges,
                            std::set<int>& sideFaces) {
    if (!KernelAlive(static_cast<tag_t>(sheet))) return 0;
    // Every kernel body made here is held until the result is united; a
    // failure anywhere deletes them all, so nothing is left behind, and on
    // success whatever is left besides the result goes too.
    struct Pieces {
        std::vector<tag_t> bodies;
        // Stays null until the very end, so after a raise no body is spared from the deletion.
        tag_t result = NULL_TAG;
        ~Pieces() {
            std::vector<tag_t> live;
            // Bodies used up by a later kernel step are no longer alive and must not be handed to
            // the delete.
            for (tag_t body : bodies)
                if (body != result && KernelAlive(body)) live.push_back(body);
            if (!live.empty()) QG_ENTITY_delete(static_cast<int>(live.size()), live.data());
        }
    } pieces;
    std::vector<tag_t> thickened;
    std::vector<tag_t> matchCurves;
    if (!edges.empty()) {
        // The listed edges are joined into chains, so an edge of the thickened body that runs
        // along several of them still has its ends and middle on one curve.
        const double pair[2] = {tolerance, tolerance};
        MakeCurvesFromEdges(static_cast<int>(edges.size()), edges.data(), pair, true, matchCurves);
    }
    // The curves only serve the matching. Being declared after the list, this runs before the list
    // is gone, on a raise as well.
    struct CurveRelease {
        std::vector<tag_t>& curves;
        ~CurveRelease() {
            for (tag_t curve : curves) UPDATE_log_object_to_delete(curve);
        }
    } curveRelease{matchCurves};

    auto thicken = [&](tag_t piece, const PlateUtil_thickenData_t& pieceData) {
        PlateUtil_FaceLabelMap labels;
        if (int code = PlateUtil_ThickenSheetBody(piece, &pieceData, tolerance, labels))
            ERROR_raise(kGeometrySource, __LINE__, code, "The plate sheet cannot be thickened.");
        // The piece is thickened in place, so its own tag goes on the list to unite. Its edges are
        // matched here because the labels belong to this piece alone.
        thickened.push_back(piece);
        MatchEdges(piece, matchCurves, tolerance, SideFaces(labels), matchedEdges, sideFaces);
    };
    auto hold = [&](int n, const tag_t* bodies) {
        pieces.bodies.insert(pieces.bodies.end(), bodies, bodies + n);
    };

    if (data) {
        tag_t copy = NULL_TAG;
        QG_ENTITY_copy(static_cast<tag_t>(sheet), &copy);
        pieces.bodies.push_back(copy);
        // The copy's faces would otherwise answer for the sheet's faces.
        strip_zan_body(copy);
        int n = 0;
        tag_t* parts = nullptr;
        QG_BODY_disjoin(copy, &n, &parts);
        std::vector<tag_t> connected(parts, parts + n);
        SM_free(parts);
        // Held before the first piece is thickened, so a failure on one also deletes the others.
        hold(n, connected.data());
        for (tag_t piece : connected) thicken(piece, *data);
    } else {
        // The key is the exact thickness. Faces of 10, 10 and 12 give a group of two and a group
        // of one, and faces without the attribute share the group of 0. The map runs upwards, so
        // the thinnest group comes first.
        std::map<double, std::vector<tag_t>> groups;
        for (tag_t face : Faces(static_cast<tag_t>(sheet))) {
            double offset = 0, thickness = 0, density = 0;
            UString material, grade;
            if (!AskFaceMaterialAttribute(static_cast<int>(face), &offset, &thickness, &density, material, grade))
                thickness = 0;
            groups[thickness].push_back(face);
        }
        for (const auto& [thickness, faces] : groups) {
            int n = 0;
            tag_t* sheets = nullptr;
            // Faces of equal thickness need not touch, so one group can give several sheets, each
            // thickened by itself.
            QG_FACE_make_sheet_bodies(static_cast<int>(faces.size()), faces.data(), &n, &sheets);
            std::vector<tag_t> made(sheets, sheets + n);
            SM_free(sheets);
            hold(n, made.data());
            PlateUtil_thickenData_t one;
            one.thickness = thickness;
            one.thicken = 1;
            for (tag_t piece : made) thicken(piece, one);
        }
    }
    if (thickened.empty()) return 0;
    tag_t result = thickened.front();
    if (thickened.size() > 1) {
        int n = 0;
        tag_t* united = nullptr;
        // The first piece is the target and the others are united with it. A single piece skips
        // this and is the result as it stands.
        QG_BODY_unite_bodies(thickened.front(), static_cast<int>(thickened.size()) - 1, thickened.data() + 1, &n,
                             &united);
        std::vector<tag_t> bodies(united, united + n);
        SM_free(united);
        // Held before the count is checked, so a union that falls into several bodies is deleted
        // by the raise below.
        hold(n, bodies.data());
        if (n != 1)
            ERROR_raise(kGeometrySource, __LINE__, QG_ERROR_boolean_failed,
                        "The thickened plate pieces do not unite into one body.");
        result = bodies.front();
    }
    // From here on the result is spared when the pieces go out of scope, and the other live ones
    // are deleted.
    pieces.result = result;
    return static_cast<int>(result);
}

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
