// Helpers shared by the stiffener maker's sources: its error codes, unit
// conversion and small kernel queries.
#pragma once
#include <cmath>
#include <vector>

#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/modeling.h"
#include "vemo/sc_loop.h"
#include "vemo/sm.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"

namespace Vemo {
namespace Ship {
namespace StiffenerMakerDetail {

// Module codes (texts from the module's table) and host codes of the maker.
enum {
    kPlateThickness = 3685204,
    kInvalidPath = 3686201,
    kPathNotOpen = 3686203,
    kPathFailed = 3686204,
    kPathOffsetFailed = 3686205,
    kNonG1Offset = 3686206,
    kMissingPlacement = 3686207,
    kPlacementNotG1 = 3686208,
    kInvalidPlacement = 3686209,
    kNoVertices = 3686213,
    kMissingRoles = 3686214,
    kExtendToLimit = 3686215,
    kMissingLimit = 3686216,
    kMissingVector = 3686217,
    kMissingCsys = 3686218,
    kNonG1Csys = 3686220,
    kNoLimitSelected = 3686221,
    kNoMoldingFace = 3686228,
    kNoOpposingFace = 3686229,
    kMountingOffset = 3686230,
};
enum {
    kOffsetFailed = MODL_ERR_PLACEMENT_OFFSET,
    kExtendFailed = MODL_ERR_PLACEMENT_EXTEND,
    kEndCapsFailed = MODL_ERR_END_CAPS,
    kAnchorNotFound = MODL_ERR_ANCHOR_POINT,
};

const double kDegree = 0.01745329251994328;
const char* const kConstructionData = "RAREVIRE/STIFFENER_CONSTRUCTION_DATA";

// A module code with the text of the module's table.
[[noreturn]] inline void Raise(int line, int code) { ERROR_raise(__FILE__, line, code, nullptr); }
// A host code, its text followed by what failed.
[[noreturn]] inline void RaiseHost(int line, int code, const char* what) {
    ERROR_raisef(__FILE__, line, code, "%s (%s)", ERROR_decode(code), what ? what : "");
}

inline double Scale() { return Units::PartToKernel(); }
inline double InverseScale() { return Units::KernelToPart(); }

using Kernel::Alive;
inline void DeleteLive(const std::vector<tag_t>& entities) {
    std::vector<tag_t> live;
    for (tag_t e : entities)
        if (Alive(e)) live.push_back(e);
    if (!live.empty()) QG_ENTITY_delete(static_cast<int>(live.size()), live.data());
}

using Kernel::Take;
inline std::vector<tag_t> Faces(tag_t body) { return Kernel::BodyFaces(body); }
inline std::vector<tag_t> Edges(tag_t body) { return Kernel::BodyEdges(body); }
inline std::vector<tag_t> EdgeFaces(tag_t edge) { return Kernel::EdgeFaces(edge); }
inline std::vector<tag_t> Fins(tag_t edge) { return Kernel::List(QG_EDGE_ask_fins, edge); }
inline std::vector<tag_t> LoopFins(tag_t loop) { return Kernel::List(QG_LOOP_ask_fins, loop); }
inline std::vector<tag_t> BodyVertices(tag_t body) { return Kernel::List(QG_BODY_ask_vertices, body); }
// The edges at a vertex.
std::vector<tag_t> VertexEdges(tag_t vertex);

using Kernel::Distance;
using Kernel::Dot;

// Whether the maker shows its intermediate geometry (in the listing window).
inline bool Debugging() { return RDEBUG_ask_check_level() >= 1 && RDEBUG_is_token_on("Ship_StiffenerMaker"); }

// The unit tangent of a fin (as it runs in its loop) at the middle of its
// edge's interval.
void FinMidTangent(tag_t fin, double tangent[3]);
bool IsDatumPlane(tag_t object);
// The face of the sheet that a face reference names: the sheet's face
// carrying the referenced face's label.
tag_t FaceOfReferenceOn(tag_t reference, tag_t sheet);
void DeleteAttributesOf(tag_t entity, const char* definition);
// The one loop of a section; anything else is no path (kInvalidPath, raised
// at the caller's line).
SC_loop OneLoop(tag_t section, int line);
// A kernel error the host does not want passed on unchanged.
bool ToBeMapped(const Error::Exception& e);

}  // namespace StiffenerMakerDetail
}  // namespace Ship
}  // namespace Vemo
