// The loop of a marking face: its edges in order with their directions,
// vertices and face parameters, runs of them classified as base line, top
// line and sides, and lines measured along the face.
#include "ship/no/ind/profiles/Ship_SptFaceLoop.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology_internal.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/surface_props.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

namespace K = Kernel;

namespace {

// Builds the closed edge loop of one face, classifies runs of its edges and measures lines along
// it. Initialize chains the edges so that edge k starts at vertex k and ends at vertex k + 1, with
// the last returning to vertex 0; the range code relies on this and counts modulo the loop size.
// DeriveTopLine also stores the face's running direction, bend flag and parameter tolerance, and
// MeasureLine later reads the bend flag and the begin flags set from outside. CorrectEndVertex
// changes a stored vertex, its parameters and one edge length in place.
void LogPlain(const char* text) {
    if (LogService* log = SPT_GetLogServer()) log->Error(__FILE__, __LINE__, "%s", text);
}

// Kernel vertices of a host edge and their positions in part units.
bool EdgeEnds(tag_t edge, SptChainLink* link) {
    const tag_t kernelEdge = K::Of(edge);
    if (!kernelEdge) return false;
    // The kernel calls return nonzero on an error. An edge with a missing vertex fails as well,
    // because the chain has nothing to join it by.
    if (QG_EDGE_ask_vertices(kernelEdge, link->vertices)) return false;
    for (int i = 0; i < 2; ++i) {
        tag_t point = NULL_TAG;
        double at[3], part[3];
        if (!link->vertices[i] || QG_VERTEX_ask_point(link->vertices[i], &point) || QG_POINT_ask(point, at))
            return false;
        Units::ToPart(at, part);
        link->positions[i] = Spt::PointOf(part);
    }
    return true;
}

// Length in part units of the edge's kernel curve over its interval; false
// for an edge without a curve.
bool EdgeLength(tag_t edge, double* length) {
    const tag_t kernelEdge = K::Of(edge);
    if (!kernelEdge) return false;
    tag_t curve = NULL_TAG;
    QG_INTERVAL_t interval{};
    // Fails on an error and also when the edge has no curve, since there is no length to ask for
    // then.
    if (QG_EDGE_ask_geometry(kernelEdge, true, &curve, nullptr, nullptr, &interval, nullptr) || !curve) return false;
    double kernelLength = 0;
    if (QG_CURVE_find_length(curve, interval, &kernelLength)) return false;
    *length = kernelLength * Units::KernelToPart();
    return true;
}

// Runs parallel to the bit table below: entry i names bit i, so a new flag must go in at the same
// place in both. Base line and reversed vertices are handled apart, as they are printed first and
// last.
const char* const kFlagNames[] = {"topLine", "End1",    "End2",  "endCut", "adjacent", "leftEnd",
                                  "rightEnd", "AtBegin", "AtEnd", "WeldCut"};
const unsigned kFlagBits[] = {SPT_EDGE_TOP_LINE,  SPT_EDGE_END1,     SPT_EDGE_END2,     SPT_EDGE_END_CUT,
                              SPT_EDGE_ADJACENT,  SPT_EDGE_LEFT_END, SPT_EDGE_RIGHT_END, SPT_EDGE_AT_BEGIN,
                              SPT_EDGE_AT_END,    SPT_EDGE_WELD_CUT};

}  // namespace

// --- Edges -------------------------------------------------------------------------------

std::string SptEdge::TypeText() const {
    // Without flags the text is "Unknown". A base line edge that also belongs to end1 and runs
    // backwards reads "baseLine End1 verticesReversed".
    if (flags == 0) return "Unknown";
    std::string text;
    auto add = [&text](const char* name) {
        if (!text.empty()) text += ' ';
        text += name;
        // Cut to the log's limit after each name, so the text never grows past one message.
        if (text.size() > LogService::MAX_MESSAGE) text.resize(LogService::MAX_MESSAGE);
    };
    if (flags & SPT_EDGE_BASE_LINE) add("baseLine");
    for (std::size_t i = 0; i < sizeof kFlagBits / sizeof kFlagBits[0]; ++i)
        if (flags & kFlagBits[i]) add(kFlagNames[i]);
    if (flags & SPT_EDGE_VERTICES_REVERSED) add("verticesReversed");
    return text;
}

void SptEdge::Dump(unsigned index) const {
    LogService* log = SPT_GetLogServer();
    if (!log) return;
    log->Print("Edge %3u (%u): Vertex=(%g %g %g), uv=(%g %g), length=%g, type=%s", index, edge, vertex.x, vertex.y,
               vertex.z, u, v, length, TypeText().c_str());
}

// --- Building the loop -----------------------------------------------------------------

std::optional<std::vector<SptChainLink>> SptFaceLoop::ChainEdges(const std::vector<tag_t>& edgeTags) {
    std::vector<SptChainLink> chain(edgeTags.size());
    for (std::size_t i = 0; i < edgeTags.size(); ++i) {
        chain[i].edge = edgeTags[i];
        if (!EdgeEnds(edgeTags[i], &chain[i])) {
            LogPlain("LoopEdge flow error");
            return std::nullopt;
        }
    }
    const double tolerance = MODL_ask_distance_tolerance();
    auto meets = [tolerance](const Math::Point3& a, const Math::Point3& b) { return Spt::Dist2(a, b) <= tolerance; };
    const std::size_t n = chain.size();
    for (std::size_t i = 0; i < n; ++i) {
        SptChainLink& edge = chain[i];
        // The neighbour wraps round, so the last edge is paired with the first and the chain is
        // treated as closed.
        SptChainLink& next = chain[(i + 1) % n];
        if (edge.decided) {
            // Happens at the last edge, whose next is the first. Both directions are fixed by
            // then, and the check after the loop decides whether they really meet.
            if (next.decided) continue;
            if (meets(edge.End(), next.positions[0])) {
                next.decided = true;
                next.reversed = false;
            } else if (meets(edge.End(), next.positions[1])) {
                next.decided = true;
                next.reversed = true;
            }
        } else {
            // Only the first edge is open: the pair of vertices that meet
            // decides both.
            const struct {
                int mine, theirs;
                bool mineReversed, theirsReversed;
            } pairs[] = {{0, 1, true, true}, {0, 0, true, false}, {1, 0, false, false}, {1, 1, false, true}};
            // The first pair that meets wins. If this edge runs from (0,0) to (10,0) and the next
            // from (0,5) to (0,0), the pair 0,1 fits: both are reversed and the chain goes (10,0),
            // (0,0), (0,5). In a loop of two edges that share both vertices, the first edge is
            // therefore reversed.
            for (const auto& p : pairs)
                if (meets(edge.positions[p.mine], next.positions[p.theirs])) {
                    edge.decided = next.decided = true;
                    edge.reversed = p.mineReversed;
                    next.reversed = p.theirsReversed;
                    break;
                }
        }
        if (!next.decided || !edge.decided) {
            LogPlain("LoopEdge flow error");
            return std::nullopt;
        }
    }
    // Directions were decided one pair at a time. This pass proves that every end meets the
    // following start, including the step from the last edge back to the first.
    for (std::size_t i = 0; i < n; ++i)
        if (!meets(chain[i].End(), chain[(i + 1) % n].Start())) {
            LogPlain("LoopEdge flow error: Vertices do not match");
            return std::nullopt;
        }
    return chain;
}

bool SptFaceLoop::Initialize() {
    edges.clear();
    std::vector<tag_t> tags;
    // The chain needs at least two edges, because a single edge would be paired with itself.
    if (!SPT_AskFacePeripheralEdges(face, &tags) || tags.size() < 2) return false;
    std::optional<std::vector<SptChainLink>> chain = ChainEdges(tags);
    if (!chain) return false;
    const double tolerance = MODL_ask_distance_tolerance();
    for (const SptChainLink& link : *chain) {
        SptEdge e;
        e.edge = link.edge;
        e.vertex = link.Start();
        // The flags start afresh here, with nothing but the direction. Classification from an
        // earlier run is lost and must be set again.
        e.flags = link.reversed ? static_cast<unsigned>(SPT_EDGE_VERTICES_REVERSED) : 0u;
        double at[3], parm[2], onFace[3];
        Spt::ToArray(e.vertex, at);
        // A start vertex that does not lie on the face within the tolerance fails the whole loop.
        // The edges are then cleared, so no half-built loop is left behind.
        if (MODL_ask_face_parm(face, at, parm, onFace) || Spt::Dist2(e.vertex, Spt::PointOf(onFace)) > tolerance ||
            !EdgeLength(link.edge, &e.length)) {
            edges.clear();
            return false;
        }
        e.u = parm[0];
        e.v = parm[1];
        edges.push_back(e);
    }
    return true;
}

// --- Ranges ----------------------------------------------------------------------------------

const Math::Point3* SptFaceLoop::AskJunctionVertex(const SptEdgeRange& a, const SptEdgeRange& b,
                                                   unsigned* index) const {
    // Zero is also a valid index, so a caller has to tell failure by the null pointer and not by
    // the index.
    if (index) *index = 0;
    if (a.IsEmpty() || b.IsEmpty() || edges.empty()) return nullptr;
    const unsigned n = Size();
    // A range touches the loop at its first vertex and at the one after its last edge. In a loop
    // of six, the range with first 4 and count 2 ends at vertex 0 and so meets a range that starts
    // at 0. If both ends meet, the start of the first range wins.
    const unsigned first = a.first % n, aEnd = (a.first + a.count) % n;
    const unsigned bFirst = b.first % n, bEnd = (b.first + b.count) % n;
    unsigned at;
    if (first == bFirst || first == bEnd)
        at = first;
    else if (aEnd == bFirst || aEnd == bEnd)
        at = aEnd;
    else
        return nullptr;
    if (index) *index = at;
    // Points into the edge list: it follows later changes to that vertex and is lost when the list
    // is rebuilt.
    return &edges[at].vertex;
}

tag_t SptFaceLoop::AskEdgeWithFlags(unsigned index, unsigned wanted) const {
    if (edges.empty()) return NULL_TAG;
    const unsigned n = Size();
    if (EdgeAt(index).flags & wanted) return EdgeAt(index).edge;
    // Two edges meet at a vertex, the one that starts there and the one before it. Adding the size
    // first keeps the unsigned index from wrapping below zero: index 0 in a loop of four gives 3.
    const SptEdge& before = EdgeAt(index % n + n - 1);
    return (before.flags & wanted) ? before.edge : NULL_TAG;
}

unsigned SptFaceLoop::AskLongestEdgeInRange(const SptEdgeRange& range) const {
    unsigned longest = 0;
    double best = -1e19;
    for (unsigned i = 0; i < range.count && !edges.empty(); ++i) {
        const unsigned k = Index(range.first + i);
        // On equal lengths the earlier edge stays. An empty range answers 0, which looks like a
        // real index, so callers should rule that out first.
        if (edges[k].length > best) {
            best = edges[k].length;
            longest = k;
        }
    }
    return longest;
}

void SptFaceLoop::SetRangeFlags(const SptEdgeRange& range, unsigned set) {
    for (unsigned i = 0; i < range.count && !edges.empty(); ++i) EdgeAt(range.first + i).flags |= set;
}

// Flags every edge found in the tags, but returns one connected run. If the edges fall into
// separate runs, the range describes the last one in loop order while the others still carry the
// flags.
void SptFaceLoop::AssignEdges(const std::vector<tag_t>& tags, unsigned set, SptEdgeRange* range) {
    *range = SptEdgeRange{};
    std::vector<unsigned> indices;
    for (unsigned k = 0; k < Size(); ++k)
        if (std::find(tags.begin(), tags.end(), edges[k].edge) != tags.end()) {
            edges[k].flags |= set;
            indices.push_back(k);
        }
    if (indices.empty()) return;
    std::sort(indices.begin(), indices.end());
    range->first = indices[0];
    range->count = 1;
    bool restarted = false;
    for (std::size_t i = 1; i < indices.size(); ++i) {
        if (indices[i] <= indices[i - 1] + 1) {
            ++range->count;
        } else {
            range->first = indices[i];
            range->count = 1;
            restarted = true;
        }
    }
    // A run that ends at the loop's last edge goes on over the loop's start.
    if (restarted && range->first + range->count == Size())
        for (std::size_t i = 0; i + 1 < indices.size() && indices[i] == i; ++i) ++range->count;
    SetRangeFlags(*range, set);
}

void SptFaceLoop::AskCommonEdges(const std::vector<tag_t>& faces, std::vector<tag_t>* common) const {
    common->clear();
    std::set<tag_t> peripheral;
    for (tag_t f : faces) {
        std::vector<tag_t> list;
        SPT_AskFacePeripheralEdges(f, &list);
        peripheral.insert(list.begin(), list.end());
    }
    // The result comes out in tag order without duplicates, not in loop order. AssignEdges turns
    // it back into positions in the loop.
    std::set<tag_t> mine;
    for (const SptEdge& e : edges) mine.insert(e.edge);
    std::set_intersection(peripheral.begin(), peripheral.end(), mine.begin(), mine.end(),
                          std::back_inserter(*common));
}

bool SptFaceLoop::AskNearerAdjacentEdge(const Math::Point3& point, const SptEdgeRange& range,
                                        SptEdgeRange* out) const {
    if (range.IsEmpty() || edges.empty()) return false;
    const unsigned n = Size();
    const Math::Point3& s = EdgeAt(range.first).vertex;
    const Math::Point3& e = EdgeAt(range.first + range.count).vertex;
    // Nearer to the range's start, or equally far, takes the edge before the range; nearer to its
    // end takes the edge after it. With first 0 in a loop of four, the edge before is 3.
    if (Spt::Dist2(e, point) >= Spt::Dist2(s, point))
        *out = SptEdgeRange{(n + range.first % n - 1) % n, 1, 1};
    else
        *out = SptEdgeRange{(range.first + range.count) % n, 1, 1};
    return true;
}

bool SptFaceLoop::OnIso(unsigned k, SptIso iso, double ref) const {
    // An edge lies on the iso line when both of its vertices do. One vertex would not be enough,
    // as an edge leaving the line starts on it too.
    return std::fabs(Constant(k, iso) - ref) <= parameterTolerance &&
           std::fabs(Constant(k + 1, iso) - ref) <= parameterTolerance;
}

void SptFaceLoop::ExtendIsoRange(const SptEdgeRange& limit, bool forward, SptIso iso, SptEdgeRange* range) const {
    if (edges.empty() || range->IsEmpty()) return;
    const unsigned n = Size();
    const double ref = Constant(range->first, iso);
    // Distances are counted from the unextended range, so it is copied before the range is changed
    // in the loop.
    const SptEdgeRange start = *range;
    if (!forward) {
        const unsigned stop = (limit.first + limit.count) % n;
        for (unsigned d = 1; d < n; ++d) {
            const unsigned k = (start.first % n + n * 2 - d) % n;
            // Stops before it reaches the edge next to the other line, or at a known side. The
            // line cannot swallow the whole side between the two.
            if (k == stop || (edges[k].flags & SPT_EDGE_SIDE)) break;
            // An edge off the line does not end the search. If the edge one step back is off but
            // the one two steps back is on, the range takes in both, so a notch in the line
            // becomes part of it.
            if (OnIso(k, iso, ref)) {
                range->first = k;
                range->count = start.count + d;
            }
        }
    } else {
        const unsigned after = (start.first + start.count) % n;
        const unsigned stop = limit.first % n;
        for (unsigned d = 1; d < n; ++d) {
            const unsigned k = (after + d) % n;
            if (k == stop || (edges[k].flags & SPT_EDGE_SIDE)) break;
            if (OnIso(k, iso, ref)) range->count = start.count + 1 + d;
        }
    }
}

bool SptFaceLoop::DeriveTopLine(const SptEdgeRange& base, SptEdgeRange* baseOut, SptEdgeRange* topOut) {
    side1 = side2 = SptEdgeRange{};
    // The edge must already carry the base line flag. The sides were emptied just before, so a
    // failed call leaves no old sides behind.
    if (base.IsEmpty() || edges.empty() || !(EdgeAt(base.first).flags & SPT_EDGE_BASE_LINE)) return false;
    const unsigned n = Size();
    const SptEdge& e0 = EdgeAt(base.first);
    const SptEdge& e1 = EdgeAt(base.first + 1);
    const double du = std::fabs(e1.u - e0.u), dv = std::fabs(e1.v - e0.v);
    SptIso iso;
    double large, small;
    // The parameter that changes more along the first base edge is the running direction, and the
    // other is the one held nearly constant. On a tie the line runs along u.
    if (dv <= du) {
        flags |= SPT_FACE_ANALYSED | SPT_FACE_ALONG_U;
        iso = SptIso::V;
        large = du;
        small = dv;
    } else {
        flags |= SPT_FACE_ANALYSED | SPT_FACE_ALONG_V;
        iso = SptIso::U;
        large = dv;
        small = du;
    }
    parameterTolerance = small;
    // The drift of the base line across its own direction decides. Over a length of 100 a drift of
    // 0.01 exceeds 0.0001, so the face counts as bent and 0.01 becomes the parameter tolerance.
    // Without any drift the tolerance is raised to 1e-6, as zero would reject edges over rounding.
    if (large * 1e-6 < small) flags |= SPT_FACE_BENT;
    if (parameterTolerance < 1e-6) parameterTolerance = 1e-6;
    const double ref = Constant(base.first, iso);

    // The top line is the iso edge farthest from the base line's constant
    // parameter; the edges right beside the base line are sides.
    double best = -1.0;
    bool found = false;
    unsigned winner = 0;
    // The offsets leave out the base edge and the edges directly before and after it. In a loop of
    // four only the opposite edge remains.
    for (unsigned off = 2; off + 2 <= n; ++off) {
        const unsigned k = (base.first + off) % n;
        if (std::fabs(Constant(k + 1, iso) - Constant(k, iso)) > parameterTolerance) continue;
        if (edges[k].flags & SPT_EDGE_SIDE) continue;
        const double d = std::fabs(Constant(k, iso) - ref);
        // The first of equally distant edges wins. Starting from -1 also lets an edge at distance
        // zero be accepted.
        if (d > best) {
            best = d;
            winner = k;
            found = true;
        }
    }
    if (!found) return false;
    SptEdgeRange b = base, top{winner, 0, 1};
    b.first %= n;
    // The base line grows first, limited by the single top edge, and then the top line grows,
    // limited by the extended base line. This order keeps the two from overlapping.
    ExtendIsoRange(top, false, iso, &b);
    ExtendIsoRange(top, true, iso, &b);
    ExtendIsoRange(b, false, iso, &top);
    ExtendIsoRange(b, true, iso, &top);

    // The sides are what lies between the two lines. In a loop of six with base edge 0 and top
    // edge 3, side1 is edges 4 and 5, and side2 is edges 1 and 2.
    side1.first = (top.first + top.count) % n;
    side1.count = (b.first + n - side1.first) % n;
    side2.first = (b.first + b.count) % n;
    side2.count = (top.first + n - side2.first) % n;
    SetRangeFlags(side1, SPT_EDGE_END1 | SPT_EDGE_SIDE);
    SetRangeFlags(side2, SPT_EDGE_END2 | SPT_EDGE_SIDE);
    *baseOut = b;
    *topOut = top;
    return true;
}

// --- Measuring ---------------------------------------------------------------------------

double SptFaceLoop::MeasureLine(const SptEdgeRange& range, const SptEdgeRange* other, bool full,
                                const SptCurveEvaluator* lineSpline, const SptCurveEvaluator* otherSpline,
                                bool* alongV, bool* decreasing, SptFacePoint* begin, SptFacePoint* end) const {
    if (range.IsEmpty() || edges.empty()) return 0.0;
    if (other && other->IsEmpty()) other = nullptr;
    const SptEdge* p = &EdgeAt(range.first);
    const SptEdge* q = &EdgeAt(range.first + range.count);
    // P is the line's point on the profile's begin side.
    if (q->flags & SPT_EDGE_AT_BEGIN) std::swap(p, q);
    SptFacePoint P{p->u, p->v, p->vertex}, Q{q->u, q->v, q->vertex};
    const bool bent = (flags & SPT_FACE_BENT) != 0;
    bool runsAlongV, goesDown;
    if (std::fabs(Q.v - P.v) <= std::fabs(Q.u - P.u)) {
        // On a face that is not bent, both points are put on one iso line, that of the other line
        // if given, else the mean: 0.2 and 0.4 become 0.3.
        if (!bent) P.v = Q.v = other ? EdgeAt(other->first).v : (P.v + Q.v) / 2;
        runsAlongV = false;
        goesDown = Q.u < P.u;
    } else {
        if (!bent) P.u = Q.u = other ? EdgeAt(other->first).u : (P.u + Q.u) / 2;
        runsAlongV = true;
        goesDown = Q.v < P.v;
    }
    if (alongV) *alongV = runsAlongV;
    if (decreasing) *decreasing = goesDown;
    auto stored = [&] {
        if (begin) *begin = P;
        if (end) *end = Q;
    };
    // A single edge measured for itself has its true length stored already, so no new measurement
    // is needed.
    if (!full && !other && range.count == 1) {
        stored();
        return EdgeAt(range.first).length;
    }
    if (!bent) return SPT_AskIsoLengthOnFace(face, P.u, P.v, Q.u, Q.v, nullptr, begin, end);
    // On a bent face an iso line would not follow the edge, so the length must come from the
    // spline. Without one the answer is 0, the same as for an empty range.
    if (!lineSpline || !lineSpline->GetCurve()) return 0.0;
    if (!otherSpline || !otherSpline->GetCurve()) {
        stored();
        return lineSpline->GetLength();
    }

    // The top line measured on the base line: planes normal to the line
    // spline at the line's ends cut the other spline; where a plane misses
    // it, the other spline is carried on straight from its nearer end.
    double extension = 0.0;
    double parameters[2];
    Math::Point3 found[2];
    const Math::Point3* ends[2] = {&P.point, &Q.point};
    for (int i = 0; i < 2; ++i) {
        double t = 0;
        Math::Point3 onLine;
        Math::Vector3 normal;
        // The tangent at the closest point on the line spline becomes the normal of the cutting
        // plane.
        if (!lineSpline->GetClosestParameter(*ends[i], &t, &onLine) ||
            !lineSpline->EvaluatePointAndTangent(t, &onLine, &normal))
            return 0.0;
        SptCurvePoint at;
        if (otherSpline->IntersectPlane(onLine, normal, &at)) {
            parameters[i] = at.parameter;
            found[i] = at.position;
            continue;
        }
        const SptCurvePoint lower = otherSpline->Evaluate(otherSpline->GetLowerLimit());
        const SptCurvePoint upper = otherSpline->Evaluate(otherSpline->GetUpperLimit());
        // Nearness is measured to the plane, not to the point, because the spline is carried on
        // until it reaches that plane.
        const double dLower = std::fabs(Spt::Dot(Spt::Minus(lower.position, onLine), normal));
        const double dUpper = std::fabs(Spt::Dot(Spt::Minus(upper.position, onLine), normal));
        const SptCurvePoint& near = dLower < dUpper ? lower : upper;
        Math::Point3 endPoint;
        Math::Vector3 tangent;
        SptCurvePoint cut;
        if (!otherSpline->EvaluatePointAndTangent(near.parameter, &endPoint, &tangent) ||
            !SptCurveEvaluator::IntersectLineWithPlane(onLine, normal, endPoint, tangent, &cut))
            return 0.0;
        // Both ends may run past the other spline: each overhang counts.
        extension += std::fabs(cut.parameter);
        // The measured stretch stops at the spline's end, and the part beyond it is already in the
        // extension. With 100 on the spline and overhangs of 3 and 4 the result is 107.
        parameters[i] = near.parameter;
        found[i] = cut.position;
    }
    if (begin) SPT_AskFaceParameters(face, found[0], begin);
    if (end) SPT_AskFaceParameters(face, found[1], end);
    return otherSpline->GetLengthBetween(parameters[0], parameters[1]) + extension;
}

bool SptFaceLoop::CorrectEndVertex(const SptEdgeRange& endRange, const SptEdgeRange& baseRange) {
    // A cut-back corner needs at least two edges in the end, the end proper and the cut. With a
    // single edge there is nothing to correct, and the caller counts that as an error.
    if (endRange.count < 2 || edges.empty()) return false;
    unsigned j = 0;
    const Math::Point3* junction = AskJunctionVertex(endRange, baseRange, &j);
    if (!junction) return false;
    // A copy, because the junction points into the edge list and that vertex is overwritten below,
    // while the old position is still needed for the length.
    const Math::Point3 x = *junction;
    const unsigned n = Size();

    // The longest edge of the end is taken as the end proper, and the shorter ones as the cut. Its
    // vertex nearer to the old corner marks where the end's plane passes.
    const unsigned l = AskLongestEdgeInRange(endRange);
    const Math::Point3& l0 = EdgeAt(l).vertex;
    const Math::Point3& l1 = EdgeAt(l + 1).vertex;
    const Math::Point3 a = Spt::Dist2(l0, x) <= Spt::Dist2(l1, x) ? l0 : l1;
    double t = 0;
    Math::Point3 onCurve, faceA;
    Math::Vector3 tangent, normal;
    if (!SPT_AskClosestPointOnCurve(EdgeAt(l).edge, a, &t, &onCurve, &tangent) ||
        !SPT_AskFacePointAndNormal(face, a, &faceA, &normal))
        return false;
    // Perpendicular to the end edge and lying in the face: the normal of the end's plane, used
    // below to tell which way leads towards it.
    Math::Vector3 m = Spt::Cross(tangent, normal);
    if (!Spt::Unitise(&m)) return false;

    // Finds the base line edge at the corner. If the edge that starts there is a side, the base
    // line is the edge that arrives there.
    const unsigned k = (edges[j].flags & SPT_EDGE_SIDE) ? (j + n - 1) % n : j;
    Math::Point3 b;
    Math::Vector3 n2;
    if (!SPT_AskClosestPointOnCurve(edges[k].edge, x, &t, &onCurve, &tangent) ||
        !SPT_AskFacePointAndNormal(face, x, &b, &n2))
        return false;
    // The double cross product removes the part of the base line's tangent that points out of the
    // face, leaving its direction within the face.
    Math::Vector3 d = Spt::Cross(Spt::Cross(n2, tangent), n2);
    if (!Spt::Unitise(&d)) return false;
    // The base line's direction in the face, towards the end's plane.
    if (Spt::Dot(Spt::Minus(faceA, b), m) * Spt::Dot(d, m) < 0) d = {-d.x, -d.y, -d.z};

    // The point starts at the old corner. If the query fails without writing it, the distance
    // along the direction is 0 and the corner stays in place.
    double dir[3], extreme[3] = {b.x, b.y, b.z};
    Spt::ToArray(d, dir);
    try {
        SHIP_UTILS_FindEntityExtreme(face, false, dir, extreme);
    } catch (Error::Exception& e) {
        // The correction goes on from the point the query left.
        e.Acknowledge();
    }
    // Only the distance along the base line counts. The extreme point may lie off to the side, and
    // the new corner must stay on the base line's extension.
    const double s = Spt::Dot(Spt::Minus(Spt::PointOf(extreme), b), d);
    const double onLine[3] = {b.x + s * d.x, b.y + s * d.y, b.z + s * d.z};
    double parm[2], facePoint[3];
    // Nothing in the loop has been changed up to here, so each failure so far leaves it as it was.
    // Position and parameters are then replaced together, because later measurements read both.
    if (MODL_ask_face_parm(face, onLine, parm, facePoint)) return false;
    edges[j].vertex = Spt::PointOf(facePoint);
    edges[j].u = parm[0];
    edges[j].v = parm[1];
    // The base line edge now reaches further, so its length grows by the straight distance between
    // the corners: a corner moved by 3 adds 3.
    edges[k].length += Spt::Distance(x, edges[j].vertex);
    return true;
}

void SptFaceLoop::FlagWeldCutEdges(const SptEdgeRange& range) {
    for (unsigned i = 0; i < range.count && !edges.empty(); ++i) {
        SptEdge& e = EdgeAt(range.first + i);
        const tag_t other = SPT_AskOtherFaceOfEdge(face, e.edge);
        if (!other) continue;
        UString value;
        // All three attributes must be present on the face across the edge. Their values are not
        // used, so one variable serves for all of them.
        if (SHIP_UTILS_GetAttributeValue(other, "VUZ_INSERTYAXIS", &value) &&
            SHIP_UTILS_GetAttributeValue(other, "VUZ_INSERTXAXIS", &value) &&
            SHIP_UTILS_GetAttributeValue(other, "VUZ_INSERTPOINT", &value))
            e.flags |= SPT_EDGE_WELD_CUT;
    }
}

void SptFaceLoop::Dump() const {
    LogService* log = SPT_GetLogServer();
    if (!log) return;
    log->Print("Face %u: %u peripheral edges", face, Size());
    for (unsigned i = 0; i < Size(); ++i) edges[i].Dump(i);
}

}  // namespace Ship
}  // namespace Vemo
