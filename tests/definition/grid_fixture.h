// A ship part with its reference grid made through the builders, as dialogs
// and journals make it, and readers of what the grid planes carry.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ship/no/ind/ShipJA_InsertFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_TransFrameListItemBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_YFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ZFrameBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_LongitudinalYFrame_SchemaRegistrant.h"
#include "ship/no/ind/Ship_LongitudinalZFrame_SchemaRegistrant.h"
#include "ship/no/ind/Ship_MainDimensions_SchemaRegistrant.h"
#include "ship/no/ind/Ship_TransverseFrame_SchemaRegistrant.h"
#include "vemo/part.h"
#include "vemo/rule.h"

namespace GridFx {

struct Row {
    int endFrame;
    double spacing;
};

// A new part of those units, the work part, with the module started.
Vemo::PART_part* NewPart(const std::string& name, int units = PART_UNITS_METRIC);

// Commits the builder through the host's builder commit and destroys it: the
// code the commit raised, or 0.
int Commit(Vemo::JAX_BASE_BUILDER* b);

// Sets an expression of a builder to a value.
void SetValue(Vemo::EXP_expression* e, double value);

// A main dimensions builder with the defaults, given values changed first
// by `edit`; committed through the host's builder commit. Returns the commit's
// code (0 when it went through).
int MakeMainDimensions(const std::function<void(Vemo::ShipJA::MainDimensionsBuilder*)>& edit = {});

// Appends rows to a frame builder's list.
void AddRows(Vemo::ShipJA::TransFrameBuilder* b, bool positive, const std::vector<Row>& rows);

// The commit's code of a frame builder of the class made by `create`
// (a factory's Create) for `record` (null creates), after `edit`.
template <typename Factory>
int CommitFrames(Vemo::FEATURE_RECORD* record, const std::function<void(Vemo::ShipJA::TransFrameBuilder*)>& edit);

// The features of a concept name in the work part.
std::vector<Vemo::FEATURE_RECORD*> Features(const char* conceptName);
// A string attribute of an object, "" when missing.
std::string Attr(tag_t object, const char* title);
// The plane of a frame feature: its origin and normal.
void Plane(tag_t feature, double origin[3], double normal[3]);
// The GSDNUMBER of every frame of a feature, in GetAllFrames order.
std::vector<std::string> Identifiers(Vemo::FEATURE_RECORD* record);

// A rule instance root:NAME: of the rule class in the work part, with
// parameters given as value texts (the others keep the class's values; the
// rule files must be loaded).
Vemo::IM::Instance* RuleInstance(const char* name, const char* ruleClass,
                                 const std::vector<std::pair<std::string, std::string>>& params = {});
// The rule-language feature the instance drives: the one it drives already
// (a part written with rule classes that make it), else a new one of the
// work part.
Vemo::FEATURE_RECORD* RuleFeature(Vemo::IM::Instance* instance);
// A datum-plane feature through `at` along the axis (0 x, 1 y, 2 z), facing
// along it.
tag_t LoosePlane(int axis, double at);

// A copy (in the test's scratch folder, under copyName) of the part file the
// earlier build wrote, opened as the work part with the rule files of
// rulePath loaded; null when the file cannot be copied or opened.
Vemo::PART_part* OpenCopyOfWrittenPart(const char* written, const std::string& copyName, const char* rulePath);

}  // namespace GridFx
