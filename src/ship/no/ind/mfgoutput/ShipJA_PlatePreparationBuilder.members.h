// Hand-written members of Vemo::ShipJA::PlatePreparationBuilder: creates or
// edits the plate preparation of each listed component part with the two
// shrink factors, each part under its own undo mark.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <utility>
#include <vector>

namespace Vemo {
class EXP_expression;
namespace Ship {
class PlatePreparation;
}
namespace ShipJA {
// Pairs of (object, copy) to be filled with copies in the work part; the
// shell template builder shares it.
using ObjectCopyList = std::vector<std::pair<Vemo::EXP_expression*, Vemo::EXP_expression*>>;
// Appends (object, no copy yet) to the list; a null object stays null.
void AddObjectToCopyList(Vemo::EXP_expression* object, ObjectCopyList& list);
}  // namespace ShipJA
}  // namespace Vemo
#else
public:
    char* ask_journal_class_name() const override;
    int validate_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    // The automation layer keeps the part list; these leave it and answer 0.
    virtual int AddPart();
    virtual int RemovePart();

    Vemo::EXP_expression* LengthFactor() const { return m_length; }
    Vemo::EXP_expression* WidthFactor() const { return m_width; }
    // Every part name, in order.
    std::vector<std::string> PartNames() const;
    void SetAllPartNames(const std::vector<std::string>& names);

private:
    void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    void ConvertBuilderToParmsData(Vemo::Ship::PlatePreparation* parms) const;
    void UpdateParmsWithBuilderData(Vemo::Ship::PlatePreparation* parms) const;
    // One entry of the commit: the part's last plate preparation edited, or
    // a new one; the record through `record`.
    void PreparePart(const std::string& entry, Vemo::FEATURE_RECORD** record) const;
#endif
