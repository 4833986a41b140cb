// Hand-written members of Vemo::Ship::LastSectionSlave: the last slave of a
// ship section, which keeps the section reference set up to date and makes
// the section part linked to it.
#ifdef KEELFORM_SCHEMA_PROLOGUE
namespace Vemo {
namespace Ship {
class ShipGridSorter;
}
}  // namespace Vemo
#else
public:
    virtual char* ask_icon() const;
    virtual void AskName(char** name) const;
    virtual void SetReferenceSet(ShipGridSorter* sorter);
    virtual void CreateSectionPart();
#endif
