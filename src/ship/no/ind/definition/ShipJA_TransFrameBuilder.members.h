// Hand-written members of Vemo::ShipJA::TransFrameBuilder: creates and edits
// the transverse frames from two lists of rows; the base of the longitudinal
// Y and Z frame builders.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/jam_list.h"
namespace Vemo {
namespace Ship {
class TransverseFrame;
}
namespace ShipJA {
class TransFrameListItemBuilder;
}
}  // namespace Vemo
#else
public:
    Vemo::UICOMPJA_list* GetTransFramePosList() const { return m_transFramePosList; }
    Vemo::UICOMPJA_list* GetTransFrameNegList() const { return m_transFrameNegList; }
    // A new row of the builder's part with a spacing of 0.0; in no list yet.
    TransFrameListItemBuilder* CreateTransFrameListItem();
    virtual int ToParms(Vemo::Ship::TransverseFrame* parms, bool isNew);
    // Raises 670156 for null parameters or parameters of another feature.
    virtual int FromParms(Vemo::Ship::TransverseFrame* parms);
    // The parameters class of the features the builder makes.
    virtual int AskClassID();
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    // No row, or one row whose spacing is zero.
    static bool IsFrameListEmpty(Vemo::UICOMPJA_list* list);

protected:
    // The checks every frame builder makes (main dimensions, rows); sorts
    // the lists by end frame.
    int ValidateRows();
    // Frees the rows of one side of the parameters.
    static void DeleteRows(Vemo::Ship::TransverseFrame* parms, bool positive);
#endif
