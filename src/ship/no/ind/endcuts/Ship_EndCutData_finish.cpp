// Finishing of the cut faces by the end-cut geometry record: the draft that
// turns the taper face (or the end face) about a line, and the clearance
// that places the faces of clearance curves at their distance from the
// limiting object.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutData.h"
#include "ship/no/ind/endcuts/Ship_EndCutData_internal.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/error.h"
#include "vemo/face_label.h"

namespace Vemo {
namespace Ship {

namespace {

namespace K = Kernel;

// Adjusts cut faces after the cut, in two independent steps. The draft imprints a line on one face
// to split it, then rotates the part on one side of the new edge about that edge. The clearance
// step groups faces by sketch curve and slides each straight-cut group along the side face normal,
// measuring after each move, until its distance to the limiting faces matches the curve's value.
// The draft appends to the caller's face list, while the clearance step uses up the limiting sheet
// held by the record.
bool IsTaperCurve(tag_t curve) { return curve && SHIP_UTILS_HasAttributeValue(curve, "MK_TYPE", "TAPER", true); }

// The face the draft turns: the first live taper face; none when some face
// comes from a sketch curve but none from a taper curve; the first face of
// the list when no face comes from a sketch curve.
tag_t FaceToDraft(const std::vector<tag_t>& faces) {
    bool anyCurve = false;
    for (tag_t f : faces) {
        const tag_t curve = SHIP_ENDCUT_ATTR_ask_sketch_curve(f);
        if (curve) anyCurve = true;
        if (K::Alive(f) && IsTaperCurve(curve)) return f;
    }
    if (anyCurve || faces.empty() || !K::Alive(faces.front())) return NULL_TAG;
    return faces.front();
}

}  // namespace

void EndCutData::AddDraft(std::vector<tag_t>& faces, JA_END_CUT_BUILDER_DraftTypes type, double offset,
                          double angle) {
    // Appended before any early return, so the caller gets the side face even without a draft.
    // With an otherwise empty list it is also the front face that FaceToDraft can fall back on.
    faces.push_back(m_sideFace);
    // A sheared end gets no draft, whatever the angle.
    if (std::fabs(angle) <= EndCutDetail::kZero || std::fabs(m_shearAngle) > EndCutDetail::kZero) return;
    const tag_t face = FaceToDraft(faces);
    if (!face) return;

    double through[3], along[3];
    // The offset arrives in part units and is converted, since the section origin is used here in
    // kernel units.
    EndCutDetail::AddScaled(m_sectionOrigin, offset * Units::PartToKernel(), m_extrudeDirection, through);
    EndCutDetail::Normalised(m_baseFaceNormal, along);
    tag_t line = NULL_TAG;
    QG_LINE_create(through, along, &line);

    std::vector<tag_t> newEdges;
    EndCutDetail::KernelReport report;
    try {
        // The line is cut well beyond the profile; the imprint keeps what
        // lies on the face.
        const double reach = 2.0 * (m_height + m_width);
        // With a height of 300 and a width of 100 the line runs from -800 to 800 about the through
        // point.
        QG_INTERVAL_t interval{{-reach, reach}};
        QG_imprint_o_t options{1, EndCutDetail::DistanceTolerance()};
        int n = 0;
        tag_t* edges = nullptr;
        QG_FACE_imprint_cus_normal(1, &face, 1, &line, &interval, &options, &n, &edges, &report.tracking,
                                   &report.results);
        // The returned edge array is not used; the tracking records below tell which edges were
        // created and from what.
        SM_free(edges);
        for (int i = 0; i < report.tracking.n_track_records; ++i) {
            const QG_TRACK_record_t& r = report.tracking.track_records[i];
            if (r.track != QG_TRACK_create || r.n_product_topols < 1) continue;
            // Skips a created item whose second original is an edge, so that only the remaining
            // products count as the dividing edges.
            if (r.n_original_topols > 1 && K::ClassOf(r.original_topols[1]) == QG_CLASS_edge) continue;
            newEdges.push_back(r.product_topols[0]);
        }
    } catch (Error::Exception& e) {
        // An imprint the kernel refuses is a failed draft, not an undrafted face.
        EndCutDetail::DeleteIfAlive(line);
        e.Acknowledge();
        ERROR_raise(__FILE__, __LINE__, EndCutDetail::kDraftFailed, nullptr);
    }
    // The imprint has left its own edges on the face, so the construction line is no longer
    // needed.
    EndCutDetail::DeleteIfAlive(line);

    // The pieces split off the drafted face inherit its label, but a face that already has one
    // keeps it, and a label with a zero stamp is not passed on.
    const FREF_face_label_t label = FREF_ask_face_label(face);
    for (tag_t edge : newEdges) {
        if (!K::Alive(edge)) continue;
        for (tag_t f : K::EdgeFaces(edge)) {
            if (f == face) continue;
            faces.push_back(f);
            if (!FREF_face_has_label(f) && label.stamp) FREF_set_face_label(f, label);
        }
    }

    std::vector<tag_t> turning;
    double pivot[3] = {0, 0, 0}, axis[3] = {0, 0, 0};
    for (tag_t edge : newEdges) {
        if (!K::Alive(edge)) continue;
        std::vector<tag_t> fins = K::List(QG_EDGE_ask_fins, edge);
        // An edge without exactly two fins does not separate two faces, so there is no side to
        // choose.
        if (fins.size() != 2) continue;
        tag_t faceOf[2] = {NULL_TAG, NULL_TAG};
        QG_FIN_ask_face(fins[0], &faceOf[0]);
        QG_FIN_ask_face(fins[1], &faceOf[1]);
        double ends[2][3];
        tag_t curve = NULL_TAG;
        int curveClass = 0;
        logical sense = 1, positive = 1;
        QG_EDGE_ask_geometry(edge, 0, &curve, &curveClass, ends, nullptr, &sense);
        QG_FIN_is_positive(fins[0], &positive);
        // The ends are put in the direction of the first fin, so that the chord's sign tells on
        // which side of the edge that fin's face lies.
        const double* start = positive ? ends[0] : ends[1];
        const double* end = positive ? ends[1] : ends[0];
        double chord[3];
        EndCutDetail::Sub(end, start, chord);
        tag_t extend = faceOf[0], trim = faceOf[1];
        // The axis is made to point along the base face normal, so a given angle turns the same
        // way whichever fin came first. With normal (0,0,1) and chord (0,0,-5) the product is -5,
        // the two faces swap roles and the chord becomes (0,0,5).
        if (!(K::Dot(chord, m_baseFaceNormal) > EndCutDetail::kZero)) {
            std::swap(extend, trim);
            EndCutDetail::Negate(chord);
        }
        turning.push_back(type == JA_END_CUT_BUILDER_DraftTypes_Extend ? extend : trim);
        EndCutDetail::Copy(start, pivot);
        EndCutDetail::Copy(chord, axis);
    }
    try {
        // Pivot and axis hold the values of the last edge accepted above and serve all the turned
        // faces. The angle comes in degrees, so 30 is passed on as about 0.5236.
        for (tag_t f : turning) SHIP_ENDCUT_UTILS_rotate_face(f, angle * EndCutDetail::kDegToRad, pivot, axis);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        ERROR_raise(__FILE__, __LINE__, EndCutDetail::kDraftFailed, nullptr);
    }
}

void EndCutData::AddClearance(std::vector<tag_t>& faces) {
    if (faces.empty() || !K::Alive(m_limitingSheet)) return;
    std::map<tag_t, std::vector<tag_t>> groups;
    std::map<tag_t, double> clearances;
    for (tag_t f : faces) {
        if (!K::Alive(f)) continue;
        const tag_t curve = SHIP_ENDCUT_ATTR_ask_sketch_curve(f);
        double c = 0;
        if (!curve || !SHIP_ENDCUT_UTILS_ask_clearance(curve, &c)) continue;
        groups[curve].push_back(f);
        clearances[curve] = c;
    }

    for (const auto& entry : groups) {
        // Named, not bound: lambdas below capture the group.
        const tag_t curve = entry.first;
        const std::vector<tag_t>& group = entry.second;
        // The first face answers for its whole group.
        if (!SHIP_ENDCUT_ATTR_is_straight_cut(group.front())) continue;
        const double c = clearances[curve];
        // Smoothly joined neighbours move along so that tangent chains stay together, but the
        // distance is measured to the group's own faces only.
        const std::vector<tag_t> moving = EndCutDetail::GrowBySmoothNeighbours(group, EndCutDetail::AngularTolerance());
        std::vector<tag_t> limits;
        for (tag_t l : m_limitFaces)
            if (K::Alive(l)) limits.push_back(l);

        double d = 0, L[3] = {0, 0, 0}, F[3] = {0, 0, 0};
        // Refreshes d and the two nearest points, L on the limits and F on the group. It returns
        // false, leaving them as they were, when there are no limits or no range is found.
        auto measure = [&]() {
            int result = 0;
            QG_range_array_2_t range{};
            if (limits.empty()) return false;
            QG_TOPOL_range_array(static_cast<int>(limits.size()), limits.data(), static_cast<int>(group.size()),
                                 group.data(), nullptr, &result, &range);
            if (result != QG_range_result_found) return false;
            d = range.range.distance;
            EndCutDetail::Copy(range.range.ends[0].vector, L);
            EndCutDetail::Copy(range.range.ends[1].vector, F);
            return true;
        };
        if (!measure()) continue;
        double direction[3];
        // Points the side face normal from the group towards the limit, so a positive step closes
        // the gap and a negative one opens it.
        auto aim = [&]() {
            double v[3];
            EndCutDetail::Sub(L, F, v);
            EndCutDetail::Copy(m_sideFaceNormal, direction);
            if (K::Dot(m_sideFaceNormal, v) < -EndCutDetail::kZero) EndCutDetail::Negate(direction);
        };
        aim();

        // Secant steps on the distance as a function of the move.
        double step = d - c, previous = d, change = 0;
        for (int moves = 0; moves < 12; ++moves) {
            if (moves > 0 && !(std::fabs(d - c) > EndCutDetail::kZero && std::fabs(change) > EndCutDetail::kZero))
                break;
            if (moves > 0) {
                const double denominator = previous - d;
                if (std::fabs(denominator) <= EndCutDetail::kZero) break;
                // Against a slanted limit, if that move of 7 only brought 12 down to 8.5, the next
                // step is 3.5 * 7 / 3.5 = 7, which reaches 5 if the rate holds.
                step = (d - c) * step / denominator;
            }
            SHIP_ENDCUT_UTILS_translate_faces(static_cast<int>(moving.size()), moving.data(), step, direction);
            previous = d;
            if (moves + 1 == 6) {
                // From here on the distance is also taken to the sheet itself.
                for (tag_t f : K::BodyFaces(m_limitingSheet)) limits.push_back(f);
                // Kept on the record as well, so groups handled later measure against the sheet
                // from their first move.
                for (tag_t f : K::BodyFaces(m_limitingSheet)) m_limitFaces.push_back(f);
            }
            if (!measure()) break;
            aim();
            change = d - previous;
        }
    }
    // The sheet is deleted only when the record owns it, but the tag is cleared either way, so no
    // later step works on it through this record.
    if (m_ownsLimitingSheet) EndCutDetail::DeleteIfAlive(m_limitingSheet);
    m_limitingSheet = NULL_TAG;
    m_ownsLimitingSheet = false;
}

}  // namespace Ship
}  // namespace Vemo
