// Where a face of an attached part meets a face of the marked plate, across
// the gap between them; the kernel's bodies the intersection makes and
// discards; and the face cache that keeps per-body face sets for the length
// of one marking run.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {
namespace MarkingLineUtils {

// Appends to `out` the b-curves (kernel, owned by the caller) where the
// kernel face `faceA` (the marking face of the attached part) meets the
// kernel face `faceB` (the face the mark lies on). Two faces of one body
// give the edges they share; otherwise a sheet of faceA is grown across its
// edge nearest faceB's (extended) surface until it meets that surface, and
// the grown edge is taken when it lies within reach + tol of both faces.
// With a non-empty `filter` the grown edge must start near one of its
// entities (4 × tol); with `check` it must also pass IsValidExtensionEdge.
// Lengths in kernel units. Never raises: kernel failures are logged and
// every temporary body and geometry is deleted on every path.
KEELFORM_EXPORT void IntersectFaces(tag_t faceA, tag_t faceB, double reach, double tol, const std::set<tag_t>& filter,
                                    bool check, std::vector<tag_t>& out);
// IntersectFaces with no filter and the acceptance test on.
KEELFORM_EXPORT void IntersectFacesCreateCurves(tag_t faceA, tag_t faceB, double reach, double tol,
                                                std::vector<tag_t>& out);
// IntersectFacesCreateCurves reaching 0.01 part units (scaled to the kernel).
KEELFORM_EXPORT void IntersectFacesDefault(tag_t faceA, tag_t faceB, double tol, std::vector<tag_t>& out);

KEELFORM_EXPORT bool FacesOnSameBody(tag_t faceA, tag_t faceB);
// A sheet body of the face alone (0 after a logged failure) and, when asked,
// its first face.
KEELFORM_EXPORT tag_t MakeSheetFromFace(tag_t face, tag_t* sheetFace);
// A copy of faceB's surface extended over the box of faceB and `other`
// (the copy joins `discard`); faceB's own surface after a logged failure.
KEELFORM_EXPORT tag_t ExtendFaceSurface(tag_t faceB, tag_t other, std::vector<tag_t>& discard);
// The edge of the body whose middle lies nearest the surface (0 when none).
KEELFORM_EXPORT tag_t FindEdgeNearestSurface(tag_t body, tag_t surface);
// Whether the edge's middle lies within `distance` of an entity of the set
// (always for an empty set; a logged failure is false).
KEELFORM_EXPORT bool IsEdgeNearEntities(double distance, tag_t edge, const std::set<tag_t>& entities);
// Whether an edge the extension made is the mark rather than a side edge of
// the grown sheet: it runs along the sheet's former edge `reference` or lies
// beyond it on faceB's normal side, square to that offset, and not behind
// faceB's default point `point` with normal `normal`.
KEELFORM_EXPORT bool IsValidExtensionEdge(tag_t edge, const double point[3], const double normal[3], bool check,
                                          tag_t faceB, tag_t reference, double tol);

// What the kernel session holds: with flag bit 1 every body, with bit 2
// every piece of free geometry (curves, surfaces, points of no topology).
// Flags 0 leave `out` as it is; otherwise it is cleared first.
enum { COLLECT_SESSION_BODIES = 1, COLLECT_SESSION_GEOMETRY = 2 };
KEELFORM_EXPORT void CollectSessionEntities(int flags, std::set<tag_t>& out);
// The bodies of the current kernel partition (the session's: this kernel
// keeps one).
KEELFORM_EXPORT void CollectPartitionBodies(std::set<tag_t>& out);
// Appends, in ascending tag order, the partition's bodies not in `known`
// whose body type is in `types` (any type when it is empty).
KEELFORM_EXPORT void CollectNewBodies(const std::set<int>& types, const std::set<tag_t>& known,
                                      std::vector<tag_t>& out);

// The face cache. It is on between StartFaceCache and the StopFaceCache of
// the same owner; a start while it is on, or a stop by another owner,
// changes nothing. While on, a body answers the one key last stored for it.
KEELFORM_EXPORT void StartFaceCache(int owner);
KEELFORM_EXPORT void StopFaceCache(int owner);
KEELFORM_EXPORT bool FaceCacheIsOn();
KEELFORM_EXPORT bool LookupCachedFaces(tag_t body, const std::string& key, std::set<tag_t>& out);
KEELFORM_EXPORT void StoreCachedFaces(tag_t body, const std::string& key, const std::set<tag_t>& faces);
// Drops the bodies from the cache's index (whether it is on or not), after
// their faces changed.
KEELFORM_EXPORT void ForgetCachedBodies(int n, const tag_t* bodies);

}  // namespace MarkingLineUtils
}  // namespace Ship
}  // namespace Vemo
