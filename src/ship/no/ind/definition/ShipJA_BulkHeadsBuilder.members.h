// Hand-written members of Vemo::ShipJA::BulkHeadsBuilder: creates and edits
// the transverse or longitudinal bulkheads from a list of rows (name,
// reference frame, offset).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/jam_list.h"
namespace Vemo {
namespace Ship {
class Bulkheads;
}
namespace ShipJA {
class BulkHeadListItemBuilder;
}
}  // namespace Vemo
#else
public:
    Vemo::UICOMPJA_list* GetBulkHeadList() const { return m_bulkHeadList; }
    // A new row of the builder's part for the kind (1 longitudinal, 0
    // otherwise); in no list yet.
    BulkHeadListItemBuilder* CreateBulkheadListItem(int type);
    virtual int ToParms(Vemo::Ship::Bulkheads* parms, bool isNew);
    // 670156 for null parameters or parameters of another feature.
    virtual int FromParms(Vemo::FEATURE_PARMS* parms);
    virtual int ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

private:
    int Validate();
#endif
