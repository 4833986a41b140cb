// Curve-length features: a section's chains lengthened at their ends, kept
// as curves of the part that keep their tags from one build to the next.
#include "vemo/curve_length_feature.h"

#include <cstddef>
#include <new>

#include "feature_curves_internal.h"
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
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {

class CURVELENGTH_FEATURE_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) CURVELENGTH_FEATURE_parms(classId, context) : nullptr;
    }

protected:
    CURVELENGTH_FEATURE_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~CURVELENGTH_FEATURE_parms() override = default;

private:
    friend struct CurveLengthFeatureAccess;
    tag_t m_section = NULL_TAG;
    OM::String m_start;  // formulas of the part
    OM::String m_end;
    OM::TagVla* m_curves = nullptr;
};

int CURVELENGTH_FEATURE_parmsClassId = 0;

struct CurveLengthFeatureAccess {
    static OM::AttributeId sectionId, startId, endId, curvesId;
    static void registerClass();
    static CURVELENGTH_FEATURE_parms* parms(const FEATURE_RECORD* record) {
        FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
        if (!p || !OM::IsSubClass(p->GetClassId(), CURVELENGTH_FEATURE_parmsClassId))
            ERROR_raise(__FILE__, __LINE__, CURVELENGTH_ERR_NOT_FEATURE, "The feature is no curve-length feature.");
        return static_cast<CURVELENGTH_FEATURE_parms*>(p);
    }
    static tag_t section(const CURVELENGTH_FEATURE_parms* p) { return p->m_section; }
    static std::string start(const CURVELENGTH_FEATURE_parms* p) { return OM_ask_string(p, startId); }
    static std::string end(const CURVELENGTH_FEATURE_parms* p) { return OM_ask_string(p, endId); }
    static std::vector<tag_t> curves(const CURVELENGTH_FEATURE_parms* p) {
        std::vector<tag_t> out;
        for (int i = 0; p->m_curves && i < p->m_curves->GetCount(); ++i) out.push_back(p->m_curves->GetValue(i));
        return out;
    }
    static void setInputs(CURVELENGTH_FEATURE_parms* p, tag_t section, const char* start, const char* end) {
        if (section) OM::OM_set_tag(p, sectionId, section);
        OM::OM_set_string(p, startId, start);
        OM::OM_set_string(p, endId, end);
    }
    static void setCurves(CURVELENGTH_FEATURE_parms* p, const std::vector<tag_t>& curves) {
        OM_set_array_length(p, curvesId, static_cast<int>(curves.size()));
        for (std::size_t i = 0; i < curves.size(); ++i)
            p->m_curves->SetOneWayTagValue(curvesId, static_cast<int>(i), curves[i]);
    }
};
OM::AttributeId CurveLengthFeatureAccess::sectionId, CurveLengthFeatureAccess::startId, CurveLengthFeatureAccess::endId,
    CurveLengthFeatureAccess::curvesId;

namespace {

using Access = CurveLengthFeatureAccess;

double valueOf(PART_part* part, const std::string& text) {
    double value = 0.0;
    try {
        EXP_ask_value_of_exp_str(part->ask_tag(), text.c_str(), &value);
    } catch (Error::Exception& e) {
        e.Acknowledge();
        ERROR_raisef(__FILE__, __LINE__, CURVELENGTH_ERR_BAD_DISTANCE, "The distance \"%s\" gives no value.",
                     text.c_str());
    }
    return value;
}

int createBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    CURVELENGTH_FEATURE_parms* p = Access::parms(record);
    PART_part* part = CM_ask_part(record->GetPart());
    const double start = valueOf(part, Access::start(p)), end = valueOf(part, Access::end(p));
    std::vector<SC_loop> loops = SC_loop::AskLoops(Access::section(p));
    if (loops.empty())
        ERROR_raise(__FILE__, __LINE__, CURVELENGTH_ERR_NO_SECTION, "The curve-length feature's section has no curves.");
    std::vector<tag_t> made;
    {
        OM::PartitionScope scope(PART_ask_partition(part));
        for (const SC_loop& loop : loops) {
            std::vector<bool> reversed;
            for (std::size_t i = 0; i < loop.GetMembers().size(); ++i) reversed.push_back(loop.IsMemberReversed(i));
            const int code = CURVELENGTH_trim_chain(loop.GetMembers(), reversed, loop.IsClosed(), start, end,
                                                    CURVELENGTH_DISTANCE_LENGTH, CURVELENGTH_EXTENSION_LINEAR,
                                                    CURVELENGTH_OUTPUT_JOINED, &made);
            if (code) {
                for (tag_t c : made)
                    if (OM::Object* o = TAG_ask_pointer_of_tag(c)) OM_delete_object(o);
                ERROR_raise(__FILE__, __LINE__, code, "The section's chains could not be lengthened.");
            }
        }
    }
    Access::setCurves(p, Modeling::KeepFeatureCurves(record, Access::curves(p), made));
    return 0;
}

int askParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    tag_t section = Access::section(Access::parms(record));
    if (!section) return 0;
    SC_add_parents_to_set(section, parents);
    // Curves of another feature follow that feature's builds.
    for (tag_t member : SC_section_ask_all_members(section))
        if (FEATURE_RECORD* owner = CURVE_is_curve(member) ? CM_ask_feature_of_curve(member) : nullptr)
            parents->Insert(OM_ask_object_tag(owner));
    return 0;
}

int deleteCurves(FEATURE_RECORD* record) {
    CURVELENGTH_FEATURE_parms* p = Access::parms(record);
    for (tag_t curve : Access::curves(p))
        if (OM::Object* o = TAG_ask_pointer_of_tag(curve)) OM_delete_object(o);
    if (OM::Object* s = Access::section(p) ? TAG_ask_pointer_of_tag(Access::section(p)) : nullptr) OM_delete_object(s);
    return 0;
}

int askName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Curve Length");
    return 0;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CurveLengthFeatureAccess::registerClass() {
    using OM::HostAttribute;
    using P = CURVELENGTH_FEATURE_parms;
    int* id = &CURVELENGTH_FEATURE_parmsClassId;
    const unsigned int tags = 0xffff0009;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &sectionId, "m_section", offsetof(P, m_section), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &startId, "m_start", offsetof(P, m_start), OM::OM_TYPE_STRING, 1, OM::OM_ATTR_VARIABLE),
        HostAttribute(id, &endId, "m_end", offsetof(P, m_end), OM::OM_TYPE_STRING, 1, OM::OM_ATTR_VARIABLE),
        HostAttribute(id, &curvesId, "m_curves", offsetof(P, m_curves), tags, 1, 0x200),
    };
    static OM::HostClassRegistration r("Vemo::CURVELENGTH_FEATURE_parms", "Vemo::FEATURE_PARMS", id,
                                       OM::OM_CLASS_SUB_OBJECT, attrs, 4, &P::Create,
                                       [](void*) -> unsigned int { return sizeof(P); });
    FMI_set_create_body(*id, &createBody);
    FMI_set_ask_parents(*id, &askParents);
    FMI_set_delete(*id, &deleteCurves);
    FMI_set_ask_name(*id, &askName);
}
#pragma GCC diagnostic pop

namespace {
struct Registrar {
    Registrar() { CurveLengthFeatureAccess::registerClass(); }
} g_registrar;
}  // namespace

std::vector<tag_t> Modeling::KeepFeatureCurves(FEATURE_RECORD* record, const std::vector<tag_t>& old,
                                               const std::vector<tag_t>& made) {
    std::vector<tag_t> curves;
    for (std::size_t i = 0; i < made.size(); ++i) {
        tag_t curve = made[i];
        if (i < old.size() && CURVE_is_curve(old[i])) {
            CURVE_edit_geometry(old[i], made[i]);
            OM_delete_object(TAG_ask_pointer_of_tag(made[i]));
            curve = old[i];
        } else {
            CM_associate_curve_with_feature(curve, record);
        }
        curves.push_back(curve);
    }
    for (std::size_t i = made.size(); i < old.size(); ++i)
        if (OM::Object* o = TAG_ask_pointer_of_tag(old[i])) OM_delete_object(o);
    return curves;
}

}  // namespace Vemo

using Vemo::CurveLengthFeatureAccess;

FEATURE_RECORD* CURVELENGTH_create_feature(Vemo::CM_part* part, tag_t section, const char* start, const char* end) {
    using namespace Vemo;
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    if (!section || SC_section_ask_all_members(section).empty())
        ERROR_raise(__FILE__, __LINE__, CURVELENGTH_ERR_NO_SECTION, "A curve-length feature needs a section of curves.");
    valueOf(CM_ask_part(part), start ? start : "");
    valueOf(CM_ask_part(part), end ? end : "");
    FEATURE_RECORD* record = nullptr;
    int rc = CM_create_frec(part, CURVELENGTH_FEATURE_parmsClassId, &record);
    if (rc || !record) ERROR_raise(__FILE__, __LINE__, rc ? rc : ERROR_INTERNAL, "No curve-length record was made.");
    CurveLengthFeatureAccess::setInputs(CurveLengthFeatureAccess::parms(record), section, start, end);
    CM_include_frec(record, true);
    if (int code = CM_apply_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return record;
}

void CURVELENGTH_edit_feature(FEATURE_RECORD* record, const char* start, const char* end) {
    Vemo::CURVELENGTH_FEATURE_parms* p = CurveLengthFeatureAccess::parms(record);
    Vemo::PART_part* part = CM_ask_part(record->GetPart());
    Vemo::valueOf(part, start ? start : "");
    Vemo::valueOf(part, end ? end : "");
    CurveLengthFeatureAccess::setInputs(p, NULL_TAG, start, end);
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

void CURVELENGTH_ask_feature(const FEATURE_RECORD* record, tag_t* section, std::string* start, std::string* end) {
    Vemo::CURVELENGTH_FEATURE_parms* p = CurveLengthFeatureAccess::parms(record);
    if (section) *section = CurveLengthFeatureAccess::section(p);
    if (start) *start = CurveLengthFeatureAccess::start(p);
    if (end) *end = CurveLengthFeatureAccess::end(p);
}

bool CURVELENGTH_is_feature(const FEATURE_RECORD* record) {
    Vemo::FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && Vemo::OM::IsSubClass(p->GetClassId(), Vemo::CURVELENGTH_FEATURE_parmsClassId);
}

std::vector<tag_t> CURVELENGTH_ask_curves(const FEATURE_RECORD* record) {
    return CurveLengthFeatureAccess::curves(CurveLengthFeatureAccess::parms(record));
}
