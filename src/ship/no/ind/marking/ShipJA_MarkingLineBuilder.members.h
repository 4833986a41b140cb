// Hand-written members of Vemo::ShipJA::MarkingLineBuilder: the builder of
// the older marking-line feature. It lists the candidate stiffener and plate
// bodies, proposes the plates' cutting-side faces and creates or edits the
// feature; in collaborative design an edit hands the feature over to
// marking-line design features instead.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>
namespace Vemo {
namespace Ship {
class MarkingLine;
}
}  // namespace Vemo
#else
public:
    char* ask_journal_class_name() const override;
    // Everything is accepted: what cannot mark shows in the update.
    int validate_nothrow() override { return 0; }
    // Never raises: 0, the caught code, or the code of the include or apply
    // of a new feature.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

private:
    void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    void TransferBuilderDataToFrec(Vemo::Ship::MarkingLine* parms);
    void ProposeCuttingSideFaces();
    // Hands an edited older feature over to marking-line design features.
    int HandOver(Vemo::FEATURE_RECORD* edited);
#endif
