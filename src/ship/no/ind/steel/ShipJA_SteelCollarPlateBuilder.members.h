// Hand-written members of Vemo::ShipJA::SteelCollarPlateBuilder: the builder
// that creates and edits collar plates. The user picks the profile body and
// the plate face it passes; the builder offers the plate sizes the profile
// library holds for the profile's type, previews the plate and on commit
// writes the collar plate and makes its slave extrusion. The offered sizes
// are a cache keyed by the profile's name.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <string>
#include <vector>

#include "vemo/extrude_builder.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
namespace Vemo {
namespace Ship {
class SteelCollarPlate;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.SteelCollarPlateBuilder";
    char* ask_journal_class_name() const override;
    // 3685097 when the profile body and the face give no placement.
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Own operations, in slot order. The three list operations refresh the
    // list first. The sizes in a host-memory array of host copies (the
    // caller frees both), null and 0 for none.
    virtual int GetAvailablePlateSizes(char*** sizes);
    virtual int GetAvailablePlateSizesCount();
    // The size at the index; "" without a list or outside it.
    virtual const char* GetAvailablePlateSize(int index);
    virtual void TransferBuilderDataToFrec();
    // The preview bodies (kernel tags, each with a body object of no
    // feature) in a host-memory list the caller frees.
    virtual void PreviewBody(int* count, int** bodies);
    virtual void InitPreviewData(CM_part* part);
    // The preview runs from offset to offset + length.
    virtual void UpdateExtrudeBuilderLimits(double length, double offset);
    virtual void UpdateAvailablePlateSizes();
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);

    SELECT_OBJECT* GetSelectProfileBody() const { return m_selectProfileBody; }
    SELECT_OBJECT* GetSelectFace() const { return m_selectFace; }

private:
    // The list as it stands, not refreshed ("" without one).
    const char* GetAvailablePlateSizeNoUpdate(int index) const;
    int GetAvailablePlateSizesCountNoUpdate() const { return GetAvailablePlateSizesCount(); }
    Vemo::Ship::SteelCollarPlate* CollarPlateOf() const;
    // The body's profile name (ship_collar_plate_profile.h); whether it has one.
    bool ProfileNameOf(tag_t body, std::string* name) const;
    std::vector<tag_t> MakePreview();

    // The record a commit is creating, until the commit ends.
    tag_t m_newRecord = NULL_TAG;
#endif
