// Drafting notes: lines of text lettered in a plane of the model. A note
// has an origin (the top left corner of its text: the lines run from it
// along the text direction and stack downwards, each one line spacing
// below the one before) and an orientation (a 3x3 matrix of rows x, y and
// the normal); its lettering
// preferences are the character size, the text angle (radians, about the
// normal from the orientation's x row: the direction the lines run), the
// line spacing (the distance between base lines; 0 when the note has none
// of its own, and readers then take 1.5 character sizes) and the alignment
// position: which point of the text's box the origin is, numbered as keys
// of a keypad read from the top, in the text's own direction: 1 top left,
// 2 top centre, 3 top right, 4 middle left, 5 middle centre, 6 middle
// right, 7 bottom left, 8 bottom centre, 9 bottom right. Lines are kept as
// given, one string each, the first on top. Notes are objects of the work
// part, stored with it and undone with it.
#pragma once
#include <string>
#include <vector>

#include "vemo/om_attribute.h"
#include "vemo/om_vla.h"
#include "vemo/types.h"

namespace Vemo {
class PART_part;
struct DraftNoteAccess;

class DRAFT_note : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    DRAFT_note(int classId, void* context) : TaggedObject(classId, context) {}
    ~DRAFT_note() override;

private:
    friend struct DraftNoteAccess;
    OM::StringVla* m_lines = nullptr;
    double m_charSize = 3.5;
    double m_textAngle = 0.0;
    double m_lineSpacing = 0.0;
    double m_origin[3] = {0, 0, 0};
    double m_orientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int m_alignment = 1;  // notes saved before alignments existed are top left
};

extern int DRAFT_noteClassId;

}  // namespace Vemo

// Lettering preferences of a note (part units, radians).
struct DRAFT_lettering_s {
    double char_size = 3.5;
    double text_angle = 0.0;
    double line_spacing = 0.0;  // 0: none of its own
    int alignment = 1;          // 1..9, see above
};

// A note of the work part with its lines at the origin (part units) and
// orientation. Raises DRAFT_ERR_BAD_LETTERING for a character size that is
// not a positive number, a negative or non-finite line spacing, a
// non-finite angle or an alignment outside 1..9, ERROR_INVALID_ARGUMENT for a non-finite origin or an
// orientation whose rows are not unit vectors square to each other (within
// 1e-9), and ERROR_NULL_PTR for a missing origin or orientation.
tag_t DRAFT_create_note(const std::vector<std::string>& lines, const DRAFT_lettering_s& lettering,
                        const double origin[3], const double orientation[9]);
// Whether the tag is a note.
bool DRAFT_is_note(tag_t object);
// The note's lines, lettering, origin and orientation. Every call on a tag
// that is no note raises DRAFT_ERR_NOT_NOTE.
std::vector<std::string> DRAFT_ask_note_lines(tag_t note);
DRAFT_lettering_s DRAFT_ask_note_lettering(tag_t note);
void DRAFT_ask_note_origin(tag_t note, double origin[3]);
void DRAFT_ask_note_orientation(tag_t note, double orientation[9]);
// The notes of the part, in the order they were made.
std::vector<tag_t> DRAFT_ask_notes(const Vemo::PART_part* part);

// The session's lettering preferences: what a note made by DRF_create_note
// is lettered with. The angle is in degrees here, as users give it; the
// session starts with alignment 1, angle 0, character size 3.5 and no line
// spacing of its own. Setting refuses what a note would refuse
// (DRAFT_ERR_BAD_LETTERING, nothing changed). Callers that change them for
// a while ask them first and set them back afterwards.
struct DRF_lettering_prefs_s {
    int alignment = 1;
    double angle = 0.0;  // degrees
    double char_size = 3.5;
    double line_spacing = 0.0;
};
void DRF_ask_lettering_preferences(DRF_lettering_prefs_s* prefs);
void DRF_set_lettering_preferences(const DRF_lettering_prefs_s* prefs);
// A note of the work part with the lines at the work coordinate system's
// origin, in its XY plane, lettered with the session's preferences. While a
// drawing view is the work view (DRAW_set_work_view), the note belongs to
// that view: the view shows it (DRAW_ask_view_objects) until it is
// converted into a model object (VDE_convert_to_model). Raises as
// DRAFT_create_note does; ERROR_NULL_PTR for missing lines.
tag_t DRF_create_note(int count, const char* const* lines);

// The host object type and subtype of notes (OBJ_ask_type_and_subtype).
enum { DRAFT_NOTE_OBJECT_TYPE = 25, DRAFT_NOTE_SUBTYPE = 1 };

// Host codes of notes (drafting's block, see host/drafting).
enum {
    DRAFT_ERR_NOT_NOTE = 770016,      // a tag that is no note
    DRAFT_ERR_BAD_LETTERING = 770017  // lettering preferences out of range
};
