// Chaining curves into loops by their end points.
#include "vemo/curve_loops.h"

#include <array>
#include <cmath>
#include <map>
#include <set>

#include "modeling_internal.h"
#include "vemo/kernel.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/part.h"
#include "vemo/sketch.h"

namespace {

// Sorts curves into open chains, closed loops and leftovers by matching their end points. EndsOf
// brings the ends of a sketch curve or a curve object into one model space in part units, so that
// one tolerance fits both. MODL_build_loops turns those ends into numbered vertices, gathers
// curves connected through shared vertices, and walks each group that has no branch. The ends must
// all be known before grouping starts, because the number of curve ends at a vertex decides what
// becomes of its group.
void EndsOf(tag_t curve, double start[3], double end[3]) {
    if (SKETCH_is_curve(curve) && SKETCH_ask_curve_kind(curve) != SKETCH_CURVE_POINT) {
        double s[3], e[3];
        SKETCH_ask_curve_ends(curve, s, e);
        tag_t sketch = SKETCH_ask_sketch_of_curve(curve);
        SKETCH_map_to_model(sketch, s, start);
        SKETCH_map_to_model(sketch, e, end);
        return;
    }
    if (tag_t kernel = CURVE_is_curve(curve) ? CURVE_ask_kernel_curve(curve) : NULL_TAG) {
        // Curve objects are in kernel units; the ends are given in part units.
        double interval[2], p[2][4 * 3];
        CURVE_ask_interval(curve, interval);
        QG_CURVE_eval(kernel, interval[0], 0, p[0]);
        QG_CURVE_eval(kernel, interval[1], 0, p[1]);
        double scale = PART_ask_kernel_scale(PART_ask_part_of_object(curve));
        for (int k = 0; k < 3; ++k) {
            start[k] = p[0][k] / scale;
            end[k] = p[1][k] / scale;
        }
        return;
    }
    ERROR_raisef(__FILE__, __LINE__, MODL_ERR_NOT_A_CURVE, "MODL_build_loops: %u is no curve", curve);
}

using Vemo::Modeling::Distance;

}  // namespace

void MODL_build_loops(const std::vector<tag_t>& curves, double tolerance, MODL_loops_s* loops) {
    *loops = MODL_loops_s();
    // Ends become vertices: an end joins the first vertex within the tolerance.
    std::vector<std::array<double, 3>> vertices;
    // A vertex keeps the position of the first end that made it, so matching depends on input
    // order. With tolerance 0.1 and ends at 0, 0.08 and 0.16, the second joins the first, but the
    // third is 0.16 away from it and starts a new vertex.
    auto vertexOf = [&](const double p[3]) {
        for (std::size_t i = 0; i < vertices.size(); ++i)
            if (Distance(vertices[i].data(), p) <= tolerance) return static_cast<int>(i);
        vertices.push_back({p[0], p[1], p[2]});
        return static_cast<int>(vertices.size() - 1);
    };
    std::vector<std::pair<int, int>> ends(curves.size());
    std::map<int, std::vector<std::size_t>> at;  // vertex -> curves ending there (twice for a closed curve)
    for (std::size_t i = 0; i < curves.size(); ++i) {
        double s[3], e[3];
        EndsOf(curves[i], s, e);
        ends[i] = {vertexOf(s), vertexOf(e)};
        at[ends[i].first].push_back(i);
        at[ends[i].second].push_back(i);
    }
    std::vector<bool> used(curves.size(), false);
    // Connected groups of curves through shared vertices.
    for (std::size_t first = 0; first < curves.size(); ++first) {
        if (used[first]) continue;
        std::vector<std::size_t> group;
        std::vector<std::size_t> todo{first};
        used[first] = true;
        while (!todo.empty()) {
            std::size_t c = todo.back();
            todo.pop_back();
            group.push_back(c);
            for (int v : {ends[c].first, ends[c].second})
                for (std::size_t other : at[v])
                    if (!used[other]) {
                        used[other] = true;
                        todo.push_back(other);
                    }
        }
        std::set<int> groupVertices;
        bool branch = false;
        int freeEnd = -1;
        for (std::size_t c : group) groupVertices.insert({ends[c].first, ends[c].second});
        for (int v : groupVertices) {
            // This counts curve ends, not curves: a lone closed curve scores 2 at its vertex and
            // so passes as a closed loop.
            std::size_t degree = at[v].size();
            if (degree > 2) branch = true;
            if (degree == 1 && freeEnd < 0) freeEnd = v;
        }
        // One branching vertex sends the whole group to leftover, including curves far from the
        // branch.
        if (branch) {
            for (std::size_t c : group) loops->leftover.push_back(curves[c]);
            continue;
        }
        // Walk the chain from a free end (or anywhere for a closed one).
        std::vector<tag_t> chain;
        std::set<std::size_t> walked;
        // Without a branch the group is a simple path or a ring, so starting at a free end reaches
        // every curve in one pass.
        int v = freeEnd >= 0 ? freeEnd : ends[group.front()].first;
        std::size_t c = at[v].front();
        while (!walked.count(c)) {
            walked.insert(c);
            chain.push_back(curves[c]);
            // Leave by the end opposite to the one entered. For a closed curve both are the same
            // vertex, so v stays put and the walk stops.
            int next = ends[c].first == v ? ends[c].second : ends[c].first;
            v = next;
            std::size_t following = c;
            for (std::size_t o : at[v])
                if (o != c && !walked.count(o)) following = o;
            if (following == c) break;
            c = following;
        }
        (freeEnd >= 0 ? loops->open : loops->closed).push_back(chain);
    }
}
