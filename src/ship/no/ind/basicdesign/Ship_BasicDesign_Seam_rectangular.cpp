// Rectangular seams: a grid of cells of a given length and width laid from a
// corner in a plane over the ship structures' box, its through lines and its
// staggered lines projected onto the structures along the plane normal.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_Seam_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_output_curves.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

const int kRectangularBadInput = 690000;
const int kRectangularTooManyCells = 3686331;
const int kRectangularNoCells = 3686332;
// What the record says when the cell count finds input missing, too small or
// without a solid structure (the count's own code is the host's, whose text
// speaks of parameter classes).
const int kRectangularNoInput = 670156;
const char kRectangularNoInputText[] =
    "No rectangular seams: the corner, plane, length direction, length or width is missing, the length or width "
    "is too small, or no ship structure is a solid body.";
// Serves as the least cell length and width, as the least vector length that still gives a
// direction, and as the difference up to which two stagger values count as equal.
const double kRectangularSmallest = 1e-10;
// Limit for the cells of the whole grid, not for one direction: 40 by 25 cells still pass, 41 by
// 25 do not.
const int kRectangularMostCells = 1000;

using V3 = Math::Vector3;

// Gives p + t * v. With a unit v, t is the distance moved, and a negative t moves backwards.
Math::Point3 RectMove(const Math::Point3& p, const V3& v, double t) { return {p.x + v.x * t, p.y + v.y * t, p.z + v.z * t}; }

// The kernel body of a ship structure that is a solid body; 0 otherwise.
int RectSolidBodyOf(tag_t tag) {
    const tag_t entity = Utils::AskZanEidOfTaggedObject(tag);
    if (!entity) return 0;
    SHIP_UTILS_loadPartOfObject(entity);
    // The start values match no solid body, so an entity whose type stays unset gives 0.
    int type = OBJ_TYPE_NONE, subtype = 0;
    OBJ_ask_type_and_subtype(entity, &type, &subtype);
    if (type != OBJ_TYPE_SOLID_BODY || subtype != OBJ_SUBTYPE_BODY) return 0;
    return static_cast<int>(SOLID_ask_kernel_body(entity));
}

// The grid's frame of a length direction already read (see RectangularFrame).
bool RectFrameOf(tag_t plane, double d[3], Math::Vector3* lengthAxis, Math::Vector3* widthAxis,
                 Math::Vector3* normal, Math::Vector3* direction) {
    Math::Point3 origin;
    Math::Vector3 planeNormal;
    Utils::GetPlaneOriginAndNormal(plane, origin, planeNormal);
    double n[3] = {planeNormal.x, planeNormal.y, planeNormal.z}, y[3] = {0, 0, 0}, x[3] = {0, 0, 0};
    // The width axis is normal x direction. It vanishes when the direction runs along the normal,
    // and Unitise then refuses the frame. For the normal (0,0,1) and the direction (1,0,1), y is
    // (0,1,0) and x below becomes (1,0,0), the part of the direction that lies in the plane.
    Kernel::Cross(n, d, y);
    if (!Kernel::Unitise(n, kRectangularSmallest) || !Kernel::Unitise(y, kRectangularSmallest) ||
        !Kernel::Unitise(d, kRectangularSmallest))
        return false;
    // Both factors have unit length and stand at right angles, so x needs no scaling.
    Kernel::Cross(y, n, x);
    if (lengthAxis) *lengthAxis = {x[0], x[1], x[2]};
    if (widthAxis) *widthAxis = {y[0], y[1], y[2]};
    if (normal) *normal = {n[0], n[1], n[2]};
    // This is the given direction scaled to unit length, with any tilt out of the plane kept;
    // lengthAxis is its part within the plane.
    if (direction) *direction = {d[0], d[1], d[2]};
    return true;
}

}  // namespace

// Any output may be null. False means that the direction cannot be read or leaves no frame with
// the plane, and the outputs are then untouched. The direction is read into a local array because
// RectFrameOf scales it in place.
bool Seam::RectangularFrame(tag_t plane, tag_t lengthDirection, Math::Vector3* lengthAxis,
                            Math::Vector3* widthAxis, Math::Vector3* normal, Math::Vector3* direction) {
    double d[3] = {0, 0, 0};
    return DIRR_ask_direction(lengthDirection, d) && RectFrameOf(plane, d, lengthAxis, widthAxis, normal, direction);
}

// Returns the first problem found as text, or an empty string when there is none. The tags are
// tested before anything is read through them. It does not test whether the direction runs along
// the plane normal or how many cells result; CalculateRectangularCellNumber reports those cases by
// its code.
std::string Seam::RectangularInputProblem(const std::vector<tag_t>& shipStructures, tag_t corner, tag_t plane,
                                         tag_t lengthDirection, EXP_expression* length, EXP_expression* width) {
    if (!corner) return "The rectangular seams have no corner point.";
    if (!plane) return "The rectangular seams have no plane.";
    if (!lengthDirection) return "The rectangular seams have no length direction.";
    const struct {
        const char* what;
        EXP_expression* value;
    } sizes[] = {{"length", length}, {"width", width}};
    for (const auto& s : sizes) {
        if (!s.value) return std::string("The rectangular seams have no ") + s.what + ".";
        const double v = EXP_ask_value_of_exp(s.value);
        if (v < kRectangularSmallest)
            return FormatC("The %s of the rectangular cells must be greater than 0; it is %g.", s.what, v);
    }
    bool solid = false;
    // One solid structure is enough. Once it is found, the remaining structures are no longer
    // looked up or loaded.
    for (tag_t t : shipStructures) solid = solid || RectSolidBodyOf(t) != 0;
    if (!solid) return "None of the ship structures is a solid body: rectangular seams are laid on solid bodies only.";
    double c[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    if (!POINT_ask(corner, c)) return "The corner of the rectangular seams is no point.";
    if (!DIRR_ask_direction(lengthDirection, d)) return "The length direction of the rectangular seams is no direction.";
    return std::string();
}

// Returns 0 when the grid can be laid, else one of the codes above. Outputs may be null. Bad input
// leaves all of them unwritten, whereas the counts and the offset are already filled in when the
// code for too many cells comes back, so callers must go by the code and not by the numbers.
int Seam::CalculateRectangularCellNumber(const std::vector<tag_t>& shipStructures, tag_t corner, tag_t plane,
                                         tag_t lengthDirection, EXP_expression* length, EXP_expression* width,
                                         int* forwardLength, int* backwardLength, int* forwardWidth,
                                         int* backwardWidth, double* offset, Math::Vector3* direction,
                                         Math::Vector3* widthAxis, Math::Vector3* normal) {
    if (!corner || !plane || !lengthDirection || !length || !width) return kRectangularBadInput;
    const double L = EXP_ask_value_of_exp(length), W = EXP_ask_value_of_exp(width);
    if (L < kRectangularSmallest || W < kRectangularSmallest) return kRectangularBadInput;
    std::vector<tag_t> bodies;
    // Structures that are no solid body are passed over; only a list without a single solid body
    // is bad input.
    for (tag_t s : shipStructures)
        if (const int body = RectSolidBodyOf(s)) bodies.push_back(static_cast<tag_t>(body));
    if (bodies.empty()) return kRectangularBadInput;

    double c[3] = {0, 0, 0}, d[3] = {0, 0, 0};
    if (!POINT_ask(corner, c) || !DIRR_ask_direction(lengthDirection, d)) return kRectangularBadInput;
    V3 X, Y, N;
    // A length direction along the normal leaves no frame: no cells.
    if (!RectFrameOf(plane, d, &X, &Y, &N, direction)) return kRectangularNoCells;
    if (widthAxis) *widthAxis = Y;
    if (normal) *normal = N;

    const double toKernel = Units::PartToKernel(), toPart = Units::KernelToPart();
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    options.have_basis = true;
    // The basis stands at the corner, in kernel units, with N as its axis and X as its reference
    // direction. Y need not be given: X was made as Y x N, so N x X is Y again.
    options.basis_set = {{c[0] * toKernel, c[1] * toKernel, c[2] * toKernel}, {N.x, N.y, N.z}, {X.x, X.y, X.z}};
    QG_NABOX_t box{};
    if (QG_TOPOL_find_nabox(static_cast<int>(bodies.size()), bodies.data(), nullptr, &options, &box) != 0)
        return kRectangularNoCells;
    // The box limits are measured from the corner along X, Y and N.
    const double b = -box.box[0] * toPart, w = -box.box[1] * toPart, n = -box.box[2] * toPart;
    // The extents of the box. Since b is the negated lower limit, ex - b is simply the upper limit
    // along X, and likewise for ey - w along Y.
    const double ex = (box.box[3] - box.box[0]) * toPart, ey = (box.box[4] - box.box[1]) * toPart,
                 ez = (box.box[5] - box.box[2]) * toPart;

    // Cells are counted from the corner in both directions and rounded up so that the box is
    // covered. A box from -2.5 to 7 along X with L = 2 gives b = 2.5 and ex = 9.5, so fL =
    // ceil(3.5) = 4 and bL = ceil(1.25) = 2. If the box lies wholly ahead of the corner, bL is 0
    // and fL also counts the empty cells before it.
    const int fL = ex - b > 0 ? static_cast<int>(std::ceil((ex - b) / L)) : 0;
    const int bL = b > 0 ? static_cast<int>(std::ceil(b / L)) : 0;
    const int fW = ey - w > 0 ? static_cast<int>(std::ceil((ey - w) / W)) : 0;
    const int bW = w > 0 ? static_cast<int>(std::ceil(w / W)) : 0;
    if (forwardLength) *forwardLength = fL;
    if (backwardLength) *backwardLength = bL;
    if (forwardWidth) *forwardWidth = fW;
    if (backwardWidth) *backwardWidth = bW;
    // How far the grid is moved against N before projection. With limits -3 and 5 along N this is
    // 3 + 8 = 11. Moved by this much, the grid is never above the lower limit of the box, so
    // projecting along N meets the structures from below.
    if (offset) *offset = std::max(0.0, n + ez);
    // A grid needs cells in both directions. The product is formed in 64 bits so that two large
    // counts cannot overflow it.
    if ((fL || bL) && (fW || bW))
        return static_cast<long long>(fL + bL) * (fW + bW) <= kRectangularMostCells ? 0 : kRectangularTooManyCells;
    return kRectangularNoCells;
}

int Seam::CalculateRectangularCellNumber(int* forwardLength, int* backwardLength, int* forwardWidth,
                                         int* backwardWidth, double* offset, Math::Vector3* direction,
                                         Math::Vector3* widthAxis, Math::Vector3* normal) const {
    std::vector<tag_t> structures;
    // Empty places in the structure list are dropped here, so the static overload receives real
    // tags only.
    for (int i = 0; i < GetShipStructureLength(); ++i)
        if (const tag_t s = GetShipStructureElement(i)) structures.push_back(s);
    return CalculateRectangularCellNumber(structures, m_definitionRectangularCorner, m_definitionRectangularPlane,
                                          m_definitionRectangularLengthDirection, m_definitionRectangularLength,
                                          m_definitionRectangularWidth, forwardLength, backwardLength, forwardWidth,
                                          backwardWidth, offset, direction, widthAxis, normal);
}

// Gives one stagger value per row by repeating the distances in turn: {0, 5} for 5 rows becomes 0,
// 5, 0, 5, 0. Without distances every row gets 0. If there are more distances than rows, all are
// kept and the result is longer than count.
std::vector<double> Seam::StaggerValues(const std::vector<double>& distances, int count) {
    const int k = std::max(count, static_cast<int>(distances.size()));
    std::vector<double> values(static_cast<std::size_t>(std::max(k, 0)), 0.0);
    if (!distances.empty())
        for (int i = 0; i < k; ++i) values[i] = distances[i % distances.size()];
    return values;
}

// Joins neighbouring rows of equal value so that one long line can serve them all. The values 0,
// 0, 5, 5, 0 give the starts 0, 2, 4 and the group values 0, 5, 0. A group ends before the next
// start. An empty list still gives one group, starting at 0 with value 0.
void Seam::StaggerGroups(const std::vector<double>& values, std::vector<int>& starts,
                         std::vector<double>& groupValues) {
    starts.assign(1, 0);
    groupValues.assign(1, values.empty() ? 0.0 : values[0]);
    for (std::size_t i = 1; i < values.size(); ++i) {
        // The comparison is with the first value of the group, not with the previous row, so small
        // steps cannot add up unnoticed within a group.
        if (std::fabs(values[i] - groupValues.back()) <= kRectangularSmallest) continue;
        starts.push_back(static_cast<int>(i));
        groupValues.push_back(values[i]);
    }
}

void Seam::CreateFeatureRectangularMode() {
    int fL = 0, bL = 0, fW = 0, bW = 0;
    double h = 0.0;
    V3 D, Y, N;
    // A grid that cannot be laid gives a seam without curves; the record
    // says why, so that the seam does not lose its curves unnoticed.
    if (const int code = CalculateRectangularCellNumber(&fL, &bL, &fW, &bW, &h, &D, &Y, &N)) {
        if (code == kRectangularBadInput)
            AddWarningDiagnostic(kRectangularNoInput, kRectangularNoInputText);
        else
            AddWarningDiagnostic(code, ERROR_decode(code));
        return;
    }
    // The cell count has checked the inputs: the grid is laid.
    const double L = EXP_ask_value_of_exp(m_definitionRectangularLength);
    const double W = EXP_ask_value_of_exp(m_definitionRectangularWidth);
    double c[3] = {0, 0, 0};
    POINT_ask(m_definitionRectangularCorner, c);

    const int A = fL + bL, C = fW + bW;
    const bool shiftWidth = m_staggerShiftAlongMethod == ShiftAlongWidth;
    std::vector<double> distances;
    for (int i = 0; i < GetStaggerDistanceListLength(); ++i)
        if (const EXP_expression* e = GetStaggerDistanceListElement(i)) distances.push_back(EXP_ask_value_of_exp(e));
    // The rows that are shifted against each other: columns along the length when the shift is
    // along the width, otherwise rows along the width.
    const int k = shiftWidth ? A : C;
    const std::vector<double> values = StaggerValues(distances, k);
    std::vector<int> starts;
    std::vector<double> groupValues;
    StaggerGroups(values, starts, groupValues);
    const int cells = static_cast<int>(values.size());

    // The corner moved below the structures; every line of the grid is laid in the plane through
    // this point.
    const Math::Point3 G = RectMove({c[0], c[1], c[2]}, N, -h);
    Utils::TemporaryEntityHolder holder;
    std::vector<tag_t> lines;
    // A line that cannot be made is left out and the rest of the grid is still laid.
    auto line = [&](const Math::Point3& from, const Math::Point3& to) {
        const tag_t l = CreateQgLineInZanUnit(from, to);
        if (!l) return;
        holder.AddKernelEntity(static_cast<int>(l));
        lines.push_back(l);
    };
    if (!shiftWidth) {
        // The through lines are the near edges of the cells. There is none at fW, because that far
        // edge lies on or beyond the end of the box.
        for (int e = -bW; e < fW; ++e) {
            const Math::Point3 base = RectMove(G, Y, e * W);
            line(RectMove(base, D, -bL * L), RectMove(base, D, fL * L));
        }
    } else {
        for (int e = -bL; e < fL; ++e) {
            const Math::Point3 base = RectMove(G, D, e * L);
            line(RectMove(base, Y, -bW * W), RectMove(base, Y, fW * W));
        }
    }
    for (std::size_t g = 0; g < starts.size(); ++g) {
        const int from = starts[g];
        const int to = g + 1 < starts.size() ? starts[g + 1] : cells;
        const double v = groupValues[g];
        if (shiftWidth) {
            for (int e = -bW; e < fW; ++e) {
                const Math::Point3 across = RectMove(G, Y, e * W + v);
                // Rows are numbered from 0 at the backward end, so subtracting bL turns them into
                // cells from the corner. With bL = 1 and L = 10, a group of rows 2 to 4 (end
                // excluded) runs from 10 to 30.
                line(RectMove(across, D, (from - bL) * L), RectMove(across, D, (to - bL) * L));
            }
        } else {
            for (int e = -bL; e < fL; ++e) {
                const Math::Point3 along = RectMove(G, D, e * L + v);
                line(RectMove(along, Y, (from - bW) * W), RectMove(along, Y, (to - bW) * W));
            }
        }
    }
    if (lines.empty()) return;

    double tolerances[2];
    Tolerances(tolerances);
    const double direction[3] = {N.x, N.y, N.z};
    for (int s = 0; s < GetShipStructureLength(); ++s) {
        const tag_t structure = GetShipStructureElement(s);
        const int body = structure ? RectSolidBodyOf(structure) : 0;
        // The cell count asks for just one solid structure, so others in the list may still have
        // no body.
        if (!body) continue;
        std::vector<tag_t> curves;
        Utils::ProjectCurvesToBodyAlongVector(lines, body, direction, tolerances, curves);
        // Projecting each structure on its own lets every curve be stored with its structure; the
        // index j starts again at 0 for each one.
        for (std::size_t j = 0; j < curves.size(); ++j) AddCurve(curves[j], structure, static_cast<int>(j), false);
    }
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
