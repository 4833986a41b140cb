// The choices a steel support is made with, shared by the support and its
// builder: how it is placed, and which cap plates it carries.
#pragma once

// How the support is placed: between two planes at the crossing of two
// lines, along a guide line, or along a coordinate system's z axis.
enum JA_STEEL_SUPPORT_BUILDER_CreationMethod : int {
    JA_STEEL_SUPPORT_BUILDER_CreationMethod_TwoPlanesandLines = 0,
    JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyLine = 1,
    JA_STEEL_SUPPORT_BUILDER_CreationMethod_SpecifyCsys = 2
};

// No caps, a start and an end cap of their own, or the start cap at both
// ends.
enum JA_STEEL_SUPPORT_BUILDER_CapOptions : int {
    JA_STEEL_SUPPORT_BUILDER_CapOptions_None = 0,
    JA_STEEL_SUPPORT_BUILDER_CapOptions_TwoSided = 1,
    JA_STEEL_SUPPORT_BUILDER_CapOptions_Symmetric = 2
};
