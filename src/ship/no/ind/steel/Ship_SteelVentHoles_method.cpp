// The feature-method callbacks of the steel vent holes: on the second pass
// of an update the hole frames are worked out again and each slave
// extrusion is re-placed, re-aimed and re-limited; after the update the
// holes' faces are stamped for the manufacturing output. Missing inputs
// leave every hole as it was.
#include "ship/no/ind/steel/Ship_SteelVentHoles_method.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ship/no/ind/Ship_SteelVentHoles_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/steel/ship_steel_parents.h"
#include "ship/no/ind/steel/ship_vent_holes_common.h"
#include "vemo/cformat.h"
#include "vemo/diagnostic.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/om_set.h"
#include "vemo/sm.h"
#include "vemo/update.h"

using namespace Vemo;
using Vemo::Ship::OlderFeatureRecordOf;
using Vemo::Ship::SteelVentHoles;

namespace {

// Ties SteelVentHoles records to the feature-method interface through free functions that one init
// routine registers for the class id. The callbacks written here recover the parameters from the
// record they are given and work on those. The stored hole frames are the state shared between
// them: the create-body callback stores them and the post-update callback reads them back, so
// faces are stamped from the last stored frames and not from a fresh calculation. The remaining
// callbacks answer what the feature depends on, which expressions it offers, which children it
// reports and what is deleted along with it.
const char kSteelVentHolesMethodSource[] = "src/ship/no/ind/Ship_SteelVentHoles_method";
// A named array because it serves as a template argument of the callbacks below, where the
// language does not accept a string literal.
const char kSteelVentHolesName[] = "SteelVentHoles";
using SteelVentHolesCallbacks =
    Ship::OlderFeatureCallbacks<SteelVentHoles, kSteelVentHolesName, kSteelVentHolesMethodSource>;
// The pass of an update on which the holes are placed.
const int kVentHolesPlacementPass = 2;

// Set until the callbacks are registered.
bool g_steelVentHolesRegisterPending = true;

SteelVentHoles* steelVentHolesOf(FEATURE_RECORD* record) { return SteelVentHolesCallbacks::ParmsOf(record); }

// Makes no body of its own, so the out value is cleared before any test. Each early return gives
// 0: another pass, no slave sketch or invalid inputs count as success and end before a frame is
// stored or an extrusion is touched.
int SteelVentHoles_create_body(FEATURE_RECORD* record, int pass, int* body) {
    if (body) *body = 0;
    SteelVentHoles* p = steelVentHolesOf(record);
    if (pass != kVentHolesPlacementPass || !p->GetSlaveSketch()) return 0;
    if (!p->ArePlacementInputsValid()) return 0;
    std::vector<double> origins, xs, ys;
    const int holes = p->ComputeFrames(&origins, &xs, &ys);
    const int cuts = p->GetSlaveExtrudeCount();
    // The smaller count bounds the indexes below. With 5 holes and 3 cuts, frames 0 to 2 are
    // stored and placed and two holes get no cut; with 3 holes and 5 cuts, the last two extrusions
    // are not touched.
    const int n = std::min(holes, cuts);
    // The update only re-places the cuts there are; adding or removing cuts
    // is the builder's work. A different count is told on the record rather
    // than left unseen: holes without a cut, or cuts left where they were.
    if (holes != cuts)
        FREC_log_diagnostic(record, 0,
                            FormatC("The vent holes place %d holes but have %d cuts; edit the vent holes to match "
                                    "their cuts to the holes.",
                                    holes, cuts)
                                .c_str(),
                            Diagnostic::TYPE_WARNING);
    // Frame i belongs to slave extrusion i. A frame is handed over even when the loop below skips
    // that extrusion, which keeps the two lists in step for the post-update callback.
    p->StoreFrames(n, origins, xs, ys);
    const tag_t sketch = p->SlaveSketchOfFeature();
    const std::vector<tag_t> faces = p->TargetFaces();
    for (int i = 0; i < n; ++i) {
        FEATURE_RECORD* extrude = OlderFeatureRecordOf(p->GetSlaveExtrude(i));
        if (!extrude) continue;
        // The arrays are flat with three doubles a hole, so hole 2 starts at element 6 and takes
        // elements 6, 7 and 8 of each.
        const double* o = &origins[3 * i];
        const double* x = &xs[3 * i];
        const double* y = &ys[3 * i];
        double z[3];
        Ship::VentHoleZ(x, y, z);
        // One sketch serves all the holes: its curves are moved into this hole's frame and go into
        // the section of this hole's own extrusion.
        SHIP_STEEL_update_section_with_transformed_sketch_curves(sketch, x, y, z, o,
                                                                 Ship::OlderFeatureExtrudeSection(extrude));
        const Ship::VentHoleCut cut = Ship::VentHoleCutAt(faces, sketch, o, x, y, false);
        // The limits overshoot the span from offset to offset plus thickness by one thickness at
        // either end. With offset 5 and thickness 10 the span is 5 to 15 and the limits are -5 and
        // 25.
        Ship::OlderFeatureAimExtrude(extrude, z, cut.offset - cut.thickness, cut.offset + 2 * cut.thickness);
    }
    return 0;
}

// Adds the system expressions of the slave extrusions and leaves out their other expressions. A
// set is created only when the caller's slot is empty, so children collected earlier stay in it.
int SteelVentHoles_ask_rm_children(FEATURE_RECORD* record, OM::Set** children) {
    return Ship::OlderFeatureGuard(kSteelVentHolesMethodSource, __LINE__, true, [&] {
        if (!children) return;
        if (!*children) *children = OM::OM_create_set();
        for (tag_t slave : steelVentHolesOf(record)->SlaveExtrudes()) {
            FEATURE_RECORD* extrude = OlderFeatureRecordOf(slave);
            if (!extrude) continue;
            EXP_expression** exps = nullptr;
            TEXT_p_t* names = nullptr;
            int count = 0;
            // Both arrays and the name texts are released here after use, the texts before the
            // array that holds them. The expressions themselves are only looked at and not freed.
            FMI_invoke_ask_exps(extrude, &exps, &names, &count);
            for (int i = 0; i < count; ++i) {
                if (exps[i] && EXP_is_system(exps[i])) (*children)->Insert(OM_ask_object_tag(exps[i]));
                if (names) TEXT_free(names[i]);
            }
            SM_free(exps);
            SM_free(names);
        }
    });
}

// Parents are gathered from the face reference objects and the guide section, not from the faces
// found through them. Empty face entries and a missing guide are skipped, and the mode is passed
// on unchanged.
int SteelVentHoles_ask_parents(FEATURE_RECORD* record, int mode, OM::Set* parents) {
    SteelVentHoles* p = steelVentHolesOf(record);
    for (int i = 0; i < p->GetTargetFaceCount(); ++i)
        if (FACE_REFERENCE* reference = p->GetTargetFref(i))
            SHIP_add_tag_parents_to_set(OM_ask_object_tag(reference), parents, record, mode);
    if (SC_section* guide = p->GetSectionGuide())
        SHIP_add_tag_parents_to_set(OM_ask_object_tag(guide), parents, record, mode);
    Ship::CutoutAddLineParents(p->GetStartTrimRef(), parents, record, mode);
    Ship::CutoutAddLineParents(p->GetEndTrimRef(), parents, record, mode);
    return 0;
}

// The list follows the spacing settings. Without equal spacing it has five entries; with equal
// spacing but no symmetric offset it has four, as the vent spacing drops out; with both it has
// only the guide offset and the angle.
int SteelVentHoles_ask_exps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** names, int* count) {
    SteelVentHoles* p = steelVentHolesOf(record);
    std::vector<std::pair<EXP_expression*, const char*>> all = {{p->GetGuideOffset(), "Section Guide Offset"},
                                                                 {p->GetAngularDim(), "Angle"}};
    if (!p->GetEqualSpacing()) {
        all.emplace_back(p->GetOnPathStartOffset(), "Start Offset");
        all.emplace_back(p->GetOnPathEndOffset(), "End Offset");
        all.emplace_back(p->GetVentSpacing(), "Vent Spacing");
    } else if (!p->GetSymmetricOffset()) {
        all.emplace_back(p->GetOnPathStartOffset(), "Start Offset");
        all.emplace_back(p->GetOnPathEndOffset(), "End Offset");
    }
    return Ship::OlderFeatureAskExps(all, exps, names, count);
}

int SteelVentHoles_process_delete_links(FEATURE_RECORD* record, bool deleting, OM::Set* toDelete) {
    SteelVentHoles* p = steelVentHolesOf(record);
    // The shared handling of the slave extrusions runs first, and its code is returned whatever is
    // done about the guide. A code other than 0 also keeps the guide from being logged for
    // deletion.
    const int code = Ship::OlderFeatureProcessDeleteLinks(record, deleting, toDelete, p->SlaveExtrudes(),
                                                          kSteelVentHolesMethodSource);
    // The guide goes only with the vent holes themselves.
    if (code == 0 && deleting && toDelete && toDelete->Contains(OM_ask_object_tag(record)) && p->GetSectionGuide())
        UPDATE_log_object_to_delete(OM_ask_object_tag(p->GetSectionGuide()));
    return code;
}

}  // namespace

int SteelVentHoles_post_update(FEATURE_RECORD* record) {
    SteelVentHoles* p = steelVentHolesOf(record);
    FEATURE_RECORD* sketch = OlderFeatureRecordOf(p->GetSlaveSketch());
    if (!sketch) return 0;
    // Frames and extrusions are counted separately and can differ, so the smaller count keeps the
    // index valid in both lists.
    const int n = std::min(p->GetNumVentOrigins(), p->GetSlaveExtrudeCount());
    for (int i = 0; i < n; ++i) {
        Math::Point3 o;
        Math::Vector3 x, y;
        p->GetVentOrigin(i, o);
        p->GetVentXVec(i, x);
        p->GetVentYVec(i, y);
        const double origin[3] = {o.x, o.y, o.z}, xa[3] = {x.x, x.y, x.z}, ya[3] = {y.x, y.y, y.z};
        Ship::VentHoleStampFaces(p->GetSlaveExtrude(i), sketch, origin, xa, ya);
    }
    return 0;
}

void SteelVentHoles_init_method() {
    // The flag is cleared only after the last registration, so a run broken off by an error would
    // start again from the top on the next call.
    if (!g_steelVentHolesRegisterPending) return;
    const int c = Ship::SteelVentHolesClassId;
    FMI_set_create_body(c, &SteelVentHoles_create_body);
    FMI_set_ask_rm_children(c, &SteelVentHoles_ask_rm_children);
    FMI_set_ask_parents(c, &SteelVentHoles_ask_parents);
    // The name and delete callbacks come from the shared template, instantiated with this
    // feature's name and source; the others set here are the functions above.
    FMI_set_ask_name(c, &SteelVentHolesCallbacks::AskName);
    FMI_set_process_delete_links(c, &SteelVentHoles_process_delete_links);
    FMI_set_delete(c, &SteelVentHolesCallbacks::Delete);
    FMI_set_post_update(c, &SteelVentHoles_post_update);
    FMI_set_ask_exps(c, &SteelVentHoles_ask_exps);
    Ship::OlderFeatureSetAttributes(c);
    g_steelVentHolesRegisterPending = false;
}
