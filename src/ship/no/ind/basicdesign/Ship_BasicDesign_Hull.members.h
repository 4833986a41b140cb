// Hand-written members of Vemo::Ship::BasicDesign::Hull: the ship's shell,
// whose mould face is the hull surface (a sheet body or faces). It needs no
// boundary, is never thickened, and keeps one region point: the base centre
// of its mould faces.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

// The mould-face kinds ("Features.ShipDesign.HullBuilder.Types").
enum JA_HULL_BUILDER_types : int { JA_HULL_BUILDER_types_SheetBody = 0, JA_HULL_BUILDER_types_Faces = 1 };
#else
public:
    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BasicDesign::Hull"; }
    const char* ask_icon() const { return "orvo_ship_get_sectiondata"; }
    Vemo::UString GetName() override { return "Hull"; }
    Ship_DirectionOrientation_feature_type_t GetFeatureType() const override {
        return Ship_DirectionOrientation_feature_type_Hull;
    }
    bool AskEmptyBoundaryAllowed() const override { return true; }
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    bool GetMoldFaceInfo(Vemo::Math::Point3* point, Vemo::Math::Vector3* normal) const override;

    // Whether the object's body is a hull's: its body's feature is a hull, or
    // its kernel body says "Hull" as its plate kind (a copied hull body).
    static bool IsFromHull(tag_t object);

private:
    // The mould faces as kernel faces, resolved to the work part.
    std::vector<tag_t> MoldKernelFaces(std::vector<tag_t>* hostFaces) const;
#endif
