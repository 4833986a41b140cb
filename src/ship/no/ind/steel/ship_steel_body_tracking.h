// Body tracking of steel features that build several bodies: the record's
// own body and the further bodies it keeps as its tool bodies.
#pragma once

#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
}

// The body objects of the record: its own body first, then its tool bodies.
KEELFORM_EXPORT std::vector<tag_t> SHIP_STEEL_ask_feature_bodies(const Vemo::FEATURE_RECORD* record);
// Replaces the record's tracking data by one entry per body, made of the
// references of the body's faces (made where a face has none), so that a
// reference to one of them finds the body built for it. Answers the bodies.
KEELFORM_EXPORT std::vector<tag_t> SHIP_STEEL_track_feature_bodies(Vemo::FEATURE_RECORD* record);
