// Hand-written members of Vemo::ShipJA::CopyPasteNewBuilder: copying picked
// components of an assembly as new parts from a source plane onto target
// planes.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <set>

#include "vemo/occurrence.h"
#include "vemo/selection.h"
#else
public:
    Vemo::SELECT_OBJECT* GetSelectionFrom() const { return m_selectionFrom; }
    Vemo::SELECT_OBJECT_list* GetSelectionTo() const { return m_selectionTo; }
    Vemo::SELECT_OBJECT_list* GetComponentsToCopy() const { return m_componentsToCopy; }
    tag_t GetUserWorkOcc() const { return m_userWorkOcc; }
    // The closed selection of the last validation, ascending.
    const std::set<tag_t>& GetClosedSelection() const;
    // The new components of the last copy onto a single target (or none).
    std::vector<tag_t> GetPreSelectedComponents() const;
    // The selection filter: false with the reason's text when the occurrence
    // cannot be copied; *flag false where the pick is no component at all.
    bool IsValidSelection(tag_t occurrence, const char** message, bool* flag) const;
    // The validation codes the dialog lets the user acknowledge and correct.
    bool IsErrorAcknowledgeable(int code) const;
    int validate_nothrow() override;
    tag_t commit() override;
    char* ask_journal_class_name() const override;
#endif
