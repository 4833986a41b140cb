// The longitudinal Z frame builder: one Z frame system per part.
#include <cstring>

#include "ship/no/ind/ShipJA_ZFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_LongitudinalZFrame_SchemaRegistrant.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {
// Runs the shared frame builder for longitudinal Z frames, changing only the parameters class, the
// journal name and one check. Loading, writing and committing rows are inherited.
const char kZFrameBuilderSource[] = "src/ship/no/ind/ShipJA_ZFrameBuilder";
}

int ZFrameBuilder::AskClassID() { return Ship::LongitudinalZFrameClassId; }

char* ZFrameBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ZFrameBuilder");
}

int ZFrameBuilder::validate_nothrow() {
    try {
        // The shared checks come first; they also sort the lists.
        if (int code = ValidateRows()) return code;
        FEATURE_RECORD** records = nullptr;
        int count = 0;
        if (Ship::ConceptParms::GetFeatureRecord("Longitudinal_Z_Frames", &records, &count) == 0) {
            FEATURE_RECORD* first = records[0];
            SM_free(records);
            // An existing Z system passes only if it is the record under edit, so a second one is
            // refused with 3685621.
            if (first != get_frec()) return 3685621;
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kZFrameBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
