// Hand-written members of Vemo::ShipJA::CustomBracketBuilder: the builder
// that creates and edits custom brackets. Its sketch block holds the library
// bracket sketch whose dimensions the user edits; the bracket lies in a
// placement plane, its direction given by a reference plane and its heel by
// a point (or a coordinate system gives its frame), extruded from the heel
// offset through the thickness and optionally trimmed. The name and the
// material of the parts list are picked from lists built from
// configuration.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "ship/no/ind/ShipJA_SketchExpressionModifierBuilder_SchemaRegistrant.h"
#include "vemo/extrude_builder.h"
#include "vemo/sc.h"

// How the bracket's sketch is placed.
enum JA_CUSTOM_BRACKET_BUILDER_CreationMethod : int {
    JA_CUSTOM_BRACKET_BUILDER_CreationMethod_PlanesAndPoint = 0,
    JA_CUSTOM_BRACKET_BUILDER_CreationMethod_SpecifyCSYS = 1
};
namespace Vemo {
namespace Ship {
class Bracket;
}
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.CustomBracketBuilder";
    char* ask_journal_class_name() const override;
    // Everything is accepted: what cannot make a bracket shows in the commit.
    int validate_nothrow() override { return 0; }
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Own operations, in slot order.
    // Host-memory arrays of host-memory copies of the lists (the caller frees
    // both); null and 0 for an empty list.
    virtual int GetAvailableAttributeNames(char*** names) const;
    virtual int GetAvailableAttributeMaterials(char*** materials) const;
    virtual void TransferBuilderDataToFrec();
    // The preview bodies (kernel tags, each with a body object of no
    // feature) in a host-memory list the caller frees; the caller deletes
    // the bodies' objects.
    virtual void PreviewBody(int* count, int** bodies);
    virtual void InitPreviewData(CM_part* part);
    virtual void UpdateExtrudeBuilderLimits();
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    // "" and then the materials of the manufacturing configuration.
    virtual void FindAvailableMaterialValues();

    // The i-th offered name (material); "" past the list or without one.
    std::string NameAt(int i) const;
    std::string MaterialAt(int i) const;
    SketchExpressionModifierBuilder* GetSketchBlock() const { return m_sketchBlock; }

private:
    Vemo::Ship::Bracket* BracketOf() const;
    void SetReferenceAngle();
    std::vector<tag_t> MakePreview();
    void UpdateTrim(Vemo::Ship::Bracket* bracket, tag_t body);
    void StampBody(tag_t body);

    // The record a commit is creating, until the commit ends.
    tag_t m_newRecord = NULL_TAG;
#endif
