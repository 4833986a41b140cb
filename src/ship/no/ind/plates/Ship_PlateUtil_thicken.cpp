// Thickening of plate sheets, the plate-body queries other subsystems ask,
// the mould-face collector queries and the order of mould faces.
#include <cmath>

#include "ship/no/ind/core/ship_utils_contact.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "ship/no/ind/plates/Ship_PlateUtil_internal.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/object.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace Vemo {
namespace Ship {

namespace {
namespace K = Kernel;
}  // namespace

// Works in at most two attempts: the join approach under an undo mark, then, after a rollback, the
// simple approach. Tracking therefore describes the attempt that ran last, and a result structure
// passed in stays filled for the caller to release.
int ThickenSheetBodyWithDifferentOption(tag_t sheet, double front, double back, double tolerance,
                                        QG_TRACK_r_s* tracking, QG_RESULT_r_s* result) {
    PlateDetail::UndoMark mark("ThickenSheetBodyWithDifferentOption", UNDO_ZAN_VISIBLE);
    QG_RESULT_r_t local{};
    QG_RESULT_r_t* res = result ? result : &local;
    QG_BODY_thicken_o_t options{10, tolerance, QG_thicken_approach_join};
    int code = PLATE_GUARDED(QG_BODY_thicken(sheet, front, back, &options, tracking, res));
    // A zero code alone is not enough. The status must also be ok and no topology may be listed in
    // the result, otherwise the attempt is rolled back.
    bool ok = code == 0 && res->status == QG_local_status_ok && res->n_topols == 0;
    if (ok) {
        QG_RESULT_r_f(&local);
        return 0;
    }
    // The first attempt counts as failed: roll it back and try each face on
    // its own with the gaps closed.
    if (tracking) QG_TRACK_r_f(tracking);
    // Released before the second call because that call fills the same structure again and would
    // overwrite the pointers of the first attempt.
    QG_RESULT_r_f(res);
    mark.Undo();
    mark.Delete();
    options.approach = QG_thicken_approach_simple;
    code = PLATE_GUARDED(QG_BODY_thicken(sheet, front, back, &options, tracking, res));
    QG_RESULT_r_f(&local);
    return code;
}

// Splits the thickness over the two sides of the sheet; front plus back equals the scaled
// thickness in each mode, since the offset cancels out. With k = 1, thickness 10, offset 2 and
// mode 2, h and l are both 5, so front is 7 and back is 3; flip swaps them. Mode 1 with an
// opposite thickness of 4 gives h = 6 and l = 4, so front is 8 and back is 2.
void PlateUtil_ThickenFrontBack(const PlateUtil_thickenData_t& data, double k, double* front, double* back) {
    double T = data.thickness * k, O = data.oppositeThickness * k, F = data.offset * k;
    double h = T, l = 0.0;
    if (data.mode == 1) {
        h = T - O;
        l = O;
    } else if (data.mode == 2) {
        h = l = T / 2;
    }
    if (!data.flip) {
        *front = F + h;
        *back = l - F;
    } else {
        *front = l - F;
        *back = F + h;
    }
}

int PlateUtil_ThickenSheetBody(tag_t sheet, const PlateUtil_thickenData_t* data, double tolerance,
                               PlateUtil_FaceLabelMap& labels) {
    if (!data) return 0;
    const double k = PlateDetail::Scale();
    // Without thickening the sheet is just offset, and flip turns the sign: an offset of 5 becomes
    // -5 times the scale. The labels are left as the caller passed them.
    if (!data->thicken) {
        double s = data->flip ? -1.0 : 1.0;
        return PLATE_GUARDED({
            QG_BODY_offset_o_t options{12, tolerance};
            QG_BODY_offset(sheet, s * data->offset * k, &options, nullptr, nullptr);
        });
    }
    std::vector<tag_t> faces;
    int code = PLATE_GUARDED(faces = K::BodyFaces(sheet));
    if (code) return code;
    // Faces are numbered from 1 before the sheet is thickened, because afterwards the same body
    // also holds the new faces. Face 3 of the sheet gives {0, 3} to the face made from it and {1,
    // 200003} to itself if no record claims it.
    std::map<tag_t, int> numbers;
    for (std::size_t i = 0; i < faces.size(); ++i) numbers[faces[i]] = static_cast<int>(i) + 1;
    labels.clear();
    double front = 0, back = 0;
    PlateUtil_ThickenFrontBack(*data, k, &front, &back);
    QG_TRACK_r_t tracking{};
    code = ThickenSheetBodyWithDifferentOption(sheet, front, back, 0.0254 * k, &tracking, nullptr);
    int sideCounter = 300000;
    for (int r = 0; r < tracking.n_track_records; ++r) {
        const QG_TRACK_record_t& rec = tracking.track_records[r];
        if (rec.n_original_topols < 1 || rec.n_product_topols < 1) continue;
        tag_t product = rec.product_topols[0];
        // The first record naming a product decides its label. A skipped record uses up no side
        // number, so the labels from 300000 upwards have no gaps.
        if (labels.count(product)) continue;
        int cls = K::ClassOf(rec.original_topols[0]);
        PlateUtil_FaceLabel_t label;
        if (cls == QG_CLASS_face) {
            auto it = numbers.find(rec.original_topols[0]);
            label = {0, it == numbers.end() ? -1 : it->second};
        } else if (cls == QG_CLASS_edge) {
            label = {2, sideCounter++};
        } else {
            label = {2, -1};
        }
        labels[product] = label;
    }
    // Original faces that are still in the body and were not labelled as products get group 1.
    // This runs after the records so that a label taken from tracking takes precedence.
    if (K::Alive(sheet))
        for (tag_t f : K::BodyFaces(sheet)) {
            auto it = numbers.find(f);
            if (it != numbers.end() && !labels.count(f)) labels[f] = {1, 200000 + it->second};
        }
    QG_TRACK_r_f(&tracking);
    return code;
}

// Answers 0 for a null tag and for anything that is not a face. The measured thickness is scaled
// back by the inverse of the factor used for thickening.
double PlateUtil_AskBodyThickness(tag_t face) {
    if (!face) return 0.0;
    tag_t k = K::Of(face);
    if (K::ClassOf(k) != QG_CLASS_face) return 0.0;
    tag_t opposite = NULL_TAG;
    return SHIP_UTILS_get_plate_thickness(k, &opposite) * PlateDetail::InverseScale();
}

// Volume and area are zeroed first, so they are defined on failure too, while the centre is
// written on success alone. In a metric part 0.002 cubic metres becomes 2000000 cubic millimetres;
// English results pass unchanged. With no work part the metric branch is taken.
int PlateUtil_AskPlateBodyProperties(tag_t body, double* volume, double* area, double centre[3]) {
    *volume = 0.0;
    *area = 0.0;
    if (!body) return 3685211;
    PART_part* work = CONTEXT_ask_work_part();
    bool english = work && PART_ask_units(work) == PART_UNITS_ENGLISH;
    const double accuracy[11] = {0};
    MODL_mass_props_s props;
    int code = MODL_ask_mass_props_3d(1, &body, english ? MODL_MASS_UNITS_LB_IN : MODL_MASS_UNITS_KG_M, 0.0, 1,
                                      accuracy, &props);
    if (code) return code;
    // Metric results come in metres; the plate is measured in millimetres.
    double l = english ? 1.0 : 1e3;
    *volume = props.volume * l * l * l;
    *area = props.area * l * l;
    for (int i = 0; i < 3; ++i) centre[i] = props.centre[i] * l;
    return 0;
}

// The entity is set even when the answer is false: it is the edge for an edge reference, null for
// a face or datum reference, and otherwise the object itself. Callers must go by the return value,
// not by a non-null entity.
bool PlateUtil_IsCurveEdgeEntity(tag_t object, tag_t* entity) {
    *entity = object;
    if (!object || !OBJ_is_alive(object)) return false;
    if (tag_t edge = EDGEREF_ask_edge(object)) {
        *entity = edge;
        return true;
    }
    if (FACEREF_ask_face(object) || DATUM_is_a_datum_fref(object, nullptr)) {
        *entity = NULL_TAG;
        return false;
    }
    int type = 0, subtype = 0;
    OBJ_ask_type_and_subtype(object, &type, &subtype);
    switch (type) {
        case 3: case 5: case 6: case 7: case 9: return true;
        case OBJ_TYPE_SOLID_BODY: return subtype == OBJ_SUBTYPE_EDGE;
        default: return false;
    }
}

std::set<int> PlateUtil_GetSelectedRegions(const std::vector<tag_t>* selected) {
    std::set<int> out;
    if (!selected) return out;
    for (tag_t s : *selected) {
        tag_t k = s ? K::Of(s) : NULL_TAG;
        if (!k) continue;
        int region = PlateUtil_AskRegionEntityAttrib(k);
        if (region != 3685216) out.insert(region);
    }
    return out;
}

namespace {

struct FaceData {
    int kind = 0;
    double point[3], direction[3], radius = 0;
};

bool faceData(tag_t face, FaceData& d) { return MODL_ask_face_data(face, &d.kind, d.point, d.direction, &d.radius); }

// Directions are compared component by component, so two faces with opposite directions do not
// match. The radius counts just for the kinds from cylinder to torus; for the others it is
// ignored.
bool sameGeometry(const FaceData& a, const FaceData& b, double tol) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a.direction[i] - b.direction[i]) > tol) return false;
    if (a.kind != b.kind) return false;
    for (int i = 0; i < 3; ++i)
        if (std::fabs(a.point[i] - b.point[i]) > tol) return false;
    if (a.kind >= QG_CLASS_cyl && a.kind <= QG_CLASS_torus && std::fabs(a.radius - b.radius) > tol) return false;
    return true;
}

}  // namespace

// Finds faces of the body that have the same geometry as the given faces, for when the tags
// themselves differ. One given face may match several. A null body raises an error, whereas a body
// that is no longer alive gives an empty set.
std::set<tag_t> PlateUtil_AskMappedFacesFromBody(std::set<tag_t> faces, tag_t body) {
    if (!body) ERROR_raise(__FILE__, __LINE__, 3685211, nullptr);
    std::set<tag_t> out;
    if (!K::Alive(K::Of(body))) return out;
    const double tol = MODL_ask_distance_tolerance();
    std::vector<std::pair<tag_t, FaceData>> candidates;
    for (tag_t f : BODY_ask_faces(body)) {
        FaceData d;
        if (f && faceData(f, d)) candidates.emplace_back(f, d);
    }
    for (tag_t face : faces) {
        FaceData d;
        if (!faceData(face, d)) continue;
        for (auto& [f, c] : candidates)
            if (sameGeometry(d, c, tol)) out.insert(f);
    }
    return out;
}

std::set<tag_t> PlateUtil_AskOpposingFace(std::set<tag_t> faces) {
    std::set<tag_t> out;
    for (tag_t face : faces) {
        tag_t k = K::Of(face);
        if (K::ClassOf(k) != QG_CLASS_face) continue;
        double point[3], normal[3];
        bool havePoint = MODL_ask_face_point_and_normal(k, point, normal);
        SMOF_result_s result;
        // When no point could be evaluated on the face, the search is started without one instead
        // of with uninitialised coordinates.
        if (SMOF_find_opposite_face(k, havePoint ? point : nullptr, &result) && result.opposite)
            if (tag_t host = K::HostOf(result.opposite)) out.insert(host);
    }
    return out;
}

// --- Collector queries ---------------------------------------------------------------------

std::vector<tag_t> PlateUtil_GetObjectVectorFromSc(tag_t collector) {
    return collector ? SC_ask_stored_members(collector) : std::vector<tag_t>();
}

// Datum references are replaced by their planes and face references by their faces; other members
// are dropped. Being a set, the result loses the collector's order and duplicates.
std::set<tag_t> PlateUtil_GetObjectsFromSc(tag_t collector) {
    std::set<tag_t> out;
    for (tag_t m : PlateUtil_GetObjectVectorFromSc(collector)) {
        if (!m) continue;
        tag_t plane = NULL_TAG;
        if (DATUM_is_a_datum_fref(m, &plane))
            out.insert(plane);
        else if (tag_t face = FACEREF_ask_face(m))
            out.insert(face);
    }
    return out;
}

std::vector<tag_t> PlateUtil_GetDatumPlanesFromSc(tag_t collector) {
    std::vector<tag_t> out;
    for (tag_t m : PlateUtil_GetObjectVectorFromSc(collector)) {
        tag_t plane = NULL_TAG;
        if (DATUM_is_a_datum_fref(m, &plane)) out.push_back(plane);
    }
    return out;
}

std::set<tag_t> PlateUtil_GetFaceEntitiesFromSc(tag_t collector) {
    std::set<tag_t> out;
    for (tag_t m : PlateUtil_GetObjectVectorFromSc(collector))
        if (tag_t face = FACEREF_ask_face(m)) out.insert(face);
    return out;
}

// Bodies without a usable mould face add no entry, so the result can be shorter than the set of
// bodies and must not be indexed in parallel with it.
std::vector<double> PlateUtil_AskBodyThickness(const std::set<tag_t>& bodies, tag_t collector) {
    std::vector<double> out;
    std::set<tag_t> mould = PlateUtil_GetFaceEntitiesFromSc(collector);
    if (mould.empty()) return out;
    for (tag_t body : bodies) {
        std::vector<tag_t> faces = PlateUtil_AskBodyFaces(body);
        if (faces.empty()) continue;
        std::set<tag_t> common;
        for (tag_t f : faces)
            if (mould.count(f)) common.insert(f);
        // Geometry is compared just when the body shares no face tag with the mould faces.
        if (common.empty()) common = PlateUtil_AskMappedFacesFromBody(mould, body);
        if (!common.empty()) out.push_back(PlateUtil_AskBodyThickness(*common.begin()));
    }
    return out;
}

// --- Order of mould faces ---------------------------------------------------------------------

std::string PlateUtil_KeyOfValues(const double* values, int count) {
    std::string key;
    for (int i = 0; i < count; ++i) {
        if (i) key += ',';
        // Padding to 16 characters makes text order agree with numeric order for non-negative
        // values: 9.5 gets one more leading space than 12.25 and sorts first. The small addition
        // keeps noise around zero from changing the sign: -1e-8 becomes 4e-8 and prints as
        // 0.00000, not -0.00000.
        key += FormatC("%16.5lf", values[i] + 5e-8);
    }
    return key;
}

// Datum planes come first in collector order, followed by the faces in the order of a key built
// from their geometry, which does not depend on tags or on the order of selection. A face whose
// evaluation fails is left out.
std::vector<tag_t> PlateUtil_GetSortedEntitiesFromSc(tag_t collector) {
    std::vector<tag_t> planes;
    std::map<std::string, tag_t> faces;
    for (tag_t m : PlateUtil_GetObjectVectorFromSc(collector)) {
        if (DATUM_is_a_datum_fref(m, nullptr)) {
            planes.push_back(m);
            continue;
        }
        tag_t face = PlateUtil_AskFaceOfReference(m);
        if (!face) continue;
        double values[9];
        int code = PLATE_GUARDED({
            QG_TOPOL_eval_mass_props(1, &face, 0.0, nullptr, nullptr, nullptr, values, nullptr, nullptr);
            QG_BOX_t box;
            QG_TOPOL_find_box(face, &box);
            for (int i = 0; i < 6; ++i) values[3 + i] = box.coord[i];
        });
        if (code) continue;
        // The map sorts by key and keeps the first member for a key, so a later reference to the
        // same face adds nothing. The collector's member is stored, not the face it refers to.
        faces.emplace(PlateUtil_KeyOfValues(values, 9), m);
    }
    for (auto& kv : faces) planes.push_back(kv.second);
    return planes;
}

}  // namespace Ship
}  // namespace Vemo
