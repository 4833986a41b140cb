// Hand-written members of Vemo::ShipJA::DecksBuilder: creates and edits the
// decks from a list of rows (name, height, normal direction).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/jam_list.h"
namespace Vemo {
namespace Ship {
class Decks;
}
namespace ShipJA {
class DeckListItemBuilder;
}
}  // namespace Vemo
#else
public:
    // A new row of the builder's part; in no list yet.
    DeckListItemBuilder* CreateDeckListItemBuilder();
    // The flag is 1 when editing and 0 when creating; both write the same.
    virtual int ToParms(int flag, Vemo::Ship::Decks* parms);
    // Raises 670156 for null parameters or parameters of another feature.
    virtual int FromParms(Vemo::FEATURE_PARMS* parms);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

private:
    int Validate();
#endif
