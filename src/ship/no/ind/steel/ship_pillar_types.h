// The pillar enumerations shared by the pillar maker, the pillar feature and
// the pillar builder (the automation enumerations of the same names).
#pragma once

enum JA_PILLAR_BUILDER_CreationMethod : int {
    JA_PILLAR_BUILDER_CreationMethod_TwoPlanesandLines = 0,
    JA_PILLAR_BUILDER_CreationMethod_SpecifyLine = 1,
    JA_PILLAR_BUILDER_CreationMethod_SpecifyCsys = 2
};

enum JA_PILLAR_BUILDER_CapOptions : int {
    JA_PILLAR_BUILDER_CapOptions_None = 0,
    JA_PILLAR_BUILDER_CapOptions_TwoSided = 1,
    JA_PILLAR_BUILDER_CapOptions_Symmetric = 2
};
