// The seam feature of a seam point and the sub-systems features of a
// system, found through the records the host keeps: a feature's classes are
// known by name, so that a part without seams or sub-systems simply has none.
#include "ship/no/ind/basicdesign/Ship_BasicDesign_SeamLinks.h"

#include "ship/no/ind/Ship_BasicDesign_FeatureParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/om.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

// The parameters of the record when they are of the named class (or below).
FeatureParms* SeamLinkParmsOfClass(FEATURE_RECORD* record, const char* className) {
    const int classId = OM::OM_ask_class_id(className);
    if (!record || !classId) return nullptr;
    FEATURE_PARMS* parms = record->GetParms();
    if (!parms || !OM::IsSubClass(parms->GetClassId(), classId)) return nullptr;
    return dynamic_cast<FeatureParms*>(parms);
}

}  // namespace

FeatureParms* GetSeamParms(tag_t point) {
    if (!point) return nullptr;
    tag_t feature = es_dcurve_ask_feature(point);
    FEATURE_RECORD* record = feature ? FREC_ask_frec_of_object(feature) : FREC_ask_frec_of_object(point);
    return SeamLinkParmsOfClass(record, "Vemo::Ship::BasicDesign::Seam");
}

std::vector<FeatureParms*> GetSubSystemsOfParent(const FeatureParms* parent) {
    std::vector<FeatureParms*> out;
    FEATURE_RECORD* record = parent ? parent->AskRecord() : nullptr;
    if (!record) return out;
    // A child names the parent for many reasons (a seam lies on it, a tool
    // reads it): only the sub-systems features that divide it count.
    for (FEATURE_RECORD* child : FREC_ask_children(record))
        if (auto* p = dynamic_cast<SubSystems*>(SeamLinkParmsOfClass(child, "Vemo::Ship::BasicDesign::SubSystems")))
            if (p->GetParentSystem() == record) out.push_back(p);
    return out;
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
