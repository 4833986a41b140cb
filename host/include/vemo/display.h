// Display state the module can switch: highlighting of objects, and
// temporary pictures of kernel bodies.
#pragma once
#include <vector>

#include "vemo/types.h"

void DSS_HILT_highlight_object(tag_t object);
void DSS_HILT_unhighlight_object(tag_t object);
bool DSS_HILT_is_highlighted(tag_t object);
std::vector<tag_t> DSS_HILT_ask_highlighted();

// Attention highlights: objects shown to draw the user's eye to them (the
// result of an operation, an input it could not use), apart from the
// selection's highlight; an operation clears them all before it shows its own.
void DSS_ATTENTION_highlight_object(tag_t object);
std::vector<tag_t> DSS_ATTENTION_ask_highlighted();
void DSS_ATTENTION_clear();

// A temporary picture of a kernel body in a view (the view's tag and
// index; 0 and -1: the work view), drawn in a colour, line font and
// line width. The picture is not part of the model and goes with the next
// redraw; this host draws none and records what was shown: the body and the
// number of its edges at that moment (it may be deleted afterwards).
struct DSS_TEMP_display_s {
    tag_t body;
    int edges;
    int viewSpec;
    int viewIndex;
    int colour;
    int font;
    int width;
};
void DSS_TEMP_display_lithon(tag_t kernelBody, int viewSpec, int viewIndex, int colour, int font, int width);
// What was shown since the last clear, oldest first.
std::vector<DSS_TEMP_display_s> DSS_TEMP_ask_displayed();
void DSS_TEMP_clear();
