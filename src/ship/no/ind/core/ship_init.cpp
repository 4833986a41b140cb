// Start-up: the module root, the ship context and the registrations the host
// needs before the first ship part is loaded or updated.
#include "ship/no/ind/core/ship_init.h"

#include "ship/no/ind/Ship_BodyRef_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ConceptParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Context_SchemaRegistrant.h"
#include "ship/no/ind/Ship_FeatureParms_SchemaRegistrant.h"
#include "ship/no/ind/Ship_ModuleRoot_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_error_table.h"
#include "ship/no/ind/marking/Ship_MarkingLine_method.h"
#include "ship/no/ind/mfgoutput/Ship_ExcessMaterial_method.h"
#include "ship/no/ind/endcuts/Ship_Bracket_method.h"
#include "ship/no/ind/stdparts/Ship_StdPartAPOCallbacks.h"
#include "ship/no/ind/endcuts/Ship_Cutout_method.h"
#include "ship/no/ind/endcuts/Ship_EndCut_method.h"
#include "ship/no/ind/endcuts/Ship_ProfileCutout_method.h"
#include "ship/no/ind/definition/Ship_Intersections_method.h"
#include "ship/no/ind/definition/Ship_LastSectionSlave_method.h"
#include "ship/no/ind/definition/Ship_ShipSection_method.h"
#include "ship/no/ind/mfgcurves/Ship_ShellExpansion_method.h"
#include "ship/no/ind/mfgcurves/Ship_TraceLines_method.h"
#include "ship/no/ind/profiles/Ship_LastSlave_method.h"
#include "ship/no/ind/profiles/Ship_Profile_method.h"
#include "ship/no/ind/steel/Ship_SteelCollarPlate_method.h"
#include "ship/no/ind/steel/Ship_SteelSupport_method.h"
#include "ship/no/ind/steel/Ship_WeldCut_method.h"
#include "ship/no/ind/steel/Ship_SteelVentHoles_method.h"
#include "ship/no/ind/Ship_ProfileCutoutParms_SchemaRegistrant.h"
#include "vemo/cut_together.h"
#include "vemo/debug.h"
#include "vemo/env.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/rule_registry.h"

namespace {

// Null until KEELFORM_init_zanqkun first makes the root, and used here only to tell whether that
// has happened. It is separate from g_initPending: this pointer guards the creation of the root
// and the context, the flag guards the registrations. SHIP_init_module called directly therefore
// registers everything without making a root, and a later KEELFORM_init_zanqkun still makes one.
Vemo::Ship::ModuleRoot* g_root = nullptr;
// Set when the library loads, cleared when a run of SHIP_init_module ends;
// a run that fails is therefore repeated by the next call.
bool g_initPending = true;

// Rule classes of the earlier ship features that the rule language must not
// offer; some names occur twice and are registered twice.
const char* const kExcludedRuleClasses[] = {
    "orvo_ship_attribute", "orvo_ship_bead", "orvo_ship_bead_dornwick", "orvo_ship_bead_preview",
    "orvo_ship_bead_dornwick", "orvo_ship_bead_spitz", "orvo_ship_bead_sub", "orvo_ship_belt_preview",
    "orvo_ship_bracket", "orvo_ship_bracket_chamfer", "orvo_ship_bracket_inner_radius",
    "orvo_ship_bracket_outer_radius", "orvo_ship_bracket_preview", "orvo_ship_bracket_sub",
    "orvo_ship_bracket_vertex", "orvo_ship_bulkheads", "orvo_ship_cutout", "orvo_ship_cutout_circle",
    "orvo_ship_cutout_ellipse", "orvo_ship_cutout_manhole", "orvo_ship_cutout_preview", "orvo_ship_cutout_rectangle",
    "orvo_ship_cutout_sub", "orvo_ship_decks", "orvo_ship_endcut", "orvo_ship_endcut_110", "orvo_ship_endcut_111k",
    "orvo_ship_endcut_111r", "orvo_ship_endcut_120", "orvo_ship_endcut_121", "orvo_ship_endcut_130",
    "orvo_ship_endcut_140", "orvo_ship_endcut_dummy", "orvo_ship_endcut_sub", "orvo_ship_getshipdata",
    "orvo_ship_inserttransverseframes", "orvo_ship_installationparameter", "orvo_ship_intersectionfaces",
    "orvo_ship_intxnfaces", "orvo_ship_intertransverseframes", "orvo_ship_linear_belt", "orvo_ship_linear_profile",
    "orvo_ship_linear_sheet", "orvo_ship_linearprofile_sub", "orvo_ship_longitudinalyframes",
    "orvo_ship_longitudinalzframes", "orvo_ship_maindimension", "orvo_ship_md_planes", "orvo_ship_nl_belt",
    "orvo_ship_nl_profile", "orvo_ship_nlprofile_sub", "orvo_ship_nl_sheet", "orvo_ship_nl_vent_holes",
    "orvo_ship_parameter", "orvo_ship_profile_cutout", "orvo_ship_profile_preview", "orvo_ship_profile_template",
    "Line_segment_001", "Arc_segment_001", "Ellipse_segment_001", "orvo_ship_profilecutoutlinear",
    "orvo_ship_profilecutoutnonlinear", "orvo_ship_rereadprojectconfig", "orvo_ship_section",
    "orvo_ship_select_feature", "orvo_ship_select_section", "orvo_ship_support", "orvo_ship_support_circle",
    "orvo_ship_support_preview", "orvo_ship_support_rectangletube", "orvo_ship_support_sub",
    "orvo_ship_support_u_din1026", "orvo_ship_transverseframes", "orvo_ship_vent_holes",
    "orvo_ship_venthole_preview", "orvo_ship_weld_along_edge", "orvo_ship_weld_on_edge", "orvo_ship_weldcut_he",
    "orvo_ship_weldcut_hl", "orvo_ship_weldcut_radius", "orvo_ship_weldcut_rlr", "orvo_ship_weldcutalongedge_sub",
    "orvo_ship_weldcutonedge_sub", "orvo_ship_bead_01", "orvo_ship_bead_02", "orvo_ship_bead_dornwick_01",
    "orvo_ship_bead_spitz_01", "orvo_ship_bead_sub_01", "orvo_ship_bead_sub_02", "orvo_ship_bracket_01",
    "orvo_ship_bracket_chamfer_01", "orvo_ship_bracket_inner_radius_01", "orvo_ship_bracket_outer_radius_01",
    "orvo_ship_bracket_sub_01", "orvo_ship_bracket_vertex_01", "orvo_ship_bulkheads_01", "orvo_ship_cutout_01",
    "orvo_ship_cutout_circle_01", "orvo_ship_cutout_ellipse_01", "orvo_ship_cutout_manhole_01",
    "orvo_ship_cutout_rectangle_01", "orvo_ship_cutout_sub_01", "orvo_ship_decks_01", "orvo_ship_endcut_01",
    "orvo_ship_endcut_110_01", "orvo_ship_endcut_111k_01", "orvo_ship_endcut_111r_01", "orvo_ship_endcut_120_01",
    "orvo_ship_endcut_121_01", "orvo_ship_endcut_130_01", "orvo_ship_endcut_140_01", "orvo_ship_endcut_sub_01",
    "orvo_ship_getsectiondata_01", "orvo_ship_getshipdata_01", "orvo_ship_intersectionfaces_01",
    "orvo_ship_intertransverseframes_01", "orvo_ship_intxnfaces_01", "orvo_ship_linear_belt_01",
    "orvo_ship_linear_profile_01", "orvo_ship_linear_sheet_01", "orvo_ship_linearprofile_sub_01",
    "orvo_ship_longitudinalyframes_01", "orvo_ship_longitudinalzframes_01", "orvo_ship_maindimension_01",
    "orvo_ship_md_planes_01", "orvo_ship_nl_belt_01", "orvo_ship_nl_profile_01", "orvo_ship_nl_sheet_01",
    "orvo_ship_nl_vent_holes_01", "orvo_ship_nlprofile_sub_01", "orvo_ship_profile_cutout_01",
    "orvo_ship_profile_template_01", "orvo_ship_profilecutoutlinear_01", "orvo_ship_profilecutoutnonlinear_01",
    "orvo_ship_section_01", "orvo_ship_sheetbody_01", "orvo_ship_np_sheetbody_01", "orvo_ship_support_01",
    "orvo_ship_support_circle_01", "orvo_ship_support_rectangletube_01", "orvo_ship_support_sub_01",
    "orvo_ship_support_u_din1026_01", "orvo_ship_transverseframes_01", "orvo_ship_vent_holes_01",
    "orvo_ship_vent_holes_02", "orvo_ship_weld_along_edge_01", "orvo_ship_weld_on_edge_01",
    "orvo_ship_weldcut_he_01", "orvo_ship_weldcut_hl_01", "orvo_ship_weldcut_radius_01", "orvo_ship_weldcut_rlr_01",
    "orvo_ship_weldcutalongedge_sub_01", "orvo_ship_weldcutonedge_sub_01", "orvo_ship_template_lib",
    "orvo_ship_linesegment", "orvo_ship_arcsegment", "orvo_ship_ellipsesegment", "%orvo_ship_application_feature",
    "%orvo_ship_design_feature", "orvo_ship_cutout_lib", "orvo_ship_support_lib",
    "orvo_ship_insertlongitudinalyframes_01", "orvo_ship_insertlongitudinalZframes_01",
    "orvo_ship_inserttransverseframes_01", "orvo_ship_blended_bead_01", "orvo_ship_create_steel_comps_01",
    "orvo_ship_curve_in_surface_01", "orvo_ship_extracted_body_01", "orvo_ship_flatten_sheet_01",
    "orvo_ship_nl_profile_02", "orvo_ship_nl_sheet_02", "orvo_ship_nlprofile_sub_02",
    "orvo_ship_part_distribution_01", "orvo_ship_part_distribution_02", "orvo_ship_profile_cutout_02",
    "orvo_ship_profilecutoutlinear_02", "orvo_ship_reference_line_01", "orvo_ship_rolling_lines_01",
    "orvo_ship_trace_lines_01", "orvo_ship_translate_extracted_body_01", "orvo_ship_shrink_sheet_01",
    "orvo_ship_cutout_sub_02", "orvo_ship_belt_01", "orvo_ship_custom_end_cut_01", "orvo_ship_extend_taper_01",
    "orvo_ship_extend_taper_02", "orvo_ship_fset_01", "orvo_ship_profile_01", "orvo_ship_profile_cutout_03",
    "orvo_ship_vent_holes_03", "orvo_ship_profile_cutout_04", "orvo_ship_profile_cutout_sub_01",
    "orvo_ship_framebar_01", "orvo_ship_getsectiondata", "orvo_ship_functions", "orvo_ship_profile_cutout_04",
    "orvo_ship_profile_cutout_sub_01", "orvo_ship_belt_02", "orvo_ship_bracket_02", "orvo_ship_profile_cutout_05",
    "orvo_ship_support_02", "orvo_ship_support_sub_02", "orvo_ship_weld_along_edge_02", "orvo_ship_belt_03",
    "orvo_ship_cutout_02", "orvo_ship_profile_02", "orvo_ship_profile_cutout_06", "orvo_ship_vent_holes_04",
    "orvo_ship_belt_04", "orvo_ship_custom_end_cut_02", "orvo_ship_profile_03", "orvo_ship_profile_cutout_07",
    "orvo_ship_support_02", "orvo_ship_weld_along_edge_02", "rarevire_booleanInstance_01",
    "rarevire_sectionCurves_01", "orvo_ship_bracket_03", "orvo_ship_intersectionfaces_02",
    "rarevire_doubleEndCutInstance_01", "rarevire_endCutInstance_01", "rarevire_endCutInstance_02",
    "orvo_ship_create_steel_comps_02", "orvo_ship_component",
};

// Names handed one by one to the debug registry at the end of SHIP_init_module. They are plain
// strings, also where they look like qualified method names, so renaming a method does not change
// its token. The loop takes its length from the array, so a new token needs no other change.
const char* const kDebugTokens[] = {
    "Ship_ConvertFeatures", "InverseBendingLine_untwisting", "Ship_PlateChamfer", "Ship_StiffenerMaker",
    "Ship_StiffenerLabel", "Ship_EndCut_math", "Ship_EndCut_sketch", "Ship_EndCut_attr", "Ship_EndCut_tool",
    "Ship_EndCut_mfg", "Ship_EndCut_label", "Ship_EndCut_flange", "Ship_EndCut_performance", "Ship_EndCut_limit",
    "Ship::PlateParms::SetAttrCurveBoundaryToEdge", "Ship::PlateParms::SetAttrMoldingline",
    "Ship::PlateParms::SetAttrBodyAndPart", "Ship::PlateParms::SetAttrCommonEdgeForWeldProcess",
    "Ship_Spreadsheet_ShowSketch", "Ship_ProfileCutout", "Ship_ProfileCutout_tool", "Ship_ProfileCutout_sketch",
};

}  // namespace

// Works in two separately guarded steps, which is why repeated calls are harmless to the root. If
// the first call makes the root and then fails in a registration, the second call finds g_root
// set, skips the block and goes straight to SHIP_init_module, which runs its list again. After a
// run that succeeded, both steps do nothing.
extern "C" void KEELFORM_init_zanqkun() {
    using namespace Vemo;
    if (!g_root) {
        // The root and the context belong to the session, not to any part.
        OM::PartitionScope session(0);
        // The root is made while `session` is alive, and so is the context further down. Both
        // creations have to stay inside this block, because the scope ends at its closing brace
        // and objects made after that would no longer fall under it. The cast is unchecked and
        // relies on the class id naming ModuleRoot or a class derived from it.
        auto* root = static_cast<Ship::ModuleRoot*>(OM_create_object(Ship::ModuleRootClassId));
        g_root = root;
        OM_create_root_object(root, nullptr);
        Part::RegisterShipModuleRoot(root);
        // The context is handed to the root as soon as it is made, and before SHIP_init_module
        // runs below. In a first call the registrations therefore start with a root that already
        // has its context.
        root->SetContext(Ship::ContextFactory::Create());
    }
    // Kept outside the block above on purpose of the retry: inside it, a registration run that
    // failed could not be repeated through this entry, since g_root would already be set.
    SHIP_init_module();
}

// Runs a fixed list of registrations from top to bottom: file and error set-up, method tables,
// excluded rule classes, the update-end callback, debug tokens and the type mapping. No result of
// a call is checked, so a step can stop the run only by throwing. The next call then starts from
// the top and repeats the steps that had already succeeded, so a step added here must bear being
// run twice.
extern "C" void SHIP_init_module() {
    using namespace Vemo;
    // The return after a completed run keeps the update-end callback and the method tables from
    // being registered again when the host calls a second time.
    if (!g_initPending) return;
    // The variable is read during the run, so it has to be set before the library is initialised;
    // a change made after a completed run is not picked up.
    ZRK_file_exclude_app_dir(ENV_translate_variable("RAREVIRE_DIR"));
    SHIP_init_error_table();

    // Method tables of the features that derive from the host's parameters
    // directly, each from the subsystem that owns the feature, in this order:
    // marking line, weld cut, end cut, excess material, cutout, bracket, steel
    // vent holes, trace lines, profile, profile cutout, steel collar plate,
    // steel support, shell expansion, last slave, intersections, ship section,
    // last section slave. Each subsystem adds its <Feature>_init_method call
    // here when it builds the feature.
    MarkingLine_init_method();
    // Weld cut, collar plate, support and vent holes come from the steel subsystem but are not
    // called as one group. The sequence follows the list above, not the folders of the headers, so
    // a new call needs its place in both.
    WeldCut_init_method();
    EndCut_init_method();
    ExcessMaterial_init_method();
    Cutout_init_method();
    Bracket_init_method();
    SteelVentHoles_init_method();
    TraceLines_init_method();
    Profile_init_method();
    // Sets up only the method table of the profile cutout. The same feature is registered once
    // more below, as a class that only cuts, under ProfileCutoutParmsClassId. A change to how the
    // feature applies itself has both places to consider.
    ProfileCutout_init_method();
    SteelCollarPlate_init_method();
    SteelSupport_init_method();
    ShellExpansion_init_method();
    // Comes from the profiles subsystem and is not the same as LastSectionSlave_init_method below,
    // which comes from the definition subsystem. The names are close, but each has its own header
    // and its own call.
    LastSlave_init_method();
    Intersections_init_method();
    ShipSection_init_method();
    // The last of the seventeen direct calls. Features derived from Ship::FeatureParms do not
    // belong in this list; they are covered by the single InitMethods call that follows.
    LastSectionSlave_init_method();

    // Every feature derived from the module's own feature parameters.
    Ship::FeatureParms::InitMethods();
    // A profile cutout's apply only cuts its plate: the update cuts the
    // cutouts that follow one another on one plate in one boolean.
    MODL_register_cuts_only_class(Ship::ProfileCutoutParmsClassId);
    // The conversion of the rule-language grid features.
    Ship::ConceptParms::InitMethods();

    // Names are passed exactly as written in the table, including the two that begin with a
    // percent sign and the one with a capital Z in its middle. Repeated names such as
    // orvo_ship_bead_dornwick reach the host twice in one run, and again in a repeated run, so the
    // registration has to accept a name it already holds. The strings are literals and stay valid
    // as long as the library is loaded.
    for (const char* name : kExcludedRuleClasses) KBL_register_excluded_class(name);

    // Placed standard parts follow what they sit on at the end of each update.
    Ship::StdPartAPOCallbacks::RegisterUpdateEndCallback();

    // Registration only makes the names known here; nothing in this function switches a token on
    // or reads its state.
    for (const char* token : kDebugTokens) RDEBUG_register_token(token);
    RDEBUG_register_token("Ship_PlateChamfer");

    // Ties the type and subtype pair of a body reference to its class. All three values come from
    // BodyRef, so the pair and the class are changed in one place, and this line follows.
    RM_set_type_class_mapping(Ship::BodyRef::kEntityType, Ship::BodyRef::kEntitySubtype, Ship::BodyRefClassId, nullptr);
    // Has to stay the last statement. Cleared any earlier, a run that threw afterwards would count
    // as done and its remaining registrations would never be made. It also means that a step must
    // not call SHIP_init_module itself: the flag is still set during the run, so the list would
    // start over from within.
    g_initPending = false;
}
