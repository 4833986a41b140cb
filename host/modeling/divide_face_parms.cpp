// Divide-face parameters owned by another feature: the division of a
// collector's bodies by a section's curves, applied in place during the
// owner's update, and the labels that tell each divided face's section
// element and side.
#include "vemo/divide_face_parms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <unordered_map>
#include <utility>

#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/face_features.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om.h"
#include "vemo/om_attribute.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/track.h"
#include "vemo/update.h"
#include "modeling_internal.h"

namespace Vemo {

int DIVIDEFACE_PARMSClassId = 0;

struct DivideFaceParmsAccess {
    static OM::AttributeId sectionId, facesId, toleranceId, labelsId;
    static void registerClass();
};
OM::AttributeId DivideFaceParmsAccess::sectionId, DivideFaceParmsAccess::facesId, DivideFaceParmsAccess::toleranceId,
    DivideFaceParmsAccess::labelsId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DivideFaceParmsAccess::registerClass() {
    using OM::HostAttribute;
    static const char* const labelRef[] = {"Vemo::TRACK_label_table"};
    static OM::ClassAttributeStruct attributes[] = {
        HostAttribute(&DIVIDEFACE_PARMSClassId, &sectionId, "m_section", offsetof(DIVIDEFACE_PARMS, m_section),
                      OM::OM_TYPE_TAG, 1),
        HostAttribute(&DIVIDEFACE_PARMSClassId, &facesId, "m_faces", offsetof(DIVIDEFACE_PARMS, m_faces),
                      OM::OM_TYPE_TAG, 1),
        HostAttribute(&DIVIDEFACE_PARMSClassId, &toleranceId, "m_tolerance", offsetof(DIVIDEFACE_PARMS, m_tolerance),
                      OM::OM_TYPE_REAL, 1),
        HostAttribute(&DIVIDEFACE_PARMSClassId, &labelsId, "m_labels", offsetof(DIVIDEFACE_PARMS, m_labels),
                      OM::OM_TYPE_OBJECT, 1, 0x10000, labelRef, 1),
    };
    static OM::HostClassRegistration registration(
        "Vemo::DIVIDEFACE_PARMS", "Vemo::OM::SubObject", &DIVIDEFACE_PARMSClassId, OM::OM_CLASS_SUB_OBJECT,
        attributes, 4, &DIVIDEFACE_PARMS::Create, [](void*) -> unsigned int { return sizeof(DIVIDEFACE_PARMS); });
}
#pragma GCC diagnostic pop

namespace {

struct DivideFaceParmsRegistrar {
    DivideFaceParmsRegistrar() { DivideFaceParmsAccess::registerClass(); }
} g_divideFaceParmsRegistrar;

// The midpoint and unit tangent of a host edge (part units).
bool DivideEdgeMiddleOf(tag_t edge, double point[3], double tangent[3]) {
    EVC_p_t evaluator = nullptr;
    if (EVC_initialize(edge, &evaluator) != 0 || !evaluator) return false;
    double limits[2];
    EVC_ask_curve_limits(evaluator, limits);
    double derivative[3] = {0, 0, 0};
    const bool ok = EVC_evaluate(evaluator, 1, 0.5 * (limits[0] + limits[1]), point, derivative) == 0;
    EVC_free(evaluator);
    const double n = std::sqrt(Modeling::Dot(derivative, derivative));
    if (!ok || n < 1e-12) return false;
    for (int i = 0; i < 3; ++i) tangent[i] = derivative[i] / n;
    return true;
}

// The side of the face against the curve at the point: 1 to the left of the
// tangent seen from the face's normal side, 2 to its right, 0 undecided.
int DivideSideOfFace(tag_t face, const double point[3], const double tangent[3]) {
    double box[6];
    int kind = 0;
    double facePoint[3], normal[3], radius = 0;
    if (!MODL_ask_object_box(face, box) || !MODL_ask_face_data(face, &kind, facePoint, normal, &radius)) return 0;
    const double centre[3] = {0.5 * (box[0] + box[3]), 0.5 * (box[1] + box[4]), 0.5 * (box[2] + box[5])};
    double left[3];
    Modeling::Cross(normal, tangent, left);
    const double towards[3] = {centre[0] - point[0], centre[1] - point[1], centre[2] - point[2]};
    const double s = Modeling::Dot(towards, left);
    return s > 0 ? 1 : s < 0 ? 2 : 0;
}

// The middle and unit tangent of a body edge (part units).
struct DivideEdgeMiddle {
    tag_t edge;
    double middle[3], tangent[3];
};

// The middles of the edges of the bodies, in the bodies' order and each
// body's edge order, sorted along x for the search by a member's box.
class DivideEdgeMiddles {
public:
    explicit DivideEdgeMiddles(const std::vector<tag_t>& bodies) {
        for (tag_t body : bodies)
            for (tag_t edge : BODY_ask_edges(body)) {
                DivideEdgeMiddle at{edge, {0, 0, 0}, {0, 0, 0}};
                if (DivideEdgeMiddleOf(edge, at.middle, at.tangent)) m_all.push_back(at);
            }
        m_byX.resize(m_all.size());
        for (std::size_t i = 0; i < m_all.size(); ++i) m_byX[i] = i;
        std::sort(m_byX.begin(), m_byX.end(),
                  [this](std::size_t a, std::size_t b) { return m_all[a].middle[0] < m_all[b].middle[0]; });
    }

    // The edges whose middle may lie within `tolerance` of the member, in
    // the order of all of them: those inside the member's box grown by
    // twice the tolerance (a box tight on the curve, however tightly it was
    // worked out, stays well within that), or every edge when the member has
    // no box.
    std::vector<DivideEdgeMiddle> Near(tag_t member, double tolerance) const {
        double box[6];
        if (!CONTEXT_ask_work_part() || !MODL_ask_object_box(member, box)) return m_all;
        const double grow = 2 * tolerance;
        for (int i = 0; i < 3; ++i) {
            box[i] -= grow;
            box[i + 3] += grow;
        }
        const auto low = std::lower_bound(m_byX.begin(), m_byX.end(), box[0],
                                          [this](std::size_t i, double x) { return m_all[i].middle[0] < x; });
        std::vector<std::size_t> inside;
        for (auto it = low; it != m_byX.end() && m_all[*it].middle[0] <= box[3]; ++it) {
            const double* p = m_all[*it].middle;
            if (p[1] >= box[1] && p[1] <= box[4] && p[2] >= box[2] && p[2] <= box[5]) inside.push_back(*it);
        }
        std::sort(inside.begin(), inside.end());
        std::vector<DivideEdgeMiddle> out;
        out.reserve(inside.size());
        for (std::size_t i : inside) out.push_back(m_all[i]);
        return out;
    }

private:
    std::vector<DivideEdgeMiddle> m_all;
    std::vector<std::size_t> m_byX;
};

}  // namespace

OM::Object* DIVIDEFACE_PARMS::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) DIVIDEFACE_PARMS(classId, context) : nullptr;
}

DIVIDEFACE_PARMS* DIVIDEFACE_PARMS::CreateNew() {
    return static_cast<DIVIDEFACE_PARMS*>(OM_create_object(DIVIDEFACE_PARMSClassId));
}

DIVIDEFACE_PARMS::~DIVIDEFACE_PARMS() = default;

void DIVIDEFACE_PARMS::SetSection(tag_t section) {
    OM::SetReferencedObject(this, DivideFaceParmsAccess::sectionId, section);
}

void DIVIDEFACE_PARMS::SetFaceCollector(tag_t collector) {
    OM::SetReferencedObject(this, DivideFaceParmsAccess::facesId, collector);
}

void DIVIDEFACE_PARMS::SetTolerance(double tolerance) {
    OM::OM_set_double(this, DivideFaceParmsAccess::toleranceId, tolerance);
}

void DIVIDEFACE_PARMS::SetLabelTable(TRACK_label_table* table) {
    OM::SetReferencedSubObject(this, DivideFaceParmsAccess::labelsId, reinterpret_cast<OM::Object*>(table));
}

std::vector<tag_t> DIVIDEFACE_PARMS::AskBodies() const {
    std::vector<tag_t> bodies;
    if (!m_faces) return bodies;
    for (tag_t face : SC_ask_faces(m_faces)) {
        const tag_t body = TOPOL_ask_body(face);
        if (body && std::find(bodies.begin(), bodies.end(), body) == bodies.end()) bodies.push_back(body);
    }
    return bodies;
}

void DIVIDEFACE_PARMS::Apply(FEATURE_RECORD* owner) {
    const std::vector<tag_t> bodies = AskBodies();
    if (bodies.empty()) ERROR_raise(__FILE__, __LINE__, FACEF_ERR_NO_FACES, "The division has no faces to divide.");
    for (tag_t body : bodies)
        if (const tag_t reference = owner ? BREF_ask_bref_of_eidbody(body) : NULL_TAG)
            BREF_add_usedby_frec_to_bref(reference, owner);
    if (!m_labels) SetLabelTable(TRACK_label_table::Create());
    m_labels->Clear();
    if (!m_section) return;

    const double scale = owner ? PART_ask_kernel_scale(CM_ask_part(owner->GetPart())) : PART_ask_kernel_scale(nullptr);
    const double tolerance = std::max(m_tolerance, MODL_ask_distance_tolerance());
    const int elements = SC_section_ask_element_count(m_section);

    // Every member of every element divides the faces of every body, all
    // in one imprint per body.
    // The kernel curves are this division's own copies: deleted however it
    // ends, the imprint failing included.
    Modeling::KernelTemporaries copies;
    std::vector<tag_t>& curves = copies.tags;
    std::vector<QG_INTERVAL_t> intervals;
    for (int e = 0; e < elements; ++e)
        for (tag_t member : SC_section_ask_members(m_section, e)) {
            tag_t curve = NULL_TAG;
            if (INT__get_wq_curve_from_curve(member, 1e-8, &curve) != 0 || !curve) continue;
            QG_INTERVAL_t interval{};
            QG_CURVE_ask_interval(curve, &interval);
            curves.push_back(curve);
            intervals.push_back(interval);
        }
    if (curves.empty()) return;
    for (tag_t body : bodies) {
        const tag_t kernel = SOLID_ask_kernel_body(body);
        if (!kernel) continue;
        // The body's edges as the division finds them: an edge the curves
        // split is labelled on each of its pieces with the edge it came from.
        std::unordered_map<tag_t, tag_t> edgeOfKernel;
        for (tag_t edge : BODY_ask_edges(body))
            if (const tag_t k = TOPOL_ask_kernel_entity(edge)) edgeOfKernel[k] = edge;
        QG_imprint_o_t options = {1, tolerance * scale};
        int made = 0;
        tag_t* edges = nullptr;
        QG_TRACK_r_t tracking{};
        const int code = QG_BODY_imprint_cus_normal(kernel, static_cast<int>(curves.size()), curves.data(),
                                                    intervals.data(), &options, &made, &edges, &tracking, nullptr);
        SM_free(edges);
        std::vector<std::pair<tag_t, tag_t>> pieces;  // (piece, edge it came from)
        for (int r = 0; code == 0 && r < tracking.n_track_records; ++r) {
            const QG_TRACK_record_t& record = tracking.track_records[r];
            if (record.track != QG_TRACK_modify || record.n_original_topols != 1 || record.n_product_topols < 2)
                continue;
            const auto source = edgeOfKernel.find(record.original_topols[0]);
            if (source == edgeOfKernel.end()) continue;
            for (int p = 0; p < record.n_product_topols; ++p)
                if (const tag_t piece = TOPOL_ask_object_of_kernel(record.product_topols[p]))
                    if (piece != source->second) pieces.emplace_back(piece, source->second);
        }
        QG_TRACK_r_f(&tracking);
        if (code != 0) ERROR_raise(__FILE__, __LINE__, code, nullptr);
        for (const auto& [piece, source] : pieces)
            m_labels->AddEntity(TRACK_curve_target_entity::Create(piece, TRACK_origination::Create(source, -1, 0)));
    }

    // Labels: each face beside an edge lying on a member, with the member's
    // element and the face's side of it. The edges' middles are found once,
    // and a member is measured only against the edges whose middle lies in
    // its box: a division by many seams asks each seam about the few edges
    // it can lie on, not about every edge of the bodies.
    const DivideEdgeMiddles middles(bodies);
    for (int e = 0; e < elements; ++e) {
        for (tag_t member : SC_section_ask_members(m_section, e)) {
            EVC_p_t evaluator = nullptr;
            if (EVC_initialize(member, &evaluator) != 0 || !evaluator) continue;
            for (const DivideEdgeMiddle& at : middles.Near(member, tolerance)) {
                double tangent[3] = {at.tangent[0], at.tangent[1], at.tangent[2]}, t = 0, closest[3];
                if (EVC_ask_closest_point(evaluator, at.middle, &t, closest) != 0) continue;
                if (Modeling::Distance(closest, at.middle) > tolerance) continue;
                // Sides follow the member's own direction.
                double along[3], derivative[3];
                if (EVC_evaluate(evaluator, 1, t, along, derivative) == 0 && Modeling::Dot(derivative, tangent) < 0)
                    for (double& c : tangent) c = -c;
                for (tag_t face : EDGE_ask_faces(at.edge)) {
                    const int side = DivideSideOfFace(face, at.middle, tangent);
                    if (!side) continue;
                    m_labels->AddEntity(
                        TRACK_curve_target_entity::Create(face, TRACK_origination::Create(member, e, side - 1)));
                }
            }
            EVC_free(evaluator);
        }
    }
}

std::vector<std::pair<tag_t, tag_t>> DIVIDEFACE_PARMS::AskSplitEdges() const {
    std::vector<std::pair<tag_t, tag_t>> split;
    for (int i = 0; m_labels && i < m_labels->AskNumEntities(); ++i) {
        const TRACK_curve_target_entity* entity = m_labels->AskEntity(i);
        const TRACK_origination* origination = entity ? entity->AskOrigination() : nullptr;
        if (!origination || origination->AskIndex() >= 0) continue;
        const tag_t piece = entity->AskCurve(), source = origination->AskSource(0);
        if (piece && source && OM::TAG_ask_pointer_of_tag(piece) && OM::TAG_ask_pointer_of_tag(source))
            split.emplace_back(piece, source);
    }
    return split;
}

std::vector<tag_t> DIVIDEFACE_PARMS::AskFacesOfElement(int element, int side) const {
    std::vector<tag_t> faces;
    for (int i = 0; m_labels && i < m_labels->AskNumEntities(); ++i) {
        const TRACK_curve_target_entity* entity = m_labels->AskEntity(i);
        int s = 0, e = 0;
        if (!DIVIDEFACE_side_of_label(entity, &s, &e) || s != side || e != element) continue;
        const tag_t face = entity->AskCurve();
        if (face && OM::TAG_ask_pointer_of_tag(face) && std::find(faces.begin(), faces.end(), face) == faces.end())
            faces.push_back(face);
    }
    return faces;
}

void DIVIDEFACE_PARMS::AddParents(OM::Set* parents) const {
    if (!parents) return;
    for (tag_t t : {m_section, m_faces}) {
        if (!t) continue;
        parents->Insert(t);
        SC_add_parents_to_set(t, parents);
    }
}

void DIVIDEFACE_PARMS::DeleteData() {
    for (tag_t t : {m_section, m_faces})
        if (t) UPDATE_log_object_to_delete(t);
    SetSection(NULL_TAG);
    SetFaceCollector(NULL_TAG);
    if (m_labels) SetLabelTable(nullptr);
}

bool DIVIDEFACE_side_of_label(const TRACK_curve_target_entity* entity, int* side, int* element) {
    const TRACK_origination* origination = entity ? entity->AskOrigination() : nullptr;
    if (!origination || origination->AskNumSources() < 1 || origination->AskIndex() < 0) return false;
    if (side) *side = origination->AskFlag() == 1 ? 2 : 1;
    if (element) *element = origination->AskIndex();
    return true;
}

tag_t DIVIDEFACE_create_seam_section(const std::vector<tag_t>& curves, double distanceTolerance,
                                     double angleTolerance) {
    if (curves.empty()) return NULL_TAG;
    const tag_t section = SC_create_section();
    SC_section_set_tolerances(section, distanceTolerance, distanceTolerance, angleTolerance);
    DIVIDEFACE_add_seam_curves(section, curves, distanceTolerance, angleTolerance);
    return section;
}

void DIVIDEFACE_add_seam_curves(tag_t section, const std::vector<tag_t>& curves, double distanceTolerance,
                                double angleTolerance) {
    if (!section || curves.empty()) return;
    SC_section_add_curves_rule(section, curves, distanceTolerance, distanceTolerance, angleTolerance, nullptr);
}

tag_t DIVIDEFACE_create_body_collector(tag_t body) {
    const tag_t collector = SC_create_face_collector();
    SC_add_body_faces_rule(collector, body);
    return collector;
}

}  // namespace Vemo
