// Unique identifiers of parts and copies of loaded parts as new part files.
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <set>
#include <string>

#include "part_internal.h"
#include "vemo/attr.h"
#include "vemo/error.h"
#include "vemo/om_undo.h"
#include "vemo/part_copies.h"
#include "vemo/part_file.h"

namespace Vemo {
namespace {

std::string NewUid() {
    std::random_device device;
    char text[33];
    for (int i = 0; i < 4; ++i) std::snprintf(text + 8 * i, 9, "%08x", static_cast<unsigned>(device()));
    return text;
}

// Copies made under an open undo mark, by their undo record: an undo to the
// mark removes the copy's objects first (they were made after the record)
// and then its file.
struct MadeCopy {
    std::string path;
    std::uint32_t partition = 0;  // 0 until the copy is loaded
};
std::map<std::uint64_t, MadeCopy>& CopyFiles() {
    static auto* files = new std::map<std::uint64_t, MadeCopy>;
    return *files;
}

void UndoCopy(std::uint64_t record) {
    auto it = CopyFiles().find(record);
    if (it == CopyFiles().end()) return;
    if (it->second.partition) Part::CloseUndoneCopy(it->second.partition);
    std::remove(it->second.path.c_str());
    CopyFiles().erase(it);
}

void ForgetCopy(std::uint64_t record) { CopyFiles().erase(record); }

// The files of copies not written yet. A part is known by its file: a
// partition number is given again once its part is closed.
std::set<std::string>& UnwrittenCopies() {
    static auto* copies = new std::set<std::string>;
    return *copies;
}

int CopyParticipant() {
    static const int id = OM::OM_register_undo_participant(OM::UndoParticipant{&UndoCopy, &ForgetCopy});
    return id;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

namespace Part {
void EnsureUid(PART_part* part) {
    if (*PartAccess::uid(part)) return;
    OM::OM_set_string(part, PartAccess::uidAttId, NewUid().c_str());
    OM::OM_set_double(part, PartAccess::uidTimeAttId, static_cast<double>(std::time(nullptr)));
}
}  // namespace Part

}  // namespace Vemo

using namespace Vemo;

UString PART_ask_uid(const PART_part* part) { return UString(PartAccess::uid(RequirePart(part))); }

void PART_set_uid_and_date(PART_part* part) {
    PART_part* p = RequirePart(part);
    OM::OM_set_string(p, PartAccess::uidAttId, NewUid().c_str());
    OM::OM_set_double(p, PartAccess::uidTimeAttId, static_cast<double>(std::time(nullptr)));
}

PART_part* PART_ask_part_of_uid(const char* uid) {
    if (!uid || !*uid) return nullptr;
    for (PART_part* p : PART_ask_loaded_parts())
        if (strcasecmp(PartAccess::uid(p), uid) == 0) return p;
    return nullptr;
}

int PART_validate_part_for_creation(const char* fileName) {
    if (!fileName || !*fileName) return PART_ERR_NO_FILE_NAME;
    for (const char* c = fileName; *c; ++c) {
        unsigned char u = static_cast<unsigned char>(*c);
        if (u < 0x20 || u == 0x7f) return PART_ERR_BAD_FILE_NAME;
    }
    std::string leaf = Part::LeafOf(fileName);
    std::size_t dot = leaf.rfind('.');
    if (dot != std::string::npos && dot != 0) leaf = leaf.substr(0, dot);
    if (PART_ask_part_of_name(leaf.c_str()) || PART_ask_part_of_filename(fileName)) return PART_ERR_ALREADY_LOADED;
    if (FileExists(fileName)) return PART_ERR_FILE_EXISTS;
    return 0;
}

int PART_copy_part(const char* sourceFileName, const char* newName, PART_part** copy) {
    if (copy) *copy = nullptr;
    PART_part* source = sourceFileName ? PART_ask_part_of_filename(sourceFileName) : nullptr;
    if (!source) return PART_ERR_INVALID_PART;
    if (!newName || !*newName) return PART_ERR_NO_FILE_NAME;
    std::string path = newName;
    if (path.find('/') == std::string::npos) {
        std::string folder = Part::FolderOf(PART_ask_filename_of_part(source));
        path = (folder == "/" ? folder : folder + "/") + path;
    }
    if (int code = PART_validate_part_for_creation(path.c_str())) return code;
    if (Part::IsPartlyLoaded(source)) Part::LoadRest(source);
    std::uint64_t record = 0;
    if (OM::OM_ask_undo_epoch()) {
        static std::uint64_t next = 0;
        record = ++next;
        CopyFiles()[record].path = path;
        OM::OM_log_undo_record(CopyParticipant(), record);
    }
    PART_part* work = CONTEXT_ask_work_part();
    PART_part* root = CONTEXT_ask_user_root_part_p();
    PART_part* made = nullptr;
    // The copy goes through a scratch file beside the new one and is loaded
    // from it; like a created part, it is written to its own file when it is
    // first saved, so a session that never saves it leaves no file behind.
    const std::string scratch = path + ".copying";
    try {
        PART_FILE_save(PART_ask_partition(source), scratch.c_str(),
                       Attr::GetUserAttributes(OM_ask_object_tag(source)));
        const std::uint32_t partition = PART_FILE_load(scratch.c_str());
        std::remove(scratch.c_str());
        made = AdoptLoadedPart(partition, path.c_str(), false);
    } catch (Error::Exception& e) {
        std::remove(scratch.c_str());
        if (record) CopyFiles().erase(record);
        return e.askCode() ? e.askCode() : PART_ERR_INVALID_PART;
    }
    UnwrittenCopies().insert(PART_ask_filename_of_part(made));
    if (record) CopyFiles()[record].partition = PART_ask_partition(made);
    CONTEXT_set_work_part_quiet(work);
    CONTEXT_set_user_root_part(root);
    if (copy) *copy = made;
    return 0;
}

std::vector<PART_part*> PART_ask_unwritten_copies() {
    std::vector<PART_part*> out;
    for (PART_part* p : PART_ask_loaded_parts()) {
        const std::string file = PART_ask_filename_of_part(p);
        if (!UnwrittenCopies().count(file)) continue;
        if (FileExists(file))
            UnwrittenCopies().erase(file);
        else
            out.push_back(p);
    }
    return out;
}
