// The boundary curves of a profile's marking face: its distinct loop curves,
// where it lies among the marking faces, the edges at its ends, and the base
// and rim curves rebuilt over the profile's full extent.
#include <algorithm>
#include <cmath>
#include <string>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology_internal.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/die_utils.h"
#include "vemo/error.h"
#include "vemo/feature_curves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om_undo.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace K = Kernel;

namespace {

// Reconstruct and its helpers raise these codes as exceptions, and SPT_ReconstructBoundaryCurves
// turns them into its return value. Only kNoInput is returned directly, before an undo mark is
// set.
const int kBoundaryTopologyInvalid = 3686105;
const int kFaceNotBent = 3686109;
const int kNoCurves = 671432;
const int kNoInput = 690000;
// Measured in curve parameter, not in length: it is the shortest span an edge may have and the
// slack when a range is compared with 0 to 1.
const double kBoundaryEps = 1e-10;

// Kernel curves made on the way, deleted when the holder goes.
struct KernelCurves {
    std::vector<tag_t> tags;
    ~KernelCurves() {
        // The Alive test passes over tags whose curve has already gone, so nothing is deleted
        // twice.
        for (tag_t& t : tags)
            if (K::Alive(t)) QG_ENTITY_delete(1, &t);
    }
};

// A kernel B-curve of the curve over the interval within the tolerance.
tag_t BCurveOver(tag_t curve, double t0, double t1, double tolerance) {
    // The tolerance is in kernel units; callers convert it from part units first.
    QG_CURVE_make_bcurve_o_t options{1, tolerance, false, false};
    tag_t b = NULL_TAG;
    double achieved = 0;
    QG_CURVE_make_bcurve(curve, QG_INTERVAL_t{{t0, t1}}, &options, &b, &achieved);
    return b;
}

// A curve object of the work part over the whole of a kernel curve (copied).
tag_t HostCurveOf(tag_t kernelCurve) {
    // A failing conversion raises, so callers get no null tag to test for. Because the result is a
    // copy, they may delete the kernel curve afterwards.
    QG_INTERVAL_t whole{};
    QG_CURVE_ask_interval(kernelCurve, &whole);
    tag_t curve = NULL_TAG;
    if (int code = kcrvev(kernelCurve, whole.value, &curve)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return curve;
}

// The identifiers whose faces' edges are not boundary curves of a marking
// face: cuts and holes made in it.
std::vector<std::string> CutIdentifiers() {
    // The built-in identifier is in the list even when no customer default is set; the configured
    // names come on top of it.
    std::vector<std::string> out{"EndCut"};
    for (const char* key : {"PMAN_Ship_Feature_Identifier_End_Cut", "PMAN_Ship_Feature_Identifier_Weld_Cut",
                            "PMAN_Ship_Feature_Identifier_Ventilation_Hole",
                            "PMAN_Ship_Feature_Identifier_Profile_Cutout"}) {
        std::string value;
        if (ReadCustomerDefault(key, &value) && !value.empty()) out.push_back(value);
    }
    return out;
}

// The outer loop's fins of a kernel face, in loop order.
std::vector<tag_t> OuterFins(tag_t kernelFace) {
    // The first loop typed outer or likely outer is taken. A face with neither gives an empty
    // list, which ends in the "Could not find outer loop" error of Reconstruct.
    for (tag_t loop : K::List(QG_FACE_ask_loops, kernelFace)) {
        int type = 0;
        QG_LOOP_ask_type(loop, &type);
        if (type == QG_LOOP_type_outer || type == QG_LOOP_type_likely_outer) return K::List(QG_LOOP_ask_fins, loop);
    }
    return {};
}

// Length of the diagonal of the one box around all entities, in kernel units. Boxes that together
// reach 3 by 4 by 0 give 5. The limits start inverted so that the first box replaces them; an
// empty list must return early, or those limits would give a huge length.
double Diagonal(const std::vector<tag_t>& entities) {
    if (entities.empty()) return 0.0;
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (tag_t e : entities) {
        QG_BOX_t box{};
        QG_TOPOL_find_box(e, &box);
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], box.coord[i]);
            high[i] = std::max(high[i], box.coord[3 + i]);
        }
    }
    const double d[3] = {high[0] - low[0], high[1] - low[1], high[2] - low[2]};
    return K::Length(d);
}

// Puts an object made on the way to sleep and leaves it to the next update.
void Retire(tag_t object) {
    RM_set_sleep_state(object, 1);
    UPDATE_log_object_to_delete(object);
}

}  // namespace

// Walks the outer loop and keeps one record for each distinct underlying curve, not for each edge.
// Edges on the same curve widen its record: spans 0 to 0.3 and 0.7 to 1 become 0 to 1, with the
// gap between them included. This is how a baseline interrupted by a cutout still counts as one
// curve.
void SPT_CollectMarkingFaceCurves(tag_t face, const std::vector<tag_t>& kernelBaseFaces, const char* baseMarkType,
                                  double tolerance, std::vector<SptBoundaryCurve>* curves) {
    curves->clear();
    const tag_t kernelFace = K::Of(face);
    if (!kernelFace) return;
    const std::vector<std::string> cuts = CutIdentifiers();
    for (tag_t fin : OuterFins(kernelFace)) {
        tag_t edge = NULL_TAG;
        QG_FIN_ask_edge(fin, &edge);
        // Both flags come from the faces on the other side of the edge: one made by a cut drops
        // the edge, one with the base mark makes it a base edge. Dropping wins if both apply.
        bool leftOut = false, base = false;
        for (tag_t other : K::EdgeFaces(edge)) {
            if (other == kernelFace) continue;
            const tag_t host = K::HostOf(other);
            if (!host) continue;
            for (const std::string& id : cuts)
                if (SHIP_UTILS_zantag_has_attribute_value(host, "VUZ_TYPE", id.c_str())) leftOut = true;
            if (baseMarkType && SHIP_UTILS_zantag_has_attribute_value(host, "MK_TYPE", baseMarkType)) base = true;
        }
        if (leftOut) continue;
        tag_t curve = NULL_TAG, vertices[2] = {NULL_TAG, NULL_TAG};
        int curveClass = 0;
        QG_INTERVAL_t interval{};
        logical sense = true;
        QG_EDGE_ask_geometry(edge, true, &curve, &curveClass, nullptr, &interval, &sense);
        if (!curve) continue;
        // A trimmed curve is replaced by the curve beneath it, with the interval in that curve's
        // parameters. Without this, two edges trimming the same curve would not compare equal
        // below, and the class tests in Reconstruct would see only the trimmed wrapper.
        if (curveClass == QG_CLASS_trcurve) {
            QG_TRCURVE_ask(curve, &curve, &interval);
            curveClass = K::ClassOf(curve);
        }
        // Written as a negated "greater than" so that an interval that is not a number is skipped
        // as well as an empty or reversed one.
        if (!(interval.value[1] - interval.value[0] > kBoundaryEps)) continue;
        QG_EDGE_ask_vertices(edge, vertices);
        // The vertices at the interval's low and high ends.
        const tag_t low = sense ? vertices[0] : vertices[1], high = sense ? vertices[1] : vertices[0];
        double distance = 0.0;
        // A base edge keeps distance 0, so it comes first when Reconstruct looks for the smallest
        // distance. Other edges are measured from the point at the middle of their parameter
        // range.
        if (!base) {
            double middle[3];
            QG_CURVE_eval(curve, (interval.value[0] + interval.value[1]) / 2, 0, middle);
            distance = SPT_AskDistanceToEntities(Spt::PointOf(middle), kernelBaseFaces);
        }
        auto same = std::find_if(curves->begin(), curves->end(),
                                 [&](const SptBoundaryCurve& r) { return r.curve == curve; });
        if (same != curves->end()) {
            // The vertex moves together with the limit, so the record's vertices stay those at the
            // ends of the merged range. SPT_SplitEndCutFacesByCurveEnds relies on them as corners.
            if (interval.value[0] < same->start) {
                same->start = interval.value[0];
                same->startVertex = low;
            }
            if (interval.value[1] > same->end) {
                same->end = interval.value[1];
                same->endVertex = high;
            }
            // One edge on a base face makes the whole curve a base curve, whatever order the edges
            // come in. Otherwise the nearest edge sets the distance.
            if (base) {
                same->base = true;
                same->baseDistance = 0.0;
            } else if (!same->base) {
                same->baseDistance = std::min(same->baseDistance, distance);
            }
            continue;
        }
        SptBoundaryCurve record;
        record.edge = edge;
        record.curve = curve;
        record.curveClass = curveClass;
        record.start = interval.value[0];
        record.end = interval.value[1];
        record.startVertex = low;
        record.endVertex = high;
        record.base = base;
        record.baseDistance = distance;
        curves->push_back(record);
    }
    // Made only after the merging, since a B-curve made with the first edge would cover that
    // edge's span alone. The caller owns these B-curves and has to delete them.
    for (SptBoundaryCurve& r : *curves) r.bcurve = BCurveOver(r.curve, r.start, r.end, tolerance);
}

// Returns how many ends of the face are free, that is, have no marking face next to them: 2
// without neighbours, 1 with one, 0 with two. The flags tell which ends these are. More than two
// neighbours raise an error.
int SPT_AskMarkingFaceEndRole(tag_t face, const std::vector<tag_t>& markingFaces, const Math::Point3& origin1,
                              const Math::Point3& origin2, bool* atEnd1, bool* atEnd2) {
    *atEnd1 = *atEnd2 = false;
    if (std::find(markingFaces.begin(), markingFaces.end(), face) == markingFaces.end())
        ERROR_raise(__FILE__, __LINE__, kBoundaryTopologyInvalid,
                    "Input face does not have attributes of a marking face.");
    std::vector<tag_t> neighbours;
    for (tag_t other : markingFaces) {
        if (other == face) continue;
        std::vector<tag_t> common;
        if (SPT_AskCommonEdgesOfFaces(face, other, &common) && !common.empty()) neighbours.push_back(other);
    }
    if (neighbours.size() > 2)
        ERROR_raise(__FILE__, __LINE__, kBoundaryTopologyInvalid, "Too many adjacent marking faces.");
    if (neighbours.empty()) {
        *atEnd1 = *atEnd2 = true;
        return 2;
    }
    if (neighbours.size() == 2) return 0;
    // The origins are kernel positions: the neighbour's middle is taken in
    // kernel units too.
    double middle[3], normal[3], o1[3], o2[3];
    if (!MODL_ask_face_point_and_normal(K::Of(neighbours[0]), middle, normal))
        ERROR_raise(__FILE__, __LINE__, kBoundaryTopologyInvalid,
                    "Input face does not have attributes of a marking face.");
    Spt::ToArray(origin1, o1);
    Spt::ToArray(origin2, o2);
    // The neighbour lies at the nearer origin, so the other end is the free one. With its middle 1
    // from origin1 and 9 from origin2, atEnd2 is set. Equal distances also set atEnd2.
    if (!(K::Distance(middle, o1) > K::Distance(middle, o2)))
        *atEnd2 = true;
    else
        *atEnd1 = true;
    return 1;
}

// Cuts the outer loop into runs of edges between the four corner vertices. The run joining the two
// start vertices goes to end1, the run joining the two end vertices to end2, and the runs along
// base and rim are dropped. Edges are appended; the lists are not cleared here.
void SPT_SplitEndCutFacesByCurveEnds(tag_t face, const SptBoundaryCurve& base, const SptBoundaryCurve& rim,
                                     std::vector<tag_t>* end1, std::vector<tag_t>* end2) {
    const tag_t corners[4] = {base.startVertex, base.endVertex, rim.startVertex, rim.endVertex};
    // Four different corners are needed to tell the runs apart. If base and rim meet in a vertex,
    // only three are left and the face is refused.
    const std::set<tag_t> distinct(corners, corners + 4);
    if (distinct.size() != 4 || distinct.count(NULL_TAG))
        ERROR_raise(__FILE__, __LINE__, kBoundaryTopologyInvalid,
                    "Could not identify unique base and rim curves on profile.");
    std::vector<tag_t> fins = OuterFins(K::Of(face));
    // Start and end vertex of a fin as the loop runs.
    auto ends = [](tag_t fin, tag_t* from, tag_t* to) {
        tag_t edge = NULL_TAG, v[2] = {NULL_TAG, NULL_TAG};
        logical positive = true;
        QG_FIN_ask_edge(fin, &edge);
        QG_FIN_is_positive(fin, &positive);
        QG_EDGE_ask_vertices(edge, v);
        *from = positive ? v[0] : v[1];
        *to = positive ? v[1] : v[0];
    };
    // The walk starts at a corner so that every group is whole.
    auto first = std::find_if(fins.begin(), fins.end(), [&](tag_t fin) {
        tag_t from, to;
        ends(fin, &from, &to);
        return distinct.count(from) != 0;
    });
    // No fin starts at a corner, or the loop is empty: both lists stay as they came in.
    if (first == fins.end()) return;
    std::rotate(fins.begin(), first, fins.end());
    std::vector<tag_t> group;
    tag_t groupStart = NULL_TAG;
    for (tag_t fin : fins) {
        tag_t from, to, edge = NULL_TAG;
        ends(fin, &from, &to);
        QG_FIN_ask_edge(fin, &edge);
        if (group.empty()) groupStart = from;
        group.push_back(edge);
        // A vertex that is not a corner only continues the run, so an end made of several edges is
        // collected as one group.
        if (!distinct.count(to)) continue;
        // Compared as a set, the pair matches whichever way round the loop runs.
        const std::set<tag_t> pair{groupStart, to};
        if (pair == std::set<tag_t>{base.startVertex, rim.startVertex})
            end1->insert(end1->end(), group.begin(), group.end());
        else if (pair == std::set<tag_t>{base.endVertex, rim.endVertex})
            end2->insert(end2->end(), group.begin(), group.end());
        // Also empties the runs that matched neither pair, so that the next run starts at this
        // corner.
        group.clear();
    }
}

// Makes curve objects that reach past the ends flagged by atStart and atEnd, for
// SPT_TrimBaseAndRimCurves to cut back. Length and tolerance are in part units. The length counts
// only for the straight extension; the other way goes as far as the B-curves themselves reach.
void SPT_ExtendCurvePair(double length, bool hasEndCut, double tolerance, bool atStart, const Math::Vector3& normal1,
                         bool atEnd, const Math::Vector3& normal2, const SptBoundaryCurve& base,
                         const SptBoundaryCurve& rim, tag_t* baseCurve, tag_t* rimCurve) {
    *baseCurve = *rimCurve = NULL_TAG;
    // The second way needs both curves to be B-curves, as it takes its extra length from the part
    // of their range that the edges do not use.
    if (!hasEndCut || base.curveClass != QG_CLASS_bcurve || rim.curveClass != QG_CLASS_bcurve) {
        // Straight on at the ends, from the curves aligned with each other.
        const tag_t curves[2] = {base.bcurve, rim.bcurve};
        tag_t* out[2] = {baseCurve, rimCurve};
        double n1[3], n2[3];
        Spt::ToArray(normal1, n1);
        Spt::ToArray(normal2, n2);
        for (int i = 0; i < 2; ++i) {
            *out[i] = HostCurveOf(curves[i]);
            if (atStart)
                if (int code = ZAZUVO_UTILS_extend_curve_linearly_in_plane(*out[i], length, false, n1))
                    ERROR_raise(__FILE__, __LINE__, code, nullptr);
            if (atEnd)
                if (int code = ZAZUVO_UTILS_extend_curve_linearly_in_plane(*out[i], length, true, n2))
                    ERROR_raise(__FILE__, __LINE__, code, nullptr);
        }
        return;
    }
    // Along the B-curves themselves: over their whole range at an end to be
    // lengthened, over the edges' span at the other.
    const double kernelTolerance = tolerance * Units::PartToKernel();
    KernelCurves made;
    auto cut = [&](const SptBoundaryCurve& r, bool lowEnd, bool highEnd) {
        QG_INTERVAL_t whole{};
        QG_CURVE_ask_interval(r.curve, &whole);
        made.tags.push_back(BCurveOver(r.curve, lowEnd ? whole.value[0] : r.start, highEnd ? whole.value[1] : r.end,
                                       kernelTolerance));
        return made.tags.back();
    };
    const tag_t b = cut(base, atStart, atEnd);
    // The rim's parameters may run against the base's, and then its low end lies at the profile's
    // second end, so the flags change places. With only atStart set, the base is widened at its
    // low end and an opposed rim at its high end.
    tag_t r = rim.sameDirection ? cut(rim, atStart, atEnd) : cut(rim, atEnd, atStart);
    bool kept = true;
    // The alignment takes the tag by address and may change it. The holder's last entry is the
    // rim's, so it is set to the resulting tag to have that one deleted.
    SMD_qg_bcurve_align(b, &r, &kept);
    made.tags.back() = r;
    *baseCurve = HostCurveOf(b);
    *rimCurve = HostCurveOf(r);
}

// Cuts both curves by a plane through the outermost point of each end, square to the end's
// direction. Frames, end entities and extension are in kernel units, the curves and planes in part
// units. An end that is not to be trimmed passes a null plane.
void SPT_TrimBaseAndRimCurves(const SptEndFrame& frame1, const SptEndFrame& frame2, const std::vector<tag_t>& end1,
                              const std::vector<tag_t>& end2, double extension, bool trim1, bool trim2,
                              tag_t baseCurve, tag_t rimCurve) {
    const SptEndFrame* frames[2] = {&frame1, &frame2};
    const std::vector<tag_t>* ends[2] = {&end1, &end2};
    const bool trims[2] = {trim1, trim2};
    tag_t planes[2] = {NULL_TAG, NULL_TAG};
    const double toPart = Units::KernelToPart();
    for (int e = 0; e < 2; ++e) {
        if (!trims[e]) continue;
        const SptEndFrame& f = *frames[e];
        // A plane well beyond the end: the end's point nearest to it is the
        // end's outermost point.
        const Math::Point3 beyond{f.origin.x + 2 * extension * f.direction.x, f.origin.y + 2 * extension * f.direction.y,
                                  f.origin.z + 2 * extension * f.direction.z};
        Math::Point3 outermost, onPlane;
        // A result at or above the limit means that no distance was found, so the outermost point
        // is not to be used.
        if (SPT_AskDistanceToPlane(*ends[e], beyond, f.direction, &outermost, &onPlane) >= SPT_NOTHING_MEASURED)
            ERROR_raise(__FILE__, __LINE__, kBoundaryTopologyInvalid, "Could not identify marking face ends.");
        const double at[3] = {outermost.x * toPart, outermost.y * toPart, outermost.z * toPart};
        double direction[3];
        Spt::ToArray(f.direction, direction);
        planes[e] = DPLANE_create(at, direction);
    }
    // Both codes are held back until the planes are retired, because raising at once would skip
    // that. The rim is not tried once the base has failed.
    const int baseCode = ZAZUVO_UTILS__trim_profile_extn(baseCurve, planes[0], planes[1]);
    const int rimCode = baseCode ? 0 : ZAZUVO_UTILS__trim_profile_extn(rimCurve, planes[0], planes[1]);
    for (tag_t p : planes)
        if (p) Retire(p);
    if (baseCode) ERROR_raise(__FILE__, __LINE__, baseCode, "Could not trim base curve to extent of profile.");
    if (rimCode) ERROR_raise(__FILE__, __LINE__, rimCode, "Could not trim rim curve to extent of profile.");
}

// Replaces the caller's tag with the smoothed curve and retires the old one. On failure it raises
// before retiring, so the tag still names the old curve.
void SPT_ResampleCurve(tag_t* curve, double tolerance) {
    tag_t smoothed = NULL_TAG;
    if (ZAZUVO_UTILS_curve_smooth(1, curve, tolerance, &smoothed) || !smoothed)
        ERROR_raise(__FILE__, __LINE__, kBoundaryTopologyInvalid, "Failed to re-sample new curve.");
    Retire(*curve);
    *curve = smoothed;
}

namespace {

// The steps of the reconstruction; raises on the first failure.
void Reconstruct(tag_t face, const char* baseMarkType, const char* markingMarkType, double tolerance,
                 tag_t* rimCurve, tag_t* baseCurve) {
    // The tolerance comes in part units. Kernel curve steps take this converted value, while
    // SPT_ExtendCurvePair and SPT_ResampleCurve are given the original one.
    const double kernelTolerance = tolerance * Units::PartToKernel();
    SPT_EnsurePartLoaded(face);
    face = K::Prototype(face);
    const tag_t body = TOPOL_ask_body(face);
    const bool hasEndCut = ShipProfile_ProfileHasEndCut(body);

    std::vector<tag_t> baseFaces, markingFaces, kernelBaseFaces;
    SPT_FindFacesByMarkType(body, baseMarkType, markingMarkType, &baseFaces, &markingFaces);
    if (baseFaces.empty() || markingFaces.empty())
        ERROR_raise(__FILE__, __LINE__, kBoundaryTopologyInvalid,
                    "Could not identify base faces or marking faces of profile.");
    SPT_ToKernelFaces(true, &kernelBaseFaces, baseFaces);

    std::vector<SptBoundaryCurve> records;
    // Deletes the records' B-curves on every way out, raised errors included. It holds a
    // reference, so records filled in later are covered too.
    struct Owned {
        std::vector<SptBoundaryCurve>& records;
        ~Owned() {
            for (SptBoundaryCurve& r : records)
                if (K::Alive(r.bcurve)) QG_ENTITY_delete(1, &r.bcurve);
        }
    } owned{records};
    SPT_CollectMarkingFaceCurves(face, kernelBaseFaces, baseMarkType, kernelTolerance, &records);
    if (records.size() < 2)
        ERROR_raise(__FILE__, __LINE__, kBoundaryTopologyInvalid, "Could not find outer loop of marking face.");

    // The base is the record with the smallest distance, the first one on a tie. If no edge
    // touches a base face, the nearest curve serves; two different curves touching base faces are
    // ambiguous and raise an error.
    std::size_t b = 0;
    int baseRecords = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].base) ++baseRecords;
        if (records[i].baseDistance < records[b].baseDistance) b = i;
    }
    if (baseRecords >= 2)
        ERROR_raise(__FILE__, __LINE__, kBoundaryTopologyInvalid, "Found multiple base curves on marking face.");
    if (records[b].curveClass == QG_CLASS_line)
        ERROR_raise(__FILE__, __LINE__, kFaceNotBent, "Baseline of marking face is linear.");

    // The value records.size() means that no rim is chosen yet. At least two records exist, so the
    // loop replaces it.
    std::size_t r = records.size();
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i == b) continue;
        bool kept = true;
        // Each curve is aligned with the base before its deviation is measured, and the one
        // deviating least becomes the rim. Whether its direction was kept is stored for
        // SPT_ExtendCurvePair, which goes back to the unaligned curve.
        SMD_qg_bcurve_align(records[b].bcurve, &records[i].bcurve, &kept);
        records[i].sameDirection = kept;
        records[i].deviation = SPT_AskMeanCurveDeviation(records[b].bcurve, records[i].bcurve);
        if (r == records.size() || records[i].deviation < records[r].deviation) r = i;
    }
    const SptBoundaryCurve& base = records[b];
    const SptBoundaryCurve& rim = records[r];

    SptEndFrame frame1, frame2;
    SPT_AskProfileEndFrames(base.bcurve, rim.bcurve, &frame1, &frame2);
    bool atEnd1 = false, atEnd2 = false;
    const int role = SPT_AskMarkingFaceEndRole(face, markingFaces, frame1.origin, frame2.origin, &atEnd1, &atEnd2);

    tag_t baseOut = NULL_TAG, rimOut = NULL_TAG;
    auto within = [](double x, double low, double high) { return x >= low && x <= high; };
    // The rim has to run from 0 to 1, while the base may fall short by up to 0.04 at either end. A
    // base from 0.02 to 0.98 is taken whole, one starting at 0.05 is rebuilt below. With an end
    // cut, this holds only for a face between two others.
    if ((!hasEndCut || role == 0) && base.curveClass == QG_CLASS_bcurve && rim.curveClass == QG_CLASS_bcurve &&
        std::fabs(rim.start) <= kBoundaryEps && std::fabs(rim.end - 1) <= kBoundaryEps &&
        within(base.start, -kBoundaryEps, 0.0400000001) && within(base.end, 0.9599999999, 1.0000000001)) {
        // The curves already span the profile: taken whole.
        KernelCurves made;
        made.tags.push_back(BCurveOver(base.curve, 0, 1, kernelTolerance));
        made.tags.push_back(BCurveOver(rim.curve, 0, 1, kernelTolerance));
        bool kept = true;
        SMD_qg_bcurve_align(made.tags[0], &made.tags[1], &kept);
        baseOut = HostCurveOf(made.tags[0]);
        rimOut = HostCurveOf(made.tags[1]);
    } else {
        std::vector<tag_t> end1, end2;
        // The end cut groups count only at free ends. Where another marking face adjoins, the
        // group is cleared and the face's own edges between base and rim take its place below.
        if (role >= 1) {
            SPT_SeparateEndCutGroups(&end2, body, frame1, frame2, &end1);
            if (!atEnd1) end1.clear();
            if (!atEnd2) end2.clear();
        }
        if (end1.empty() || end2.empty()) {
            std::vector<tag_t> edges1, edges2;
            SPT_SplitEndCutFacesByCurveEnds(face, base, rim, &edges1, &edges2);
            // Filled for each end separately, so a group already found at one end is not replaced
            // by the edges.
            if (end1.empty()) end1 = edges1;
            if (end2.empty()) end2 = edges2;
        }
        if (end1.empty() && end2.empty())
            ERROR_raise(__FILE__, __LINE__, kBoundaryTopologyInvalid, "Could not identify marking face ends.");
        // The small addition keeps the extension longer than either end's diagonal and above zero.
        // Diagonals of 0.03 and 0.05 give 0.051, and the measuring planes then lie 0.102 beyond
        // the end origins.
        const double extension = std::max(Diagonal(end1), Diagonal(end2)) + 0.001;
        // An end without entities is neither extended nor trimmed, since there would be nothing to
        // place its trimming plane by.
        SPT_ExtendCurvePair(extension * Units::KernelToPart(), hasEndCut, tolerance, !end1.empty(), frame1.normal,
                            !end2.empty(), frame2.normal, base, rim, &baseOut, &rimOut);
        SPT_TrimBaseAndRimCurves(frame1, frame2, end1, end2, extension, !end1.empty(), !end2.empty(), baseOut, rimOut);
        SPT_ResampleCurve(&baseOut, tolerance);
        SPT_ResampleCurve(&rimOut, tolerance);
    }
    if (!baseOut || !rimOut)
        ERROR_raisef(__FILE__, __LINE__, kNoCurves, "Could not create base and/or rim curves (base %d, rim %d).",
                     static_cast<int>(baseOut), static_cast<int>(rimOut));
    *baseCurve = baseOut;
    *rimCurve = rimOut;
}

}  // namespace

// Returns 0 with both curves set, or an error code with both null. No exception of the
// Error::Exception kind from the reconstruction leaves this function.
int SPT_ReconstructBoundaryCurves(tag_t face, const char* baseMarkType, const char* markingMarkType,
                                  double tolerance, tag_t* rimCurve, tag_t* baseCurve) {
    *rimCurve = *baseCurve = NULL_TAG;
    if (!face || !baseMarkType || !*baseMarkType || !markingMarkType || !*markingMarkType) return kNoInput;
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "Ship::SPT_ReconstructBoundaryCurves");
    int code = 0;
    try {
        Reconstruct(face, baseMarkType, markingMarkType, tolerance, rimCurve, baseCurve);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        code = e.askCode();
        *rimCurve = *baseCurve = NULL_TAG;
        // Takes back the objects made since the mark, such as half-finished curves, which is why
        // the output tags are nulled as well.
        UNDO_ZAN_undo_to_mark(mark, nullptr);
    }
    // The mark is removed after success and failure alike. Its own code is reported only when the
    // reconstruction had none.
    const int closed = UNDO_ZAN_delete_mark(mark, nullptr);
    return code ? code : closed;
}

}  // namespace Ship
}  // namespace Vemo
