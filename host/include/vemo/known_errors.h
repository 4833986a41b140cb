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

// Host codes that ship features and builders raise or return with their own
// meaning in the modelling services' blocks.
enum {
    MODL_ERR_FEATURE_GONE = 670004,         // a feature that is no longer one after an update
    MODL_ERR_FEATURE_FAILED = 670006,       // a feature that failed (is suppressed after) its update
    MODL_ERR_NO_FEATURE_RECORD = 670060,    // an operation on a feature given no record
    MODL_ERR_NO_EXTREME = 670079,           // an extreme point asked of nothing
    MODL_ERR_BAD_INPUT = 670156,            // input missing, or of another class than the operation needs
    MODL_ERR_NO_PROFILE_SECTION = 670991,   // an older extruded profile whose curves give no section
    MODL_ERR_NO_BOUNDARY_CURVES = 671432,   // a topology query that finds no boundary curves
    MODL_ERR_NOT_IMPLEMENTED = 671472,      // an operation a class of feature does not offer
    MODL_ERR_FACE_SPLIT_EDGES = 670178,     // the edges of a body's faces could not be read to split them by role
    MODL_ERR_NO_PROJECTION = 670380,        // no projection-direction data
    MODL_ERR_NO_GUIDE_CURVE = 670939,       // neither end cuts nor base-line edges give a profile's guide curve
    MODL_ERR_GUIDE_INPUT = 671342,          // a profile body without what its guide curve is made from
    MODL_ERR_FACE_SPLIT_SHARED = 674026,    // the edges shared by two sets of faces could not be read
    MODL_ERR_CHAMFER_G1_DEPTH = 674496,     // chamfers of one tangent chain with different depths
    MODL_ERR_TYPE_CHANGED_ON_EDIT = 680001,  // an edit that would change the type of the feature
    MODL_ERR_ZERO_LENGTH_LINE = 670368,      // a line asked for between coincident points
    MODL_ERR_DISTANCE_TOLERANCE = 674028,    // a feature's distance tolerance below zero
    MODL_ERR_ANGLE_TOLERANCE = 674029,       // a feature's angle tolerance below zero
    MODL_ERR_WELD_GAP_TOLERANCE = 672146,    // a weld-gap tolerance below zero
    MODL_ERR_NO_MARKED_PLATE = 670422,       // a marking feature without the plate it marks
    MODL_ERR_FACES_NOT_TANGENT = 670515,     // placement faces that do not meet smoothly one after the other
    MODL_ERR_NOT_DATUM_PLANE = 670700,       // a selected datum feature whose entity is no datum plane
    MODL_ERR_NO_ORIENTATION = 670955,        // a feature oriented by a coordinate system it was not given
    MODL_ERR_PARENT_NOT_LOADED = 674252      // a feature input whose part is not loaded
};

// True for a code of a modelling failure the host knows: a code with a
// message in the kernel's block (QG_ERROR_*) or in a block of the modelling
// services (640000..641999, 650000..650999, 670000..674999) or the feature
// manager's lost-topology code. Other codes (programming errors, refusals of
// the object manager, expressions, files) are not modelling failures.
bool MSWP_is_known_error(int code);
