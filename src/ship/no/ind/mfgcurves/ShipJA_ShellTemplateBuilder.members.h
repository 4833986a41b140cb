// Hand-written members of Vemo::ShipJA::ShellTemplateBuilder: the inputs of a
// shell template, the commit that makes or edits the feature (in the ship's
// design element of templates), and the preview that makes the template
// bodies without a feature.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <string>
#include <vector>

#include "ship/no/ind/Ship_ShellTemplate_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_export.h"
namespace Vemo {
class SC_collector;
class SELECT_OBJECT_list;
class EXP_expression;
namespace ShipJA {
class ShellTemplateBuilder;
}
}  // namespace Vemo
// The automation reads the builder's collector, plane list and expressions
// as they are.
int JAX_SHELL_TEMPLATE_BUILDER_get_Surface(const Vemo::ShipJA::ShellTemplateBuilder*, Vemo::SC_collector**);
int JAX_SHELL_TEMPLATE_BUILDER_get_PlaneAutomatic(const Vemo::ShipJA::ShellTemplateBuilder*,
                                                  Vemo::SELECT_OBJECT_list**);
#define SHELL_TEMPLATE_BUILDER_EXPRESSIONS(X) \
    X(XOffset) X(YOffset) X(StartXTemplateOffset) X(EndXTemplateOffset) X(StartYTemplateOffset) \
    X(EndYTemplateOffset) X(Thickness)
#define SHELL_TEMPLATE_BUILDER_DECLARE(Name) \
    int JAX_SHELL_TEMPLATE_BUILDER_get_##Name(const Vemo::ShipJA::ShellTemplateBuilder*, Vemo::EXP_expression**);
SHELL_TEMPLATE_BUILDER_EXPRESSIONS(SHELL_TEMPLATE_BUILDER_DECLARE)
#undef SHELL_TEMPLATE_BUILDER_DECLARE
// The builder's enumerations, numbered as the feature stores them.
enum JA_SHELL_TEMPLATE_BUILDER_Types : int {
    JA_SHELL_TEMPLATE_BUILDER_Types_Manual = 0,
    JA_SHELL_TEMPLATE_BUILDER_Types_InferCoordinateSystem = 1
};
enum JA_SHELL_TEMPLATE_BUILDER_PlaneLocationTypes : int {
    JA_SHELL_TEMPLATE_BUILDER_PlaneLocationTypes_Existing = 0,
    JA_SHELL_TEMPLATE_BUILDER_PlaneLocationTypes_Offset = 1
};
namespace Vemo {
namespace Ship {
// The marking source text of an object: the customer default's template
// ("PMAN_Ship_Manufacturing_Marking_Line_Attribute") with every "<TITLE>"
// replaced by the object's text for that title (SHIP_UTILS_AttributeToText).
// An error is logged and leaves `text` as it was.
KEELFORM_EXPORT void MakeMarkingSourceText(tag_t object, std::string& text);
// The same for a given template.
KEELFORM_EXPORT std::string FillMarkingSourceTemplate(const std::string& pattern, tag_t object);
}  // namespace Ship
}  // namespace Vemo
#else
    friend int ::JAX_SHELL_TEMPLATE_BUILDER_get_Surface(const Vemo::ShipJA::ShellTemplateBuilder*,
                                                        Vemo::SC_collector**);
    friend int ::JAX_SHELL_TEMPLATE_BUILDER_get_PlaneAutomatic(const Vemo::ShipJA::ShellTemplateBuilder*,
                                                               Vemo::SELECT_OBJECT_list**);
#define SHELL_TEMPLATE_BUILDER_FRIEND(Name) \
    friend int ::JAX_SHELL_TEMPLATE_BUILDER_get_##Name(const Vemo::ShipJA::ShellTemplateBuilder*, Vemo::EXP_expression**);
    SHELL_TEMPLATE_BUILDER_EXPRESSIONS(SHELL_TEMPLATE_BUILDER_FRIEND)
#undef SHELL_TEMPLATE_BUILDER_FRIEND

public:
    char* ask_journal_class_name() const override;
    // No validation: always 0.
    int validate_nothrow() override;
    // Edits the builder's record, or makes a new shell template (in the
    // ship's design element of templates, when there is one); 690000 when
    // no feature could be made.
    int commit_feature(Vemo::FEATURE_RECORD** record) override;
    // The templates of the inputs without a feature (a preview): their
    // locations with the bodies and one curve per body, which the caller
    // owns. 0, or the code of the failure.
    int CreateBodies(std::vector<Vemo::ShipShellTemplateOutput_s>& locations, std::vector<tag_t>& curves);

    virtual void ConvertFrecToBuilderData(Vemo::FEATURE_RECORD* record);
    virtual void ConvertBuilderToParmsData(Vemo::Ship::ShellTemplate* parms);
#endif
