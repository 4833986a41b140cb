// Hand-written members of Vemo::Ship::BasicDesign::Seam: the lines along
// which plate and profile systems are cut into pieces, drawn by objects,
// planes and curves crossing the ship structures, by a number of seams
// spaced evenly between two boundary curves, or by a rectangular, optionally
// staggered grid. Every curve is an output curve of the profile-system base,
// labelled by the object it was made from.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_BasicDesign_ProfileSystem_SchemaRegistrant.h"
#include "vemo/math.h"
#include "vemo/om_object_map.h"
#elif defined(KEELFORM_SCHEMA_CLASS_HEAD)
public:
    enum Types : int { Scantling = 0, Erection = 1, Straking = 2, Intersection = 3 };
    enum DefinitionMethods : int { CurvesPlanesShip = 0, EquallySpaced = 1, Rectangular = 2 };
    // 0 along the ship structure's face normals, 1 along the normal of the
    // plane the curves lie in, 2 along the seam's direction object.
    enum DefinitionProjectionDirectionMethods : int { AlongFaceNormals = 0, AlongCurvePlaneNormal = 1, AlongVector = 2 };
    enum StaggerShiftAlongMethods : int { ShiftAlongLength = 0, ShiftAlongWidth = 1 };
#else
public:
    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BasicDesign::Seam"; }
    const char* ask_icon() const { return "orvo_ship_weld_preparation"; }
    Vemo::UString GetName() override;

    // The update: a fresh output table filled by the definition method, the
    // labels of the last update carried over, and, for scantling and
    // intersection seams, the new curves handed to the sub-systems feature
    // of every ship structure.
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int a, int b, int c, OM::Set* set) override;
    // Whether the seam curve was computed on the thickness side of a
    // crossing plate.
    bool IsOffsetSeam(tag_t curve) const override;

    // --- queries -----------------------------------------------------------------------------
    // The seam parameters of the feature that owns the tag's entity; null
    // for a null tag or another feature.
    static Seam* GetParms(tag_t tag);
    // Whether the prototype of the tag belongs to a seam (its part loaded).
    static bool IsSeamObject(tag_t tag);
    static bool IsIntersectionSeam(tag_t curve);
    // An intersection seam by objects, planes and curves lying on the entity.
    static bool IsFeatureOfSplitStructure(const Vemo::FEATURE_RECORD* record, tag_t entity);
    // For an intersection seam made by the object: enters every piece of
    // every structure it splits into both maps and the seam into the set.
    static void GetSplitStructure(const Vemo::FEATURE_RECORD* record, tag_t object,
                                  Vemo::OM_object_map& objectToStructure,
                                  Vemo::OM_one2many_object_map& structureToObjects, std::set<tag_t>& seams);
    // Curves of the curve's intersection seam from the same object, on the
    // same face of the crossing plate, resp. on its other face.
    static std::vector<tag_t> FindSeamsFromSameObject(tag_t curve);
    static std::vector<tag_t> FindRelatedIntersectionSeams(tag_t curve);
    // The connected chain of seam curves made from the same input entity
    // that contains the curve.
    static std::vector<tag_t> FindConnectedSeamCurves(tag_t curve);

    // The delete-seam tool: takes the objects the curves were made from out
    // of the definition; true when nothing of it remains (the caller deletes
    // the feature), false when no source object was found or some remains.
    bool RemoveSeamObjectDefinitions(const std::vector<tag_t>& curves);

    // --- rectangular grid -----------------------------------------------------------------------
    // The grid's frame: the plane's unit normal, the width axis across the
    // length direction in the plane (normal x direction, unit) and the length
    // axis (width x normal: the direction laid into the plane), with the
    // length direction itself made unit. False when the direction cannot be
    // read or runs along the normal. Outputs may be null.
    static bool RectangularFrame(tag_t plane, tag_t lengthDirection, Vemo::Math::Vector3* lengthAxis,
                                 Vemo::Math::Vector3* widthAxis, Vemo::Math::Vector3* normal,
                                 Vemo::Math::Vector3* direction);
    // Cells ahead of and behind the corner along the length and across the
    // width, and how far the grid plane is lowered below the structures'
    // box; 0, 690000 (missing or too small input, no solid structure),
    // 3686331 (more than 1000 cells) or 3686332 (no cells). The frame the
    // grid is laid in (unit length direction, width axis and plane normal,
    // as RectangularFrame gives them) is handed out once it could be made.
    // Outputs may be null.
    static int CalculateRectangularCellNumber(const std::vector<tag_t>& shipStructures, tag_t corner, tag_t plane,
                                              tag_t lengthDirection, Vemo::EXP_expression* length,
                                              Vemo::EXP_expression* width, int* forwardLength, int* backwardLength,
                                              int* forwardWidth, int* backwardWidth, double* offset,
                                              Vemo::Math::Vector3* direction = nullptr,
                                              Vemo::Math::Vector3* widthAxis = nullptr,
                                              Vemo::Math::Vector3* normal = nullptr);
    // What makes the inputs unusable (the cases the count answers 690000
    // for), in words a user can act on; empty when nothing does.
    static std::string RectangularInputProblem(const std::vector<tag_t>& shipStructures, tag_t corner, tag_t plane,
                                               tag_t lengthDirection, Vemo::EXP_expression* length,
                                               Vemo::EXP_expression* width);
    // The same of the seam's own structures and grid inputs.
    int CalculateRectangularCellNumber(int* forwardLength, int* backwardLength, int* forwardWidth,
                                       int* backwardWidth, double* offset, Vemo::Math::Vector3* direction = nullptr,
                                       Vemo::Math::Vector3* widthAxis = nullptr,
                                       Vemo::Math::Vector3* normal = nullptr) const;
    // The stagger value of each of `count` cells: the distances repeated
    // cyclically (zeros without any).
    static std::vector<double> StaggerValues(const std::vector<double>& distances, int count);
    // Consecutive cells of equal value (within 1e-10) form one group: the
    // first cell of each group, and its value.
    static void StaggerGroups(const std::vector<double>& values, std::vector<int>& starts,
                              std::vector<double>& groupValues);

    // --- equally spaced seams -------------------------------------------------------------------
    // Samples along the curve: its start, the tangent sampling's points, its
    // end (part units).
    void GetSamplePointsOnCurve(tag_t curve, std::vector<Vemo::Math::Point3>& points) const;
    // The n points that split the body's section through P (normal N) from
    // P to where it first meets the second curve into n + 1 equal lengths;
    // false when none was found.
    bool CreateEquallySpacedPoints(const Vemo::Math::Point3& point, tag_t curve2, const Vemo::Math::Vector3& normal,
                                   int n, int body, std::vector<Vemo::Math::Point3>& points) const;
    // A degree-3 curve through each column of points that can be fitted.
    void FitCurves(const std::vector<std::vector<Vemo::Math::Point3>>& columns, std::vector<tag_t>& curves) const;

private:
    tag_t FindSourceObject(tag_t curve, int* offsetFlag) const;
    std::set<tag_t> FindSourceObjects(tag_t curve) const;
    void FindSeamsOfSourceObject(tag_t object, int offsetFlag, std::vector<tag_t>& curves) const;
    bool RemoveDefinitionObjectsCurvePlaneShipMode(const std::set<tag_t>& objects);
    bool IsSectionFromSeamOrEdge(Vemo::SC_section* section) const;
    tag_t CreateQgLineInZanUnit(const Vemo::Math::Point3& start, const Vemo::Math::Point3& end) const;
    void TrimCurveWithTwoPoints(tag_t curve, const Vemo::Math::Point3& first, const Vemo::Math::Point3& second) const;
    tag_t CreateProjectedCurveFromSection(Vemo::SC_section* section, int body) const;

    void CreateFeatureCurvePlaneShipMode();
    void CreateFeatureEquallySpacedMode();
    void CreateFeatureRectangularMode();
    void CreateSeamFromOriginalCurve(int body, const Vemo::Math::Point3& boundary1,
                                     const Vemo::Math::Point3& boundary2, const Vemo::Math::Vector3& normal,
                                     std::vector<tag_t>& seams) const;
    // The structure's sub-systems feature takes the new curves.
    void HandCurvesToSubSystems(const Vemo::FEATURE_RECORD* record);
#endif
