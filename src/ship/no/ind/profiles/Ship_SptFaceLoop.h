// The closed, ordered loop of peripheral edges of one marking face of a
// profile body: runs of its edges classified as base line, top line and
// sides, and lines measured along the face. Loop positions count modulo the
// number of edges, so a run may wrap past the last edge to the first.
#pragma once
#include <optional>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include <string>

#include "vemo/math.h"
#include "vemo/types.h"

namespace Vemo {
namespace Ship {

// Flags of a loop edge.
enum SptEdgeFlag : unsigned {
    SPT_EDGE_VERTICES_REVERSED = 0x1,  // runs from its second kernel vertex to its first
    SPT_EDGE_BASE_LINE = 0x2,
    SPT_EDGE_TOP_LINE = 0x4,
    SPT_EDGE_SIDE = 0x8,  // neither base nor top line
    SPT_EDGE_ADJACENT = 0x10,  // shared with another marking face
    SPT_EDGE_END_CUT = 0x20,   // shared with an end-cut face
    SPT_EDGE_END1 = 0x40,
    SPT_EDGE_END2 = 0x80,
    SPT_EDGE_LEFT_END = 0x100,
    SPT_EDGE_RIGHT_END = 0x200,
    SPT_EDGE_AT_BEGIN = 0x400,
    SPT_EDGE_AT_END = 0x800,
    SPT_EDGE_WELD_CUT = 0x1000,  // base-line edge next to a weld-cut face
};

// Flags of a loop.
enum SptFaceFlag : unsigned {
    SPT_FACE_ANALYSED = 0x1,
    SPT_FACE_ALONG_U = 0x2,  // the base line runs along u: v is constant on it
    SPT_FACE_ALONG_V = 0x4,  // the base line runs along v: u is constant on it
    SPT_FACE_BENT = 0x8,     // the base line is no iso-parameter line
};

// Which face parameter stays constant along an iso line.
enum class SptIso { U, V };

// One edge of a loop, in loop order.
struct KEELFORM_EXPORT SptEdge {
    tag_t edge = NULL_TAG;
    double length = 0.0;  // part units
    Math::Point3 vertex;  // where the edge starts as the loop is walked
    double u = 0.0, v = 0.0;  // face parameters of the vertex
    unsigned flags = 0;

    // "baseLine topLine ..." for the set flags, "Unknown" for none.
    std::string TypeText() const;
    // One line through the engine's log.
    void Dump(unsigned index) const;
};

// A run of loop edges; `reserved` is carried along and never read.
struct SptEdgeRange {
    unsigned first = 0;
    unsigned reserved = 0;
    unsigned count = 0;
    bool IsEmpty() const { return count == 0; }
    bool operator==(const SptEdgeRange& o) const { return first == o.first && count == o.count; }
    bool operator!=(const SptEdgeRange& o) const { return !(*this == o); }
};

// An edge of the temporary chain that decides the loop edges' directions:
// its kernel vertices and their positions (part units).
struct SptChainLink {
    tag_t edge = NULL_TAG;
    tag_t vertices[2] = {NULL_TAG, NULL_TAG};
    Math::Point3 positions[2];
    bool decided = false;
    bool reversed = false;
    const Math::Point3& Start() const { return positions[reversed ? 1 : 0]; }
    const Math::Point3& End() const { return positions[reversed ? 0 : 1]; }
};

class KEELFORM_EXPORT SptFaceLoop {
public:
    explicit SptFaceLoop(tag_t face = NULL_TAG) : face(face) {}

    // Reads the face's peripheral edges, their directions, vertices, face
    // parameters and lengths; false (no edges) when any of it fails.
    bool Initialize();
    // Decides the directions of the edges in the given order; nothing when
    // one edge does not meet the next ("LoopEdge flow error" logged).
    static std::optional<std::vector<SptChainLink>> ChainEdges(const std::vector<tag_t>& edgeTags);

    unsigned Size() const { return static_cast<unsigned>(edges.size()); }
    unsigned Index(unsigned i) const { return edges.empty() ? 0 : i % Size(); }
    SptEdge& EdgeAt(unsigned i) { return edges[Index(i)]; }
    const SptEdge& EdgeAt(unsigned i) const { return edges[Index(i)]; }

    // The vertex where ranges A and B meet and its loop index; null (index
    // 0) when they do not meet or either is empty.
    const Math::Point3* AskJunctionVertex(const SptEdgeRange& a, const SptEdgeRange& b, unsigned* index) const;
    // The tag of the edge at the index when it carries any of the flags,
    // else of the edge before it when that one does, else 0.
    tag_t AskEdgeWithFlags(unsigned index, unsigned flags) const;
    // The loop index of the first longest edge of the range (0 when empty).
    unsigned AskLongestEdgeInRange(const SptEdgeRange& range) const;
    void SetRangeFlags(const SptEdgeRange& range, unsigned flags);
    // Flags the loop edges whose tags are listed and makes one range of
    // them (a run wrapping past the last edge stays one range).
    void AssignEdges(const std::vector<tag_t>& tags, unsigned flags, SptEdgeRange* range);
    // The loop's edges among the peripheral edges of the faces, sorted.
    void AskCommonEdges(const std::vector<tag_t>& faces, std::vector<tag_t>* common) const;
    // The one-edge range next to the range at the end nearer to the point.
    bool AskNearerAdjacentEdge(const Math::Point3& point, const SptEdgeRange& range, SptEdgeRange* out) const;
    // Finds the top line opposite the base line, grows both along their
    // iso lines and sets the side ranges between them.
    bool DeriveTopLine(const SptEdgeRange& base, SptEdgeRange* baseOut, SptEdgeRange* topOut);
    void ExtendIsoRange(const SptEdgeRange& limit, bool forward, SptIso iso, SptEdgeRange* range) const;
    // The length of the line the range forms on the face (see the source),
    // with the line's end points from the profile's begin side.
    double MeasureLine(const SptEdgeRange& range, const SptEdgeRange* other, bool full,
                       const SptCurveEvaluator* lineSpline, const SptCurveEvaluator* otherSpline, bool* alongV,
                       bool* decreasing, SptFacePoint* begin, SptFacePoint* end) const;
    // Moves the base-line end vertex at the end range to where the face
    // really ends along the base line.
    bool CorrectEndVertex(const SptEdgeRange& endRange, const SptEdgeRange& baseRange);
    void FlagWeldCutEdges(const SptEdgeRange& range);
    void Dump() const;

    tag_t face = NULL_TAG;
    std::vector<SptEdge> edges;
    SptEdgeRange side1, side2;  // top line to base line, base line to top line
    double parameterTolerance = 1e-6;
    unsigned flags = 0;
    bool side1Adjacent = false, side2Adjacent = false;

private:
    double Constant(unsigned index, SptIso iso) const {
        const SptEdge& e = EdgeAt(index);
        return iso == SptIso::V ? e.v : e.u;
    }
    bool OnIso(unsigned k, SptIso iso, double ref) const;
};

}  // namespace Ship
}  // namespace Vemo
