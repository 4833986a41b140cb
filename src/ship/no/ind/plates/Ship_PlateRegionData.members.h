// Hand-written members of Vemo::Ship::PlateRegionData: the region a plate
// keeps of its cut mould sheet, and how it is filled from and read into the
// engine's region record.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/plates/Ship_PlateUtil.h"
namespace Vemo {
namespace Ship {
class PlateParms;
}
}  // namespace Vemo
#else
public:
    // Empties the output's boundaries, then copies the region number and one
    // {object, flip} per entry in order.
    virtual void GetData(PlateUtil_RegionData_t* data) const;
    // Rebuilds the record from the data: an object that is gone or a stub is
    // noted and left unset.
    virtual void SetData(const PlateUtil_RegionData_t* data);
    // Deletes every entry and sets the region number to 0.
    virtual void Clear();
    // As SetData, but each object is replaced by the plate's own boundary
    // object of the same geometry (curve, face or plane key); an object
    // without a match keeps itself.
    virtual void SetMappedRegionData(const PlateUtil_RegionData_t* data, const PlateParms* plate);
    // The entries in order.
    std::vector<PlateBoundaryData*> GetBoundaryDataObjects() const;
#endif
