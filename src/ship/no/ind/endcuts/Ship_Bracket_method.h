// The feature-method callbacks of the custom bracket.
#pragma once

// Registers the bracket's callbacks and feature attributes, once.
void Bracket_init_method();
