// Projected-curve features: curves projected along a direction onto faces,
// as curves of the part that keep their tags from one build to the next.
#include "vemo/projected_curve.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepProj_Projection.hxx>
#include <Geom_Curve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>

#include <cmath>
#include <cstddef>
#include <new>

#include "../kernel/kernel_internal.h"
#include "feature_curves_internal.h"
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/om_vla.h"
#include "vemo/part.h"
#include "vemo/text.h"

namespace Vemo {

// Projects curves or edges along one direction onto faces and keeps the results as curves of the
// part. PROJCURVE_create checks the inputs, stores them with a unit direction in a new record and
// applies it. The build callback reads them back, projects each input onto all faces at once and
// makes a curve object for each resulting edge. It then merges these with the curves of the
// previous build and stores the list, which the queries and the delete callback read. The class
// and its callbacks are registered by a static object as the program loads.
class PROJCURVE_parms : public FEATURE_PARMS {
public:
    static OM::Object* Create(void* memory, int classId, void* context) {
        return memory ? new (memory) PROJCURVE_parms(classId, context) : nullptr;
    }

protected:
    PROJCURVE_parms(int classId, void* context) : FEATURE_PARMS(classId, context) {}
    ~PROJCURVE_parms() override = default;

private:
    friend struct ProjectedCurveAccess;
    OM::TagVla* m_inputs = nullptr;  // the curves or edges projected
    OM::TagVla* m_faces = nullptr;   // the host faces projected onto
    // Of unit length once PROJCURVE_create has set it; until then it points along z.
    double m_direction[3] = {0, 0, 1};
    OM::TagVla* m_curves = nullptr;  // the curves made
};

int PROJCURVE_parmsClassId = 0;

struct ProjectedCurveAccess {
    static OM::AttributeId inputsId, facesId, directionId, curvesId;
    static void registerClass();
    static PROJCURVE_parms* parms(const FEATURE_RECORD* record) {
        FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
        if (!p || !OM::IsSubClass(p->GetClassId(), PROJCURVE_parmsClassId))
            ERROR_raise(__FILE__, __LINE__, PROJCURVE_ERR_NOT_FEATURE, "The feature is no projected curve.");
        return static_cast<PROJCURVE_parms*>(p);
    }
    static std::vector<tag_t> list(const OM::TagVla* v) {
        std::vector<tag_t> out;
        // A list that was never set is a null pointer and reads as empty, as m_curves does before
        // the first build.
        for (int i = 0; v && i < v->GetCount(); ++i) out.push_back(v->GetValue(i));
        return out;
    }
    static std::vector<tag_t> inputs(const PROJCURVE_parms* p) { return list(p->m_inputs); }
    static std::vector<tag_t> faces(const PROJCURVE_parms* p) { return list(p->m_faces); }
    static std::vector<tag_t> curves(const PROJCURVE_parms* p) { return list(p->m_curves); }
    static const double* direction(const PROJCURVE_parms* p) { return p->m_direction; }
    // The list pointer is taken by reference so that the writes use its value after the length has
    // been set. A copy taken before the call could be null or out of date.
    static void setList(PROJCURVE_parms* p, const OM::AttributeId& id, OM::TagVla*& v,
                        const std::vector<tag_t>& values) {
        OM_set_array_length(p, id, static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) v->SetOneWayTagValue(id, static_cast<int>(i), values[i]);
    }
    static void setInputs(PROJCURVE_parms* p, const std::vector<tag_t>& curves, const std::vector<tag_t>& faces,
                          const double direction[3]) {
        setList(p, inputsId, p->m_inputs, curves);
        setList(p, facesId, p->m_faces, faces);
        OM::OM_set_reals(p, directionId, 3, direction);
    }
    static void setCurves(PROJCURVE_parms* p, const std::vector<tag_t>& curves) {
        setList(p, curvesId, p->m_curves, curves);
    }
};
OM::AttributeId ProjectedCurveAccess::inputsId, ProjectedCurveAccess::facesId, ProjectedCurveAccess::directionId,
    ProjectedCurveAccess::curvesId;

namespace {

bool isCurveInput(tag_t tag) { return CURVE_is_curve(tag) || Modeling::IsHostTopol(tag, QG_CLASS_edge); }
bool isHostFace(tag_t tag) { return Modeling::IsHostTopol(tag, QG_CLASS_face); }

// The kernel edge of an input, in metres.
TopoDS_Shape projectedEdgeOf(tag_t input) {
    if (CURVE_is_curve(input)) {
        // The edge covers only the curve's own interval, so nothing beyond the ends of the curve
        // is projected.
        double interval[2];
        CURVE_ask_interval(input, interval);
        Handle(Geom_Curve) curve = Kernel::CurveOf(__func__, CURVE_ask_kernel_curve(input));
        return BRepBuilderAPI_MakeEdge(curve, interval[0], interval[1]).Edge();
    }
    return Kernel::ShapeOf(__func__, TOPOL_ask_kernel_entity(input));
}

int createProjectedCurveBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    PROJCURVE_parms* p = ProjectedCurveAccess::parms(record);
    std::vector<TopoDS_Shape> faces;
    // Faces that have no kernel entity are left out without an error, so the build goes on with
    // those that remain.
    for (tag_t face : ProjectedCurveAccess::faces(p))
        if (tag_t kernel = TOPOL_ask_kernel_entity(face)) faces.push_back(Kernel::ShapeOf(__func__, kernel));
    const double* d = ProjectedCurveAccess::direction(p);
    // Collects the new curve objects as they are made, so that a failure halfway through can
    // delete them again.
    std::vector<tag_t> made;
    try {
        // The faces are joined into one compound so that each input is projected once, onto all of
        // them together.
        const TopoDS_Compound target = Kernel::MakeCompound(faces);
        for (tag_t input : ProjectedCurveAccess::inputs(p)) {
            // For a curve this is only a non-zero mark that lets it pass the next test; the
            // geometry comes from projectedEdgeOf. For an edge it is a real lookup, and an edge
            // without a kernel entity is skipped.
            tag_t kernel = CURVE_is_curve(input) ? input : TOPOL_ask_kernel_entity(input);
            if (!kernel) continue;
            BRepProj_Projection projection(projectedEdgeOf(input), target, gp_Dir(d[0], d[1], d[2]));
            // An input that cannot be projected is skipped and the others are still built. One
            // that misses every face adds no curve, which is no error either.
            if (!projection.IsDone()) continue;
            // One input can give several edges, for example one on each face it crosses, and each
            // becomes a curve of its own.
            for (TopExp_Explorer ex(projection.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
                double first = 0, last = 0;
                Handle(Geom_Curve) curve = Kernel::EdgeCurve(ex.Current(), first, last);
                // Skips edges without a curve and those with an empty range: first = 0 and last =
                // 0 would make a curve without length.
                if (curve.IsNull() || last <= first) continue;
                // The new curve object gets its own copy, so it shares no geometry with the
                // projection result, which is dropped after this pass.
                Handle(Geom_Curve) copy = Handle(Geom_Curve)::DownCast(curve->Copy());
                double interval[2] = {first, last};
                // Makes the part's partition current while the curve object is created; the scope
                // ends with each pass of the loop.
                OM::PartitionScope scope(PART_ask_partition(CM_ask_part(record->GetPart())));
                made.push_back(CURVE_create_from_kernel(Kernel::CreateCurve(copy), interval));
            }
        }
    } catch (const Standard_Failure& e) {
        // Only the curves of this build are deleted. The feature's stored list has not been
        // changed yet, so it still names the curves of the build before.
        Modeling::DeleteLiveObjects(made);
        ERROR_raisef(__FILE__, __LINE__, PROJCURVE_ERR_FAILED, "The kernel could not project: %s",
                     e.GetMessageString());
    }
    // The list returned is stored, not the new curves themselves, because curves of the last build
    // are kept where possible so that objects using their tags stay attached.
    ProjectedCurveAccess::setCurves(p, Modeling::KeepFeatureCurves(record, ProjectedCurveAccess::curves(p), made));
    return 0;
}

int askProjectedCurveParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    PROJCURVE_parms* p = ProjectedCurveAccess::parms(record);
    for (tag_t input : ProjectedCurveAccess::inputs(p)) {
        if (CURVE_is_curve(input)) {
            // A curve made by a feature makes that feature the parent; any other curve is a parent
            // itself. An edge, below, counts through its body.
            FEATURE_RECORD* owner = CM_ask_feature_of_curve(input);
            parents->Insert(owner ? OM_ask_object_tag(owner) : input);
        } else if (tag_t body = TOPOL_ask_body(input)) {
            parents->Insert(body);
        }
    }
    // The faces count through their bodies too, so a change to the body projected onto rebuilds
    // the curves even if the inputs stay the same.
    for (tag_t face : ProjectedCurveAccess::faces(p))
        if (tag_t body = TOPOL_ask_body(face)) parents->Insert(body);
    return 0;
}

int deleteCurves(FEATURE_RECORD* record) {
    // Deletes the curves made by the last build; the inputs and faces belong to others and stay.
    Modeling::DeleteLiveObjects(ProjectedCurveAccess::curves(ProjectedCurveAccess::parms(record)));
    return 0;
}

int askProjectedCurveName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Projected Curve");
    return 0;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void ProjectedCurveAccess::registerClass() {
    using OM::HostAttribute;
    using P = PROJCURVE_parms;
    int* id = &PROJCURVE_parmsClassId;
    const unsigned int tags = 0xffff0009;
    // The upper half of the word holds the array length, 3, and must match the size of
    // m_direction; the lower half holds the type of one element.
    const unsigned int vector = (3u << 16) | OM::OM_TYPE_REAL;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &inputsId, "m_inputs", offsetof(P, m_inputs), tags, 1, 0x200),
        HostAttribute(id, &facesId, "m_faces", offsetof(P, m_faces), tags, 1, 0x200),
        HostAttribute(id, &directionId, "m_direction", offsetof(P, m_direction), vector, 1),
        HostAttribute(id, &curvesId, "m_curves", offsetof(P, m_curves), tags, 1, 0x200),
    };
    static OM::HostClassRegistration r("Vemo::PROJCURVE_parms", "Vemo::FEATURE_PARMS", id, OM::OM_CLASS_SUB_OBJECT,
                                       attrs, 4, &P::Create, [](void*) -> unsigned int { return sizeof(P); });
    // The id is read by value here, so these calls must follow the registration that was given its
    // address.
    FMI_set_create_body(*id, &createProjectedCurveBody);
    FMI_set_ask_parents(*id, &askProjectedCurveParents);
    FMI_set_delete(*id, &deleteCurves);
    FMI_set_ask_name(*id, &askProjectedCurveName);
}
#pragma GCC diagnostic pop

namespace {
struct ProjectedCurveRegistrar {
    ProjectedCurveRegistrar() { ProjectedCurveAccess::registerClass(); }
} g_projectedCurveRegistrar;
}  // namespace

}  // namespace Vemo

using Vemo::ProjectedCurveAccess;

FEATURE_RECORD* PROJCURVE_create(Vemo::CM_part* part, const std::vector<tag_t>& curves,
                                 const std::vector<tag_t>& faces, const double direction[3]) {
    using namespace Vemo;
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    // A null direction counts as length 0 and is refused below with the other bad inputs, before
    // direction is read again.
    const double length = direction ? std::sqrt(Modeling::Dot(direction, direction)) : 0.0;
    bool good = !curves.empty() && !faces.empty() && length > 1e-12;
    // Each tag is tested only while good still holds, so the first wrong one ends the checks. A
    // datum plane is refused as a target: only host faces pass.
    for (tag_t c : curves) good = good && isCurveInput(c);
    for (tag_t f : faces) good = good && isHostFace(f);
    if (!good)
        ERROR_raise(__FILE__, __LINE__, PROJCURVE_ERR_BAD_INPUT,
                    "A projected curve needs curves or edges, faces and a direction.");
    // The division is reached only with a length above 1e-12. A direction of (0, 3, 4) has length
    // 5 and is stored as (0, 0.6, 0.8).
    const double unit[3] = {direction[0] / length, direction[1] / length, direction[2] / length};
    FEATURE_RECORD* record = nullptr;
    int rc = CM_create_frec(part, PROJCURVE_parmsClassId, &record);
    if (rc || !record) ERROR_raise(__FILE__, __LINE__, rc ? rc : ERROR_INTERNAL, "No projected-curve record was made.");
    // Must come before the record is applied, because the build and parents callbacks read the
    // inputs, faces and direction from the record.
    ProjectedCurveAccess::setInputs(ProjectedCurveAccess::parms(record), curves, faces, unit);
    CM_include_frec(record, true);
    if (int code = CM_apply_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return record;
}

// Answers false for a null record or another class, so it can be asked before
// PROJCURVE_ask_curves, which raises for these.
bool PROJCURVE_is_feature(const FEATURE_RECORD* record) {
    Vemo::FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && Vemo::OM::IsSubClass(p->GetClassId(), Vemo::PROJCURVE_parmsClassId);
}

std::vector<tag_t> PROJCURVE_ask_curves(const FEATURE_RECORD* record) {
    // Returns the tags as stored by the last build. The list is a copy and does not change when
    // the feature is built again.
    return ProjectedCurveAccess::curves(ProjectedCurveAccess::parms(record));
}
