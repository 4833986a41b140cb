// The inverse-bending engine's cut faces: the sheet spanned between base and
// rim, developed flat about its start edge when the profile is twisted, and
// the profile's cross-section that gives the neutral distance.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/mfgcurves/Ship_InverseBendingLine_utilities.h"
#include "ship/no/ind/mfgcurves/Ship_RbBeam.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_qgp.h"
#include "vemo/kernel_ops.h"
#include "vemo/loft.h"
#include "vemo/modeling.h"
#include "vemo/om_undo.h"
#include "vemo/planar_curves.h"
#include "vemo/sheet_metal_unbend.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kRbCutSource = "src/ship/no/ind/Ship_RbBeam";
// The thickness (kernel units) of the slab a twisted face is developed from.
const double kRbCutUntwistThickness = 0.007;

void RbCutDeleteBody(tag_t body) {
    // Callers pass tags that may be null or already gone, and also planes and curves, so the tag
    // is checked before the kernel is asked to delete it.
    if (Kernel::Alive(body)) QG_ENTITY_delete(1, &body);
}

// A curve object over [0, 1] with the geometry of the curve object, which is
// logged for deletion; 0 when it cannot be made.
tag_t RbCutUnitCurve(tag_t curve, double tolerance, double angle) {
    int n = 0;
    tag_t* joined = nullptr;
    tag_t unit = NULL_TAG;
    // The join is given this single curve, so anything but one resulting curve counts as a failure
    // and leaves the result at 0.
    if (CRV_JOIN_auto_join_curves(1, &curve, tolerance, angle, 2, &n, &joined) == 0 && n == 1) unit = joined[0];
    for (int i = 1; i < n; ++i) UPDATE_log_entity_to_delete(joined[i]);
    SM_free(joined);
    // The input is given up on success and on failure alike, so a caller must not use it after
    // this call.
    UPDATE_log_entity_to_delete(curve);
    return unit;
}

}  // namespace

tag_t RbBeam::CreateLoftedSheet(tag_t base, tag_t rim) const {
    const tag_t sections[2] = {base, rim};
    const double tol = feature->GetDistanceTolerance(), angle = feature->GetAngleTolerance();
    const double modelling = MODL_ask_distance_tolerance();
    tag_t loft = NULL_TAG;
    int status = k43loft(2, sections, tol, angle, 0.02, modelling, LOFT_MODE_RULED, &loft);
    // A ruled loft of several faces is refused even though it is valid, because the development in
    // FindUntwistFaceAndEdge accepts a body of exactly one face. The smooth loft that follows is
    // not held to that count, so callers must still cope with several faces.
    if (status || !loft || Kernel::BodyFaces(loft).size() != 1) {
        RbCutDeleteBody(loft);
        loft = NULL_TAG;
        status = k43loft(2, sections, tol, angle, 0.02, modelling, LOFT_MODE_SMOOTH, &loft);
    }
    if (status || !loft) {
        RbCutDeleteBody(loft);
        // The status in the message is that of the smooth attempt; the ruled one's code has been
        // overwritten by then.
        ERROR_raisef(kRbCutSource, __LINE__, 671385, "Unable to create lofted body (%d)", status);
    }
    return loft;
}

bool RbBeam::IsTwisted(tag_t body, const SptCurveEvaluator& base, const SptCurveEvaluator& rim) const {
    const double k = KernelScale();
    // The feature's limits are in part units and the box below is in kernel units. With a scale of
    // 0.001, a deviation limit of 2 becomes 0.002.
    const double deviation = feature->GetMaximumPlaneDeviation() * k, tol = feature->GetDistanceTolerance() * k;
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    QG_NABOX_t box{};
    if (QG_TOPOL_find_nabox(1, &body, nullptr, &options, &box))
        ERROR_raise(kRbCutSource, __LINE__, 671385, "Unable to measure the lofted body");
    // The box is not tied to the coordinate axes, so its shortest side shows how far the sheet
    // leaves a plane, however the sheet is oriented. Sides of 4, 0.3 and 0.002 give 0.002: twisted
    // at once for a deviation limit of 0.001, but left to the angle test for a limit of 0.005.
    const double h = std::min({box.box[3] - box.box[0], box.box[4] - box.box[1], box.box[5] - box.box[2]});
    // A sheet flat within the tolerance is never twisted, whatever the
    // deviation limit (a limit of 0 would otherwise send every flat web,
    // which no development accepts, to be untwisted).
    if (!(h > tol)) return false;
    if (h > deviation) return true;
    // Reached only when the height lies above the tolerance and within the deviation limit; the
    // turn between the boundaries, sampled at 7 stations, then decides.
    return ExceedsTwistAngle(base, rim, feature->GetMaximumTwistAngle(), 7);
}

void RbBeam::BuildCutFaces() {
    cutFaces.clear();
    tag_t loft = CreateLoftedSheet(baseEvaluator.GetCurve(), rimEvaluator.GetCurve());
    // Listed before the twist test, which can raise, so that the loft can still be found for
    // deletion.
    temporaryBodies.push_back(loft);
    if (IsTwisted(loft, baseEvaluator, rimEvaluator)) {
        // This call replaces the loft with the developed sheet and moves both boundary evaluators
        // onto that sheet's edges. Curves or points read from the evaluators before this line no
        // longer describe the cut face.
        const tag_t face = UntwistMarkingFace(&loft);
        if (face) cutFaces.push_back(face);
        profileTwisted = true;
    } else {
        cutFaces = Kernel::BodyFaces(loft);
        profileTwisted = false;
    }
    if (cutFaces.empty()) ERROR_raise(kRbCutSource, __LINE__, 670016, "Failed to create revised marking face");
    // The box starts inside out, so the first face measured sets all six bounds. Two faces
    // spanning 0 to 2 and 1 to 5 in x then give 0 to 5.
    for (int i = 0; i < 3; ++i) {
        cutFaceBox[i] = 1e25;
        cutFaceBox[i + 3] = -1e25;
    }
    for (tag_t face : cutFaces) {
        QG_BOX_t b{};
        // A face whose box cannot be read adds nothing to the total and does not stop the run.
        if (QG_TOPOL_find_box(face, &b)) continue;
        for (int i = 0; i < 3; ++i) {
            cutFaceBox[i] = std::min(cutFaceBox[i], b.coord[i]);
            cutFaceBox[i + 3] = std::max(cutFaceBox[i + 3], b.coord[i + 3]);
        }
    }
}

tag_t RbBeam::UntwistMarkingFace(tag_t* body) {
    // The body is ours from here on; it stays listed as temporary until it
    // is deleted, so a raise on the way still removes it.
    const tag_t loft = *body;
    *body = NULL_TAG;
    // Deletes a body and takes it off the temporary list in one step, so the list does not keep
    // the tag of a deleted body.
    auto drop = [this](tag_t b) {
        RbCutDeleteBody(b);
        temporaryBodies.erase(std::remove(temporaryBodies.begin(), temporaryBodies.end(), b), temporaryBodies.end());
    };
    tag_t face = NULL_TAG, sheet = NULL_TAG, base = NULL_TAG, top = NULL_TAG;
    int status = 0;
    // The feature's angle limit is capped at 15 degrees here: a limit of 20 tests against 15, a
    // limit of 10 against 10. Boundaries that turn by more skip the development of the loft and go
    // straight to the swept sheet.
    if (ExceedsTwistAngle(baseEvaluator, rimEvaluator, std::min(feature->GetMaximumTwistAngle(), 15.0), 7))
        status = 3686108;
    else
        status = UntwistBody(loft, &face, &sheet, &base, &top);
    drop(loft);
    if (status) {
        // A development of the sheet the start edge sweeps along the base.
        tag_t swept = NULL_TAG;
        // The evaluators still run on the original boundaries here, as they are replaced only
        // after a development has succeeded. Both attempts therefore start from the same base and
        // rim points.
        status = CreateSweptMarkingSheet(baseEvaluator.Evaluate(0.0).position, rimEvaluator.Evaluate(0.0).position,
                                         baseEvaluator.GetCurve(), &swept);
        if (!status) {
            temporaryBodies.push_back(swept);
            status = UntwistBody(swept, &face, &sheet, &base, &top);
            drop(swept);
        }
    }
    // After a failed second attempt this is the code of the sweep or of its development, not that
    // of the loft.
    if (status) ERROR_raise(kRbCutSource, __LINE__, status, "Unable to create marking face acceptable for un-twisting");
    // The returned face belongs to this sheet, so the sheet has to stay alive for as long as the
    // cut faces are used.
    temporaryBodies.push_back(sheet);
    *body = sheet;
    // The old boundary curves are given up only now, when both replacements exist. If the rim
    // cannot be initialized, both new curves are logged for deletion; if the base cannot, only the
    // base curve is, since the rim evaluator already runs on the other.
    rimEvaluator.DeleteCurve();
    if (!rimEvaluator.Initialize(top)) {
        UPDATE_log_entity_to_delete(top);
        UPDATE_log_entity_to_delete(base);
        ERROR_raise(kRbCutSource, __LINE__, 674359, "Failed to initialize untwisted top curve evaluator");
    }
    baseEvaluator.DeleteCurve();
    if (!baseEvaluator.Initialize(base)) {
        UPDATE_log_entity_to_delete(base);
        ERROR_raise(kRbCutSource, __LINE__, 674359, "Failed to initialize untwisted base curve evaluator");
    }
    return face;
}

int RbBeam::UntwistBody(tag_t body, tag_t* face, tag_t* sheet, tag_t* base, tag_t* top) {
    *face = *sheet = *base = *top = NULL_TAG;
    tag_t flat = NULL_TAG, flatSheet = NULL_TAG, baseCurve = NULL_TAG, topCurve = NULL_TAG;
    int status = 0;
    try {
        // The percentage becomes a fraction: 50 gives 0.5.
        const double neutralOffset = feature->GetNeutralAxisPercent() * 0.01;
        tag_t twisted = NULL_TAG, edge = NULL_TAG;
        if (int code = FindUntwistFaceAndEdge(body, &twisted, &edge))
            ERROR_raise(kRbCutSource, __LINE__, code, "Marking face topology is not acceptable for un-twisting");
        flat = UntwistFaceToSheet(twisted, edge, neutralOffset);
        if (!flat) ERROR_raise(kRbCutSource, __LINE__, 3686108, "Could not un-twist marking face");
        QG_FACE_ask_body(flat, &flatSheet);
        // The curves are written into these locals as soon as they are made. If the base edge
        // raises after the top curve exists, the cleanup below still finds the top curve.
        if (int code = FindUntwistedBoundaryCurves(flat, &topCurve, &baseCurve))
            ERROR_raise(kRbCutSource, __LINE__, code,
                        "Could not find top rim and base curves on un-twisted marking face");
        SptCurveEvaluator topEvaluator, baseEval;
        if (!topEvaluator.Initialize(topCurve))
            ERROR_raise(kRbCutSource, __LINE__, 674359, "Failed to initialize untwisted top curve evaluator");
        if (!baseEval.Initialize(baseCurve))
            ERROR_raise(kRbCutSource, __LINE__, 674359, "Failed to initialize untwisted base curve evaluator");
        // The development is accepted only if its own sheet passes the same test that sent the
        // loft here. Otherwise the code makes the caller try the swept sheet.
        if (IsTwisted(flatSheet, baseEval, topEvaluator)) status = 3686108;
    } catch (Error::Exception& e) {
        // Raises are turned into codes, because the caller has to go on to its second attempt
        // after a failure.
        e.Acknowledge();
        status = e.askCode();
    } catch (const std::exception&) {
        status = ERROR_HARDWARE_EXCEPTION;
    }
    if (status) {
        // A raise can come between receiving the face and learning its body, so the body is asked
        // for again before it is deleted.
        if (!flatSheet && Kernel::Alive(flat)) QG_FACE_ask_body(flat, &flatSheet);
        RbCutDeleteBody(flatSheet);
        if (topCurve) UPDATE_log_entity_to_delete(topCurve);
        if (baseCurve) UPDATE_log_entity_to_delete(baseCurve);
        return status;
    }
    *face = flat;
    *sheet = flatSheet;
    *base = baseCurve;
    *top = topCurve;
    return 0;
}

int RbBeam::FindUntwistFaceAndEdge(tag_t body, tag_t* face, tag_t* edge) const {
    *face = *edge = NULL_TAG;
    // The checks run from no body to too many faces, and each has its own code, which UntwistBody
    // raises, catches and passes on.
    if (!body || !Kernel::Alive(body)) return 671385;
    const std::vector<tag_t> faces = Kernel::BodyFaces(body);
    if (faces.empty()) return 670016;
    if (faces.size() > 1) return 3686106;
    const double k = KernelScale();
    const Math::Point3 r0 = rimEvaluator.Evaluate(0.0).position, b0 = baseEvaluator.Evaluate(0.0).position;
    // The middle of the line between the two start points, in kernel units, tells the start edge
    // from its neighbours. On a flat rectangular face 200 high the start edge is at distance 0,
    // while straight base and rim edges are 100 away.
    const Math::Point3 middle{0.5 * (r0.x + b0.x) * k, 0.5 * (r0.y + b0.y) * k, 0.5 * (r0.z + b0.z) * k};
    double nearest = 1e37;
    for (tag_t e : Kernel::FaceEdges(faces.front())) {
        bool straight = false;
        // An edge that cannot be classified is treated like a curved one and passed over.
        if (SBSM_UTIL_IsLinearEdge(e, &straight) || !straight) continue;
        const double d = SPT_AskDistanceToEntities(middle, {e});
        if (d < nearest) {
            nearest = d;
            *edge = e;
        }
    }
    if (!*edge) return 3686107;
    *face = faces.front();
    return 0;
}

tag_t RbBeam::UntwistFaceToSheet(tag_t face, tag_t edge, double neutralOffset) {
    if (!face || !edge) return NULL_TAG;
    const tag_t flat = SHIP_INVERSE_BENDING_untwist_face(face, edge, neutralOffset, kRbCutUntwistThickness);
    tag_t body = NULL_TAG;
    int type = 0;
    QG_FACE_ask_body(flat, &body);
    // A face that already lies on a sheet body is returned as it is, and that body goes with it to
    // the caller.
    if (body && QG_BODY_ask_type(body, &type) == 0 && type == QG_BODY_type_sheet) return flat;
    tag_t sheet = NULL_TAG;
    const int code = QG_FACE_make_sheet_body(1, &flat, &sheet);
    // The face has its own sheet by now, so the body it came from can go. The old face tag goes
    // with it, which is why the face returned below is read from the new sheet.
    RbCutDeleteBody(body);
    if (code || !sheet) {
        RbCutDeleteBody(sheet);
        return NULL_TAG;
    }
    const std::vector<tag_t> faces = Kernel::BodyFaces(sheet);
    if (faces.empty()) RbCutDeleteBody(sheet);
    return faces.empty() ? NULL_TAG : faces.front();
}

int RbBeam::FindUntwistedBoundaryCurves(tag_t face, tag_t* top, tag_t* base) const {
    *top = *base = NULL_TAG;
    int n = 0;
    tag_t* list = nullptr;
    QG_FACE_ask_vertices(face, &n, &list);
    const std::vector<tag_t> vertices = Kernel::Take(n, list);
    // The search below relies on four corners: two on the start edge, each with one further edge
    // leading away from it. Another count is raised, not returned, so a direct caller has to
    // expect both kinds of failure.
    if (vertices.size() != 4)
        ERROR_raisef(kRbCutSource, __LINE__, 3686108, "Unexpected topology in untwisted face (number of vertices %d)",
                     static_cast<int>(vertices.size()));
    const double k = KernelScale();
    // The start points of the original boundaries serve to find the start edge on the flat face,
    // since the face is developed about that edge.
    const Math::Point3 r = rimEvaluator.Evaluate(0.0).position, b = baseEvaluator.Evaluate(0.0).position;
    const double rim0[3] = {r.x * k, r.y * k, r.z * k}, base0[3] = {b.x * k, b.y * k, b.z * k};
    tag_t topVertex = NULL_TAG, baseVertex = NULL_TAG;
    double topDistance = 1e37, baseDistance = 1e37;
    double topAt[3] = {0, 0, 0}, baseAt[3] = {0, 0, 0};
    for (tag_t v : vertices) {
        tag_t point = NULL_TAG;
        double p[3];
        // A vertex whose point cannot be read is left out of the search.
        if (QG_VERTEX_ask_point(v, &point) || !point || QG_POINT_ask(point, p)) continue;
        if (Kernel::Distance(p, rim0) < topDistance) {
            topDistance = Kernel::Distance(p, rim0);
            topVertex = v;
            std::copy(p, p + 3, topAt);
        }
        if (Kernel::Distance(p, base0) < baseDistance) {
            baseDistance = Kernel::Distance(p, base0);
            baseVertex = v;
            std::copy(p, p + 3, baseAt);
        }
    }
    // One vertex nearest to both start points means the start edge cannot be told, so no boundary
    // could be chosen.
    if (!topVertex || !baseVertex || topVertex == baseVertex) return 3686108;
    tag_t topEdge = NULL_TAG, baseEdge = NULL_TAG;
    for (tag_t e : Kernel::FaceEdges(face)) {
        tag_t ends[2] = {NULL_TAG, NULL_TAG};
        if (QG_EDGE_ask_vertices(e, ends)) continue;
        // Accepts an edge that leaves the given corner, except the start edge itself. With corners
        // T, B, C, D in order around the face and T and B on the start edge, T-B is refused for
        // both, D-T becomes the top, B-C the base, and C-D touches neither.
        auto runsFrom = [&](tag_t from, tag_t not_) {
            return (ends[0] == from && ends[1] != not_) || (ends[1] == from && ends[0] != not_);
        };
        if (!topEdge && runsFrom(topVertex, baseVertex)) topEdge = e;
        if (!baseEdge && runsFrom(baseVertex, topVertex)) baseEdge = e;
    }
    if (topEdge) *top = CurveFromEdge(topEdge, topAt);
    if (baseEdge) *base = CurveFromEdge(baseEdge, baseAt);
    // The result is both curves or neither: a single one found is logged for deletion and the
    // outputs are cleared.
    if (*top && *base) return 0;
    if (*top) UPDATE_log_entity_to_delete(*top);
    if (*base) UPDATE_log_entity_to_delete(*base);
    *top = *base = NULL_TAG;
    return 3686108;
}

tag_t RbBeam::CurveFromEdge(tag_t edge, const double* start) const {
    tag_t bcurve = NULL_TAG;
    try {
        // The kernel may report a missing curve by its return code or by raising; both end in the
        // same error below.
        if (QGP_EDGE_ask_curve(edge, &bcurve)) bcurve = NULL_TAG;
    } catch (Error::Exception& e) {
        e.Acknowledge();
        bcurve = NULL_TAG;
    }
    if (!bcurve) ERROR_raise(kRbCutSource, __LINE__, 3686108, "Untwisted edge has no curve.");
    // The ends in the edge's direction, which the copy runs.
    QG_INTERVAL_t along{};
    double nearEnd[3] = {0, 0, 0}, farEnd[3] = {0, 0, 0};
    if (QG_CURVE_ask_interval(bcurve, &along) || QG_CURVE_eval(bcurve, along.value[0], 0, nearEnd) ||
        QG_CURVE_eval(bcurve, along.value[1], 0, farEnd)) {
        RbCutDeleteBody(bcurve);
        ERROR_raise(kRbCutSource, __LINE__, 3686108, "Untwisted edge has no curve.");
    }
    // The curve is reversed only if its far end is clearly nearer the start point; the margin
    // keeps the direction when both ends are equally near. With the start point at 0, a curve
    // running from 5 to 0 is turned round. Without a start point the edge's own direction stays.
    if (start && Kernel::Distance(farEnd, start) < Kernel::Distance(nearEnd, start) - 1e-10) {
        tag_t reversed = NULL_TAG;
        if (QG_CURVE_make_curve_reversed(bcurve, &reversed) || !reversed) {
            RbCutDeleteBody(bcurve);
            ERROR_raise(kRbCutSource, __LINE__, 3686108, "Untwisted edge has no curve.");
        }
        // The reversed curve is a separate object, so the first one is deleted before its tag is
        // replaced.
        RbCutDeleteBody(bcurve);
        bcurve = reversed;
    }
    QG_INTERVAL_t range{};
    // The interval is asked for again because the curve may now be the reversed one, whose range
    // need not match the first.
    QG_CURVE_ask_interval(bcurve, &range);
    const tag_t made = CURVE_create_from_kernel(bcurve, range.value);
    // The rest of the engine takes parameter 0 as the start of a boundary, so the curve is brought
    // to [0, 1]. The intermediate curve is used up by this call whether or not it succeeds.
    const tag_t unit = made ? RbCutUnitCurve(made, feature->GetDistanceTolerance(), feature->GetAngleTolerance())
                            : NULL_TAG;
    if (!unit) ERROR_raise(kRbCutSource, __LINE__, 3686108, "Untwisted edge has no curve.");
    return unit;
}

int RbBeam::CreateSweptMarkingSheet(const Math::Point3& baseStart, const Math::Point3& rimStart, tag_t baseCurve,
                                    tag_t* body) const {
    *body = NULL_TAG;
    int status = 0;
    tag_t line = NULL_TAG, profile = NULL_TAG, path = NULL_TAG;
    try {
        const double a[3] = {baseStart.x, baseStart.y, baseStart.z}, b[3] = {rimStart.x, rimStart.y, rimStart.z};
        line = CURVE_create_line(a, b);
        const double k = KernelScale();
        const double tol = feature->GetDistanceTolerance() * k;
        // A wire that cannot be made stops the sweep with the kernel's code.
        for (auto wire : {std::pair<tag_t, tag_t*>{line, &profile}, {baseCurve, &path}}) {
            tag_t kernelCurve = NULL_TAG;
            // The line is handled first and becomes the sweep's profile, then the base curve
            // becomes its path. A failure on the line leaves the path empty, which the cleanup
            // accepts.
            status = INT__get_wq_curve_from_curve(wire.first, tol, &kernelCurve);
            if (status) break;
            QG_INTERVAL_t iv{};
            QG_CURVE_ask_interval(kernelCurve, &iv);
            status = QG_CURVE_make_wire_body(1, &kernelCurve, &iv, nullptr, wire.second, nullptr, nullptr, nullptr);
            // Deleted before the status is looked at, so the kernel curve goes whether or not the
            // wire was made.
            RbCutDeleteBody(kernelCurve);
            if (status) break;
        }
        if (!status) {
            int sweep = 0;
            tag_t swept = NULL_TAG;
            QG_BODY_make_swept_body_2(profile, path, 1e-05, &swept, &sweep);
            // The sweep's own result decides here, and a sweep the kernel had to repair is as good
            // as a clean one.
            if ((sweep == QG_sweep_ok || sweep == QG_sweep_ok_repaired) && swept) {
                *body = swept;
            } else {
                RbCutDeleteBody(swept);
                status = 671385;
            }
        }
    } catch (Error::Exception& e) {
        e.Acknowledge();
        status = 670966;
    } catch (const std::exception&) {
        status = 670966;
    }
    // The handlers above set a code and do not return, so the line and both wires are cleaned up
    // on success and failure alike.
    if (line) UPDATE_log_entity_to_delete(line);
    RbCutDeleteBody(profile);
    RbCutDeleteBody(path);
    return status;
}

// --- The profile's cross-section ------------------------------------------------

void RbBeam::CreateProfileCrossSection() {
    const tag_t kernelBody = Kernel::Of(profileBody);
    tag_t copy = NULL_TAG;
    // The sections are cut from a copy, so the profile's own body is not handed to the sectioning
    // call.
    if (!kernelBody || QG_ENTITY_copy(kernelBody, &copy) || !copy)
        ERROR_raise(kRbCutSource, __LINE__, 670461, "Failed to create profile section");
    const char* const markName = "Ship::InverseBendingLines::CreateProfileCrossSection";
    // Set after the copy is made, so that going back to the mark undoes a failed cut without
    // removing the copy.
    const int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, markName);
    if (mark <= 0) {
        RbCutDeleteBody(copy);
        ERROR_raise(kRbCutSource, __LINE__, 670461, "Could not create profile section");
    }
    InverseBendingLines::Csys csys{};
    tag_t section = NULL_TAG;
    try {
        // The search keeps off the outer tenths of the base. Depth 5 allows 1 + 2 + 4 + 8 + 16 =
        // 31 cuts at most.
        section = SearchCrossSection(copy, 0.1, 0.9, 5, mark, &csys);
    } catch (...) {
        // The mark and the copy are known only to this method, so they have to go before the error
        // travels on.
        UNDO_ZAN_delete_mark(mark, markName);
        RbCutDeleteBody(copy);
        throw;
    }
    UNDO_ZAN_delete_mark(mark, markName);
    RbCutDeleteBody(copy);
    if (!section) ERROR_raise(kRbCutSource, __LINE__, 670461, "Failed to create profile section");
    // The previous section is kept until a new one has been found. Section and csys are replaced
    // together, because both neutral distances read the one in terms of the other.
    RbCutDeleteBody(crossSection);
    crossSection = section;
    crossSectionCsys = csys;
}

tag_t RbBeam::SearchCrossSection(tag_t body, double a, double b, int depth, int mark,
                                 InverseBendingLines::Csys* csys) const {
    --depth;
    if (depth < 0 || !body) return NULL_TAG;
    const double middle = 0.5 * (a + b);
    if (const tag_t section = SectionAtParameter(body, middle, csys)) return section;
    // A failed cut may have altered the body, so it is put back before the next position is tried.
    UNDO_ZAN_undo_to_mark(mark, nullptr);
    // The lower half is searched to its full depth before the upper one. From 0.1 to 0.9 the order
    // is 0.5, 0.3, 0.2, 0.15, 0.125 and so on; 0.7 comes only after the 15 positions of the lower
    // half.
    if (const tag_t section = SearchCrossSection(body, a, middle, depth, mark, csys)) return section;
    return SearchCrossSection(body, middle, b, depth, mark, csys);
}

tag_t RbBeam::SectionAtParameter(tag_t body, double t, InverseBendingLines::Csys* csys) const {
    tag_t plane = NULL_TAG, section = NULL_TAG;
    int n = 0;
    tag_t* bodies = nullptr;
    try {
        const Math::Point3 r = rimEvaluator.Evaluate(t).position;
        Math::Point3 b;
        Math::Vector3 tangent;
        // Nothing has been made yet at this point, so returning past the cleanup leaves nothing
        // behind.
        if (!baseEvaluator.EvaluatePointAndTangent(t, &b, &tangent)) return NULL_TAG;
        const double h[3] = {r.x - b.x, r.y - b.y, r.z - b.z};
        double z[3] = {tangent.x, tangent.y, tangent.z}, x[3], y[3];
        // Two cross products turn the slanted direction to the rim into one square to the base.
        // With z = (0, 0, 1) and h = (0, 2, 0.5), x is (2, 0, 0), made (1, 0, 0), and y is (0, 1,
        // 0): the part of h along the base has dropped out.
        Kernel::Cross(h, z, x);
        // Fails when the base has no tangent here or the rim lies straight along it, as neither
        // case defines a section frame.
        if (!Kernel::Unitise(z, 1e-10) || !Kernel::Unitise(x, 1e-10)) return NULL_TAG;
        Kernel::Cross(z, x, y);
        Kernel::Unitise(y, 1e-10);
        const double k = KernelScale();
        // The plane is placed in kernel units, while the csys handed back below keeps the same
        // point in part units.
        const QG_AXIS2_sf_t basis = {{b.x * k, b.y * k, b.z * k}, {z[0], z[1], z[2]}, {x[0], x[1], x[2]}};
        if (QG_PLANE_create(&basis, &plane) || !plane) return NULL_TAG;
        QG_section_o_t options{};
        options.o_t_version = 1;
        options.tolerance = 1e-05;
        if (QG_BODY_make_section_with_surfs(body, 1, &plane, &options, &n, &bodies, nullptr) == 0 && n > 0) {
            // A plane can cut the profile in several places; the first body is taken and the
            // others are deleted below.
            section = bodies[0];
            double matrix[9];
            MTX3_init_y_z(y, z, matrix);
            csys->origin[0] = b.x;
            csys->origin[1] = b.y;
            csys->origin[2] = b.z;
            std::copy(matrix, matrix + 9, csys->matrix);
        }
    } catch (Error::Exception& e) {
        // An error counts as no section at this position, so the search can move on to the next
        // one.
        e.Acknowledge();
        section = NULL_TAG;
    } catch (const std::exception&) {
        section = NULL_TAG;
    }
    // After an error the section is 0, so this loop deletes every body the cut returned, including
    // the one picked before.
    for (int i = 0; i < n; ++i)
        if (bodies[i] != section) RbCutDeleteBody(bodies[i]);
    SM_free(bodies);
    RbCutDeleteBody(plane);
    return section;
}

double RbBeam::AskCentroidOffset() const {
    QG_TOPOL_eval_mass_props_o_t options{};
    options.o_t_version = 1;
    options.mass = QG_mass_amount;
    options.c_of_g = QG_mass_c_of_g_yes;
    double amount = 0, mass = 0, centre[3] = {0, 0, 0};
    if (!crossSection ||
        QG_TOPOL_eval_mass_props(1, &crossSection, 0.96, &options, &amount, &mass, centre, nullptr, nullptr))
        ERROR_raise(kRbCutSource, __LINE__, 670461, "Failed to create profile section");
    // The kernel gives the centre in its own units, whereas the csys origin is in part units.
    const double toPart = 1.0 / KernelScale();
    const Math::Point3 c{centre[0] * toPart, centre[1] * toPart, centre[2] * toPart};
    const Math::Point3 origin{crossSectionCsys.origin[0], crossSectionCsys.origin[1], crossSectionCsys.origin[2]};
    const Math::Vector3 y{crossSectionCsys.matrix[3], crossSectionCsys.matrix[4], crossSectionCsys.matrix[5]};
    // The y row has unit length, so the line parameter is the height itself. With the origin at 0,
    // y = (0, 1, 0) and the centre at (3, 40, 0), the result is 40; a centre below the base point
    // gives a negative value.
    return ProjectPointOnLine(y, c, origin, nullptr);
}

double RbBeam::AskNeutralAxisOffset() const {
    const double k = KernelScale();
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    options.have_basis = true;
    const double* m = crossSectionCsys.matrix;
    // The box is measured in the section's own frame, given as origin, z row and x row. Its second
    // coordinate therefore runs from the base towards the rim.
    options.basis_set = {{crossSectionCsys.origin[0] * k, crossSectionCsys.origin[1] * k, crossSectionCsys.origin[2] * k},
                         {m[6], m[7], m[8]},
                         {m[0], m[1], m[2]}};
    QG_NABOX_t box{};
    if (!crossSection || QG_TOPOL_find_nabox(1, &crossSection, nullptr, &options, &box))
        ERROR_raise(kRbCutSource, __LINE__, 670461, "Failed to create profile section");
    // Height and lower bound are turned back into part units. With a scale of 0.001, a box from
    // -0.01 to 0.19 in y passes a height of 200 and a lower bound of -10.
    return NeutralAxisDistance((box.box[4] - box.box[1]) / k, box.box[1] / k, markingFaceHeight,
                               feature->GetNeutralAxisPercent());
}

void RbBeam::BuildNeutralCurve(const Math::Vector3& normal) {
    // Cleared first, so measuring along the base line does not leave the curve of an earlier call
    // in the record.
    neutralCurve = NULL_TAG;
    const int method = feature->GetNeutralMethod();
    if (method == InverseBendingLines::BaseLine) return;
    // Both distances need the cross-section and raise 670461 without one, so
    // CreateProfileCrossSection has to come first.
    const double distance = method == InverseBendingLines::CenterLine ? AskCentroidOffset() : AskNeutralAxisOffset();
    // The boundaries are taken as they stand now; once BuildCutFaces has developed a twisted
    // profile, these are the flat face's edges.
    const tag_t curve = CreateNeutralCurve(distance, baseEvaluator, rimEvaluator, normal);
    if (!neutralEvaluator.Initialize(curve)) {
        UPDATE_log_entity_to_delete(curve);
        ERROR_raise(kRbCutSource, __LINE__, 674359, "Failed to initialize curve evaluator");
    }
    // The evaluator keeps the curve it was given and the record gets a copy, so the two can be
    // deleted separately.
    neutralCurve = CopyCurve(curve, "Failed to copy the neutral curve");
}

}  // namespace Ship
}  // namespace Vemo
