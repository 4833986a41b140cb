// Geometric kernel (QG_): storage of bodies and curves, and the
// part-to-kernel scale.
//
// A body blob holds the body's shape in the kernel's binary shape format and
// the attributes of the body and of its faces, edges, vertices, loops and
// shells, keyed by the order of those sub-shapes. Loading gives a new body
// with new tags and the same attributes; definitions are found by name (or
// created from the stored properties).
//
// Every blob carries a checksum of its data written with it. Loading refuses
// a blob of another kind or format, one whose checksum does not match, and
// one that does not decode, with QG_ERROR_blob_corrupt; while the host's
// check level (RDEBUG_ask_check_level) is above 0 it also refuses a body
// whose shape fails the kernel's full validity check. A refused blob makes
// nothing.
#pragma once
#include <cstddef>

#include "vemo/kernel_types.h"

// Serialises a body; the blob is host memory (SM_free).
int QG_BODY_save_blob(tag_t body, std::size_t* size, unsigned char** blob);
int QG_BODY_load_blob(std::size_t size, const unsigned char* blob, tag_t* body);

// Serialises the geometry of a curve (free or a topology's); loading gives a
// new free curve of the same geometry.
int QG_CURVE_save_blob(tag_t curve, std::size_t* size, unsigned char** blob);
int QG_CURVE_load_blob(std::size_t size, const unsigned char* blob, tag_t* curve);

// The scale pair between part units and kernel metres: pair[0] multiplies
// part lengths into kernel lengths, pair[1] brings kernel lengths back.
int QG_UNITS_ask_scale_pair(int part_units, double pair[2]);
