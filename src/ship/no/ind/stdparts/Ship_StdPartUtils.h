// Utilities of placed standard parts: the parameters stored on a placed
// part's parameter object, and comparing and applying parameter values.
#pragma once
#include <string>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "ship/no/ind/stdparts/Ship_StandardPartXMLConfigParser.h"
#include "vemo/kru_spreadsheet.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

enum {
    STDPART_ERR_INVALID_PARAMETER = 3685266,  // "Invalid parameter found in rule result:"
    STDPART_ERR_PARAMETERS_SAVED = 3685276,   // "Standard part parameters are not saved correctly."
    STDPART_ERR_NAME_FORMAT = 3685273,        // "The standard part name format is invalid."
    STDPART_ERR_MANAGED_ITEM = 3685272,       // "Failed to read JV item:"
    STDPART_ERR_INTERSECTION = 3685269,       // "Intersection check failed: "
    STDPART_ERR_UNSUPPORTED_LINK = 3685270    // "The template part has unsupported FERREL_LINK face type."
};

// Status bits that are never stored: they only mean something while a
// dialog edits the parameters.
constexpr int kStdPartTransientStatusBits = 0x02 | 0x04 | 0x40;

// Stores names, values, expression tags and statuses as the four arrays
// "PARAMNAME", "PARAMVALUE", "PARAMTAG", "PARAMSTATUS" of the parameter
// object, statuses without the transient bits. Nothing happens without an
// object or names, or when values or tags are not as many as the names; a
// status list of another length raises 3685276 and stores nothing.
KEELFORM_EXPORT void SHIP_STDPART_UTILS_save_spreadsheetdata(const std::vector<UString>& names,
                                                             const std::vector<UString>& values,
                                                             const std::vector<tag_t>& tags,
                                                             const std::vector<int>& statuses, tag_t apo);
// Appends the stored parameters; a parameter whose expression is still
// there reads that expression's current value. Nothing for a null tag, a
// tag of no parameter object or a missing array; arrays of unequal length
// raise 3685276.
KEELFORM_EXPORT void SHIP_STDPART_UTILS_read_spreadsheetdata_from_part(tag_t apo, std::vector<UString>& names,
                                                                       std::vector<UString>& values,
                                                                       std::vector<tag_t>& tags,
                                                                       std::vector<int>& statuses);
// The short name of a qualified rule-result name: its last "::" piece.
KEELFORM_EXPORT UString SHIP_STDPART_UTILS_get_rule_result_name(const UString& qualified);
// Whether some given value differs (ignoring case) from the value of the
// spreadsheet parameter of its name (the user value, else the current one).
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_check_rule_result(const Tooling::KRUSpreadsheetData* data,
                                                          const std::vector<UString>& names,
                                                          const std::vector<UString>& values);
// Sets the values into the spreadsheet data, key parameters first, through
// "Tooling.SpreadsheetData"; judgement results are skipped; a name that is
// no parameter raises 3685266.
KEELFORM_EXPORT void SHIP_STDPART_UTILS_apply_parameters(Tooling::KRUSpreadsheetData* data,
                                                         const std::vector<UString>& names,
                                                         const std::vector<UString>& values);
// Whether the parameter of the index (over the main sheet, then the further
// sheets) accepts the value.
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_is_kru_parameter_value_valid(const Tooling::KRUSpreadsheetData* data,
                                                                     int index, const UString& value);
// Equal ignoring case, or equal as numbers (evaluated in the work part)
// within 1e-10.
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_are_values_equals(const UString& a, const UString& b);

// --- Inputs of the parameters and the smart rule -------------------------------

class IStdInteractionUIBinding;
// Appends, for each "spreadsheet" usage of the selection, the usage's
// parameter name and the value of the selected object's attribute of its
// title (any type; a feature answers through its body, a face or edge
// through its body) with an empty description; the lists are optional.
// False for no record or object, or when some usage gives no value (it names
// a geometry other than "ANY", or the attribute is missing).
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_check_spreadsheet_input(const StandardPartXMLConfigParser::_StdConfigRecord* record,
                                                                tag_t object, std::vector<UString>* names,
                                                                std::vector<UString>* values,
                                                                std::vector<UString>* descriptions);
// The same for the configuration's template usages going to the
// spreadsheet: an "Attribute" usage reads the text attribute of the first
// linked geometry of the template part found by the usage's name, an "EXP"
// usage the value of the template's expression (quotes removed). The
// template is first brought up to its smart-rule input. Nothing without a
// configuration, names or values.
KEELFORM_EXPORT void SHIP_STDPART_UTILS_check_spreadsheet_attr_input(const StandardPartXMLConfigParser::_StdConfigInfo* config,
                                                                     tag_t part, std::vector<UString>* names,
                                                                     std::vector<UString>* values,
                                                                     std::vector<UString>* descriptions);
// The configuration attribute from the first "registration" usage of the
// object selections whose object (one entry per object selection, in
// order) carries the usage's attribute; false when none does.
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_lookup_registration(const StandardPartXMLConfigParser::_StdConfigInfo* config,
                                                            const tag_t* objects, UString& attribute);
// The same from the template part's expression named by the first
// "registration" template usage it has (quotes removed), after bringing the
// template up to its smart-rule input.
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_lookup_registration(const StandardPartXMLConfigParser::_StdConfigInfo* config,
                                                            tag_t part, UString& attribute);
// Rolls the part forward to its first feature named "SMARTRULEINPUT" and
// builds it there, when its current feature lies before it; nothing for a
// part without one. The update's error passes.
KEELFORM_EXPORT void SHIP_STDPART_UTILS_set_smart_rule_feature(tag_t part);
// Runs the rules in order over the template part, the binding's dialog
// values, five selected objects and two planes (either may be null) and the
// names and values already listed (which rules may read), then appends each
// result with a rule chain: its value (a number converted to the part's unit
// system, written "%lf"), its description and its parameter name (the
// attribute of the first rule callback of the configuration that refers to
// it, the configured rule file put in front of a reference without one, else
// the result's short name). Returns 0, or the first failing rule's code (the
// results of the rules before it are still appended) or a conversion's; 0
// without configuration, part, binding or a list.
KEELFORM_EXPORT int SHIP_STDPART_UTILS_apply_smart_rule(
    const std::vector<const StandardPartXMLConfigParser::_stdInferRule*>& rules,
    const StandardPartXMLConfigParser::_StdConfigInfo* config, tag_t part, const IStdInteractionUIBinding* binding,
    const tag_t* objects, const tag_t* planes, std::vector<UString>* names, std::vector<UString>* values,
    std::vector<UString>* descriptions);

// The text a failed smart rule is raised with: "Smart rule execute failed.",
// followed by the rule it failed in and the code's message when the rule
// engine names one ("Rule rules.xml::Size::Valve: Division by zero.").
KEELFORM_EXPORT std::string SHIP_STDPART_UTILS_smart_rule_failure(int code);

// --- Instances -------------------------------------------------------------
// A placed standard part is a component (its instance) of the user's
// assembly part whose part is a library model; its parts and their solid
// bodies carry the locked string attribute "VUZ_TYPE" = "StandardPart".

// Places the model (a file, or a managed part name) in the parent part
// (the tag of a part): shows its "STDPART" reference set when it has one,
// else the whole part, and marks it. The model's folder is searched for
// its components while it loads (added once, the list restored after). 0
// when the model cannot be loaded; 3685272 for a managed model whose item
// does not exist. The work part and the assembly options are restored.
KEELFORM_EXPORT tag_t SHIP_STDPART_UTILS_create_std_part(tag_t parent, const char* model);
// Shows the "STDPART" set (when the model has one) or the whole part;
// false only for a null instance.
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_set_reference_set(tag_t instance, bool useStdPartSet);
// Removes the instance; with `disposeParts` its parts go too: a part saved
// to its file keeps the file and has every feature suppressed, an unsaved
// one is closed. Updates stay locked meanwhile.
KEELFORM_EXPORT void SHIP_STDPART_UTILS_remove_instance(tag_t instance, bool disposeParts);
// The instance's part occurrence and all below it, breadth first (with
// `load`, each part fully loaded before its children are asked).
KEELFORM_EXPORT void SHIP_STDPART_UTILS_get_all_occs_of_instance(tag_t instance, std::vector<tag_t>& occurrences,
                                                                 bool load);
// The live solid bodies of the part's components (as occurrences) and of
// the part itself.
KEELFORM_EXPORT void SHIP_STDPART_UTILS_ask_all_solid_bodies(tag_t part, std::vector<tag_t>& bodies);
// The part occurrences of the part's assembly (its components', then its
// root's own) whose parts carry the standard-part mark.
KEELFORM_EXPORT void SHIP_STDPART_UTILS_ask_all_standard_parts(tag_t part, std::vector<tag_t>& occurrences);

// --- Renaming ------------------------------------------------------------------

// The display name of a placed standard part (host memory): the part's name
// in file mode; with product-data management its "DB_PART_NAME" attribute,
// else the name its managed file name carries. Null for a null instance.
KEELFORM_EXPORT char* SHIP_STDPART_UTILS_get_part_name(tag_t instance);
// Gives the placed part the new file and its component parts names of
// their own beside it: "<parent>_<suffix>", then "<parent>_<suffix><n>"
// from 0, the suffix being a component part's "SHIP_STD_COMP_SUFFIX"
// attribute, else its own name. Nothing is written; the instance shows the
// "STDPART" set and, when its name has at most 30 characters, is named
// after the part. A new file the host refuses raises its code.
KEELFORM_EXPORT void SHIP_STDPART_UTILS_rename_std_part(tag_t instance, const char* newFile);

// With product-data management: the placed part becomes the item of the id
// at revision "A" (made when the store has none), its component parts items
// "<id>_<suffix>" (suffix: the part's "SHIP_STD_COMP_SUFFIX" attribute, else
// its base name) whose "DB_PART_NAME" and "DB_PART_DESC" are the suffix; the
// part's own are the description; the instance is named after the id when
// that has at most 30 characters. False without product-data management or
// without instance or id; a store or rename failure raises its code.
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_rename_part_in_jv(tag_t instance, const char* itemId,
                                                          const char* description);

// --- Configuration -----------------------------------------------------------

class StandardPartXMLConfigParser;
// The standard-part configuration from the configured source: with
// "PMAN_Ship_StandardPartFramework_Configuration_retrieveFrom" 1 and
// product-data management active, the "Text" dataset of the part named by
// "..._Configuration_JV" (exported, read, and its local copy removed; an
// export failure raises its code with "Cannot open JV file %s."), else the
// file "..._Configuration_WIN" with environment references expanded. The
// parser's errors pass. The caller deletes the result.
KEELFORM_EXPORT StandardPartXMLConfigParser* SHIP_STDPART_UTILS_ReadStdPartConfiguration();

// --- Naming ------------------------------------------------------------------

// The deck number from the ship context's system name: the rest after the
// prefix (compared in upper case) without one "_" right after it, empty
// when the name is the prefix, the whole name when it does not begin with
// it; unchanged without a ship context.
KEELFORM_EXPORT void SHIP_STDPART_UTILS_read_deck_no(const UString& prefix, UString& deck);
// The name of a new standard part, "<ship>_<deck>_<plate><n>" with the least
// n from 1 that no file of the folder and no loaded part has (the folder is
// read once): with `full` its path in the folder (with the part-file
// extension ".prt"), else "<plate><n>". With product-data management the full
// name is "<ship>_<deck>_<plate>_" and the number of a unique item id, the
// short one the plate name. A ship, deck or plate name with "/", "\", ".."
// or a control character, or no free number, raises 3685273 and sets
// nothing. *name is host memory.
KEELFORM_EXPORT void SHIP_STDPART_UTILS_generate_std_part_name(const char* directory, const char* ship,
                                                               const char* deck, const char* plate, bool full,
                                                               char** name);

class StandardPartSelectionUsage;
// A new selection usage of the configuration (the caller deletes it); null
// for a null configuration.
KEELFORM_EXPORT StandardPartSelectionUsage* SHIP_STDPART_UTILS_create_selection_usage(
    const StandardPartXMLConfigParser::_StdConfigInfo* config);
// Sorts the selected objects and planes (in selection order) into the
// usages of the configuration and chooses each usage's linking entity,
// narrowing by the intersection and distance checks the configuration asks
// for. Warnings go to the messages. False for a null configuration or usage,
// or a missing object (the usages filled so far stay). An intersection
// check that cannot be done raises 3685269.
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_prepare_linking_geometries(
    const StandardPartXMLConfigParser::_StdConfigInfo* config, StandardPartSelectionUsage* usage,
    const tag_t* objects, const tag_t* planes, std::vector<UString>& messages);

// Whether the tag is a feature that links geometry of another body.
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_is_ferrel_link_feature(tag_t tag);
// Makes the face link copy the face where the placed part's occurrence
// (`partOcc`) sees it: a face seen through a component is copied from where
// that component places it; a face of a part itself from that part's own
// coordinates. 0, or 3685270 for a link that copies no single face.
KEELFORM_EXPORT int SetFaceMapping(tag_t link, tag_t face, tag_t partOcc);
// Re-points the placed part's links to the usages' linking entities (else
// their first entities), each usage the first link found by its name string;
// a target a link cannot follow is reported in the messages. With `update`
// the model is updated, moving the copies. False for a null argument.
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_update_references(tag_t instance, const StandardPartSelectionUsage* usage,
                                                          std::vector<UString>& messages, bool update);
// Whether some link of the placed part does not copy its usage's target as
// one of the part's shown occurrences sees it; false for a null argument or
// an instance that is not shown.
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_is_references_changed(tag_t instance, const StandardPartSelectionUsage* usage);

// Whether the link copies the geometry: the geometry is the link's source
// and, when it is an occurrence, the link's transform places the copy as
// that occurrence lies seen from the placed part's occurrence. False for a
// null tag or a record that is no link.
KEELFORM_EXPORT bool SHIP_STDPART_UTILS_is_link_source_geom(tag_t link, tag_t geometry, tag_t placedOcc);
// Rolls the placed part back to its last link (`toEnd` false) or forward to
// its last feature, its component parts with it (each likewise, loaded
// fully first); a part that is there already is left alone.
KEELFORM_EXPORT void SHIP_STDPART_UTILS_set_current_feature(tag_t instance, bool toEnd);
// The occurrences of the instance's part under the root part, in a new
// host-memory array (untouched when there are none); their number.
KEELFORM_EXPORT int SHIP_STDPART_UTILS_get_displayed_occ_of_instance(tag_t instance, tag_t** occurrences);

}  // namespace Ship
}  // namespace Vemo
