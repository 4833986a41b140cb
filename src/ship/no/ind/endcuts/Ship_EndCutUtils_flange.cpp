// Flange trim tools of end cuts: the profile near the flange line, grown a
// little and cut by the molding and opposing faces carried on past their
// edges, so that a flange is trimmed along the profile's own faces; and the
// conversion of a sheet to a b-surface sheet that such faces need to be
// carried on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/Ship_EndCutAttr.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "vemo/error.h"
#include "vemo/face_label.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_qgp.h"
#include "vemo/modeling.h"
#include "vemo/sm.h"

using namespace Vemo;
namespace K = Vemo::Ship::Kernel;

namespace {

constexpr double kFlangeZero = 1e-10;
constexpr double kSurfaceTolerance = 1e-5;

double FlangeDistanceTolerance() { return MODL_ask_distance_tolerance() * Ship::Units::PartToKernel(); }

void DeleteLiveEntities(const std::vector<tag_t>& entities) {
    for (tag_t e : entities)
        if (K::Alive(e)) QG_ENTITY_delete(1, &e);
}

// The bodies a section leaves of the body (none when nothing of it lies in
// front of the surface or sheet, or when the kernel cannot section it).
template <typename Section>
std::vector<tag_t> Sectioned(Section section, tag_t body, tag_t tool) {
    QG_section_o_t options{1, kSurfaceTolerance};
    int n = 0;
    tag_t* bodies = nullptr;
    try {
        section(body, tool, &options, &n, &bodies, nullptr);
    } catch (Error::Exception& e) {
        if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
        e.Acknowledge();
        return {};
    }
    return K::Take(n, bodies);
}

// The trim tool of one face: a sheet of the face, cut at the plane, made a
// b-surface sheet facing as the face does, carried on past all its edges
// and used to cut the grown profile. The tool, or 0.
tag_t TrimToolOf(tag_t face, tag_t grown, tag_t plane, const SHIP_ENDCUT_UTILS_flange_trim_data_t& in,
                 std::vector<tag_t>& temporaries) {
    tag_t sheet = NULL_TAG;
    QG_FACE_make_sheet_body(1, &face, &sheet);
    temporaries.push_back(sheet);
    std::vector<tag_t> kept = Sectioned(QG_BODY_section_with_surf, sheet, plane);
    temporaries.insert(temporaries.end(), kept.begin(), kept.end());
    if (!K::Alive(sheet)) return NULL_TAG;
    sheet = SHIP_ENDCUT_UTILS_make_bsurface_sheet(sheet, face, in.point);
    temporaries.push_back(sheet);
    std::vector<tag_t> edges = K::BodyEdges(sheet);
    QG_BODY_extend_o_t extension{1, QG_extend_bound_distance, in.extension, NULL_TAG};
    QG_BODY_extend(sheet, static_cast<int>(edges.size()), edges.data(), &extension, nullptr, nullptr);
    SHIP_ENDCUT_UTILS_mark_faces_for_deletion(sheet);
    std::vector<tag_t> pieces = Sectioned(QG_BODY_section_with_sheet, grown, sheet);
    if (pieces.empty()) return NULL_TAG;
    tag_t tool = pieces.front();
    if (pieces.size() > 1) {
        int result = 0;
        QG_range_array_1_t range{};
        QG_TOPOL_range_array_vector(static_cast<int>(pieces.size()), pieces.data(), in.point, nullptr, &result,
                                    &range);
        if (result == QG_range_result_found) tool = pieces[static_cast<std::size_t>(range.index)];
        for (tag_t p : pieces)
            if (p != tool) temporaries.push_back(p);
    }
    SHIP_ENDCUT_UTILS_label_body_faces(tool, in.toolLabel, in.sketchCurve);
    return tool;
}

}  // namespace

tag_t SHIP_ENDCUT_UTILS_make_bsurface_sheet(tag_t sheet, tag_t referenceFace, const double point[3]) {
    tag_t result = sheet;
    std::vector<tag_t> faces = K::BodyFaces(sheet);
    if (!faces.empty()) {
        QG_UVBOX_t box{};
        tag_t surf = NULL_TAG, bsurf = NULL_TAG;
        QG_FACE_find_uvbox(faces.front(), &box);
        QG_FACE_ask_surf(faces.front(), &surf);
        QG_SURF_make_bsurf_o_t options{1, kSurfaceTolerance, 0, 0};
        double achieved = 0;
        try {
            QG_SURF_make_bsurf(surf, box, &options, &bsurf, &achieved);
        } catch (Error::Exception& e) {
            // No b-surface: the sheet stays as it is.
            if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
            e.Acknowledge();
            bsurf = NULL_TAG;
        }
        if (bsurf) {
            try {
                QG_UVBOX_t own{};
                QG_SURF_ask_uvbox(bsurf, &own);
                QG_SURF_make_sheet_body(bsurf, own, &result);
            } catch (Error::Exception& e) {
                e.SetLocation(__FILE__, __LINE__);
                DeleteLiveEntities({bsurf});
                throw;
            }
            DeleteLiveEntities({bsurf, sheet});
        }
    }
    double want[3], have[3];
    QGP_FACE_evaluate_normal(referenceFace, point, want);
    QGP_FACE_evaluate_normal(K::BodyFaces(result).front(), point, have);
    if (K::Dot(want, have) < -kFlangeZero) QG_BODY_reverse_orientation(result);
    return result;
}

void SHIP_ENDCUT_UTILS_create_flange_trim_tools(SHIP_ENDCUT_UTILS_flange_trim_data_t* in) {
    if (!in || !in->tools) return;
    double normal[3];
    K::Cross(in->firstVector, in->secondVector, normal);
    if (K::Dot(normal, in->orientation) < -kFlangeZero)
        for (double& c : normal) c = -c;
    std::vector<tag_t> temporaries;
    std::vector<tag_t> made;
    try {
        const tag_t plane = SHIP_ENDCUT_UTILS_create_plane(in->point, normal, in->firstVector);
        temporaries.push_back(plane);
        tag_t body = NULL_TAG, copy = NULL_TAG;
        QG_FACE_ask_body(in->firstFace, &body);
        QG_ENTITY_copy(body, &copy);
        temporaries.push_back(copy);
        strip_zan_body(copy);
        const std::vector<tag_t> before = K::BodyFaces(copy);
        std::vector<tag_t> kept = Sectioned(QG_BODY_section_with_surf, copy, plane);
        if (kept.size() != 1 || kept.front() != copy) {
            temporaries.insert(temporaries.end(), kept.begin(), kept.end());
            DeleteLiveEntities(temporaries);
            return;
        }
        if (SHIP_ENDCUT_UTILS_ask_clearance(in->sketchCurve, nullptr))
            for (tag_t f : K::BodyFaces(copy))
                if (std::find(before.begin(), before.end(), f) == before.end()) SHIP_ENDCUT_ATTR_set_clearance_face(f);
        QG_BODY_offset_o_t grow{1, FlangeDistanceTolerance()};
        QG_RESULT_r_t results{};
        int status = 0;
        try {
            QG_BODY_offset(copy, 5 * FlangeDistanceTolerance(), &grow, nullptr, &results);
            status = results.status;
        } catch (Error::Exception& e) {
            if (ERROR_should_be_reraised(e.askCode(), e.askKind())) throw;
            e.Acknowledge();
        }
        QG_RESULT_r_f(&results);
        if (status != QG_local_status_ok && status != QG_local_status_repaired) {
            DeleteLiveEntities(temporaries);
            return;
        }
        tag_t second = NULL_TAG;
        QG_ENTITY_copy(copy, &second);
        temporaries.push_back(second);
        const tag_t grown[2] = {copy, second};
        const tag_t faces[2] = {in->firstFace, in->secondFace};
        for (int i = 0; i < 2; ++i) {
            tag_t tool = TrimToolOf(faces[i], grown[i], plane, *in, temporaries);
            if (tool) made.push_back(tool);
            in->tools[i] = tool;
        }
    } catch (Error::Exception& e) {
        e.SetLocation(__FILE__, __LINE__);
        in->tools[0] = in->tools[1] = NULL_TAG;
        DeleteLiveEntities(made);
        DeleteLiveEntities(temporaries);
        throw;
    }
    // The grown copies that became tools are the caller's now.
    std::vector<tag_t> rest;
    for (tag_t t : temporaries)
        if (std::find(made.begin(), made.end(), t) == made.end()) rest.push_back(t);
    DeleteLiveEntities(rest);
}
