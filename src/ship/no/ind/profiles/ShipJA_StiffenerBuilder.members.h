// Hand-written members of Vemo::ShipJA::StiffenerBuilder: the builder through
// which dialogs and journals create and edit stiffeners and edge
// reinforcements. A new builder makes one stiffener for every path loop that
// lies on a placement, each with its two end cuts; an edit builder edits its
// one feature. It previews as bodies or as curves and hands itself to its
// end-cut builders as their preview generator.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "ship/no/ind/ShipJA_EndCutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerLimitBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_StiffenerStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/endcuts/ShipJA_IPreviewGenerator.h"
#include "ship/no/ind/profiles/ship_stiffener_types.h"
#include "vemo/builder.h"
#include "vemo/math.h"
#include "vemo/selection.h"
namespace Vemo {
namespace Ship {
class StiffenerMaker;
class StiffenerParms;
}  // namespace Ship
namespace ShipJA {
using Vemo::Math::Point3;
using Vemo::Math::Vector3;
// (placement, path): one stiffener each, ascending by placement then path.
typedef std::set<std::pair<tag_t, tag_t>> StiffenerInputPairs;
}  // namespace ShipJA
}  // namespace Vemo
#else
public:
    static constexpr const char* kJournalClass = "Features.ShipDesign.StiffenerBuilder";

    StiffenerStockBuilder* GetStockData() const { return m_stockData; }
    SELECT_OBJECT_list* GetPlacementGeometry() const { return m_placementGeometry; }
    SELECT_OBJECT_list* GetPathGeometry() const { return m_pathGeometry; }
    StiffenerLimitBuilder* GetStartLimit() const { return m_startLimit; }
    StiffenerLimitBuilder* GetEndLimit() const { return m_endLimit; }
    EndCutBuilder* GetStartEndCut() const { return m_startEndCut; }
    EndCutBuilder* GetEndEndCut() const { return m_endEndCut; }
    SELECT_OBJECT_list* GetOrientCsys() const { return m_orientCsys; }
    SELECT_OBJECT_list* GetSortedPlacementGeometry() const { return m_sortedPlacementGeometry; }
    SELECT_OBJECT_list* GetSortedPathGeometry() const { return m_sortedPathGeometry; }
    // The temporary objects the builder deletes when it is destroyed (null
    // once it was).
    std::set<tag_t>* GetTemporaryObjects() const;

    char* ask_journal_class_name() const override;
    // 0 or the first failing check's code.
    int validate_nothrow() override;
    // Raises on error, the part back at the commit's undo mark.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;

    // Preview bodies (unless a wireframe preview is asked for) and curves
    // (only then), one per placement and path pair; host-memory arrays the
    // caller frees, the bodies and curves the caller's.
    void PreviewBody(int* count, int** bodies) override;
    void PreviewWireframe(int* count, unsigned** curves) override;

    // Own operations, in slot order.
    virtual void CloneToWorkOcc(tag_t placement, tag_t path, StiffenerBuilder** clone);
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    virtual void TransferBuilderDataToFrec();
    virtual int CommitHelper(Vemo::FEATURE_RECORD** record);
    virtual void SortPlacementGeometry();
    virtual void SortPathGeometry();
    virtual void FindAllInputPairs(StiffenerInputPairs& pairs);
    virtual bool CheckForCoincidentGeometry(tag_t path, tag_t placement);
    virtual void ClearSortedInputLists();
    virtual void PopulateMaker(tag_t placement, tag_t path, Vemo::Ship::StiffenerMaker* maker);
    virtual void SetEdgeReinforcementPlacementFaces() {}
    virtual void EstablishReferenceDirection(tag_t section);
    virtual void MakeSectionDirectionConsistent(tag_t section);

    void ResetReferenceDirection();
    void UpdateReferenceDirection(tag_t section);
    Vector3 GetMakerDerivedPathDirection(tag_t placement, tag_t path);
    bool GetAnchorPointTag(tag_t* point) const;
    bool IsNeedTrimOrExtend() const;
    bool IsThisPairCoincidentWithPrevious(tag_t placement, tag_t path, const StiffenerInputPairs& pairs);
    // A datum plane's point and normal, or those of a face set that is one
    // plane (all zero for an empty set); false otherwise.
    bool GetPlaneDefinition(tag_t object, double point[3], double normal[3]) const;
    bool AddQgFaceSetToSortedPlacementGeometry(std::set<tag_t>& faces, bool fromSewn);
    bool GetAllQGFacesAfterSewn(const std::map<tag_t, std::set<tag_t>>& facesByBody, std::set<tag_t>& faces,
                                std::set<tag_t>& sewnBodies);
    // A section in the work part holding the loop of the given index of the
    // section (made when *result holds 0); raises 3685109 past the loops.
    static void CloneLoopSection(tag_t section, int loopIndex, tag_t, tag_t, tag_t* result);
    // The dialog's path section of the last selected pair, made in *section
    // (created when it holds 0): the loop of a sorted path section that holds
    // the picked path object, or the cut of a datum-plane path with the
    // picked placement (the sorted face group holding a picked face), each
    // trimmed or extended to geometric limits and made to run the reference
    // direction. *referenceSet tells whether this call set that direction.
    // False when no section was produced.
    bool CreateSectionFromLastSelection(tag_t placement, tag_t path, tag_t* section, bool* referenceSet);

    void EditEndCuts();
    void CreateEndCutSlaveFeatures(Vemo::FEATURE_RECORD* record);
    void ClonePossibleContextAttributesToEndcutBuilder(EndCutBuilder* target);
    // Cuts a preview body (a kernel body) in place at its start and end
    // faces as the end cuts will; an end without base, molding and opposing
    // faces beside it stays uncut. 3686222 for a body without end faces.
    void ApplyEndCutsToPreviewBody(int qgBody);

private:
    bool IsEditing() const { return get_mode() == MODE_EDIT; }
    Vemo::Ship::StiffenerParms* BoundParms() const;
    void SetSelectionList(const Vemo::OM::AttributeId& id, SELECT_OBJECT_list* list);
    void ReplaceEndCutBuilder(bool start, EndCutBuilder* builder);
    // InitCreate after its checks: the sub-builders, selections, expressions
    // and end cuts of a new builder or of the one of `record`.
    void InitCreateParts(CM_part* cm, Vemo::FEATURE_RECORD* record, Vemo::PART_part* part,
                         Vemo::Ship::StiffenerParms* parms);
    void RememberTemporary(tag_t object);
    // Sets up the maker for one pair of a preview.
    void PrepareMakerForPair(Vemo::Ship::StiffenerMaker* maker, tag_t placement, tag_t path);
    // Sorts and pairs the inputs (none while both lists are filled raises
    // the no-pair code at `line`) and hands a maker set up for each pair in
    // turn to `build`.
    // A new section of the loop trimmed or extended to the geometric
    // limits, on copies of the trimmed curves that go with the builder.
    tag_t LimitedCopyOfLoop(tag_t section);
    void PreviewPairs(int line, const std::function<void(Vemo::Ship::StiffenerMaker&)>& build);
#endif
