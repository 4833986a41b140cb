// Hand-written members of Vemo::ShipJA::ThicknessDirectionBuilder: edits the
// two directions of a thickness-direction record for the builders that embed
// it.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/Ship_ThicknessDirection_SchemaRegistrant.h"
#include "vemo/builder.h"
#else
public:
    char* ask_journal_class_name() const override;
    // The owner reads the directions: nothing to do.
    tag_t commit() override { return NULL_TAG; }
    // Writes both directions into *object, made first when it is null.
    void ConvertBuilderDataToParms(Vemo::Ship::ThicknessDirection** object);
    // Copies both directions of the object (nothing for null).
    void ConvertParmsToBuilderData(const Vemo::Ship::ThicknessDirection* object);
#endif
