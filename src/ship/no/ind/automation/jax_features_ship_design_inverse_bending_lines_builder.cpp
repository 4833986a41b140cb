// Implementation functions of "Features.ShipDesign.InverseBendingLinesBuilder":
// its selection list and expressions as they are, its options stored through
// the builder's setters (logged for undo), and the failed profiles.
#include "ship/no/ind/ShipJA_InverseBendingLinesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_inverse_bending_lines_builder_jam.h"

using Vemo::ShipJA::InverseBendingLinesBuilder;

// Opens the inputs, options and failure report of an inverse bending lines builder to automation
// callers. Most of the functions are generated by two macros: one makes a getter for an
// expression, the other a getter and setter pair for a plain value. In the second, Type is what
// the caller sees and Stored is what the builder's setter is given, so Method crosses as int and
// is cast to its enumeration. The profile list is read straight from the member, with no accessor
// between.
int JAX_INVERSE_BENDING_LINES_BUILDER_get_ProfileBodies(const InverseBendingLinesBuilder* object,
                                                        Vemo::SELECT_OBJECT_list** value) {
    *value = object->m_profileBodies;
    return 0;
}

// Name is pasted into both the function name and the builder call, so Overlap makes
// JAX_INVERSE_BENDING_LINES_BUILDER_get_Overlap, which returns GetOverlap(). A name used here must
// therefore match the builder's getter exactly, or the file does not compile.
#define INVERSE_BENDING_EXPRESSION(Name)                                                                  \
    int JAX_INVERSE_BENDING_LINES_BUILDER_get_##Name(const InverseBendingLinesBuilder* object,           \
                                                     Vemo::EXP_expression** value) {                     \
        *value = object->Get##Name();                                                                     \
        return 0;                                                                                         \
    }

// These five get no setter: the caller receives the expression object itself and works on that.
INVERSE_BENDING_EXPRESSION(Overlap)
INVERSE_BENDING_EXPRESSION(GridSpacing)
INVERSE_BENDING_EXPRESSION(LowerMargin)
INVERSE_BENDING_EXPRESSION(UpperMargin)
INVERSE_BENDING_EXPRESSION(Extension)

#undef INVERSE_BENDING_EXPRESSION

#define INVERSE_BENDING_VALUE(Name, Type, Stored)                                                         \
    int JAX_INVERSE_BENDING_LINES_BUILDER_get_##Name(const InverseBendingLinesBuilder* object, Type* value) { \
        *value = static_cast<Type>(object->Get##Name());                                                  \
        return 0;                                                                                         \
    }                                                                                                     \
    int JAX_INVERSE_BENDING_LINES_BUILDER_set_##Name(InverseBendingLinesBuilder* object, Type value) {    \
        object->Set##Name(static_cast<Stored>(value));                                                    \
        return 0;                                                                                         \
    }

INVERSE_BENDING_VALUE(Method, int, JA_INVERSE_BENDING_LINES_BUILDER_MethodType)
INVERSE_BENDING_VALUE(NumberOfCurves, int, int)
INVERSE_BENDING_VALUE(NonlinearityCoefficient, double, double)
INVERSE_BENDING_VALUE(FillingCoefficient, double, double)
INVERSE_BENDING_VALUE(NeutralMethod, int, JA_INVERSE_BENDING_LINES_BUILDER_NeutralMethodType)
INVERSE_BENDING_VALUE(ReferencePlane, int, JA_INVERSE_BENDING_LINES_BUILDER_ReferencePlaneType)
INVERSE_BENDING_VALUE(ReferencePlanePoint, tag_t, unsigned int)
INVERSE_BENDING_VALUE(UserCsys, tag_t, unsigned int)
INVERSE_BENDING_VALUE(Measure, int, JA_INVERSE_BENDING_LINES_BUILDER_MeasureType)
INVERSE_BENDING_VALUE(NumberOfRows, int, int)
INVERSE_BENDING_VALUE(NeutralAxisPercent, double, double)
INVERSE_BENDING_VALUE(OffsetBetweenDiagrams, double, double)
INVERSE_BENDING_VALUE(DrawVentHoles, bool, bool)

#undef INVERSE_BENDING_VALUE

int JAX_INVERSE_BENDING_LINES_BUILDER_get_failed_profiles(InverseBendingLinesBuilder* object, int* count,
                                                          tag_t** failedProfiles, int** failedReasons) {
    // Unlike the functions above, this one returns the builder's own status, so the caller must
    // test it. The count and the two arrays are filled by the builder alone; nothing is cleared
    // here beforehand, so their content after a failure depends on that call.
    return object->GetFailedProfiles(count, failedProfiles, failedReasons);
}
