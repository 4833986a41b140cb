// Small helpers of the geometric utilities over the kernel interface: live
// checks, lists copied out of host memory, host/kernel mapping with
// occurrences replaced by their prototypes, and vector arithmetic.
#pragma once
#include <cmath>
#include <vector>

#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/occurrence.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace Kernel {

inline bool Alive(tag_t entity) {
    logical is = 0;
    if (entity) QG_ENTITY_is(entity, &is);
    return is != 0;
}

inline int ClassOf(tag_t entity) {
    int c = 0;
    if (Alive(entity)) QG_ENTITY_ask_class(entity, &c);
    return c;
}

inline bool IsSubclass(tag_t entity, int superClass) {
    int c = ClassOf(entity);
    logical is = 0;
    if (c) QG_CLASS_is_subclass(c, superClass, &is);
    return is != 0;
}

// Copies a kernel list handed out in host memory and frees it.
inline std::vector<tag_t> Take(int n, tag_t* array) {
    std::vector<tag_t> v;
    v.reserve(array && n > 0 ? static_cast<std::size_t>(n) : 0);
    for (int i = 0; array && i < n; ++i) v.push_back(array[i]);
    SM_free(array);
    return v;
}

// A kernel list query (its arguments, then the count and the list it hands
// out), copied out.
template <typename Query, typename... Args>
std::vector<tag_t> List(Query query, Args... args) {
    int n = 0;
    tag_t* a = nullptr;
    query(args..., &n, &a);
    return Take(n, a);
}
inline std::vector<tag_t> BodyFaces(tag_t body) { return List(QG_BODY_ask_faces, body); }
inline std::vector<tag_t> BodyEdges(tag_t body) { return List(QG_BODY_ask_edges, body); }
inline std::vector<tag_t> FaceEdges(tag_t face) { return List(QG_FACE_ask_edges, face); }
inline std::vector<tag_t> EdgeFaces(tag_t edge) { return List(QG_EDGE_ask_faces, edge); }
inline std::vector<tag_t> CommonEdges(tag_t face1, tag_t face2) {
    return List(QG_FACE_find_edges_common, face1, face2);
}

// The prototype of an occurrence, any other tag unchanged.
inline tag_t Prototype(tag_t tag) { return tag && OCC_is_occurrence(tag) ? OCC_ask_prototype(tag) : tag; }
// The kernel entity of a host body, face or edge (of its prototype); 0 for
// anything else.
inline tag_t Of(tag_t host) { return host ? TOPOL_ask_kernel_entity(Prototype(host)) : NULL_TAG; }
inline tag_t HostOf(tag_t kernel) { return Alive(kernel) ? TOPOL_ask_object_of_kernel(kernel) : NULL_TAG; }

// The results below may be written over an argument.
inline void Add(const double a[3], const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] + b[i];
}
inline void Subtract(const double a[3], const double b[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}
inline void Scale(const double a[3], double s, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] * s;
}
// a + s b
inline void AddScaled(const double a[3], const double b[3], double s, double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a[i] + b[i] * s;
}
inline double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void Cross(const double a[3], const double b[3], double out[3]) {
    double r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
}
inline double Length(const double a[3]) { return std::sqrt(Dot(a, a)); }
// Unitises in place; false (vector unchanged) when its length is within the tolerance.
inline bool Unitise(double v[3], double tolerance) {
    double l = Length(v);
    if (!(l > tolerance)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= l;
    return true;
}
inline double Distance(const double a[3], const double b[3]) {
    double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return Length(d);
}

}  // namespace Kernel
}  // namespace Ship
}  // namespace Vemo
