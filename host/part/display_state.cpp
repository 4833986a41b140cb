// Display state: one record object per object of a part that is blanked,
// translucent or coloured, kept in that part; occurrences keep theirs in the
// session.
#include "vemo/display_state.h"
#include "vemo/display_suppression.h"

#include <map>
#include <new>

#include "part_internal.h"
#include "vemo/error.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"

namespace Vemo {
namespace {

// The initial values equal those of State, so an object without a record and one with a fresh
// record read the same.
class DisplayRecord : public OM::TaggedObject {
public:
    tag_t m_owner = NULL_TAG;  // two-way: cleared when the object goes
    int m_translucency = 0;
    bool m_blanked = false;
    int m_color = 0;
    int m_width = 0;
    bool m_shaded = false;
    int m_partialShading = 0;  // DISP_PARTIAL_SHADING_* bits
    int m_font = 0;
    static OM::AttributeId m_ownerAttId, m_translucencyAttId, m_blankedAttId, m_colorAttId, m_widthAttId,
        m_shadedAttId, m_partialShadingAttId, m_fontAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) DisplayRecord(classId, context) : nullptr;
    }

protected:
    DisplayRecord(int classId, void* context) : TaggedObject(classId, context) {}
};
OM::AttributeId DisplayRecord::m_ownerAttId, DisplayRecord::m_translucencyAttId, DisplayRecord::m_blankedAttId,
    DisplayRecord::m_colorAttId, DisplayRecord::m_widthAttId, DisplayRecord::m_shadedAttId,
    DisplayRecord::m_partialShadingAttId, DisplayRecord::m_fontAttId;
int DisplayRecordClassId = 0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct DisplayStateRegistrar {
    DisplayStateRegistrar() {
        using OM::HostAttribute;
        using D = DisplayRecord;
        int* id = &DisplayRecordClassId;
        // The number of rows must match the 8 passed to the registration below. The array is
        // static because the registration receives a pointer to it.
        static OM::ClassAttributeStruct attrs[] = {
            HostAttribute(id, &D::m_ownerAttId, "m_owner", offsetof(D, m_owner), 9, 1, 0x4000),
            HostAttribute(id, &D::m_translucencyAttId, "m_translucency", offsetof(D, m_translucency), 3, 2),
            HostAttribute(id, &D::m_blankedAttId, "m_blanked", offsetof(D, m_blanked), 0, 3),
            HostAttribute(id, &D::m_colorAttId, "m_color", offsetof(D, m_color), 3, 4),
            HostAttribute(id, &D::m_widthAttId, "m_width", offsetof(D, m_width), 3, 5),
            HostAttribute(id, &D::m_shadedAttId, "m_shaded", offsetof(D, m_shaded), 0, 6),
            HostAttribute(id, &D::m_partialShadingAttId, "m_partialShading", offsetof(D, m_partialShading), 3, 7),
            // Added later: parts saved before load it as the part's default.
            HostAttribute(id, &D::m_fontAttId, "m_font", offsetof(D, m_font), 3, 8),
        };
        static OM::HostClassRegistration r("Vemo::DISP_state", "Vemo::OM::TaggedObject", id, 0, attrs, 8, &D::Create,
                                           [](void*) -> unsigned int { return sizeof(D); });
    }
} g_displayStateRegistrar;
#pragma GCC diagnostic pop

// stateOf fills this by position, so the order of the members must match the list there.
// Exchanging two of the integers, such as color and width, would still compile but swap their
// values.
struct State {
    bool blanked = false;
    int translucency = 0;
    int color = 0;
    int width = 0;
    bool shaded = false;
    int partialShading = 0;
    int font = 0;
};

// State kept for the session and not in a part. Occurrences and regeneration counts are keyed by
// tag, and nothing in the display functions removes an entry, even when its values return to the
// defaults.
struct DisplaySession {
    std::map<tag_t, State> occurrences;
    std::map<tag_t, int> regenerations;
    int renderingStyle = VIEW_RENDERING_SHADED_WITH_EDGES;
    int viewRegenerations = 0;
    int suppressionLevel = DISP_SUPPRESSION_NONE;
    bool regenerationPending = false;
    int displayRegenerations = 0;
};

// Allocated once and not deleted, so it can still be used while static objects are destroyed at
// exit.
DisplaySession& displaySession() {
    static auto* s = new DisplaySession;
    return *s;
}

// The object's record, found through the records' two-way references to it.
DisplayRecord* findRecord(tag_t object) {
    std::vector<OM::Object*> records = OM::OM_ask_holders(object, DisplayRecordClassId);
    // recordOf creates a record only when none is found, so the first holder is the object's
    // record.
    return records.empty() ? nullptr : static_cast<DisplayRecord*>(records.front());
}

// RequirePartOf is called even for a query. Functions that accept objects outside parts therefore
// test for a part beforehand, as DISPLAY_ask_color does. With create false, an object without a
// record gives null and the part is left unchanged.
DisplayRecord* recordOf(tag_t object, bool create) {
    PART_part* p = RequirePartOf(object);
    if (DisplayRecord* r = findRecord(object)) return r;
    if (!create) return nullptr;
    // The record must be created in the partition of the object's own part, whichever is current,
    // as it is kept with that part.
    OM::PartitionScope scope(PART_ask_partition(p));
    auto* r = static_cast<DisplayRecord*>(OM_create_object(DisplayRecordClassId));
    // The owner is what findRecord searches by; without it the next call would not find this
    // record and would make another.
    OM_set_tag(r, DisplayRecord::m_ownerAttId, object);
    return r;
}

// Occurrences are looked up in the session and other objects through their record; where neither
// has an entry, the defaults apply. The lookup uses find and not the index operator, so a query
// adds nothing to the map.
State stateOf(tag_t object) {
    if (OCC_is_occurrence(object)) {
        auto it = displaySession().occurrences.find(object);
        return it == displaySession().occurrences.end() ? State{} : it->second;
    }
    const DisplayRecord* r = recordOf(object, false);
    return r ? State{r->m_blanked, r->m_translucency, r->m_color, r->m_width, r->m_shaded, r->m_partialShading,
                     r->m_font}
             : State{};
}

// The new value doubles as the permission to create a record: unblanking an object that has none
// changes nothing, as unblanked is the default. An existing record is updated either way. The
// other setters follow the same pattern with their own defaults.
void setBlanked(tag_t object, bool blanked) {
    if (OCC_is_occurrence(object)) {
        // The index operator adds a default State at the first setting, so the other values of the
        // occurrence start at their defaults.
        displaySession().occurrences[object].blanked = blanked;
        return;
    }
    if (DisplayRecord* r = recordOf(object, blanked)) OM_set_logical(r, DisplayRecord::m_blankedAttId, blanked);
}

}  // namespace
}  // namespace Vemo

using namespace Vemo;

void DISP_blank(tag_t object) { setBlanked(object, true); }
void DISP_unblank(tag_t object) { setBlanked(object, false); }
// A null object is answered here, before stateOf would ask for its part.
bool DISP_is_blanked(tag_t object) { return object && stateOf(object).blanked; }

void DISP_set_translucency(tag_t object, int percent) {
    if (percent < 0 || percent > 100)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Translucency %d is outside 0..100", percent);
    if (OCC_is_occurrence(object)) {
        displaySession().occurrences[object].translucency = percent;
        return;
    }
    // Setting 0 on an untouched object creates no record. Setting 40 and then 0 leaves a record
    // that holds 0, which reads the same as none.
    if (DisplayRecord* r = recordOf(object, percent != 0)) OM_set_int(r, DisplayRecord::m_translucencyAttId, percent);
}

int DISP_ask_translucency(tag_t object) { return object ? stateOf(object).translucency : 0; }

// The object must exist, but the colour itself is not checked against a range. Colour 0 is the
// default and creates no record.
void DISPLAY_set_color(tag_t object, int color) {
    if (!OM::TAG_ask_pointer_of_tag(object))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "DISPLAY_set_color: no object %u", object);
    if (OCC_is_occurrence(object)) {
        displaySession().occurrences[object].color = color;
        return;
    }
    if (DisplayRecord* r = recordOf(object, color != 0)) OM_set_int(r, DisplayRecord::m_colorAttId, color);
}

int DISPLAY_ask_color(tag_t object) {
    // Only occurrences and objects of parts can have been given a colour.
    if (!OCC_is_occurrence(object) && !PART_ask_part_of_object(object)) return 0;
    return stateOf(object).color;
}

// Both ends of the range are allowed. Width 0 is the default, so it resets a record but does not
// create one.
void DISPLAY_set_line_width(tag_t object, int width) {
    if (!OM::TAG_ask_pointer_of_tag(object))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "DISPLAY_set_line_width: no object %u", object);
    if (width < 0 || width > DISPLAY_MAX_LINE_WIDTH)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Line width %d is outside 0..%d", width,
                     DISPLAY_MAX_LINE_WIDTH);
    if (OCC_is_occurrence(object)) {
        displaySession().occurrences[object].width = width;
        return;
    }
    if (DisplayRecord* r = recordOf(object, width != 0)) OM_set_int(r, DisplayRecord::m_widthAttId, width);
}

// An object that is neither an occurrence nor in a part gives 0 here and does not reach
// RequirePartOf.
int DISPLAY_ask_line_width(tag_t object) {
    if (!OCC_is_occurrence(object) && !PART_ask_part_of_object(object)) return 0;
    return stateOf(object).width;
}

// Both checks come before the choice between session and record, so a bad font raises for
// occurrences too and changes nothing.
void DISPLAY_set_line_font(tag_t object, int font) {
    if (!OM::TAG_ask_pointer_of_tag(object))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "DISPLAY_set_line_font: no object %u", object);
    if (font < 0 || font > DISPLAY_MAX_LINE_FONT)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Line font %d is outside 0..%d", font,
                     DISPLAY_MAX_LINE_FONT);
    if (OCC_is_occurrence(object)) {
        displaySession().occurrences[object].font = font;
        return;
    }
    if (DisplayRecord* r = recordOf(object, font != 0)) OM_set_int(r, DisplayRecord::m_fontAttId, font);
}

int DISPLAY_ask_line_font(tag_t object) {
    if (!OCC_is_occurrence(object) && !PART_ask_part_of_object(object)) return 0;
    return stateOf(object).font;
}

// Only counts the request under the object's tag, and ignores a null object. Unlike
// DISP_regenerate_display it takes no notice of the suppression level.
void DISP_regenerate(tag_t object) {
    if (object) ++displaySession().regenerations[object];
}

int DISP_ask_regeneration_count(tag_t object) {
    auto it = displaySession().regenerations.find(object);
    return it == displaySession().regenerations.end() ? 0 : it->second;
}

int VIEW_ask_work_view_rendering_style() { return displaySession().renderingStyle; }

void VIEW_set_work_view_rendering_style(int style) {
    // VIEW_RENDERING_STYLE_COUNT is itself no style, so the upper end is excluded, unlike the
    // ranges for width and font.
    if (style < 0 || style >= VIEW_RENDERING_STYLE_COUNT)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Rendering style %d does not exist", style);
    displaySession().renderingStyle = style;
}

// Counted at once at whatever suppression level, and without touching the count of the whole
// display.
void VIEW_regenerate_work_view() { ++displaySession().viewRegenerations; }

int VIEW_ask_work_view_regeneration_count() { return displaySession().viewRegenerations; }

int DISP_ask_suppression_level() { return displaySession().suppressionLevel; }

namespace {
// Regenerating the display includes the work view, so both counters rise. The pending mark is
// cleared here because this one run answers the requests held back before.
void regenerateWholeDisplay(DisplaySession& s) {
    s.regenerationPending = false;
    ++s.displayRegenerations;
    ++s.viewRegenerations;
}
}  // namespace

// Requests held back at DISP_SUPPRESSION_ALL are made up for as soon as a lower level is set, and
// only once: three calls of DISP_regenerate_display at that level, followed by
// DISP_SUPPRESSION_NONE, raise each of the two counters by 1. Setting DISP_SUPPRESSION_ALL again
// keeps the request pending.
void DISP_set_suppression_level(int level) {
    if (level < DISP_SUPPRESSION_NONE || level > DISP_SUPPRESSION_ALL)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Display-suppression level %d is outside 0..3", level);
    DisplaySession& s = displaySession();
    s.suppressionLevel = level;
    if (level < DISP_SUPPRESSION_ALL && s.regenerationPending) regenerateWholeDisplay(s);
}

// Only DISP_SUPPRESSION_ALL holds the regeneration back; it leaves a mark and no count, so
// repeated requests merge into one. At the levels below, it takes place at once.
void DISP_regenerate_display() {
    DisplaySession& s = displaySession();
    if (s.suppressionLevel == DISP_SUPPRESSION_ALL)
        s.regenerationPending = true;
    else
        regenerateWholeDisplay(s);
}

int DISP_ask_display_regeneration_count() { return displaySession().displayRegenerations; }

void DISP_set_shaded(tag_t object, bool shaded) {
    if (OCC_is_occurrence(object)) {
        displaySession().occurrences[object].shaded = shaded;
        return;
    }
    // Unshaded is the default, so switching shading off creates no record for an object that has
    // none.
    if (DisplayRecord* r = recordOf(object, shaded)) OM_set_logical(r, DisplayRecord::m_shadedAttId, shaded);
}

bool DISP_is_shaded(tag_t object) { return object && stateOf(object).shaded; }

void DISP_set_partial_shading(tag_t object, int flags) {
    // Bits other than the two known flags are refused. Either flag, both together or 0 pass, and 0
    // is the default that creates no record.
    if (flags & ~(DISP_PARTIAL_SHADING_ON | DISP_PARTIAL_SHADING_INHERIT))
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Partial shading flags %d are not known", flags);
    if (OCC_is_occurrence(object)) {
        displaySession().occurrences[object].partialShading = flags;
        return;
    }
    if (DisplayRecord* r = recordOf(object, flags != 0)) OM_set_int(r, DisplayRecord::m_partialShadingAttId, flags);
}

int DISP_ask_partial_shading(tag_t object) { return object ? stateOf(object).partialShading : 0; }
