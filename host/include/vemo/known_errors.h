// Codes of modelling failures that a builder's commit answers as a result
// instead of raising them on, and host codes of selection and placement
// checks that feature builders report.
#pragma once

enum {
    MODL_ERR_SPECIFY_CSYS = 674235,          // a placement by a specified coordinate system, which is not offered
    MODL_ERR_OFFSET_FACE_GEOMETRY = 671119,  // "The face to be offset does not have lithon geometry."
    MODL_NOTE_OCCURRENCE_SELECTION = 680038, // noted before a selection in a component is refused
    MODL_ERR_BRACKET_TRIM = 670219,          // a bracket whose optional trim makes no trim feature
    MODL_ERR_EDIT_ONE_BODY = 674056          // a feature edited with other than the one body it works on
};

// Host codes of the checks of profiles swept or extruded along guides.
enum {
    MODL_ERR_GUIDE_NO_CHAIN = 670049,         // no guide curve
    MODL_ERR_GUIDE_NO_FACE = 670051,          // no placement face
    MODL_ERR_GUIDE_NOT_CONNECTED = 670065,    // guide curves that are not one connected chain
    MODL_ERR_GUIDE_OFFSET_CHAIN = 671608,     // a guide offset in faces that is not one chain
    MODL_ERR_GUIDE_NOT_STRAIGHT = 671611,     // an empty chain, or a bent guide of a straight extrusion
    MODL_ERR_GUIDE_NO_LENGTH = 674091,        // a guide of no length
    MODL_ERR_GUIDE_CHAIN = 674103,            // a guide chain that cannot be used
    MODL_ERR_SECTION_TOO_SMALL = 674538,      // a plate section at or below the distance tolerance
    MODL_ERR_NO_PLACEMENT_FACE = 674604       // no placement face where a normal is needed
};

// True for a code of a modelling failure the host knows: a code with a
// message in the kernel's block (QG_ERROR_*) or in a block of the modelling
// services (640000..641999, 650000..650999, 670000..674999) or the feature
// manager's lost-topology code. Other codes (programming errors, refusals of
// the object manager, expressions, files) are not modelling failures.
bool MSWP_is_known_error(int code);
