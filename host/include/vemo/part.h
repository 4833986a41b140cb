// Parts: the host's documents. A part is one object-manager partition holding
// a PART_part root object and everything created in it (features,
// expressions, attributes, reference sets...); saving writes the partition to
// the part's file, opening loads it back.
//
// The session keeps a work part (where new objects go: the object manager's
// current partition follows it) and the user's root part (the top of the
// assembly being shown). Components make an assembly: a part lists the files
// of its child parts; a child is in the assembly while it is loaded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vemo/om_attribute.h"
#include "vemo/om_vla.h"
#include "vemo/ustring.h"

namespace Vemo {

class PART_part : public OM::TaggedObject {
public:
    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    PART_part(int classId, void* context) : TaggedObject(classId, context) {}
    ~PART_part() override;

private:
    friend struct PartAccess;
    OM::Utf8StringVla* m_components = nullptr;  // child part names
    OM::TagVla* m_attributes = nullptr;         // user attributes of the part's objects
    OM::TagVla* m_layerObjects = nullptr;
    OM::IntVla* m_layerNumbers = nullptr;
    OM::TagVla* m_refSets = nullptr;
    int m_units = 0;
    int m_workLayer = 1;
    bool m_enforcePiecePart = false;
    char* m_uid = nullptr;   // the part's unique identifier
    double m_uidTime = 0;    // when it was given, seconds since 1970
};

extern int PART_partClassId;

namespace Part {
// The ship module's root object, registered once by the module's start-up.
void RegisterShipModuleRoot(OM::TaggedObject* root);
OM::TaggedObject* AskShipModuleRoot();
}  // namespace Part

}  // namespace Vemo

using Vemo::PART_part;

// Host codes of parts (block 600000..600999).
enum {
    PART_ERR_BASE = 600000,
    PART_ERR_NO_PART_IN_FILE = 600001,
    PART_ERR_ALREADY_LOADED = 600002,
    PART_ERR_READ_ONLY = 600003,
    PART_ERR_BAD_LAYER = 600004,
    PART_ERR_NOT_IN_PART = 600005,
    PART_ERR_LOCKED_ATTRIBUTE = 600006,
    PART_ERR_INVALID_PART = 600007,
    PART_ERR_LINKED_COPY = 600008,  // a body that is a linked copy of the body it is to work against
    PART_ERR_NO_FILE_NAME = 600009,
    PART_ERR_BAD_FILE_NAME = 600010,
    PART_ERR_CATEGORY_EXISTS = 600011,
    PART_ERR_UNITS = 600012,  // a part of other units than the one it would go into
    PART_ERR_FILE_EXISTS = 600013,  // a new part's file name names a file already there
    // 600014 is PART_ERR_IN_USE (vemo/part_file.h)
    PART_ERR_REF_SET_EXISTS = 600015,
    PART_ERR_NO_REF_SET = 600016  // a component asked to show a reference set its part does not have
};

// Units of a part: PART_ask_units gives 1 for inch parts and 2 for millimetre
// parts (0 for no part).
enum { PART_UNITS_ENGLISH = 1, PART_UNITS_METRIC = 2 };

// Layers 1..256 are the user's; 257..271 are the host's own for construction
// objects kept out of sight (257 is where hidden objects go).
enum { PART_LAYER_FIRST = 1, PART_LAYER_LAST_USER = 256, PART_LAYER_HIDDEN = 257, PART_LAYER_LAST = 271 };

// --- Parts -------------------------------------------------------------------
// File names: a name holding a NUL or another control character (C0, DEL or
// C1) is refused with PART_ERR_BAD_FILE_NAME, never cut or written. The forms
// taking a std::string see the whole name, as a journal or a dialog hands it
// over, NUL bytes included.
//
// A new empty part; it becomes the work part, and the user's root part when
// there is none. The file is written on the first save. Raises
// PART_ERR_ALREADY_LOADED when a part of the same name is loaded.
PART_part* PART_create_part(const char* path, int units);
PART_part* PART_create_part(const std::string& path, int units);
// Loads a part file (returns the loaded part when the file is loaded
// already); it becomes the work part, and the user's root part when there is
// none. Raises for a missing or unreadable file; nothing stays loaded then.
PART_part* PART_open(const char* path);
PART_part* PART_open(const std::string& path);
// Writes the part to its file (one transaction); refuses read-only parts, and
// replaces nothing at the path but a part file the user may write
// (vemo/part_file.h).
void PART_save(PART_part* part);
// Writes the part to another file, which becomes its file.
void PART_save_as(PART_part* part, const char* path);
void PART_save_as(PART_part* part, const std::string& path);
// Unloads the part: the start-delete callbacks run first; the part stops
// being the work part or the root part. Discards the undo log.
void PART_close(PART_part* part);
void PART_close_all();

std::vector<PART_part*> PART_ask_loaded_parts();
// The loaded parts holding a live object of exactly the class (not its
// subclasses), in the order of PART_ask_loaded_parts, found from the object
// manager's index without asking every loaded part.
std::vector<PART_part*> PART_ask_loaded_parts_holding(int classId);
// The same for a live object of the class or of any class below it.
std::vector<PART_part*> PART_ask_loaded_parts_holding_kind(int classId);
PART_part* PART_ask_part_of_object(tag_t object);  // null for objects of no part
std::uint32_t PART_ask_partition(const PART_part* part);
int PART_ask_units(const PART_part* part);
// Kernel metres per length unit of the part (a millimetre for no part): part
// lengths times the scale are kernel lengths.
double PART_ask_kernel_scale(const PART_part* part);
const char* PART_ask_filename_of_part(const PART_part* part);
// The part's name: its file name without folders and extension. Foreign
// expression names use it.
Vemo::UString PART_ask_name(const PART_part* part);

// Parts named by a service that manages them rather than by a path (product-
// data management: "@DB/<item>/<revision>"). The service resolves such a name
// into the file that holds the part and the part's name: 0 with both, a code
// of its own for a name it manages but cannot resolve (inactive, no such
// item), or -1 for a name that is none of its own. Opening, loading and saving
// a part by such a name read and write the file it resolves to; the part keeps
// the managed name as its file name.
typedef int (*PART_managed_name_resolver_t)(const char* name, std::string* file, std::string* partName);
void PART_set_managed_name_resolver(PART_managed_name_resolver_t resolver);
// The file a part name or path stands for: a managed name's file, else the
// path itself. Raises the resolver's code for a managed name it cannot resolve.
std::string PART_ask_stored_file(const char* name);
PART_part* PART_ask_part_of_name(const char* name);
PART_part* PART_ask_part_of_filename(const char* path);
// The display form of a file name: kind 1 is the name without folders.
Vemo::UString PART_name_for_display(const char* fileName, int kind);

// False for no part and for a partly loaded one (vemo/part.h, "Partly
// loaded parts").
bool PART_is_fully_loaded(const PART_part* part);
// Whether the part has changes its file does not hold: an object of it made,
// changed or deleted since it was created, loaded or last saved
// (OM_ask_partition_changed).
bool PART_has_unsaved_changes(const PART_part* part);
bool PART_is_read_only(const PART_part* part);
void PART_set_read_only(PART_part* part, bool readOnly);
// Whether the part's file (or, before the first save, its folder) is writable.
bool PART_can_write_file(const PART_part* part);
bool PART_ask_enforce_piece_part(const PART_part* part);
void PART_set_enforce_piece_part(PART_part* part, bool enforce);

// Runs when a part starts to be unloaded, with the part's tag.
typedef void (*PART_delete_part_cb_t)(tag_t part, void* client);
int PART_add_start_delete_part_cb(PART_delete_part_cb_t callback, void* client);
void PART_remove_start_delete_part_cb(int id);

// --- Unique identifiers and copies ------------------------------------------
// Every part has a unique identifier, given when it is created (or, for a
// file saved before parts had one, when it is loaded) and kept in its file.
// A copy keeps its source's until it is given one of its own.
Vemo::UString PART_ask_uid(const PART_part* part);
// Gives the part a new unique identifier and records when (logged for undo).
void PART_set_uid_and_date(PART_part* part);
// The loaded part with the identifier (letter case ignored), or null.
PART_part* PART_ask_part_of_uid(const char* uid);
// Whether a new part could be created under the file name: 0, or
// PART_ERR_NO_FILE_NAME (none), PART_ERR_BAD_FILE_NAME (a control
// character), PART_ERR_ALREADY_LOADED (a loaded part of that name) or
// PART_ERR_FILE_EXISTS (a file at that path). A name without a folder is
// taken in the current folder.
int PART_validate_part_for_creation(const char* fileName);
// Copies the loaded part of the file `sourceFileName` into a new part file
// and loads the copy, which becomes neither the work part nor the root part.
// A `newName` without a folder is put in the source's folder. 0 with the
// copy, or the failure's code with nothing made and no file written:
// PART_ERR_INVALID_PART (no such loaded part) or a code of
// PART_validate_part_for_creation for the new file's path. A copy made while
// an undo mark is open is taken back by an undo to that mark: it leaves the
// session and its file is removed.
int PART_copy_part(const char* sourceFileName, const char* newName, PART_part** copy);
// Unloads a part as PART_close does, with or without running the
// start-delete callbacks. The part's file stays.
void PART_unload_single_part(PART_part* part, bool runCallbacks);

// --- Work part and assembly --------------------------------------------------
PART_part* CONTEXT_ask_work_part();
// Changes the work part and then runs the change callbacks (also when the
// part is the work part already).
void CONTEXT_set_work_part(PART_part* part);
// The same without callbacks.
void CONTEXT_set_work_part_quiet(PART_part* part);
typedef void (*CONTEXT_chg_work_part_cb_t)(PART_part* previous, PART_part* current, void* client);
int CONTEXT_add_chg_work_part_cb(CONTEXT_chg_work_part_cb_t callback, void* client);
void CONTEXT_remove_chg_work_part_cb(int id);
PART_part* CONTEXT_ask_user_root_part_p();
void CONTEXT_set_user_root_part(PART_part* part);

// Adds a component: the child is named by its part name (loaded or not).
void ASSY_add_component(PART_part* parent, const char* childName);
std::vector<Vemo::UString> ASSY_ask_component_names(const PART_part* parent);
// The loaded parts of the components, in order; unloaded ones are skipped.
std::vector<PART_part*> ASSY_ask_child_parts(const PART_part* parent);
// Whether the part is the root or lies below it through loaded components.
bool ASSY_is_in_assembly(const PART_part* part, const PART_part* root);

// --- Partly loaded parts -----------------------------------------------------
// A part opened partly is in the session with its own record only: its name,
// units, component names, components and reference sets (their members not
// yet). Its other objects (features, bodies, expressions, attributes...) stay
// in its file until the part is loaded fully, which reads them into the part
// already in the session: the tags handed out for the part, its components
// and its occurrences stay valid. Saving a partly loaded part loads it fully
// first, so that a save never drops what was not read.

// How PART_open_assembly opens the component parts.
enum { PART_COMPONENTS_NOT_LOADED = 0, PART_COMPONENTS_PARTLY_LOADED = 1, PART_COMPONENTS_FULLY_LOADED = 2 };

// The outcome of loading parts, one entry a part in the order asked; the
// caller releases it with PART_free_load_status.
struct PART_load_status_s {
    bool failed = false;             // some part could not be loaded
    int n_parts = 0;
    char** file_names = nullptr;     // the parts' files
    int* statuses = nullptr;         // 0 for loaded, else the host's code of the failure
};

// Opens the part as PART_open does (it becomes the work part) and then the
// parts of its components, down the assembly, as `componentLoading` says. A
// component's part is looked for as "<part name>.prt" in the folder of its
// parent part's file; a part of that name loaded already is used as it is.
// A component part that cannot be opened (no file, an unreadable file) stays
// out of the session and out of the assembly; `status` (may be null) lists
// every component part tried, with its code. Raises when the part itself
// cannot be opened.
PART_part* PART_open_assembly(const char* path, int componentLoading, PART_load_status_s* status);
// Loads the partly loaded parts among `parts` fully; fully loaded parts are
// left as they are (status 0). A part whose file is gone or cannot be read
// keeps its partly loaded state, nothing of the file read, and gets the
// failure's code (a null or unloaded part: PART_ERR_INVALID_PART). `status`
// is always filled and must be released by the caller.
void PART_ensure_parts_fully_loaded(int count, PART_part* const* parts, PART_load_status_s* status);
void PART_free_load_status(PART_load_status_s* status);
// Opens the part fully without making it the work part and without running
// the work-part callbacks (it becomes the user's root part only when there is
// none, as any open does). A part of that file loaded already is returned as
// it is. When the file cannot be opened it returns null, nothing of the file
// stays in memory, and `status` (always filled, released by the caller)
// holds the file with the failure's code.
PART_part* PART_open_quiet(const char* path, PART_load_status_s* status);
// Whether the path names a file of the type parts are kept in (the name ends
// in ".prt", any case), whether or not such a file exists.
bool PART_is_part_file_type(const char* path);
// PART_ask_part_attrs_in_file (vemo/attr.h) reads a part file's part
// attributes without opening it.

// --- Layers -------------------------------------------------------------------
// Objects start on layer 1. Raises PART_ERR_BAD_LAYER outside 1..271 and
// PART_ERR_NOT_IN_PART for objects of no part.
void PART_set_layer(tag_t object, int layer);
int PART_ask_layer(tag_t object);
int PART_ask_work_layer(const PART_part* part);
void PART_set_work_layer(PART_part* part, int layer);  // user layers only

// Layer categories: named sets of user layers with a description, stored with
// the part. The mask has one bit per user layer: bit (layer - 1) % 32 of word
// (layer - 1) / 32.
enum { LAYER_MASK_WORDS = 8 };
// Raises PART_ERR_CATEGORY_EXISTS for a name in use (names compare exactly).
tag_t LAYER_create_category(PART_part* part, const char* name, const unsigned int mask[LAYER_MASK_WORDS],
                            const char* description);
tag_t LAYER_ask_category_tag(const PART_part* part, const char* name);  // NULL_TAG when none
// The part's categories, by name.
std::vector<tag_t> LAYER_ask_categories(const PART_part* part);
// False for a tag that is no category.
bool LAYER_ask_category_info(tag_t category, std::string* name, unsigned int mask[LAYER_MASK_WORDS],
                             std::string* description);
// States of the user layers, stored with the part and undone with it: hidden
// (neither shown nor selectable), selectable (shown and selectable, what every
// layer starts as) or visible (shown only).
enum { LAYER_STATE_HIDDEN = 0, LAYER_STATE_SELECTABLE = 1, LAYER_STATE_VISIBLE = 2 };
// The 256 states, layer 1 first.
void LAYER_ask_all_states(const PART_part* part, int states[PART_LAYER_LAST_USER]);
// Applies the 256 states; raises PART_ERR_BAD_LAYER for a value that is no
// state, changing nothing.
void LAYER_set_all_states(PART_part* part, const int states[PART_LAYER_LAST_USER]);
// The work part's layer states as the two global masks the display keeps:
// bit (layer % 32) of word (layer / 32) is set in the selectable mask for a
// selectable layer, and in the visible mask for a layer that is shown
// (selectable or visible). Bits of layer 0 and of layers above 256 stay
// clear. Raises PART_ERR_INVALID_PART without a work part.
enum { LAYER_GLOBAL_MASK_WORDS = 9 };
void LAYER_ask_global_masks(unsigned int selectable[LAYER_GLOBAL_MASK_WORDS],
                            unsigned int visible[LAYER_GLOBAL_MASK_WORDS]);
// Applies the two masks to the work part's user layers: a layer whose
// selectable bit is set becomes selectable, else one whose visible bit is set
// visible, else hidden. The work layer stays selectable whatever its bits.
void LAYER_apply_global_masks(const unsigned int selectable[LAYER_GLOBAL_MASK_WORDS],
                              const unsigned int visible[LAYER_GLOBAL_MASK_WORDS]);

// --- Reference sets -------------------------------------------------------
// Names compare exactly. Raises PART_ERR_REF_SET_EXISTS for a name in use.
tag_t PART_create_ref_set(PART_part* part, const char* name, const double origin[3], const double matrix[9]);
tag_t OCC_find_ref_set_by_name(const PART_part* part, const char* name);  // NULL_TAG when none
void OCC_delete_ref_set(tag_t refSet);
std::vector<tag_t> PART_ask_ref_sets(const PART_part* part);
Vemo::UString REFSET_ask_name(tag_t refSet);
// A reference set gathers what a part shows: parts, expressions and reference
// sets are refused (ERROR_INVALID_ARGUMENT, nothing added); tag 0 and members
// already held are passed over.
void REFSET_add_members(tag_t refSet, int count, const tag_t* members);
void REFSET_remove_members(tag_t refSet, int count, const tag_t* members);
std::vector<tag_t> REFSET_ask_members(tag_t refSet);
// Members picked by a selector, in member order: every member, feature
// records and what features made alike (31), or the members of body type,
// bodies and their faces and edges (1). ERROR_INVALID_ARGUMENT for another
// selector.
enum { REFSET_SELECT_BODIES = 1, REFSET_SELECT_ALL = 31 };
std::vector<tag_t> REFSET_ask_members_by_selector(tag_t refSet, int selector);
// The reference sets of the object's part that hold it.
std::vector<tag_t> REFSET_ask_sets_of_object(tag_t object);

// --- Entity types -------------------------------------------------------------
// The class the host creates for a reference-manager entity of a type and
// subtype.
void RM_set_type_class_mapping(int type, int subtype, int classId, const void* extra);
int RM_ask_type_class_mapping(int type, int subtype);  // 0 when unmapped
struct RM_type_class_mapping_s {
    int type;
    int subtype;
    int classId;
};
std::vector<RM_type_class_mapping_s> RM_ask_type_class_mappings();

// --- Parts by name -------------------------------------------------------------
// The loaded part whose file name is exactly the text; null when none is.
PART_part* PART_is_exact_part_loaded(const char* fileName);
// The loaded part whose file is the file at `path` as PART_FILE_same_file
// tells (another spelling, a hard link, a path through a linked folder, or
// the place where a part not yet saved will write its file); the first by
// partition when several are, null when none is. The parts are found by
// their file's inode and resolved place as they were when each was last
// created, opened, saved or renamed in the session, and then compared as
// their files are now: a part's file that another program has since
// replaced and that `path` reaches by another way, or a folder link it has
// since moved, goes unseen.
PART_part* PART_ask_part_of_file(const char* path);
// Whether a part of that file name, or else of that part name, is loaded: 0
// not loaded, 1 partly loaded, 2 fully loaded.
int PART_is_part_loaded_tol(const char* name);
// The folder of the part's file (host memory, SM_free); null for no part.
char* PART_get_part_directory(const PART_part* part);
