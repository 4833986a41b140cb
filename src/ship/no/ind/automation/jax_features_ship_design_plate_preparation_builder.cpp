// Implementation functions of "Features.ShipDesign.PlatePreparationBuilder":
// the part list a dialog or journal fills, and the two factors.
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_PlatePreparationBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/ja_features_ship_design_plate_preparation_builder_jam.h"
#include "vemo/error.h"

using Vemo::ShipJA::PlatePreparationBuilder;

namespace {

// The builder of a tag: tag 0, a deleted builder and an object of another
// class are refused with the host's codes.
PlatePreparationBuilder* PlatePrepBuilderOf(tag_t tag) {
    return SHIP_UTILS_ask_object_of_tag<PlatePreparationBuilder>(tag, PlatePreparationBuilder::ThisClassId,
                                                                 "Vemo::ShipJA::PlatePreparationBuilder");
}

}  // namespace

int JAX_PLATE_PREPARATION_BUILDER_add_part(tag_t object, const char* partname) {
    PlatePreparationBuilder* builder = PlatePrepBuilderOf(object);
    std::vector<std::string> names = builder->PartNames();
    names.emplace_back(partname ? partname : "");
    builder->SetAllPartNames(names);
    return builder->AddPart();
}

// Every name that contains the text goes.
int JAX_PLATE_PREPARATION_BUILDER_remove_part(tag_t object, const char* partname) {
    PlatePreparationBuilder* builder = PlatePrepBuilderOf(object);
    const std::string text = partname ? partname : "";
    std::vector<std::string> kept;
    for (const std::string& name : builder->PartNames())
        if (name.find(text) == std::string::npos) kept.push_back(name);
    builder->SetAllPartNames(kept);
    return builder->RemovePart();
}

int JAX_PLATE_PREPARATION_BUILDER_get_length(const PlatePreparationBuilder* object, Vemo::EXP_expression** length) {
    *length = object->LengthFactor();
    return 0;
}

int JAX_PLATE_PREPARATION_BUILDER_get_width(const PlatePreparationBuilder* object, Vemo::EXP_expression** width) {
    *width = object->WidthFactor();
    return 0;
}
