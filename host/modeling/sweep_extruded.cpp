// Older extruded features: solid extrusions of a profile's chain.
#include "vemo/sweep_extruded.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "feature_record_create.h"
#include "modeling_internal.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/sc.h"

namespace Vemo {

// Class registration takes the address of this id; the subclass tests and SWEEP_create_extruded
// read it.
int SWEEP_extruded_parmsClassId = 0;
const OM::AttributeId& SWEEP_extruded_parms::ext_dirAttId = Modeling::ExtrusionDirectionAttribute();

SWEEP_extruded_parms::~SWEEP_extruded_parms() = default;
// Builds the object in memory supplied by the caller and allocates none itself; null memory gives
// null back.
OM::Object* SWEEP_extruded_parms::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) SWEEP_extruded_parms(classId, context) : nullptr;
}

// Gathers the reads and writes of m_profile and m_lateralLabels, so the functions further down do
// not touch these fields themselves.
struct SweepExtrudedAccess {
    static OM::AttributeId profileId, labelsId;
    static void registerClass();
    // Raises for a null record, a record without parameters or another class, so callers use the
    // result without a null check. SWEEP_is_an_extruded_frec makes the same test without raising.
    static SWEEP_extruded_parms* parms(const FEATURE_RECORD* record) {
        FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
        if (!p || !OM::IsSubClass(p->GetClassId(), SWEEP_extruded_parmsClassId))
            ERROR_raise(__FILE__, __LINE__, SWEEP_ERR_NOT_EXTRUDED, "The feature is no older extruded feature.");
        return static_cast<SWEEP_extruded_parms*>(p);
    }
    static CM_profile* profile(const SWEEP_extruded_parms* p) {
        return static_cast<CM_profile*>(Modeling::ObjectOfClass(p->m_profile, CM_profileClassId));
    }
    // Returns a copy, which is empty when the label array was never created.
    static std::vector<int> labels(const SWEEP_extruded_parms* p) {
        std::vector<int> out;
        for (int i = 0; p->m_lateralLabels && i < p->m_lateralLabels->GetCount(); ++i)
            out.push_back(p->m_lateralLabels->GetValue(i));
        return out;
    }
    static void set(SWEEP_extruded_parms* p, tag_t profile, const std::vector<int>& labels) {
        OM::OM_set_tag(p, profileId, profile);
        // The length is set before the loop because the loop writes through m_lateralLabels.
        // Labels {4, 7} give length 2 and fill slots 0 and 1.
        OM_set_array_length(p, labelsId, static_cast<int>(labels.size()));
        for (std::size_t i = 0; i < labels.size(); ++i) p->m_lateralLabels->SetValue(static_cast<int>(i), labels[i]);
    }
};
// Keep these above g_sweepExtrudedRegistrar: statics in one source file are initialized in order
// of definition, and registration is handed their addresses.
OM::AttributeId SweepExtrudedAccess::profileId, SweepExtrudedAccess::labelsId;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void SweepExtrudedAccess::registerClass() {
    using OM::HostAttribute;
    using P = SWEEP_extruded_parms;
    int* id = &SWEEP_extruded_parmsClassId;
    // Being static, the table outlives the call, and a repeated call would not build it or the
    // registration again.
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &profileId, "m_profile", offsetof(P, m_profile), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &labelsId, "m_lateralLabels", offsetof(P, m_lateralLabels), 0xffff0003, 1, 0x200),
    };
    // The 2 is the number of entries in attrs and must change with it. The size returned is that
    // of P, the type that Create constructs.
    static OM::HostClassRegistration r("Vemo::SWEEP_extruded_parms", "Vemo::EXTRUDE_SHEET_parms", id,
                                       OM::OM_CLASS_SUB_OBJECT, attrs, 2, &P::Create,
                                       [](void*) -> unsigned int { return sizeof(P); });
}
#pragma GCC diagnostic pop

namespace {
// Registration runs while the statics are initialized, through the constructor of the object
// below.
struct SweepExtrudedRegistrar {
    SweepExtrudedRegistrar() { SweepExtrudedAccess::registerClass(); }
} g_sweepExtrudedRegistrar;
}  // namespace

// Returns false and leaves the outputs alone for parameters of another class. If the profile has a
// section builder, the first one goes to section and chains stays empty, so the caller must fetch
// the curves from the section. Otherwise section is NULL_TAG and chains holds one chain, the
// profile's own curves. Labels are given as stored, without padding.
bool Modeling::OlderExtrusionChains(const FEATURE_PARMS* parms, tag_t* section,
                                    std::vector<std::vector<tag_t>>* chains, std::vector<int>* lateralLabels) {
    if (!parms || !OM::IsSubClass(parms->GetClassId(), SWEEP_extruded_parmsClassId)) return false;
    const auto* p = static_cast<const SWEEP_extruded_parms*>(parms);
    CM_profile* profile = SweepExtrudedAccess::profile(p);
    const std::vector<tag_t> builders = CMP_ask_section_builder(profile);
    *section = builders.empty() ? NULL_TAG : builders.front();
    chains->clear();
    if (builders.empty()) chains->push_back(CMP_ask_curves(profile));
    if (lateralLabels) *lateralLabels = SweepExtrudedAccess::labels(p);
    return true;
}

}  // namespace Vemo

using Vemo::SweepExtrudedAccess;

// All input checks come before CreateBuiltRecord, so a bad profile, direction or boolean type is
// refused before a record is begun.
FEATURE_RECORD* SWEEP_create_extruded(Vemo::CM_part* part, const SWEEP_extruded_inputs_s& inputs) {
    if (!inputs.profile) ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "An extruded feature needs a profile.");
    const double* d = inputs.direction;
    // The vector is tested only when no direction object is given, so with an object it may be
    // zero.
    if (!inputs.directionObject && std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= 1e-10)
        ERROR_raise(__FILE__, __LINE__, MODL_ERR_BAD_VECTOR, "The extrusion's direction is zero.");
    EXTRUDE_data_s data;
    EXTRUDE_init_data(&data);
    // A missing limit text counts as "0". Both texts must be set before EXTRUDE_read_data runs;
    // data.limits and data.symmetric are stored further down.
    data.start_text = inputs.startText ? inputs.startText : "0";
    data.end_text = inputs.endText ? inputs.endText : "0";
    EXTRUDE_read_data(&data);
    EXTRUDE_SHEET_inputs_s sheet;
    sheet.directionObject = inputs.directionObject;
    sheet.distanceTolerance = inputs.distanceTolerance;
    sheet.chainingTolerance = inputs.distanceTolerance;
    sheet.bodyType = EXTRUDE_BODY_SOLID;
    sheet.booleanType = inputs.booleanType;
    sheet.target = inputs.target;
    // Older extrusions may stand alone or subtract from a target; other boolean types are refused.
    if (sheet.booleanType != EXTRUDE_BOOLEAN_NONE && sheet.booleanType != EXTRUDE_BOOLEAN_SUBTRACT)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%d is no boolean type of extrusions",
                     sheet.booleanType);
    // The lambda captures data, sheet and d by reference, so it has to run before this function
    // returns and must not be kept for later.
    return Vemo::Modeling::CreateBuiltRecord(
        part, Vemo::SWEEP_extruded_parmsClassId, "Extruded feature", [&](FEATURE_RECORD* record) {
            auto* p = SweepExtrudedAccess::parms(record);
            EXTRUDE_update_limits(p, 2, data.limits, data.symmetric);
            // The vector is stored even when a direction object is given; the object itself goes
            // in through sheet.
            Vemo::OM::OM_set_reals(p, Vemo::SWEEP_extruded_parms::ext_dirAttId, 3, d);
            Vemo::Modeling::SetSheetExtrusionInputs(record, sheet);
            SweepExtrudedAccess::set(p, OM_ask_object_tag(inputs.profile), inputs.lateralLabels);
        });
}

bool SWEEP_is_an_extruded_frec(const FEATURE_RECORD* record) {
    Vemo::FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && Vemo::OM::IsSubClass(p->GetClassId(), Vemo::SWEEP_extruded_parmsClassId);
}

Vemo::CM_profile* SWEEP_ask_profile(const FEATURE_RECORD* record) {
    return SweepExtrudedAccess::profile(SweepExtrudedAccess::parms(record));
}

// Index 0 is the start and index 1 the end. Either output may be null, but a record of another
// feature raises.
void SWEEP_ask_limits(const FEATURE_RECORD* record, Vemo::EXP_expression** start, Vemo::EXP_expression** end) {
    EXTRUDE_limit_s limits[2];
    EXTRUDE_ask_limits(SweepExtrudedAccess::parms(record), limits, nullptr);
    if (start) *start = limits[0].distance;
    if (end) *end = limits[1].distance;
}

// Returns exactly one label per curve, whatever was stored. With {5, 6} stored and four curves the
// result is {5, 6, 3, 4}, as a missing label becomes its position counted from 1.
std::vector<int> SWEEP_ask_lateral_labels(const FEATURE_RECORD* record) {
    auto* p = SweepExtrudedAccess::parms(record);
    std::vector<int> labels = SweepExtrudedAccess::labels(p);
    tag_t section = NULL_TAG;
    std::vector<std::vector<tag_t>> chains;
    // The result needs no check, since parms has already raised for any other class.
    Vemo::Modeling::OlderExtrusionChains(p, &section, &chains, nullptr);
    // The chains are empty when there is a section, so its output supplies the curves to count.
    if (section) chains = SC_section_ask_output(section);
    std::size_t count = 0;
    for (const auto& chain : chains) count += chain.size();
    for (std::size_t i = labels.size(); i < count; ++i) labels.push_back(static_cast<int>(i) + 1);
    // The loop has already filled any shortage, so this only cuts surplus labels when there are
    // now fewer curves than stored labels.
    labels.resize(count);
    return labels;
}
