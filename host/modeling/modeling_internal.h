// Shared between the modelling sources only.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <vector>

#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/cross_part_reference.h"
#include "vemo/occurrence.h"

struct EXTRUDE_SHEET_inputs_s;

namespace Vemo {

class FEATURE_RECORD;
class CM_part;
class EXP_expression;
namespace OM {
class Set;
}

struct ModelingAccess {
    static OM::AttributeId faceRefAttId, faceRefDatumAttId, edgeRefAttId, dirrAttId, dirrOriginAttId;
    static OM::AttributeId dplaneOriginAttId, dplaneNormalAttId, dplaneMatrixAttId, planeOriginAttId, planeNormalAttId;
    static OM::AttributeId pointAttId, curveLowAttId, curveHighAttId, curveKernelAttId;

    // A face or edge of another part is held by a cross-part reference.
    static tag_t entity(const FACE_REFERENCE* r) { return XREF_resolve(r->m_entity); }
    static tag_t datum(const FACE_REFERENCE* r) { return r->m_datum; }
    static const double* direction(const DIRR* d) { return d->m_direction; }
    static const double* origin(const DIRR* d) { return d->m_origin; }
    static tag_t entity(const EDGE_REFERENCE* r) { return XREF_resolve(r->m_entity); }
    static const double* origin(const DPLANE* p) { return p->m_origin; }
    static const double* normal(const DPLANE* p) { return p->m_normal; }
    static const double* matrix(const DPLANE* p) { return p->m_matrix; }
    static const double* origin(const PLANE* p) { return p->m_origin; }
    static const double* normal(const PLANE* p) { return p->m_normal; }
    static const double* position(const POINT* p) { return p->m_position; }
    static double low(const WireFrame::Curve* c) { return c->m_low; }
    static double high(const WireFrame::Curve* c) { return c->m_high; }
    static tag_t kernelCurve(const WireFrame::Curve* c) { return static_cast<tag_t>(c->m_kernelCurve); }
    static int& kernelCurveRef(WireFrame::Curve* c) { return c->m_kernelCurve; }
    static void registerClasses();
};

namespace Modeling {

// The object of the tag when it is of the class (or a subclass); null otherwise.
OM::Object* ObjectOfClass(tag_t tag, int classId);
// The values of a sketch member (see sketch.h for each kind's), and new ones
// of the same count, logged for undo; SKETCH_ERR_NOT_MEMBER for a tag that is
// no sketch member.
std::vector<double> SketchMemberValues(tag_t member);
void SetSketchMemberValues(tag_t member, const std::vector<double>& values);
// For a smart direction (SO_create_direction_two_points): true with its unit
// direction worked out from its points now, or false with `gives` false when
// the points no longer give one. False with `gives` true for any other tag.
bool SmartDirection(tag_t tag, double direction[3], bool* gives);
// The faces of a kernel body in kernel order.
std::vector<tag_t> KernelFacesOf(tag_t body);
// Whether the parameters are of a class registered with
// MODL_register_cuts_only_class.
bool IsRegisteredCutsOnly(const FEATURE_PARMS* parms);
// Whether the kernel tag is a live entity, and its class (0 when it is not).
inline bool KernelAlive(tag_t kernel) {
    logical is = 0;
    if (kernel) QG_ENTITY_is(kernel, &is);
    return is != 0;
}
inline int KernelClassOf(tag_t kernel) {
    int c = 0;
    if (KernelAlive(kernel)) QG_ENTITY_ask_class(kernel, &c);
    return c;
}
// The parents a section gives a feature: the objects its elements were
// chained from and the features whose curves it holds (feature_common.cpp).
void AddSectionParents(tag_t section, OM::Set* parents);
// A new hidden length expression of the part (a PART_part tag) with the
// formula ("0" for none), named `name` or, while the part has that name,
// `name` with "_1", "_2"... added (curve_length_feature.cpp). Raises
// PART_ERR_INVALID_PART for no part and the expression's code for a bad
// formula.
EXP_expression* HiddenLengthExpression(tag_t part, const char* name, const char* formula);
// Kernel entities a build makes for itself, deleted (those still alive) when
// it ends, however it ends; a result moved out of `tags` is kept.
struct KernelTemporaries {
    std::vector<tag_t> tags;
    KernelTemporaries() = default;
    KernelTemporaries(const KernelTemporaries&) = delete;
    KernelTemporaries& operator=(const KernelTemporaries&) = delete;
    ~KernelTemporaries() {
        for (tag_t t : tags)
            if (KernelAlive(t)) QG_ENTITY_delete(1, &t);
    }
};
// The object an occurrence stands for; any other tag is itself.
inline tag_t PrototypeOf(tag_t tag) { return tag && OCC_is_occurrence(tag) ? OCC_ask_prototype(tag) : tag; }

constexpr double kPi = 3.14159265358979323846;

inline double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void Cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
inline double Distance(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}
// Unit axes of a placement given by an x axis and a y axis that need not be
// square to it (its part along x is dropped): 0, or 1 when x is zero, 2 when
// y is zero or along x, with the axes then unusable.
int UnitAxes(const double x[3], const double y[3], double ux[3], double uy[3]);

// The create-body method of a feature that makes no body.
inline int CreateNoBody(FEATURE_RECORD*, int, int* body) {
    *body = 0;
    return 0;
}

// Whether the tag is a host face or edge (by the class of its kernel entity).
bool IsHostTopol(tag_t tag, int kernelClass);
[[noreturn]] void Raise(int code, const char* format, ...);
// Kernel units per part unit of the work part (millimetres without one).
double WorkKernelScale();
// Gives the curve object the kernel curve (taken over) trimmed to the
// interval, in place and undoably; raises MODL_ERR_NOT_A_CURVE for a tag
// that is no curve object.
void SetCurveGeometry(tag_t curve, tag_t kernelCurve, const double interval[2]);
// A new free B-curve (degree 3 to 8, curvature-continuous) through points of
// the kernel curve over the interval, sampled more densely until it keeps
// within the tolerance (kernel units) of the curve: 0 and the curve, or
// ZAZUVO_ERR_NO_SMOOTH.
int FitSmoothCurve(tag_t kernelCurve, const QG_INTERVAL_t& interval, double tolerance, tag_t* fitted);
// For the parameters of an older extruded feature (sweep_extruded.cpp): true
// with what it extrudes, its profile's first section builder, or without
// one (section NULL_TAG) the profile's curves as the one chain, and its
// lateral labels. False for any other parameters.
bool OlderExtrusionChains(const FEATURE_PARMS* parms, tag_t* section, std::vector<std::vector<tag_t>>* chains,
                          std::vector<int>* lateralLabels);
// The attribute of an extrusion's direction (extrude.cpp).
const OM::AttributeId& ExtrusionDirectionAttribute();
// Gives a solid or sheet extrusion's record the inputs that are not its
// extrude parameters (direction object, tolerances, chains left out, body
// and boolean type, target), unchecked (extrude_sheet.cpp).
void SetSheetExtrusionInputs(FEATURE_RECORD* record, const EXTRUDE_SHEET_inputs_s& inputs);

// Drops the tags that are gone from an index of tags by entity (`byEntity`)
// and from the tags it keeps aside (`aside`), once the entries held (`held`)
// have doubled since the last sweep (`sweepAt`): an index that reads only
// what is new keeps no more than twice what lives.
template <class Index, class Gone>
void SweepTagIndex(Index& index, const Gone& gone) {
    if (index.held < index.sweepAt) return;
    index.held = 0;
    for (auto it = index.byEntity.begin(); it != index.byEntity.end();) {
        auto& tags = it->second;
        tags.erase(std::remove_if(tags.begin(), tags.end(), gone), tags.end());
        index.held += tags.size();
        it = tags.empty() ? index.byEntity.erase(it) : std::next(it);
    }
    index.aside.erase(std::remove_if(index.aside.begin(), index.aside.end(), gone), index.aside.end());
    index.held += index.aside.size();
    index.sweepAt = std::max<std::size_t>(64, 2 * index.held);
}

}  // namespace Modeling
}  // namespace Vemo
