// The host's list object of automation: an ordered list of objects (row
// builders of a frame builder, for instance) that a builder owns and that
// dialogs and journals fill through the automation class "ObjectList"
// (method Append, property Length) and its template classes
// ("Features.ShipDesign.TransFrameListItemBuilderList" and the like). The
// list is stored with its part and undone with it; an item that is deleted
// leaves the list.
#pragma once
#include <functional>
#include <vector>

#include "vemo/om_attribute.h"
#include "vemo/om_vla.h"

namespace Vemo {
class PART_part;
struct ListAccess;

class UICOMPJA_list : public OM::TaggedObject {
public:
    void Append(tag_t item);
    int GetCount() const;
    // Raises OM's index error outside 0 .. count-1.
    tag_t GetItem(int index) const;
    std::vector<tag_t> GetItems() const;
    // Replaces the items (same objects in another order, or others).
    void SetItems(const std::vector<tag_t>& items);
    // Sorts the items in place; `before(a, b)` is true when a comes first.
    // Equal items keep their order.
    void Sort(const std::function<bool(tag_t, tag_t)>& before);
    void Clear();

    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    UICOMPJA_list(int classId, void* context) : TaggedObject(classId, context) {}
    ~UICOMPJA_list() override;

private:
    friend struct ListAccess;
    OM::TagVla* m_items = nullptr;  // two-way
};

extern int UICOMPJA_listClassId;

// A new empty list in the part (the work part for null).
UICOMPJA_list* UICOMPJA_list_create(PART_part* part);

// The factory builders call for their lists: a new empty list in the part
// (the work part for null).
class UICOMPJA_listFactory {
public:
    static UICOMPJA_list* object(PART_part* part);
};

class SC_collector;
class EXP_expression;

// One item of a list of offset boundaries ("ExpressionCollectorSet"): a face
// collector, an offset-distance expression and a flip flag. The item refers
// to its collector and expression; the builder that owns the list decides
// when they go.
class UICOMPJA_expression_collector_set : public OM::TaggedObject {
public:
    SC_collector* GetCollector() const { return m_collector; }
    void SetCollector(SC_collector* collector);
    EXP_expression* GetExpression() const { return m_expression; }
    void SetExpression(EXP_expression* expression);
    bool GetFlip() const { return m_flip; }
    void SetFlip(bool flip);

    static OM::Object* Create(void* memory, int classId, void* context);

protected:
    UICOMPJA_expression_collector_set(int classId, void* context) : TaggedObject(classId, context) {}
    ~UICOMPJA_expression_collector_set() override;

private:
    friend struct ListAccess;
    SC_collector* m_collector = nullptr;
    EXP_expression* m_expression = nullptr;
    bool m_flip = false;
};

extern int UICOMPJA_expression_collector_setClassId;

// A new item in the part (the work part for null) with an empty face
// collector and the offset expression "0" in the part's length unit.
UICOMPJA_expression_collector_set* UICOMPJA_expression_collector_set_create(PART_part* part);

}  // namespace Vemo

// The journalled "ObjectList" calls Append(object) and Clear() for code that
// fills a list the way a dialog does. Each returns 0 or the code of its failure.
int XJA_OBJECT_LIST_append(void* list, tag_t object);
int XJA_OBJECT_LIST_clear(void* list);
