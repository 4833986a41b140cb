// Hand-written members of Vemo::Ship::BasicDesign::Deck: a deck on a sheet
// body, a plane, or a cambered surface swept through the hull from a round
// or straight camber curve across the ship.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

// The mould-face kinds ("Features.ShipDesign.DeckBuilder.Types").
enum JA_DECK_BUILDER_types : int {
    JA_DECK_BUILDER_types_SheetBody = 0,
    JA_DECK_BUILDER_types_Planes = 1,
    JA_DECK_BUILDER_types_RoundCamber = 2,
    JA_DECK_BUILDER_types_StraightCamber = 3
};
#else
public:
    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BasicDesign::Deck"; }
    const char* ask_icon() const { return "orvo_ship_deck"; }
    Vemo::UString GetName() override { return "Deck"; }
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    void CreateBodies(std::vector<int>& sheets) override;
    bool GetMoldFaceInfo(Vemo::Math::Point3* point, Vemo::Math::Vector3* normal) const override;

    // 0, or why the plane cannot carry a camber: 3686305 when its normal is
    // not within 45 degrees of ship X, 3686288 when it is not perpendicular
    // to ship Z. No plane is no error.
    static int ValidateCamberPlane(tag_t plane);

private:
    // The hull side points of the camber (kernel units), the ship's up
    // direction and the camber plane's normal; 0 or an error code.
    int GetCamberInfo(Vemo::Math::Vector3* up, Vemo::Math::Vector3* planeNormal, Vemo::Math::Point3* side1,
                      Vemo::Math::Point3* side2) const;
    // The cambered deck sheet swept through the hull (kernel units).
    int CreateCamberSheet();
#endif
