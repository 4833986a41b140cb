// Implementation functions of "Features.ShipDesign.ShellExpansionBuilder":
// its collector, plane selections and section as they are, its switches,
// number of additional planes and tolerance stored after the builder is
// logged for undo.
#include "ship/no/ind/ShipJA_ShellExpansionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_shell_expansion_builder_jam.h"

using Vemo::ShipJA::ShellExpansionBuilder;

// Generates the automation accessors of the shell expansion builder from two macros, so that one
// line per property yields functions of the same shape. The first macro makes a getter that hands
// out the pointer the builder returns, with no setter: a caller changes the collector, selections
// or section through that pointer. The second makes a getter and setter pair for plain values,
// passed on unconverted. The generated functions return 0 once the builder call is back, and each
// macro is undefined after its last use.
#define SHELL_EXPANSION_OBJECT(Name, Type)                                                              \
    int JAX_SHELL_EXPANSION_BUILDER_get_##Name(const ShellExpansionBuilder* object, Type** value) {     \
        *value = object->Get##Name();                                                                   \
        return 0;                                                                                       \
    }

// The name is pasted into both the function and the accessor, so this line yields
// get_FacesToFlatten calling GetFacesToFlatten. A property added here therefore needs a builder
// getter of exactly that spelling.
SHELL_EXPANSION_OBJECT(FacesToFlatten, Vemo::SC_collector)
SHELL_EXPANSION_OBJECT(BasePlane, Vemo::SELECT_OBJECT)
SHELL_EXPANSION_OBJECT(UpperLimitPlane, Vemo::SELECT_OBJECT)
SHELL_EXPANSION_OBJECT(ForeLimitPlane, Vemo::SELECT_OBJECT)
SHELL_EXPANSION_OBJECT(AftLimitPlane, Vemo::SELECT_OBJECT)
SHELL_EXPANSION_OBJECT(CurvesToMap, Vemo::SC_section)

#undef SHELL_EXPANSION_OBJECT

#define SHELL_EXPANSION_VALUE(Name, Type)                                                               \
    int JAX_SHELL_EXPANSION_BUILDER_get_##Name(const ShellExpansionBuilder* object, Type* value) {      \
        *value = object->Get##Name();                                                                   \
        return 0;                                                                                       \
    }                                                                                                   \
    int JAX_SHELL_EXPANSION_BUILDER_set_##Name(ShellExpansionBuilder* object, Type value) {             \
        object->Set##Name(value);                                                                       \
        return 0;                                                                                       \
    }

SHELL_EXPANSION_VALUE(MapFaceEdges, bool)
SHELL_EXPANSION_VALUE(MapTransverseFrames, bool)
SHELL_EXPANSION_VALUE(Associative, bool)
SHELL_EXPANSION_VALUE(AdditionalPlanesPerFrame, int)
SHELL_EXPANSION_VALUE(Tolerance, double)

#undef SHELL_EXPANSION_VALUE
