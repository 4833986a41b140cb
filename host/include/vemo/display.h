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

// Preview bodies: display-only bodies that show a kernel body the model does
// not hold (a feature's solids kept beside the model). A preview body is an
// object of the session, never stored and never part of a feature; it owns
// its kernel body and deletes it with itself. This host draws nothing and
// keeps what a display would show, for callers and tests to read.
namespace Vemo {
class DSS_preview_body;
}
// Takes the kernel body over and returns the new preview body's tag (hidden
// until made visible, opaque, no colour of its own, show-through off);
// NULL_TAG, leaving the body to the caller, when it is not a live body.
tag_t DSS_PREVIEW_create_body(tag_t kernelBody);
bool DSS_PREVIEW_is_body(tag_t preview);
tag_t DSS_PREVIEW_ask_kernel_body(tag_t preview);
// Each setter raises ERROR_INVALID_ARGUMENT for a tag of no preview body.
// Colour 1..216 (0: none of its own, the body's default).
void DSS_PREVIEW_set_colour(tag_t preview, int colour);
int DSS_PREVIEW_ask_colour(tag_t preview);
// Translucency (0..100) of the body itself or of one of its faces.
void DSS_PREVIEW_set_translucency(tag_t preview, tag_t entity, int percent);
int DSS_PREVIEW_ask_translucency(tag_t preview, tag_t entity);
// Drawn through the bodies in front of it.
void DSS_PREVIEW_set_show_through(tag_t preview, bool on);
bool DSS_PREVIEW_ask_show_through(tag_t preview);
void DSS_PREVIEW_set_visible(tag_t preview, bool visible);
bool DSS_PREVIEW_is_visible(tag_t preview);
// Deletes the preview bodies at once, with their kernel bodies; tags of no
// preview body are passed over.
void DSS_PREVIEW_delete_bodies(int count, const tag_t* previews);
// The preview bodies that exist, oldest first.
std::vector<tag_t> DSS_PREVIEW_ask_bodies();
