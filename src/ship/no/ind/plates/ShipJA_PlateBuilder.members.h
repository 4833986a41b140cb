// Hand-written members of Vemo::ShipJA::PlateBuilder: collects a plate's
// inputs from dialogs and journals, previews the plate regions, and on commit
// makes one plate per picked region of every mould face, adopts solid bodies
// as plates, or writes the edited inputs back into a plate.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <set>
#include <vector>

#include "ship/no/ind/Ship_PlateParms_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/plates/Ship_PlateUtil.h"
#include "vemo/builder.h"
#include "vemo/projection.h"
#include "vemo/selection.h"
#else
public:
    // Own operations, in slot order.
    virtual Vemo::FEATURE_RECORD* CreatePlateFeature(Vemo::Ship::PlateUtil_RegionData_t* region,
                                                     Vemo::SC_collector* moldFace, unsigned adoptionBody,
                                                     Vemo::SC_collector* adoptionMoldFace);
    virtual int EditPlateFeature(Vemo::FEATURE_RECORD* record);
    virtual int ProcessMoldFaceCollector(std::vector<Vemo::SC_collector*>& out, bool* deleteAfterUse);
    virtual int CreatePreviewBody(int* count, int** bodies);
    virtual std::vector<tag_t> CreatePreviewBodyForSingleMoldFace(Vemo::SC_collector* moldFace, int index);
    virtual std::set<tag_t> AskAdoptionBodyTags();
    virtual bool IsCreationModeWithCPDEnabled();
    virtual void FilterPlateRegions(std::vector<Vemo::Ship::PlateUtil_RegionData_t>& regions, int moldFaceIndex);
    virtual void CacheSelectedRegionIDs();
    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    virtual void ConvertBuilderDataToFrec(Vemo::FEATURE_RECORD* record);

    int validate_nothrow() override;
    int validate_for_commit_nothrow() override;
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    char* ask_journal_class_name() const override;

    void CleanPreviewBodies();
    void CleanPreviewZanBodies();
    void ConvertPreviewBodyToZanBody(int count, int* bodies);
    void GetFacePlaneBoundaryData(std::vector<Vemo::Ship::PlateUtil_OffsetBoundaryData_t>& out) const;

    // The selections and the projection options the builder owns.
    Vemo::SELECT_OBJECT_list* GetAdoptionBodies() const { return m_adoptionBodies; }
    Vemo::SELECT_OBJECT_list* GetBodyBoundary() const { return m_bodyBoundary; }
    Vemo::SELECT_OBJECT_list* GetRegions() const { return m_regions; }
    Vemo::PROJDIR_DATA* GetProjectionDirection() const { return m_projectionDirection; }
    std::vector<tag_t> GetPreviewZanBodiesArray() const;
    std::vector<int> GetPreviewBodiesArray() const;
    std::vector<tag_t> GetFeatObjects() const;
    bool IsCPDEnabled() const { return m_bCPDEnabled; }

    // The automation method "CreateRegions": the host bodies of the region
    // preview (null where a region body could not be shown).
    std::vector<tag_t> CreateRegions();
    // The automation method "DeleteRegions".
    void DeleteRegions();

private:
    int ValidateInputsNothrow();
    void CreateMultiplePlateFeatures(const std::vector<Vemo::SC_collector*>& collectors,
                                     std::vector<Vemo::FEATURE_RECORD*>& out);
    void AdoptMultiplePlateFeatures(std::vector<Vemo::FEATURE_RECORD*>& out);
    void CloneInputObjects(Vemo::FEATURE_RECORD* record, Vemo::SC_collector* moldFace, unsigned adoptionBody,
                           Vemo::SC_collector* adoptionMoldFace);
    void CloneExpressions(Vemo::FEATURE_RECORD* record);
    // The bounding bodies, taken into the current design element first when
    // `intoElement`.
    void ConvertBodyBoundaryFromBuildertoFrec(Vemo::Ship::PlateParms* parms, bool intoElement);
    void ConvertFacePlaneBoundaryFromBuildertoFrec(Vemo::Ship::PlateParms* parms);
    // Boundary entries of the face/plane items and the bounding bodies.
    std::vector<Vemo::Ship::PlateUtil_OffsetBoundaryData_t> BoundaryEntries() const;
    Vemo::Ship::PlateUtil_thickenData_t ThickenData() const;
    int ProjectionType() const;
    tag_t ProjectionVector() const;
    // The design element of one new plate made the creation part; raises
    // 3685109 when collaborative design refuses it.
    void EnterDesignElement();
    // CreatePlateFeature, inside a design element of its own when
    // collaborative design is on.
    Vemo::FEATURE_RECORD* CreatePlateInElement(Vemo::Ship::PlateUtil_RegionData_t* region,
                                               Vemo::SC_collector* moldFace, unsigned adoptionBody,
                                               Vemo::SC_collector* adoptionMoldFace);
    // Whether an object is held by something that is neither this builder
    // nor one of its own list items.
    bool HeldElsewhere(tag_t object) const;
#endif
