// The feature-method callbacks of the older weld cut: on every update after
// the first pass its slave extrusion follows the placement of its sketch
// (the corner's angle measurement re-aimed first), and afterwards the faces
// of the cut carry the sketch's dimensions. Missing inputs or slaves leave
// everything as it was.
#include "ship/no/ind/steel/Ship_WeldCut_method.h"

#include <string>
#include <vector>

#include "ship/no/ind/Ship_WeldCut_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_weld_cut.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library_sketch.h"
#include "ship/no/ind/steel/ship_steel_parents.h"
#include "vemo/diagnostic.h"
#include "vemo/feature.h"
#include "vemo/measure.h"
#include "vemo/modeling.h"
#include "vemo/om_set.h"

using namespace Vemo;
using Vemo::Ship::OlderFeatureRecordOf;
using Vemo::Ship::WeldCut;

namespace {

const char kWeldCutMethodSource[] = "src/ship/no/ind/Ship_WeldCut_method";
const char kWeldCutName[] = "WeldCut";
using WeldCutCallbacks = Ship::OlderFeatureCallbacks<WeldCut, kWeldCutName, kWeldCutMethodSource>;

// Set until the callbacks are registered.
bool g_weldCutRegisterPending = true;

WeldCut* weldCutOf(FEATURE_RECORD* record) { return WeldCutCallbacks::ParmsOf(record); }

int WeldCut_create_body(FEATURE_RECORD* record, int pass, int* body) {
    if (body) *body = 0;
    // The first pass comes before the plate is built: nothing to place on.
    if (pass == 1) return 0;
    WeldCut* p = weldCutOf(record);
    if (!p->HasPlacementInputs()) return 0;
    FEATURE_RECORD* extrude = OlderFeatureRecordOf(p->GetSlaveExtrude());
    if (!extrude) return 0;
    if (const tag_t measure = p->GetSlaveMeasure()) {
        tag_t first = NULL_TAG, second = NULL_TAG;
        if (SHIP_WELD_CUT_find_two_edges_of_corner_point(p->GetWeldLocation(), &first, &second))
            MEASURE_edit_angle_feature(measure, first, second);
    }
    double thickness = 0, offset = 0;
    tag_t target = NULL_TAG;
    bool cornerLost = false;
    const Math::Vector3 z =
        p->TranslateSketch(&thickness, &offset, &target, Ship::OlderFeatureExtrudeSection(extrude), &cornerLost);
    // The record says its cut is where it was last placed rather than
    // looking current: told by the update only, not by the builder's own
    // placing.
    if (cornerLost)
        FREC_log_diagnostic(record, 0,
                            "The corner of the weld location was not found; the weld cut stays where it was last "
                            "placed.",
                            Diagnostic::TYPE_WARNING);
    const double d[3] = {z.x, z.y, z.z};
    Ship::OlderFeatureAimExtrude(extrude, d, offset - thickness, offset + 2 * thickness);
    return 0;
}

int WeldCut_ask_parents(FEATURE_RECORD* record, int mode, OM::Set* parents) {
    WeldCut* p = weldCutOf(record);
    SHIP_add_tag_parents_to_set(p->GetWeldLocation(), parents, record, mode);
    Ship::CutoutAddLineParents(p->GetGuideCurveRef(), parents, record, mode);
    SHIP_add_tag_parents_to_set(p->GetTargetFref() ? OM_ask_object_tag(p->GetTargetFref()) : NULL_TAG, parents,
                                record, mode);
    SHIP_add_tag_parents_to_set(p->GetCoordSystem(), parents, record, mode);
    return 0;
}

// The faces the extrusion cut carry the sketch's dimensions as their type.
int WeldCut_post_update(FEATURE_RECORD* record) {
    WeldCut* p = weldCutOf(record);
    FEATURE_RECORD* sketch = OlderFeatureRecordOf(p->GetSlaveSketch());
    FEATURE_RECORD* extrude = OlderFeatureRecordOf(p->GetSlaveExtrude());
    if (!sketch || !extrude) return 0;
    const std::vector<tag_t> faces = FREC_ask_top_faces(extrude);
    if (faces.empty()) return 0;
    const std::string text = SHIP_LIBRARY_get_sketch_attrib_string(sketch).str();
    for (tag_t face : faces)
        if (face && TAG_ask_pointer_of_tag(face)) SHIP_UTILS_Set_Attr_Value_No_Update(face, "MK_TYPE", text.c_str());
    return 0;
}

bool WeldCut_should_rollback(FEATURE_RECORD*) { return true; }

}  // namespace

void WeldCut_init_method() {
    if (!g_weldCutRegisterPending) return;
    const int c = Ship::WeldCutClassId;
    FMI_set_create_body(c, &WeldCut_create_body);
    FMI_set_ask_rm_children(c, &SHIP_ask_no_rm_children);
    FMI_set_ask_parents(c, &WeldCut_ask_parents);
    FMI_set_ask_name(c, &WeldCutCallbacks::AskName);
    FMI_set_process_delete_links(c, &WeldCutCallbacks::ProcessDeleteLinks);
    FMI_set_delete(c, &WeldCutCallbacks::Delete);
    FMI_set_post_update(c, &WeldCut_post_update);
    FMI_set_should_rollback_to_previous_state(c, &WeldCut_should_rollback);
    Ship::OlderFeatureSetAttributes(c);
    g_weldCutRegisterPending = false;
}
