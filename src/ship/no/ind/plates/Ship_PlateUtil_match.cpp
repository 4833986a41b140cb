// Matching a stored region against the regions of a new subdivision, the
// numbers of edges shared by neighbouring regions, and the order of result
// bodies.
#include <cmath>

#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "ship/no/ind/plates/Ship_PlateUtil_internal.h"
#include "vemo/cformat.h"

namespace Vemo {
namespace Ship {

namespace {

namespace K = Kernel;

// Both arguments are sets, so an entry repeated in a boundary list counts once. The callers
// compare the result with a set's size to test for equality or inclusion.
template <typename Set>
int commonCount(const Set& a, const Set& b) {
    int n = 0;
    for (const auto& x : a) n += b.count(x) ? 1 : 0;
    return n;
}

std::string entryText(tag_t tag, bool flip) { return FormatC("%d,%s", static_cast<int>(tag), flip ? "true" : "false"); }

std::string edgeKey(tag_t edge) {
    std::vector<std::vector<double>> mid = PlateUtil_SampleEdgePoints(edge, 1);
    return mid.empty() ? std::string() : PlateUtil_KeyOfValues(mid[0].data(), 3);
}

}  // namespace

// Adds 100 for an entry with the same object and flip, 100 for an object whatever its flip, 200
// when the entry sets are equal, and up to 100 for a close region number. Two boundaries, both
// matching, with equal numbers give 200 + 200 + 200 + 100 = 700; with one flip reversed it is 100
// + 200 + 100 = 400. The number term stays above 0 and at most 100, so it only decides between
// regions whose boundaries score the same.
double PlateUtil_ScoreRegionMatch(const PlateUtil_RegionData_t& candidate, const PlateUtil_RegionData_t& stored) {
    std::set<std::string> a, b, ta, tb;
    for (const auto& e : candidate.boundaries) {
        a.insert(entryText(e.object, e.flip));
        ta.insert(FormatC("%d", static_cast<int>(e.object)));
    }
    for (const auto& e : stored.boundaries) {
        // Only the stored side is resolved; candidate tags are compared as they stand.
        tag_t resolved = PlateUtil_ResolveBoundaryEntity(e.object);
        b.insert(entryText(resolved, e.flip));
        tb.insert(FormatC("%d", static_cast<int>(resolved)));
    }
    int c = commonCount(a, b);
    double score = 100.0 * c;
    if (c == static_cast<int>(a.size()) && c == static_cast<int>(b.size())) score += 200.0;
    int d = commonCount(ta, tb);
    score += 100.0 * d + 100.0 / (std::abs(stored.regionNumber - candidate.regionNumber) + 1);
    return score;
}

// The order of the entries does not matter, but the lists must have the same length, and a stored
// entry needs both its tag and its flip among the candidates.
bool PlateUtil_IsSameRegion(const PlateUtil_RegionData_t& stored,
                            const std::vector<PlateUtil_RegionBoundary_t>& candidate) {
    if (stored.boundaries.size() != candidate.size()) return false;
    std::set<std::string> a, b;
    for (const auto& e : candidate) a.insert(FormatC("%d%s", static_cast<int>(e.object), e.flip ? "true" : "false"));
    for (const auto& e : stored.boundaries)
        b.insert(FormatC("%d%s", static_cast<int>(e.object), e.flip ? "true" : "false"));
    return commonCount(a, b) == static_cast<int>(b.size());
}

// Clears `common` but appends to `records`. An edge starts with its index in the sheet's edge list
// as its number; edges belonging to a region of several faces are then given one number together.
void PlateUtil_LabelCommonEdges(tag_t sheet, tag_t imprintAttdef, const std::vector<PlateUtil_RegionRecord_t>& regions,
                                std::set<tag_t>& common, std::vector<PlateUtil_CommonEdge_t>& records) {
    common.clear();
    std::vector<tag_t> edges = K::BodyEdges(sheet);
    std::map<tag_t, int> number;
    std::vector<tag_t> imprinted;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        number[edges[i]] = static_cast<int>(i);
        std::vector<tag_t> attribs = K::List(QG_ENTITY_ask_attribs, edges[i], imprintAttdef);
        if (imprintAttdef && !attribs.empty() && PlateUtil_IsEdgeClosedAtVertices(edges[i]))
            imprinted.push_back(edges[i]);
    }
    bool anyFaces = false;
    std::set<tag_t> inRegion;
    for (const auto& r : regions) {
        anyFaces = anyFaces || !r.faces.empty();
        inRegion.insert(r.faces.begin(), r.faces.end());
    }
    if (imprinted.empty() || !anyFaces) return;
    for (tag_t e : imprinted) {
        std::vector<tag_t> faces = K::EdgeFaces(e);
        // A common edge needs a region on both sides; an edge towards a face that was left out of
        // the regions is not shared.
        if (faces.size() == 2 && inRegion.count(faces[0]) && inRegion.count(faces[1])) common.insert(e);
    }
    auto gather = [&](const std::set<tag_t>& faces) {
        std::set<tag_t> g;
        for (tag_t f : faces)
            for (tag_t e : K::FaceEdges(f))
                if (common.count(e)) g.insert(e);
        return g;
    };
    std::vector<std::set<tag_t>> single, multiple;
    for (const auto& r : regions) {
        if (r.faces.empty()) continue;
        std::set<tag_t> g = r.faces.size() < 2 ? gather({*r.faces.begin()}) : gather(r.faces);
        if (g.empty()) continue;
        (r.faces.size() < 2 ? single : multiple).push_back(g);
    }
    // An edge that also bounds a one-face region keeps its own number, so it is taken out of the
    // groups before these are numbered.
    for (auto& m : multiple)
        for (const auto& s : single)
            for (tag_t e : s) m.erase(e);
    // Group numbers start above the largest index, so they cannot clash with single edges: with 10
    // edges the indexes are 0 to 9 and the groups 11, 12 and on.
    int group = static_cast<int>(edges.size()) + 1;
    for (const auto& m : multiple) {
        for (tag_t e : m) number[e] = group;
        ++group;
    }
    tag_t attdef = PlateDetail::FindOrCreateIntAttdef(PlateUtil_CommonEdgeAttr, {QG_CLASS_edge});
    if (!attdef) return;
    for (tag_t e : common) {
        // An edge that could not be labelled gets no record either.
        if (PLATE_GUARDED(PlateDetail::SetFirstAttribInt(e, attdef, number[e]))) continue;
        std::vector<std::vector<double>> mid = PlateUtil_SampleEdgePoints(e, 1);
        if (mid.empty()) continue;
        PlateUtil_CommonEdge_t rec;
        for (int i = 0; i < 3; ++i) rec.point[i] = mid[0][i];
        rec.number = number[e];
        records.push_back(rec);
    }
}

// Finds the edges again by the key of their middle point, as the records hold no tags. For records
// with the same key the first one counts.
void PlateUtil_ApplyCommonEdgeLabels(tag_t body, std::vector<PlateUtil_CommonEdge_t> records) {
    std::map<std::string, int> byKey;
    for (const auto& r : records) byKey.emplace(PlateUtil_KeyOfValues(r.point, 3), r.number);
    tag_t attdef = PlateDetail::FindOrCreateIntAttdef(PlateUtil_CommonEdgeAttr, {QG_CLASS_edge});
    if (!attdef || byKey.empty()) return;
    for (tag_t e : K::BodyEdges(body)) {
        auto it = byKey.find(edgeKey(e));
        if (it != byKey.end()) PLATE_GUARDED(PlateDetail::SetFirstAttribInt(e, attdef, it->second));
    }
}

// Orders by the text of the box values, so the result does not depend on the order of the tags. It
// also deletes: bodies without a box, and later ones whose box key is already taken, are gone
// afterwards, and the caller must drop their tags.
std::vector<tag_t> PlateUtil_SortBodiesByBox(const std::vector<tag_t>& bodies) {
    std::map<std::string, tag_t> byKey;
    for (tag_t b : bodies) {
        QG_BOX_t box{};
        if (PLATE_GUARDED(QG_TOPOL_find_box(b, &box))) continue;
        byKey.emplace(PlateUtil_KeyOfValues(box.coord, 6), b);
    }
    std::vector<tag_t> out;
    std::set<tag_t> kept;
    for (auto& kv : byKey) {
        out.push_back(kv.second);
        kept.insert(kv.second);
    }
    std::vector<tag_t> gone;
    // Tested by tag, so a body listed twice is kept and not deleted as its own duplicate.
    for (tag_t b : bodies)
        if (!kept.count(b)) gone.push_back(b);
    PlateDetail::DeleteBodies(gone);
    return out;
}

}  // namespace Ship
}  // namespace Vemo
