// Hand-written members of Vemo::Ship::DecksBuilder (earlier build): the
// ship's decks by height, written as the rule instance "Decks".
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/jam_list.h"
#else
public:
    Vemo::UICOMPJA_list* GetDeckList() const { return m_deckList; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    // Writes the instance; raises the code of a failed creation, and the
    // host's invalid-argument error for a deck whose direction is no member
    // of its enumeration (nothing written then).
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

private:
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
#endif
