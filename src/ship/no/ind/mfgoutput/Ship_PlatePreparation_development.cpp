// The two ways the plate preparation develops a plate: the host's
// sheet-metal flatten for plates of formed parts, and the host's forming
// solver for curved plates. Both work on a copy of the plate body and leave
// the caller's body list empty when they cannot develop it.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ship/no/ind/Ship_PlatePreparation_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_UtilsSolids.h"
#include "ship/no/ind/core/ship_utils_entities.h"
#include "ship/no/ind/core/ship_utils_extremes.h"
#include "ship/no/ind/core/ship_utils_faces.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/mfgoutput/ship_plate_preparation_internal.h"
#include "vemo/attr.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/env.h"
#include "vemo/exp.h"
#include "vemo/feature_curves.h"
#include "vemo/sc.h"
#include "vemo/update.h"
#include "vemo/error.h"
#include "vemo/kernel_develop.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/sheet_metal.h"
#include "vemo/sheet_loops.h"
#include "vemo/om_undo.h"
#include "vemo/face_label.h"
#include "vemo/kernel_ops.h"
#include "vemo/sm.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/object.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {
namespace PlatePrep {

bool RegionWidths(const std::vector<RegionFaceBox>& faces, double* width0, double* width2) {
    if (faces.empty()) return false;
    auto measure = [](const RegionFaceBox& f) { return f.axisInPlane ? f.extents[2] : f.extents[1]; };
    const RegionFaceBox* largest = &faces.front();
    double smallest = measure(faces.front());
    for (const RegionFaceBox& f : faces) {
        if (f.extents[0] > largest->extents[0]) largest = &f;
        smallest = std::min(smallest, measure(f));
    }
    const double F = largest->extents[0];
    if (!(F > 0.0)) return false;
    double w2 = 0.0;
    if (faces.size() == 1) w2 = std::min(0.3 * F, 0.45 * measure(*largest));
    else w2 = smallest < 0.3 * F - 1e-10 ? 0.9 * smallest : 0.3 * F;
    if (width2) *width2 = w2;
    if (width0) *width0 = w2 / 3.0;
    return true;
}

namespace {

bool regionSewIsSheet(tag_t b) {
    int type = 0;
    QG_BODY_ask_type(b, &type);
    return type == QG_BODY_type_sheet;
}

// Deletes the live pieces; no body.
tag_t regionSewDropAll(const std::vector<tag_t>& pieces) {
    for (tag_t b : pieces)
        if (Kernel::Alive(b)) QG_ENTITY_delete(1, &b);
    return NULL_TAG;
}

// The sewing and filling of SewRegionBodies on its live pieces (which it
// keeps up to date); every path that gives no solid deletes them all.
tag_t regionSewPieces(std::vector<tag_t>& pieces, double tolerance) {
    const auto isSheet = regionSewIsSheet;
    const auto dropAll = [&pieces] { return regionSewDropAll(pieces); };
    // Solids sew to nothing: several bodies with one among them stay apart.
    static const double kGaps[] = {1, 2, 3, 4, 5, 10, 20, 25, 50, 75, 100, 250, 500};
    size_t next = 0;  // the first gap not yet tried
    if (pieces.size() > 1 && std::all_of(pieces.begin(), pieces.end(), isSheet)) {
        for (double gap : kGaps) {
            ++next;
            QG_BODY_sew_bodies_o_t options{6, false};
            int nSewn = 0, nApart = 0;
            tag_t *sewn = nullptr, *apart = nullptr;
            QG_BODY_sew_bodies(static_cast<int>(pieces.size()), pieces.data(), tolerance * gap, &options, &nSewn, &sewn,
                               &nApart, &apart);
            pieces = Kernel::Take(nSewn, sewn);
            const std::vector<tag_t> left = Kernel::Take(nApart, apart);
            pieces.insert(pieces.end(), left.begin(), left.end());
            if (pieces.size() == 1) break;
        }
    }
    if (pieces.size() != 1) return dropAll();
    const tag_t body = pieces.front();
    if (!isSheet(body)) return body;
    // Joined at one gap, the pieces may still lie apart along other seams
    // a little wider: those would make one long opening round the seam that
    // no face fills. The body's own seams are sewn at the following gaps
    // while each closes some.
    if (next > 0) {
        for (size_t i = next; i < sizeof kGaps / sizeof kGaps[0] && isSheet(body); ++i) {
            logical closed = false;
            QG_BODY_sew_own_edges(body, tolerance * kGaps[i], &closed);
            if (!closed) break;
        }
        if (!isSheet(body)) return body;
    }
    // Each opening closed on its own: one that cannot be filled leaves the
    // body as it was, and the others are still tried.
    std::vector<std::vector<QG_LAMINAR_edge_s>> loops;
    QG_BODY_ask_laminar_loops(body, &loops);
    for (const std::vector<QG_LAMINAR_edge_s>& loop : loops) {
        std::vector<tag_t> edges;
        double gap = tolerance;
        for (const QG_LAMINAR_edge_s& e : loop) {
            edges.push_back(e.edge);
            double precision = 0.0;
            if (QG_EDGE_ask_precision(e.edge, &precision) == 0) gap = std::max(gap, precision);
            // The sewing widens the precision of the vertices it joined.
            tag_t ends[2] = {NULL_TAG, NULL_TAG};
            QG_EDGE_ask_vertices(e.edge, ends);
            for (tag_t v : ends)
                if (v && QG_VERTEX_ask_precision(v, &precision) == 0) gap = std::max(gap, precision);
        }
        try {
            QG_BODY_fill_laminar_loop(body, static_cast<int>(edges.size()), edges.data(), gap, nullptr);
        } catch (const Error::Exception& e) {
            ERROR_lprintf("An opening of the developed plate could not be filled (code %d): %s\n", e.askCode(),
                          e.askText().c_str());
        }
    }
    if (isSheet(body)) return dropAll();
    return body;
}

}  // namespace

tag_t SewRegionBodies(const std::vector<tag_t>& bodies, double tolerance) {
    std::vector<tag_t> pieces;
    for (tag_t b : bodies)
        if (b && Kernel::Alive(b)) pieces.push_back(b);
    if (pieces.empty() || !(tolerance > 0)) return regionSewDropAll(pieces);
    // Whatever escapes leaves none of the pieces behind.
    try {
        return regionSewPieces(pieces, tolerance);
    } catch (...) {
        regionSewDropAll(pieces);
        throw;
    }
}

// The marking curves a development carries: curves of the part with a
// non-empty "MK_TYPE", made before the feature or by no feature.
std::vector<tag_t> MarkingCurves(const FEATURE_RECORD* record) {
    std::vector<tag_t> out;
    PART_part* part = PartOfRecord(record);
    if (!part) return out;
    const std::vector<FEATURE_RECORD*> earlier = EarlierRecords(record);
    for (int type : {OBJ_TYPE_LINE, OBJ_TYPE_CIRCLE, OBJ_TYPE_CONIC, OBJ_TYPE_SPLINE})
        for (tag_t curve : OBJ_ask_objects_of_type(part, type)) {
            if (!OBJ_is_alive(curve) || PrepString(curve, "MK_TYPE").empty()) continue;
            // A curve a feature keeps as its output (this one's from its last
            // update included) is made by that feature.
            tag_t owner = NULL_TAG;
            if (FEATURE_RECORD* made = FREC_ask_frec_of_object(curve)) owner = OM_ask_object_tag(made);
            else if (es_dcurve_ask_num_links(curve) > 0) owner = es_dcurve_ask_feature(curve);
            if (owner && std::none_of(earlier.begin(), earlier.end(),
                                      [&](FEATURE_RECORD* r) { return OM_ask_object_tag(r) == owner; }))
                continue;
            out.push_back(curve);
        }
    return out;
}

}  // namespace PlatePrep

using namespace PlatePrep;

namespace {

// A labelled copy of the plate body's kernel body; 0 when there is none.
tag_t PlatePrepLabelledCopy(FEATURE_RECORD* record, tag_t plate) {
    tag_t copy = NULL_TAG;
    SHIP_UTILS_copy_body_with_face_labels(record, SOLID_ask_kernel_body(plate), false, &copy);
    return copy;
}

void PlatePrepEdgeMiddle(tag_t edge, double mid[3]) {
    QG_BOX_t box{};
    QG_TOPOL_find_box(edge, &box);
    for (int i = 0; i < 3; ++i) mid[i] = 0.5 * (box.coord[i] + box.coord[i + 3]);
}

}  // namespace

void PlatePreparation::FlattenPlateUsingPlykon(FEATURE_RECORD* record, std::vector<int>& bodies,
                                               std::vector<unsigned>& curves) {
    const tag_t plate = FindPlateBody(record, true);
    if (!plate) return;
    const tag_t ref = BREF_ask_bref_of_eidbody(plate);
    SetBaseBodyOnFrec(ref ? static_cast<BREF*>(TAG_ask_pointer_of_tag(ref)) : nullptr);
    // The faces to develop: the base face and those tangent to it, else the
    // moulding-line faces.
    std::vector<tag_t> faces, kernelFaces;
    if (const tag_t base = BaseFaceOf(plate, m_distanceTolerance)) {
        Utils::CollectTangentFaces(base, m_distanceTolerance, std::sin(m_angleTolerance * M_PI / 180.0), faces,
                                   kernelFaces);
    } else {
        for (tag_t face : SHIP_UTILS_FindOrvoFacesUsingOrvoOrQgAttributes(plate, "MK_TYPE", "MK_TYPE", "MOLDINGLINE",
                                                                          false)) {
            faces.push_back(face);
            kernelFaces.push_back(Kernel::Of(face));
        }
    }
    std::sort(kernelFaces.begin(), kernelFaces.end());
    const double toleranceK = m_distanceTolerance * Units::PartToKernel();
    const bool allFlat = std::all_of(kernelFaces.begin(), kernelFaces.end(), [&](tag_t f) {
        return SHIP_UTILS_is_flat_in_box(f, toleranceK, true, nullptr);
    });
    if (kernelFaces.empty() || allFlat) {
        if (const tag_t copy = PlatePrepLabelledCopy(record, plate)) bodies.push_back(static_cast<int>(copy));
        return;
    }
    DevelopWithFormingSolver(record, plate, kernelFaces, bodies, curves);
}

void PlatePreparation::FlattenPlateUsingSheetMetal(FEATURE_RECORD* record, std::vector<int>& bodies,
                                                   std::vector<unsigned>& curves, bool force) {
    if (!force && !IsFormedPart(PartOfRecord(record))) return;
    const tag_t plate = FindPlateBody(record, true);
    if (!plate) return;
    const tag_t ref = BREF_ask_bref_of_eidbody(plate);
    SetBaseBodyOnFrec(ref ? static_cast<BREF*>(TAG_ask_pointer_of_tag(ref)) : nullptr);
    const tag_t copy = PlatePrepLabelledCopy(record, plate);
    if (!copy) return;
    bodies.push_back(static_cast<int>(copy));
    const int flags = m_algorithmVersion | (force ? 0 : 4);

    const tag_t again = FindPlateBody(record, true);
    if (!again) ERROR_raise(kPrepSource, __LINE__, kPrepNothingToFlatten, "No base body to be flattened.");
    const tag_t baseFace = BaseFaceOf(again, m_distanceTolerance);
    const tag_t kernelBase = baseFace ? Kernel::Of(baseFace) : NULL_TAG;
    double point[3], normal[3];
    if (!kernelBase || QGP_FACE_GetMidFaceNormal(kernelBase, point, normal) != 0)
        ERROR_raise(kPrepSource, __LINE__, kPrepNothingToFlatten, "No base face found on body to be flattened.");
    const tag_t baseEdge = BaseEdgeOf(baseFace);
    if (!baseEdge) ERROR_raise(kPrepSource, __LINE__, kPrepNoBaseEdge, "No base edge found on body to be flattened.");

    // The copy's base face and edge: where the plate's are.
    const std::vector<tag_t> copyFaces = Kernel::BodyFaces(copy);
    double closest[3];
    tag_t copyBase = NULL_TAG;
    QGP_FACE_eval_closest_pt_normal_on_faces_2(static_cast<int>(copyFaces.size()), copyFaces.data(), point, closest,
                                               nullptr, &copyBase);
    double mid[3];
    PlatePrepEdgeMiddle(baseEdge, mid);
    tag_t copyEdge = NULL_TAG;
    double best = 0.0;
    for (tag_t edge : Kernel::BodyEdges(copy)) {
        double m[3];
        PlatePrepEdgeMiddle(edge, m);
        const double d = Kernel::Distance(m, mid);
        if (!copyEdge || d < best) {
            copyEdge = edge;
            best = d;
        }
    }
    const double s = Units::PartToKernel();
    double thickness = 0.0;
    const int converted = ZAN_WRAP_convert_to_SM(copy, copyBase, 3.0, 3.0, 0.03, 0.333, 6, &thickness);
    if (converted != 0 || !(thickness > m_distanceTolerance * s)) {
        // An undevelopable plate is copied as it is by the shrink.
        std::vector<tag_t> alive;
        for (int b : bodies)
            if (Kernel::Alive(static_cast<tag_t>(b))) alive.push_back(static_cast<tag_t>(b));
        if (!alive.empty()) QG_ENTITY_delete(static_cast<int>(alive.size()), alive.data());
        bodies.clear();
        return;
    }
    // Marking curves carried onto the flat pattern.
    const std::vector<tag_t> marking = MarkingCurves(record);
    std::vector<tag_t> kernelCurves;
    bool added = false;
    if (!marking.empty()) {
        if (!(flags & 4))
            ERROR_raise(kPrepSource, __LINE__, kPrepInvalidParms,
                        "Plate Preparation does not allow additional curves during sheet metal calls.");
        // Each as a kernel curve of its own extent (the curve object's kernel
        // curve may run past it, a line to infinity).
        for (tag_t curve : marking) {
            const tag_t k = CURVE_ask_kernel_curve(curve);
            QG_INTERVAL_t range{};
            CURVE_ask_interval(curve, range.value);
            tag_t bounded = NULL_TAG;
            double achieved = 0.0;
            if (!k || QG_CURVE_make_bcurve(k, range, nullptr, &bounded, &achieved) != 0 || !bounded) {
                if (!kernelCurves.empty()) QG_ENTITY_delete(static_cast<int>(kernelCurves.size()), kernelCurves.data());
                kernelCurves.clear();
                break;
            }
            kernelCurves.push_back(bounded);
        }
        // The unfold keeps copies; curves off the plate's skin are not carried.
        if (!kernelCurves.empty()) {
            added = SBSM_UTIL_AddGeometryToUnfold(copy, static_cast<int>(kernelCurves.size()), kernelCurves.data(),
                                                  m_distanceTolerance * s) == 0;
            QG_ENTITY_delete(static_cast<int>(kernelCurves.size()), kernelCurves.data());
        }
    }
    int version = 0;
    SBSM_UTIL_get_feature_alg_ver_for_preview(SBSM_FEATURE_flatten_as_solid, &version);
    const int flattened = SBSM_UTIL_FlattenAsSolid(copy, copyEdge, version, 44, 44, 0.0, 0.0, 0, 44, 0.0, 0.0, 0, 1);
    if (flattened != 0) return;
    std::vector<std::array<std::array<double, 4>, 4>> placement;
    if (flags & 2) PlaceFlatBody(copy, again, normal, placement);
    if (!added) return;
    int n = 0;
    tag_t* unfolded = nullptr;
    if (SBSM_UTIL_GetAddedUnfoldedGeometry(copy, &n, &unfolded) == 0) {
        for (int i = 0; i < n && i < static_cast<int>(marking.size()); ++i) {
            tag_t curve = unfolded[i];
            for (const auto& m : placement) {
                double matrix[4][4];
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c) matrix[r][c] = m[r][c];
                tag_t transf = NULL_TAG, moved = NULL_TAG;
                if (QG_TRANSF_create(matrix, &transf) == 0 && QG_CURVE_make_transformed(curve, transf, &moved) == 0 &&
                    moved) {
                    QG_ENTITY_delete(1, &curve);
                    curve = moved;
                }
                if (transf) QG_ENTITY_delete(1, &transf);
            }
            QG_INTERVAL_t interval{};
            QG_CURVE_ask_interval(curve, &interval);
            const tag_t made = CURVE_create_from_kernel(curve, interval.value);
            PART_set_layer(made, PART_ask_layer(marking[i]));
            Attr_CopyUserAttributes(marking[i], made);
            curves.push_back(made);
        }
        SM_free(unfolded);
    }
    SBSM_UTIL_DeleteAddedUnfoldedGeometry(copy);
}

// The flat body turned onto the world axes: its oriented box's basis (Z
// along the plate's base normal) mapped onto x, y and z, lowered to the
// plate's underside. The transforms applied are appended to `applied`.
void PlatePreparation::PlaceFlatBody(tag_t flat, tag_t plate, const double baseNormal[3],
                                     std::vector<std::array<std::array<double, 4>, 4>>& applied) {
    QG_TOPOL_find_nabox_o_t options{};
    options.o_t_version = 1;
    QG_NABOX_t found{};
    if (QG_TOPOL_find_nabox(1, &flat, nullptr, &options, &found) != 0) return;
    // The plate's own axes: length along X, thickness along Z, so that the
    // flat plate lies on the world xy plane however the kernel framed it.
    const QG_NABOX_t box = OrderedPlateBox(found);
    double x[3], z[3], y[3];
    for (int i = 0; i < 3; ++i) {
        x[i] = box.basis_set.ref_direction[i];
        z[i] = box.basis_set.axis[i];
    }
    double low[3] = {box.box[0], box.box[1], box.box[2]}, high[3] = {box.box[3], box.box[4], box.box[5]};
    if (Kernel::Dot(z, baseNormal) < 0) {
        for (double& v : z) v = -v;
        const double ly = low[1], lz = low[2];
        low[1] = -high[1];
        high[1] = -ly;
        low[2] = -high[2];
        high[2] = -lz;
    }
    Kernel::Cross(z, x, y);
    const double* L = box.basis_set.location;
    QG_BOX_t plateBox{};
    QG_TOPOL_find_box(SOLID_ask_kernel_body(plate), &plateBox);
    const double height = high[2] - low[2];
    auto identity = [](double m[4][4]) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
    };
    double t1[4][4], t2[4][4], t4[4][4], t3[4][4];
    identity(t1);
    identity(t2);
    identity(t4);
    identity(t3);
    for (int i = 0; i < 3; ++i) {
        t1[i][3] = -L[i];
        t3[i][3] = L[i];
        t2[0][i] = x[i];
        t2[1][i] = y[i];
        t2[2][i] = z[i];
    }
    t4[2][3] = -(L[2] - plateBox.coord[2] + height);
    const double tolerance = m_distanceTolerance * Units::PartToKernel();
    auto apply = [&](double m[4][4]) {
        tag_t transf = NULL_TAG;
        bool ok = QG_TRANSF_create(m, &transf) == 0 && transf && QG_BODY_transform(flat, transf, tolerance) == 0;
        if (transf) QG_ENTITY_delete(1, &transf);
        if (ok) {
            std::array<std::array<double, 4>, 4> kept{};
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) kept[r][c] = m[r][c];
            applied.push_back(kept);
        }
        return ok;
    };
    if (!apply(t1)) {
        apply(t4);
        return;
    }
    apply(t2);
    apply(t4);
    apply(t3);
}

void PlatePreparation::DevelopWithFormingSolver(FEATURE_RECORD* record, tag_t plate, const std::vector<tag_t>& faces,
                                                std::vector<int>& bodies, std::vector<unsigned>& curves) {
    const double k = Units::KernelToPart();
    PART_part* part = PartOfRecord(record);
    const tag_t partTag = part ? OM_ask_object_tag(part) : NULL_TAG;
    SMREGION_parms* region = SMREGION_create_parms();
    if (!region) {
        SetBaseBodyOnFrec(nullptr);
        return;
    }
    FEATURE_RECORD* regionRecord = nullptr;
    std::vector<tag_t> points;
    tag_t endBody = NULL_TAG;
    // The region record may be rebuilt until the update deletes it: what it
    // reads (the condition's points, the end sheet) goes with it then.
    auto cleanUp = [&] {
        if (!regionRecord) OM_delete_object(region);
        std::vector<tag_t> made = points;
        if (endBody) made.push_back(endBody);
        for (tag_t t : made) {
            if (regionRecord) UPDATE_log_object_to_delete(t);
            else if (OM::Object* o = TAG_ask_pointer_of_tag(t)) OM_delete_object(o);
        }
    };
    try {
        SMREGION_pdata* data = SMREGION_ask_pdata(region);
        if (!data) data = SMREGION_create_pdata(region);
        // The end region: a plane above the first start face, clear of the
        // plate along its normal.
        double p1[3], n[3];
        if (QGP_FACE_GetMidFaceNormal(faces.front(), p1, n) != 0)
            ERROR_raise(kPrepSource, __LINE__, kPrepNotConvertible, "Cannot create Plykon end region.");
        QG_TOPOL_find_nabox_o_t options{};
        options.o_t_version = 1;
        options.have_basis = true;
        for (int i = 0; i < 3; ++i) {
            options.basis_set.location[i] = p1[i];
            options.basis_set.axis[i] = n[i];
        }
        double ref[3];
        QG_VECTOR_perpendicular(n, nullptr, ref);
        for (int i = 0; i < 3; ++i) options.basis_set.ref_direction[i] = ref[i];
        QG_NABOX_t box{};
        const tag_t kernelPlate = SOLID_ask_kernel_body(plate);
        const double lift = QG_TOPOL_find_nabox(1, &kernelPlate, nullptr, &options, &box) == 0
                                ? box.box[5] + 0.25
                                : 0.1;
        double p2[3];
        for (int i = 0; i < 3; ++i) p2[i] = p1[i] + lift * n[i];
        double p1Part[3], p2Part[3];
        Units::ToPart(p1, p1Part);
        Units::ToPart(p2, p2Part);
        points.push_back(POINT_create(p1Part));
        points.push_back(POINT_create(p2Part));
        // The end sheet is a body object of the part while the region is
        // built, so that a face collector can hold its face.
        tag_t endSheet = NULL_TAG;
        QGP_BODY_make_sheet_square(p2, n, 0.2, &endSheet);
        if (endSheet && part) {
            endBody = SOLID_create_free_body(part, endSheet);
        } else if (endSheet) {
            QG_ENTITY_delete(1, &endSheet);
        }
        const tag_t endFace = endBody ? Kernel::HostOf(Kernel::BodyFaces(endSheet).front()) : NULL_TAG;

        std::vector<tag_t> hostFaces;
        for (tag_t f : faces)
            if (const tag_t hf = Kernel::HostOf(f)) hostFaces.push_back(hf);
        const tag_t start = SC_create_face_collector();
        SC_add_faces_rule(start, hostFaces);
        if (!start) ERROR_raise(kPrepSource, __LINE__, kPrepNotConvertible, "Cannot create Plykon start region.");
        const tag_t end = SC_create_face_collector();
        if (!end || !endFace) ERROR_raise(kPrepSource, __LINE__, kPrepNotConvertible, "Cannot create Plykon end region.");
        SC_add_faces_rule(end, {endFace});
        SMREGION_set_start_region(data, start);
        SMREGION_set_end_region(data, end);
        SMREGION_set_inputs(data, BODY_ask_faces(plate), MarkingCurves(record));
        SMREGION_remove_boundary_conditions(data);
        SMREGION_add_boundary_condition(data, "bc1", points[0], points[1]);
        const int layer = PlykonLayer() ? PlykonLayer() : (part ? PART_ask_work_layer(part) : 1);
        for (int i = 0; i < SMREGION_LAYERS; ++i) SMREGION_set_output_layer(data, i, layer);

        const bool metric = !part || PART_ask_units(part) == PART_UNITS_METRIC;
        auto setting = [&](const char* name, bool perUnits) {
            const std::string key = perUnits ? std::string(name) + (metric ? "_MU" : "_EU") : std::string(name);
            return PMAN_ask_real(key.c_str());
        };
        auto expression = [&](double value, bool stressUnit) {
            EXP_expression* e = EXP_create_sys_exp_with_units_all_errors(
                partTag, FormatC("%lf", value).c_str(), stressUnit ? UNIT_ask_default_unit_obj_for_measure(14) : nullptr);
            return OM_ask_object_tag(e);
        };
        if (!SMREGION_has_material(data)) SMREGION_create_material(data);
        SMREGION_set_material_value(data, SMREGION_MATERIAL_yield_stress,
                                    expression(setting("ORVOSM_PlykonYieldStress", true), true));
        SMREGION_set_material_value(data, SMREGION_MATERIAL_elastic_modulus,
                                    expression(setting("ORVOSM_PlykonElasticModulus", true), false));
        SMREGION_set_material_value(data, SMREGION_MATERIAL_tangent_modulus,
                                    expression(setting("ORVOSM_PlykonTangentModulus", true), false));
        SMREGION_set_material_value(data, SMREGION_MATERIAL_poisson_ratio,
                                    expression(setting("ORVOSM_PlykonPoissonRatio", false), false));
        SMREGION_set_material_value(data, SMREGION_MATERIAL_r_value,
                                    expression(setting("ORVOSM_PlykonRValue", false), false));
        SMREGION_set_material_value(data, SMREGION_MATERIAL_neutral_factor,
                                    expression(setting("ORVOSM_PlykonNeutralFactor", false), false));
        SMREGION_set_material_value(data, SMREGION_MATERIAL_minimum_modulus,
                                    expression(setting("ORVOSM_PlykonMinimumModulus", true), false));
        // The faces are kernel faces; the thickness is asked of the host
        // face and comes in part units.
        SMREGION_set_material_thickness(data, SHIP_UTILS_ask_face_thickness(Kernel::HostOf(faces.front())));
        if (!SMREGION_has_options(data)) SMREGION_create_options(data);
        SMREGION_set_option_switch(data, 0, true);
        SMREGION_set_option_switch(data, 1, false);
        SMREGION_set_option_switch(data, 2, false);
        SMREGION_set_option_switch(data, 3, false);
        SMREGION_set_option_value(data, 1, expression(setting("ORVOSM_PlykonAngTol", true), false));

        // Widths from the faces' oriented boxes.
        std::vector<RegionFaceBox> measured;
        for (tag_t f : faces) {
            QG_TOPOL_find_nabox_o_t fo{};
            fo.o_t_version = 1;
            QG_NABOX_t found{};
            if (QG_TOPOL_find_nabox(1, &f, nullptr, &fo, &found) != 0) continue;
            // The axis across the face's thinnest extent: along the normal for
            // a gently curved face, in its plane for a narrow strip. The
            // ordered box has its extents from the largest down.
            const QG_NABOX_t fb = OrderedPlateBox(found);
            RegionFaceBox r{{(fb.box[3] - fb.box[0]) * k, (fb.box[4] - fb.box[1]) * k, (fb.box[5] - fb.box[2]) * k},
                            false};
            double fp[3], fn[3];
            if (QGP_FACE_GetMidFaceNormal(f, fp, fn) == 0)
                r.axisInPlane = std::fabs(Kernel::Dot(fb.basis_set.axis, fn)) <= std::sin(10.0 * M_PI / 180.0);
            measured.push_back(r);
        }
        double w0 = 0.0, w2 = 0.0;
        if (RegionWidths(measured, &w0, &w2)) {
            SMREGION_set_option_width(data, 0, w0);
            SMREGION_set_option_width(data, 2, w2);
        }

        CM_part* cm = part ? PART_ask_cm_part_of_part_p(part) : nullptr;
        if (int code = CM_create_frec_using_parms(cm, region, &regionRecord))
            ERROR_raise(kPrepSource, __LINE__, code, nullptr);
        FREC_set_name(regionRecord, "PLYKON");
        if (int code = CM_include_frec(regionRecord, false)) ERROR_raise(kPrepSource, __LINE__, code, nullptr);
        const int applied = CM_apply_frec(regionRecord, false);
        UPDATE_log_object_created(OM_ask_object_tag(regionRecord));
        UPDATE_log_object_to_delete(OM_ask_object_tag(regionRecord));

        // The developed body: copies of the region's bodies made into one
        // solid, its faces labelled after the input faces they came from.
        std::vector<tag_t> copies;
        std::vector<std::pair<tag_t, tag_t>> parentOf;  // copy face, input face
        const tag_t developed = applied == 0 ? FREC_ask_body(regionRecord) : NULL_TAG;
        if (const tag_t made = developed ? SOLID_ask_kernel_body(developed) : NULL_TAG) {
            tag_t copy = NULL_TAG;
            QG_ENTITY_copy(made, &copy);
            if (copy && Kernel::ClassOf(copy) == QG_CLASS_body) {
                const std::vector<tag_t> original = Kernel::BodyFaces(made), copied = Kernel::BodyFaces(copy);
                for (const auto& [parent, child] : SMREGION_ask_parent_child_map(regionRecord)) {
                    const auto at = std::find(original.begin(), original.end(), child);
                    if (at != original.end() && copied.size() == original.size())
                        parentOf.push_back({copied[at - original.begin()], Kernel::Of(parent)});
                }
                copies.push_back(copy);
            }
        }
        const tag_t result = SewRegionBodies(copies, m_distanceTolerance * Units::PartToKernel());
        if (result) {
            FREF_face_label_t label;
            label.stamp = FREC_ask_time_stamp(record);
            const int recordNumber = static_cast<int>(OM_ask_object_tag(record));
            int fresh = 0;
            for (tag_t f : Kernel::BodyFaces(result)) {
                const auto from = std::find_if(parentOf.begin(), parentOf.end(),
                                               [&](const std::pair<tag_t, tag_t>& m) { return m.first == f; });
                const FREF_face_label_t carried =
                    from != parentOf.end() && from->second ? FREF_ask_face_label(from->second) : FREF_face_label_t();
                label.number = carried.stamp ? carried.number : recordNumber;
                label.piece = carried.stamp ? carried.piece : ++fresh;
                FREF_set_face_label(f, label);
            }
            bodies.push_back(static_cast<int>(result));
            for (tag_t c : SMREGION_ask_output_curves(regionRecord)) {
                const tag_t k2 = CURVE_ask_kernel_curve(c);
                tag_t copied = NULL_TAG;
                if (!k2 || QG_ENTITY_copy(k2, &copied) != 0 || !copied) continue;
                double interval[2];
                CURVE_ask_interval(c, interval);
                const tag_t made = CURVE_create_from_kernel(copied, interval);
                PART_set_layer(made, PART_ask_layer(c));
                Attr_CopyUserAttributes(c, made);
                curves.push_back(made);
            }
        } else {
            AddDiagnosticWarning(kPrepPlykonFailed, "Unable to flatten plate using Plykon.");
        }
    } catch (Error::Exception& e) {
        cleanUp();
        throw;
    }
    cleanUp();
}

}  // namespace Ship
}  // namespace Vemo
