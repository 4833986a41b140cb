// The longitudinal Y frame builder: only the positive rows are given; the
// negative side always mirrors them, and each system has a suffix of its own.
#include <strings.h>

#include <cstring>

#include "ship/no/ind/ShipJA_YFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_LongitudinalYFrame_SchemaRegistrant.h"
#include "vemo/om_host.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {
// Reuses the transverse builder's lists, checks and commit, and adds a suffix and a mirrored
// negative side. ToParms lets the base write its rows first, then rebuilds the negative side from
// the stored positive rows. Validation runs the shared row checks before comparing suffixes with
// the other Y systems in the part.
const char kYFrameBuilderSource[] = "src/ship/no/ind/ShipJA_YFrameBuilder";
}

int YFrameBuilder::AskClassID() { return Ship::LongitudinalYFrameClassId; }

char* YFrameBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.YFrameBuilder");
}

int YFrameBuilder::ToParms(Ship::TransverseFrame* parms, bool isNew) {
    int code = TransFrameBuilder::ToParms(parms, isNew);
    try {
        parms->SetSuffixName(GetFeatureNameSuffix());
        // Drops whatever the base wrote from the negative list, so the mirror below starts from no
        // rows.
        DeleteRows(parms, false);
        for (int i = 0; i < parms->GetNumPositiveTransFrameListItems(); ++i) {
            Ship::TransverseFrameListItem* row = parms->GetNthPositiveTransFrameListItem(i);
            // The mirrored row is given the positive row's own expression, not a copy, so both
            // sides follow the same spacing.
            parms->SetNthNegativeTransFrameListItem(
                i, Ship::TransverseFrameListItemFactory::Create(row->GetEndFrame(), row->GetFrameSpacing()));
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kYFrameBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return code;
}

int YFrameBuilder::FromParms(Ship::TransverseFrame* parms) {
    // The base raises for null or foreign parameters, so the suffix is read only from parameters
    // of the right kind.
    int code = TransFrameBuilder::FromParms(parms);
    TEXT_p_t suffix = parms->GetSuffixName().copy();
    SetFeatureNameSuffix(suffix);
    TEXT_free(suffix);
    return code;
}

int YFrameBuilder::validate_nothrow() {
    try {
        if (int code = ValidateRows()) return code;
        FEATURE_RECORD** records = nullptr;
        int count = 0;
        int found = Ship::ConceptParms::GetFeatureRecord("Longitudinal_Y_Frames", &records, &count);
        std::vector<FEATURE_RECORD*> systems;
        // The records are copied into a vector so the returned array can be freed before the
        // comparison, which may return early.
        if (found == 0) systems.assign(records, records + count);
        SM_free(records);
        UString suffix = GetFeatureNameSuffix();
        for (FEATURE_RECORD* r : systems) {
            // The system under edit must be skipped, or it would clash with its own suffix.
            if (r == get_frec()) continue;
            auto* other = static_cast<Ship::TransverseFrame*>(r->GetParms());
            // Case is ignored: "Aft" and "AFT" count as the same suffix and give 3685587.
            if (!strcasecmp(other->GetSuffixName().utf8_str(), suffix.utf8_str())) return 3685587;
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kYFrameBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
