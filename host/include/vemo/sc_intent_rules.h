// The rules of a face collector as objects of their own, so that a program
// can move a selection from one collector to another without knowing what
// the rules hold: the unjournalled interface of "ScCollector" hands out a
// copy of each rule as a "SelectionIntentRule" object and adds such objects
// to a collector; the program releases the copies it was given through the
// unjournalled interface of "SelectionIntentRule". Asked for by class name
// (Vemo::JAM::ClassInitializer::GetUnjournalledInterface); calls through
// them are never journalled.
#pragma once
#include <vector>

#include "vemo/jam.h"
#include "vemo/types.h"

// One rule of a collector as it is stored: its kind (SC_RULE_*, vemo/sc.h),
// the angle tolerance of a tangent rule and the tags it holds.
struct SC_rule_data_s {
    int kind = 0;
    double angle = 0.0;
    std::vector<tag_t> tags;
};
// The collector's rules in order, and one appended (logged for undo).
// Raise ERROR_INVALID_ARGUMENT for a tag that is no collector; an added rule
// of an unknown kind raises it too.
std::vector<SC_rule_data_s> SC_ask_rule_data(tag_t collector);
void SC_add_rule_data(tag_t collector, const SC_rule_data_s& rule);

namespace Vemo {
namespace JAM {

class ScCollector_Interface : public IJAInterface {
public:
    // A copy of each rule of the collector, in rule order: new
    // "SelectionIntentRule" objects in a host-memory array the caller frees
    // (SM_free; null for none). The caller releases every object.
    virtual void GetRules(tag_t collector, int* count, tag_t** rules) = 0;
    // Appends to the collector a rule made from each object; `option` must
    // be 0 (ERROR_INVALID_ARGUMENT otherwise, and for an object that is no
    // rule). The objects stay the caller's.
    virtual void AddRules(tag_t collector, int count, const tag_t* rules, int option) = 0;

protected:
    ~ScCollector_Interface() = default;
};

class SelectionIntentRule_Interface : public IJAInterface {
public:
    // Deletes the rule object; nothing for tag 0.
    virtual void Release(tag_t rule) = 0;

protected:
    ~SelectionIntentRule_Interface() = default;
};

}  // namespace JAM
}  // namespace Vemo
