// Hand-written members of Vemo::ShipJA::BasicDesign::LongitudinalBulkheadBuilder:
// creates and edits longitudinal bulkheads on a mould sheet, on planes (one
// per plane) or extruded from a section (one per closed loop).
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_BasicDesign_PlateSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_LongitudinalBulkhead_SchemaRegistrant.h"
#include "vemo/jam_list.h"
#include "vemo/sc.h"
#include "vemo/selection.h"

#else
public:
    char* ask_journal_class_name() const override;
    int GetFeatureParmsClass(int index) const override;
    // One per plane, one per loop of an extrusion section (0 without a
    // section), one for a sheet.
    int GetNumberOfDesignElements() const override;
    Vemo::UString GetDesignElementName() const override { return "LongitudinalBulkhead"; }
    int GetWeldType() const override { return 60; }
    const char* GetCustomerDefaultString() const override { return "LongBkhd"; }
    // An extrusion previews one sheet per loop; the other types as every
    // plate system.
    int PreviewBody(int* count, int** bodies) override;
    // An extruded bulkhead is not trimmed by boundary regions.
    bool AskBoundaryRegionUsed() const override;
    void UpdateTargetBodies(bool force) override;
    bool GetMoldFaceInfo(Vemo::Math::Point3* point, Vemo::Math::Vector3* normal, bool* replaced) const override;
    // 0 or the code of the first failed check of the planes or extrusion;
    // never raises.
    int ValidateSelectedPlanes() const;

private:
    // The builder's empty selections in its part.
    void CreateSelections();
    std::vector<tag_t> AskSelectedPlanes() const;
#endif
