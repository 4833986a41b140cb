// Linked curves: a feature of one part that keeps a curve of its own where a
// curve of another loaded part (its source) lies, placed by a link transform
// (vemo/link.h: FERREL_create_link_xform_between, so that a curve drawn in
// one component's coordinates lands where the assembly shows it in the
// other's). Each build of the feature copies the source's current geometry
// onto its curve, which keeps its tag; a link whose source cannot be found
// fails its build with FERREL_ERR_SOURCE_LOST and keeps its last curve.
//
// The source is named by its part's name and a number the source curve
// carries as the integer user attribute FERREL_CURVE_SOURCE_TITLE (category
// FERREL_CURVE_SOURCE_CATEGORY), unique in its part: both survive saving and
// loading either part, so a link finds its source whenever that part is
// loaded. A curve that takes over another's data (RM_replace_object_data)
// keeps its own number and so stays the source of its links.
#pragma once
#include <vector>

#include "vemo/feature.h"
#include "vemo/types.h"

namespace Vemo {
class PART_part;
}

#define FERREL_CURVE_SOURCE_CATEGORY "FERREL"
#define FERREL_CURVE_SOURCE_TITLE "CURVE_SOURCE"

// A new linked curve in the target part copying the curve (a curve of
// another loaded part), placed by the transform (a link transform of the
// target part, NULL_TAG for none), included in the target's history and
// built. The feature takes the transform over. 0 and the record, or a code
// with nothing made: FERREL_ERR_NO_TARGET (no target, the curve's own part,
// or a transform of another part), FERREL_ERR_BAD_SOURCE (no curve),
// FERREL_ERR_NO_GEOMETRY (a curve without kernel geometry), or the failure
// of the build.
int FERREL_create_linked_curve(Vemo::PART_part* target, tag_t curve, tag_t xform, Vemo::FEATURE_RECORD** record);
// Whether the record is a linked curve.
bool FERREL_is_linked_curve(const Vemo::FEATURE_RECORD* record);
// The curve the link keeps; NULL_TAG for a record that is no linked curve.
tag_t FERREL_ask_linked_curve(const Vemo::FEATURE_RECORD* record);
// The curve the link copies; NULL_TAG for a record that is no linked curve
// or while the source part is not loaded or no longer holds the source.
tag_t FERREL_ask_linked_curve_source(const Vemo::FEATURE_RECORD* record);
// The linked curves of the loaded parts whose source is the curve, in part
// and history order (none for a curve that is no link's source).
std::vector<Vemo::FEATURE_RECORD*> FERREL_ask_links_of_curve(tag_t curve);
// Copies the source's geometry onto the link's curve again, at once (the
// source was given new data). 0, FERREL_ERR_NOT_A_LINK or
// FERREL_ERR_SOURCE_LOST (the curve kept as it was).
int FERREL_refresh_linked_curve(Vemo::FEATURE_RECORD* record);
