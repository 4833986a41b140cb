// Implementation functions of "Features.ShipDesign.VentilationHoles2Builder".
#include "ship/no/ind/ShipJA_VentilationHoles2Builder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_ventilation_holes2_builder_jam.h"
#include "vemo/error.h"

using Vemo::ShipJA::VentilationHoles2Builder;

// Passes the vent hole properties between the automation layer and the builder. Selections, the
// guide section, expressions, path dimensions and the sketch block are objects, handed out by
// pointer and edited in place. The spacing mode, the number of vents and the symmetry switch are
// plain values with setters. The number of vents is the one value checked here before it is
// stored.
int JAX_VENTILATION_HOLES2_BUILDER_get_SelectTargetFace(const VentilationHoles2Builder* object, Vemo::SELECT_OBJECT_list** selecttargetface) {
    *selecttargetface = object->GetSelectTargetFace();
    return 0;
}

int JAX_VENTILATION_HOLES2_BUILDER_get_SectionGuide(const VentilationHoles2Builder* object, Vemo::SC_section** sectionguide) {
    *sectionguide = object->GetSectionGuide();
    return 0;
}

int JAX_VENTILATION_HOLES2_BUILDER_get_SelectStartTrim(const VentilationHoles2Builder* object, Vemo::SELECT_OBJECT** selectstarttrim) {
    *selectstarttrim = object->GetSelectStartTrim();
    return 0;
}

int JAX_VENTILATION_HOLES2_BUILDER_get_SelectEndTrim(const VentilationHoles2Builder* object, Vemo::SELECT_OBJECT** selectendtrim) {
    *selectendtrim = object->GetSelectEndTrim();
    return 0;
}

int JAX_VENTILATION_HOLES2_BUILDER_get_GuideOffset(const VentilationHoles2Builder* object, Vemo::EXP_expression** guideoffset) {
    *guideoffset = object->GetGuideOffset();
    return 0;
}

int JAX_VENTILATION_HOLES2_BUILDER_get_AngularDimOffset(const VentilationHoles2Builder* object, Vemo::EXP_expression** angulardimoffset) {
    *angulardimoffset = object->GetAngularDimOffset();
    return 0;
}

// The mode leaves as an int and comes back through the setter as one, which casts it to the
// enumeration again.
int JAX_VENTILATION_HOLES2_BUILDER_get_EnumSpacing(const VentilationHoles2Builder* object, int* enumspacing) {
    *enumspacing = static_cast<int>(object->GetEnumSpacing());
    return 0;
}

int JAX_VENTILATION_HOLES2_BUILDER_set_EnumSpacing(VentilationHoles2Builder* object, int enumspacing) {
    // No range check is made by the cast, so the caller must pass a value of ArraySpacing.
    object->SetEnumSpacing(static_cast<JA_VENTILATION_HOLES2_BUILDER_ArraySpacing>(enumspacing));
    return 0;
}

int JAX_VENTILATION_HOLES2_BUILDER_get_IntNumVents(const VentilationHoles2Builder* object, int* intnumvents) {
    *intnumvents = object->GetIntNumVents();
    return 0;
}

int JAX_VENTILATION_HOLES2_BUILDER_set_IntNumVents(VentilationHoles2Builder* object, int intnumvents) {
    // The check stands before the store, so a negative count is refused while the builder still
    // holds its old one. Zero is accepted: 0 and 5 pass, while -1 raises an invalid argument error
    // whose text ends in "-1 was given". The refusal comes as a raised error, not as a return
    // code.
    if (intnumvents < 0)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT,
                     "The number of vent holes cannot be negative: %d was given.", intnumvents);
    object->SetIntNumVents(intnumvents);
    return 0;
}

int JAX_VENTILATION_HOLES2_BUILDER_get_ToggleSymmetricOffsets(const VentilationHoles2Builder* object, bool* togglesymmetricoffsets) {
    *togglesymmetricoffsets = object->GetToggleSymmetricOffsets();
    return 0;
}

// Stores the switch alone. The start and end offsets are separate objects, and this function does
// not touch them.
int JAX_VENTILATION_HOLES2_BUILDER_set_ToggleSymmetricOffsets(VentilationHoles2Builder* object, bool togglesymmetricoffsets) {
    object->SetToggleSymmetricOffsets(togglesymmetricoffsets);
    return 0;
}

// The spacing is an expression object, so its value is changed through the expression. The spacing
// mode is a separate property.
int JAX_VENTILATION_HOLES2_BUILDER_get_VentSpacing(const VentilationHoles2Builder* object, Vemo::EXP_expression** ventspacing) {
    *ventspacing = object->GetVentSpacing();
    return 0;
}

// The builder's method is called StartOffsetDimension, not GetOnPathStartOffset, so a search for
// the property name does not find it.
int JAX_VENTILATION_HOLES2_BUILDER_get_OnPathStartOffset(const VentilationHoles2Builder* object, Vemo::OnPathDimBuilder** onpathstartoffset) {
    *onpathstartoffset = object->StartOffsetDimension();
    return 0;
}

// Pairs with the start offset in the same way, through EndOffsetDimension.
int JAX_VENTILATION_HOLES2_BUILDER_get_OnPathEndOffset(const VentilationHoles2Builder* object, Vemo::OnPathDimBuilder** onpathendoffset) {
    *onpathendoffset = object->EndOffsetDimension();
    return 0;
}

// The block is a spreadsheet builder here, not the sketch expression builder that the weld cut
// property of a similar name returns.
int JAX_VENTILATION_HOLES2_BUILDER_get_SketchBlock(const VentilationHoles2Builder* object, Vemo::ShipJA::SteelFeatureSpreadsheetBuilder** sketchblock) {
    *sketchblock = object->GetSketchBlock();
    return 0;
}
