// Offset curves in faces: chains of curves brought onto a copy of the faces
// and offset within them by the kernel, as curves of the part that keep
// their tags from one build to the next.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "feature_record_create.h"
#include "feature_curves_internal.h"
#include "modeling_internal.h"
#include "offset_curve_internal.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_join.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/offset_curve_in_face.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {

// Both ids are filled when registerClasses runs at load. Objects of these classes can be created
// or recognised after that.
int AOCS_expression_section_setClassId = 0;
int AOCS_parmsClassId = 0;

AOCS_expression_section_set::~AOCS_expression_section_set() = default;

// A set owns its section and its distance expression. Both are looked up first and the fields
// cleared before anything is deleted, so the set no longer refers to them while they go. The base
// class's part of the destruction comes last.
void AOCS_expression_section_set::cascade_destroy() {
    OM::Object* section = m_section ? TAG_ask_pointer_of_tag(m_section) : nullptr;
    OM::Object* distance = m_distance ? TAG_ask_pointer_of_tag(m_distance) : nullptr;
    m_section = m_distance = NULL_TAG;
    if (section) OM_delete_object(section);
    // The class is tested because EXP_delete_exp takes an expression, while the tag by itself
    // could name any object.
    if (distance && OM::IsSubClass(distance->GetClassId(), EXP_expressionClassId))
        EXP_delete_exp(static_cast<EXP_expression*>(distance));
    TaggedObject::cascade_destroy();
}
// The object is built in memory the caller supplies; null memory gives null instead of a
// constructor call.
OM::Object* AOCS_expression_section_set::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) AOCS_expression_section_set(classId, context) : nullptr;
}

// The stored inputs of the feature together with the curves of its last build. The inputs are
// written by setOffsetData and the curves by createOffsetCurveBody, both through attribute ids
// rather than by plain assignment.
class AOCS_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) AOCS_parms(classId, context) : nullptr;
    }
    tag_t m_faces = NULL_TAG;
    // May be null while no set is stored; tagsOfVla reads that as an empty list.
    OM::TagVla* m_sets = nullptr;
    int m_method = AOCS_METHOD_ALONG_FACES;
    int m_flags = 0;  // FLAG_* below
    // In part units; offsetChain multiplies it by the scale for kernel calls.
    double m_distanceTolerance = 0.0;
    // In degrees; offsetChain turns it into radians before taking its cosine.
    double m_angleTolerance = 0.0;
    // Tags of the curves the last build left, which the next build needs in order to carry them
    // over.
    OM::TagVla* m_curves = nullptr;

protected:
    AOCS_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~AOCS_parms() override = default;
};

// The single place where the fields of a set are read and the attribute ids of both classes are
// kept. The functions further down work on sets through it.
struct OffsetCurveAccess {
    static OM::AttributeId setSection, setDistance, setReverse;
    static OM::AttributeId facesId, setsId, methodId, flagsId, distanceTolId, angleTolId, curvesId;
    static void registerClasses();
    // Raises for zero and for objects of other classes. Where a stale set must be tolerated,
    // callers ask AOCS_is_expression_section_set first.
    static AOCS_expression_section_set* set(tag_t t) {
        OM::Object* o = t ? Modeling::ObjectOfClass(t, AOCS_expression_section_setClassId) : nullptr;
        if (!o) ERROR_raisef(__FILE__, __LINE__, AOCS_ERR_NOT_OFFSET, "%u is no expression-section set.", t);
        return static_cast<AOCS_expression_section_set*>(o);
    }
    static tag_t section(const AOCS_expression_section_set* s) { return s->m_section; }
    // Gives null when the tag is empty, its object is gone or the object is no expression.
    // checkOffsetData turns that into an error before an offset is made.
    static EXP_expression* distance(const AOCS_expression_section_set* s) {
        OM::Object* o = s->m_distance ? TAG_ask_pointer_of_tag(s->m_distance) : nullptr;
        return o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId) ? static_cast<EXP_expression*>(o) : nullptr;
    }
    static bool reverse(const AOCS_expression_section_set* s) { return s->m_reverse != 0; }
    static void fill(AOCS_expression_section_set* s, tag_t section, EXP_expression* distance) {
        OM::OM_set_tag(s, setSection, section);
        OM::OM_set_tag(s, setDistance, distance ? OM_ask_object_tag(distance) : NULL_TAG);
    }
    static void setReverseFlag(AOCS_expression_section_set* s, bool on) { OM::OM_set_int(s, setReverse, on ? 1 : 0); }
};
// Defined above the registrar at the end of the file: statics of one source file are initialised
// in order, so the ids exist before registration fills them.
OM::AttributeId OffsetCurveAccess::setSection, OffsetCurveAccess::setDistance, OffsetCurveAccess::setReverse,
    OffsetCurveAccess::facesId, OffsetCurveAccess::setsId, OffsetCurveAccess::methodId, OffsetCurveAccess::flagsId,
    OffsetCurveAccess::distanceTolId, OffsetCurveAccess::angleTolId, OffsetCurveAccess::curvesId;

namespace {

using Temporaries = Modeling::KernelTemporaries;

// These bits are what m_flags stores, so giving one another value would change the meaning of
// records already stored. A value of 5, for example, is associative plus join.
enum {
    FLAG_ASSOCIATIVE = 1,
    FLAG_PROJECT = 2,
    FLAG_JOIN = 4,
    FLAG_SKIP_FAILED = 8,
    FLAG_APPROXIMATE = 16
};

// Compares the exact class id, so a record of another feature, a record without parms and a null
// record all raise here.
AOCS_parms* offsetCurveParmsOf(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    if (!p || p->GetClassId() != AOCS_parmsClassId)
        ERROR_raise(__FILE__, __LINE__, AOCS_ERR_NOT_OFFSET, "The feature is no offset curve in faces.");
    return static_cast<AOCS_parms*>(p);
}

std::vector<tag_t> tagsOfVla(const OM::TagVla* v) {
    std::vector<tag_t> out;
    for (int i = 0; v && i < v->GetCount(); ++i) out.push_back(v->GetValue(i));
    return out;
}

// The length is set first so that each index exists when it is written. The array pointer is
// passed by reference, so the loop uses the one in place after the resize. With no values the
// pointer is not touched.
void setList(OM::Object* o, const OM::AttributeId& id, OM::TagVla*& v, const std::vector<tag_t>& values) {
    OM_set_array_length(o, id, static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) v->SetOneWayTagValue(id, static_cast<int>(i), values[i]);
}

// The counterpart of setOffsetData: an option added to one must be added to the other or it is
// lost on the way through the record. The made curves are not part of these data.
AOCS_data_s offsetDataOf(const AOCS_parms* p) {
    AOCS_data_s d;
    d.faces = p->m_faces;
    d.sets = tagsOfVla(p->m_sets);
    d.options.method = p->m_method;
    d.options.associative = (p->m_flags & FLAG_ASSOCIATIVE) != 0;
    d.options.projectInput = (p->m_flags & FLAG_PROJECT) != 0;
    d.options.joinOutput = (p->m_flags & FLAG_JOIN) != 0;
    d.options.skipFailedChains = (p->m_flags & FLAG_SKIP_FAILED) != 0;
    d.options.approximateOutput = (p->m_flags & FLAG_APPROXIMATE) != 0;
    d.options.distanceTolerance = p->m_distanceTolerance;
    d.options.angleTolerance = p->m_angleTolerance;
    return d;
}

void setOffsetData(AOCS_parms* p, const AOCS_data_s& d) {
    OM::OM_set_tag(p, OffsetCurveAccess::facesId, d.faces);
    setList(p, OffsetCurveAccess::setsId, p->m_sets, d.sets);
    OM::OM_set_int(p, OffsetCurveAccess::methodId, d.options.method);
    const AOCS_options_s& o = d.options;
    int f = (o.associative ? FLAG_ASSOCIATIVE : 0) | (o.projectInput ? FLAG_PROJECT : 0) | (o.joinOutput ? FLAG_JOIN : 0) |
            (o.skipFailedChains ? FLAG_SKIP_FAILED : 0) | (o.approximateOutput ? FLAG_APPROXIMATE : 0);
    OM::OM_set_int(p, OffsetCurveAccess::flagsId, f);
    OM::OM_set_double(p, OffsetCurveAccess::distanceTolId, o.distanceTolerance);
    OM::OM_set_double(p, OffsetCurveAccess::angleTolId, o.angleTolerance);
}

// Runs before AOCS_create and AOCS_edit change anything, and again in evaluate, because a
// collector, section or expression may have gone since the data were stored.
void checkOffsetData(const AOCS_data_s& d) {
    if (d.options.method != AOCS_METHOD_ALONG_FACES)
        ERROR_raisef(__FILE__, __LINE__, AOCS_ERR_UNSUPPORTED, "Offset method %d is not made by this host.",
                     d.options.method);
    if (!d.faces || !Modeling::ObjectOfClass(d.faces, SC_collectorClassId))
        ERROR_raise(__FILE__, __LINE__, AOCS_ERR_BAD_INPUT, "An offset curve needs a face collector.");
    if (d.sets.empty()) ERROR_raise(__FILE__, __LINE__, AOCS_ERR_BAD_INPUT, "An offset curve needs a set of curves.");
    for (tag_t s : d.sets) {
        AOCS_expression_section_set* set = OffsetCurveAccess::set(s);
        if (!OffsetCurveAccess::section(set) || !OffsetCurveAccess::distance(set))
            ERROR_raisef(__FILE__, __LINE__, AOCS_ERR_BAD_INPUT, "The set %u has no section or no distance.", s);
    }
    // The negated comparison also catches NaN, which would pass a plain test for zero or less.
    if (!(d.options.distanceTolerance > 0) || !(d.options.angleTolerance > 0) ||
        !std::isfinite(d.options.distanceTolerance) || !std::isfinite(d.options.angleTolerance))
        ERROR_raise(__FILE__, __LINE__, AOCS_ERR_BAD_INPUT, "The offset's tolerances must be positive.");
}

// One member of a chain: its kernel curve copy (kernel units), interval,
// evaluator and whether it runs against the chain.
struct OffsetMember {
    // Stays NULL_TAG for the straight pieces of extendChain, which have no object in the part.
    tag_t object = NULL_TAG;
    // Held for deletion by the chain's temporaries, not by the member.
    tag_t curve = NULL_TAG;
    QG_INTERVAL_t interval{};
    // Owned by the chain, whose destructor frees it.
    EVC_p_t evaluator = nullptr;
    bool reversed = false;
};

// Owns the evaluators of its members. A copy would free them a second time, so a chain is passed
// by reference.
struct Chain {
    std::vector<OffsetMember> members;
    ~Chain() {
        for (OffsetMember& m : members)
            if (m.evaluator) EVC_free(m.evaluator);
    }
};

// Members are added in the loop's order, which is what placeOnChain later counts by.
void loadChain(const SC_loop& loop, Chain& chain, Temporaries& temps) {
    const std::vector<tag_t>& objects = loop.GetMembers();
    for (std::size_t i = 0; i < objects.size(); ++i) {
        OffsetMember m;
        m.object = objects[i];
        m.reversed = loop.IsMemberReversed(i);
        if (pxcvpr1(m.object, &m.curve) != 0 || EVC_initialize(m.object, &m.evaluator) != 0) {
            // This member is not in the chain yet, so neither the chain nor the temporaries would
            // release what it has got so far. Either half may have succeeded before the other
            // failed.
            if (m.curve) temps.tags.push_back(m.curve);
            if (m.evaluator) EVC_free(m.evaluator);
            ERROR_raisef(__FILE__, __LINE__, AOCS_ERR_BAD_INPUT, "The input %u has no curve.", m.object);
        }
        temps.tags.push_back(m.curve);
        double limits[2];
        EVC_ask_curve_limits(m.evaluator, limits);
        m.interval = {{limits[0], limits[1]}};
        chain.members.push_back(m);
    }
}

// Where along the chain a position (part units) lies: the nearest member's
// place in the chain and its parameter, counted the way the chain runs; the
// chain's tangent there and how far the position lies from it.
std::pair<int, double> placeOnChain(const Chain& chain, const double at[3], double tangent[3],
                                    double* away = nullptr) {
    // Stays -1 until one member yields a closest point. A member whose search fails is passed
    // over, and the position is refused when all of them fail.
    int best = -1;
    double bestDistance = 0, bestT = 0;
    for (std::size_t i = 0; i < chain.members.size(); ++i) {
        double t = 0, closest[3];
        if (EVC_ask_closest_point(chain.members[i].evaluator, at, &t, closest) != 0) continue;
        double d = Modeling::Distance(at, closest);
        // The strict comparison lets the earlier member win a tie, as at a corner two members
        // share.
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
            bestT = t;
        }
    }
    if (best < 0) ERROR_raise(__FILE__, __LINE__, AOCS_ERR_FAILED, "An offset lies along no input curve.");
    if (away) *away = bestDistance;
    const OffsetMember& m = chain.members[static_cast<std::size_t>(best)];
    double p[3], d1[3];
    EVC_evaluate(m.evaluator, 1, bestT, p, d1);
    for (int k = 0; k < 3; ++k) tangent[k] = m.reversed ? -d1[k] : d1[k];
    // On a reversed member the parameter falls as the chain advances, so it is negated to make it
    // rise. Positions met at 8 and then at 3 become -8 and -3, which sort in the chain's order.
    return {best, m.reversed ? -bestT : bestT};
}

// An edge's middle position (part units) and its tangent there, the way the
// edge runs.
void edgeMiddle(tag_t edge, double scale, double at[3], double tangent[3]) {
    tag_t curve = NULL_TAG;
    int cls = 0;
    double ends[2][3];
    QG_INTERVAL_t interval{};
    logical sense = true;
    QG_EDGE_ask_geometry(edge, true, &curve, &cls, ends, &interval, &sense);
    double p[3];
    // The middle is taken in the curve's parameter and need not halve the length. It serves as a
    // point well inside the edge, away from corners where two chain members are equally near.
    QG_CURVE_eval_with_tangent(curve, 0.5 * (interval.value[0] + interval.value[1]), 0, p, tangent);
    for (int k = 0; k < 3; ++k) {
        at[k] = p[k] / scale;
        // The curve's tangent is turned round when the edge runs against its curve, since the
        // sides of an offset are counted by the edge's way.
        if (!sense) tangent[k] = -tangent[k];
    }
}

// The tags are copied out, so the list outlives the tracking data that its callers free right
// afterwards.
std::vector<tag_t> trackedProducts(const QG_TRACK_r_t& tracking) {
    std::vector<tag_t> out;
    for (int r = 0; r < tracking.n_track_records; ++r) {
        const QG_TRACK_record_t& t = tracking.track_records[r];
        // Other kinds of record are left out, so the list holds just the topology the operation
        // reports as created.
        if (t.track != QG_TRACK_create) continue;
        out.insert(out.end(), t.product_topols, t.product_topols + t.n_product_topols);
    }
    return out;
}

// The sheet's edges that already lie along the chain (a chain on the faces'
// own boundary): imprinting makes no new edge there, yet the offset starts
// from them as from any imprinted edge. An edge counts when its middle and
// both ends lie on the chain within the tolerance (part units).
std::vector<tag_t> edgesAlongChain(tag_t sheet, const Chain& chain, double scale, double tolerance) {
    std::vector<tag_t> out;
    int n = 0;
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(sheet, &n, &edges);
    for (int i = 0; i < n; ++i) {
        double middle[3], tangent[3], ends[2][3], endTangents[2][3];
        edgeMiddle(edges[i], scale, middle, tangent);
        QG_EDGE_find_end_tangents(edges[i], ends[0], endTangents[0], ends[1], endTangents[1]);
        bool along = true;
        // Null stands for the middle, which edgeMiddle has already brought to part units. The two
        // ends come in kernel units and are divided by the scale below.
        const double* const kernelPoints[3] = {nullptr, ends[0], ends[1]};
        for (const double* kernelPoint : kernelPoints) {
            double at[3];
            for (int k = 0; k < 3; ++k) at[k] = kernelPoint ? kernelPoint[k] / scale : middle[k];
            double away = 0, unused[3];
            try {
                placeOnChain(chain, at, unused, &away);
            } catch (const Error::Exception&) {
                // A position that cannot be placed on the chain rules out this edge, but it does
                // not make the whole offset fail.
                along = false;
            }
            if (!along || away > tolerance) {
                along = false;
                break;
            }
        }
        if (along) out.push_back(edges[i]);
    }
    SM_free(edges);
    return out;
}

// The place is the sort key: first the member's index in the chain, then the parameter along it.
struct OffsetPiece {
    tag_t edge;
    std::pair<int, double> place;
};

// A free kernel copy (kernel units) of an edge's curve over the edge, as a
// B-curve within the tolerance when asked.
void curveOfEdge(tag_t edge, bool approximate, double tolerance, std::vector<tag_t>* curves,
                 std::vector<QG_INTERVAL_t>* intervals) {
    // The copy is added to the caller's lists and is the caller's to delete. Curve and interval
    // are added together, at the end, so the lists stay parallel when a step above fails.
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(edge, &curve);
    QG_INTERVAL_t interval{};
    QG_EDGE_find_interval(edge, &interval);
    tag_t made = NULL_TAG;
    if (approximate) {
        QG_CURVE_make_bcurve_o_t options{};
        options.o_t_version = 1;
        options.tolerance = tolerance;
        double achieved = 0;
        QG_CURVE_make_bcurve(curve, interval, &options, &made, &achieved);
    } else if (int code = CRTRCU(curve, interval.value[0], interval.value[1], &made)) {
        ERROR_raise(__FILE__, __LINE__, code, "The offset edge's curve cannot be copied.");
    }
    QG_INTERVAL_t out{};
    // The new curve's interval is asked for rather than taken from the edge, since a converted
    // curve need not keep the edge's parameters.
    QG_CURVE_ask_interval(made, &out);
    curves->push_back(made);
    intervals->push_back(out);
}

// The offsets of one chain, appended in chain order.
void offsetChain(tag_t sheetSource, const Chain& chain, double offset, const AOCS_options_s& o, double scale,
                 std::vector<tag_t>* curves, std::vector<QG_INTERVAL_t>* intervals) {
    // Kernel calls get this scaled tolerance, while placeOnChain and edgesAlongChain work in part
    // units. A tolerance of 0.01 at scale 0.001 becomes 0.00001.
    const double tol = o.distanceTolerance * scale;
    Temporaries temps;
    tag_t sheet = NULL_TAG;
    // Imprinting and offsetting add edges to the sheet. They work on a copy so that the source
    // stays as it was for the next chain or distance.
    QG_ENTITY_copy(sheetSource, &sheet);
    temps.tags.push_back(sheet);
    std::vector<tag_t> kernelCurves;
    std::vector<QG_INTERVAL_t> kernelIntervals;
    for (const OffsetMember& m : chain.members) {
        kernelCurves.push_back(m.curve);
        kernelIntervals.push_back(m.interval);
        // With projection asked for, the distance of the input from the faces does not matter and
        // the check is left out.
        if (o.projectInput) continue;
        // Five places spread over the interval are measured: for 2 to 6 they are 2, 3, 4, 5 and 6.
        // One of them beyond the tolerance refuses the input.
        for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            double p[3];
            QG_CURVE_eval(m.curve, m.interval.value[0] + f * (m.interval.value[1] - m.interval.value[0]), 0, p);
            int result = 0;
            QG_range_1_t range{};
            QG_TOPOL_range_vector(sheet, p, nullptr, &result, &range);
            if (range.distance > tol)
                ERROR_raisef(__FILE__, __LINE__, AOCS_ERR_OFF_FACES, "The input %u lies %g off the faces.", m.object,
                             range.distance / scale);
        }
    }
    QG_imprint_o_t imprintOptions = {1, tol};
    QG_TRACK_r_t tracking{};
    std::vector<tag_t> imprinted;
    try {
        QG_BODY_imprint_cus_normal(sheet, static_cast<int>(kernelCurves.size()), kernelCurves.data(),
                                   kernelIntervals.data(), &imprintOptions, nullptr, nullptr, &tracking, nullptr);
        imprinted = trackedProducts(tracking);
    } catch (const Error::Exception& e) {
        // Raising leaves this block for good, so the tracking data are freed first. The kernel's
        // error is passed on as AOCS_ERR_FAILED, the code that evaluate may skip.
        QG_TRACK_r_f(&tracking);
        ERROR_raisef(__FILE__, __LINE__, AOCS_ERR_FAILED, "The curves cannot be brought onto the faces: %s",
                     e.askText().c_str());
    }
    QG_TRACK_r_f(&tracking);
    // A newly imprinted edge lies along the chain too and is found again here. Without the search
    // it would be offset twice.
    for (tag_t edge : edgesAlongChain(sheet, chain, scale, o.distanceTolerance))
        if (std::find(imprinted.begin(), imprinted.end(), edge) == imprinted.end()) imprinted.push_back(edge);
    if (imprinted.empty())
        ERROR_raise(__FILE__, __LINE__, AOCS_ERR_FAILED, "The curves do not meet the faces.");
    // Left of the chain is left of an edge running with it.
    std::vector<tag_t> sides[2];  // left, right of the edges' own way
    // The sign of the offset says on which side of the chain it goes: zero or more is left, less
    // than zero is right.
    const bool chainLeft = offset >= 0;
    for (tag_t edge : imprinted) {
        double at[3], edgeTangent[3], chainTangent[3];
        edgeMiddle(edge, scale, at, edgeTangent);
        placeOnChain(chain, at, chainTangent);
        const bool withChain = Modeling::Dot(edgeTangent, chainTangent) >= 0;
        // An edge running against the chain has its left where the chain has its right. With
        // offset 5 such an edge goes to the right list; with offset -5 it goes to the left one.
        sides[(withChain == chainLeft) ? 0 : 1].push_back(edge);
    }
    std::vector<OffsetPiece> pieces;
    // The side now carries the sign, so the kernel gets the bare distance in its own units.
    const double amount = std::fabs(offset) * scale;
    for (int s = 0; s < 2; ++s) {
        if (sides[s].empty()) continue;
        std::vector<tag_t> made;
        // A distance within the tolerance needs no offset: the imprinted edges themselves are the
        // result.
        if (amount <= tol) {
            made = sides[s];
        } else {
            // One kernel call takes a single side, so edges of opposite ways are offset in
            // separate calls on the same sheet copy.
            QG_EDGE_offset_on_body_o_t options = {1, tol};
            QG_TRACK_r_t offsets{};
            try {
                QG_EDGE_offset_on_body(static_cast<int>(sides[s].size()), sides[s].data(),
                                       s == 0 ? QG_offset_side_left : QG_offset_side_right, amount, &options, nullptr,
                                       nullptr, &offsets, nullptr);
                made = trackedProducts(offsets);
            } catch (const Error::Exception& e) {
                QG_TRACK_r_f(&offsets);
                ERROR_raisef(__FILE__, __LINE__, AOCS_ERR_FAILED, "The chain cannot be offset within the faces: %s",
                             e.askText().c_str());
            }
            QG_TRACK_r_f(&offsets);
        }
        // Each edge is offset on its own: where the chain turns towards the
        // offset side the offsets run past each other, and where the faces
        // end an offset is pushed back onto their edge. Such pieces lie
        // nearer the chain than the distance; only those at it are offsets.
        const double keep = std::max(o.distanceTolerance, 0.1 * std::fabs(offset));
        for (tag_t edge : made) {
            double at[3], tangent[3], unused[3], away = 0;
            edgeMiddle(edge, scale, at, tangent);
            std::pair<int, double> place = placeOnChain(chain, at, unused, &away);
            if (amount <= tol || std::fabs(away - std::fabs(offset)) <= keep) pieces.push_back({edge, place});
        }
    }
    // Reached for instance when the distance takes the whole offset beyond the faces.
    if (pieces.empty())
        ERROR_raise(__FILE__, __LINE__, AOCS_ERR_FAILED, "The faces hold no offset of a chain at that distance.");
    // The pieces come grouped by side and in the kernel's order. Sorting by place puts neighbours
    // next to each other, which the joining below relies on; equal places keep the order in which
    // they were found.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const OffsetPiece& a, const OffsetPiece& b) { return a.place < b.place; });
    // Without joining, each piece becomes a curve of its own, still in chain order.
    if (!o.joinOutput) {
        for (const OffsetPiece& p : pieces) curveOfEdge(p.edge, o.approximateOutput, tol, curves, intervals);
        return;
    }
    // Runs of pieces that go on within the angle tolerance, each joined.
    const double cosLimit = std::cos(o.angleTolerance * 0.01745329251994328);
    // An edge's ends and tangents as met along the chain, in kernel units. The flag records that
    // the edge itself runs the other way.
    struct Oriented {
        tag_t edge;
        double start[3], startTangent[3], end[3], endTangent[3];
        bool flipped;
    };
    std::vector<Oriented> oriented;
    for (const OffsetPiece& p : pieces) {
        Oriented e{p.edge, {}, {}, {}, {}, false};
        QG_EDGE_find_end_tangents(p.edge, e.start, e.startTangent, e.end, e.endTangent);
        oriented.push_back(e);
    }
    // Walking an edge backwards exchanges its ends and also reverses both tangents. Start tangent
    // (1,0,0) and end tangent (0,1,0) become (0,-1,0) and (-1,0,0).
    auto flip = [](Oriented& e) {
        e.flipped = !e.flipped;
        for (int k = 0; k < 3; ++k) {
            std::swap(e.start[k], e.end[k]);
            std::swap(e.startTangent[k], e.endTangent[k]);
            e.startTangent[k] = -e.startTangent[k];
            e.endTangent[k] = -e.endTangent[k];
        }
    };
    using Modeling::Distance;
    // The first piece has no predecessor to follow, so the second decides its way. If the first
    // runs from (10,0) to (0,0) and the second begins at (10,0), the start is the nearer end and
    // the first is turned.
    if (oriented.size() > 1) {
        const Oriented& next = oriented[1];
        if (std::min(Distance(oriented[0].start, next.start), Distance(oriented[0].start, next.end)) <
            std::min(Distance(oriented[0].end, next.start), Distance(oriented[0].end, next.end)))
            flip(oriented[0]);
    }
    // Each piece is turned to begin at the end reached by the one before, so this must go in order
    // and after the first piece is settled.
    for (std::size_t i = 1; i < oriented.size(); ++i)
        if (Distance(oriented[i].end, oriented[i - 1].end) < Distance(oriented[i].start, oriented[i - 1].end))
            flip(oriented[i]);
    // The runs hold pointers into the oriented list, which must not grow or be reordered from here
    // on.
    std::vector<std::vector<const Oriented*>> runs{{&oriented[0]}};
    for (std::size_t i = 1; i < oriented.size(); ++i) {
        // Pieces go on in one run when the gap is within the tolerance and the turn within the
        // angle limit; a corner or a gap starts a new run. The last piece is not compared with the
        // first, so a closed chain's offset keeps its seam where the first piece begins.
        const bool onward = Distance(oriented[i].start, oriented[i - 1].end) <= tol &&
                            Modeling::Dot(oriented[i].startTangent, oriented[i - 1].endTangent) >= cosLimit;
        if (onward)
            runs.back().push_back(&oriented[i]);
        else
            runs.push_back({&oriented[i]});
    }
    for (const std::vector<const Oriented*>& run : runs) {
        std::vector<tag_t> runCurves;
        std::vector<QG_INTERVAL_t> runIntervals;
        Temporaries runTemps;
        for (const Oriented* e : run) curveOfEdge(e->edge, false, tol, &runCurves, &runIntervals);
        // Copied before the first curve may be replaced below, so the original is still deleted
        // along with its reversed copy.
        runTemps.tags = runCurves;
        // Joining turns each later curve to meet the end reached so far but
        // starts along the first as it runs: a first piece running against
        // the chain is turned round here.
        if (run.size() > 1 && run.front()->flipped) {
            tag_t reversed = NULL_TAG;
            QG_CURVE_make_curve_reversed(runCurves[0], &reversed);
            runTemps.tags.push_back(reversed);
            runCurves[0] = reversed;
            // A reversed curve has its own parameter range, so the old interval would no longer
            // fit it.
            QG_CURVE_ask_interval(reversed, &runIntervals[0]);
        }
        // Runs of one piece come through here as well, so each run gives one curve. It goes to the
        // caller, while the pieces are deleted with the run's temporaries.
        tag_t joined = NULL_TAG;
        if (int code = CURVE_join_curves(static_cast<int>(runCurves.size()), runCurves.data(), runIntervals.data(),
                                         tol, &joined))
            ERROR_raise(__FILE__, __LINE__, code, "The offset pieces cannot be joined.");
        QG_INTERVAL_t interval{};
        QG_CURVE_ask_interval(joined, &interval);
        curves->push_back(joined);
        intervals->push_back(interval);
    }
}

// Runs on past an open chain's ends along its end tangents by `length`
// (part units): a straight piece before the first member and one after the
// last, kernel copies the chain's temporaries hold.
void extendChain(Chain& chain, double length, double scale, Temporaries& temps) {
    // Feature builds pass a length of zero and leave the chain as given. The negated test also
    // stops a NaN length.
    if (chain.members.empty() || !(length > 0)) return;
    auto straight = [&](const double from[3], const double direction[3], bool before) {
        double unit[3];
        // An end without a usable tangent gets no straight piece; the other end can still be
        // extended.
        if (QG_VECTOR_normalise(direction, unit) != 0) return;
        const double at[3] = {from[0] * scale, from[1] * scale, from[2] * scale};
        // The infinite line is needed just to cut the piece from it and is deleted when this step
        // ends.
        Temporaries line;
        tag_t infinite = NULL_TAG;
        QG_LINE_create(at, unit, &infinite);
        line.tags.push_back(infinite);
        OffsetMember m;
        const double reach = length * scale;
        // The line starts at the chain's end, so the piece before runs from minus the reach up to
        // 0 and the one after from 0 to the reach. With length 500 and scale 0.001 these are -0.5
        // to 0 and 0 to 0.5. Both run the chain's way and need no reversed mark.
        if (CRTRCU(infinite, before ? -reach : 0.0, before ? 0.0 : reach, &m.curve) != 0 || !m.curve) return;
        // Handed over before the evaluator is made, so the curve is deleted even when that step
        // fails.
        temps.tags.push_back(m.curve);
        QG_CURVE_ask_interval(m.curve, &m.interval);
        if (EVC_initialize_kernel_curve(m.curve, &m.evaluator) != 0) return;
        if (before)
            chain.members.insert(chain.members.begin(), m);
        else
            chain.members.push_back(m);
    };
    auto endOf = [](const OffsetMember& m, bool atStart, double point[3], double tangent[3]) {
        // The chain's own way: a reversed member starts at its high limit.
        const bool high = atStart == m.reversed;
        double d1[3];
        EVC_evaluate(m.evaluator, 1, m.interval.value[high ? 1 : 0], point, d1);
        for (int k = 0; k < 3; ++k) tangent[k] = m.reversed ? -d1[k] : d1[k];
    };
    // Both ends are read before a piece is added, so that neither piece is mistaken for an end of
    // the given chain.
    double start[3], startTangent[3], end[3], endTangent[3];
    endOf(chain.members.front(), true, start, startTangent);
    endOf(chain.members.back(), false, end, endTangent);
    straight(start, startTangent, true);
    straight(end, endTangent, false);
}

// A free sheet (kernel) of copies of the collector's faces.
tag_t sheetOfFaces(tag_t collector) {
    // Faces without a kernel entity are left out, and an error is raised when none remains. The
    // caller must delete the sheet.
    std::vector<tag_t> faces;
    for (tag_t f : SC_ask_faces(collector))
        if (tag_t k = TOPOL_ask_kernel_entity(f)) faces.push_back(k);
    if (faces.empty()) ERROR_raise(__FILE__, __LINE__, AOCS_ERR_BAD_INPUT, "The offset's faces hold no face.");
    tag_t sheet = NULL_TAG;
    QG_FACE_make_sheet_body(static_cast<int>(faces.size()), faces.data(), &sheet);
    return sheet;
}

// Results gather in local lists and reach the caller's lists at the very end, so an error leaves
// those unchanged.
void evaluate(const AOCS_data_s& d, double scale, std::vector<tag_t>* curves, std::vector<QG_INTERVAL_t>* intervals) {
    checkOffsetData(d);
    Temporaries temps;
    const tag_t sheet = sheetOfFaces(d.faces);
    temps.tags.push_back(sheet);
    std::vector<tag_t> made;
    std::vector<QG_INTERVAL_t> madeIntervals;
    try {
        for (tag_t s : d.sets) {
            AOCS_expression_section_set* set = OffsetCurveAccess::set(s);
            // The expression is read at each evaluation, so an edited formula takes effect at the
            // next build. A reversed set negates its value: 5 becomes -5, to the right of the
            // chain.
            double offset = EXP_ask_value_of_exp(OffsetCurveAccess::distance(set));
            if (OffsetCurveAccess::reverse(set)) offset = -offset;
            for (const SC_loop& loop : SC_loop::AskLoops(OffsetCurveAccess::section(set))) {
                if (loop.GetMembers().empty()) continue;
                // Marks where this chain's curves begin, so that a failure part of the way through
                // removes those and keeps the curves of earlier chains.
                const std::size_t before = made.size();
                try {
                    Modeling::OffsetLoopInSheet(sheet, loop, offset, d.options, scale, 0.0, &made, &madeIntervals);
                } catch (const Error::Exception& e) {
                    // Skipping covers just AOCS_ERR_FAILED. Input off the faces or without a curve
                    // still stops the evaluation, even when failed chains are to be skipped.
                    if (!d.options.skipFailedChains || e.askCode() != AOCS_ERR_FAILED) throw;
                    for (std::size_t i = before; i < made.size(); ++i) QG_ENTITY_delete(1, &made[i]);
                    made.resize(before);
                    madeIntervals.resize(before);
                }
            }
        }
    } catch (...) {
        // These are free kernel curves known to nobody else yet, so they must be deleted before
        // the error goes on.
        for (tag_t c : made)
            if (Modeling::KernelAlive(c)) QG_ENTITY_delete(1, &c);
        throw;
    }
    // Comes about when all chains were empty or skipped. There is nothing to delete then.
    if (made.empty()) ERROR_raise(__FILE__, __LINE__, AOCS_ERR_NO_CURVES, "The offsets give no curve.");
    curves->insert(curves->end(), made.begin(), made.end());
    intervals->insert(intervals->end(), madeIntervals.begin(), madeIntervals.end());
}

int createOffsetCurveBody(FEATURE_RECORD* record, int mode, int* body) {
    *body = 0;
    // The feature makes curves and no body, so the body stays 0. The stored list of curves is
    // replaced as the last step; if the evaluation raises, it still names the former ones.
    AOCS_parms* p = offsetCurveParmsOf(record);
    AOCS_data_s d = offsetDataOf(p);
    std::vector<tag_t> old = tagsOfVla(p->m_curves);
    // A feature that does not follow its inputs keeps the curves it made.
    if (mode == FREC_BUILD_PHASE_RECREATE && !d.options.associative && !old.empty()) return 0;
    std::vector<tag_t> kernel;
    std::vector<QG_INTERVAL_t> intervals;
    evaluate(d, PART_ask_kernel_scale(CM_ask_part(record->GetPart())), &kernel, &intervals);
    std::vector<tag_t> made;
    for (std::size_t i = 0; i < kernel.size(); ++i) {
        double interval[2] = {intervals[i].value[0], intervals[i].value[1]};
        // The kernel curve becomes a curve of the part, limited to the interval it was made with.
        made.push_back(CURVE_create_from_kernel(kernel[i], interval));
    }
    // The former curves are matched with the new ones here, so that references to them from
    // outside the feature hold. The list that comes back, not the one passed in, is what gets
    // stored.
    made = Modeling::KeepFeatureCurves(record, old, made);
    setList(p, OffsetCurveAccess::curvesId, p->m_curves, made);
    return 0;
}

// The bodies of the faces and whatever the sections depend on are the parents. The distances are
// reported by askOffsetCurveExpressions instead.
int askOffsetCurveParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    AOCS_data_s d = offsetDataOf(offsetCurveParmsOf(record));
    if (d.faces && Modeling::ObjectOfClass(d.faces, SC_collectorClassId))
        for (tag_t face : SC_ask_faces(d.faces))
            if (tag_t b = TOPOL_ask_body(face)) parents->Insert(b);
    for (tag_t s : d.sets)
        if (AOCS_is_expression_section_set(s))
            Modeling::AddSectionParents(OffsetCurveAccess::section(OffsetCurveAccess::set(s)), parents);
    return 0;
}

int askOffsetCurveName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Offset Curve in Face");
    return 0;
}

// The distance expressions of the sets, so that editing one (or what its
// formula names) builds the offsets again.
int askOffsetCurveExpressions(FEATURE_RECORD* record, EXP_expression*** expressions, TEXT_p_t** descriptions,
                              int* count) {
    AOCS_data_s d = offsetDataOf(offsetCurveParmsOf(record));
    std::vector<EXP_expression*> exps;
    for (tag_t s : d.sets)
        if (AOCS_is_expression_section_set(s))
            if (EXP_expression* e = OffsetCurveAccess::distance(OffsetCurveAccess::set(s))) exps.push_back(e);
    *count = static_cast<int>(exps.size());
    *expressions = static_cast<EXP_expression**>(SM_alloc(sizeof(EXP_expression*) * std::max<std::size_t>(1, exps.size())));
    // The array was given room for at least one entry, so it is allocated even when the count is
    // 0.
    for (std::size_t i = 0; i < exps.size(); ++i) (*expressions)[i] = exps[i];
    // Descriptions are optional. When asked for, they are null if there are no expressions, and
    // otherwise hold one text for each, in the same order.
    if (!descriptions) return 0;
    *descriptions = nullptr;
    if (exps.empty()) return 0;
    *descriptions = static_cast<TEXT_p_t*>(SM_alloc(sizeof(TEXT_p_t) * exps.size()));
    for (std::size_t i = 0; i < exps.size(); ++i) (*descriptions)[i] = TEXT_create("Offset");
    return 0;
}

// The feature's own copy of a set: a copy of its section, a new hidden
// expression of the same formula, the same side.
tag_t copySet(tag_t part, tag_t s) {
    // The caller's set remains the caller's: the feature can later delete its copy without
    // touching it. checkOffsetData must have run before, because the distance is used here without
    // a null test.
    AOCS_expression_section_set* set = OffsetCurveAccess::set(s);
    EXP_expression* distance = OffsetCurveAccess::distance(set);
    // The right-hand side is copied as text, so a distance given as a formula goes on following
    // the names in it instead of freezing at its present value.
    tag_t copy = AOCS_create_expression_section_set(part, SC_section_copy(OffsetCurveAccess::section(set)),
                                                    EXP_ask_rhs(distance), EXP_ask_name(distance));
    AOCS_set_set_reverse(copy, OffsetCurveAccess::reverse(set));
    return copy;
}

}  // namespace

namespace Modeling {
tag_t OffsetSheetOfFaces(tag_t collector) { return sheetOfFaces(collector); }

// Shared by feature builds and by the offsets without a feature. Curves are appended and the sheet
// is left unchanged, so one sheet serves many calls.
void OffsetLoopInSheet(tag_t sheet, const SC_loop& loop, double offset, const AOCS_options_s& options, double scale,
                       double extension, std::vector<tag_t>* curves, std::vector<QG_INTERVAL_t>* intervals) {
    if (loop.GetMembers().empty()) ERROR_raise(__FILE__, __LINE__, AOCS_ERR_BAD_INPUT, "The chain holds no curve.");
    // Declared before the chain so that it is destroyed after it: the evaluators are freed first,
    // then the kernel curves.
    Temporaries chainTemps;
    Chain chain;
    loadChain(loop, chain, chainTemps);
    // A closed loop has no ends to run on from.
    if (!loop.IsClosed()) extendChain(chain, extension, scale, chainTemps);
    offsetChain(sheet, chain, offset, options, scale, curves, intervals);
}
}  // namespace Modeling

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void OffsetCurveAccess::registerClasses() {
    using OM::HostAttribute;
    using S = AOCS_expression_section_set;
    using P = AOCS_parms;
    // The count passed with the registration below must equal the number of entries here, and
    // likewise for the parms' list further down.
    static OM::ClassAttributeStruct setAttrs[] = {
        HostAttribute(&AOCS_expression_section_setClassId, &setSection, "m_section", offsetof(S, m_section),
                      OM::OM_TYPE_TAG, 1),
        HostAttribute(&AOCS_expression_section_setClassId, &setDistance, "m_distance", offsetof(S, m_distance),
                      OM::OM_TYPE_TAG, 1),
        HostAttribute(&AOCS_expression_section_setClassId, &setReverse, "m_reverse", offsetof(S, m_reverse),
                      OM::OM_TYPE_INTEGER, 1),
    };
    static OM::HostClassRegistration r1("Vemo::AOCS_expression_section_set", "Vemo::OM::TaggedObject",
                                        &AOCS_expression_section_setClassId, 0, setAttrs, 3, &S::Create,
                                        [](void*) -> unsigned int { return sizeof(S); });
    int* id = &AOCS_parmsClassId;
    const unsigned int tags = 0xffff0009;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &facesId, "m_faces", offsetof(P, m_faces), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &setsId, "m_sets", offsetof(P, m_sets), tags, 1, 0x200),
        HostAttribute(id, &methodId, "m_method", offsetof(P, m_method), OM::OM_TYPE_INTEGER, 1),
        HostAttribute(id, &flagsId, "m_flags", offsetof(P, m_flags), OM::OM_TYPE_INTEGER, 1),
        HostAttribute(id, &distanceTolId, "m_distanceTolerance", offsetof(P, m_distanceTolerance), OM::OM_TYPE_REAL, 1),
        HostAttribute(id, &angleTolId, "m_angleTolerance", offsetof(P, m_angleTolerance), OM::OM_TYPE_REAL, 1),
        HostAttribute(id, &curvesId, "m_curves", offsetof(P, m_curves), tags, 1, 0x200),
    };
    static OM::HostClassRegistration r2("Vemo::AOCS_parms", "Vemo::FEATURE_PARMS", id, OM::OM_CLASS_SUB_OBJECT, attrs,
                                        7, &P::Create, [](void*) -> unsigned int { return sizeof(P); });
    // The class id is passed by value, so these calls have to come after the registration that
    // fills it.
    FMI_set_create_body(*id, &createOffsetCurveBody);
    FMI_set_ask_parents(*id, &askOffsetCurveParents);
    FMI_set_ask_name(*id, &askOffsetCurveName);
    FMI_set_ask_exps(*id, &askOffsetCurveExpressions);
}
#pragma GCC diagnostic pop

namespace {
// Registers both classes while the program loads, before a part file can be read or a feature
// made.
struct OffsetCurveInFaceRegistrar {
    OffsetCurveInFaceRegistrar() { OffsetCurveAccess::registerClasses(); }
} g_offsetCurveInFaceRegistrar;
}  // namespace
}  // namespace Vemo

using namespace Vemo;

// The section is taken over, not copied: destroying the set deletes it. A caller who wants to keep
// the section passes a copy, as copySet does.
tag_t AOCS_create_expression_section_set(tag_t part, tag_t section, const char* formula, const char* name) {
    if (!section || !Modeling::ObjectOfClass(section, SC_sectionClassId))
        ERROR_raise(__FILE__, __LINE__, AOCS_ERR_BAD_INPUT, "An expression-section set needs a section.");
    // A null or empty name falls back to "Offset".
    EXP_expression* distance = Modeling::HiddenLengthExpression(part, name && *name ? name : "Offset", formula);
    auto* owner = static_cast<PART_part*>(TAG_ask_pointer_of_tag(part));  // a part: the expression checked it
    // The set is created in the partition of its part while this scope lasts.
    OM::PartitionScope scope(PART_ask_partition(owner));
    auto* set = static_cast<AOCS_expression_section_set*>(OM_create_object(AOCS_expression_section_setClassId));
    OffsetCurveAccess::fill(set, section, distance);
    return OM_ask_object_tag(set);
}

// Answers false for zero or another class, where the functions below raise.
bool AOCS_is_expression_section_set(tag_t set) {
    return set && Modeling::ObjectOfClass(set, AOCS_expression_section_setClassId);
}
tag_t AOCS_set_ask_section(tag_t set) { return OffsetCurveAccess::section(OffsetCurveAccess::set(set)); }
EXP_expression* AOCS_set_ask_distance(tag_t set) { return OffsetCurveAccess::distance(OffsetCurveAccess::set(set)); }
bool AOCS_set_ask_reverse(tag_t set) { return OffsetCurveAccess::reverse(OffsetCurveAccess::set(set)); }
void AOCS_set_set_reverse(tag_t set, bool reverse) {
    OffsetCurveAccess::setReverseFlag(OffsetCurveAccess::set(set), reverse);
}

// The data are checked before a record exists, so bad input leaves nothing behind. The record gets
// its own collector and sets, and the caller's remain the caller's.
FEATURE_RECORD* AOCS_create(CM_part* part, const AOCS_data_s& data) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    checkOffsetData(data);
    return Modeling::CreateBuiltRecord(part, AOCS_parmsClassId, "Offset curve in face", [&](FEATURE_RECORD* r) {
        const tag_t partTag = OM_ask_object_tag(CM_ask_part(part));
        AOCS_data_s own = data;
        // These copies belong to the record, which is why AOCS_edit may delete them when they are
        // replaced.
        own.faces = SC_collector_copy(data.faces);
        for (tag_t& s : own.sets) s = copySet(partTag, s);
        setOffsetData(offsetCurveParmsOf(r), own);
    });
}

void AOCS_edit(FEATURE_RECORD* record, const AOCS_data_s& data) {
    AOCS_parms* p = offsetCurveParmsOf(record);
    // Checked before the first change, so refused data leave the record as it was.
    checkOffsetData(data);
    const AOCS_data_s old = offsetDataOf(p);
    const tag_t partTag = OM_ask_object_tag(CM_ask_part(record->GetPart()));
    AOCS_data_s own = data;
    // The record's own collector and sets stay; anything else is copied.
    if (data.faces != old.faces) own.faces = SC_collector_copy(data.faces);
    // With old sets A and B and new data B and C, B stays, C is replaced by a copy and A is
    // deleted below. Handing back what AOCS_ask returned therefore copies nothing.
    for (tag_t& s : own.sets)
        if (std::find(old.sets.begin(), old.sets.end(), s) == old.sets.end()) s = copySet(partTag, s);
    // The new values are stored before the old objects are deleted, so the record does not refer
    // to a deleted object in between.
    setOffsetData(p, own);
    for (tag_t s : old.sets)
        if (std::find(own.sets.begin(), own.sets.end(), s) == own.sets.end()) Modeling::DeleteLiveObjects({s});
    if (old.faces && old.faces != own.faces) Modeling::DeleteLiveObjects({old.faces});
    // The curves are not rebuilt here; the record is logged for the next update.
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

AOCS_data_s AOCS_ask(const FEATURE_RECORD* record) { return offsetDataOf(offsetCurveParmsOf(record)); }

bool AOCS_is_offset_curve(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && p->GetClassId() == AOCS_parmsClassId;
}

// The curves of the last build, an empty list if there are none.
std::vector<tag_t> AOCS_ask_curves(const FEATURE_RECORD* record) {
    return tagsOfVla(offsetCurveParmsOf(record)->m_curves);
}

// Makes the offsets without a record. The free kernel curves are appended to the caller's lists
// and are the caller's to delete; the part serves to give the scale.
void AOCS_evaluate(CM_part* part, const AOCS_data_s& data, std::vector<tag_t>* curves,
                   std::vector<QG_INTERVAL_t>* intervals) {
    if (!part || !curves || !intervals) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    evaluate(data, PART_ask_kernel_scale(CM_ask_part(part)), curves, intervals);
}
