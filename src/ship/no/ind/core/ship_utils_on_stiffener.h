// Whether a stiffener (or a plate's edge) stands on a plate: the nearest
// pair of a stiffener-side face and a plate-side face whose normals oppose
// each other, confirmed by the opposing-face search.
#pragma once
#include <set>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

enum { SHIP_ON_STIFFENER_SKIP_DISTANCE_CHECK = 1 };

// The two sets hold kernel faces, or one kernel body each. Search distance,
// radius and contact distance in part units; angle and angle step in
// degrees. The out faces (kernel tags, set to 0 first) prove the contact.
KEELFORM_EXPORT bool SHIP_UTILS_is_on_stiffener(int options, const std::set<tag_t>& stiffenerSet,
                                                const std::set<tag_t>& plateSet, bool reversePlateNormal,
                                                double searchDistance, double angle, double radius, double angleStep,
                                                double contactDistance, tag_t* stiffenerFace, tag_t* plateFace);
