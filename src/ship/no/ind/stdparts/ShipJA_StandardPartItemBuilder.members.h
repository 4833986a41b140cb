// Hand-written members of Vemo::ShipJA::StandardPartItemBuilder: one
// standard-part instance as the framework builder places it: its selected
// geometry, the configuration record of its type, its parameters as they
// are stored, and once placed the component of the template part.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/stdparts/Ship_StandardPartInputCache.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/selection.h"

namespace Vemo {
namespace ShipJA {
using Ship::StandardPartXMLConfigParser;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.StandardPartItemBuilder";
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    // The framework builder commits the item's data; the item makes nothing.
    tag_t commit() override;

    void SynchInput() override;
    void CollectDirtyInput() override;

    // The selected object of object selection 0..4 / plane selection 0..1;
    // 0 (and no change) for another index.
    tag_t GetObjSel(int index) const;
    void SetObjSel(int index, tag_t object);
    tag_t GetPlaneSel(int index) const;
    void SetPlaneSel(int index, tag_t plane);
    Vemo::SELECT_OBJECT* GetFirstObject() const { return m_firstObject; }
    Vemo::SELECT_OBJECT* GetSecondObject() const { return m_secondObject; }
    Vemo::SELECT_OBJECT* GetThirdObject() const { return m_thirdObject; }
    Vemo::SELECT_OBJECT* GetFourthObject() const { return m_fourthObject; }
    Vemo::SELECT_OBJECT* GetFifthObject() const { return m_fifthObject; }
    Vemo::SELECT_OBJECT* GetFirstPlane() const { return m_firstPlane; }
    Vemo::SELECT_OBJECT* GetSecondPlane() const { return m_secondPlane; }

    bool IsSelectionReady() const;
    bool IsBuilderInitialized() const;
    // Takes the reference's configuration record and, for each selection of
    // the record that is reusable (every one with `fullCopy`), its object.
    void SetData(const StandardPartItemBuilder* reference, bool fullCopy);
    void IntializeSelectionUsage();
    Vemo::Ship::StandardPartSelectionUsage* GetSelectionUsage() const;
    std::vector<Vemo::UString>* GetWarningMessages() const;
    void ClearWarningMessages() const;

    // The configuration attribute the selections (else the placed part)
    // register the type under; `out` a new host text or null.
    bool LookupRegistration(TEXT_p_t* out) const;
    bool CheckSpreadsheetInput(std::vector<Vemo::UString>* names, std::vector<Vemo::UString>* values,
                               std::vector<Vemo::UString>* descriptions, bool force) const;
    bool PrepareLinkingGeometry();
    bool UpdateReferences(bool update) const;
    // Rolls the placed part back to its links (false) or to its end (true);
    // false when the host's update reported a failure.
    bool SetCurrentFeature(bool toEnd) const;
    void UpdateModel(Vemo::Tooling::KRUSpreadsheetData* data, bool setCurrent) const;
    void SetExpMapping(const std::vector<tag_t>& expressions);
    bool CreateStdPart(const char* modelFile);
    void RenameStdPart(const char* name) const;
    void RemoveInstance();
    void SaveSpreadsheetData(tag_t apo) const;
    tag_t GetStdObjTag() const;

    // The parameters as four lists, in parameter order.
    void GetParameters(std::vector<Vemo::UString>* names, std::vector<Vemo::UString>* values,
                       std::vector<tag_t>* tags, std::vector<int>* statuses) const;
    // Replaces the four lists (of one length).
    void SetParameters(const std::vector<Vemo::UString>& names, const std::vector<Vemo::UString>& values,
                       const std::vector<tag_t>& tags, const std::vector<int>& statuses);
    // The index of the parameter of the name, ignoring case; -1 when none.
    int FindParameter(const char* name) const;

    // The edges marked "MK_TYPE" = "WELD_EDGE" of the part (or of the part
    // of an occurrence or instance), in cycling order.
    static void RetrieveWeldEdge(tag_t object, std::vector<tag_t>& edges);

private:
    Vemo::SELECT_OBJECT* ObjectSelection(int index) const;
    Vemo::SELECT_OBJECT* PlaneSelection(int index) const;
    // The selection a record's interaction maps to (null past the item's).
    Vemo::SELECT_OBJECT* SelectionOfInteraction(int interaction) const;
#endif
