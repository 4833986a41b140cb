// What the manufacturing diagram tools draw with: plain drafting objects
// (lines, one-line notes, tabular notes) of the work part placed through a
// diagram coordinate system, each marked with an "MK_TYPE" so that a later
// run finds it; the session state a diagram changes for a while and sets back
// on every way out; the removal of earlier runs' diagrams; the
// display-suppression level of a builder's commit.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/csys.h"
#include "vemo/drafting_note.h"
#include "vemo/math.h"
#include "vemo/types.h"

namespace Vemo {
class PART_part;
namespace Ship {

// How a drawn object shows: colour 1..216, line font 0..7, layer 1..256,
// line width 0..9. A value outside its range (-1: none) leaves the host's
// default.
struct DiagramStyle {
    int colour = -1;
    int font = -1;
    int layer = 0;
    int width = -1;
};

// Gives the object the style's values that are in range.
KEELFORM_EXPORT void DiagramApplyStyle(tag_t object, const DiagramStyle& style);

// Draws into the work part in the XY plane of a diagram coordinate system:
// diagram point (u, v) is origin + u * X + v * Y (Z adds nothing). The
// coordinate system is read at each call, so a tool that moves it between
// diagrams draws the next one at the new place. Keeps the lists of what it
// made.
class KEELFORM_EXPORT DiagramDrafting {
public:
    explicit DiagramDrafting(const CSYS_s* csys) : m_csys(csys) {}

    Math::Point3 MapToDiagramPlane(double u, double v) const;

    // A line between two diagram points, marked and styled; 0 (nothing
    // kept) when the host makes none or the points coincide.
    tag_t CreateLine(double ua, double va, double ub, double vb, const char* mark, const DiagramStyle& style);
    // A one-line note at the diagram point: the work layer becomes the
    // style's layer; the lettering preferences get the alignment position,
    // the angle (90 degrees turned, else 0) and the character size for this
    // note only; the work coordinate system sits at the point with the
    // diagram's orientation while the note is made. The text is the note's
    // line as it is (never a format). Marked, styled (the style's width is
    // the note's line width) and converted into a model annotation when the
    // work view's filter takes it. 0 when the host makes none.
    tag_t CreateText(const std::string& text, double u, double v, bool turned, double height, int alignment,
                     const char* mark, const DiagramStyle& style);

    // The tabular note's look: border lines and cell text.
    struct TableLook {
        DiagramStyle lines;        // border colour, font and width; layer: the text layer
        int textColour = 1;
        int textWidth = 0;
        double textHeight = 0.0;   // also the row height
        double columnWidth = 10.0;
    };
    // A tabular note whose top left corner is the diagram point, of the
    // columns and rows, made on the look's layer as the work layer; the note
    // and its sections take the look's line style, the cells its text width;
    // every section marked and kept; `cells` gets the cell tags row by row. The
    // note converts into a model annotation when the work view's filter
    // takes it. 0 (and no cells) when the host makes none.
    tag_t CreateTable(double u, double v, int columns, int rows, const TableLook& look, const char* mark,
                      std::vector<std::vector<tag_t>>& cells);

    const std::vector<tag_t>& Lines() const { return m_lines; }
    const std::vector<tag_t>& Texts() const { return m_texts; }
    const std::vector<tag_t>& Sections() const { return m_sections; }
    // Everything drawn: lines, then texts, then table sections.
    std::vector<tag_t> AllDrawn() const;
    // Forgets the lists (the objects stay in the part).
    void Forget();

private:
    const CSYS_s* m_csys;
    std::vector<tag_t> m_lines, m_texts, m_sections;
};

// The session state of one diagram, taken when it starts and set back when
// it goes, also when an exception leaves the drawing: the work part and the
// displayed part, the work layer, the work coordinate system and the
// lettering preferences. On entry the profile part becomes the work part,
// and the displayed part when it is not (its work layer then is remembered
// too). On exit: a profile part that was displayed for the diagram gets its
// work layer back; the layers `Reveal` named become selectable in the
// displayed part's layer states unless one is the work layer; the run's work
// and displayed parts come back; the work layer is the one of the start.
class KEELFORM_EXPORT DiagramSessionGuard {
public:
    explicit DiagramSessionGuard(tag_t profilePart);
    ~DiagramSessionGuard();
    DiagramSessionGuard(const DiagramSessionGuard&) = delete;
    DiagramSessionGuard& operator=(const DiagramSessionGuard&) = delete;

    // Layers to leave selectable when the diagram is done.
    void Reveal(const std::vector<int>& layers) { m_reveal = layers; }
    // The profile part could be made the work part.
    bool Ready() const { return m_ready; }

private:
    PART_part* m_workPart = nullptr;
    PART_part* m_rootPart = nullptr;
    PART_part* m_profilePart = nullptr;
    bool m_displayedProfile = false;
    int m_startLayer = 0;
    int m_profileLayer = 0;
    double m_origin[3] = {0, 0, 0};
    double m_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    DRF_lettering_prefs_s m_lettering;
    std::vector<int> m_reveal;
    bool m_ready = false;
};

// One kind of object an earlier run drew: host type, subtype (when
// `withSubtype`) and its "MK_TYPE" value.
struct DiagramMarkedKind {
    int type;
    int subtype;
    bool withSubtype;
    const char* mark;
};

// The earlier runs' diagrams of the part: the reference set of the name (when
// the part has one) is deleted; every object of the kinds is logged for
// deletion and a hidden update deletes them. A marked section of a tabular
// note takes its whole note along (sections, cells, columns). The number of
// objects logged.
KEELFORM_EXPORT int DiagramDeletePrevious(tag_t part, const std::string& referenceSetName,
                                          const std::vector<DiagramMarkedKind>& kinds);

// Puts the members into the work part's reference set of the name, made at
// the origin with the identity orientation when missing; 0 for an empty name
// or when the host cannot make it.
KEELFORM_EXPORT tag_t DiagramUpdateReferenceSet(const std::string& name, const std::vector<tag_t>& members);

// The display-suppression level of a builder's commit: remembered and set to
// 3 (unless it is 3 already) while the diagrams are drawn; `Finish` sets 2,
// regenerates the display and puts the remembered level back. Leaving
// without `Finish` (an exception) still puts the level back.
class KEELFORM_EXPORT DiagramDisplaySuppression {
public:
    DiagramDisplaySuppression();
    ~DiagramDisplaySuppression();
    DiagramDisplaySuppression(const DiagramDisplaySuppression&) = delete;
    DiagramDisplaySuppression& operator=(const DiagramDisplaySuppression&) = delete;
    void Finish();

private:
    int m_level = 0;
    bool m_finished = false;
};

}  // namespace Ship
}  // namespace Vemo
