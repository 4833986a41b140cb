// Symbols the host reaches in the module. The library is built with hidden
// visibility; only what carries this mark is exported.
#pragma once
#define KEELFORM_EXPORT __attribute__((visibility("default")))
