// The planar sheet a sheet-built feature starts from, trimming a body to one
// side of a plane, and numbering a finished body's faces with face labels.
#include "vemo/sheet_utils.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "modeling_internal.h"
#include "sheet_internal.h"
#include "vemo/curve_eval.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/modeling.h"
#include "vemo/modeling_measure.h"
#include "vemo/sm.h"

using namespace Vemo;

namespace Vemo {
namespace Modeling {

// Scales the vector to length 1, as (0, 3, 4) to (0, 0.6, 0.8), or raises with `what` naming the
// vector in the message.
void SheetUnitNormal(const double normal[3], double unit[3], const char* what) {
    if (!normal) Modeling::Raise(MODL_ERR_BAD_VECTOR, "%s is missing.", what);
    const double length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    // Written as a negation so that NaN is refused too; the finite test catches components so
    // large that their squares overflow.
    if (!(length > 1e-10) || !std::isfinite(length))
        Modeling::Raise(MODL_ERR_BAD_VECTOR, "%s has no length.", what);
    for (int i = 0; i < 3; ++i) unit[i] = normal[i] / length;
}

// Copies the kernel's array into a vector and frees it, so callers have nothing to release.
std::vector<tag_t> KernelFacesOf(tag_t body) {
    int n = 0;
    tag_t* faces = nullptr;
    QG_BODY_ask_faces(body, &n, &faces);
    std::vector<tag_t> out(faces, faces + n);
    SM_free(faces);
    return out;
}

// Makes the kernel plane and reports the x axis chosen for it, so that callers can measure in the
// same frame. The caller owns the plane and must delete it.
tag_t SheetKernelPlane(const double point[3], const double unit[3], double scale, double xAxis[3]) {
    // Starts from the coordinate axis least aligned with the normal. The smallest component of a
    // unit vector is at most about 0.577, so what remains after the projection is never near zero
    // and the division below is sound. A normal of (0, 0, 1) gives the x axis (1, 0, 0).
    int across = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(unit[i]) < std::fabs(unit[across])) across = i;
    double axis[3] = {0, 0, 0};
    axis[across] = 1;
    const double along = axis[0] * unit[0] + axis[1] * unit[1] + axis[2] * unit[2];
    double length = 0;
    for (int i = 0; i < 3; ++i) {
        xAxis[i] = axis[i] - along * unit[i];
        length += xAxis[i] * xAxis[i];
    }
    length = std::sqrt(length);
    for (int i = 0; i < 3; ++i) xAxis[i] /= length;
    // Only the position is scaled to kernel units; directions have no unit.
    QG_AXIS2_sf_t frame = {{point[0] * scale, point[1] * scale, point[2] * scale},
                           {unit[0], unit[1], unit[2]},
                           {xAxis[0], xAxis[1], xAxis[2]}};
    tag_t plane = NULL_TAG;
    QG_PLANE_create(&frame, &plane);
    return plane;
}

}  // namespace Modeling
}  // namespace Vemo

using Vemo::Modeling::SheetKernelPlane;
using Vemo::Modeling::SheetUnitNormal;

// Builds a rectangle on the plane, just large enough to cover the box when seen along the normal.
// The box holds its three minima first, then its three maxima; the result is a sheet body in
// kernel units.
int ZAZUVO_UTILS_create_planar_sheet(const double point[3], const double normal[3], const double box[6],
                                     tag_t* sheet) {
    if (!point || !box || !sheet)
        ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "A planar sheet needs a point, a box and an output.");
    *sheet = NULL_TAG;
    double unit[3];
    SheetUnitNormal(normal, unit, "The planar sheet's normal");
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(point[i]) || !std::isfinite(box[i]) || !std::isfinite(box[i + 3]) || box[i] > box[i + 3])
            Modeling::Raise(ERROR_INVALID_ARGUMENT, "The box the planar sheet is to cover is not a box.");
    }
    double x[3];
    const double scale = Modeling::WorkKernelScale();
    const tag_t plane = SheetKernelPlane(point, unit, scale, x);
    // The normal crossed with x completes a right-handed frame. For the normal (0, 0, 1) and x (1,
    // 0, 0) it gives (0, 1, 0).
    const double y[3] = {unit[1] * x[2] - unit[2] * x[1], unit[2] * x[0] - unit[0] * x[2],
                         unit[0] * x[1] - unit[1] * x[0]};
    // The corners of the box seen along the normal give the rectangle.
    double lo[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    double hi[2] = {-lo[0], -lo[1]};
    for (int corner = 0; corner < 8; ++corner) {
        double d[3];
        // The bits of `corner` choose minimum or maximum per axis: 5 is binary 101, so maximum x,
        // minimum y and maximum z. Offsets are taken from the plane's point, which is the origin
        // of u and v.
        for (int i = 0; i < 3; ++i) d[i] = (corner >> (2 - i) & 1 ? box[i + 3] : box[i]) - point[i];
        const double u = d[0] * x[0] + d[1] * x[1] + d[2] * x[2];
        const double v = d[0] * y[0] + d[1] * y[1] + d[2] * y[2];
        lo[0] = std::min(lo[0], u), hi[0] = std::max(hi[0], u);
        lo[1] = std::min(lo[1], v), hi[1] = std::max(hi[1], v);
    }
    // The limit grows with the larger side: 1e-7 for a span of 1000, and 1e-10 for spans up to 1.
    // A box of 10 by 0 by 5 passes with a normal along y but is refused with one along z, where
    // one side is 0.
    const double span = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    if (!(hi[0] - lo[0] > 1e-10 * std::max(1.0, span)) || !(hi[1] - lo[1] > 1e-10 * std::max(1.0, span))) {
        QG_ENTITY_delete(1, &plane);
        Modeling::Raise(ERROR_INVALID_ARGUMENT, "The box spans nothing across the planar sheet's normal.");
    }
    QG_UVBOX_t uv = {{lo[0] * scale, lo[1] * scale, hi[0] * scale, hi[1] * scale}};
    // The plane is a helper, deleted whether or not the sheet could be made.
    try {
        QG_SURF_make_sheet_body(plane, uv, sheet);
    } catch (...) {
        QG_ENTITY_delete(1, &plane);
        throw;
    }
    QG_ENTITY_delete(1, &plane);
    return 0;
}

// Cuts the body in place and hands the resulting pieces to the caller. Both outputs are cleared
// first, so they hold nothing if a check raises.
int ZAZUVO_UTILS_trim_body_to_plane(tag_t body, const double point[3], const double normal[3], int* n_bodies,
                                    tag_t** bodies) {
    if (n_bodies) *n_bodies = 0;
    if (bodies) *bodies = nullptr;
    if (!point) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "The trimming plane has no point.");
    double unit[3];
    SheetUnitNormal(normal, unit, "The trimming plane's normal");
    int cls = QG_CLASS_null;
    QG_ENTITY_ask_class(body, &cls);
    if (cls != QG_CLASS_body) Modeling::Raise(ERROR_INVALID_ARGUMENT, "%u is no kernel body to trim.", body);
    double x[3];
    const tag_t plane = SheetKernelPlane(point, unit, Modeling::WorkKernelScale(), x);
    try {
        // A copy tells first whether anything stays: the kernel deletes a
        // body it cuts away entirely.
        tag_t copy = NULL_TAG;
        QG_ENTITY_copy(body, &copy);
        int kept = 0;
        tag_t* pieces = nullptr;
        // A failed cut may already have consumed the copy, so it is deleted only if it still
        // exists.
        try {
            QG_BODY_section_with_surf(copy, plane, nullptr, &kept, &pieces, nullptr);
        } catch (...) {
            logical alive = false;
            if (QG_ENTITY_is(copy, &alive) == 0 && alive) QG_ENTITY_delete(1, &copy);
            throw;
        }
        if (kept > 0) QG_ENTITY_delete(kept, pieces);
        SM_free(pieces);
        // Raised before the real body is cut, so it stays whole; the outer handler deletes the
        // plane.
        if (kept == 0)
            Modeling::Raise(MODL_ERR_NOTHING_ON_SIDE, "Nothing of body %u lies on the side the plane keeps.", body);
        // The count still needs a place to go when the caller passed none, so `kept` is reused for
        // it.
        QG_BODY_section_with_surf(body, plane, nullptr, n_bodies ? n_bodies : &kept, bodies, nullptr);
    } catch (...) {
        QG_ENTITY_delete(1, &plane);
        throw;
    }
    QG_ENTITY_delete(1, &plane);
    return 0;
}

// Numbers the faces in the order the kernel lists them and returns the first unused label: six
// faces from 100 get 100 to 105, and the next label is 106. A body without faces returns
// `first_label` itself.
int ZAZUVO_UTILS__label_faces(tag_t body, const FEATURE_RECORD* record, int first_label, int* next_label) {
    if (!record || !next_label)
        ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "Face labels need a feature record and an output.");
    if (first_label < 0) Modeling::Raise(ERROR_INVALID_ARGUMENT, "Face labels start at %d, below 0.", first_label);
    int cls = QG_CLASS_null;
    logical alive = false;
    // A dead tag is never asked for its class; `cls` stays null and the check below refuses it.
    if (QG_ENTITY_is(body, &alive) == 0 && alive) QG_ENTITY_ask_class(body, &cls);
    if (cls != QG_CLASS_body) Modeling::Raise(ERROR_INVALID_ARGUMENT, "%u is no kernel body to label.", body);
    const std::vector<tag_t> faces = Modeling::KernelFacesOf(body);
    const int n = static_cast<int>(faces.size());
    // The first face raises for a record that cannot label before any face
    // is changed.
    for (int i = 0; i < n; ++i) FREF_set_face_label_of_face(faces[i], record, first_label + i);
    *next_label = first_label + n;
    // The next label is also kept in the feature's parameters when the record has any. Errors
    // other than a missing label table are passed on, though the faces are labelled by then.
    if (FEATURE_PARMS* parms = record->GetParms()) {
        try {
            parms->SetNextLabel(*next_label);
        } catch (Error::Exception& e) {
            // Parameters without a label table keep no next label.
            if (e.askCode() != FEATURE_ERR_NO_LABEL_TABLE) throw;
            e.Acknowledge();
        }
    }
    return 0;
}

namespace {

// Kernel entities made on the way, deleted unless handed out.
struct BoardScratch {
    std::vector<tag_t> tags;
    ~BoardScratch() {
        for (tag_t& t : tags) {
            // A tag can be null because its entity was handed out, or dead because another
            // operation used it up.
            logical alive = false;
            if (t && QG_ENTITY_is(t, &alive) == 0 && alive) QG_ENTITY_delete(1, &t);
        }
    }
};

// An exception with code 0 would read as success to the caller, so it becomes an internal error.
int BoardCode(const Error::Exception& e) { return e.askCode() ? e.askCode() : ERROR_INTERNAL; }

}  // namespace

// Joins the curves into a wire, fills it with a face and, unless the thickness is within
// tolerance, sweeps that sheet into a solid. Bad arguments raise, while an Error::Exception during
// the build comes back as a code with `body` still null.
int ZAZUVO_UTILS_create_template_board(const FEATURE_RECORD* record, int n_curves, const tag_t* curves,
                                       const double normal[3], double thickness, double tolerance, tag_t* body) {
    if (!body) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "A template board needs an output.");
    *body = NULL_TAG;
    if (n_curves <= 0 || !curves) Modeling::Raise(ERROR_INVALID_ARGUMENT, "A template board needs its curves.");
    double unit[3];
    SheetUnitNormal(normal, unit, "The template board's normal");
    const double scale = Modeling::WorkKernelScale();
    BoardScratch scratch;
    try {
        std::vector<tag_t> kernelCurves;
        std::vector<QG_INTERVAL_t> intervals;
        for (int i = 0; i < n_curves; ++i) {
            EVC_p_t evaluator = nullptr;
            if (int code = EVC_initialize(curves[i], &evaluator)) return code;
            double limits[2] = {0, 0};
            EVC_ask_curve_limits(evaluator, limits);
            EVC_free(evaluator);
            tag_t k = NULL_TAG;
            if (int code = pxcvpr1(curves[i], &k)) return code;
            // Recorded at once, so a failure on a later curve still deletes this one.
            scratch.tags.push_back(k);
            kernelCurves.push_back(k);
            intervals.push_back(QG_INTERVAL_t{{limits[0], limits[1]}});
        }
        // The tolerance goes to kernel units with a floor of 1e-8: at a scale of 0.001, 0.01
        // becomes 1e-5, while 0 becomes 1e-8.
        QG_make_wire_body_o_t wireOptions = {1, std::max(tolerance * scale, 1e-8), false, false};
        tag_t wire = NULL_TAG;
        int nEdges = 0;
        tag_t* edges = nullptr;
        QG_CURVE_make_wire_body(n_curves, kernelCurves.data(), intervals.data(), &wireOptions, &wire, &nEdges, &edges,
                                nullptr);
        scratch.tags.push_back(wire);
        std::vector<tag_t> wireEdges(edges, edges + nEdges);
        SM_free(edges);
        const logical sense = true;
        tag_t face = NULL_TAG;
        // One face is asked for, from the wire's first edge. From here on `wire` is used as the
        // sheet body.
        QG_EDGE_make_faces_from_wire(1, wireEdges.data(), &sense, nullptr, &face);
        // The chain's turn decides the face normal: turn the sheet to the
        // normal asked for.
        double point[3], faceNormal[3];
        // A negative dot product means the face looks the other way: (0, 0, -1) against (0, 0, 1)
        // gives -1, and the sheet is reversed.
        if (MODL_ask_face_point_and_normal(face, point, faceNormal) &&
            faceNormal[0] * unit[0] + faceNormal[1] * unit[1] + faceNormal[2] * unit[2] < 0)
            QG_BODY_reverse_orientation(wire);
        tag_t made = wire;
        // Set before the sweep, because the end faces of the solid take this label over from the
        // sheet.
        if (record) FREF_set_face_label_of_face(face, record, 10001);
        // The absolute value lets a negative thickness through to the sweep, which then runs
        // against the normal.
        if (std::fabs(thickness) <= tolerance) {
            if (record) {
                int n = 0;
                tag_t* sheetEdges = nullptr;
                QG_BODY_ask_edges(wire, &n, &sheetEdges);
                // Edge labels count downward: -50000, -50001 and so on.
                for (int i = 0; i < n; ++i) FREF_set_edge_label_of_edge(sheetEdges[i], record, -50000 - i);
                SM_free(sheetEdges);
            }
        } else {
            const double direction[3] = {unit[0] * thickness * scale, unit[1] * thickness * scale,
                                         unit[2] * thickness * scale};
            tag_t solid = NULL_TAG;
            QG_BODY_extrude(wire, direction, nullptr, &solid, nullptr, nullptr);
            scratch.tags.push_back(solid);
            made = solid;
            if (record) {
                // The end faces carry the sheet face's label; the side faces
                // come from the sheet's edges and carry none.
                int swept = 20000, rest = 30001;
                for (tag_t f : Modeling::KernelFacesOf(solid)) {
                    // Skips the end faces, which are labelled already, so the numbers from 20000
                    // go to the side faces without gaps.
                    if (FREF_face_has_label(f)) continue;
                    FREF_set_face_label_of_face(f, record, swept++);
                }
                for (tag_t f : Modeling::KernelFacesOf(solid))
                    if (!FREF_face_has_label(f)) FREF_set_face_label_of_face(f, record, rest++);
            }
        }
        // Takes the result off the scratch list so that the destructor spares it. For a solid, the
        // sheet it was swept from stays listed and is deleted.
        for (tag_t& t : scratch.tags)
            if (t == made) t = NULL_TAG;
        *body = made;
        return 0;
    } catch (Error::Exception& e) {
        // The code is read before the exception is acknowledged.
        const int code = BoardCode(e);
        e.Acknowledge();
        return code;
    }
}

