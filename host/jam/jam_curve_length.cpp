// The curve-length builder and its extension data.
#include <new>

#include "vemo/curve_length_builder.h"
#include "vemo/curve_length_feature.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sc_loop.h"

namespace Vemo {

// Runs a curve-length operation on a section, with a start and an end distance, along two paths.
// commit_feature creates or edits a feature under an undo mark. CURVELENGTH_populate_appl_data
// instead evaluates the distances and splits the section into chains, and
// CURVELENGTH_trim_at_curve_length then makes curves from that snapshot. The options live in a
// data object that the builder holds by tag and deletes with itself. Its m_ownExps flag decides
// whether the expressions it refers to are its own to edit and delete.
int CRVLENGTH_BUILDERClassId = 0;
int CURVELENGTH_dataClassId = 0;

namespace {

// Accepts 0 to last, both included, and returns the value so that a setter can assign it in one
// step. A refused value raises before the assignment and leaves the member as it was. The constant
// a setter passes as last has to stay the highest of its kind.
int Checked(int value, int last, const char* what) {
    if (value < 0 || value > last) ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%d is no %s", value, what);
    return value;
}

}  // namespace

CURVELENGTH_data::~CURVELENGTH_data() = default;

OM::Object* CURVELENGTH_data::CreateObject(void* memory, int classId, void* context) {
    return memory ? new (memory) CURVELENGTH_data(classId, context) : nullptr;
}

void CURVELENGTH_data::SetExtensionShape(int shape) {
    m_shape = Checked(shape, CURVELENGTH_EXTENSION_LINEAR, "extension shape");
}
void CURVELENGTH_data::SetDistanceKind(int kind) {
    m_kind = Checked(kind, CURVELENGTH_DISTANCE_PERCENT, "kind of distance");
}
void CURVELENGTH_data::SetOutputKind(int kind) { m_output = Checked(kind, CURVELENGTH_OUTPUT_JOINED, "kind of output"); }

CRVLENGTH_BUILDER::~CRVLENGTH_BUILDER() = default;

OM::Object* CRVLENGTH_BUILDER::CreateObject(void* memory, int classId, void* context) {
    return memory ? new (memory) CRVLENGTH_BUILDER(classId, context) : nullptr;
}

// The tag is resolved anew on each call. The result is null when no tag is set, when it no longer
// leads to an object or when the object is of another class, so callers have to test it.
CURVELENGTH_data* CRVLENGTH_BUILDER::GetExtensionData() const {
    return m_data ? dynamic_cast<CURVELENGTH_data*>(TAG_ask_pointer_of_tag(m_data)) : nullptr;
}

void CURVELENGTH_data::cascade_destroy() {
    // Expressions that belong to a feature must outlive this object, so only its own are deleted;
    // the tags are cleared in both cases.
    if (m_ownExps)
        for (tag_t t : {m_startExp, m_endExp})
            if (OM::Object* o = t ? TAG_ask_pointer_of_tag(t) : nullptr)
                if (OM::IsSubClass(o->GetClassId(), EXP_expressionClassId)) EXP_delete_exp(static_cast<EXP_expression*>(o));
    m_startExp = m_endExp = NULL_TAG;
    OM::TaggedObject::cascade_destroy();
}

// While m_ownExps is set, the first call creates the expression and stores its tag through held,
// and later calls edit it only if the text differs. With the text "10" and then "12", the first
// call creates, the second edits and a third changes nothing. Once m_ownExps is clear this is a
// plain lookup: the expression comes back as it stands, whatever the text says, or null if there
// is none.
EXP_expression* CURVELENGTH_data::expression(tag_t& held, const std::string& text, const char* name) {
    OM::Object* o = held ? TAG_ask_pointer_of_tag(held) : nullptr;
    auto* e = o && OM::IsSubClass(o->GetClassId(), EXP_expressionClassId) ? static_cast<EXP_expression*>(o) : nullptr;
    if (!m_ownExps) return e;
    const tag_t part = OM_ask_object_tag(PART_ask_part_of_object(OM_ask_object_tag(this)));
    if (!e) {
        e = CURVELENGTH_create_distance_exp(part, name, text.c_str());
        held = OM_ask_object_tag(e);
    } else if (text != EXP_ask_rhs(e)) {
        EXP_edit_exp(part, e, text.c_str());
    }
    return e;
}

EXP_expression* CURVELENGTH_data::GetStartExpression() { return expression(m_startExp, m_start, "Start_Limit"); }
EXP_expression* CURVELENGTH_data::GetEndExpression() { return expression(m_endExp, m_end, "End_Limit"); }

int CRVLENGTH_BUILDER::commit_feature(FEATURE_RECORD** record) {
    CURVELENGTH_data* data = GetExtensionData();
    if (!m_section || !data) return CURVELENGTH_ERR_NO_SECTION;
    // A record passed in wins over the one the builder was opened on; with neither, a new feature
    // is made.
    FEATURE_RECORD* target = *record ? *record : get_frec();
    int mark = UNDO_ZAN_set_mark(UNDO_ZAN_INVISIBLE, "Curve length builder");
    try {
        const std::string& start = data->GetStartDistance();
        const std::string& end = data->GetEndDistance();
        if (target) {
            // The feature's own section goes back to it as it is. Any other section is copied
            // first, so the feature does not share it with whoever supplied it.
            const tag_t own = CURVELENGTH_ask(target).section;
            CURVELENGTH_edit(target, m_section == own ? own : SC_section_copy(m_section), start.c_str(), end.c_str(),
                             data->GetExtensionShape(), data->GetDistanceKind(), data->GetOutputKind());
            if (int code = CM_apply_frec(target, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
            // Read back so that a further commit finds the feature's own section here and makes no
            // new copy of it.
            m_section = CURVELENGTH_ask(target).section;
        } else {
            // The data's own expressions (when a formula named them) become the feature's.
            EXP_expression* startExp = data->m_startExp ? data->GetStartExpression() : nullptr;
            // The getter would create an expression if none were held, so it is called only when a
            // tag exists. Otherwise null goes to CURVELENGTH_create together with the text.
            EXP_expression* endExp = data->m_endExp ? data->GetEndExpression() : nullptr;
            target = CURVELENGTH_create(ask_cm_part(), SC_section_copy(m_section), startExp, endExp, start.c_str(),
                                        end.c_str(), data->GetExtensionShape(), data->GetDistanceKind(),
                                        data->GetOutputKind());
            CURVELENGTH_feature_s made = CURVELENGTH_ask(target);
            data->m_startExp = OM_ask_object_tag(made.start);
            data->m_endExp = OM_ask_object_tag(made.end);
            // The expressions are the feature's from here on. Clearing the flag keeps the getters
            // from editing them and cascade_destroy from deleting them.
            data->m_ownExps = false;
        }
    } catch (const Error::Exception& e) {
        // The undo takes back what was done since the mark, and *record has not been written yet,
        // so the caller keeps its old value. An exception with code 0 is turned into
        // ERROR_INTERNAL, because 0 would read as success.
        CMERR_undo_and_delete_mark(mark);
        return e.askCode() ? e.askCode() : ERROR_INTERNAL;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
    *record = target;
    return 0;
}

void CRVLENGTH_BUILDER::cascade_destroy() {
    if (OM::Object* data = m_data ? TAG_ask_pointer_of_tag(m_data) : nullptr) OM_delete_object(data);
    m_data = NULL_TAG;
    JAX_FEAT_BUILDER::cascade_destroy();
}

CRVLENGTH_BUILDER* CRVLENGTH_BUILDERFactory::create_curvelength_data(FEATURE_RECORD* record) {
    PART_part* work = CONTEXT_ask_work_part();
    if (!work) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No work part for the curve-length builder.");
    OM::PartitionScope scope(PART_ask_partition(work));
    if (record && !CURVELENGTH_is_feature(record))
        ERROR_raise(__FILE__, __LINE__, CURVELENGTH_ERR_NOT_FEATURE, "The feature is no curve-length feature.");
    auto* b = static_cast<CRVLENGTH_BUILDER*>(OM_create_object(CRVLENGTH_BUILDERClassId));
    b->init_feat_builder(PART_ask_cm_part_of_part_p(work), record);
    auto* data = static_cast<CURVELENGTH_data*>(OM_create_object(CURVELENGTH_dataClassId));
    b->m_data = OM_ask_object_tag(data);
    if (record) {
        CURVELENGTH_feature_s f = CURVELENGTH_ask(record);
        b->m_section = f.section;
        // The right-hand side is taken and not the evaluated value, so a distance given as a
        // formula stays a formula. A missing expression reads as "0".
        data->SetStartDistance(f.start ? EXP_ask_rhs(f.start) : "0");
        data->SetEndDistance(f.end ? EXP_ask_rhs(f.end) : "0");
        data->m_shape = f.shape;
        data->m_kind = f.kind;
        data->m_output = f.output;
        data->m_startExp = f.start ? OM_ask_object_tag(f.start) : NULL_TAG;
        data->m_endExp = f.end ? OM_ask_object_tag(f.end) : NULL_TAG;
        data->m_ownExps = false;
    }
    return b;
}

// Has to run before CURVELENGTH_trim_at_curve_length, and again after a change to the data or the
// section, since the trim reads only what is stored here. m_populated is cleared first and set
// last, so an early return leaves a builder that the trim refuses.
int CURVELENGTH_populate_appl_data(CRVLENGTH_BUILDER* builder) {
    if (!builder) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No curve-length builder.");
    builder->m_populated = false;
    builder->m_chains.clear();
    const CURVELENGTH_data* data = builder->GetExtensionData();
    if (!builder->m_section || !data) return CURVELENGTH_ERR_NO_SECTION;
    const tag_t part = builder->ask_owning_part_tag();
    double values[2] = {0.0, 0.0};
    const std::string* texts[2] = {&data->GetStartDistance(), &data->GetEndDistance()};
    for (int i = 0; i < 2; ++i) {
        try {
            // The text is evaluated directly, without going through the data's getters, so no
            // expression is created or edited on this path.
            EXP_ask_value_of_exp_str(part, texts[i]->c_str(), &values[i]);
        } catch (Error::Exception& e) {
            e.Acknowledge();
            return CURVELENGTH_ERR_BAD_DISTANCE;
        }
    }
    std::vector<SC_loop> loops;
    try {
        loops = SC_loop::AskLoops(builder->m_section);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return CURVELENGTH_ERR_NO_SECTION;
    }
    if (loops.empty()) return CURVELENGTH_ERR_NO_SECTION;
    for (const SC_loop& loop : loops) {
        CRVLENGTH_BUILDER::Chain chain;
        chain.members = loop.GetMembers();
        for (std::size_t i = 0; i < chain.members.size(); ++i) chain.reversed.push_back(loop.IsMemberReversed(i));
        chain.closed = loop.IsClosed();
        builder->m_chains.push_back(chain);
    }
    builder->m_startValue = values[0];
    builder->m_endValue = values[1];
    // The order here is shape, kind, output. The trim passes them on as 1, 0, 2, because
    // CURVELENGTH_trim_chain is given the kind before the shape.
    builder->m_options[0] = data->GetExtensionShape();
    builder->m_options[1] = data->GetDistanceKind();
    builder->m_options[2] = data->GetOutputKind();
    builder->m_populated = true;
    return 0;
}

// Works on all chains or none. New curves gather in made, and if the third chain fails, those of
// the first two are deleted as well and the caller's list stays untouched. On success they are
// appended, so entries already in the list remain.
int CURVELENGTH_trim_at_curve_length(CRVLENGTH_BUILDER* builder, std::vector<tag_t>* curves) {
    if (!builder || !curves) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No curve-length builder or output.");
    if (!builder->m_populated) return CURVELENGTH_ERR_NOT_POPULATED;
    std::vector<tag_t> made;
    for (const CRVLENGTH_BUILDER::Chain& chain : builder->m_chains) {
        const int code =
            CURVELENGTH_trim_chain(chain.members, chain.reversed, chain.closed, builder->m_startValue,
                                   builder->m_endValue, builder->m_options[1], builder->m_options[0],
                                   builder->m_options[2], &made);
        if (code) {
            for (tag_t c : made)
                if (OM::Object* o = TAG_ask_pointer_of_tag(c)) OM_delete_object(o);
            return code;
        }
    }
    curves->insert(curves->end(), made.begin(), made.end());
    return 0;
}

namespace {
// Builders and their data live for one operation and are never saved.
OM::HostClassRegistration g_dataClass("Vemo::CURVELENGTH_data", "Vemo::OM::TaggedObject", &CURVELENGTH_dataClassId, 0,
                                      nullptr, 0, &CURVELENGTH_data::CreateObject,
                                      [](void*) -> unsigned int { return sizeof(CURVELENGTH_data); });
OM::HostClassRegistration g_curveLengthBuilderClass("Vemo::CRVLENGTH_BUILDER", "Vemo::JAX_FEAT_BUILDER",
                                                    &CRVLENGTH_BUILDERClassId, 0, nullptr, 0,
                                                    &CRVLENGTH_BUILDER::CreateObject,
                                                    [](void*) -> unsigned int { return sizeof(CRVLENGTH_BUILDER); });
}  // namespace

}  // namespace Vemo
