// Face labels of a profile cutout tool: each side face gets a number made
// of its guide segment, its place along the cutout outline and the plate
// side it was made at, so that references to the cutout's faces in the
// plate find the same faces after an update.
#include <algorithm>
#include <map>
#include <memory>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutoutMaker_internal.h"
#include "vemo/curve_join.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/update.h"

using namespace Vemo;
using namespace Vemo::Ship;
namespace K = Vemo::Ship::Kernel;

// Numbers the side faces of a cutout tool from the slots of the temporary attribute, so it has to
// run while the faces still carry them. Faces are grouped by the sketch curve they descend from,
// the curves are put in order along the outline, and the walk direction is fixed by comparing the
// x of its two ends. Within each curve, faces of the first plate side come before the rest, and
// SortWeldedFaces arranges each side by geometry instead of by the kernel's face order. One
// running counter spans all curves.
void ProfileCutoutMaker::LabelToolBody(tag_t tool, const FEATURE_RECORD* record) {
    std::vector<tag_t> faces;
    SHIP_ENDCUT_UTILS_ask_body_faces(tool, faces);
    std::vector<tag_t> curves;
    std::map<tag_t, std::vector<tag_t>> groups;
    for (tag_t face : faces) {
        // A slot that was never written reads back successfully as -1, so that value is refused
        // along with 0.
        int curve = 0;
        if (!K::Alive(face) || !GetTempQGAttribute(face, PROFILE_CUTOUT_TEMP_SKETCH_CURVE, &curve) || curve == 0 ||
            curve == -1)
            continue;
        const tag_t c = static_cast<tag_t>(curve);
        // Curves are listed once each, in the order their first face turns up, because the
        // ordering call needs a plain array and the map would sort them by tag.
        if (!groups.count(c)) curves.push_back(c);
        groups[c].push_back(face);
    }
    if (curves.empty()) return;

    std::unique_ptr<bool[]> reversed(new bool[curves.size()]());
    tag_t replacement = NULL_TAG;
    const tag_t firstCurve = curves.front();
    if (GEN_QGTPAD_order_curves(m_zanDistanceTolerance, static_cast<int>(curves.size()), curves.data(),
                                reversed.get(), &replacement) == 0 &&
        replacement) {
        UPDATE_log_entity_to_delete(curves.front());
        // Faces are looked up by curve tag further down, so the replacement curve must take over
        // the face list of the one it stands for, or those faces would get no label.
        groups[replacement] = groups[curves.front()];
        curves.front() = replacement;
        reversed[0] = true;
    }
    (void)firstCurve;

    // Label along the outline in the direction of growing x.
    PROFILECUTOUT_CURVE_GEOMETRY first, last;
    // Stays true when either end curve has no readable geometry, which keeps the order as it is.
    bool forward = true;
    if (GetCurveGeometry(curves.front(), &first) && GetCurveGeometry(curves.back(), &last)) {
        const double startX = reversed[0] ? first.endPoint[0] : first.startPoint[0];
        const double endX = reversed[curves.size() - 1] ? last.startPoint[0] : last.endPoint[0];
        // An outline running from x = 0 to x = 120 keeps its order, and one from 120 to 0 is
        // reversed. Equal ends count as not growing and are reversed too.
        forward = endX - Ship::ProfileCutoutDetail::kZero > startX;
    }
    if (!forward) std::reverse(curves.begin(), curves.end());

    const bool show = RDEBUG_ask_check_level() > 0 && RDEBUG_is_token_on("Ship_ProfileCutout_tool");
    int running = 0;
    for (tag_t curve : curves) {
        auto it = groups.find(curve);
        if (it == groups.end()) continue;
        std::vector<tag_t> sideOne, sideOther;
        for (tag_t face : it->second) {
            int side = 0;
            if (!GetTempQGAttribute(face, PROFILE_CUTOUT_TEMP_TOOL_SIDE, &side)) continue;
            (side == 1 ? sideOne : sideOther).push_back(face);
        }
        SortWeldedFaces(sideOne);
        SortWeldedFaces(sideOther);
        std::vector<tag_t> group = sideOne;
        group.insert(group.end(), sideOther.begin(), sideOther.end());
        for (tag_t face : group) {
            int segment = 0, side = 0;
            if (!GetTempQGAttribute(face, PROFILE_CUTOUT_TEMP_GUIDE_SEGMENT, &segment) ||
                !GetTempQGAttribute(face, PROFILE_CUTOUT_TEMP_TOOL_SIDE, &side))
                continue;
            // Segment 2, running number 3 and side 2 give 10010 + 2000 + 30 + 2 = 12042.
            const int number = 10010 + 1000 * segment + 10 * running + side;
            // A face that already has a label keeps it, yet still uses up a running number, so the
            // numbers of the faces after it do not shift.
            if (!FREF_face_has_label(face)) FREF_set_face_label_of_face(face, record, number);
            if (show) ERROR_lprintf("Labeled this face %d\n", number);
            ++running;
        }
    }
}

// Puts two parallel faces first, the one nearer the profile's "BASELINE" face leading, then a face
// parallel to its "MOLDINGLINE" face, then the others in their old order. If any of these cannot
// be found, the list stays untouched.
void ProfileCutoutMaker::SortWeldedFaces(std::vector<tag_t>& faces) const {
    if (faces.size() < 3) return;
    // An index equal to the list size means "not found"; the outer loop stops at the first
    // parallel pair.
    std::size_t a = faces.size(), b = faces.size();
    for (std::size_t i = 0; i < faces.size() && a == faces.size(); ++i) {
        if (!faces[i]) continue;
        for (std::size_t j = i + 1; j < faces.size(); ++j) {
            double d = 0;
            if (IsTwoFacesAreParallel(faces[i], faces[j], m_qgDistanceTolerance, &d)) {
                a = i;
                b = j;
                break;
            }
        }
    }
    if (a == faces.size()) return;
    const tag_t profile = K::HostOf(m_profileBody);
    if (!profile) return;
    std::vector<tag_t> typed;
    if (!IsBodyHasFacesWithAttributes(profile, {UString("BASELINE"), UString("MOLDINGLINE")}, typed)) return;
    // The typed faces are host tags, while the tool faces are kernel tags, so they are converted
    // before measuring.
    const tag_t base = K::Of(typed[0]), molding = K::Of(typed[1]);
    double da = 0, db = 0;
    QGP_ENTITY_getDistance(faces[a], base, 0.0, &da);
    QGP_ENTITY_getDistance(faces[b], base, 0.0, &db);
    // With da = 0.010 and db = 0.002 the second face leads. Distances equal within the tolerance
    // also put the second face first, so tiny differences do not decide the order.
    std::vector<tag_t> pair = db - m_qgDistanceTolerance < da ? std::vector<tag_t>{faces[b], faces[a]}
                                                               : std::vector<tag_t>{faces[a], faces[b]};
    std::size_t third = faces.size();
    for (std::size_t k = 0; k < faces.size(); ++k) {
        if (k == a || k == b) continue;
        double d = 0;
        if (IsTwoFacesAreParallel(faces[k], molding, m_qgDistanceTolerance, &d)) {
            third = k;
            break;
        }
    }
    if (third == faces.size()) return;
    std::vector<tag_t> ordered = pair;
    ordered.push_back(faces[third]);
    for (std::size_t k = 0; k < faces.size(); ++k)
        if (k != a && k != b && k != third) ordered.push_back(faces[k]);
    faces = ordered;
}
