// Hand-written members of Vemo::Ship::BulkHeadsBuilder (earlier build): the
// ship's bulkheads, each at a position relative to a named transverse frame,
// written as the rule instance "BulkHeads".
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/jam_list.h"
#else
public:
    Vemo::UICOMPJA_list* GetBulkHeadList() const { return m_bulkHeadList; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    // Writes the instance; raises the code of a failed creation.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

private:
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
#endif
