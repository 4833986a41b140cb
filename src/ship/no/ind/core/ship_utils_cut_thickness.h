// Thickness and offset of the extrusion that cuts a plate or profile: a ray
// from the sketch origin along the sketch's z axis, forwards and backwards
// through the target body, meets its faces; the faces met before and beyond
// the target face tell where the material begins (the offset along z from
// the origin) and how far it goes (the thickness). Part units; without an
// answer the thickness stays 10 and the offset 0.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

// Thickness and offset against the target face (host tag); `body` receives
// the target face's body. x and y are the sketch's other axes (not used).
KEELFORM_EXPORT void SHIP_UTILS_find_cut_thickness_and_offset(tag_t targetFace, const double x[3],
                                                              const double y[3], const double z[3],
                                                              const double origin[3], bool quiet, double* thickness,
                                                              double* offset, tag_t* body);
// The same against the face of the body (host tag) that the ray meets
// nearest the origin, forwards or backwards.
KEELFORM_EXPORT void SHIP_UTILS_given_body_find_cut_thickness_and_offset(tag_t body, const double x[3],
                                                                         const double y[3], const double z[3],
                                                                         const double origin[3], bool quiet,
                                                                         double* thickness, double* offset);
