// Hand-written members of Vemo::ShipJA::SteelSupportBuilder: the builder
// that creates and edits steel supports. It offers the support and cap
// sections of the template library (types, and per type its sizes, less the
// excluded sketches) and the names and materials stamped on the bodies,
// previews the main extrusion and the caps, and on commit writes the
// support, makes the slave extrusions still missing and stamps their
// bodies. Types, sizes, names and materials are held as indices into the
// offered lists.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_SizeList_SchemaRegistrant.h"
#include "ship/no/ind/steel/ship_steel_support_types.h"
#include "vemo/extrude_builder.h"
#include "vemo/sc.h"
#include "vemo/selection.h"
namespace Vemo {
namespace Ship {
class SteelSupport;
struct SteelSupportInputs;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.SteelSupportBuilder";
    char* ask_journal_class_name() const override;
    // Everything is accepted: an incomplete placement shows as no preview
    // and a support its update leaves where it is.
    int validate_nothrow() override { return 0; }
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Own operations, in slot order.
    // The preview bodies of the main extrusion, then of the start and end
    // caps (kernel tags, each with a body object of no feature), in a
    // host-memory list the caller frees; the caller deletes the bodies'
    // objects.
    virtual void PreviewBody(int* count, int** bodies);
    virtual void InitPreviewData(CM_part* part);
    // The three preview extrusions' limits for a support of that length.
    virtual void UpdateExtrudeBuilderLimits(double length);
    // The list operations: the count and a host-memory array of host-memory
    // copies (the caller frees both); null and 0 for an empty list. A type
    // index beyond the lists raises the object manager's index error.
    virtual int GetAvailableAttributeNames(char*** names) const;
    virtual int GetAvailableAttributeMaterials(char*** materials) const;
    virtual void TransferBuilderDataToFrec();
    virtual int GetAvailableSupportTypes(char*** types) const;
    virtual int GetAvailableSupportSizes(int type, char*** sizes) const;
    virtual int GetCurrentAvailableSupportSizes(char*** sizes) const;
    virtual int GetAvailableCapTypes(char*** types) const;
    virtual int GetAvailableCapSizes(int type, char*** sizes) const;
    virtual int GetCurrentAvailableStartCapSizes(char*** sizes) const;
    virtual int GetCurrentAvailableEndCapSizes(char*** sizes) const;
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    // "" and then the materials of the manufacturing configuration.
    virtual void FindAvailableMaterialValues();
    virtual void GetSupportLibOptions();
    virtual void GetSupportCapLibOptions();

    SELECT_OBJECT* GetSelectGuideCurve() const { return m_selectGuideCurve; }
    SELECT_OBJECT* GetSelectLine1() const { return m_selectLine1; }
    SELECT_OBJECT* GetSelectLine2() const { return m_selectLine2; }
    SELECT_OBJECT* GetSelectOrientationLine() const { return m_selectOrientationLine; }

private:
    Vemo::Ship::SteelSupport* SupportOf() const;
    // The placement inputs of the builder's own fields.
    Vemo::Ship::SteelSupportInputs Inputs() const;
    std::vector<tag_t> MakePreview();
    // The texts the indices choose ("" where an index is outside its list).
    std::string SupportTypeText() const;
    std::string SupportSizeText() const;
    std::string CapTypeText(int type) const;
    std::string CapSizeText(int type, int size) const;
    std::string NameText() const;
    std::string MaterialText() const;
    // Layer, colour, "VUZ_NAME" and "VUZ_MATERIAL" on the extrusion's body.
    void StampBody(tag_t extrude) const;

    // The record a commit is creating, until the commit ends.
    tag_t m_newRecord = NULL_TAG;
#endif
