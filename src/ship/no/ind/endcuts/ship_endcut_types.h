// Enumerations of the end cut that the feature, its geometry record and its
// builder share; the automation layer publishes the same members.
#pragma once

// How the end of a profile is limited. The geometry never reads it: the kind
// of limit follows from the limit object alone; it only words the
// manufacturing attributes.
enum JA_END_CUT_BUILDER_LimitTypes : int {
    JA_END_CUT_BUILDER_LimitTypes_Value = 0,    // tilt and shear from the expressions
    JA_END_CUT_BUILDER_LimitTypes_Plane = 1,    // the end trimmed to a plane
    JA_END_CUT_BUILDER_LimitTypes_NeatTrim = 2  // the end trimmed to a face or body
};

// Which side of the draft line turns.
enum JA_END_CUT_BUILDER_DraftTypes : int {
    JA_END_CUT_BUILDER_DraftTypes_Trim = 0,
    JA_END_CUT_BUILDER_DraftTypes_Extend = 1
};
