// Hand-written members of Vemo::Ship::SteelFeatureSpreadsheetParms: the
// carrier of a library shape chosen through the spreadsheet sub-builder. It
// owns the features of the imported library sketch as slaves and re-drives
// them from its stored values at every update; it builds no body itself.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/ustring.h"
namespace Vemo {
namespace Ship {
class SteelSpreadsheetData;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kName = "Steel Spreadsheet Feature";

    Vemo::UString GetName() override { return kName; }
    bool DoesCreateABody() const override { return false; }
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    // A new host string of the feature's name.
    char* AskName() const;
    const char* ask_icon() const { return "orvo_ship_get_shipdata"; }
    // A copy of AskName's text.
    char* ask_name_prefix() const { return AskName(); }

    // The first feature the record owns that is a sketch feature: its
    // sketch; NULL_TAG when there is none.
    tag_t GetSketchTag() const;
    void GetSpreadsheetObjectAttributes(std::vector<SteelSpreadsheetData*>& attributes) const;
    // Replaces the stored properties (or object attributes) by the pairs:
    // entries kept in place are updated, missing ones created, further ones
    // removed.
    void WriteSpreadsheetProperties(const std::vector<Vemo::UString>& names, const std::vector<Vemo::UString>& values);
    void WriteSpreadsheetObjectAttributes(const std::vector<Vemo::UString>& names,
                                          const std::vector<Vemo::UString>& values);
    void ReadSpreadsheetProperties(std::vector<Vemo::UString>* names, std::vector<Vemo::UString>* values) const;

#endif
