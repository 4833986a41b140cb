// Hand-written members of Vemo::ShipJA::SplitProfilePlateBuilder: splits
// profile and plate bodies into two parts. The part that owns a group of
// picked bodies keeps the material on one side of the tool; a copy of that
// part, made beside it, keeps the other side. Each cut is a trim feature
// gathered with its tool features in a split feature set.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <set>
#include <vector>

#include "vemo/selection.h"

// "Features.ShipDesign.SplitProfilePlateBuilder.ToolOptionType" and
// ".SplitDirectionOptionType".
enum JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType {
    JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Plane = 0,
    JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_NewPlane = 1,
    JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Extrude = 2
};
enum JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType {
    JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_PerpendicularToMoldingFace = 0,
    JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType_AlongPlaneOrFace = 1
};
#else
public:
    Vemo::SELECT_OBJECT_list* GetTargetProfileOrPlates() const { return m_targetProfileOrPlates; }
    Vemo::SELECT_OBJECT_list* GetToolFaces() const { return m_toolFaces; }
    Vemo::SELECT_OBJECT_list* GetToolCurves() const { return m_toolCurves; }

    char* ask_journal_class_name() const override;
    // Splits every group of picked bodies; raises SPLIT_ERR_FAILED when
    // nothing is picked and, after its diagnostic, when a group failed.
    tag_t commit() override;
    // The split itself: 0, or SPLIT_ERR_FAILED for no target or any failed
    // group (the diagnostic highlighting the failed bodies logged).
    int CommitSplit();

protected:
    // Trims the bodies of the part with one tool, made in the part from the
    // tool option's input.
    int TrimSolidBodiesAlongToolFaceNormalDirecton(Vemo::PART_part* part, const std::vector<tag_t>& bodies,
                                                   bool reverse);
    int CreateTrimFeatureInWorkPart(const std::vector<tag_t>& bodies, tag_t toolCollector, int toolType,
                                    bool reverse);
    int CreateFeatureGroup();
    void InitGroupFeatureData();
    int AddToGroupFeatureData(tag_t feature);
    int RemoveFromGroupFeatureData(tag_t feature);
    void ClearGroupFeatureData();
    void HideSubFeaturesForAllSplitFeatureGroups(Vemo::PART_part* part);
    void ClearSlavePartUIDForAllSplitFrecParms(Vemo::PART_part* part);

private:
    std::set<tag_t>* GroupFeatures() const { return static_cast<std::set<tag_t>*>(m_groupFeatures); }
    int CopyComponentForSplit(tag_t partOcc, tag_t* newOcc, Vemo::PART_part** newPart);
    int CopyWorkPartForSplit(Vemo::PART_part* part, Vemo::PART_part** newPart);
    int SplitGroup(tag_t key, const std::vector<tag_t>& bodies);
    int ToolCollectorInPart(Vemo::PART_part* part, tag_t* collector, int* toolType);
#endif
