// Imprinting region boundaries on a kernel sheet: planes and faces cut it,
// curves are projected onto it; the edges made are collected in a group.
#include "vemo/trimsheet.h"

#include <cmath>
#include <vector>

#include "modeling_internal.h"
#include "sheet_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/kernel.h"
#include "vemo/kernel_attrib.h"
#include "vemo/kernel_face_sets.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/om.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace {

// Marks the edges an imprint makes for as long as the imprint runs: the
// kernel copies attributes onto every piece of a split edge, so the edges
// that carry the mark at the end are exactly the imprinted ones, however
// later entities cut them.
const char kTrimsheetMarkName[] = "VEMO_TRIMSHEET_IMPRINTED_EDGE";

tag_t TrimsheetMarkDefinition() {
    tag_t attdef = NULL_TAG;
    QG_ATTDEF_find(kTrimsheetMarkName, &attdef);
    if (attdef) return attdef;
    const int owners[] = {QG_CLASS_edge};
    const int fields[] = {QG_ATTRIB_field_integer};
    QG_ATTDEF_sf_t sf = {kTrimsheetMarkName, QG_ATTDEF_class_01, 1, owners, 1, fields, nullptr};
    QG_ATTDEF_create(&sf, &attdef);
    return attdef;
}

// Marks the new edges and frees the array.
void MarkImprinted(tag_t attdef, int n, tag_t* edges) {
    for (int i = 0; i < n; ++i) {
        tag_t attrib = NULL_TAG;
        QG_ATTRIB_create_empty(edges[i], attdef, &attrib);
    }
    SM_free(edges);
}

double TrimsheetScaleOf(tag_t object) {
    PART_part* part = PART_ask_part_of_object(object);
    return part ? PART_ask_kernel_scale(part) : Modeling::WorkKernelScale();
}

// What the entities of one imprint come to, sorted by kind so that the
// boundaries of a kind go onto the sheet together (faces together per body),
// not one kernel operation per boundary.
struct TrimsheetTools {
    struct Plane {
        tag_t object;
        double origin[3], normal[3];
    };
    std::vector<Plane> planes;
    std::vector<std::pair<tag_t, std::vector<tag_t>>> facesByBody;  // kernel body, its kernel faces
    std::vector<tag_t> curves;                                        // kernel curves
    std::vector<QG_INTERVAL_t> intervals;

    void AddFaces(tag_t body, const std::vector<tag_t>& faces) {
        for (auto& entry : facesByBody)
            if (entry.first == body) {
                entry.second.insert(entry.second.end(), faces.begin(), faces.end());
                return;
            }
        facesByBody.push_back({body, faces});
    }
};

// The kernel entity of a body, face or edge object, raising when a face or
// edge has lost it.
tag_t KernelOfTopology(tag_t object) {
    tag_t kernel = NULL_TAG;
    const int code = TOPOL_find_kernel_entity(object, &kernel);
    if (code == 0) return kernel;
    if (code == OM_ERR_WRONG_CLASS) return NULL_TAG;
    tag_t body = TOPOL_ask_body(object);
    const bool edge = body && Modeling::IsHostTopol(object, QG_CLASS_edge);
    if (body)
        Modeling::Raise(edge ? MODL_ERR_EDGE_NOT_LOADED : MODL_ERR_FACE_NOT_LOADED,
                        "The %s %u has no kernel %s to imprint the sheet with.", edge ? "edge" : "face", object,
                        edge ? "edge" : "face");
    Modeling::Raise(code, "The body %u has no kernel body to imprint the sheet with.", object);
}

// Sorts one entity into the tools, raising for what cannot be imprinted.
void ClassifyEntity(tag_t sheet, tag_t entity, TrimsheetTools& tools) {
    if (!entity) Modeling::Raise(ERROR_INVALID_ARGUMENT, "A null object cannot be imprinted on the sheet %u.", sheet);
    TrimsheetTools::Plane plane{entity, {0, 0, 0}, {0, 0, 0}};
    tag_t datum = NULL_TAG;
    if (DPLANE_ask(entity, plane.origin, plane.normal) || PLANE_ask(entity, plane.origin, plane.normal) ||
        (DATUM_is_a_datum_fref(entity, &datum) && DPLANE_ask(plane.object = datum, plane.origin, plane.normal))) {
        tools.planes.push_back(plane);
        return;
    }
    if (CURVE_is_curve(entity)) {
        const tag_t curve = CURVE_ask_kernel_curve(entity);
        if (!curve) Modeling::Raise(MODL_ERR_NOT_A_CURVE, "The curve %u has no geometry to imprint.", entity);
        QG_INTERVAL_t interval{};
        CURVE_ask_interval(entity, interval.value);
        tools.curves.push_back(curve);
        tools.intervals.push_back(interval);
        return;
    }
    // References stand for what they name.
    tag_t named = entity;
    if (tag_t face = FACEREF_ask_face(entity)) named = face;
    else if (tag_t edge = EDGEREF_ask_edge(entity)) named = edge;
    else if (tag_t shown = MOD_UI_disp_entity_of_ref(entity)) named = shown;
    const tag_t kernel = KernelOfTopology(named);
    int cls = QG_CLASS_null;
    tag_t owner = NULL_TAG;
    if (kernel) {
        QG_ENTITY_ask_class(kernel, &cls);
        QG_TOPOL_ask_body(kernel, &owner);
    }
    if (kernel && owner == sheet)
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "The object %u is part of the sheet %u itself.", entity, sheet);
    if (cls == QG_CLASS_body) {
        tools.AddFaces(kernel, Modeling::KernelFacesOf(kernel));
        return;
    }
    if (cls == QG_CLASS_face) {
        tools.AddFaces(owner, {kernel});
        return;
    }
    if (cls == QG_CLASS_edge) {
        tag_t curve = NULL_TAG;
        QG_EDGE_ask_curve(kernel, &curve);
        if (!curve) return;  // a degenerate edge has no extent to imprint
        QG_INTERVAL_t interval{};
        QG_EDGE_find_interval(kernel, &interval);
        tools.curves.push_back(curve);
        tools.intervals.push_back(interval);
        return;
    }
    Modeling::Raise(ERROR_INVALID_ARGUMENT,
                    "The object %u is no plane, body, face, curve or edge to imprint the sheet %u with.", entity,
                    sheet);
}

// Kernel entities made for the time of an imprint, deleted however it ends.
struct TrimsheetTemporaries {
    std::vector<tag_t> entities;
    ~TrimsheetTemporaries() {
        if (!entities.empty()) QG_ENTITY_delete(static_cast<int>(entities.size()), entities.data());
    }
};

void ImprintPlanes(tag_t sheet, const std::vector<TrimsheetTools::Plane>& planes, double tolerance, tag_t mark) {
    if (planes.empty()) return;
    TrimsheetTemporaries kernelPlanes;
    for (const TrimsheetTools::Plane& p : planes) {
        double unit[3], x[3];
        Modeling::SheetUnitNormal(p.normal, unit, "The normal of a plane to imprint");
        kernelPlanes.entities.push_back(Modeling::SheetKernelPlane(p.origin, unit, TrimsheetScaleOf(p.object), x));
    }
    int n = 0;
    tag_t* edges = nullptr;
    QG_BODY_imprint_planes(sheet, static_cast<int>(kernelPlanes.entities.size()), kernelPlanes.entities.data(),
                           tolerance, &n, &edges);
    MarkImprinted(mark, n, edges);
}

// The curves over their intervals, projected as the type says.
void ImprintCurves(tag_t sheet, const TrimsheetTools& tools, int type, const double direction[3], double tolerance,
                   tag_t mark) {
    if (tools.curves.empty()) return;
    const int count = static_cast<int>(tools.curves.size());
    int n = 0;
    tag_t* edges = nullptr;
    if (type == TRIMSHEET_project_normal) {
        QG_imprint_o_t options = {1, tolerance};
        QG_BODY_imprint_cus_normal(sheet, count, tools.curves.data(), tools.intervals.data(), &options, &n, &edges,
                                   nullptr, nullptr);
        MarkImprinted(mark, n, edges);
        return;
    }
    // The projection along a direction takes whole curves: bounded copies
    // stand for the curves over their intervals.
    TrimsheetTemporaries bounded;
    QG_CURVE_make_bcurve_o_t options = {1, tolerance, false, false};
    for (int i = 0; i < count; ++i) {
        tag_t copy = NULL_TAG;
        double achieved = 0;
        QG_CURVE_make_bcurve(tools.curves[i], tools.intervals[i], &options, &copy, &achieved);
        bounded.entities.push_back(copy);
    }
    QG_BODY_imprint_curves_vector(sheet, count, bounded.entities.data(), direction, tolerance, &n, &edges);
    MarkImprinted(mark, n, edges);
    if (type == TRIMSHEET_project_along) {
        const double against[3] = {-direction[0], -direction[1], -direction[2]};
        QG_BODY_imprint_curves_vector(sheet, count, bounded.entities.data(), against, tolerance, &n, &edges);
        MarkImprinted(mark, n, edges);
    }
}

}  // namespace

int TRIMSHEET_imprint_one_body(tag_t sheet, int n_entities, const tag_t* entities, int projection_type,
                               const double direction[3], double tolerance, tag_t edge_group) {
    int sheetType = 0;
    QG_BODY_ask_type(sheet, &sheetType);
    if (sheetType != QG_BODY_type_sheet)
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "The body %u to imprint is not a sheet.", sheet);
    if (n_entities < 0 || (n_entities > 0 && !entities))
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "No list of %d entities to imprint the sheet %u with.", n_entities,
                        sheet);
    if (projection_type != TRIMSHEET_project_normal && projection_type != TRIMSHEET_project_vector &&
        projection_type != TRIMSHEET_project_along)
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "%d is no projection type of an imprint.", projection_type);
    double unit[3] = {0, 0, 0};
    if (projection_type != TRIMSHEET_project_normal)
        Modeling::SheetUnitNormal(direction, unit, "The direction of the projection");
    if (!std::isfinite(tolerance) || tolerance < 0)
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "The imprint tolerance %g is not usable.", tolerance);
    if (edge_group) {
        tag_t groupBody = NULL_TAG;
        int memberClass = 0;
        QG_GROUP_ask(edge_group, &groupBody, &memberClass);
        if (groupBody != sheet || memberClass != QG_CLASS_edge)
            Modeling::Raise(ERROR_INVALID_ARGUMENT, "The group %u does not collect edges of the sheet %u.",
                            edge_group, sheet);
    }
    TrimsheetTools tools;
    for (int i = 0; i < n_entities; ++i) ClassifyEntity(sheet, entities[i], tools);
    // Everything below changes the sheet kind by kind; a failure on the way
    // undoes what the earlier kinds did.
    const int mark = CMERR_set_temp_undo_mark();
    try {
        const tag_t markDef = TrimsheetMarkDefinition();
        // Curves go first, onto the sheet as it came: projecting them onto
        // faces already cut by planes loses pieces in Open CASCADE's normal
        // projection.
        ImprintCurves(sheet, tools, projection_type, unit, tolerance, markDef);
        ImprintPlanes(sheet, tools.planes, tolerance, markDef);
        for (const auto& entry : tools.facesByBody) {
            int n = 0;
            tag_t* edges = nullptr;
            QG_BODY_imprint_faces(sheet, static_cast<int>(entry.second.size()), entry.second.data(), tolerance, &n,
                                  &edges, nullptr);
            MarkImprinted(markDef, n, edges);
        }
        int n = 0;
        tag_t* marked = nullptr;
        QG_TOPOL_ask_entities_by_attdef(sheet, markDef, &n, &marked);
        std::vector<tag_t> made(marked, marked + n);
        SM_free(marked);
        QG_ENTITY_delete(1, &markDef);
        if (edge_group && !made.empty()) QG_GROUP_add_entities(edge_group, static_cast<int>(made.size()), made.data());
    } catch (...) {
        CMERR_undo_and_delete_mark(mark);
        throw;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
    return TRIMSHEET_status_ok;
}
