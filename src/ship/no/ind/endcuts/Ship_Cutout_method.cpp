// The feature-method callbacks of the older cutout: on every update its
// slave extrusion follows the placement of its sketch on the plate face, and
// afterwards the faces of the cut carry the sketch's dimensions.
#include "ship/no/ind/endcuts/Ship_Cutout_method.h"

#include <string>

#include "ship/no/ind/Ship_Cutout_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "ship/no/ind/steel/ship_steel_parents.h"
#include "vemo/cformat.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/om_set.h"

using namespace Vemo;
using Vemo::Ship::Cutout;
using Vemo::Ship::OlderFeatureRecordOf;

namespace {

// Connects the older cutout to the feature modeller through plain callbacks that fetch the Cutout
// parameters from the record. Cutout_init_method registers them for the cutout's class id. On an
// update Cutout_create_body moves the sketch and adjusts the slave extrusion, and
// Cutout_post_update then labels the faces that extrusion cut. Cutout_ask_parents reports the same
// lines, face and coordinate system that the placement reads.
const char kCutoutMethodSource[] = "src/ship/no/ind/Ship_Cutout_method";
// A named array, because a string literal cannot be a template argument for the callbacks below.
const char kCutoutName[] = "Cutout";
using CutoutCallbacks = Ship::OlderFeatureCallbacks<Cutout, kCutoutName, kCutoutMethodSource>;

// Set until the callbacks are registered.
bool g_cutoutRegisterPending = true;

Cutout* cutoutParmsOf(FEATURE_RECORD* record) { return CutoutCallbacks::ParmsOf(record); }

// Reports no body of its own, as the cutting is left to the slave extrusion, and returns 0 on each
// path.
int Cutout_create_body(FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    Cutout* p = cutoutParmsOf(record);
    FEATURE_RECORD* extrude = OlderFeatureRecordOf(p->GetSlaveExtrude());
    // A placement that no longer holds leaves the extrusion where it was.
    if (!extrude || !p->IsPlacementValid()) return 0;
    EXTRUDE_parms* parms = EXTRUDE_ask_parms(extrude);
    // Checked before the sketch is moved, so a slave that is no extrusion leaves everything
    // unchanged.
    if (!parms) return 0;
    double depth = 0, offset = 0;
    tag_t target = NULL_TAG;
    // Fills the section and sets depth and offset, which the limits below depend on.
    const Math::Vector3 z = p->TranslateSketch(&depth, &offset, &target, EXTRUDE_ask_section(parms));
    const double d[3] = {z.x, z.y, z.z};
    Ship::OlderFeatureSetExtrudeDirection(extrude, d);
    // One depth is added before the cut and one beyond it: depth 8 and offset 2 give -6.000000 to
    // 18.000000.
    const std::string start = FormatC("%f", offset - depth), end = FormatC("%f", offset + 2 * depth);
    SHIP_UTILS_update_mswp_parms_limits(start.c_str(), end.c_str(), parms);
    // The changes above were made to the extrusion's inputs, so it must be marked for rebuilding.
    FREC_mark_out_of_date(extrude);
    return 0;
}

// What is added here decides which changes reach the cutout. A reference used by the placement but
// left out would not make it follow.
int Cutout_ask_parents(FEATURE_RECORD* record, int mode, OM::Set* parents) {
    Cutout* p = cutoutParmsOf(record);
    Ship::CutoutAddLineParents(p->GetLine1Ref(), parents, record, mode);
    Ship::CutoutAddLineParents(p->GetLine2Ref(), parents, record, mode);
    // The parent is the stored face reference, not the face that GetTargetFace finds through it.
    SHIP_add_tag_parents_to_set(p->GetTargetFref() ? OM_ask_object_tag(p->GetTargetFref()) : NULL_TAG, parents, record,
                                mode);
    SHIP_add_tag_parents_to_set(p->GetCoordSystem(), parents, record, mode);
    return 0;
}

// The labels differ from those of Cutout2Parms, which calls the same values linear offsets and
// angular dimension.
int Cutout_ask_exps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** names, int* count) {
    Cutout* p = cutoutParmsOf(record);
    return Ship::OlderFeatureAskExps({{p->GetLinearOffset1(), "Edge 1 Offset"},
                                      {p->GetLinearOffset2(), "Edge 2 Offset"},
                                      {p->GetAngularDim(), "Angle"}},
                                     exps, names, count);
}

// The faces the extrusion cut carry the sketch's dimensions as their type.
int Cutout_post_update(FEATURE_RECORD* record) {
    Cutout* p = cutoutParmsOf(record);
    FEATURE_RECORD* sketch = OlderFeatureRecordOf(p->GetSlaveSketch());
    FEATURE_RECORD* extrude = OlderFeatureRecordOf(p->GetSlaveExtrude());
    // The sketch supplies the text and the extrusion the faces, so both are needed; otherwise old
    // labels stay.
    if (!sketch || !extrude) return 0;
    const std::vector<tag_t> faces = FREC_ask_top_faces(extrude);
    if (faces.empty()) return 0;
    // Built once, after the check for faces, because each face gets the same text.
    const std::string text = SHIP_LIBRARY_get_sketch_attrib_string(sketch).str();
    for (tag_t face : faces)
        if (face && TAG_ask_pointer_of_tag(face)) SHIP_UTILS_Set_Attr_Value_No_Update(face, "MK_TYPE", text.c_str());
    return 0;
}

// The answer is the same for each record and does not depend on the cutout's state.
bool Cutout_should_rollback(FEATURE_RECORD*) { return true; }

}  // namespace

// A second call returns at once, so callers need not keep track of whether it has run.
void Cutout_init_method() {
    if (!g_cutoutRegisterPending) return;
    const int c = Ship::CutoutClassId;
    FMI_set_create_body(c, &Cutout_create_body);
    FMI_set_ask_rm_children(c, &SHIP_FEATURE_ask_rm_children_empty);
    FMI_set_ask_parents(c, &Cutout_ask_parents);
    FMI_set_ask_name(c, &CutoutCallbacks::AskName);
    FMI_set_process_delete_links(c, &CutoutCallbacks::ProcessDeleteLinks);
    FMI_set_delete(c, &CutoutCallbacks::Delete);
    FMI_set_post_update(c, &Cutout_post_update);
    FMI_set_ask_exps(c, &Cutout_ask_exps);
    FMI_set_should_rollback_to_previous_state(c, &Cutout_should_rollback);
    Ship::OlderFeatureSetAttributes(c);
    // Cleared last, so a registration broken off by an exception is done again in full on the next
    // call.
    g_cutoutRegisterPending = false;
}
