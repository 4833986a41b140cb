// Hand-written members of Vemo::ShipJA::MarkingLineDesignBuilder: one commit
// decides the cutting sides of the ship's plates, gathers the reference
// lines, and creates or refreshes one marking-line design feature in the
// part of every plate component, switching each marked component to the
// marked reference set.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/selection.h"

namespace Vemo {
namespace Ship {
class MarkingLineDesign;
}
namespace ShipJA {
// Shows the reference set of that name in the component (a part occurrence
// under the parent part's root) of the parent part (its tag), through the
// host's component assembly; raises what the host raises.
KEELFORM_EXPORT void ReplaceComponentReferenceSet(tag_t parentPart, tag_t component,
                                                  const char* referenceSet);
}  // namespace ShipJA
}  // namespace Vemo
#else
public:
    char* ask_journal_class_name() const override;
    // 0, 690007 (distance tolerance below zero) or 690017 (angle tolerance
    // below zero).
    int validate_nothrow() override;
    // Edit mode refreshes the edited feature. Create mode gives every plate
    // component with cutting-side faces its feature; *record receives the
    // first one made or refreshed. 3685053 when no plate has cutting-side
    // faces, 3685052 when no plate got a marking curve.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    // The feature builder's commit, raising 3685052 and 3685053 with the
    // text that says why nothing was marked, not the code's short text.
    tag_t commit() override;

    Vemo::SELECT_OBJECT_list* GetGridPlanes() const { return m_gridPlanes; }

    // Whether the feature's parameters are exactly a marking-line design.
    static bool IsMarkingLineFeature(const Vemo::FEATURE_RECORD* record);

private:
    void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    void TransferBuilderDataToParms(Vemo::Ship::MarkingLineDesign* parms, tag_t plateBody,
                                    std::set<tag_t> referenceLines);
    // The cutting-side faces (generated or found) and, for found ones, the
    // plate bodies they lie on.
    void CollectCuttingSideFaces(Vemo::FEATURE_RECORD* record, std::vector<tag_t>& faces,
                                 std::vector<tag_t>& plates);
    std::set<tag_t> CollectReferenceLines(Vemo::FEATURE_RECORD* record, const std::vector<tag_t>& faces);
    // Marks one plate component (work occurrence already set); the record
    // made or refreshed (*refreshed: the component's feature was there
    // already), null when the plate gave nothing.
    Vemo::FEATURE_RECORD* MarkPlate(tag_t plateBody, const std::set<tag_t>& referenceLines, bool* failed,
                                    bool* refreshed);
#endif
