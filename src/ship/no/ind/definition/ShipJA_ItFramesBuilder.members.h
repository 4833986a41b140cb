// Hand-written members of Vemo::ShipJA::ItFramesBuilder: creates and edits
// the inter-transverse frames from a list of rows.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/jam_list.h"
namespace Vemo {
namespace Ship {
class InterTransverseFrame;
}
namespace ShipJA {
class ItFrameListItemBuilder;
}
}  // namespace Vemo
#else
public:
    Vemo::UICOMPJA_list* GetInterTransverseFrameList() const { return m_interTransverseFrameList; }
    // A new row of the builder's part, in no list yet.
    ItFrameListItemBuilder* CreateInterTransverseFrameListItem();
    // Replaces the feature's rows by the list's.
    virtual int ToParms(Vemo::Ship::InterTransverseFrame* parms, bool isNew);
    // Appends the feature's rows to the list; 670156 for null parameters or
    // parameters of another feature.
    virtual int FromParms(Vemo::FEATURE_PARMS* parms);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    char* ask_journal_class_name() const override;
    // Sorts the rows by their start frame, then checks them.
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

private:
    int ValidateRows();
#endif
