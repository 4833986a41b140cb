// Hand-written members of Vemo::Ship::ExcessMaterial: extra stock on plate
// edges. The feature builds nothing itself: its two slaves, an offset of the
// selected faces and a composite curve of the edges where they meet the
// cutting-side face, do the work; the feature marks that curve with the
// excess amount after every update.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/modeling.h"
#else
public:
    // "Features.ShipDesign.ExcessMaterial", a copy in host memory (SM_free).
    char* ask_journal_class_name() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::ExcessMaterial"; }
    const char* ask_icon() const { return "orvo_ship_plate_allowance"; }
    // "Excess Material", a copy in host memory (SM_free).
    char* ask_name_prefix() const;
    // A persistent copy of "Excess Material"; nothing for a null out pointer.
    void AskName(char** name) const;
    // The host face the feature refers to (0 when it has none), and the
    // reference of a displayed face stored (0 clears it).
    virtual tag_t GetFace() const;
    virtual void SetFace(tag_t face);

    // Gives every curve of the composite-curve slave the mark
    // "MK_EXCESS_MATERIAL" (the offset distance, six decimals) and the
    // configured colour, line font and width; nothing without that slave.
    void MarkCurves() const;
#endif
