// Preparing a profile body for its vent-hole diagram: faces, holes, and the
// base and top lines over the whole profile.
#include "ship/no/ind/mfgoutput/Ship_VhmProfile.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <set>

#include "ship/no/ind/core/Ship_LogService.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "ship/no/ind/mfgcurves/Ship_DiagramTool.h"
#include "ship/no/ind/mfgoutput/Ship_VentHoles.h"
#include "ship/no/ind/profiles/Ship_SptEdgeMarker.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/surface_props.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

namespace VK = Kernel;

// Reads the vent holes of a profile body and builds one curve along its base line and one along
// its top line for the diagram. Preparation clears earlier results, identifies the body, sorts its
// faces and collects hole records on the way; an edge marker then works out the boundaries, ends
// and face order in the shared topology. The line builder walks that order, makes pieces face by
// face and joins them, so it depends on the marker steps having succeeded. Failures are logged or
// counted, and the result is false if there were any.
const char* const kVhmProfileHeader = "VentHole profile %s\n  ";
const double kVhmUnitTolerance = 1e-10;
// The vent-hole texts a hole face carries, in the order ReadHole takes them.
const char* const kVhmHoleTitles[6] = {"VUZ_INSERTYAXIS", "VUZ_INSERTXAXIS", "VUZ_INSERTPOINT",
                                       "VUZ_PARAMETER",   "VUZ_SIZE",        "VUZ_TYPE"};

// The text is empty both for a missing attribute and for an empty one; present tells the two
// apart. A null object counts as missing.
std::string VhmProfileText(tag_t object, const char* title, bool* present = nullptr) {
    UString value;
    const bool has = object && SHIP_UTILS_GetAttributeValue(object, title, &value);
    if (present) *present = has;
    return has && value.utf8_str() ? std::string(value.utf8_str()) : std::string();
}

// The first or second of a parameter pair, negated for a reversed line.
double VhmSignedLimit(const SptFacePoint& p, bool second, bool reversed) {
    const double value = second ? p.v : p.u;
    return reversed ? -value : value;
}

// Exactly three numbers are required, so "1,0" fails, and out is written just on success.
bool VhmReadTriple(const std::string& text, double out[3]) {
    const std::vector<double> numbers = VhmSplitNumbers(text, ",");
    if (numbers.size() != 3) return false;
    for (int i = 0; i < 3; ++i) out[i] = numbers[static_cast<std::size_t>(i)];
    return true;
}

// Always gives a text that can be printed, since the result goes straight to a "%s".
const char* VhmDecoded(int code) {
    const char* text = ERROR_decode(code);
    return text && *text ? text : "Unknown";
}

}  // namespace

// The log may be null; the messages sent from this class are then dropped.
VhmProfile::VhmProfile(tag_t workPart, const VentHoles* engine, LogService* log, const CSYS_s& csys,
                       const std::vector<VhmGridPlane>* gridPlanes)
    : m_workPart(workPart), m_engine(engine), m_log(log), m_csys(csys), m_gridPlanes(gridPlanes) {}

// The base and top line curves do not outlive the profile, because Reset deletes them.
VhmProfile::~VhmProfile() { Reset(); }

// Prepare starts with this, so one object can serve several bodies in turn. The coordinate system
// is left alone, and an origin moved by MoveOrigin stays moved.
void VhmProfile::Reset() {
    m_baseLine.DeleteCurve();
    m_topLine.DeleteCurve();
    m_identity.Clear();
    m_topology.Clear();
    m_height = 0.0;
    m_holes.clear();
}

void VhmProfile::MoveOrigin(double height, double offset) { DiagramMoveOriginDown(m_csys, height, offset); }

void VhmProfile::Error(const char* format, ...) const {
    if (!m_log) return;
    // A longer message is cut to MAX_MESSAGE characters; the extra one holds the terminator.
    char message[LogService::MAX_MESSAGE + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // The label is an argument, never part of a format: a "%" in a part
    // file name prints as itself.
    m_log->Message("VentHole profile %s\n  %s", m_identity.label.utf8_str(), message);
}

bool VhmProfile::ReadHole(tag_t face, const std::string texts[6], VhmHoleRecord* hole) {
    double y[3], x[3], p[3];
    // All three triples are read before the record is touched, so a failed call leaves the hole as
    // it was.
    if (!VhmReadTriple(texts[2], p) || !VhmReadTriple(texts[1], x) || !VhmReadTriple(texts[0], y)) {
        ERROR_lprintf("Invalid %s data\nHole %u: type=%s, size=%s, par=%s\n  iPoint=%s\n  xAxis =%s\n  yAxis =%s\n",
                      "VUZ_INSERTPOINT", static_cast<unsigned>(face), texts[5].c_str(), texts[4].c_str(),
                      texts[3].c_str(), texts[2].c_str(), texts[1].c_str(), texts[0].c_str());
        return false;
    }
    VK::Unitise(x, kVhmUnitTolerance);
    VK::Unitise(y, kVhmUnitTolerance);
    hole->face = face;
    hole->insertPoint = Math::Point3{p[0], p[1], p[2]};
    hole->xAxis = Math::Vector3{x[0], x[1], x[2]};
    hole->yAxis = Math::Vector3{y[0], y[1], y[2]};
    hole->parameterText = texts[3];
    hole->typeText = texts[4];
    hole->featureIdentifier = texts[5];
    return true;
}

// Fills the holes through a callback that gets faces while they are being sorted. A face lacking
// one of the six texts is passed over silently; one whose vectors do not parse is reported and
// left out, and neither makes the collection fail.
bool VhmProfile::CollectFacesAndHoles(DiagramProfileFaces* faces) {
    m_holes.clear();
    const VhmSettings& settings = VENT_HOLES_get_settings();
    const DiagramFacesResult result = DiagramCollectProfileFaces(
        m_identity.body, settings.baseLineType, settings.moldingLineType, faces, [this](tag_t face) {
            std::string texts[6];
            bool all = true;
            // The loop ends at the first missing text, so a face without vent-hole data usually
            // costs a single lookup.
            for (int i = 0; i < 6 && all; ++i) texts[i] = VhmProfileText(face, kVhmHoleTitles[i], &all);
            VhmHoleRecord hole;
            if (all && ReadHole(face, texts, &hole)) m_holes.push_back(hole);
        });
    if (result == DIAGRAM_FACES_NO_KERNEL_BODY) {
        if (m_log) m_log->Message("VentHoles %s\n  Unable to obtain Lithon body", m_identity.label.utf8_str());
        return false;
    }
    if (result == DIAGRAM_FACES_MISSING) {
        if (m_log) m_log->Message("VentHoles (%s\n  Faces are missing", m_identity.label.utf8_str());
        return false;
    }
    // Kept beyond this call because SurfaceRuleReverses later compares faces with the first base
    // line face.
    m_topology.baseLineFaces = faces->baseLine;
    return true;
}

// True means either that both lines were built or that the body has no holes, so callers must look
// at the holes before using the lines. False covers errors that were logged as well as steps that
// merely failed.
bool VhmProfile::Prepare(tag_t body) {
    Reset();
    m_identity.Identify(body);

    SptEdgeMarker marker;
    m_topology.StartMarker(marker, m_log, kVhmProfileHeader, m_identity.label);
    int errors = 0;
    DiagramProfileFaces faces;
    try {
        if (!CollectFacesAndHoles(&faces)) return false;
        // Without holes no diagram lines are needed; the height stays 0 and the part is not
        // marked.
        if (m_holes.empty()) return true;
        // Missing base or molding line faces do not stop the marking at once, so both messages can
        // appear in one run. The error count still prevents the lines from being built.
        if (faces.baseLine.empty()) {
            Error("Baseline faces missing");
            ++errors;
        }
        if (faces.moldingLine.empty()) {
            Error("Moldingline faces missing");
            ++errors;
        }
        if (!marker.CreateMarkingFaces(faces.moldingLine)) return false;
        faces.moldingLine.clear();
        // The steps stop at the first failure, and the end cuts are then left unseparated.
        if (!marker.FindAdjacentMarkingFaces(false) || !marker.AssignBaseLineEdges() ||
            !marker.DeriveBaseAndTopLines() || !marker.FindAdjacentMarkingFacesBySmoothEdges(5.0)) {
            ++errors;
        } else if (!faces.endCut.empty()) {
            if (!SPT_FaceSeparateEndCuts(faces.endCut, true, m_identity.body, m_identity.label.utf8_str(),
                                         &m_topology.end1Faces, &m_topology.end2Faces))
                ++errors;
            // Runs even when the separation above failed; the counted error makes the result false
            // in that case.
            marker.MatchProfileEnds(m_topology.end1Faces, m_topology.end2Faces);
        }
        faces.endCut.clear();
        // From here on the work needs complete boundaries, so one earlier error skips it all.
        if (!errors) {
            // The face order must exist before BuildProfileLines, which walks it from one profile
            // end to the other. The part gets its attribute after all four steps have succeeded.
            if (!marker.AssignProfileEnds() || !marker.OrderMarkingFaces() || !marker.OrientMarkingFaces(false) ||
                !BuildProfileLines())
                ++errors;
            else if (m_identity.part)
                Attr::SetUserAttribute(m_identity.part, "", "SHIP_VENT_HOLE_LIST", Attr::Value(UString("PRESENT")));
        }
    } catch (Vemo::Error::Exception& e) {
        // The error is acknowledged and logged here, so callers see a false result instead of an
        // exception.
        e.Acknowledge();
        Error("Error %d (%s)", e.askCode(), VhmDecoded(e.askCode()));
        ++errors;
    }
    return errors == 0;
}

// Says whether the base and top curves on a face should run the other way, judged by how its
// parameter directions lie to the normal of the first base line face. If the geometry cannot be
// read the answer is false, and the direction stays as it is.
bool VhmProfile::SurfaceRuleReverses(tag_t face) const {
    if (m_topology.baseLineFaces.empty()) return false;
    const bool measurementSide = VENT_HOLES_get_settings().measurementSide;
    // The middle of a face's parameter box, its point, derivatives and
    // normal; the face's sense against its surface.
    auto props = [](tag_t hostFace, double du[3], double dv[3], double normal[3], bool* reversed) {
        const tag_t kernelFace = VK::Of(hostFace);
        QG_UVBOX_t box;
        tag_t surface = NULL_TAG;
        logical agrees = true;
        // A nonzero return from the box query means failure, as it does for the surface query
        // after it.
        if (!kernelFace || QG_FACE_find_uvbox(kernelFace, &box) ||
            QG_FACE_ask_oriented_surf(kernelFace, &surface, &agrees))
            return false;
        // The box holds the lower u and v, then the upper u and v: 0, 2, 10, 6 gives the middle
        // (5, 4).
        const double uv[2] = {0.5 * (box.param[0] + box.param[2]), 0.5 * (box.param[1] + box.param[3])};
        double point[3], u2[3], v2[3], radii[2];
        if (MODL_ask_face_props(hostFace, uv, point, du, dv, u2, v2, normal, radii)) return false;
        *reversed = !agrees;
        return true;
    };
    double bu[3], bv[3], baseNormal[3], du[3], dv[3], faceNormal[3];
    bool baseReversed = false, faceReversed = false;
    if (!props(m_topology.baseLineFaces.front(), bu, bv, baseNormal, &baseReversed)) return false;
    if (!props(face, du, dv, faceNormal, &faceReversed)) return false;
    // The derivatives belong to the surface, so both are negated when the face runs against it.
    if (faceReversed)
        for (int i = 0; i < 3; ++i) {
            du[i] = -du[i];
            dv[i] = -dv[i];
        }
    // Unit vectors make a and b depend on direction alone, not on how fast the parameters run. A
    // vector that cannot be made unit ends the test.
    if (!VK::Unitise(baseNormal, kVhmUnitTolerance) || !VK::Unitise(du, kVhmUnitTolerance) ||
        !VK::Unitise(dv, kVhmUnitTolerance))
        return false;
    const double a = VK::Dot(du, baseNormal), b = VK::Dot(dv, baseNormal);
    // The parameter direction closer to the base normal decides, with a tie going to u. With a =
    // 1, b = 0, a face agreeing with its surface and measurementSide on, the answer is true.
    if (std::fabs(b) <= std::fabs(a))
        return (a >= 0 && !faceReversed && measurementSide) || (a < 0 && faceReversed && !measurementSide);
    // For v the face's sense counts the opposite way: a positive b needs a reversed face when
    // measurementSide is on.
    return (b >= 0 && faceReversed && measurementSide) || (b < 0 && !faceReversed && !measurementSide);
}

// A bent face uses the splines its boundary already has instead of new curves on the face. The
// splines also go into kept, so that BuildProfileLines does not delete them; the straight
// extensions do not, as the joined line replaces them.
bool VhmProfile::AddBentFacePieces(unsigned index, bool first, bool last, const SptFacePoint& baseBegin,
                                   const SptFacePoint& baseEnd, std::vector<tag_t>* basePieces,
                                   std::vector<tag_t>* topPieces, std::vector<tag_t>* kept) {
    const SptMlfBoundry& boundary = m_topology.boundaries[index];
    const SptCurveEvaluator& baseSpline = boundary.BaseSpline();
    const SptCurveEvaluator& topSpline = boundary.TopSpline();
    if (!baseSpline.GetCurve() || !topSpline.GetCurve()) return false;
    bool ok = true;
    // A straight extension of the base line from the spline's end to the
    // face's extreme along its tangent there.
    auto extension = [&](const SptFacePoint& at, bool atStart) {
        double t = 0.0;
        Math::Point3 p, q;
        Math::Vector3 tangent;
        // If no tangent can be found the extension is simply left out, without counting as a
        // failure.
        if (!baseSpline.GetClosestParameter(at.point, &t, &p) ||
            !baseSpline.EvaluatePointAndTangent(t, &q, &tangent))
            return;
        const double d[3] = {tangent.x, tangent.y, tangent.z}, sp[3] = {q.x, q.y, q.z};
        double reach = 0.0;
        try {
            double extreme[3];
            SHIP_UTILS_FindEntityExtreme(m_topology.faceLoops[index].face, atStart, d, extreme);
            const double offset[3] = {extreme[0] - sp[0], extreme[1] - sp[1], extreme[2] - sp[2]};
            // The signed distance along the tangent, which must be of unit length for this and for
            // the far point. From x = 100 with tangent +x and an extreme at x = 95, reach is -5
            // and the far point lies at 95.
            reach = VK::Dot(offset, d);
        } catch (Vemo::Error::Exception& e) {
            e.Acknowledge();
            // A failed search for the extreme also means no extension rather than an error.
            reach = 0.0;
        }
        if (std::fabs(reach) <= MODL_ask_distance_tolerance()) return;
        const double far[3] = {sp[0] + reach * d[0], sp[1] + reach * d[1], sp[2] + reach * d[2]};
        tag_t line = NULL_TAG;
        // At the start the line runs from the far point to the spline, at the end away from it, so
        // the pieces all run in one direction.
        if (atStart)
            SHIP_ENDCUT_UTILS_create_line(m_workPart, far, sp, &line);
        else
            SHIP_ENDCUT_UTILS_create_line(m_workPart, sp, far, &line);
        if (!line) {
            ok = false;
            return;
        }
        basePieces->push_back(line);
    };
    // The extensions belong to the outer ends of the profile, and the pieces are appended in
    // running order: start extension, spline, end extension.
    if (first) extension(baseBegin, true);
    basePieces->push_back(baseSpline.GetCurve());
    kept->push_back(baseSpline.GetCurve());
    if (last) extension(baseEnd, false);
    topPieces->push_back(topSpline.GetCurve());
    kept->push_back(topSpline.GetCurve());
    return ok;
}

// A single piece becomes the line itself without joining, which is why the caller must protect the
// returned curve from its clean-up.
tag_t VhmProfile::JoinPieces(const std::vector<tag_t>& pieces, SptCurveEvaluator* line) {
    if (pieces.empty()) return NULL_TAG;
    const tag_t curve =
        pieces.size() == 1 ? pieces.front() : SPT_JoinCurves(pieces, 200.0 * MODL_ask_distance_tolerance(), 20.0);
    if (!curve || !line->Initialize(curve)) return NULL_TAG;
    return curve;
}

// Needs the face order, loops and boundaries left by the marker. Pieces are collected first and
// joined only if all of them were made; the clean-up at the end runs after failures too.
bool VhmProfile::BuildProfileLines() {
    m_baseLine.Reset();
    m_topLine.Reset();
    std::vector<tag_t> basePieces, topPieces, kept;
    int errors = 0;
    try {
        // Starting below zero lets even an edge of length 0 supply the height face.
        double longest = -1.0;
        int heightFace = -1;
        for (std::size_t k = 0; k < m_topology.faceOrder.size(); ++k) {
            // k is the place along the profile and index the face's number in the boundaries and
            // loops; the two must not be mixed.
            const unsigned index = m_topology.faceOrder[k];
            SptMlfBoundry& boundary = m_topology.boundaries[index];
            const SptFaceLoop& loop = m_topology.faceLoops[index];
            const bool first = k == 0, last = k + 1 == m_topology.faceOrder.size();
            if (!boundary.baseLine.IsEmpty()) {
                const double length = loop.EdgeAt(loop.AskLongestEdgeInRange(boundary.baseLine)).length;
                // The height is taken from the face with the longest base line edge; with equal
                // lengths the earlier face stays.
                if (length > longest) {
                    longest = length;
                    heightFace = static_cast<int>(index);
                }
            }
            bool alongV = false, decreasing = false;
            SptFacePoint baseBegin, baseEnd, topBegin, topEnd;
            boundary.EvaluateBaseLine(first, &alongV, &decreasing, &baseBegin, &baseEnd);
            boundary.EvaluateTopLine(&topBegin, &topEnd);

            if (loop.flags & SPT_FACE_BENT) {
                if (!AddBentFacePieces(index, first, last, baseBegin, baseEnd, &basePieces, &topPieces, &kept))
                    ++errors;
                continue;
            }
            const double du = topBegin.u - baseBegin.u, dv = topBegin.v - baseBegin.v;
            // The larger component of the step from base to top decides. From (0, 10) to (0, 4) dv
            // is -6, so the line is reversed, unless it already runs through decreasing
            // parameters.
            bool reversed = (std::fabs(du) >= std::fabs(dv) ? du : dv) < 0 && !decreasing;
            // The surface rule is asked only when the step gave no reversal and the parameters do
            // not decrease.
            if (!reversed && !decreasing && SurfaceRuleReverses(loop.face)) reversed = true;
            bool moved = false;
            // The base line is lengthened here, not cut, so that it reaches as far as the top
            // line. With base start u = 10 and top start u = 7 it starts at 7; for a decreasing
            // line the signs flip, and a top start of 12 moves it to 12.
            if (first && VhmSignedLimit(topBegin, alongV, decreasing) < VhmSignedLimit(baseBegin, alongV, decreasing)) {
                (alongV ? baseBegin.v : baseBegin.u) = alongV ? topBegin.v : topBegin.u;
                moved = true;
            }
            // The same at the far end of the profile, where the larger signed value lies further
            // out.
            if (last && VhmSignedLimit(topEnd, alongV, decreasing) > VhmSignedLimit(baseEnd, alongV, decreasing)) {
                (alongV ? baseEnd.v : baseEnd.u) = alongV ? topEnd.v : topEnd.u;
                moved = true;
            }
            // Just one parameter of an end was changed, so both end points are handed over to be
            // worked out again.
            if (moved)
                SPT_AskIsoLengthOnFace(loop.face, baseBegin.u, baseBegin.v, baseEnd.u, baseEnd.v, nullptr, &baseBegin,
                                       &baseEnd);
            // A reversed line is made from its other end, which is the same
            // curve running the other way.
            const SptFacePoint& b0 = reversed ? baseEnd : baseBegin;
            const SptFacePoint& b1 = reversed ? baseBegin : baseEnd;
            const SptFacePoint& t0 = reversed ? topEnd : topBegin;
            const SptFacePoint& t1 = reversed ? topBegin : topEnd;
            const tag_t base = SPT_CreateIsoCurveOnFace(loop.face, b0.u, b0.v, b1.u, b1.v, true);
            const tag_t top = SPT_CreateIsoCurveOnFace(loop.face, t0.u, t0.v, t1.u, t1.v, true);
            if (base)
                basePieces.push_back(base);
            else
                ++errors;
            if (top)
                topPieces.push_back(top);
            else
                ++errors;
        }
        // No face had a base line edge, so there is no height to take and the lines are not
        // joined.
        if (heightFace < 0)
            ++errors;
        else
            m_height = m_topology.boundaries[static_cast<unsigned>(heightFace)].AskHeight();
        // A gap left by a missing piece would spoil the joined line, so nothing is joined after an
        // error.
        if (!errors) {
            const tag_t base = JoinPieces(basePieces, &m_baseLine);
            if (!base)
                ++errors;
            else
                kept.push_back(base);
            const tag_t top = JoinPieces(topPieces, &m_topLine);
            if (!top)
                ++errors;
            else
                kept.push_back(top);
        }
    } catch (Vemo::Error::Exception& e) {
        e.Acknowledge();
        Error("Error %d (%s)", e.askCode(), VhmDecoded(e.askCode()));
        ++errors;
    }
    // The pieces a joined line replaced go at the next update; a piece that
    // is the line itself stays until the profile is reset.
    const std::set<tag_t> keep(kept.begin(), kept.end());
    // Pieces are also removed when joining was skipped or an exception was caught, so a failed run
    // does not leave them in the part. The test for life comes first because a piece may already
    // be gone by now.
    for (const std::vector<tag_t>* pieces : {&basePieces, &topPieces})
        for (tag_t piece : *pieces)
            if (!keep.count(piece) && OBJ_is_alive(piece)) UPDATE_log_object_to_delete(piece);
    return errors == 0;
}

}  // namespace Ship
}  // namespace Vemo
