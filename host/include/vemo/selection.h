// Selections: the objects a user (or a journal) picked for a builder input.
// A single selection holds one object, a selection list holds objects in the
// order they were picked, each once. Both are sub-objects that a builder
// owns; their changes are logged for undo and stored with the part.
#pragma once
#include <vector>

// A selection filter: the host entity type, subtype and detailed type an
// object must have to be picked.
struct SEL_filter_triple_s {
    int type;
    int subtype;
    int detail;
};

#include "vemo/om.h"

namespace Vemo {

class SELECT_OBJECT : public OM::SubObject {
public:
    tag_t GetValue() const { return m_object; }
    // Null clears the selection.
    void SetValue(tag_t object);

    static OM::Object* Create(void* memory, int classId, void* context);
    static OM::AttributeId m_objectAttId;

protected:
    SELECT_OBJECT(int classId, void* context) : SubObject(classId, context) {}
    ~SELECT_OBJECT() override;

private:
    friend struct SelectionRegistration;
    tag_t m_object = NULL_TAG;
};

class SELECT_OBJECT_list : public OM::SubObject {
public:
    int GetSize() const { return m_objects ? m_objects->GetCount() : 0; }
    tag_t GetObject(int index) const;
    // The selected objects in selection order; objects deleted since they
    // were picked are left out.
    std::vector<tag_t> GetObjects() const;
    bool Contains(tag_t object) const;
    // False when the object is null or selected already.
    bool Add(tag_t object);
    // False when the object was not selected.
    bool Remove(tag_t object);
    void Clear();

    static OM::Object* Create(void* memory, int classId, void* context);
    static OM::AttributeId m_objectsAttId;

protected:
    SELECT_OBJECT_list(int classId, void* context) : SubObject(classId, context) {}
    ~SELECT_OBJECT_list() override;

private:
    friend struct SelectionRegistration;
    OM::TagVla* m_objects = nullptr;
};

extern int SELECT_OBJECTClassId;
extern int SELECT_OBJECT_listClassId;

// New empty selections in the current partition.
SELECT_OBJECT* SELECT_create_object();
SELECT_OBJECT_list* SELECT_create_object_list();

class PART_part;
// The factory builders call for their selections: a new empty selection in
// the part (the work part for null, the current partition without one).
class SELECT_OBJECTFactory {
public:
    static SELECT_OBJECT* Create(PART_part* part);
};

}  // namespace Vemo
