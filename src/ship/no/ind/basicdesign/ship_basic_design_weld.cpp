// Weld data of basic-design features: the host's weld characteristics
// builders hand their characteristics to features and curves, and the
// characteristics that offer options are the ones carried across divisions.
#include <string>

#include "ship/no/ind/basicdesign/ship_basic_design_utils.h"
#include "vemo/jam.h"
#include "vemo/weld.h"

namespace Vemo {
namespace Ship {
namespace BasicDesign {
namespace Utils {

std::vector<UString> AskWeldCharacteristicTitles(int kind) {
    auto* manager =
        static_cast<JAM::WeldManager_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("Weld.WeldManager"));
    std::vector<UString> titles;
    for (const WELD_characteristic_definition_s& d : manager->AskCharacteristicDefinitions(kind)) {
        // Options are separated by ","; a characteristic without any takes
        // free text and is not one of these.
        const std::string options = d.options.str();
        if (options.find_first_not_of(',') != std::string::npos) titles.push_back(d.title);
    }
    return titles;
}

void ApplyWeldCharacteristics(tag_t weldBuilder, const std::vector<tag_t>& objects) {
    auto* builder = static_cast<JAM::CharacteristicsBuilder_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("Weld.CharacteristicsBuilder"));
    builder->ApplyCharacteristics(weldBuilder, static_cast<int>(objects.size()), objects.data());
}

}  // namespace Utils
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
