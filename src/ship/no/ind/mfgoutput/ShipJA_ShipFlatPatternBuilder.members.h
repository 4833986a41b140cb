// Hand-written members of Vemo::ShipJA::ShipFlatPatternBuilder: prepares
// plate parts the older rule-language way, a flatten instance for a formed
// plate, a layer manager and a shrink instance for any other, each given
// the builder's length and width shrink factors.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/builder.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // Prepares every listed part, each under its own undo mark; a part that
    // fails is undone and named in the listing window, and the next goes
    // on. 0 when some part was prepared (or none was listed), else the
    // first failure's code.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    virtual int AddPart() { return 0; }
    virtual int RemovePart() { return 0; }
    void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD*) {}
    Vemo::EXP_expression* GetLength() const { return m_length; }
    Vemo::EXP_expression* GetWidth() const { return m_width; }
#endif
