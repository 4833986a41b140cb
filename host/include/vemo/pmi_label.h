// Product-manufacturing-information labels: a note of one line of text
// placed in the model at an origin with an orientation (a 3x3 matrix of
// rows x, y and the normal), drawn with the part's note preferences and a
// text height, and associated with the objects it annotates (in order; an
// association is replaced or removed by its position). Labels are objects
// of the work part, stored with it and undone with it. The text is kept as
// given: symbol codes such as "<$s>" are the display's to render.
#pragma once
#include <string>
#include <vector>

#include "vemo/om_attribute.h"
#include "vemo/om_vla.h"
#include "vemo/types.h"

namespace Vemo {
class PART_part;
struct PmiAccess;

class PMI_label : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    PMI_label(int classId, void* context) : TaggedObject(classId, context) {}
    ~PMI_label() override;

private:
    friend struct PmiAccess;
    OM::Utf8String m_text;
    double m_height = 0.0;
    int m_color = 1;
    int m_font = 1;
    double m_origin[3] = {0, 0, 0};
    double m_orientation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    OM::TagVla* m_associations = nullptr;
};

extern int PMI_labelClassId;

}  // namespace Vemo

// The note preferences a new label takes: text height (part units), colour
// index and font; the host's defaults are height 3.5, colour 1, font 1.
struct PMI_note_prefs_s {
    double text_height = 3.5;
    int color = 1;
    int font = 1;
};
PMI_note_prefs_s PMI_ask_note_prefs();

// A label of the work part with the preferences and one line of text at the
// origin (part units) and orientation. Raises PMI_ERR_BAD_PREFS for a text
// height that is not a positive number or a negative colour or font,
// ERROR_INVALID_ARGUMENT for a non-finite origin or an orientation whose
// rows are not unit vectors square to each other (within 1e-9).
tag_t PMI_create_label(const PMI_note_prefs_s& prefs, const std::string& text, const double origin[3],
                       const double orientation[9]);
// Whether the tag is a label.
bool PMI_is_label(tag_t object);
// The label's text, preferences, origin and orientation. Every call on a
// tag that is no label raises PMI_ERR_NOT_LABEL.
std::string PMI_ask_text(tag_t label);
PMI_note_prefs_s PMI_ask_prefs(tag_t label);
void PMI_ask_origin(tag_t label, double origin[3]);
void PMI_ask_orientation(tag_t label, double orientation[9]);

// Associations: appended in order; asked, replaced and removed by position
// (a position outside them raises the object manager's index error).
void PMI_add_association(tag_t label, tag_t object);
int PMI_ask_num_associations(tag_t label);
tag_t PMI_ask_association(tag_t label, int index);
void PMI_replace_association(tag_t label, int index, tag_t object);
void PMI_remove_association(tag_t label, int index);
// The labels of the part, so that a loaded part's labels can be found.
std::vector<tag_t> PMI_ask_labels(const Vemo::PART_part* part);
// The labels of the part that are associated with the object.
std::vector<tag_t> PMI_ask_labels_of_object(tag_t object);

// Host codes of labels (drafting's block, see host/drafting).
enum {
    PMI_ERR_NOT_LABEL = 770009,  // a tag that is no label
    PMI_ERR_BAD_PREFS = 770010   // label preferences out of range
};
