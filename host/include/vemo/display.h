// Display state the module can switch: highlighting of objects.
#pragma once
#include <vector>

#include "vemo/types.h"

void DSS_HILT_highlight_object(tag_t object);
void DSS_HILT_unhighlight_object(tag_t object);
bool DSS_HILT_is_highlighted(tag_t object);
std::vector<tag_t> DSS_HILT_ask_highlighted();
