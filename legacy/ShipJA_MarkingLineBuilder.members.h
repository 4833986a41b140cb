// Hand-written members of Vemo::ShipJA::MarkingLineBuilder (earlier build):
// the cutting-side faces chosen and whether the marked originals are hidden.
// This library computes no marking lines, so its commit refuses.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/sc.h"
#else
public:
    // The builder's own collector, made by InitCreate: never a copy.
    Vemo::SC_collector* GetCuttingSideFaces() const { return m_cuttingSideFaces; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // Raises 3685052 before anything changes: the marking-line feature and
    // its curves are the module's to make.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
#endif
