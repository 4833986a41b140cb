// Implementation functions of "Features.ShipDesign.SteelVentHolesBuilder".
#include "ship/no/ind/ShipJA_SteelVentHolesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_steel_vent_holes_builder_jam.h"
#include "vemo/error.h"

using Vemo::ShipJA::SteelVentHolesBuilder;

// Returns a selection list, so the target can consist of several faces, in contrast to the single
// selection object used for the trims. Faces are changed through the returned pointer. Both
// arguments must be non-null, as in the rest of these functions, and the constant 0 result carries
// no detail about the builder call.
int JAX_STEEL_VENT_HOLES_BUILDER_get_SelectTargetFace(const SteelVentHolesBuilder* object, Vemo::SELECT_OBJECT_list** selecttargetface) {
    *selecttargetface = object->GetSelectTargetFace();
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_get_KeepSelectTargetFace(const SteelVentHolesBuilder* object, bool* keepselecttargetface) {
    *keepselecttargetface = object->GetKeepSelectTargetFace();
    return 0;
}

// Sets the flag without going through the face list, so the list can be edited before or after
// this call as far as this function is concerned.
int JAX_STEEL_VENT_HOLES_BUILDER_set_KeepSelectTargetFace(SteelVentHolesBuilder* object, bool keepselecttargetface) {
    object->SetKeepSelectTargetFace(keepselecttargetface);
    return 0;
}

// The guide is a section object and not a selection list, so it needs the section interface for
// changes even though its keep flag works like the others.
int JAX_STEEL_VENT_HOLES_BUILDER_get_SectionGuide(const SteelVentHolesBuilder* object, Vemo::SC_section** sectionguide) {
    *sectionguide = object->GetSectionGuide();
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_get_KeepSectionGuide(const SteelVentHolesBuilder* object, bool* keepsectionguide) {
    *keepsectionguide = object->GetKeepSectionGuide();
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_set_KeepSectionGuide(SteelVentHolesBuilder* object, bool keepsectionguide) {
    object->SetKeepSectionGuide(keepsectionguide);
    return 0;
}

// The start trim is a single selection object. Its counterpart at the other end comes from
// get_SelectEndTrim, and each has its own keep flag.
int JAX_STEEL_VENT_HOLES_BUILDER_get_SelectStartTrim(const SteelVentHolesBuilder* object, Vemo::SELECT_OBJECT** selectstarttrim) {
    *selectstarttrim = object->GetSelectStartTrim();
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_get_KeepSelectStartTrim(const SteelVentHolesBuilder* object, bool* keepselectstarttrim) {
    *keepselectstarttrim = object->GetKeepSelectStartTrim();
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_set_KeepSelectStartTrim(SteelVentHolesBuilder* object, bool keepselectstarttrim) {
    object->SetKeepSelectStartTrim(keepselectstarttrim);
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_get_SelectEndTrim(const SteelVentHolesBuilder* object, Vemo::SELECT_OBJECT** selectendtrim) {
    *selectendtrim = object->GetSelectEndTrim();
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_get_KeepSelectEndTrim(const SteelVentHolesBuilder* object, bool* keepselectendtrim) {
    *keepselectendtrim = object->GetKeepSelectEndTrim();
    return 0;
}

// Touches the end trim flag only; the start trim flag needs its own call.
int JAX_STEEL_VENT_HOLES_BUILDER_set_KeepSelectEndTrim(SteelVentHolesBuilder* object, bool keepselectendtrim) {
    object->SetKeepSelectEndTrim(keepselectendtrim);
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_get_AngularDim(const SteelVentHolesBuilder* object, Vemo::EXP_expression** angulardim) {
    *angulardim = object->GetAngularDim();
    return 0;
}

// Gives the distance as an expression. The direction lies in the separate reverse flag, so both
// have to be read to describe the offset.
int JAX_STEEL_VENT_HOLES_BUILDER_get_GuideOffset(const SteelVentHolesBuilder* object, Vemo::EXP_expression** guideoffset) {
    *guideoffset = object->GetGuideOffset();
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_get_ReverseGuideOffset(const SteelVentHolesBuilder* object, bool* reverseguideoffset) {
    *reverseguideoffset = object->GetReverseGuideOffset();
    return 0;
}

// Changes the direction flag and leaves the offset expression alone, so the same distance can be
// used in either direction.
int JAX_STEEL_VENT_HOLES_BUILDER_set_ReverseGuideOffset(SteelVentHolesBuilder* object, bool reverseguideoffset) {
    object->SetReverseGuideOffset(reverseguideoffset);
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_get_KeepReverseGuideOffset(const SteelVentHolesBuilder* object, bool* keepreverseguideoffset) {
    *keepreverseguideoffset = object->GetKeepReverseGuideOffset();
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_set_KeepReverseGuideOffset(SteelVentHolesBuilder* object, bool keepreverseguideoffset) {
    object->SetKeepReverseGuideOffset(keepreverseguideoffset);
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_get_ToggleSymmetricOffset(const SteelVentHolesBuilder* object, bool* togglesymmetricoffset) {
    *togglesymmetricoffset = object->GetToggleSymmetricOffset();
    return 0;
}

// A plain switch passed on as given. This function does not copy the start offset to the end
// offset or change either of them.
int JAX_STEEL_VENT_HOLES_BUILDER_set_ToggleSymmetricOffset(SteelVentHolesBuilder* object, bool togglesymmetricoffset) {
    object->SetToggleSymmetricOffset(togglesymmetricoffset);
    return 0;
}

// The offset along the path is a builder of its own and not a bare expression, so the caller works
// with an OnPathDimBuilder and must not treat it like the expression from get_GuideOffset.
int JAX_STEEL_VENT_HOLES_BUILDER_get_OnPathStartOffset(const SteelVentHolesBuilder* object, Vemo::OnPathDimBuilder** onpathstartoffset) {
    *onpathstartoffset = object->GetOnPathStartOffset();
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_get_OnPathEndOffset(const SteelVentHolesBuilder* object, Vemo::OnPathDimBuilder** onpathendoffset) {
    *onpathendoffset = object->GetOnPathEndOffset();
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_get_ToggleEqualSpacing(const SteelVentHolesBuilder* object, bool* toggleequalspacing) {
    *toggleequalspacing = object->GetToggleEqualSpacing();
    return 0;
}

// Changes the switch only. The vent count and the spacing expression are reached through other
// functions and are not adjusted here.
int JAX_STEEL_VENT_HOLES_BUILDER_set_ToggleEqualSpacing(SteelVentHolesBuilder* object, bool toggleequalspacing) {
    object->SetToggleEqualSpacing(toggleequalspacing);
    return 0;
}

int JAX_STEEL_VENT_HOLES_BUILDER_get_NumVents(const SteelVentHolesBuilder* object, int* numvents) {
    *numvents = object->GetNumVents();
    return 0;
}

// The one setter here that checks its argument before passing it on.
int JAX_STEEL_VENT_HOLES_BUILDER_set_NumVents(SteelVentHolesBuilder* object, int numvents) {
    // The test stands before SetNumVents so that a negative count is reported before the builder
    // is asked to store it. For -1 the message ends in "-1 was given."; 0 is not negative and goes
    // on to the setter. There is no upper limit at this point.
    if (numvents < 0)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT,
                     "The number of vent holes cannot be negative: %d was given.", numvents);
    object->SetNumVents(numvents);
    return 0;
}

// Spacing is an expression edited through the pointer, while the count beside it is a plain int
// with a setter. The two therefore need different handling in calling code.
int JAX_STEEL_VENT_HOLES_BUILDER_get_VentSpacing(const SteelVentHolesBuilder* object, Vemo::EXP_expression** ventspacing) {
    *ventspacing = object->GetVentSpacing();
    return 0;
}

// Hands out a nested builder for the sketch expressions, whose values are changed through that
// object and not through functions of this builder.
int JAX_STEEL_VENT_HOLES_BUILDER_get_SketchBlock(const SteelVentHolesBuilder* object, Vemo::ShipJA::SketchExpressionModifierBuilder** sketchblock) {
    *sketchblock = object->GetSketchBlock();
    return 0;
}
