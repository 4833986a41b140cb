// Drafting notes: lines of text lettered in a plane of the model. A note
// has an origin (the top left corner of its text: the lines run from it
// along the text direction and stack downwards, each one line spacing
// below the one before) and an orientation (a 3x3 matrix of rows x, y and
// the normal); its lettering
// preferences are the character size, the text angle (radians, about the
// normal from the orientation's x row: the direction the lines run) and
// the line spacing (the distance between base lines; 0 when the note has
// none of its own, and readers then take 1.5 character sizes). Lines are
// kept as given, one string each, the first on top. Notes are objects of
// the work part, stored with it and undone with it.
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
};

extern int DRAFT_noteClassId;

}  // namespace Vemo

// Lettering preferences of a note (part units, radians).
struct DRAFT_lettering_s {
    double char_size = 3.5;
    double text_angle = 0.0;
    double line_spacing = 0.0;  // 0: none of its own
};

// A note of the work part with its lines at the origin (part units) and
// orientation. Raises DRAFT_ERR_BAD_LETTERING for a character size that is
// not a positive number, a negative or non-finite line spacing or a
// non-finite angle, ERROR_INVALID_ARGUMENT for a non-finite origin or an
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

// Host codes of notes (drafting's block, see host/drafting).
enum {
    DRAFT_ERR_NOT_NOTE = 770016,      // a tag that is no note
    DRAFT_ERR_BAD_LETTERING = 770017  // lettering preferences out of range
};
