// Hand-written members of Vemo::Ship::EndCutParms: the end cut of one
// profile end. It builds no body: every update gives the profile body on
// which it is placed its end treatment, subtracts the web and toe tools of
// its two library-sketch slave features, finishes the cut faces and stamps
// them with the manufacturing texts. As the slaves' spreadsheet validator it
// feeds them the reference values of the end's geometry.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/endcuts/Ship_ISpreadsheetValidator.h"
#include "ship/no/ind/endcuts/ship_endcut_types.h"
#include "vemo/ustring.h"
namespace Vemo {
namespace Ship {
class SteelFeatureSpreadsheetParms;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClassName = "Features.ShipDesign.EndCut";

    // How the user interface, the journals and the feature names know it.
    // The copies are host strings the caller frees.
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::EndCut2"; }
    const char* ask_icon() const { return "orvo_ship_steelendcut"; }
    char* ask_name_prefix() const;

    Vemo::UString GetName() override { return "End Cut"; }
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int mode, int b, int c, OM::Set* set) override;
    // The manufacturing texts on the faces the last update made.
    void AssignAttributes(const Vemo::FEATURE_RECORD* record);
    void ValidateAndUpdateParameters(std::vector<Vemo::UString>& names, std::vector<Vemo::UString>& values,
                                     Vemo::Tooling::KRUSpreadsheetData* spreadsheet) override;

    // The web and toe slave features' parameters (web first) when the
    // record owns exactly two slaves; empty otherwise.
    static std::vector<SteelFeatureSpreadsheetParms*> AskSketchSlaves(const Vemo::FEATURE_RECORD* record);
#endif
