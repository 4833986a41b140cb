// Implementation functions of "Features.ShipDesign.TraceLinesBuilder": its
// collector, sections, datum-plane list and offset expression as they are,
// its mode, counts and switches stored after the builder is logged for undo.
#include "ship/no/ind/ShipJA_TraceLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_trace_lines_builder_jam.h"

using Vemo::ShipJA::TraceLinesBuilder;

// Two macros generate most of the accessors: this one makes a getter for a property that is an
// object, the other a getter and setter pair for a plain value. Each pastes the property name into
// both the function name and the builder call, so the two cannot drift apart. Each macro is
// undefined after its last use, and the offset type is written out by hand because it needs casts.
#define TRACE_LINES_OBJECT(Name, Type)                                                          \
    int JAX_TRACE_LINES_BUILDER_get_##Name(const TraceLinesBuilder* object, Type** value) {     \
        *value = object->Get##Name();                                                           \
        return 0;                                                                               \
    }

// The name must match the builder's getter exactly. For example, the Offset entry expands to
// JAX_TRACE_LINES_BUILDER_get_Offset, which calls GetOffset and hands out an EXP_expression
// pointer.
TRACE_LINES_OBJECT(PlacementFace, Vemo::SC_collector)
TRACE_LINES_OBJECT(ReferenceCurve, Vemo::SC_section)
TRACE_LINES_OBJECT(StartCurve, Vemo::SC_section)
TRACE_LINES_OBJECT(EndCurve, Vemo::SC_section)
TRACE_LINES_OBJECT(DatumPlanes, Vemo::SELECT_OBJECT_list)
TRACE_LINES_OBJECT(Offset, Vemo::EXP_expression)

#undef TRACE_LINES_OBJECT

#define TRACE_LINES_VALUE(Name, Type)                                                           \
    int JAX_TRACE_LINES_BUILDER_get_##Name(const TraceLinesBuilder* object, Type* value) {      \
        *value = object->Get##Name();                                                           \
        return 0;                                                                               \
    }                                                                                           \
    int JAX_TRACE_LINES_BUILDER_set_##Name(TraceLinesBuilder* object, Type value) {             \
        object->Set##Name(value);                                                               \
        return 0;                                                                               \
    }

TRACE_LINES_VALUE(Direction, bool)
TRACE_LINES_VALUE(CurveCount, int)
TRACE_LINES_VALUE(OffsetCurveCount, int)
TRACE_LINES_VALUE(Associative, bool)

#undef TRACE_LINES_VALUE

int JAX_TRACE_LINES_BUILDER_get_OffsetType(const TraceLinesBuilder* object, int* offsettype) {
    *offsettype = static_cast<int>(object->GetOffsetType());
    return 0;
}

// The value macro would pass its argument on unchanged, but an int does not convert to the
// enumeration implicitly, so this pair stays outside the macro.
int JAX_TRACE_LINES_BUILDER_set_OffsetType(TraceLinesBuilder* object, int offsettype) {
    object->SetOffsetType(static_cast<JA_TRACE_LINES_BUILDER_TraceLineType>(offsettype));
    return 0;
}
