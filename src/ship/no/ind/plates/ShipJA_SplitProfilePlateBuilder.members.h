// Hand-written members of Vemo::ShipJA::SplitProfilePlateBuilder: splits
// profile and plate bodies into two parts. The part that owns a group of
// picked bodies keeps the material on one side of the tool; a copy of that
// part, made beside it, keeps the other side. Each cut is a trim feature
// gathered with its tool features in a split feature set.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "vemo/selection.h"

// "Features.ShipDesign.SplitProfilePlateBuilder.ToolOptionType" and
// ".SplitDirectionOptionType".
enum JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType : int {
    JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Plane = 0,
    JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_NewPlane = 1,
    JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_ToolOptionType_Extrude = 2
};
enum JA_SHIP_SPLIT_PROFILE_PLATE_BUILDER_SplitDirectionOptionType : int {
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
    // Trims one body with a tool made for it in the part: a datum plane
    // square to a profile's molding edge, or a sheet extruded along a
    // plate's molding-face normal, where the tool input meets them. The
    // reverse flag is turned when the tool made faces against the input.
    // `partOcc` is the part's occurrence in the assembly (0 for the work
    // part and a copy made of it): the tool plane and vector, given in the
    // work occurrence, are taken into it.
    int TrimSolidBodyAlongDefaultDirection(Vemo::PART_part* part, tag_t partOcc, tag_t body, bool reverse);
    // Trims the bodies of the part with one tool, made in the part from the
    // tool option's input.
    int TrimSolidBodiesAlongToolFaceNormalDirecton(Vemo::PART_part* part, tag_t partOcc,
                                                   const std::vector<tag_t>& bodies, bool reverse);
    int CreateTrimFeatureInWorkPart(const std::vector<tag_t>& bodies, tag_t toolCollector, int toolType,
                                    bool reverse);
    int CreateFeatureGroup();
    void InitGroupFeatureData();
    int AddToGroupFeatureData(tag_t feature);
    int RemoveFromGroupFeatureData(tag_t feature);
    void ClearGroupFeatureData();
    void HideSubFeaturesForAllSplitFeatureGroups(Vemo::PART_part* part);
    void ClearSlavePartUIDForAllSplitFrecParms(Vemo::PART_part* part);

    // Tool input in the part: the picked datum planes or faces (linked in
    // from another part), the datum plane of the new plane (one a commit).
    int GetToolFacesFromList(Vemo::PART_part* part, std::vector<tag_t>* planes, std::vector<tag_t>* faces);
    int CreateDatumFromNewPlaneOrExistedDatum(Vemo::PART_part* part, tag_t* datum);
    // The planes or faces of the options Plane and NewPlane (none for Extrude).
    int GetPlaneToolsInPart(Vemo::PART_part* part, std::vector<tag_t>* planes, std::vector<tag_t>* faces);
    int CreateOrthogonalDatumForProfile(Vemo::PART_part* part, tag_t body, tag_t* datum, tag_t* reference);
    int CreateIntersectionPointbyFacesAndCurves(Vemo::PART_part* part, const std::vector<tag_t>& faces,
                                                const std::vector<tag_t>& curves, tag_t* point, tag_t* face,
                                                tag_t* curve);
    int CreateIntersectionPointByCurves(Vemo::PART_part* part, const std::vector<tag_t>& curves1,
                                        const std::vector<tag_t>& curves2, tag_t* point, tag_t* curve1,
                                        tag_t* curve2);
    int CreateIntersectionPoint(Vemo::PART_part* part, const std::vector<tag_t>& first,
                                const std::vector<tag_t>& second, bool surfaces, tag_t* point, tag_t* face,
                                tag_t* curve);
    // The picked curves (brought in from another part by a composite curve)
    // and the tool vector.
    int GetToolCurvesFromList(Vemo::PART_part* part, std::vector<tag_t>* curves, double direction[3]);
    int CreateProjectCurvesAlongVectorInWorkPart(const std::vector<tag_t>& faces, const double direction[3],
                                                 const std::vector<tag_t>& curves, std::vector<tag_t>* projected);
    // The faces of a sheet extruded from the tool curves along the tool
    // vector through every body of the group.
    int CreateToolFacesCollectorForExtrude(Vemo::PART_part* part, const std::vector<tag_t>& bodies,
                                           tag_t* collector);
    int CreateOrthogonalDatumPlaneThrougPoint(Vemo::PART_part* part, tag_t point, tag_t face1, tag_t face2,
                                              tag_t* datum);
    int CreateExtrudeAlongMoldingFaceNormal(Vemo::PART_part* part, tag_t body, Vemo::FEATURE_RECORD** extrude,
                                            tag_t* reference);
    int CreateIntersectionCurveFeatureInWorkPart(const std::vector<tag_t>& faces, const std::vector<tag_t>& planes,
                                                 const std::vector<tag_t>& toolFaces, Vemo::FEATURE_RECORD** feature);
    // The faces with their holes filled: each face with a hole is replaced
    // by the face of a blanked link of it in the work part that has none, so
    // that a curve across a hole runs through. 0, or SPLIT_ERR_FAILED for no
    // faces or a link that cannot be made.
    int DeleteHolesByExtractFacesInWorkPart(const std::vector<tag_t>& faces, std::vector<tag_t>* filled);
    int CreateCurveLengthFeatureInWorkPart(tag_t body, tag_t section, Vemo::FEATURE_RECORD** feature);
    int GetExtrudeSectionAndDistances(Vemo::PART_part* part, const std::vector<tag_t>& bodies,
                                      const double direction[3], tag_t* section, std::string* start,
                                      std::string* end);
    tag_t CreateCurveSectionByFeature(Vemo::FEATURE_RECORD* feature);
    int CreateExtrudeFeature(Vemo::PART_part* part, tag_t section, const double direction[3],
                             const std::string& start, const std::string& end, Vemo::FEATURE_RECORD** feature);

private:
    // A point (or, without `point`, a direction) given in the work
    // occurrence, in the coordinates of the part being trimmed.
    static void ToolInTrimPart(const double in[3], bool point, double out[3]);
    // Where the part of the trim under way lies (its occurrence, else the
    // work occurrence: the work part and a copy made of it), and where a
    // picked object's part lies (its part occurrence, else the work
    // occurrence); 0 for the root part's coordinates.
    static tag_t SplitTrimOcc();
    static tag_t SplitSourceOcc(tag_t picked);
    // A link transform of the part from the source occurrence to the trim's.
    static int LinkTransformForSplit(tag_t sourceOcc, Vemo::PART_part* part, tag_t* xform);
    // The datum plane (of the part that lies at `sourceOcc`) linked into the
    // part where it lies in the assembly; *datum becomes the link's plane.
    int LinkDatumIntoPart(Vemo::PART_part* part, tag_t sourceOcc, tag_t* datum);
    int TrimInPart(Vemo::PART_part* part, tag_t partOcc, const std::vector<tag_t>& bodies, bool reverse,
                   const std::function<int(tag_t*, int*, bool*)>& makeTool);
    std::set<tag_t>* GroupFeatures() const { return static_cast<std::set<tag_t>*>(m_groupFeatures); }
    int CopyComponentForSplit(tag_t partOcc, tag_t* newOcc, Vemo::PART_part** newPart);
    int CopyWorkPartForSplit(Vemo::PART_part* part, Vemo::PART_part** newPart);
    int SplitGroup(tag_t key, const std::vector<tag_t>& bodies);
    int ToolCollectorInPart(Vemo::PART_part* part, const std::vector<tag_t>& bodies, tag_t* collector,
                            int* toolType);
#endif
