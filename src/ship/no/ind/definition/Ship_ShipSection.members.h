// Hand-written members of Vemo::Ship::ShipSection: the part of the ship body
// between two grid limits on each axis. Its builder gives it a block, the
// ship body intersected with the block, trims at sheet limits and a last
// slave; on update the section moves its block to its limit planes.
#ifdef KEELFORM_SCHEMA_PROLOGUE
namespace Vemo {
namespace Ship {
class ShipGridSorter;
}
}  // namespace Vemo
#else
public:
    // Copies in host memory that the caller frees.
    virtual char* ask_journal_class_name() const;
    virtual char* ask_ui_class_name() const;
    virtual char* ask_icon() const;
    virtual char* ask_name_prefix() const;
    // The body of the intersect slave; NULL_TAG without one.
    virtual tag_t AskOwningBody() const;
    // A persistent copy of "ShipSection" (nothing for a null out pointer).
    virtual void AskName(char** name) const;
    // Brings the section reference set up to date; its tag.
    virtual tag_t SetReferenceSet(ShipGridSorter* sorter);
    // Moves the block slave to the current limit planes.
    virtual void UpdateBlockFeature(ShipGridSorter* sorter);
#endif
