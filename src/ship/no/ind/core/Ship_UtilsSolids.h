// Solid and face utilities shared by the feature subsystems: the moulding-line
// test, faces and edges of references, faces and edges of one body that
// correspond to those of another through a feature's face labels, attribute
// transfer between such bodies, tangent searches, the main face groups of a
// plate body and the edges that carry a curve.
//
// Entities are host tags unless a parameter says kernel tags. Distances
// handed to the kernel are scaled by the part-to-kernel factor where a
// function says so; tolerances for host services go on unchanged.
#pragma once
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/modeling_measure.h"

namespace Vemo {
namespace Ship {
namespace Utils {

// Marked "MOLDINGLINE": by the user attribute "MK_TYPE" (exactly), else by the
// kernel attribute "RAREVIRE/MK_TYPE" (any case).
KEELFORM_EXPORT bool IsMoldingLineEntity(tag_t entity);
// The face (edge) a face (edge) reference names; any other tag unchanged.
KEELFORM_EXPORT tag_t AskFaceOfFaceReference(tag_t tag);
KEELFORM_EXPORT tag_t AskEdgeOfEdgeReference(tag_t tag);
// The face of the body that shares a label of the feature with the kernel face.
KEELFORM_EXPORT tag_t FindLabelledFaceOnBody(FEATURE_RECORD* feature, tag_t kernelFace, tag_t body);
KEELFORM_EXPORT tag_t FindCorrespondingFace(tag_t face, FEATURE_RECORD* feature, tag_t body);
// The edge of the body that corresponds to the edge, through its faces'
// counterparts (their one common edge, else the nearest within the tolerance).
KEELFORM_EXPORT tag_t FindCorrespondingEdge(FEATURE_RECORD* feature, tag_t edge, double tolerance, tag_t body);
// Layer, colours and attributes of the source body and of its faces and
// edges onto the target body made from it.
KEELFORM_EXPORT void TransferBodyAttributes(FEATURE_RECORD* feature, tag_t source, tag_t target, bool copyDisplay,
                                            double edgeTolerance);
// The face of the body nearest the given kernel entities along which they
// run within the tolerances (deviation check); 0 when none.
KEELFORM_EXPORT tag_t FindTangentFace(tag_t body, const std::vector<tag_t>& entities, double searchDistance,
                                      double distanceTolerance, double angleBound, int checkPoints,
                                      double checkAngleTolerance, bool checkDirection);
// Moves every candidate reachable from the key through tangent relations
// into the found set.
KEELFORM_EXPORT void GrowTangentSet(const Vemo::ModlDirect::TangentIndex& index, tag_t key,
                                    std::set<tag_t>& candidates, std::set<tag_t>& found);
// The body's faces (prototypes), ascending.
KEELFORM_EXPORT std::set<tag_t> CollectBodyFaceSet(tag_t body);
// Appends the given kernel edges that contain the curve's start, middle and
// end; true when the output is not empty.
KEELFORM_EXPORT bool FindEdgesContainingCurve(const std::vector<tag_t>& edges, tag_t curve,
                                              std::vector<tag_t>& output);
// Appends the face and the faces tangent-connected to it (host tags and
// kernel tags).
KEELFORM_EXPORT void CollectTangentFaces(tag_t face, double distanceTolerance, double angleTolerance,
                                         std::vector<tag_t>& faces, std::vector<tag_t>& kernelFaces);
// The larger of the plate body's two main face groups, or the one the
// attached kernel entities stand against: true when they decided.
KEELFORM_EXPORT bool FindMainFaceGroups(tag_t body, const std::vector<tag_t>& attached, double rangeTolerance,
                                        double contactDistance, double angleTolerance, std::vector<tag_t>& faces);

}  // namespace Utils

// Appends the face and every face of its body tangent-connected to it (host
// faces, then the matching kernel faces), the face first; the distance
// tolerance is in part units. Nothing for face 0 or a face without a body;
// host errors inside are reported, not raised.
KEELFORM_EXPORT void CollectTangentConnectedFaces(tag_t face, double distanceTolerance, double sineOfAngle,
                                                  std::vector<tag_t>& faces, std::vector<tag_t>& kernelFaces);

}  // namespace Ship
}  // namespace Vemo
