// Hand-written members of Vemo::ShipJA::VentHolesMarkingBuilder: runs the
// vent-hole marking engine with the placement the user chose in the tab-note
// group and the grid planes whose crossings with the profiles are marked. It
// makes no feature.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/selection.h"
namespace Vemo {
namespace Ship {
class TabNoteCfgBuilder;
}
namespace ShipJA {
class VentHolesMarkingBuilder;
}
}  // namespace Vemo
int JAX_VENT_HOLES_MARKING_BUILDER_get_grid_planes(const Vemo::ShipJA::VentHolesMarkingBuilder*,
                                                   Vemo::SELECT_OBJECT_list**);
int JAX_VENT_HOLES_MARKING_BUILDER_get_tab_note_group(const Vemo::ShipJA::VentHolesMarkingBuilder*,
                                                      Vemo::Ship::TabNoteCfgBuilder**);
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    // Hands the grid planes to the engine (emptying the selection) and draws
    // the diagrams. 3685055 when the engine has no settings, 3685056 without
    // an insertion point or when every profile with holes failed; failures
    // of single profiles are logged and still give 0.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    // Nothing: the builder keeps no feature data.
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    Vemo::SELECT_OBJECT_list* GetGridPlanes() const;
    Vemo::Ship::TabNoteCfgBuilder* GetTabNoteGroup() const;
#endif
