#include "vemo/display.h"

#include <set>

#include "vemo/kernel.h"
#include "vemo/sm.h"

namespace {
std::set<tag_t>& highlighted() {
    static std::set<tag_t> h;
    return h;
}
std::set<tag_t>& attention() {
    static std::set<tag_t> a;
    return a;
}
std::vector<DSS_TEMP_display_s>& shown() {
    static std::vector<DSS_TEMP_display_s> s;
    return s;
}
}  // namespace

void DSS_HILT_highlight_object(tag_t object) { highlighted().insert(object); }
void DSS_HILT_unhighlight_object(tag_t object) { highlighted().erase(object); }
bool DSS_HILT_is_highlighted(tag_t object) { return highlighted().count(object) != 0; }
std::vector<tag_t> DSS_HILT_ask_highlighted() { return {highlighted().begin(), highlighted().end()}; }

void DSS_ATTENTION_highlight_object(tag_t object) { attention().insert(object); }
std::vector<tag_t> DSS_ATTENTION_ask_highlighted() { return {attention().begin(), attention().end()}; }
void DSS_ATTENTION_clear() { attention().clear(); }

void DSS_TEMP_display_lithon(tag_t kernelBody, int viewSpec, int viewIndex, int colour, int font, int width) {
    int edges = 0;
    logical alive = 0;
    if (kernelBody) QG_ENTITY_is(kernelBody, &alive);
    if (!alive) return;  // nothing to draw
    QG_BODY_ask_edges(kernelBody, &edges, nullptr);
    shown().push_back({kernelBody, edges, viewSpec, viewIndex, colour, font, width});
}
std::vector<DSS_TEMP_display_s> DSS_TEMP_ask_displayed() { return shown(); }
void DSS_TEMP_clear() { shown().clear(); }
