// Geometric utilities of steel insulation, and the quantities an insulation
// writes on its bodies and its part.
//
// Tags are kernel entities unless a function says host. Distances handed in
// are part units unless stated; the kernel works in metres, reached with the
// host's part-to-kernel factor. Temporary geometry is made under undo marks
// and undone before returning, so these functions leave the model as they
// found it unless they hand out new entities.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/math.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// The kernel attribute definition of the faces of an insulation that lie on
// the steel.
#define SHIP_INSULATION_CONTACT_FACE_ATTRIBUTE "Vemo/SteelInsulation_ContactFace"

// Whether two edges lie in the same place: the same curve (or coincident
// curves), end points matching either way round, and matching middles
// (points within 1e-5 kernel units).
KEELFORM_EXPORT bool SHIP_INSULATION_UTILS_CheckSameEdgePosition(tag_t edgeA, tag_t edgeB);
// The first edge of the body, in kernel order, in the same place as the
// edge; 0 when none is.
KEELFORM_EXPORT tag_t SHIP_INSULATION_UTILS_FindCoincidentEdgeOnOtherBody(tag_t edge, tag_t body);
// The first face of the body whose surface coincides with the face's
// surface; 0 when none does or the kernel fails.
KEELFORM_EXPORT tag_t SHIP_INSULATION_UTILS_FindCoincidentFaceOnOtherBody(tag_t face, tag_t body);
// A new sheet of the face's surface over the face's whole parameter box (the
// untrimmed face) and its face; both 0 first. 0 or the kernel's code.
KEELFORM_EXPORT int SHIP_INSULATION_UTILS_CreateNewBoundarySheet(tag_t face, tag_t* sheet, tag_t* sheetFace);
// Where and which way a boundary's offset handle is drawn: the middle of the
// edge (part units) and the direction in the face, square to the edge,
// turned away from the face's material side.
KEELFORM_EXPORT void SHIP_INSULATION_UTILS_GetEdgeOffsetOriginOrientation(tag_t edge, tag_t face, Math::Point3* point,
                                                                          Math::Vector3* vector);
// Whether the host edge (or an occurrence of one) is an edge of one of the
// faces (host faces or face references).
KEELFORM_EXPORT bool SHIP_INSULATION_UTILS_IsEdgeOfFaces(tag_t edge, const std::vector<tag_t>& faces);
// The edges of the faces that bound the set of faces taken together: the
// edges of holes and of the outer boundary, not those between two faces of
// the set. Nothing when the faces cannot be made into one sheet within
// 10 x the tolerance (part units).
KEELFORM_EXPORT void SHIP_INSULATION_UTILS_FindBoundaryEdgesOfFacesSet(int count, const tag_t* faces, double tolerance,
                                                                       std::vector<tag_t>& edges);
// The profile bodies (host tags) standing on the kernel face: the given
// candidates, or all stiffener bodies and the plate bodies with a "BASELINE"
// face of the root part when none are given.
KEELFORM_EXPORT void SHIP_INSULATION_UTILS_FindProfileBodiesAttachedOnPlateFace(tag_t face, bool reversePlateNormal,
                                                                                double tolerance,
                                                                                const std::vector<tag_t>* candidates,
                                                                                std::set<tag_t>& result);
// Whether the boundary objects (host faces, bodies or edges) cut a closed
// region out of the steel faces; for each boundary the origin and direction
// of its offset handle. The model is left as it was.
KEELFORM_EXPORT bool SHIP_INSULATION_UTILS_CheckBoundariesClosedLoopStatus(int count, const tag_t* boundaries,
                                                                           const std::vector<tag_t>& steelFaces,
                                                                           double tolerance,
                                                                           std::vector<Math::Point3>& points,
                                                                           std::vector<Math::Vector3>& vectors);
// Inserts the faces of the kernel body that carry the contact attribute.
KEELFORM_EXPORT void SHIP_INSULATION_UTILS_FindContactFaces(tag_t body, std::set<tag_t>& faces);

// The steps the insulation feature shares with the utilities above.
namespace InsulationUtils {

// The contact attribute definition, made on first use.
KEELFORM_EXPORT tag_t ContactFaceAttdef();
KEELFORM_EXPORT bool IsContactFace(tag_t face);
// Whether the kernel edge lies on the boundary entity (a kernel edge or
// face; a face stands for its untrimmed surface) within the host's
// modelling distance tolerance.
KEELFORM_EXPORT bool EdgeLiesOnBoundary(tag_t edge, tag_t boundary);
// Whether every boundary entity has an edge whose middle lies on it within
// s x tolerance (part units).
KEELFORM_EXPORT bool EdgesLieOnBoundaries(const std::vector<tag_t>& boundaries, const std::vector<tag_t>& edges,
                                          double tolerance);

// Imprints the boundary faces on the sheet (tolerance in part units) and
// splits it into face sets. Split edges: the imprinted edges, the sheet's
// edges in the place of a boundary edge or on its curve, and the edges of
// the sheet's holes (so that a set bounded by a hole passes the split-edge
// test). 0 or the kernel's code; each set holds kernel faces of the sheet.
KEELFORM_EXPORT int ImprintBoundariesAndFindFaceSets(tag_t sheet, const std::vector<tag_t>& boundaryFaces,
                                                     const std::vector<tag_t>& boundaryEdges, double tolerance,
                                                     std::vector<std::vector<tag_t>>& faceSets,
                                                     std::vector<tag_t>& splitEdges);
// Trims the sheet to the first face set whose boundary edges touch every
// boundary entity and are all split edges; when none is, to the first whose
// edges touch every entity. False, with the sheet as it was, when no set
// qualifies. Tolerance in part units.
KEELFORM_EXPORT bool TrimSheetToBoundedFaceSet(tag_t sheet, const std::vector<tag_t>& boundaries,
                                               const std::vector<std::vector<tag_t>>& faceSets,
                                               const std::vector<tag_t>& splitEdges, double tolerance);

// --- Quantities -----------------------------------------------------------

// Area of the body's contact faces and its volume, in part units (kernel
// amounts times the kernel-to-part factor squared or cubed). A failing
// measurement counts 0.
struct BodyQuantities {
    double area = 0.0;
    double volume = 0.0;
};
KEELFORM_EXPORT BodyQuantities MeasureInsulationBody(tag_t kernelBody);

// Colours a face may be given: 1 to 216. Anything else leaves the face's
// colour as it is.
KEELFORM_EXPORT bool IsWritableFaceColour(int colour);

// What the faces of one insulation body get: contact faces the first colour
// and the attribute materialAttributes[0] = [1], the others the second
// colour and [2] = [3]; an attribute with an empty title or value is not
// written.
KEELFORM_EXPORT void MarkInsulationFaces(tag_t kernelBody, int contactColour, int nonContactColour,
                                         const std::vector<std::string>& materialAttributes);

struct InsulationTotals {
    std::string material;
    double area = 0.0;    // part units squared
    double volume = 0.0;  // part units cubed
    double mass = 0.0;
    std::string size;  // the thickness expression's text
    std::string type;  // the insulation group name
};
// "VUZ_MATERIAL", "VUZ_AREA", "VUZ_VOLUME", "VUZ_MASS", "VUZ_SIZE" (text,
// replacing one of another kind) and "VUZ_TYPE" on the host body.
KEELFORM_EXPORT void WriteBodyQuantities(tag_t hostBody, const InsulationTotals& totals);
// The same on a part's attribute holder, under the titles the manufacturing
// configuration file names ("COMPONENT_MATERIAL"...; the type's title is the
// value of the key that "COMPONENT_TYPE" names).
KEELFORM_EXPORT void WritePartQuantities(tag_t holder, const InsulationTotals& totals);
// Writes a text user attribute, first removing one of that title of another
// kind.
KEELFORM_EXPORT void ReplaceWithTextAttribute(tag_t object, const char* title, const std::string& text);

}  // namespace InsulationUtils
}  // namespace Ship
}  // namespace Vemo
