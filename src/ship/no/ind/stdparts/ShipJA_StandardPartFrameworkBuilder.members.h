// Hand-written members of Vemo::ShipJA::StandardPartFrameworkBuilder: the
// builder behind the standard-part command. It holds the classification,
// the registration and configuration of all standard parts, the parameter
// spreadsheet of the chosen type and one item builder per instance, and on
// commit stores every placed instance in its parameter object.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <string>
#include <unordered_map>
#include <vector>

#include "ship/no/ind/ShipJA_StandardPartItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/stdparts/Ship_ShipRuleEngine.h"
#include "ship/no/ind/stdparts/Ship_StandardPartInputCache.h"
#include "ship/no/ind/stdparts/Ship_StandardPartInterferenceCheck.h"
#include "ship/no/ind/stdparts/Ship_StandardPartSpreadsheetData.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "vemo/jam_list.h"
#include "vemo/kru_spreadsheet.h"

namespace Vemo {
namespace WeldJA {
// The host's weld characteristics builder, known to the module by its tag.
class CharacteristicsBuilder;
}  // namespace WeldJA
namespace ShipJA {
namespace Tooling = Vemo::Tooling;
}
}  // namespace Vemo

// The stage a smart rule runs at
// ("Features.ShipDesign.StandardPartFrameworkBuilder.SmartRuleStage").
enum JA_STANDARD_PART_FRAMEWORK_BUILDER_SmartRuleStage : int {
    JA_STANDARD_PART_FRAMEWORK_BUILDER_SmartRuleStage_PreUpdate = 0,
    JA_STANDARD_PART_FRAMEWORK_BUILDER_SmartRuleStage_PostUpdate = 1
};
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.StandardPartFrameworkBuilder";
    using KeyInMap = std::unordered_map<std::string, Vemo::UString>;

    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    tag_t commit() override;
    // Turns the work view towards the first placed instance; 1 when it did.
    virtual int SetView();

    void SynchInput() override;
    void CollectDirtyInput() override;
    char* GetRuleInputValue(const char* name) const override;

    StandardPartItemBuilder* GetStandardPartItemBuilder() const { return m_standardPartItem; }
    Vemo::UICOMPJA_list* GetStandardPartList() const { return m_standardPartList; }
    // The listed item builders, in list order.
    std::vector<StandardPartItemBuilder*> GetItems() const;
    Vemo::EXP_expression* GetThickness() const { return m_thickness; }
    Vemo::WeldJA::CharacteristicsBuilder* GetWeldCharacteristics() const { return m_weldCharacteristics; }
    tag_t GetWeldCharacteristicsTag() const;
    Vemo::Ship::StandardPartSpreadsheetData* GetRegData() const;
    Vemo::Ship::StandardPartXMLConfigParser* GetConfigParser() const;
    std::vector<Vemo::UString>* GetWarningMessages() const;
    KeyInMap* GetKeyInParameters() const;
    std::vector<Vemo::UString>* GetJvPartNumbers() const;
    // The records of the last interference check (owned by the builder).
    const Vemo::Ship::StandardPartInterferences* GetInterferenceRecords() const;

    bool ReadStdPartRegistrationData();
    const StandardPartXMLConfigParser::_StdConfigInfo* GetCurrentStdRecord() const;
    // The registration record of the classification and configuration
    // attribute, or -1 when the registration has none: a record whose
    // sub-type or leaf type is not the one asked for is none.
    int GetRegistrationRow() const;
    bool GetDataFile(char** file) const;
    bool GetModelFile(char** file) const;
    int CheckConfigAttr(Vemo::UString newAttr) const;
    void SetRuleResult(const std::vector<Vemo::UString>& names, const std::vector<Vemo::UString>& values) const;
    void ResetInputCache();
    void ClearWarningMessages() const;
    void ResetCurrentFeature() const;
    // Appends the spreadsheet's messages to the warnings and clears them.
    void TakeSpreadsheetErrors() const;

    void CacheKRUData(StandardPartItemBuilder* item, bool rebuild) const;
    void RestoreKRUData(StandardPartItemBuilder* item) const;
    bool InitialSpreadsheetData(std::vector<Vemo::UString>& names, std::vector<Vemo::UString>& values,
                                std::vector<int>& statuses) const;

    void GetStandardPartName(char*& name, bool fullName, int& index) const;
    bool RenameStandardPartInJV(tag_t instance, const char* name) const;
    void GetJVPartNumber(char** out) const;
    bool ApplySmartRule(StandardPartItemBuilder* item, JA_STANDARD_PART_FRAMEWORK_BUILDER_SmartRuleStage stage,
                        std::vector<Vemo::UString>& names, std::vector<Vemo::UString>& values,
                        std::vector<Vemo::UString>& descriptions);
    void CheckInterference();

    Vemo::UString GetEnumSel(int index) const;
    void SetEnumFromString(int index, const char* text);

protected:
    void LoadFromPartOcc(tag_t partOcc);
    void LoadStdPartCommonParams(tag_t apo);
    StandardPartItemBuilder* LoadStdPartInstanceParams(tag_t apo);

private:
    void StoreItem(StandardPartItemBuilder* item, tag_t apo, tag_t group);
#endif
