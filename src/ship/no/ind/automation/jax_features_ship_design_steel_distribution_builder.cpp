// Implementation functions of "Features.ShipDesign.SteelDistributionBuilder":
// its settings read and written; texts cross as host text records (a getter
// hands out a copy the caller frees).
#include "ship/no/ind/ShipJA_SteelDistributionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_steel_distribution_builder_jam.h"
#include "vemo/text.h"

using Vemo::ShipJA::SteelDistributionBuilder;

namespace {
// Shared by the text getters below, so they treat a missing text alike: when utf8_str() gives
// null, the record is created from "" and TEXT_create does not receive a null pointer. Each call
// creates a new record, so two reads of the same setting give two records, each to be freed.
TEXT_s* distributionBindingCopy(const Vemo::UString& text) { return TEXT_create(text.utf8_str() ? text.utf8_str() : ""); }
}  // namespace

// The record is separate from the builder's own text: editing or freeing it does not change the
// setting, and a new value has to go through set_assembly_part.
int JAX_STEEL_DISTRIBUTION_BUILDER_get_assembly_part(const SteelDistributionBuilder* object, TEXT_s** assemblypart) {
    *assemblypart = distributionBindingCopy(object->GetAssemblyPart());
    return 0;
}

// The host record goes to the builder as it is, with no UString built here as
// set_TemplateCategoryName does; any conversion is left to the parameter type of SetAssemblyPart.
int JAX_STEEL_DISTRIBUTION_BUILDER_set_assembly_part(SteelDistributionBuilder* object, const TEXT_s* assemblypart) {
    object->SetAssemblyPart(assemblypart);
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_get_TemplateCategoryName(const SteelDistributionBuilder* object, TEXT_s** templatecategoryname) {
    *templatecategoryname = distributionBindingCopy(object->GetTemplateCategoryName());
    return 0;
}

// The UString built from the record is a temporary that ends with the statement, so the builder
// must keep the text by value and not hold on to its address. The template name and item type
// setters follow the same pattern.
int JAX_STEEL_DISTRIBUTION_BUILDER_set_TemplateCategoryName(SteelDistributionBuilder* object, const TEXT_s* templatecategoryname) {
    object->SetTemplateCategoryName(Vemo::UString(templatecategoryname));
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_get_TemplateName(const SteelDistributionBuilder* object, TEXT_s** templatename) {
    *templatename = distributionBindingCopy(object->GetTemplateName());
    return 0;
}

// Sets the name alone. The category is a separate setting that this call neither reads nor checks,
// so the caller is responsible for giving a name and category that belong together.
int JAX_STEEL_DISTRIBUTION_BUILDER_set_TemplateName(SteelDistributionBuilder* object, const TEXT_s* templatename) {
    object->SetTemplateName(Vemo::UString(templatename));
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_get_ItemType(const SteelDistributionBuilder* object, TEXT_s** itemtype) {
    *itemtype = distributionBindingCopy(object->GetItemType());
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_set_ItemType(SteelDistributionBuilder* object, const TEXT_s* itemtype) {
    object->SetItemType(Vemo::UString(itemtype));
    return 0;
}

// Goes through the same copying helper as the template texts, although the matching setter passes
// its record directly; the caller's duty to free the result is the same.
int JAX_STEEL_DISTRIBUTION_BUILDER_get_feature_name(const SteelDistributionBuilder* object, TEXT_s** featurename) {
    *featurename = distributionBindingCopy(object->GetFeatureName());
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_set_feature_name(SteelDistributionBuilder* object, const TEXT_s* featurename) {
    object->SetFeatureName(featurename);
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_get_description(const SteelDistributionBuilder* object, TEXT_s** description) {
    *description = distributionBindingCopy(object->GetDescription());
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_set_description(SteelDistributionBuilder* object, const TEXT_s* description) {
    object->SetDescription(description);
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_get_section_number(const SteelDistributionBuilder* object, TEXT_s** sectionnumber) {
    *sectionnumber = distributionBindingCopy(object->GetSectionNumber());
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_set_section_number(SteelDistributionBuilder* object, const TEXT_s* sectionnumber) {
    object->SetSectionNumber(sectionnumber);
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_get_sa_project(const SteelDistributionBuilder* object, TEXT_s** saproject) {
    *saproject = distributionBindingCopy(object->GetSaProject());
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_set_sa_project(SteelDistributionBuilder* object, const TEXT_s* saproject) {
    object->SetSaProject(saproject);
    return 0;
}

// A plain bool copied by value, so unlike the text getters this one leaves the caller nothing to
// free.
int JAX_STEEL_DISTRIBUTION_BUILDER_get_sub_component(const SteelDistributionBuilder* object, bool* subcomponent) {
    *subcomponent = object->GetSubComponent();
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_set_sub_component(SteelDistributionBuilder* object, bool subcomponent) {
    object->SetSubComponent(subcomponent);
    return 0;
}

// The builder's own list, not a copy: what is added to it is the selection.
int JAX_STEEL_DISTRIBUTION_BUILDER_get_steel_bodies(const SteelDistributionBuilder* object,
                                                   Vemo::SELECT_OBJECT_list** steelbodies) {
    *steelbodies = object->GetSteelBodies();
    return 0;
}

// The enum value leaves as a plain int, so the binding's signature does not depend on the enum
// type. The number read here can be given back to set_name unchanged. The type, size, material and
// form getters work the same way.
int JAX_STEEL_DISTRIBUTION_BUILDER_get_name(const SteelDistributionBuilder* object, int* name) {
    *name = object->GetName();
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_set_name(SteelDistributionBuilder* object, int name) {
    // The cast only changes the type and looks nothing up: a number that matches no enumerator is
    // passed on as it is. The caller must therefore send a value of this enum, for example one
    // obtained from get_name.
    object->SetName(static_cast<JA_STEEL_DISTRIBUTION_BUILDER_sa_name>(name));
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_get_type(const SteelDistributionBuilder* object, int* type) {
    *type = object->GetType();
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_set_type(SteelDistributionBuilder* object, int type) {
    // Each of these settings has its own enum type, so the cast must name the one that fits its
    // setter; the incoming int does not show which setting it was meant for.
    object->SetType(static_cast<JA_STEEL_DISTRIBUTION_BUILDER_sa_type>(type));
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_get_size(const SteelDistributionBuilder* object, int* size) {
    *size = object->GetSize();
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_set_size(SteelDistributionBuilder* object, int size) {
    // The int is a value of the size enum, not a measurement, so a dimension must not be passed
    // here.
    object->SetSize(static_cast<JA_STEEL_DISTRIBUTION_BUILDER_sa_size>(size));
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_get_material(const SteelDistributionBuilder* object, int* material) {
    *material = object->GetMaterial();
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_set_material(SteelDistributionBuilder* object, int material) {
    object->SetMaterial(static_cast<JA_STEEL_DISTRIBUTION_BUILDER_sa_material>(material));
    return 0;
}

int JAX_STEEL_DISTRIBUTION_BUILDER_get_form(const SteelDistributionBuilder* object, int* form) {
    *form = object->GetForm();
    return 0;
}

// Stores the form by itself; name, type, size and material are not adjusted or compared here, so
// the order in which a caller sets the five makes no difference to this function.
int JAX_STEEL_DISTRIBUTION_BUILDER_set_form(SteelDistributionBuilder* object, int form) {
    object->SetForm(static_cast<JA_STEEL_DISTRIBUTION_BUILDER_sa_form>(form));
    return 0;
}
