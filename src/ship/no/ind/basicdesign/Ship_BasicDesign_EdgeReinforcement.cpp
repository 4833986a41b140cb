// The edge reinforcement: traces offset from the plate edges on the plate
// face through the host's offset-curve-in-face service, and profile solids
// along each loop of edges, standing on the edge (the plate thickened at the
// edges gives the faces they stand on) or running on the face.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_EdgeReinforcement_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_ProfileBodyMaker.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_cpd_utils.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/profiles/Ship_StiffenerMaker.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/om_attribute.h"
#include "vemo/om_check.h"
#include "vemo/parent_select.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/sm.h"
#include "vemo/update.h"
#include "vemo/weld_utils.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

const char kEdgeReinforcementSource[] = "src/ship/no/ind/basicdesign/Ship_BasicDesign_EdgeReinforcement";
const int kEdgeCheckSeverity = 5;
const double kDegreesPerRadian = 57.29577951308235;
// The offset service works to 0.03 mm whatever the feature's tolerance.
const double kOffsetToleranceKernel = 0.001 * 0.03;

// A missing expression reads as 0, so callers can pass the optional offset or angle without a
// guard. ImplementCheck is what tells a missing value from a real zero.
double EdgeValue(const EXP_expression* e) { return e ? SHIP_UTILS_EvaluateExpressionRHS(e) : 0.0; }

template <class T>
tag_t EdgeTagOf(const T* object) {
    return object ? OM_ask_object_tag(object) : NULL_TAG;
}

// Kernel units per part unit of the part the object lies in (the work part
// for none).
double EdgeKernelScale(tag_t object) {
    // An object without a part falls back to the work part. With no part at all, 0.001 is used,
    // the factor from millimetres to the kernel's metres.
    PART_part* part = object ? PART_ask_part_of_object(object) : nullptr;
    if (!part) part = CONTEXT_ask_work_part();
    return part ? PART_ask_kernel_scale(part) : 0.001;
}

// No section gives an empty list, so the loops over it in the callers simply do nothing.
std::vector<SC_loop> EdgeLoops(const SC_section* section) {
    return section ? SC_loop::AskLoops(OM_ask_object_tag(section)) : std::vector<SC_loop>{};
}

// Kernel edges in input order, each once, without those that have no kernel entity. Entities 5, 0,
// 7, 5 give 5, 7, so an index in the result need not match the index in the input.
std::vector<int> EdgeKernelEdges(const std::vector<tag_t>& edges) {
    std::vector<int> kernel;
    for (tag_t e : edges) {
        const int k = static_cast<int>(TOPOL_ask_kernel_entity(e));
        if (k && std::find(kernel.begin(), kernel.end(), k) == kernel.end()) kernel.push_back(k);
    }
    return kernel;
}

std::vector<double> EdgeCross(const double a[3], const double b[3]) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// The angle (degrees) from one vector to another measured about their
// cross product: always within 0..180.
double EdgeAngleBetween(const double from[3], const double to[3]) {
    // The sine is a length and so not negative, which keeps atan2 in the upper half turn. Both
    // terms grow with the lengths of the vectors, so neither has to be a unit vector: (0,0,2) to
    // (0,3,0) gives sine 6 and cosine 0, hence 90 degrees. The result carries no sign, so it
    // cannot tell a left turn from a right one.
    const std::vector<double> c = EdgeCross(from, to);
    const double sine = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    const double cosine = from[0] * to[0] + from[1] * to[1] + from[2] * to[2];
    return std::atan2(sine, cosine) * kDegreesPerRadian;
}

}  // namespace

char* EdgeReinforcement::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.EdgeReinforcement");
}

char* EdgeReinforcement::ask_name_prefix() const { return SM_string_copy("Edge Reinforcement System"); }

// --- edges and offset curves -------------------------------------------------------------

void EdgeReinforcement::GetEdgesFromLoop(const SC_loop& loop, std::vector<tag_t>& edges) const {
    // Edges are appended without clearing the list or dropping repeats. Callers that need each
    // edge once pass the result through EdgeKernelEdges.
    const tag_t section = EdgeTagOf(m_edges);
    for (tag_t member : loop.GetMembers()) {
        // A section member is a curve standing for something else, so it is first traced back to
        // its source. A member without a source is examined itself.
        tag_t entity = section ? SC_section_ask_curve_source(section, member) : NULL_TAG;
        if (!entity) entity = member;
        tag_t edge = NULL_TAG;
        if (dynamic_cast<EDGE_REFERENCE*>(OM::TAG_ask_pointer_of_tag(entity))) {
            edge = EDGEREF_ask_edge(entity);
        } else {
            // The resolved entity counts as an edge only when the section service names that same
            // entity as its edge. Plain curves fail this test and are left out.
            const tag_t resolved = CpdUtils(kEdgeReinforcementSource)->ResolveLinkedEntity(entity);
            if (resolved && SC_ask_edge_of_member(resolved) == resolved) edge = resolved;
        }
        if (edge) edges.push_back(edge);
    }
}

void EdgeReinforcement::CreateOffsetCurveFromLoop(const SC_loop& loop, std::vector<tag_t>& curves) const {
    // The expression is the distance for a reinforcement on the face. On the edge it is replaced
    // below by the stock thickness, and the expression takes effect later as the maker's path
    // offset.
    double distance = EdgeValue(m_offset);
    if (m_type == JA_EDGE_REINFORCEMENT_BUILDER_types_OnEdge) {
        // The trace of a bar on the edge lies on the plate face, its
        // thickness inside the edge. The offset service's distances are
        // positive onto the faces (its side test turns them there), so the
        // thickness goes in as it is: taken negative it would leave a single
        // plate face and no trace would be made.
        double thickness = 0;
        // Without a stock, or with one whose thickness cannot be read, the loop gets no trace.
        if (!m_stiffenerStock || !Utils::GetStiffenerThickness(m_stiffenerStock, true, &thickness)) return;
        distance = thickness;
    }
    std::vector<tag_t> edges;
    GetEdgesFromLoop(loop, edges);
    if (edges.empty()) return;
    // The first edge decides the face for the whole loop, and of the faces meeting at that edge
    // the first one listed is taken. The face is looked up before the kernel's array is freed.
    const tag_t kernelEdge = TOPOL_ask_kernel_entity(edges.front());
    int n = 0;
    tag_t* faces = nullptr;
    if (!kernelEdge || QG_EDGE_ask_faces(kernelEdge, &n, &faces) != 0) return;
    const tag_t face = n > 0 ? TOPOL_ask_object_of_kernel(faces[0]) : NULL_TAG;
    SM_free(faces);
    if (!face) return;
    double tolerances[2];
    Tolerances(tolerances);
    // The status is dropped on purpose of the flow: a failed offset leaves the list empty, and
    // both CreateCurves and CreateSolidBodies pass over a loop without curves.
    CreateOffsetCurve(loop.GetMembers(), {face}, distance, false, tolerances, curves);
}

int EdgeReinforcement::CreateOffsetCurve(const std::vector<tag_t>& curves, const std::vector<tag_t>& faces,
                                         double distance, bool extendOpen, const double tolerances[2],
                                         std::vector<tag_t>& out) const {
    // This has to come first, because the part is looked up from the first face.
    if (curves.empty() || faces.empty()) return OCF_ERR_NO_OFFSET;
    PART_part* part = PART_ask_part_of_object(faces.front());
    if (!part) part = CONTEXT_ask_work_part();
    // The kernel value is turned into units of the part that owns the face. In a millimetre part
    // the scale is 0.001, so 0.00003 / 0.001 gives 0.03. Only the angle is taken from the caller's
    // tolerances.
    const double distanceTolerance = kOffsetToleranceKernel / PART_ask_kernel_scale(part);
    const double angleTolerance = tolerances[1];

    // Declared outside the try block, so the section and the collector stay held until the service
    // data that refers to them has been freed, on the normal path and on the failing one.
    Utils::TemporaryEntityHolder temporaries;
    OCF_appl_data_s* data = nullptr;
    int status = 0;
    try {
        const tag_t section = WELD_UTILS_create_section_from_curves(curves, distanceTolerance, angleTolerance);
        temporaries.AddTags(1, &section);
        const tag_t collector = Utils::CreateDumbCollectorFromFaces(static_cast<int>(faces.size()), faces.data());
        temporaries.AddTags(1, &collector);
        data = OCF_create_appl_data(OM_ask_object_tag(part), collector);
        data->distanceTolerance = distanceTolerance;
        data->angleTolerance = angleTolerance;
        // The returned index ties the steps together: the result set is added to this data set,
        // and the direction is corrected on it below.
        const int set = OCF_add_data_set(data, section, 1);
        OCF_add_result_set(data, set, distance);
        // Extension is asked for only when at least one loop is open, since a closed loop has no
        // ends to extend.
        if (extendOpen) {
            const std::vector<SC_loop> loops = SC_loop::AskLoops(section);
            if (std::any_of(loops.begin(), loops.end(), [](const SC_loop& l) { return !l.IsClosed(); }))
                OCF_set_open_section(data, OCF_OPEN_SECTION_EXTEND);
        }
        double point[3], direction[3];
        // The side test must run before the curves are created. Where the service's own direction
        // would lead off the faces, the data set is turned round, so that a positive distance
        // keeps its meaning for the caller.
        if (OCF_ask_reference_point_and_direction(data, set, point, direction) &&
            WELD_UTILS_must_flip_offset_face(faces, point, direction, distanceTolerance))
            data->dataSets[static_cast<std::size_t>(set)].direction = -1;
        status = OCF_create_offset_curves_on_surface(data);
        if (status == 0) {
            bool closed = false;
            AskAllOffsetCurves(data, &closed, out);
        }
    } catch (...) {
        // The service data is a raw pointer, so it has to be freed here as well as after the
        // block. The exception then goes on to the caller.
        OCF_free_appl_data(data);
        throw;
    }
    OCF_free_appl_data(data);
    return status;
}

void EdgeReinforcement::AskAllOffsetCurves(const OCF_appl_data_s* data, bool* closed, std::vector<tag_t>& out) const {
    // The closed flag describes the first data set that did not fail, and stays false when there
    // is none. Curves are added to the list without clearing it.
    if (closed) *closed = false;
    if (!data) return;
    bool first = true;
    for (const OCF_data_set_s& set : data->dataSets) {
        if (set.state == OCF_STATE_FAILED) continue;
        if (first && closed) *closed = set.closed;
        first = false;
        for (const OCF_result_set_s& result : set.results) {
            if (result.state == OCF_STATE_FAILED) continue;
            for (std::size_t i = 0; i < result.curves.size(); ++i) {
                tag_t curve = NULL_TAG;
                // The interval list may be shorter than the curve list. With three curves and two
                // intervals, the third curve is taken over its own full interval. The local copy
                // lives in the loop body because the pointer must stay valid until the curve is
                // made.
                const double* interval = i < result.intervals.size() ? result.intervals[i].value : nullptr;
                QG_INTERVAL_t own{};
                if (!interval) {
                    QG_CURVE_ask_interval(result.curves[i], &own);
                    interval = own.value;
                }
                // A curve that cannot be made is left out, so the list may hold fewer curves than
                // the service returned.
                if (kcrvev(result.curves[i], interval, &curve) == 0 && curve) out.push_back(curve);
            }
        }
    }
}

// --- the update's steps -----------------------------------------------------------------

void EdgeReinforcement::CreateCurves(std::vector<tag_t>& curves) {
    for (const SC_loop& loop : EdgeLoops(m_edges)) {
        std::vector<tag_t> offsets;
        CreateOffsetCurveFromLoop(loop, offsets);
        if (offsets.empty()) continue;
        // Trimming comes before labelling, so the indexes below count the curves that remain.
        TrimCurves(offsets);
        std::vector<tag_t> edges;
        GetEdgesFromLoop(loop, edges);
        const tag_t source = edges.empty() ? NULL_TAG : edges.front();
        // The index starts again at 0 for each loop, so it names a curve only together with the
        // loop's first edge. Three curves of one loop get 0, 1 and 2, and the next loop begins at
        // 0 beside its own edge.
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            curves.push_back(offsets[i]);
            DISP_regenerate(offsets[i]);
            AddCurve(offsets[i], source, static_cast<int>(i), false);
        }
    }
}

void EdgeReinforcement::CreateSolidBodies(std::vector<int>& bodies, bool) {
    // Without edges or a stock there is nothing to sweep, and the caller's list is left as it was.
    if (!m_edges || !m_stiffenerStock) return;
    double tolerances[2];
    Tolerances(tolerances);
    for (const SC_loop& loop : EdgeLoops(m_edges)) {
        std::vector<tag_t> edges;
        GetEdgesFromLoop(loop, edges);
        std::vector<int> kernelEdges = EdgeKernelEdges(edges);
        // The paths serve this loop's solids only.
        Utils::TemporaryEntityHolder temporaries;
        std::vector<tag_t> paths;
        // On the face the path is the offset curve, so the distance is already in it. On the edge
        // the path follows the edges themselves, and the offset is handed to the maker separately.
        if (m_type == JA_EDGE_REINFORCEMENT_BUILDER_types_OnFace)
            CreateOffsetCurveFromLoop(loop, paths);
        else
            Utils::MakeCurvesFromEdges(static_cast<int>(kernelEdges.size()), kernelEdges.data(), tolerances, false,
                                       paths);
        // The paths are held before the loop can be skipped, so curves made for a loop without
        // kernel edges are still looked after. They are added again after trimming, because the
        // list may then hold other curves.
        if (!paths.empty()) temporaries.AddTags(static_cast<int>(paths.size()), paths.data());
        if (paths.empty() || kernelEdges.empty()) continue;
        TrimCurves(paths);
        if (!paths.empty()) temporaries.AddTags(static_cast<int>(paths.size()), paths.data());
        // Trimming may have emptied the paths. CreateSolidBodiesWithCurveAndStock returns at once
        // on an empty first list, so no second test is needed here.
        std::vector<std::pair<std::vector<tag_t>, tag_t>> pairs{{paths, NULL_TAG}};
        std::vector<int> loopBodies;
        CreateSolidBodiesWithCurveAndStock(pairs, kernelEdges, m_stiffenerStock, NULL_TAG, loopBodies);
        bodies.insert(bodies.end(), loopBodies.begin(), loopBodies.end());
    }
}

double EdgeReinforcement::MountingAngle(tag_t curve, int plateBody) const {
    switch (m_orientationMethod) {
        case JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_SpecifyAngle: return EdgeValue(m_orientationAngle);
        case JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_Horizontal:
        case JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_Vertical: break;
        default: return 0.0;
    }
    // These values stand when the curve cannot be evaluated: the part origin, with a tangent along
    // X.
    double point[3] = {0, 0, 0}, tangent[3] = {1, 0, 0};
    EVC_p_t evaluator = nullptr;
    if (curve && EVC_initialize(curve, &evaluator) == 0 && evaluator) {
        double limits[2];
        EVC_ask_curve_limits(evaluator, limits);
        // Only the start of the curve is evaluated. The caller passes the first curve of the
        // chain, so one angle serves the whole chain even where it bends.
        EVC_evaluate(evaluator, 1, limits[0], point, tangent);
        EVC_free(evaluator);
    }
    const double scale = EdgeKernelScale(curve);
    // The evaluator answers in part units, while the sheet normal is asked for in kernel units. In
    // a millimetre part, 2500 becomes 2.5.
    const double at[3] = {point[0] * scale, point[1] * scale, point[2] * scale};
    double normal[3] = {0, 0, 1};
    // All three components are set again because a failed query may have left some of them
    // changed.
    if (!plateBody || !MODL_ask_sheet_normal(static_cast<tag_t>(plateBody), at, normal)) normal[0] = normal[1] = 0, normal[2] = 1;
    Math::Point3 origin;
    Math::Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Utils::AskShipCoordinateSystemDirection(&origin, &x, &y, &z);
    const double shipZ[3] = {z.x, z.y, z.z};
    // The vertical method compares the plate normal with ship Z and ignores the tangent. A level
    // plate whose normal is ship Z gives 0 degrees.
    if (m_orientationMethod == JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_Vertical)
        return EdgeAngleBetween(normal, shipZ);
    // The horizontal method measures to the level direction across the path. With ship Z (0,0,1)
    // and tangent (1,0,0) the cross product is (0,1,0), so a plate normal of (0,0,1) gives 90
    // degrees.
    const std::vector<double> across = EdgeCross(shipZ, tangent);
    const double v[3] = {across[0], across[1], across[2]};
    return EdgeAngleBetween(normal, v);
}

void EdgeReinforcement::CreateSolidBodiesWithCurveAndStock(std::vector<std::pair<std::vector<tag_t>, tag_t>>& pairs,
                                                           std::vector<int>& edges, StiffenerStock* stock, tag_t,
                                                           std::vector<int>& bodies) {
    // Only the first pair is used. CreateSolidBodies passes one pair for each loop.
    if (pairs.empty() || edges.empty() || pairs.front().first.empty()) return;
    tag_t plateBody = NULL_TAG;
    if (QG_TOPOL_ask_body(static_cast<tag_t>(edges.front()), &plateBody) != 0 || !plateBody) return;

    ProfileBodyMaker maker;
    ProfileBodyInput input;
    input.pathKind = ProfileBodyPathKind::Curves;
    input.curves = pairs.front().first;
    input.placementKind = ProfileBodyPlacementKind::KernelFaces;
    Utils::TemporaryEntityHolder temporaries;
    // On the face, every face of the plate body is offered as a placement face. The path offset is
    // not set in this branch, because the curves already lie at the offset and would otherwise be
    // moved twice.
    if (m_type == JA_EDGE_REINFORCEMENT_BUILDER_types_OnFace) {
        maker.type = JA_STIFFENER_BUILDER_types_Stiffener;
        int n = 0;
        tag_t* faces = nullptr;
        QG_BODY_ask_faces(plateBody, &n, &faces);
        for (int i = 0; i < n; ++i) input.placementFaces.push_back(static_cast<int>(faces[i]));
        SM_free(faces);
    } else {
        maker.type = JA_STIFFENER_BUILDER_types_EdgeReinforcement;
        const double scale = EdgeKernelScale(pairs.front().first.front());
        std::set<int> onEdges, sideFaces;
        // The thickened body supplies the side faces the profile stands on. The holder keeps it to
        // the end of this method, which it must, since the maker uses those faces in CreateBodies.
        // The tolerance is scaled because this call works in kernel units.
        const int thickened = Utils::ThickenPlateBodyByStock(static_cast<int>(plateBody), edges,
                                                             m_distanceTolerance * scale, nullptr, onEdges, sideFaces);
        temporaries.AddKernelEntity(thickened);
        for (int e : onEdges) StiffenerMaker::AddStiffenerQgAttr(static_cast<tag_t>(e), 8, 1);
        input.placementFaces.assign(sideFaces.begin(), sideFaces.end());
        maker.pathOffset = EdgeValue(m_offset);
    }
    maker.AddInput(input);
    maker.stock = stock;
    maker.sketch = NULL_TAG;
    maker.correctDirection = false;
    maker.faceReverse = false;
    maker.pathReverse = m_reverse;
    maker.orientationMethod = 0;
    maker.distanceTolerance = m_distanceTolerance;
    maker.angularTolerance = m_angleTolerance;
    // The angle is taken on the plate body itself, not on the thickened one, and at the start of
    // the first curve.
    maker.mountingAngle = MountingAngle(input.curves.front(), static_cast<int>(plateBody));
    maker.CreateBodies(bodies);
}

// --- stock, structure, build information -------------------------------------------------

void EdgeReinforcement::GetStock(StiffenerStock** stock, tag_t* stockData) const {
    if (stock) *stock = m_stiffenerStock;
    if (stockData) *stockData = NULL_TAG;
}

void EdgeReinforcement::SetStock(StiffenerStock* stock, tag_t stockData, FEATURE_RECORD* record) {
    if (stockData)
        ERROR_raise(kEdgeReinforcementSource, __LINE__, ERROR_INVALID_ARGUMENT,
                    "An edge reinforcement has no spreadsheet stock.");
    if (!stock) {
        if (!m_stiffenerStock) return;
        // The sketch feature is reached through the stock, so it must be detached before the stock
        // is released.
        if (record) RemoveSlaveSketchFrec(m_stiffenerStock->GetSpreadsheetSketchFeature(), record);
        // The stock goes back to whoever lent it (a builder's preview).
        OM::ReleaseSubObject(this, m_stiffenerStockAttId);
        return;
    }
    if (record && stock->GetSpreadsheetSketchFeature()) {
        FEATURE_RECORD* sheet = FREC_ask_frec_of_object(stock->GetSpreadsheetSketchFeature());
        // A sketch feature that already has this record as its master is left alone, so setting
        // the same stock again adds no second link.
        if (sheet && FREC_ask_master_feature(sheet) != record) {
            FREC_add_slave_feature(record, sheet, false);
            FREC_set_slave_flags(sheet, 0);
            for (FEATURE_RECORD* own : FREC_ask_slave_features(sheet)) FREC_set_slave_flags(own, 0);
        }
    }
    if (stock != m_stiffenerStock) SetStiffenerStock(stock);
}

void EdgeReinforcement::GetShipStructure(tag_t* first, std::vector<int>& edges) const {
    if (first) *first = NULL_TAG;
    edges.clear();
    // EdgeKernelEdges removes repeats within one loop, and the search here removes those between
    // loops: 4, 5 followed by 5, 6 gives 4, 5, 6.
    for (const SC_loop& loop : EdgeLoops(m_edges)) {
        std::vector<tag_t> loopEdges;
        GetEdgesFromLoop(loop, loopEdges);
        for (int k : EdgeKernelEdges(loopEdges))
            if (std::find(edges.begin(), edges.end(), k) == edges.end()) edges.push_back(k);
    }
}

void EdgeReinforcement::CopyBuildInfo(ProfileSystem* from) {
    // Another kind of profile system shares none of these settings, so nothing is copied from it.
    // The stock is not among the copied values.
    auto* source = dynamic_cast<EdgeReinforcement*>(from);
    if (!source) return;
    SetEdges(source->m_edges);
    SetType(source->m_type);
    SetOffset(source->m_offset);
    SetReverse(source->m_reverse);
    SetOrientationMethod(source->m_orientationMethod);
    SetOrientationAngle(source->m_orientationAngle);
    SetDistanceTolerance(source->m_distanceTolerance);
    SetAngleTolerance(source->m_angleTolerance);
}

// --- parents, expressions, check, deletion ------------------------------------------------

void EdgeReinforcement::ImplementGetParents(const FEATURE_RECORD* record, int mode, OM::Set* parents) const {
    if (m_edges) GetParentsOfTag(record, EdgeTagOf(m_edges), mode, parents);
}

void EdgeReinforcement::ImplementAskUiParents(const FEATURE_RECORD*, int*, CMCP_parent_select_c**) const {}

void EdgeReinforcement::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>& exps,
                                         std::vector<UString>& descriptions) const {
    // Both lists grow together, so an expression and its description share an index. Missing
    // expressions are left out of both.
    if (m_offset) {
        exps.push_back(m_offset);
        descriptions.emplace_back("Offset");
    }
    if (m_orientationAngle) {
        exps.push_back(m_orientationAngle);
        descriptions.emplace_back("Orientation Angle");
    }
}

void EdgeReinforcement::ImplementCheck(const FEATURE_RECORD* record, OM_check_control_s* control) const {
    if (!control) return;
    auto report = [&](const OM::AttributeId& field, const char* rest) {
        char head[64];
        std::snprintf(head, sizeof head, "Feature record &%p ", static_cast<const void*>(record));
        OM_check_report(control, this, &field, kEdgeCheckSeverity, std::string(head) + rest);
    };
    // The tests are independent, so one check can report several fields.
    if (!m_stiffenerStock) report(m_stiffenerStockAttId, "specified invalid stiffener stock");
    if (!m_offset) report(m_offsetAttId, "specified invalid offset");
    if (!m_edges) report(m_edgesAttId, "specified invalid edges");
    // The angle is required only by the method that reads it. The other two work it out from the
    // plate and the ship axes.
    if (m_orientationMethod == JA_EDGE_REINFORCEMENT_BUILDER_OrientationMethods_SpecifyAngle && !m_orientationAngle)
        report(m_orientationAngleAttId, "specified invalid orientation angle");
    // The bounds match the enumeration values 0 to 2. MountingAngle answers 0 for a value outside
    // them.
    if (m_orientationMethod < 0 || m_orientationMethod > 2)
        report(m_orientationMethodAttId, "specified invalid orientation method");
}

void EdgeReinforcement::ImplementDeleteParms(const FEATURE_RECORD*) {
    // The field is emptied before the section is logged for deletion, so the feature no longer
    // refers to an object that is about to go. A second call finds no section and does nothing.
    if (SC_section* section = m_edges) {
        SetEdges(nullptr);
        UPDATE_log_object_to_delete(OM_ask_object_tag(section));
    }
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
