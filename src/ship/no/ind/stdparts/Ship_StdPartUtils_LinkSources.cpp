// What a placed standard part's links copy: whether a link copies a given
// geometry as the assembly shows it, the occurrences through which a placed
// part is shown, and rolling the placed part back to its links or forward
// to its end.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"
#include "vemo/assy_options.h"
#include "vemo/feature.h"
#include "vemo/link.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

FEATURE_RECORD* RecordOf(tag_t tag) {
    return tag ? dynamic_cast<FEATURE_RECORD*>(OM::TAG_ask_pointer_of_tag(tag)) : nullptr;
}

void PlacementOf(tag_t occurrence, double placement[16]) {
    for (int i = 0; i < 16; ++i) placement[i] = i % 5 == 0 ? 1.0 : 0.0;
    if (occurrence) OCC_ask_placement(occurrence, placement);
}

// Whether the link's copy is placed as the geometry's part occurrence lies
// seen from the placed part's occurrence: the same assembly context. A link
// without a transform copies from the source part's own coordinates.
bool SameContext(FEATURE_RECORD* link, tag_t sourceOcc, tag_t placedOcc) {
    double source[16], placed[16], inverse[16], want[16];
    PlacementOf(sourceOcc, source);
    PlacementOf(placedOcc, placed);
    ASSY_invert_placement(placed, inverse);
    ASSY_multiply_placements(inverse, source, want);
    double have[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const tag_t xform = FERREL_ask_link_xform(link);
    if (xform && !FERREL_ask_link_xform_matrix(xform, have)) return false;
    // The transform moves by kernel metres, placements by part units.
    PART_part* part = PART_ask_part_of_object(OM_ask_object_tag(link));
    const double scale = part ? PART_ask_kernel_scale(part) : 1.0;
    for (int row = 0; row < 3; ++row) want[4 * row + 3] *= scale;
    for (int i = 0; i < 16; ++i)
        if (std::fabs(have[i] - want[i]) > 1e-9 * (1 + std::fabs(want[i]))) return false;
    return true;
}

// The record a part is rolled to: its last link (back) or its last record
// (forward); null when it has none.
FEATURE_RECORD* RollTarget(PART_part* part, bool toEnd) {
    const std::vector<FEATURE_RECORD*> records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part));
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (toEnd || FERREL_is_extraction(*it)) return *it;
    return nullptr;
}

void RollPart(PART_part* part, bool toEnd) {
    if (!part) return;
    if (!PART_is_fully_loaded(part)) {
        PART_load_status_s status;
        PART_ensure_parts_fully_loaded(1, &part, &status);
        PART_free_load_status(&status);
    }
    FEATURE_RECORD* target = RollTarget(part, toEnd);
    if (target && CM_part_get_current_feature(PART_ask_cm_part_of_part_p(part)) != target)
        FREC_make_current_feature(target);
}

}  // namespace

void SHIP_STDPART_UTILS_set_current_feature(tag_t instance, bool toEnd) {
    PART_part* templ = instance ? OCC_ask_child_part_of_instance(instance) : nullptr;
    if (!templ) return;
    std::vector<tag_t> occurrences;
    SHIP_STDPART_UTILS_get_all_occs_of_instance(instance, occurrences, false);
    std::vector<PART_part*> components;
    for (std::size_t i = 1; i < occurrences.size(); ++i)
        if (PART_part* p = OCC_ask_part_of_part_occ(occurrences[i]))
            if (p != templ && std::find(components.begin(), components.end(), p) == components.end())
                components.push_back(p);
    // Rolled back, the components go first and the template after them; rolled
    // forward the other way round, so that a component always rebuilds
    // against the template's state it was made with.
    if (!toEnd)
        for (PART_part* p : components) RollPart(p, false);
    RollPart(templ, toEnd);
    if (toEnd)
        for (PART_part* p : components) RollPart(p, true);
}

bool SHIP_STDPART_UTILS_is_link_source_geom(tag_t linkTag, tag_t geometry, tag_t placedOcc) {
    FEATURE_RECORD* link = RecordOf(linkTag);
    if (!link || !geometry || !FERREL_is_extraction(link)) return false;
    const tag_t source = FERREL_ask_link_source(link);
    if (!source) return false;
    const bool occurrence = OCC_is_occurrence(geometry);
    const tag_t prototype = occurrence ? OCC_ask_prototype(geometry) : geometry;
    if (prototype != source) return false;
    // Geometry picked in its own part is the source wherever the copy lies;
    // seen through the assembly, the link must copy it from that place.
    return !occurrence || SameContext(link, OCC_ask_part_occ(geometry), placedOcc);
}

int SHIP_STDPART_UTILS_get_displayed_occ_of_instance(tag_t instance, tag_t** occurrences) {
    PART_part* part = instance ? OCC_ask_child_part_of_instance(instance) : nullptr;
    PART_part* root = CONTEXT_ask_user_root_part_p();
    if (!part || !root || !occurrences) return 0;
    const std::vector<tag_t> shown = OCC_ask_occs_of_part_in_assy(root, part);
    if (shown.empty()) return 0;
    *occurrences = static_cast<tag_t*>(SM_alloc(sizeof(tag_t) * shown.size()));
    for (std::size_t i = 0; i < shown.size(); ++i) (*occurrences)[i] = shown[i];
    return static_cast<int>(shown.size());
}

}  // namespace Ship
}  // namespace Vemo
