// The sub-systems feature: a plate or profile system divided along its seams
// into pieces that keep their own stock and offset across a re-split.
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_SubPlate_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubProfile_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystem_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_SubSystems_SchemaRegistrant.h"
#include "ship/no/ind/basicdesign/Ship_BasicDesign_SeamLinks.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {

namespace {

const char* const kSubSystemsSource = "src/ship/no/ind/basicdesign/Ship_BasicDesign_SubSystems";
const int kSubSystemsInvalidParms = 670156;

[[noreturn]] void SubSystemsNotBuilt(int line, const char* what) {
    ERROR_raise(kSubSystemsSource, line, kSubSystemsInvalidParms,
                (std::string("Sub-systems: ") + what + " is not available in this build").c_str());
}

}  // namespace

char* SubSystems::ask_journal_class_name() const { return SM_string_copy("Features.ShipDesign.SubSystems"); }

char* SubSystems::ask_name_prefix() const { SubSystemsNotBuilt(__LINE__, "ask_name_prefix"); }

int SubSystems::ApplyFeature(const FEATURE_RECORD*, int, int, int, OM::Set*) {
    SubSystemsNotBuilt(__LINE__, "ApplyFeature");
}

FEATURE_RECORD* SubSystems::GetSubSystemsOfParent(FEATURE_RECORD*) { SubSystemsNotBuilt(__LINE__, "GetSubSystemsOfParent"); }
FEATURE_RECORD* SubSystems::GetSubSystemsOfSeamCurve(tag_t) { SubSystemsNotBuilt(__LINE__, "GetSubSystemsOfSeamCurve"); }
FeatureParms* SubSystems::GetSubSystemFromZanObject(tag_t) { SubSystemsNotBuilt(__LINE__, "GetSubSystemFromZanObject"); }
SubSystem* SubSystems::GetSubSystemEntitiesFromEntity(tag_t, std::vector<tag_t>&) {
    SubSystemsNotBuilt(__LINE__, "GetSubSystemEntitiesFromEntity");
}

void SubSystems::GetSeams(std::vector<tag_t>& curves) const {
    curves.clear();
    for (int i = 0; i < GetSeamsLength(); ++i) curves.push_back(GetSeamsElement(i));
}

std::vector<SubSystem*> SubSystems::GetSubSystems() const {
    std::vector<SubSystem*> out;
    for (int i = 0; i < GetSubSystemsLength(); ++i) out.push_back(GetSubSystemsElement(i));
    return out;
}

void SubSystems::UpdateSeams(const std::vector<tag_t>&) { SubSystemsNotBuilt(__LINE__, "UpdateSeams"); }
bool SubSystems::ReorderIfNecessary(FEATURE_RECORD*, bool) { SubSystemsNotBuilt(__LINE__, "ReorderIfNecessary"); }
std::vector<tag_t> SubSystems::FindMappedEdgesProducedBySeamCurve(tag_t) const {
    SubSystemsNotBuilt(__LINE__, "FindMappedEdgesProducedBySeamCurve");
}

void SubSystems::FindEdgesProducedBySeamCurve(tag_t, const FEATURE_RECORD*, const std::vector<int>&, std::vector<int>&,
                                              EdgeMap*) const {
    SubSystemsNotBuilt(__LINE__, "FindEdgesProducedBySeamCurve");
}
void SubSystems::FlagFacesBetweenIntersectionSeams(EdgeMap&) const {
    SubSystemsNotBuilt(__LINE__, "FlagFacesBetweenIntersectionSeams");
}
void SubSystems::FlagFacesBetweenEdges(const std::vector<int>&, const std::vector<int>&) const {
    SubSystemsNotBuilt(__LINE__, "FlagFacesBetweenEdges");
}
void SubSystems::CopyWeldAttributes(const std::vector<std::string>&, const std::vector<int>&) const {
    SubSystemsNotBuilt(__LINE__, "CopyWeldAttributes");
}
void SubSystems::CompressSubSystems(const FEATURE_RECORD*) { SubSystemsNotBuilt(__LINE__, "CompressSubSystems"); }
void SubSystems::CleanSeams() { SubSystemsNotBuilt(__LINE__, "CleanSeams"); }
void SubSystems::NoteUpdateWarning(const FEATURE_RECORD*, const std::string& text) { m_updateWarning += text; }

void SubSystems::ImplementGetParents(const FEATURE_RECORD*, int, OM::Set*) const {}
void SubSystems::ImplementCheck(const FEATURE_RECORD*, OM_check_control_s*) const {}
void SubSystems::ImplementAskExps(const UString*, const UString*, std::vector<EXP_expression*>&,
                                  std::vector<UString>&) const {}
void SubSystems::ImplementAskRMChildren(const FEATURE_RECORD*, OM::Set*) const {}
void SubSystems::ImplementAskBodyParents(const FEATURE_RECORD*, OM::Set*) const {}
void SubSystems::ImplementPostUpdate(FEATURE_RECORD*) {}
void SubSystems::ImplementDeleteParms(const FEATURE_RECORD*) {}
void SubSystems::ImplementProcessDeleteLinks(const FEATURE_RECORD*, bool, OM::Set*, bool* goOn) {
    if (goOn) *goOn = false;
}

}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
