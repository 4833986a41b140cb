// The intersections feature: the curves and sheets where the grid planes of
// each family cross the section bodies, following the grid and carrying the
// planes' attributes, names, colours and layers.
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_Intersections_SchemaRegistrant.h"
#include "ship/no/ind/definition/Ship_ShipGridSorter.h"
#include "ship/no/ind/definition/ship_section_utils.h"
#include "vemo/cformat.h"
#include "vemo/display_state.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature_body.h"
#include "vemo/intersection_curve.h"
#include "vemo/intersection_curve_builder.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// The key of a position: its signed distance from the main plane, rounded
// as the part's unit prints it (one decimal in millimetres, two in inches)
// and read back, in tenths (hundredths) of the unit.
int keyOf(const double at[3], const double origin[3], const double normal[3], bool inch) {
    // Dividing by the length lets the caller pass a normal that is not a unit vector.
    double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (at[i] - origin[i]) * normal[i];
    d /= length;
    // Going through the printed text gives two positions that print alike the same key. In
    // millimetres 1234.52 prints as 1234.5 and gives 12345; in inches 10.254 prints as 10.25 and
    // gives 1025.
    std::string text = FormatC(inch ? "%.2f" : "%.1f", d);
    return static_cast<int>(StrtodC(text.c_str(), nullptr) * (inch ? 100 : 10));
}

// The first vertex of the first edge of a body, part units; false when the
// body has none that is a live kernel entity.
bool firstVertex(tag_t body, double scale, double at[3]) {
    tag_t kernel = SOLID_ask_kernel_body(body);
    if (!kernel) return false;
    int n = 0;
    tag_t* edges = nullptr;
    QG_BODY_ask_edges(kernel, &n, &edges);
    // The first edge is picked out before the array is released; a body without edges yields the
    // null tag and ends the search.
    tag_t first = n > 0 ? edges[0] : NULL_TAG;
    SM_free(edges);
    if (!first) return false;
    tag_t vertices[2] = {NULL_TAG, NULL_TAG};
    QG_EDGE_ask_vertices(first, vertices);
    // The flag starts at 0, so an edge without a first vertex is refused in the same way as one
    // whose vertex is no live entity.
    logical live = 0;
    if (vertices[0]) QG_ENTITY_is(vertices[0], &live);
    if (!live) return false;
    tag_t point = NULL_TAG;
    QG_VERTEX_ask_point(vertices[0], &point);
    double k[3];
    QG_POINT_ask(point, k);
    // Kernel coordinates are divided by the scale to become part units, the units in which keyOf
    // compares them with the planes.
    for (int i = 0; i < 3; ++i) at[i] = k[i] / scale;
    return true;
}

}  // namespace

char* Intersections::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ShipIntersections");
}

char* Intersections::ask_name_prefix() const { return SM_string_copy("Intersections"); }

void Intersections::AskName(char** name) const {
    if (name) *name = SM_string_copy("Intersections");
}

// Sorts the planes of the reference set once and hands each curve feature the map of its own
// family and side. The table below points into the sorter's maps, so the sorter has to live until
// the loop is done.
void Intersections::UpdateCurveFeatures() {
    ShipGridSorter sorter;
    sorter.SortGridPlanes(m_referenceSet, false);
    PART_part* part = PART_ask_part_of_object(m_referenceSet);
    // A Y side takes the planes of its first index name, and is left alone
    // when it has none.
    struct Side {
        tag_t feature;
        // Null means leave the curve feature alone. An empty map is different: it is passed on,
        // and a curve feature that still holds planes then has them taken away.
        const ShipGridSorter::PlaneMap* planes;
    };
    auto firstIndex = [](const std::map<UString, ShipGridSorter::PlaneMap>& byIndex) {
        return byIndex.empty() ? nullptr : &byIndex.begin()->second;
    };
    const Side sides[] = {
        {m_posBulkheadCurveFeature, &sorter.m_bulkheadsPlus},
        {m_negBulkheadCurveFeature, &sorter.m_bulkheadsMinus},
        {m_posTransFrameCurveFeature, &sorter.m_transverseFramesPlus},
        {m_negTransFrameCurveFeature, &sorter.m_transverseFramesMinus},
        {m_posInterTransFrameCurveFeature, &sorter.m_interTransverseFramesPlus},
        {m_negInterTransFrameCurveFeature, &sorter.m_interTransverseFramesMinus},
        {m_posYFrameCurveFeature, firstIndex(sorter.m_yFramesPlusByIndex)},
        {m_negYFrameCurveFeature, firstIndex(sorter.m_yFramesMinusByIndex)},
        {m_posZFrameCurveFeature, &sorter.m_zFramesPlus},
        {m_negZFrameCurveFeature, &sorter.m_zFramesMinus},
        {m_posDecksCurveFeature, &sorter.m_decksPlus},
        {m_negDecksCurveFeature, &sorter.m_decksMinus},
    };
    for (const Side& side : sides)
        if (side.planes) UpdateIntersectionCurvePlanes(part, side.feature, *side.planes);
}

// Compares the planes a curve feature holds with the wanted ones and rewrites its second face set
// only when they differ. A null feature or part, or a feature that is no intersection curve, is
// left untouched.
void Intersections::UpdateIntersectionCurvePlanes(PART_part* part, tag_t curveFeature,
                                                  const std::map<double, tag_t>& planes) {
    if (!curveFeature || !part) return;
    FEATURE_RECORD* record = FREC_ask_frec_of_object(curveFeature);
    if (!ICURVE_is_intersection_curve(record)) return;
    auto* builder = ModlCurveJA::IntersectionCurveBuilder::Create(PART_ask_cm_part_of_part_p(part), record);
    tag_t second = builder->GetSecondFaceSet();
    std::vector<tag_t> held = SC_ask_datum_planes(second);
    std::set<tag_t> holds(held.begin(), held.end());
    // Equal counts alone are not enough: with A and B held and A and C wanted the sizes agree, but
    // C is not found and the set is rewritten.
    bool current = planes.size() == held.size();
    for (const auto& [at, plane] : planes) current = current && holds.count(plane);
    if (!current) {
        std::vector<tag_t> list;
        for (const auto& [at, plane] : planes) list.push_back(plane);
        // The reset comes before the new rule, otherwise the planes held so far would stay in the
        // collector. The list follows the map, by ascending key.
        SC_collector_reset(second);
        SC_add_datum_planes_rule(second, list);
        try {
            builder->commit();
        } catch (const Error::Exception&) {
            // The curve feature keeps its planes; its own diagnostic says why.
        }
        // The update is logged even when the commit failed, but not when the planes were already
        // current.
        UPDATE_log_object_to_update(curveFeature);
    }
    // The builder is temporary and is logged for deletion on both paths, changed or not.
    UPDATE_log_object_to_delete(builder->ask_tag());
}

// Pairs every family with its layer, its colour, its display choice and the main plane its
// distances are measured from. Bulkheads and both kinds of transverse frames measure from X, decks
// and Z frames from Z, Y frames from Y.
void Intersections::SetFeatureAttributes() {
    PART_part* work = CONTEXT_ask_work_part();
    tag_t x = Section::FindPlaneByName(work, "X"), y = Section::FindPlaneByName(work, "Y"),
          z = Section::FindPlaneByName(work, "Z");
    struct Family {
        const char* layerKey;
        const char* colourKey;
        tag_t main;
        int choice;
        tag_t posCurve, posExtrude, negCurve, negExtrude;
    };
    const Family families[] = {
        {"PMAN_Ship_Main_Intersection_Sheet_Bulkhead_Layer", "PMAN_Ship_Bulkhead_Color", x, m_bulkheadType,
         m_posBulkheadCurveFeature, m_posBulkheadExtrudeFeature, m_negBulkheadCurveFeature, m_negBulkheadExtrudeFeature},
        {"PMAN_Ship_Intersection_Sheet_Transverse_Layer", "PMAN_Ship_Transverse_Color", x, m_transFrameType,
         m_posTransFrameCurveFeature, m_posTransFrameExtrudeFeature, m_negTransFrameCurveFeature,
         m_negTransFrameExtrudeFeature},
        {"PMAN_Ship_Intersection_Sheet_Intertransverse_Layer", "PMAN_Ship_Intertransverse_Color", x,
         m_interTransFrameType, m_posInterTransFrameCurveFeature, m_posInterTransFrameExtrudeFeature,
         m_negInterTransFrameCurveFeature, m_negInterTransFrameExtrudeFeature},
        {"PMAN_Ship_Intersection_Sheet_Decks_Layer", "PMAN_Ship_Decks_Color", z, m_decksType, m_posDecksCurveFeature,
         m_posDecksExtrudeFeature, m_negDecksCurveFeature, m_negDecksExtrudeFeature},
        {"PMAN_Ship_Intersection_Sheet_Longitudinal_Y_Layer", "PMAN_Ship_Longitudinal_Y_Color", y, m_yFrameType,
         m_posYFrameCurveFeature, m_posYFrameExtrudeFeature, m_negYFrameCurveFeature, m_negYFrameExtrudeFeature},
        {"PMAN_Ship_Intersection_Sheet_Longitudinal_Z_Layer", "PMAN_Ship_Longitudinal_Z_Color", z, m_zFrameType,
         m_posZFrameCurveFeature, m_posZFrameExtrudeFeature, m_negZFrameCurveFeature, m_negZFrameExtrudeFeature},
    };
    for (const Family& f : families) {
        int layer = PMAN_ask_int(f.layerKey);
        int colour = PMAN_ask_int(f.colourKey);
        // The sides are handled separately, so a family may exist on one side only. The curve
        // feature decides: without it the extrusion of that side is not visited either.
        if (f.posCurve) SetAttributes(f.posCurve, f.posExtrude, f.main, layer, colour, f.choice);
        if (f.negCurve) SetAttributes(f.negCurve, f.negExtrude, f.main, layer, colour, f.choice);
    }
    VIEW_regenerate_work_view();
}

void Intersections::SetAttributes(tag_t curveFeature, tag_t extrudeFeature, tag_t mainPlane, int layer, int colour,
                                  int choice) {
    // With kNone both layers become the hidden one, with kSheetBodies only that of the curves,
    // with kCurves only that of the sheets, and with kAll neither.
    int curveLayer = (choice == kNone || choice == kSheetBodies) ? kHiddenLayer : layer;
    // When sheets are chosen but no extrusion exists, the curves stay on the visible layer;
    // otherwise nothing of this side would show.
    if (choice == kSheetBodies && !extrudeFeature) curveLayer = layer;
    int sheetLayer = (choice == kNone || choice == kCurves) ? kHiddenLayer : layer;

    // Several curves can come from one plane; the set keeps it once, so its sheets are treated
    // once below.
    std::set<tag_t> planes;  // ascending tags
    FEATURE_RECORD* curves = FREC_ask_frec_of_object(curveFeature);
    if (ICURVE_is_intersection_curve(curves)) {
        for (tag_t curve : ICURVE_ask_curves(curves)) {
            tag_t faces[2];
            if (!ICURVE_ask_curve_faces(curve, faces)) continue;
            double o[3], n[3];
            // The datum plane may be either of the two faces that made the curve, so the second is
            // tried when the first is none. A curve with no datum plane on either side keeps its
            // looks.
            tag_t plane = DPLANE_ask(faces[0], o, n) ? faces[0] : faces[1];
            if (!DPLANE_ask(plane, o, n)) continue;
            planes.insert(plane);
            ES_copy_all_attributes(plane, curve, false);
            DISPLAY_set_color(curve, colour);
            PART_set_layer(curve, curveLayer);
        }
    }

    // The sheets: each takes the plane it lies in, found by its distance from
    // the main plane. Without the main plane there is no distance to go by.
    FEATURE_RECORD* extrude = FREC_ask_frec_of_object(extrudeFeature);
    double mo[3], mn[3];
    if (extrude && EXTRUDE_is_sheet_extrusion(extrude) && mainPlane && DPLANE_ask(mainPlane, mo, mn)) {
        PART_part* part = CM_ask_part(extrude->GetPart());
        const bool inch = PART_ask_units(part) == PART_UNITS_ENGLISH;
        const double scale = PART_ask_kernel_scale(part);
        // Bodies are grouped by distance because one plane can cut several sheets. One vertex per
        // body is enough for a sheet parallel to the main plane, since all its points have the
        // same distance.
        std::map<int, std::vector<tag_t>> byKey;
        for (tag_t body : EXTRUDE_SHEET_ask_bodies(extrude)) {
            double at[3];
            if (firstVertex(body, scale, at)) byKey[keyOf(at, mo, mn, inch)].push_back(body);
        }
        for (tag_t plane : planes) {
            double o[3], n[3];
            DPLANE_ask(plane, o, n);
            // The plane's origin goes through the same rounding as the vertices. A plane 12000 mm
            // from the main plane has key 120000, and a sheet whose vertex measures 12000.02 mm
            // gets that key too.
            auto it = byKey.find(keyOf(o, mo, mn, inch));
            if (it == byKey.end()) continue;
            UString name = OBJ_ask_name(plane);
            for (tag_t body : it->second) {
                ES_copy_all_attributes(plane, body, false);
                OBJ_set_name(body, name.utf8_str());
                DISPLAY_set_color(body, colour);
                PART_set_layer(body, sheetLayer);
            }
        }
    }

    // A family that shows something makes its layer usable in the root part.
    if (choice > kNone && layer >= PART_LAYER_FIRST && layer <= PART_LAYER_LAST_USER) {
        if (PART_part* root = CONTEXT_ask_user_root_part_p()) {
            int states[PART_LAYER_LAST_USER];
            // All states are read and written back together, so the other layers keep theirs;
            // nothing is written when the layer is already selectable.
            LAYER_ask_all_states(root, states);
            if (states[layer - 1] != LAYER_STATE_SELECTABLE) {
                states[layer - 1] = LAYER_STATE_SELECTABLE;
                LAYER_set_all_states(root, states);
            }
        }
    }
}

}  // namespace Ship
}  // namespace Vemo
