// Hand-written members of Vemo::ShipJA::BasicDesign::HullBuilder: creates and
// edits the hull plate system from a sheet body or a set of faces; the hull
// needs no boundary.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/ShipJA_BasicDesign_PlateSystemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_Hull_SchemaRegistrant.h"
#include "vemo/sc.h"
#include "vemo/selection.h"

#else
public:
    char* ask_journal_class_name() const override;
    int GetFeatureParmsClass(int index) const override;
    Vemo::UString GetDesignElementName() const override { return "Hull"; }
    int GetWeldType() const override { return 57; }
    const char* GetCustomerDefaultString() const override { return "Hull"; }
    // The offset hull surface of the current inputs (one sheet).
    int PreviewBody(int* count, int** bodies) override;
    bool AskEmptyBoundaryAllowed() const override { return true; }
    // The face collector of the Faces type, for automation.
    Vemo::SC_collector* AskMoldFaces() const { return m_moldFaces; }
    // Always from the selected sheet: false without one.
    bool GetMoldFaceInfo(Vemo::Math::Point3* point, Vemo::Math::Vector3* normal, bool* replaced) const override;

private:
    // A new empty face collector of the owning part, with the module's two
    // collector options.
    Vemo::SC_collector* NewFaceCollector() const;
#endif
