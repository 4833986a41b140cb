// Comparing a design element's design and manufacturing bodies: both are
// shown, the one not emphasised at full translucency; restoring shows the
// body of the element's mode again and blanks the other.
#include "ship/no/ind/ShipJA_CompareModeBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_building_tools.h"
#include "vemo/commit_services.h"
#include "vemo/display_state.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {

// The design and manufacturing bodies of an element that has a mode; false
// when it has none or lacks one of them.
bool BodiesOf(tag_t element, tag_t* design, tag_t* manufacturing) {
    // Here the two outputs keep what the caller put in them, which is why both callers start them
    // at NULL_TAG and skip the element on false.
    if (Ship::SHIP_BUILDING_TOOLS_GetMfgMode(element) == -1) return false;
    *design = *manufacturing = NULL_TAG;
    Ship::SHIP_BUILDING_TOOLS_GetBodyEid(element, design, manufacturing, nullptr);
    // An element with just one of its bodies is refused, so the callers can use both tags without
    // checking them.
    return *design && *manufacturing;
}

void Show(tag_t body) {
    if (DISP_is_blanked(body)) DISP_unblank(body);
}

void Hide(tag_t body) {
    if (!DISP_is_blanked(body)) DISP_blank(body);
}

}  // namespace

void CompareModeBuilder::InitCreate(PART_part* part) {
    init_builder(part);
    // The selection list must be created in the partition of the builder's part; without a part,
    // the current partition is used.
    OM::PartitionScope scope(part ? PART_ask_partition(part) : OM::OM_ask_current_partition());
    OM::SetReferencedSubObject(this, m_designElementToCompareAttId, SELECT_create_object_list());
}

void CompareModeBuilder::UpdateDisplay(CompareModeBuilder* builder, int* style) {
    if (!builder || !builder->m_designElementToCompare) return;
    std::vector<tag_t> elements = builder->m_designElementToCompare->GetObjects();
    if (elements.empty()) return;
    int previous = Ship::SHIP_BUILDING_TOOLS_SetRenderingStyle(-1);
    // Written only while it still holds -1: if the first call finds style 2, it stores 2, and a
    // later call, which finds the view already switched, does not overwrite it.
    if (style && *style == -1) *style = previous;
    for (tag_t element : elements) {
        tag_t design = NULL_TAG, manufacturing = NULL_TAG;
        if (!BodiesOf(element, &design, &manufacturing)) continue;
        Show(design);
        Show(manufacturing);
        if (OCC_is_occurrence(element)) ES_discard_part_occ_display_properties(element, false, true, false);
        // Any value other than DesignMode, also one that no member has, takes the manufacturing
        // branch: design at 100, manufacturing at 0.
        bool designOpaque = builder->m_compareEmphasizeMode == JA_COMPARE_MODE_BUILDER_CompareMode_DesignMode;
        DISP_set_translucency(design, designOpaque ? 0 : 100);
        DISP_set_translucency(manufacturing, designOpaque ? 100 : 0);
        DISP_regenerate(design);
        DISP_regenerate(manufacturing);
    }
}

void CompareModeBuilder::RestoreDisplay(CompareModeBuilder* builder, tag_t element) {
    std::vector<tag_t> elements;
    // A given element wins over the builder's list, so the builder may then be null. With neither,
    // the list stays empty and nothing happens. The view's rendering style is not put back here;
    // its earlier value is with the caller of UpdateDisplay.
    if (element)
        elements.push_back(element);
    else if (builder && builder->m_designElementToCompare)
        elements = builder->m_designElementToCompare->GetObjects();
    for (tag_t e : elements) {
        tag_t design = NULL_TAG, manufacturing = NULL_TAG;
        if (!BodiesOf(e, &design, &manufacturing)) continue;
        int mode = Ship::SHIP_BUILDING_TOOLS_GetMfgMode(e);
        // The mode decides only which body is blanked. For a mode other than 0 and 1 both bodies
        // keep their visibility, but the translucency below is still reset to 0.
        if (mode == 0) {
            Show(design);
            Hide(manufacturing);
        } else if (mode == 1) {
            Hide(design);
            Show(manufacturing);
        }
        DISP_set_translucency(design, 0);
        DISP_set_translucency(manufacturing, 0);
        DISP_regenerate(design);
        DISP_regenerate(manufacturing);
        Ship::SHIP_BUILDING_TOOLS_UpdateDisplayInPartNAV(e);
    }
}

char* CompareModeBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.CompareModeBuilder");
}

}  // namespace ShipJA
}  // namespace Vemo
