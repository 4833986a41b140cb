// Hand-written members of Vemo::Ship::MainDimensionsBuilder (earlier build):
// the ship's box, perpendiculars, base line and waterline with the ship's
// coordinate system, written as the rule instance "MainDimension".
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/selection.h"
#else
public:
    Vemo::SELECT_OBJECT* GetShipBody() const { return m_shipBody; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    // The status of the instance's creation: 0, or the engine's code, the
    // part then left as it was.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

private:
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
#endif
