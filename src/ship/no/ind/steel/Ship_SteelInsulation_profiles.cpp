// Profile insulation: the layer of a steel insulation carried up the profiles
// standing on the insulated faces, joined with the plate's layer, capped at
// the insulation height, and the profiles cut out of the result.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_SteelInsulation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_contact.h"
#include "ship/no/ind/core/ship_utils_cutting_face.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/steel/Ship_SteelInsulationUtils.h"
#include "ship/no/ind/steel/ship_steel_insulation_internal.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_undo.h"

namespace Vemo {
namespace Ship {

using namespace InsulationDetail;

namespace {

const double kProfileSmallest = 1e-10;
const double kProfileBooleanTolerance = 1e-5;

struct InsulatedProfile {
    tag_t host = NULL_TAG;    // body object
    tag_t kernel = NULL_TAG;  // its kernel body
    std::vector<tag_t> base, moulding, opposing, endCuts;
};

std::vector<tag_t> ProfileRoleFaces(tag_t hostBody, const char* role) {
    const std::set<tag_t> found =
        SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(hostBody, "MK_TYPE", "RAREVIRE/MK_TYPE", role, false);
    return std::vector<tag_t>(found.begin(), found.end());
}

InsulatedProfile InsulatedProfileOf(tag_t hostBody) {
    InsulatedProfile p;
    p.host = hostBody;
    p.kernel = SOLID_ask_kernel_body(hostBody);
    p.base = ProfileRoleFaces(hostBody, "BASELINE");
    p.moulding = ProfileRoleFaces(hostBody, "MOLDINGLINE");
    p.opposing = ProfileRoleFaces(hostBody, "OPPOSINGMOLDINGLINE");
    std::string endCut;
    ReadCustomerDefault("PMAN_Ship_Feature_Identifier_End_Cut", &endCut);
    if (!endCut.empty()) {
        const std::set<tag_t> found = SHIP_UTILS_FindQgFacesUsingOrvoOrQgAttributes(
            hostBody, "VUZ_TYPE", "RAREVIRE/VUZ_TYPE", endCut.c_str(), false);
        p.endCuts.assign(found.begin(), found.end());
    }
    return p;
}

bool ContainsTag(const std::vector<tag_t>& v, tag_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// Whether the entities come within the distance of each other (kernel units).
bool ComesWithin(const std::vector<tag_t>& a, const std::vector<tag_t>& b, double distance) {
    return SHIP_UTILS_entity_sets_within_distance(std::set<tag_t>(a.begin(), a.end()),
                                                  std::set<tag_t>(b.begin(), b.end()), distance);
}

std::vector<tag_t> LayerSideFaces(tag_t body) {
    const std::vector<tag_t> contact = ContactFaces(body);
    std::vector<tag_t> out;
    for (tag_t f : Kernel::BodyFaces(body)) {
        if (ContainsTag(contact, f)) continue;
        for (tag_t c : contact)
            if (SHIP_UTILS_faces_share_edge(f, c)) {
                out.push_back(f);
                break;
            }
    }
    return out;
}

std::vector<tag_t> LayerTopFaces(tag_t body) {
    const std::vector<tag_t> contact = ContactFaces(body);
    const std::vector<tag_t> sides = LayerSideFaces(body);
    std::vector<tag_t> out;
    for (tag_t f : Kernel::BodyFaces(body))
        if (!ContainsTag(contact, f) && !ContainsTag(sides, f)) out.push_back(f);
    return out;
}

// The profile stands at an angle other than square on the faces: its base
// face, between its two web faces, meets one of the faces obliquely.
bool IsProfileInclinedOnFaces(const InsulatedProfile& p, const std::vector<tag_t>& faces, double d) {
    for (tag_t b : p.base) {
        tag_t opposing = NULL_TAG, moulding = NULL_TAG;
        for (tag_t f : p.opposing)
            if (SHIP_UTILS_faces_share_edge(f, b)) opposing = f;
        for (tag_t f : p.moulding)
            if (SHIP_UTILS_faces_share_edge(f, b)) moulding = f;
        if (!opposing || !moulding) continue;
        double weldGap = 0, tangent = 0;
        GetAdjacentPlateDefaults(&weldGap, &tangent);
        const double angle = MODL_ask_angle_tolerance();
        for (tag_t face : faces) {
            bool oblique = false;
            if (SHIP_UTILS_faces_are_in_contact(moulding, opposing, b, face, weldGap, tangent, d, angle, &oblique))
                return oblique;
        }
    }
    return false;
}

// The faces of a layer with their boxes, taken once for a stretch of
// questions that leaves the layer as it is.
struct BoxedFaces {
    std::vector<tag_t> faces;
    std::vector<QG_BOX_t> boxes;
    std::vector<bool> boxed;
};

BoxedFaces BoxFaces(const std::vector<tag_t>& faces) {
    BoxedFaces out;
    out.faces = faces;
    for (tag_t f : faces) {
        QG_BOX_t box{};
        out.boxed.push_back(QG_TOPOL_find_box(f, &box) == 0);
        out.boxes.push_back(box);
    }
    return out;
}

// The gap between two boxes (0 where they meet).
double BoxGap(const QG_BOX_t& a, const QG_BOX_t& b) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        const double gap = std::max(a.coord[k] - b.coord[k + 3], b.coord[k] - a.coord[k + 3]);
        if (gap > 0) sum += gap * gap;
    }
    return std::sqrt(sum);
}

// Of the faces, in their order, those that may come within the reach (kernel
// units) of one of the profile's base faces; a face whose box stays farther
// from every base face's box cannot touch them. The reach is taken twice
// over, so that no face the range would find is left out.
std::vector<tag_t> FacesNearBase(const BoxedFaces& layer, const InsulatedProfile& p, double reach) {
    std::vector<QG_BOX_t> bases;
    for (tag_t b : p.base) {
        QG_BOX_t box{};
        if (QG_TOPOL_find_box(b, &box) != 0) return layer.faces;
        bases.push_back(box);
    }
    std::vector<tag_t> out;
    for (std::size_t i = 0; i < layer.faces.size(); ++i) {
        bool near = !layer.boxed[i];
        for (const QG_BOX_t& b : bases)
            if (BoxGap(layer.boxes[i], b) <= 2 * reach) near = true;
        if (near) out.push_back(layer.faces[i]);
    }
    return out;
}

// The height of the profile above its base: the furthest point of the body
// along the base face's normal into the profile, from the base face's middle.
double AskProfileHeight(const InsulatedProfile& p) {
    if (p.base.empty()) return 0.0;
    const tag_t b = p.base.front();
    QG_UVBOX_t box{};
    QG_FACE_find_uvbox(b, &box);
    tag_t surf = NULL_TAG;
    logical sense = 1;
    QG_FACE_ask_oriented_surf(b, &surf, &sense);
    const double u = 0.5 * (box.param[0] + box.param[2]), v = 0.5 * (box.param[1] + box.param[3]);
    double point[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
    double p3[3 * 3] = {};
    QG_SURF_eval_with_normal(surf, u, v, 0, 0, 0, p3, normal);
    for (int i = 0; i < 3; ++i) point[i] = p3[i];
    // The face's outward normal leaves the profile; into it is against it.
    const double flip = sense ? -1.0 : 1.0;
    for (double& n : normal) n *= flip;
    double extreme[3] = {0, 0, 0};
    tag_t topol = NULL_TAG;
    QG_BODY_find_extreme(p.kernel, normal, normal, normal, extreme, &topol);
    double h = 0;
    for (int i = 0; i < 3; ++i) h += (extreme[i] - point[i]) * normal[i];
    return std::fabs(h);
}

tag_t CopyKernelBody(tag_t body) {
    tag_t copy = NULL_TAG;
    QG_ENTITY_copy(body, &copy);
    return copy;
}

void DeleteKernelBody(tag_t body) {
    if (Kernel::Alive(body)) QG_ENTITY_delete(1, &body);
}

// A disc of radius r at the start of the edge, square to it, swept along
// the edge: a tool that relieves the layer at the toe of an inclined
// profile. NULL_TAG when the kernel cannot make it.
tag_t ToeReliefTool(tag_t edge, double r) {
    tag_t curve = NULL_TAG;
    QG_EDGE_ask_curve(edge, &curve);
    QG_INTERVAL_t interval{};
    QG_EDGE_find_interval(edge, &interval);
    if (!curve) return NULL_TAG;
    tag_t disc = NULL_TAG, wire = NULL_TAG, tool = NULL_TAG;
    try {
        double p[3] = {0, 0, 0}, tangent[3] = {0, 0, 0};
        QG_CURVE_eval_with_tangent(curve, interval.value[0], 0, p, tangent);
        double axis[3] = {tangent[0], tangent[1], tangent[2]};
        if (!Kernel::Unitise(axis, 1e-12)) return NULL_TAG;
        // Any direction square to the tangent serves as the circle's x axis.
        const double helper[3] = {std::fabs(axis[0]) < 0.9 ? 1.0 : 0.0, std::fabs(axis[0]) < 0.9 ? 0.0 : 1.0, 0.0};
        double ref[3];
        Kernel::Cross(axis, helper, ref);
        Kernel::Unitise(ref, 1e-12);
        QG_AXIS2_sf_t basis{};
        for (int i = 0; i < 3; ++i) {
            basis.location[i] = p[i];
            basis.axis[i] = axis[i];
            basis.ref_direction[i] = ref[i];
        }
        tag_t circle = NULL_TAG;
        QG_CIRCLE_create(&basis, r, &circle);
        // The rim as two halves, so that the wire closes into a chain.
        QG_INTERVAL_t full{};
        QG_CURVE_ask_interval(circle, &full);
        const double middle = 0.5 * (full.value[0] + full.value[1]);
        const tag_t halves[2] = {circle, circle};
        const QG_INTERVAL_t spans[2] = {{{full.value[0], middle}}, {{middle, full.value[1]}}};
        int n = 0;
        tag_t* edges = nullptr;
        QG_CURVE_make_wire_body(2, halves, spans, nullptr, &disc, &n, &edges, nullptr);
        const std::vector<tag_t> rim = Kernel::Take(n, edges);
        const logical sense = 1;
        QG_EDGE_make_faces_from_wire(1, rim.data(), &sense, nullptr, nullptr);
        QG_make_wire_body_o_t wireOptions{1, 1e-5, 0, 0};
        QG_CURVE_make_wire_body(1, &curve, &interval, &wireOptions, &wire, nullptr, nullptr, nullptr);
        // The sweep starts at the path's vertex the range finds at the disc.
        std::vector<tag_t> vertices;
        {
            int nv = 0;
            tag_t* vs = nullptr;
            QG_BODY_ask_vertices(wire, &nv, &vs);
            vertices = Kernel::Take(nv, vs);
        }
        tag_t start = NULL_TAG;
        double best = 0;
        for (tag_t v : vertices) {
            QG_TOPOL_range_o_t options{};
            options.o_t_version = 1;
            int result = 0;
            QG_range_2_t range{};
            QG_TOPOL_range(v, disc, &options, &result, &range);
            if (result == QG_range_result_found && (!start || range.distance < best)) {
                start = v;
                best = range.distance;
            }
        }
        QG_BODY_make_swept_body_o_t options{};
        options.o_t_version = 1;
        QG_RESULT_r_t results{};
        QG_BODY_make_swept_body(1, &disc, wire, start ? &start : nullptr, &options, &tool, nullptr, &results);
        const bool ok = results.status == QG_sweep_ok || results.status == QG_sweep_ok_repaired;
        QG_RESULT_r_f(&results);
        if (!ok) {
            DeleteKernelBody(tool);
            tool = NULL_TAG;
        }
    } catch (Error::Exception& e) {
        ERROR_lprintf("%s:%d: toe relief raised %d\n", __FILE__, __LINE__, e.askCode());
        DeleteKernelBody(tool);
        tool = NULL_TAG;
    }
    DeleteKernelBody(disc);
    DeleteKernelBody(wire);
    return tool;
}

// Tools along every edge between a base face and a moulding face of the
// profile.
std::vector<tag_t> MakeToeReliefTools(const InsulatedProfile& p, double d) {
    const double r = 1.5 * Units::PartToKernel() * d;
    std::vector<tag_t> tools;
    for (tag_t b : p.base)
        for (tag_t m : p.moulding)
            for (tag_t edge : Kernel::CommonEdges(b, m))
                if (const tag_t tool = ToeReliefTool(edge, r)) tools.push_back(tool);
    return tools;
}

// One boolean of the profile steps; false when the kernel fails or the
// result is not a success.
bool ProfileBoolean(int function, tag_t target, const std::vector<tag_t>& tools, std::vector<tag_t>* results) {
    QG_BODY_boolean_o_t options{1, function, kProfileBooleanTolerance};
    int n = 0;
    tag_t* out = nullptr;
    QG_RESULT_r_t status{};
    bool ok = false;
    try {
        ok = QG_BODY_boolean(target, static_cast<int>(tools.size()), tools.data(), &options, &n, &out, nullptr,
                             &status) == 0 &&
             (status.status == QG_boolean_result_success || status.status == QG_boolean_result_repaired);
    } catch (Error::Exception& e) {
        ERROR_lprintf("%s:%d: boolean %d raised %d\n", __FILE__, __LINE__, function, e.askCode());
    }
    std::vector<tag_t> bodies = Kernel::Take(n, out);
    QG_RESULT_r_f(&status);
    if (results) *results = bodies;
    return ok;
}

// A sheet of the copy's faces on the steel, as a cutting tool: the faces a
// cut takes from it must not pass for faces on the steel, so the sheet
// carries no contact attribute.
tag_t OneSheetOfFaces(const std::vector<tag_t>& faces) {
    int n = 0;
    tag_t* out = nullptr;
    try {
        QG_FACE_make_sheet_bodies(static_cast<int>(faces.size()), faces.data(), &n, &out);
    } catch (Error::Exception&) {
        Raise(kCannotTrimExtendedParts, __LINE__);
    }
    std::vector<tag_t> sheets = Kernel::Take(n, out);
    if (sheets.size() != 1) Raise(kCannotTrimExtendedParts, __LINE__);
    const tag_t attdef = InsulationUtils::ContactFaceAttdef();
    for (tag_t f : Kernel::BodyFaces(sheets.front())) {
        int deleted = 0;
        QG_ENTITY_delete_attribs(f, attdef, &deleted);
    }
    return sheets.front();
}

// Keeps of the layer what lies within L of the faces on the steel.
int TrimByContactSlab(tag_t c, tag_t layer, double length, double tolK) {
    return UnderMark("SteelInsulation::TrimByContactSlab", [&] {
        const tag_t slab = OneSheetOfFaces(ContactFaces(c));
        if (std::fabs(length) <= kProfileSmallest) Raise(kThicknessNotPositive, __LINE__);
        // The contact faces face the steel: the slab grows against them.
        ThickenSheet(slab, 0.0, length, std::min(0.1 * length, tolK), false);
        return ProfileBoolean(QG_boolean_intersect, layer, {slab}, nullptr) ? 0 : int(kCannotTrimExtendedParts);
    });
}

int UniteRaisedCopy(tag_t c, tag_t layer, double length, double tolK) {
    return UnderMark("SteelInsulation::UniteRaisedCopy", [&] {
        const std::vector<tag_t> top = LayerTopFaces(c);
        std::vector<double> distances(top.size(), length);
        QG_BODY_offset_o_t options{1, tolK};
        QG_RESULT_r_t results{};
        QG_FACE_offset(static_cast<int>(top.size()), top.data(), distances.data(), &options, nullptr, &results);
        QG_RESULT_r_f(&results);
        return ProfileBoolean(QG_boolean_unite, layer, {c}, nullptr) ? 0 : int(kCannotTrimExtendedParts);
    });
}

// Cuts the layer with the sheet and keeps the target: the pieces the cut
// takes off go.
void SubtractAndKeepTarget(tag_t target, tag_t tool) {
    std::vector<tag_t> results;
    if (!ProfileBoolean(QG_boolean_subtract, target, {tool}, &results)) Raise(kCannotTrimExtendedParts, __LINE__);
    for (tag_t r : results)
        if (r != target) DeleteKernelBody(r);
}

bool ExtendSheet(tag_t sheet, const std::vector<tag_t>& edges, double distance) {
    if (edges.empty()) return true;
    QG_BODY_extend_o_t options{};
    options.o_t_version = 1;
    options.bound = QG_extend_bound_distance;
    options.distance = distance;
    QG_RESULT_r_t results{};
    bool ok = false;
    try {
        ok = QG_BODY_extend(sheet, static_cast<int>(edges.size()), edges.data(), &options, nullptr, &results) == 0 &&
             results.status == QG_local_status_ok;
    } catch (Error::Exception& e) {
        ERROR_lprintf("%s:%d: extending a cutting sheet raised %d\n", __FILE__, __LINE__, e.askCode());
    }
    QG_RESULT_r_f(&results);
    return ok;
}

// The last way of capping the profile layers: the copy's sides that the
// united layer reaches past become sheets extended up, down and sideways,
// which cut off what sticks out; the copy's faces on the steel cut off what
// lies below it.
int TrimExtendedParts(tag_t layer, tag_t c, double hp, double twoT, double tolK) {
    return UnderMark("SteelInsulation::TrimExtendedParts", [&] {
        const std::vector<tag_t> sides = LayerSideFaces(c);
        std::vector<tag_t> kept;
        UnderMark("SteelInsulation::TrimExtendedParts::select", [&] {
            std::vector<double> distances(sides.size(), 2 * tolK);
            QG_BODY_offset_o_t options{1, tolK};
            QG_RESULT_r_t results{};
            if (!sides.empty())
                QG_FACE_offset(static_cast<int>(sides.size()), sides.data(), distances.data(), &options, nullptr,
                               &results);
            QG_RESULT_r_f(&results);
            for (tag_t f : sides)
                if (ComesWithin({f}, {layer}, tolK)) kept.push_back(f);
            return int(QG_ERROR_failed);  // the offset was for measuring only
        });
        const std::vector<tag_t> contact = ContactFaces(c);
        const std::vector<tag_t> top = LayerTopFaces(c);
        std::vector<tag_t> cutting;
        for (tag_t f : kept) {
            tag_t sheet = NULL_TAG;
            try {
                QG_FACE_make_sheet_body(1, &f, &sheet);
            } catch (Error::Exception&) {
                continue;
            }
            std::vector<tag_t> upward, downward, across;
            for (tag_t e : Kernel::FaceEdges(f)) {
                const tag_t onSheet = SHIP_INSULATION_UTILS_FindCoincidentEdgeOnOtherBody(e, sheet);
                if (!onSheet) continue;
                tag_t other = NULL_TAG;
                for (tag_t g : Kernel::EdgeFaces(e))
                    if (g != f) other = g;
                if (other && ContainsTag(contact, other))
                    downward.push_back(onSheet);
                else if (other && ContainsTag(top, other))
                    upward.push_back(onSheet);
                else
                    across.push_back(onSheet);
            }
            if (!ExtendSheet(sheet, upward, hp) || !ExtendSheet(sheet, downward, twoT) ||
                !ExtendSheet(sheet, across, twoT))
                Raise(kCannotTrimExtendedParts, __LINE__);
            cutting.push_back(sheet);
        }
        const tag_t contactSheet = OneSheetOfFaces(contact);
        for (tag_t sheet : cutting) SubtractAndKeepTarget(layer, sheet);
        SubtractAndKeepTarget(layer, contactSheet);
        return 0;
    });
}

// Offsets the faces of the copy that lie on the faces of the profile, all
// together, each by the distance.
void PushCoincidentFaces(const std::vector<tag_t>& faces, tag_t copy, double distance, double tolK) {
    std::vector<tag_t> onCopy;
    for (tag_t f : faces)
        if (const tag_t c = SHIP_INSULATION_UTILS_FindCoincidentFaceOnOtherBody(f, copy))
            if (!ContainsTag(onCopy, c)) onCopy.push_back(c);
    if (onCopy.empty()) return;
    UnderMark("SteelInsulation::PushFaces", [&] {
        std::vector<double> distances(onCopy.size(), distance);
        QG_BODY_offset_o_t options{1, tolK};
        QG_RESULT_r_t results{};
        QG_FACE_offset(static_cast<int>(onCopy.size()), onCopy.data(), distances.data(), &options, nullptr, &results);
        const int status = results.status;
        QG_RESULT_r_f(&results);
        return status == QG_local_status_ok || status == QG_local_status_repaired ? 0 : int(QG_ERROR_failed);
    });
}

}  // namespace

int SteelInsulation::CreateProfileInsulationBody(tag_t profileHost, tag_t layer, bool allFaces, double height,
                                                 std::vector<tag_t>& pieces) const {
    pieces.clear();
    const double s = Units::PartToKernel();
    const double tolK = s * m_distanceTolerance;
    const double t = std::fabs(s * (m_thickness ? EXP_ask_value_of_exp(m_thickness) : 0.0));
    std::vector<tag_t> made;
    const int code = UnderMark("SteelInsulation::CreateProfileInsulationBody", [&] {
        const InsulatedProfile p = InsulatedProfileOf(profileHost);
        const std::vector<tag_t> sides = LayerSideFaces(layer);
        const std::vector<tag_t> contact = ContactFaces(layer);
        const bool inclined = IsProfileInclinedOnFaces(p, contact, m_distanceTolerance);
        std::vector<tag_t> chosen;
        for (tag_t f : Kernel::BodyFaces(p.kernel)) {
            if (allFaces) {
                chosen.push_back(f);
                continue;
            }
            if (!ComesWithin({f}, contact, tolK + height)) continue;
            if (!ContainsTag(p.endCuts, f)) {
                if (ContainsTag(p.base, f) && !inclined) continue;
                chosen.push_back(f);
            } else if (!ComesWithin({f}, sides, tolK)) {
                chosen.push_back(f);
            }
        }
        std::vector<tag_t> sheets;
        try {
            int n = 0;
            tag_t* out = nullptr;
            if (!chosen.empty()) QG_FACE_make_sheet_bodies(static_cast<int>(chosen.size()), chosen.data(), &n, &out);
            sheets = Kernel::Take(n, out);
        } catch (Error::Exception&) {
            return int(kNoSheetFromProfileFaces);
        }
        if (sheets.empty()) return int(kNoSheetFromProfileFaces);
        for (tag_t sheet : sheets) {
            if (std::fabs(t) <= kProfileSmallest) Raise(kThicknessNotPositive, __LINE__);
            ThickenSheet(sheet, t, 0.0, std::min(0.1 * std::fabs(t), tolK), true);
            made.push_back(sheet);
        }
        return 0;
    });
    if (!code) pieces = made;
    return code;
}

int SteelInsulation::ProcessProfileInsulations(tag_t layer, std::vector<tag_t>& bodies) const {
    const double s = Units::PartToKernel();
    const double d = m_distanceTolerance;
    const double tolK = s * d;
    const double t = std::fabs(s * (m_thickness ? EXP_ask_value_of_exp(m_thickness) : 0.0));
    const double h = s * (m_insulationHeight ? EXP_ask_value_of_exp(m_insulationHeight) : 0.0);
    const bool insulate = m_insulateProfile && !(h < t + kProfileSmallest);

    // Kernel bodies made on the way; they go on every path, so that no
    // kernel body outlives the build but its results.
    struct Scratch {
        std::vector<tag_t> bodies;
        ~Scratch() {
            for (tag_t b : bodies) DeleteKernelBody(b);
        }
    } scratch;
    const std::vector<tag_t> contact = ContactFaces(layer);

    std::vector<tag_t> candidates;
    for (int i = 0; i < GetNumProfileBodies(); ++i)
        if (const BREF* reference = GetNthProfileBody(i))
            if (const tag_t body = BREF_ask_zaneid_of_bref(OM_ask_object_tag(reference))) candidates.push_back(body);
    std::set<tag_t> attachedSet;
    for (tag_t face : contact)
        SHIP_INSULATION_UTILS_FindProfileBodiesAttachedOnPlateFace(face, true, d, &candidates, attachedSet);
    std::vector<InsulatedProfile> attached;
    for (tag_t host : attachedSet) {
        InsulatedProfile p = InsulatedProfileOf(host);
        if (p.kernel) attached.push_back(p);
    }
    if (attached.empty()) {
        strip_zan_body(layer);
        bodies.push_back(layer);
        return 0;
    }
    // The layer as it was before the profiles joined it (nothing above
    // changes it); a layer that meets no profile goes out as it is and
    // needs no copy.
    const tag_t i0 = CopyKernelBody(layer);
    scratch.bodies.push_back(i0);

    int code = 0;
    std::vector<tag_t> pieces, tools;
    if (insulate) {
        for (const InsulatedProfile& p : attached) {
            if (code) break;
            std::vector<tag_t> made;
            code = CreateProfileInsulationBody(p.host, layer, false, h, made);
            if (code) code = CreateProfileInsulationBody(p.host, layer, true, h, made);
            pieces.insert(pieces.end(), made.begin(), made.end());
            if (!code && IsProfileInclinedOnFaces(p, contact, d)) {
                const std::vector<tag_t> relief = MakeToeReliefTools(p, d);
                tools.insert(tools.end(), relief.begin(), relief.end());
            }
        }
    }
    if (!code && !pieces.empty()) {
        const tag_t c = CopyKernelBody(layer);
        scratch.bodies.push_back(c);
        if (!ProfileBoolean(QG_boolean_unite, layer, pieces, nullptr)) Raise(kCannotUniteProfileLayers, __LINE__);
        if (!tools.empty() && !ProfileBoolean(QG_boolean_subtract, layer, tools, nullptr))
            Raise(kCannotUniteProfileLayers, __LINE__);
        double hp = 0;
        for (const InsulatedProfile& p : attached) hp = std::max(hp, AskProfileHeight(p));
        hp *= 1.1;
        int capped = 0;
        if (h - t <= hp + kProfileSmallest) {
            capped = TrimByContactSlab(c, layer, h, tolK);
            if (capped) capped = UniteRaisedCopy(c, layer, h - t, tolK);
        } else {
            capped = TrimByContactSlab(c, layer, t + hp, tolK);
            if (capped) capped = UniteRaisedCopy(c, layer, hp, tolK);
        }
        if (capped) capped = TrimExtendedParts(layer, c, hp, 2 * t, tolK);
        if (capped) Raise(kCannotTrimExtendedParts, __LINE__);
    }
    if (code) return code;

    // Cut the profiles out of the layer: copies reaching a little below the
    // steel, and past the layer's sides at end cuts, so that no face of the
    // cut lies on a face of the layer.
    std::vector<tag_t> copies;
    const std::vector<tag_t> i0Sides = LayerSideFaces(i0);
    // The layer stays as it is while the profiles are copied: its faces on
    // the steel are asked about once, and each profile is measured against
    // those near its base alone (a face farther than the weld gap and the
    // tolerance from the base touches no profile).
    const BoxedFaces layerContact = BoxFaces(ContactFaces(layer));
    double weldGap = 0, tangent = 0;
    GetAdjacentPlateDefaults(&weldGap, &tangent);
    const double contactReach = s * (d + weldGap);
    for (const InsulatedProfile& p : attached) {
        const tag_t pc = CopyKernelBody(p.kernel);
        strip_zan_body(pc);
        copies.push_back(pc);
        if (p.endCuts.size() < 3) {
            std::vector<tag_t> reaching;
            for (tag_t e : p.endCuts)
                if (ComesWithin({e}, i0Sides, tolK)) reaching.push_back(e);
            PushCoincidentFaces(reaching, pc, t, tolK);
        }
        if (!IsProfileInclinedOnFaces(p, FacesNearBase(layerContact, p, contactReach), d))
            PushCoincidentFaces(p.base, pc, 0.5 * t, tolK);
    }
    std::vector<tag_t> results;
    if (!ProfileBoolean(QG_boolean_subtract, layer, copies, &results)) {
        scratch.bodies.insert(scratch.bodies.end(), copies.begin(), copies.end());
        Raise(kCannotCutOutProfiles, __LINE__);
    }
    for (tag_t r : results) {
        strip_zan_body(r);
        bodies.push_back(r);
    }
    return 0;
}

}  // namespace Ship
}  // namespace Vemo
