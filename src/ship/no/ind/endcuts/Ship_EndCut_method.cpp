// The feature-method callbacks of the older end cut: its slaves follow the
// profile end on every update, and the faces they make carry the end cut's
// manufacturing attributes.
#include "ship/no/ind/endcuts/Ship_EndCut_method.h"

#include <cmath>
#include <string>

#include "ship/no/ind/Ship_EndCut_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_placement.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "ship/no/ind/steel/ship_steel_parents.h"
#include "vemo/body_topology.h"
#include "vemo/cformat.h"
#include "vemo/curve_eval.h"
#include "vemo/datum.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/face_features.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/modeling.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/sweep_extruded.h"
#include "vemo/update.h"

using namespace Vemo;
using Vemo::Math::Point3;
using Vemo::Math::Vector3;
using Vemo::Ship::EndCut;

namespace {

const char kEndCutMethodSource[] = "src/ship/no/ind/Ship_EndCut_method";
const char kEndCutName[] = "EndCut";
using EndCutCallbacks = Ship::OlderFeatureCallbacks<EndCut, kEndCutName, kEndCutMethodSource>;
enum { kEndCutTaperOffsetError = 3685405 };

// Set until the callbacks are registered.
bool g_endCutRegisterPending = true;

EndCut* endCutParmsOf(FEATURE_RECORD* record) { return EndCutCallbacks::ParmsOf(record); }

double distance(const double a[3], const double b[3]) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

std::string endCutFormatted(double value) { return FormatC("%f", value); }

tag_t endCutWorkPartTag() { return OM_ask_object_tag(CONTEXT_ask_work_part()); }

// Limits and other values a slave takes are edited as the user would: the
// host's two protections are let go first.
void editReleased(EXP_expression* e, tag_t part, const std::string& text) {
    EXP_set_locked(e, false);
    EXP_set_owned(e, false);
    EXP_edit_exp(part, e, text.c_str());
}


// The coordinate system moves only when the placement moved.
void followPlacement(EndCut* p) {
    Vector3 x, y, z;
    Point3 origin;
    double thickness = 0, offset = 0;
    tag_t body = NULL_TAG;
    SHIP_END_CUT_find_sketch_translation_face_and_edge(p->GetTargetFace(), p->GetPlacementEdge(), false, &x, &y, &z,
                                                       &origin, &thickness, &offset, &body);
    double o[3], m[9];
    if (!DATUM_CSYS_ask_placement(p->GetCoordSystem(), o, m)) return;
    const double no[3] = {origin.x, origin.y, origin.z}, nx[3] = {x.x, x.y, x.z}, ny[3] = {y.x, y.y, y.z};
    if (distance(no, o) <= 1e-10 && distance(nx, m) <= 1e-10 && distance(ny, m + 3) <= 1e-10) return;
    tag_t xform = XFORM_create_doubles(no, nx, ny, 1.0);
    tag_t csys = CSYSTEM_xform_create(xform);
    DATUM_CSYS_edit_feature(p->GetCoordSystem(), csys);
    UPDATE_log_entity_to_delete(csys);
    UPDATE_log_entity_to_delete(xform);
}

struct Adjusted {
    bool ran = false;
    tag_t body = NULL_TAG;
    double depth = 0;
};

// An extrusion of the host follows the section, direction and
// limits of the placement.
Adjusted adjustExtrude(EndCut* p, FEATURE_RECORD* extrude) {
    Adjusted out;
    EXTRUDE_parms* parms = EXTRUDE_ask_parms(extrude);
    auto* section = static_cast<SC_section*>(TAG_ask_pointer_of_tag(EXTRUDE_ask_section(parms)));
    double height = 0, offset = 0;
    Vector3 z = p->TranslateSketch(&height, &offset, &out.body, section, &out.depth);
    out.ran = true;
    if (FEATURE_RECORD* offsetFace = Ship::OlderFeatureRecordOf(p->GetSlaveOffsetFace())) {
        if (out.depth > MODL_ask_distance_tolerance()) {
            EXP_expression* d = OFFSET_FACE_ask(offsetFace).distance;
            tag_t face = p->GetTargetFace();
            PART_part* part = face ? PART_ask_part_of_object(face) : CONTEXT_ask_work_part();
            if (d) editReleased(d, OM_ask_object_tag(part), endCutFormatted(2 * out.depth));
        }
    }
    const double zd[3] = {z.x, z.y, z.z};
    Ship::OlderFeatureSetExtrudeDirection(extrude, zd);
    SHIP_UTILS_update_mswp_parms_limits(endCutFormatted(offset - 2 * height).c_str(),
                                        endCutFormatted(offset + 2 * height).c_str(), parms);
    UPDATE_log_entity_changed(OM_ask_object_tag(extrude));
    return out;
}

// An older extruded feature follows with its profile's section, its direction
// attribute and object, and its limits (the offset less the height, the
// offset plus twice the height), edited only when they moved beyond the
// number tolerance.
Adjusted adjustExtrudedFeature(EndCut* p, FEATURE_RECORD* extrude) {
    Adjusted out;
    auto* section = static_cast<SC_section*>(TAG_ask_pointer_of_tag(p->SlaveExtrudeSection()));
    double height = 0, offset = 0;
    Vector3 z = p->TranslateSketch(&height, &offset, &out.body, section, &out.depth);
    out.ran = true;
    const double zd[3] = {z.x, z.y, z.z};
    Ship::OlderFeatureSetSweepDirection(extrude, zd);
    EXP_expression* limits[2] = {nullptr, nullptr};
    SWEEP_ask_limits(extrude, &limits[0], &limits[1]);
    const double targets[2] = {offset - height, offset + 2 * height};
    for (int i = 0; i < 2; ++i)
        if (limits[i] && std::fabs(EXP_ask_value_of_exp(limits[i]) - targets[i]) > EQ_ask_number_tolerance())
            editReleased(limits[i], endCutWorkPartTag(), endCutFormatted(targets[i]));
    // The section was filled anew from the sketch: the extrusion follows it.
    UPDATE_log_entity_changed(OM_ask_object_tag(extrude));
    return out;
}

// Whether the divide must be flipped, from the moulding face of the body.
bool divideFlip(EndCut* p, tag_t body) {
    double o[3], m[9];
    if (!body || !DATUM_CSYS_ask_placement(p->GetCoordSystem(), o, m)) return false;
    for (tag_t face : BODY_ask_faces(body)) {
        if (!SHIP_UTILS_zantag_has_attribute_value(face, "MK_TYPE", "MOLDINGLINE")) continue;
        tag_t kernelFace = TOPOL_ask_kernel_entity(face);
        if (!kernelFace) return false;
        const double scale = Ship::Units::PartToKernel();
        const double point[3] = {o[0] * scale, o[1] * scale, o[2] * scale};
        int result = 0;
        QG_range_1_t range{};
        if (QG_TOPOL_range_vector(kernelFace, point, nullptr, &result, &range)) return false;
        tag_t surf = NULL_TAG;
        logical same = true;
        QG_FACE_ask_oriented_surf(kernelFace, &surf, &same);
        double uv[2] = {0, 0}, at[3], normal[3];
        QG_SURF_parameterise_vector(surf, range.end.vector, uv);
        QG_SURF_eval_with_normal(surf, uv[0], uv[1], 0, 0, false, at, normal);
        const double sign = same ? 1.0 : -1.0;
        const double dot = sign * (normal[0] * m[6] + normal[1] * m[7] + normal[2] * m[8]);
        return dot > MODL_ask_distance_tolerance();
    }
    return false;
}

// The divide datum faces the way the flip says, and the taper follows.
void orientDivide(EndCut* p, bool flip) {
    CONSTR_MNGMT_data_s data;
    CONSTR_MNGMT_init_data(&data);
    if (int code = DATUM_CONSTR_get_constraint_data(p->GetSlaveDivideDatum(), &data))
        ERROR_raise(kEndCutMethodSource, __LINE__, code, nullptr);
    if (data.reversed == flip) return;
    data.reversed = flip;
    if (int code = DATUM_CONSTR_replace_constraint_data(p->GetSlaveDivideDatum(), &data))
        ERROR_raise(kEndCutMethodSource, __LINE__, code, nullptr);
    FEATURE_RECORD* taper = Ship::OlderFeatureRecordOf(p->GetSlaveTaper());
    if (!taper) return;
    TAPER_data_s t = TAPER_ask(taper);
    if (t.direction) DIRR_flip_direction(t.direction);
    const bool ofEdges = flip ? TAPER_is_taper_of_edges(taper) : p->GetSlaveDivideFace() != NULL_TAG;
    if (ofEdges) t.flipFace = !t.flipFace;
    TAPER_edit(taper, t);
}

// A divide by a line takes the line across the end at the taper offset.
void moveDivideLine(EndCut* p, bool flip, double depth) {
    FEATURE_RECORD* divide = Ship::OlderFeatureRecordOf(p->GetSlaveDivideFace());
    if (!divide || !MODL_is_divide_feature(divide)) return;
    DIVIDE_FACE_data_s data = DIVIDE_FACE_ask(divide);
    double start[3], end[3];
    // Only a divide by a line: the builder's divides follow their datum plane.
    if (!data.tool || !CURVE_ask_line_ends(data.tool, start, end)) return;
    double o[3], m[9];
    if (!DATUM_CSYS_ask_placement(p->GetCoordSystem(), o, m)) return;
    const double s = flip ? -1.0 : 1.0;
    const double t = p->GetTaperOffset() ? EXP_ask_value_of_exp(p->GetTaperOffset()) : 0.0;
    for (int i = 0; i < 3; ++i) {
        start[i] = o[i] - 2 * depth * m[3 + i] + s * t * m[6 + i];
        end[i] = o[i] + 2 * depth * m[3 + i] + s * t * m[6 + i];
    }
    // The divide keeps its line object, which takes the new ends.
    CURVE_set_line_start(data.tool, start);
    CURVE_set_line_end(data.tool, end);
    UPDATE_log_entity_changed(OM_ask_object_tag(divide));
}

int EndCut_create_body(FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    EndCut* p = endCutParmsOf(record);
    // A lost face or edge leaves the slaves as they are.
    const bool faceAlive = p->TargetFaceAlive();
    if (p->PlacementEdgeAlive()) {
        FEATURE_RECORD* extrude = Ship::OlderFeatureRecordOf(p->GetSlaveExtrude());
        const bool extruded = faceAlive && extrude && SWEEP_is_an_extruded_frec(extrude);
        const bool hostExtrude = faceAlive && extrude && !extruded && EXTRUDE_ask_parms(extrude);
        // The extrusion's adjustment places the coordinate system itself.
        if (faceAlive && p->GetCoordSystem() && !extruded && !hostExtrude) followPlacement(p);
        Adjusted adjusted;
        if (extruded)
            adjusted = adjustExtrudedFeature(p, extrude);
        else if (hostExtrude)
            adjusted = adjustExtrude(p, extrude);
        if (adjusted.ran && p->GetSlaveDivideDatum()) {
            const bool flip = divideFlip(p, adjusted.body);
            orientDivide(p, flip);
            moveDivideLine(p, flip, adjusted.depth);
        }
    }
    // A taper that divides the face needs a positive offset.
    if (p->GetSlaveDivideFace() && p->GetTaperType() != EndCut::TAPER_TRIM_AND_EXTEND && p->GetTaperOffset() &&
        EXP_ask_value_of_exp(p->GetTaperOffset()) < 1e-10)
        ERROR_raise(kEndCutMethodSource, __LINE__, kEndCutTaperOffsetError, "Offset value must be greater than zero.");
    return 0;
}

int EndCut_ask_parents(FEATURE_RECORD* record, int mode, OM::Set* parents) {
    EndCut* p = endCutParmsOf(record);
    SHIP_add_tag_parents_to_set(p->GetPlacementEref() ? OM_ask_object_tag(p->GetPlacementEref()) : NULL_TAG, parents,
                                record, mode);
    SHIP_add_tag_parents_to_set(p->GetTargetFref() ? OM_ask_object_tag(p->GetTargetFref()) : NULL_TAG, parents, record,
                                mode);
    return 0;
}

int EndCut_ask_exps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** names, int* count) {
    EndCut* p = endCutParmsOf(record);
    std::vector<std::pair<EXP_expression*, const char*>> all = {{p->GetTaperAngle(), "Taper Angle"}};
    if (p->GetTaperType() != EndCut::TAPER_TRIM_AND_EXTEND) all.emplace_back(p->GetTaperOffset(), "Taper Offset");
    return Ship::OlderFeatureAskExps(all, exps, names, count);
}

// The slave's top faces carry the end cut's attributes.
void stampTopFaces(tag_t slave, const std::string& text, const std::string& size, const std::string& type) {
    FEATURE_RECORD* record = Ship::OlderFeatureRecordOf(slave);
    if (!record) return;
    for (tag_t face : FREC_ask_top_faces(record)) {
        if (!TAG_ask_pointer_of_tag(face)) continue;
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_PARAMETER", text.c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_SIZE", size.c_str());
        SHIP_UTILS_Set_Attr_Value_No_Update(face, "VUZ_TYPE", type.c_str());
    }
}

std::string customerDefault(const char* key) {
    std::string value;
    Ship::ReadCustomerDefault(key, &value);
    return value;
}

int EndCut_stamp(FEATURE_RECORD* record) {
    EndCut* p = endCutParmsOf(record);
    std::string text, size;
    // The sketch's name and attributes, else the defaults for a perpendicular end cut.
    if (p->GetSlaveSketch()) {
        char* name = nullptr;
        SHIPZR_get_string_attribute(SHIP_UTILS_get_sketch_rm_tag(p->GetSlaveSketch()), "SKETCH_NAME", &name);
        size = name ? name : "";
        SM_free(name);
        text = SHIP_LIBRARY_get_sketch_attrib_string(SKETCH_ask_feature(p->SlaveSketchOfFeature())).str();
    } else {
        text = customerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_value");
        size = customerDefault("PMAN_Steel_Features_perpendicular_end_cut_attr_size");
    }
    // A taper adds its angle and offset.
    if (p->GetSlaveTaper()) {
        const double angle = p->GetTaperAngle() ? EXP_ask_value_of_exp(p->GetTaperAngle()) : 0.0;
        const double offset = p->GetTaperOffset() ? EXP_ask_value_of_exp(p->GetTaperOffset()) : 0.0;
        text += ", " + customerDefault("PMAN_Steel_Features_end_cut_taper_angle_attr_label") + " = " +
                FormatC("%5.2f", angle) + ", " + customerDefault("PMAN_Steel_Features_end_cut_taper_offset_attr_label") +
                " = " + FormatC("%5.2f", offset);
    }
    // The faces of the extrusion and of the taper and divide carry them.
    const std::string type = customerDefault("PMAN_Ship_Feature_Identifier_End_Cut");
    if (p->GetSlaveSketch()) stampTopFaces(p->GetSlaveExtrude(), text, size, type);
    if (p->GetSlaveTaper()) {
        stampTopFaces(p->GetSlaveTaper(), text, size, type);
        stampTopFaces(p->GetSlaveDivideFace(), text, size, type);
    }
    return 0;
}

int EndCut_apply_feature(FEATURE_RECORD* record, int, int, int, OM::Set*) { return EndCut_stamp(record); }
int EndCut_post_update(FEATURE_RECORD* record) { return EndCut_stamp(record); }

// Parts saved before the coordinate system was listed among the datums get
// the mark now.
int EndCut_part_convert(FEATURE_RECORD* record, int) {
    FEATURE_RECORD* csys = Ship::OlderFeatureRecordOf(endCutParmsOf(record)->GetCoordSystem());
    if (csys && !FREC_has_datum_mark(csys)) FREC_set_datum_mark(csys, true);
    return 0;
}

bool EndCut_should_rollback(FEATURE_RECORD*) { return true; }

}  // namespace

void EndCut_init_method() {
    if (!g_endCutRegisterPending) return;
    const int c = Ship::EndCutClassId;
    FMI_set_create_body(c, &EndCut_create_body);
    FMI_set_ask_rm_children(c, &SHIP_FEATURE_ask_rm_children_empty);
    FMI_set_ask_parents(c, &EndCut_ask_parents);
    FMI_set_ask_name(c, &EndCutCallbacks::AskName);
    FMI_set_process_delete_links(c, &EndCutCallbacks::ProcessDeleteLinks);
    FMI_set_delete(c, &EndCutCallbacks::Delete);
    FMI_set_post_update(c, &EndCut_post_update);
    FMI_set_ask_exps(c, &EndCut_ask_exps);
    FMI_set_apply_feature(c, &EndCut_apply_feature);
    FMI_set_part_convert(c, &EndCut_part_convert);
    FMI_set_should_rollback_to_previous_state(c, &EndCut_should_rollback);
    Ship::OlderFeatureSetAttributes(c);
    g_endCutRegisterPending = false;
}
