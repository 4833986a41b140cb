// Product-data management: items, their revisions, and datasets under a
// revision whose named references are files. The store is a folder, named
// by KEELFORM_PDM_DIR; without it product-data management is not active and
// every call but ZANMGR_is_active answers PDM_ERR_NOT_ACTIVE.
//
// Names: a managed part is written "@DB/<item>/<revision>" on a command line
// ("@db" in any case); its managed file name is "@DB/<item>/<revision>", or
// "@DB/<item>/<revision>/<dataset type>/<dataset name>" for a file held in a
// dataset. Item ids, revisions, types and dataset and reference names are
// single names: never empty, "." or "..", no "/" or "\", no control
// characters, and no longer than their limit (longer ones are refused, never
// cut).
#pragma once
#include <ctime>
#include <string>
#include <vector>

// Host codes of product-data management (block 943000..943999).
enum {
    PDM_ERR_BASE = 943000,
    PDM_ERR_NOT_ACTIVE = 943001,       // product-data management does not manage the host's parts
    PDM_ERR_BAD_NAME = 943002,         // an empty name, "." or "..", a "/", "\" or control character
    PDM_ERR_NO_ITEM = 943003,          // no item of that id
    PDM_ERR_NO_REVISION = 943004,      // the item has no such revision
    PDM_ERR_NO_DATASET = 943005,       // no dataset of that name
    PDM_ERR_NOT_MANAGED_NAME = 943006, // not a managed part name
    PDM_ERR_NAME_TOO_LONG = 943007,    // a name beyond its limit
    PDM_ERR_IO = 943008,               // the store cannot be read or written
    PDM_ERR_NO_REFERENCE = 943009,     // the dataset has no named reference of that type and name
    PDM_ERR_ITEM_EXISTS = 943010,      // an item of that id exists already
    PDM_ERR_NOTHING_EXPORTED = 943011, // the part has no dataset of the type
    PDM_ERR_NO_FOLDER = 943012,        // no folder of that name in the store
    PDM_ERR_NO_USER = 943013,          // the user of the session cannot be told
    PDM_ERR_ITEM_IN_USE = 943014       // the item holds a file, has a later revision or is in a folder
};

// The longest names the store keeps.
enum {
    PDM_MAX_ITEM_ID = 128,
    PDM_MAX_REVISION = 32,
    PDM_MAX_TYPE = 42,
    PDM_MAX_NAME = 128
};

namespace Vemo {
class PART_part;
namespace PDM {

struct NamedReference {
    std::string type;  // "excel", "DocraFile", "Image", ...
    std::string name;
};

struct Dataset {
    std::string name;
    std::string type;      // "MSExcel", "MSExcelX", "Bitmap", "Text", ...
    std::string relation;  // "DOCRA_datasheet", ...
    std::vector<NamedReference> references;
};

// One object of a folder: a subfolder (its name is the subfolder's container
// name, "<folder>:<subfolder>"), a part item (its name is the item id) or
// something else the folder holds (its name as listed).
struct FolderEntry {
    enum Kind { FOLDER, PART_ITEM, OTHER };
    Kind kind = OTHER;
    std::string name;
};

// A file to import as a named reference of a dataset.
struct ReferenceFile {
    std::string type;
    std::string name;
    std::string path;  // the local file
};

}  // namespace PDM
}  // namespace Vemo

// True when KEELFORM_PDM_DIR names a folder.
bool ZANMGR_is_active();
// The session's answer whether product-data management manages its parts
// (ZANMGR_is_active).
bool RTENV_ask_zanmanager_active();

// Names. Each returns 0 or a code; outputs are untouched on failure.
// A command-line part name into its managed file name (host memory).
int ZANMGR_decode_cli_part_file(const char* cli, char** managed);
// A managed file name into its parts; type and name are empty for a part.
int ZANMGR_decode_part_filename(const char* managed, std::string* item, std::string* revision, std::string* type,
                                std::string* name);
// The dataset type under which the store keeps files that go with an item
// revision's model (rule files, data workbooks); the store's peers name
// such files with it, so its text is fixed.
#define ZANMGR_MODEL_DATA_TYPE "datasheet"
// The relation between an item revision and the datasets of its model data
// (data workbooks, profile lists); the store's peers look them up under it.
#define ZANMGR_MODEL_DATA_RELATION "DOCRA_datasheet"
// The managed file name of a file in a dataset (type and name may be empty
// for the part itself), as host memory.
int ZANMGR_encode_part_filename(const char* item, const char* revision, const char* type, const char* name,
                                char** managed);
// A managed file name in its command-line form (host memory).
int ZANMGR_convert_to_cli_name(const char* managed, char** cli);

// Items and revisions.
// A new item of the type with its first revision.
int ZANMGR_create_item(const char* item, const char* itemType, const char* revision);
// A further revision of an item.
int ZANMGR_create_revision(const char* item, const char* revision);
// Deletes an item nothing uses yet, as a command does that made the item
// and then failed: its revisions hold no file (no part file, no dataset), it
// has no revision beside the one it was made with, and no folder lists it.
// Otherwise PDM_ERR_ITEM_IN_USE and nothing is deleted: the store never
// loses a file through it. The item's reserved revisions go with it; the
// number its type's counter gave it is not given again. 0, PDM_ERR_NO_ITEM,
// a name code or PDM_ERR_IO.
int ZANMGR_delete_item(const char* item);
// 0 when the item exists (PDM_ERR_NO_ITEM when not); *itemType its type.
int ZANMGR_ask_part_tag(const char* item, std::string* itemType);
// A unique item id made from the base: "<base>_<n>" with the least n from 1
// that no item has (the collaborative-design unique name of a new part).
// 0 with *item, or the store's code.
int ZANMGR_ask_unique_item_id(const char* base, std::string* item);
// The separator of item and revision in command-line part names ("/").
const char* ZANMGR_ask_part_rev_prefix();
// Makes the loaded part the part of the item's revision "A": the item is
// made (of the default part type, with revision "A") when the store has
// none, and the part takes the name "@DB/<item>/A" (PART_rename_part), so
// that its next save writes it into the store. 0, or the store's or the
// rename's code (nothing renamed then).
int ZANMGR_rename_part_as_item(Vemo::PART_part* part, const char* item);
// The item's revisions in the order they were made.
int ZANMGR_list_part_revisions(const char* item, std::vector<std::string>* revisions);
// The next number of an item type's counter: the type followed by six
// digits ("Plate000001"); each call takes one number.
int ZANMGR_assign_part_number(const char* itemType, std::string* item);

// Datasets of a revision, in the order they were made.
int ZANMGR_list_datasets(const char* item, const char* revision, std::vector<Vemo::PDM::Dataset>* datasets);
// Imports files as named references of a dataset of the revision, making
// the dataset (type, relation) when the revision has none of that name.
// Each file is copied into the store under a temporary name and renamed in,
// so a reader never sees half a file and a failed import leaves the old one.
int ZANMGR_ORVO_import_named_refs(const char* item, const char* revision, const char* relation,
                                  const char* datasetType, const char* datasetName,
                                  const std::vector<Vemo::PDM::ReferenceFile>& files);
// Copies a named reference out of the store into a new file of unique name
// in the folder (the host's temporary folder when null: ZANII_TMP_DIR, else
// TMPDIR, else /tmp), ending in the extension. *localPath (host memory) is
// the file; on failure no file is left.
int ZANMGR_export_named_ref(const char* item, const char* revision, const char* datasetName, const char* refType,
                            const char* refName, const char* folder, const char* extension, char** localPath);
// The host's temporary folder (as above).
std::string ZANMGR_ask_temp_dir();
// The modification time of a local file, or -1.
std::time_t ZANMGR_ask_file_date(const char* path);

// Item types, revisions, new-part settings and folders.
// The item types the store knows: the lines of "<store>/item_types", in
// order (none when the file is missing).
int ZANMGR_ask_item_types_list(std::vector<std::string>* types);
// The type of new parts when none is named: the first known item type, or
// "Item" when the store names none.
int ZANMGR_ask_default_part_type(std::string* itemType);
// Reserves the next revision of the item ("A" .. "Z", "AA", ...): the one
// after the item's revisions and after every revision reserved for it
// before ("<store>/revision_counters/<item>"); each call takes one. The item
// need not exist yet. A type, when given, must be a valid name.
int ZANMGR_assign_part_rev(const char* item, const char* itemType, std::string* revision);
// The number, revision and description the next new part is given (null or
// empty for none); kept for the session.
int ZANMGR_set_new_part_statics(const char* number, const char* revision, const char* description);
int ZANMGR_ask_new_part_statics(std::string* number, std::string* revision, std::string* description);
// Folders of the store ("<store>/folders/<name>"): 0 when the folder
// exists (PDM_ERR_NO_FOLDER when not). A folder inside another is named by
// the names of the folders down to it joined by ":" ("alice:Grids" is
// "<store>/folders/alice/Grids"); each name is checked as a single name. The
// default folder holds new parts; it is kept for the session ("" until one
// is set).
int ZANMGR_find_container(const char* name, std::string* container);
int ZANMGR_set_default_container(const char* container);
int ZANMGR_ask_default_container(std::string* container);

// Folder contents and the user's folders.
// A folder's objects in the folder's order: the lines of
// "<folder>/.contents", each "folder<TAB><name>", "item<TAB><item id>" or
// another kind and a name (listed as FolderEntry::OTHER). A folder without
// the file is empty. A subfolder's own folder must exist (PDM_ERR_NO_FOLDER).
int ZANMGR_list_folder_contents(const char* container, std::vector<Vemo::PDM::FolderEntry>* entries);
// The user of the session: KEELFORM_PDM_USER, else the login name of the
// process; PDM_ERR_NO_USER when neither tells it or it is no valid name.
int ZANMGR_ask_user_id(std::string* user);
// The user's root folder: the folder named by the user id.
int ZANMGR_ask_user_root_folder(std::string* container);

// Part files held in the store.
// The managed part name of an item's part: its last revision
// ("@DB/<item>/<revision>", host memory).
int ZANMGR_convert_part_number_to_name(const char* item, char** managed);
// The file of a managed part ("@DB/<item>/<revision>" names
// "<store>/items/<item>/<revision>/<item>.prt", host memory); a name of a file
// in a dataset is no part (PDM_ERR_NOT_MANAGED_NAME). The file need not exist.
int ZANMGR_decode_part_file_spec(const char* managed, char** fileSpec);
