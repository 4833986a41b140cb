// Rule-language profiles and belts become profile features: the record
// keeps its place, the child features the rule made become the profile's
// slaves, and what the profile needs beyond them (frames, end-cut trace,
// offset curve, end-cut sketches, last slave) is made here.
#include "ship/no/ind/profiles/Ship_ProfileConversion.h"

#include <strings.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ProfileBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_LastSlave_SchemaRegistrant.h"
#include "ship/no/ind/Ship_Profile_SchemaRegistrant.h"
#include "ship/no/ind/core/Ship_ConvertFeatures.h"
#include "ship/no/ind/core/ship_rule_sections.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_sketch.h"
#include "ship/no/ind/endcuts/Ship_EndCutConversion.h"
#include "ship/no/ind/endcuts/ship_older_features.h"
#include "ship/no/ind/rules/ship_library.h"
#include "ship/no/ind/rules/shipzr_child_rules.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "ship/no/ind/steel/ship_conversion_children.h"
#include "vemo/builder.h"
#include "vemo/cformat.h"
#include "vemo/commit_services.h"
#include "vemo/curve_eval.h"
#include "vemo/curve_length_builder.h"
#include "vemo/datum.h"
#include "vemo/datum_csys.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/exp_comment.h"
#include "vemo/exp_formula.h"
#include "vemo/exp_zr.h"
#include "vemo/extrude.h"
#include "vemo/feature.h"
#include "vemo/feature_slaves.h"
#include "vemo/jam.h"
#include "vemo/klink.h"
#include "vemo/modeling.h"
#include "vemo/modeling_tolerance.h"
#include "vemo/offset_curve_in_face_builder.h"
#include "vemo/part.h"
#include "vemo/profile.h"
#include "vemo/sketch_expressions.h"
#include "vemo/sketch_feature.h"
#include "vemo/sm.h"
#include "vemo/sweep_extruded.h"
#include "vemo/text.h"
#include "vemo/update.h"
#include "vemo/ustring.h"

namespace Vemo {
namespace Ship {

namespace {

// Everything is driven by Profile::ConvertZrParms, which implement_convert_parms hands on as a
// callback. It first reads the rule's attributes through RuleReader and builds the missing
// features, then releases the rule's children, fills the profile's fields and attaches the slaves.
// That order matters: the last slave copies fields already set, and attaching comes after the old
// groups have been released. Helpers return NULL_TAG for a part the rule does not have, and the
// attaching step skips such tags. Library reads switch the work occurrence for a moment and put it
// back even when an exception passes through.
const char kProfileConversionSource[] = "src/ship/no/ind/Ship_ProfileConversion";
// Host code of an older extruded profile whose curves give no section.
const int kErrNoProfileSection = 670991;

// Null gives NULL_TAG, so optional objects can be passed on without a test at the call.
tag_t ConversionTagOf(const OM::Object* o) { return o ? OM_ask_object_tag(o) : NULL_TAG; }
tag_t ConversionWorkPartTag() { return OM_ask_object_tag(CONTEXT_ask_work_part()); }

// Reads the rule attributes of one instance: R followed by the attribute
// name and a colon.
class RuleReader {
public:
    // The chain is put in front of attribute names as it stands, with no separator added, so it
    // has to end with its own.
    explicit RuleReader(std::string chain) : m_chain(std::move(chain)) {}
    // The attribute may itself be a path through child rules: with the chain "R:",
    // "newStartEndCut:extrude" becomes "R:newStartEndCut:extrude:".
    std::string Path(const char* attribute) const { return m_chain + attribute + ":"; }

    tag_t Child(const char* attribute) const { return Ship::OlderFeatureRuleChild(Path(attribute)); }
    // The preset is loaded into the variable before the query, so it is the answer whenever the
    // query leaves the variable untouched. Double and Boolean work the same way.
    int Integer(const char* attribute, int preset) const {
        TEXT_p_t t = TEXT_create(Path(attribute).c_str());
        int value = preset;
        SHIPZR_ask_zr_integer(t, &value);
        TEXT_free(t);
        return value;
    }
    double Double(const char* attribute, double preset) const {
        TEXT_p_t t = TEXT_create(Path(attribute).c_str());
        double value = preset;
        SHIPZR_ask_zr_double(t, &value);
        TEXT_free(t);
        return value;
    }
    bool Boolean(const char* attribute, bool preset) const {
        TEXT_p_t t = TEXT_create(Path(attribute).c_str());
        bool value = preset;
        SHIPZR_ask_zr_boolean(t, &value);
        TEXT_free(t);
        return value;
    }
    std::string String(const char* attribute) const { return Ship::OlderFeatureRuleString(Path(attribute)); }
    std::vector<tag_t> Objects(const char* attribute) const {
        return Ship::OlderFeatureRuleObjects(Path(attribute));
    }
    // Axes in columns 0 to 2, origin in column 3; the part's axes and the
    // origin when the rule holds no frame.
    void Frame(const char* attribute, double origin[3], double x[3], double y[3], double z[3]) const {
        // The identity matrix is the preset here: a query that writes nothing yields unit axes and
        // a zero origin.
        double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        TEXT_p_t t = TEXT_create(Path(attribute).c_str());
        SHIPZR_ask_zr_frame(t, m);
        TEXT_free(t);
        // The matrix is stored row by row, so an axis is read down a column: x comes from elements
        // 0, 4 and 8, and the origin from 3, 7 and 11. The last row is not used.
        for (int r = 0; r < 3; ++r) {
            x[r] = m[4 * r];
            y[r] = m[4 * r + 1];
            z[r] = m[4 * r + 2];
            origin[r] = m[4 * r + 3];
        }
    }

private:
    std::string m_chain;
};

// A builder the conversion commits: once committed it goes with the update;
// when anything fails before, it is destroyed at once, so that undoing the
// conversion leaves nothing of it behind.
class ConversionBuilderGuard {
public:
    // The guard takes charge of the builder from here on, so create it right after the builder and
    // before any call that can raise.
    explicit ConversionBuilderGuard(JAX_FEAT_BUILDER* builder) : m_builder(builder) {}
    ~ConversionBuilderGuard() {
        if (m_builder) JAX_destroy_builder(m_builder);
    }
    // A copy would leave two guards destroying the same builder.
    ConversionBuilderGuard(const ConversionBuilderGuard&) = delete;
    ConversionBuilderGuard& operator=(const ConversionBuilderGuard&) = delete;
    // Call this after the commit has succeeded. It hands the builder to the update's delete log
    // and clears the pointer, so the destructor then does nothing.
    void Committed() {
        UPDATE_log_object_to_delete(ConversionTagOf(m_builder));
        m_builder = nullptr;
    }

private:
    JAX_FEAT_BUILDER* m_builder;
};

// The class of the instance, as the part's rule manager tells it.
std::string InstanceClass(const std::string& chain) {
    TEXT_p_t name = TEXT_create(chain.c_str());
    JAM::ProgramCall call(ConversionWorkPartTag());
    call.AddText(name);
    TEXT_free(name);
    CallAutomationMember("RuleManager", 0, "AskInstanceClass", call, false);
    // The class name comes back in argument 1, behind the instance name in argument 0. It is
    // copied into a string before the text is freed, and a null result reads as an empty class.
    TEXT_s* cls = *call.Out<TEXT_s*>(1);
    const std::string out = cls ? TEXT_ask_utf8(cls) : "";
    TEXT_free(cls);
    return out;
}

// The section a rule child stands for: the section itself, or a new
// section of the curves of a curve feature.
SC_section* SectionOfChild(tag_t child, double distanceTolerance, double angleTolerance) {
    OM::Object* o = child ? TAG_ask_pointer_of_tag(child) : nullptr;
    if (!o) return nullptr;
    // An existing section is returned itself, not a copy, so changes made to it later also show in
    // whatever else uses it.
    if (OM::IsSubClass(o->GetClassId(), SC_sectionClassId)) return static_cast<SC_section*>(o);
    if (!OM::IsSubClass(o->GetClassId(), FEATURE_RECORDClassId)) return nullptr;
    const tag_t section = SC_create_section();
    // The first tolerance is kept 5 percent below the distance tolerance: for 0.01 it is 0.0095.
    // The tolerances are set before the curves are added.
    SC_section_set_tolerances(section, 0.95 * distanceTolerance, distanceTolerance, angleTolerance);
    SC_section_add_feature_curves_rule(section, child, 1e-8, 1e-8, 1e-10);
    return static_cast<SC_section*>(TAG_ask_pointer_of_tag(section));
}

// The section builder of an older extruded feature's profile; a profile
// made before sections gets one holding its curves. 0 and the section, or
// the code of a failed conversion.
int SectionOfOlderExtrude(FEATURE_RECORD* extrude, tag_t* section, bool* converted) {
    CM_profile* profile = SWEEP_ask_profile(extrude);
    *converted = false;
    *section = SHIP_UTILS_get_section_builder_of_profile(profile);
    // A section that already exists needs no conversion, so *converted stays false and the caller
    // does not match curves to the rule again.
    if (*section) return 0;
    const double tolerance = MODL_ask_distance_tolerance();
    // Twice the modeling distance tolerance is allowed for both distances, so 0.01 gives 0.02. On
    // a failure *section stays NULL_TAG and *converted false.
    if (int code = CMP_cnvt_old_profile_by_add_section(profile, 2 * tolerance, 2 * tolerance,
                                                       MODL_ask_angle_tolerance()))
        return code;
    *converted = true;
    *section = SHIP_UTILS_get_section_builder_of_profile(profile);
    return 0;
}

// Flattens the section's chains into one list, keeping the order of the chains and of the curves
// within them. The first entry is therefore the first curve of the first chain, which
// CreateDirectionAxisDatumCsys relies on.
std::vector<tag_t> ConversionOutputCurves(tag_t section) {
    std::vector<tag_t> out;
    if (!section) return out;
    for (const std::vector<tag_t>& chain : SC_section_ask_output(section)) out.insert(out.end(), chain.begin(), chain.end());
    return out;
}

// A new system expression "0" of the work part without unit.
EXP_expression* NewUnitlessZero() {
    // The expression gets a system name, so several of them can exist side by side in the work
    // part.
    return EXP_create_sys_exp_with_units_all_errors(ConversionWorkPartTag(), "0",
                                                    UNIT_ask_default_unit_obj_for_measure(Exp::UNIT_NONE));
}

// The copy of the end's library sketch, referring to the section height and
// holding the values the rule kept for its dimensions; NULL_TAG without a
// library sketch of that name.
tag_t ConvertEndSketch(const RuleReader& rule, const std::string& instance, bool start, int sectionKind,
                       bool isProfile, const std::string& libName, const std::string& libSize) {
    const std::string name = rule.String(start ? "startSketchName" : "endSketchName");
    // Without a library sketch nothing has been created yet, and the caller carries NULL_TAG
    // through to the field and the attach step.
    const tag_t library = SHIP_CONVERSION_find_library_sketch(name.c_str(), 3, "RAREVIRE_ENDCUT_LIB");
    if (!library) return NULL_TAG;
    // The library sketch is shared, so the edits below go to a copy of it.
    const tag_t feature = CopySketchForConversion(library);
    const tag_t sketch = SKETCH_ask_sketch_of_feature(feature);
    const tag_t work = ConversionWorkPartTag();
    const std::vector<EXP_expression*> exps = SKET_ask_exps_of_sketch(sketch);
    // The reference dimension follows the section's height.
    std::string height;
    // A plate section refers to its height by the expression's name, so the sketch follows later
    // edits of Height. A library section has no such expression, and its measured height goes in
    // as a fixed number with six decimals, for example "200.000000".
    if (sectionKind == 1) {
        EXP_expression* h = SHIPZR_ask_zr_expression(instance.c_str(), "Height");
        height = h ? EXP_ask_name(h) : "";
    } else {
        height = FormatC("%f", GetLibSectionHeight(isProfile, libName.c_str(), libSize.c_str()));
    }
    for (EXP_expression* e : exps) {
        const std::string comment = ExpZr::ExtractComment(e).str();
        // Dimensions are recognized by their comment, in upper or lower case. With no height
        // known, the reference dimension keeps the value it has in the library.
        if (height.empty() || strcasecmp(comment.c_str(), "REF") != 0) continue;
        EXP_set_exp_visibility(e, false);
        // The comment is written behind the new formula, as in "p12 // REF", and then set once
        // more, so that the dimension can still be found by it.
        EXP_edit_exp(work, e, (height + " // " + comment).c_str());
        EXP_set_comment(e, comment.c_str());
    }
    // The number of stored values comes from its own attribute; when that is absent the count is
    // 0. Both the height and these values have to be in place before the sketch is updated below.
    SHIP_CONVERSION_apply_sketch_values(sketch, rule.Integer(start ? "nStartEndCutExps" : "nEndEndCutExps", 0),
                                        rule.Path(start ? "startEndCutExps" : "endEndCutExps").c_str());
    SKETCH_update(sketch, 3);
    return feature;
}

// The end-cut extrude's section takes the sketch's curves where the rule's
// frame put them.
void PlaceSketchInExtrude(tag_t extrude, tag_t sketchFeature, const RuleReader& rule, const char* frame) {
    FEATURE_RECORD* e = OlderFeatureRecordOf(extrude);
    // A missing extrude or sketch means there is nothing to place; the caller does not test for
    // either.
    if (!e || !sketchFeature) return;
    tag_t section = NULL_TAG;
    // Two kinds of extrude hold their section differently: the older one through its profile,
    // which may first have to be given a section, the newer one directly in its parameters.
    if (SWEEP_is_an_extruded_frec(e)) {
        bool converted = false;
        if (int code = SectionOfOlderExtrude(e, &section, &converted))
            ERROR_raise(kProfileConversionSource, __LINE__, code, nullptr);
    } else if (EXTRUDE_parms* parms = EXTRUDE_ask_parms(e)) {
        section = EXTRUDE_ask_section(parms);
    }
    if (!section) return;
    double origin[3], x[3], y[3], z[3];
    // The frame is read from the rule, not taken from the sketch copy, because the rule's frame
    // says where the end cut stood on the part.
    rule.Frame(frame, origin, x, y, z);
    SHIP_STEEL_update_legacy_section_with_transformed_sketch_curves(SKETCH_ask_sketch_of_feature(sketchFeature), x, y,
                                                                   z, origin, section);
}

// The placement collector: one rule over the faces, datum plane features
// standing for their planes.
SC_collector* PlacementCollector(const std::vector<tag_t>& objects) {
    std::vector<tag_t> faces, planes;
    for (tag_t o : objects) {
        // Null tags from the rule are dropped, so they reach neither list.
        if (!o) continue;
        if (tag_t plane = DATUM_ask_plane_of_feature(o))
            planes.push_back(plane);
        else
            faces.push_back(o);
    }
    // The collector is made even when both lists are empty; the caller then gets an empty
    // collector, not null.
    const tag_t collector = SC_create_face_collector();
    if (!faces.empty()) SC_add_faces_rule(collector, faces);
    if (!planes.empty()) SC_add_datum_planes_rule(collector, planes);
    return static_cast<SC_collector*>(TAG_ask_pointer_of_tag(collector));
}

// An offset curve in the placement faces of the guide at the guide offset's
// distance; its feature's tag. A failed validation or commit raises its
// code with the host's message.
tag_t NewOffsetCurve(SC_collector* faces, SC_section* guide, EXP_expression* guideOffset, bool mirror) {
    CM_part* cm = PART_ask_cm_part_of_part_p(CONTEXT_ask_work_part());
    AOCS_builder* builder = AOCS_builder::Create(cm, nullptr);
    // From here on a raised error destroys the builder on the way out.
    ConversionBuilderGuard guard(builder);
    // The builder works on a copy because the profile itself keeps the original collector as its
    // select face.
    builder->SetFaces(SC_collector_copy(ConversionTagOf(faces)));
    UPDATE_log_object_to_delete(builder->GetFaces());
    auto* part = static_cast<JAM::Part_Interface*>(JAM::ClassInitializer::GetUnjournalledInterface("Part"));
    auto* sets = static_cast<JAM::ExpressionSectionSet_Interface*>(
        JAM::ClassInitializer::GetUnjournalledInterface("ExpressionSectionSet"));
    if (!part || !sets) ERROR_raise(kProfileConversionSource, __LINE__, ERROR_INTERNAL, "no offset-curve interfaces");
    // The set takes its section over: it gets a copy of the guide.
    tag_t set = NULL_TAG;
    // The distance is passed as the expression's name, which keeps the curve tied to the guide
    // offset. Without an expression it is the constant "0".
    part->CreateExpressionSectionSet(ConversionWorkPartTag(), SC_section_copy(ConversionTagOf(guide)),
                                     guideOffset ? EXP_ask_name(guideOffset) : "0", "GuideOffset", &set);
    UPDATE_log_object_to_delete(set);
    // The mirror flag turns the offset to the other side of the guide while the distance keeps its
    // sign.
    sets->SetReverseDirection(set, mirror);
    builder->AppendSet(set);
    // The distance tolerance is three times the modeling one, so 0.01 becomes 0.03; the angle
    // tolerance is taken unchanged.
    builder->SetDistanceTolerance(3 * MODL_ask_distance_tolerance());
    builder->SetAngleTolerance(MODL_ask_angle_tolerance());
    // Validation runs before the commit, so bad input is reported by its own code and no feature
    // record is made.
    if (int code = builder->validate_nothrow()) ERROR_raise(kProfileConversionSource, __LINE__, code, nullptr);
    FEATURE_RECORD* record = nullptr;
    if (int code = builder->commit_feature(&record)) ERROR_raise(kProfileConversionSource, __LINE__, code, nullptr);
    guard.Committed();
    return ConversionTagOf(record);
}

// Attaches a slave with its settings; -1 leaves a setting as it is. A
// feature still held by a group of the rule leaves it first.
void AttachConvertedSlave(FEATURE_RECORD* master, tag_t slaveTag, bool flag, int first, int second, int third,
                          int fourth = -1) {
    FEATURE_RECORD* slave = OlderFeatureRecordOf(slaveTag);
    // A tag without a feature record is passed over in silence. This lets the conversion list its
    // optional features without testing them one by one.
    if (!master || !slave) return;
    FEATURE_RECORD* group = FREC_ask_master_feature(slave);
    // A slave already under this master stays where it is; one under another master is released
    // before it is added here.
    if (group && group != master) FREC_release_slave_feature(group, slave);
    FREC_add_slave_feature(master, slave, flag);
    // Settings are numbered from 1. The values 0, -1, 0 with the default fourth clear settings 1
    // and 3 and leave 2 and 4 as they are.
    const int settings[4] = {first, second, third, fourth};
    for (int i = 0; i < 4; ++i)
        if (settings[i] >= 0) FREC_set_slave_setting(slave, i + 1, settings[i] != 0);
}

}  // namespace

// With asFeature the result is the tag of a datum feature that can become a slave; otherwise it is
// a bare coordinate system. Both stand at the part's origin with its axes until something places
// them.
tag_t CreateAbsoluteDatumCsys(bool asFeature) {
    const double origin[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const tag_t xform = XFORM_create_doubles(origin, x, y, 1.0);
    const tag_t csys = CSYSTEM_xform_create(xform);
    // The transform is needed just to create the coordinate system, so it is deleted at once.
    OM_delete_object(TAG_ask_pointer_of_tag(xform));
    if (!asFeature) return csys;
    const tag_t feature = DATUM_CSYS_create_feature(csys);
    // The feature keeps a coordinate system of its own.
    OM_delete_object(TAG_ask_pointer_of_tag(csys));
    return feature;
}

// Makes a curve-length feature over the guide, trimmed by the two distances, and returns its tag.
// A failed commit raises its code, and the guard then destroys the builder.
tag_t CreateCurveLengthForConversion(SC_section* guide, double start, double end) {
    CRVLENGTH_BUILDER* builder = CRVLENGTH_BUILDERFactory::create_curvelength_data(nullptr);
    ConversionBuilderGuard guard(builder);
    builder->SetSection(ConversionTagOf(guide));
    // The distances are written as plain numbers, so 5 becomes "5.000000", and the new feature has
    // no link to the expressions they were read from.
    builder->GetExtensionData()->SetStartDistance(FormatC("%f", start).c_str());
    builder->GetExtensionData()->SetEndDistance(FormatC("%f", end).c_str());
    FEATURE_RECORD* record = nullptr;
    if (int code = builder->commit_feature(&record)) ERROR_raise(kProfileConversionSource, __LINE__, code, nullptr);
    guard.Committed();
    return ConversionTagOf(record);
}

void PlaceSweepFramesForConversion(Profile* profile) {
    // Extruded profiles have a single section frame, and an orientation other than 0 already has
    // its frame from the direction axis, so neither is touched.
    if (!profile || profile->GetUseExtrude() || profile->GetOrientType() != 0) return;
    double offset = 0, length = 0;
    // The section's height is ignored here; its offset is what CreateDatumCsysElements takes as
    // its distance. The length it reports is not needed either.
    profile->GetMaxSectionHeight(&offset);
    profile->CreateDatumCsysElements(offset, &length);
}

double GetLibSectionHeight(bool profile, const char* type, const char* size) {
    // The library is read with the template as work occurrence. The previous one is restored on
    // both ways out, as later calls create their objects in the current work part.
    const tag_t previous = SHIP_LIBRARY_set_lib_template_as_work_occ();
    double offset = 0;
    double height = 0;
    try {
        // The flag is turned round because LibrarySectionHeight asks whether the section is a
        // belt. The record name joins type and size: "T" and "200x10" give "T_200x10".
        height = Profile::LibrarySectionHeight(!profile, FormatC("%s_%s", type ? type : "", size ? size : ""),
                                               &offset);
    } catch (...) {
        CONTEXT_set_work_occ_quiet(previous);
        throw;
    }
    CONTEXT_set_work_occ_quiet(previous);
    return height;
}

// Builds a datum coordinate system at the start of the guide whose y is the rule's direction
// vector. The result is NULL_TAG when the guide has no curves or its first curve cannot be
// evaluated, and the caller then keeps orientation type 0.
tag_t CreateDirectionAxisDatumCsys(const char* vectorRule, SC_section* guide) {
    double n[3] = {0, 0, 0};
    TEXT_p_t t = TEXT_create(vectorRule ? vectorRule : "");
    SHIPZR_ask_zr_vector_coords(t, n);
    TEXT_free(t);
    const std::vector<tag_t> curves = ConversionOutputCurves(ConversionTagOf(guide));
    if (curves.empty()) return NULL_TAG;
    EVC_p_t eval = nullptr;
    if (EVC_initialize(curves.front(), &eval) != 0 || !eval) return NULL_TAG;
    double limits[2], p[3], d[3];
    EVC_ask_curve_limits(eval, limits);
    // Evaluates point and first derivative at the lower limit of the first curve, which is taken
    // as the start of the guide.
    EVC_evaluate(eval, 1, limits[0], p, d);
    EVC_free(eval);
    const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The unit tangent is reversed, and x is the direction vector crossed with it. For n = (0, 0,
    // 1) and a derivative (2, 0, 0), m is (-1, 0, 0) and x is (0, -1, 0). The third axis, x cross
    // n, is then (-1, 0, 0), against the guide.
    const double m[3] = {-d[0] / l, -d[1] / l, -d[2] / l};
    const double x[3] = {n[1] * m[2] - n[2] * m[1], n[2] * m[0] - n[0] * m[2], n[0] * m[1] - n[1] * m[0]};
    return SHIP_CONVERSION_create_datum_csys(p, x, n);
}

// Creates the closing slave as a snapshot of the profile's settings. Call it after the profile's
// fields are set, as values changed later are not carried over. A record whose parameters are not
// a Profile raises an error.
tag_t CreateLastSlaveForConversion(FEATURE_RECORD* record) {
    auto* p = record ? dynamic_cast<Profile*>(record->GetParms()) : nullptr;
    if (!p) ERROR_raise(kProfileConversionSource, __LINE__, FEATURE_ERR_NOT_OF_CLASS, nullptr);
    FEATURE_RECORD* r = nullptr;
    if (int code = CM_create_frec(record->GetPart(), LastSlaveClassId, &r))
        ERROR_raise(kProfileConversionSource, __LINE__, code, nullptr);
    auto* s = static_cast<LastSlave*>(r->GetParms());
    char* name = nullptr;
    // AskName hands out a host string that belongs to this function, so it is freed once the
    // record has its name.
    s->AskName(&name);
    FREC_set_name(r, name);
    SM_free(name);
    s->SetType(p->GetType());
    s->SetSectionType(p->GetSectionType());
    s->SetUseExtrude(p->GetUseExtrude());
    s->SetProfileType(p->GetProfileType());
    s->SetProfileSize(p->GetProfileSize());
    s->SetPlateHeight(p->GetPlateHeight());
    s->SetPlateWidth(p->GetPlateWidth());
    s->SetBeltAlignment(p->GetBeltAlignment());
    // An extruded profile has its frame in the single field, a swept one in the first element of
    // its list. With an empty list the slave gets NULL_TAG.
    s->SetCoordSystem(p->GetUseExtrude() ? p->GetCoordSystem()
                                         : (p->GetCsysElementsCount() > 0 ? p->GetCsysElements(0) : NULL_TAG));
    s->SetSlaveStartECSketch(p->GetSlaveStartECSketch());
    s->SetSlaveEndECSketch(p->GetSlaveEndECSketch());
    s->SetStartTaperAngle(p->GetStartTaperAngle());
    s->SetStartTaperOffset(p->GetStartTaperOffset());
    s->SetEndTaperAngle(p->GetEndTaperAngle());
    s->SetEndTaperOffset(p->GetEndTaperOffset());
    // The positions are fixed: the body, then end cut, divide face and taper of the start, the
    // same three of the end, and the profile itself last. A feature that does not exist keeps its
    // position with NULL_TAG.
    const tag_t tags[8] = {p->GetSlaveExtrude(),      p->GetSlaveStartEndCut(),   p->GetSlaveStartDivideFace(),
                           p->GetSlaveStartTaper(),   p->GetSlaveEndEndCut(),     p->GetSlaveEndDivideFace(),
                           p->GetSlaveEndTaper(),     OM_ask_object_tag(record)};
    s->SetFeatureTagsCount(8);
    for (int i = 0; i < 8; ++i) s->SetFeatureTags(i, tags[i]);
    // The record is included and applied just when the profile has no last feature yet. Applying
    // is tried after a successful include, and the creation is logged when both return 0.
    if (!p->GetLastFeature() && CM_include_frec(r, true) == 0 && CM_apply_frec(r, true) == 0)
        UPDATE_log_object_created(OM_ask_object_tag(r));
    return OM_ask_object_tag(r);
}

// Supplies the two steps that are particular to profiles: the conversion of the rule's parameters
// and the making of a builder for the record. The third argument is not used.
void Profile::implement_convert_parms(FEATURE_PARMS* oldParms, FEATURE_RECORD* record, FEATURE_RECORD*) {
    OlderFeatureConvertParms(
        this, oldParms, record, [this] { ConvertZrParms(); },
        [](CM_part* part, FEATURE_RECORD* r) { return ShipJA::ProfileBuilderFactory::Create(part, r); },
        kProfileConversionSource);
}

// Works in stages whose order must hold: read the rule and build what is missing, release the
// rule's children, set the fields, create the last slave, attach the slaves. Without an owning
// record it does nothing.
void Profile::ConvertZrParms() {
    FEATURE_RECORD* owner = AskOwningRecord();
    if (!owner) return;
    const tag_t ownerTag = OM_ask_object_tag(owner);
    const double distanceTolerance = MODL_ask_distance_tolerance();
    const double angleTolerance = MODL_ask_angle_tolerance();
    const tag_t work = ConversionWorkPartTag();
    // The sections made below take the profile's tolerances.
    SetDistanceTolerance(distanceTolerance);
    SetAngularTolerance(angleTolerance);

    // The default profile and belt sketches, read in the template part.
    {
        const tag_t previous = SHIP_LIBRARY_set_lib_template_as_work_occ();
        try {
            SHIP_LIBRARY_get_default_part_sketches(1);
            SHIP_LIBRARY_get_default_part_sketches(0);
        } catch (...) {
            CONTEXT_set_work_occ_quiet(previous);
            throw;
        }
        CONTEXT_set_work_occ_quiet(previous);
    }

    // The instance and its kind.
    const char* full = SHIPZR_get_object_full_rule_name(ownerTag);
    // The short name is a host string to be freed here, so it is copied first. The full name
    // addresses attributes through RuleReader, the short one looks up expressions.
    char* instanceName = SHIPZR_get_object_rule_name(ownerTag);
    const std::string chain = full ? full : "";
    const std::string instance = instanceName ? instanceName : "";
    SM_free(instanceName);
    const RuleReader rule(chain);
    // This one comparison decides between profile and belt for the whole conversion; a class name
    // of any other spelling is treated as a belt.
    const bool isProfile = InstanceClass(chain) == "orvo_ship_profile_03";
    auto expression = [&instance](const char* name) { return SHIPZR_ask_zr_expression(instance.c_str(), name); };

    // Offsets across the face.
    EXP_expression* faceOffset = isProfile ? expression("FaceOffset") : NewUnitlessZero();
    // Belts take neither a face offset nor an angle from the rule, so each gets its own zero
    // expression and the fields set below are still filled.
    EXP_expression* angle = isProfile ? expression("Angle") : NewUnitlessZero();

    // Body and guide offset.
    const tag_t body = rule.Child("sweptFeature");
    SetGuideOffsetExpression(expression("GuideOffset"));
    // The mirror flag is used twice: for the side of a new offset curve and for the profile's
    // guide offset vector.
    const bool mirror = rule.Boolean("mirror", false);

    // Placement faces.
    SC_collector* placement = PlacementCollector(rule.Objects("placementFace"));

    // Guide and body kind.
    SC_section* guide = nullptr;
    tag_t offsetCurve = NULL_TAG;
    SC_section* offsetSection = GetOffsetSection();
    bool useExtrude = false;
    FEATURE_RECORD* bodyRecord = OlderFeatureRecordOf(body);
    if (bodyRecord && SWEEP_is_an_extruded_frec(bodyRecord)) {
        // An extruded body takes its guide from the trim section and needs no offset curve, so
        // offsetCurve stays NULL_TAG.
        useExtrude = true;
        guide = SectionOfChild(rule.Child("trimSection"), distanceTolerance, angleTolerance);
        tag_t section = NULL_TAG;
        bool converted = false;
        const int code = SectionOfOlderExtrude(bodyRecord, &section, &converted);
        if (isProfile) {
            if (code) ERROR_raise(kProfileConversionSource, __LINE__, kErrNoProfileSection, nullptr);
            // Curves a rule chained are told which new curve they became.
            if (converted && GetRuleObjectOfSection(section)) {
                std::vector<tag_t> curves = ConversionOutputCurves(section);
                MatchSectionCurvesToRule(section, static_cast<int>(curves.size()), curves.data());
            }
        }
    } else if (isProfile) {
        // An offset curve the rule already made is kept, and the guide is then the curve section.
        // Otherwise the guide is the trim section and the offset curve is made from it, so the
        // guide has to be known first.
        if (const tag_t existing = rule.Child("offsetCurveFeature")) {
            guide = SectionOfChild(rule.Child("curveSection"), distanceTolerance, angleTolerance);
            offsetCurve = existing;
            // An existing offset curve replaces whatever offset section the profile held; a newly
            // made one fills the field just when it was empty.
            offsetSection = CreateSectionFromFeature(existing);
        } else {
            guide = SectionOfChild(rule.Child("trimSection"), distanceTolerance, angleTolerance);
            offsetCurve = NewOffsetCurve(placement, guide, GetGuideOffsetExpression(), mirror);
            if (!offsetSection) offsetSection = CreateSectionFromFeature(offsetCurve);
        }
    } else {
        guide = SectionOfChild(rule.Child("trimSection"), distanceTolerance, angleTolerance);
    }

    // The curve lengths.
    const tag_t curveLength = rule.Child("guideCurveFeature");
    const tag_t endCutCurveLength =
        CreateCurveLengthForConversion(guide, SHIPZR_ask_zr_expression_value(instance.c_str(), "Start_Offset"),
                                       SHIPZR_ask_zr_expression_value(instance.c_str(), "End_Offset"));
    // The end-cut trace has its own curve length and section, so the start and end offsets do not
    // shorten the body's own guide.
    SC_section* endCutSection = CreateSectionFromFeature(endCutCurveLength);

    // Frames, taper expressions and divide datums.
    const tag_t startFrame = CreateAbsoluteDatumCsys(true);
    const tag_t endFrame = CreateAbsoluteDatumCsys(true);
    // An extrude has one frame feature that serves as a slave; a sweep takes a bare coordinate
    // system as the first element of its frame list.
    const tag_t sectionFrame = CreateAbsoluteDatumCsys(useExtrude);
    EXP_expression* startTaperOffset = expression("StartTaperOffset");
    EXP_expression* startTaperAngle = expression("StartTaperAngle");
    EXP_expression* endTaperOffset = expression("EndTaperOffset");
    EXP_expression* endTaperAngle = expression("EndTaperAngle");
    // The divide planes are built on the end frames and driven by the taper offset expressions, so
    // the frames have to exist first.
    const tag_t startDivideDatum = SHIP_CONVERSION_create_angled_datum_plane(startFrame, startTaperOffset);
    const tag_t endDivideDatum = SHIP_CONVERSION_create_angled_datum_plane(endFrame, endTaperOffset);

    // The section.
    const int sectionKind = rule.Integer("sectionKind", 1);
    // A plate section (kind 1) has no library entry, so both names stay empty for it.
    const std::string libName = sectionKind != 1 ? rule.String("libName") : "";
    const std::string libSize = sectionKind != 1 ? rule.String("libSize") : "";

    // The end-cut sketches.
    const tag_t startSketch = ConvertEndSketch(rule, instance, true, sectionKind, isProfile, libName, libSize);
    const tag_t endSketch = ConvertEndSketch(rule, instance, false, sectionKind, isProfile, libName, libSize);

    // The end-cut extrudes.
    const int version = rule.Integer("taperVersion", 0) + (isProfile ? 0 : 1);
    tag_t startExtrude = NULL_TAG, endExtrude = NULL_TAG;
    // Belts count one higher than the attribute says: taperVersion 1 gives 2 for a belt and 1 for
    // a profile. Version 2 means that one child rule made both end cuts; otherwise each end has
    // its own.
    if (version == 2) {
        startExtrude = rule.Child("doubleEndCut:startExtrude");
        endExtrude = rule.Child("doubleEndCut:endExtrude");
    } else {
        startExtrude = rule.Child("newStartEndCut:extrude");
        // The newer child is preferred; when it is absent the extrude is looked for under the
        // older attribute name.
        if (!startExtrude) startExtrude = rule.Child("startEndCut");
        endExtrude = rule.Child("newEndEndCut:extrude");
        if (!endExtrude) endExtrude = rule.Child("endEndCut");
    }
    // The sketches are placed while the rule's attributes are still being read, before the
    // children are released further down.
    PlaceSketchInExtrude(startExtrude, startSketch, rule, "startSketchFrame");
    PlaceSketchInExtrude(endExtrude, endSketch, rule, "endSketchFrame");

    // Tapers and what divides and joins at each end.
    const int startTaperType = rule.Integer("startTaperTypeInt", 0);
    const int endTaperType = rule.Integer("endTaperTypeInt", 0);
    const bool doubled = version == 2;
    // The same three features are found under other names in the double end cut. One that does not
    // exist reads as NULL_TAG and drops out of the steps below.
    const tag_t startBoolean = rule.Child(doubled ? "doubleEndCut:startBoolean" : "newStartEndCut:boolean");
    const tag_t startDivide = rule.Child(doubled ? "doubleEndCut:startSplitFaces" : "newStartEndCut:splitFaces");
    const tag_t startTaper = rule.Child(doubled ? "doubleEndCut:startTaper" : "newStartEndCut:taper");
    const tag_t endBoolean = rule.Child(doubled ? "doubleEndCut:endBoolean" : "newEndEndCut:boolean");
    const tag_t endDivide = rule.Child(doubled ? "doubleEndCut:endSplitFaces" : "newEndEndCut:splitFaces");
    const tag_t endTaper = rule.Child(doubled ? "doubleEndCut:endTaper" : "newEndEndCut:taper");

    // The rule's features leave their groups; those not kept go.
    std::set<tag_t> keep;
    // The set has to be complete before the first release. A feature that the profile is to keep
    // and that is not listed here would go with the rest of the rule's children.
    for (tag_t t : {offsetCurve, curveLength, body, startExtrude, endExtrude, startBoolean, endBoolean, startDivide,
                    endDivide, startTaper, endTaper})
        if (t) keep.insert(t);
    SHIP_CONVERSION_release_zr_children(OlderFeatureRecordOf(rule.Child("doubleEndCut")), keep);
    // With separate end cuts the two child rules hold groups of their own, which are emptied
    // before the owner's group is released last.
    if (version == 1) {
        SHIP_CONVERSION_release_zr_children(OlderFeatureRecordOf(rule.Child("newStartEndCut")), keep);
        SHIP_CONVERSION_release_zr_children(OlderFeatureRecordOf(rule.Child("newEndEndCut")), keep);
    }
    SHIP_CONVERSION_release_zr_children(owner, keep);

    // Kind and section.
    if (isProfile) {
        SetType(0);
    } else {
        SetType(1);
        const int alignment = rule.Integer("alignment", 1);
        // The rule's alignments 1, 2 and 3 become 1, 0 and 2. PlateSectionKind adds 1 for belts,
        // so they end as plate kinds 2, 1 and 3.
        SetBeltAlignment(alignment == 1 ? 1 : alignment == 2 ? 0 : 2);
    }
    if (sectionKind != 1) {
        // The numbers differ between rule and profile: the rule's kind 1, a plate, is section type
        // 0, and any other kind is a library section of type 1.
        SetSectionType(1);
        SetProfileType(libName.c_str());
        SetProfileSize(libSize.c_str());
    } else {
        SetSectionType(0);
        EXP_expression* width = expression("Thickness");
        if (!width) {
            // A rule without a Thickness expression keeps the value as a plain number. It becomes
            // an expression of its own, so 12.5 is stored as "12.500000", and the width field
            // always has one.
            width = NewUnitlessZero();
            EXP_edit_exp(work, width, FormatC("%f", rule.Double("plateThickness", 0)).c_str());
        }
        SetPlateHeight(expression("Height"));
        SetPlateWidth(width);
    }

    // Orientation.
    SetOrientType(0);
    // A profile that is not normal to the face is oriented by the rule's direction axis. Belts,
    // and profiles without a guide or a usable axis, stay with orientation type 0.
    if (isProfile && !rule.Boolean("normalToFace", false) && guide) {
        if (const tag_t axis = CreateDirectionAxisDatumCsys(rule.Path("directionAxis").c_str(), guide)) {
            FREC_insert_feature_no_checking(OlderFeatureRecordOf(axis), owner);
            // Both lists are emptied first, so that the axis frame is their sole element. One list
            // holds the datum feature, the other the coordinate system inside it.
            SetCsysFeatureElementsCount(0);
            SetCsysFeatureElements(0, axis);
            SetCsysElementsCount(0);
            SetCsysElements(0, DATUM_CSYS__ask_feature_components(axis)[DATUM_CSYS_COMPONENT_CSYS]);
            SetOrientType(1);
            // The axis frame takes the place of the section frame made earlier, which is therefore
            // logged for deletion and not attached below.
            UPDATE_log_object_to_delete(sectionFrame);
        }
    }

    // The fields.
    SetEndCutType(2);
    SetCreateFromLibString(false);
    if (isProfile) SetFaceOffsetVector(rule.Boolean("reverseFaceNormal", false));
    SetGuideOffsetVector(mirror);
    SetNameAttrib(rule.String("componentName").c_str());
    SetMaterialAttrib(rule.String("material").c_str());
    SetUseExtrude(useExtrude);
    // A filled feature list means that the direction axis has already given the frame, and it must
    // not be overwritten with the section frame.
    if (GetCsysFeatureElementsCount() == 0) {
        if (useExtrude) {
            SetCoordSystem(sectionFrame);
        } else {
            SetCsysElementsCount(0);
            SetCsysElements(0, sectionFrame);
        }
    }
    SetFaceOffsetExpression(faceOffset);
    SetAngleOfRotation(angle);
    SetSlaveExtrude(body);
    SetGuideSection(guide);
    SetSlaveOffsetCurve(offsetCurve);
    SetOffsetSection(offsetSection);
    SetSelectFace(placement);
    SetSlaveEndCutCurveLength(endCutCurveLength);
    SetSlaveCurveLength(curveLength);
    // The rule may have no guide curve feature; the section is made from it just when there is
    // one, after the field holding it has been set.
    if (curveLength) CreateSectionFromCurveLength(0);
    SetEndCutSection(endCutSection);
    SetStartECCoordSystem(startFrame);
    SetSlaveStartECSketch(startSketch);
    SetSlaveStartEndCut(startExtrude);
    SetSlaveStartDivideDatum(startDivideDatum);
    SetSlaveStartDivideFace(startDivide);
    SetSlaveStartTaper(startTaper);
    // Type 2 is stored when this end has no taper feature, whatever type the rule names. The angle
    // and offset expressions are kept all the same. The other end follows the same rule.
    SetStartTaperType(startTaper ? startTaperType : 2);
    SetStartTaperAngle(startTaperAngle);
    SetStartTaperOffset(startTaperOffset);
    SetEndECCoordSystem(endFrame);
    SetSlaveEndECSketch(endSketch);
    SetSlaveEndEndCut(endExtrude);
    SetSlaveEndDivideDatum(endDivideDatum);
    SetSlaveEndDivideFace(endDivide);
    SetSlaveEndTaper(endTaper);
    SetEndTaperType(endTaper ? endTaperType : 2);
    SetEndTaperAngle(endTaperAngle);
    SetEndTaperOffset(endTaperOffset);
    // The last slave takes the section frame where the sweep will stand it.
    PlaceSweepFramesForConversion(this);
    // By now the fields that the last slave copies are set, and the last-feature field is filled
    // from its result.
    SetLastFeature(CreateLastSlaveForConversion(owner));

    // The slaves, in order, with their flag and settings.
    AttachConvertedSlave(owner, offsetCurve, false, 0, 0, 0);
    AttachConvertedSlave(owner, curveLength, false, 0, 0, 0);
    AttachConvertedSlave(owner, endCutCurveLength, false, 1, 0, 0);
    // With the direction axis in use the section frame is on its way to deletion, so it must not
    // become a slave.
    if (GetOrientType() == 0) AttachConvertedSlave(owner, sectionFrame, true, 0, 0, 0);
    AttachConvertedSlave(owner, startFrame, true, 0, 0, 0);
    AttachConvertedSlave(owner, endFrame, true, 0, 0, 0);
    AttachConvertedSlave(owner, body, true, 0, -1, 0);
    // The sketches are the slaves here that also get the fourth setting; in the other calls it
    // keeps the value it has.
    AttachConvertedSlave(owner, startSketch, true, 1, -1, 0, 1);
    AttachConvertedSlave(owner, endSketch, true, 1, -1, 0, 1);
    // A boolean becomes a slave of its end-cut extrude, not of the profile. Without the extrude
    // there is no master for it, so it is left out.
    for (const auto& pair : {std::make_pair(startExtrude, startBoolean), std::make_pair(endExtrude, endBoolean)}) {
        AttachConvertedSlave(owner, pair.first, true, 0, -1, 0);
        if (pair.first) AttachConvertedSlave(OlderFeatureRecordOf(pair.first), pair.second, true, 0, -1, 0);
    }
    // The order of this list is the order of attachment: the datums before the divided faces,
    // those before the tapers, and the last slave at the very end.
    for (tag_t t : {startDivideDatum, endDivideDatum, startDivide, endDivide, startTaper, endTaper, GetLastFeature()})
        AttachConvertedSlave(owner, t, true, 0, -1, 0);
}

}  // namespace Ship
}  // namespace Vemo
