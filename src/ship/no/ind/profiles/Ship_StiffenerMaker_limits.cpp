// The stiffener maker's path limits: each end of the offset path lengthened
// or shortened by a value, run to a limiting object (and stopped a clearance
// short of it for a square cut), giving the limited path.
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker_internal.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/curve_length_builder.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/occurrence.h"
#include "vemo/sc_loop.h"

namespace Vemo {
namespace Ship {

namespace SM = StiffenerMakerDetail;

namespace {

const JA_STIFFENER_LIMIT_BUILDER_LimitType kValue = JA_STIFFENER_LIMIT_BUILDER_LimitType_Value;
const JA_STIFFENER_LIMIT_BUILDER_LimitType kSquareCut = JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut;

// How far (kernel units) an end still short of its limit runs on before the
// next search, and how many searches a limit within reach needs at most.
const double kExtensionStep = 100.0;
// The searches run in rounds 0 to 4 with one extension after each miss, so the last search sees an
// end run on by at most 4 * 100 = 400 kernel units.
const int kSearchRounds = 5;

// A null object gives OBJ_TYPE_NONE and subtype 0, so the tests built on this answer false for it.
int TypeOf(tag_t object, int* subtype) {
    int type = OBJ_TYPE_NONE;
    *subtype = 0;
    if (object) OBJ_ask_type_and_subtype(object, &type, subtype);
    return type;
}

bool IsBody(tag_t object) {
    int subtype = 0;
    return TypeOf(object, &subtype) == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_BODY;
}

bool IsFace(tag_t object) {
    int subtype = 0;
    return TypeOf(object, &subtype) == OBJ_TYPE_SOLID_BODY && subtype == OBJ_SUBTYPE_FACE;
}

bool HasRoleFace(tag_t body, const char* role) {
    // Asks for the role under the host attribute name and the kernel attribute name, the latter
    // being the one the sweep transfer writes.
    return !SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(body, "MK_TYPE", "RAREVIRE/MK_TYPE", role, false).empty();
}

// A limiting object that no longer names a live object is as missing as none.
bool Missing(tag_t object) { return !object || !OM::TAG_ask_pointer_of_tag(object); }

}  // namespace

// --- the path cut or lengthened to its limits ------------------------------------

void StiffenerMaker::TrimOrExtendPathToLimit() {
    // Applies the limits in a fixed order: lengths by value, then trimming to geometry, then the
    // square-cut clearance. The clearance must come last because it is measured from the end that
    // the geometry limit produced. Without any path the limited section is left as it was.
    tag_t path = m_offsetPathSection ? m_offsetPathSection : m_derivedPathSection;
    if (!path) return;
    // When placement and path are both datum planes, a limit by value is refused at either end.
    if (SM::IsDatumPlane(m_placementGeometry) && SM::IsDatumPlane(m_pathGeometry) &&
        (m_startLimitMethod == kValue || m_endLimitMethod == kValue))
        SM::Raise(__LINE__, SM::kNoLimitSelected);
    // Null means that no end is moved by a value, and the path goes on unchanged.
    if (tag_t valued = ApplyLimitValueToPathEnds(path)) {
        m_hostEntitiesToDelete.insert(valued);
        path = valued;
        if (SM::Debugging()) ERROR_lprintf("Ship_StiffenerMaker: Path Value Limits (section %u)\n", path);
    }
    tag_t limited = ApplyLimitGeometryToPathEnds(path, false);
    // The same section comes back when there was nothing to trim, and only a new one is registered
    // for deletion here.
    if (limited != path) {
        m_hostEntitiesToDelete.insert(limited);
        if (SM::Debugging()) ERROR_lprintf("Ship_StiffenerMaker: Path Trimmed to Geometry Limits (section %u)\n", limited);
    }
    path = limited;
    if (m_startLimitMethod != kSquareCut && m_endLimitMethod != kSquareCut) {
        m_limitedPathSection = path;
        return;
    }
    // The clearance is negated because a negative value shortens the path: a clearance of 25 at
    // the start passes -25. An end without a square cut passes 0 and stays.
    const double b = m_startLimitMethod == kSquareCut ? -m_startSquareCutClearance : 0.0;
    const double a = m_endLimitMethod == kSquareCut ? -m_endSquareCutClearance : 0.0;
    tag_t clear = ApplyLimitValueToPathEnds(path, b, a);
    if (clear) m_hostEntitiesToDelete.insert(clear);
    // Two zero clearances make no new section, so the trimmed path is then the result.
    m_limitedPathSection = clear ? clear : path;
}

tag_t StiffenerMaker::ApplyLimitValueToPathEnds(tag_t section) {
    // Null tells the caller that no new section was made and the old one remains in use.
    if (m_startLimitMethod != kValue && m_endLimitMethod != kValue) return NULL_TAG;
    // A value is kept with the inputs whatever the method; only an end
    // limited by value is moved by it.
    return ApplyLimitValueToPathEnds(section, m_startLimitMethod == kValue ? m_startLimitValue : 0.0,
                                     m_endLimitMethod == kValue ? m_endLimitValue : 0.0);
}

tag_t StiffenerMaker::ApplyLimitValueToPathEnds(tag_t section, double startValue, double endValue) {
    // Positive values lengthen an end and negative ones shorten it. Two values within 1e-10 of
    // zero are no change, which is answered with null before the loop is even read.
    if (std::fabs(startValue) <= 1e-10 && std::fabs(endValue) <= 1e-10) return NULL_TAG;
    SC_loop loop = SM::OneLoop(section, __LINE__);
    // A closed loop has no end to run on from, so lengthening raises; shortening it is allowed.
    if (loop.IsClosed() && (startValue > 1e-10 || endValue > 1e-10)) SM::Raise(__LINE__, SM::kExtendToLimit);
    std::vector<tag_t> curves;
    ApplyCurveLengthToPathEnds(section, startValue, endValue, curves);
    return CreateSectionFromCurves(curves, nullptr, NULL_TAG, m_distanceTolerance, m_angularTolerance);
}

void StiffenerMaker::ApplyCurveLengthToPathEnds(tag_t section, double startValue, double endValue,
                                                std::vector<tag_t>& curves) {
    CRVLENGTH_BUILDER* builder = CRVLENGTH_BUILDERFactory::create_curvelength_data(nullptr);
    // Registered before anything can raise, so the builder is cleaned up even if the trim fails.
    m_hostEntitiesToDelete.insert(builder->ask_tag());
    builder->SetSection(section);
    CURVELENGTH_data* data = builder->GetExtensionData();
    // The builder takes its distances as text, so 12.5 is passed as "12.500000".
    data->SetStartDistance(FormatC("%f", startValue).c_str());
    data->SetEndDistance(FormatC("%f", endValue).c_str());
    data->SetExtensionShape(CURVELENGTH_EXTENSION_NATURAL);
    data->SetDistanceKind(CURVELENGTH_DISTANCE_LENGTH);
    data->SetOutputKind(CURVELENGTH_OUTPUT_PIECES);
    std::vector<tag_t> made;
    int code = CURVELENGTH_populate_appl_data(builder);
    // The trim runs only after the data was accepted, and a failure of either step ends in the
    // same error below.
    if (!code) code = CURVELENGTH_trim_at_curve_length(builder, &made);
    if (code) SM::Raise(__LINE__, SM::kExtendToLimit);
    for (tag_t curve : made) {
        // The curves are returned to the caller and are also registered as temporary, so the
        // caller must not delete them.
        curves.push_back(curve);
        m_hostEntitiesToDelete.insert(curve);
    }
}

// Gives back the input section itself when no end needs geometry, which callers test by comparing
// tags. In strict mode a missing limit raises. In lenient mode an end with a missing limit keeps
// its place, and the section comes back untouched if both ends lack theirs.
tag_t StiffenerMaker::ApplyLimitGeometryToPathEnds(tag_t section, bool lenient) {
    if (m_startLimitMethod == kValue && m_endLimitMethod == kValue) return section;
    const bool startByGeometry = m_startLimitMethod != kValue, endByGeometry = m_endLimitMethod != kValue;
    const bool startMissing = Missing(m_startLimitGeometry), endMissing = Missing(m_endLimitGeometry);
    if (!lenient) {
        if (startByGeometry && startMissing) SM::Raise(__LINE__, SM::kMissingLimit);
        if (endByGeometry && endMissing) SM::Raise(__LINE__, SM::kMissingLimit);
    } else if (startByGeometry && endByGeometry && startMissing && endMissing) {
        return section;
    }
    SC_loop loop = SM::OneLoop(section, __LINE__);
    const double tol = Tol();
    tag_t curve = NULL_TAG;
    QG_INTERVAL_t interval{};
    // The loop may have several curves; joining them into one gives a single parameter range in
    // which both limits can be compared.
    MakeQgCurveFromLoop(loop, tol, curve, interval);
    m_qgEntitiesToDelete.insert(curve);
    QG_CURVE_make_bcurve_o_t options{1, tol, 0, 0};
    tag_t bcurve = NULL_TAG;
    double achieved = 0.0;
    // The search may have to lengthen the path with QG_BCURVE_extend, which works on a B-curve.
    QG_CURVE_make_bcurve(curve, interval, &options, &bcurve, &achieved);
    m_qgEntitiesToDelete.insert(bcurve);
    // The new curve has its own parameter range, so the interval of the joined curve must not be
    // used from here on.
    QG_CURVE_ask_interval(bcurve, &interval);

    // A limiting object is read only at an end limited by geometry.
    std::vector<tag_t> startFaces, endFaces;
    if (startByGeometry && !startMissing) FindQgLimitFaces(m_startLimitGeometry, startFaces);
    if (endByGeometry && !endMissing) FindQgLimitFaces(m_endLimitGeometry, endFaces);
    // May replace the curve and the interval by longer ones and delete the old curve, so both are
    // read again only after this call.
    ExtendOrTrimQgCurveToLimits(bcurve, interval, startFaces, endFaces);

    tag_t hostCurve = SHIP_UTILS_GetTrimmedZanCurveFromQGCurve(bcurve, interval.value);
    if (!hostCurve) SM::Raise(__LINE__, SM::kExtendToLimit);
    m_hostEntitiesToDelete.insert(hostCurve);
    return CreateSectionFromCurves({hostCurve}, nullptr, NULL_TAG, m_distanceTolerance, m_angularTolerance);
}

// Appends the kernel faces that can stop the path. An object that is no body, face or datum plane
// adds nothing, and the end it should limit is then left where it is.
void StiffenerMaker::FindQgLimitFaces(tag_t object, std::vector<tag_t>& faces) {
    if (!object) return;
    if (IsBody(object)) {
        // A body must carry both molding roles to serve as a limit, but once accepted all its
        // faces are candidates, not just those two kinds.
        if (!HasRoleFace(object, "MOLDINGLINE")) SM::Raise(__LINE__, SM::kNoMoldingFace);
        if (!HasRoleFace(object, "OPPOSINGMOLDINGLINE")) SM::Raise(__LINE__, SM::kNoOpposingFace);
        std::vector<tag_t> found = FindQgFacesFromOrvoBody(object, true);
        faces.insert(faces.end(), found.begin(), found.end());
    } else if (IsFace(object)) {
        // An occurrence is first resolved to its prototype, whose kernel face is used.
        if (tag_t face = TOPOL_ask_kernel_entity(Kernel::Prototype(object))) faces.push_back(face);
    } else if (SM::IsDatumPlane(object)) {
        // A datum plane has no kernel face of its own to measure against, so a temporary sheet
        // supplies one and is registered for deletion.
        tag_t sheet = MakeSheetFromDatumPlane(object);
        if (!sheet) return;
        m_qgEntitiesToDelete.insert(sheet);
        std::vector<tag_t> sheetFaces = SM::Faces(sheet);
        if (!sheetFaces.empty()) faces.push_back(sheetFaces.front());
    }
}

std::set<tag_t> StiffenerMaker::FindOrvoFacesFromOrvoBody(tag_t body, bool sameSurface) {
    std::set<tag_t> faces;
    if (!body || !SM::Alive(TOPOL_ask_kernel_entity(body))) return faces;
    // For an occurrence the faces are listed on the prototype and then mapped back into the part
    // occurrence, so the set holds occurrence faces.
    tag_t partOcc = OCC_is_occurrence(body) ? OCC_ask_part_occ(body) : NULL_TAG;
    for (tag_t face : BODY_ask_faces(Kernel::Prototype(body))) {
        tag_t candidate = partOcc ? OCC_find_occurrence(partOcc, face) : face;
        // Skips a face with no occurrence, and one that an earlier same-surface search already
        // brought in, which also saves repeating that search.
        if (!candidate || faces.count(candidate)) continue;
        faces.insert(candidate);
        if (sameSurface) SHIP_UTILS_get_faces_on_same_surface(candidate, faces);
    }
    return faces;
}

std::vector<tag_t> StiffenerMaker::FindQgFacesFromOrvoBody(tag_t body, bool sameSurface) {
    std::vector<tag_t> faces;
    for (tag_t face : FindOrvoFacesFromOrvoBody(body, sameSurface))
        if (tag_t kernelFace = TOPOL_ask_kernel_entity(face)) faces.push_back(kernelFace);
    return faces;
}

// Searches both ends for crossings with their limit faces, lengthens the curve at an end that has
// none, and finally narrows the interval to the crossings. The curve passed in is deleted when it
// is extended, so the caller must go on with the one handed back.
void StiffenerMaker::ExtendOrTrimQgCurveToLimits(tag_t& curve, QG_INTERVAL_t& interval,
                                                 const std::vector<tag_t>& startFaces,
                                                 const std::vector<tag_t>& endFaces) {
    // An end is open while it still waits for a crossing. One limited by value, or without faces,
    // starts as settled and is never extended.
    bool startOpen = m_startLimitMethod != kValue && !startFaces.empty();
    bool endOpen = m_endLimitMethod != kValue && !endFaces.empty();
    if (!startOpen && !endOpen) return;
    // Ordered by parameter, so the last start hit and the first end hit are the innermost ones.
    std::map<double, tag_t> startHits, endHits;
    for (int round = 0;; ++round) {
        // Must stand before the round check: limits found in the fifth search leave here in round
        // 5, where the next line would otherwise raise.
        if (!startOpen && !endOpen) break;
        if (round == kSearchRounds) SM::Raise(__LINE__, SM::kExtendToLimit);
        tag_t wire = MakeQGWireBodyFromCurveAndInterval(curve, interval);
        if (!wire) SM::Raise(__LINE__, SM::kExtendToLimit);
        if (SM::Debugging()) {
            if (round > 0) ERROR_lprintf("Ship_StiffenerMaker: Over-Extended Path (curve %u)\n", curve);
            ERROR_lprintf("Ship_StiffenerMaker: Path Wirebody (body %u)\n", wire);
        }
        try {
            // Both ends are searched in each round, even a settled one, because an extension gives
            // a new curve and the parameters must belong to it.
            FindCloseParamsOnPath(wire, interval, startFaces, startHits);
            FindCloseParamsOnPath(wire, interval, endFaces, endHits);
        } catch (...) {
            // The wire is not in the deletion set, so it has to be removed here before the error
            // goes on.
            SM::DeleteLive({wire});
            throw;
        }
        // The wire has a copy of the curve: the curve stays.
        SM::DeleteLive({wire});
        if (!startHits.empty()) startOpen = false;
        if (!endHits.empty()) endOpen = false;
        if (startOpen || endOpen) {
            // Every end still short of its limit runs on and is searched again.
            QG_BCURVE_extend_o_t options{2,
                                         startOpen ? QG_extension_soft : QG_extension_natural,
                                         startOpen ? QG_extend_bound_distance : QG_extend_bound_none,
                                         startOpen ? kExtensionStep : 0.0,
                                         endOpen ? QG_extension_soft : QG_extension_natural,
                                         endOpen ? QG_extend_bound_distance : QG_extend_bound_none,
                                         endOpen ? kExtensionStep : 0.0,
                                         0};
            QG_BCURVE_extend_r_t result{};
            QG_BCURVE_extend(curve, &options, &result);
            if (result.status == QG_BCURVE_extend_not_extended || !result.curve) {
                // The result is released before the raise, since nothing after it would run.
                QG_BCURVE_extend_r_f(&result);
                SM::Raise(__LINE__, SM::kExtendToLimit);
            }
            // Taken out of the deletion set before it is deleted, so the later cleanup does not
            // meet a dead tag. Its replacement is registered in turn.
            m_qgEntitiesToDelete.erase(curve);
            SM::DeleteLive({curve});
            curve = result.curve;
            m_qgEntitiesToDelete.insert(curve);
            // The next search covers the whole lengthened curve, the old stretch included.
            QG_CURVE_ask_interval(curve, &interval);
            continue;
        }
        // Both limits found: a start limit beyond the end limit means the
        // limits were given the other way round.
        if (!startHits.empty() && !endHits.empty() && endHits.begin()->first + 1e-10 < startHits.rbegin()->first)
            std::swap(startHits, endHits);
        // With start hits at 2 and 5 and end hits at 40 and 43 the path runs from 5 to 40. With
        // one start hit at 80 and one end hit at 10 the maps were swapped above, giving 10 to 80.
        // A side without hits keeps its present end.
        if (!startHits.empty()) interval.value[0] = startHits.rbegin()->first;
        if (!endHits.empty()) interval.value[1] = endHits.begin()->first;
    }
    // Catches limits that meet in one point or cross over, which would leave no path.
    if (interval.value[1] - interval.value[0] <= 1e-10) SM::Raise(__LINE__, SM::kExtendToLimit);
}

void StiffenerMaker::FindCloseParamsOnPath(tag_t wire, const QG_INTERVAL_t& interval,
                                           const std::vector<tag_t>& faces,
                                           std::map<double, tag_t>& crossings) const {
    // Cleared on each call, so crossings from the curve of an earlier round do not linger.
    crossings.clear();
    const double tol = Tol();
    std::vector<tag_t> edges = SM::Edges(wire);
    tag_t curve = NULL_TAG;
    // The wire is built from one curve, so its first edge stands for all of it.
    if (!edges.empty()) QG_EDGE_ask_curve(edges.front(), &curve);
    for (tag_t face : faces) {
        if (!face) SM::Raise(__LINE__, SM::kExtendToLimit);
        QG_TOPOL_range_o_t options{3, QG_range_bound_none, 0.0, tol, 0, 0};
        int result = 0;
        QG_range_2_t range{};
        // Asks for the closest pair of points between wire and face, so a face yields one crossing
        // at most, even if the path passes through it twice.
        QG_TOPOL_range(wire, face, &options, &result, &range);
        // Ending on the face is no crossing of it.
        if (result != QG_range_result_found || range.ends[0].type == QG_CLASS_vertex ||
            !(range.distance < tol - 1e-10))
            continue;
        // The range query's own parameter is the fallback when the curve cannot parameterise the
        // point or gives a value outside the interval.
        double t = range.ends[0].parameters[0];
        if (curve) {
            try {
                QG_CURVE_parameterise_vector(curve, range.ends[0].vector, &t);
            } catch (Vemo::Error::Exception& e) {
                if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
                e.Acknowledge();
                t = range.ends[0].parameters[0];
            }
        }
        // The wire runs over the interval: a parameter outside it is of
        // another turn of a closed curve, not of this crossing.
        if (t < interval.value[0] - 1e-10 || t > interval.value[1] + 1e-10) t = range.ends[0].parameters[0];
        // Two faces met at exactly the same parameter, as at a shared edge, leave one entry. That
        // does no harm to the limits, which are taken from the parameters alone.
        crossings[t] = face;
    }
}

// Applies the same conditions as FindQgLimitFaces but answers false where that would raise or add
// nothing, so an object can be checked before a build. A null object fails each test.
bool StiffenerMaker::isValidLimitGeometry(tag_t object) {
    if (IsBody(object)) return HasRoleFace(object, "MOLDINGLINE") && HasRoleFace(object, "OPPOSINGMOLDINGLINE");
    return IsFace(object) || SM::IsDatumPlane(object);
}

}  // namespace Ship
}  // namespace Vemo
