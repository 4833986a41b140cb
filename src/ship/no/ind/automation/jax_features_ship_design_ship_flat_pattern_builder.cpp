// Implementation functions of "Features.ShipDesign.ShipFlatPatternBuilder":
// the factors, and the list of parts edited by the builder's tag.
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ShipFlatPatternBuilder_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_attributes.h"
#include "ship/no/ind/ja_features_ship_design_ship_flat_pattern_builder_jam.h"
#include "vemo/error.h"
#include "vemo/om.h"

using Vemo::ShipJA::ShipFlatPatternBuilder;

namespace {

const char kFlatPatternTypeName[] = "Vemo::ShipJA::ShipFlatPatternBuilder";

// The builder of the tag. A call without a builder (tag 0) is answered
// with "null ptr", as the other list bindings answer it.
ShipFlatPatternBuilder* flatPatternBuilderOf(tag_t tag) {
    return SHIP_UTILS_ask_object_of_tag<ShipFlatPatternBuilder>(tag, Vemo::ShipJA::ShipFlatPatternBuilderClassId,
                                                                kFlatPatternTypeName);
}

}  // namespace

int JAX_SHIP_FLAT_PATTERN_BUILDER_remove_part(tag_t object, const char* partname) {
    ShipFlatPatternBuilder* b = flatPatternBuilderOf(object);
    const std::string text = partname ? partname : "";
    const int n = b->GetPartNamesLength();
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const std::string name = b->GetPartNames(i) ? b->GetPartNames(i) : "";
        if (name.find(text) != std::string::npos) continue;
        b->SetPartNames(kept++, name.c_str());
    }
    b->SetPartNamesLength(kept);
    return b->RemovePart();
}

int JAX_SHIP_FLAT_PATTERN_BUILDER_add_part(tag_t object, const char* partname) {
    ShipFlatPatternBuilder* b = flatPatternBuilderOf(object);
    const int n = b->GetPartNamesLength();
    b->SetPartNamesLength(n + 1);
    b->SetPartNames(n, partname ? partname : "");
    return b->AddPart();
}

int JAX_SHIP_FLAT_PATTERN_BUILDER_get_length(const ShipFlatPatternBuilder* object, Vemo::EXP_expression** length) {
    *length = object->GetLength();
    return 0;
}

int JAX_SHIP_FLAT_PATTERN_BUILDER_get_width(const ShipFlatPatternBuilder* object, Vemo::EXP_expression** width) {
    *width = object->GetWidth();
    return 0;
}
