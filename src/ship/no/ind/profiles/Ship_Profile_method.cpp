// The feature-method callbacks of the older profile feature.
#include "ship/no/ind/profiles/Ship_Profile_method.h"

#include <cmath>
#include <string>
#include <vector>

#include "ship/no/ind/Ship_LastSlave_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_utils_parts.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/definition/ship_feature_callbacks.h"
#include "ship/no/ind/endcuts/Ship_EndCutUtils.h"
#include "ship/no/ind/rules/ship_library.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/csys.h"
#include "vemo/curve_eval.h"
#include "vemo/datum_csys.h"
#include "vemo/datum.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_formula.h"
#include "vemo/extrude.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude_sheet.h"
#include "vemo/face_features.h"
#include "vemo/feature.h"
#include "vemo/feature_curves.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/sc.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/smart_object.h"
#include "vemo/sweep_extruded.h"
#include "vemo/swept_builder.h"
#include "vemo/update.h"

using namespace Vemo;

namespace {

const char kProfileMethodSource[] = "src/ship/no/ind/Ship_Profile_method";

// Set until the callbacks are registered.
bool g_profileRegisterPending = true;

Ship::Profile* profileParmsOf(FEATURE_RECORD* record) {
    return Ship::ParmsOfClass<Ship::Profile>(record, Ship::ProfileClassId);
}

template <typename F>
int profileTrapped(int line, F body) {
    try {
        return Ship::TrapCallback(kProfileMethodSource, line, body);
    } catch (const std::exception& e) {
        Error::Exception converted = Error::Severe::Convert(e);
        converted.SetLocation(kProfileMethodSource, line);
        return converted.askCode();
    }
}

tag_t profileMethodTagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }

// The ends of a section's output curves, in order.
std::vector<double> sectionEnds(tag_t section) {
    std::vector<double> ends;
    for (const std::vector<tag_t>& chain : SC_section_ask_output(section))
        for (tag_t curve : chain) {
            EVC_p_t e = nullptr;
            if (EVC_initialize(curve, &e) != 0 || !e) continue;
            double limits[2], a[3], b[3], t[3];
            EVC_ask_curve_limits(e, limits);
            EVC_evaluate(e, 0, limits[0], a, t);
            EVC_evaluate(e, 0, limits[1], b, t);
            EVC_free(e);
            ends.insert(ends.end(), {a[0], a[1], a[2], b[0], b[1], b[2]});
        }
    return ends;
}

bool sameEnds(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > tolerance) return false;
    return true;
}

// Turns an extrusion to the unit direction; whether it was turned. An older
// extrusion keeps its direction in an attribute of its own besides its
// direction object; a direction that follows points of its own is made a
// plain one first.
bool turnExtrusion(FEATURE_RECORD* record, const double z[3]) {
    const double d = MODL_ask_distance_tolerance();
    bool turned = false;
    if (SWEEP_is_an_extruded_frec(record)) {
        double now[3] = {0, 0, 0};
        EXTRUDE_ask_direction(EXTRUDE_ask_parms(record), now);
        if (!sameEnds({now[0], now[1], now[2]}, {z[0], z[1], z[2]}, d)) {
            OM::OM_set_reals(record->GetParms(), SWEEP_extruded_parms::ext_dirAttId, 3, z);
            turned = true;
        }
    }
    tag_t direction = NULL_TAG;
    double tolerances[3];
    EXTRUDE_SHEET_ask_inputs(record, &direction, tolerances, nullptr);
    if (!direction) return turned;
    if (SO_is_smart_object(direction)) SO_delete_parms(direction);
    double now[3];
    if (!DIRR_ask_direction(direction, now) || !sameEnds({now[0], now[1], now[2]}, {z[0], z[1], z[2]}, d)) {
        DIRR_set_direction(direction, z);
        turned = true;
    }
    return turned;
}

// The extrude slave follows the guide's start frame and length, and its
// section the library section placed there. Returns the section's second
// extent (a plate section's height).
double redriveExtrude(Ship::Profile* p, FEATURE_RECORD* slave, double h) {
    EXTRUDE_parms* extrude = EXTRUDE_ask_parms(slave);
    double length = 0, w = 0, d = 0;
    if (!extrude) return d;
    const Math::Vector3 direction = p->CreateDatumCsys(h, &length);
    // An older extrusion keeps its section in its profile.
    const tag_t sectionTag = SWEEP_is_an_extruded_frec(slave) ? p->GetSectionFromCMProfile(SWEEP_ask_profile(slave))
                                                              : EXTRUDE_ask_section(extrude);
    auto* section = static_cast<SC_section*>(TAG_ask_pointer_of_tag(sectionTag));
    bool changed = false;
    if (section) {
        const std::vector<double> before = sectionEnds(sectionTag);
        p->GetLibSection(section, p->GetCoordSystem(), &w, &d);
        changed = !sameEnds(before, sectionEnds(sectionTag), MODL_ask_distance_tolerance());
    }
    // The body runs along the guide's start tangent.
    const double along[3] = {direction.x, direction.y, direction.z};
    const double norm = std::sqrt(along[0] * along[0] + along[1] * along[1] + along[2] * along[2]);
    if (norm > 1e-10 && EXTRUDE_is_sheet_extrusion(slave)) {
        const double unit[3] = {along[0] / norm, along[1] / norm, along[2] / norm};
        if (turnExtrusion(slave, unit)) changed = true;
    }
    // The body comes before its profile: it is built again after it.
    if (changed) UPDATE_log_entity_changed(OM_ask_object_tag(slave));
    EXTRUDE_limit_s limits[2];
    bool symmetric = false;
    EXTRUDE_ask_limits(extrude, limits, &symmetric);
    const double now = limits[1].distance ? EXP_ask_value_of_exp(limits[1].distance) : 0.0;
    if (limits[1].type == EXTRUDE_LIMIT_DISTANCE && std::fabs(now - length) > MODL_ask_number_tolerance()) {
        limits[1].distance_text = FormatC("%f", length);
        EXTRUDE_update_limits(extrude, 2, limits, symmetric);
    }
    return d;
}

// The sweep slave takes one section at every frame along the guide: sections
// it has are refilled, missing ones made, surplus ones dropped. Returns the
// sections' second extent (a plate section's height).
double redriveSweep(Ship::Profile* p, FEATURE_RECORD* slave, double h) {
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
    double w = 0, d = 0;
    try {
        if (b->GetGuideCount())
            SC_section_ask_output(b->GetGuide());
        else
            b->SetGuide(profileMethodTagOf(p->CreateSectionFromFeature(p->GetSlaveCurveLength())));
        const double tol = MODL_ask_distance_tolerance();
        for (int i = 0; i < n; ++i) {
            tag_t section = b->GetSection(i);
            if (!section) {
                section = SC_create_section();
                SC_section_set_tolerances(section, 0.95 * tol, tol, MODL_ask_angle_tolerance());
                b->AppendSection(section);
            }
            p->GetLibSection(static_cast<SC_section*>(TAG_ask_pointer_of_tag(section)), p->GetCsysElements(i), &w, &d);
        }
        while (b->GetSectionCount() > n) b->RemoveSection(n);
        int code = b->validate_nothrow();
        FEATURE_RECORD* out = slave;
        if (!code) code = b->commit_feature(&out);
        if (code) ERROR_raise(kProfileMethodSource, __LINE__, code, nullptr);
    } catch (...) {
        JAX_destroy_builder(b);
        throw;
    }
    JAX_destroy_builder(b);
    return d;
}

// A plate section's end-cut sketch keeps its reference dimension at the
// plate's height, so that the cut stays fitted to the bar; hidden, as the
// user does not edit it.
void fitReferenceToPlate(tag_t sketchFeature, double height) {
    FEATURE_RECORD* record = sketchFeature ? FREC_ask_frec_of_object(sketchFeature) : nullptr;
    const tag_t sketch = record ? SKETCH_ask_sketch_of_feature(sketchFeature) : NULL_TAG;
    if (!sketch) return;
    for (EXP_expression* e : SKET_ask_exps_of_sketch(sketch)) {
        if (Ship::UpperCaseUtf8(ExpZr::ExtractComment(e).str()) != "REF") continue;
        const std::string text = FormatC("%f", height);
        // The same formula again would only put the sketch out of date.
        if (Exp::RemoveBlankAndComment(EXP_ask_rhs(e)) == text) return;
        EXP_edit_hidden_exp(OM_ask_object_tag(CONTEXT_ask_work_part()), e, text.c_str());
        EXP_set_comment(e, "REF");
        SKETCH_update(sketch, 3);
        return;
    }
}

// An end cut follows its frame: the sketch's curves are laid at the frame
// and the cut extrudes along the frame's z axis, so that it moves with its
// profile's guide and alignment.
void redriveEndCut(tag_t cutTag, tag_t frame, tag_t sketch) {
    FEATURE_RECORD* cut = cutTag ? FREC_ask_frec_of_object(cutTag) : nullptr;
    if (!cut || !frame || !sketch || !EXTRUDE_is_sheet_extrusion(cut)) return;
    double origin[3], m[9];
    const bool feature = DATUM_CSYS_is_feature(frame);
    if (!(feature ? DATUM_CSYS_ask_placement(frame, origin, m) : CSYS_ask(frame, origin, m))) return;
    const tag_t csys = feature ? DATUM_CSYS__ask_feature_components(frame).at(DATUM_CSYS_COMPONENT_CSYS) : frame;
    double z[3] = {m[6], m[7], m[8]};
    const double length = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    if (length <= 1e-10) return;
    for (double& c : z) c /= length;
    // An older extrusion keeps its section in its profile and its direction
    // in an attribute of its own besides its direction object.
    const bool older = SWEEP_is_an_extruded_frec(cut);
    const std::vector<tag_t> held = older ? CMP_ask_section_builder(SWEEP_ask_profile(cut)) : std::vector<tag_t>();
    const tag_t section = older ? (held.empty() ? NULL_TAG : held.front()) : EXTRUDE_ask_section(EXTRUDE_ask_parms(cut));
    if (!section) return;
    const double d = MODL_ask_distance_tolerance();
    const std::vector<double> before = sectionEnds(section);
    SHIP_STEEL_update_profile_section_with_transformed_sketch_curves(sketch, csys, section);
    bool moved = !sameEnds(before, sectionEnds(section), d);
    if (turnExtrusion(cut, z)) moved = true;
    // The cut comes before its profile: it is built again after it.
    if (moved) UPDATE_log_entity_changed(cutTag);
}

// The side a taper divides its end on: the guide-offset side, turned by a
// reversed face normal and by a library record drawn the other way round.
// A belt's end frame faces the other way across it than a profile's, so
// its side turns once more, as the builder turns it when it makes the
// division; otherwise every update would move the division off the belt.
bool taperFlip(Ship::Profile* p) {
    bool flip = p->GetGuideOffsetVector();
    if (p->GetFaceOffsetVector()) flip = !flip;
    if (p->GetType() == 0 && p->GetSectionType() == 1 &&
        SHIP_LIBRARY_sketch_is_flipped("ProfileLib", UString(p->SectionName().c_str())))
        flip = !flip;
    if (p->GetType() == 1) flip = !flip;
    return flip;
}

// One end's taper division follows the flip: its datum plane lies on that
// side of the end-cut frame, and a division by a line gets the line across
// the section at the taper offset on that side (twice the section's height
// each way, so that it spans the end face).
void redriveTaperDivision(Ship::Profile* p, bool start, bool flip, double height) {
    if (const tag_t datum = start ? p->GetSlaveStartDivideDatum() : p->GetSlaveEndDivideDatum()) {
        CONSTR_MNGMT_data_s data;
        const bool reversed = start ? flip : !flip;
        if (DATUM_CONSTR_get_constraint_data(datum, &data) == 0 && data.reversed != reversed) {
            data.reversed = reversed;
            if (int code = DATUM_CONSTR_replace_constraint_data(datum, &data))
                ERROR_raise(kProfileMethodSource, __LINE__, code, nullptr);
        }
    }
    const tag_t divideTag = start ? p->GetSlaveStartDivideFace() : p->GetSlaveEndDivideFace();
    FEATURE_RECORD* divide = divideTag ? FREC_ask_frec_of_object(divideTag) : nullptr;
    if (!divide || !MODL_is_divide_feature(divide)) return;
    // A division by a datum plane follows its plane; only a line tool is
    // replaced.
    const tag_t tool = DIVIDE_FACE_ask(divide).tool;
    double now[2][3];
    if (!tool || !CURVE_ask_line_ends(tool, now[0], now[1])) return;
    double o[3], m[9];
    const tag_t frame = start ? p->GetStartECCoordSystem() : p->GetEndECCoordSystem();
    if (!frame || !DATUM_CSYS_ask_placement(frame, o, m)) return;
    EXP_expression* offset = start ? p->GetStartTaperOffset() : p->GetEndTaperOffset();
    double along = offset ? EXP_ask_value_of_exp(offset) : 0.0;
    if (start == flip) along = -along;
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        a[i] = o[i] + along * m[6 + i] - 2 * height * m[3 + i];
        b[i] = o[i] + along * m[6 + i] + 2 * height * m[3 + i];
    }
    if (sameEnds({now[0][0], now[0][1], now[0][2], now[1][0], now[1][1], now[1][2]},
                 {a[0], a[1], a[2], b[0], b[1], b[2]}, MODL_ask_distance_tolerance()))
        return;
    tag_t line = NULL_TAG;
    SHIP_ENDCUT_UTILS_create_line(OM_ask_object_tag(CONTEXT_ask_work_part()), a, b, &line);
    RM_replace_object_data(tool, line);
    UPDATE_log_object_to_delete(line);
    // The division comes before its profile: it is built again after it.
    UPDATE_log_entity_changed(divideTag);
}

void redriveTaperDivisions(Ship::Profile* p, double height) {
    if (!p->GetSlaveStartDivideDatum() && !p->GetSlaveEndDivideDatum()) return;
    const bool flip = taperFlip(p);
    redriveTaperDivision(p, true, flip, height);
    redriveTaperDivision(p, false, flip, height);
}

}  // namespace

int Profile_create_body(FEATURE_RECORD* record, int phase, int*) {
    if (phase != 2) return 0;
    Ship::Profile* p = profileParmsOf(record);
    if (!p) return 0;
    FEATURE_RECORD* slave = p->GetSlaveExtrude() ? FREC_ask_frec_of_object(p->GetSlaveExtrude()) : nullptr;
    return profileTrapped(__LINE__, [&] {
        if (p->GetSectionType() == 0) {
            const double least = MODL_ask_distance_tolerance() - 1e-10;
            if (SHIP_UTILS_EvaluateExpressionRHS(p->GetPlateHeight()) < least ||
                SHIP_UTILS_EvaluateExpressionRHS(p->GetPlateWidth()) < least)
                ERROR_raise(kProfileMethodSource, __LINE__, SHIP_PROFILE_ERR_PLATE_SECTION,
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
        SC_section_ask_output(profileMethodTagOf(p->GetCurveLengthSection()));
        SC_section_ask_output(profileMethodTagOf(p->GetEndCutSection()));
        const double d = p->GetUseExtrude() ? redriveExtrude(p, slave, h) : redriveSweep(p, slave, h);
        if (tag_t last = p->GetLastFeature()) {
            FEATURE_RECORD* lastRecord = FREC_ask_frec_of_object(last);
            auto* ls = Ship::ParmsOfClass<Ship::LastSlave>(lastRecord, Ship::LastSlaveClassId);
            if (ls) ls->SetCoordSystem(p->GetCsysElementsCount() > 0 ? p->GetCsysElements(0) : p->GetCoordSystem());
        }
        if (p->GetOrientType() == 1) p->SetEndCutFrames(h);
        for (bool start : {true, false}) {
            const tag_t cut = start ? p->GetSlaveStartEndCut() : p->GetSlaveEndEndCut();
            const tag_t sketch = start ? p->GetSlaveStartECSketch() : p->GetSlaveEndECSketch();
            if (!cut) continue;
            if (p->GetSectionType() == 0) fitReferenceToPlate(sketch, d);
            redriveEndCut(cut, start ? p->GetStartECCoordSystem() : p->GetEndECCoordSystem(), sketch);
        }
        redriveTaperDivisions(p, d);
    });
}

int Profile_ask_exps(FEATURE_RECORD* record, EXP_expression*** exps, TEXT_p_t** names, int* count) {
    Ship::Profile* p = profileParmsOf(record);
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

// The chosen frames, and the trimmed guides the profile lays its frames and
// end cuts along: a moved guide trims them again, and the profile must then
// follow them with its body.
int Profile_ask_parents(FEATURE_RECORD* record, int, OM::Set* parents) {
    return profileTrapped(__LINE__, [&] {
        Ship::Profile* p = profileParmsOf(record);
        if (!p || !parents) return;
        for (int i = 0; i < p->GetCsysFeatureElementsCount(); ++i) parents->Insert(p->GetCsysFeatureElements(i));
        for (tag_t trace : {p->GetSlaveCurveLength(), p->GetSlaveEndCutCurveLength()})
            if (trace && FREC_ask_frec_of_object(trace)) parents->Insert(trace);
    });
}

int Profile_ask_name(FEATURE_RECORD* record, TEXT_p_t* name) {
    if (record && name) *name = TEXT_create("Profile");
    return 0;
}

int Profile_process_delete_links(FEATURE_RECORD* record, bool, OM::Set* toDelete) {
    return profileTrapped(__LINE__, [&] {
        // Being deleted or not, the profile keeps its links: its slaves go
        // through its delete.
        if (toDelete) (void)toDelete->Contains(OM_ask_object_tag(record));
    });
}

// The profile's own sections and face collector go with it, then the slaves
// it reports as its children.
int Profile_delete(FEATURE_RECORD* record) {
    int code = profileTrapped(__LINE__, [&] {
        Ship::Profile* p = profileParmsOf(record);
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
    code = profileTrapped(__LINE__, [&] {
        FMI_invoke_ask_rm_children(record, &children);
        if (children)
            for (tag_t child : children->Members()) UPDATE_log_entity_to_delete(child);
    });
    if (children) OM::OM_delete_object(children);
    return code;
}

}  // namespace

void Profile_init_method() {
    if (!g_profileRegisterPending) return;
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
    g_profileRegisterPending = false;
}
