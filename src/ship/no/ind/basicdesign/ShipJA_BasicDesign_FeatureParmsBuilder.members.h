// Hand-written members of Vemo::ShipJA::BasicDesign::FeatureParmsBuilder: the
// base of the builders of basic-design features.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/ShipJA_FeatureParmsBuilder_SchemaRegistrant.h"
#include "vemo/jam_list.h"
namespace Vemo {
namespace ShipJA {
class PlaneListBuilder;
}
}  // namespace Vemo
#else
public:
    // The host's weld-feature kind of what the builder makes (66 here).
    virtual int GetWeldType() const;
    // Run by the dialogs before they apply the builder; nothing here.
    virtual void PreApply();
    char* ask_journal_class_name() const override;
    // Every design-element part of a basic-design feature is marked with the
    // valueless attribute "Basic Design".
    bool PartAttribute(int index, Vemo::UString& title, Vemo::UString& value) const override;

    // The plane of item `index` when it is a plane-list builder marked
    // valid and its plane still exists; 0 otherwise (also for an index
    // outside the list).
    tag_t GetPlaneFromList(const Vemo::UICOMPJA_list* list, int index) const;
    // Appends a new valid plane-list item of this builder for the plane;
    // plane 0 adds nothing.
    void AddPlaneToList(Vemo::UICOMPJA_list* list, tag_t plane);
    // A new plane-list item of this builder, in its part, on no list yet.
    Vemo::ShipJA::PlaneListBuilder* CreatePlaneForList();

protected:
    // Starts both tolerances at the host's modelling tolerances; a builder of
    // exactly this parameter class then reads the record's parameters.
    void init_object(Vemo::CM_part* part, Vemo::FEATURE_RECORD* record);
#endif
