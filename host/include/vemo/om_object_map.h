// Session maps between objects, kept by tag: one object to one object, and
// one object to the objects gathered under it in the order they were added.
// Tools that walk a structure's pieces build them once and look up each
// selected object in constant time, instead of scanning the pieces again.
#pragma once
#include <unordered_map>
#include <vector>

#include "vemo/types.h"

namespace Vemo {

class OM_object_map {
public:
    // Sets the key's value; a null key is ignored.
    void Insert(tag_t key, tag_t value) {
        if (key) m_entries[key] = value;
    }
    // The key's value; NULL_TAG when the key has none.
    tag_t Find(tag_t key) const {
        const auto it = m_entries.find(key);
        return it == m_entries.end() ? NULL_TAG : it->second;
    }
    bool Contains(tag_t key) const { return m_entries.count(key) != 0; }
    bool Remove(tag_t key) { return m_entries.erase(key) != 0; }
    void Clear() { m_entries.clear(); }
    int Count() const { return static_cast<int>(m_entries.size()); }

private:
    std::unordered_map<tag_t, tag_t> m_entries;
};

class OM_one2many_object_map {
public:
    // Adds the value under the key unless it is there already; a null key
    // or value is ignored.
    void Insert(tag_t key, tag_t value) {
        if (!key || !value) return;
        std::vector<tag_t>& values = m_entries[key];
        for (tag_t v : values)
            if (v == value) return;
        values.push_back(value);
    }
    // The values of the key in the order they were added; empty for none.
    const std::vector<tag_t>& Find(tag_t key) const {
        static const std::vector<tag_t> none;
        const auto it = m_entries.find(key);
        return it == m_entries.end() ? none : it->second;
    }
    bool Contains(tag_t key) const { return m_entries.count(key) != 0; }
    bool Remove(tag_t key) { return m_entries.erase(key) != 0; }
    void Clear() { m_entries.clear(); }
    int Count() const { return static_cast<int>(m_entries.size()); }
    // The keys, in no particular order.
    std::vector<tag_t> Keys() const {
        std::vector<tag_t> keys;
        keys.reserve(m_entries.size());
        for (const auto& entry : m_entries) keys.push_back(entry.first);
        return keys;
    }

private:
    std::unordered_map<tag_t, std::vector<tag_t>> m_entries;
};

}  // namespace Vemo
