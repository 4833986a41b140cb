// Hand-written members of Vemo::ShipJA::KnuckledProfilesBuilder: runs the
// knuckled profiles tool with the placement the user chose in the tab-note
// group (reference coordinate system, gap between diagrams, rows per table
// column group, deleting earlier diagrams). It makes no feature.
#ifdef KEELFORM_SCHEMA_PROLOGUE
namespace Vemo {
namespace Ship {
class TabNoteCfgBuilder;
}
namespace ShipJA {
class KnuckledProfilesBuilder;
}
}  // namespace Vemo
int JAX_KNUCKLED_PROFILES_BUILDER_get_tab_note_group(const Vemo::ShipJA::KnuckledProfilesBuilder*,
                                                     Vemo::Ship::TabNoteCfgBuilder**);
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    // Draws the diagrams. 3685055 when the tool has no settings, 3685056
    // without an insertion point; failures of single profiles are logged
    // and still give 0.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    // Nothing: the builder keeps no feature data.
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    Vemo::Ship::TabNoteCfgBuilder* GetTabNoteGroup() const;
#endif
