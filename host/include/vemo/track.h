// Labelled output of curve features: a table of the curves (or points) a
// feature made, each with where it came from, so that the next update can
// find the same curve again and keep its tag.
//
// A label is a `TRACK_origination`: one or two source tags, an index among
// the curves of that source and a flag. The table, its entities and their
// originations are sub-objects stored with the part and undone with it.
// The labelling manager matches a new table against the old one: an old
// curve whose label equals a new one takes the new geometry and stays in the
// model; the new curve is deleted; old curves that nothing matches are put
// to sleep for the owner to remove.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "vemo/om.h"
#include "vemo/types.h"

namespace Vemo {

class FEATURE_RECORD;

extern int TRACK_originationClassId;
extern int TRACK_curve_target_entityClassId;
extern int TRACK_label_tableClassId;

// One or two sources, an index and a flag (0 or 1), in that order.
class TRACK_origination : public OM::SubObject {
public:
    // A new origination, owned by nobody until an entity takes it.
    static TRACK_origination* Create(tag_t source, int index, int flag);
    static TRACK_origination* Create(tag_t source1, tag_t source2, int index, int flag);
    static OM::Object* Create(void* memory, int classId, void* context);

    int AskNumSources() const;
    tag_t AskSource(int i) const;  // 0 past the end
    std::vector<tag_t> AskSources() const;
    int AskIndex() const { return m_index; }
    int AskFlag() const { return m_flag; }
    bool HasSource(tag_t source) const;
    // Equal sources (in order), index and flag.
    bool SameLabel(const TRACK_origination& other) const;
    std::uint64_t Hash() const;

protected:
    TRACK_origination(int classId, void* context) : SubObject(classId, context) {}
    ~TRACK_origination() override;

private:
    friend struct TrackAccess;
    OM::TagVla* m_sources = nullptr;  // one-way
    int m_index = 0;
    int m_flag = 0;
};

// A curve (or point) of a feature's output with its label.
class TRACK_curve_target_entity : public OM::SubObject {
public:
    // A new entity that owns the origination.
    static TRACK_curve_target_entity* Create(tag_t curve, TRACK_origination* origination);
    static OM::Object* Create(void* memory, int classId, void* context);

    tag_t AskCurve() const { return m_curve; }
    void SetCurve(tag_t curve);
    TRACK_origination* AskOrigination() const { return m_origination; }

protected:
    TRACK_curve_target_entity(int classId, void* context) : SubObject(classId, context) {}
    ~TRACK_curve_target_entity() override;

private:
    friend struct TrackAccess;
    tag_t m_curve = 0;
    TRACK_origination* m_origination = nullptr;  // owned
};

// The labelled output of a feature, in the order the feature made it.
class TRACK_label_table : public OM::SubObject {
public:
    static TRACK_label_table* Create();
    static OM::Object* Create(void* memory, int classId, void* context);

    int AskNumEntities() const;
    TRACK_curve_target_entity* AskEntity(int i) const;
    // Appends the entity; the table owns it.
    void AddEntity(TRACK_curve_target_entity* entity);
    // Deletes the entity at i; later ones move up.
    void RemoveEntity(int i);
    // Deletes every entity.
    void Clear();
    // Objects that the feature collected while building this table (the
    // host hands them from a section collector); kept for the update only.
    void SetCollectedObjects(const std::vector<tag_t>& objects) { m_collected = objects; }
    const std::vector<tag_t>& AskCollectedObjects() const { return m_collected; }

protected:
    TRACK_label_table(int classId, void* context) : SubObject(classId, context) {}
    ~TRACK_label_table() override;

private:
    friend struct TrackAccess;
    OM::PointerVla* m_entities = nullptr;  // owned
    std::vector<tag_t> m_collected;       // not stored
};

// Decides which old entity a new one stands for: the one whose label is
// equal. Labels are found through a hash of (sources, index, flag), so a
// table of n curves is matched in time proportional to n.
class TRACK_match_maker {
public:
    TRACK_match_maker() = default;
    virtual ~TRACK_match_maker() = default;
    // For every entity of `newTable`, the index of the old entity with an
    // equal label, or -1. Each old entity is matched at most once (the
    // first new entity with its label wins).
    virtual std::vector<int> Match(const TRACK_label_table& oldTable, const TRACK_label_table& newTable) const;
};

// Carries the identity of old curves over to a new output.
class TRACK_labeling_manager {
public:
    // The manager does not own the tables; it owns the match maker.
    TRACK_labeling_manager(TRACK_label_table* newTable, TRACK_label_table* oldTable,
                           std::unique_ptr<TRACK_match_maker> matchMaker);
    // Matches the tables. A new entity with an old match takes the old curve:
    // the old curve gets the new one's geometry and is woken, the new curve
    // is deleted. Old curves without a match are put to sleep and appended to
    // the new table after its own entities, so that the owner can remove
    // them. `record` (may be null) is the feature the curves belong to.
    // Returns the number of curves kept.
    int Label(const FEATURE_RECORD* record);

private:
    TRACK_label_table* m_new;
    TRACK_label_table* m_old;
    std::unique_ptr<TRACK_match_maker> m_matchMaker;
};

}  // namespace Vemo
