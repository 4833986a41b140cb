/*
 * Finds the part that carries a given grid id and hands out the frames of its concept features.
 * The frame queries differ only in the feature names they pass to one worker, which searches the
 * loaded parts, loads the chosen one fully and lets the concept features fill the array. A
 * separate path also searches the folders of the managed store and opens what matches. Inside,
 * failures travel as exceptions; the functions that return a code catch them, report them and
 * return the code. The last function stands apart and reads a plane's axis, side and position from
 * its string attributes.
 */
#include "ship/no/ind/core/ship_grid_frames.h"

#include <strings.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "ship/no/ind/Ship_ConceptParms_SchemaRegistrant.h"
#include "ship/no/ind/rules/shipzr_string_attributes.h"
#include "vemo/attr.h"
#include "vemo/cformat.h"
#include "vemo/error.h"
#include "vemo/part.h"
#include "vemo/pdm.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

const char* const kGridFramesSource = "src/ship/no/ind/ship_grid_frames";

// Serves both as the list of names accepted for a single-item query and, in this order, as the
// request for the whole model.
const char* const kConceptNames[] = {"MainDimensions",
                                     "Decks",
                                     "TransverseFrames",
                                     "Longitudinal_Y_Frames",
                                     "Longitudinal_Z_Frames",
                                     "InterTransverseFrames",
                                     "TransverseBulkHeads",
                                     "LongitudinalBulkHeads",
                                     "InsertTransverseFrames",
                                     "InsertLongitudinal_Y_Frames",
                                     "InsertLongitudinal_Z_Frames"};

const std::vector<UString> kTransverseNames = {"TransverseFrames", "InterTransverseFrames", "InsertTransverseFrames"};

// A grid part read partly is read fully before its features are asked.
void loadGridPartFully(PART_part* part) {
    if (PART_is_fully_loaded(part)) return;
    PART_load_status_s status;
    PART_ensure_parts_fully_loaded(1, &part, &status);
    // The first part's status is read only when the list has an entry, and it is copied out before
    // the status is freed, because the raise below leaves the function.
    int code = status.failed && status.n_parts > 0 ? status.statuses[0] : 0;
    PART_free_load_status(&status);
    if (code) ERROR_raise(kGridFramesSource, __LINE__, code, "Failed to load grid part.");
}

}  // namespace

// The id is both input and output: an empty one comes back holding the id of the grid part that
// was found. Both results are cleared before anything can fail, so an early return leaves a null
// array and a count of 0.
int SHIP_UTILS_GetGridFeaturesInformation(const std::vector<UString>& names, UString& gridId, SHIP_CSYS_s* csys,
                                          SHIP_frame_s** frames, int* count) {
    *frames = nullptr;
    *count = 0;
    std::set<tag_t> parts;
    int result = 0;
    try {
        if (int rc = SHIP_UTILS_find_loaded_grid_parts(parts, gridId)) return rc;
        if (!parts.empty()) {
            // When several loaded parts share the id, only the first in the set's tag order is
            // asked; frames are not merged across parts.
            OM::Object* o = TAG_ask_pointer_of_tag(*parts.begin());
            // A grid part that is not in memory has no frames to give.
            if (!o) return 1;
            loadGridPartFully(static_cast<PART_part*>(o));
            result = ConceptParms::GetFeaturesDataInformation(*parts.begin(), names, csys, frames, count);
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kGridFramesSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    // A zero result alone does not prove success, since it is also the starting value when no part
    // matched; the empty set tells the two apart.
    return result == 0 && parts.empty() ? SHIP_GRID_NO_GRID_PART : result;
}

int SHIP_UTILS_find_loaded_grid_parts(std::set<tag_t>& parts, UString& gridId) {
    try {
        for (PART_part* p : PART_ask_loaded_parts()) {
            Attr::UserAttribute a;
            // Parts without a string attribute of this title are passed over, so an ordinary
            // loaded part never counts as a grid part.
            if (!Attr::GetUserAttribute(OM_ask_object_tag(p), "SA_COMPONENT_GRID_ID", Attr::TYPE_STRING, &a)) continue;
            UString id = a.value.GetString();
            // With an empty id the first part that has the attribute wins and the scan stops. With
            // a given id the scan runs to the end and gathers every match.
            if (gridId.empty()) {
                parts.insert(OM_ask_object_tag(p));
                gridId = id;
                return 0;
            }
            if (!strcasecmp(id.utf8_str(), gridId.utf8_str())) parts.insert(OM_ask_object_tag(p));
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kGridFramesSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

namespace {

// The line comes from the caller, because __LINE__ used in here would always name this helper
// instead of the failing step.
void raiseOnCode(int code, int line, const char* what) {
    if (code) ERROR_raisef(kGridFramesSource, line, code, "%s: %s", what, ERROR_decode(code));
}

// The container a folder path names below the user's folder: the user id
// followed by the path without a leading "Home", its separators made ":".
bool containerOfPath(const std::string& path, std::string* container) {
    std::string user;
    if (ZANMGR_ask_user_id(&user) != 0) return false;
    // Only one kind of separator is converted, and a backslash takes precedence when the path
    // holds both. For user "u1", "Home/Grids/A" loses "Home", becomes "u1/Grids/A" and then
    // "u1:Grids:A".
    const char* separator = path.find('\\') != std::string::npos ? "\\" : path.find('/') != std::string::npos ? "/" : "";
    std::string name = path.size() >= 4 && !strncasecmp(path.c_str(), "Home", 4) ? path.substr(4) : path;
    name = user + name;
    if (*separator)
        for (char& c : name)
            if (c == *separator) c = ':';
    // A path ending in a separator, such as "Home/", would otherwise leave "u1:" instead of "u1".
    // The size test keeps a lone ":" from becoming an empty name.
    if (name.size() > 1 && name.back() == ':') name.pop_back();
    return ZANMGR_find_container(name.c_str(), container) == 0;
}

// Whether the part attributes kept in the file select it for the grid id.
bool holdsGridId(const std::string& file, const UString& gridId) {
    // The attributes are read from the file, so a part that does not match is never opened by this
    // search.
    for (const Attr::UserAttribute& a : PART_ask_part_attrs_in_file(file.c_str()))
        if (a.value.GetType() == Attr::TYPE_STRING && !strcasecmp(a.title.utf8_str(), "SA_COMPONENT_GRID_ID") &&
            !strcasecmp(a.value.GetString().utf8_str(), gridId.utf8_str()))
            return true;
    return false;
}

// The tag of a managed grid part, opened quietly when it is not loaded.
tag_t openManagedPart(const std::string& file) {
    PART_load_status_s status;
    PART_part* part = PART_open_quiet(file.c_str(), &status);
    int code = status.failed && status.n_parts > 0 ? status.statuses[0] : 0;
    PART_free_load_status(&status);
    // A null part without a load code still has to fail with a nonzero code, so the invalid-part
    // code stands in for it.
    if (code || !part)
        ERROR_raise(kGridFramesSource, __LINE__, code ? code : PART_ERR_INVALID_PART, "Failed to load grid part.");
    return OM_ask_object_tag(part);
}

// The file of a part item's managed part.
std::string partFileOfItem(const std::string& item) {
    char* managed = nullptr;
    raiseOnCode(ZANMGR_convert_part_number_to_name(item.c_str(), &managed), __LINE__, item.c_str());
    char* spec = nullptr;
    int code = ZANMGR_decode_part_file_spec(managed, &spec);
    // Freed before the decode result is checked, since the raise would skip any later release.
    SM_free(managed);
    raiseOnCode(code, __LINE__, item.c_str());
    std::string file = spec;
    SM_free(spec);
    return file;
}

}  // namespace

int SHIP_UTILS_LoadGridPart(UString& gridId, const UString* folderPath, std::set<tag_t>& parts) {
    try {
        // Taken before the loaded parts are searched, because that search overwrites an empty id
        // with the one it finds.
        bool anyId = gridId.empty();
        if (int rc = SHIP_UTILS_find_loaded_grid_parts(parts, gridId)) return rc;
        // A given id goes on to the managed store even when loaded parts matched. Both searches
        // insert into the same set, so a part found by both, under one tag, is held once.
        if ((anyId && !parts.empty()) || !ZANMGR_is_active()) return 0;
        std::string container;
        // The user's root folder is the fallback both for a missing or empty path and for one that
        // names no container.
        if (!folderPath || folderPath->empty() || !containerOfPath(folderPath->str(), &container))
            raiseOnCode(ZANMGR_ask_user_root_folder(&container), __LINE__, "The user's root folder");
        return SHIP_UTILS_find_managed_grid_parts(gridId, UString(container), parts);
    } catch (Error::Exception& e) {
        e.SetLocation(kGridFramesSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
}

int SHIP_UTILS_find_managed_grid_parts(const UString& gridId, const UString& folder, std::set<tag_t>& parts) {
    try {
        std::vector<PDM::FolderEntry> entries;
        raiseOnCode(ZANMGR_list_folder_contents(folder.utf8_str(), &entries), __LINE__, folder.utf8_str());
        for (const PDM::FolderEntry& entry : entries) {
            if (entry.kind == PDM::FolderEntry::FOLDER) {
                // The recursion shares the result set, and a nonzero code from a subfolder ends
                // the search at every level above it.
                if (int rc = SHIP_UTILS_find_managed_grid_parts(gridId, UString(entry.name), parts)) return rc;
            } else if (entry.kind == PDM::FolderEntry::PART_ITEM) {
                std::string file = partFileOfItem(entry.name);
                if (holdsGridId(file, gridId)) parts.insert(openManagedPart(file));
            } else {
                continue;
            }
            // Tested after subfolders as well as part items, so a first hit deep in the tree also
            // stops the enclosing folders. Parts found before a failure or an early end stay in
            // the set.
            if (gridId.empty() && !parts.empty()) return 0;
        }
    } catch (Error::Exception& e) {
        e.SetLocation(kGridFramesSource, __LINE__);
        ERROR_report(e);
        return e.askCode();
    }
    return 0;
}

int SHIP_UTILS_GetMainDimensionsInformation(UString& gridId, SHIP_CSYS_s& csys, SHIP_frame_s** frames, int* count) {
    return SHIP_UTILS_GetGridFeaturesInformation({"MainDimensions"}, gridId, &csys, frames, count);
}

int SHIP_UTILS_GetConceptModelItemInformation(UString& gridId, const UString& item, SHIP_CSYS_s& csys,
                                              SHIP_frame_s** frames, int* count) {
    for (const char* name : kConceptNames)
        if (!strcasecmp(name, item.utf8_str())) return SHIP_UTILS_GetGridFeaturesInformation({item}, gridId, &csys, frames, count);
    // A name outside the table is refused here without any search for a grid part.
    return SHIP_GRID_NOT_A_CONCEPT_NAME;
}

int SHIP_UTILS_GetTransverseFramesInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return SHIP_UTILS_GetGridFeaturesInformation(kTransverseNames, gridId, nullptr, frames, count);
}

int SHIP_UTILS_GetConceptModelDataInformation(UString& gridId, SHIP_CSYS_s& csys, SHIP_frame_s** frames, int* count) {
    std::vector<UString> all(std::begin(kConceptNames), std::end(kConceptNames));
    return SHIP_UTILS_GetGridFeaturesInformation(all, gridId, &csys, frames, count);
}

SHIP_frame_s* SHIP_UTILS_GetTransverseMidShipFrameInformation() {
    // Left empty so that the first loaded part with a grid id answers.
    UString gridId;
    SHIP_CSYS_s csys{};
    SHIP_frame_s* frames = nullptr;
    int count = 0;
    SHIP_frame_s* mid = nullptr;
    if (SHIP_UTILS_GetMainDimensionsInformation(gridId, csys, &frames, &count) == 0)
        for (int i = 0; i < count && !mid; ++i)
            if (!std::strcmp(frames[i].name, "MID")) {
                // The copy outlives the array freed below. A plain assignment is enough because
                // the frame keeps its texts in its own character arrays.
                mid = static_cast<SHIP_frame_s*>(SM_alloc(sizeof(SHIP_frame_s)));
                *mid = frames[i];
            }
    SM_free(frames);
    return mid;
}

int SHIP_UTILS_GetLongitudinalYFramesInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return SHIP_UTILS_GetGridFeaturesInformation({"Longitudinal_Y_Frames", "InsertLongitudinal_Y_Frames"}, gridId, nullptr, frames, count);
}

int SHIP_UTILS_GetLongitudinalZFramesInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return SHIP_UTILS_GetGridFeaturesInformation({"Longitudinal_Z_Frames", "InsertLongitudinal_Z_Frames"}, gridId, nullptr, frames, count);
}

int SHIP_UTILS_GetDecksInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return SHIP_UTILS_GetGridFeaturesInformation({"Decks"}, gridId, nullptr, frames, count);
}

// Transverse bulkheads are requested ahead of longitudinal ones, and the null argument asks for no
// coordinate system.
int SHIP_UTILS_GetBulkheadsInformation(UString& gridId, SHIP_frame_s** frames, int* count) {
    return SHIP_UTILS_GetGridFeaturesInformation({"TransverseBulkHeads", "LongitudinalBulkHeads"}, gridId, nullptr, frames, count);
}

}  // namespace Ship
}  // namespace Vemo

namespace {
// A string attribute's text, freed on every path; false without it.
bool planeText(tag_t plane, const char* title, std::string* out) {
    char* value = nullptr;
    // An attribute that is found but gives a null text still returns true and leaves the output
    // string as it was.
    bool found = SHIPZR_get_string_attribute(plane, title, &value);
    if (found && value) *out = value;
    SM_free(value);
    return found;
}
}  // namespace

// Works in two stages: a main plane is settled by its number alone, while any other plane needs
// the direction and dimension attributes too. The letters are matched in upper case only.
bool SHIP_UTIL_find_plane_data(tag_t plane, SHIP_UTIL_dir_e_t* direction, bool* negative, double* position) {
    *direction = SHIP_UTIL_DIR_NONE;
    *negative = false;
    *position = 0.0;
    if (!plane) return false;
    std::string number, dir, dimension;
    if (!planeText(plane, "GSDNUMBER", &number)) return false;
    if (number == "X" || number == "Y" || number == "Z") {
        *direction = static_cast<SHIP_UTIL_dir_e_t>(number[0] - 'X' + 1);
        return true;
    }
    if (!planeText(plane, "GSDDIR", &dir) || !planeText(plane, "GSDDIMENSION", &dimension)) return false;
    *position = Vemo::StrtodC(dimension.c_str(), nullptr);
    *negative = dir.find('-') != std::string::npos;
    // The axis letter may stand anywhere in the text, and X is tried before Y and Y before Z. A
    // direction "-Y" with dimension "12.5" gives axis Y, negative true and position 12.5; the sign
    // is kept apart from the position.
    if (dir.find('X') != std::string::npos)
        *direction = SHIP_UTIL_DIR_X;
    else if (dir.find('Y') != std::string::npos)
        *direction = SHIP_UTIL_DIR_Y;
    else if (dir.find('Z') != std::string::npos)
        *direction = SHIP_UTIL_DIR_Z;
    else
        return false;
    return true;
}
