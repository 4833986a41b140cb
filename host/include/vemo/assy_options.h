// Assembly options of the session: the load options record, the folders
// searched for component parts, and adding a part file to an assembly as a
// component.
#pragma once
#include <string>
#include <vector>

#include "vemo/part.h"
#include "vemo/types.h"

// The session's load options: ten fields whose meaning is the host's (a
// caller that changes some restores the whole record afterwards). All 0
// when the session starts.
struct ASSY_assy_options_t {
    int fields[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
};
void ASSY_ask_assy_options(ASSY_assy_options_t* options);
void ASSY_set_assy_options(const ASSY_assy_options_t* options);

// The folders searched, in order, for a component part named without a
// folder, each with whether its sub-folders are searched too. Empty when the
// session starts. The two lists of a set must be as long as each other
// (ERROR_INVALID_ARGUMENT).
void ASSY_ask_search_directories(std::vector<std::string>* folders, std::vector<bool>* subFolders);
void ASSY_set_search_directories(const std::vector<std::string>& folders, const std::vector<bool>& subFolders);
// The file a part name or file stands for: a path with a folder as it is,
// else "<name>" (".prt" added when it has no extension) in the first search
// folder (or sub-folder, where asked) that holds it; "" when none does.
std::string ASSY_find_part_file(const char* name);

// Loads the part file (found through the search folders when it names no
// folder; a part of that file loaded already is used) and adds it to the
// parent as a new component: instance name (null or empty: none), reference
// set (null or empty: the whole part), origin and X and Y axes of its
// placement in the parent, layer (-1: the objects' own). 0 with the
// component in *instance, or the code of the failure with nothing added
// (PART_ERR_NO_FILE_NAME for a file found nowhere, the load's code, or
// ASSY_add_part_to_assembly's). `status` (may be null) lists the file
// loaded; the caller releases it.
int ASSY_load_and_add_part(Vemo::PART_part* parent, const char* file, const char* refSetName,
                           const char* instanceName, const double origin[3], const double xAxis[3],
                           const double yAxis[3], int layer, tag_t* instance, PART_load_status_s* status);
// Loads the parts of the part's components that are not loaded, down the
// assembly: each is looked for through the search folders, then as
// "<name>.prt" beside its parent's file. A part found nowhere, or that
// cannot be read, stays out; `status` (may be null) lists the files tried
// with their codes. Returns the number of parts loaded.
int ASSY_load_component_parts(Vemo::PART_part* part, PART_load_status_s* status);
// Removes the component from its parent part (undone with the part): 0, or
// OM_ERR_WRONG_CLASS for a tag of no component.
int ASSY_remove_component(tag_t component);
// Shows the reference set of the child part in the component (null or
// empty: the whole part).
void OCC_set_ref_set_used(tag_t component, const char* refSetName);

// The part occurrence a component gives under its parent part's own root
// occurrence (NULL_TAG when the child part is not loaded), the child part
// and the parent part of a component.
tag_t OCC_ask_part_occ_of_instance(tag_t component);
Vemo::PART_part* OCC_ask_child_part_of_instance(tag_t component);
Vemo::PART_part* OCC_ask_parent_part_of_instance(tag_t component);

// Gives the loaded part a new file (and with it a new name): nothing is
// written until the part is saved, so the file it came from stays as it
// was. Components of loaded parts that named the old name name the new one.
// 0, or a code of PART_validate_part_for_creation for the new file
// (nothing changes then), PART_ERR_INVALID_PART for no part.
int PART_rename_part(Vemo::PART_part* part, const char* newFile);

// Occurrence names of components are at most this long.
constexpr int OCC_MAX_NAME_LENGTH = 30;
// The component's instance name (null or empty: none); a longer name than
// OCC_MAX_NAME_LENGTH bytes is refused with ERROR_INVALID_ARGUMENT, never cut.
void OCC_set_name(tag_t component, const char* name);
