// Hand-written members of Vemo::ShipJA::UpdateLibraryBuilder: the command
// that loads a library part the user picks and reports the sketches it
// could not take.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "ship/no/ind/rules/shipzr_library_lists.h"
#include "vemo/builder.h"
// The parts that receive the library
// ("Features.ShipDesign.UpdateShipLibraryBuilder.ShipLibAssemblyOption").
enum JA_UPDATE_SHIP_LIBRARY_BUILDER_ShipLibAssemblyOption : int {
    JA_UPDATE_SHIP_LIBRARY_BUILDER_ShipLibAssemblyOption_WorkPart = 0,
    JA_UPDATE_SHIP_LIBRARY_BUILDER_ShipLibAssemblyOption_WorkPartandComponents = 1,
    JA_UPDATE_SHIP_LIBRARY_BUILDER_ShipLibAssemblyOption_WorkPartandComponentswithLibraries = 2
};
#else
public:
    // The builder edits nothing of a feature: an existing record gives it no data.
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
#endif
