// The composite-curve builder.
#include <new>

#include "vemo/composite_curve.h"
#include "vemo/composite_curve_builder.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/part.h"

namespace Vemo {
namespace ModlCurveJA {

int CompositeCurveBuilderClassId = 0;

CompositeCurveBuilder::~CompositeCurveBuilder() = default;

OM::Object* CompositeCurveBuilder::CreateObject(void* memory, int classId, void* context) {
    return memory ? new (memory) CompositeCurveBuilder(classId, context) : nullptr;
}

CompositeCurveBuilder* CompositeCurveBuilder::Create(CM_part* part, FEATURE_RECORD* record) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "No part for the composite-curve builder.");
    if (record && !CCURVE_is_composite_curve(record))
        ERROR_raise(__FILE__, __LINE__, CCURVE_ERR_NOT_COMPOSITE, "The feature is no composite curve.");
    OM::PartitionScope scope(PART_ask_partition(CM_ask_part(part)));
    auto* b = static_cast<CompositeCurveBuilder*>(OM_create_object(CompositeCurveBuilderClassId));
    b->init_feat_builder(part, record);
    if (record) {
        b->m_sources = CCURVE_ask_sources(record);
        b->m_associative = CCURVE_ask_associative(record);
    }
    return b;
}

int CompositeCurveBuilder::validate_nothrow() { return CCURVE_check_sources(m_sources); }

int CompositeCurveBuilder::commit_feature(FEATURE_RECORD** record) {
    if (*record)
        CCURVE_edit(*record, m_sources, m_associative);
    else
        *record = CCURVE_create(ask_cm_part(), m_sources, m_associative);
    return 0;
}

namespace {
// A builder lives for one operation and is never saved.
OM::HostClassRegistration g_compositeCurveBuilderClass(
    "Vemo::ModlCurveJA::CompositeCurveBuilder", "Vemo::JAX_FEAT_BUILDER", &CompositeCurveBuilderClassId, 0, nullptr, 0,
    &CompositeCurveBuilder::CreateObject, [](void*) -> unsigned int { return sizeof(CompositeCurveBuilder); });
}  // namespace

}  // namespace ModlCurveJA
}  // namespace Vemo
