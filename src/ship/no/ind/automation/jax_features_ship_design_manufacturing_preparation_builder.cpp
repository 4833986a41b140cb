// Implementation functions of "Features.ShipDesign.ManufacturingPreparationBuilder":
// its component list, section number and project, and the per-component
// values the dialog or a journal edits before the commit writes them.
#include <stdexcept>

#include "ship/no/ind/ShipJA_ManufacturingPreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_manufacturing_preparation_builder_jam.h"

using Vemo::ShipJA::ManufacturingPreparationBuilder;

namespace {

// The value of an attribute type in a component's list; a type outside the
// list (negative ones too) is the standard out-of-range error.
Vemo::UString& ValueOfType(std::vector<Vemo::UString>& values, int type) {
    // With three values, types 0 to 2 pass while 3 and -1 throw; with an empty list every type
    // throws. The sign is tested first so that the cast to the unsigned size type only sees
    // numbers from 0 up.
    if (type < 0 || static_cast<std::size_t>(type) >= values.size())
        throw std::out_of_range("invalid vector<T> subscript");
    // A reference is returned, not a copy, because the setter below assigns through it into the
    // component's own list.
    return values[static_cast<std::size_t>(type)];
}

}  // namespace

// The list comes out as the pointer the builder returns, so components are added or removed
// through it and not through a setter.
int JAX_MANUFACTURING_PREPARATION_BUILDER_get_steel_components(const ManufacturingPreparationBuilder* object,
                                                                Vemo::SELECT_OBJECT_list** steelcomponents) {
    *steelcomponents = object->GetSteelComponents();
    return 0;
}

int JAX_MANUFACTURING_PREPARATION_BUILDER_get_section_number(const ManufacturingPreparationBuilder* object,
                                                              TEXT_s** sectionnumber) {
    *sectionnumber = object->GetSectionNumber().copy();
    return 0;
}

int JAX_MANUFACTURING_PREPARATION_BUILDER_set_section_number(ManufacturingPreparationBuilder* object,
                                                              const TEXT_s* sectionnumber) {
    object->SetSectionNumber(Vemo::UString(sectionnumber));
    return 0;
}

int JAX_MANUFACTURING_PREPARATION_BUILDER_get_sa_project(const ManufacturingPreparationBuilder* object,
                                                          TEXT_s** saproject) {
    *saproject = object->GetSaProject().copy();
    return 0;
}

int JAX_MANUFACTURING_PREPARATION_BUILDER_set_sa_project(ManufacturingPreparationBuilder* object,
                                                          const TEXT_s* saproject) {
    object->SetSaProject(Vemo::UString(saproject));
    return 0;
}

// The builder's status is passed straight back, so a nonzero answer can come from here without an
// exception.
int JAX_MANUFACTURING_PREPARATION_BUILDER_InitializeDesignElementAttributes(ManufacturingPreparationBuilder* object,
                                                                            tag_t designelement) {
    return object->InitializeDesignElementAttributes(designelement);
}

// Two failures look different to the caller: an element without a value list gives an error code,
// while a type outside its list throws. In both cases the out argument is left unwritten, so it
// must not be read after a failure.
int JAX_MANUFACTURING_PREPARATION_BUILDER_GetDesignElementAttributeValue(ManufacturingPreparationBuilder* object,
                                                                         tag_t designelement, int attrtype,
                                                                         TEXT_s** attrvalue) {
    std::vector<Vemo::UString>* values = object->ValuesOf(designelement);
    // The null test has to come before ValueOfType, which takes the list by reference. The setter
    // below returns the same code for the same case.
    if (!values) return 3686523;
    *attrvalue = ValueOfType(*values, attrtype).copy();
    return 0;
}

// Only an existing slot can be changed: the list is never lengthened here, so a type equal to its
// size throws instead of adding a value.
int JAX_MANUFACTURING_PREPARATION_BUILDER_SetDesignElementAttributeValue(ManufacturingPreparationBuilder* object,
                                                                         tag_t designelement, int attrtype,
                                                                         const TEXT_s* attrvalue) {
    std::vector<Vemo::UString>* values = object->ValuesOf(designelement);
    if (!values) return 3686523;
    // This replaces the text in the list ValuesOf points to, so a later get for the same element
    // and type reads the new text as long as that list is kept.
    ValueOfType(*values, attrtype) = Vemo::UString(attrvalue);
    return 0;
}
