#include "vemo/display.h"

#include <set>

namespace {
std::set<tag_t>& highlighted() {
    static std::set<tag_t> h;
    return h;
}
}  // namespace

void DSS_HILT_highlight_object(tag_t object) { highlighted().insert(object); }
void DSS_HILT_unhighlight_object(tag_t object) { highlighted().erase(object); }
bool DSS_HILT_is_highlighted(tag_t object) { return highlighted().count(object) != 0; }
std::vector<tag_t> DSS_HILT_ask_highlighted() { return {highlighted().begin(), highlighted().end()}; }
