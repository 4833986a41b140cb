// The insert-frames builder: the transverse-frame builder's rows and checks,
// plus the system and the name of the frame the inserted frames follow.
#include <cstring>

#include "ship/no/ind/ShipJA_InsertFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_InsertFrames_SchemaRegistrant.h"
#include "vemo/om_host.h"
#include "vemo/sm.h"

namespace Vemo {
namespace ShipJA {

namespace {
const char kInsertFramesBuilderSource[] = "src/ship/no/ind/ShipJA_InsertFramesBuilder";
}

int InsertFramesBuilder::AskClassID() { return Ship::InsertFramesClassId; }

char* InsertFramesBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.InsertFramesBuilder");
}

void InsertFramesBuilder::GetFeatureNameAndStartFrameName(UString& conceptName, UString& startFrameName) {
    // ToParms uses this concept name as the key for finding the parent feature, so these strings
    // must agree with the names the frame systems go by. Type 1 gives the Z frames, type 2 the Y
    // frames, and 0 or a value outside the enum falls to the transverse frames.
    switch (m_type) {
        case 1: conceptName = "Longitudinal_Z_Frames"; break;
        case 2: conceptName = "Longitudinal_Y_Frames"; break;
        default: conceptName = "TransverseFrames"; break;
    }
    startFrameName = GetStartFrameName();
}

int InsertFramesBuilder::ToParms(Ship::TransverseFrame* parms, bool isNew) {
    // The base class result is kept and returned at the end; a non-zero code does not stop the
    // insert data below from being written.
    int code = TransFrameBuilder::ToParms(parms, isNew);
    try {
        auto* inserts = dynamic_cast<Ship::InsertFrames*>(parms);
        // Raised inside the try, so the caller gets the failure as a return value and not as an
        // exception.
        if (!inserts) ERROR_raise(kInsertFramesBuilderSource, __LINE__, 670156, "Parms are not for Insert Frames.");
        inserts->SetType(m_type);
        inserts->SetStartFrameName(GetStartFrameName());
        // The parent is the system that holds the start frame.
        UString conceptName, startName, identifier;
        GetFeatureNameAndStartFrameName(conceptName, startName);
        FEATURE_RECORD* parent = nullptr;
        // The second lookup needs the identifier that the first one fills in, hence their order.
        // If either fails, NULL_TAG is stored as the parent and no error is raised.
        if (Ship::ConceptParms::GetFeatureFrameIdentifierByName(conceptName, startName, identifier) != 0 ||
            Ship::ConceptParms::GetFeatureRecordByIdentifier(conceptName, identifier, &parent) != 0)
            parent = nullptr;
        inserts->SetReferenceParent(parent ? parent->ask_tag() : NULL_TAG);
    } catch (Error::Exception& e) {
        e.SetLocation(kInsertFramesBuilderSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return code;
}

int InsertFramesBuilder::FromParms(Ship::TransverseFrame* parms) {
    int code = TransFrameBuilder::FromParms(parms);
    // Parameters of another class get only the base part read, without an error, whereas ToParms
    // refuses them.
    if (auto* inserts = dynamic_cast<Ship::InsertFrames*>(parms)) {
        SetType(static_cast<JA_INSERT_FRAMES_BUILDER_types>(inserts->GetType()));
        SetStartFrameName(inserts->GetStartFrameName());
    }
    return code;
}

}  // namespace ShipJA
}  // namespace Vemo
