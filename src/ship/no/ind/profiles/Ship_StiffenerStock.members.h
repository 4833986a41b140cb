// Hand-written members of Vemo::Ship::StiffenerStock: the section a stiffener
// sweeps, a library section found through its spreadsheet feature or a flat
// bar cut from a plate stock, and the sketch point it is placed by.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/profiles/ship_stiffener_types.h"
#else
public:
    // Makes *target carry this stock: created in the work part when it is
    // null; the plate stock and the height expression are cloned, section
    // type and anchor point name copied. The spreadsheet feature stays with
    // this stock's owner.
    void CloneToWorkOcc(StiffenerStock** target);
#endif
