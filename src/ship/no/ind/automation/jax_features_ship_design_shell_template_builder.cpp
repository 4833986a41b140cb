// Implementation functions of "Features.ShipDesign.ShellTemplateBuilder": its
// collector, plane list and expressions as they are; its plane method,
// tolerances and type stored after the undo log; its coordinate system and
// base planes through the builder's reference setters.
#include "ship/no/ind/ShipJA_ShellTemplateBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ja_features_ship_design_shell_template_builder_jam.h"

using Vemo::ShipJA::ShellTemplateBuilder;

// Exposes the shell template builder to automation in three ways. The surface collector and the
// plane list are read straight from the builder's members, the expressions come from getters
// generated over a list macro, and the remaining properties get a getter and setter pair with a
// cast in each direction. That last macro takes the automation name and the accessor name
// separately, because they can differ: get_type calls GetType. Its two type arguments are the type
// seen by automation and the type the builder's setter is given, for example int outside and an
// enum inside for PlaneMethod.
int JAX_SHELL_TEMPLATE_BUILDER_get_Surface(const ShellTemplateBuilder* object, Vemo::SC_collector** value) {
    *value = object->m_surface;
    return 0;
}

// Hands out the list pointer itself, so changes made through it reach the list the builder holds.
int JAX_SHELL_TEMPLATE_BUILDER_get_PlaneAutomatic(const ShellTemplateBuilder* object,
                                                  Vemo::SELECT_OBJECT_list** value) {
    *value = object->m_planeAutomatic;
    return 0;
}

// Makes a getter and no setter: the caller receives the expression object and edits that.
#define SHELL_TEMPLATE_EXPRESSION(Name)                                                                  \
    int JAX_SHELL_TEMPLATE_BUILDER_get_##Name(const ShellTemplateBuilder* object, Vemo::EXP_expression** value) { \
        *value = object->Get##Name();                                                                    \
        return 0;                                                                                        \
    }
// The list macro applies its argument to each expression name it holds, so the set of getters
// follows that list and a new name there needs a matching Get method on the builder.
SHELL_TEMPLATE_BUILDER_EXPRESSIONS(SHELL_TEMPLATE_EXPRESSION)
#undef SHELL_TEMPLATE_EXPRESSION

#define SHELL_TEMPLATE_VALUE(Name, Accessor, Type, Stored)                                          \
    int JAX_SHELL_TEMPLATE_BUILDER_get_##Name(const ShellTemplateBuilder* object, Type* value) {    \
        *value = static_cast<Type>(object->Get##Accessor());                                        \
        return 0;                                                                                   \
    }                                                                                               \
    int JAX_SHELL_TEMPLATE_BUILDER_set_##Name(ShellTemplateBuilder* object, Type value) {           \
        object->Set##Accessor(static_cast<Stored>(value));                                          \
        return 0;                                                                                   \
    }

SHELL_TEMPLATE_VALUE(CoordinateSystem, CoordinateSystem, tag_t, unsigned int)
SHELL_TEMPLATE_VALUE(SpecifyXPlane, SpecifyXPlane, tag_t, unsigned int)
SHELL_TEMPLATE_VALUE(SpecifyYPlane, SpecifyYPlane, tag_t, unsigned int)
SHELL_TEMPLATE_VALUE(PlaneMethod, PlaneMethod, int, JA_SHELL_TEMPLATE_BUILDER_PlaneLocationTypes)
SHELL_TEMPLATE_VALUE(type, Type, int, JA_SHELL_TEMPLATE_BUILDER_Types)
SHELL_TEMPLATE_VALUE(DistanceTolerance, DistanceTolerance, double, double)
SHELL_TEMPLATE_VALUE(AngleTolerance, AngleTolerance, double, double)

#undef SHELL_TEMPLATE_VALUE
