// The forming solver's region feature: develops its start faces onto the
// plane of its end region and thickens them by the material's thickness.
#include "vemo/error.h"
#include "vemo/sheet_metal.h"

namespace Vemo {
int SMREGION_parmsClassId = 0;
int SMREGION_pdataClassId = 0;
SMREGION_parms::~SMREGION_parms() = default;
SMREGION_pdata::~SMREGION_pdata() = default;
OM::Object* SMREGION_parms::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SMREGION_parms(classId, context) : nullptr;
}
OM::Object* SMREGION_pdata::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SMREGION_pdata(classId, context) : nullptr;
}
}  // namespace Vemo

using Vemo::SMREGION_parms;
using Vemo::SMREGION_pdata;

namespace {
[[noreturn]] void regionNotBuilt(const char* fn) {
    ERROR_raisef(__FILE__, __LINE__, SM_ERR_NOT_BUILT, "%s is not provided by this host yet.", fn);
}
}  // namespace

SMREGION_parms* SMREGION_create_parms() { regionNotBuilt(__func__); }
SMREGION_pdata* SMREGION_ask_pdata(SMREGION_parms*) { regionNotBuilt(__func__); }
SMREGION_pdata* SMREGION_create_pdata(SMREGION_parms*) { regionNotBuilt(__func__); }
void SMREGION_set_start_region(SMREGION_pdata*, tag_t) { regionNotBuilt(__func__); }
void SMREGION_set_end_region(SMREGION_pdata*, tag_t) { regionNotBuilt(__func__); }
tag_t SMREGION_ask_start_region(const SMREGION_pdata*) { regionNotBuilt(__func__); }
tag_t SMREGION_ask_end_region(const SMREGION_pdata*) { regionNotBuilt(__func__); }
void SMREGION_set_inputs(SMREGION_pdata*, const std::vector<tag_t>&, const std::vector<tag_t>&) { regionNotBuilt(__func__); }
void SMREGION_ask_inputs(const SMREGION_pdata*, std::vector<tag_t>*, std::vector<tag_t>*) { regionNotBuilt(__func__); }
void SMREGION_remove_boundary_conditions(SMREGION_pdata*) { regionNotBuilt(__func__); }
void SMREGION_add_boundary_condition(SMREGION_pdata*, const char*, tag_t, tag_t) { regionNotBuilt(__func__); }
int SMREGION_ask_boundary_condition_count(const SMREGION_pdata*) { regionNotBuilt(__func__); }
bool SMREGION_ask_boundary_condition(const SMREGION_pdata*, const char*, tag_t*, tag_t*) { regionNotBuilt(__func__); }
void SMREGION_set_output_layer(SMREGION_pdata*, int, int) { regionNotBuilt(__func__); }
int SMREGION_ask_output_layer(const SMREGION_pdata*, int) { regionNotBuilt(__func__); }
void SMREGION_create_material(SMREGION_pdata*) { regionNotBuilt(__func__); }
bool SMREGION_has_material(const SMREGION_pdata*) { regionNotBuilt(__func__); }
void SMREGION_set_material_value(SMREGION_pdata*, int, tag_t) { regionNotBuilt(__func__); }
tag_t SMREGION_ask_material_value(const SMREGION_pdata*, int) { regionNotBuilt(__func__); }
void SMREGION_set_material_thickness(SMREGION_pdata*, double) { regionNotBuilt(__func__); }
double SMREGION_ask_material_thickness(const SMREGION_pdata*) { regionNotBuilt(__func__); }
void SMREGION_create_options(SMREGION_pdata*) { regionNotBuilt(__func__); }
bool SMREGION_has_options(const SMREGION_pdata*) { regionNotBuilt(__func__); }
void SMREGION_set_option_switch(SMREGION_pdata*, int, bool) { regionNotBuilt(__func__); }
bool SMREGION_ask_option_switch(const SMREGION_pdata*, int) { regionNotBuilt(__func__); }
void SMREGION_set_option_value(SMREGION_pdata*, int, tag_t) { regionNotBuilt(__func__); }
tag_t SMREGION_ask_option_value(const SMREGION_pdata*, int) { regionNotBuilt(__func__); }
void SMREGION_set_option_width(SMREGION_pdata*, int, double) { regionNotBuilt(__func__); }
double SMREGION_ask_option_width(const SMREGION_pdata*, int) { regionNotBuilt(__func__); }
bool SMREGION_is_region(const Vemo::FEATURE_RECORD*) { regionNotBuilt(__func__); }
std::vector<std::pair<tag_t, tag_t>> SMREGION_ask_parent_child_map(const Vemo::FEATURE_RECORD*) { regionNotBuilt(__func__); }
std::vector<tag_t> SMREGION_ask_output_curves(const Vemo::FEATURE_RECORD*) { regionNotBuilt(__func__); }
