// The stiffener enumerations shared by the stiffener maker, the stiffener
// feature and their builders (the automation enumerations of the same names).
#pragma once

// Fixes the integer codes for the choices that describe a stiffener, from its kind and stock
// section to its limits and end cuts; values are written out from 0, so a new enumerator should
// take a new number and leave the existing ones alone.
enum JA_STIFFENER_BUILDER_types : int { JA_STIFFENER_BUILDER_types_Stiffener = 0, JA_STIFFENER_BUILDER_types_EdgeReinforcement = 1 };

// The enumerations are unscoped and stand in the global namespace, so the long prefixes keep their
// enumerators from clashing.
enum JA_STIFFENER_STOCK_BUILDER_StockSectionType : int {
    JA_STIFFENER_STOCK_BUILDER_StockSectionType_Profile = 0,
    JA_STIFFENER_STOCK_BUILDER_StockSectionType_Plate = 1
};

// A zero-initialised value means no offset.
enum JA_STIFFENER_BUILDER_MountingMethods : int {
    JA_STIFFENER_BUILDER_MountingMethods_NoOffset = 0,
    JA_STIFFENER_BUILDER_MountingMethods_AlongWeb = 1,
    JA_STIFFENER_BUILDER_MountingMethods_FaceNormal = 2
};

enum JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod : int {
    JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod_Center = 0,
    JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod_GuideEdge = 1,
    JA_STIFFENER_BUILDER_EdgeReinforcementAlignmentMethod_OppositeGuide = 2
};

enum JA_STIFFENER_BUILDER_OrientationMethod : int {
    JA_STIFFENER_BUILDER_OrientationMethod_FaceNormal = 0,
    JA_STIFFENER_BUILDER_OrientationMethod_Vector = 1,
    JA_STIFFENER_BUILDER_OrientationMethod_DatumCSYS = 2
};

enum JA_STIFFENER_LIMIT_BUILDER_LimitType : int {
    JA_STIFFENER_LIMIT_BUILDER_LimitType_Value = 0,
    JA_STIFFENER_LIMIT_BUILDER_LimitType_SquareCut = 1,
    JA_STIFFENER_LIMIT_BUILDER_LimitType_NeatTrim = 2
};

// None is 0, so a value tests as true exactly when an end cut is chosen.
enum JA_STIFFENER_BUILDER_EndCutTypes : int {
    JA_STIFFENER_BUILDER_EndCutTypes_None = 0,
    JA_STIFFENER_BUILDER_EndCutTypes_Symmetric = 1,
    JA_STIFFENER_BUILDER_EndCutTypes_TwoSided = 2
};
