// Sketches, sections and extrusions of the cut and added steel features:
// the sketch of a sketch feature and its taper line, copying a sketch's
// curves into a placement and into the extrusion's section, deleting a
// section with the curves it was made of, the extrusion's limits, and the
// sketch's extent as a minimum cut thickness.
//
// Placements: x and y axes and an origin in part units; z is x cross y. A
// sketch point P goes to origin + P.x x + P.y y + P.z z.
#pragma once
#include "ship/no/ind/core/ship_export.h"
#include "vemo/feature.h"
#include "vemo/part.h"
#include "vemo/types.h"

namespace Vemo {
class EXTRUDE_parms;
class CM_profile;
}

// The sketch of a sketch feature (a feature record); any other tag itself.
KEELFORM_EXPORT tag_t SHIP_UTILS_get_sketch_rm_tag(tag_t tag);
// The first member of the sketch (or of the sketch feature's sketch) whose
// "MK_TYPE" is "TAPER" in any case; false without one.
KEELFORM_EXPORT bool SHIP_UTILS_get_sketch_taper_curve(tag_t sketch, tag_t* curve);
// The first section builder of a profile (curve-chain) object; 0 for a null
// profile or one without section builders.
KEELFORM_EXPORT tag_t SHIP_UTILS_get_section_builder_of_profile(Vemo::CM_profile* profile);

// Copies the sketch's curves into the placement (part units) as curves of
// the work part on layer 257 and puts them into the section (which may be
// 0): an empty section gets one explicit-curves rule with the copies, a
// section with rules has its first rule's curves replaced by them. With a
// taper line the copies are in chain order from the taper copy and the
// section starts at the taper copy's end farther from the origin. The
// legacy form is the same here. z is not used.
KEELFORM_EXPORT void SHIP_STEEL_update_section_with_transformed_sketch_curves(tag_t sketch, const double x[3],
                                                                             const double y[3], const double z[3],
                                                                             const double origin[3], tag_t section);
// The same for a profile's sketch (a sketch feature, or a sketch) placed at
// the coordinate system (its origin, x and y rows); nothing without a
// coordinate system. Raises OM_ERR_WRONG_CLASS for a tag that is no
// coordinate system.
KEELFORM_EXPORT void SHIP_STEEL_update_profile_section_with_transformed_sketch_curves(tag_t profile, tag_t csys,
                                                                                     tag_t section);
KEELFORM_EXPORT void SHIP_STEEL_update_legacy_section_with_transformed_sketch_curves(
    tag_t sketch, const double x[3], const double y[3], const double z[3], const double origin[3], tag_t section);
KEELFORM_EXPORT void SHIP_STEEL_update_section_with_sketch_curves(tag_t sketch, const double x[3],
                                                                  const double y[3], const double origin[3],
                                                                  tag_t section, bool legacy);
// An elliptical arc of the part (centre, directions of its major and minor
// axes, radii, start and end parameter in radians); the new curve.
KEELFORM_EXPORT void SHIP_UTILS_create_ellipse(Vemo::PART_part* part, const double centre[3], const double xDir[3],
                                               const double yDir[3], double majorRadius, double minorRadius,
                                               double startAngle, double endAngle, tag_t* curve);

// Logs the curves of the section's members, then the section, for delete.
KEELFORM_EXPORT void SHIP_STEEL_delete_section_and_parent_curves(tag_t section);
// Empties the section first, then logs it and its members' curves for delete.
KEELFORM_EXPORT void SHIP_UTILS_delete_section_and_parent_curves(tag_t section);
// The same for the section of an extrude record (nothing for null).
KEELFORM_EXPORT void SHIP_STEEL_delete_parent_curves_of_extrude(FEATURE_RECORD* record);

// Writes the start and end limit texts into the extrude parameters: both
// limits, or only the first when they are symmetric.
KEELFORM_EXPORT void SHIP_UTILS_update_mswp_parms_limits(const char* startText, const char* endText,
                                                         Vemo::EXTRUDE_parms* parms);

// Raises the magnitude of the thickness to at least the sketch's larger
// extent (sign kept); a sketch feature stands for its sketch.
KEELFORM_EXPORT void SHIP_UTILS_edit_thickness_to_match_sketch(tag_t sketch, double* thickness);
// Cut thickness and offset against the target face, widened to the sketch.
KEELFORM_EXPORT void SHIP_VENT_HOLES_find_cut_thickness_and_offset(tag_t targetFace, tag_t sketch, const double x[3],
                                                                   const double y[3], const double z[3],
                                                                   const double origin[3], bool quiet,
                                                                   double* thickness, double* offset, tag_t* body);
