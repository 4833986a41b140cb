// The grid builders' checks on grid features converted from the earlier
// rule-language build: a builder made on the converted feature reads it back
// as an edit would and answers what it would refuse.
#include "ship/no/ind/definition/ship_concept_conversion_checks.h"

#include "ship/no/ind/ShipJA_BulkHeadsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_DecksBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_InsertFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ItFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_YFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ZFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Bulkheads_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Decks_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InsertFrames_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InterTransverseFrame_SchemaRegistrant.h"
#include "ship/no/ind/Ship_LongitudinalYFrame_SchemaRegistrant.h"
#include "ship/no/ind/Ship_LongitudinalZFrame_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MainDimensions_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TransverseFrame_SchemaRegistrant.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/diagnostic.h"
#include "vemo/error.h"

namespace Vemo {
namespace Ship {

namespace {

// The code the bulkheads builder refuses a row with whose frame is missing.
const int kReferenceFrameMissing = 3685404;

// The builder that edits the record's feature; null for no grid feature.
JAX_BASE_BUILDER* editBuilderOf(FEATURE_RECORD* record) {
    FEATURE_PARMS* parms = record->GetParms();
    int cls = parms ? parms->GetClassId() : 0;
    CM_part* part = record->GetPart();
    if (cls == MainDimensionsClassId) return ShipJA::MainDimensionsBuilderFactory::Create(part, record);
    if (cls == TransverseFrameClassId) return ShipJA::TransFrameBuilderFactory::Create(part, record);
    if (cls == LongitudinalYFrameClassId) return ShipJA::YFrameBuilderFactory::Create(part, record);
    if (cls == LongitudinalZFrameClassId) return ShipJA::ZFrameBuilderFactory::Create(part, record);
    if (cls == InsertFramesClassId) return ShipJA::InsertFramesBuilderFactory::Create(part, record);
    if (cls == InterTransverseFrameClassId) return ShipJA::ItFramesBuilderFactory::Create(part, record);
    if (cls == BulkheadsClassId) return ShipJA::BulkHeadsBuilderFactory::Create(part, record);
    if (cls == DecksClassId) return ShipJA::DecksBuilderFactory::Create(part, record);
    return nullptr;
}

// Each bulkhead whose frame is missing, as a warning on the record.
void warnOfBulkheadsWithoutFrame(FEATURE_RECORD* record) {
    auto* bulkheads = static_cast<Bulkheads*>(record->GetParms());
    const char* frames = Bulkheads::FramesConceptNameOfType(bulkheads->GetBulkheadType());
    for (int i = 0; i < bulkheads->GetNumBulkheadListItem(); ++i) {
        BulkheadsListItem* row = bulkheads->GetNthBulkheadListItem(i);
        int index = 0;
        if (!row || !ConceptParms::GetFeatureFrameIndex(frames, row->GetReferenceFrame(), &index)) continue;
        std::string text = FormatC("The bulkhead %s stands on the frame %s, which does not exist: it gets no plane.",
                                   row->GetBulkheadName().utf8_str(), row->GetReferenceFrame().utf8_str());
        Diagnostic::LogDiagnostic(record->ask_tag(), kReferenceFrameMissing, text.c_str(), nullptr, 0,
                                  Diagnostic::TYPE_WARNING);
    }
}

}  // namespace

int ConceptCheckConvertedFeature(FEATURE_RECORD* record) {
    JAX_BASE_BUILDER* builder = record ? editBuilderOf(record) : nullptr;
    if (!builder) return 0;
    int code = 0;
    try {
        code = builder->validate_nothrow();
    } catch (...) {
        JAX_destroy_builder(builder);
        throw;
    }
    JAX_destroy_builder(builder);
    // The bulkheads builder checks a row's frame last: every other check has
    // passed when it answers this.
    if (code == kReferenceFrameMissing && record->GetParms()->GetClassId() == BulkheadsClassId) {
        warnOfBulkheadsWithoutFrame(record);
        return 0;
    }
    if (code)
        Diagnostic::LogDiagnostic(record->ask_tag(), code, ERROR_decode(code), nullptr, 0, Diagnostic::TYPE_ERROR);
    return code;
}

}  // namespace Ship
}  // namespace Vemo
