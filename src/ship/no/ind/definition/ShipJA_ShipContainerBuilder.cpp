// The ship container builder: the container part and system name of the
// ship context.
#include <cstring>

#include "ship/no/ind/ShipJA_ShipContainerBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kShipContainerBuilderSource[] = "src/ship/no/ind/ShipJA_ShipContainerBuilder";
const int kInvalidContainerName = 3686422;

// The ship context of the running module.
Ship::Context* shipContext() {
    auto* root = dynamic_cast<Ship::ModuleRoot*>(Part::AskShipModuleRoot());
    Ship::Context* context = root ? root->GetShipContext() : nullptr;
    if (!context)
        ERROR_raise(kShipContainerBuilderSource, __LINE__, ERROR_NULL_PTR, "The ship module has no ship context.");
    return context;
}

}  // namespace

void ShipContainerBuilder::InitCreate(PART_part* part) { init_builder(part); }

char* ShipContainerBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ShipContainerBuilder");
}

int ShipContainerBuilder::validate_nothrow() { return GetContainerName().empty() ? kInvalidContainerName : 0; }

tag_t ShipContainerBuilder::commit() {
    try {
        Ship::Context* context = shipContext();
        if (int code = validate_nothrow()) ERROR_raise(kShipContainerBuilderSource, __LINE__, code, nullptr);
        const UString name = GetContainerName();
        // A part that is not loaded is no part: the context refuses it.
        PART_part* part = PART_ask_part_of_filename(GetContainerPart().utf8_str());
        context->MarkAsContainerPart(part, name);
        context->SetContainerPart(part);
        context->SetSystemName(name);
    } catch (Error::Exception& e) {
        e.SetLocation(kShipContainerBuilderSource, __LINE__);
        throw;
    }
    return NULL_TAG;
}

}  // namespace ShipJA
}  // namespace Vemo
