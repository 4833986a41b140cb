// The object the benchmarks' shared precompiled header is built with.
#include "common_headers.h"
