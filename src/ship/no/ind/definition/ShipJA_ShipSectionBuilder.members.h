// Hand-written members of Vemo::ShipJA::ShipSectionBuilder: the limits of a
// ship section picked from the grid's name lists, validated and turned into
// the section feature with its slave chain.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/selection.h"
namespace Vemo {
namespace Ship {
class ShipGridSorter;
class ShipSection;
}  // namespace Ship
namespace ShipJA {
using Vemo::Ship::ShipGridSorter;
}
}  // namespace Vemo
// Which list of X or Z planes the limits are picked from. Based on int:
// journals may pass a value no member has, which reads as All.
enum JA_SHIP_SECTION_BUILDER_XFilter : int {
    JA_SHIP_SECTION_BUILDER_XFilter_All = 0,
    JA_SHIP_SECTION_BUILDER_XFilter_TransverseFrames = 1,
    JA_SHIP_SECTION_BUILDER_XFilter_Bulkheads = 2
};
enum JA_SHIP_SECTION_BUILDER_ZFilter : int {
    JA_SHIP_SECTION_BUILDER_ZFilter_All = 0,
    JA_SHIP_SECTION_BUILDER_ZFilter_DeckFrames = 1,
    JA_SHIP_SECTION_BUILDER_ZFilter_LongitudinalFrames = 2
};
#else
public:
    Vemo::SELECT_OBJECT* GetShipBody() const { return m_shipBody; }
    // Name lists: the count, and a new array in host memory of the sorter's
    // texts (the caller frees the array, not the texts).
    int GetXPlaneNames(const char*** names) const;
    int GetYPlaneNames(const char*** names) const;
    int GetZPlaneNames(const char*** names) const;
    int GetFilteredXPlanes(const char*** names) const;
    int GetFilteredYPlanes(const char*** names) const;
    int GetFilteredZPlanes(const char*** names) const;
    int GetYInstanceNames(const char*** names) const;

    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    virtual void TransferBuilderDataToFrec();
    virtual void ConvertFrecToBuilderData();
    virtual tag_t ValidatePart();
    virtual void AddFeatureSlaves();
    virtual void AddLastFeature();

private:
    // The section of the record under edit, or of the record a commit is
    // making (held only while it runs).
    Vemo::Ship::ShipSection* Section() const;
    Vemo::FEATURE_RECORD* m_record = nullptr;
#endif
