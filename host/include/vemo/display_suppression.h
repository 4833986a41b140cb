// The display-suppression level of the session: how much of the display a
// long operation keeps from redrawing while it runs. 0 redraws as things
// change, 1 defers object redraws, 2 defers them and the view's, 3
// suppresses every redraw.
#pragma once

enum { DISP_SUPPRESSION_NONE = 0, DISP_SUPPRESSION_ALL = 3 };
int DISP_ask_suppression_level();
// Raises ERROR_INVALID_ARGUMENT for a level outside 0..3.
void DISP_set_suppression_level(int level);
// Regenerates the whole display: the work view is redrawn unless the level
// is 3; then the request is kept and done as soon as the level drops below
// 3. The count says how many regenerations were done.
void DISP_regenerate_display();
int DISP_ask_display_regeneration_count();
