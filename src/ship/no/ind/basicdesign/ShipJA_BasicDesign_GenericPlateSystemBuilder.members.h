// Hand-written members of Vemo::ShipJA::BasicDesign::GenericPlateSystemBuilder: creates
// and edits generic plate systems on a mould sheet or on planes, one feature per plane
// picked.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_BasicDesign_PlateSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_GenericPlateSystem_SchemaRegistrant.h"
#include "vemo/jam_list.h"
#include "vemo/selection.h"

#else
public:
    char* ask_journal_class_name() const override;
    int GetFeatureParmsClass(int index) const override;
    // One feature per plane picked; one for a sheet.
    int GetNumberOfDesignElements() const override;
    Vemo::UString GetDesignElementName() const override;
    int GetWeldType() const override;
    const char* GetCustomerDefaultString() const override;
    void UpdateTargetBodies(bool force) override;
    bool GetMoldFaceInfo(Vemo::Math::Point3* point, Vemo::Math::Vector3* normal, bool* replaced) const override;
    // 0 or the code of the first failed check of the planes; never raises.
    int ValidateSelectedPlanes() const;

private:
    // The planes picked, then those of the plane list, when the type is
    // Planes; none otherwise.
    std::vector<tag_t> AskSelectedPlanes() const;
    void CreateSelections();
#endif
