// A feature class of the tests' own, registered straight on the host's
// feature-parameter class: a block whose edge is an expression, optionally
// built on a parent block. Its method table records what the manager asked.
#pragma once
#include <functional>
#include <vector>

#include "vemo/exp.h"
#include "vemo/feature.h"

namespace Fx {

class Block : public Vemo::FEATURE_PARMS {
public:
    Vemo::EXP_expression* m_size = nullptr;
    tag_t m_parent = NULL_TAG;  // a parent record
    int m_failWith = 0;         // body creation returns this code
    bool m_throw = false;       // body creation raises m_failWith instead
    static Vemo::OM::AttributeId m_sizeAttId, m_parentAttId, m_failWithAttId, m_throwAttId;
    static Vemo::OM::Object* Create(void* memory, int classId, void* context);

protected:
    Block(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};

// A block whose class adds nothing: it inherits the table.
class DerivedBlock : public Block {
public:
    static Vemo::OM::Object* Create(void* memory, int classId, void* context);

protected:
    DerivedBlock(int classId, void* context) : Block(classId, context) {}
};

// A block the part navigator does not list (it is not browseable).
class UnlistedBlock : public Block {
public:
    const bool* ask_frec_attributes() override;
    static Vemo::OM::Object* Create(void* memory, int classId, void* context);

protected:
    UnlistedBlock(int classId, void* context) : Block(classId, context) {}
};

// A block that cannot be suppressed.
class FixedBlock : public Block {
public:
    const bool* ask_frec_attributes() override;
    static Vemo::OM::Object* Create(void* memory, int classId, void* context);

protected:
    FixedBlock(int classId, void* context) : Block(classId, context) {}
};

extern int BlockClassId, DerivedBlockClassId, UnlistedBlockClassId, FixedBlockClassId;
void RegisterBlock();

// Records built, in order.
extern std::vector<tag_t> g_built;
// Called at the start of each block's build when set.
extern std::function<void(FEATURE_RECORD*)> g_onBuild;

// A block record included and applied in the part: size is the edge formula
// (mm), parent the record it sits on.
FEATURE_RECORD* MakeBlock(CM_part* part, const char* size, FEATURE_RECORD* parent = nullptr, int classId = 0);
Block* BlockOf(FEATURE_RECORD* record);
// Edge length in metres of the record's kernel body, 0 without one.
double KernelEdge(FEATURE_RECORD* record);

}  // namespace Fx
