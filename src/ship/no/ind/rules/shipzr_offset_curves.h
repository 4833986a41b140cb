// Offset curves on a support: a kernel sheet made from the support (planes
// or faces), the input curves laid onto it, offset sideways within it, made
// a wire and joined into one curve measured by its length.
//
// Kernel units throughout, except where a function says part units. Every
// kernel entity made here belongs to the caller, who keeps it in a
// Temporaries list so that it is deleted on every path.
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/rule_value.h"
#include "vemo/types.h"

// A kernel plane through the point (part units) with the normal as its axis.
KEELFORM_EXPORT void SHIPZR_create_qg_plane(const double normal[3], const double point[3], tag_t* plane);
// Point (part units) and normal of a datum plane, or of a host face at the
// middle of its parameter box (the face's outward normal); false when the
// object is neither.
KEELFORM_EXPORT bool SHIPZR_ask_plane_point_and_normal(double point[3], tag_t object, double normal[3]);
// The kernel geometry standing for a host object: a B-curve of an edge or an
// edge reference, a plane of a face or datum plane, a copy of a curve's
// kernel curve; 0 for anything else.
KEELFORM_EXPORT void SHIPZR_make_qg_geometry_of_object(tag_t object, tag_t* geometry);

namespace Vemo {
namespace Ship {
namespace OffsetCurves {

// Kernel entities deleted, when still alive, when the list ends.
class Temporaries {
public:
    Temporaries() = default;
    ~Temporaries() { Clear(); }
    Temporaries(const Temporaries&) = delete;
    Temporaries& operator=(const Temporaries&) = delete;
    tag_t Keep(tag_t entity) {
        if (entity) m_entities.push_back(entity);
        return entity;
    }
    void Clear();

private:
    std::vector<tag_t> m_entities;
};

// The kernel tolerance: the host's distance tolerance in kernel units.
double Tolerance();

// The support sheet of a rule list: a datum plane or datum axis (a plane
// normal to it through its point) as the first object gives a plane sheet
// reaching 10000 either way, when planes are accepted; otherwise every
// object must be a face reference of a live face, and the faces make one
// sheet whose holes are filled. 0 when no sheet can be made.
tag_t SupportSheet(ZRK_list_s* support, bool acceptPlanes);

// Kernel B-curves of the rule list's curves: edge references over their
// edges' intervals, curves over theirs. `fromEdge` tells whether any came
// from an edge reference.
std::vector<tag_t> InputCurves(ZRK_list_s* curves, bool* fromEdge);

// Lays the curves onto the sheet along its normal and deletes them; the new
// edges of the sheet.
std::vector<tag_t> Imprint(tag_t sheet, std::vector<tag_t>& curves);

// The side of the offset: the flag, turned round when the first imprinted
// edge ends at the reference point (part units) so that its edges run
// against the input.
bool ChooseSide(const std::vector<tag_t>& imprinted, const double reference[3], bool side);

// The imprinted edges offset within the sheet by the distance (kernel units)
// to the side (true: the kernel's right), one edge per offset made; none when
// the kernel offsets nothing.
std::vector<tag_t> Offset(const std::vector<tag_t>& imprinted, bool side, double distance, double tolerance);

// Makes the wire's first edge run away from the second and the others run
// on from it.
void OrientWire(tag_t wire);

// One B-curve along the edges of a wire, in the given order, each as it runs.
tag_t JoinEdges(const std::vector<tag_t>& edges, bool closed, tag_t sheet);

// A copy of the curve over its interval whose parameter is the length along
// it from 0, and that length.
tag_t Approximate(tag_t curve, double* length);

// The approximation turned, when needed, to start at the end nearer to the
// position (kernel units); the turned one is new (kept in `temporaries`).
tag_t StartNearest(tag_t approx, const double position[3], double* length, Temporaries& temporaries);

}  // namespace OffsetCurves
}  // namespace Ship
}  // namespace Vemo
