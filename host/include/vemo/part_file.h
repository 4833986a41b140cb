// Part files: one SQLite file per part holding every object of one
// object-manager partition.
//
// A save writes the whole partition in one transaction into a temporary file
// of its own next to the target and renames it over the old file only once it
// is complete, so that a crash leaves either the old file or the new one.
// Saves into one folder take turns (an advisory lock on the folder), so that
// two sessions saving one part each end with a whole file; a save removes the
// temporary files of its part that killed saves left behind (no other save
// is at work in the folder while it holds the lock). Every table of the file
// carries a digest of its rows, which a load checks before it makes anything
// of them: a file changed by a single byte is refused as damaged. A save replaces
// nothing but a part file the user may write, and keeps its permissions. A load
// creates the objects through their classes' create callbacks into a new
// partition; a file that cannot be read (not a part file, damaged or
// truncated, written with classes or attributes this session does not know, a
// reference to an object the file does not hold, a value no session writes as
// its classes' load checks find it) is refused with a host error naming the
// file and the problem, and nothing of it stays in memory.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vemo/attr.h"
#include "vemo/om_storage.h"

// Raises PART_ERR_OUTSIDE_REFERENCE for a reference to an object of another
// partition, PART_ERR_NOT_A_PART_FILE when something else than a part file is
// at the path (a folder, a FIFO, a device, a symbolic link, any other file),
// PART_ERR_READ_ONLY for a part file without write permission,
// PART_ERR_IN_USE when another session holds the file (Vemo::Part::FileHold:
// the save holds it for its own time unless this session holds it), and
// PART_ERR_WRITE when the file cannot be written (the text names the folder
// and the reason when the folder is missing or cannot be written); what was
// at the path is then unchanged.
// `partAttributes`, the part's own user attributes, are kept beside the
// objects so that PART_FILE_read_part_attributes reads them without a load.
void PART_FILE_save(std::uint32_t partition, const char* path,
                    const std::vector<Vemo::Attr::UserAttribute>& partAttributes = {});
// The part attributes a save kept in the file, in their order, without
// loading the part: false (and `attributes` untouched) for a part file saved
// before they were kept beside the objects. Raises ERROR_FILE_NOT_FOUND for a
// missing file and PART_ERR_NOT_A_PART_FILE for something else or another
// format.
bool PART_FILE_read_part_attributes(const char* path, std::vector<Vemo::Attr::UserAttribute>* attributes);
// Whether the file at `path` is a part file (of any format version): a
// regular file, not reached through a symbolic link, that SQLite reads as a
// part file. False for anything else and for a file that cannot be read.
bool PART_FILE_holds_part(const char* path);
// What a file of this mode is, for messages: "a folder", "a FIFO"...
const char* PART_FILE_ask_kind_of_file(mode_t mode);
// Whether two names are one file: the same inode when both exist (links and
// other spellings included), else the same normalised absolute path.
bool PART_FILE_same_file(const char* a, const char* b);
// Returns the new partition. Raises ERROR_FILE_NOT_FOUND for a missing file
// and the PART_ERR_ codes of vemo/om.h for a refused one.
std::uint32_t PART_FILE_load(const char* path);

// Loads only the objects of the named classes into a new partition (the
// part's own record, for a part opened partly); the file is checked as a
// whole load checks it. `deferred` receives what the load of the rest needs.
std::uint32_t PART_FILE_load_partial(const char* path, const std::vector<std::string>& classes,
                                     Vemo::OM::Storage::DeferredReferences* deferred);
// Loads the objects a partial load left in the file into its partition and
// fills the references the partial load deferred. Raises as PART_FILE_load
// does, and PART_ERR_DAMAGED for a file that no longer holds the objects the
// partial load read; nothing of the rest stays in memory then.
void PART_FILE_load_rest(const char* path, std::uint32_t partition, const Vemo::OM::Storage::DeferredReferences& earlier);

// Another session holds the part file (Vemo::Part::FileHold); of the block of
// the part codes of vemo/part.h.
enum { PART_ERR_IN_USE = 600014 };

namespace Vemo {
namespace Part {

// A part file held by one session for the whole of its work on it (a journal
// run, from opening the part to saving it), so that two sessions never work on
// one part at once and neither loses the other's change unnoticed. The hold is
// an advisory lock on a file beside the part, the part's name with ".lock"
// (the part itself is replaced by every save, the lock file is not; a name
// too long for the suffix keeps its first 200 characters and a digest of the
// whole name), and one on the part file itself while it exists, which another
// name of the file (a hard link) meets too: another hold of the same part, by
// this process or another, raises PART_ERR_IN_USE at once, naming the file and
// the holding process. A save of the part by this session moves the lock onto
// the file the save made. Every save of a part file takes the hold for its
// own time unless this session holds the file already (PART_FILE_save).
// The lock ends with the hold, or with the process however it ends; a lock
// file a killed process left behind is taken over. A lock file that cannot be
// made (a missing or read-only folder) raises PART_ERR_WRITE naming the
// reason. The part's path is taken with its folder's symbolic links resolved,
// so that two spellings of one part meet the same lock.
class SaveHold;
class FileHold {
public:
    explicit FileHold(const std::string& path);
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    const std::string& LockPath() const { return m_lockPath; }

private:
    friend class SaveHold;
    void release();
    // Locks the file open at `fd`, which a save of this session put in the
    // place of the part, instead of the file it replaced.
    void holdReplacement(int fd);
    std::string m_lockPath;
    int m_fd = -1;      // the lock file's
    int m_fileFd = -1;  // the part file's, while there is one
};

}  // namespace Part
}  // namespace Vemo
