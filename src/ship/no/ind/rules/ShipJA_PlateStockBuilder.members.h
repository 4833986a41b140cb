// Hand-written members of Vemo::ShipJA::PlateStockBuilder: the sub-builder
// through which dialogs and journals edit a plate stock.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/Ship_PlateStock_SchemaRegistrant.h"
#include "vemo/builder.h"
#else
public:
    virtual void ConvertObjectToBuilder(Vemo::Ship::PlateStock* stock);
    virtual void ConvertBuilderToObject(Vemo::Ship::PlateStock* stock);
    // Whether the stocks the two builders describe are the same: names,
    // thickness, thicken option (and the opposite thickness of a two-sided
    // stock) and mass density; the choices of lists are not compared.
    bool IsEqual(const PlateStockBuilder* other) const;
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    // What a plate needs of its stock before any geometry is tried: the
    // checks of validate_nothrow, with the thickness above `minimum` (the
    // owner's distance tolerance) before the opposite thickness is compared
    // with it. 0, or the code of the first fault; never raises.
    int ValidateThickness(double minimum);
    tag_t commit() override;
    bool needs_defaults() const override;
    // The stock it was given while nothing owns it (one made for it).
    void ask_objects_made_for_itself(std::vector<tag_t>& objects) const override;

private:
    // The checks of both validations; the thickness is held to `minimum`
    // when one is given.
    int ValidateValues(const double* minimum);
    // The stock while it is alive: the one the builder was given, checked
    // through the tag it had then (the builder keeps a plain pointer).
    Vemo::Ship::PlateStock* LiveStock() const;
    void Remember(Vemo::Ship::PlateStock* stock);
    tag_t m_stockTag = NULL_TAG;
#endif
