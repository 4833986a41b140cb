// The geometry of plate chamfers: plate data read from bodies and
// collectors, the side faces where two plates butt, the step between their
// moulding-line edges, and the kernel chamfer blends put on plate edges.
//
// Terms: a plate's main faces carry "MK_TYPE" = "MOLDINGLINE" or
// "OPPOSINGMOLDINGLINE" (its mould faces); every other face is a side face.
// A moulding-line edge is an edge of a face that borders a mould face.
//
// Host objects (bodies, edges, collectors, planes) are tags of the host;
// faces, edges and bodies handed to the geometric operations are kernel
// tags; lengths handed to those are kernel units (part units times the
// kernel scale).
#pragma once
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
namespace Ship {

// The feature's own codes, and the host's that the geometry raises.
enum {
    PLATE_CHAMFER_ERR_EDGE = 3686001,
    PLATE_CHAMFER_ERR_THINNER_PLATE = 3686002,
    PLATE_CHAMFER_ERR_TARGET = 3686003,
    PLATE_CHAMFER_ERR_TOOL = 3686004,
    PLATE_CHAMFER_ERR_ANGLE = 3686005,
    PLATE_CHAMFER_ERR_RATIO = 3686006,
    PLATE_CHAMFER_ERR_DEPTH = 3686007,
    PLATE_CHAMFER_ERR_REST_DEPTH = 3686008,
    PLATE_CHAMFER_ERR_LIMIT_MISSES_EDGE = 3686009,
    PLATE_CHAMFER_ERR_THINNER_THICKER = 3686010,
    PLATE_CHAMFER_ERR_NO_LIMITS = 3686011,
    PLATE_CHAMFER_ERR_FAILED = 3686012,
    PLATE_CHAMFER_ERR_CLEARANCE = 3686013,
    PLATE_CHAMFER_ERR_G1_DEPTH = 674496,
    PLATE_CHAMFER_ERR_INAPPROPRIATE_EDGE = 670390
};

// The kernel face's "MK_TYPE" (host attribute of its host face, else the
// kernel attribute "RAREVIRE/MK_TYPE") is "MOLDINGLINE" or
// "OPPOSINGMOLDINGLINE", in any letter case.
KEELFORM_EXPORT bool PlateChamferUtil_IsMoldFace(tag_t face);
// Replaces a non-null occurrence by its prototype.
KEELFORM_EXPORT void PlateChamferUtil_GetProtoTag(tag_t* tag);
// The body object's "VUZ_TYPE" is the customer default
// PMAN_Ship_Feature_Identifier_Sheet or "PLATE", in any letter case.
KEELFORM_EXPORT bool PlateChamferUtil_CheckPlateAttr(tag_t body);
// The plate thickness (part units) of a body that passes CheckPlateAttr:
// the ship-plate information of its kernel body, else of the body object.
// False, with `thickness` left, for anything else.
KEELFORM_EXPORT bool PlateChamferUtil_GetPlateThickness(tag_t body, double* thickness);
// Whether the tool body is a linked copy of the source body made in the
// tool's part: a body link there copies `source` and builds `tool`. False
// for null tags.
KEELFORM_EXPORT bool PlateChamferUtil_IsBodyLinkedToTool(tag_t source, tag_t tool);
// Logs the code as an error diagnostic of the feature category (40) on the
// record, with the text or else the code's message (nothing without a
// record).
KEELFORM_EXPORT void PlateChamferUtil_LogDiagnosticsForError(const FEATURE_RECORD* record, int code,
                                                             const char* text = nullptr);

// New collectors in the work part: one bodies rule of the bodies, one edges
// rule of the edges (0 when there are no edges or the host refuses one).
KEELFORM_EXPORT tag_t PlateChamferUtil_CreateBodyCollector(const std::vector<tag_t>& bodies);
KEELFORM_EXPORT tag_t PlateChamferUtil_CreateEdgeCollector(const std::vector<tag_t>& edges);
// The host edges behind the collector's edge references (lost ones
// skipped), and their live kernel edges.
KEELFORM_EXPORT std::vector<tag_t> PlateChamferUtil_GetEdgesFromSc(tag_t collector);
KEELFORM_EXPORT std::vector<tag_t> PlateChamferUtil_GetQgEdgesFromSc(tag_t collector);
// Every object tag the collector holds, in rule order (edge references,
// bodies, face references, datum planes). One list under two names.
KEELFORM_EXPORT std::vector<tag_t> PlateChamferUtil_GetErefsTagsFromSc(tag_t collector);
KEELFORM_EXPORT std::vector<tag_t> PlateChamferUtil_GetBrefTagsFromSc(tag_t collector);
// The body objects of the collector's bodies rules, null ones skipped.
KEELFORM_EXPORT std::vector<tag_t> PlateChamferUtil_GetBodiesFromSc(tag_t collector);

// One kernel plane (kernel units) per set plane object: a datum plane, or a
// plane object. Planes that cannot be read are skipped.
KEELFORM_EXPORT void PlateChamferUtil_GetQgLimitPlanes(const tag_t planes[2], std::vector<tag_t>& out);
// The limit planes of the chamfer of the kernel edges, as the kernel's blend
// fix takes them (it keeps the chamfer where every plane's normal points):
// with two planes each normal is turned towards the other plane's crossing
// of the edges, so the chamfer runs between the planes however they face;
// one plane keeps its own side. A plane that does not cross the edges raises
// 3686009 (it would chamfer all or nothing).
KEELFORM_EXPORT void PlateChamferUtil_GetQgLimitPlanesForEdges(const tag_t planes[2], const std::vector<tag_t>& edges,
                                                               std::vector<tag_t>& out);

// The moulding-line edges of a kernel face: every edge of it once for each of
// its faces that is a mould face. Raises the kernel's error for a dead face.
KEELFORM_EXPORT void PlateChamferUtil_askMoldlineEdges(tag_t face, std::vector<tag_t>& out);
KEELFORM_EXPORT void PlateChamferUtil_getMoldlineEdges(const std::vector<tag_t>& faces, std::vector<tag_t>& out);

// The side faces of two kernel bodies that face each other within k (kernel
// units) and overlap, paired by index.
KEELFORM_EXPORT void PlateChamferUtil_getCommonSideFaces(tag_t target, tag_t tool, double k,
                                                         std::vector<tag_t>& targetFaces,
                                                         std::vector<tag_t>& toolFaces);
// Appends the target moulding-line edges that step against the tool's and
// their depths (kernel units). `side`: 0 the moulding-line side, 1 the
// other, 2 both, where candidates lie on both. Raises 3686004 when a tool
// edge finds no target edge facing its way.
KEELFORM_EXPORT bool PlateChamferUtil_findMatch(const std::vector<tag_t>& targetEdges,
                                                const std::vector<tag_t>& toolEdges, tag_t targetFace,
                                                tag_t toolFace, double k, int side, std::vector<tag_t>& edges,
                                                std::vector<double>& depths);

// Sets chamfer blends on the kernel edges (width along the mould face, depth
// along the other, kernel units). A tangent chain takes its first edge's
// values; a chain whose depths differ by more than `tol` (674496) or an edge
// that cannot take a chamfer (670390) ends the setting there: the edges done
// keep their blends, and with a record a warning diagnostic names the edge.
KEELFORM_EXPORT void PlateChamferUtil_CreateChamfAttribs(const std::vector<tag_t>& edges,
                                                         const std::vector<double>& widths,
                                                         const std::vector<double>& depths, double tol,
                                                         const FEATURE_RECORD* record = nullptr);
// Blends and fixes the chamfers of the first edge's body, stopped at the
// limit planes (kernel planes, deleted afterwards). With a record the new
// faces are labelled, belong to the feature and, with limits in use, carry
// "LimitedChamfer". Any failure raises 3686012.
KEELFORM_EXPORT void PlateChamferUtil_CreateChamferGeom(const FEATURE_RECORD* record, std::vector<tag_t>& edges,
                                                        const std::vector<double>& widths,
                                                        const std::vector<double>& depths,
                                                        std::vector<tag_t>& limitPlanes, double tol);

// The ends of a chain of kernel edges: end points, outward end tangents,
// the host entity nearest each end and, at each end, the first face there
// that is neither of the end edge's faces nor meets them smoothly. True when
// the chain is closed. Kernel failures are raised, not answered as closed.
KEELFORM_EXPORT bool PlateChamferUtil_EdgeVectorEndTangents(const std::vector<tag_t>& edges, double ends[2][3],
                                                            double tangents[2][3], tag_t endEntities[2],
                                                            tag_t endFaces[2]);

}  // namespace Ship
}  // namespace Vemo
