// Geometric kernel (QG_): storage of bodies and the part-to-kernel scale.
//
// A body blob holds the body's shape in the kernel's binary shape format and
// the attributes of the body and of its faces, edges, vertices, loops and
// shells, keyed by the order of those sub-shapes. Loading gives a new body
// with new tags and the same attributes; definitions are found by name (or
// created from the stored properties).
#pragma once
#include <cstddef>

#include "vemo/kernel_types.h"

// Serialises a body; the blob is host memory (SM_free).
int QG_BODY_save_blob(tag_t body, std::size_t* size, unsigned char** blob);
int QG_BODY_load_blob(std::size_t size, const unsigned char* blob, tag_t* body);

// The scale pair between part units and kernel metres: pair[0] multiplies
// part lengths into kernel lengths, pair[1] brings kernel lengths back.
int QG_UNITS_ask_scale_pair(int part_units, double pair[2]);
