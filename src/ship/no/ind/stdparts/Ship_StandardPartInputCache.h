// What the standard-part builders last evaluated with: the selected objects
// of each selection, the parameter values and the enum choices. Before the
// next evaluation a builder compares its inputs with the cache and records
// the changed ones as dirty inputs, which the inference rules' update
// drivers are matched against.
#pragma once
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ship/no/ind/core/ship_export.h"
#include "vemo/types.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

class KEELFORM_EXPORT StandardPartInputCache {
public:
    StandardPartInputCache();
    StandardPartInputCache(const StandardPartInputCache&) = default;
    StandardPartInputCache& operator=(const StandardPartInputCache&) = default;
    virtual ~StandardPartInputCache();

    // Copies the builder's current inputs into the cache.
    virtual void SynchInput() = 0;
    // Records the inputs that differ from the cache as dirty.
    virtual void CollectDirtyInput() = 0;
    virtual void ResetCache() = 0;

    // Names are kept in lower case; an empty name is never dirty.
    void AddDirtyInput(const UString& name);
    bool IsInputDirty(const UString& name) const;
    // True when some dirty input is not among the names.
    bool IsInputsExcluded(const std::vector<UString>& names) const;
    void ResetDirtyInput();

protected:
    std::unordered_set<std::string> m_dirtyInputs;
};

// The object tags of one selection, in a set.
class KEELFORM_EXPORT StandardPartSelectionCache {
public:
    bool IsSelectionChange(const tag_t* tags, int count) const;
    void UpdateSelection(const tag_t* tags, int count);
    void Clear();
    int Size() const { return static_cast<int>(m_tags.size()); }

private:
    std::set<tag_t> m_tags;
};

class KEELFORM_EXPORT StandardPartItemInputCache : public StandardPartInputCache {
public:
    static constexpr int kObjectSelections = 5;
    static constexpr int kPlaneSelections = 2;

    bool IsSelectionObjsChange(int ordinal, const tag_t* tags, int count) const;
    bool IsSelectionPlanesChange(int ordinal, const tag_t* tags, int count) const;
    void UpdateSelectionObjs(int ordinal, const tag_t* tags, int count);
    void UpdateSelectionPlanes(int ordinal, const tag_t* tags, int count);
    void ResetCache() override;

protected:
    StandardPartSelectionCache m_objects[kObjectSelections];
    StandardPartSelectionCache m_planes[kPlaneSelections];
};

class KEELFORM_EXPORT StandardPartFrameworkInputCache : public StandardPartInputCache {
public:
    StandardPartFrameworkInputCache();

    bool IsParameterChanged(const UString& name, const UString& value) const;
    void UpdateParameter(const UString& name, const UString& value);
    bool IsEnumChanged(int index, const UString& value) const;
    void UpdateEnum(int index, const UString& value);
    void ClearAllParameters();
    void ResetCache() override;

protected:
    std::unordered_map<std::string, UString> m_parameters;
    UString m_enums[2];
};

}  // namespace Ship
}  // namespace Vemo
