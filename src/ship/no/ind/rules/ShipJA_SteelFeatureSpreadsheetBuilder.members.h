// Hand-written members of Vemo::ShipJA::SteelFeatureSpreadsheetBuilder: the
// sub-builder through which a steel feature chooses its library section by
// the context attribute of its context object, edits the section's
// parameters, previews its sketch and creates or edits the steel
// spreadsheet feature that owns the sketch.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/rules/Ship_SteelFeatureSpreadsheetData.h"
#include "vemo/kru_spreadsheet.h"
namespace Vemo {
namespace ShipJA {
using Vemo::Ship::SteelFeatureRegistrationTable;
using Vemo::Ship::SteelFeatureSpreadsheetData;
using Vemo::Tooling::KRUSpreadsheetData;
}  // namespace ShipJA
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.SteelFeatureSpreadsheetBuilder";

    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Own operations, in slot order.
    virtual int GetAvailableSectionTypes(TEXT_s*** types);
    virtual int GetAvailableSectionTypesCount();
    virtual void GetAvailableSectionType(int index, Vemo::UString& type);
    virtual void UpdateAvailableSectionTypes();
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    virtual void ReadSpreadsheetDataFromFrec(Vemo::FEATURE_RECORD* record, const char* registrationFile);

    void GetPossibleContextAttributes(std::vector<Vemo::UString>& attributes) const;
    bool IsSteelTypeValid() const { return m_validSteelType; }
    SteelFeatureRegistrationTable* GetRegTable() const { return static_cast<SteelFeatureRegistrationTable*>(m_regTable); }
    int GetSectionType() const { return m_sectionType; }
    // Stores the index, then reloads the live data for it.
    void SetSectionType(int index);
    // The position of the section type among the available ones (letter case
    // ignored), -1 when it is not there.
    int FindSectionType(const Vemo::UString& type);
    Vemo::UString GetAvailableSectionTypeNoUpdate(int index) const;
    int GetAvailableSectionTypesCountNoUpdate() const {
        return m_availableSectionTypes ? m_availableSectionTypes->GetCount() : 0;
    }

    // The cached objects as a host-memory array (none for 0).
    void GetImportedSketches(int* count, tag_t** tags) const;
    void AttachKRUData(KRUSpreadsheetData* data);
    void CacheKRUData();
    void RestoreKRUData();
    void ResetBuilderData();
    void ClearBuilderData();
    bool ImportSketch();
    void DeleteImportedSketch();
    void ResetSteelType(const Vemo::UString& type);
    void SetParmsCachedSpreadsheetObjectAttributes();
    bool DoesEntityUseSameContextAttribute(tag_t entity) const;
    bool IsEqual(const SteelFeatureSpreadsheetBuilder* other) const;
    void Copy(SteelFeatureSpreadsheetBuilder* other);

    // The automation's parameter edits: the value goes to the cached value of
    // the name, then to the live data (key or plain edit), which then drives
    // the preview.
    void EditParameterValue(const Vemo::UString& name, const Vemo::UString& value, bool key);

private:
    void writeFeature(Vemo::FEATURE_RECORD* record, const std::vector<Vemo::UString>& names,
                      const std::vector<Vemo::UString>& values);
    void replaceLiveData(KRUSpreadsheetData* data);
#endif
