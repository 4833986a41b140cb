// Hand-written members of Vemo::Ship::SteelCollarPlate: the older collar
// plate, a small plate closing the opening where a profile passes through a
// plate. Its outline is the profile library's sketch for the profile's type
// and the plate size, placed on the plate face at the penetration; one slave
// extrusion as long as the library's size for that sketch makes its body.
// Its feature-method callbacks (Ship_SteelCollarPlate_method) keep the
// extrusion in step.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <string>

#include "vemo/math.h"
#else
public:
    // Copies in host memory that the caller frees.
    virtual char* ask_journal_class_name() const;
    virtual char* ask_ui_class_name() const;
    virtual char* ask_icon() const;
    // The library entry's part identifier, "Collar Plate" without one.
    virtual char* ask_name_prefix() const;
    // The body of the slave extrusion, 0 without one.
    virtual tag_t AskOwningBody() const;

    // A persistent copy of "SteelCollarPlate" (nothing for a null out pointer).
    virtual void AskName(char** name) const;
    // Fills the section with the library sketch placed at the penetration
    // (in the start frame at the model origin when there is none): true when
    // the placement was found. `size` receives the entry's "MK_SIZE" (0
    // without), `direction` the placement's z.
    virtual bool TranslateSketch(tag_t section, double* size, Vemo::Math::Vector3* direction);

    // The library entry "<profile type>__<plate size>".
    std::string SketchName() const;
    // The profile body and the placement face as they are now (0 when gone).
    tag_t CurrentProfileBody() const;
    tag_t CurrentPlacementFace() const;
#endif
