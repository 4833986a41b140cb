// Body references: for each body they remember, the features of the same
// part that use the body refresh what they know of it, in history order,
// without a full update of their own.
#include "ship/no/ind/Ship_BodyRef_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_entities.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

namespace {
const char* const kBodyRefSource = "src/ship/no/ind/Ship_BodyRef";
}  // namespace

void BodyRef::InitCreate(unsigned int tag) { init_object(tag, kEntityType, kEntitySubtype, false); }

void BodyRef::InitCreate(unsigned int tag, FEATURE_RECORD* record) {
    init_object(tag, kEntityType, kEntitySubtype, false);
    if (!record) return;
    std::vector<tag_t> bodies;
    SHIP_UTILS_ask_bodies_of_brefs(record, bodies);
    SetRefCount(static_cast<int>(bodies.size()));
    for (std::size_t i = 0; i < bodies.size(); ++i) SetRef(static_cast<int>(i), bodies[i]);
}

OM::UpdateResult BodyRef::update() {
    OM::UpdateResult result;
    result.object = ask_tag();
    if (GetRefCount() == 0) {
        result.status = 3;
        return result;
    }
    PART_part* part = PART_ask_part_of_object(ask_tag());
    for (int i = 0; i < GetRefCount(); ++i) {
        tag_t body = GetRef(i);
        if (!body) continue;
        std::vector<FEATURE_RECORD*> records;
        try {
            tag_t ref = BREF_ask_bref_of_eidbody(body);
            if (!ref) continue;
            for (FEATURE_RECORD* r : BREF_ask_all_frecs_of_bref(ref))
                if (PART_ask_part_of_object(OM_ask_object_tag(r)) == part) records.push_back(r);
            if (records.size() >= 2) FREC_sort_frecs(records);
        } catch (Error::Exception& e) {
            e.SetLocation(kBodyRefSource, __LINE__);
            ERROR_report(e);
            continue;
        }
        for (FEATURE_RECORD* r : records)
            if (FEATURE_PARMS* p = r->GetParms()) p->ProcessBodyInformationNoUpdate(part, body);
    }
    result.status = 0;
    return result;
}

}  // namespace Ship
}  // namespace Vemo
