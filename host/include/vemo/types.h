// Basic types shared by every host service and by the module.
#pragma once
#include <cstdint>

typedef std::uint32_t tag_t;
#define NULL_TAG 0u

typedef tag_t* tag_p_t;
typedef int logical;
