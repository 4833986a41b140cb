// Hand-written members of Vemo::Ship::ProfileCutoutParms: the hole one
// profile needs where it runs through one target (a solid body or a face of
// it). Its body creation makes the cutout tool from the library sketch of
// its one slave spreadsheet feature; its apply subtracts the tool from the
// target and stamps the hole's faces with the cutting texts. As the slave's
// spreadsheet validator it moves the slave to the row that fits the
// profile's size.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/endcuts/Ship_ISpreadsheetValidator.h"
#include "vemo/ustring.h"
namespace Vemo {
class BREF_reference;
namespace Ship {
class SteelFeatureSpreadsheetParms;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClassName = "Features.ShipDesign.ProfileCutout";

    // How the user interface, the journals and the feature names know it.
    // The copies are host strings the caller frees.
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::ProfileCutout"; }
    const char* ask_icon() const { return "orvo_ship_steelcutoutprofilelinear"; }
    char* ask_name_prefix() const;

    Vemo::UString GetName() override { return "Profile Cutout"; }
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int mode, int b, int c, OM::Set* set) override;
    // The cutting texts on the record's top faces; the list is not read.
    void AssignAttributes(const std::vector<int>& faces, const Vemo::FEATURE_RECORD* record);
    void ValidateAndUpdateParameters(std::vector<Vemo::UString>& names, std::vector<Vemo::UString>& values,
                                     Vemo::Tooling::KRUSpreadsheetData* spreadsheet) override;

    // The displayed entities of the two references (a body object or a host
    // face; NULL_TAG when a reference is unset or names nothing now).
    tag_t AskTargetEntity() const;
    tag_t AskProfileEntity() const;
    // The one slave spreadsheet feature's parameters; null unless the
    // record owns exactly one slave of that class.
    static SteelFeatureSpreadsheetParms* AskSpreadsheetSlave(const Vemo::FEATURE_RECORD* record);
#endif
