// Hand-written members of Vemo::Ship::Decks: horizontal deck planes at the
// rows' heights within the ship's Z limits.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>
#else
public:
    Vemo::UString GetName() override { return "Decks"; }
    // How the user interface, the journals and the feature names know the
    // decks.
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::Decks"; }
    char* ask_journal_class_name() const;
    const char* ask_icon() const { return "orvo_ship_deck"; }
    // A new host string of the customer default naming the features; null
    // when unset.
    char* ask_name_prefix() const;
    // Removes the surplus planes itself, then makes or moves the others.
    int CreateGeometries(Vemo::FEATURE_RECORD* record) override;
    int GetAllFrames(std::vector<tag_t>& frames) override;
    int ConvertZR(Vemo::FEATURE_RECORD* record, Vemo::IM::Instance* instance) override;

private:
    // The rows that get a plane, in row order.
    std::vector<DeckItemData*> PlacedRows() const;
#endif
