// Composite-curve features: copies of curves and edges, of this part or of
// another, as curves of the part that keep their tags from one build to the
// next.
#include <Geom_Curve.hxx>
#include <Standard_Failure.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <unordered_map>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/composite_curve.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature_slaves.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/om_undo.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/text.h"
#include "vemo/update.h"

namespace Vemo {
namespace {

class CompositeCurveParms : public FEATURE_PARMS {
public:
    int m_associative = 1;
    OM::TagVla* m_curves = nullptr;  // one a source, in source order
    static OM::AttributeId m_associativeAttId, m_curvesAttId;
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) CompositeCurveParms(classId, context) : nullptr;
    }

protected:
    CompositeCurveParms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
};
OM::AttributeId CompositeCurveParms::m_associativeAttId, CompositeCurveParms::m_curvesAttId;
int CompositeCurveParmsClassId = 0;

// A source's geometry as a build last copied it: the kernel entity and
// three positions along it (kernel units). A source rebuilt or edited since
// then differs in one of them.
using Print = std::array<double, 10>;

// Per record (by tag), for this session: its sources, and what each was
// when the record was last built.
std::unordered_map<tag_t, std::vector<tag_t>>& sourcesOf() {
    static auto* m = new std::unordered_map<tag_t, std::vector<tag_t>>;
    return *m;
}
std::unordered_map<tag_t, std::vector<Print>>& compositeBuiltFrom() {
    static auto* m = new std::unordered_map<tag_t, std::vector<Print>>;
    return *m;
}

CompositeCurveParms* compositeCurveParmsOf(const FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && OM::IsSubClass(p->GetClassId(), CompositeCurveParmsClassId) ? static_cast<CompositeCurveParms*>(p)
                                                                             : nullptr;
}

CompositeCurveParms* checkedParms(const FEATURE_RECORD* record) {
    CompositeCurveParms* p = compositeCurveParmsOf(record);
    if (!p) ERROR_raise(__FILE__, __LINE__, CCURVE_ERR_NOT_COMPOSITE, "The feature is no composite curve.");
    return p;
}

std::vector<tag_t> curvesOf(const CompositeCurveParms* p) {
    std::vector<tag_t> out;
    for (int i = 0; p->m_curves && i < p->m_curves->GetCount(); ++i) out.push_back(p->m_curves->GetValue(i));
    return out;
}

void setCurves(CompositeCurveParms* p, const std::vector<tag_t>& curves) {
    OM_set_array_length(p, CompositeCurveParms::m_curvesAttId, static_cast<int>(curves.size()));
    for (std::size_t i = 0; i < curves.size(); ++i)
        p->m_curves->SetOneWayTagValue(CompositeCurveParms::m_curvesAttId, static_cast<int>(i), curves[i]);
}

// The host edge a source stands for (an edge, or the edge of an edge
// reference); NULL_TAG for a curve and anything else.
tag_t compositeEdgeOf(tag_t source) {
    if (tag_t edge = EDGEREF_ask_edge(source)) return edge;
    tag_t kernel = CURVE_is_curve(source) ? NULL_TAG : TOPOL_ask_kernel_entity(source);
    return kernel && Modeling::KernelClassOf(kernel) == QG_CLASS_edge ? source : NULL_TAG;
}

// The geometry of a source now: its kernel entity (curve or edge), its
// curve and the stretch of it; false for a source without live geometry.
struct Geometry {
    tag_t kernel = NULL_TAG;
    Handle(Geom_Curve) curve;
    double first = 0.0, last = 0.0;
};

bool geometryOf(tag_t source, Geometry& g) {
    g = Geometry();
    if (!source || !TAG_ask_pointer_of_tag(source)) return false;
    try {
        if (CURVE_is_curve(source)) {
            g.kernel = CURVE_ask_kernel_curve(source);
            if (!Modeling::KernelAlive(g.kernel)) return false;
            double interval[2];
            CURVE_ask_interval(source, interval);
            g.curve = Kernel::CurveOf("CCURVE", g.kernel);
            g.first = interval[0];
            g.last = interval[1];
        } else if (tag_t edge = compositeEdgeOf(source)) {
            g.kernel = TOPOL_ask_kernel_entity(edge);
            if (!Modeling::KernelAlive(g.kernel)) return false;
            g.curve = Kernel::EdgeCurve(Kernel::ShapeOf("CCURVE", g.kernel), g.first, g.last);
        }
    } catch (const Standard_Failure&) {
        return false;
    }
    return !g.curve.IsNull() && g.last > g.first;
}

Print printOf(const Geometry& g) {
    Print p{};
    p[0] = static_cast<double>(g.kernel);
    const double at[3] = {g.first, 0.5 * (g.first + g.last), g.last};
    for (int i = 0; i < 3; ++i) {
        gp_Pnt x = g.curve->Value(at[i]);
        p[1 + 3 * i] = x.X();
        p[2 + 3 * i] = x.Y();
        p[3 + 3 * i] = x.Z();
    }
    return p;
}

// What the sources are now; false when one has no live geometry.
bool printsOf(const std::vector<tag_t>& sources, std::vector<Print>& prints) {
    prints.clear();
    for (tag_t s : sources) {
        Geometry g;
        if (!geometryOf(s, g)) return false;
        prints.push_back(printOf(g));
    }
    return true;
}

int createCompositeCurveBody(FEATURE_RECORD* record, int mode, int* body) {
    *body = 0;
    CompositeCurveParms* p = compositeCurveParmsOf(record);
    if (!p) return CCURVE_ERR_NOT_COMPOSITE;
    const tag_t self = OM_ask_object_tag(record);
    std::vector<tag_t> old = curvesOf(p);
    // A feature that does not follow its sources keeps the curves it made.
    if (mode == FREC_BUILD_PHASE_RECREATE && !p->m_associative && !old.empty()) return 0;
    auto known = sourcesOf().find(self);
    // Loaded again: the curves stay as they were saved until the feature is
    // given its sources.
    if (known == sourcesOf().end()) return old.empty() ? int(CCURVE_ERR_SOURCE_LOST) : 0;
    const std::vector<tag_t>& sources = known->second;
    std::vector<Geometry> geometry(sources.size());
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (!geometryOf(sources[i], geometry[i])) return CCURVE_ERR_SOURCE_LOST;

    PART_part* part = CM_ask_part(record->GetPart());
    OM::PartitionScope scope(PART_ask_partition(part));
    std::vector<tag_t> curves;
    for (std::size_t i = 0; i < geometry.size(); ++i) {
        Handle(Geom_Curve) copy = Handle(Geom_Curve)::DownCast(geometry[i].curve->Copy());
        const tag_t kernel = Kernel::CreateCurve(copy);
        const double interval[2] = {geometry[i].first, geometry[i].last};
        if (i < old.size() && CURVE_is_curve(old[i])) {
            // The curve keeps its tag, and with it what is built on it.
            Modeling::SetCurveGeometry(old[i], kernel, interval);
            curves.push_back(old[i]);
        } else {
            const tag_t made = CURVE_create_from_kernel(kernel, interval);
            CM_associate_curve_with_feature(made, record);
            curves.push_back(made);
        }
    }
    for (std::size_t i = geometry.size(); i < old.size(); ++i)
        if (OM::Object* o = TAG_ask_pointer_of_tag(old[i])) OM_delete_object(o);
    setCurves(p, curves);
    std::vector<Print> prints;
    for (const Geometry& g : geometry) prints.push_back(printOf(g));
    compositeBuiltFrom()[self] = prints;
    return 0;
}

// Sources of the record's own part are its parents, so that its part's
// update rebuilds it after them; those of other parts are caught after the
// update (rebuildStale).
int askCompositeCurveParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    auto known = sourcesOf().find(OM_ask_object_tag(record));
    if (known == sourcesOf().end()) return 0;
    PART_part* own = CM_ask_part(record->GetPart());
    for (tag_t s : known->second) {
        if (!s || !TAG_ask_pointer_of_tag(s) || PART_ask_part_of_object(s) != own) continue;
        if (CURVE_is_curve(s)) {
            FEATURE_RECORD* maker = CM_ask_feature_of_curve(s);
            parents->Insert(maker ? OM_ask_object_tag(maker) : s);
        } else if (tag_t edge = compositeEdgeOf(s)) {
            if (tag_t b = TOPOL_ask_body(edge)) parents->Insert(b);
        }
    }
    return 0;
}

// The curves are the feature's: they go with it, and so do their links to it.
int deleteRecord(FEATURE_RECORD* record) {
    if (CompositeCurveParms* p = compositeCurveParmsOf(record))
        for (tag_t c : curvesOf(p)) {
            OM::Object* o = c ? TAG_ask_pointer_of_tag(c) : nullptr;
            if (!o) continue;
            for (OM::Object* link : OM::OM_ask_holders(c, CURVE_FEATURE_LINKClassId)) OM_delete_object(link);
            OM_delete_object(o);
        }
    sourcesOf().erase(OM_ask_object_tag(record));
    compositeBuiltFrom().erase(OM_ask_object_tag(record));
    return 0;
}

int askCompositeCurveName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Composite Curve");
    return 0;
}

// The records that build on the feature or on its curves (those of other
// parts too: a part that holds the work of another, as a design element
// does, builds on the curves of the part it works for).
std::vector<FEATURE_RECORD*> usersOf(FEATURE_RECORD* record) {
    std::vector<tag_t> curves;
    if (CompositeCurveParms* p = compositeCurveParmsOf(record)) curves = curvesOf(p);
    const tag_t self = OM_ask_object_tag(record);
    // A parent that is the feature, one of its curves, or a section
    // holding one of them.
    auto buildsOn = [&](tag_t parent) {
        if (parent == self || std::find(curves.begin(), curves.end(), parent) != curves.end()) return true;
        if (!Modeling::ObjectOfClass(parent, SC_sectionClassId)) return false;
        for (tag_t m : SC_section_ask_all_members(parent))
            if (std::find(curves.begin(), curves.end(), m) != curves.end()) return true;
        return false;
    };
    std::vector<FEATURE_RECORD*> out;
    for (PART_part* part : PART_ask_loaded_parts())
        for (FEATURE_RECORD* x : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
            if (x == record) continue;
            for (tag_t parent : FREC_ask_parents(x))
                if (buildsOn(parent)) {
                    out.push_back(x);
                    break;
                }
        }
    return out;
}

bool ownPartEdge(FEATURE_RECORD* record, tag_t source) {
    return compositeEdgeOf(source) && PART_ask_part_of_object(source) == CM_ask_part(record->GetPart());
}

// A source in another part is rebuilt (or edited) by its own part's update,
// which does not reach the features of other parts: after every update,
// associative features whose sources changed since their last build are
// rebuilt, and what builds on them is marked for the next update. Only the
// parts holding such features are read: a ship's thousands of parts hold none.
void rebuildStale(void*) {
    std::vector<FEATURE_RECORD*> stale;
    for (PART_part* part : PART_ask_loaded_parts_holding_kind(CompositeCurveParmsClassId))
        for (FEATURE_RECORD* r : FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part))) {
            CompositeCurveParms* p = compositeCurveParmsOf(r);
            if (!p || !p->m_associative || FREC_is_suppressed(r)) continue;
            const tag_t self = OM_ask_object_tag(r);
            auto known = sourcesOf().find(self);
            auto built = compositeBuiltFrom().find(self);
            if (known == sourcesOf().end() || built == compositeBuiltFrom().end()) continue;
            std::vector<Print> now;
            // A lost source is stale too: the rebuild reports it on the record.
            if (!printsOf(known->second, now) || now.size() != built->second.size()) {
                stale.push_back(r);
                continue;
            }
            // An edge of the record's own part is copied where the record
            // stands in the history (its body is a parent): a later feature
            // of the part that moves the edge does not move the copy.
            for (std::size_t i = 0; i < now.size(); ++i)
                if (now[i] != built->second[i] && !ownPartEdge(r, known->second[i])) {
                    stale.push_back(r);
                    break;
                }
        }
    for (FEATURE_RECORD* r : stale)
        if (CM_apply_frec(r, true) == 0)
            for (FEATURE_RECORD* user : usersOf(r)) FREC_mark_out_of_date(user);
}

// The position of the first source that cannot be copied (the count when
// all can).
std::size_t badSource(const std::vector<tag_t>& sources) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        Geometry g;
        if (!geometryOf(sources[i], g)) return i;
    }
    return sources.size();
}

void checkSources(const std::vector<tag_t>& sources) {
    if (sources.empty())
        ERROR_raise(__FILE__, __LINE__, CCURVE_ERR_BAD_INPUT, "A composite curve needs at least one curve or edge.");
    const std::size_t bad = badSource(sources);
    if (bad < sources.size())
        ERROR_raisef(__FILE__, __LINE__, CCURVE_ERR_BAD_INPUT,
                     "%u is no curve or edge with geometry to copy into a composite curve.", sources[bad]);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct CompositeCurveRegistrar {
    CompositeCurveRegistrar() {
        using P = CompositeCurveParms;
        int* id = &CompositeCurveParmsClassId;
        const unsigned int tags = 0xffff0009;
        static OM::ClassAttributeStruct attrs[] = {
            OM::HostAttribute(id, &P::m_associativeAttId, "m_associative", offsetof(P, m_associative),
                              OM::OM_TYPE_INTEGER, 1),
            OM::HostAttribute(id, &P::m_curvesAttId, "m_curves", offsetof(P, m_curves), tags, 1, 0x200),
        };
        static OM::HostClassRegistration r("Vemo::COMPOSITE_CURVE_parms", "Vemo::FEATURE_PARMS", id,
                                           OM::OM_CLASS_SUB_OBJECT, attrs, 2, &P::Create,
                                           [](void*) -> unsigned int { return sizeof(P); });
        FMI_set_create_body(*id, &createCompositeCurveBody);
        FMI_set_ask_parents(*id, &askCompositeCurveParents);
        FMI_set_delete(*id, &deleteRecord);
        FMI_set_ask_name(*id, &askCompositeCurveName);
        UPDATE_add_end_cb(&rebuildStale, nullptr);
    }
} g_compositeCurveRegistrar;
#pragma GCC diagnostic pop

}  // namespace
}  // namespace Vemo

using Vemo::CompositeCurveParms;

Vemo::FEATURE_RECORD* CCURVE_create(Vemo::CM_part* part, const std::vector<tag_t>& sources, bool associative) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    Vemo::checkSources(sources);
    // Nothing of a feature that cannot be built stays in the part.
    const int mark = CMERR_set_temp_undo_mark();
    Vemo::FEATURE_RECORD* record = nullptr;
    try {
        int rc = CM_create_frec(part, Vemo::CompositeCurveParmsClassId, &record);
        if (rc || !record)
            ERROR_raise(__FILE__, __LINE__, rc ? rc : ERROR_INTERNAL, "No composite-curve record was made.");
        auto* p = static_cast<CompositeCurveParms*>(record->GetParms());
        Vemo::OM::OM_set_int(p, CompositeCurveParms::m_associativeAttId, associative ? 1 : 0);
        Vemo::sourcesOf()[OM_ask_object_tag(record)] = sources;
        CM_include_frec(record, true);
        if (int code = CM_apply_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    } catch (...) {
        if (record) {
            Vemo::sourcesOf().erase(OM_ask_object_tag(record));
            Vemo::compositeBuiltFrom().erase(OM_ask_object_tag(record));
        }
        CMERR_undo_and_delete_mark(mark);
        throw;
    }
    UNDO_ZAN_delete_mark(mark, nullptr);
    return record;
}

int CCURVE_check_sources(const std::vector<tag_t>& sources) {
    return sources.empty() || Vemo::badSource(sources) < sources.size() ? int(CCURVE_ERR_BAD_INPUT) : 0;
}

void CCURVE_edit(Vemo::FEATURE_RECORD* record, const std::vector<tag_t>& sources, bool associative) {
    CompositeCurveParms* p = Vemo::checkedParms(record);
    Vemo::checkSources(sources);
    Vemo::OM::OM_set_int(p, CompositeCurveParms::m_associativeAttId, associative ? 1 : 0);
    Vemo::sourcesOf()[OM_ask_object_tag(record)] = sources;
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

std::vector<tag_t> CCURVE_ask_sources(const Vemo::FEATURE_RECORD* record) {
    Vemo::checkedParms(record);
    auto known = Vemo::sourcesOf().find(OM_ask_object_tag(record));
    return known == Vemo::sourcesOf().end() ? std::vector<tag_t>() : known->second;
}

bool CCURVE_ask_associative(const Vemo::FEATURE_RECORD* record) {
    return Vemo::checkedParms(record)->m_associative != 0;
}

bool CCURVE_is_composite_curve(const Vemo::FEATURE_RECORD* record) {
    return Vemo::compositeCurveParmsOf(record) != nullptr;
}

std::vector<tag_t> CCURVE_ask_curves(const Vemo::FEATURE_RECORD* record) {
    return Vemo::curvesOf(Vemo::checkedParms(record));
}
