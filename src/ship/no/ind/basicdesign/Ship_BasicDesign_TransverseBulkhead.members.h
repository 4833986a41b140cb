// Hand-written members of Vemo::Ship::BasicDesign::TransverseBulkhead:
// a plate system across the ship, whose mould face (a sheet body or a plane) faces the ship's X axis.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

// The mould-face kinds ("Features.ShipDesign.TransverseBulkheadBuilder.Types").
enum JA_TRANSVERSE_BULKHEAD_BUILDER_types : int { JA_TRANSVERSE_BULKHEAD_BUILDER_types_SheetBody = 0, JA_TRANSVERSE_BULKHEAD_BUILDER_types_Planes = 1 };
#else
public:
    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BasicDesign::TransverseBulkhead"; }
    const char* ask_icon() const { return "orvo_ship_bulkhead"; }
    Vemo::UString GetName() override { return "TrnsBkhd"; }
    Ship_DirectionOrientation_feature_type_t GetFeatureType() const override {
        return Ship_DirectionOrientation_feature_type_TransverseBulkhead;
    }
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    void CreateBodies(std::vector<int>& sheets) override;
    bool GetMoldFaceInfo(Vemo::Math::Point3* point, Vemo::Math::Vector3* normal) const override;
#endif
