// Hand-written members of Vemo::Ship::BasicDesign::SubSystems: one plate or
// profile system divided along its seams into sub-plates or sub-profiles,
// which keep their own stock and offset across a re-split.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <map>
#include <string>
#include <vector>

#include "vemo/math.h"

namespace Vemo {
class DIVIDEFACE_PARMS;
namespace Ship {
namespace BasicDesign {
class FeatureParms;
class SubSystem;
}  // namespace BasicDesign
}  // namespace Ship
}  // namespace Vemo
#else
public:
    // The kind of pieces a sub-systems feature holds.
    enum Types : int { Plate = 0, Profile = 1 };

    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BasicDesign::SubSystems"; }
    const char* ask_icon() const { return "orvo_ship_weld_preparation"; }
    Vemo::UString GetName() override { return "SubSystems"; }

    // Divides the parent along the seams, matches the previous pieces to the
    // new face sets or curve intervals, makes pieces for the rest and
    // applies every piece. A failed division is logged, undone and left as a
    // warning on the record; the update goes on with the undivided bodies.
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int a, int b, int c, OM::Set* set) override;
    bool ShouldRollbackToPreviousFeature() const override { return false; }
    bool CanBeReordered() const override { return false; }
    bool CanBeUnparameterized() const override { return false; }
    bool DoesCreateABody() const override { return m_divideFace != nullptr; }
    bool DoesCreateMultipleBodies() const override { return DoesCreateABody(); }
    bool CanBeCopied() const override { return false; }
    // Applied while suppressed too: the pieces then leave the parent whole
    // and the parent's own curves come back.
    bool InvokeApplyWhenSuppressed() const override { return true; }

    // The sub-systems feature that divides the parent record, null without.
    static Vemo::FEATURE_RECORD* GetSubSystemsOfParent(Vemo::FEATURE_RECORD* parent);
    // The sub-systems feature (of the curve's part) that divides a body
    // along the seam curve, null without.
    static Vemo::FEATURE_RECORD* GetSubSystemsOfSeamCurve(tag_t curve);
    // The piece (sub-plate or sub-profile) or the system a model object
    // belongs to; null for an object of none.
    static FeatureParms* GetSubSystemFromZanObject(tag_t object);
    // The piece that contains the entity, with all the piece's entities.
    static SubSystem* GetSubSystemEntitiesFromEntity(tag_t entity, std::vector<tag_t>& entities);

    // Plate when the feature divides a body, else Profile.
    int GetType() const { return DoesCreateABody() ? Plate : Profile; }
    void GetSeams(std::vector<tag_t>& curves) const;
    // Adds the curves not yet among the seams (and to the division's section).
    void UpdateSeams(const std::vector<tag_t>& curves) override;
    // The faces of the sub-plates or the curves of the sub-profiles.
    void GetSubSystemsEntities(std::vector<tag_t>& entities) const override;
    // Moves this feature to just after the record when it lies before it;
    // whether it moved.
    bool ReorderIfNecessary(Vemo::FEATURE_RECORD* record, bool update);
    // The edges the division along the seam curve produced, as host edges.
    std::vector<tag_t> FindMappedEdgesProducedBySeamCurve(tag_t curve) const;
    // The division of a plate parent along the seams: creating makes the
    // divide-face data (with a section of the seams when there are any),
    // editing puts the seams into the existing one.
    void SetDivisionSeams(const std::vector<tag_t>& seams, double distanceTolerance, double angleTolerance,
                          bool creating);
    // The pieces, in order.
    std::vector<SubSystem*> GetSubSystems() const;
    // The warning the last update left (a failed division or piece solid),
    // empty when it went through.
    const std::string& AskUpdateWarning() const { return m_updateWarning; }
    // The name prefix of the feature for a parent of the given prefix:
    // the text before "System", then " Sub Systems".
    static std::string NamePrefixOf(const std::string& parentPrefix);

private:
    using EdgeMap = std::map<tag_t, std::vector<int>>;
    void FindEdgesProducedBySeamCurve(tag_t curve, const Vemo::FEATURE_RECORD* record, const std::vector<int>& bodies,
                                      std::vector<int>& edges, EdgeMap* map) const;
    void FlagFacesBetweenIntersectionSeams(EdgeMap& map) const;
    void FlagFacesBetweenEdges(const std::vector<int>& edges1, const std::vector<int>& edges2) const;
    void CompressSubSystems(const Vemo::FEATURE_RECORD* record);
    void CleanSeams();
    // The plate path, through the owned divide-face parameters: divides the
    // parent bodies along the seams and finds the candidate face sets
    // (false when the division failed and was undone).
    bool DivideAndFindFaceSets(const Vemo::FEATURE_RECORD* record, std::vector<std::vector<int>>& faceSets);
    void AddSeamsToDivision(const std::vector<tag_t>& curves);
    void AddDivisionParents(const Vemo::FEATURE_RECORD* record, int mode, OM::Set* parents) const;
    void AddDivisionBodyParents(const Vemo::FEATURE_RECORD* record, OM::Set* parents) const;
    void DeleteDivisionData();
    // The weld choices a seam curve carries go onto the edges it divided.
    void CopySeamWeldAttributes() const;
    void NoteUpdateWarning(const Vemo::FEATURE_RECORD* record, const std::string& text);

    // Transient: the warnings of the update running now.
    std::string m_updateWarning;
#endif
