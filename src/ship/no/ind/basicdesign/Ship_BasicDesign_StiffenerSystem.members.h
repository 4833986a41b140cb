// Hand-written members of Vemo::Ship::BasicDesign::StiffenerSystem: rows of
// stiffeners of one stock on ship structures, their traces made from curves,
// cutting planes, offsets from a reference plane or points, kept as labelled
// output curves and swept into one solid.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <utility>
#include <vector>

#include "vemo/math.h"

enum JA_STIFFENER_SYSTEM_BUILDER_Types : int {
    JA_STIFFENER_SYSTEM_BUILDER_Types_Curves = 0,
    JA_STIFFENER_SYSTEM_BUILDER_Types_Planes = 1,
    JA_STIFFENER_SYSTEM_BUILDER_Types_OffsetPlanes = 2,
    JA_STIFFENER_SYSTEM_BUILDER_Types_Points = 3
};
enum JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes : int {
    JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes_Single = 0,
    JA_STIFFENER_SYSTEM_BUILDER_OffsetSpacingModes_Double = 1
};
enum JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes : int {
    JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_AlongSurfaceLength = 0,
    JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_NormaltoPlane = 1,
    JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes_AlongSurfaceChord = 2
};
enum JA_STIFFENER_SYSTEM_BUILDER_PointMethods : int {
    JA_STIFFENER_SYSTEM_BUILDER_PointMethods_Planes = 0,
    JA_STIFFENER_SYSTEM_BUILDER_PointMethods_Points = 1
};
enum JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes : int {
    JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes_Connected = 0,
    JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes_FlangeFree = 1,
    JA_STIFFENER_SYSTEM_BUILDER_EndCutTypes_Sniped = 2
};
enum JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods : int {
    JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods_FaceNormal = 0,
    JA_STIFFENER_SYSTEM_BUILDER_OrientationMethods_Vector = 1
};
#else
public:
    // The trace curves that lie on one ship-structure body, with its tag.
    using TracePair = std::pair<std::vector<tag_t>, tag_t>;

    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BasicDesign::StiffenerSystem"; }
    Vemo::UString GetName() override;

    void CreateCurves(std::vector<tag_t>& curves) override;
    // Fresh traces swept with the stock (previews), or the output curves on
    // the first ship structure (updates).
    void CreateSolidBodies(std::vector<int>& bodies, bool regenerate) override;
    void CreateSolidBodiesWithCurveAndStock(std::vector<TracePair>& pairs, std::vector<int>& extra,
                                            Vemo::Ship::StiffenerStock* stock, tag_t stockData,
                                            std::vector<int>& bodies) override;
    void GetStock(Vemo::Ship::StiffenerStock** stock, tag_t* stockData) const override;
    void SetStock(Vemo::Ship::StiffenerStock* stock, tag_t stockData, Vemo::FEATURE_RECORD* record) override;
    void GetShipStructure(tag_t* first, std::vector<int>& bodies) const override;
    void CopyBuildInfo(ProfileSystem* from) override;

    // Trace pairs of the definition type, each trimmed to the boundaries.
    void GenerateCurvesFromInput(std::vector<TracePair>& pairs);
    void CreateCurveFromCurves(std::vector<TracePair>& pairs);
    void CreateCurveFromPlanes(std::vector<TracePair>& pairs);
    void CreateCurveFromOffsetPlanes(std::vector<TracePair>& pairs);
    void CreateCurveFromPoints(std::vector<TracePair>& pairs);
    // The curves where the plane cuts a kernel body (joined).
    void CreateCurveFromPlane(int body, const Vemo::Math::Point3& origin, const Vemo::Math::Vector3& normal,
                              std::vector<tag_t>& curves) const;
    // The point `distance` away from `start` in the offset plane's normal
    // direction, measured as `mode` says; false when there is none.
    bool GetOffsetPointWithMeasure(int body, const Vemo::Math::Point3& start, double distance,
                                   JA_STIFFENER_SYSTEM_BUILDER_MeasureAlongModes mode,
                                   Vemo::Math::Point3* out) const;
    // A fillet arc of the radius between two lines that share an end; both
    // lines are trimmed to the arc. False (lines untouched) when none fits.
    bool CreateTwoLineFillet(tag_t lineA, tag_t lineB, double radius, tag_t* arc) const;
    // (body tag, kernel body) of every ship structure that is a solid body.
    void GetAllShipStructureBodies(std::vector<std::pair<tag_t, int>>& bodies) const;
    Vemo::Math::Vector3 GetProjectionDirection() const;
    bool CheckProjectionDirection() const;
#endif
