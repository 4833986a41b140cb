// Symbols of the host's generated automation bindings: the host library
// exports everything, so the mark only names what the bindings export.
#pragma once
#define KEELFORM_EXPORT __attribute__((visibility("default")))
