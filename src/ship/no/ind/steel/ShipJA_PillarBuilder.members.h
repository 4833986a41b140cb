// Hand-written members of Vemo::ShipJA::PillarBuilder: creates and edits one
// pillar feature. Three spreadsheet sub-builders choose the main section
// ("Pillar") and the cap sections ("Pillar Cap"); the preview runs the
// pillar maker on the builder's values.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/steel/ship_pillar_types.h"
namespace Vemo {
class SELECT_OBJECT;
namespace Ship {
class PillarParms;
}
namespace ShipJA {
class SteelFeatureSpreadsheetBuilder;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.PillarBuilder";

    // Own operations, in slot order.
    // The bodies of the builder's current values (kernel bodies in a
    // host-memory array the caller frees; none when there are none).
    virtual void PreviewBody(int* count, tag_t** bodies);
    // Imports the sub-builder's chosen sketch and answers the last imported
    // sketch feature (0 when there is none).
    virtual tag_t GetSketchFrecTag(SteelFeatureSpreadsheetBuilder* stock);
    virtual void BuilderToFrec(Vemo::FEATURE_RECORD* record);
    virtual int CreateFeature(Vemo::FEATURE_RECORD** record);
    virtual void FrecToBuilder(Vemo::FEATURE_RECORD* record);
    virtual void CloneExpressions(Vemo::FEATURE_RECORD* record);
    virtual void CloneSketches(Vemo::FEATURE_RECORD* record);

    int validate_nothrow() override { return 0; }
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    char* ask_journal_class_name() const override;

    // The builder's own objects, for the automation layer.
    Vemo::SELECT_OBJECT* GuideCurve() const { return m_guideCurve; }
    Vemo::SELECT_OBJECT* Line1() const { return m_line1; }
    Vemo::SELECT_OBJECT* Line2() const { return m_line2; }
    Vemo::SELECT_OBJECT* OrientationLine() const { return m_orientationLine; }
    SteelFeatureSpreadsheetBuilder* MainStock() const { return m_mainStock; }
    SteelFeatureSpreadsheetBuilder* StartCapStock() const { return m_startCapStock; }
    SteelFeatureSpreadsheetBuilder* EndCapStock() const { return m_endCapStock; }

private:
    // Moves an edited pillar behind the youngest feature it now depends on.
    void ReorderAfterNewestParent(Vemo::FEATURE_RECORD* record);
    SteelFeatureSpreadsheetBuilder* NewStock(const char* steelType, Vemo::FEATURE_RECORD* feature);
#endif
