// The feature-method callbacks of the older profile feature.
#include "ship/no/ind/profiles/Ship_Profile_method.h"

#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_LastSlave_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp_formula.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sm.h"
#include "vemo/swept_builder.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

const char kSource[] = "src/ship/no/ind/Ship_Profile_method";

// Set until the callbacks are registered.
bool g_registerPending = true;

Ship::Profile* parmsOf(FEATURE_RECORD* record) {
    return Ship::ParmsOfClass<Ship::Profile>(record, Ship::ProfileClassId);
}

template <typename F>
int trapped(int line, F body) {
    try {
        return Ship::TrapCallback(kSource, line, body);
    } catch (const std::exception& e) {
        Error::Exception converted = Error::Severe::Convert(e);
        converted.SetLocation(kSource, line);
        return converted.askCode();
    }
}

tag_t tagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }

// The extrude slave follows the guide's start frame and length, and its
// section the library section placed there.
void redriveExtrude(Ship::Profile* p, FEATURE_RECORD* slave, double h) {
    EXTRUDE_parms* extrude = EXTRUDE_ask_parms(slave);
    if (!extrude) return;
    double length = 0, w = 0, d = 0;
    p->CreateDatumCsys(h, &length);
    auto* section = static_cast<SC_section*>(TAG_ask_pointer_of_tag(EXTRUDE_ask_section(extrude)));
    if (section) p->GetLibSection(section, p->GetCoordSystem(), &w, &d);
    EXTRUDE_limit_s limits[2];
    bool symmetric = false;
    EXTRUDE_ask_limits(extrude, limits, &symmetric);
    const double now = limits[1].distance ? EXP_ask_value_of_exp(limits[1].distance) : 0.0;
    if (limits[1].type == EXTRUDE_LIMIT_DISTANCE && std::fabs(now - length) > MODL_ask_number_tolerance()) {
        limits[1].distance_text = FormatC("%f", length);
        EXTRUDE_update_limits(extrude, 2, limits, symmetric);
    }
}

// The sweep slave takes one section at every frame along the guide: sections
// it has are refilled, missing ones made, surplus ones dropped.
void redriveSweep(Ship::Profile* p, FEATURE_RECORD* slave, double h) {
    int n = 0;
    if (p->GetOrientType() != 0) {
        n = p->GetCsysFeatureElementsCount();
    } else {
        double length = 0;
        p->CreateDatumCsysElements(h, &length);
        n = p->GetCsysElementsCount();
    }
    PART_part* work = CONTEXT_ask_work_part();
    ModlSurfaceJA::SweptBuilder* b = ModlSurfaceJA::SweptBuilder::Create(PART_ask_cm_part_of_part_p(work), slave);
    try {
        if (b->GetGuideCount())
            SC_section_ask_output(b->GetGuide());
        else
            b->SetGuide(tagOf(p->CreateSectionFromFeature(p->GetSlaveCurveLength())));
        const double d = MODL_ask_distance_tolerance();
        for (int i = 0; i < n; ++i) {
            tag_t section = b->GetSection(i);
            if (!section) {
                section = SC_create_section();
                SC_section_set_tolerances(section, 0.95 * d, d, MODL_ask_angle_tolerance());
                b->AppendSection(section);
            }
            double w = 0, e = 0;
            p->GetLibSection(static_cast<SC_section*>(TAG_ask_pointer_of_tag(section)), p->GetCsysElements(i), &w, &e);
        }
        while (b->GetSectionCount() > n) b->RemoveSection(n);
        int code = b->validate_nothrow();
        FEATURE_RECORD* out = slave;
        if (!code) code = b->commit_feature(&out);
        if (code) ERROR_raise(kSource, __LINE__, code, nullptr);
    } catch (...) {
        JAX_destroy_builder(b);
        throw;
    }
    JAX_destroy_builder(b);
}

}  // namespace

int Profile_create_body(FEATURE_RECORD* record, int phase, int*) {
    if (phase != 2) return 0;
    Ship::Profile* p = parmsOf(record);
    if (!p) return 0;
    FEATURE_RECORD* slave = p->GetSlaveExtrude() ? FREC_ask_frec_of_object(p->GetSlaveExtrude()) : nullptr;
    return trapped(__LINE__, [&] {
        if (p->GetSectionType() == 0) {
            const double least = MODL_ask_distance_tolerance() - 1e-10;
            if (SHIP_UTILS_EvaluateExpressionRHS(p->GetPlateHeight()) < least ||
                SHIP_UTILS_EvaluateExpressionRHS(p->GetPlateWidth()) < least)
                ERROR_raise(kSource, __LINE__, SHIP_PROFILE_ERR_PLATE_SECTION,
                            "The profile's plate section is thinner or lower than the distance tolerance.");
        }
        if (!p->GetAngleOfRotation()) {
            const UNIT_unit* degrees = UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_ANGLE);
            p->SetAngleOfRotation(
                EXP_create_sys_exp_with_units_all_errors(OM_ask_object_tag(CONTEXT_ask_work_part()), "0", degrees));
        }
        // The section's offset drives the frames; its height is not needed here.
        double h = 0;
        p->GetMaxSectionHeight(&h);
        if (!slave) return;
        SC_section_ask_output(tagOf(p->GetCurveLengthSection()));
        SC_section_ask_output(tagOf(p->GetEndCutSection()));
        if (p->GetUseExtrude())
            redriveExtrude(p, slave, h);
        else
            redriveSweep(p, slave, h);
        if (tag_t last = p->GetLastFeature()) {
            FEATURE_RECORD* lastRecord = FREC_ask_frec_of_object(last);
            auto* ls = Ship::ParmsOfClass<Ship::LastSlave>(lastRecord, Ship::LastSlaveClassId);
            if (ls) ls->SetCoordSystem(p->GetCsysElementsCount() > 0 ? p->GetCsysElements(0) : p->GetCoordSystem());
        }
        if (p->GetOrientType() == 1) p->SetEndCutFrames(h);
    });
}

int Profile_ask_exps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** names, int* count) {
    Ship::Profile* p = parmsOf(record);
    std::vector<std::pair<EXP_expression*, const char*>> listed;
    if (p) {
        listed.emplace_back(p->GetGuideOffsetExpression(), "Guide_Offset");
        if (p->GetType() == 0) listed.emplace_back(p->GetFaceOffsetExpression(), "Face_Offset");
        if (p->GetAngleOfRotation() && p->GetType() == 0) listed.emplace_back(p->GetAngleOfRotation(), "Rotation");
        if (p->GetSectionType() == 0) listed.emplace_back(p->GetPlateHeight(), "Plate_Height");
        if (!PMAN_ask_logical("PMAN_Steel_Features_Profile_Plate_Thick_From_List"))
            listed.emplace_back(p->GetPlateWidth(), "Plate_Width");
        if (p->GetSlaveStartTaper()) {
            if (p->GetStartTaperType() < 2) listed.emplace_back(p->GetStartTaperOffset(), "Start_Taper_Offset");
            listed.emplace_back(p->GetStartTaperAngle(), "Start_Taper_Angle");
        }
        if (p->GetSlaveEndTaper()) {
            if (p->GetEndTaperType() < 2) listed.emplace_back(p->GetEndTaperOffset(), "End_Taper_Offset");
            listed.emplace_back(p->GetEndTaperAngle(), "End_Taper_Angle");
        }
    }
    const int n = static_cast<int>(listed.size());
    auto* e = static_cast<EXP_expression**>(SM_alloc((n ? n : 1) * sizeof(EXP_expression*)));
    auto* d = static_cast<TEXT_p_t*>(SM_alloc((n ? n : 1) * sizeof(TEXT_p_t)));
    for (int i = 0; i < n; ++i) {
        e[i] = listed[static_cast<std::size_t>(i)].first;
        d[i] = TEXT_create(listed[static_cast<std::size_t>(i)].second);
    }
    *exps = e;
    if (names) {
        *names = d;
    } else {
        for (int i = 0; i < n; ++i) TEXT_free(d[i]);
        SM_free(d);
    }
    *count = n;
    return 0;
}

namespace {

int Profile_ask_parents(FEATURE_RECORD* record, int, OM::Set* parents) {
    return trapped(__LINE__, [&] {
        Ship::Profile* p = parmsOf(record);
        if (!p || !parents) return;
        for (int i = 0; i < p->GetCsysFeatureElementsCount(); ++i) parents->Insert(p->GetCsysFeatureElements(i));
    });
}

int Profile_ask_name(FEATURE_RECORD* record, TEXT_p_t* name) {
    if (record && name) *name = TEXT_create("Profile");
    return 0;
}

int Profile_process_delete_links(FEATURE_RECORD* record, bool, OM::Set* toDelete) {
    return trapped(__LINE__, [&] {
        // Being deleted or not, the profile keeps its links: its slaves go
        // through its delete.
        if (toDelete) (void)toDelete->Contains(OM_ask_object_tag(record));
    });
}

// The profile's own sections and face collector go with it, then the slaves
// it reports as its children.
int Profile_delete(FEATURE_RECORD* record) {
    int code = trapped(__LINE__, [&] {
        Ship::Profile* p = parmsOf(record);
        if (!p) return;
        std::vector<OM::Object*> owned = {p->GetGuideSection(),      p->GetCurveLengthSection(),
                                          p->GetEndCutSection(),     p->GetOffsetCurveSection(),
                                          p->GetOffsetSection(),     p->GetSelectFace()};
        p->SetGuideSection(nullptr);
        p->SetCurveLengthSection(nullptr);
        p->SetEndCutSection(nullptr);
        p->SetOffsetCurveSection(nullptr);
        p->SetOffsetSection(nullptr);
        p->SetSelectFace(nullptr);
        for (std::size_t i = 0; i < owned.size(); ++i) {
            bool seen = false;
            for (std::size_t j = 0; j < i; ++j) seen = seen || owned[j] == owned[i];
            if (owned[i] && !seen) OM::OM_delete_object(owned[i]);
        }
    });
    if (code) return code;
    OM::Set* children = nullptr;
    code = trapped(__LINE__, [&] {
        FMI_invoke_ask_rm_children(record, &children);
        if (children)
            for (tag_t child : children->Members()) UPDATE_log_entity_to_delete(child);
    });
    if (children) OM::OM_delete_object(children);
    return code;
}

}  // namespace

void Profile_init_method() {
    if (!g_registerPending) return;
    const int c = Ship::ProfileClassId;
    FMI_set_create_body(c, &Profile_create_body);
    FMI_set_ask_rm_children(c, &SlaveFeature_ask_rm_children);
    FMI_set_ask_parents(c, &Profile_ask_parents);
    FMI_set_ask_name(c, &Profile_ask_name);
    FMI_set_process_delete_links(c, &Profile_process_delete_links);
    FMI_set_delete(c, &Profile_delete);
    FMI_set_ask_exps(c, &Profile_ask_exps);
    FMA_set_apply_when_suppressed(c, false);
    FMA_set_can_be_suppressed(c, true);
    FMA_set_without_wq_tag(c, true);
    FMA_set_use_new_recreate(c, true);
    FMA_set_can_be_copied(c, false);
    g_registerPending = false;
}
