// The curve-length builder and its extension data.
#include <new>

#include "vemo/curve_length_builder.h"
#include "vemo/error.h"
#include "vemo/exp.h"
#include "vemo/feature.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/part.h"
#include "vemo/sc_loop.h"

namespace Vemo {

int CRVLENGTH_BUILDERClassId = 0;
int CURVELENGTH_dataClassId = 0;

namespace {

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

CURVELENGTH_data* CRVLENGTH_BUILDER::GetExtensionData() const {
    return m_data ? dynamic_cast<CURVELENGTH_data*>(TAG_ask_pointer_of_tag(m_data)) : nullptr;
}

int CRVLENGTH_BUILDER::commit_feature(FEATURE_RECORD** record) {
    (void)record;
    return CURVELENGTH_ERR_NO_FEATURE;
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
    auto* b = static_cast<CRVLENGTH_BUILDER*>(OM_create_object(CRVLENGTH_BUILDERClassId));
    b->init_feat_builder(PART_ask_cm_part_of_part_p(work), record);
    b->m_data = OM_ask_object_tag(OM_create_object(CURVELENGTH_dataClassId));
    return b;
}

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
    builder->m_options[0] = data->GetExtensionShape();
    builder->m_options[1] = data->GetDistanceKind();
    builder->m_options[2] = data->GetOutputKind();
    builder->m_populated = true;
    return 0;
}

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
OM::HostClassRegistration g_builderClass("Vemo::CRVLENGTH_BUILDER", "Vemo::JAX_FEAT_BUILDER", &CRVLENGTH_BUILDERClassId,
                                         0, nullptr, 0, &CRVLENGTH_BUILDER::CreateObject,
                                         [](void*) -> unsigned int { return sizeof(CRVLENGTH_BUILDER); });
}  // namespace

}  // namespace Vemo
