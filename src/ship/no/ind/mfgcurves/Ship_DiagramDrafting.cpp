/*
 * Draws the lines, notes and tables of a diagram in the plane of its coordinate system, and
 * removes those of earlier runs. Each Create method maps its u, v position into space, makes the
 * object, marks and styles it, and records its tag in a list that AllDrawn joins. The mark, an
 * "MK_TYPE" attribute, is what DiagramDeletePrevious later searches for. Work layer, coordinate
 * system and lettering preferences are session-wide state, so guards save them and put them back
 * around the drawing.
 */
#include "ship/no/ind/mfgcurves/Ship_DiagramDrafting.h"

#include <algorithm>

#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_reference_sets.h"
#include "ship/no/ind/core/ship_utils_tabnot.h"
#include "vemo/commit_services.h"
#include "vemo/display_state.h"
#include "vemo/display_suppression.h"
#include "vemo/drawing_view.h"
#include "vemo/error.h"
#include "vemo/layer_states.h"
#include "vemo/modeling.h"
#include "vemo/object.h"
#include "vemo/om_object.h"
#include "vemo/part.h"
#include "vemo/tabular_note.h"
#include "vemo/update.h"
#include "vemo/work_layer.h"

namespace Vemo {
namespace Ship {

namespace {

// An object given a null or empty mark gets no attribute, so a later search by mark will not find
// it.
void diagramMark(tag_t object, const char* mark) {
    if (mark && *mark) SHIP_UTILS_SetAttributeValue(object, "MK_TYPE", UString(mark));
}

// The work coordinate system and lettering preferences while one note or
// table is made, set back afterwards.
class DiagramWcsGuard {
public:
    DiagramWcsGuard() {
        CONTEXT_ask_wcs_origin(m_origin);
        CONTEXT_ask_wcs_orientation(m_matrix);
        DRF_ask_lettering_preferences(&m_lettering);
    }
    ~DiagramWcsGuard() {
        CONTEXT_set_wcs_origin(m_origin);
        CONTEXT_set_wcs_orientation(m_matrix);
        DRF_set_lettering_preferences(&m_lettering);
    }
    // A copy would set the same saved state back a second time, at the end of its own life.
    DiagramWcsGuard(const DiagramWcsGuard&) = delete;
    DiagramWcsGuard& operator=(const DiagramWcsGuard&) = delete;

private:
    double m_origin[3], m_matrix[9];
    DRF_lettering_prefs_s m_lettering;
};

// A number outside 1 to 256 leaves the work layer as it is, so a style with layer 0 draws on the
// current one.
void diagramWorkLayer(int layer) {
    if (layer >= 1 && layer <= 256) base_Layer_ChangeWork(layer);
}

}  // namespace

// A value outside its range means "leave this property alone". Font 0 and width 0 are real values
// and need -1 to be skipped, while for colour and layer 0 is already enough.
void DiagramApplyStyle(tag_t object, const DiagramStyle& style) {
    if (style.colour >= 1 && style.colour <= 216) DISPLAY_set_color(object, style.colour);
    if (style.font >= 0 && style.font <= DISPLAY_MAX_LINE_FONT) DISPLAY_set_line_font(object, style.font);
    if (style.width >= 0 && style.width <= DISPLAY_MAX_LINE_WIDTH) DISPLAY_set_line_width(object, style.width);
    if (style.layer >= 1 && style.layer <= 256) PART_set_layer(object, style.layer);
}

// The first matrix row is the u direction and the second the v direction; the third, the normal,
// is not needed. With origin (10, 0, 0), rows (0, 1, 0) and (0, 0, 1), u = 2 and v = 3 give (10,
// 2, 3).
Math::Point3 DiagramDrafting::MapToDiagramPlane(double u, double v) const {
    const CSYS_s& c = *m_csys;
    return Math::Point3{c.origin[0] + u * c.matrix[0] + v * c.matrix[3],
                        c.origin[1] + u * c.matrix[1] + v * c.matrix[4],
                        c.origin[2] + u * c.matrix[2] + v * c.matrix[5]};
}

tag_t DiagramDrafting::CreateLine(double ua, double va, double ub, double vb, const char* mark,
                                  const DiagramStyle& style) {
    const Math::Point3 a = MapToDiagramPlane(ua, va), b = MapToDiagramPlane(ub, vb);
    // The comparison is exact, so only a line whose mapped ends coincide is dropped. The caller
    // gets NULL_TAG, the same as for a failed creation.
    if (a.x == b.x && a.y == b.y && a.z == b.z) return NULL_TAG;
    const double start[3] = {a.x, a.y, a.z}, end[3] = {b.x, b.y, b.z};
    const tag_t line = CURVE_create_line(start, end);
    if (!line) return NULL_TAG;
    diagramMark(line, mark);
    DiagramApplyStyle(line, style);
    m_lines.push_back(line);
    return line;
}

tag_t DiagramDrafting::CreateText(const std::string& text, double u, double v, bool turned, double height,
                                  int alignment, const char* mark, const DiagramStyle& style) {
    // DiagramWcsGuard does not cover the work layer, so this change outlasts the call;
    // DiagramSessionGuard restores the layer at the end.
    diagramWorkLayer(style.layer);
    tag_t note = NULL_TAG;
    {
        DiagramWcsGuard guard;
        DRF_lettering_prefs_s lettering;
        // Starts from the preferences in force, so that only alignment, angle and size differ for
        // this note.
        DRF_ask_lettering_preferences(&lettering);
        lettering.alignment = alignment;
        lettering.angle = turned ? 90.0 : 0.0;
        lettering.char_size = height;
        DRF_set_lettering_preferences(&lettering);
        const Math::Point3 at = MapToDiagramPlane(u, v);
        const double origin[3] = {at.x, at.y, at.z};
        CONTEXT_set_wcs_origin(origin);
        // The note takes its orientation from the work coordinate system, so text at angle 0 runs
        // along the diagram's u direction.
        CONTEXT_set_wcs_orientation(m_csys->matrix);
        const char* line = text.c_str();
        note = DRF_create_note(1, &line);
    }
    if (!note) return NULL_TAG;
    diagramMark(note, mark);
    // Font -1 keeps the note's own line font; colour, layer and width come from the style.
    DiagramApplyStyle(note, DiagramStyle{style.colour, -1, style.layer, style.width});
    m_texts.push_back(note);
    if (VDE_convert_to_model_filter(note)) VDE_convert_to_model(note);
    return note;
}

// The table's cell tags come back in `cells`, row by row; the list is emptied first and again on
// failure, so it never holds tags of an earlier table.
tag_t DiagramDrafting::CreateTable(double u, double v, int columns, int rows, const TableLook& look,
                                   const char* mark, std::vector<std::vector<tag_t>>& cells) {
    cells.clear();
    diagramWorkLayer(look.lines.layer);
    tag_t note = NULL_TAG;
    {
        DiagramWcsGuard guard;
        const Math::Point3 origin = MapToDiagramPlane(u, v);
        const double at[3] = {origin.x, origin.y, origin.z};
        CONTEXT_set_wcs_origin(at);
        CONTEXT_set_wcs_orientation(m_csys->matrix);
        TABNOT_section_prefs_s sectionPrefs;
        // A negative colour or width counts as not set and falls back to 1 or 0.
        sectionPrefs.border_color = look.lines.colour >= 0 ? look.lines.colour : 1;
        sectionPrefs.border_width = look.lines.width >= 0 ? look.lines.width : 0;
        TABNOT_cell_prefs_s cellPrefs;
        cellPrefs.text_height = look.textHeight > 0 ? look.textHeight : 0.0;
        cellPrefs.text_color = look.textColour >= 0 ? look.textColour : 1;
        cellPrefs.alignment = TABNOT_ALIGN_CENTER;
        note = SHIP_CreateTabnot(origin, columns, rows, look.columnWidth, look.textHeight, sectionPrefs, cellPrefs,
                                 cells);
    }
    if (!note) {
        cells.clear();
        return NULL_TAG;
    }
    DiagramApplyStyle(note, look.lines);
    const int count = SHIP_TabnotAskNumSections(note);
    for (int i = 0; i < count; ++i) {
        // The sections, not the note, carry the mark and go into the list; DiagramDeletePrevious
        // finds its way from a section back to the note.
        const tag_t section = SHIP_TabnotAskIthSection(note, i);
        diagramMark(section, mark);
        DiagramApplyStyle(section, look.lines);
        m_sections.push_back(section);
    }
    // The cells' text is drawn with the text's line width.
    const DiagramStyle cellText{-1, -1, 0, look.textWidth};
    for (const std::vector<tag_t>& row : cells)
        for (tag_t cell : row) DiagramApplyStyle(cell, cellText);
    if (VDE_convert_to_model_filter(note)) VDE_convert_to_model(note);
    TABNOT_display(note);
    return note;
}

std::vector<tag_t> DiagramDrafting::AllDrawn() const {
    std::vector<tag_t> all = m_lines;
    all.insert(all.end(), m_texts.begin(), m_texts.end());
    all.insert(all.end(), m_sections.begin(), m_sections.end());
    return all;
}

// Empties the lists only; the drawn objects stay in the part.
void DiagramDrafting::Forget() {
    m_lines.clear();
    m_texts.clear();
    m_sections.clear();
}

// Saves the session state before any switch, so the start layer is that of the original work part.
// Then it makes the profile's part displayed and work part where it is not already. Without such a
// part it returns before m_ready is set and switches nothing.
DiagramSessionGuard::DiagramSessionGuard(tag_t profilePart) {
    m_workPart = CONTEXT_ask_work_part();
    m_rootPart = CONTEXT_ask_user_root_part_p();
    base_Layer_AskWork(&m_startLayer);
    CONTEXT_ask_wcs_origin(m_origin);
    CONTEXT_ask_wcs_orientation(m_matrix);
    DRF_ask_lettering_preferences(&m_lettering);
    m_profilePart = PartOfTag(profilePart);
    if (!m_profilePart) return;
    // Without a root part the work part counts as the displayed one.
    PART_part* displayed = m_rootPart ? m_rootPart : m_workPart;
    if (displayed != m_profilePart) {
        m_displayedProfile = true;
        if (m_rootPart) CONTEXT_set_user_root_part(m_profilePart);
    }
    if (m_workPart != m_profilePart) CONTEXT_set_work_part_quiet(m_profilePart);
    if (m_displayedProfile) m_profileLayer = PART_ask_work_layer(m_profilePart);
    m_ready = true;
}

// Undoes the constructor in an order that matters: layer calls name no part, so the profile part's
// layers are handled while it is still the work part. Only after the original parts are back can
// the start layer be set, followed by coordinate system and lettering.
DiagramSessionGuard::~DiagramSessionGuard() {
    try {
        if (m_displayedProfile && m_profileLayer >= 1 && CONTEXT_ask_work_part() == m_profilePart)
            base_Layer_ChangeWork(m_profileLayer);
        if (!m_reveal.empty() && (CONTEXT_ask_user_root_part_p() || CONTEXT_ask_work_part())) {
            int states[256];
            base_Layer_AskStates(states);
            // Layers count from 1 and the array from 0: layer 20 is states[19]. The work layer
            // keeps its state.
            for (int layer : m_reveal)
                if (layer >= 1 && layer <= 256 && states[layer - 1] != BASE_LAYER_STATE_WORK)
                    states[layer - 1] = BASE_LAYER_STATE_SELECTABLE;
            base_Layer_SetStates(states);
        }
        if (m_displayedProfile && m_rootPart) CONTEXT_set_user_root_part(m_rootPart);
        if (CONTEXT_ask_work_part() != m_workPart) CONTEXT_set_work_part_quiet(m_workPart);
        int now = 0;
        base_Layer_AskWork(&now);
        if (m_startLayer >= 1 && now != m_startLayer) base_Layer_ChangeWork(m_startLayer);
        CONTEXT_set_wcs_origin(m_origin);
        CONTEXT_set_wcs_orientation(m_matrix);
        DRF_set_lettering_preferences(&m_lettering);
    } catch (Error::Exception& e) {
        // Setting the session back must not throw out of a destructor; what
        // failed goes to the host's error reporting.
        e.SetLocation(__FILE__, __LINE__);
        ERROR_report(e);
    }
}

// Returns the number of removed things, not of diagrams: a reference set plus one table with two
// sections of three cells and three columns counts 1 + 6 + 2 + 3 + 1 = 13.
int DiagramDeletePrevious(tag_t part, const std::string& referenceSetName,
                          const std::vector<DiagramMarkedKind>& kinds) {
    PART_part* p = PartOfTag(part);
    if (!p) return 0;
    // The reference set goes through the part, which keeps its sets by name.
    int removed = 0;
    if (!referenceSetName.empty()) {
        // The lookup uses the upper-case form, so "Profiles" finds a set named "PROFILES".
        if (const tag_t set = OCC_find_ref_set_by_name(p, UpperCaseUtf8(referenceSetName).c_str())) {
            OCC_delete_ref_set(set);
            ++removed;
        }
    }
    std::vector<tag_t> found;
    for (const DiagramMarkedKind& k : kinds)
        SHIP_CyclePartByTypeAttribute(part, k.type, k.withSubtype ? &k.subtype : nullptr, "MK_TYPE", UString(k.mark),
                                      found);
    // A marked table section stands for its whole tabular note: the note
    // goes with its sections, cells and columns.
    std::vector<tag_t> logged;
    // Two marked sections of one table both lead to the same note, so a tag already logged is
    // skipped; this also keeps the returned count right.
    auto logOnce = [&logged](tag_t object) {
        if (!object || std::find(logged.begin(), logged.end(), object) != logged.end()) return;
        UPDATE_log_object_to_delete(object);
        logged.push_back(object);
    };
    for (tag_t object : found) {
        int type = 0, subtype = 0;
        OBJ_ask_type_and_subtype(object, &type, &subtype);
        if (type == TABNOT_OBJECT_TYPE && subtype == TABNOT_SECTION_SUBTYPE) {
            // A section that gives no note falls through and is logged alone.
            const tag_t note = TABNOT_ask_note_of_section(object);
            if (note) {
                for (int i = 0; i < TABNOT_ask_num_sections(note); ++i) {
                    const tag_t section = TABNOT_ask_section(note, i);
                    for (tag_t cell : TABNOT_ask_cells(section)) logOnce(cell);
                    logOnce(section);
                }
                for (int i = 0; i < TABNOT_ask_num_columns(note); ++i) logOnce(TABNOT_ask_column(note, i));
                logOnce(note);
                continue;
            }
        }
        logOnce(object);
    }
    // Comes once, after the loop has finished asking the notes for their sections, cells and
    // columns.
    UPDATE_do_hidden_update();
    return removed + static_cast<int>(logged.size());
}

// The set gets a zero origin and identity orientation, not the diagram's placement. An empty name
// means that no set is wanted.
tag_t DiagramUpdateReferenceSet(const std::string& name, const std::vector<tag_t>& members) {
    if (name.empty()) return NULL_TAG;
    const double origin[3] = {0, 0, 0}, identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return SHIP_UpdateReferenceSet(members, name.c_str(), origin, identity);
}

DiagramDisplaySuppression::DiagramDisplaySuppression() {
    m_level = DISP_ask_suppression_level();
    if (m_level != DISP_SUPPRESSION_ALL) DISP_set_suppression_level(DISP_SUPPRESSION_ALL);
}

// Without Finish, as when an exception leaves the block, the saved level comes back with no
// regeneration.
DiagramDisplaySuppression::~DiagramDisplaySuppression() {
    if (!m_finished) DISP_set_suppression_level(m_level);
}

// Regenerates at level 2 before the saved level returns: a session that began at 0 goes to full
// suppression, then 2, then 0.
void DiagramDisplaySuppression::Finish() {
    m_finished = true;
    DISP_set_suppression_level(2);
    DISP_regenerate_display();
    DISP_set_suppression_level(m_level);
}

}  // namespace Ship
}  // namespace Vemo
