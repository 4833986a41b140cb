// Mould sheets, and the imprints of plate boundaries on them with the labels
// that tell which boundary made each new edge.
#include <cmath>
#include <functional>
#include <utility>

#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "ship/no/ind/plates/Ship_PlateUtil_internal.h"
#include "vemo/curve_eval.h"
#include "vemo/kernel_face_sets.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_sheet_extend.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/sc.h"

namespace Vemo {
namespace Ship {

namespace {

namespace K = Kernel;

// A kernel plane or circular sheet placed at the datum plane moved by the
// offset (part units) along its normal, or against it when flipped.
bool datumFrame(tag_t plane, double offset, bool flip, QG_AXIS2_sf_t* basis) {
    double p[3], n[3];
    if (!DPLANE_ask_point(plane, p) || !DPLANE_ask_direction(plane, n)) return false;
    const double c = flip ? -1.0 : 1.0, k = PlateDetail::Scale();
    for (int i = 0; i < 3; ++i) {
        basis->location[i] = (p[i] + c * offset * n[i]) * k;
        basis->axis[i] = n[i];
    }
    QG_VECTOR_perpendicular(n, nullptr, basis->ref_direction);
    return true;
}

// The kernel hands out only the edges an imprint adds; an edge an earlier
// imprint (the section's) made where this boundary cuts too is not reported
// again. Such edges are this boundary's as well: the labelled edges of the
// sheet that lie on the tool (`onTool` of three points along them) besides
// those made.
std::vector<tag_t> coincidentLabelledEdges(tag_t sheet, tag_t attdef, const std::vector<tag_t>& made,
                                           const std::function<bool(const std::vector<std::vector<double>>&)>& onTool) {
    std::set<tag_t> skip(made.begin(), made.end());
    std::vector<tag_t> out;
    for (tag_t e : K::BodyEdges(sheet)) {
        if (skip.count(e)) continue;
        tag_t label = NULL_TAG;
        QG_ENTITY_ask_first_attrib(e, attdef, &label);
        if (!label) continue;
        std::vector<std::vector<double>> points = PlateUtil_SampleEdgePoints(e, 3);
        if (!points.empty() && onTool(points)) out.push_back(e);
    }
    return out;
}

}  // namespace

tag_t PlateUtil_CircularSheetOfPlane(tag_t plane, double offset, bool flip) {
    QG_AXIS2_sf_t basis{};
    if (!datumFrame(plane, offset, flip, &basis)) return NULL_TAG;
    tag_t sheet = NULL_TAG;
    if (PLATE_GUARDED(QG_BODY_create_sheet_circle(10000.0, &basis, &sheet))) return NULL_TAG;
    return sheet;
}

// --- Mould sheet ---------------------------------------------------------------------------

// The module keeps no host bookkeeping on kernel bodies, so the host's
// stripping of a mould sheet has nothing to do here.
tag_t PlateUtil_CreateMoldSheet(tag_t collector) {
    std::vector<tag_t> planes = PlateUtil_GetDatumPlanesFromSc(collector);
    if (!planes.empty()) return PlateUtil_CircularSheetOfPlane(planes.front(), 0.0, false);
    std::vector<tag_t> faces;
    for (tag_t m : PlateUtil_GetObjectVectorFromSc(collector))
        if (tag_t f = PlateUtil_AskFaceOfReference(m)) faces.push_back(f);
    return PlateUtil_MakeSheetFromFaces(faces);
}

tag_t PlateUtil_CreateMoldSheetFromFaces(const std::vector<tag_t>& faceObjects) {
    tag_t plane = NULL_TAG;
    if (faceObjects.size() == 1 && DATUM_is_a_datum_fref(faceObjects[0], &plane))
        return PlateUtil_CircularSheetOfPlane(plane, 0.0, false);
    std::vector<tag_t> faces;
    for (tag_t m : faceObjects)
        if (tag_t f = PlateUtil_AskFaceOfReference(m)) faces.push_back(f);
    return PlateUtil_MakeSheetFromFaces(faces);
}

namespace {

// The sheet extended through a thin slab of it whose walls are moved out by
// the distance: the faces of the slab on the sheet, grown to meet them.
tag_t extendThroughWalls(tag_t sheet, double distance) {
    if (!K::Alive(sheet)) return NULL_TAG;
    tag_t copy = NULL_TAG;
    if (PLATE_GUARDED(QG_ENTITY_copy(sheet, &copy))) return NULL_TAG;
    std::vector<tag_t> faces = K::BodyFaces(copy);
    std::set<tag_t> F(faces.begin(), faces.end());
    const double tol = MODL_ask_distance_tolerance() * PlateDetail::Scale();
    if (ThickenSheetBodyWithDifferentOption(copy, 0.0, 10 * tol, tol, nullptr, nullptr) != 0) {
        PlateDetail::DeleteBody(copy);
        return NULL_TAG;
    }
    std::set<tag_t> walls;
    for (tag_t e : K::BodyEdges(copy)) {
        std::vector<tag_t> ef = K::EdgeFaces(e);
        if (ef.size() != 2 || (F.count(ef[0]) != 0) == (F.count(ef[1]) != 0)) continue;
        walls.insert(F.count(ef[0]) ? ef[1] : ef[0]);
    }
    std::vector<tag_t> wallList(walls.begin(), walls.end());
    std::vector<double> distances(wallList.size(), distance);
    tag_t made = NULL_TAG;
    if (!wallList.empty() &&
        PlateUtil_OffsetFaces(static_cast<int>(wallList.size()), wallList.data(), distances.data()) == 0)
        made = PlateUtil_MakeSheetFromFaces(std::vector<tag_t>(F.begin(), F.end()));
    PlateDetail::DeleteBody(copy);
    return made;
}

// A copy of the sheet grown across all its free edges on its own surfaces
// (the surface itself extended where the face already spans all of it, as
// a four-point surface's face does), or 0 when the kernel cannot grow it so.
tag_t extendOnSurfaces(tag_t sheet, double distance) {
    tag_t copy = NULL_TAG;
    if (PLATE_GUARDED(QG_ENTITY_copy(sheet, &copy))) return NULL_TAG;
    std::vector<tag_t> rim;
    for (tag_t e : K::BodyEdges(copy))
        if (K::EdgeFaces(e).size() == 1) rim.push_back(e);
    if (!rim.empty()) {
        // A sheet the kernel cannot grow so is not at fault: the caller goes
        // on to the slab.
        try {
            QG_BODY_extend_o_t options{1, QG_extend_bound_distance, distance, NULL_TAG};
            QG_BODY_extend(copy, static_cast<int>(rim.size()), rim.data(), &options, nullptr, nullptr);
            return copy;
        } catch (Error::Exception& e) {
            if (ERROR_should_be_reraised(e.askCode(), e.askKind())) {
                PlateDetail::DeleteBody(copy);
                throw;
            }
            e.Acknowledge();
        }
    }
    PlateDetail::DeleteBody(copy);
    return NULL_TAG;
}

}  // namespace

// A flat sheet with straight edges is extended by the kernel directly; a
// sheet bounded by its surfaces' parameter boxes on those surfaces; any
// other, or one the kernel cannot extend so, through a thin slab of it whose
// walls are moved out.
tag_t PlateUtil_ExtendMoldSheet(tag_t sheet, double distance) {
    if (!K::Alive(sheet)) return NULL_TAG;
    tag_t direct = NULL_TAG;
    try {
        QG_BODY_extend_flat_sheet(sheet, distance, &direct);
        return direct;
    } catch (Error::Exception& e) {
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.Acknowledge();
    }
    if (tag_t grown = extendOnSurfaces(sheet, distance)) return grown;
    return extendThroughWalls(sheet, distance);
}

// --- Section curves ---------------------------------------------------------------------------

std::vector<tag_t> PlateUtil_GetObjectsFromSection(tag_t section) {
    return section ? SC_section_ask_all_members(section) : std::vector<tag_t>();
}

std::vector<PlateUtil_SectionCurveData_t> PlateUtil_GetSectionCurveData(tag_t section) {
    std::vector<PlateUtil_SectionCurveData_t> out;
    for (tag_t object : PlateUtil_GetObjectsFromSection(section)) {
        PlateUtil_SectionCurveData_t r;
        // An object without a curve (an edge reference whose edge is gone)
        // keeps its record, with no ends: its conversion then fails, and the
        // boundary it stands for is not quietly left out.
        EVC_p_t evaluator = nullptr;
        if (EVC_initialize(object, &evaluator) == 0) {
            double limits[2];
            EVC_ask_curve_limits(evaluator, limits);
            EVC_evaluate(evaluator, 0, limits[0], r.start, nullptr);
            EVC_evaluate(evaluator, 0, limits[1], r.end, nullptr);
            EVC_free(evaluator);
        }
        r.source = SC_section_ask_curve_source(section, object);
        out.push_back(r);
    }
    return out;
}

namespace {

// A free kernel curve of the record's source (the caller deletes it), or 0.
tag_t kernelCurveOf(const PlateUtil_SectionCurveData_t& r, double tolerance) {
    tag_t edge = EREF_ask_zan_eid_of_eref(r.source);
    if (!edge && K::ClassOf(K::Of(r.source)) == QG_CLASS_edge) edge = r.source;
    tag_t curve = NULL_TAG;
    if (edge) {
        curve = pxcutc(edge);
        if (!curve) {
            std::vector<tag_t> fins = K::List(QG_EDGE_ask_fins, K::Of(edge));
            tag_t finCurve = NULL_TAG;
            if (!fins.empty()) QG_FIN_ask_curve(fins[0], &finCurve);
            if (finCurve) QG_ENTITY_copy(finCurve, &curve);
        }
    } else {
        INT__get_wq_curve_from_curve(r.source, tolerance, &curve);
    }
    return curve;
}

// The records' kernel curves, each with the index of its record; trimmed to
// the records only when every record gave a curve.
std::vector<std::pair<tag_t, std::size_t>> convertCurves(const std::vector<PlateUtil_SectionCurveData_t>& records,
                                                         double tolerance) {
    std::vector<std::pair<tag_t, std::size_t>> curves;
    for (std::size_t i = 0; i < records.size(); ++i) {
        tag_t c = NULL_TAG;
        PLATE_GUARDED(c = kernelCurveOf(records[i], tolerance));
        if (c) curves.emplace_back(c, i);
    }
    if (curves.size() != records.size()) return curves;
    const double k = PlateDetail::Scale();
    PLATE_GUARDED({
        for (auto& [curve, i] : curves) {
            double a[3], b[3];
            for (int j = 0; j < 3; ++j) {
                a[j] = records[i].start[j] * k;
                b[j] = records[i].end[j] * k;
            }
            double t0 = 0, t1 = 0;
            QG_CURVE_parameterise_vector(curve, a, &t0);
            QG_CURVE_parameterise_vector(curve, b, &t1);
            if (t0 > t1 + 1e-10) std::swap(t0, t1);
            QG_INTERVAL_t whole;
            QG_CURVE_ask_interval(curve, &whole);
            double c0 = whole.value[0], c1 = whole.value[1];
            bool partial = std::fabs(t0 - c0) > 1e-10 || std::fabs(t1 - c1) > 1e-10;
            bool inside = t0 > c0 - 1e-10 && t1 < c1 + 1e-10;
            if (!partial || !inside) continue;
            QG_PARAM_sf_t param;
            QG_CURVE_ask_param(curve, &param);
            tag_t trimmed = NULL_TAG;
            if (param.periodic == QG_PARAM_periodic_yes) {
                if (CRTRCU(curve, t0, t1, &trimmed) != 0) trimmed = NULL_TAG;
            } else {
                QG_CURVE_make_bcurve_o_t options{1, tolerance, 0, 0};
                QG_INTERVAL_t interval{{t0, t1}};
                double achieved = 0;
                QG_CURVE_make_bcurve(curve, interval, &options, &trimmed, &achieved);
            }
            if (trimmed) {
                QG_ENTITY_delete(1, &curve);
                curve = trimmed;
            }
        }
    });
    return curves;
}

void deleteCurves(const std::vector<std::pair<tag_t, std::size_t>>& curves) {
    for (auto& c : curves)
        if (K::Alive(c.first)) PLATE_GUARDED(QG_ENTITY_delete(1, &c.first));
}

}  // namespace

std::vector<tag_t> PlateUtil_ConvertSectionCurves(const std::vector<PlateUtil_SectionCurveData_t>& records,
                                                  double tolerance) {
    std::vector<tag_t> out;
    for (auto& c : convertCurves(records, tolerance)) out.push_back(c.first);
    return out;
}

// --- Imprints -----------------------------------------------------------------------------

tag_t PlateUtil_CreateOffsetFaceSheet(tag_t face, double distance, bool flip, double tolerance) {
    tag_t k = K::Of(face);
    if (K::ClassOf(k) != QG_CLASS_face) return NULL_TAG;
    tag_t sheet = PlateUtil_MakeSheetFromFaces({k});
    if (!sheet) ERROR_raise(__FILE__, __LINE__, MODL_ERR_OFFSET_SHEET, nullptr);
    try {
        QG_BODY_offset_o_t options{12, tolerance};
        QG_BODY_offset(sheet, flip ? -distance : distance, &options, nullptr, nullptr);
    } catch (Error::Exception& e) {
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.Acknowledge();
        PlateDetail::DeleteBody(sheet);
        ERROR_raise(__FILE__, __LINE__, MODL_ERR_OFFSET_SHEET, nullptr);
    }
    return sheet;
}

void PlateUtil_DeleteDanglingEdges(tag_t body) {
    std::vector<tag_t> dangling;
    for (tag_t e : K::BodyEdges(body))
        if (!PlateUtil_IsEdgeClosedAtVertices(e)) dangling.push_back(e);
    if (!dangling.empty()) PLATE_GUARDED(QG_EDGE_delete(static_cast<int>(dangling.size()), dangling.data()));
}

namespace {

// Whether three points along each edge lie on the plane within the tolerance.
bool onPlaneOf(const QG_AXIS2_sf_t& basis, const std::vector<std::vector<double>>& points, double tolerance) {
    for (const auto& p : points) {
        double d = 0;
        for (int i = 0; i < 3; ++i) d += (p[i] - basis.location[i]) * basis.axis[i];
        if (std::fabs(d) > tolerance) return false;
    }
    return true;
}

// Imprints the datum planes of a run of boundary objects together, in one
// kernel operation, and hands out each plane's edges in the run's order:
// the new edges lying on it. A plane the run cannot place is skipped, as
// one imprinted alone is.
std::vector<std::pair<tag_t, std::vector<tag_t>>> imprintDatumPlanes(
    tag_t sheet, const std::vector<std::pair<tag_t, QG_AXIS2_sf_t>>& run, double tolerance) {
    std::vector<tag_t> planes;
    for (const auto& entry : run) {
        tag_t plane = NULL_TAG;
        try {
            QG_PLANE_create(&entry.second, &plane);
        } catch (...) {
            if (!planes.empty()) QG_ENTITY_delete(static_cast<int>(planes.size()), planes.data());
            throw;
        }
        planes.push_back(plane);
    }
    int n = 0;
    tag_t* edges = nullptr;
    try {
        QG_BODY_imprint_planes(sheet, static_cast<int>(planes.size()), planes.data(), tolerance, &n, &edges);
    } catch (...) {
        QG_ENTITY_delete(static_cast<int>(planes.size()), planes.data());
        throw;
    }
    const std::vector<tag_t> made = K::Take(n, edges);
    QG_ENTITY_delete(static_cast<int>(planes.size()), planes.data());
    std::vector<std::vector<std::vector<double>>> points;
    for (tag_t e : made) points.push_back(PlateUtil_SampleEdgePoints(e, 3));
    std::vector<std::pair<tag_t, std::vector<tag_t>>> out;
    for (const auto& [object, basis] : run) {
        std::vector<tag_t> own;
        for (std::size_t i = 0; i < made.size(); ++i)
            if (!points[i].empty() && onPlaneOf(basis, points[i], tolerance)) own.push_back(made[i]);
        out.emplace_back(object, own);
    }
    return out;
}

}  // namespace

int PlateUtil_ImprintBoundaryListAndLabel(const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries, tag_t sheet,
                                          double tolerance, tag_t attdef) {
    if (boundaries.empty()) return 3685206;
    PlateDetail::UndoMark mark("PlateUtil_ImprintBoundaryListAndLabel");
    const double k = PlateDetail::Scale();
    // Each boundary object in order, with the frame of a datum plane.
    struct Item {
        tag_t object;
        bool plane;
        QG_AXIS2_sf_t basis;
        double offset;
        bool flip;
    };
    std::vector<Item> items;
    for (const auto& entry : boundaries)
        for (tag_t object : entry.objects) {
            const int type = OBJ_ask_type(object);
            Item item{object, type == OBJ_TYPE_DATUM_PLANE, {}, entry.offset, entry.flip};
            if (item.plane && !datumFrame(object, entry.offset, entry.flip, &item.basis)) continue;
            if (!item.plane && type != OBJ_TYPE_SOLID_BODY) continue;
            items.push_back(item);
        }
    int code = PLATE_GUARDED({
        for (std::size_t i = 0; i < items.size();) {
            // A run of datum planes is imprinted at once: the faces they
            // cross are split once, not once per plane. The edges are then
            // labelled plane by plane in the boundaries' order, as if each
            // plane had been imprinted alone.
            if (items[i].plane) {
                std::vector<std::pair<tag_t, QG_AXIS2_sf_t>> run;
                std::size_t j = i;
                for (; j < items.size() && items[j].plane; ++j) run.emplace_back(items[j].object, items[j].basis);
                for (auto& [object, made] : imprintDatumPlanes(sheet, run, tolerance)) {
                    const QG_AXIS2_sf_t& basis = items[i].basis;
                    std::vector<tag_t> also = coincidentLabelledEdges(
                        sheet, attdef, made, [&](const auto& points) { return onPlaneOf(basis, points, tolerance); });
                    made.insert(made.end(), also.begin(), also.end());
                    for (tag_t e : made) PlateDetail::SetFirstAttribInt(e, attdef, static_cast<int>(object));
                    ++i;
                }
                i = j;
                continue;
            }
            const Item& item = items[i++];
            tag_t tool = PlateUtil_CreateOffsetFaceSheet(item.object, item.offset * k, item.flip, tolerance);
            if (!tool) continue;
            std::vector<tag_t> faces = K::BodyFaces(tool);
            int n = 0;
            tag_t* edges = nullptr;
            try {
                QG_BODY_imprint_faces(sheet, static_cast<int>(faces.size()), faces.data(), tolerance, &n, &edges,
                                      nullptr);
            } catch (...) {
                PlateDetail::DeleteBody(tool);
                throw;
            }
            std::vector<tag_t> made = K::Take(n, edges);
            std::vector<tag_t> also = coincidentLabelledEdges(sheet, attdef, made, [&](const auto& points) {
                return PlateUtil_CountPointsOnEntity(points, tool, tolerance) == static_cast<int>(points.size());
            });
            made.insert(made.end(), also.begin(), also.end());
            PlateDetail::DeleteBody(tool);
            for (tag_t e : made) PlateDetail::SetFirstAttribInt(e, attdef, static_cast<int>(item.object));
        }
    });
    if (code) mark.Undo();
    return code;
}

int PlateUtil_ImprintSectionAndLabel(tag_t section, tag_t sheet, double tolerance, tag_t attdef, int projectionMode,
                                     tag_t direction) {
    if (!section || !sheet) return 0;
    std::vector<PlateUtil_SectionCurveData_t> records = PlateUtil_GetSectionCurveData(section);
    if (records.empty()) return 0;
    // A curve that cannot be imprinted would leave the plate without that
    // boundary: then none is, and the caller learns why.
    double d[3] = {0, 0, 0};
    const bool alongDirection = projectionMode == 1 || projectionMode == 2;
    if (alongDirection && (!direction || !DIRR_ask_direction(direction, d))) return MODL_ERR_NO_DIRECTION;
    auto curves = convertCurves(records, tolerance);
    if (curves.size() != records.size()) {
        deleteCurves(curves);
        return MODL_ERR_SECTION_CURVES;
    }
    PlateDetail::UndoMark mark("Ship::PlateUtil_ImprintSectionAndLabel");
    int code = PLATE_GUARDED({
        for (auto& [curve, i] : curves) {
            std::vector<tag_t> made;
            int n = 0;
            tag_t* edges = nullptr;
            if (projectionMode == 0) {
                QG_BODY_imprint_curves_normal(sheet, 1, &curve, tolerance, &n, &edges);
                made = K::Take(n, edges);
            } else if (alongDirection) {
                QG_BODY_imprint_curves_vector(sheet, 1, &curve, d, tolerance, &n, &edges);
                made = K::Take(n, edges);
                if (made.empty()) {
                    double back[3] = {-d[0], -d[1], -d[2]};
                    QG_BODY_imprint_curves_vector(sheet, 1, &curve, back, tolerance, &n, &edges);
                    made = K::Take(n, edges);
                }
            }
            for (tag_t e : made) {
                tag_t existing = NULL_TAG;
                QG_ENTITY_ask_first_attrib(e, attdef, &existing);
                if (!existing) PlateDetail::SetFirstAttribInt(e, attdef, static_cast<int>(records[i].source));
            }
        }
    });
    if (code) mark.Undo();
    deleteCurves(curves);
    return code;
}

void PlateUtil_ImprintBoundaries(tag_t sheet, tag_t section, int projectionMode, tag_t direction,
                                 const std::vector<PlateUtil_OffsetBoundaryData_t>& boundaries, double tolerance,
                                 tag_t attdef, int* listCode, int* sectionCode) {
    int s = 0, l = 0;
    if (section) s = PlateUtil_ImprintSectionAndLabel(section, sheet, tolerance, attdef, projectionMode, direction);
    if (!boundaries.empty()) l = PlateUtil_ImprintBoundaryListAndLabel(boundaries, sheet, tolerance, attdef);
    PlateUtil_DeleteDanglingEdges(sheet);
    if (listCode) *listCode = l;
    if (sectionCode) *sectionCode = s;
}

}  // namespace Ship
}  // namespace Vemo
