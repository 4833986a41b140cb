// Hand-written members of Vemo::ShipJA::SetModeBuilder: switches selected
// design elements between design mode and manufacturing mode. It makes no
// feature; the work is DoSetMode's.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/selection.h"
// The mode to switch to ("Features.ShipDesign.SetModeBuilder.DesMfgMode").
// Based on int: callers and journals may pass a value no member has, which is
// kept as it came.
enum JA_SET_MODE_BUILDER_DesMfgMode : int {
    JA_SET_MODE_BUILDER_DesMfgMode_DesignMode = 0,
    JA_SET_MODE_BUILDER_DesMfgMode_ManufacturingMode = 1
};
#else
public:
    Vemo::SELECT_OBJECT_list* GetDesignElementToSetMode() const { return m_designElementToSetMode; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    tag_t commit() override { return NULL_TAG; }
    // Switches every selected element that is not in the builder's mode:
    // the active feature group, the body shown and the part navigator
    // follow. `status` is 0, or 3686474 when an element without
    // manufacturing data was skipped (the others are still switched).
    // Errors of the switching raise.
    static void DoSetMode(SetModeBuilder* builder, int* status);
#endif
