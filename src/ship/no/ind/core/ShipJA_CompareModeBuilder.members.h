// Hand-written members of Vemo::ShipJA::CompareModeBuilder: showing the
// design and manufacturing bodies of design elements together, one of them
// made transparent, and restoring their normal display.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/selection.h"
// Which body stays opaque ("Features.ShipDesign.CompareModeBuilder.CompareMode").
// Based on int: callers and journals may pass a value no member has, which is
// kept as it came; without a fixed base such a value is not representable.
enum JA_COMPARE_MODE_BUILDER_CompareMode : int {
    JA_COMPARE_MODE_BUILDER_CompareMode_DesignMode = 0,
    JA_COMPARE_MODE_BUILDER_CompareMode_ManufacturingMode = 1
};
#else
public:
    Vemo::SELECT_OBJECT_list* GetDesignElementToCompare() const { return m_designElementToCompare; }
    // `style` holds -1 until the first call, which stores the work view's
    // previous rendering style in it. Changes only the display.
    static void UpdateDisplay(CompareModeBuilder* builder, int* style);
    // Restores the display of `element`, or of every selected element for 0.
    static void RestoreDisplay(CompareModeBuilder* builder, tag_t element);
    char* ask_journal_class_name() const override;
#endif
