// Hand-written members of Vemo::ShipJA::ManufacturingOutBuilder: writes the
// plate-cutting output, one XML file per plate part of the displayed
// assembly and a row per part in the summary sheet, driven by the
// configuration file. It makes no feature and leaves the model unchanged.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>
namespace Vemo {
class PART_part;
}  // namespace Vemo
#else
public:
    char* ask_journal_class_name() const override;
    // 0: every check happens in the commit.
    int validate_nothrow() override;
    // Runs the whole output; 0, or the code of the error that ended it
    // (after the clean-up: undo mark rolled back, summary saved).
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    // Nothing: the builder has no feature record.
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

private:
    // The plate parts to write: owning parts of the plate bodies of the root
    // part and its components, in tag order.
    std::vector<Vemo::PART_part*> CuttingParts() const;
#endif
