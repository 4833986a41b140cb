// Classes registered by hand through the object manager's registrant, for the
// tests of the object manager itself (registration, tags, references, undo,
// part files). Generated classes are tested with the test schema.
#pragma once
#include "vemo/om.h"
#include "vemo/om_host.h"

namespace Fx {

class Leaf : public Vemo::OM::SubObject {
public:
    int m_weight = 0;
    static Vemo::OM::AttributeId m_weightAttId;
    static Vemo::OM::Object* Create(void* memory, int classId, void* context);

protected:
    Leaf(int classId, void* context) : SubObject(classId, context) {}
};

class Node : public Vemo::OM::TaggedObject {
public:
    double m_size = 0;
    Vemo::OM::Object* m_link = nullptr;     // one-way object reference
    Vemo::OM::Object* m_owned = nullptr;    // owned sub-object (Leaf)
    Vemo::OM::String m_name;
    Vemo::OM::Utf8String m_title;
    Vemo::OM::IntVla* m_values = nullptr;
    Vemo::OM::PointerVla* m_leaves = nullptr;  // owned sub-objects (Leaf)
    Vemo::OM::TagVla* m_friends = nullptr;     // two-way tags
    Vemo::OM::StringVla* m_words = nullptr;
    tag_t m_peer = 0;   // two-way tag
    tag_t m_loose = 0;  // one-way tag
    tag_t m_corners[3] = {0, 0, 0};
    int m_level = 0;
    bool m_on = false;

    static Vemo::OM::AttributeId m_sizeAttId, m_linkAttId, m_ownedAttId, m_nameAttId, m_titleAttId, m_valuesAttId,
        m_leavesAttId, m_friendsAttId, m_wordsAttId, m_peerAttId, m_looseAttId, m_cornersAttId, m_levelAttId,
        m_onAttId;
    static Vemo::OM::Object* Create(void* memory, int classId, void* context);

    // Counts destroy() calls reaching this class level.
    static int s_destroyed;

protected:
    Node(int classId, void* context) : TaggedObject(classId, context) {}
    void cascade_destroy() override;
};

class Branch : public Node {
public:
    int m_extra = 0;
    static Vemo::OM::AttributeId m_extraAttId;
    static Vemo::OM::Object* Create(void* memory, int classId, void* context);

protected:
    Branch(int classId, void* context) : Node(classId, context) {}
};

extern int NodeClassId, LeafClassId, BranchClassId;

// Registers the three classes once (Branch before its superclass Node).
void RegisterClasses();

inline Node* NewNode() { return static_cast<Node*>(OM_create_object(NodeClassId)); }
inline Leaf* NewLeaf() { return static_cast<Leaf*>(OM_create_object(LeafClassId)); }

}  // namespace Fx
