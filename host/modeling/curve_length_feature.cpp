// Curve-length features: a section's chains lengthened or shortened by
// distance expressions, kept as curves of the part that keep their tags from
// one build to the next.
#include "vemo/curve_length_feature.h"

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "feature_curves_internal.h"
#include "feature_record_create.h"
#include "modeling_internal.h"
#include "vemo/curve_length.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {

// Stores a curve-length feature's inputs and results, builds its curves, and offers calls to
// create, edit and query it. The record's parms hold a section, two distance expressions, three
// options and the resulting curves; CurveLengthFeatureAccess reads and writes them. Creating or
// editing checks the inputs first and then stores them. On a build, createCurveLengthBody
// evaluates the expressions, trims each loop of the section with CURVELENGTH_trim_chain and stores
// the curves. The build, parent, delete, name and expression callbacks are registered by class id
// through a static object, so that registration must run before such features are used.
class CURVELENGTH_FEATURE_parms : public FEATURE_PARMS {
public:
    // The storage comes from the caller and the object is constructed in place; null storage gives
    // null back.
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) CURVELENGTH_FEATURE_parms(classId, context) : nullptr;
    }

protected:
    CURVELENGTH_FEATURE_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~CURVELENGTH_FEATURE_parms() override = default;

private:
    friend struct CurveLengthFeatureAccess;
    // Belongs to the feature: deleteOwned deletes it with the record, and an edit that brings
    // another section deletes the old one.
    tag_t m_section = NULL_TAG;
    tag_t m_start = NULL_TAG;  // the feature's distance expressions
    tag_t m_end = NULL_TAG;
    int m_shape = CURVELENGTH_EXTENSION_LINEAR;
    int m_kind = CURVELENGTH_DISTANCE_LENGTH;
    int m_output = CURVELENGTH_OUTPUT_JOINED;
    // May be null, which CurveLengthFeatureAccess::curves reads as no curves.
    OM::TagVla* m_curves = nullptr;
};

// The registration gets a pointer to this id. Class tests and callback registration depend on it.
int CURVELENGTH_FEATURE_parmsClassId = 0;

// The one way to the private fields. Writes go through the attribute ids rather than by plain
// assignment, so a new field needs an id, an entry in registerClass and a setter here.
struct CurveLengthFeatureAccess {
    static OM::AttributeId sectionId, startId, endId, shapeId, kindId, outputId, curvesId;
    static void registerClass();
    // Raises for a null record, a record without parms and one of another class. Callers can
    // therefore use the result untested, and the cast below is valid.
    static CURVELENGTH_FEATURE_parms* parms(const FEATURE_RECORD* record) {
        FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
        if (!p || !OM::IsSubClass(p->GetClassId(), CURVELENGTH_FEATURE_parmsClassId))
            ERROR_raise(__FILE__, __LINE__, CURVELENGTH_ERR_NOT_FEATURE, "The feature is no curve-length feature.");
        return static_cast<CURVELENGTH_FEATURE_parms*>(p);
    }
    // Gives null for an empty tag, a tag with no object behind it and an object of another class.
    // Callers have to test for null.
    static EXP_expression* expression(tag_t t) {
        OM::Object* o = t ? TAG_ask_pointer_of_tag(t) : nullptr;
        return o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId) ? static_cast<EXP_expression*>(o)
                                                                            : nullptr;
    }
    // A snapshot: tags and options are copied out, and the expressions are looked up by tag at
    // this moment. Changes to the parms made later do not show in it.
    static CURVELENGTH_feature_s data(const CURVELENGTH_FEATURE_parms* p) {
        CURVELENGTH_feature_s d;
        d.section = p->m_section;
        d.start = expression(p->m_start);
        d.end = expression(p->m_end);
        d.shape = p->m_shape;
        d.kind = p->m_kind;
        d.output = p->m_output;
        return d;
    }
    static std::vector<tag_t> curves(const CURVELENGTH_FEATURE_parms* p) {
        std::vector<tag_t> out;
        for (int i = 0; p->m_curves && i < p->m_curves->GetCount(); ++i) out.push_back(p->m_curves->GetValue(i));
        return out;
    }
    static void setSection(CURVELENGTH_FEATURE_parms* p, tag_t section) { OM::OM_set_tag(p, sectionId, section); }
    static void setExpressions(CURVELENGTH_FEATURE_parms* p, EXP_expression* start, EXP_expression* end) {
        OM::OM_set_tag(p, startId, OM_ask_object_tag(start));
        OM::OM_set_tag(p, endId, OM_ask_object_tag(end));
    }
    static void setOptions(CURVELENGTH_FEATURE_parms* p, int shape, int kind, int output) {
        OM::OM_set_int(p, shapeId, shape);
        OM::OM_set_int(p, kindId, kind);
        OM::OM_set_int(p, outputId, output);
    }
    static void setCurves(CURVELENGTH_FEATURE_parms* p, const std::vector<tag_t>& curves) {
        // The length is set first because the loop writes through m_curves, which starts out null.
        // An empty list skips the loop and leaves no element.
        OM_set_array_length(p, curvesId, static_cast<int>(curves.size()));
        for (std::size_t i = 0; i < curves.size(); ++i)
            p->m_curves->SetOneWayTagValue(curvesId, static_cast<int>(i), curves[i]);
    }
};
OM::AttributeId CurveLengthFeatureAccess::sectionId, CurveLengthFeatureAccess::startId,
    CurveLengthFeatureAccess::endId, CurveLengthFeatureAccess::shapeId, CurveLengthFeatureAccess::kindId,
    CurveLengthFeatureAccess::outputId, CurveLengthFeatureAccess::curvesId;

namespace {

// A formula checked in the part before it goes into an expression, so that a
// bad one is refused with the feature's own code and nothing changed.
void checkFormula(tag_t part, const char* text) {
    // No formula means that the expression is to stay as it is, so there is nothing to check.
    if (!text) return;
    double value = 0.0;
    try {
        // The value itself is dropped; what counts is whether the formula evaluates in this part.
        EXP_ask_value_of_exp_str(part, text, &value);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        ERROR_raisef(__FILE__, __LINE__, CURVELENGTH_ERR_BAD_DISTANCE, "The distance \"%s\" gives no value.", text);
    }
}

// Refuses a null tag, an object that is no section, and a section without members, in that order,
// so the members are asked of a real section.
void checkSection(tag_t section) {
    if (!section || !Modeling::ObjectOfClass(section, SC_sectionClassId) || SC_section_ask_all_members(section).empty())
        ERROR_raise(__FILE__, __LINE__, CURVELENGTH_ERR_NO_SECTION, "A curve-length feature needs a section of curves.");
}

void checkOptions(int shape, int kind, int output) {
    // The range tests rely on the order of the constants: natural is the lowest shape and linear
    // the highest, while kinds and outputs start at 0. A new option beyond these bounds would be
    // refused until the tests change.
    if (shape < CURVELENGTH_EXTENSION_NATURAL || shape > CURVELENGTH_EXTENSION_LINEAR || kind < 0 ||
        kind > CURVELENGTH_DISTANCE_PERCENT || output < 0 || output > CURVELENGTH_OUTPUT_JOINED)
        ERROR_raise(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "A curve-length option is out of its range.");
}

tag_t lengthPartTagOf(const FEATURE_RECORD* record) { return OM_ask_object_tag(CM_ask_part(record->GetPart())); }

// The build callback. It reports body 0, as its results are curves, and raises when the inputs are
// gone or a chain cannot be trimmed.
int createCurveLengthBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    CURVELENGTH_FEATURE_parms* p = CurveLengthFeatureAccess::parms(record);
    const CURVELENGTH_feature_s d = CurveLengthFeatureAccess::data(p);
    // An expression that has been deleted comes back as null from data(), so this also catches
    // inputs lost after the feature was made.
    if (!d.section || !d.start || !d.end)
        ERROR_raise(__FILE__, __LINE__, CURVELENGTH_ERR_NO_SECTION, "The curve-length feature lost its inputs.");
    // A section may hold several separate chains. The same two distances and options apply to each
    // of them.
    std::vector<SC_loop> loops = SC_loop::AskLoops(d.section);
    if (loops.empty())
        ERROR_raise(__FILE__, __LINE__, CURVELENGTH_ERR_NO_SECTION, "The curve-length feature's section has no curves.");
    const double start = EXP_ask_value_of_exp(d.start), end = EXP_ask_value_of_exp(d.end);
    std::vector<tag_t> made;
    {
        // The scope covers just the making of the curves in the part's partition and ends before
        // the results are stored.
        OM::PartitionScope scope(PART_ask_partition(CM_ask_part(record->GetPart())));
        for (const SC_loop& loop : loops) {
            std::vector<bool> reversed;
            // The trim expects one flag per member, in the same order as the members.
            for (std::size_t i = 0; i < loop.GetMembers().size(); ++i) reversed.push_back(loop.IsMemberReversed(i));
            const int code = CURVELENGTH_trim_chain(loop.GetMembers(), reversed, loop.IsClosed(), start, end, d.kind,
                                                    d.shape, d.output, &made);
            if (code) {
                // If the third chain fails, the curves of the first two already exist and nothing
                // refers to them yet, so they are deleted before the error is raised.
                Modeling::DeleteLiveObjects(made);
                ERROR_raise(__FILE__, __LINE__, code, "The section's chains cannot be lengthened or shortened so.");
            }
        }
    }
    // The previous curves go in together with the new ones. The list that comes back is stored
    // instead of made, as it may carry tags of the earlier curves.
    CurveLengthFeatureAccess::setCurves(
        p, Modeling::KeepFeatureCurves(record, CurveLengthFeatureAccess::curves(p), made));
    return 0;
}

int askCurveLengthParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    tag_t section = CurveLengthFeatureAccess::data(CurveLengthFeatureAccess::parms(record)).section;
    // Without a section there is nothing the feature could depend on.
    if (!section) return 0;
    SC_add_parents_to_set(section, parents);
    // Curves of another feature follow that feature's builds.
    for (tag_t member : SC_section_ask_all_members(section))
        if (FEATURE_RECORD* owner = CURVE_is_curve(member) ? CM_ask_feature_of_curve(member) : nullptr)
            parents->Insert(OM_ask_object_tag(owner));
    return 0;
}

// The delete callback: removes the curves, the section and both distance expressions.
int deleteOwned(FEATURE_RECORD* record) {
    CURVELENGTH_FEATURE_parms* p = CurveLengthFeatureAccess::parms(record);
    // Read before anything is deleted, so the expressions are looked up while the feature's
    // objects are still there.
    const CURVELENGTH_feature_s d = CurveLengthFeatureAccess::data(p);
    std::vector<tag_t> owned = CurveLengthFeatureAccess::curves(p);
    owned.push_back(d.section);
    Modeling::DeleteLiveObjects(owned);
    // Each expression has its own try, so one that cannot be deleted does not keep the other from
    // being deleted.
    for (EXP_expression* e : {d.start, d.end}) {
        if (!e) continue;
        // A formula that still names the distance keeps it as a plain value.
        try {
            EXP_delete_exp(e);
        } catch (Error::Exception& x) {
            x.Acknowledge();
        }
    }
    return 0;
}

int askCurveLengthName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Curve Length");
    return 0;
}

// Both arrays have room for two entries, and the count tells how many are filled. If only the end
// expression exists, it stands in slot 0 with the name "End" and the count is 1. The descriptions
// are optional and may be null.
int askCurveLengthExpressions(FEATURE_RECORD* record, EXP_expression*** expressions, TEXT_p_t** descriptions,
                              int* count) {
    const CURVELENGTH_feature_s d = CurveLengthFeatureAccess::data(CurveLengthFeatureAccess::parms(record));
    EXP_expression* both[2] = {d.start, d.end};
    const char* names[2] = {"Start", "End"};
    *expressions = static_cast<EXP_expression**>(SM_alloc(sizeof(EXP_expression*) * 2));
    if (descriptions) *descriptions = static_cast<TEXT_p_t*>(SM_alloc(sizeof(TEXT_p_t) * 2));
    *count = 0;
    for (int i = 0; i < 2; ++i)
        if (both[i]) {
            (*expressions)[*count] = both[i];
            if (descriptions) (*descriptions)[*count] = TEXT_create(names[i]);
            ++*count;
        }
    return 0;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Ties each attribute id to a field by its offset, registers the class under FEATURE_PARMS and
// then attaches the callbacks.
void CurveLengthFeatureAccess::registerClass() {
    using OM::HostAttribute;
    using P = CURVELENGTH_FEATURE_parms;
    int* id = &CURVELENGTH_FEATURE_parmsClassId;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &sectionId, "m_section", offsetof(P, m_section), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &startId, "m_start", offsetof(P, m_start), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &endId, "m_end", offsetof(P, m_end), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &shapeId, "m_shape", offsetof(P, m_shape), OM::OM_TYPE_INTEGER, 1),
        HostAttribute(id, &kindId, "m_kind", offsetof(P, m_kind), OM::OM_TYPE_INTEGER, 1),
        HostAttribute(id, &outputId, "m_output", offsetof(P, m_output), OM::OM_TYPE_INTEGER, 1),
        HostAttribute(id, &curvesId, "m_curves", offsetof(P, m_curves), 0xffff0009, 1, 0x200),
    };
    // The 7 is the number of entries in attrs and has to change together with the table.
    static OM::HostClassRegistration r("Vemo::CURVELENGTH_FEATURE_parms", "Vemo::FEATURE_PARMS", id,
                                       OM::OM_CLASS_SUB_OBJECT, attrs, 7, &P::Create,
                                       [](void*) -> unsigned int { return sizeof(P); });
    // The callbacks are attached by class id, so these calls have to follow the registration
    // above.
    FMI_set_create_body(*id, &createCurveLengthBody);
    FMI_set_ask_parents(*id, &askCurveLengthParents);
    FMI_set_delete(*id, &deleteOwned);
    FMI_set_ask_name(*id, &askCurveLengthName);
    FMI_set_ask_exps(*id, &askCurveLengthExpressions);
}
#pragma GCC diagnostic pop

namespace {
// Its constructor registers the class while static objects are being initialized. It stands below
// the attribute ids because statics in one file are initialized in order, and registration uses
// those ids.
struct CurveLengthFeatureRegistrar {
    CurveLengthFeatureRegistrar() { CurveLengthFeatureAccess::registerClass(); }
} g_curveLengthFeatureRegistrar;
}  // namespace

EXP_expression* Modeling::HiddenLengthExpression(tag_t part, const char* name, const char* formula) {
    OM::Object* po = part ? TAG_ask_pointer_of_tag(part) : nullptr;
    // The class must match exactly, which is what makes the cast to PART_part below valid.
    if (!po || po->GetClassId() != PART_partClassId)
        ERROR_raisef(__FILE__, __LINE__, PART_ERR_INVALID_PART, "%u is no part.", part);
    std::string base = name && *name ? name : "Length";
    std::string unique = base;
    // Counts up until the name is free in the part: if "Start_Limit" is taken, "Start_Limit_1" is
    // tried, then "Start_Limit_2".
    for (int n = 1; EXP_generic_ask_exp_of_var(part, unique.c_str()); ++n) unique = base + "_" + std::to_string(n);
    const bool inches = PART_ask_units(static_cast<PART_part*>(po)) == PART_UNITS_ENGLISH;
    // A missing formula becomes "0". The unit follows the part, inches for an English one and
    // millimetres otherwise.
    EXP_expression* e = EXP_create_exp(part, unique.c_str(), formula && *formula ? formula : "0", inches ? "in" : "mm");
    EXP_set_exp_visibility(e, false);
    return e;
}

}  // namespace Vemo

using namespace Vemo;

// Differs from HiddenLengthExpression only in the name used when none is given.
EXP_expression* CURVELENGTH_create_distance_exp(tag_t part, const char* name, const char* formula) {
    return Modeling::HiddenLengthExpression(part, name ? name : "Distance", formula);
}

FEATURE_RECORD* CURVELENGTH_create(CM_part* part, tag_t section, EXP_expression* start, EXP_expression* end,
                                   const char* startFormula, const char* endFormula, int shape, int kind, int output) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    // All checks run before the record is made, so a refused section, option or formula leaves no
    // half-made feature or stray expression.
    checkSection(section);
    checkOptions(shape, kind, output);
    const tag_t partTag = OM_ask_object_tag(CM_ask_part(part));
    checkFormula(partTag, startFormula);
    checkFormula(partTag, endFormula);
    return Modeling::CreateBuiltRecord(part, CURVELENGTH_FEATURE_parmsClassId, "Curve length",
                                       [&](FEATURE_RECORD* record) {
        // An expression passed in is taken over by the feature, which later deletes it in
        // deleteOwned. Otherwise a hidden one is made from the formula.
        EXP_expression* s = start ? start : CURVELENGTH_create_distance_exp(partTag, "Start_Limit", startFormula);
        EXP_expression* e = end ? end : CURVELENGTH_create_distance_exp(partTag, "End_Limit", endFormula);
        // A formula given along with an existing expression overwrites that expression's own. A
        // new expression already received its formula when it was made.
        if (start && startFormula) EXP_edit_exp(partTag, start, startFormula);
        if (end && endFormula) EXP_edit_exp(partTag, end, endFormula);
        CURVELENGTH_FEATURE_parms* p = CurveLengthFeatureAccess::parms(record);
        CurveLengthFeatureAccess::setSection(p, section);
        CurveLengthFeatureAccess::setExpressions(p, s, e);
        CurveLengthFeatureAccess::setOptions(p, shape, kind, output);
    });
}

// The short form: new expressions, straight extensions, distances as lengths, and one joined curve
// per chain.
FEATURE_RECORD* CURVELENGTH_create_feature(CM_part* part, tag_t section, const char* start, const char* end) {
    return CURVELENGTH_create(part, section, nullptr, nullptr, start ? start : "", end ? end : "",
                              CURVELENGTH_EXTENSION_LINEAR, CURVELENGTH_DISTANCE_LENGTH, CURVELENGTH_OUTPUT_JOINED);
}

// A null section or formula leaves that input unchanged, whereas the three options are written
// each time. The checks come first, so a refused argument changes nothing.
void CURVELENGTH_edit(FEATURE_RECORD* record, tag_t section, const char* startFormula, const char* endFormula,
                      int shape, int kind, int output) {
    CURVELENGTH_FEATURE_parms* p = CurveLengthFeatureAccess::parms(record);
    const CURVELENGTH_feature_s d = CurveLengthFeatureAccess::data(p);
    checkOptions(shape, kind, output);
    if (section && section != d.section) checkSection(section);
    const tag_t part = lengthPartTagOf(record);
    checkFormula(part, startFormula);
    checkFormula(part, endFormula);
    // Passing the present section again must not get in here, since the block would delete the
    // section the feature still uses.
    if (section && section != d.section) {
        // The new section is stored before the old one is deleted, so the parms do not point at a
        // deleted section in between.
        CurveLengthFeatureAccess::setSection(p, section);
        Modeling::DeleteLiveObjects({d.section});
    }
    if (d.start && startFormula) EXP_edit_exp(part, d.start, startFormula);
    if (d.end && endFormula) EXP_edit_exp(part, d.end, endFormula);
    CurveLengthFeatureAccess::setOptions(p, shape, kind, output);
    // Nothing is trimmed here; the record is logged for update, and its build callback makes the
    // new curves.
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

// The options are read and passed back unchanged, and the null tag keeps the section, so only the
// distances are edited.
void CURVELENGTH_edit_feature(FEATURE_RECORD* record, const char* start, const char* end) {
    const CURVELENGTH_feature_s d = CURVELENGTH_ask(record);
    CURVELENGTH_edit(record, NULL_TAG, start ? start : "", end ? end : "", d.shape, d.kind, d.output);
}

// Raises if the record is no curve-length feature; CURVELENGTH_is_feature is the test that does
// not raise.
CURVELENGTH_feature_s CURVELENGTH_ask(const FEATURE_RECORD* record) {
    return CurveLengthFeatureAccess::data(CurveLengthFeatureAccess::parms(record));
}

// Accepts null and records without parms, answering false for both.
bool CURVELENGTH_is_feature(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), CURVELENGTH_FEATURE_parmsClassId);
}

// The curves stored by the latest build that succeeded. After an edit they stay the earlier ones
// until the feature is built again.
std::vector<tag_t> CURVELENGTH_ask_curves(const FEATURE_RECORD* record) {
    return CurveLengthFeatureAccess::curves(CurveLengthFeatureAccess::parms(record));
}
