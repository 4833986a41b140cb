// Cut tools of the end-cut geometry record: a library sketch placed in the
// end's frame and extruded across the profile, its faces labelled by the
// role of the sketch curve each came from, united with the flange tools of
// a flange curve.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutData.h"
#include "ship/no/ind/endcuts/Ship_EndCutData_internal.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/kernel_qgp.h"
#include "vemo/object.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

namespace K = Kernel;

// Turns a library sketch into one solid cutting tool. The sketch becomes a wire body, is moved
// into the end's frame and extruded, and a walk round the wire gives each edge and its face a
// label and sketch curve. A flange curve adds separate flange bodies, found through the edge
// labels that the walk has set, and these are united with the extrusion at the end. For straight
// cuts the clearance faces are shifted before the unite. The steps share the edge-to-curve map and
// the record's frame, normals and profile sizes, so their order matters.
constexpr int kTaperLabel = 20;
constexpr int kFlangeAngle1Label = 33;
constexpr int kFlangeAngle2Label = 34;

// Either mark is enough: the object name FLANGE or the MK_TYPE attribute.
bool IsFlangeCurve(tag_t curve) {
    return curve && (OBJ_ask_name(curve).str() == "FLANGE" ||
                     SHIP_UTILS_HasAttributeValue(curve, "MK_TYPE", "FLANGE", true));
}

// The kernel's arrays are copied and freed here, so the caller owns plain vectors. The optional
// flags match the edges index by index.
std::vector<tag_t> EdgesAt(tag_t vertex, std::vector<logical>* starts = nullptr) {
    int n = 0;
    tag_t* edges = nullptr;
    logical* orientation = nullptr;
    QG_VERTEX_ask_oriented_edges(vertex, &n, &edges, &orientation);
    std::vector<tag_t> out(edges, edges + std::max(n, 0));
    if (starts) starts->assign(orientation, orientation + std::max(n, 0));
    SM_free(edges);
    SM_free(orientation);
    return out;
}

}  // namespace

// Returns 0 when there is no sketch; otherwise the caller takes over the extrusion body. If a step
// throws, the wire, the extrusion and the flange tools are deleted before the error goes on.
int EndCutData::CreateSketchTool(unsigned sketch, bool straightCut) {
    if (!sketch) return 0;
    std::map<tag_t, tag_t> edgeCurves;
    tag_t wire = NULL_TAG, extrusion = NULL_TAG;
    std::vector<tag_t> flangeTools;
    try {
        wire = SHIP_ENDCUT_UTILS_create_sketch_wire_body(sketch, edgeCurves);
        SHIP_ENDCUT_UTILS_transform_body(wire, m_transform);
        // Must follow the transform, because the start edge is sought along the normals of the
        // placed end.
        const tag_t start = static_cast<tag_t>(FindLabelingStartEdge(static_cast<int>(wire)));
        CalculateExtrudeDirection(straightCut);
        extrusion = static_cast<tag_t>(CreateExtrude(static_cast<int>(wire), static_cast<int>(start), edgeCurves));
        // Needs the wire edges alive and already labelled by CreateExtrude, which is why the wire
        // is deleted only at the end.
        CreateFlangeTools(edgeCurves, flangeTools, straightCut);
        if (straightCut) {
            PrepareForClearance(static_cast<int>(extrusion));
            for (tag_t t : flangeTools)
                if (t) PrepareForClearance(static_cast<int>(t));
        }
        // CreateFlangeTools may hand back null entries; only real bodies go into the unite.
        std::vector<tag_t> tools;
        for (tag_t t : flangeTools)
            if (t) tools.push_back(t);
        std::vector<tag_t> unitedFaces;
        SHIP_ENDCUT_UTILS_boolean_tools(extrusion, tools, SHIP_ENDCUT_UTILS_unite, unitedFaces);
        // The unite has taken these bodies, so the error handler must not treat them as its own
        // any more.
        flangeTools.clear();
        if (straightCut) SHIP_ENDCUT_ATTR_set_straight_cut_on_body(extrusion);
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        EndCutDetail::DeleteIfAlive(wire);
        EndCutDetail::DeleteIfAlive(extrusion);
        EndCutDetail::DeleteAllAlive(flangeTools);
        throw;
    }
    EndCutDetail::DeleteIfAlive(wire);
    return static_cast<int>(extrusion);
}

// Picks the edge at the wire's extreme point along the side face normal, with the base face normal
// and their cross product as further directions. This ties the numbering to the end's frame rather
// than to the order of the wire's edges. Returns 0 when the extreme is neither a vertex nor an
// edge.
int EndCutData::FindLabelingStartEdge(int wireBody) {
    double exb[3], position[3];
    K::Cross(m_sideFaceNormal, m_baseFaceNormal, exb);
    tag_t topol = NULL_TAG;
    QG_BODY_find_extreme(static_cast<tag_t>(wireBody), m_sideFaceNormal, m_baseFaceNormal, exb, position, &topol);
    tag_t edge = NULL_TAG;
    const int cls = K::ClassOf(topol);
    if (cls == QG_CLASS_vertex) {
        std::vector<logical> starts;
        const std::vector<tag_t> edges = EdgesAt(topol, &starts);
        // Prefers an edge that runs into the extreme vertex over one that starts there; if there
        // is none, the first edge is taken.
        for (std::size_t i = 0; i < edges.size() && !edge; ++i)
            if (!starts[i]) edge = edges[i];
        if (!edge && !edges.empty()) edge = edges.front();
    } else if (cls == QG_CLASS_edge) {
        edge = topol;
    }
    // The walk in CreateExtrude leaves each edge by its second vertex, so the edges must all point
    // the same way round.
    if (edge) QG_EDGE_propagate_orientation(edge);
    return static_cast<int>(edge);
}

int EndCutData::CreateExtrude(int wireBody, int startEdge, const std::map<tag_t, tag_t>& edgeCurves) {
    const tag_t wire = static_cast<tag_t>(wireBody);
    const std::vector<tag_t> wireEdges = K::BodyEdges(wire);
    if (wireEdges.empty()) return 0;
    QG_EDGE_propagate_orientation(wireEdges.front());
    const logical sense = 1;
    tag_t sheetFace = NULL_TAG;
    // The closed wire is first given a face with a fitted surface, so that there is an area to
    // sweep.
    QG_EDGE_make_faces_from_wire(1, &wireEdges.front(), &sense, nullptr, &sheetFace);
    int check = 0;
    QG_FACE_attach_surf_fitting(sheetFace, 1, &check);

    double direction[3];
    EndCutDetail::Normalised(m_extrudeDirection, direction);
    // Both bounds are set to five times the profile width, for example 100 for a width of 20, so
    // the tool reaches well past the profile.
    QG_BODY_extrude_o_t options{1, QG_extrude_bound_distance, 5 * m_width, QG_extrude_bound_distance, 5 * m_width};
    EndCutDetail::KernelReport report;
    tag_t extrusion = NULL_TAG;
    try {
        QG_BODY_extrude(wire, direction, &options, &extrusion, &report.tracking, &report.results);
        std::map<tag_t, tag_t> faceOfEdge;
        for (int i = 0; i < report.tracking.n_track_records; ++i) {
            const QG_TRACK_record_t& r = report.tracking.track_records[i];
            if (r.track != QG_TRACK_create) continue;
            for (int o = 0; o < r.n_original_topols; ++o) {
                const tag_t original = r.original_topols[o];
                // Only sketch edges are of interest, and the first face recorded for an edge is
                // kept.
                if (!edgeCurves.count(original) || faceOfEdge.count(original)) continue;
                for (int p = 0; p < r.n_product_topols; ++p)
                    if (K::ClassOf(r.product_topols[p]) == QG_CLASS_face) {
                        faceOfEdge[original] = r.product_topols[p];
                        break;
                    }
            }
        }

        // Labels in walking order round the sketch from the start edge.
        int counter = EndCutDetail::kFlangeLabel;
        tag_t edge = static_cast<tag_t>(startEdge);
        std::vector<tag_t> visited;
        // The visited list ends the walk when a closed sketch returns to its start; an open one
        // ends where no further edge is found.
        while (edge && std::find(visited.begin(), visited.end(), edge) == visited.end()) {
            visited.push_back(edge);
            auto c = edgeCurves.find(edge);
            const tag_t curve = c == edgeCurves.end() ? NULL_TAG : c->second;
            int label;
            // Taper is tested first, so a curve that is marked as both gets the taper label.
            if (curve && SHIP_UTILS_HasAttributeValue(curve, "MK_TYPE", "TAPER", true)) label = kTaperLabel;
            else if (IsFlangeCurve(curve)) label = EndCutDetail::kFlangeLabel;
            else label = counter += 10;
            auto f = faceOfEdge.find(edge);
            if (f != faceOfEdge.end()) {
                SHIP_ENDCUT_ATTR_set_tool_label(f->second, label, curve);
                // PrepareForClearance looks for this mark to find the faces it has to shift.
                if (curve && SHIP_ENDCUT_UTILS_ask_clearance(curve, nullptr)) SHIP_ENDCUT_ATTR_set_clearance_face(f->second);
            }
            // The edge is labelled even if no face was found for it; CreateFlangeTools searches
            // these edge labels.
            SHIP_ENDCUT_ATTR_set_tool_label(edge, label, curve);
            tag_t ends[2] = {NULL_TAG, NULL_TAG};
            QG_EDGE_ask_vertices(edge, ends);
            tag_t next = NULL_TAG;
            for (tag_t e : EdgesAt(ends[1]))
                if (e != edge) {
                    next = e;
                    break;
                }
            edge = next;
        }

        // The extrusion face lying on the end face tells the end face's role.
        double p[3], sideNormal[3];
        if (K::Alive(m_sideFace)) {
            QGP_FACE_GetMidFaceNormal(m_sideFace, p, sideNormal);
            for (tag_t face : K::BodyFaces(extrusion)) {
                tag_t fromEdge = NULL_TAG;
                for (const auto& [e, f] : faceOfEdge)
                    if (f == face) fromEdge = e;
                if (!fromEdge) continue;
                double q[3], n[3];
                QGP_FACE_GetMidFaceNormal(face, q, n);
                // Lets through only faces whose normal is opposite to the side face's, to within
                // 1e-9 in the product of the unit normals.
                if (K::Dot(n, sideNormal) > -1 + 1e-9) continue;
                double ends[2][3];
                tag_t curve = NULL_TAG;
                int curveClass = 0;
                logical edgeSense = 1;
                QG_EDGE_ask_geometry(fromEdge, 0, &curve, &curveClass, ends, nullptr, &edgeSense);
                double mid[3];
                for (int i = 0; i < 3; ++i) mid[i] = 0.5 * (ends[0][i] + ends[1][i]);
                int result = 0;
                QG_range_1_t range{};
                QG_TOPOL_range_vector(m_sideFace, mid, nullptr, &result, &range);
                // Opposed normals alone would also accept a parallel face some way off, so the
                // midpoint of the source edge must lie on the side face too.
                if (result != QG_range_result_found || range.distance > EndCutDetail::kZero) continue;
                // With the label and curve copied over, later steps such as the choice of the
                // draft face can treat the end face like a cut face.
                SHIP_ENDCUT_ATTR_set_tool_label(m_sideFace, SHIP_ENDCUT_ATTR_ask_tool_label(face),
                                                SHIP_ENDCUT_ATTR_ask_sketch_curve(face));
                break;
            }
        }
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        // The caller has not received the tag yet when this throws, so the body must be deleted
        // here.
        EndCutDetail::DeleteIfAlive(extrusion);
        throw;
    }
    return static_cast<int>(extrusion);
}

// Appends the bodies that clear the flange on both sides of the profile's thickness, plus a
// slanted one for each positive flange angle. Nothing is added when no edge has the flange label,
// and a missing or zero width raises an error.
void EndCutData::CreateFlangeTools(const std::map<tag_t, tag_t>& edgeCurves, std::vector<tag_t>& tools,
                                   bool straightCut) {
    const double t = straightCut ? m_thickness : GetShearedThickness();
    tag_t flangeEdge = NULL_TAG;
    for (const auto& [edge, curve] : edgeCurves)  // ascending edge tags
        if (SHIP_ENDCUT_ATTR_ask_tool_label(edge) == EndCutDetail::kFlangeLabel) {
            flangeEdge = edge;
            break;
        }
    if (!flangeEdge) return;
    const tag_t curve = edgeCurves.at(flangeEdge);

    bool found = false;
    const double w = SHIP_ENDCUT_UTILS_ask_number_attribute(curve, "FLANGE_WIDTH", &found) * Units::PartToKernel();
    if (!found || w < EndCutDetail::kZero) ERROR_raise(__FILE__, __LINE__, EndCutDetail::kNoFlangeWidth, nullptr);
    const double a1 = SHIP_ENDCUT_UTILS_ask_number_attribute(curve, "FLANGE_ANGLE1", nullptr) * EndCutDetail::kDegToRad;
    const double a2 = SHIP_ENDCUT_UTILS_ask_number_attribute(curve, "FLANGE_ANGLE2", nullptr) * EndCutDetail::kDegToRad;

    double e[3], eHat[3], n[3], u[3], minusE[3];
    EndCutDetail::Copy(m_extrudeDirection, e);
    EndCutDetail::Normalised(e, eHat);
    EndCutDetail::Normalised(m_sideFaceNormal, n);
    // The part of -n across the extrusion.
    const double along = -K::Dot(n, eHat);
    // Removes from -n its component along the extrusion. With n = (0.6, 0, 0.8) and eHat = (0, 0,
    // 1), along is -0.8 and u is (-0.6, 0, 0), which becomes (-1, 0, 0) as a unit vector.
    for (int i = 0; i < 3; ++i) u[i] = -n[i] - along * eHat[i];
    K::Unitise(u, EndCutDetail::kZero);
    EndCutDetail::Copy(e, minusE);
    EndCutDetail::Negate(minusE);

    double P0[3], P1[3], t0[3], t1[3];
    QG_EDGE_find_end_tangents(flangeEdge, P0, t0, P1, t1);
    // The tool's base line is lengthened at both ends by a third of the height, 100 for a height
    // of 300, unless the flange is narrower than the thickness.
    const double d = t - EndCutDetail::kZero > w ? 0.0 : m_height / 3;
    double Q0[3], Q1[3];
    EndCutDetail::AddScaled(P0, -d, t0, Q0);
    EndCutDetail::AddScaled(P1, d, t1, Q1);

    // A slot left null, or both when the molding or opposing face is missing, makes the code below
    // build a plain flange tool instead.
    tag_t trim[2] = {NULL_TAG, NULL_TAG};
    if (m_moldingFace && m_opposingFace) {
        double minusT0[3];
        EndCutDetail::Copy(t0, minusT0);
        EndCutDetail::Negate(minusT0);
        SHIP_ENDCUT_UTILS_flange_trim_data_t inputs{};
        inputs.firstFace = m_moldingFace;
        inputs.secondFace = m_opposingFace;
        EndCutDetail::Copy(P0, inputs.point);
        EndCutDetail::Copy(minusE, inputs.firstVector);
        EndCutDetail::Copy(minusT0, inputs.secondVector);
        EndCutDetail::Copy(n, inputs.orientation);
        inputs.extension = 4 * t;
        inputs.toolLabel = EndCutDetail::kFlangeLabel;
        inputs.sketchCurve = curve;
        inputs.tools = trim;
        SHIP_ENDCUT_UTILS_create_flange_trim_tools(&inputs);
    }

    // The overhang on each side of the thickness: a width of 100 and a thickness of 10 give 45,
    // and 45 + 10 + 45 makes up the width again.
    const double h = (w - t) / 2;
    tools.push_back(trim[0] ? trim[0]
                            : SHIP_ENDCUT_UTILS_create_flange_tool(Q0, Q1, minusE, n, h, 10 * t,
                                                                   EndCutDetail::kFlangeLabel, curve));
    if (a1 > EndCutDetail::kZero) {
        double A0[3], A1[3], dir[3];
        // The slanted tool starts where the straight one ends, h away from the flange edge.
        EndCutDetail::AddScaled(Q0, -h, e, A0);
        EndCutDetail::AddScaled(Q1, -h, e, A1);
        // Tilts the outward direction towards u by the angle; at 30 degrees it is 0.5 u - 0.866 e.
        for (int i = 0; i < 3; ++i) dir[i] = std::sin(a1) * u[i] - std::cos(a1) * e[i];
        K::Unitise(dir, EndCutDetail::kZero);
        tools.push_back(SHIP_ENDCUT_UTILS_create_flange_tool(A0, A1, dir, n, 10 * m_width, 5 * t, kFlangeAngle1Label,
                                                             curve));
    }
    double B0[3], B1[3];
    // The flange edge lies on one side of the thickness, so the second tool starts t further along
    // the extrusion.
    EndCutDetail::AddScaled(Q0, t, eHat, B0);
    EndCutDetail::AddScaled(Q1, t, eHat, B1);
    tools.push_back(
        trim[1] ? trim[1]
                : SHIP_ENDCUT_UTILS_create_flange_tool(B0, B1, eHat, n, h, 10 * t, EndCutDetail::kFlangeLabel, curve));
    if (a2 > EndCutDetail::kZero) {
        double A0[3], A1[3], dir[3];
        // With a thickness of 10 and an overhang of 45 this is 55 from the flange edge, the outer
        // end of the second tool.
        EndCutDetail::AddScaled(Q0, t + h, eHat, A0);
        EndCutDetail::AddScaled(Q1, t + h, eHat, A1);
        for (int i = 0; i < 3; ++i) dir[i] = std::cos(a2) * eHat[i] + std::sin(a2) * u[i];
        K::Unitise(dir, EndCutDetail::kZero);
        tools.push_back(SHIP_ENDCUT_UTILS_create_flange_tool(A0, A1, dir, n, 10 * m_width, 5 * t, kFlangeAngle2Label,
                                                             curve));
    }
}

// Shifts the marked clearance faces and their smooth neighbours by the full profile height along
// the sketch's x axis. Does nothing without a live limiting sheet or marked faces. AddClearance is
// the step that sets the measured distance.
void EndCutData::PrepareForClearance(int toolBody) {
    if (!K::Alive(m_limitingSheet)) return;
    std::vector<tag_t> clearance;
    for (tag_t f : K::BodyFaces(static_cast<tag_t>(toolBody)))
        if (SHIP_ENDCUT_ATTR_is_clearance_face(f)) clearance.push_back(f);
    if (clearance.empty()) return;
    const std::vector<tag_t> moving = EndCutDetail::GrowBySmoothNeighbours(clearance, EndCutDetail::AngularTolerance());
    double x[3], y[3], z[3];
    GetSketchOrientation(x, y, z);
    SHIP_ENDCUT_UTILS_translate_faces(static_cast<int>(moving.size()), moving.data(), m_height, x);
}

// With base 1000 a taper face becomes 1020 and the first ordinary curve's face 1040. Faces that
// share a tool label are given the same number.
void EndCutData::LabelToolBody(int body, const FEATURE_RECORD* record, int base) const {
    for (tag_t f : K::BodyFaces(static_cast<tag_t>(body))) {
        // A face without a tool label (-1) gets base - 1.
        FREF_set_face_label_of_face(f, record, base + SHIP_ENDCUT_ATTR_ask_tool_label(f));
    }
}

}  // namespace Ship
}  // namespace Vemo
