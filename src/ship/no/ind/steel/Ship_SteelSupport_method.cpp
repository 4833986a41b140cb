// The feature-method callbacks of the steel support: on every update its
// three slave extrusions follow the placement inputs (the main section and
// the caps re-placed, the extrusions re-aimed and re-limited); nothing is
// changed while a slave or an input is missing.
#include "ship/no/ind/steel/Ship_SteelSupport_method.h"

#include <vector>

#include "ship/no/ind/Ship_SteelSupport_SchemaRegistrant.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/endcuts/ship_cutout_placement.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/steel/ship_steel_parents.h"
#include "vemo/feature.h"
#include "vemo/om_set.h"

using namespace Vemo;
using Vemo::Ship::OlderFeatureRecordOf;
using Vemo::Ship::SteelSupport;

namespace {

// Connects the steel support to the feature update system. SteelSupport_init_method registers the
// callbacks for the class id, and each callback fetches the SteelSupport parameters from the
// record it is given. The create-body callback makes no body of its own: it moves the sections,
// then aims the slave extrusions along the direction that TranslateSketch returns. The parent and
// expression callbacks report inputs according to the placement method and cap options, so a new
// method or option has to be handled in both as well as in the placement.
const char kSteelSupportMethodSource[] = "src/ship/no/ind/Ship_SteelSupport_method";
// A named array is needed because C++ does not accept a string literal as a template argument.
const char kSteelSupportName[] = "SteelSupport";
using SteelSupportCallbacks = Ship::OlderFeatureCallbacks<SteelSupport, kSteelSupportName, kSteelSupportMethodSource>;

// Set until the callbacks are registered.
bool g_steelSupportRegisterPending = true;

// The callers use the result without a null test, so they rely on being given a steel support's
// record.
SteelSupport* steelSupportOf(FEATURE_RECORD* record) { return SteelSupportCallbacks::ParmsOf(record); }

// The body result is set to 0, since the solids belong to the slave extrusions. Every path returns
// 0, including those that leave the slaves unchanged.
int SteelSupport_create_body(FEATURE_RECORD* record, int, int* body) {
    if (body) *body = 0;
    SteelSupport* p = steelSupportOf(record);
    FEATURE_RECORD* main = OlderFeatureRecordOf(p->GetSlaveMainExtrude());
    FEATURE_RECORD* start = OlderFeatureRecordOf(p->GetSlaveStartExtrude());
    FEATURE_RECORD* end = OlderFeatureRecordOf(p->GetSlaveEndExtrude());
    // A missing slave or input leaves every slave as it was.
    if (!main || (p->HasCaps() && (!start || !end))) return 0;
    // Tested before TranslateSketch because that call moves the sections; stopping later would
    // leave moved sections with old limits.
    if (!p->IsPlacementValid()) return 0;
    const tag_t mainSection = Ship::OlderFeatureExtrudeSection(main);
    // Without caps the cap sections are passed as null, and any cap slaves still stored are not
    // touched.
    const tag_t startSection = p->HasCaps() ? Ship::OlderFeatureExtrudeSection(start) : NULL_TAG;
    const tag_t endSection = p->HasCaps() ? Ship::OlderFeatureExtrudeSection(end) : NULL_TAG;
    double startCapBegin = 0, mainBegin = 0, mainEnd = 0, endCapEnd = 0;
    // One call places the sections and yields both the common direction and the four limits along
    // it, so the extrusions cannot disagree about where they meet.
    const Math::Vector3 z =
        p->TranslateSketch(mainSection, startSection, endSection, &startCapBegin, &mainBegin, &mainEnd, &endCapEnd);
    const double d[3] = {z.x, z.y, z.z};
    Ship::OlderFeatureAimExtrude(main, d, mainBegin, mainEnd);
    if (!p->HasCaps()) return 0;
    // The caps share their inner limits with the main extrusion. With limits 0, 10, 990 and 1000
    // the start cap runs from 0 to 10, the main section from 10 to 990 and the end cap from 990 to
    // 1000.
    Ship::OlderFeatureAimExtrude(start, d, startCapBegin, mainBegin);
    Ship::OlderFeatureAimExtrude(end, d, mainEnd, endCapEnd);
    return 0;
}

int SteelSupport_ask_parents(FEATURE_RECORD* record, int mode, OM::Set* parents) {
    SteelSupport* p = steelSupportOf(record);
    // Only inputs of the current placement method become parents. A plane or line still stored
    // from another method is not reported here, so it does not tie the support to an object it no
    // longer uses.
    switch (p->GetPlacementMethod()) {
        case JA_STEEL_SUPPORT_BUILDER_CreationMethod_TwoPlanesandLines:
            SHIP_add_tag_parents_to_set(p->GetStartPlane(), parents, record, mode);
            SHIP_add_tag_parents_to_set(p->GetEndPlane(), parents, record, mode);
            Ship::CutoutAddLineParents(p->GetLine1Ref(), parents, record, mode);
            Ship::CutoutAddLineParents(p->GetLine2Ref(), parents, record, mode);
            break;
        case JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyLine:
            Ship::CutoutAddLineParents(p->GetGuideCurveRef(), parents, record, mode);
            Ship::CutoutAddLineParents(p->GetOrientationLineRef(), parents, record, mode);
            break;
        case JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyCsys:
            SHIP_add_tag_parents_to_set(p->GetCoordSystem(), parents, record, mode);
            break;
        // An unknown method adds no parents and is not treated as an error.
        default:
            break;
    }
    return 0;
}

int SteelSupport_ask_exps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** names, int* count) {
    SteelSupport* p = steelSupportOf(record);
    std::vector<std::pair<EXP_expression*, const char*>> all;
    // The else branch serves both the guide line and the coordinate system methods.
    if (p->GetPlacementMethod() == JA_STEEL_SUPPORT_BUILDER_CreationMethod_TwoPlanesandLines) {
        all.emplace_back(p->GetLine1Offset(), "Line/Edge 1 Offset");
        all.emplace_back(p->GetLine2Offset(), "Line/Edge 2 Offset");
    } else {
        all.emplace_back(p->GetStartOffset(), "Guide Start Offset");
        all.emplace_back(p->GetEndOffset(), "Guide End Offset");
    }
    all.emplace_back(p->GetAngularDim(), "Angle");
    // The count depends on the caps: two offsets and the angle give three entries, two-sided caps
    // make it five and symmetric caps four.
    if (p->GetSupportCapOptions() == JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided) {
        all.emplace_back(p->GetStartCapThickness(), "Start Cap Thickness");
        all.emplace_back(p->GetEndCapThickness(), "End Cap Thickness");
    } else if (p->GetSupportCapOptions() == JA_STEEL_SUPPORT_BUILDER_CapOptions_Symmetric) {
        // Symmetric caps show one thickness, taken from the start cap, under a label that names
        // neither end.
        all.emplace_back(p->GetStartCapThickness(), "Cap Thickness");
    }
    return Ship::OlderFeatureAskExps(all, exps, names, count);
}

int SteelSupport_process_delete_links(FEATURE_RECORD* record, bool deleting, OM::Set* toDelete) {
    SteelSupport* p = steelSupportOf(record);
    // All three slave tags are handed over whatever the cap options are, so tags may be null.
    return Ship::OlderFeatureProcessDeleteLinks(
        record, deleting, toDelete, {p->GetSlaveMainExtrude(), p->GetSlaveStartExtrude(), p->GetSlaveEndExtrude()},
        kSteelSupportMethodSource);
}

// The support stamps nothing after an update: its builder stamps the bodies.
int SteelSupport_post_update(FEATURE_RECORD*) { return 0; }

}  // namespace

void SteelSupport_init_method() {
    // Later calls return here, which makes repeated initialisation harmless.
    if (!g_steelSupportRegisterPending) return;
    const int c = Ship::SteelSupportClassId;
    FMI_set_create_body(c, &SteelSupport_create_body);
    FMI_set_ask_rm_children(c, &SHIP_ask_no_rm_children);
    FMI_set_ask_parents(c, &SteelSupport_ask_parents);
    FMI_set_ask_name(c, &SteelSupportCallbacks::AskName);
    FMI_set_process_delete_links(c, &SteelSupport_process_delete_links);
    FMI_set_delete(c, &SteelSupportCallbacks::Delete);
    FMI_set_post_update(c, &SteelSupport_post_update);
    FMI_set_ask_exps(c, &SteelSupport_ask_exps);
    Ship::OlderFeatureSetAttributes(c);
    // Cleared last, so the callbacks count as registered only after every registration above has
    // been made.
    g_steelSupportRegisterPending = false;
}
