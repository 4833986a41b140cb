// The faces of plates and stiffeners that take part in marking: a plate's
// cutting side, a stiffener's moulding-line and base faces, a plate's rim
// faces, a stiffener's end faces, and the edges and ends of face sets. The
// queries that run for every pair of plate and stiffener answer from the
// face cache while one is on.
#pragma once
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

// Appends the host body's "BASELINE" faces (host or kernel mark, with the
// faces on their surfaces), host tags in ascending order.
KEELFORM_EXPORT void GetBaselineFaces(std::vector<tag_t>& faces, tag_t body);
// The kernel body's faces whose host "MK_SIDE" is the configured cutting-face
// name, in any letter case. Not cached.
KEELFORM_EXPORT std::set<tag_t> GetCuttingSideFaces(tag_t kernelBody);
// The kernel faces of the host body whose host attribute `title` or kernel
// attribute `definition` has the value (with the faces on their surfaces
// when `sameSurface` is set); cached per body.
KEELFORM_EXPORT std::set<tag_t> GetFacesByAttributeName(tag_t body, const char* title, const char* definition,
                                                        const char* value, unsigned char sameSurface);
// The kernel body's faces whose kernel attribute has the value, widened by
// the faces on their surfaces; cached per body (the same entry as
// GetFacesByAttributeName with the same title and value and sameSurface set).
KEELFORM_EXPORT std::set<tag_t> GetFacesByKernelAttribute(tag_t kernelBody, const char* definition,
                                                          const char* value);
// Adds to the set every face of the body lying on a surface of one of its
// faces.
KEELFORM_EXPORT void AddFacesOnSameSurfaces(tag_t kernelBody, std::set<tag_t>& faces);
// A stiffener's moulding-line faces (by its marks, then the temporary mark,
// then the cutting side); with a non-zero point (kernel units), the faces
// opposite them instead when those lie nearer the point.
KEELFORM_EXPORT std::set<tag_t> GetMouldingSideFaces(tag_t kernelBody, const double point[3]);
// Of the two face sets, the one whose first face lies nearer the point
// (`sides` unless the kernel finds the other's first face nearer).
KEELFORM_EXPORT std::set<tag_t> ChooseFaceSetNearPoint(const double point[3], const std::set<tag_t>& sides,
                                                       const std::set<tag_t>& opposite);
// The rim faces of the plate the side faces (kernel) belong to: faces other
// than the sides and their opposite faces that join both, or that stand
// within `angle` degrees of square to the nearest of them. Cached per body,
// side set and angle.
KEELFORM_EXPORT void GetPlateEdgeFaces(const std::set<tag_t>& sideFaces, double angle, std::set<tag_t>& edgeFaces);
// The faces closing a stiffener's ends: its rim faces (moulding-line faces as
// sides) other than the base faces that do not run parallel to the nearest
// base face within `angle` degrees. Cached like GetPlateEdgeFaces.
KEELFORM_EXPORT void GetStiffenerEndFaces(const std::set<tag_t>& sideFaces, const std::set<tag_t>& baseFaces,
                                          double angle, std::set<tag_t>& endFaces);
// The edges that bound exactly one face of the set.
KEELFORM_EXPORT void GetBoundaryEdges(const std::set<tag_t>& faces, std::set<tag_t>& edges);
// The two ends (kernel positions) of an open chain of edges; false for a
// closed, branched or empty chain.
KEELFORM_EXPORT bool GetEdgeChainEnds(int n, const tag_t* edges, double ends[2][3]);

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
