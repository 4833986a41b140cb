/*
 * Gives object model tests three small classes whose fields are described to the model by
 * attribute tables. RegisterClasses builds those tables and passes each one to a registrant
 * together with a factory and a size callback. The class and attribute ids are statics handed over
 * by address, so the tables, the registrants and the tests share the same variables.
 * RegisterClasses has to run before a test relies on these classes being registered.
 */
#include "om_fixture.h"

#include <cstddef>
#include <new>
#include <vector>

using namespace Vemo::OM;

namespace Fx {

int NodeClassId = 0, LeafClassId = 0, BranchClassId = 0;
// Shared by all nodes and not reset here, so a test should clear it or compare against an earlier
// value.
int Node::s_destroyed = 0;
AttributeId Leaf::m_weightAttId;
AttributeId Node::m_sizeAttId, Node::m_linkAttId, Node::m_ownedAttId, Node::m_nameAttId, Node::m_titleAttId,
    Node::m_valuesAttId, Node::m_leavesAttId, Node::m_friendsAttId, Node::m_wordsAttId, Node::m_peerAttId,
    Node::m_looseAttId, Node::m_cornersAttId, Node::m_levelAttId, Node::m_onAttId;
AttributeId Branch::m_extraAttId;

// The storage belongs to the caller. Null memory gives null back, because constructing in place at
// a null address is undefined.
Object* Leaf::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) Leaf(classId, context) : nullptr;
}
Object* Node::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) Node(classId, context) : nullptr;
}
Object* Branch::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) Branch(classId, context) : nullptr;
}
// Counts first, then lets the base class carry on the destruction; without that call the override
// would replace the base behaviour.
void Node::cascade_destroy() {
    ++s_destroyed;
    TaggedObject::cascade_destroy();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

void RegisterClasses() {
    // Set before any registration, so every later call returns at once and several fixtures can
    // each call this function.
    static bool done = false;
    if (done) return;
    done = true;
    // The tables and the arrays they point to are static, so those pointers stay valid after the
    // function returns.
    static const char* const leafRef[] = {"Fx::Leaf"};
    static const char* const nodeRef[] = {"Fx::Node"};
    // Goes into its record with the mask 1 | 2, while levelValues goes with 1 | 2 | 4 and onValue
    // with 1; change an array and its mask together.
    static const double sizeValues[] = {1.5, 0.0, 0.0};
    static const int levelValues[] = {2, 0, 9};
    static const bool onValue[] = {true};
    // The registrants of Branch and Leaf give their row count as a literal 1, so a second row here
    // or in leaf needs that number changed too.
    static ClassAttributeStruct branch[] = {
        AttributeRecord(&BranchClassId, &Branch::m_extraAttId, "m_extra", offsetof(Branch, m_extra), 3, 0x3e9)};
    static ClassAttributeStruct leaf[] = {
        AttributeRecord(&LeafClassId, &Leaf::m_weightAttId, "m_weight", offsetof(Leaf, m_weight), 3, 0x65)};
    // The offsets follow a member that moves, but the type code beside them does not follow a
    // changed member type. The numbers 0x65 to 0x72 are distinct within this table; leaf uses 0x65
    // as well.
    static ClassAttributeStruct node[] = {
        AttributeRecord(&NodeClassId, &Node::m_sizeAttId, "m_size", offsetof(Node, m_size), 6, 0x65, 0, sizeValues,
                        1 | 2),
        AttributeRecord(&NodeClassId, &Node::m_linkAttId, "m_link", offsetof(Node, m_link), 4, 0x66, 0, nullptr, 0,
                        nodeRef, 1),
        AttributeRecord(&NodeClassId, &Node::m_ownedAttId, "m_owned", offsetof(Node, m_owned), 4, 0x67, 0x10000,
                        nullptr, 0, leafRef, 1),
        AttributeRecord(&NodeClassId, &Node::m_nameAttId, "m_name", offsetof(Node, m_name), 13, 0x68, 0x200),
        AttributeRecord(&NodeClassId, &Node::m_titleAttId, "m_title", offsetof(Node, m_title), 16, 0x69, 0x10000200),
        AttributeRecord(&NodeClassId, &Node::m_valuesAttId, "m_values", offsetof(Node, m_values), 0xffff0003, 0x6a,
                        0x200),
        AttributeRecord(&NodeClassId, &Node::m_leavesAttId, "m_leaves", offsetof(Node, m_leaves), 0xffff0004, 0x6b,
                        0x10200, nullptr, 0, leafRef, 1),
        AttributeRecord(&NodeClassId, &Node::m_friendsAttId, "m_friends", offsetof(Node, m_friends), 0xffff0009, 0x6c,
                        0x4200),
        AttributeRecord(&NodeClassId, &Node::m_wordsAttId, "m_words", offsetof(Node, m_words), 0xffff000d, 0x6d, 0x200),
        AttributeRecord(&NodeClassId, &Node::m_peerAttId, "m_peer", offsetof(Node, m_peer), 9, 0x6e, 0x4000),
        AttributeRecord(&NodeClassId, &Node::m_looseAttId, "m_loose", offsetof(Node, m_loose), 9, 0x6f),
        AttributeRecord(&NodeClassId, &Node::m_cornersAttId, "m_corners", offsetof(Node, m_corners), 0x30009, 0x70,
                        0x4000),
        AttributeRecord(&NodeClassId, &Node::m_levelAttId, "m_level", offsetof(Node, m_level), 3, 0x71, 0, levelValues,
                        1 | 2 | 4),
        AttributeRecord(&NodeClassId, &Node::m_onAttId, "m_on", offsetof(Node, m_on), 0, 0x72, 0, onValue, 1),
    };
    // The classes stay registered for the whole run: their registrants are
    // kept where nothing destroys them.
    static auto* kept = new std::vector<ClassRegistrant*>;
    // The subclass comes first: its superclass is resolved when it arrives.
    kept->push_back(new ClassRegistrant("Fx::Branch", 0, nullptr, &BranchClassId, 0x3e8, 0, 1, branch, "Fx::Node",
                                        "Fx::Branch", 0, nullptr, 1, &Branch::Create,
                                        [](void*) -> unsigned int { return sizeof(Branch); }, nullptr, nullptr));
    // The size callback and the factory must name the same class, since the factory constructs
    // into memory it is given and cannot check its size.
    kept->push_back(new ClassRegistrant("Fx::Leaf", 0, nullptr, &LeafClassId, 0x64, 512, 1, leaf,
                                        "Vemo::OM::SubObject", "Fx::Node", 0, nullptr, 1, &Leaf::Create,
                                        [](void*) -> unsigned int { return sizeof(Leaf); }, nullptr, nullptr));
    // Arrives last, after Branch has already named it as superclass. The row count is computed, 14
    // at present, so new rows are picked up.
    kept->push_back(new ClassRegistrant("Fx::Node", 0, nullptr, &NodeClassId, 0x64, 0, sizeof node / sizeof node[0],
                                        node, "Vemo::OM::TaggedObject", "Fx::Node", 0, nullptr, 1, &Node::Create,
                                        [](void*) -> unsigned int { return sizeof(Node); }, nullptr, nullptr));
}

#pragma GCC diagnostic pop

}  // namespace Fx
