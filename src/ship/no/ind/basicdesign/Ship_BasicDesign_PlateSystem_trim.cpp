// The plate system's body: the mould sheet, the trim of the sheet to the
// regions its points pick, and the labels and plate data of its faces.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_Hull_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "vemo/body_topology.h"
#include "vemo/curve_eval.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_face_sets.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/sc.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

const char* const kPlateTrimSource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_PlateSystem_trim";
const int kPlateTrimSheetNotCreated = 3686312;

// Bodies travel through the class as ints and become tags again for the kernel.
bool PlateTrimAlive(int entity) { return Kernel::Alive(static_cast<tag_t>(entity)); }

// A face set with the box of its faces (kernel units), so that a region
// point is measured only against the sets whose box holds it.
struct PlateRegionSet {
    // Copies of the tags, so the set stays usable after the kernel's own array is freed.
    std::vector<tag_t> faces;
    // Meaningful only while boxed is true.
    double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
    bool boxed = false;

    // A cheap test that can only rule a point out; true still needs the measurement in Holds. The
    // box is widened by the tolerance on each side: with a high of 10 and a tolerance of 0.01,
    // 10.005 passes and 10.02 does not.
    bool MayHold(const double p[3], double tolerance) const {
        if (!boxed) return true;
        for (int k = 0; k < 3; ++k)
            if (p[k] < low[k] - tolerance || p[k] > high[k] + tolerance) return false;
        return true;
    }
    bool Holds(const double p[3], double tolerance) const {
        // An empty set is turned away before its data is handed to the kernel.
        if (faces.empty() || !MayHold(p, tolerance)) return false;
        QG_TOPOL_range_o_t options{1, 0, 0.0, 0.0, 0, 0};
        int result = 0;
        QG_range_array_1_t range{};
        // A failed call, or a result other than found, counts as not holding the point. The
        // distance must be strictly below the tolerance.
        return QG_TOPOL_range_array_vector(static_cast<int>(faces.size()), faces.data(), p, &options, &result,
                                           &range) == 0 &&
               result == QG_range_result_found && range.range.distance < tolerance;
    }
};

PlateRegionSet PlateRegionSetOf(const QG_FACE_SET_t& set) {
    PlateRegionSet out;
    out.faces.assign(set.faces, set.faces + set.n_faces);
    for (tag_t face : out.faces) {
        QG_BOX_t box{};
        if (QG_TOPOL_find_box(face, &box) != 0) {
            // A face without a box cannot be filtered: measure the set.
            out.boxed = false;
            return out;
        }
        for (int k = 0; k < 3; ++k) {
            const double lo = box.coord[k], hi = box.coord[k + 3];
            // The first face seeds the box because boxed is still false: a face from 5 to 8 sets
            // low to 5, where a plain comparison with the initial 0 would leave 0. A second face
            // from 2 to 6 then widens the box to 2 to 8.
            if (!out.boxed || lo < out.low[k]) out.low[k] = lo;
            if (!out.boxed || hi > out.high[k]) out.high[k] = hi;
        }
        out.boxed = true;
    }
    return out;
}

}  // namespace

// --- trimming entities -------------------------------------------------------------

void PlateSystem::GetTrimmingEntities(int sheet, std::vector<tag_t>& trimmingEntities,
                                      std::vector<tag_t>& temporaryCurves) {
    // Both lists start afresh. A curve made here goes into both: into the first to trim with, into
    // the second so that the caller knows what to clean up after the imprint.
    trimmingEntities.clear();
    temporaryCurves.clear();
    const double tolerances[2] = {m_distanceTolerance, m_angleTolerance};
    for (int i = 0; i < GetNumBoundarySheets(); ++i) {
        const tag_t object = Utils::AskZanEidOfTaggedObject(GetNthBoundarySheet(i));
        if (!object) continue;
        double origin[3], normal[3];
        // A datum plane trims as it stands and has no faces to collect, so it is settled before a
        // body is asked for.
        if (DPLANE_ask(object, origin, normal)) {
            trimmingEntities.push_back(object);
            continue;
        }
        const tag_t kernel = SOLID_ask_kernel_body(object);
        if (!kernel) continue;
        for (tag_t face : BODY_ask_faces(object)) trimmingEntities.push_back(face);
        // Another plate system's body trims where its plates are, not only
        // at its mould faces: the curves where its faces, moved by their
        // thickness, meet this sheet. A hull's plating lies outside the
        // ship and trims at its mould faces alone.
        if (!IsFromPlateSystem(object) || Hull::IsFromHull(object)) continue;
        // The holder goes to the copying call and lives to the end of this pass, by which time the
        // curves have been cut from the copy. Those curves must last longer, so they are handed to
        // the caller.
        Utils::TemporaryEntityHolder holder;
        const int copy = Utils::CopyBodyOffsetByFaceMaterial(true, static_cast<int>(kernel), holder);
        // Without a copy the faces already added still trim.
        if (!copy) continue;
        std::vector<tag_t> curves;
        Utils::CreateCurvesFromBodyBody(copy, sheet, tolerances, curves);
        trimmingEntities.insert(trimmingEntities.end(), curves.begin(), curves.end());
        temporaryCurves.insert(temporaryCurves.end(), curves.begin(), curves.end());
    }
    if (m_boundaryFaces)
        for (tag_t member : SC_ask_faces(OM_ask_object_tag(m_boundaryFaces))) {
            const tag_t face = Utils::AskZanEidOfTaggedObject(member);
            if (!face) continue;
            trimmingEntities.push_back(face);
            // The face itself is already in the list, so one without a kernel entity still trims;
            // it only adds no offset curves. Unlike the bodies above, single faces are not tested
            // for the plate system or hull they come from.
            const tag_t kernelFace = TOPOL_ask_kernel_entity(face);
            if (!kernelFace) continue;
            std::vector<tag_t> curves;
            Utils::GetOffsetFaceTrimmingCurves(true, static_cast<int>(kernelFace), sheet, tolerances, curves);
            trimmingEntities.insert(trimmingEntities.end(), curves.begin(), curves.end());
            temporaryCurves.insert(temporaryCurves.end(), curves.begin(), curves.end());
        }
    // These curves belong to the section and must not be listed as temporary.
    if (m_boundarySection)
        for (tag_t curve : SC_section_ask_all_members(OM_ask_object_tag(m_boundarySection)))
            trimmingEntities.push_back(curve);
    for (int i = 0; i < GetNumBoundaryPlanes(); ++i)
        if (tag_t plane = GetNthBoundaryPlane(i)) trimmingEntities.push_back(plane);
}

// --- region trimming ---------------------------------------------------------------

int PlateSystem::TrimSheets(FEATURE_RECORD* record, std::vector<int>& sheets, std::vector<int>& boundaryEdges) {
    // With no sheets or no region points nothing is imprinted or cut and the sheets stay whole.
    // Otherwise each living sheet is imprinted, divided into regions, and cut down to the regions
    // that hold a point.
    boundaryEdges.clear();
    const int count = GetRegionsPointCount();
    if (sheets.empty() || count == 0) return 0;
    const double s = PartToKernel();
    const double tolerance = m_distanceTolerance * s;
    // Worked on in kernel units; the feature's own points are in part units, so values are
    // multiplied by s here and divided by it when written back.
    std::vector<std::array<double, 3>> points(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Math::Point3 p;
        GetNthRegionsPoint(i, p);
        points[i] = {p.x * s, p.y * s, p.z * s};
    }
    // Marks points that fell into a region another point had already claimed on the first sheet.
    // The indices match the feature's points, which is why the points are removed only after the
    // last sheet.
    std::vector<bool> drop(static_cast<std::size_t>(count), false);
    for (std::size_t si = 0; si < sheets.size(); ++si) {
        const int sheet = sheets[si];
        if (!PlateTrimAlive(sheet)) continue;
        // Goes by position in the list: if sheet 0 is no longer alive, no other sheet takes its
        // place, and points are neither written back nor dropped.
        const bool first = si == 0;
        // The projection comes first in the condition because it has to run for each sheet; only
        // the write-back is limited to the first. The point is moved in place, so a later sheet
        // starts from where the earlier one left it.
        for (int i = 0; i < count; ++i)
            if (ProjectPointToPlanarSheet(sheet, points[i].data()) && first)
                SetNthRegionsPoint(i, {points[i][0] / s, points[i][1] / s, points[i][2] / s});

        std::vector<int> imprinted;
        // Has to run before the face sets are asked for, since the imprinted edges are what
        // divides the sheet. One line right across it gives two sets.
        ImprintBoundaryObjects(record, sheet, imprinted);
        std::vector<tag_t> edges(imprinted.begin(), imprinted.end());
        QG_BODY_find_face_sets_o_t options{1, QG_FACESET_bound_edges};
        int nSets = 0;
        QG_FACE_SET_t* sets = nullptr;
        QG_BODY_find_face_sets(static_cast<tag_t>(sheet), static_cast<int>(edges.size()), edges.data(), &options,
                               &nSets, &sets);
        std::vector<tag_t> keep;
        for (int k = 0; k < nSets; ++k) {
            const PlateRegionSet set = PlateRegionSetOf(sets[k]);
            bool held = false;
            // On the first sheet the loop runs on after a hit to find surplus points. With points
            // 0 and 2 in one region and 1 in another, point 0 holds the region and 2 is dropped.
            // On later sheets one hit is enough, and dropped points are tested as well.
            for (int i = 0; i < count; ++i) {
                if (first && drop[i]) continue;
                if (!set.Holds(points[i].data(), tolerance)) continue;
                if (!held) {
                    held = true;
                    if (!first) break;
                } else {
                    // One point a region: the first given stays.
                    drop[i] = true;
                }
            }
            if (held) keep.insert(keep.end(), set.faces.begin(), set.faces.end());
        }
        // Counted after the imprint, so that it compares with the kept faces, which come from the
        // divided sheet.
        const std::size_t faceCount = Kernel::BodyFaces(static_cast<tag_t>(sheet)).size();
        // The kept faces are copies, so the sets can go now, ahead of the error below that would
        // otherwise leave them allocated.
        QG_FACE_SET_array_f(nSets, sets);
        // No region keeps a point: the sheet would vanish, so the update
        // fails and the feature keeps the body it had.
        if (keep.empty()) ERROR_raise(kPlateTrimSource, __LINE__, kPlateTrimSheetNotCreated, ERROR_decode(kPlateTrimSheetNotCreated));

        int nPieces = 0;
        QG_FACE_SET_t* pieces = nullptr;
        // When each face is kept there is nothing to cut. The pieces are then asked for without
        // bounding edges, which gives the loop below the same kind of list as the trim does.
        if (keep.size() < faceCount) {
            QG_SHEET_trim_to_face_set(static_cast<tag_t>(sheet), static_cast<int>(keep.size()), keep.data(),
                                      &nPieces, &pieces);
        } else {
            QG_BODY_find_face_sets(static_cast<tag_t>(sheet), 0, nullptr, nullptr, &nPieces, &pieces);
        }
        const std::set<tag_t> fromBoundaries(edges.begin(), edges.end());
        for (int k = 0; k < nPieces; ++k) {
            // One set a piece: an imprinted edge shared by two faces of the same piece is reported
            // once. Imprinted edges that bound no remaining face are not reported.
            std::set<tag_t> seen;
            for (int f = 0; f < pieces[k].n_faces; ++f) {
                int n = 0;
                tag_t* faceEdges = nullptr;
                QG_FACE_ask_edges(pieces[k].faces[f], &n, &faceEdges);
                for (int e = 0; e < n; ++e)
                    if (fromBoundaries.count(faceEdges[e]) && seen.insert(faceEdges[e]).second)
                        boundaryEdges.push_back(static_cast<int>(faceEdges[e]));
                SM_free(faceEdges);
            }
        }
        QG_FACE_SET_array_f(nPieces, pieces);
    }
    if (std::find(drop.begin(), drop.end(), true) != drop.end()) {
        // The points to keep are read out before the count is shortened, as their old indices may
        // lie beyond the new count. Of three points with the middle one dropped, point 2 moves to
        // index 1.
        std::vector<Math::Point3> kept;
        for (int i = 0; i < count; ++i)
            if (!drop[i]) {
                Math::Point3 p;
                GetNthRegionsPoint(i, p);
                kept.push_back(p);
            }
        SetRegionsPointCount(static_cast<int>(kept.size()));
        for (std::size_t i = 0; i < kept.size(); ++i) SetNthRegionsPoint(static_cast<int>(i), kept[i]);
    }
    return 0;
}

// --- curve-only trimming -----------------------------------------------------------

int PlateSystem::TrimSheet(int sheet, std::vector<int>& edges, std::vector<tag_t>& curves) const {
    // The two lists run in parallel: curves[i] is the section curve that made edges[i]. Without a
    // living sheet or a boundary section both come back empty and the sheet is untouched.
    edges.clear();
    curves.clear();
    if (!PlateTrimAlive(sheet) || !m_boundarySection) return 0;
    const tag_t body = static_cast<tag_t>(sheet);
    double precision = 0;
    QG_SESSION_ask_precision(&precision);
    double along[3] = {0, 0, 1};
    if (m_projectionType == 2 && m_projectionVector) DIRR_ask_direction(OM_ask_object_tag(m_projectionVector), along);
    // Type 2 imprints along the vector and against it, so a curve reaches the sheet from either
    // side.
    const double against[3] = {-along[0], -along[1], -along[2]};

    // If two section curves yield the same edge, the later one is recorded.
    std::map<tag_t, tag_t> curveOfEdge;
    for (tag_t curve : SC_section_ask_all_members(OM_ask_object_tag(m_boundarySection))) {
        tag_t kernelCurve = NULL_TAG;
        // The kernel curve belongs to this pass, which deletes it at the end; a section curve that
        // yields none is skipped.
        if (pxcvpr1(curve, &kernelCurve) != 0 || !kernelCurve) continue;
        // Records the edges and frees the array, so it is called once for each successful imprint.
        auto imprint = [&](int n, tag_t* made) {
            for (int i = 0; i < n; ++i) curveOfEdge[made[i]] = curve;
            SM_free(made);
        };
        int n = 0;
        tag_t* made = nullptr;
        if (m_projectionType == 2) {
            if (QG_BODY_imprint_curves_vector(body, 1, &kernelCurve, along, precision, &n, &made) == 0) imprint(n, made);
            // The first array may have been freed by now, so count and pointer are cleared before
            // the second call.
            n = 0, made = nullptr;
            if (QG_BODY_imprint_curves_vector(body, 1, &kernelCurve, against, precision, &n, &made) == 0)
                imprint(n, made);
        } else if (QG_BODY_imprint_curves_normal(body, 1, &kernelCurve, precision, &n, &made) == 0) {
            imprint(n, made);
        }
        QG_ENTITY_delete(1, &kernelCurve);
    }
    // An imprinted edge that ends in the open divides nothing.
    std::vector<tag_t> dangling;
    for (const auto& [edge, curve] : curveOfEdge) {
        // An edge recorded by an early imprint need not have outlived the later ones.
        logical alive = 0;
        if (QG_ENTITY_is(edge, &alive) != 0 || !alive) continue;
        tag_t vertices[2] = {NULL_TAG, NULL_TAG};
        QG_EDGE_ask_vertices(edge, vertices);
        for (tag_t vertex : vertices) {
            if (!vertex) continue;
            int ne = 0;
            tag_t* at = nullptr;
            logical* orientations = nullptr;
            QG_VERTEX_ask_oriented_edges(vertex, &ne, &at, &orientations);
            // Only the count matters, so both arrays are released at once.
            SM_free(at);
            SM_free(orientations);
            // A vertex with a single edge is a free end, as where a line stops halfway across the
            // sheet. The break keeps an edge with two free ends from being listed twice.
            if (ne == 1) {
                dangling.push_back(edge);
                break;
            }
        }
    }
    if (!dangling.empty()) QG_EDGE_delete(static_cast<int>(dangling.size()), dangling.data());

    const std::vector<tag_t> faces = Kernel::BodyFaces(body);
    // A single face means that no curve divided the sheet, and it stays whole.
    if (faces.size() > 1) {
        std::vector<tag_t> keep;
        for (tag_t face : faces) {
            int ne = 0;
            tag_t* faceEdges = nullptr;
            QG_FACE_ask_edges(face, &ne, &faceEdges);
            // Looks for the first edge with only one face, that is, on the rim of the sheet. A
            // closed loop imprinted inside a rectangle leaves an inner face whose edges all have
            // two faces, which is kept. The outer face meets the rectangle's own rim, which no
            // curve made, and goes.
            tag_t laminar = NULL_TAG;
            for (int e = 0; e < ne && !laminar; ++e) {
                int nf = 0;
                tag_t* edgeFaces = nullptr;
                QG_EDGE_ask_faces(faceEdges[e], &nf, &edgeFaces);
                SM_free(edgeFaces);
                if (nf == 1) laminar = faceEdges[e];
            }
            SM_free(faceEdges);
            if (!laminar || curveOfEdge.count(laminar)) keep.push_back(face);
        }
        // If no face or each face qualifies, the sheet is left as it is; unlike TrimSheets, no
        // error is raised.
        if (!keep.empty() && keep.size() < faces.size())
            QG_SHEET_trim_to_face_set(body, static_cast<int>(keep.size()), keep.data(), nullptr, nullptr);
    }
    for (const auto& [edge, curve] : curveOfEdge) {
        // Deleting the open edges and trimming may both have removed recorded edges, so only
        // living ones are reported.
        logical alive = 0;
        if (QG_ENTITY_is(edge, &alive) != 0 || !alive) continue;
        edges.push_back(static_cast<int>(edge));
        curves.push_back(curve);
    }
    return 0;
}

// --- the road ----------------------------------------------------------------------

void PlateSystem::FinishBody(const FEATURE_RECORD* record, int sheet, bool trim, bool thicken, int* body) {
    // The result is 0 until the end, so a dead sheet or an error never hands out a tag. The order
    // is trim, thicken, label, so labels and plate data go onto the faces that are left.
    if (body) *body = 0;
    if (!PlateTrimAlive(sheet)) return;
    FEATURE_RECORD* writable = const_cast<FEATURE_RECORD*>(record);
    try {
        if (trim) {
            // The boundary edges are not needed here and are dropped with the vector.
            std::vector<int> sheets{sheet}, edges;
            TrimSheets(writable, sheets, edges);
        }
    } catch (...) {
        // The sheet is this build's own: nothing of it stays behind.
        tag_t t = static_cast<tag_t>(sheet);
        QG_ENTITY_delete(1, &t);
        // Passed on so that the error raised in TrimSheets still reaches the caller.
        throw;
    }
    if (record && thicken) CreateThickenPlateBody(sheet);
    LabelBody(sheet, writable, record != nullptr);
    if (body) *body = sheet;
}

int PlateSystem::CreateBody(const FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    // The return value is 0 in each case; a failure shows as a zero body or as an exception.
    const int sheet = CreateOffsetPlanarSheet({0, 0, 0}, {0, 0, 1});
    FinishBody(record, sheet, true, true, body);
    return 0;
}

void PlateSystem::CreateBodies(std::vector<int>& sheets) {
    // These sheets are bare: neither trimmed nor labelled, and left out when creation returned 0.
    if (int sheet = CreateOffsetPlanarSheet({0, 0, 0}, {0, 0, 1})) sheets.push_back(sheet);
}

// --- labels and plate data ---------------------------------------------------------

void PlateSystem::LabelBody(int body, FEATURE_RECORD* record, bool label) {
    if (!record || !PlateTrimAlive(body) || !label) return;
    const tag_t kernel = static_cast<tag_t>(body);
    const std::vector<tag_t> faces = Kernel::BodyFaces(kernel);
    // Old labels are cleared before LabelFaces sets new ones, so none is left over from earlier.
    for (tag_t face : faces) FREF_set_face_label(face, FREF_face_label_t{});
    RDEBUG_output_body(kernel, "Before labeling");
    LabelFaces(record, kernel);

    const double s = PartToKernel();
    double offset = m_offset ? EXP_ask_value_of_exp(m_offset) : 0.0;
    // Used when there is no stock, or when the stock lacks the expression. Dividing by s gives
    // part units: with s = 0.001 the thickness is 50.
    double thickness = 0.05 / s, density = 1.0;
    UString material, grade;
    if (m_stock) {
        if (m_stock->GetThickness()) thickness = EXP_ask_value_of_exp(m_stock->GetThickness());
        // Replaces the feature's own offset and needs the stock's thickness read first: a
        // thickness of 20 gives an offset of -10.
        if (m_stock->GetThickenOption() == JA_PLATE_STOCK_BUILDER_ThickenOptions_Symmetric) offset = -thickness / 2.0;
        if (m_stock->GetMassDensity()) density = EXP_ask_value_of_exp(m_stock->GetMassDensity());
        material = m_stock->GetMaterialName();
        grade = m_stock->GetMaterialGradeName();
    }
    // Each face gets the same five values, the ones ProfileCorrectDirections asks of kernel faces.
    for (tag_t face : faces)
        Utils::SetFaceMaterialAttribute(offset, thickness, density, material, grade, static_cast<int>(face));
    Utils::SetBodyTypeAttribute(GetName(), body);
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
