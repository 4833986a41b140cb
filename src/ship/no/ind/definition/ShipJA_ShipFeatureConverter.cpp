// The ship feature converter: the conversion driver run on the work part, or
// on the work part and every component of its assembly once.
#include <cstring>
#include <exception>
#include <set>

#include "ship/no/ind/ShipJA_ShipFeatureConverter_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "vemo/commit_services.h"
#include "vemo/error.h"
#include "vemo/occurrence.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace ShipJA {

namespace {

const char kShipFeatureConverterSource[] = "src/ship/no/ind/ShipJA_ShipFeatureConverter";

// Converts one part inside its own local update, which ends before an error
// goes on; adds the part's counts to the totals.
void ConvertFeaturesOfPart(tag_t part, int* candidates, int* converted) {
    auto* p = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(part));
    if (!p) ERROR_raise(kShipFeatureConverterSource, __LINE__, ERROR_NULL_PTR, "No part to convert.");
    int found = 0, done = 0;
    UPDATE_start_local_update(p);
    try {
        Ship::ConvertFeatures(part, &found, &done);
    } catch (Error::Exception& e) {
        UPDATE_end_local_update(p);
        e.SetLocation(kShipFeatureConverterSource, __LINE__);
        throw;
    }
    UPDATE_end_local_update(p);
    *candidates += found;
    *converted += done;
}

struct ComponentWalk {
    std::set<PART_part*> visited;
    int candidates = 0;
    int converted = 0;
};

bool ConvertComponentCallback(tag_t partOcc, void* client) {
    auto* walk = static_cast<ComponentWalk*>(client);
    PART_part* part = OCC_ask_part_of_part_occ(partOcc);
    if (!part || !walk->visited.insert(part).second) return true;
    // A partly loaded part is passed over, and not looked at again.
    if (PART_is_fully_loaded(part)) {
        CONTEXT_set_work_occ_quiet(partOcc);
        ConvertFeaturesOfPart(OM_ask_object_tag(part), &walk->candidates, &walk->converted);
    }
    return true;
}

// The components of the owning part's assembly, each part once.
void ConvertFeaturesOfComponents(int* converted, tag_t part, int* candidates) {
    auto* owner = dynamic_cast<PART_part*>(OM::TAG_ask_pointer_of_tag(part));
    PART_part* assembly = CONTEXT_ask_user_root_part_p();
    if (!assembly) assembly = owner;
    ComponentWalk walk;
    walk.visited.insert(owner);
    ASSY_visit_part_occs(ASSY_ask_root_part_occ(assembly), &ConvertComponentCallback, &walk);
    *candidates += walk.candidates;
    *converted += walk.converted;
}

}  // namespace

void ShipFeatureConverter::InitCreate(PART_part* part) { init_builder(part); }

char* ShipFeatureConverter::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ShipFeatureConverter");
}

tag_t ShipFeatureConverter::commit() {
    PART_part* workPart = CONTEXT_ask_work_part();
    tag_t workOcc = CONTEXT_ask_work_occ();
    const bool froze = !UPDATE_lock();
    if (froze) UPDATE_set_lock_state(true);
    // An error waits until the session is as it was.
    std::exception_ptr held;
    try {
        int candidates = 0, converted = 0;
        PART_part* owner = ask_owning_part();
        if (!owner)
            ERROR_raise(kShipFeatureConverterSource, __LINE__, ERROR_NULL_PTR, "The converter belongs to no part.");
        tag_t part = OM_ask_object_tag(owner);
        ConvertFeaturesOfPart(part, &candidates, &converted);
        if (GetScope() == JA_SHIP_FEATURE_CONVERTER_PartScope_WorkPartandComponents)
            ConvertFeaturesOfComponents(&converted, part, &candidates);
        SetNumCandidateFeatures(candidates);
        SetNumConvertedFeatures(converted);
    } catch (Error::Exception& e) {
        e.SetLocation(kShipFeatureConverterSource, __LINE__);
        held = std::current_exception();
    }
    CONTEXT_set_work_part_quiet(workPart);
    CONTEXT_set_work_occ_quiet(workOcc);
    if (froze) UPDATE_set_lock_state(false);
    if (held) std::rethrow_exception(held);
    UPDATE_do_update();
    return NULL_TAG;
}

}  // namespace ShipJA
}  // namespace Vemo
