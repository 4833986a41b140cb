// The composite-curve builder.
#include <algorithm>
#include <new>

#include "vemo/body_topology.h"
#include "vemo/composite_curve.h"
#include "vemo/composite_curve_builder.h"
#include "vemo/display_state.h"
#include "vemo/error.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc.h"

namespace Vemo {
namespace ModlCurveJA {

// Creates or edits a composite curve from a list of source curves and edges. Create seeds the
// builder from an existing feature if there is one, GetSection offers a section for further
// sources, and allSources merges both lists for validation and for commit. For the edges-only rule
// validate_nothrow answers with a code where commit_feature raises. The section is the builder's
// own and is deleted with it in cascade_destroy.
int CompositeCurveBuilderClassId = 0;

CompositeCurveBuilder::~CompositeCurveBuilder() = default;

OM::Object* CompositeCurveBuilder::CreateObject(void* memory, int classId, void* context) {
    // Placement new needs a real address, so null memory is answered with null instead of being
    // constructed in.
    return memory ? new (memory) CompositeCurveBuilder(classId, context) : nullptr;
}

// An existing record brings its sources and its associativity along; without one those members
// keep their initial values. Both checks come before the object is created, so a refused part or
// record leaves no builder behind.
CompositeCurveBuilder* CompositeCurveBuilder::Create(CM_part* part, FEATURE_RECORD* record) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No part for the composite-curve builder.");
    if (record && !CCURVE_is_composite_curve(record))
        ERROR_raise(__FILE__, __LINE__, CCURVE_ERR_NOT_COMPOSITE, "The feature is no composite curve.");
    OM::PartitionScope scope(PART_ask_partition(CM_ask_part(part)));
    auto* b = static_cast<CompositeCurveBuilder*>(OM_create_object(CompositeCurveBuilderClassId));
    b->init_feat_builder(part, record);
    if (record) {
        b->m_sources = CCURVE_ask_sources(record);
        b->m_associative = CCURVE_ask_associative(record);
    }
    return b;
}

// Made on the first request and reused after that, so a builder never asked for its section has
// none. The scope places it in the partition of the builder's part.
tag_t CompositeCurveBuilder::GetSection() {
    if (!m_section) {
        OM::PartitionScope scope(PART_ask_partition(CM_ask_part(ask_cm_part())));
        m_section = SC_create_section();
    }
    return m_section;
}

void CompositeCurveBuilder::SetAllowedEntityTypes(int types) {
    if (types != CCURVE_ENTITIES_ANY && types != CCURVE_ENTITIES_EDGES_ONLY)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%d is no kind of composite-curve source.", types);
    m_entityTypes = types;
}

void CompositeCurveBuilder::cascade_destroy() {
    if (m_section)
        if (OM::Object* s = TAG_ask_pointer_of_tag(m_section)) OM_delete_object(s);
    m_section = NULL_TAG;
    JAX_FEAT_BUILDER::cascade_destroy();
}

// The sources taken from the record come first, then the section's members element by element, and
// a repeated tag keeps only its first place: sources 5, 7 and members 7, 9 give 5, 7, 9. The order
// matters because commit_feature pairs sources with curves by index.
std::vector<tag_t> CompositeCurveBuilder::allSources() const {
    std::vector<tag_t> out;
    auto add = [&](tag_t s) {
        if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
    };
    for (tag_t s : m_sources) add(s);
    if (m_section && TAG_ask_pointer_of_tag(m_section))
        for (int e = 0; e < SC_section_ask_element_count(m_section); ++e)
            for (tag_t m : SC_section_ask_members(m_section, e)) add(m);
    return out;
}

int CompositeCurveBuilder::validate_nothrow() {
    const std::vector<tag_t> sources = allSources();
    if (m_entityTypes == CCURVE_ENTITIES_EDGES_ONLY)
        for (tag_t s : sources)
            if (!SC_ask_edge_of_member(s)) return CCURVE_ERR_BAD_INPUT;
    return CCURVE_check_sources(sources);
}

int CompositeCurveBuilder::commit_feature(FEATURE_RECORD** record) {
    const std::vector<tag_t> sources = allSources();
    if (m_entityTypes == CCURVE_ENTITIES_EDGES_ONLY)
        for (tag_t s : sources)
            if (!SC_ask_edge_of_member(s))
                ERROR_raisef(__FILE__, __LINE__, CCURVE_ERR_BAD_INPUT,
                             "%u is no edge; this composite curve copies edges only.", s);
    // Fixing at the current timestamp wins over associativity: with both flags set, the curve does
    // not follow its sources.
    const bool follows = m_associative && !m_fixAtCurrentTimestamp;
    if (*record) {
        // The copies change with the next update and keep their tags: the
        // display settings below stay with them (a source added by the edit
        // gets its copy, with the part's defaults, from that update).
        CCURVE_edit(*record, sources, follows);
    } else {
        *record = CCURVE_create(ask_cm_part(), sources, follows);
    }
    const std::vector<tag_t> curves = CCURVE_ask_curves(*record);
    // Bounded by both lists, since an edit that adds a source can leave fewer curves than sources
    // for now. With three sources and two curves only indices 0 and 1 are handled.
    for (std::size_t i = 0; i < sources.size() && i < curves.size(); ++i) {
        const bool isCurve = CURVE_is_curve(sources[i]);
        if (m_hideOriginal && isCurve) DISP_blank(sources[i]);
        if (!m_inheritDisplay) continue;
        // For an edge the display settings are read from the body it belongs to.
        tag_t shown = isCurve ? sources[i] : TOPOL_ask_body(SC_ask_edge_of_member(sources[i]));
        if (!shown) continue;
        DISPLAY_set_color(curves[i], DISPLAY_ask_color(shown));
        DISPLAY_set_line_font(curves[i], DISPLAY_ask_line_font(shown));
        DISPLAY_set_line_width(curves[i], DISPLAY_ask_line_width(shown));
    }
    return 0;
}

namespace {
// A builder lives for one operation and is never saved.
OM::HostClassRegistration g_compositeCurveBuilderClass(
    "Vemo::ModlCurveJA::CompositeCurveBuilder", "Vemo::JAX_FEAT_BUILDER", &CompositeCurveBuilderClassId, 0, nullptr, 0,
    &CompositeCurveBuilder::CreateObject, [](void*) -> unsigned int { return sizeof(CompositeCurveBuilder); });
}  // namespace

}  // namespace ModlCurveJA
}  // namespace Vemo
