// Hand-written members of Vemo::ShipJA::ShipProfileCutoutBuilder: the
// builder of the older profile cutout. For each profile body it makes one
// cutout, whose slave profile sweeps the library cutout section of the
// body's size along the body's guide curve, and one slave boolean per plate
// body the profile pierces through a chosen face. An edit keeps the slave
// profile and hands the booleans round the pierce faces. A profile cutout
// still of the rule language is edited by redefining its rule instance.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/selection.h"
#include "vemo/ustring.h"
namespace Vemo {
namespace Ship {
class ProfileCutout;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.ShipProfileCutoutBuilder";
    char* ask_journal_class_name() const override;
    // 670033 when two pierce faces lie on one body or one on a profile body.
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** records) override;

    // Own operations, in slot order.
    // Writes the builder's data into the record being made or edited for the
    // profile body, making or keeping its slave profile and its booleans.
    virtual void TransferBuilderDataToFrec(unsigned profileBody);
    // The sweep of the first profile body, in a host-memory list the caller
    // frees.
    virtual void PreviewBody(int* count, int** bodies);
    virtual bool ProfileIsFlipped(unsigned profileBody, unsigned guideSection, unsigned selectFaces);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

private:
    Vemo::Ship::ProfileCutout* CutoutOf() const;
    // The rule-language edit: the instance redefined with the builder's data.
    int RedefineRule(Vemo::FEATURE_RECORD* record);

    // The record a commit is creating, until the commit ends.
    tag_t m_newRecord = NULL_TAG;
#endif
