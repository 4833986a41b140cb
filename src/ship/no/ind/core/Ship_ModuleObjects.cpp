// The module-wide objects built when the library loads, in this order, and
// destroyed in the reverse order when it unloads: the diagram tools with
// their settings records, the empty ordered sets, the knowledge-rule result
// store, the unit composition tables and the standard parts' registration
// with the tooling layer.
#include "ship/no/ind/core/Ship_Constants.h"
#include "ship/no/ind/mfgcurves/Ship_KnuckledProfiles.h"
#include "ship/no/ind/mfgoutput/Ship_VentHoles.h"
#include "ship/no/ind/stdparts/Ship_KnowledgeRuleExecResult.h"
#include "ship/no/ind/stdparts/Ship_StdPartAPOCallbacks.h"
#include "vemo/error.h"
#include "vemo/tooling.h"

namespace Vemo {
namespace Ship {
namespace {

// The settings records come before their tools, whose construction reads them.
KnuckledProfilesSettings g_knuckledProfilesSettings;
KnuckledProfiles g_knuckledProfiles;
VhmSettings g_ventHolesSettings;
VentHoles g_ventHoles;
const std::set<tag_t> g_copyPartsEmptySet;
const std::set<tag_t> g_markingLineDesignEmptySet;
KnowledgeRuleExecResult g_knowledgeRuleExecResult;
UnitCompositionTable g_unitProducts;
UnitCompositionTable g_unitQuotients;

// A second copy of the module in the process finds the class taken; that is
// written to the system log rather than ending the load.
struct StdPartRegistration {
    StdPartRegistration() {
        try {
            Tooling::APO_register_class_callbacks(StdPartAPOCallbacks::kClassName,
                                                  StdPartAPOCallbacks::GetInstance());
        } catch (Error::Exception& e) {
            ERROR_lprintf("Standard parts not registered for \"%s\": %s\n", StdPartAPOCallbacks::kClassName,
                          e.askText().c_str());
            e.Acknowledge();
        }
    }
    ~StdPartRegistration() {
        if (Tooling::APO_ask_class_callbacks(StdPartAPOCallbacks::kClassName) == StdPartAPOCallbacks::GetInstance())
            Tooling::APO_register_class_callbacks(StdPartAPOCallbacks::kClassName, nullptr);
        StdPartAPOCallbacks::DestroyInstance();
    }
} g_stdPartRegistration;

}  // namespace

KnuckledProfilesSettings& KNUCKLED_PROFILES_get_settings() { return g_knuckledProfilesSettings; }
KnuckledProfiles* KNUCKLED_PROFILES_get_class_mutator() { return &g_knuckledProfiles; }
VhmSettings& VENT_HOLES_get_settings() { return g_ventHolesSettings; }
VentHoles* VENT_HOLES_get_class_mutator() { return &g_ventHoles; }
const std::set<tag_t>& CopyPartsEmptySet() { return g_copyPartsEmptySet; }
const std::set<tag_t>& MarkingLineDesignEmptySet() { return g_markingLineDesignEmptySet; }
KnowledgeRuleExecResult& ModuleKnowledgeRuleExecResult() { return g_knowledgeRuleExecResult; }
UnitCompositionTable& RuleUnitProductTable() { return g_unitProducts; }
UnitCompositionTable& RuleUnitQuotientTable() { return g_unitQuotients; }

}  // namespace Ship
}  // namespace Vemo
