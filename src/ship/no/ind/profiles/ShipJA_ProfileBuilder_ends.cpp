// The ends of an older profile: the taper of an end (a datum plane at the
// taper offset, the divide of the end face there and the draft of the part
// cut off) and the frames the end cuts stand in at the guide's ends.
#include "ship/no/ind/ShipJA_ProfileBuilder_SchemaRegistrant.h"

#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_face_roles.h"
#include "ship/no/ind/core/ship_utils_geometry.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/Ship_EndCutConversion.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/profiles/ship_profile_builder_internal.h"
#include "ship/no/ind/rules/ship_library.h"
#include "vemo/csys.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/extrude_sheet.h"
#include "vemo/face_feature_builders.h"
#include "vemo/face_features.h"
#include "vemo/feature.h"
#include "vemo/body_topology.h"
#include "vemo/kernel.h"
#include "vemo/mtx.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sketch_feature.h"
#include "vemo/swept.h"

using Vemo::Math::Point3;
using Vemo::Math::Vector3;
using Vemo::Ship::Profile;

namespace Vemo {
namespace ShipJA {

namespace {

// A null object gives NULL_TAG, so an unset selection can be passed on without a check of its own.
tag_t endsTagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }

// Origin and matrix of a coordinate system or of a datum coordinate-system
// feature.
bool placementOf(tag_t csys, double o[3], double m[9]) {
    // On success o holds the origin and m the axes as rows: m[0] to m[2] is X, m[3] to m[5] is Y,
    // m[6] to m[8] is Z. A null tag fails before either is written, so callers must not read them
    // after a false.
    if (!csys) return false;
    if (DATUM_CSYS_is_feature(csys)) return DATUM_CSYS_ask_placement(csys, o, m);
    return CSYS_ask(csys, o, m);
}

// The face of the record's faces on which the curve's middle lies.
tag_t faceUnder(FEATURE_RECORD* record, tag_t curve) {
    // Gives NULL_TAG when the curve cannot be evaluated or no top face of the record lies within
    // the distance tolerance of its middle.
    EVC_p_t e = nullptr;
    if (EVC_initialize(curve, &e) != 0 || !e) return NULL_TAG;
    double lim[2], mid[3], d[3];
    EVC_ask_curve_limits(e, lim);
    // The middle is taken by parameter: limits 0 and 10 give 5. An end of the curve would not do,
    // because neighbouring faces meet there and more than one could be at distance zero.
    EVC_evaluate(e, 0, 0.5 * (lim[0] + lim[1]), mid, d);
    EVC_free(e);
    // The kernel measures in its own units, so both the point and the tolerance below are scaled
    // by the work part's factor before they are compared with kernel distances.
    const double s = PART_ask_kernel_scale(CONTEXT_ask_work_part());
    const double at[3] = {mid[0] * s, mid[1] * s, mid[2] * s};
    tag_t best = NULL_TAG;
    // The search starts at the tolerance, so a face farther away is not taken. Each hit tightens
    // the limit to its own distance, and of two faces at the same distance the later one wins.
    double nearest = MODL_ask_distance_tolerance() * s;
    for (tag_t face : FREC_ask_top_faces(record)) {
        const tag_t k = TOPOL_ask_kernel_entity(face);
        int result = 0;
        QG_range_1_t range{};
        if (!k || QG_TOPOL_range_vector(k, at, nullptr, &result, &range)) continue;
        if (range.distance <= nearest) {
            nearest = range.distance;
            best = face;
        }
    }
    return best;
}

// The end face of the profile's body at that end, without an end cut.
tag_t capOf(const Profile* p, bool start) {
    // Extruded and swept bodies are both kept as the profile's slave extrude. GetUseExtrude tells
    // which kind it is, and so which set of labels finds the cap. A missing body or label gives
    // NULL_TAG.
    FEATURE_RECORD* body = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
    if (!body) return NULL_TAG;
    if (p->GetUseExtrude()) {
        const std::vector<tag_t> faces =
            EXTRUDE_SHEET_ask_faces_of_label(body, start ? EXTRUDE_LABEL_START_CAP : EXTRUDE_LABEL_END_CAP);
        return faces.empty() ? NULL_TAG : faces.front();
    }
    for (const SWEPT_face_node_s& n : SWEPT_ask_face_nodes(body))
        if (n.label == (start ? SWEPT_LABEL_START : SWEPT_LABEL_END)) return n.face;
    return NULL_TAG;
}

}  // namespace

// The three records are read and written: a null one is created, a set one is edited. The order is
// fixed, since the divide needs the plane and the draft needs the plane or the edges the divide
// made. Builder and constraint failures are raised as errors, while an end with no face to taper
// or no frame returns quietly.
void ProfileBuilder::AddTaperFeature(FEATURE_RECORD** face, FEATURE_RECORD** datum, FEATURE_RECORD** taper,
                                     bool isStart) {
    Profile* p = ProfileOf();
    EXP_expression* angle = isStart ? p->GetStartTaperAngle() : p->GetEndTaperAngle();
    EXP_expression* offset = isStart ? p->GetStartTaperOffset() : p->GetEndTaperOffset();
    const tag_t sketch = isStart ? p->GetSlaveStartECSketch() : p->GetSlaveEndECSketch();
    FEATURE_RECORD* cut = Ship::OlderFeatureRecordOf(isStart ? p->GetSlaveStartEndCut() : p->GetSlaveEndEndCut());
    const tag_t frame = isStart ? p->GetStartECCoordSystem() : p->GetEndECCoordSystem();
    const int type = isStart ? p->GetStartTaperType() : p->GetEndTaperType();
    CM_part* cm = ask_cm_part();
    // The face to taper: the face the end cut's taper curve made, or the
    // body's end cap when the end has no cut.
    tag_t taperFace = NULL_TAG;
    if (sketch) {
        tag_t curve = NULL_TAG;
        // The sketch curve is not itself on the body. It is followed through the cut's extrude
        // section, in the frame's coordinate system, to the output curve, and the face under that
        // curve is the one to taper. If a link is missing taperFace stays null and nothing is
        // built.
        if (cut && frame && SHIP_UTILS_get_sketch_taper_curve(Ship::ProfileBuilderSketchOf(sketch), &curve)) {
            const tag_t section = EXTRUDE_ask_section(EXTRUDE_ask_parms(cut));
            const tag_t csys = DATUM_CSYS__ask_feature_components(frame).at(DATUM_CSYS_COMPONENT_CSYS);
            if (const tag_t output = SHIP_LIBRARY_get_translated_output_curve(curve, section, csys))
                taperFace = faceUnder(cut, output);
        }
    } else {
        taperFace = capOf(p, isStart);
    }
    // Taken before the plane and the divide are made. The whole-face draft further down asks the
    // face back through this reference and falls back on taperFace when there is none.
    const tag_t reference = taperFace ? MOD_UI_ask_fref_of_disp_entity(taperFace) : NULL_TAG;
    // The side of the end frame the dividing plane stands on: the guide
    // offset's side, turned over by a reversed face offset, a flipped
    // mould-line face and a belt; the far end takes the other side.
    bool r = GetGuideOffsetVector();
    // Each condition toggles the side, so two of them cancel. With the guide offset flag and the
    // face offset flag both set r goes from true to false, and a belt turns it back to true.
    if (GetFaceOffsetVector()) r = !r;
    bool flipped = false;
    if (taperFace) {
        // The call is made for its flag; the face it returns is not used.
        p->GetMoldLineFace(&flipped);
        if (flipped) r = !r;
    }
    if (GetType() == JA_PROFILE_BUILDER_TypeOption_Belt) r = !r;
    // Leaves all three records just as the caller passed them.
    if (!taperFace || !frame) return;
    // The dividing plane at the taper offset from the end frame, edited in
    // place when it exists.
    CONSTR_MNGMT_data_s data;
    SHIP_END_CUT_offset_plane_data(frame, offset, isStart ? r : !r, &data);
    tag_t plane = NULL_TAG;
    // The plane is needed below for the divide and for the draft's direction, so it is asked back
    // from the edited feature.
    if (*datum) {
        if (int code = DATUM_CONSTR_replace_constraint_data(OM_ask_object_tag(*datum), &data))
            ERROR_raise(kProfileBuilderSource, __LINE__, code, nullptr);
        plane = DATUM_CONSTR_ask_plane(OM_ask_object_tag(*datum));
    } else {
        double point[3], matrix[9];
        // A new datum plane needs an explicit point and matrix, so the constraint is evaluated
        // first. The feature is then made from that plane and the same constraint data.
        if (int code = CONSTR_MNGMT_plane_evaluate(&data, point, matrix))
            ERROR_raise(kProfileBuilderSource, __LINE__, code, nullptr);
        plane = DPLANE_create_doubles(point, matrix);
        *datum = Ship::OlderFeatureRecordOf(DATUM_CONSTR_plane_create_feature(plane, &data));
    }
    // A taper set back from the end splits the face at the plane first;
    // trim-and-extend tapers the whole face.
    if (Ship::ProfileBuilderValue(offset) > MODL_ask_distance_tolerance() && type != kProfileTaperTrimAndExtend) {
        DIVIDEFACE_BUILDER* b = *face ? DIVIDEFACE_BUILDERFactory::edit_divideface_data(cm, *face)
                                      : DIVIDEFACE_BUILDERFactory::divideface_data(cm);
        try {
            // Set for a new divide alone. An existing one is edited without naming the plane
            // again, as its datum was edited in place above.
            if (!*face) b->SetDividingObject(plane);
            const tag_t collector = b->GetFaceCollector();
            // Emptied first, so that an edit replaces the old face instead of adding to it.
            SC_collector_reset(collector);
            SC_add_faces_rule(collector, {taperFace});
            b->SetTolerance(MODL_ask_distance_tolerance());
            FEATURE_RECORD* made = *face;
            // The profile holds no slave extrude while the divide is committed. It is put back
            // before the code is looked at, so that an error raised from the code leaves the
            // profile with its body.
            const tag_t held = p->GetSlaveExtrude();
            p->SetSlaveExtrude(NULL_TAG);
            const int code = b->commit_feature(&made);
            p->SetSlaveExtrude(held);
            if (code) ERROR_raise(kProfileBuilderSource, __LINE__, code, nullptr);
            *face = made;
        } catch (...) {
            // The builder is destroyed on the failing way out as well as on the normal one.
            JAX_destroy_builder(b);
            throw;
        }
        JAX_destroy_builder(b);
    }
    // The taper: the whole face about the plane, or the edges the split made.
    DRAFT_BUILDER* b = DRAFT_BUILDERFactory::object(cm, *taper);
    try {
        // Without a split there are no new edges to start from, so the face is drafted about the
        // plane. After a split the edges made by the divide take that role and no stationary plane
        // is set.
        if (type == kProfileTaperTrimAndExtend || !*face) {
            b->SetType(TAPER_TYPE_FACES);
            b->SetStationaryReference(plane);
            const tag_t set = b->GetFaceSet();
            SC_collector_reset(set);
            SC_add_faces_rule(set, {reference ? FACEREF_ask_face(reference) : taperFace});
        } else {
            b->SetType(TAPER_TYPE_EDGES);
            const tag_t set = b->GetEdgeSet();
            SC_collector_reset(set);
            SC_add_edges_rule(set, DIVIDE_FACE_ask_new_edges(*face));
        }
        // The draft's angle is a formula that names the user's expression, so it refers to that
        // expression and not to a copied number. For an expression named p12 it is "p12", or
        // "-p12" for an extending taper; with no expression it starts from "0".
        const std::string name = angle ? EXP_ask_name(angle) : "0";
        const std::string formula = type == kProfileTaperExtend ? "-" + name : name;
        b->SetAngle(EXP_create_sys_exp_with_units_all_errors(
            OM_ask_object_tag(CONTEXT_ask_work_part()), formula.c_str(),
            UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE)));
        // Again each condition toggles. With r true, an extending taper at the far end goes true,
        // false, true, and the direction is reversed; at the start it ends at false and keeps the
        // plane's normal.
        bool sense = r;
        if (type == kProfileTaperExtend) sense = !sense;
        if (!isStart) sense = !sense;
        double normal[3];
        DPLANE_ask_direction(plane, normal);
        // Turns the local copy; the datum plane keeps its own direction.
        if (sense)
            for (double& c : normal) c = -c;
        b->SetDirection(DIRR_create(normal));
        // Committed through a local, so the caller's record changes only once the commit has
        // succeeded.
        FEATURE_RECORD* made = *taper;
        if (int code = b->commit_feature(&made)) ERROR_raise(kProfileBuilderSource, __LINE__, code, nullptr);
        *taper = made;
    } catch (...) {
        JAX_destroy_builder(b);
        throw;
    }
    JAX_destroy_builder(b);
}

// Both ends are read from the first curve of the first chain, so a guide should come in joined
// into one curve, as CreatePreviewGuideSection asks for. A frame that cannot be made stays
// NULL_TAG. The frames made are the caller's to delete.
void ProfileBuilder::GetEndCutFrames(unsigned section, double offset, unsigned* startCsys, unsigned* endCsys) {
    *startCsys = *endCsys = NULL_TAG;
    const std::vector<std::vector<tag_t>> chains =
        Ship::ProfileBuilderChains(static_cast<SC_section*>(TAG_ask_pointer_of_tag(section)));
    if (chains.empty()) return;
    EVC_p_t e = nullptr;
    if (EVC_initialize(chains.front().front(), &e) != 0 || !e) return;
    double lim[2], pt[3], d[3];
    EVC_ask_curve_limits(e, lim);
    // Order 1 asks for the first derivative along with the point, which gives the tangent at that
    // end.
    EVC_evaluate(e, 1, lim[0], pt, d);
    const Vector3 p0{pt[0], pt[1], pt[2]}, t0 = Ship::ProfileUnit(Vector3{d[0], d[1], d[2]});
    EVC_evaluate(e, 1, lim[1], pt, d);
    const Vector3 p1{pt[0], pt[1], pt[2]}, t1 = Ship::ProfileUnit(Vector3{d[0], d[1], d[2]});
    const double tol = MODL_ask_distance_tolerance();
    const double a = Ship::ProfileBuilderValue(m_angleOfRotation);
    const bool belt = GetType() == JA_PROFILE_BUILDER_TypeOption_Belt;

    if (GetOrientType() == JA_PROFILE_BUILDER_OrientationOption_FaceNormal) {
        const bool planar = CollectorIsPlanar();
        // Builds one end's frame. The normal is taken at that end's own point, so on curved faces
        // the two frames can lean differently.
        auto frameOf = [&](const Vector3& at, const Vector3& t, bool start) {
            Vector3 n = GetFaceNormalAtPoint(Point3{at.x, at.y, at.z});
            // The side direction is tangent cross normal: a guide along X on a face with normal Z
            // gives minus Y, and the guide offset flag turns it to plus Y.
            Vector3 s = Ship::ProfileCross(t, n);
            if (GetGuideOffsetVector()) s = Ship::ProfileScale(s, -1);
            Vector3 o = at;
            if (belt) {
                double w[3] = {1, 0, 0};
                const double thick = SHIP_UTILS_get_thickness_section(endsTagOf(m_guideSection), w);
                // Sigma is -1 when the thickness direction w points against s, so that the shift
                // runs along w whichever way s was turned.
                const double sigma = Ship::ProfileDot(Vector3{w[0], w[1], w[2]}, s) < -tol ? -1.0 : 1.0;
                // With a thickness of 10, sigma 1 and offset 2, a centred belt moves 7 along s,
                // one opposite the guide moves 10, and the other alignments stay at 0.
                const double shift = GetBeltAlignment() == JA_PROFILE_BUILDER_Alignment_Center
                                         ? sigma * thick / 2 + offset
                                         : GetBeltAlignment() == JA_PROFILE_BUILDER_Alignment_OppositeGuide ? sigma * thick
                                                                                                            : 0.0;
                o = Ship::ProfileAdd(o, Ship::ProfileScale(s, shift));
            }
            // Turned after s was derived from it. Turned earlier, the face offset flag would swap
            // the guide side as well.
            if (GetFaceOffsetVector()) n = Ship::ProfileScale(n, -1);
            // On curved faces a profile that is not from the library has had its guide moved
            // already by CreatePreviewGuideSection. Adding the offset here would count it twice.
            const double g = belt || planar ? Ship::ProfileBuilderValue(m_guideOffsetExpression) : 0.0;
            o = Ship::ProfileAdd(
                o, Ship::ProfileAdd(Ship::ProfileScale(n, Ship::ProfileBuilderValue(m_faceOffsetExpression)),
                                    Ship::ProfileScale(s, g)));
            // The first direction points into the profile at both ends: along the guide at the
            // start, against it at the far end. Turning by -a about the reversed tangent is the
            // same turn in space as a about the tangent, so 30 degrees leans both ends alike.
            // Belts use s and take no rotation.
            if (start) return Ship::ProfileFrameAt(o, t, belt ? s : Ship_Utils_RotateVector(n, a, t));
            const Vector3 back = Ship::ProfileScale(t, -1);
            return Ship::ProfileFrameAt(o, back, belt ? s : Ship_Utils_RotateVector(n, -a, back));
        };
        *startCsys = frameOf(p0, t0, true);
        *endCsys = frameOf(p1, t1, false);
        EVC_free(e);
        return;
    }

    const std::vector<tag_t> chosen = m_selectCsys->GetObjects();
    // One chosen frame serves both ends: its axes are squared to the tangent there and the result
    // is placed on the end of the guide.
    if (chosen.size() == 1) {
        double o[3], m[9];
        if (placementOf(chosen.front(), o, m)) {
            const Vector3 x{m[0], m[1], m[2]}, y{m[3], m[4], m[5]};
            for (int end = 0; end < 2; ++end) {
                const Vector3 t = end ? t1 : t0;
                // B is the part of the frame's Y that is square to the tangent. For t = (1, 0, 0)
                // and y = (0.6, 0.8, 0), A is (0, 0, 0.8) and B is (0, 0.8, 0).
                Vector3 A = Ship::ProfileCross(t, y);
                Vector3 B = Ship::ProfileCross(A, t);
                // A is first brought to the side of the frame's own X, so that the offset flag
                // below reverses a known direction.
                if (Ship::ProfileDot(A, x) < -tol) A = Ship::ProfileScale(A, -1);
                if (GetGuideOffsetVector()) A = Ship::ProfileScale(A, -1);
                if (GetFaceOffsetVector()) B = Ship::ProfileScale(B, -1);
                double ad[3] = {A.x, A.y, A.z}, bd[3] = {B.x, B.y, B.z}, mm[9];
                // If no matrix can be made of A and B, this end's frame stays null and the other
                // end is still tried.
                if (!MTX3_init(ad, bd, mm)) continue;
                Vector3 z{mm[6], mm[7], mm[8]};
                const Vector3 row{mm[3], mm[4], mm[5]};
                // The axis is made to run into the profile: along the tangent at the start,
                // against it at the far end. A dot product within the tolerance leaves it as it
                // is.
                if (end == 0 ? Ship::ProfileDot(z, t) < -tol : Ship::ProfileDot(z, t) > tol)
                    z = Ship::ProfileScale(z, -1);
                const Vector3 at = end ? p1 : p0;
                const tag_t made = Ship::ProfileFrameAt(at, z, Ship_Utils_RotateVector(row, end ? -a : a, z));
                (end ? *endCsys : *startCsys) = made;
            }
        }
        EVC_free(e);
        return;
    }
    // Several frames: ordered along the first curve; the first and the last
    // give the end-cut frames.
    std::vector<std::pair<double, tag_t>> keyed;
    // The key is the curve parameter nearest to the frame's origin, so the order of selection does
    // not decide which frame is first. Frames whose placement cannot be read are left out.
    for (tag_t c : chosen) {
        double o[3], m[9], t = lim[0], q[3];
        if (!placementOf(c, o, m)) continue;
        EVC_ask_closest_point(e, o, &t, q);
        keyed.emplace_back(t, c);
    }
    // Stable, so frames at the same parameter keep the order they were chosen in.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<double, tag_t>& l, const std::pair<double, tag_t>& r) { return l.first < r.first; });
    // With a single readable frame, front and back are the same entry and it serves both ends.
    // With none, including an empty selection, both results stay null.
    for (int end = 0; end < 2 && !keyed.empty(); ++end) {
        const std::pair<double, tag_t>& k = end ? keyed.back() : keyed.front();
        double o[3], m[9];
        placementOf(k.second, o, m);
        // The tangent is taken where the frame stands along the curve, not at the curve's end.
        EVC_evaluate(e, 1, k.first, pt, d);
        const Vector3 t = Ship::ProfileUnit(Vector3{d[0], d[1], d[2]});
        Vector3 z{m[6], m[7], m[8]};
        const Vector3 y{m[3], m[4], m[5]};
        if (end == 0 ? Ship::ProfileDot(z, t) < -tol : Ship::ProfileDot(z, t) > tol) z = Ship::ProfileScale(z, -1);
        const Vector3 origin{o[0], o[1], o[2]};
        // The frame keeps the chosen origin and axes; the rotation angle and the offset flags play
        // no part here. A belt has Z as its second direction and Z cross Y as its first.
        const tag_t made =
            belt ? Ship::ProfileFrameAt(origin, Ship::ProfileCross(z, y), z) : Ship::ProfileFrameAt(origin, z, y);
        (end ? *endCsys : *startCsys) = made;
    }
    EVC_free(e);
}

}  // namespace ShipJA
}  // namespace Vemo
