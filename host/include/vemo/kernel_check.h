// What the geometric kernel can model, and whether a body is sound.
#pragma once
#include "vemo/kernel_types.h"

// The size of the space the kernel models (metres): geometry is built where
// every coordinate and length lies within plus or minus this size, so that
// the linear precision holds across it. Values beyond it (or not finite)
// are refused where they enter a model.
int QG_SESSION_ask_size(double* size);

// Whether the body passes the kernel's full check (topology and geometry, as
// a load at a check level above 0 checks a stored body).
int QG_BODY_check(tag_t body, logical* valid);
