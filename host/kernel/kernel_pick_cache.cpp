// Face picking of a body: a ray meets the faces whose bounding boxes it
// crosses, found through a box tree of the body's faces, each face with its
// own ray intersector.
//
// Testing every face of a body for every ray makes a search run once per face
// of a plate (the opposite-face search) quadratic in the faces; the tree keeps
// each ray to the faces near it, and a search for the nearest hits visits the
// boxes in the order the ray enters them and stops once no box left can hold
// a nearer hit. Face intersectors are made on the first ray that reaches their
// face, since loading one prepares its face's boundary.
//
// The tree is kept with the body's cache and made again when the body's shape
// is another (an operation replaced it, undo restored an earlier one: both
// also start a new cache) or the tolerance it was made with changed.
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <IntCurvesFace_Intersector.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <limits>
#include <queue>

#include "kernel_internal.h"

namespace Vemo {
namespace Kernel {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Faces per leaf of the tree.
constexpr int kLeafFaces = 4;

}  // namespace

// A bounding box of the picker's tree; outside the unnamed namespace, since
// the picker (declared in kernel_internal.h) holds boxes.
struct PickBox {
    double lo[3] = {kInfinity, kInfinity, kInfinity};
    double hi[3] = {-kInfinity, -kInfinity, -kInfinity};
    void add(const PickBox& b) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], b.lo[k]);
            hi[k] = std::max(hi[k], b.hi[k]);
        }
    }
};

namespace {

// The parameter at which the line o + t d enters the box within [t0, t1];
// false when it does not meet the box there.
bool Enters(const PickBox& b, const gp_Pnt& o, const gp_Dir& d, double t0, double t1, double* entry) {
    for (int k = 0; k < 3; ++k) {
        double ok = o.Coord(k + 1), dk = d.Coord(k + 1);
        if (dk == 0) {
            if (ok < b.lo[k] || ok > b.hi[k]) return false;
            continue;
        }
        double a = (b.lo[k] - ok) / dk, c = (b.hi[k] - ok) / dk;
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1) return false;
    }
    *entry = t0;
    return true;
}

}  // namespace

struct FacePicker {
    struct Node {
        PickBox box;
        int left = -1, right = -1;  // children of an inner node
        int first = 0, count = 0;   // faces order[first, first + count) of a leaf
    };
    TopoDS_Shape shape;
    double tolerance = 0;
    // By the face's index in the body cache's face map, less one.
    std::vector<PickBox> boxes;
    std::vector<std::unique_ptr<IntCurvesFace_Intersector>> intersectors;
    std::vector<int> order;
    std::vector<Node> nodes;  // the root first, when there are bounded faces
    // Faces without a finite box: every ray tries them.
    std::vector<int> unbounded;
    // Hits stay behind the boxes by less than this: a face intersector finds
    // hits within its tolerance of the face.
    double margin = 0;

    FacePicker(const TopoDS_Shape& s, const TopTools_IndexedMapOfShape& faces, double tol)
        : shape(s), tolerance(tol), boxes(faces.Extent()), intersectors(faces.Extent()) {
        double largest = 0;
        for (int i = 0; i < faces.Extent(); ++i) {
            Bnd_Box b;
            BRepBndLib::Add(faces(i + 1), b, Standard_False);
            if (b.IsVoid() || b.IsOpen()) {
                unbounded.push_back(i);
                continue;
            }
            b.Get(boxes[i].lo[0], boxes[i].lo[1], boxes[i].lo[2], boxes[i].hi[0], boxes[i].hi[1], boxes[i].hi[2]);
            for (int k = 0; k < 3; ++k) largest = std::max({largest, std::fabs(boxes[i].lo[k]), std::fabs(boxes[i].hi[k])});
            order.push_back(i);
        }
        margin = 10 * tol + 1e-12 * largest;
        for (int i : order)
            for (int k = 0; k < 3; ++k) {
                boxes[i].lo[k] -= margin;
                boxes[i].hi[k] += margin;
            }
        if (!order.empty()) build(0, static_cast<int>(order.size()));
    }

    // Makes the node of faces order[first, last) and returns its index.
    int build(int first, int last) {
        int index = static_cast<int>(nodes.size());
        nodes.emplace_back();
        PickBox box, centres;
        for (int j = first; j < last; ++j) {
            const PickBox& b = boxes[order[j]];
            box.add(b);
            PickBox c;
            for (int k = 0; k < 3; ++k) c.lo[k] = c.hi[k] = 0.5 * (b.lo[k] + b.hi[k]);
            centres.add(c);
        }
        nodes[index].box = box;
        if (last - first <= kLeafFaces) {
            nodes[index].first = first;
            nodes[index].count = last - first;
            return index;
        }
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (centres.hi[k] - centres.lo[k] > centres.hi[axis] - centres.lo[axis]) axis = k;
        int middle = first + (last - first) / 2;
        std::nth_element(order.begin() + first, order.begin() + middle, order.begin() + last, [&](int a, int b) {
            double ca = boxes[a].lo[axis] + boxes[a].hi[axis], cb = boxes[b].lo[axis] + boxes[b].hi[axis];
            return ca < cb || (ca == cb && a < b);
        });
        int left = build(first, middle);
        int right = build(middle, last);
        nodes[index].left = left;
        nodes[index].right = right;
        return index;
    }

    IntCurvesFace_Intersector& intersector(int face, const TopTools_IndexedMapOfShape& faces) {
        if (!intersectors[face])
            intersectors[face] = std::make_unique<IntCurvesFace_Intersector>(TopoDS::Face(faces(face + 1)), tolerance);
        return *intersectors[face];
    }

    void hitsOn(int face, const TopTools_IndexedMapOfShape& faces, const gp_Lin& ray, std::vector<RayHit>& hits) {
        IntCurvesFace_Intersector& inter = intersector(face, faces);
        inter.Perform(ray, 0, Precision::Infinite());
        if (!inter.IsDone()) return;
        for (int k = 1; k <= inter.NbPnt(); ++k) hits.push_back({inter.WParameter(k), face + 1, inter.Pnt(k)});
    }
};

namespace {

FacePicker& Picker(Entity& body) {
    BodyCache& c = Cache(body);
    const double tolerance = LinearPrecision();
    if (!c.picker || !c.picker->shape.IsEqual(body.shape) || c.picker->tolerance != tolerance)
        c.picker = std::make_shared<FacePicker>(body.shape, c.faces, tolerance);
    return *c.picker;
}

bool Nearer(const RayHit& a, const RayHit& b) { return a.w < b.w || (a.w == b.w && a.face < b.face); }

}  // namespace

void PickBodyFaces(Entity& body, const gp_Lin& ray, int limit, std::vector<RayHit>& out) {
    FacePicker& p = Picker(body);
    const TopTools_IndexedMapOfShape& faces = Cache(body).faces;
    const gp_Pnt& o = ray.Location();
    const gp_Dir& d = ray.Direction();
    // Face intersectors report hits from a little before the ray's start.
    const double from = -p.margin;
    std::vector<RayHit> hits;
    for (int f : p.unbounded) p.hitsOn(f, faces, ray, hits);
    double entry = 0;
    if (p.nodes.empty() || !Enters(p.nodes[0].box, o, d, from, kInfinity, &entry)) {
        // Nothing bounded on the ray's way.
    } else if (limit <= 0) {
        std::vector<int> stack{0};
        while (!stack.empty()) {
            const FacePicker::Node& n = p.nodes[stack.back()];
            stack.pop_back();
            if (!Enters(n.box, o, d, from, kInfinity, &entry)) continue;
            if (n.count) {
                for (int j = n.first; j < n.first + n.count; ++j)
                    if (Enters(p.boxes[p.order[j]], o, d, from, kInfinity, &entry)) p.hitsOn(p.order[j], faces, ray, hits);
            } else {
                stack.push_back(n.right);
                stack.push_back(n.left);
            }
        }
    } else {
        // Nearest first: a box entered beyond the limit-th nearest hit found
        // so far holds no nearer one. Hits at that very distance are kept too,
        // so that a tie is broken the same way whatever the limit.
        std::priority_queue<double> nearest;  // the `limit` smallest distances found
        auto bound = [&] { return static_cast<int>(nearest.size()) < limit ? kInfinity : nearest.top(); };
        auto note = [&](std::size_t since) {
            for (std::size_t h = since; h < hits.size(); ++h) {
                if (static_cast<int>(nearest.size()) < limit) {
                    nearest.push(hits[h].w);
                } else if (hits[h].w < nearest.top()) {
                    nearest.pop();
                    nearest.push(hits[h].w);
                }
            }
        };
        note(0);
        using Entry = std::pair<double, int>;  // (entry parameter, node)
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        queue.push({entry, 0});
        while (!queue.empty() && queue.top().first <= bound()) {
            const FacePicker::Node& n = p.nodes[queue.top().second];
            queue.pop();
            if (n.count) {
                for (int j = n.first; j < n.first + n.count; ++j) {
                    if (!Enters(p.boxes[p.order[j]], o, d, from, bound(), &entry)) continue;
                    std::size_t since = hits.size();
                    p.hitsOn(p.order[j], faces, ray, hits);
                    note(since);
                }
            } else {
                for (int child : {n.left, n.right})
                    if (Enters(p.nodes[child].box, o, d, from, bound(), &entry)) queue.push({entry, child});
            }
        }
        double cut = bound();
        hits.erase(std::remove_if(hits.begin(), hits.end(), [cut](const RayHit& h) { return h.w > cut; }), hits.end());
    }
    std::sort(hits.begin(), hits.end(), Nearer);
    out.insert(out.end(), hits.begin(), hits.end());
}

}  // namespace Kernel
}  // namespace Vemo
