// Host codes of developing a hull sheet flat: the faces given, the sheet made
// of them, its move into the ship's space and the planes that trim it.
#pragma once

enum {
    MODL_ERR_NO_FACES_SELECTED = 672057,       // a face collector that gives no face
    MODL_ERR_FACES_OF_SEVERAL_BODIES = 670063,  // faces that do not all lie on one body
    MODL_ERR_FACES_MAKE_NO_SHEET = 671664,      // faces that cannot be made into one sheet
    MODL_ERR_TRANSFORM_FAILED = 674861,         // a body the transform could not move
    MODL_ERR_PLANE_NOT_ON_AXIS = 3715024,       // a plane normal to none of the ship's axes
    FEATURE_ERR_NO_KERNEL_FACE = 690025         // a face (or sheet) without kernel geometry
};
