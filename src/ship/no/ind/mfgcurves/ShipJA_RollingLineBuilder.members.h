// Hand-written members of Vemo::ShipJA::RollingLineBuilder: the inputs of a
// rolling line, their validation, the commit that makes or edits the
// feature, and the preview that computes the lines without one.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/math.h"
#include "vemo/surface_line.h"
namespace Vemo {
namespace Ship {
class RollingLine;
}
}  // namespace Vemo
using Vemo::ModlAO::DupinBuilder;
namespace Vemo {
class SC_collector;
class EXP_expression;
namespace ShipJA {
class RollingLineBuilder;
}
}  // namespace Vemo
// The automation reads the builder's collector, expressions and analysis
// as they are.
int JAX_ROLLING_LINE_BUILDER_get_Surface(const Vemo::ShipJA::RollingLineBuilder*, Vemo::SC_collector**);
int JAX_ROLLING_LINE_BUILDER_get_Offset(const Vemo::ShipJA::RollingLineBuilder*, Vemo::EXP_expression**);
int JAX_ROLLING_LINE_BUILDER_get_Angle(const Vemo::ShipJA::RollingLineBuilder*, Vemo::EXP_expression**);
int JAX_ROLLING_LINE_BUILDER_get_AngleDivisions(const Vemo::ShipJA::RollingLineBuilder*, Vemo::EXP_expression**);
int JAX_ROLLING_LINE_BUILDER_get_PlanarRadiusLimit(const Vemo::ShipJA::RollingLineBuilder*, Vemo::EXP_expression**);
int JAX_ROLLING_LINE_BUILDER_get_DupinIndicatrix(const Vemo::ShipJA::RollingLineBuilder*, Vemo::ModlAO::DupinBuilder**);
using Vemo::Math::Point3;
// The builder's enumerations, numbered as the feature stores them.
enum JA_ROLLING_LINE_BUILDER_StartEvaluationTypes : int {
    JA_ROLLING_LINE_BUILDER_StartEvaluationTypes_SheetMidpoint = 0,
    JA_ROLLING_LINE_BUILDER_StartEvaluationTypes_PointOnFace = 1,
    JA_ROLLING_LINE_BUILDER_StartEvaluationTypes_NewPoint = 2
};
enum JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes : int {
    JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_MarchingAngle = 0,
    JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_MarchingCurvature = 1,
    JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_ParallelPlane = 2,
    JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_MinimumCurvature = 3,
    JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_MaximumCurvature = 4,
    JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_Highlight = 5,
    JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes_Asymptote = 6
};
enum JA_ROLLING_LINE_BUILDER_Types : int {
    JA_ROLLING_LINE_BUILDER_Types_Manual = 0,
    JA_ROLLING_LINE_BUILDER_Types_Pressure = 1,
    JA_ROLLING_LINE_BUILDER_Types_Geodesic = 2
};
#else
    friend int ::JAX_ROLLING_LINE_BUILDER_get_Surface(const Vemo::ShipJA::RollingLineBuilder*, Vemo::SC_collector**);
    friend int ::JAX_ROLLING_LINE_BUILDER_get_Offset(const Vemo::ShipJA::RollingLineBuilder*, Vemo::EXP_expression**);
    friend int ::JAX_ROLLING_LINE_BUILDER_get_Angle(const Vemo::ShipJA::RollingLineBuilder*, Vemo::EXP_expression**);
    friend int ::JAX_ROLLING_LINE_BUILDER_get_AngleDivisions(const Vemo::ShipJA::RollingLineBuilder*,
                                                             Vemo::EXP_expression**);
    friend int ::JAX_ROLLING_LINE_BUILDER_get_PlanarRadiusLimit(const Vemo::ShipJA::RollingLineBuilder*,
                                                                Vemo::EXP_expression**);
    friend int ::JAX_ROLLING_LINE_BUILDER_get_DupinIndicatrix(const Vemo::ShipJA::RollingLineBuilder*,
                                                              Vemo::ModlAO::DupinBuilder**);

public:
    char* ask_journal_class_name() const override;
    // 0, or the first failing check's code: tolerances below zero (674028,
    // 674029), offset (671111), angle (690017), divisions (674538) and
    // planar radius limit (671618) not above their limits.
    int validate_nothrow() override;
    // Edits the builder's record, or makes a new rolling line, includes and
    // applies it; a failing commit leaves no record and returns its code
    // (690000 when no feature could be made at all).
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    // The lines of the builder's inputs without a feature: copies appended
    // to `curves`; 0, or the code of the failure with nothing appended.
    int CreateRollingLines(std::vector<tag_t>& curves);
    // The surface collector changed: the start point moves to the middle of
    // the first face's parameter box.
    void Notify(tag_t object);

    // Copies the inputs into the parameters (the collector and expressions
    // are shared); 670156 for none or parameters of another class.
    void ConvertBuilderToParmsData(Vemo::Ship::RollingLine* parms);
    void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
#endif
