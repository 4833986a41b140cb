// Hand-written members of Vemo::Ship::ShellTemplatePlane: the stored copy of
// a selected plane's point and normal, refreshed from the plane while it is
// alive, so that a feature keeps its plane's geometry after the plane is gone.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/curve_plane.h"
namespace Vemo {
namespace ShipJA {
class ShellTemplateBuilder;
class ReferenceLineBuilder;
}  // namespace ShipJA
}  // namespace Vemo
#else
public:
    // Takes the plane: its tag, point and normal (the normal reversed by the
    // grid direction rule when the direction is checked). A tag of 0 changes
    // nothing. Raises MODL_ERR_BAD_INPUT, leaving the object as it was, for a
    // tag that is no plane.
    void UpdateObjectData(unsigned int plane);
    // The current point and normal: read again from the plane (and stored)
    // while it is alive, else the stored ones. Returns the plane tag, also a
    // dead one.
    unsigned int GetPlaneData(PLN3_s* data);

private:
    // The features and builders that keep plane objects read and set the
    // plane tag directly (deleted-plane links, copies into the work part).
    friend class ShellTemplate;
    friend class ReferenceLine;
    friend class Vemo::ShipJA::ShellTemplateBuilder;
    friend class Vemo::ShipJA::ReferenceLineBuilder;

    // Reverses the normal when the plane carries a "GSDDIR" text beginning
    // with "-" (grid planes whose direction runs against their normal).
    static void ApplyGridPlaneDirection(unsigned int plane, double normal[3]);
    // Reads the plane's point and normal, the grid direction rule applied
    // when the direction is checked; false when the tag is no plane.
    bool ReadPlane(unsigned int plane, PLN3_s* data) const;
    void StorePlane(const PLN3_s& data);
public:
#endif
