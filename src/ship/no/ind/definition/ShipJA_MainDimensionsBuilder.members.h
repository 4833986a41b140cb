// Hand-written members of Vemo::ShipJA::MainDimensionsBuilder: creates and
// edits the main dimensions, converting between its fields and the feature's
// parameters itself.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/selection.h"
namespace Vemo {
namespace Ship {
class MainDimensions;
}
}  // namespace Vemo
#else
public:
    Vemo::SELECT_OBJECT* GetShipBody() const { return m_shipBody; }
    // Mode 0 hands the builder's expressions to new parameters; in mode 1
    // they are the edited feature's own already.
    virtual int ToParms(int mode, Vemo::Ship::MainDimensions* parms);
    // Raises 670156 for null parameters or parameters of another feature.
    virtual int FromParms(Vemo::Ship::MainDimensions* parms);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
#endif
