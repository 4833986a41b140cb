// Hand-written members of Vemo::ShipJA::AnchorPoint: one named point of the
// qualify-sketch builder's list of anchor points.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/selection.h"
#else
public:
    Vemo::SELECT_OBJECT* GetPoint() const { return m_point; }
    char* ask_journal_class_name() const override;
#endif
