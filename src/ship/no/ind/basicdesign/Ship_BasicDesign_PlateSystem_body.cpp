// The plate system's body road after the mould sheet: offset along the
// thickness direction, the boundaries' box, thickening into the solid
// representation. Kernel positions are in kernel units; the feature's data
// in part units.
#include <cmath>
#include <set>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_grid_frames.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "ship/no/ind/rules/ship_thickness_direction_utils.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/body_topology.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/parent_select.h"
#include "vemo/known_errors.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// Moves mould sheets to their offset position, thickens them and finds the box that planar sheets
// have to cover. CreateSheetOrPlaneSheet chooses by type between a copied sheet body and a planar
// sheet. A copy goes through OffsetTransQGSheetBody, which asks GetOffsetDirection for the
// direction and then moves the kernel body in place. CreateThickenPlateBody stores its solid in
// the feature instead of returning it. Kernel bodies travel as plain int handles with 0 for none,
// and lengths are scaled by PartToKernel where they enter or leave the kernel.
const char* const kPlateBodySource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_PlateSystem_body";
const int kPlateTranslationFailed = 670282;
// Compared with lengths in part units: a box diagonal or a move no longer than this counts as
// none.
const double kPlateBodySmall = 1e-10;

// A zero handle, a failed kernel call and an entity that no longer exists all give false, so
// callers need only this one test before using a sheet.
bool PlateKernelEntity(int entity) {
    logical alive = 0;
    return entity && QG_ENTITY_is(static_cast<tag_t>(entity), &alive) == 0 && alive;
}

// The first point makes a box of no size and sets found; later points only widen it. Starting with
// (1, 2, 3) and adding (4, 2, 0) gives the minimum (1, 2, 0) and the maximum (4, 2, 3).
void ExtendPlateBox(double box[6], const double p[3], bool& found) {
    if (!found) {
        for (int k = 0; k < 3; ++k) box[k] = box[k + 3] = p[k];
        found = true;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (p[k] < box[k] - kPlateBodySmall) box[k] = p[k];
        if (p[k] > box[k + 3] + kPlateBodySmall) box[k + 3] = p[k];
    }
}

double PlateBoxDiagonal(const double box[6]) {
    return std::sqrt((box[3] - box[0]) * (box[3] - box[0]) + (box[4] - box[1]) * (box[4] - box[1]) +
                     (box[5] - box[2]) * (box[5] - box[2]));
}

// Enlarges the box on every side by a tenth of its diagonal.
void ExpandByTenthOfDiagonal(double box[6]) {
    // The diagonal is measured before any side moves, so all sides shift by the same amount. A
    // flat box of 3 by 4 by 0 has the diagonal 5 and grows by 0.5 on each side, which also gives
    // it a depth of 1.
    const double diagonal = PlateBoxDiagonal(box);
    for (int k = 0; k < 3; ++k) {
        box[k] -= diagonal / 10.0;
        box[k + 3] += diagonal / 10.0;
    }
}

// The nearest point of a kernel topology to a kernel-unit position, with the
// face it lies on; false when the kernel finds no range.
bool PlateNearestOnTopology(tag_t topology, const double position[3], QG_range_1_t* range) {
    QG_TOPOL_range_o_t options{1, 0, 0.0, 0.0, 0, 0};
    int result = 0;
    // Both the call's code and its result have to be good; the range may be read only when this
    // returns true.
    return QG_TOPOL_range_vector(topology, position, &options, &result, range) == 0 && result == QG_range_result_found;
}

}  // namespace

// --- boxes -------------------------------------------------------------------------

bool PlateSystem::GetBoundingBox(double box[6]) const {
    // Datum planes are kept apart from the objects that have an extent, because a plane adds only
    // its origin to the box.
    std::vector<tag_t> objects, planes;
    for (int i = 0; i < GetNumBoundarySheets(); ++i) {
        const tag_t object = Utils::AskZanEidOfTaggedObject(GetNthBoundarySheet(i));
        if (!object) continue;
        // The two outputs are not used; DPLANE_ask serves here only to tell whether a boundary
        // sheet is a datum plane.
        double origin[3], normal[3];
        (DPLANE_ask(object, origin, normal) ? planes : objects).push_back(object);
    }
    if (m_boundaryFaces)
        for (tag_t face : SC_ask_faces(OM_ask_object_tag(m_boundaryFaces))) objects.push_back(face);
    if (m_boundarySection)
        for (tag_t curve : SC_section_ask_all_members(OM_ask_object_tag(m_boundarySection))) objects.push_back(curve);
    for (int i = 0; i < GetNumBoundaryPlanes(); ++i)
        if (tag_t plane = GetNthBoundaryPlane(i)) planes.push_back(plane);

    bool found = false;
    double corner[3], axes[3][3], extents[3];
    // The measured box comes as a corner, three axes and three extents, and the far corner is the
    // sum of them. Taking minimum and maximum per coordinate keeps the order right when an axis
    // points backwards: a corner at x = 10 with extent 4 along (-1, 0, 0) gives 6 to 10.
    if (!objects.empty() &&
        MODL_ask_bounding_box_aligned(static_cast<int>(objects.size()), objects.data(), corner, axes, extents)) {
        double far[3];
        for (int k = 0; k < 3; ++k) far[k] = corner[k] + extents[0] * axes[0][k] + extents[1] * axes[1][k] +
                                             extents[2] * axes[2][k];
        for (int k = 0; k < 3; ++k) {
            box[k] = std::min(corner[k], far[k]);
            box[k + 3] = std::max(corner[k], far[k]);
        }
        found = true;
    }
    // Planes widen a box already found or start a new one. With a single plane and nothing else,
    // the method returns true with a box of no size.
    for (tag_t plane : planes) {
        Math::Point3 point;
        Math::Vector3 normal;
        Utils::GetPlaneOriginAndNormal(plane, point, normal);
        const double p[3] = {point.x, point.y, point.z};
        ExtendPlateBox(box, p, found);
    }
    return found;
}

bool PlateSystem::GetExpandedBoundingBox(double box[6]) const {
    // On false the box has not been written, so the caller must not read it.
    if (!GetBoundingBox(box)) return false;
    ExpandByTenthOfDiagonal(box);
    return true;
}

bool PlateSystem::AskSheetBox(double box[6]) const {
    double bounds[6];
    // Boundaries that all lie at one point still count as bounded; that point is kept in bounds
    // and added to the grid box further down.
    const bool bounded = GetExpandedBoundingBox(bounds);
    if (bounded && PlateBoxDiagonal(bounds) > kPlateBodySmall) {
        for (int k = 0; k < 6; ++k) box[k] = bounds[k];
        return true;
    }
    // No boundary gives a box (a plate system that may go without
    // boundaries), or the boundaries give a box of no size (planes through
    // one point): the ship's reference grid does, every frame at its
    // position along its axis, grown to hold that point and enlarged like a
    // boundary box.
    for (int k = 0; k < 6; ++k) box[k] = 0.0;
    UString gridId;
    SHIP_CSYS_s csys{};
    SHIP_frame_s* frames = nullptr;
    int count = 0;
    bool found = false;
    if (SHIP_UTILS_GetMainDimensionsInformation(gridId, csys, &frames, &count) == 0 && frames) {
        double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
        bool seen[3] = {false, false, false};
        for (int i = 0; i < count; ++i) {
            const int d = static_cast<int>(frames[i].direction);
            // Directions up to 3 widen the x range, 4 to 6 the y range and higher ones the z
            // range, so a frame of direction 5 changes y only.
            const int axis = d <= 3 ? 0 : d <= 6 ? 1 : 2;
            const double at = frames[i].position;
            // The first frame on an axis sets both ends, so the starting zero does not leak into
            // the range: frames at 20 and 50 give 20 to 50, not 0 to 50. An axis without frames
            // stays at zero.
            if (!seen[axis]) low[axis] = high[axis] = at, seen[axis] = true;
            low[axis] = std::min(low[axis], at);
            high[axis] = std::max(high[axis], at);
        }
        SM_free(frames);
        for (int k = 0; k < 3; ++k) {
            box[k] = low[k];
            box[k + 3] = high[k];
        }
        found = seen[0] || seen[1] || seen[2];
    }
    // Only the first three values of bounds are read, its minimum corner; this branch is reached
    // only when that box has no size, so the corner is the point itself.
    if (bounded) ExtendPlateBox(box, bounds, found);
    if (found) ExpandByTenthOfDiagonal(box);
    // Being found is not enough: if the grid gave nothing and only the boundaries' point is there,
    // the diagonal is zero and the answer is false.
    return found && PlateBoxDiagonal(box) > kPlateBodySmall;
}

// --- mould face, thickness direction, offset --------------------------------------

bool PlateSystem::GetMoldFaceInfo(Math::Point3* point, Math::Vector3* normal) const {
    // The default for kinds that do not override it: the origin with the normal along +z. Either
    // output may be null.
    if (point) *point = {0, 0, 0};
    if (normal) *normal = {0, 0, 1};
    return true;
}

bool PlateSystem::GetOffsetDirection(const Math::Point3* point, const Math::Vector3* normal, double direction[3],
                                     bool* reverse, bool* centred) {
    // The results are gathered in locals and copied out only on success, so on false the caller's
    // variables keep their values. Each output is optional.
    if (!m_thicknessDirection) return false;
    const double tolerances[2] = {m_distanceTolerance, m_angleTolerance};
    Math::Vector3 d{0, 0, 0};
    bool r = false, c = false;
    const bool found = Ship::Utils::ThicknessDirectionUtils_AskOffsetThicknessDirection(
        GetFeatureType(), m_thicknessDirection->GetThicknessDirection(),
        m_thicknessDirection->GetThicknessDirectionOnReference(), point, normal, tolerances, &d, &r, &c);
    if (!found) return false;
    if (direction) {
        direction[0] = d.x;
        direction[1] = d.y;
        direction[2] = d.z;
    }
    if (reverse) *reverse = r;
    if (centred) *centred = c;
    return true;
}

bool PlateSystem::ProjectPointToPlanarSheet(int sheet, double point[3]) {
    QG_range_1_t range{};
    if (!PlateKernelEntity(sheet) || !PlateNearestOnTopology(static_cast<tag_t>(sheet), point, &range)) return false;
    // The kernel distance is divided back to part units before the comparison.
    const bool moved = range.distance / PartToKernel() > kPlateBodySmall;
    // The point is overwritten even if it was already on the sheet. False therefore means either
    // that no nearest point was found, with the point unchanged, or that the point needed no move.
    for (int k = 0; k < 3; ++k) point[k] = range.end.vector[k];
    return moved;
}

// The sheet's normal at the kernel point nearest the given part-unit point.
static bool PlateSheetNormalAt(int sheet, const Math::Point3& point, Math::Vector3* normal) {
    const double s = Units::PartToKernel();
    const double at[3] = {point.x * s, point.y * s, point.z * s};
    QG_range_1_t range{};
    if (!PlateNearestOnTopology(static_cast<tag_t>(sheet), at, &range)) return false;
    // The nearest entity may be a face, an edge or a vertex, but a normal can only be evaluated on
    // a face.
    tag_t face = range.end.entity;
    if (range.end.type != QG_CLASS_face) {
        // An edge or vertex: the first face of the sheet carries the normal
        // of a planar sheet as well as any other.
        int n = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(static_cast<tag_t>(sheet), &n, &faces);
        face = n > 0 ? faces[0] : NULL_TAG;
        SM_free(faces);
        if (!face) return false;
    }
    tag_t surf = NULL_TAG;
    logical orientation = 1;
    if (QG_FACE_ask_oriented_surf(face, &surf, &orientation) != 0 || !surf) return false;
    double uv[2] = {range.end.parameters[0], range.end.parameters[1]};
    // Parameters reported for an edge or vertex do not belong to this surface, so the position is
    // converted into surface parameters first.
    if (range.end.type != QG_CLASS_face) QG_SURF_parameterise_vector(surf, range.end.vector, uv);
    double p[3], n[3];
    if (QG_SURF_eval_with_normal(surf, uv[0], uv[1], 0, 0, 0, p, n) != 0) return false;
    // A false orientation means that the face looks against its surface, so the normal is flipped:
    // (0, 0, 1) becomes (0, 0, -1).
    const double sign = orientation ? 1.0 : -1.0;
    *normal = {sign * n[0], sign * n[1], sign * n[2]};
    return true;
}

bool PlateSystem::OffsetTransQGSheetBody(int sheet, const Math::Point3* point, const Math::Vector3* normal) {
    // The point is required, the normal is not: without one it is read from the sheet near the
    // point, and the offset is given up if that fails.
    if (!PlateKernelEntity(sheet) || !point) return false;
    Math::Vector3 mould{0, 0, 1};
    if (normal)
        mould = *normal;
    else if (!PlateSheetNormalAt(sheet, *point, &mould))
        return false;
    double direction[3];
    bool reverse = false, centred = false;
    if (!GetOffsetDirection(point, &mould, direction, &reverse, &centred)) return false;
    double distance = m_offset ? EXP_ask_value_of_exp(m_offset) : 0.0;
    // This turns the sheet's own orientation only; the direction found above is used for the move
    // as it is.
    if (reverse) QG_BODY_reverse_orientation(static_cast<tag_t>(sheet));
    // For a centred or symmetric plate, half the thickness replaces the offset expression and is
    // not added to it: a thickness of 12 with an offset of 5 gives a distance of -6.
    if (m_stock && m_stock->GetThickness() &&
        (centred || m_stock->GetThickenOption() == JA_PLATE_STOCK_BUILDER_ThickenOptions_Symmetric))
        distance = -EXP_ask_value_of_exp(m_stock->GetThickness()) / 2.0;
    const double s = PartToKernel();
    // A pure translation, with the part-unit distance scaled to the kernel in the last column. A
    // direction of (0, 0, 1), a distance of -6 and a factor of 0.001 move the sheet by -0.006 in
    // z.
    double matrix[4][4] = {{1, 0, 0, direction[0] * distance * s},
                           {0, 1, 0, direction[1] * distance * s},
                           {0, 0, 1, direction[2] * distance * s},
                           {0, 0, 0, 1}};
    tag_t transform = NULL_TAG;
    int code = QG_TRANSF_create(matrix, &transform);
    if (code == 0) code = QG_BODY_transform(static_cast<tag_t>(sheet), transform, m_distanceTolerance * s);
    // The transform is deleted before the code is looked at, because the raise below would
    // otherwise leave it behind in the kernel.
    if (transform) QG_ENTITY_delete(1, &transform);
    if (code != 0) {
        const char* text = ERROR_decode(code);
        // A failed move raises an error and does not return false; false is kept for a missing
        // sheet, point, normal or direction.
        ERROR_raise(kPlateBodySource, __LINE__, kPlateTranslationFailed, text ? text : "");
    }
    return true;
}

// --- thickening --------------------------------------------------------------------

int PlateSystem::CreateThickenPlateBody(int sheet) {
    // The result is 0 on every path, so it does not tell whether a solid was made.
    if (!PlateKernelEntity(sheet)) return 0;
    PlateUtil_thickenData_t data;
    data.thickness = m_stock && m_stock->GetThickness() ? EXP_ask_value_of_exp(m_stock->GetThickness()) : 0.0;
    data.oppositeThickness = 0.0;
    data.offset = 0.0;
    data.mode = 0;
    data.flip = false;
    data.thicken = 1;
    std::set<int> matched, sides;
    try {
        const int solid = Utils::ThickenPlateBodyByStock(sheet, {}, m_distanceTolerance * PartToKernel(), &data,
                                                         matched, sides);
        // Only a living solid is stored; otherwise the solids set earlier stay as they are.
        if (PlateKernelEntity(solid)) SetSolidBodies({solid});
    } catch (Error::Exception& e) {
        // The solid is for display only: the sheet stays the feature's body
        // and the update goes on without it.
        e.SetLocation(kPlateBodySource, __LINE__);
        ERROR_lprintf("%s:%d: plate system solid not made: %d %s\n", kPlateBodySource, __LINE__, e.askCode(),
                      e.askText().c_str());
        e.Acknowledge();
    }
    return 0;
}

// --- kinds on a sheet body or a plane ---------------------------------------------

void PlateSystem::RaiseInvalid(int line, const char* text) { ERROR_raise(kPlateBodySource, line, MODL_ERR_BAD_INPUT, text); }

int PlateSystem::CreateOffsetSheetCopy(tag_t sheet) {
    const tag_t object = Utils::AskZanEidOfTaggedObject(sheet);
    const tag_t kernel = object ? SOLID_ask_kernel_body(object) : NULL_TAG;
    if (!kernel) return 0;
    // The offset changes a body in place, so it is applied to a copy and the selected mould sheet
    // stays where it is.
    tag_t copy = NULL_TAG;
    if (QG_ENTITY_copy(kernel, &copy) != 0 || !copy) return 0;
    strip_zan_body(copy);
    const Math::Point3 centre = Utils::AskEntityBoundingBoxCentre(object, false);
    // The null normal makes the offset read it from the sheet near the box centre. The result is
    // ignored: when no direction is found, the copy is still returned, at the place of the
    // original.
    OffsetTransQGSheetBody(static_cast<int>(copy), &centre, nullptr);
    return static_cast<int>(copy);
}

int PlateSystem::CreateSheetOrPlaneSheet(int type, tag_t sheet, tag_t plane, const char* invalidType) {
    // A missing sheet or plane gives 0 without an error; only a type other than 0 and 1 raises.
    if (type == 0) return sheet ? CreateOffsetSheetCopy(sheet) : 0;
    if (type != 1) RaiseInvalid(__LINE__, invalidType);
    if (!plane) return 0;
    Math::Point3 point;
    Math::Vector3 normal;
    Utils::GetPlaneOriginAndNormal(plane, point, normal);
    return CreateOffsetPlanarSheet(point, normal);
}

void PlateSystem::CreateSheetOrPlaneBodies(int type, tag_t sheet, tag_t plane, const char* invalidType,
                                           std::vector<int>& sheets) {
    if (type == 1) {
        // For planes the preview takes the stored preview mould faces and not the plane argument.
        // Each face gives its own untrimmed sheet, and those that could not be made are left out.
        for (int i = 0; i < GetNumPreviewMoldFaces(); ++i) {
            Math::Point3 point;
            Math::Vector3 normal;
            Utils::GetPlaneOriginAndNormal(GetNthPreviewMoldFace(i), point, normal);
            if (int made = CreateOffsetPlanarSheet(point, normal)) sheets.push_back(made);
        }
        return;
    }
    int body = 0;
    if (type != 0) RaiseInvalid(__LINE__, invalidType);
    // Only type 0 gets here. The sheet is trimmed but not thickened, and there is no record, so
    // the preview gets neither a solid nor labels.
    FinishBody(nullptr, CreateSheetOrPlaneSheet(type, sheet, plane, invalidType), true, false, &body);
    if (body) sheets.push_back(body);
}

bool PlateSystem::GetSheetOrPlaneMoldFaceInfo(int type, tag_t sheet, tag_t plane, Math::Point3* point,
                                              Math::Vector3* normal) const {
    if (type == 0 && sheet) {
        const tag_t object = Utils::AskZanEidOfTaggedObject(sheet);
        const tag_t kernel = object ? SOLID_ask_kernel_body(object) : NULL_TAG;
        const Math::Point3 centre = Utils::AskEntityBoundingBoxCentre(object, false);
        Math::Vector3 n{0, 0, 1};
        // The centre of the box need not lie on a curved sheet; the normal is taken at the sheet's
        // nearest point, while the centre itself is returned as the point.
        if (kernel && PlateSheetNormalAt(static_cast<int>(kernel), centre, &n)) {
            if (point) *point = centre;
            if (normal) *normal = n;
            return true;
        }
    } else if (type == 1 && plane) {
        Math::Point3 p;
        Math::Vector3 n;
        Utils::GetPlaneOriginAndNormal(plane, p, n);
        if (point) *point = p;
        if (normal) *normal = n;
        return true;
    }
    // Reached for a missing input, an unknown type or a sheet without a normal. The outputs still
    // get defined values, so a caller has to look at the result to tell them from a real mould
    // face.
    if (point) *point = {0, 0, 0};
    if (normal) *normal = {0, 0, 1};
    return false;
}

void PlateSystem::AddSheetOrPlaneUiParent(int type, tag_t sheet, tag_t plane, int* count,
                                          CMCP_parent_select_c** parents) {
    // At most one entry is added, for the input that the type selects; the other is ignored even
    // if it is set, and an unknown type adds nothing and raises nothing.
    if (!count || !parents) return;
    if (type == 0 && sheet && OM::TAG_ask_pointer_of_tag(sheet))
        CMCP_append_parent_select(parents, count, sheet, "Select Mold Face Sheet");
    else if (type == 1 && plane && OM::TAG_ask_pointer_of_tag(plane))
        CMCP_append_parent_select(parents, count, plane, "Specify Mold Face Plane");
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
