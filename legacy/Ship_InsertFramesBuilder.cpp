// Frames inserted from a start frame into one of the three frame systems of
// the earlier build: the frame template with the start frame as one more
// parameter, each insertion an instance of its own named after its system.
#include <strings.h>

#include <string>

#include "ship/no/ind/Ship_InsertFramesBuilder_SchemaRegistrant.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "ship_legacy_rules.h"
#include "vemo/error_convert.h"
#include "vemo/sm.h"

namespace Vemo {
namespace Ship {

namespace {

const char kInsertFramesSource[] = "src/ship/no/ind/Ship_InsertFramesBuilder";

// What tells one frame system from another: the rule class to instantiate, the base its instance
// names are built from, and the keys for its layer and layer category.
struct InsertSystem {
    const char* ruleClass;
    const char* base;
    const char* layerKey;
    const char* categoryKey;
};
// Indexed directly by the builder's type, so the order must stay transverse, longitudinal Z,
// longitudinal Y (0, 1, 2). ConvertFrecToBuilderData relies on the same positions when it turns a
// class back into a type.
const InsertSystem kInsertSystems[] = {
    {"orvo_ship_inserttransverseframes_01", "InsertTransverseFrames", "PMAN_Ship_Transverse_Layer",
     "PMAN_Ship_Transverse_Layer_Category"},
    {"orvo_ship_insertlongitudinalzframes_01", "InsertLongitudinal_Z_Frames", "PMAN_Ship_Longitudinal_Z_Layer",
     "PMAN_Ship_Longitudinal_Z_Layer_Category"},
    {"orvo_ship_insertlongitudinalyframes_01", "InsertLongitudinal_Y_Frames", "PMAN_Ship_Longitudinal_Y_Layer",
     "PMAN_Ship_Longitudinal_Y_Layer_Category"},
};

// Yields null for a type outside 0 to 2, so callers have to test the result before using it.
const InsertSystem* insertSystemOf(int type) { return type >= 0 && type <= 2 ? &kInsertSystems[type] : nullptr; }

}  // namespace

char* InsertFramesBuilder::ask_journal_class_name() const { return SM_string_copy("Features.InsertFramesBuilder"); }

// A record whose rule name is missing or empty falls through to the naming of a new instance. The
// host strings are copied and freed before returning.
std::string InsertFramesBuilder::GetInstanceName() {
    if (FEATURE_RECORD* record = get_frec()) {
        char* name = SHIPZR_get_object_rule_name(record->ask_tag());
        std::string out = name ? name : "";
        SM_free(name);
        if (!out.empty()) return out;
    }
    const InsertSystem* system = insertSystemOf(m_type);
    // A type of no system still gets a well-formed name: the creation then
    // fails on the class, which no system has.
    char* next = SHIPZR_get_next_rule_name(system ? system->ruleClass : "", system ? system->base : "InsertFrames");
    std::string out = next ? next : "";
    SM_free(next);
    return out;
}

std::string InsertFramesBuilder::GetInstanceClass() {
    const InsertSystem* system = insertSystemOf(m_type);
    return system ? system->ruleClass : "";
}

std::string InsertFramesBuilder::GetInstanceList() { return "InsertFramePlanes"; }
std::string InsertFramesBuilder::GetFeatureName() { return "InsertFrames"; }

// Null, unlike the empty string of GetInstanceClass, when the type belongs to no system.
const char* InsertFramesBuilder::LayerKey() {
    const InsertSystem* system = insertSystemOf(m_type);
    return system ? system->layerKey : nullptr;
}

const char* InsertFramesBuilder::LayerCategoryKey() {
    const InsertSystem* system = insertSystemOf(m_type);
    return system ? system->categoryKey : nullptr;
}

// The base method is called only for a type that has layer keys; otherwise the category is empty,
// and GetLayer gives 0 in the same way.
std::string InsertFramesBuilder::GetLayerCategory() {
    return insertSystemOf(m_type) ? TransFrameBuilder::GetLayerCategory() : std::string();
}

int InsertFramesBuilder::GetLayer() { return insertSystemOf(m_type) ? TransFrameBuilder::GetLayer() : 0; }

// Extends the base parameters by one: if the base supplies 5, the lists leave here with 6. Names
// and values are parallel, so both must grow together with the count.
void InsertFramesBuilder::GetRules(int* n, char*** names, char*** values) {
    TransFrameBuilder::GetRules(n, names, values);
    try {
        // Built before either list is touched, so a failure here cannot leave a name without its
        // value.
        std::string start = Legacy::ItemTextLiteral(GetStartFrameName());
        SHIPZR_add_str_list(names, "tFrame");
        SHIPZR_add_str_list(values, start.c_str());
        ++*n;
    } catch (...) {
        // Captured before the lists are freed. The caller then gets an exception with both lists
        // released and the count at 0, and so nothing half filled to use.
        Error::Exception e = Legacy::StampedCurrent(kInsertFramesSource, __LINE__);
        SHIPZR_free_str_list(names);
        SHIPZR_free_str_list(values);
        *n = 0;
        throw e;
    }
}

void InsertFramesBuilder::ConvertFrecToBuilderData(FEATURE_RECORD* record) {
    TransFrameBuilder::ConvertFrecToBuilderData(record);
    try {
        const std::string prefix = EditedRuleName();
        // Without a rule name there is no instance to read, and the values set by the base
        // conversion stand.
        if (prefix.empty()) return;
        TEXT_p_t chain = TEXT_create(prefix.c_str());
        TEXT_s* ruleClass = SHIPZR_ask_instance_class(chain);
        TEXT_free(chain);
        const std::string cls = ruleClass ? TEXT_ask_utf8(ruleClass) : "";
        TEXT_free(ruleClass);
        KBL_clear_error();
        // Type 2 is the starting value, so it holds for the longitudinal Y class and also for an
        // empty or unknown class name. Only the first two classes are compared, ignoring case.
        int type = 2;
        if (!strcasecmp(cls.c_str(), kInsertSystems[0].ruleClass)) type = 0;
        else if (!strcasecmp(cls.c_str(), kInsertSystems[1].ruleClass)) type = 1;
        SetType(type);
        std::string start;
        // Reads back the parameter that GetRules writes as tFrame. If it cannot be read, the start
        // frame name is left as it was.
        if (Legacy::ReadText(prefix + "tFrame:", &start)) {
            TEXT_p_t t = TEXT_create(start.c_str());
            SetStartFrameName(t);
            TEXT_free(t);
        }
    } catch (...) {
        throw Legacy::StampedCurrent(kInsertFramesSource, __LINE__);
    }
}

}  // namespace Ship
}  // namespace Vemo
