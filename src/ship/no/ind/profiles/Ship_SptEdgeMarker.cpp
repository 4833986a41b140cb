// The edge marker: the steps that classify the edges of a profile body's
// marking faces, relate the faces to each other and to the profile's ends,
// put them in order and give the profile its direction.
#include "ship/no/ind/profiles/Ship_SptEdgeMarker.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <iterator>
#include <set>

#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology_internal.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"

namespace Vemo {
namespace Ship {

namespace K = Kernel;

namespace {

// Turns a set of touching faces into one ordered, directed run. Boundary record i and loop i
// describe the same face, and the steps refer to faces by that index, so both lists must grow and
// shrink together. Edge flags and ranges set by one step feed the next: shared edges become
// adjacencies, base lines lead to top lines and sides, sides without a neighbour become the two
// ends, and the first end starts the ordering. Orientation comes last, since it needs the ordered
// list and the corner vertices of its first face.
const double kMarkerDegree = 0.01745329251994328;
// Slack for the dot product of two unit vectors: a value between -1e-10 and 0 counts as
// perpendicular, so rounding alone does not turn the base line direction round.
const double kUnitTolerance = 1e-10;
const int kMarkerTopologyInvalid = 3686105;
// Logged when the error table has no message for the code above.
const char* const kTopologyInvalidText = "Topology of faces and edges in the profile body are not vaild.";

// The vector's direction, the vector itself when it is too short to have one.
Math::Vector3 MarkerUnit(Math::Vector3 v) {
    Spt::Unitise(&v);
    return v;
}

// The header with the profile name in place of its %s, every other
// character kept as it stands.
std::string HeaderText(const std::string& format, const std::string& name) {
    std::string text;
    bool named = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            // A doubled percent sign becomes a single one. With the name P1, the header "%s: 50%%"
            // comes out as "P1: 50%".
            if (format[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
            // The first %s takes the name. A second one falls through and stays in the text as two
            // plain characters.
            if (format[i + 1] == 's' && !named) {
                text += name;
                named = true;
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    return text;
}

}  // namespace

// Drops the pointers and nothing more: the log and the four lists belong to the caller, who goes
// on reading the results after the marker is gone.
SptEdgeMarker::~SptEdgeMarker() {
    m_ready = false;
    m_log = nullptr;
    m_baseLineFaces = nullptr;
    m_loops = nullptr;
    m_boundaries = nullptr;
    m_order = nullptr;
    m_end1Face = m_end2Face = 0;
    m_end1Found = m_end2Found = false;
}

void SptEdgeMarker::Log(const char* format, ...) const {
    // Without a log the message is dropped, so a step may report a failure without testing for a
    // log first.
    if (!m_log) return;
    // The header is the caller's text: its % signs print as they are.
    std::string joined;
    for (char c : HeaderText(m_header, m_profileName)) {
        // The joined text is used as a format string. A profile named "A%d" must go in as "A%%d",
        // or the %d would consume an argument meant for the message.
        if (c == '%') joined += '%';
        joined += c;
    }
    joined += ' ';
    // The message part is joined unescaped, because its conversions are the ones that match the
    // variable arguments.
    joined += format;
    va_list args;
    va_start(args, format);
    m_log->MessageV(joined.c_str(), args);
    va_end(args);
}

bool SptEdgeMarker::Initialize(LogService* log, const char* headerFormat, const char* profileName,
                               std::vector<tag_t>* baseLineFaces, std::vector<SptFaceLoop>* faceLoops,
                               std::vector<SptMlfBoundry>* boundaries, std::vector<unsigned>* faceOrder) {
    // Cleared before anything is checked, so a failed second call leaves the marker not ready
    // instead of working on with the earlier inputs.
    m_ready = false;
    m_log = log;
    m_header = headerFormat ? headerFormat : "";
    m_profileName = profileName ? profileName : "";
    m_baseLineFaces = baseLineFaces;
    m_loops = faceLoops;
    m_boundaries = boundaries;
    m_order = faceOrder;
    m_end1Face = m_end2Face = 0;
    m_end1Found = m_end2Found = false;
    if (!log || !headerFormat || !profileName || !baseLineFaces || !faceLoops || !boundaries || !faceOrder)
        return false;
    // The base line faces are emptied along with the result lists, although later steps read them
    // as input. The caller therefore has to fill that list after this call, not before it.
    baseLineFaces->clear();
    boundaries->clear();
    faceLoops->clear();
    faceOrder->clear();
    m_ready = true;
    return true;
}

// Each record holds a raw pointer into the loop vector, and growing that vector may move its
// elements. This must run after every push to the loops, before a record's loop is used again. The
// shorter of the two lists sets the limit, as a new loop exists for a moment before its record
// does.
void SptEdgeMarker::PointBoundariesAtLoops() {
    for (std::size_t i = 0; i < m_boundaries->size() && i < m_loops->size(); ++i)
        (*m_boundaries)[i].loop = &(*m_loops)[i];
}

bool SptEdgeMarker::CreateMarkingFaces(const std::vector<tag_t>& markingFaces) {
    if (!m_ready) return false;
    m_loops->clear();
    m_boundaries->clear();
    // Room for all the faces up front keeps the loops from moving while this list is built. Faces
    // added later can still exceed it, so the pointers are renewed on every push anyway.
    m_loops->reserve(markingFaces.size());
    m_boundaries->reserve(markingFaces.size());
    bool ok = true;
    // One bad face does not end the loop. It leaves neither a loop nor a record, the remaining
    // faces are still created, and the answer is false.
    for (tag_t face : markingFaces)
        if (!CreateMarkingFace(face)) ok = false;
    return ok;
}

bool SptEdgeMarker::CreateMarkingFace(tag_t face) {
    m_loops->push_back(SptFaceLoop(face));
    PointBoundariesAtLoops();
    if (!m_loops->back().Initialize()) {
        // A loop without a record would put every later record beside the
        // wrong loop.
        m_loops->pop_back();
        PointBoundariesAtLoops();
        Log("Failed to get marking face peripheral edges");
        return false;
    }
    // Pushed only once the loop is complete, which keeps record i beside loop i.
    m_boundaries->push_back(SptMlfBoundry(&m_loops->back()));
    return true;
}

void SptEdgeMarker::MatchProfileEnds(const std::vector<tag_t>& end1Faces, const std::vector<tag_t>& end2Faces) {
    if (!m_ready) return;
    // One row for each profile end, so both go through the same code. The member pointer chooses
    // which range of the record is filled, and the last pointers choose the marker fields that
    // remember the face.
    const struct {
        const std::vector<tag_t>& faces;
        unsigned flags;
        SptEdgeRange SptMlfBoundry::*range;
        unsigned* face;
        bool* found;
        const char* warning;
    } ends[] = {
        {end1Faces, SPT_EDGE_END1 | SPT_EDGE_END_CUT | SPT_EDGE_SIDE, &SptMlfBoundry::end1, &m_end1Face, &m_end1Found,
         "Warning: No marking face matches profile end1"},
        {end2Faces, SPT_EDGE_END2 | SPT_EDGE_END_CUT | SPT_EDGE_SIDE, &SptMlfBoundry::end2, &m_end2Face, &m_end2Found,
         "Warning: No marking face matches profile end2"},
    };
    for (const auto& end : ends) {
        bool matched = false;
        // The first marking face that shares an edge with the end's faces wins and the search
        // stops. Both ends may land on the same face, as with a profile that has a single marking
        // face.
        for (unsigned i = 0; i < m_boundaries->size() && !matched; ++i) {
            SptMlfBoundry& b = (*m_boundaries)[i];
            std::vector<tag_t> common;
            b.loop->AskCommonEdges(end.faces, &common);
            if (common.empty()) continue;
            b.loop->AssignEdges(common, end.flags, &(b.*end.range));
            *end.face = i;
            *end.found = true;
            matched = true;
        }
        // An end without a match is only a warning, because AssignProfileEnds can still find it
        // among the open sides. No faces given means nothing was expected, so nothing is logged.
        if (!matched && !end.faces.empty()) Log("%s", end.warning);
    }
}

bool SptEdgeMarker::FindAdjacentMarkingFaces(bool lastOnly) {
    if (!m_ready) return false;
    const unsigned n = static_cast<unsigned>(m_boundaries->size());
    if (n < 2) return true;
    std::vector<std::set<tag_t>> edgeSets(n);
    for (unsigned i = 0; i < n; ++i) {
        for (const SptEdge& e : (*m_boundaries)[i].loop->edges) edgeSets[i].insert(e.edge);
        // An empty loop fails the step before any flag or adjacency has been written.
        if (edgeSets[i].empty()) return false;
    }
    // Visits each pair of faces once, from the last face down: three faces give (2,1), (2,0),
    // (1,0). The inner loop tests before it decrements, as an unsigned index never drops below
    // zero.
    for (unsigned i = n - 1; i >= 1; --i) {
        for (unsigned j = i; j-- > 0;) {
            std::vector<tag_t> common;
            std::set_intersection(edgeSets[i].begin(), edgeSets[i].end(), edgeSets[j].begin(), edgeSets[j].end(),
                                  std::back_inserter(common));
            // The sets are sorted by tag, which set_intersection requires. An empty result means
            // that the two faces do not touch.
            if (common.empty()) continue;
            SptMlfBoundry& bi = (*m_boundaries)[i];
            SptMlfBoundry& bj = (*m_boundaries)[j];
            SptEdgeRange ri, rj;
            // The same shared edges lie at different places in the two loops, so each loop works
            // out its own range. The adjacency then stores that range as its own and the other as
            // the neighbour's.
            bi.loop->AssignEdges(common, SPT_EDGE_ADJACENT | SPT_EDGE_SIDE, &ri);
            bj.loop->AssignEdges(common, SPT_EDGE_ADJACENT | SPT_EDGE_SIDE, &rj);
            // A face keeps two neighbours, one at each side.
            if (bi.adjacencyCount < 2) bi.adjacencies[bi.adjacencyCount++] = SptMlfAdjacency{ri, rj, j};
            if (bj.adjacencyCount < 2) bj.adjacencies[bj.adjacencyCount++] = SptMlfAdjacency{rj, ri, i};
        }
        // When one face has just been added, only its pairs are new. Going through the older pairs
        // again would record the same neighbour twice and use up the two places.
        if (lastOnly) break;
    }
    return true;
}

bool SptEdgeMarker::AssignBaseLineEdgesOfFace(unsigned index) {
    SptMlfBoundry& b = (*m_boundaries)[index];
    std::vector<tag_t> common;
    b.loop->AskCommonEdges(*m_baseLineFaces, &common);
    if (common.empty()) return false;
    // Reached only with common edges, so a face that shares none keeps the base line it had.
    b.loop->AssignEdges(common, SPT_EDGE_BASE_LINE, &b.baseLine);
    return true;
}

bool SptEdgeMarker::AssignBaseLineEdges() {
    if (!m_ready) return false;
    bool any = false;
    for (unsigned i = 0; i < m_boundaries->size(); ++i) {
        // A face that already has a base line is left alone. The step succeeds when at least one
        // face has one; the others can take theirs from a neighbour later.
        if ((*m_boundaries)[i].baseLine.IsEmpty()) AssignBaseLineEdgesOfFace(i);
        if (!(*m_boundaries)[i].baseLine.IsEmpty()) any = true;
    }
    if (!any) {
        Log("No common edges of baseline and marking faces");
        return false;
    }
    return true;
}

// Carries the base line across a shared side. Where the neighbour's base line meets the shared
// edges there is a corner, and this face's base line is the edge that leaves its own shared run at
// the end nearer to that corner. A false answer means no base line and no neighbour to ask; true
// does not promise that an edge was found.
bool SptEdgeMarker::DeriveBaseLineFromNeighbours(unsigned index) {
    SptMlfBoundry& b = (*m_boundaries)[index];
    if (!b.baseLine.IsEmpty()) return true;
    if (b.adjacencyCount == 0) return false;
    for (unsigned a = 0; a < b.adjacencyCount; ++a) {
        const SptMlfAdjacency& adjacency = b.adjacencies[a];
        if (adjacency.own.IsEmpty() || adjacency.neighbour.IsEmpty()) continue;
        const SptMlfBoundry& neighbour = (*m_boundaries)[adjacency.neighbourIndex];
        if (neighbour.baseLine.IsEmpty()) continue;
        unsigned at = 0;
        // The vertex comes from the neighbour's loop and is compared by distance in this face's
        // loop, since the two loops number their vertices separately.
        const Math::Point3* vertex = neighbour.loop->AskJunctionVertex(adjacency.neighbour, neighbour.baseLine, &at);
        if (!vertex) continue;
        SptEdgeRange edge;
        if (!b.loop->AskNearerAdjacentEdge(*vertex, adjacency.own, &edge)) continue;
        b.loop->EdgeAt(edge.first).flags |= SPT_EDGE_BASE_LINE;
        b.baseLine = edge;
    }
    return true;
}

bool SptEdgeMarker::DeriveBaseAndTopLines() {
    if (!m_ready) return false;
    // Faces with a base line of their own come first, so that their neighbours can copy from
    // finished ones. A failure here ends the step, while the second pass goes on through all faces
    // and collects failures.
    for (SptMlfBoundry& b : *m_boundaries)
        if (!b.baseLine.IsEmpty() && !b.DeriveTopLine()) return false;
    bool ok = true;
    for (unsigned i = 0; i < m_boundaries->size(); ++i)
        if (!DeriveBaseLineFromNeighbours(i) || !(*m_boundaries)[i].DeriveTopLine()) ok = false;
    return ok;
}

// Repeats for one new face what the separate steps do for the whole list. The order matters:
// adjacencies must exist before a base line can be taken from a neighbour, and the top line needs
// the base line. The last test catches a face for which neither way gave a top line.
bool SptEdgeMarker::AddMarkingFace(tag_t face) {
    if (!CreateMarkingFace(face)) return false;
    if (!FindAdjacentMarkingFaces(true)) return false;
    const unsigned last = static_cast<unsigned>(m_boundaries->size() - 1);
    AssignBaseLineEdgesOfFace(last);
    if (!(*m_boundaries)[last].DeriveTopLine()) return false;
    if (!DeriveBaseLineFromNeighbours(last)) return false;
    // A base line taken from a neighbour gives the top line only now.
    if (!(*m_boundaries)[last].DeriveTopLine()) return false;
    return !(*m_boundaries)[last].topLine.IsEmpty();
}

bool SptEdgeMarker::FindAdjacentMarkingFacesBySmoothEdges(double angleDegrees) {
    if (!m_ready) return false;
    const double angle = angleDegrees * kMarkerDegree;
    std::set<tag_t> visited;
    unsigned failures = 0;
    // Faces added on the way are visited too.
    for (std::size_t i = 0; i < m_boundaries->size(); ++i) {
        const SptFaceLoop& loop = *(*m_boundaries)[i].loop;
        const tag_t face = loop.face;
        visited.insert(face);
        // A copy, with the candidates gathered first and added afterwards: adding a face may move
        // the loop vector, and the reference to this loop must not be used from then on.
        const std::vector<SptEdge> edges = loop.edges;
        std::vector<tag_t> candidates;
        for (const SptEdge& e : edges) {
            if (!(e.flags & SPT_EDGE_SIDE)) continue;
            const tag_t other = SPT_AskOtherFaceOfEdge(face, e.edge);
            if (!other || visited.count(other) ||
                std::find(candidates.begin(), candidates.end(), other) != candidates.end())
                continue;
            // A face that already is a marking face is not added twice.
            if (std::any_of(m_loops->begin(), m_loops->end(), [other](const SptFaceLoop& l) { return l.face == other; }))
                continue;
            logical smooth = 0;
            const tag_t kernelEdge = K::Of(e.edge);
            // The query returns nonzero on an error, so an edge that cannot be tested counts as
            // not smooth and its face is not taken.
            if (kernelEdge && !QG_EDGE_is_smooth(kernelEdge, angle, &smooth) && smooth) candidates.push_back(other);
        }
        for (tag_t candidate : candidates)
            if (!AddMarkingFace(candidate)) ++failures;
    }
    return failures == 0;
}

bool SptEdgeMarker::AssignProfileEnds() {
    if (!m_ready) return false;
    // With both ends matched already, the count of adjacent sides below is not made and the sides'
    // adjacent marks stay as they were.
    if (m_end1Found && m_end2Found) return true;
    const unsigned faces = static_cast<unsigned>(m_boundaries->size());
    if (faces == 0) {
        Log("Expected 2 profile ends but found %u", 0u);
        return false;
    }
    unsigned marked = 0;
    // Whether a run of edges lies wholly within a side: first 4, count 1 is inside first 3, count
    // 2, because 4 >= 3 and 5 <= 5.
    auto inside = [](const SptEdgeRange& r, const SptEdgeRange& side) {
        return r.first >= side.first && r.first + r.count <= side.first + side.count;
    };
    for (SptMlfBoundry& b : *m_boundaries)
        for (unsigned a = 0; a < b.adjacencyCount; ++a) {
            const SptEdgeRange& own = b.adjacencies[a].own;
            if (inside(own, b.loop->side1)) {
                b.loop->side1Adjacent = true;
                ++marked;
            } else if (inside(own, b.loop->side2)) {
                b.loop->side2Adjacent = true;
                ++marked;
            }
        }
    // A chain of n faces has n - 1 joints, each counted from both faces. Three faces have six
    // sides, four of them joined, which leaves two open as the profile's ends.
    const unsigned expected = 2 * faces - 2;
    if (marked != expected) {
        Log("Number of %u adjacent ends does not match expected number of %u ends.", marked, expected);
        return false;
    }
    struct Side {
        SptEdgeRange range;
        unsigned boundary;
    };
    std::vector<Side> open;
    unsigned found = 0;
    for (unsigned i = 0; i < faces; ++i) {
        const SptFaceLoop& loop = *(*m_boundaries)[i].loop;
        const std::pair<bool, SptEdgeRange> sides[2] = {{loop.side1Adjacent, loop.side1},
                                                         {loop.side2Adjacent, loop.side2}};
        for (const auto& side : sides)
            if (!side.first) {
                // Every open side is counted for the message, but no more than two are stored. The
                // total can match while one side was marked twice, so the number of open sides is
                // tested as well.
                ++found;
                if (open.size() < 2) open.push_back(Side{side.second, i});
            }
    }
    if (found != 2) {
        Log("Expected 2 profile ends but found %u", found);
        return false;
    }
    for (const Side& side : open) {
        const bool knownEnd1 =
            m_end1Found && side.boundary == m_end1Face && side.range == (*m_boundaries)[m_end1Face].end1;
        const bool knownEnd2 =
            m_end2Found && side.boundary == m_end2Face && side.range == (*m_boundaries)[m_end2Face].end2;
        if (knownEnd1 || knownEnd2) continue;
        // An open side goes to whichever end is still missing, end1 first. With neither end
        // matched, the open side of the face with the lowest index becomes end1.
        if (!m_end1Found) {
            m_end1Face = side.boundary;
            (*m_boundaries)[side.boundary].end1 = side.range;
            m_end1Found = true;
        } else if (!m_end2Found) {
            m_end2Face = side.boundary;
            (*m_boundaries)[side.boundary].end2 = side.range;
            m_end2Found = true;
        }
    }
    return m_end1Found && m_end2Found;
}

bool SptEdgeMarker::OrderMarkingFaces() {
    if (!m_ready || !m_end1Found || !m_end2Found) return false;
    for (SptMlfBoundry& b : *m_boundaries) b.loop->FlagWeldCutEdges(b.baseLine);
    const unsigned faces = static_cast<unsigned>(m_boundaries->size());
    // Twice the number of faces can never be an index, so any entry still at or above the face
    // count is a place that nobody filled.
    const unsigned unassigned = 2 * faces;
    m_order->assign(faces, unassigned);
    if (faces == 0) return false;
    m_order->front() = m_end1Face;
    m_order->back() = m_end2Face;
    // Walks from the end1 face, entering each face at end1 and leaving by the adjacency on its
    // other side. With faces 0 to 2, end1 on face 2 and end2 on face 0, the order starts as 2, 6,
    // 0; face 2 leads to face 1, face 1 leads to face 0, and the result is 2, 1, 0.
    for (unsigned pos = 0; pos < faces; ++pos) {
        const unsigned index = (*m_order)[pos];
        if (index >= faces) continue;
        SptMlfBoundry& b = (*m_boundaries)[index];
        // The last face already has its end2, which stops the walk there. A face that was never
        // entered has no end1 and cannot lead on.
        if (b.end1.IsEmpty() || !b.end2.IsEmpty()) continue;
        for (unsigned a = 0; a < b.adjacencyCount; ++a) {
            const SptMlfAdjacency& adjacency = b.adjacencies[a];
            if (adjacency.own == b.end1) continue;
            b.end2 = adjacency.own;
            SptMlfBoundry& neighbour = (*m_boundaries)[adjacency.neighbourIndex];
            // A neighbour with an end1 has been entered already, so the walk tries the other
            // adjacency and does not turn back.
            if (!neighbour.end1.IsEmpty()) continue;
            neighbour.end1 = adjacency.neighbour;
            if (pos + 1 < faces) (*m_order)[pos + 1] = adjacency.neighbourIndex;
            break;
        }
    }
    bool ok = true;
    for (const SptMlfBoundry& b : *m_boundaries)
        if (!b.Check(m_profileName.c_str(), false)) ok = false;
    for (unsigned index : *m_order)
        if (index >= faces) {
            Log("Unassigned marking face");
            ok = false;
        }
    return ok;
}

bool SptEdgeMarker::IsFaceExtremeAt(tag_t face, const Math::Point3& point, bool side, const Math::Vector3& d,
                                    const Math::Vector3& h, const Math::Vector3& n, double tolerance) {
    try {
        double first[3], second[3], third[3], extreme[3];
        Spt::ToArray(d, first);
        Spt::ToArray(h, second);
        Spt::ToArray(n, third);
        SHIP_UTILS_FindExtreme(face, side, true, first, second, third, extreme);
        const Math::Vector3 gap = Spt::Minus(point, Math::Point3{extreme[0], extreme[1], extreme[2]});
        // Squares are compared to save the root: with a tolerance of 0.01, a gap of 0.003 passes
        // because 0.000009 <= 0.0001.
        return Spt::Dot(gap, gap) <= tolerance * tolerance;
    } catch (Error::Exception& e) {
        // A failed query answers false, which makes OrientMarkingFaces try to correct the corner.
        e.Acknowledge();
        return false;
    }
}

bool SptEdgeMarker::OrientMarkingFaces(bool reverse) {
    if (!m_ready || m_order->empty() || m_boundaries->empty()) return false;
    const unsigned faces = static_cast<unsigned>(m_boundaries->size());
    // An unfilled place in the order holds a value beyond the list, so both ends are tested before
    // they are used as indices.
    if (m_order->front() >= faces || m_order->back() >= faces) return false;
    const SptMlfBoundry& first = (*m_boundaries)[m_order->front()];
    const SptFaceLoop& loop = *first.loop;
    const Math::Point3* t1 = loop.AskJunctionVertex(first.end1, first.topLine, nullptr);
    const Math::Point3* t2 = loop.AskJunctionVertex(first.end2, first.topLine, nullptr);
    const Math::Point3* b1 = loop.AskJunctionVertex(first.end1, first.baseLine, nullptr);
    const Math::Point3* b2 = loop.AskJunctionVertex(first.end2, first.baseLine, nullptr);
    // The base corner at end1 may be missing, since the top line can give the direction instead.
    // The other three are needed below.
    if (!t1 || !t2 || !b2) {
        Log("%s",
            ERROR_has_message(kMarkerTopologyInvalid) ? ERROR_decode(kMarkerTopologyInvalid) : kTopologyInvalidText);
        return false;
    }
    double distance = SPT_NO_DISTANCE;
    Math::Point3 closest, facePoint;
    Math::Vector3 normal;
    if (!SPT_AskMinimumDistanceToPoint(loop.face, *t2, &distance, &closest)) {
        Log("Failed to find point on face of top line vertex end2");
        return false;
    }
    if (!SPT_AskFacePointAndNormal(loop.face, closest, &facePoint, &normal)) {
        Log("Face normal evaluation at top line vertex end2 failed");
        return false;
    }
    Math::Vector3 d = b1 ? MarkerUnit(Spt::Minus(*b1, *b2)) : MarkerUnit(Spt::Minus(*t1, *t2));
    const Math::Vector3 h = MarkerUnit(Spt::Minus(*t2, *b2));
    const Math::Vector3 v = MarkerUnit(Spt::Minus(*t2, *t1));
    // Face normal and height give a direction that does not depend on which end was called end1.
    // With normal (0,0,1) and height (0,1,0) it is (-1,0,0). If end1 lies at x = 0 and end2 at x =
    // 10, the top line runs against it, so the ends are flipped and end2 is the left end.
    const Math::Vector3 s = MarkerUnit(Spt::Cross(normal, h));
    if (Spt::Dot(d, s) < -kUnitTolerance) d = Math::Vector3{-d.x, -d.y, -d.z};
    const bool flipped = Spt::Dot(v, s) < 0;
    // The order still runs from end1 to end2. Flipped ends and a wanted reverse cancel out, so the
    // list is turned only when exactly one of them holds.
    if (flipped != reverse) std::reverse(m_order->begin(), m_order->end());

    unsigned errors = 0;
    // An exception in one face is logged and counted, and the work goes on with the next face. The
    // result is false in the end, but the other faces still have their flags.
    auto guarded = [&](auto&& work) {
        try {
            work();
        } catch (Error::Exception& e) {
            const int code = e.askCode();
            e.Acknowledge();
            Log("Error %d (%s)", code, Spt::DecodedText(code));
            ++errors;
        }
    };
    for (unsigned index : *m_order)
        guarded([&] {
            SptMlfBoundry& b = (*m_boundaries)[index];
            b.leftEnd = flipped ? b.end2 : b.end1;
            b.rightEnd = flipped ? b.end1 : b.end2;
            b.loop->SetRangeFlags(b.leftEnd, SPT_EDGE_LEFT_END);
            b.loop->SetRangeFlags(b.rightEnd, SPT_EDGE_RIGHT_END);
            // Left and right follow from the geometry alone, while begin and end also follow the
            // requested direction. Without reverse the profile begins at the left end.
            b.begin = reverse ? b.rightEnd : b.leftEnd;
            b.end = reverse ? b.leftEnd : b.rightEnd;
            b.loop->SetRangeFlags(b.begin, SPT_EDGE_AT_BEGIN);
            b.loop->SetRangeFlags(b.end, SPT_EDGE_AT_END);
        });

    // The base line must reach the face's extreme point at the profile's
    // begin and end; a cut-back corner is moved out to it.
    const double tolerance = MODL_ask_distance_tolerance();
    struct EndCheck {
        unsigned boundary;
        bool atBegin;
        bool side;
    };
    // The direction d points from left to right, so without reverse the begin is tested along -d
    // and the end along +d. With reverse both sides swap.
    std::vector<EndCheck> checks{{m_order->front(), true, !reverse}};
    if (faces > 1) checks.push_back({m_order->back(), false, reverse});
    for (const EndCheck& check : checks)
        guarded([&] {
            SptMlfBoundry& b = (*m_boundaries)[check.boundary];
            const SptEdgeRange& range = check.atBegin ? b.begin : b.end;
            const Math::Point3* vertex = b.loop->AskJunctionVertex(range, b.baseLine, nullptr);
            // An end that does not touch the base line has no corner to test, and this is not
            // counted as an error.
            if (!vertex) return;
            if (!IsFaceExtremeAt(b.loop->face, *vertex, check.side, d, h, normal, tolerance) &&
                !b.loop->CorrectEndVertex(range, b.baseLine))
                ++errors;
        });
    return errors == 0;
}

}  // namespace Ship
}  // namespace Vemo
