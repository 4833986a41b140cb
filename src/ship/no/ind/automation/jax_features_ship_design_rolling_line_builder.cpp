// Implementation functions of "Features.ShipDesign.RollingLineBuilder": its
// collector, expressions and analysis as they are, its options, tolerances
// and start point stored through the builder's setters (logged for undo).
#include "ship/no/ind/ShipJA_RollingLineBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_rolling_line_builder_jam.h"

using Vemo::ShipJA::RollingLineBuilder;

// Generates most of the builder's accessors from two macros. This one reads a data member directly
// and hands out the pointer it holds, so no copy is made and a null member comes out as null. For
// example, Surface with m_surface yields JAX_ROLLING_LINE_BUILDER_get_Surface. The second macro
// adds setters and casts on the way: options travel as int and become their enum type when stored,
// tags are stored as unsigned int, and no range check is made.
#define ROLLING_LINE_MEMBER(Name, Member, Type)                                                     \
    int JAX_ROLLING_LINE_BUILDER_get_##Name(const RollingLineBuilder* object, Type** value) {       \
        *value = object->Member;                                                                    \
        return 0;                                                                                   \
    }

// There are no setters for these; a caller changes an offset or angle through the expression it
// receives. The Type argument must match the member's pointer type, or the assignment does not
// compile.
ROLLING_LINE_MEMBER(Surface, m_surface, Vemo::SC_collector)
ROLLING_LINE_MEMBER(Offset, m_offset, Vemo::EXP_expression)
ROLLING_LINE_MEMBER(Angle, m_angle, Vemo::EXP_expression)
ROLLING_LINE_MEMBER(AngleDivisions, m_angleDivisions, Vemo::EXP_expression)
ROLLING_LINE_MEMBER(PlanarRadiusLimit, m_planarRadiusLimit, Vemo::EXP_expression)
ROLLING_LINE_MEMBER(DupinIndicatrix, m_dupinIndicatrix, Vemo::ModlAO::DupinBuilder)

#undef ROLLING_LINE_MEMBER

#define ROLLING_LINE_VALUE(Name, Accessor, Type, Stored)                                            \
    int JAX_ROLLING_LINE_BUILDER_get_##Name(const RollingLineBuilder* object, Type* value) {        \
        *value = static_cast<Type>(object->Get##Accessor());                                        \
        return 0;                                                                                   \
    }                                                                                               \
    int JAX_ROLLING_LINE_BUILDER_set_##Name(RollingLineBuilder* object, Type value) {               \
        object->Set##Accessor(static_cast<Stored>(value));                                          \
        return 0;                                                                                   \
    }

ROLLING_LINE_VALUE(SpecifyDirection, SpecifyDirection, tag_t, unsigned int)
ROLLING_LINE_VALUE(EvaluationPoint, EvaluationPoint, tag_t, unsigned int)
ROLLING_LINE_VALUE(EvaluationPointOption, EvaluationPointOption, int, JA_ROLLING_LINE_BUILDER_StartEvaluationTypes)
ROLLING_LINE_VALUE(ConstructionMethodOption, ConstructionMethodOption, int,
                   JA_ROLLING_LINE_BUILDER_ConstructionMethodTypes)
ROLLING_LINE_VALUE(type, Type, int, JA_ROLLING_LINE_BUILDER_Types)
ROLLING_LINE_VALUE(HideConstructionProcess, HideConstructionProcess, bool, bool)
ROLLING_LINE_VALUE(DistanceTolerance, DistanceTolerance, double, double)
ROLLING_LINE_VALUE(AngleTolerance, AngleTolerance, double, double)

#undef ROLLING_LINE_VALUE

int JAX_ROLLING_LINE_BUILDER_get_PointOnFace(const RollingLineBuilder* object, Vemo::Math::Point3* point) {
    // The builder fills the point by reference, so the caller provides the storage and must pass a
    // valid pointer; nothing is allocated here.
    object->GetPointOnFace(*point);
    return 0;
}

// The point is dereferenced before the setter runs, so null cannot be used to clear it.
int JAX_ROLLING_LINE_BUILDER_set_PointOnFace(RollingLineBuilder* object, const Vemo::Math::Point3* point) {
    object->SetPointOnFace(*point);
    return 0;
}
