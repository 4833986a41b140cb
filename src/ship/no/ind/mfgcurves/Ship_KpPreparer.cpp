/*
 * Prepares one profile body at a time for drawing, from its faces to an ordered list of segments
 * and the offset between the starts of its two lines. Prepare collects the faces, has an edge
 * marker build the marking faces and their boundaries in m_topology, and then calls
 * ComputeStartOffsets and BuildSegments, which read that topology. The results stay in the members
 * until the next Prepare or Reset, and KpDetails reads them from there.
 */
#include "ship/no/ind/mfgcurves/Ship_KpPreparer.h"

#include <cmath>

#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/mfgcurves/Ship_KnuckledProfiles.h"
#include "ship/no/ind/profiles/Ship_ProfileTopology.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/nat.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kKpHeader = "Knuckled Profile %s\n  ";

// Code 0 and a missing or empty decoded text all give "Unknown", so the log line has a text in its
// brackets.
const char* kpDecoded(int code) {
    const char* text = code ? ERROR_decode(code) : nullptr;
    return text && *text ? text : "Unknown";
}

double kpDistance(const Math::Point3& a, const Math::Point3& b) {
    const double d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
    return Kernel::Length(d);
}

}  // namespace

KpPreparer::KpPreparer(tag_t workPart, const KnuckledProfiles* tool, LogService* log, const CSYS_s& csys)
    : m_workPart(workPart), m_tool(tool), m_log(log), m_csys(csys) {}

// Leaves the diagram coordinate system alone, since its origin carries the position of the next
// diagram from body to body.
void KpPreparer::Reset() {
    m_profile.Clear();
    m_topology.Clear();
    m_segments.clear();
    m_baseStartOffset = m_topStartOffset = 0.0;
}

void KpPreparer::LogException(int code, const char* message) {
    const char* decoded = message && *message ? message : kpDecoded(code);
    m_log->Error(__FILE__, __LINE__, "Knuckled Profile %s\n  Error %d (%s)", m_profile.label.utf8_str(), code, decoded);
}

// Puts the base line faces into the topology, where the marker works on them; the molding line and
// end cut faces stay in the caller's record for Prepare to hand over.
bool KpPreparer::CollectFaces(DiagramProfileFaces* faces) {
    const KnuckledProfilesSettings& s = KNUCKLED_PROFILES_get_settings();
    const tag_t body = m_profile.body;
    switch (DiagramCollectProfileFaces(body, s.baseLineType, s.moldingLineType, faces)) {
        case DIAGRAM_FACES_NO_KERNEL_BODY:
            m_log->Error(__FILE__, __LINE__, nat110("Knuckled Profile (%u, %s): Unable to obtain Lithon body"), body,
                         m_profile.label.utf8_str());
            return false;
        case DIAGRAM_FACES_MISSING:
            m_log->Error(__FILE__, __LINE__, nat110("Knuckled Profile (%u, %s): Faces are missing"), body,
                         m_profile.label.utf8_str());
            return false;
        case DIAGRAM_FACES_OK:
            break;
    }
    m_topology.baseLineFaces = faces->baseLine;
    return true;
}

// False means the body must not be drawn, since the segments may be missing or only partly filled.
// Errors thrown by the kernel steps are logged with the profile's label and also end in false, so
// the tool can go on with the next body.
bool KpPreparer::Prepare(tag_t body) {
    Reset();
    m_profile.Identify(body);
    const char* label = m_profile.label.utf8_str();
    SptEdgeMarker marker;
    m_topology.StartMarker(marker, m_log, kKpHeader, m_profile.label);
    const KnuckledProfilesSettings& settings = KNUCKLED_PROFILES_get_settings();
    bool ok = true;
    try {
        DiagramProfileFaces faces;
        if (!CollectFaces(&faces)) return false;
        // Missing faces and end cuts that cannot be separated are counted first and lead to a
        // return further down, so one run can log several of these problems together.
        int errors = 0;
        if (m_topology.baseLineFaces.empty()) {
            m_log->Error(__FILE__, __LINE__, "Knuckled Profile %s\n  Baseline faces missing", label);
            ++errors;
        }
        if (faces.moldingLine.empty()) {
            m_log->Error(__FILE__, __LINE__, "Knuckled Profile %s\n  Moldingline faces missing", label);
            ++errors;
        }
        if (!marker.CreateMarkingFaces(faces.moldingLine)) return false;
        faces.moldingLine.clear();
        if (!faces.endCut.empty()) {
            if (!SPT_FaceSeparateEndCuts(faces.endCut, true, body, label, &m_topology.end1Faces,
                                         &m_topology.end2Faces))
                ++errors;
            marker.MatchProfileEnds(m_topology.end1Faces, m_topology.end2Faces);
            faces.endCut.clear();
        }
        if (errors) return false;
        // Each step builds on the one before, and the chain stops at the first failure. The
        // offsets and segments come last because they follow the face order and the boundaries set
        // up by the marker.
        ok = marker.FindAdjacentMarkingFaces(false) && marker.AssignBaseLineEdges() &&
             marker.DeriveBaseAndTopLines() && marker.AssignProfileEnds() && marker.OrderMarkingFaces() &&
             marker.OrientMarkingFaces(settings.measurementSide) && ComputeStartOffsets() && BuildSegments();
    } catch (Error::Exception& e) {
        e.Acknowledge();
        LogException(e.askCode(), nullptr);
        ok = false;
    }
    return ok;
}

// Evaluates the base and top lines on each marking face, but takes the offsets from the first one
// alone. At most one offset becomes nonzero, the one of the line that starts later; both stay 0
// when the two begin points coincide within the modeling tolerance.
bool KpPreparer::ComputeStartOffsets() {
    m_baseStartOffset = m_topStartOffset = 0.0;
    int failures = 0;
    const unsigned count = static_cast<unsigned>(m_topology.faceOrder.size());
    for (unsigned i = 0; i < count; ++i) {
        try {
            SptMlfBoundry& boundary = m_topology.boundaries.at(m_topology.faceOrder[i]);
            bool alongV = false, reversed = false;
            SptFacePoint baseBegin, baseEnd, topBegin, topEnd;
            boundary.EvaluateBaseLine(i == 0, &alongV, &reversed, &baseBegin, &baseEnd);
            boundary.EvaluateTopLineFromBaseLine(&topBegin, &topEnd);
            if (i != 0) continue;
            if (kpDistance(baseBegin.point, topBegin.point) <= MODL_ask_distance_tolerance()) continue;
            const SptFaceLoop& loop = *boundary.loop;
            if (!(loop.flags & SPT_FACE_BENT)) {
                // On a face that is not bent, the offset is the length along the face between the
                // two begin points, and the parameter along the line tells which comes first. With
                // base at 2 and top at 5 the top line starts later; on a reversed line -2 is
                // greater than -5, so the base line does.
                const double m = SPT_AskIsoLengthOnFace(loop.face, baseBegin.u, baseBegin.v, topBegin.u, topBegin.v,
                                                        nullptr, nullptr, nullptr);
                const double baseValues[2] = {baseBegin.u, baseBegin.v}, topValues[2] = {topBegin.u, topBegin.v};
                if (KpLimiter::GetSignedLimit(baseValues, alongV, reversed) <=
                    KpLimiter::GetSignedLimit(topValues, alongV, reversed))
                    m_topStartOffset = m;
                else
                    m_baseStartOffset = m;
                continue;
            }
            const SptCurveEvaluator& spline = boundary.BaseSpline();
            double t = 0.0;
            Math::Point3 closest, at;
            Math::Vector3 tangent;
            if (!spline.GetCurve() || !spline.GetClosestParameter(baseBegin.point, &t, &closest) ||
                !spline.EvaluatePointAndTangent(t, &at, &tangent)) {
                ++failures;
                continue;
            }
            double tan[3] = {tangent.x, tangent.y, tangent.z};
            const double run[3] = {baseEnd.point.x - baseBegin.point.x, baseEnd.point.y - baseBegin.point.y,
                                   baseEnd.point.z - baseBegin.point.z};
            // The spline's tangent may run against the base line, so it is turned to point from
            // its begin to its end before its sign is used.
            if (Kernel::Dot(tan, run) < 0)
                for (double& c : tan) c = -c;
            const double toTop[3] = {topBegin.point.x - closest.x, topBegin.point.y - closest.y,
                                     topBegin.point.z - closest.z};
            // Measures how far along the base line the top line begins: 30 gives a top offset of
            // 30, and -12 means the top line starts earlier and gives a base offset of 12.
            const double b = Kernel::Dot(tan, toTop);
            if (b < 0)
                m_baseStartOffset = -b;
            else
                m_topStartOffset = b;
        } catch (Error::Exception& e) {
            e.Acknowledge();
            LogException(e.askCode(), nullptr);
            ++failures;
            break;
        }
    }
    return failures == 0;
}

// Keeps the segments in face order, because ComputeStations in KpDetails treats neighbours in this
// list as meeting at a knuckle. A segment whose limits fail is still added, and both of its lines
// are tried so that each failure is logged; the false result then makes Prepare fail.
bool KpPreparer::BuildSegments() {
    m_segments.clear();
    bool ok = true;
    for (unsigned index : m_topology.faceOrder) {
        const SptMlfBoundry& boundary = m_topology.boundaries.at(index);
        KpSegment segment;
        segment.face = static_cast<int>(boundary.loop ? boundary.loop->face : NULL_TAG);
        segment.height = boundary.AskHeight();
        if (!segment.baseLine.Populate(boundary, KpLimiter::BASE_LINE)) {
            m_log->Error(__FILE__, __LINE__, "Knuckled Profile %s\n  Molding line face %u: %s",
                         m_profile.label.utf8_str(), static_cast<unsigned>(segment.face),
                         "Failed to populate segment base line limiter");
            ok = false;
        }
        if (!segment.topLine.Populate(boundary, KpLimiter::TOP_LINE)) {
            m_log->Error(__FILE__, __LINE__, "Knuckled Profile %s\n  Molding line face %u: %s",
                         m_profile.label.utf8_str(), static_cast<unsigned>(segment.face),
                         "Failed to populate segment top line limiter");
            ok = false;
        }
        m_segments.push_back(segment);
    }
    return ok;
}

}  // namespace Ship
}  // namespace Vemo
