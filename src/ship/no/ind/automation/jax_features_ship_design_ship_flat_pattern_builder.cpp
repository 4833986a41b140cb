// Implementation functions of "Features.ShipDesign.ShipFlatPatternBuilder":
// the factors, and the list of parts edited by the builder's tag.
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ShipFlatPatternBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_ship_flat_pattern_builder_jam.h"
#include "vemo/debug.h"
#include "vemo/error.h"
#include "vemo/om.h"

using Vemo::ShipJA::ShipFlatPatternBuilder;

namespace {

const char kFlatPatternTypeName[] = "Vemo::ShipJA::ShipFlatPatternBuilder";

// The builder of the tag. A call without a builder (tag 0) is answered
// with "null ptr", as the other list bindings answer it.
ShipFlatPatternBuilder* flatPatternBuilderOf(tag_t tag) {
    if (!tag) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "null ptr");
    const int classId = Vemo::ShipJA::ShipFlatPatternBuilderClassId;
    if (RDEBUG_ask_check_level() > 0) Vemo::OM::OM_check_tag_class(__FILE__, __LINE__, tag, classId);
    Vemo::OM::Object* o = Vemo::OM::TAG_ask_pointer_of_tag(tag);
    if (!o) Vemo::OM::ThrowDeletedTagError(tag, kFlatPatternTypeName);
    if (!Vemo::OM::IsSubClass(o->GetClassId(), classId)) Vemo::OM::ThrowBadObjectError(o, kFlatPatternTypeName);
    return static_cast<ShipFlatPatternBuilder*>(o);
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
