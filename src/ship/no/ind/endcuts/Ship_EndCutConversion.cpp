// The conversion functions the older features share (see the header).
#include "ship/no/ind/endcuts/Ship_EndCutConversion.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ShipEndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_EndCut_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "ship/no/ind/steel/ship_conversion_children.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/extrude.h"
#include "vemo/feature_slaves.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/profile.h"
#include "vemo/sm.h"
#include "vemo/sweep_extruded.h"
#include "vemo/update.h"
#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/rule_value.h"
#include "vemo/sketch_feature.h"
#include "vemo/text.h"
#include "vemo/ustring.h"

using namespace Vemo;

namespace {

bool coordinates(const ZRK_value_s* v, double out[3]) {
    if (!v) return false;
    // The kind is compared only after strip_owner, as the stored value can carry more than the
    // bare kind. On a false return the output is left unwritten.
    const int kind = strip_owner(v->kind);
    if ((kind != ZRK_KIND_POINT && kind != ZRK_KIND_VECTOR) || !v->payload.coords) return false;
    for (int i = 0; i < 3; ++i) out[i] = v->payload.coords[i];
    return true;
}

}  // namespace

tag_t SHIP_CONVERSION_find_library_sketch(const char* name, int libraryKind, const char* featureSetName) {
    // The default sketches of this library kind are asked for first, because the search below
    // looks only in a feature set of the work part.
    SHIP_LIBRARY_get_default_part_sketches(libraryKind);
    return SHIP_CONVERSION_find_sketch_in_set(name, featureSetName);
}

tag_t SHIP_CONVERSION_find_sketch_in_set(const char* name, const char* featureSetName) {
    PART_part* work = CONTEXT_ask_work_part();
    FEATURE_RECORD* set = work && featureSetName
                              ? FREC_ask_frec_from_name(PART_ask_cm_part_of_part_p(work), featureSetName)
                              : nullptr;
    if (!set || !name) return NULL_TAG;
    for (FEATURE_RECORD* member : FSET_ask_group_members(set)) {
        const tag_t feature = OM_ask_object_tag(member);
        const tag_t sketch = SKETCH_ask_sketch_of_feature(feature);
        // A member counts only if it leads to a sketch that is a separate object; one that gives
        // back nothing or itself is passed over.
        if (!sketch || sketch == feature) continue;
        // Marked copies are skipped so that a sketch copied for some feature is not taken for the
        // library original.
        if (SHIP_UTILS_zantag_has_attribute_value(feature, "MK_TYPE", "COPY")) continue;
        UString sketchName;
        // The name is matched exactly, case included, and the first match in member order wins
        // when several share it.
        if (Ship::SHIP_UTILS_GetAttributeValue(feature, "SKETCH_NAME", &sketchName) &&
            std::strcmp(sketchName.utf8_str(), name) == 0)
            return sketch;
    }
    return NULL_TAG;
}

tag_t SHIP_CONVERSION_create_datum_csys(const double origin[3], const double x[3], const double y[3]) {
    tag_t xform = XFORM_create_doubles(origin, x, y, 1.0);
    return DATUM_CSYS_create_feature(CSYSTEM_xform_create(xform));
}

void SHIP_END_CUT_offset_plane_data(tag_t csysFeature, EXP_expression* offset, bool reversed,
                                    CONSTR_MNGMT_data_s* data) {
    // The offset is measured from the XY plane of the coordinate system. Using at() makes a
    // feature with too few components throw instead of reading past the end.
    const tag_t plane = DATUM_CSYS__ask_feature_components(csysFeature).at(DATUM_CSYS_COMPONENT_XY_PLANE);
    // Initialising has to come first, because the constraint and plane kinds are added to the data
    // it prepares.
    CONSTR_MNGMT_init_data(data);
    CONSTR_MNGMT_constraint_s constraint;
    constraint.kind = CONSTR_KIND_DISTANCE;
    constraint.subkind = CONSTR_SUBKIND_FACE;
    constraint.reference = DATUM_CSYS_ask_fref_of_dplane(csysFeature, plane);
    // Without an offset expression the constraint carries a null tag and its formula is not set.
    constraint.expression = offset ? OM_ask_object_tag(offset) : NULL_TAG;
    // The formula is taken whole, however long.
    if (offset) constraint.formula = EXP_ask_rhs(offset);
    data->constraints.push_back(constraint);
    data->planeKind = CONSTR_PLANE_KIND_OFFSET;
    data->planeSubkind = CONSTR_PLANE_SUBKIND_OFFSET;
    data->reversed = reversed;
}

tag_t SHIP_CONVERSION_create_angled_datum_plane(tag_t csysFeature, EXP_expression* offset) {
    CONSTR_MNGMT_data_s data;
    SHIP_END_CUT_offset_plane_data(csysFeature, offset, false, &data);
    double point[3], matrix[9];
    // The constraint is evaluated before the plane is created, since the plane needs the resulting
    // point and matrix. A failing constraint therefore raises with no plane left behind.
    if (int code = CONSTR_MNGMT_plane_evaluate(&data, point, matrix)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return DATUM_CONSTR_plane_create_feature(DPLANE_create_doubles(point, matrix), &data);
}

// Returns 0 on success, the evaluator's code when the rule fails, and -1 when it evaluates to
// something other than a list starting with three points or vectors. The outputs change only on
// success, so callers can preset a default frame.
int SHIP_CONVERSION_ask_rule_csys(const char* rule, double origin[3], double x[3], double y[3]) {
    TEXT_p_t text = TEXT_create(rule ? rule : "");
    ZRK_value_s* value = nullptr;
    const int code = SHIPZR_evaluate_rule_to_value(text, &value);
    TEXT_free(text);
    if (code) {
        // The failure is reported through the return code, so the pending rule error is cleared
        // here and does not linger for later evaluations.
        KBL_clear_error();
        KBL_free_value(value);
        return code;
    }
    int result = -1;
    if (value && strip_owner(value->kind) == ZRK_KIND_LIST) {
        double o[3], xa[3], ya[3];
        ZRK_list_s* list = value->payload.list;
        // List items count from 1: origin, x axis, y axis. They go into local arrays first, so a
        // list with a good origin and a bad axis does not leave the caller with a mixed frame.
        if (coordinates(KBL_list_nth(list, 1), o) && coordinates(KBL_list_nth(list, 2), xa) &&
            coordinates(KBL_list_nth(list, 3), ya)) {
            for (int i = 0; i < 3; ++i) {
                origin[i] = o[i];
                x[i] = xa[i];
                y[i] = ya[i];
            }
            result = 0;
        }
    }
    KBL_free_value(value);
    return result;
}

// --- the older end cut from a rule-language end cut ----------------------------------------

namespace Vemo {
namespace Ship {

namespace {

const char kEndCutConversionSource[] = "src/ship/no/ind/Ship_EndCutConversion";

}  // namespace

// Works in a fixed order: read the old children by rule, build the new coordinate system, divide
// datum and sketch copy, release the old children that are not kept, then set the fields and
// attach the slaves. The reading has to come before the release, because the rules reach the
// children through the owner. Without an owning record nothing changes.
void EndCut::ConvertZrParms() {
    FEATURE_RECORD* owner = AskOwningRecord();
    if (!owner) return;
    std::string chain, instance;
    OlderFeatureRuleNames(owner, &chain, &instance);

    // The target face and placement edge.
    const tag_t face = OlderFeatureRuleChild(chain + "face:");
    // The child can be a face reference already or a displayed face. One that resolves as a
    // reference is used as it stands, and otherwise its reference is looked up. A missing face
    // clears the field here instead of raising.
    const tag_t faceRef = face && FACEREF_ask_face(face) ? face : (face ? MOD_UI_ask_fref_of_disp_entity(face) : NULL_TAG);
    SetTargetFref(faceRef ? static_cast<FACE_REFERENCE*>(TAG_ask_pointer_of_tag(faceRef)) : nullptr);
    const tag_t edge = OlderFeatureRuleChild(chain + "edge:");
    const tag_t edgeRef = edge && EDGEREF_ask_edge(edge) ? edge : (edge ? MOD_UI_ask_ref_of_disp_entity(edge) : NULL_TAG);
    // The reference must resolve to an edge before it is stored. One that does not is stored as
    // null, which PlacementEdgeAlive later treats as a cut without a placement edge.
    SetPlacementEref(edgeRef && EDGEREF_ask_edge(edgeRef) ? static_cast<EDGE_REFERENCE*>(TAG_ask_pointer_of_tag(edgeRef))
                                                          : nullptr);
    // The coordinate system from the stored frame.
    double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    // The result is not tested: when the rule gives no frame, the origin and world axes set above
    // are used.
    SHIP_CONVERSION_ask_rule_csys((chain + "storedsketchcsys:").c_str(), origin, x, y);
    const tag_t csys = SHIP_CONVERSION_create_datum_csys(origin, x, y);
    // The taper expressions and the divide datum.
    EXP_expression* taperOffset = SHIPZR_ask_zr_expression(instance.c_str(), "StartTaperOffset");
    EXP_expression* taperAngle = SHIPZR_ask_zr_expression(instance.c_str(), "StartTaperAngle");
    // The divide datum is tied to the new coordinate system and takes its distance from the taper
    // offset expression, so both must exist by now.
    const tag_t divideDatum = SHIP_CONVERSION_create_angled_datum_plane(csys, taperOffset);
    // The sketch.
    tag_t sketchFeature = NULL_TAG;
    const std::string sketchName = OlderFeatureRuleString(chain + "sketchName:");
    const tag_t library = SHIP_CONVERSION_find_library_sketch(sketchName.c_str(), 3, "RAREVIRE_ENDCUT_LIB");
    // With no library sketch of that name the conversion goes on: the sketch field becomes null
    // and the extrude keeps its section as it is.
    if (library) {
        // The stored values are applied to a copy, so the shared library sketch keeps its own
        // dimensions.
        sketchFeature = CopySketchForConversion(library);
        // The stored sketch values: each pair's value goes into the sketch's
        // expressions with the pair's comment.
        const tag_t sketch = SKETCH_ask_sketch_of_feature(sketchFeature);
        SHIP_CONVERSION_apply_sketch_values(sketch, OlderFeatureRuleInteger(chain + "nStartEndCutExps:"),
                                            (chain + "startEndCutExps:").c_str());
    }
    // The extrude, its section rebuilt from the copy in the frame.
    tag_t extrude = OlderFeatureRuleChild(chain + "newStartEndCut:extrude:");
    // The extrude is looked for inside the newer nested cut first; only without one is the
    // startEndCut child itself taken as the extrude.
    if (!extrude) extrude = OlderFeatureRuleChild(chain + "startEndCut:");
    if (FEATURE_RECORD* e = OlderFeatureRecordOf(extrude)) {
        tag_t section = NULL_TAG;
        if (SWEEP_is_an_extruded_frec(e)) {
            // A profile made before sections gets one holding its curves.
            CM_profile* profile = SWEEP_ask_profile(e);
            const double tolerance = MODL_ask_distance_tolerance();
            // Only a profile without a section is converted, and a failure raises before any old
            // child is released or any slave field is set.
            if (!SHIP_UTILS_get_section_builder_of_profile(profile))
                if (int code = CMP_cnvt_old_profile_by_add_section(profile, tolerance, tolerance,
                                                                   MODL_ask_angle_tolerance()))
                    ERROR_raise(kEndCutConversionSource, __LINE__, code, nullptr);
            // Asked for again because the conversion above may just have added the section.
            section = SHIP_UTILS_get_section_builder_of_profile(profile);
        } else if (EXTRUDE_parms* parms = EXTRUDE_ask_parms(e)) {
            section = EXTRUDE_ask_section(parms);
        }
        // The rule stores only two axes, so z is their cross product: x (1, 0, 0) and y (0, 1, 0)
        // give (0, 0, 1). It has unit length only if x and y are perpendicular unit vectors.
        const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2], x[0] * y[1] - x[1] * y[0]};
        if (sketchFeature && section)
            SHIP_STEEL_update_legacy_section_with_transformed_sketch_curves(
                SKETCH_ask_sketch_of_feature(sketchFeature), x, y, z, origin, section);
    }
    // The other slaves and what is kept.
    const tag_t offsetFace = OlderFeatureRuleChild(chain + "newStartEndCut:faceOffset:");
    const tag_t boolean = OlderFeatureRuleChild(chain + "newStartEndCut:boolean:");
    const tag_t divideFace = OlderFeatureRuleChild(chain + "newStartEndCut:splitFaces:");
    const tag_t taper = OlderFeatureRuleChild(chain + "newStartEndCut:taper:");
    const int taperType = OlderFeatureRuleInteger(chain + "taperTypeInt:");
    // Tags in this set survive the release below. Null tags are left out, since each of these
    // children may be absent.
    std::set<tag_t> keep;
    for (tag_t t : {offsetFace, sketchFeature, extrude, divideFace, taper})
        if (t) keep.insert(t);
    // The boolean is kept only along with an extrude, because it is attached beneath the extrude
    // at the end.
    if (extrude && boolean) keep.insert(boolean);
    // The old slaves are released.
    SHIP_CONVERSION_release_zr_children(OlderFeatureRecordOf(OlderFeatureRuleChild(chain + "newStartEndCut:")), keep);
    // The owner's children are released second, as the nested cut in the call above is itself
    // found through the owner's rules.
    SHIP_CONVERSION_release_zr_children(owner, keep);
    // The fields.
    SetSlaveSketch(sketchFeature);
    // The cut now points at the coordinate system built from the stored frame, the same one the
    // divide datum was measured from.
    SetCoordSystem(csys);
    SetSlaveOffsetFace(offsetFace);
    SetSlaveExtrude(extrude);
    SetSlaveDivideDatum(divideDatum);
    SetSlaveDivideFace(divideFace);
    SetSlaveTaper(taper);
    SetTaperType(taperType);
    SetTaperAngle(taperAngle);
    SetTaperOffset(taperOffset);
    // The slaves, in order, with their settings.
    // tag, shown, third setting cleared; no marks
    OlderFeatureAttachSlaves(owner, {{csys, false, true, false, false},
                                     {offsetFace, false, false, false, false},
                                     {sketchFeature, true, false, false, false},
                                     {extrude, false, false, false, false},
                                     {divideDatum, false, false, false, false},
                                     {divideFace, false, false, false, false},
                                     {taper, false, false, false, false}});
    // The boolean becomes a slave of the extrude and not of the end cut, so it is missing from the
    // list above. Both records must exist for the link to be made.
    if (FEATURE_RECORD* b = OlderFeatureRecordOf(boolean); b && OlderFeatureRecordOf(extrude)) {
        FREC_add_slave_feature(OlderFeatureRecordOf(extrude), b, true);
        FREC_set_slave_setting(b, 1, false);
        FREC_set_slave_setting(b, 2, false);
    }
}

// The shared routine is given two callbacks: one fills this object's fields from the rules, the
// other creates an end-cut builder for a part and record. The third parameter is not used.
void EndCut::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    OlderFeatureConvertParms(
        this, oldParms, record, [this] { ConvertZrParms(); },
        [](CM_part* part, FEATURE_RECORD* r) { return ShipJA::ShipEndCutBuilderFactory::Create(part, r); },
        kEndCutConversionSource);
}

}  // namespace Ship
}  // namespace Vemo
