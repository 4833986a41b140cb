// Shared by the part service's sources. Not a public header.
#pragma once
#include <memory>
#include <string>

#include "vemo/om.h"
#include "vemo/om_object.h"
#include "vemo/part.h"

namespace Vemo {

struct PartAccess {
    static OM::AttributeId componentsAttId, attributesAttId, layerObjectsAttId, layerNumbersAttId, refSetsAttId,
        unitsAttId, workLayerAttId, enforcePiecePartAttId, uidAttId, uidTimeAttId;
    static void registerClass();
    static OM::TagVla* const& attributes(const PART_part* p) { return p->m_attributes; }
    static OM::TagVla* const& refSets(const PART_part* p) { return p->m_refSets; }
    static OM::TagVla* const& layerObjects(const PART_part* p) { return p->m_layerObjects; }
    static OM::IntVla* layerNumbers(const PART_part* p) { return p->m_layerNumbers; }
    static OM::Utf8StringVla* components(const PART_part* p) { return p->m_components; }
    static int units(const PART_part* p) { return p->m_units; }
    static int workLayer(const PART_part* p) { return p->m_workLayer; }
    static bool enforcePiecePart(const PART_part* p) { return p->m_enforcePiecePart; }
    static const char* uid(const PART_part* p) { return p->m_uid ? p->m_uid : ""; }
};

// Appends a tag to a two-way tag list attribute of the object; `member` is the
// object's member that holds the list (created by the first growth).
void AppendTwoWayTag(OM::Object* object, const OM::AttributeId& list, OM::TagVla* const& member, tag_t value);

// The part of an object, raising PART_ERR_NOT_IN_PART when it has none.
PART_part* RequirePartOf(tag_t object);
PART_part* RequirePart(const PART_part* part);
// The characters of a stored string, empty for none.
inline const char* CharsOf(const OM::Utf8String& s) { return s.GetChars() ? s.GetChars() : ""; }
// Takes one entry of the name out of the part's component names.
void RemoveComponentName(PART_part* part, const char* childName);

// The parent's list of component names: one entry of the name replaced by
// another, or removed (nothing when the name is not listed).
void ASSY_rename_component_entry(PART_part* parent, const char* from, const char* to);
void ASSY_remove_component_entry(PART_part* parent, const char* name);

// Makes the part of a freshly loaded partition a part of the session (its
// file name recorded); raises, closing the partition, when it holds no part
// or a part of the same name is loaded. The part becomes the work part when
// `becomeWork` is true.
PART_part* AdoptLoadedPart(std::uint32_t partition, const char* path, bool becomeWork);

namespace Part {
class FileHold;
// The hold a save of a part file works under (part_hold.cpp): none of its own
// when this session holds the file already (by its name, or another name of
// the same file), else a FileHold of the file for the save alone, which
// raises PART_ERR_IN_USE when another session holds it.
class SaveHold {
public:
    explicit SaveHold(const std::string& target);
    ~SaveHold();
    SaveHold(const SaveHold&) = delete;
    SaveHold& operator=(const SaveHold&) = delete;
    // The save put the file open at `fd` in the target's place: this
    // session's hold of the target holds the new file from now on.
    void Replaced(int fd);

private:
    FileHold* m_session = nullptr;
    std::unique_ptr<FileHold> m_own;
};

// The folder of a file path: "." for a bare file name, "/" for a file at the
// root.
std::string FolderOf(const std::string& path);
// Raises PART_ERR_BAD_FILE_NAME for a path holding a NUL or another control
// character.
void CheckFileName(const std::string& path);
// The file name of a path without its folder.
std::string LeafOf(const std::string& path);

// Gives a part without a unique identifier one (part_copy.cpp).
void EnsureUid(PART_part* part);
// Takes a part copied after an undo mark out of the session while an undo
// to that mark runs (nothing else of the log is lost).
void CloseUndoneCopy(std::uint32_t partition);

// Partly loaded parts (part_load.cpp).
bool IsPartlyLoaded(const PART_part* part);
void ForgetPartialLoad(const PART_part* part);
// Drops the index of the part's user attributes by owner (the part closes).
void ForgetAttributeIndex(const PART_part* part);
// Drops the index of the part's layer list (the part closes or its file's
// references are filled in).
void ForgetLayerIndex(const PART_part* part);
// Loads a partly loaded part fully; raises the failure, leaving the part as
// it was.
void LoadRest(PART_part* part);

// The object of a tag when it is of exactly that class, else null.
template <typename T>
T* ObjectOfClass(tag_t tag, int classId) {
    OM::Object* o = tag ? OM::TAG_ask_pointer_of_tag(tag) : nullptr;
    return o && o->GetClassId() == classId ? static_cast<T*>(o) : nullptr;
}
}  // namespace Part

}  // namespace Vemo
