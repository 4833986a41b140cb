// Hand-written members of Vemo::Ship::BasicDesign::ProfileSystem: a family of
// profiles (stiffeners, edge reinforcements, pillars, seams) as labelled trace
// curves trimmed to two optional boundaries, with the union of their profile
// solids kept beside the model.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <utility>
#include <vector>

#include "ship/no/ind/basicdesign/Ship_BasicDesign_ProfileBodyMaker.h"
#include "vemo/math.h"
#include "vemo/track.h"

namespace Vemo {
class SC_section;
namespace Ship {
class StiffenerStock;
}  // namespace Ship
}  // namespace Vemo
#elif defined(KEELFORM_SCHEMA_CLASS_HEAD)
#else
public:
    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BasicDesign::ProfileSystem"; }
    Vemo::UString GetName() override;
    bool is_curve_frec() const override { return true; }
    bool DoesCreateABody() const override { return false; }

    // The update: curves (CreateCurves), their labels carried over from the
    // last update (ReplaceOutput), then the united profile solids as the
    // feature's solid representation.
    int ApplyFeature(const Vemo::FEATURE_RECORD* record, int a, int b, int c, OM::Set* set) override;

    // The intervals into which the seam points divide the joined trace.
    void GetSeamParameters(const std::vector<tag_t>& seamPoints, std::vector<double>& startParameters,
                           std::vector<Vemo::Math::Point3>& startPoints, std::vector<double>& endParameters,
                           std::vector<Vemo::Math::Point3>& endPoints) const override;

    // The kinds' own steps. The base makes one line through the boundaries'
    // box, trimmed.
    virtual void CreateCurves(std::vector<tag_t>& curves);
    // Profile solids of the curve lists with the stock; the base makes none.
    virtual void CreateSolidBodiesWithCurveAndStock(std::vector<std::pair<std::vector<tag_t>, tag_t>>& pairs,
                                                    std::vector<int>& extra, Vemo::Ship::StiffenerStock* stock,
                                                    tag_t stockData, std::vector<int>& bodies);
    // The stock of the system and its spreadsheet data; the base has none.
    virtual void GetStock(Vemo::Ship::StiffenerStock** stock, tag_t* stockData) const;
    virtual void SetStock(Vemo::Ship::StiffenerStock* stock, tag_t stockData, Vemo::FEATURE_RECORD* record);
    // The first ship structure and the kernel bodies of all; the base has none.
    virtual void GetShipStructure(tag_t* first, std::vector<int>& bodies) const;
    // Takes over what the kind derives from another system's input.
    virtual void CopyBuildInfo(ProfileSystem* from);

    // Appends the curve with its label to the output being built.
    void AddCurve(tag_t curve, tag_t source, int index, bool flag);
    void AddCurve(tag_t curve, tag_t source1, tag_t source2, int index, bool flag);
    // Every output curve, in table order; with a source only those whose
    // label lists it.
    void GetAllCurves(std::vector<tag_t>& curves) const;
    void GetAllCurves(tag_t source, std::vector<tag_t>& curves) const;
    // The intervals of a trace between consecutive plain breaks (curve
    // parameters, both lists ascending): an offset break strictly inside an
    // interval moves its nearer end (the end on a tie) and is used up; one
    // at or before an interval's start is used up without effect.
    static void SeamIntervals(const std::vector<double>& plain, const std::vector<double>& offsets,
                              std::vector<double>& starts, std::vector<double>& ends);
    // Orients, bridges and trims the curves to the boundaries; curves the
    // trimming deleted leave the vector. Always 0.
    int TrimCurves(std::vector<tag_t>& curves);
    // One curve joining the curves with straight bridges over their gaps;
    // false when they do not make one chain.
    bool CreateCombinedCurveWithBridge(const std::vector<tag_t>& curves, tag_t* combined) const;
    // Straight lines closing the gaps of curves meant to form one chain.
    void CreateBridgeCurves(const std::vector<tag_t>& curves, std::vector<tag_t>& bridges) const;
    // Points the curves along the ship axes; the first curve decides for all.
    void AdjustCurvesOrientation(std::vector<tag_t>& curves) const;
    // True when the curve was reversed.
    bool AdjustOneCurveOrientation(tag_t curve) const;
    // The boundaries' box (low x, y, z, high x, y, z; part units).
    bool GetBoundingBox(double box[6]) const;
    // Matches the new output with the old and keeps the old curves' tags.
    void ReplaceOutput(const Vemo::FEATURE_RECORD* record);
    void RemoveSlaveSketchFrec(tag_t sketchFeature, Vemo::FEATURE_RECORD* record) const;
    // 3686320 when a boundary has both an object and a plane, else 0.
    int ValidateData() const;
    bool IsReverseDirection() const { return m_reverseDirection; }

    // Where the trace of the curves meets the object (or, failing that, the
    // plane) within the distance tolerance.
    bool FindIntersectionPoint(const std::vector<tag_t>& curves, tag_t object, tag_t plane,
                               Vemo::Math::Point3* point) const;
    bool FindTrimPoint(tag_t curve, tag_t other, Vemo::Math::Point3* point) const;

protected:
    // Curve producers: each asks a basic-design utility with the tolerance
    // pair and labels what it gets.
    void MakeCurvesFromEdges(int n, const int* edges, tag_t source);
    void CurveFromPlaneBody(const Vemo::Math::Point3* origin, const Vemo::Math::Vector3* normal, int body,
                            tag_t source);
    void PointFromPlaneCurve(const Vemo::Math::Point3* origin, const Vemo::Math::Vector3* normal, tag_t curve,
                             tag_t source);
    void PointFromBodyCurve(int body, tag_t curve, tag_t source, bool flag);
    void CurveFromBodyBody(int bodyA, int bodyB, bool combine, tag_t source, bool flag);
    // `type`: 0 along the body's face normals, 1 the normal of the curves'
    // plane, 2 the given direction.
    void CurveFromCurvesBody(int body, bool combine, int type, const Vemo::Math::Vector3* direction, int n,
                             const tag_t* curves, const tag_t* sources);
    std::vector<tag_t> DoProjectCurves(int body, Vemo::SC_section* section, int n, const tag_t* curves, int type,
                                       const Vemo::Math::Vector3* direction) const;
    // The united solids: none, the only one, or the union (every body is
    // deleted and none is kept when the union fails).
    int UniteSolidBodies(std::vector<int>& bodies) const;
    double Tolerances(double tolerances[2]) const;

private:
    // Curves of the new output whose creation woke nothing yet: a preview
    // leaves them asleep until the feature is committed or destroyed.
    void WakeOutputCurves() const;
#endif
