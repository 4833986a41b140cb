// Drawing views and layouts. A drawing view is a named window onto the
// model: an origin and an orientation (a 3x3 matrix of rows x, y and the
// normal), a clip rectangle in its own x and y (low x, high x, low y, high
// y), a scale, the objects it shows, and at most one specialty that a
// module attaches to say what the view is for (the export of a flat
// pattern, with the feature that owns it). A layout arranges views; a
// layout shown in a window is "displayed". A view may be imported from
// another view (into another layout or part); an import keeps a link to its
// source until it is made a reference, which freezes it as it is.
// Views and layouts are objects of a part, stored with it and undone with
// it. Names are compared as written.
#pragma once
#include <string>
#include <vector>

#include "vemo/om_attribute.h"
#include "vemo/om_vla.h"
#include "vemo/types.h"

namespace Vemo {
class PART_part;
struct DrawingViewAccess;

class DRAW_view : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    DRAW_view(int classId, void* context) : TaggedObject(classId, context) {}
    ~DRAW_view() override;

private:
    friend struct DrawingViewAccess;
    OM::Utf8String m_name;
    double m_origin[3] = {0, 0, 0};
    double m_matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double m_clip[4] = {0, 0, 0, 0};
    double m_scale = 1.0;
    int m_specialty = 0;
    tag_t m_specialtyOwner = 0;
    tag_t m_importedFrom = 0;
    bool m_reference = false;
    OM::TagVla* m_shown = nullptr;
};

class DRAW_layout : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    DRAW_layout(int classId, void* context) : TaggedObject(classId, context) {}
    ~DRAW_layout() override;

private:
    friend struct DrawingViewAccess;
    OM::Utf8String m_name;
    bool m_displayed = false;
    OM::TagVla* m_views = nullptr;
};

extern int DRAW_viewClassId;
extern int DRAW_layoutClassId;

}  // namespace Vemo

// Specialties a view can carry.
enum DRAW_specialty_t {
    DRAW_SPECIALTY_NONE = 0,
    DRAW_SPECIALTY_EXPORT_FLAT_PATTERN = 1  // the view exports the flat pattern of its owner feature
};

// Views. A new view is made in the part (the work part for null) with its
// name, origin 0, the identity matrix, an empty clip, scale 1 and no
// specialty. Raises DRAW_ERR_BAD_NAME for an empty name and
// DRAW_ERR_NAME_TAKEN for a name another view of the part has.
tag_t DRAW_create_view(Vemo::PART_part* part, const std::string& name);
bool DRAW_is_view(tag_t object);
// The view of the part (the work part for null) with that name, or 0.
tag_t DRAW_find_view(const Vemo::PART_part* part, const std::string& name);
// The views of the part, in the order they were made.
std::vector<tag_t> DRAW_ask_views(const Vemo::PART_part* part);
std::string DRAW_ask_view_name(tag_t view);
// Renames the view; the same refusals as at creation (its own name passes).
void DRAW_rename_view(tag_t view, const std::string& name);
// Origin (part units) and orientation: rows must be unit vectors square to
// each other within 1e-9 and everything finite (ERROR_INVALID_ARGUMENT).
void DRAW_set_view_origin(tag_t view, const double origin[3]);
void DRAW_ask_view_origin(tag_t view, double origin[3]);
void DRAW_set_view_matrix(tag_t view, const double matrix[9]);
void DRAW_ask_view_matrix(tag_t view, double matrix[9]);
// Clip rectangle: low x, high x, low y, high y, finite with low <= high
// (ERROR_INVALID_ARGUMENT).
void DRAW_set_view_clip(tag_t view, const double clip[4]);
void DRAW_ask_view_clip(tag_t view, double clip[4]);
// Scale: a finite number above 0 (DRAW_ERR_BAD_SCALE).
void DRAW_set_view_scale(tag_t view, double scale);
double DRAW_ask_view_scale(tag_t view);
// The specialty and its owner object; attaching replaces what was there.
void DRAW_attach_view_specialty(tag_t view, DRAW_specialty_t specialty, tag_t owner);
DRAW_specialty_t DRAW_ask_view_specialty(tag_t view, tag_t* owner);
void DRAW_remove_view_specialty(tag_t view);
// Objects the view shows, in order; a deleted object drops out.
void DRAW_add_view_object(tag_t view, tag_t object);
std::vector<tag_t> DRAW_ask_view_objects(tag_t view);
void DRAW_remove_view_objects(tag_t view);
// Deletes the view: it leaves every layout; imports of it keep their
// content but lose the link.
void DRAW_delete_view(tag_t view);

// Imported views: a copy of the source view (origin, matrix, clip, scale,
// specialty and shown objects) in the part, named as given, linked to its
// source. Making it a reference cuts the link and marks it.
tag_t DRAW_import_view(Vemo::PART_part* part, tag_t source, const std::string& name);
tag_t DRAW_ask_view_source(tag_t view);
// The views imported from the source that are not yet references.
std::vector<tag_t> DRAW_ask_view_imports(tag_t source);
void DRAW_make_view_reference(tag_t view);
bool DRAW_is_view_reference(tag_t view);

// Layouts: named in their part (the same refusals as views), their views in
// order (a view appears once), displayed in a window or not.
tag_t DRAW_create_layout(Vemo::PART_part* part, const std::string& name);
bool DRAW_is_layout(tag_t object);
std::vector<tag_t> DRAW_ask_layouts(const Vemo::PART_part* part);
std::string DRAW_ask_layout_name(tag_t layout);
void DRAW_add_view_to_layout(tag_t layout, tag_t view);
void DRAW_remove_view_from_layout(tag_t layout, tag_t view);
std::vector<tag_t> DRAW_ask_layout_views(tag_t layout);
// The layouts of the view's part that hold the view.
std::vector<tag_t> DRAW_ask_layouts_of_view(tag_t view);
void DRAW_set_layout_displayed(tag_t layout, bool displayed);
bool DRAW_is_layout_displayed(tag_t layout);

// The work view: the model view (0) unless a drawing view of the work part
// was made the work view; the session's, never stored. Objects drafted
// while a drawing view is the work view belong to it (drafting_note.h).
// Setting raises DRAW_ERR_NOT_VIEW for a tag that is neither 0 nor a view
// of the work part; asking gives 0 once the view is gone or another part
// became the work part.
void DRAW_set_work_view(tag_t view);
tag_t DRAW_ask_work_view();
// Whether the object belongs to the work view rather than the model: true
// while the work view is a drawing view that shows it.
bool VDE_convert_to_model_filter(tag_t object);
// Makes a view's object a model object: every drawing view of its part
// stops holding it (logged for undo); an object no view holds is left as it
// is.
void VDE_convert_to_model(tag_t object);

// Host codes of drawing views (drafting's block, see host/drafting).
enum {
    DRAW_ERR_NOT_VIEW = 770011,    // a tag that is no drawing view
    DRAW_ERR_NOT_LAYOUT = 770012,  // a tag that is no layout
    DRAW_ERR_BAD_NAME = 770013,    // an empty view or layout name
    DRAW_ERR_NAME_TAKEN = 770014,  // a name another view or layout of the part has
    DRAW_ERR_BAD_SCALE = 770015    // a scale that is not a finite number above 0
};
