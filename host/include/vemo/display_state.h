// Display state of objects and of the work view that the module switches:
// blanking (an object hidden from the display while it stays in the part),
// translucency, colour, regeneration of an object's display, and the work
// view's rendering style.
//
// The state of an object of a part is stored with the part and undone with
// it; the state of an occurrence belongs to the session. The view is the
// session's. Regenerations are counted so that callers can see what was
// redrawn.
#pragma once
#include "vemo/types.h"

// Blanks or shows the object. Raises PART_ERR_NOT_IN_PART for an object that
// is neither an occurrence nor an object of a part.
void DISP_blank(tag_t object);
void DISP_unblank(tag_t object);
bool DISP_is_blanked(tag_t object);

// Translucency in percent, 0 (opaque) to 100; other values raise
// ERROR_INVALID_ARGUMENT.
void DISP_set_translucency(tag_t object, int percent);
int DISP_ask_translucency(tag_t object);

// Display colour (1..216), 0 for none: setting 0 takes the colour away.
// Setting raises ERROR_INVALID_ARGUMENT for a tag of no object and
// PART_ERR_NOT_IN_PART as blanking does; asking gives 0 for any object that
// was given none.
void DISPLAY_set_color(tag_t object, int color);
int DISPLAY_ask_color(tag_t object);

// Line width of a curve's display (1 thinnest .. 9), 0 for the part's
// default; raises as the colour does, and ERROR_INVALID_ARGUMENT for a width
// outside 0..9.
enum { DISPLAY_MAX_LINE_WIDTH = 9 };
void DISPLAY_set_line_width(tag_t object, int width);
int DISPLAY_ask_line_width(tag_t object);

// Line font of a curve's display: 1 solid, 2 dashed, 3 phantom, 4 centre
// line, 5 dotted, 6 long dashed, 7 dotted dashed; 0 for the part's default.
// Raises as the width does, for a font outside 0..7.
enum { DISPLAY_MAX_LINE_FONT = 7 };
void DISPLAY_set_line_font(tag_t object, int font);
int DISPLAY_ask_line_font(tag_t object);

// Shaded display of a body (or face) instead of its wireframe; stored as
// blanking is.
void DISP_set_shaded(tag_t object, bool shaded);
bool DISP_is_shaded(tag_t object);
// Partial shading: only the objects marked show shaded in a view that shows
// the rest as wireframe; with INHERIT the faces of a marked body follow it.
enum { DISP_PARTIAL_SHADING_ON = 1, DISP_PARTIAL_SHADING_INHERIT = 2 };
// Raises ERROR_INVALID_ARGUMENT for unknown bits; 0 takes the marking away.
void DISP_set_partial_shading(tag_t object, int flags);
int DISP_ask_partial_shading(tag_t object);

// Redraws the object; the count says how often an object was redrawn.
void DISP_regenerate(tag_t object);
int DISP_ask_regeneration_count(tag_t object);

// Rendering styles of a view.
enum {
    VIEW_RENDERING_SHADED_WITH_EDGES = 0,
    VIEW_RENDERING_SHADED = 1,
    VIEW_RENDERING_WIREFRAME = 2,
    VIEW_RENDERING_HIDDEN_EDGES = 3,
    VIEW_RENDERING_STYLE_COUNT = 4
};
int VIEW_ask_work_view_rendering_style();
// Raises ERROR_INVALID_ARGUMENT for a style that does not exist.
void VIEW_set_work_view_rendering_style(int style);
void VIEW_regenerate_work_view();
int VIEW_ask_work_view_regeneration_count();
