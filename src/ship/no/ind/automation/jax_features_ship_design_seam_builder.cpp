// Implementation functions of "Features.ShipDesign.SeamBuilder".
#include "ship/no/ind/ShipJA_BasicDesign_SeamBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_seam_builder_jam.h"

using Vemo::ShipJA::BasicDesign::SeamBuilder;

// Opens up the seam builder's inputs for several ways of defining a seam, along with its stagger,
// welding and type settings. Lists, sections, expressions and sub-builders come out as the
// builder's own pointers and have no setters, so callers edit those objects in place. Tags and
// method numbers are plain values, which change in the builder through a setter. No function
// checks whether its property suits the current definition method, and the return code is 0
// throughout.
int JAX_SEAM_BUILDER_get_ShipStructure(const SeamBuilder* object, Vemo::SELECT_OBJECT_list** shipstructure) {
    *shipstructure = object->GetShipStructure();
    return 0;
}

int JAX_SEAM_BUILDER_get_DefinitionMethod(const SeamBuilder* object, int* definitionmethod) {
    *definitionmethod = static_cast<int>(object->GetDefinitionMethod());
    return 0;
}

// The cast accepts any int, so a number outside the enumeration reaches the builder as it is; a
// caller must pass one of the JA_SEAM_BUILDER_DefinitionMethods values.
int JAX_SEAM_BUILDER_set_DefinitionMethod(SeamBuilder* object, int definitionmethod) {
    object->SetDefinitionMethod(static_cast<JA_SEAM_BUILDER_DefinitionMethods>(definitionmethod));
    return 0;
}

int JAX_SEAM_BUILDER_get_DefinitionObjects(const SeamBuilder* object, Vemo::SELECT_OBJECT_list** definitionobjects) {
    *definitionobjects = object->GetDefinitionObjects();
    return 0;
}

// Sections and expressions are fetched through Ask accessors, lists and tags through Get; the
// outer functions are named get in both cases.
int JAX_SEAM_BUILDER_get_DefinitionCurves(const SeamBuilder* object, Vemo::SC_section** definitioncurves) {
    *definitioncurves = object->AskDefinitionCurves();
    return 0;
}

// The accessor name is spelt GetDefinitionrojectionDirection, and the call has to match that
// spelling, while the outer function has the full word.
int JAX_SEAM_BUILDER_get_DefinitionProjectionDirection(const SeamBuilder* object, Vemo::PROJDIR_DATA** definitionprojectiondirection) {
    *definitionprojectiondirection = object->GetDefinitionrojectionDirection();
    return 0;
}

int JAX_SEAM_BUILDER_get_DefinitionPlaneList(const SeamBuilder* object, Vemo::UICOMPJA_list** definitionplanelist) {
    *definitionplanelist = object->GetDefinitionPlaneList();
    return 0;
}

// Curve1 and Curve2 are two separate sections, each with its own accessor; neither getter falls
// back to the other.
int JAX_SEAM_BUILDER_get_DefinitionEquallySpacedCurve1(const SeamBuilder* object, Vemo::SC_section** definitionequallyspacedcurve1) {
    *definitionequallyspacedcurve1 = object->AskDefinitionEquallySpacedCurve1();
    return 0;
}

int JAX_SEAM_BUILDER_get_DefinitionEquallySpacedCurve2(const SeamBuilder* object, Vemo::SC_section** definitionequallyspacedcurve2) {
    *definitionequallyspacedcurve2 = object->AskDefinitionEquallySpacedCurve2();
    return 0;
}

// The number is an expression, not an int, so the caller reads or edits it through the expression
// object.
int JAX_SEAM_BUILDER_get_DefinitionEquallySpacedNumber(const SeamBuilder* object, Vemo::EXP_expression** definitionequallyspacednumber) {
    *definitionequallyspacednumber = object->AskDefinitionEquallySpacedNumber();
    return 0;
}

int JAX_SEAM_BUILDER_get_DefinitionEquallySpacedPlaneList(const SeamBuilder* object, Vemo::UICOMPJA_list** definitionequallyspacedplanelist) {
    *definitionequallyspacedplanelist = object->GetDefinitionEquallySpacedPlaneList();
    return 0;
}

int JAX_SEAM_BUILDER_get_DefinitionRectangularCorner(const SeamBuilder* object, tag_t* definitionrectangularcorner) {
    *definitionrectangularcorner = object->GetDefinitionRectangularCorner();
    return 0;
}

// Corner, plane and length direction are three independent tags. Setting one leaves the others
// untouched at this level, so a caller replacing the rectangle's placement sets each one it needs.
int JAX_SEAM_BUILDER_set_DefinitionRectangularCorner(SeamBuilder* object, tag_t definitionrectangularcorner) {
    object->SetDefinitionRectangularCorner(definitionrectangularcorner);
    return 0;
}

int JAX_SEAM_BUILDER_get_DefinitionRectangularPlane(const SeamBuilder* object, tag_t* definitionrectangularplane) {
    *definitionrectangularplane = object->GetDefinitionRectangularPlane();
    return 0;
}

int JAX_SEAM_BUILDER_set_DefinitionRectangularPlane(SeamBuilder* object, tag_t definitionrectangularplane) {
    object->SetDefinitionRectangularPlane(definitionrectangularplane);
    return 0;
}

int JAX_SEAM_BUILDER_get_DefinitionRectangularLengthDirection(const SeamBuilder* object, tag_t* definitionrectangularlengthdirection) {
    *definitionrectangularlengthdirection = object->GetDefinitionRectangularLengthDirection();
    return 0;
}

int JAX_SEAM_BUILDER_set_DefinitionRectangularLengthDirection(SeamBuilder* object, tag_t definitionrectangularlengthdirection) {
    object->SetDefinitionRectangularLengthDirection(definitionrectangularlengthdirection);
    return 0;
}

// Length and width are changed through their expressions, which is why they have no setters,
// unlike the tags above.
int JAX_SEAM_BUILDER_get_DefinitionRectangularLength(const SeamBuilder* object, Vemo::EXP_expression** definitionrectangularlength) {
    *definitionrectangularlength = object->AskDefinitionRectangularLength();
    return 0;
}

int JAX_SEAM_BUILDER_get_DefinitionRectangularWidth(const SeamBuilder* object, Vemo::EXP_expression** definitionrectangularwidth) {
    *definitionrectangularwidth = object->AskDefinitionRectangularWidth();
    return 0;
}

int JAX_SEAM_BUILDER_get_StaggerShiftAlongMethod(const SeamBuilder* object, int* staggershiftalongmethod) {
    *staggershiftalongmethod = object->GetStaggerShiftAlongMethod();
    return 0;
}

// Passed as a plain int without an enum cast, unlike the definition method and the type, so the
// compiler gives no hint of the valid values.
int JAX_SEAM_BUILDER_set_StaggerShiftAlongMethod(SeamBuilder* object, int staggershiftalongmethod) {
    object->SetStaggerShiftAlongMethod(staggershiftalongmethod);
    return 0;
}

int JAX_SEAM_BUILDER_get_StaggerDistanceList(const SeamBuilder* object, Vemo::UICOMPJA_list** staggerdistancelist) {
    *staggerdistancelist = object->GetStaggerDistanceList();
    return 0;
}

// Hands out a nested builder; its settings are reached through that object, not through functions
// here.
int JAX_SEAM_BUILDER_get_WeldingCharacteristics(const SeamBuilder* object, Vemo::WeldJA::CharacteristicsBuilder** weldingcharacteristics) {
    *weldingcharacteristics = object->GetWeldingCharacteristics();
    return 0;
}

int JAX_SEAM_BUILDER_get_Type(const SeamBuilder* object, int* type) {
    *type = static_cast<int>(object->GetType());
    return 0;
}

// The type is separate from the definition method and has its own enumeration, so the same int
// means different things to the two setters. The number is cast without a range check.
int JAX_SEAM_BUILDER_set_Type(SeamBuilder* object, int type) {
    object->SetType(static_cast<JA_SEAM_BUILDER_Types>(type));
    return 0;
}
