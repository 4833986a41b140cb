// Change notification of selection collectors: a dialog's builder that
// follows what the user selects (a surface-line builder moves its start
// point onto the first face picked).
#pragma once
#include "vemo/types.h"

// Asks for a call of `fn(context, collector)` each time the collector's rules
// change (a rule added, the rules reset or replaced); a null `fn` stops it.
// One observer a collector, kept for the session (never saved).
typedef void (*SC_change_fn)(void* context, tag_t collector);
void SC_set_change_notify(tag_t collector, SC_change_fn fn, void* context);
