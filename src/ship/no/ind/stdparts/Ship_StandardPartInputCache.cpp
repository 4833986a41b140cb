// The standard-part builders' memory of their last evaluated inputs.
#include "ship/no/ind/stdparts/Ship_StandardPartInputCache.h"

#include <strings.h>

#include <algorithm>
#include <cctype>

#include "ship/no/ind/stdparts/Ship_StdPartUtils.h"

namespace Vemo {
namespace Ship {

namespace {

// Remembers the inputs a standard part was last evaluated with and tells whether new ones differ
// from them. Selections are held as sets of tags, parameter values in a table, and two enum
// choices as strings. The change queries leave the cache as it is, so a caller has to store the
// new inputs with the matching update call. Dirty names are a separate set: neither ResetCache
// here touches them, and they stay until ResetDirtyInput. Dirty names and parameter names pass
// through the same lower-casing, so lookups ignore case.
std::string InputCacheKey(const UString& name) {
    std::string key = name.str();
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

// Small tables: the dialog has a handful of inputs at a time.
template <class Table>
void ShrinkInputTable(Table& table) {
    // The clear comes first because a rehash cannot go below the buckets its held elements need;
    // an emptied table can shrink.
    table.clear();
    table.max_load_factor(1.0f);
    table.rehash(2);
}

}  // namespace

StandardPartInputCache::StandardPartInputCache() { ShrinkInputTable(m_dirtyInputs); }

StandardPartInputCache::~StandardPartInputCache() = default;

void StandardPartInputCache::AddDirtyInput(const UString& name) {
    if (name.empty()) return;
    m_dirtyInputs.insert(InputCacheKey(name));
}

bool StandardPartInputCache::IsInputDirty(const UString& name) const {
    if (name.empty()) return false;
    return m_dirtyInputs.count(InputCacheKey(name)) != 0;
}

bool StandardPartInputCache::IsInputsExcluded(const std::vector<UString>& names) const {
    // Compares counts instead of searching the set: with a and b dirty, the names A and c give 1
    // against 2, so the result is true. With nothing dirty it is false. The count relies on names
    // that differ in more than case.
    std::size_t dirty = 0;
    for (const UString& n : names)
        if (IsInputDirty(n)) ++dirty;
    return dirty != m_dirtyInputs.size();
}

void StandardPartInputCache::ResetDirtyInput() { ShrinkInputTable(m_dirtyInputs); }

bool StandardPartSelectionCache::IsSelectionChange(const tag_t* tags, int count) const {
    // With equal counts and distinct tags, finding each new tag in the set proves both selections
    // equal, whatever their order.
    if (count != Size()) return true;
    if (count == 0) return false;
    for (int i = 0; i < count; ++i)
        if (!m_tags.count(tags[i])) return true;
    return false;
}

void StandardPartSelectionCache::UpdateSelection(const tag_t* tags, int count) {
    m_tags.clear();
    for (int i = 0; i < count; ++i) m_tags.insert(tags[i]);
}

void StandardPartSelectionCache::Clear() { m_tags.clear(); }

bool StandardPartItemInputCache::IsSelectionObjsChange(int ordinal, const tag_t* tags, int count) const {
    // An ordinal out of range is reported as unchanged, and the update methods ignore it in the
    // same way.
    if (ordinal < 0 || ordinal >= kObjectSelections) return false;
    return m_objects[ordinal].IsSelectionChange(tags, count);
}

bool StandardPartItemInputCache::IsSelectionPlanesChange(int ordinal, const tag_t* tags, int count) const {
    if (ordinal < 0 || ordinal >= kPlaneSelections) return false;
    return m_planes[ordinal].IsSelectionChange(tags, count);
}

void StandardPartItemInputCache::UpdateSelectionObjs(int ordinal, const tag_t* tags, int count) {
    if (ordinal >= 0 && ordinal < kObjectSelections) m_objects[ordinal].UpdateSelection(tags, count);
}

void StandardPartItemInputCache::UpdateSelectionPlanes(int ordinal, const tag_t* tags, int count) {
    if (ordinal >= 0 && ordinal < kPlaneSelections) m_planes[ordinal].UpdateSelection(tags, count);
}

void StandardPartItemInputCache::ResetCache() {
    for (auto& s : m_objects) s.Clear();
    for (auto& s : m_planes) s.Clear();
}

StandardPartFrameworkInputCache::StandardPartFrameworkInputCache() { ShrinkInputTable(m_parameters); }

bool StandardPartFrameworkInputCache::IsParameterChanged(const UString& name, const UString& value) const {
    // The picture of the type is no input of any rule.
    if (!strcasecmp(name.utf8_str(), "BITMAP")) return false;
    auto it = m_parameters.find(InputCacheKey(name));
    // A name not stored yet counts as changed, so after a clear each parameter but the bitmap is
    // seen as new.
    if (it == m_parameters.end()) return true;
    return !SHIP_STDPART_UTILS_are_values_equals(value, it->second);
}

void StandardPartFrameworkInputCache::UpdateParameter(const UString& name, const UString& value) {
    std::string key = InputCacheKey(name);
    // Emplace leaves an existing entry untouched, so the old value has to be erased first.
    m_parameters.erase(key);
    m_parameters.emplace(std::move(key), value);
}

bool StandardPartFrameworkInputCache::IsEnumChanged(int index, const UString& value) const {
    if (index < 0 || index >= 2) return false;
    return strcasecmp(value.utf8_str(), m_enums[index].utf8_str()) != 0;
}

void StandardPartFrameworkInputCache::UpdateEnum(int index, const UString& value) {
    if (index >= 0 && index < 2) m_enums[index] = value;
}

void StandardPartFrameworkInputCache::ClearAllParameters() {
    ShrinkInputTable(m_parameters);
    m_enums[0] = UString();
    m_enums[1] = UString();
}

void StandardPartFrameworkInputCache::ResetCache() { ClearAllParameters(); }

}  // namespace Ship
}  // namespace Vemo
