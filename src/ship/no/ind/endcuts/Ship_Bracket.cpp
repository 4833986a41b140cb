// The bracket's own operations: its names, its frame between the two planes
// and the heel point, the placement of its sketch and the side its trim
// keeps.
#include "ship/no/ind/Ship_Bracket_SchemaRegistrant.h"

#include <cmath>
#include <functional>
#include <string>

#include "ship/no/ind/core/ship_customer_defaults.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "vemo/body_feature_builders.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/extrude_sheet.h"
#include "vemo/feature.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {

// Works out the bracket's frame on demand and uses it twice: to carry the slave sketch's curves
// into a section, and to decide which side a trim tool keeps. AskFrame is the shared step and
// caches nothing, so each call reads the current planes, heel point and coordinate system.
// TranslateSketch passes the frame on unscaled, while UpdateTrimDirection scales its origin to
// kernel units before OrientTool measures against faces. Where a slave feature is missing, the
// step that needs it is skipped.
bool Exists(tag_t t) { return t && OBJ_is_alive(t); }

}  // namespace

char* Bracket::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.CustomBracket"); }
char* Bracket::ask_ui_class_name() const { return SM_string_copy("Vemo::ShipUI::UICompCustomBracket"); }
char* Bracket::ask_icon() const { return SM_string_copy("orvo_ship_steelbracket"); }
char* Bracket::ask_name_prefix() const {
    return SM_string_copy(CustomerDefault("PMAN_Ship_Feature_Identifier_Bracket").c_str());
}

// When the extrusion has several bodies, the first stands for the bracket.
tag_t Bracket::AskOwningBody() const {
    FEATURE_RECORD* extrude = OlderFeatureRecordOf(m_slaveExtrude);
    if (!extrude) return NULL_TAG;
    const std::vector<tag_t> bodies = EXTRUDE_SHEET_ask_bodies(extrude);
    return bodies.empty() ? NULL_TAG : bodies.front();
}

void Bracket::AskName(char** name) const {
    if (name) *name = SM_string_copy("Bracket");
}

// A coordinate system is enough by itself; otherwise both planes must be alive. The heel point is
// not part of the test.
bool Bracket::IsPlacementValid() const {
    return m_coordSystem || (Exists(m_placementPlane) && Exists(m_referencePlane));
}

// All four pointers are written without a check, so none may be null. They start as the identity
// frame at the origin, which gives the search below defined values to begin from.
void Bracket::AskFrame(Math::Vector3* x, Math::Vector3* y, Math::Vector3* z, Math::Point3* origin) const {
    *x = {1, 0, 0};
    *y = {0, 1, 0};
    *z = {0, 0, 1};
    *origin = {0, 0, 0};
    SHIP_BRACKET_find_sketch_translation(m_coordSystem, m_placementPlane, m_referencePlane, m_heelPoint, x, y, z,
                                         origin);
}

// The direction is returned even without a slave sketch or a section. Reversal affects only that
// result: the curves are placed with the unreversed z, so z = (0,0,1) reversed returns (0,0,-1)
// over the same section.
Math::Vector3 Bracket::TranslateSketch(tag_t section) {
    Math::Vector3 x, y, z;
    Math::Point3 origin;
    AskFrame(&x, &y, &z, &origin);
    if (m_slaveSketch) {
        // Comes before the section is filled, so that the curves are taken from the updated
        // sketch.
        SHIP_LIBRARY_update_sketch(m_slaveSketch);
        const double xs[3] = {x.x, x.y, x.z}, ys[3] = {y.x, y.y, y.z}, zs[3] = {z.x, z.y, z.z};
        const double os[3] = {origin.x, origin.y, origin.z};
        if (section)
            SHIP_STEEL_update_section_with_transformed_sketch_curves(SHIP_UTILS_get_sketch_rm_tag(m_slaveSketch), xs,
                                                                     ys, zs, os, section);
    }
    return m_reverseDirection ? Math::Vector3{-z.x, -z.y, -z.z} : z;
}

namespace {

// Turns the tool to keep the bracket's side: the first face that tells
// decides. `origin` is the sketch origin in kernel units, computed on first
// use.
void OrientTool(TRIMBODY_tool_data* tool, const std::function<void(double[3])>& origin) {
    // The origin is fetched at most once, and not at all when a solid face decides first.
    bool haveOrigin = false;
    double o[3] = {0, 0, 0};
    for (tag_t reference : tool->AskFaces()) {
        const tag_t face = reference ? FACEREF_ask_face(reference) : NULL_TAG;
        const tag_t kernel = face ? TOPOL_ask_kernel_entity(face) : NULL_TAG;
        tag_t body = NULL_TAG;
        int type = 0;
        // Kernel calls return nonzero on failure; such a face is passed over and the next one
        // tried.
        if (!kernel || QG_FACE_ask_body(kernel, &body) || QG_BODY_ask_type(body, &type)) continue;
        if (type == QG_BODY_type_solid) {
            // A solid tool keeps what lies outside it.
            if (!tool->IsReversed()) tool->ToggleReversal();
            return;
        }
        if (type != QG_BODY_type_sheet) continue;
        tag_t surf = NULL_TAG;
        logical same = true;
        QG_UVBOX_t box{};
        if (QG_FACE_ask_oriented_surf(kernel, &surf, &same) || QG_FACE_find_uvbox(kernel, &box)) continue;
        double at[4 * 3], n[3];
        // The normal is taken at the middle of the face's parameter box: params 0, 0, 2, 4 give u
        // = 1, v = 2.
        QG_SURF_eval_with_normal(surf, 0.5 * (box.param[0] + box.param[2]), 0.5 * (box.param[1] + box.param[3]), 0, 0,
                                 false, at, n);
        // The surface may run against its face; flipping makes n the face's own normal.
        if (!same)
            for (double& c : n) c = -c;
        if (!haveOrigin) {
            origin(o);
            haveOrigin = true;
        }
        int result = 0;
        QG_range_1_t range{};
        if (QG_GEOM_range_vector(surf, o, nullptr, &result, &range)) continue;
        // Signed offset from the origin to the surface point found, along n. With the origin at
        // zero and the point at (0,0,5), n = (0,0,1) gives 5 and an unreversed tool, n = (0,0,-1)
        // gives -5 and a reversed one.
        const double d = (range.end.vector[0] - o[0]) * n[0] + (range.end.vector[1] - o[1]) * n[1] +
                         (range.end.vector[2] - o[2]) * n[2];
        // A face through the origin cannot tell the side: the next one decides.
        if (std::fabs(d) <= 1e-10) continue;
        // Toggles only on a mismatch, so a repeated call leaves a settled tool alone. If no face
        // decides, the reversal stays as it was.
        if (tool->IsReversed() != (d < -1e-10)) tool->ToggleReversal();
        return;
    }
}

}  // namespace

void Bracket::UpdateTrimDirection(TRIMBODY_tool_data* tool) {
    const auto origin = [this](double o[3]) {
        Math::Vector3 x, y, z;
        Math::Point3 at;
        AskFrame(&x, &y, &z, &at);
        const double scale = Units::PartToKernel();
        o[0] = at.x * scale;
        o[1] = at.y * scale;
        o[2] = at.z * scale;
    };
    // A tool passed in is only turned; committing it is left to the caller.
    if (tool) {
        OrientTool(tool, origin);
        return;
    }
    // Without a tool the slave trim's own is turned and the trim rebuilt.
    FEATURE_RECORD* trim = OlderFeatureRecordOf(m_slaveTrim);
    if (!trim) return;
    TRIM_BODY_FEAT_BUILDER* builder = TRIM_BODY_FEAT_BUILDER::Create(trim->GetPart(), trim);
    int code = 0;
    try {
        OrientTool(builder->GetToolData(), origin);
        FEATURE_RECORD* made = trim;
        code = builder->commit_feature(&made);
    } catch (...) {
        // The builder is released on both paths, here before the exception goes on and below
        // before a commit code is raised.
        JAX_destroy_builder(builder);
        throw;
    }
    JAX_destroy_builder(builder);
    if (code) ERROR_raise(__FILE__, __LINE__, code, nullptr);
}

}  // namespace Ship
}  // namespace Vemo
