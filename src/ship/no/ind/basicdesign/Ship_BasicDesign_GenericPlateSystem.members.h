// Hand-written members of Vemo::Ship::BasicDesign::GenericPlateSystem:
// any other plated surface, on a sheet body or a plane.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

// The mould-face kinds ("Features.ShipDesign.GenericPlateSystemBuilder.Types").
enum JA_GENERIC_PLATE_SYSTEM_BUILDER_types : int { JA_GENERIC_PLATE_SYSTEM_BUILDER_types_SheetBody = 0, JA_GENERIC_PLATE_SYSTEM_BUILDER_types_Planes = 1 };
#else
public:
    // Identifies the generic plate system to the journal, the user interface and the base class,
    // and overrides the calls that build its sheets and describe its mould face. The char* answers
    // are new copies made by SM_string_copy, while the const char* answers are string literals
    // that must not be freed.
    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BasicDesign::GenericPlateSystem"; }
    const char* ask_icon() const { return "orvo_ship_genericplatesystem"; }
    Vemo::UString GetName() override { return "Generic"; }
    Ship_DirectionOrientation_feature_type_t GetFeatureType() const override {
        return Ship_DirectionOrientation_feature_type_Generic;
    }
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    void CreateBodies(std::vector<int>& sheets) override;
    bool GetMoldFaceInfo(Vemo::Math::Point3* point, Vemo::Math::Vector3* normal) const override;
#endif
