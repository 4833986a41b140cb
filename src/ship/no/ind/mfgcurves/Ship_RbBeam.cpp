// The inverse-bending engine: the run that restores the work part and layer
// and cleans up after itself, the gathering of the profile's faces, the
// plane geometry its placement steps are made of, and the boundary steps
// (bent faces, the planar fallback, margins and the split at S-bumps).
#include "ship/no/ind/mfgcurves/Ship_RbBeam.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/profiles/Ship_ProfileUtilities.h"
#include "vemo/surface_props.h"
#include "vemo/error.h"
#include "vemo/sm.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/mtx.h"
#include "vemo/attr.h"
#include "vemo/curve_eval.h"
#include "vemo/error_convert.h"
#include "vemo/kernel.h"
#include "vemo/loft.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/update.h"
#include "vemo/om_object.h"
#include "vemo/planar_curves.h"
#include "vemo/work_layer.h"
#include "vemo/feature_curves.h"
#include "vemo/die_utils.h"
#include "vemo/curve_edges.h"
#include "vemo/assembly_geometry.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kRbBeamSource = "src/ship/no/ind/Ship_RbBeam";

// A length of the engine in the part's units: millimetres, else inches.
struct RbPartLength {
    // The two values are rounded counterparts, not exact conversions: a step of 10 mm stands
    // beside 0.4 inch, which is 10.16 mm. A new length needs both values, since In picks one by
    // the part's units and never converts.
    double metric, inch;
    double In(const InverseBendingLines* feature) const { return feature->IsPartMetric() ? metric : inch; }
};
// The step between the stations along a boundary.
const RbPartLength kRbStationStep{10.0, 0.4};
// How near an inflection may lie to another, or to an end of the rim.
const RbPartLength kRbInflectionTolerance{0.0001, 4e-06};
// How far the rim must bulge off its chord to bend to a side.
const RbPartLength kRbBendSideTolerance{1.0, 0.04};

// Logs a curve the engine made for deletion at the end of the update and
// forgets it.
void RbBeamDropCurve(tag_t* curve) {
    // A tag whose object has already gone is not logged, just forgotten. Because the deletion
    // waits for the update, the curve still exists for the rest of the run after this call.
    if (*curve && OBJ_is_alive(*curve)) UPDATE_log_object_to_delete(*curve);
    *curve = NULL_TAG;
}

// Compares byte by byte after a length check, so texts of different length never match. The cast
// to unsigned char is needed because tolower is undefined for negative values, which a plain char
// holding a non-ASCII byte can have.
bool RbBeamSameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// The work part, the feature and the diagram coordinate system are set here and left alone by
// Reset, so one engine can prepare several profiles in turn. What belongs to a single profile gets
// its starting value from Reset.
RbBeam::RbBeam(PART_part* workPart_, InverseBendingLines* feature_, const InverseBendingLines::Csys& csys)
    : workPart(workPart_), feature(feature_), diagramCsys(csys) {
    Reset();
}

// Reset deletes the helper bodies and the evaluators' curves but merely forgets the bending lines,
// so lines made by a successful run outlive the engine.
RbBeam::~RbBeam() { Reset(); }

// Gives the neutral curve's evaluator unless the feature measures on the base line or there is no
// feature. The reference points at a member, and Reset deletes the curve behind it, so it must not
// be kept from one profile to the next.
const SptCurveEvaluator& RbBeam::MeasuringEvaluator() const {
    return feature && feature->GetNeutralMethod() != InverseBendingLines::BaseLine ? neutralEvaluator
                                                                                   : baseEvaluator;
}

// Removes the sign itself and keeps what follows, so "a%20b" becomes "a20b". In a printf-style
// format, such as ERROR_raisef takes, a sign left in a file name would be read as the start of a
// conversion.
std::string RbBeam::StripPercentSigns(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '%') out += c;
    return out;
}

// Deletes at once, not at the end of the update. The check for live bodies allows for one that has
// gone already, and clearing the list and the tag makes a second call do nothing, which Reset
// relies on after a failed run has cleaned up.
void RbBeam::DeleteTemporaryBodies() {
    for (tag_t& body : temporaryBodies)
        if (Kernel::Alive(body)) QG_ENTITY_delete(1, &body);
    temporaryBodies.clear();
    if (Kernel::Alive(crossSection)) QG_ENTITY_delete(1, &crossSection);
    crossSection = NULL_TAG;
}

// Works from the faces back to their bodies. The bodies are collected first and in a set, because
// several cut faces can belong to one body, and once that body is deleted its other faces can no
// longer be asked for it.
void RbBeam::DeleteCutFaceBodies() {
    std::set<tag_t> bodies;
    for (tag_t face : cutFaces) {
        tag_t body = NULL_TAG;
        if (Kernel::Alive(face) && QG_FACE_ask_body(face, &body) == 0 && body) bodies.insert(body);
    }
    for (tag_t body : bodies) {
        tag_t b = body;
        if (Kernel::Alive(b)) QG_ENTITY_delete(1, &b);
        // The body also leaves the list of temporary bodies, so that DeleteTemporaryBodies does
        // not meet a tag that no longer stands for it.
        temporaryBodies.erase(std::remove(temporaryBodies.begin(), temporaryBodies.end(), body),
                              temporaryBodies.end());
    }
    cutFaces.clear();
}

// Never returns a null tag: an error code and a missing copy both raise, with the caller's text as
// the message. The new curve belongs to the caller and is independent of what later happens to the
// source.
tag_t RbBeam::CopyCurve(tag_t curve, const char* text) {
    tag_t copy = NULL_TAG;
    if (GEN_QGTPAD_curve_copy(curve, &copy) || !copy) ERROR_raise(kRbBeamSource, __LINE__, 674359, text);
    return copy;
}

// Multiply a length in part units by this to get kernel units, divide to come back: with a factor
// of 0.001, 250 becomes 0.25. The work part's own scale is preferred; the general one serves when
// there is no work part.
double RbBeam::KernelScale() const {
    return workPart ? PART_ask_kernel_scale(workPart) : Units::PartToKernel();
}

// Meant for a failed run and needed before the next Reset, since Reset drops these tags without
// deleting the curves and they could not be found again afterwards.
void RbBeam::DeleteMadeCurves() {
    for (tag_t& line : bendingLines) RbBeamDropCurve(&line);
    bendingLines.clear();
    RbBeamDropCurve(&markingFaceBaseCurve);
    RbBeamDropCurve(&neutralCurve);
}

// Treats two kinds of members differently. Tags of results in the part, such as bending lines,
// diagram objects and the table note, are just forgotten, so the objects stay. Helpers of the
// calculation, meaning temporary bodies, the cross-section and the curves held by evaluators and
// segments, are deleted. Whoever wants a result removed must do so before calling this.
void RbBeam::Reset() {
    profileBody = NULL_TAG;
    profilePart = NULL_TAG;
    profileName.clear();
    partFileName.clear();
    messageHeader.clear();
    baselineFaces.clear();
    cutFaces.clear();
    markingFaces.clear();
    bendingLines.clear();
    diagramSplines.clear();
    diagramLines.clear();
    diagramTexts.clear();
    tableRows.clear();
    rowsPerSpline.clear();
    tableNote = NULL_TAG;
    markingFaceBaseCurve = NULL_TAG;
    neutralCurve = NULL_TAG;
    DeleteTemporaryBodies();
    // Origin at zero with the identity matrix, so the section's axes coincide with the absolute
    // ones until a cross-section is made.
    crossSectionCsys = InverseBendingLines::Csys{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    for (SptCurveEvaluator* e : {&rimEvaluator, &baseEvaluator, &neutralEvaluator}) e->DeleteCurve();
    for (auto* list : {&rimSegments, &baseSegments}) {
        for (SptCurveEvaluator& e : *list) e.DeleteCurve();
        list->clear();
    }
    for (double& v : cutFaceBox) v = 0.0;
    markingFaceLoops.clear();
    isoDirection = 0;
    baseSide = 0;
    markingFaceHeight = 0.0;
    marginBaseStart = marginBaseEnd = marginRimStart = marginRimEnd = Math::Point3{};
    marginStartDirection = marginEndDirection = Math::Vector3{};
    directionSign = 1.0;
    warnings.clear();
    profileTwisted = false;
}

// Returns 670016 when the profile has no kernel body or the body has no faces, otherwise 0, even
// with an empty list: Prepare checks each list itself to name the missing identifier. The lists
// hold kernel faces, although the role is read from the host face. If both identifiers are equal
// but for case, a face lands in both lists.
int RbBeam::CollectProfileFaces(tag_t profile, std::vector<tag_t>* baseline, std::vector<tag_t>* marking) const {
    baseline->clear();
    marking->clear();
    const tag_t body = Kernel::Of(profile);
    const std::vector<tag_t> faces = body ? Kernel::BodyFaces(body) : std::vector<tag_t>();
    if (faces.empty()) return 670016;
    const std::string baseId = feature->GetBaselineFaceIdentifier();
    const std::string markId = feature->GetOppositeFaceIdentifier();
    const bool occurrence = OCC_is_occurrence(profile);
    for (tag_t face : faces) {
        tag_t host = Kernel::HostOf(face);
        // For a profile seen through an assembly, the host face is replaced by its occurrence
        // under the same part occurrence as the profile, so the attribute is read in the profile's
        // own context. A face without an occurrence there is passed over.
        if (host && occurrence) host = OCC_find_occurrence(OCC_ask_part_occ(profile), host);
        if (!host) continue;
        UString role;
        // A face without the attribute is no error; bodies have many faces that play neither role.
        if (!SHIP_UTILS_GetAttributeValue(host, "MK_TYPE", &role)) continue;
        const std::string text = role.utf8_str();
        if (RbBeamSameIgnoringCase(text, baseId)) baseline->push_back(face);
        if (RbBeamSameIgnoringCase(text, markId)) marking->push_back(face);
    }
    return 0;
}

// Prepares one profile from start to end and raises on failure; Run turns the exception into a
// code and cleans up. The order matters: gathering fills the loops that BuildBoundaryCurves walks,
// that call fills the rim and base segments and the cut faces, and the placement steps need all of
// them to make bending lines.
void RbBeam::Prepare(tag_t profile) {
    Reset();
    profileBody = profile;
    UString name;
    if (SHIP_UTILS_GetAttributeValue(profile, "SA_NAME", &name) && name.byte_length()) profileName = name.utf8_str();
    // The part is taken from the prototype, so for a profile in an assembly the attribute set at
    // the end goes to the part that owns the geometry, not to the assembly.
    PART_part* part = PART_ask_part_of_object(Kernel::Prototype(profile));
    profilePart = part ? OM::OM_ask_object_tag(part) : NULL_TAG;
    partFileName = SPT_AskPartFileName(profile);
    messageHeader = profileName + "; " + StripPercentSigns(partFileName);

    std::vector<tag_t> marking;
    // A nonzero code means there were no faces to look at; the two checks after it tell which of
    // the roles was not found on the faces that exist.
    if (int code = CollectProfileFaces(profile, &baselineFaces, &marking))
        ERROR_raise(kRbBeamSource, __LINE__, code, "Unable find faces by attribute names");
    if (baselineFaces.empty())
        ERROR_raisef(kRbBeamSource, __LINE__, 670016, "Baseline faces with attribute name <%s> missing",
                     feature->GetBaselineFaceIdentifier());
    if (marking.empty())
        ERROR_raisef(kRbBeamSource, __LINE__, 670016, "Marking faces with attribute name <%s> missing",
                     feature->GetOppositeFaceIdentifier());
    GatherMarkingFaces(marking);
    const Plane beamPlane = BuildBoundaryCurves();
    // There is normally one pair of segments and one more for each split at an S-bump. Rim and
    // base are cut at the same number of places, so the same index gives matching pieces. Each
    // piece gets its own middle plane and its own set of lines, and the results collect in
    // bendingLines.
    for (std::size_t i = 0; i < rimSegments.size(); ++i) {
        const Plane mid = AskMidSectionPlane(baseSegments[i], rimSegments[i], beamPlane);
        if (feature->GetMethod() == InverseBendingLines::NumberOfCurves) {
            const int count = feature->GetNumberOfCurves();
            // Zero passes this check. PlaceLinesByCount then gets no chords for 0, goes on to 1
            // and, if one chord fits, makes a single line with the warning for a raised count.
            if (count < 0 || count > kRbMaxBendingLines)
                ERROR_raisef(kRbBeamSource, __LINE__, 670348, "The number of curves %d is not between 0 and %d.", count,
                             kRbMaxBendingLines);
            PlaceLinesByCount(count, beamPlane, mid, baseSegments[i], rimSegments[i]);
        }
        else
            PlaceLinesByTangent(beamPlane, mid, feature->GetMethod() == InverseBendingLines::FillingCoefficient,
                                baseSegments[i], rimSegments[i]);
    }
    // Set after the last line has been placed, so a profile whose preparation raised earlier does
    // not get the mark from this run.
    if (profilePart) Attr::SetUserAttribute(profilePart, "", "SHIP_INVERSE_BEND", Attr::Value(UString("PRESENT")));
    // The cut faces are used by CreateBendingLine up to the last segment, so their bodies cannot
    // go before the loop has ended.
    DeleteCutFaceBodies();
}

namespace {

// Whether the kernel face lies on a B-spline surface.
bool RbGatherOnBSurface(tag_t face) {
    // A dead face, a failed query and a face without a surface count as not lying on a B-spline
    // surface, which leads GatherMarkingFaces to treat the faces without extending them.
    tag_t surf = NULL_TAG;
    if (!Kernel::Alive(face) || QG_FACE_ask_surf(face, &surf) || !surf) return false;
    return Kernel::ClassOf(surf) == QG_CLASS_bsurf;
}

// The surface parameters on the host face of a kernel position, or false.
bool RbGatherFaceParameters(tag_t hostFace, const double kernelPoint[3], double toPart, double uv[2]) {
    // The kernel position is brought to part units first, because the host's parameter query works
    // in those. A null host face gives false, and uv has a meaning only when the result is true.
    const double at[3] = {kernelPoint[0] * toPart, kernelPoint[1] * toPart, kernelPoint[2] * toPart};
    double onFace[3];
    return hostFace && MODL_ask_face_parm(hostFace, at, uv, onFace) == 0;
}

// The two smaller extents of the face's tight non-aligned box, added.
double RbGatherThinExtents(tag_t face) {
    // Measures how thick a face is regardless of how it lies in space. With extents of 200, 12 and
    // 0.5 the result is 12.5: the long side is ignored, so a long sliver still counts as thin. A
    // failed query gives 0, which makes the caller leave the face out.
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    QG_NABOX_t box{};
    if (QG_TOPOL_find_nabox(1, &face, nullptr, &options, &box)) return 0.0;
    double e[3] = {box.box[3] - box.box[0], box.box[4] - box.box[1], box.box[5] - box.box[2]};
    std::sort(e, e + 3);
    return e[0] + e[1];
}

}  // namespace

double RbBeam::AskDistanceToFaces(const std::vector<tag_t>& faces, const Math::Point3& point) {
    return SPT_AskDistanceToEntities(point, faces);
}

// Finds which surface parameter runs across the profile's height by watching the distance to the
// baseline faces. The result iso is 1 when the height runs along u and 0 when it runs along v;
// side is 1 when the baseline lies at the high end of that parameter. Raises when the face has no
// usable parameter box.
void RbBeam::AskIsoDirectionFromBox(tag_t face, const std::vector<tag_t>& baseline, int* iso, int* side) const {
    if (!face || baseline.empty())
        ERROR_raise(kRbBeamSource, __LINE__, 3686105, "Missing marking face or base face");
    QG_UVBOX_t box{};
    tag_t surf = NULL_TAG;
    if (QG_FACE_find_uvbox(face, &box) || QG_FACE_ask_surf(face, &surf) || !surf)
        ERROR_raise(kRbBeamSource, __LINE__, 3686105, "Marking face has 0.0 parameter range");
    const double u0 = box.param[0], v0 = box.param[1], du = box.param[2] - u0, dv = box.param[3] - v0;
    if (du <= 1e-10 || dv <= 1e-10)
        ERROR_raise(kRbBeamSource, __LINE__, 3686105, "Marking face has 0.0 parameter range");
    auto distanceAt = [&](double u, double v) {
        double p[3];
        QG_SURF_eval(surf, u, v, 0, 0, false, p);
        return AskDistanceToFaces(baseline, Math::Point3{p[0], p[1], p[2]});
    };
    // Each difference is taken on the middle line of the box from 10 to 90 percent, clear of the
    // borders. If the distance goes from 5 to 6 along u and from 40 to 4 along v, the changes are
    // 1 and -36: v wins, so iso is 0, and as the distance falls, side is 1. A tie goes to u.
    const double changeV = distanceAt(u0 + 0.5 * du, v0 + 0.9 * dv) - distanceAt(u0 + 0.5 * du, v0 + 0.1 * dv);
    const double changeU = distanceAt(u0 + 0.9 * du, v0 + 0.5 * dv) - distanceAt(u0 + 0.1 * du, v0 + 0.5 * dv);
    double change = 0.0;
    if (std::fabs(changeU) < std::fabs(changeV)) {
        *iso = 0;
        change = changeV;
    } else {
        *iso = 1;
        change = changeU;
    }
    *side = change < 0 ? 1 : 0;
}

// Collects the marking faces with their edge loops and settles isoDirection and baseSide. If all
// faces lie on B-spline surfaces and the first shares an edge with a baseline face, both values
// come from that edge and smooth neighbours are added. Otherwise the given faces are taken as they
// are. At the end markingFaces and markingFaceLoops run in the same order.
void RbBeam::GatherMarkingFaces(const std::vector<tag_t>& faces) {
    std::set<tag_t> gathered(faces.begin(), faces.end());
    std::vector<tag_t> work(gathered.begin(), gathered.end());
    const double toKernel = KernelScale();
    const double toPart = 1.0 / toKernel;
    const double kernelTolerance = feature->GetDistanceTolerance() * toKernel;
    markingFaceLoops.clear();
    bool allBSurfaces = true;
    for (tag_t f : work)
        if (!RbGatherOnBSurface(f)) allBSurfaces = false;

    // The edges the first face shares with the first baseline face it meets.
    std::vector<tag_t> common;
    // The set sorts by tag, so the first face is the one with the lowest tag, not the first that
    // was found on the body.
    const tag_t firstHost = work.empty() ? NULL_TAG : Kernel::HostOf(work.front());
    for (tag_t b : baselineFaces) {
        std::vector<tag_t> shared;
        if (firstHost && SPT_AskCommonEdgesOfFaces(firstHost, Kernel::HostOf(b), &shared) && !shared.empty()) {
            common = shared;
            break;
        }
    }
    // Makes the edge loop of one face and returns its index. An index stays good while further
    // loops are added, whereas a reference into the vector might not.
    auto addLoop = [&](tag_t kernelFace) {
        SptFaceLoop loop(Kernel::HostOf(kernelFace));
        if (!loop.face || !loop.Initialize())
            ERROR_raise(kRbBeamSource, __LINE__, 3686105, "Failed to get marking face peripheral edges");
        markingFaceLoops.push_back(loop);
        return markingFaceLoops.size() - 1;
    };

    if (!allBSurfaces || common.empty()) {
        for (tag_t f : work) addLoop(f);
        // Both values start at 1 and are replaced by the distance test when the surfaces allow it,
        // that is, when the faces are B-spline surfaces but no edge shared with the baseline was
        // found. With another surface type among them they stay at 1.
        isoDirection = 1;
        baseSide = 1;
        if (allBSurfaces && !work.empty())
            AskIsoDirectionFromBox(work.front(), baselineFaces, &isoDirection, &baseSide);
    } else {
        // The base edge on the first face: which parameter stays constant
        // along it, and at which end of the other one it lies.
        tag_t curve = NULL_TAG;
        int curveClass = 0;
        double ends[2][3];
        QG_INTERVAL_t interval{};
        logical sense = false;
        const tag_t edge = Kernel::Of(common.front());
        if (QG_EDGE_ask_geometry(edge, true, &curve, &curveClass, ends, &interval, &sense) || !curve)
            ERROR_raise(kRbBeamSource, __LINE__, 690034, "Failed to get Lithon edge geometry");
        double a[2], b[2];
        // The ends of the edge come in kernel units, so they are scaled on the way to the host
        // face's parameters. a and b then hold the edge's two ends as u and v.
        if (!RbGatherFaceParameters(firstHost, ends[0], toPart, a) ||
            !RbGatherFaceParameters(firstHost, ends[1], toPart, b))
            ERROR_raise(kRbBeamSource, __LINE__, 690034, "Failed to get parameter values of marking face");
        const double surfaceTolerance = srfc1();
        // Which half of the face's parameter box the base edge lies in: the
        // surface's parameters need not run over [0, 1].
        QG_UVBOX_t box{};
        if (QG_FACE_find_uvbox(work.front(), &box))
            ERROR_raise(kRbBeamSource, __LINE__, 3686105, "Marking face has 0.0 parameter range");
        // If u does not change between the ends, the base edge runs along v and the height runs
        // along u. With ends at (1, 0) and (1, 1) in a box from 0 to 1, isoDirection becomes 1
        // and, as 1 is above the middle 0.5, baseSide becomes 1 as well.
        if (std::fabs(a[0] - b[0]) <= surfaceTolerance) {
            isoDirection = 1;
            baseSide = a[0] >= 0.5 * (box.param[0] + box.param[2]) - 1e-10 ? 1 : 0;
        } else {
            isoDirection = 0;
            baseSide = a[1] >= 0.5 * (box.param[1] + box.param[3]) - 1e-10 ? 1 : 0;
        }
        double referenceLength = 0.0;
        QG_CURVE_find_length(curve, interval, &referenceLength);
        referenceLength *= toPart;
        std::set<tag_t> endCuts;
        // The faces that cut the profile off at its ends are known beforehand, so that the growth
        // below does not run onto them where they join smoothly.
        for (tag_t host : ShipProfile_FindProfileEndCutFace(profileBody)) endCuts.insert(Kernel::Of(host));

        // The neighbours across smooth edges that continue the bent face.
        for (std::size_t i = 0; i < work.size(); ++i) {
            // The list grows while it is being walked: a neighbour added below is visited later,
            // gets its loop and can bring in neighbours of its own. That is why the loop goes by
            // index and reads the size anew each time. The set of gathered faces keeps a face from
            // being added twice, which also brings the growth to an end.
            const tag_t face = work[i];
            const std::size_t at = addLoop(face);
            if (!RbGatherOnBSurface(face)) continue;
            const SptFaceLoop loop = markingFaceLoops[at];
            for (unsigned k = 0; k < loop.Size(); ++k) {
                const SptEdge& e = loop.EdgeAt(k);
                const tag_t otherHost = SPT_AskOtherFaceOfEdge(loop.face, e.edge);
                const tag_t other = otherHost ? Kernel::Of(otherHost) : NULL_TAG;
                if (!other || gathered.count(other) || endCuts.count(other) || !RbGatherOnBSurface(other)) continue;
                logical smooth = false;
                // The angle is 5 degrees in radians. A sharper edge, or one that cannot be judged,
                // ends the marking area there.
                if (QG_EDGE_is_smooth(Kernel::Of(e.edge), 0.0872664625997164, &smooth) || !smooth) continue;
                // A sliver is not worth continuing onto: with a tolerance of 0.01 in part units,
                // the two smaller extents must add up to more than 0.1. The negated comparison
                // also turns away a value that is not a number.
                if (!(RbGatherThinExtents(other) > 10.0 * kernelTolerance)) continue;
                if (i == 0) {
                    const SptEdge& next = loop.EdgeAt(k + 1);
                    // From the first face the growth crosses just those edges that run along the
                    // height parameter, so it moves along the profile and not over the rim or the
                    // base. With isoDirection 0 the height is v, and the edge must therefore
                    // change in v between its start and the start of the next edge.
                    const bool acrossV = std::fabs(e.v - next.v) > surfaceTolerance;
                    if (acrossV != (isoDirection == 0)) continue;
                } else if (std::fabs(e.length - referenceLength) > surfaceTolerance) {
                    continue;
                }
                gathered.insert(other);
                work.push_back(other);
            }
        }
        // Loops in the order of the faces they belong to.
        std::vector<SptFaceLoop> ordered;
        for (tag_t f : gathered)
            for (const SptFaceLoop& l : markingFaceLoops)
                if (Kernel::Of(l.face) == f) ordered.push_back(l);
        markingFaceLoops = ordered;
    }
    markingFaces.assign(gathered.begin(), gathered.end());
}

// Returns 0 or an error code and lets none of the engine's own or standard exceptions out. A
// missing feature gives 690000 and a feature without a profile 3685054; in both cases nothing has
// been prepared. The work part and the work layer are put back after success and failure alike.
int RbBeam::Run() {
    // Noted before anything else happens, because the preparation may switch them and can be left
    // at any point by an exception.
    PART_part* workBefore = CONTEXT_ask_work_part();
    int layerBefore = 0;
    base_Layer_AskWork(&layerBefore);
    int status = 0;
    if (!feature) {
        status = 690000;
    } else if (const tag_t profile = feature->GetProfileTag(); !profile) {
        status = 3685054;
    } else {
        try {
            Prepare(profile);
        } catch (Error::Exception& e) {
            // The engine's error is acknowledged because it ends here: from now on it lives in the
            // returned code alone.
            e.Acknowledge();
            status = e.askCode();
        } catch (const std::exception&) {
            status = ERROR_HARDWARE_EXCEPTION;
        }
    }
    // A failed run leaves the kernel as it found it: every body it made for
    // one step goes now, not at the end of the update; the curves it made in
    // the part go with the update.
    if (status) {
        // The cut faces go first: their bodies are found through the face tags and taken off the
        // temporary list, and the next call deletes what is left on that list.
        DeleteCutFaceBodies();
        DeleteTemporaryBodies();
        DeleteMadeCurves();
    }
    if (CONTEXT_ask_work_part() != workBefore) CONTEXT_set_work_part_quiet(workBefore);
    int layerAfter = 0;
    base_Layer_AskWork(&layerAfter);
    // A layer of 0 means that none could be read at the start, and then nothing is restored.
    if (layerBefore && layerAfter != layerBefore) base_Layer_ChangeWork(layerBefore);
    return status;
}

}  // namespace Ship
}  // namespace Vemo

// --- Plane geometry of the placement steps -------------------------------------

namespace Vemo {
namespace Ship {

namespace {

// The placement steps' vectors; their arithmetic is the kernel helpers'.
using RbPlaceVec = Math::Vector3;
// The result points from b to a; the cross products further down depend on that order for their
// sign.
RbPlaceVec RbPlaceSub(const Math::Point3& a, const Math::Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RbPlaceVec RbPlaceOf(const Math::Vector3& v) { return v; }
double RbPlaceDot(const RbPlaceVec& a, const RbPlaceVec& b) {
    const double p[3] = {a.x, a.y, a.z}, q[3] = {b.x, b.y, b.z};
    return Kernel::Dot(p, q);
}
RbPlaceVec RbPlaceCross(const RbPlaceVec& a, const RbPlaceVec& b) {
    const double p[3] = {a.x, a.y, a.z}, q[3] = {b.x, b.y, b.z};
    double r[3];
    Kernel::Cross(p, q, r);
    return {r[0], r[1], r[2]};
}
double RbPlaceLength(const RbPlaceVec& a) {
    const double p[3] = {a.x, a.y, a.z};
    return Kernel::Length(p);
}
// Returns false for a vector too short to have a direction and then leaves it as it was. Callers
// that ignore the result therefore go on with the short vector, not with a unit one.
bool RbPlaceUnit(RbPlaceVec* a) {
    double p[3] = {a->x, a->y, a->z};
    if (!Kernel::Unitise(p, 1e-10)) return false;
    *a = {p[0], p[1], p[2]};
    return true;
}

}  // namespace

// Tells how curve a bends between t0 and t1 as seen from curve b: 1 when it bulges towards b, 2
// when it bulges away, 0 when it is straight within the tolerance or the interval is empty. The
// placement steps use it to choose the curve that carries the chords, BuildBoundaryCurves to find
// S-bumps.
int RbBeam::AskBendSide(const SptCurveEvaluator& a, const SptCurveEvaluator& b, double t0, double t1,
                        const Math::Vector3& normal, double tolerance) {
    if (t1 - 1e-10 < t0) return 0;
    const Math::Point3 a0 = a.Evaluate(t0).position, am = a.Evaluate(0.5 * (t0 + t1)).position,
                       a1 = a.Evaluate(t1).position;
    const RbPlaceVec n0 = RbPlaceOf(normal);
    RbPlaceVec n = RbPlaceCross(n0, RbPlaceSub(a1, a0));
    if (!RbPlaceUnit(&n)) return 0;
    // The signed distance of the middle point from the chord, measured in the plane of the
    // profile. For a curve from (0, 0) to (100, 0) with its middle at (50, 5) and an upward
    // normal, it is 5.
    const double h = RbPlaceDot(RbPlaceSub(am, a0), n);
    if (std::fabs(h) < tolerance - 1e-10) return 0;
    Math::Point3 p;
    Math::Vector3 t;
    if (!a.EvaluatePointAndTangent(a.GetLowerLimit(), &p, &t)) return 0;
    const Math::Point3 b0 = b.Evaluate(b.GetLowerLimit()).position;
    // The sign says on which side of a the other curve starts. In the same example, b starting at
    // (0, -40) gives a positive value, equal in sign to the 5, so the result is 2; b starting at
    // (0, 40) gives 1. Comparing signs makes the answer independent of which way the normal
    // points.
    const double s = RbPlaceDot(RbPlaceCross(RbPlaceSub(b0, p), RbPlaceOf(t)), n0);
    return (h < 0) == (s < 0) ? 2 : 1;
}

double RbBeam::Distance(const Math::Point3& a, const Math::Point3& b) {
    const double p[3] = {a.x, a.y, a.z}, q[3] = {b.x, b.y, b.z};
    return Kernel::Distance(p, q);
}

// The length of the cross product divided by the length of the direction, so the direction need
// not be a unit vector. For a line through the origin along (2, 0, 0) and the point (3, 4, 0) this
// is 8 / 2 = 4. Without a usable direction the line counts as a single point.
double RbBeam::DistancePointToLine(const Math::Point3& linePoint, const Math::Point3& point,
                                   const Math::Vector3& direction) {
    const RbPlaceVec d = RbPlaceOf(direction);
    const RbPlaceVec v = RbPlaceSub(point, linePoint);
    const double l = RbPlaceLength(d);
    if (l <= 1e-10) return RbPlaceLength(v);
    return RbPlaceLength(RbPlaceCross(v, d)) / l;
}

// True when the line meets the plane, including a line lying in it, where the given point serves
// as the meeting point. For a parallel line off the plane the result is false, yet at still
// receives the given point, so it is filled in either case.
bool RbBeam::IntersectLineWithPlane(const Math::Point3& planeOrigin, const Math::Vector3& planeNormal,
                                    const Math::Point3& point, const Math::Vector3& direction, Math::Point3* at) {
    SptCurvePoint hit;
    if (SptCurveEvaluator::IntersectLineWithPlane(planeOrigin, planeNormal, point, direction, &hit)) {
        if (at) *at = hit.position;
        return true;
    }
    // A line along the plane meets it everywhere or nowhere: the point
    // stands for it.
    if (at) *at = point;
    const double o[3] = {planeOrigin.x, planeOrigin.y, planeOrigin.z}, n[3] = {planeNormal.x, planeNormal.y, planeNormal.z},
                 p[3] = {point.x, point.y, point.z};
    int on = 0;
    PLN3_is_point_on_plane(o, n, p, srfc1(), &on);
    return on != 0;
}

// Returns the position along the line in multiples of the direction, not as a length. With the
// origin at zero, direction (2, 0, 0) and point (3, 4, 0) it is 6 / 4 = 1.5 and the foot is (3, 0,
// 0). A direction of no length gives 0 and the point itself. Note the order of the arguments:
// direction, point, origin.
double RbBeam::ProjectPointOnLine(const Math::Vector3& direction, const Math::Point3& point,
                                  const Math::Point3& origin, Math::Point3* projected) {
    const RbPlaceVec d = RbPlaceOf(direction);
    const double dd = RbPlaceDot(d, d);
    if (dd <= 1e-20) {
        if (projected) *projected = point;
        return 0.0;
    }
    const double t = RbPlaceDot(RbPlaceSub(point, origin), d) / dd;
    if (projected) *projected = Math::Point3{origin.x + t * d.x, origin.y + t * d.y, origin.z + t * d.z};
    return t;
}

// Tests whether the marking area turns out of the plane it has at its start. That plane is spanned
// by the height at the start and the line to the rim's middle; at n stations the height direction
// must stay in it within the given angle. The first station beyond the limit decides.
bool RbBeam::ExceedsTwistAngle(const SptCurveEvaluator& base, const SptCurveEvaluator& rim, double degrees, int n) {
    // For unit vectors the product with the plane's normal is the sine of the tilt out of the
    // plane, so the limit is a sine too: 10 degrees give about 0.174.
    const double limit = std::sin(degrees * 0.01745329251994328);
    auto at = [](const SptCurveEvaluator& c, double t) {
        return c.Evaluate(c.GetLowerLimit() + (c.GetUpperLimit() - c.GetLowerLimit()) * t).position;
    };
    RbPlaceVec u = RbPlaceSub(at(base, 0), at(rim, 0)), v = RbPlaceSub(at(rim, 0.5), at(rim, 0));
    RbPlaceUnit(&u);
    RbPlaceUnit(&v);
    RbPlaceVec w = RbPlaceCross(u, v);
    // Without a clear starting plane no twist can be told, so the answer is false. Fewer than two
    // stations are turned away as well, since the parameter below divides by n - 1; with n = 5 the
    // stations are 0, 0.25, 0.5, 0.75 and 1.
    if (!RbPlaceUnit(&w) || n < 2) return false;
    for (int c = 0; c < n; ++c) {
        const double t = static_cast<double>(c) / (n - 1);
        RbPlaceVec d = RbPlaceSub(at(base, t), at(rim, t));
        if (!RbPlaceUnit(&d)) continue;
        const double dv[3] = {d.x, d.y, d.z}, wv[3] = {w.x, w.y, w.z};
        int perpendicular = 0;
        VEC3_is_perpendicular(dv, wv, limit, &perpendicular);
        if (!perpendicular) return true;
    }
    return false;
}

namespace {

Math::Point3 RbPlaceAt(const Math::Point3& p, const RbPlaceVec& d, double s) {
    return Math::Point3{p.x + s * d.x, p.y + s * d.y, p.z + s * d.z};
}
Math::Vector3 RbPlaceVector(const RbPlaceVec& v) { return Math::Vector3{v.x, v.y, v.z}; }

}  // namespace

// Builds the plane across the profile halfway between the middles of rim and base. Its normal runs
// along the profile, square to the height and to the beam normal, so the side of this plane on
// which a point lies tells which half of the profile it belongs to. The middles are taken by
// parameter, not by length.
RbBeam::Plane RbBeam::AskMidSectionPlane(const SptCurveEvaluator& base, const SptCurveEvaluator& rim,
                                         const Plane& beamPlane) {
    const Math::Point3 rm = rim.Evaluate(0.5 * (rim.GetLowerLimit() + rim.GetUpperLimit())).position;
    const Math::Point3 bm = base.Evaluate(0.5 * (base.GetLowerLimit() + base.GetUpperLimit())).position;
    RbPlaceVec d = RbPlaceSub(bm, rm);
    const double l = RbPlaceLength(d);
    RbPlaceUnit(&d);
    return Plane{RbPlaceAt(rm, d, 0.5 * l), RbPlaceVector(RbPlaceCross(d, RbPlaceOf(beamPlane.normal)))};
}

// The chord is treated as an endless line through a and b, so the meeting point may lie outside
// the stretch between them.
bool RbBeam::IntersectChordWithPlane(const Math::Point3& a, const Math::Point3& b, const Plane& plane,
                                     Math::Point3* at) {
    return IntersectLineWithPlane(plane.origin, plane.normal, a, RbPlaceVector(RbPlaceSub(b, a)), at);
}

// Lays n chords along one boundary. Chord i has its plane in planes[i] and its ends in ends[2 * i]
// and ends[2 * i + 1]. Both lists come back empty when n is below 1 or a single chord leaves the
// marking area, which PlaceLinesByCount takes as the sign to try one more.
void RbBeam::DistributeChords(int n, const Plane& beamPlane, const SptCurveEvaluator& base,
                              const SptCurveEvaluator& rim, std::vector<Plane>* planes,
                              std::vector<Math::Point3>* ends) const {
    planes->clear();
    ends->clear();
    if (n < 1) return;
    // The chords go on the outer curve of the bend, the one that bulges away from the other,
    // because a chord there falls inside the marking area. If the rim bulges towards the base,
    // that is the base; otherwise, and also when no bend can be told, it is the rim.
    const int side = AskBendSide(rim, base, rim.GetLowerLimit(), rim.GetUpperLimit(), beamPlane.normal, 1e-10);
    const SptCurveEvaluator& on = side == 1 ? base : rim;
    const SptCurveEvaluator& other = side == 1 ? rim : base;
    const double q = 1.0 / n, r = feature->GetNonlinearityCoefficient();
    const double otherLength = other.GetLengthBetween(other.GetLowerLimit(), other.GetUpperLimit());
    const double u = otherLength > 0 ? feature->AskOverlap() / 2 / otherLength : 0.0;
    for (int i = 0; i < n; ++i) {
        // The cuts are shifted towards the start by the nonlinearity coefficient, then each chord
        // is lengthened by u at its inner ends. With n = 4, a coefficient of 0.2 and no overlap,
        // the chords run 0 to 0.23125, to 0.4875, to 0.74375 and to 1. One chord's end and the
        // next one's start use the same shift, so without overlap there is no gap. The first start
        // and the last end are fixed at 0 and 1.
        const double a = i == 0 ? 0.0 : i * q - (n - i) * q * (r / 2) / n - u;
        const double b = i == n - 1 ? 1.0 : (i + 1) * q - (n - i - 1) * q * (r / 2) / n + u;
        const Math::Point3 pa = on.Evaluate(a).position, pb = on.Evaluate(b).position;
        // The plane contains the chord and the beam normal, so it stands upright on the marking
        // area and appears there as the chord's line.
        RbPlaceVec normal = RbPlaceCross(RbPlaceOf(beamPlane.normal), RbPlaceSub(pb, pa));
        RbPlaceUnit(&normal);
        const Plane chord{pa, RbPlaceVector(normal)};
        // A chord that crosses the other boundary leaves the marking area.
        double ka = 0, kb = 0;
        Math::Point3 ignored;
        other.GetClosestParameter(pa, &ka, &ignored);
        other.GetClosestParameter(pb, &kb, &ignored);
        const SptCurvePoint first = other.Evaluate(ka), last = other.Evaluate(kb);
        // A chord that dips over the other boundary usually meets it twice. Searching from the
        // first point to the middle and from the middle to the last finds either crossing, which
        // one search over the whole stretch might miss.
        const SptCurvePoint middle = other.Evaluate(ka + (kb - ka) / 2);
        SptCurvePoint crossing;
        if (other.IntersectPlaneBetween(chord.origin, chord.normal, first, middle, &crossing) ||
            other.IntersectPlaneBetween(chord.origin, chord.normal, middle, last, &crossing)) {
            planes->clear();
            ends->clear();
            return;
        }
        planes->push_back(chord);
        ends->push_back(pa);
        ends->push_back(pb);
    }
}

// Places lines one after another. From S on curve W each line is aimed to pass close by curve O,
// found by stepping stations along O until the view from S is tangent there. Where the line meets
// W again the next S is set, moved back by the overlap. When a line no longer meets W, it is run
// to the end of the area and the method returns.
void RbBeam::PlaceLinesByTangent(const Plane& beamPlane, const Plane& midSection, bool filling,
                                 const SptCurveEvaluator& base, const SptCurveEvaluator& rim) {
    const RbPlaceVec n0 = RbPlaceOf(beamPlane.normal);
    const double stepLength = kRbStationStep.In(feature);
    const int side = AskBendSide(rim, base, rim.GetLowerLimit(), rim.GetUpperLimit(), beamPlane.normal, 1e-10);
    // W carries the chords, O the tangents they reach.
    const SptCurveEvaluator& w = side == 1 ? base : rim;
    const SptCurveEvaluator& o = side == 1 ? rim : base;
    const double wLength = w.GetLengthBetween(w.GetLowerLimit(), w.GetUpperLimit());
    const double oLength = o.GetLengthBetween(o.GetLowerLimit(), o.GetUpperLimit());
    const double step = wLength > 0 ? stepLength / wLength : 0.0;
    // The step is a share of W's length: for 2005 mm and 10 mm stations there are 200 whole steps.
    // A curve without length gives no stations, and the loop below is then never entered.
    const int n = step > 0 ? static_cast<int>(std::floor(1.0 / step)) : 0;
    auto ahead = [&](const Math::Point3& p) {
        return RbPlaceDot(RbPlaceSub(p, midSection.origin), RbPlaceOf(midSection.normal)) >= -1e-10;
    };
    double sParam = 0.0;
    Math::Point3 far;
    // The lines start from whichever end of W lies on the positive side of the middle plane, so
    // the direction does not depend on how the curve happens to be parametrised. directionSign
    // records the choice for the steps below.
    if (ahead(w.Evaluate(0.0).position)) {
        sParam = 0.0;
        far = w.Evaluate(1.0).position;
        directionSign = 1.0;
    } else {
        sParam = 1.0;
        far = w.Evaluate(0.0).position;
        directionSign = -1.0;
    }
    double start = 0.0, tStep = step;
    Math::Point3 oFar = o.Evaluate(1.0).position;
    // O is tested on its own, because it may run the other way from W; its stations must start at
    // the same end of the profile as S.
    if (!ahead(o.Evaluate(0.0).position)) {
        start = 1.0;
        tStep = -step;
        oFar = o.Evaluate(0.0).position;
    }
    const double tol = feature->GetDistanceTolerance(), height = markingFaceHeight;
    // The gap kept between a line and the boundary it reaches towards. It is at least twice the
    // distance tolerance; with a filling coefficient of 0.9 and a height of 40 it is 4, so the
    // line uses 90 percent of the height. The cap at 85 percent of the height keeps Q, set off
    // from O by this gap, within the marking area.
    double offset = 2 * tol;
    if (filling && (1 - feature->GetFillingCoefficient()) * height > offset + 1e-10)
        offset = (1 - feature->GetFillingCoefficient()) * height;
    if (0.85 * height + 1e-10 < offset) offset = 0.85 * height;

    bool first = true;
    int turn = 0;
    Math::Point3 s = w.Evaluate(sParam).position;
    for (int i = 0; i < n;) {
        // The last station is the other boundary's end itself: a whole
        // number of steps falls short of it, and the last line, aimed at the
        // tangent there, would run on past it out of the marking area.
        const double t = i == n - 1 ? (tStep > 0 ? 1.0 : 0.0) : start + (i + 1) * tStep;
        Math::Point3 c;
        Math::Vector3 tangent;
        o.EvaluatePointAndTangent(t, &c, &tangent);
        const RbPlaceVec tv = RbPlaceOf(tangent);
        RbPlaceVec v = RbPlaceSub(s, c);
        if (i != n - 1) {
            if (!RbPlaceUnit(&v)) {
                ++i;
                continue;
            }
            // The limit is the cosine of about 0.1 degrees: above it the view from S runs along
            // the tangent and this station is taken. Below it, the side to which the tangent turns
            // is compared with the station before. As long as the side stays the same the search
            // goes on; a change means that the tangent point was passed between the two stations,
            // and the current one serves.
            if (std::fabs(RbPlaceDot(tv, v)) <= 0.9999984769133) {
                const int thisTurn = RbPlaceDot(n0, RbPlaceCross(v, tv)) >= 0 ? 1 : 2;
                if (!turn || turn == thisTurn) {
                    turn = thisTurn;
                    ++i;
                    continue;
                }
            }
        }
        // A line from S that just reaches the tangent at C.
        turn = 0;
        RbPlaceVec d = RbPlaceCross(n0, tv);
        if (side == 1) d = RbPlaceVec{-d.x, -d.y, -d.z};
        // Q lies off the tangent point C by the gap, on the side of W, that is, inside the marking
        // area. Both the choice of curves and the running direction would turn the cross product
        // round, so both enter the sign. The line from S is then laid through Q and not through C.
        const Math::Point3 q = RbPlaceAt(c, d, directionSign < 0 ? -offset : offset);
        RbPlaceVec cutNormal = RbPlaceCross(n0, RbPlaceSub(q, s));
        RbPlaceUnit(&cutNormal);
        Plane cut{q, RbPlaceVector(cutNormal)};
        // The search for the next meeting with W starts one step away from S, because the plane
        // passes through S itself and would otherwise be found there at once. Running backwards,
        // the range is 0 to one step below S.
        const double lo = directionSign > 0 ? sParam + std::fabs(step) : 0.0;
        const double hi = directionSign > 0 ? 1.0 : sParam - std::fabs(step);
        SptCurvePoint x;
        const bool crossed = lo < hi && w.IntersectPlaneBetween(cut.origin, cut.normal, w.Evaluate(lo), w.Evaluate(hi), &x);
        if (!crossed) {
            // If even the first line reaches the end, one line is enough for the profile, and it
            // is aimed straight at W's far end, not past Q.
            if (first) {
                RbPlaceVec aim = RbPlaceCross(n0, RbPlaceSub(far, s));
                RbPlaceUnit(&aim);
                cut = Plane{s, RbPlaceVector(aim)};
            }
            Math::Point3 end;
            // The line ends where it meets the closing line through the far ends of both curves,
            // so it stops at the end of the marking area.
            IntersectChordWithPlane(far, oFar, cut, &end);
            CreateBendingLine(s, end, beamPlane, first);
            return;
        }
        CreateBendingLine(s, x.position, beamPlane, first);
        first = false;
        // The overlap is turned into a share of O's length and taken off against the running
        // direction, so the next line starts a little before the last one ended.
        const double dv = (oLength > 0 ? feature->AskOverlap() / oLength : 0.0) * directionSign;
        sParam = x.parameter - dv;
        Math::Point3 sNext;
        Math::Vector3 wTangent;
        w.EvaluatePointAndTangent(sParam, &sNext, &wTangent);
        s = sNext;
        SptCurvePoint across;
        int j = 5;
        // The stations on O that lie beside or behind the new S cannot be the next tangent point.
        // The plane square to W at S shows how far along O that is, and j counts the steps up to
        // there. If the plane misses O, five are skipped.
        if (o.IntersectPlane(s, wTangent, &across)) {
            j = 1;
            const double sign = tStep > 0 ? 1.0 : -1.0;
            for (int k = 1; i + k < n && (across.parameter - (t + k * tStep)) * sign >= 1e-10; ++k) ++j;
        }
        // Near the end a full skip would leave no station for the last line, so half of the
        // remaining ones are skipped instead: with n = 100, i = 90 and j = 12, j becomes 5 and the
        // search goes on at 96. The extra 1 in the next step makes each pass advance.
        if (i + j >= n) j = (n - i) / 2;
        i += j + 1;
    }
    // Reached when the stations run out before a line has come to the end of the area, or when
    // there were none from the start.
    ERROR_raise(kRbBeamSource, __LINE__, 670065, "Method Auto/Filling Coeffient - Tangent not found");
}

// Tries the wanted number first and then up to nine more, since more and shorter chords stay
// closer to the curve and are less likely to leave the marking area. For a count of 3 the last try
// is 12. A raised number is a warning and the lines are still made; without any fitting number the
// run fails.
void RbBeam::PlaceLinesByCount(int count, const Plane& beamPlane, const Plane& midSection,
                               const SptCurveEvaluator& base, const SptCurveEvaluator& rim) {
    const Math::Point3 b0 = base.Evaluate(base.GetLowerLimit()).position;
    // The sign is taken from the base's start here, not from the curve carrying the chords as in
    // PlaceLinesByTangent.
    directionSign = RbPlaceDot(RbPlaceSub(b0, midSection.origin), RbPlaceOf(midSection.normal)) < -1e-10 ? -1.0 : 1.0;
    std::vector<Plane> planes;
    std::vector<Math::Point3> ends;
    int n = count;
    for (; n <= count + 9; ++n) {
        DistributeChords(n, beamPlane, base, rim, &planes, &ends);
        if (!planes.empty()) break;
    }
    if (planes.empty())
        ERROR_raisef(kRbBeamSource, __LINE__, 3686104,
                     "Method Curve Count - Curve count undercharged. Increasing to %d failed", count + 9);
    if (n != count) warnings.push_back(3686103);
    for (std::size_t i = 0; i < planes.size(); ++i) CreateBendingLine(ends[2 * i], ends[2 * i + 1], beamPlane, i == 0);
}

// Turns a chord in the boundary plane into a curve on the profile: a sheet standing on the chord
// is intersected with the cut faces and the longest intersection becomes the bending line. Points
// come in part units and are worked on in kernel units. The start is passed by value because the
// first line may have it moved to a corner.
void RbBeam::CreateBendingLine(Math::Point3 start, const Math::Point3& end, const Plane& beamPlane, bool first) {
    if (cutFaces.empty()) ERROR_raise(kRbBeamSource, __LINE__, 670016, "Cutting plane creation failed");
    const double tol = feature->GetDistanceTolerance();
    if (first) {
        // A line starting on an end line of the marking area starts at its corner.
        if (DistancePointToLine(marginBaseStart, start, marginStartDirection) <= tol)
            start = Distance(start, marginBaseStart) <= Distance(start, marginRimStart) ? marginBaseStart
                                                                                          : marginRimStart;
        else if (DistancePointToLine(marginBaseEnd, start, marginEndDirection) <= tol)
            start = Distance(start, marginBaseEnd) <= Distance(start, marginRimEnd) ? marginBaseEnd : marginRimEnd;
    }
    const double k = KernelScale();
    const Math::Point3 p{start.x * k, start.y * k, start.z * k}, e{end.x * k, end.y * k, end.z * k};
    RbPlaceVec d = RbPlaceSub(e, p);
    const double length = RbPlaceLength(d);
    // If start and end coincide there is no direction to cut along, and no line is made; this is
    // not reported.
    if (!RbPlaceUnit(&d)) return;
    double box[6];
    // The box of the cut faces is widened to take in both ends of the chord, so its diagonal is an
    // upper bound for how far the faces can lie from the chord.
    for (int i = 0; i < 6; ++i) box[i] = cutFaceBox[i];
    for (const Math::Point3& q : {p, e}) {
        const double c[3] = {q.x, q.y, q.z};
        for (int i = 0; i < 3; ++i) {
            box[i] = std::min(box[i], c[i]);
            box[i + 3] = std::max(box[i + 3], c[i]);
        }
    }
    const double diagonal = std::sqrt((box[3] - box[0]) * (box[3] - box[0]) + (box[4] - box[1]) * (box[4] - box[1]) +
                                      (box[5] - box[2]) * (box[5] - box[2]));
    RbPlaceVec axis = RbPlaceCross(RbPlaceOf(beamPlane.normal), d);
    RbPlaceUnit(&axis);
    const Math::Point3 centre = RbPlaceAt(p, d, 0.5 * length);
    // The sheet's normal is the axis, and its first side runs along the chord with exactly the
    // chord's length, so the line cannot run on past its ends. The other side, along the beam
    // normal, gets twice the diagonal and a little more and therefore passes right through the
    // faces.
    const QG_AXIS2_sf_t basis = {{centre.x, centre.y, centre.z}, {axis.x, axis.y, axis.z}, {d.x, d.y, d.z}};
    tag_t sheet = NULL_TAG;
    if (QG_BODY_create_sheet_rectangle(length, 2 * (diagonal + 0.003), &basis, &sheet) || !sheet)
        ERROR_raise(kRbBeamSource, __LINE__, 670016, "Cutting plane creation failed");
    // Listed while it exists, so that the cleanup of a failed run finds it. The removal below
    // takes the last entry, which means that nothing else may be added to the list in between.
    temporaryBodies.push_back(sheet);
    const std::vector<tag_t> sheetFaces = Kernel::BodyFaces(sheet);
    const double kernelTol = tol * k;
    tag_t longest = NULL_TAG;
    double longestLength = 0.0, secondLength = 0.0;
    for (tag_t face : cutFaces) {
        int n = 0;
        tag_t* curves = nullptr;
        // A face that cannot be intersected is left out; an error is raised only if no curve is
        // found on any face.
        if (sheetFaces.empty() || INT_wq_face_face(sheetFaces.front(), face, kernelTol, &n, &curves)) continue;
        for (int i = 0; i < n; ++i) {
            QG_INTERVAL_t iv{};
            QG_CURVE_ask_interval(curves[i], &iv);
            double l = 0.0;
            QG_CURVE_find_length(curves[i], iv, &l);
            tag_t drop = curves[i];
            // Keeps the longest curve and deletes the others as it goes, while remembering the
            // second length. With lengths 5, 80 and 30, the 5 is kept first, then replaced and
            // deleted when 80 comes, and 30 is deleted at once; the second length ends at 30.
            if (l > longestLength) {
                secondLength = longestLength;
                drop = longest;
                longest = curves[i];
                longestLength = l;
            } else if (l > secondLength) {
                secondLength = l;
            }
            if (drop) QG_ENTITY_delete(1, &drop);
        }
        SM_free(curves);
    }
    QG_ENTITY_delete(1, &sheet);
    temporaryBodies.pop_back();
    if (!longest) ERROR_raise(kRbBeamSource, __LINE__, 670016, "Cutting plane creation failed");
    QG_INTERVAL_t iv{};
    QG_CURVE_ask_interval(longest, &iv);
    bendingLines.push_back(CURVE_create_from_kernel(longest, iv.value));
    // Another piece of real length means that the sheet met the faces in more than one stretch and
    // part of the line is missing from the result, which the user is told by a warning.
    if (secondLength > kernelTol + 1e-10) warnings.push_back(672089);
}

// Joins the curves into one running from 0 to 1. On failure it returns a null tag and sets status:
// 671469 for an empty list, 674503 when joining or reading the result fails, otherwise the code of
// the last step. The input curves stay with the caller.
tag_t RbBeam::JoinCurves(const std::vector<tag_t>& curves, double distanceTolerance, double angleTolerance,
                         int* status) {
    *status = 0;
    if (curves.empty()) {
        *status = 671469;
        return NULL_TAG;
    }
    // A single curve comes back as it is, several as a new joined one.
    const tag_t joined = SPT_JoinCurves(curves, distanceTolerance, angleTolerance);
    if (!joined) {
        *status = 674503;
        return NULL_TAG;
    }
    // The steps after read the boundary at 0, 0.5 and 1, whatever range the
    // curve had.
    SptCurveEvaluator e;
    tag_t unit = NULL_TAG;
    if (!e.Initialize(joined)) {
        *status = 674503;
    } else {
        *status = CRV_create_unit_piece(joined, e.GetLowerLimit(), e.GetUpperLimit(), &unit);
        if (*status) unit = NULL_TAG;
    }
    e.Reset();
    // With one input the joined curve is that input and belongs to the caller, so it may be logged
    // here just when it was newly made.
    if (curves.size() > 1) UPDATE_log_entity_to_delete(joined);
    return unit;
}

// Point and plane are in kernel units; BuildBoundaryCurves converts both ways. Raises for an empty
// list and when no distance is found.
RbBeam::Plane RbBeam::AskNearestFacePlane(const std::vector<tag_t>& faces, const Math::Point3& point) {
    // If the surface yields no normal, the plane stays at the given point with the absolute Z
    // direction as its normal.
    Plane plane{point, {0, 0, 1}};
    if (faces.empty()) ERROR_raise(kRbBeamSource, __LINE__, 690007, "Face is missing for distance calculation.");
    const double at[3] = {point.x, point.y, point.z};
    QG_TOPOL_range_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_range_bound_none;
    int result = 0;
    QG_range_array_1_t range{};
    if (QG_TOPOL_range_array_vector(static_cast<int>(faces.size()), faces.data(), at, &options, &result, &range) ||
        result != QG_range_result_found)
        ERROR_raise(kRbBeamSource, __LINE__, 690007, "Unable to calculate distance from faces to point.");
    const tag_t face = faces[range.index];
    tag_t surf = NULL_TAG;
    QG_FACE_ask_surf(face, &surf);
    // The nearest point may lie on the face's boundary: its parameters are
    // asked of the surface.
    double p[3], normal[3], uv[2];
    if (surf && QG_SURF_parameterise_vector(surf, range.range.end.vector, uv) == 0 &&
        QG_SURF_eval_with_normal(surf, uv[0], uv[1], 0, 0, false, p, normal) == 0) {
        plane.origin = Math::Point3{p[0], p[1], p[2]};
        plane.normal = Math::Vector3{normal[0], normal[1], normal[2]};
    }
    return plane;
}

// Builds the boundaries the lines are placed between. Rim and base curves are made per face and
// joined, the cut faces are made, and the plane of the beam is taken from them. Both curves are
// then projected into that plane, the rim's inflections are found, and the margins are taken off.
// It leaves one pair of segments, or several at S-bumps, and returns the plane in part units.
RbBeam::Plane RbBeam::BuildBoundaryCurves() {
    const double tol = feature->GetDistanceTolerance();
    const std::string baseId = feature->GetBaselineFaceIdentifier(), markId = feature->GetOppositeFaceIdentifier();
    std::vector<tag_t> baseCurves, rimCurves;
    bool planarSeen = false;
    // The faces' curves go once joined, or with the failed run.
    auto dropFaceCurves = [&] {
        for (tag_t c : baseCurves) UPDATE_log_entity_to_delete(c);
        for (tag_t c : rimCurves) UPDATE_log_entity_to_delete(c);
    };
    try {
        for (std::size_t li = 0; li < markingFaceLoops.size(); ++li) {
            const SptFaceLoop& loop = markingFaceLoops[li];
            const tag_t kernelFace = Kernel::Of(loop.face);
            tag_t surf = NULL_TAG;
            if (kernelFace) QG_FACE_ask_surf(kernelFace, &surf);
            const bool planar = surf && Kernel::ClassOf(surf) == QG_CLASS_plane;
            tag_t rim = NULL_TAG, base = NULL_TAG;
            if (!planar) {
                // A bent face after a planar one ends the boundary.
                if (planarSeen) break;
                BuildBentFaceCurves(li, baseCurves, &rim, &base);
                baseCurves.push_back(base);
                rimCurves.push_back(rim);
                continue;
            }
            planarSeen = true;
            const int first = SPT_ReconstructBoundaryCurves(loop.face, baseId.c_str(), markId.c_str(), tol, &rim, &base);
            // The first attempt's code is kept beside the fallback's. If it said that the face is
            // straight, that is the message the user needs, whatever code the fallback ended with.
            if (first)
                if (const int code = ReconstructPlanarBoundary(loop.face, &rim, &base)) {
                    // A face found straight stays straight, whatever the fallback misses.
                    if (first == 3686109) ERROR_raise(kRbBeamSource, __LINE__, first, "The marking face is not bent");
                    ERROR_raise(kRbBeamSource, __LINE__, code,
                                "Unable to re-construct base and rim curves on marking face.");
                }
            if (!rim || !base)
                ERROR_raise(kRbBeamSource, __LINE__, 671432,
                            "Unable to re-construct base and rim curves on marking face.");
            baseCurves.push_back(base);
            rimCurves.push_back(rim);
        }
        // The joined curves go with their evaluators (Reset), the copy of
        // the base with the failed run.
        int status = 0;
        // Gaps between neighbouring faces may be 300 times the distance tolerance, so 0.01 allows
        // 3 in part units. The curves come from separate faces and need not meet exactly.
        const tag_t base = JoinCurves(baseCurves, 300 * tol, 20.0, &status);
        if (!base) ERROR_raise(kRbBeamSource, __LINE__, status ? status : 671469, "Failed to join base side boundary");
        if (!baseEvaluator.Initialize(base))
            ERROR_raise(kRbBeamSource, __LINE__, 674359, "Failed to initialize curve evaluator");
        // A separate copy is kept as a result of the run, because the curve in the evaluator is
        // deleted by the next Reset.
        markingFaceBaseCurve = CopyCurve(base, "Failed to copy the base curve");
        const tag_t rim = JoinCurves(rimCurves, 300 * tol, 20.0, &status);
        if (!rim) ERROR_raise(kRbBeamSource, __LINE__, status ? status : 671469, "Failed to join rim side boundary");
        if (!rimEvaluator.Initialize(rim))
            ERROR_raise(kRbBeamSource, __LINE__, 674359, "Failed to initialize curve evaluator");
    } catch (...) {
        dropFaceCurves();
        throw;
    }
    dropFaceCurves();
    if (!baseEvaluator.IsValid(tol) || !rimEvaluator.IsValid(tol))
        ERROR_raise(kRbBeamSource, __LINE__, 3686105, "Valid base or rim curve could not be found");
    // The section is needed just where a neutral axis is measured; with the base line method it is
    // not made.
    if (feature->GetNeutralMethod() != InverseBendingLines::BaseLine) CreateProfileCrossSection();
    BuildCutFaces();

    const double k = KernelScale();
    const Math::Point3 rm = rimEvaluator.Evaluate(0.5).position, bm = baseEvaluator.Evaluate(0.5).position;
    RbPlaceVec d = RbPlaceSub(bm, rm);
    const double l = RbPlaceLength(d);
    RbPlaceUnit(&d);
    // The point halfway between the middles of rim and base picks the cut face in the middle of
    // the marking area, and the plane there stands for the whole beam.
    const Math::Point3 middle = RbPlaceAt(rm, d, 0.5 * l);
    Plane kernelPlane = AskNearestFacePlane(cutFaces, Math::Point3{middle.x * k, middle.y * k, middle.z * k});
    // The origin is a position and is scaled back to part units; the normal is a direction and
    // keeps its values.
    const Plane beamPlane{{kernelPlane.origin.x / k, kernelPlane.origin.y / k, kernelPlane.origin.z / k},
                          kernelPlane.normal};
    double height = 0.0;
    // A twisted profile goes on with its developed boundaries.
    if (!SPT_AskMinimumDistanceToPoint(baseEvaluator.GetCurve(), rimEvaluator.Evaluate(0.0).position, &height, nullptr))
        ERROR_raise(kRbBeamSource, __LINE__, 690007, "Unable to calculate distance from curve at point");
    // Measured at one place, from the rim's start to the nearest point of the base.
    // PlaceLinesByTangent derives its gap from it for the whole length.
    markingFaceHeight = height;

    const double origin[3] = {beamPlane.origin.x, beamPlane.origin.y, beamPlane.origin.z};
    const double normal[3] = {beamPlane.normal.x, beamPlane.normal.y, beamPlane.normal.z};
    tag_t projected[2] = {NULL_TAG, NULL_TAG};  // rim, base
    const tag_t sources[2] = {rimEvaluator.GetCurve(), baseEvaluator.GetCurve()};
    // A failed projection takes the projections made before with it.
    auto dropProjected = [&] {
        for (tag_t c : projected)
            if (c) UPDATE_log_entity_to_delete(c);
    };
    for (int i = 0; i < 2; ++i) {
        if (CRV_project_entity_onto_plane(sources[i], origin, normal, &projected[i]) || !projected[i]) {
            dropProjected();
            ERROR_raise(kRbBeamSource, __LINE__, 670416, "Project curve onto plane failed");
        }
        bool linear = false;
        CRV_is_entity_linear(projected[i], tol, &linear);
        // A boundary that is straight within the tolerance after projection has nothing to bend,
        // and the placement steps would find no bend side; the profile is rejected here.
        if (linear) {
            dropProjected();
            ERROR_raise(kRbBeamSource, __LINE__, 3686109, "The marking face is not bent");
        }
    }
    // For now the segments hold the whole projected curves. They are replaced at the end of this
    // method by curves with the margins taken off.
    rimSegments.emplace_back();
    baseSegments.emplace_back();
    if (!rimSegments.back().Initialize(projected[0]) || !baseSegments.back().Initialize(projected[1]))
        ERROR_raise(kRbBeamSource, __LINE__, 674359, "Failed to initialize curve evaluator");
    BuildNeutralCurve(beamPlane.normal);

    // Inflections of the rim where it changes the side it bends to.
    double matrix[9];
    MTX3_init_z(normal, matrix);
    int n = 0;
    double* params = nullptr;
    CRV_PROPS_calc_inflection_pts(projected[0], matrix, 0.0, 100.0, &n, &params);
    const std::vector<double> found(params, params + n);
    SM_free(params);
    std::vector<double> knots;
    tag_t kernelRim = NULL_TAG;
    if (pxcvpr1(projected[0], &kernelRim) == 0 && kernelRim) {
        QG_BCURVE_sf_t form{};
        if (Kernel::ClassOf(kernelRim) == QG_CLASS_bcurve && QG_BCURVE_ask(kernelRim, &form) == 0) {
            // The knots are copied because the arrays of the kernel form are freed right after.
            // They serve to discard inflections that fall on a knot; if the rim is not a B-spline
            // curve the list stays empty and none is discarded for that reason.
            knots.assign(form.knots, form.knots + form.n_knots);
            SM_free(form.vertex);
            SM_free(form.knot_mult);
            SM_free(form.knots);
        }
        QG_ENTITY_delete(1, &kernelRim);
    }
    const double ptol = kRbInflectionTolerance.In(feature);
    const SptCurveEvaluator& r = rimSegments.front();
    const std::vector<double> accepted = AcceptInflections(found, r.GetLowerLimit(), r.GetUpperLimit(), ptol, knots);
    std::vector<double> splits;
    if (!accepted.empty()) {
        const double sideTol = kRbBendSideTolerance.In(feature);
        // The inflections and the rim's end bound the intervals that are tested one by one for the
        // side they bend to.
        std::vector<double> bounds = accepted;
        bounds.push_back(r.GetUpperLimit());
        int last = 0;
        double t0 = r.GetLowerLimit();
        for (std::size_t i = 0; i < bounds.size(); ++i) {
            const int side = AskBendSide(r, baseSegments.front(), t0, bounds[i], beamPlane.normal, sideTol);
            // The bend changes side where the interval before ends.
            if (side && last && side != last) splits.push_back(t0);
            if (side) last = side;
            t0 = bounds[i];
        }
    }

    // Margins: the area must keep some height inside them.
    const double lower = feature->AskLowerMargin(), upper = feature->AskUpperMargin();
    const SptCurveEvaluator& b = baseSegments.front();
    const double hs = RbPlaceLength(RbPlaceSub(b.Evaluate(0.0).position, r.Evaluate(0.0).position));
    const double he = RbPlaceLength(RbPlaceSub(b.Evaluate(1.0).position, r.Evaluate(1.0).position));
    // The smaller of the heights at the two ends counts. With 60 and 55, a lower margin of 20 and
    // an upper one of 32, 3 remains; at a kernel factor of 0.001 the least allowed is 5, so this
    // profile is rejected.
    const double available = std::min(hs, he) - lower - upper;
    if (available < 0.005 / k)
        ERROR_raisef(kRbBeamSource, __LINE__, 3686110, "Marking area height minus upper and lower margins = %5.2f.",
                     available);
    // The base moves up by the lower margin, the rim down by the upper one.
    const tag_t baseMargin = OffsetBoundaryByMargin(lower, b, r, beamPlane.normal, &marginBaseStart,
                                                    &marginStartDirection, &marginBaseEnd, &marginEndDirection);
    tag_t rimMargin = NULL_TAG;
    try {
        rimMargin = OffsetBoundaryByMargin(upper, r, b, beamPlane.normal, &marginRimStart, nullptr, &marginRimEnd);
    } catch (...) {
        // The base's margin curve is held by no evaluator yet, so nothing else would remove it if
        // the rim's fails.
        UPDATE_log_entity_to_delete(baseMargin);
        throw;
    }
    if (splits.empty()) {
        for (auto* list : {&rimSegments, &baseSegments}) {
            // The references r and b point into these lists and must not be read from here on. The
            // projected curves are deleted with the evaluators that hold them.
            for (SptCurveEvaluator& e : *list) e.DeleteCurve();
            list->clear();
        }
        rimSegments.emplace_back();
        baseSegments.emplace_back();
        const bool rimOk = rimSegments.back().Initialize(rimMargin), baseOk = baseSegments.back().Initialize(baseMargin);
        if (!rimOk || !baseOk) {
            // A curve whose evaluator was initialised goes later with that evaluator; just the one
            // that was not taken up has to be logged here.
            if (!rimOk) UPDATE_log_entity_to_delete(rimMargin);
            if (!baseOk) UPDATE_log_entity_to_delete(baseMargin);
            ERROR_raise(kRbBeamSource, __LINE__, 674359, "Failed to initialize curve evaluator");
        }
    } else {
        warnings.push_back(3686101);
        // The splits are parameters of the projected rim, not of the margin curves, so that rim is
        // still needed while cutting. The old segments are moved aside to keep it in existence and
        // to leave the member lists empty for the pieces.
        SptCurveEvaluator baseEval, rimEval, projectedRim;
        const bool ok[3] = {baseEval.Initialize(baseMargin), rimEval.Initialize(rimMargin),
                            projectedRim.Initialize(projected[0])};
        // The projected curves leave with the margin curves.
        std::vector<SptCurveEvaluator> oldRim, oldBase;
        oldRim.swap(rimSegments);
        oldBase.swap(baseSegments);
        auto dropTemporaries = [&] {
            UPDATE_log_entity_to_delete(baseMargin);
            UPDATE_log_entity_to_delete(rimMargin);
            for (auto* list : {&oldRim, &oldBase})
                for (SptCurveEvaluator& e : *list) e.DeleteCurve();
        };
        const int codes[3] = {674359, 1321, 1327};
        for (int i = 0; i < 3; ++i)
            if (!ok[i]) {
                dropTemporaries();
                ERROR_raise(kRbBeamSource, __LINE__, codes[i], "Failed to initialize curve evaluator");
            }
        const bool split = SplitAtInflections(baseEval, rimEval, projectedRim, splits);
        // The evaluators let go of their curves before these are logged for deletion. The pieces
        // in the segments are new curves and do not depend on them.
        baseEval.Reset();
        rimEval.Reset();
        projectedRim.Reset();
        dropTemporaries();
        if (!split) ERROR_raise(kRbBeamSource, __LINE__, 3686102, "Splitting profile for S-bump handling failed");
    }
    return beamPlane;
}

// Takes a percentage of the larger of the two heights. A section reaching below its origin has a
// negative lower bound, and the distance is shifted down by it: 200, -10, 180 and 50 percent give
// 100 - 10 = 90. A positive bound has no effect.
double RbBeam::NeutralAxisDistance(double sectionHeight, double lowerBound, double faceHeight, double percent) {
    const double e = sectionHeight > faceHeight ? sectionHeight : faceHeight;
    double g = e * percent * 0.01;
    if (lowerBound < -1e-10) g += lowerBound;
    return g;
}

// Mixes the two curves by their control points, which requires both to be B-spline curves over [0,
// 1]; otherwise the result is a null tag and CreateNeutralCurve falls back to an offset. The
// fraction must lie within 0 and 1, and the negated test also turns away a value that is not a
// number.
tag_t RbBeam::BlendBoundaryCurves(double fraction, tag_t base, tag_t rim) {
    if (!(fraction >= 0 && fraction <= 1) || !base || !rim) return NULL_TAG;
    tag_t kb = NULL_TAG, kr = NULL_TAG, blended = NULL_TAG;
    auto unitBCurve = [](tag_t k) {
        QG_INTERVAL_t iv{};
        QG_CURVE_ask_interval(k, &iv);
        return Kernel::ClassOf(k) == QG_CLASS_bcurve && std::fabs(iv.value[0]) <= 1e-10 &&
               std::fabs(iv.value[1] - 1.0) <= 1e-10;
    };
    if (pxcvpr1(base, &kb) == 0 && pxcvpr1(rim, &kr) == 0 && unitBCurve(kb) && unitBCurve(kr) &&
        SMD_qg_bcurve_convex_comb(kb, kr, fraction, &blended) == 0 && blended) {
        const double unit[2] = {0.0, 1.0};
        blended = CURVE_create_from_kernel(blended, unit);
    } else {
        if (blended) QG_ENTITY_delete(1, &blended);
        blended = NULL_TAG;
    }
    // These are kernel curves made from the two inputs for this step and go on every path that
    // made them; the inputs themselves are untouched.
    if (kb) QG_ENTITY_delete(1, &kb);
    if (kr) QG_ENTITY_delete(1, &kr);
    return blended;
}

// Makes the curve at distance a from the base, measured at the start. Within the tolerance of the
// base or the rim it is a copy of that curve; between them it is a blend, or an offset where no
// blend can be made. The result is a new curve in each case, so deleting it leaves the boundaries
// intact.
tag_t RbBeam::CreateNeutralCurve(double a, const SptCurveEvaluator& base, const SptCurveEvaluator& rim,
                                 const Math::Vector3& normal) const {
    const double tol = feature->GetDistanceTolerance();
    Math::Point3 b0;
    Math::Vector3 t0;
    base.EvaluatePointAndTangent(base.GetLowerLimit(), &b0, &t0);
    const Math::Point3 r0 = rim.Evaluate(rim.GetLowerLimit()).position;
    const double h0 = Distance(b0, r0);
    if (std::fabs(a) <= tol) return CopyCurve(base.GetCurve(), "Failed to copy the base curve");
    if (std::fabs(a - h0) <= tol) return CopyCurve(rim.GetCurve(), "Failed to copy the rim curve");
    const double t = a / h0;
    if (t > 1e-10 && t < 0.9999999999)
        if (const tag_t blended = BlendBoundaryCurves(t, base.GetCurve(), rim.GetCurve())) return blended;
    // The offset is taken from the nearer curve to keep it short: at height 40, a = 30 is 10 back
    // from the rim and not 30 up from the base. Values below 0 or above the height, for which no
    // blend is tried, come here too.
    const bool fromRim = std::fabs(a) > std::fabs(a - h0);
    double d = fromRim ? a - h0 : a;
    const RbPlaceVec side = RbPlaceCross(RbPlaceOf(t0), RbPlaceSub(r0, b0));
    // The offset's positive side depends on the base's running direction and on the normal. The
    // cross product shows whether it points towards the rim, and the sign is turned if it does
    // not.
    if (RbPlaceDot(side, RbPlaceOf(normal)) < 0) d = -d;
    const double n[3] = {normal.x, normal.y, normal.z};
    tag_t offset = NULL_TAG;
    ZAZUVO_UTILS_create_offset_curve(fromRim ? rim.GetCurve() : base.GetCurve(), d, n, tol,
                                     feature->GetAngleTolerance(), &offset);
    if (!offset) ERROR_raise(kRbBeamSource, __LINE__, 670282, "Could not offset the base curve to create neutral axis");
    return offset;
}

}  // namespace Ship
}  // namespace Vemo

// --- Boundary steps: bent faces, the planar fallback, margins, S-bumps ------------

namespace Vemo {
namespace Ship {

namespace {

// The curve object as a new one over [0, 1]; the old one is logged for
// deletion. 0 when it cannot be made.
tag_t RbBoundUnitRange(tag_t curve) {
    // The given curve is used up whatever happens, also when no new one could be made, so the
    // caller must not touch it afterwards.
    SptCurveEvaluator e;
    tag_t unit = NULL_TAG;
    if (e.Initialize(curve) && CRV_create_unit_piece(curve, e.GetLowerLimit(), e.GetUpperLimit(), &unit)) unit = NULL_TAG;
    e.Reset();
    UPDATE_log_entity_to_delete(curve);
    return unit;
}

// Both curves over [0, 1] (the engine reads boundaries at 0, 0.5 and 1):
// 0, or 674259 with neither made.
int RbBoundUnitPair(tag_t rimIn, tag_t baseIn, tag_t* rim, tag_t* base) {
    // Both are converted before either is checked, so both inputs are used up even when the first
    // fails.
    const tag_t r = RbBoundUnitRange(rimIn), b = RbBoundUnitRange(baseIn);
    if (r && b) {
        *rim = r;
        *base = b;
        return 0;
    }
    for (tag_t c : {r, b})
        if (c) UPDATE_log_entity_to_delete(c);
    return 674259;
}

}  // namespace

// Takes the rim and base of one bent face as curves of constant surface parameter. The first face
// uses isoDirection and baseSide as gathered; a later one has its own surface parameters, so both
// are worked out again. The base curve of the first face serves as the reference, which is why
// faces must come in order. Raises on failure and then leaves no curve behind.
void RbBeam::BuildBentFaceCurves(std::size_t loopIndex, const std::vector<tag_t>& baseCurves, tag_t* rim,
                                 tag_t* base) const {
    *rim = *base = NULL_TAG;
    const SptFaceLoop& loop = markingFaceLoops[loopIndex];
    const tag_t kernelFace = Kernel::Of(loop.face);
    QG_UVBOX_t box{};
    if (!kernelFace || QG_FACE_find_uvbox(kernelFace, &box))
        ERROR_raise(kRbBeamSource, __LINE__, 3686105, "Marking face has 0.0 parameter range");
    int iso = isoDirection, side = baseSide;
    if (loopIndex > 0) {
        // Derived again from the edge this face shares with another marking
        // face: it runs across the profile's height.
        std::vector<tag_t> shared;
        for (tag_t other : markingFaces) {
            if (other == kernelFace) continue;
            if (SPT_AskCommonEdgesOfFaces(loop.face, Kernel::HostOf(other), &shared) && !shared.empty()) break;
            shared.clear();
        }
        // The loop's size stands for not found.
        unsigned at = loop.Size();
        for (unsigned k = 0; !shared.empty() && k < loop.Size(); ++k)
            if (loop.EdgeAt(k).edge == shared.front()) at = k;
        if (at == loop.Size())
            ERROR_raise(kRbBeamSource, __LINE__, 674887, "Could not find common edges on marking faces");
        const SptEdge& a = loop.EdgeAt(at);
        const SptEdge& b = loop.EdgeAt(at + 1);
        // The shared edge runs across the height, so the parameter that changes more along it is
        // the height parameter: 1 for u, 0 for v.
        iso = std::fabs(b.v - a.v) <= std::fabs(b.u - a.u) ? 1 : 0;
        double da = 0.0, db = 0.0;
        if (baseCurves.empty() || !SPT_AskMinimumDistanceToPoint(baseCurves.front(), a.vertex, &da, nullptr))
            ERROR_raise(kRbBeamSource, __LINE__, 690007, "Unable to calculate distance to minimum point");
        if (!SPT_AskMinimumDistanceToPoint(baseCurves.front(), b.vertex, &db, nullptr))
            ERROR_raise(kRbBeamSource, __LINE__, 690007, "Unable to calculate distance to maximum point");
        // Decides by which end of the shared edge is nearer to the first base curve. If a has u =
        // 1 at distance 0 and b has u = 0 at distance 40, the high end is at the base and side
        // becomes 1.
        const double ha = iso == 1 ? a.u : a.v, hb = iso == 1 ? b.u : b.v;
        const double nearHigh = ha >= hb ? da : db, nearLow = ha >= hb ? db : da;
        side = nearHigh <= nearLow ? 1 : 0;
    }
    // The height parameter, measured over the face's box from 0 to 1.
    const double lo = iso == 1 ? box.param[0] : box.param[1], hi = iso == 1 ? box.param[2] : box.param[3];
    if (!(hi - lo > 1e-10)) ERROR_raise(kRbBeamSource, __LINE__, 3686105, "Marking face has 0.0 parameter range");
    auto height = [&](const SptEdge& e) { return ((iso == 1 ? e.u : e.v) - lo) / (hi - lo); };
    // The base at the high end puts the rim at height 0, and the other way round; the two bounds
    // always add up to 1.
    const double rimBound = side == 1 ? 0.0 : 1.0, baseBound = 1.0 - rimBound;
    double rimA[2] = {0, 0}, rimB[2] = {0, 0};
    const double tolerance = srfc1();
    for (unsigned k = 0; k < loop.Size(); ++k) {
        const SptEdge& a = loop.EdgeAt(k);
        const SptEdge& b = loop.EdgeAt(k + 1);
        // The first edge with both ends at the rim's height gives the curve's limits. If there is
        // none, both points stay at zero and the check for identical points below raises.
        if (std::fabs(height(a) - rimBound) <= tolerance && std::fabs(height(b) - rimBound) <= tolerance) {
            rimA[0] = a.u;
            rimA[1] = a.v;
            rimB[0] = b.u;
            rimB[1] = b.v;
            break;
        }
    }
    // The base points lie across the face from the rim's, at the base bound.
    const int h = iso == 1 ? 0 : 1;
    double baseA[2] = {rimA[0], rimA[1]}, baseB[2] = {rimB[0], rimB[1]};
    // Just the height coordinate is replaced, so the base covers the same stretch along the
    // profile as the rim, even where the face's own base edge is shorter or longer.
    if (rimA[0] != rimB[0] || rimA[1] != rimB[1]) baseA[h] = baseB[h] = lo + baseBound * (hi - lo);
    auto same = [](const double* p, const double* q) {
        return std::fabs(p[0] - q[0]) <= 1e-10 && std::fabs(p[1] - q[1]) <= 1e-10;
    };
    if (same(rimA, rimB)) ERROR_raise(kRbBeamSource, __LINE__, 671067, "Trim parameters on rim are identical");
    if (same(baseA, baseB)) ERROR_raise(kRbBeamSource, __LINE__, 671067, "Trim parameters on base are identical");
    tag_t r = SPT_CreateIsoCurveOnFace(loop.face, rimA[0], rimA[1], rimB[0], rimB[1], false);
    if (r) r = RbBoundUnitRange(r);
    if (!r) ERROR_raise(kRbBeamSource, __LINE__, 671276, "Failed to create iso curve on rim");
    tag_t b = SPT_CreateIsoCurveOnFace(loop.face, baseA[0], baseA[1], baseB[0], baseB[1], false);
    if (b) b = RbBoundUnitRange(b);
    if (!b) {
        UPDATE_log_entity_to_delete(r);
        ERROR_raise(kRbBeamSource, __LINE__, 671276, "Failed to create iso curve on base");
    }
    *rim = r;
    *base = b;
}

// The fallback for a planar face, working from its curved edges. With two of them, one is the rim
// and the other the base. With more, the longest is the rim and the base is drawn beside it.
// Returns 0 with both curves over [0, 1], or an error code with neither.
int RbBeam::ReconstructPlanarBoundary(tag_t face, tag_t* rim, tag_t* base) const {
    *rim = *base = NULL_TAG;
    std::vector<tag_t> common;
    for (tag_t b : baselineFaces) {
        std::vector<tag_t> shared;
        if (SPT_AskCommonEdgesOfFaces(face, Kernel::HostOf(b), &shared) && !shared.empty()) {
            common = shared;
            break;
        }
    }
    if (common.empty()) return 3686105;
    SptFaceLoop loop(face);
    if (!loop.Initialize()) return 3686105;
    std::vector<tag_t> edges;
    std::vector<double> lengths;
    std::size_t longest = 0;
    for (unsigned k = 0; k < loop.Size(); ++k) {
        const SptEdge& e = loop.EdgeAt(k);
        tag_t curve = NULL_TAG;
        int curveClass = 0;
        double ends[2][3];
        QG_INTERVAL_t interval{};
        logical sense = false;
        // Edges on straight lines or other curve types are passed over, which drops the straight
        // end edges of the face.
        if (QG_EDGE_ask_geometry(Kernel::Of(e.edge), false, &curve, &curveClass, ends, &interval, &sense) || !curve ||
            Kernel::ClassOf(curve) != QG_CLASS_bcurve)
            continue;
        // longest is a position in the lists of accepted edges, not in the loop, since edges in
        // between may have been skipped.
        if (edges.empty() || e.length > lengths[longest]) longest = edges.size();
        edges.push_back(e.edge);
        lengths.push_back(e.length);
    }
    if (edges.size() < 2) return 3686105;
    const double tol = feature->GetDistanceTolerance();
    const double tolerances[2] = {tol, tol};
    const double surfaceTolerance = srfc1();
    if (edges.size() == 2) {
        std::vector<tag_t> curves;
        if (CURVE_create_from_edges(2, edges.data(), CURVE_EDGES_SEPARATE, tolerances, &curves) || curves.size() < 2) {
            for (tag_t c : curves) UPDATE_log_entity_to_delete(c);
            return 674259;
        }
        // Two edges that bound the same stretch are about equally long. A difference of more than
        // 10 percent, such as 1000 against 880, means that they are not rim and base of one
        // another.
        if (std::fabs(lengths[0] - lengths[1]) > 0.1 * std::max(lengths[0], lengths[1]) + surfaceTolerance) {
            for (tag_t c : curves) UPDATE_log_entity_to_delete(c);
            return 3686105;
        }
        double distance = 0.0;
        tag_t nearest = NULL_TAG;
        Math::Point3 p, q;
        // Without a nearest curve neither can be told for the base.
        if (!SPT_AskClosestEntityToEntity(curves, common.front(), &distance, &nearest, &p, &q) ||
            (nearest != curves[0] && nearest != curves[1])) {
            for (tag_t c : curves) UPDATE_log_entity_to_delete(c);
            return 690007;
        }
        const tag_t nearer = nearest;
        return RbBoundUnitPair(nearer == curves[0] ? curves[1] : curves[0], nearer, rim, base);
    }
    // The base runs at the face's height from the longest edge, on the side
    // of the baseline.
    tag_t r = NULL_TAG;
    // The new curve r is the rim. Each return below that gives up must log it first, as no
    // evaluator deletes it.
    if (CURVE_create_from_edge(edges[longest], tolerances, &r) || !r) return 674259;
    SptCurveEvaluator e;
    if (!e.Initialize(r)) {
        UPDATE_log_entity_to_delete(r);
        return 674359;
    }
    tag_t curve = NULL_TAG;
    int curveClass = 0;
    double ends[2][3];
    QG_INTERVAL_t interval{};
    logical sense = false;
    const double toPart = 1.0 / KernelScale();
    double h = 0.0;
    if (QG_EDGE_ask_geometry(Kernel::Of(common.front()), false, &curve, &curveClass, ends, &interval, &sense)) {
        UPDATE_log_entity_to_delete(r);
        return 690034;
    }
    // One end of the edge shared with the baseline stands for the base's position; its distance
    // from the rim is the height at which the base is drawn.
    const Math::Point3 vertex{ends[0][0] * toPart, ends[0][1] * toPart, ends[0][2] * toPart};
    if (!SPT_AskMinimumDistanceToPoint(r, vertex, &h, nullptr)) {
        UPDATE_log_entity_to_delete(r);
        return 690007;
    }
    // A vertex lying on the longest edge gives no height, and base and rim would coincide.
    if (std::fabs(h) < surfaceTolerance) {
        UPDATE_log_entity_to_delete(r);
        return 3686105;
    }
    double middle[3], normal[3];
    PX_face_ask_normal_at_midpoint(face, middle, normal);
    const RbPlaceVec n{normal[0], normal[1], normal[2]};
    double t = 0.0;
    Math::Point3 c;
    Math::Vector3 tangent;
    e.GetClosestParameter(vertex, &t, &c);
    e.EvaluatePointAndTangent(t, &c, &tangent);
    RbPlaceVec w = RbPlaceCross(n, RbPlaceOf(tangent));
    RbPlaceUnit(&w);
    // w points sideways from the rim within the face. If the vertex lies on its other side, the
    // height is made negative, so that each point below is set off towards the baseline.
    if (RbPlaceDot(RbPlaceSub(vertex, c), w) < 0) h = -h;
    const double length = e.GetLength();
    const double step = length > 0 ? kRbStationStep.In(feature) / length : 0.0;
    const int k = step > 0 ? static_cast<int>(std::floor(1.0 / step)) : 0;
    std::vector<Math::Point3> points;
    const double lower = e.GetLowerLimit(), span = e.GetUpperLimit() - lower;
    for (int j = 1; j <= k; ++j) {
        Math::Point3 p;
        Math::Vector3 tj;
        // A station without a tangent is passed over, and the spline runs through the others. For
        // a rim of 1205 mm there are 120 stations, each set off square to the rim at its own
        // place, so the base follows the bend at a constant height.
        if (!e.EvaluatePointAndTangent(lower + j * step * span, &p, &tj)) continue;
        RbPlaceVec wj = RbPlaceCross(n, RbPlaceOf(tj));
        RbPlaceUnit(&wj);
        points.push_back(RbPlaceAt(p, wj, h));
    }
    const tag_t spline = SPT_CreateSplineThroughPoints(points, false, false, true);
    if (!spline) {
        UPDATE_log_entity_to_delete(r);
        return 674259;
    }
    return RbBoundUnitPair(r, spline, rim, base);
}

// Moves a boundary towards the opposite one by the margin, within the beam plane, and returns a
// new curve over [0, 1]. Also gives the corners of the remaining area and the directions of its
// end lines, which CreateBendingLine uses to place the first line's start. The input curves are
// not changed.
tag_t RbBeam::OffsetBoundaryByMargin(double distance, const SptCurveEvaluator& curve,
                                     const SptCurveEvaluator& opposite, const Math::Vector3& normal,
                                     Math::Point3* startPoint, Math::Vector3* startDirection, Math::Point3* endPoint,
                                     Math::Vector3* endDirection) const {
    const double tol = feature->GetDistanceTolerance();
    Math::Point3 p0;
    Math::Vector3 t0;
    curve.EvaluatePointAndTangent(curve.GetLowerLimit(), &p0, &t0);
    const Math::Point3 p1 = curve.Evaluate(curve.GetUpperLimit()).position;
    const Math::Point3 q0 = opposite.Evaluate(opposite.GetLowerLimit()).position;
    const Math::Point3 q1 = opposite.Evaluate(opposite.GetUpperLimit()).position;
    RbPlaceVec v = RbPlaceSub(q0, p0), w = RbPlaceSub(q1, p1);
    RbPlaceUnit(&v);
    RbPlaceUnit(&w);
    // The corners lie on the lines joining the curves' ends, at the margin's distance from this
    // curve. They are set before the early return, so they are right for a margin of zero as well.
    if (startPoint) *startPoint = RbPlaceAt(p0, v, distance);
    if (startDirection) *startDirection = Math::Vector3{v.x, v.y, v.z};
    if (endPoint) *endPoint = RbPlaceAt(p1, w, distance);
    if (endDirection) *endDirection = Math::Vector3{w.x, w.y, w.z};
    // Without a margin a copy is made and not the curve itself returned, because the caller
    // deletes the projected curve and keeps the result.
    if (std::fabs(distance) <= tol) return CopyCurve(curve.GetCurve(), "Failed to initialize curve evaluator");
    const RbPlaceVec n = RbPlaceOf(normal);
    double d = distance;
    // Turns the offset towards the opposite curve when the curve's direction and the normal would
    // send it outwards.
    if (RbPlaceDot(RbPlaceCross(RbPlaceOf(t0), v), n) < 0) d = -d;
    const double nn[3] = {n.x, n.y, n.z};
    tag_t offset = NULL_TAG;
    const double angle = feature->GetAngleTolerance();
    // When the first attempt fails, what it may have left is logged and a second one is made with
    // 1 in place of 100; an error is raised only if that gives nothing either.
    if (DIE_ADD_offset_curve_2d(curve.GetCurve(), d, nn, tol, angle, 100, &offset) || !offset) {
        if (offset) UPDATE_log_entity_to_delete(offset);
        offset = NULL_TAG;
        if (DIE_ADD_offset_curve_2d(curve.GetCurve(), d, nn, tol, angle, 1, &offset)) offset = NULL_TAG;
    }
    if (!offset) ERROR_raise(kRbBeamSource, __LINE__, 670282, "Could not offset planar curve");
    // The offset runs from the line joining both curves' starts to the one
    // joining their ends: extended past them, trimmed back to them.
    auto capPlane = [&](const Math::Point3& at, const RbPlaceVec& across) {
        // Datum planes: what the trim takes.
        RbPlaceVec z = RbPlaceCross(n, across);
        RbPlaceUnit(&z);
        const double zz[3] = {z.x, z.y, z.z}, origin[3] = {at.x, at.y, at.z};
        return DPLANE_create(origin, zz);
    };
    const tag_t startCap = capPlane(p0, v), endCap = capPlane(p1, w);
    const double toPart = 1.0 / KernelScale();
    // Where an end line is not square to the curve, the offset may stop short of it. Lengthening
    // both ends first lets the trim planes meet the curve; with a kernel factor of 0.001 the
    // extension is 10 part units. Each step runs only if the one before it succeeded.
    int status = ZAZUVO_UTILS_extend_curve_linearly_in_plane(offset, 0.01 * toPart, false, nn);
    if (!status) status = ZAZUVO_UTILS_extend_curve_linearly_in_plane(offset, 0.01 * toPart, true, nn);
    if (!status) status = ZAZUVO_UTILS__trim_profile_extn(offset, startCap, endCap);
    // The cap planes serve the trim alone and go whether or not it succeeded.
    UPDATE_log_entity_to_delete(startCap);
    UPDATE_log_entity_to_delete(endCap);
    if (status) {
        UPDATE_log_entity_to_delete(offset);
        ERROR_raise(kRbBeamSource, __LINE__, 670282, "Could not offset planar curve");
    }
    tag_t smoothed = NULL_TAG;
    // Smoothing is an improvement and not a condition: if it fails, the trimmed offset is used as
    // it is.
    if (ZAZUVO_UTILS_curve_smooth(1, &offset, tol, &smoothed) == 0 && smoothed) {
        RM_set_sleep_state(offset, 1);
        UPDATE_log_entity_to_delete(offset);
        offset = smoothed;
    }
    // The engine reads boundaries at 0, 0.5 and 1.
    const tag_t unit = RbBoundUnitRange(offset);
    SptCurveEvaluator check;
    if (!unit || !check.Initialize(unit)) {
        if (unit) UPDATE_log_entity_to_delete(unit);
        ERROR_raise(kRbBeamSource, __LINE__, 674359, "Failed to initialize curve evaluator");
    }
    return unit;
}

std::vector<double> RbBeam::AcceptInflections(const std::vector<double>& parameters, double lower, double upper,
                                              double tolerance, const std::vector<double>& knots) {
    std::vector<double> accepted;
    double previous = lower;
    for (double t : parameters) {
        if (t < lower + tolerance || t > upper - tolerance || std::fabs(t - previous) <= tolerance) continue;
        if (std::any_of(knots.begin(), knots.end(), [t](double k) { return std::fabs(t - k) <= 1e-10; })) continue;
        accepted.push_back(t);
        previous = t;
    }
    return accepted;
}

// Cuts both margin curves at the same places and appends the pieces to baseSegments and
// rimSegments, which the caller has emptied. At each split a plane square to the projected rim is
// laid through the inflection and met with both curves. Returns false as soon as a plane misses a
// curve or a piece fails; pieces already appended stay in the lists and go with Reset.
bool RbBeam::SplitAtInflections(const SptCurveEvaluator& baseMargin, const SptCurveEvaluator& rimMargin,
                                const SptCurveEvaluator& projectedRim, const std::vector<double>& splits) {
    std::vector<double> baseCuts, rimCuts;
    for (double t : splits) {
        Math::Point3 p;
        Math::Vector3 tangent;
        if (!projectedRim.EvaluatePointAndTangent(t, &p, &tangent)) return false;
        SptCurvePoint onRim, onBase;
        if (!rimMargin.IntersectPlane(p, tangent, &onRim) || !baseMargin.IntersectPlane(p, tangent, &onBase))
            return false;
        rimCuts.push_back(onRim.parameter);
        baseCuts.push_back(onBase.parameter);
    }
    // Cutting needs ascending parameters, as each piece runs from one cut to the next.
    std::sort(rimCuts.begin(), rimCuts.end());
    std::sort(baseCuts.begin(), baseCuts.end());
    auto cut = [](const SptCurveEvaluator& c, const std::vector<double>& cuts, std::vector<SptCurveEvaluator>* out) {
        // One more piece than cuts: a single cut at 0.4 gives the pieces from the lower limit to
        // 0.4 and from 0.4 to the upper limit. Each piece becomes a curve over [0, 1] of its own,
        // as the placement steps expect.
        for (std::size_t k = 0; k <= cuts.size(); ++k) {
            const double a = k == 0 ? c.GetLowerLimit() : cuts[k - 1];
            const double b = k == cuts.size() ? c.GetUpperLimit() : cuts[k];
            tag_t piece = NULL_TAG;
            if (CRV_create_unit_piece(c.GetCurve(), a, b, &piece) || !piece) return false;
            out->emplace_back();
            if (!out->back().Initialize(piece)) {
                // The empty evaluator is taken out again, and the piece, which no evaluator holds,
                // is logged for deletion.
                out->pop_back();
                UPDATE_log_entity_to_delete(piece);
                return false;
            }
        }
        return true;
    };
    return cut(baseMargin, baseCuts, &baseSegments) && cut(rimMargin, rimCuts, &rimSegments);
}

}  // namespace Ship
}  // namespace Vemo
