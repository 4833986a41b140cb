// Intersection-curve features: the kernel sections of the first set's bodies
// with the second set's planes and faces, as curves of the part that keep
// their tags from one build to the next.
#include <BRepAlgoAPI_Section.hxx>
#include <Geom_Curve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <unordered_map>

#include "../kernel/kernel_internal.h"
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature_slaves.h"
#include "vemo/intersection_curve.h"
#include "vemo/modeling.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/update.h"

namespace Vemo {

// Cuts the bodies of a first collector with the datum planes and faces of a second one and keeps
// the results as curves owned by a feature. A build groups the first set's faces by body, obtains
// each body's section edges from a per-record memory or from a new kernel cut, drops edges on
// faces outside the set, and turns the rest into curves. Old curves are matched to new cuts by
// position, so the order in which cuts are found matters. The stored sources run parallel to the
// curves, two per curve, and answer later which inputs made a curve.
int INTERSECTION_CURVE_parmsClassId = 0;

INTERSECTION_CURVE_parms::~INTERSECTION_CURVE_parms() = default;
OM::Object* INTERSECTION_CURVE_parms::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) INTERSECTION_CURVE_parms(classId, context) : nullptr;
}

// Reads take the members directly; writes go through the object model with the attribute ids
// below, so the class must be registered before a setter runs.
struct IntersectionCurveAccess {
    static OM::AttributeId firstId, secondId, toleranceId, associativeId, curvesId, sourcesId;
    static void registerClass();
    static INTERSECTION_CURVE_parms* parms(const FEATURE_RECORD* record) {
        FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
        // Parameters of a derived class are accepted too, unlike a plain comparison of class ids.
        if (!p || !OM::IsSubClass(p->GetClassId(), INTERSECTION_CURVE_parmsClassId))
            ERROR_raise(__FILE__, __LINE__, ICURVE_ERR_NOT_INTERSECTION, "The feature is no intersection curve.");
        return static_cast<INTERSECTION_CURVE_parms*>(p);
    }
    static tag_t first(const INTERSECTION_CURVE_parms* p) { return p->m_firstSet; }
    static tag_t second(const INTERSECTION_CURVE_parms* p) { return p->m_secondSet; }
    static double tolerance(const INTERSECTION_CURVE_parms* p) { return p->m_tolerance; }
    static bool associative(const INTERSECTION_CURVE_parms* p) { return p->m_associative != 0; }
    // Returns a copy, so the result stays usable while the stored array is rewritten. A null array
    // gives an empty list.
    static std::vector<tag_t> list(const OM::TagVla* v) {
        std::vector<tag_t> out;
        for (int i = 0; v && i < v->GetCount(); ++i) out.push_back(v->GetValue(i));
        return out;
    }
    static std::vector<tag_t> curves(const INTERSECTION_CURVE_parms* p) { return list(p->m_curves); }
    static std::vector<tag_t> sources(const INTERSECTION_CURVE_parms* p) { return list(p->m_sources); }
    static void setInputs(INTERSECTION_CURVE_parms* p, tag_t first, tag_t second, double tolerance, bool assoc) {
        OM::OM_set_tag(p, firstId, first);
        OM::OM_set_tag(p, secondId, second);
        OM::OM_set_double(p, toleranceId, tolerance);
        OM::OM_set_int(p, associativeId, assoc ? 1 : 0);
    }
    // The length is set first so that each index written exists. v is a reference to the member
    // pointer, so the loop uses the array as it stands after the length was set, even if the
    // pointer was replaced.
    static void setList(INTERSECTION_CURVE_parms* p, const OM::AttributeId& id, OM::TagVla*& v,
                        const std::vector<tag_t>& values) {
        OM_set_array_length(p, id, static_cast<int>(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) v->SetOneWayTagValue(id, static_cast<int>(i), values[i]);
    }
    static void setResult(INTERSECTION_CURVE_parms* p, const std::vector<tag_t>& curves,
                          const std::vector<tag_t>& sources) {
        setList(p, curvesId, p->m_curves, curves);
        setList(p, sourcesId, p->m_sources, sources);
    }
};
// Must stay above g_intersectionCurveRegistrar, whose constructor hands these ids to the
// registration during static initialisation.
OM::AttributeId IntersectionCurveAccess::firstId, IntersectionCurveAccess::secondId,
    IntersectionCurveAccess::toleranceId, IntersectionCurveAccess::associativeId, IntersectionCurveAccess::curvesId,
    IntersectionCurveAccess::sourcesId;

namespace {

int createIntersectionCurveBody(FEATURE_RECORD* record, int mode, int* body);
int askIntersectionCurveParents(FEATURE_RECORD* record, int mode, OM::Set* parents);
int askIntersectionCurveName(FEATURE_RECORD* record, TEXT_p_t* name);

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void IntersectionCurveAccess::registerClass() {
    using OM::HostAttribute;
    using P = INTERSECTION_CURVE_parms;
    int* id = &INTERSECTION_CURVE_parmsClassId;
    const unsigned int tags = 0xffff0009;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &firstId, "m_firstSet", offsetof(P, m_firstSet), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &secondId, "m_secondSet", offsetof(P, m_secondSet), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &toleranceId, "m_tolerance", offsetof(P, m_tolerance), OM::OM_TYPE_REAL, 1),
        HostAttribute(id, &associativeId, "m_associative", offsetof(P, m_associative), OM::OM_TYPE_INTEGER, 1),
        HostAttribute(id, &curvesId, "m_curves", offsetof(P, m_curves), tags, 1, 0x200),
        HostAttribute(id, &sourcesId, "m_sources", offsetof(P, m_sources), tags, 1, 0x200),
    };
    static OM::HostClassRegistration r("Vemo::INTERSECTION_CURVE_parms", "Vemo::FEATURE_PARMS", id,
                                       OM::OM_CLASS_SUB_OBJECT, attrs, 6, &P::Create,
                                       [](void*) -> unsigned int { return sizeof(P); });
    // *id is read after the registration above has received the pointer, because the callbacks are
    // filed under that class id.
    FMI_set_create_body(*id, &createIntersectionCurveBody);
    FMI_set_ask_parents(*id, &askIntersectionCurveParents);
    FMI_set_ask_name(*id, &askIntersectionCurveName);
}
#pragma GCC diagnostic pop

namespace {

struct IntersectionCurveRegistrar {
    IntersectionCurveRegistrar() { IntersectionCurveAccess::registerClass(); }
} g_intersectionCurveRegistrar;

// The null test comes first, so an empty set counts as no collector.
bool isIntersectionCollector(tag_t tag) { return tag && Modeling::ObjectOfClass(tag, SC_collectorClassId); }

// A cut of a body: one kernel edge, the body's face it lies on, and what of
// the second set made it.
struct Cut {
    Handle(Geom_Curve) curve;
    // The part of the curve that the edge covers, as curve parameters.
    double first = 0.0, last = 0.0;
    tag_t face = NULL_TAG;
    // The datum plane or the face of the second set, as a host tag.
    tag_t source = NULL_TAG;
};

// The first set's bodies with the faces of each that the set holds, in the
// set's order (kernel body to its host faces).
struct FirstSet {
    std::vector<tag_t> bodies;  // host body objects
    // The keys are the same body tags that stand in bodies. The faces are host tags too, which is
    // what cutBody compares with.
    std::map<tag_t, std::set<tag_t>> faces;
};

// Faces f1 of body A, f2 of body B and f3 of A give the bodies A, B and the face sets {f1, f3} and
// {f2}. A face without a body is left out.
FirstSet firstSetOf(tag_t collector) {
    FirstSet set;
    for (tag_t face : SC_ask_faces(collector)) {
        tag_t body = TOPOL_ask_body(face);
        if (!body) continue;
        // The count must come before the insertion below, since operator[] creates the entry and
        // the body would then never be listed.
        if (!set.faces.count(body)) set.bodies.push_back(body);
        set.faces[body].insert(face);
    }
    return set;
}

// A section edge of a kernel body: its curve and the body's face it lies on.
struct SectionEdge {
    TopoDS_Shape onFace;
    Handle(Geom_Curve) curve;
    double first = 0.0, last = 0.0;
};

// The sections a record's last build made, each with what it was made of:
// the kernel body's shape (held, so that no other shape can come to stand
// at its address), the plane or the face's shape it was cut with and the
// fuzzy value. A section of the same shapes is the same section, so a
// record built again with nothing of that changed (its master built again,
// an update after its own commit) takes its edges from here instead of
// cutting the body again; the curves, faces and tags are made from them as
// from a new cut.
struct SectionMemo {
    TopoDS_Shape body;
    // Tells which of plane and face is in use; the other is not compared.
    bool byPlane = false;
    gp_Ax3 plane;
    TopoDS_Shape face;
    double fuzzy = 0.0;
    std::vector<SectionEdge> edges;

    // IsEqual asks for the same underlying shape, location and orientation, not for equal
    // geometry. A rebuilt body with identical dimensions is therefore cut again.
    bool Matches(const TopoDS_Shape& b, const gp_Pln* pln, const TopoDS_Shape& f, double fz) const {
        if (!body.IsEqual(b) || fuzzy != fz || byPlane != (pln != nullptr)) return false;
        if (!pln) return face.IsEqual(f);
        const gp_Ax3& a = pln->Position();
        // Compares exactly, without a tolerance: a plane that moved by the smallest amount must
        // not get the old edges.
        auto same = [](const gp_XYZ& u, const gp_XYZ& v) { return u.X() == v.X() && u.Y() == v.Y() && u.Z() == v.Z(); };
        return same(a.Location().XYZ(), plane.Location().XYZ()) && same(a.Direction().XYZ(), plane.Direction().XYZ()) &&
               same(a.XDirection().XYZ(), plane.XDirection().XYZ()) && a.Direct() == plane.Direct();
    }
};

struct SectionMemos {
    std::unordered_map<tag_t, std::vector<SectionMemo>> byRecord;
    // The number of records at which keepSections next looks for dead ones.
    std::size_t pruneAt = 16;
};

// Made on first use and not deleted, so the kernel shapes it holds are not torn down during static
// destruction.
SectionMemos& sectionMemos() {
    static auto* memos = new SectionMemos;
    return *memos;
}

// Keeps the sections of the record's build; the records that went take
// theirs with them once the memos have doubled.
void keepSections(tag_t record, std::vector<SectionMemo> made) {
    SectionMemos& m = sectionMemos();
    // Replaces the record's earlier sections, so shapes the last build did not use are let go.
    m.byRecord[record] = std::move(made);
    if (m.byRecord.size() < m.pruneAt) return;
    // erase returns the iterator after the removed entry, so the loop has no step of its own.
    for (auto it = m.byRecord.begin(); it != m.byRecord.end();)
        it = TAG_ask_pointer_of_tag(it->first) ? std::next(it) : m.byRecord.erase(it);
    // The limit follows the survivors, which keeps the full scans rare. If 11 of 16 records are
    // left the next scan comes at 22; if 6 are left it comes at 16 again.
    m.pruneAt = std::max<std::size_t>(16, 2 * m.byRecord.size());
}

// The section of one kernel body with a plane or a face: the edges the
// record's last build found for the same shapes, or a new cut.
class Sections {
public:
    // Moves the last build's sections out of the shared map and leaves an empty list there until
    // the destructor stores the new ones. Two objects for one record at the same time would not
    // see each other's sections.
    Sections(tag_t record, double fuzzy) : record_(record), fuzzy_(fuzzy) {
        auto it = sectionMemos().byRecord.find(record);
        if (it != sectionMemos().byRecord.end()) before_ = std::move(it->second);
    }
    // Also runs when a cut raises, so the sections finished before the error are kept for the next
    // build.
    ~Sections() { keepSections(record_, std::move(made_)); }

    // `pln` null: the body is cut with the face's shape.
    const std::vector<SectionEdge>& Of(tag_t body, const TopoDS_Shape& shape, const gp_Pln* pln,
                                       const TopoDS_Shape& face, tag_t source) {
        // The builds of one record cut the same shapes in the same order:
        // the next one kept is tried first.
        const SectionMemo* kept = nullptr;
        // In an unchanged rebuild this first test succeeds each time and the search below does not
        // run.
        if (next_ < before_.size() && before_[next_].Matches(shape, pln, face, fuzzy_)) kept = &before_[next_];
        // Reached when an input was added, removed or changed; a match may then stand anywhere in
        // the list.
        for (std::size_t k = 0; !kept && k < before_.size(); ++k)
            if (before_[k].Matches(shape, pln, face, fuzzy_)) kept = &before_[k];
        SectionMemo memo;
        if (kept) {
            // Turns the pointer into an index and steps past it: a match at index 2 makes index 3
            // the next guess.
            next_ = static_cast<std::size_t>(kept - before_.data()) + 1;
            // Copied rather than moved, so that before_ stays whole and a later call with the same
            // shapes can match the entry again.
            memo = *kept;
        } else {
            memo.body = shape;
            memo.byPlane = pln != nullptr;
            if (pln) memo.plane = pln->Position();
            // An empty shape when the cutter is a plane; Matches returns before it would look at
            // it.
            memo.face = face;
            memo.fuzzy = fuzzy_;
            memo.edges = Cut(body, shape, pln, face, source);
        }
        // The returned reference holds until the next call, since another entry may make made_
        // reallocate. The callers use it up within one cutBody call.
        made_.push_back(std::move(memo));
        return made_.back().edges;
    }

private:
    std::vector<SectionEdge> Cut(tag_t body, const TopoDS_Shape& shape, const gp_Pln* pln, const TopoDS_Shape& face,
                                 tag_t source) const {
        // Standard_False puts off the computation, so that the options below take effect before
        // Build. The tags body and source serve the error message alone.
        BRepAlgoAPI_Section section = pln ? BRepAlgoAPI_Section(shape, *pln, Standard_False)
                                          : BRepAlgoAPI_Section(shape, face, Standard_False);
        section.SetFuzzyValue(fuzzy_);
        // The body's own shape is never touched: a fuzzy cut would otherwise
        // widen the tolerances of its edges and vertices for every later
        // operation on it.
        section.SetNonDestructive(Standard_True);
        section.ComputePCurveOn1(Standard_False);
        section.Approximation(Standard_True);
        section.Build();
        if (!section.IsDone())
            ERROR_raisef(__FILE__, __LINE__, ICURVE_ERR_FAILED, "The kernel could not intersect body %u with %u.", body,
                         source);
        std::vector<SectionEdge> edges;
        for (TopExp_Explorer ex(section.Shape(), TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
            SectionEdge e;
            // The 1 means the first argument, the body. An edge that lies on none of its faces
            // cannot be assigned to the first set and is dropped.
            if (!section.HasAncestorFaceOn1(edge, e.onFace)) continue;
            e.curve = Kernel::EdgeCurve(edge, e.first, e.last);
            edges.push_back(e);
        }
        return edges;
    }

    tag_t record_;
    double fuzzy_;
    // before_ holds what the last build left, made_ what this one uses, whether taken over or
    // newly cut.
    std::vector<SectionMemo> before_, made_;
    std::size_t next_ = 0;
};

// The section edges of one kernel body, appended as cuts of the set's faces.
void cutBody(tag_t kernelBody, const std::set<tag_t>& faces, const std::vector<SectionEdge>& edges, tag_t source,
             std::vector<Cut>& cuts) {
    for (const SectionEdge& e : edges) {
        // Goes from the section's face shape to the kernel face's tag and from there to the host
        // face, the form in which the set lists its faces.
        tag_t kernelFace = Kernel::TagOfSubShape(kernelBody, e.onFace);
        tag_t face = kernelFace ? TOPOL_ask_object_of_kernel(kernelFace) : NULL_TAG;
        // The whole body was cut, though the set may hold just some of its faces. Edges on the
        // others end here, while the remembered section keeps them, so a changed choice of faces
        // needs no new cut.
        if (!face || !faces.count(face)) continue;
        // An edge without a curve or with an empty or reversed range cannot become a curve.
        if (e.curve.IsNull() || e.last <= e.first) continue;
        Cut cut;
        cut.curve = e.curve;
        cut.first = e.first;
        cut.last = e.last;
        cut.face = face;
        cut.source = source;
        cuts.push_back(cut);
    }
}

// Datum planes come before faces, and the bodies keep the first set's order. This fixes each cut's
// position, by which the build pairs it with an old curve.
std::vector<Cut> intersect(tag_t record, INTERSECTION_CURVE_parms* p, double scale) {
    FirstSet set = firstSetOf(IntersectionCurveAccess::first(p));
    tag_t second = IntersectionCurveAccess::second(p);
    std::vector<Cut> cuts;
    // The tolerance is stored in part units and becomes the fuzzy value in kernel units.
    Sections sections(record, IntersectionCurveAccess::tolerance(p) * scale);
    try {
        for (tag_t plane : SC_ask_datum_planes(second)) {
            double o[3], n[3];
            if (!DPLANE_ask(plane, o, n)) continue;
            // gp_Dir brings the normal to unit length and throws for a zero vector; the handler
            // below turns that into a feature error.
            gp_Pln pln(gp_Pnt(o[0] * scale, o[1] * scale, o[2] * scale), gp_Dir(n[0], n[1], n[2]));
            for (tag_t body : set.bodies) {
                tag_t kernel = TOPOL_ask_kernel_entity(body);
                if (!kernel) continue;
                // The shape's empty face argument and the plane pointer go together: a non-null
                // plane decides how Sections cuts.
                cutBody(kernel, set.faces[body],
                        sections.Of(body, Kernel::ShapeOf("ICURVE", kernel), &pln, TopoDS_Shape(), plane), plane, cuts);
            }
        }
        for (tag_t face : SC_ask_faces(second)) {
            tag_t kernelFace = TOPOL_ask_kernel_entity(face);
            if (!kernelFace) continue;
            for (tag_t body : set.bodies) {
                tag_t kernel = TOPOL_ask_kernel_entity(body);
                if (!kernel) continue;
                cutBody(kernel, set.faces[body],
                        sections.Of(body, Kernel::ShapeOf("ICURVE", kernel), nullptr,
                                    Kernel::ShapeOf("ICURVE", kernelFace), face),
                        face, cuts);
            }
        }
    } catch (const Standard_Failure& e) {
        ERROR_raisef(__FILE__, __LINE__, ICURVE_ERR_FAILED, "The kernel could not intersect: %s", e.GetMessageString());
    }
    return cuts;
}

// A host curve of the work part for a cut (the kernel curve copied).
tag_t curveOf(const Cut& cut) {
    // The cut shares its curve with the remembered section, so the host gets its own copy and
    // later changes to it cannot reach the memory. Copy returns the general geometry type, hence
    // the DownCast.
    Handle(Geom_Curve) copy = Handle(Geom_Curve)::DownCast(cut.curve->Copy());
    double interval[2] = {cut.first, cut.last};
    return CURVE_create_from_kernel(Kernel::CreateCurve(copy), interval);
}

// Three old curves and five cuts keep tags 0 to 2 and add two curves; five old ones and three cuts
// keep three and delete two.
int createIntersectionCurveBody(FEATURE_RECORD* record, int mode, int* body) {
    *body = 0;
    INTERSECTION_CURVE_parms* p = IntersectionCurveAccess::parms(record);
    std::vector<tag_t> old = IntersectionCurveAccess::curves(p);
    // A feature that does not follow its inputs keeps the curves it made.
    if (mode == FREC_BUILD_PHASE_RECREATE && !IntersectionCurveAccess::associative(p) && !old.empty()) return 0;
    const double scale = PART_ask_kernel_scale(CM_ask_part(record->GetPart()));
    std::vector<Cut> cuts = intersect(OM_ask_object_tag(record), p, scale);
    std::vector<tag_t> curves, sources;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        tag_t made = curveOf(cuts[i]);
        // An old tag that no longer names a curve is not reused; the new curve takes that place in
        // the list.
        if (i < old.size() && CURVE_is_curve(old[i])) {
            // The curve keeps its tag, and with it its attributes and layer.
            CURVE_edit_geometry(old[i], made);
            // The new curve object has served to carry the geometry across and would otherwise
            // remain in the part as a duplicate.
            OM_delete_object(TAG_ask_pointer_of_tag(made));
            made = old[i];
        } else {
            // Needed for new curves only; a reused one was associated when it was first made.
            CM_associate_curve_with_feature(made, record);
        }
        curves.push_back(made);
        // Two entries per curve, first the first set's face, then the cutter.
        // ICURVE_ask_curve_faces depends on this order.
        sources.push_back(cuts[i].face);
        sources.push_back(cuts[i].source);
    }
    // Starts where the cuts end, so with no cuts it removes all the old curves. Tags whose object
    // is already gone are skipped.
    for (std::size_t i = cuts.size(); i < old.size(); ++i)
        if (OM::Object* o = TAG_ask_pointer_of_tag(old[i])) OM_delete_object(o);
    IntersectionCurveAccess::setResult(p, curves, sources);
    return 0;
}

// The parents are the things behind the collectors, not the collectors themselves, so that a
// change to a body or datum reaches this feature.
int askIntersectionCurveParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    INTERSECTION_CURVE_parms* p = IntersectionCurveAccess::parms(record);
    for (tag_t set : {IntersectionCurveAccess::first(p), IntersectionCurveAccess::second(p)}) {
        if (!isIntersectionCollector(set)) continue;
        for (tag_t body : SC_ask_rule_bodies(set)) parents->Insert(body);
        // Faces are reported through their bodies; a face without one adds nothing.
        for (tag_t face : SC_ask_faces(set))
            if (tag_t body = TOPOL_ask_body(face)) parents->Insert(body);
        for (tag_t plane : SC_ask_datum_planes(set)) {
            tag_t feature = DATUM_ask_feature_of_entity(plane);
            // A datum plane made by a feature is represented by that feature, a free one by
            // itself.
            parents->Insert(feature ? feature : plane);
        }
    }
    return 0;
}

int askIntersectionCurveName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Intersection Curve");
    return 0;
}

void checkInputs(tag_t first, tag_t second, double tolerance) {
    if (!isIntersectionCollector(first) || !isIntersectionCollector(second))
        ERROR_raise(__FILE__, __LINE__, ICURVE_ERR_BAD_INPUT, "Both sets of an intersection curve must be collectors.");
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(tolerance > 0.0))
        ERROR_raisef(__FILE__, __LINE__, ICURVE_ERR_BAD_INPUT, "The tolerance %g of an intersection curve is not positive.",
                     tolerance);
}

}  // namespace
}  // namespace Vemo

using Vemo::IntersectionCurveAccess;

FEATURE_RECORD* ICURVE_create(Vemo::CM_part* part, tag_t firstSet, tag_t secondSet, double tolerance,
                              bool associative) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    // Comes before the record is made, so that bad input leaves none behind.
    Vemo::checkInputs(firstSet, secondSet, tolerance);
    FEATURE_RECORD* record = nullptr;
    int rc = CM_create_frec(part, Vemo::INTERSECTION_CURVE_parmsClassId, &record);
    if (rc || !record) ERROR_raise(__FILE__, __LINE__, rc ? rc : ERROR_INTERNAL, "No intersection-curve record was made.");
    // The inputs must be in place before CM_apply_frec, because a build reads both sets and the
    // tolerance from the parameters.
    IntersectionCurveAccess::setInputs(IntersectionCurveAccess::parms(record), firstSet, secondSet, tolerance,
                                       associative);
    CM_include_frec(record, true);
    if (int code = CM_apply_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return record;
}

void ICURVE_edit(FEATURE_RECORD* record, tag_t firstSet, tag_t secondSet, double tolerance, bool associative) {
    Vemo::INTERSECTION_CURVE_parms* p = IntersectionCurveAccess::parms(record);
    Vemo::checkInputs(firstSet, secondSet, tolerance);
    // Taken before setInputs overwrites them, as they are needed for the clean-up below.
    tag_t oldSets[2] = {IntersectionCurveAccess::first(p), IntersectionCurveAccess::second(p)};
    IntersectionCurveAccess::setInputs(p, firstSet, secondSet, tolerance, associative);
    // The feature disposes of collectors it no longer uses. Going from sets A, B to B, C deletes A
    // and keeps B, and swapping the two deletes neither. A caller must not go on using a replaced
    // set.
    for (tag_t old : oldSets)
        if (old && old != firstSet && old != secondSet)
            if (Vemo::OM::Object* o = Vemo::OM::TAG_ask_pointer_of_tag(old)) Vemo::OM::OM_delete_object(o);
    // The curves are not recomputed here; the record is logged for an update.
    UPDATE_log_object_to_update(OM_ask_object_tag(record));
}

// Each output may be null if the caller does not want it; the record itself must be an
// intersection curve.
void ICURVE_ask(const FEATURE_RECORD* record, tag_t* firstSet, tag_t* secondSet, double* tolerance,
                bool* associative) {
    Vemo::INTERSECTION_CURVE_parms* p = IntersectionCurveAccess::parms(record);
    if (firstSet) *firstSet = IntersectionCurveAccess::first(p);
    if (secondSet) *secondSet = IntersectionCurveAccess::second(p);
    if (tolerance) *tolerance = IntersectionCurveAccess::tolerance(p);
    if (associative) *associative = IntersectionCurveAccess::associative(p);
}

// Gives false for a null record, so callers can test before using the functions that raise.
bool ICURVE_is_intersection_curve(const FEATURE_RECORD* record) {
    Vemo::FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && Vemo::OM::IsSubClass(p->GetClassId(), Vemo::INTERSECTION_CURVE_parmsClassId);
}

std::vector<tag_t> ICURVE_ask_curves(const FEATURE_RECORD* record) {
    return IntersectionCurveAccess::curves(IntersectionCurveAccess::parms(record));
}

// On success faces[0] is the first set's face and faces[1] the second set's face or datum plane.
// Both are cleared first, so they are null whenever the answer is false.
bool ICURVE_ask_curve_faces(tag_t curve, tag_t faces[2]) {
    faces[0] = faces[1] = NULL_TAG;
    FEATURE_RECORD* record = curve ? CM_ask_feature_of_curve(curve) : nullptr;
    if (!ICURVE_is_intersection_curve(record)) return false;
    Vemo::INTERSECTION_CURVE_parms* p = IntersectionCurveAccess::parms(record);
    std::vector<tag_t> curves = IntersectionCurveAccess::curves(p), sources = IntersectionCurveAccess::sources(p);
    // Curve i owns the sources 2i and 2i + 1, so curve 2 reads entries 4 and 5. The second
    // condition stops the search where the source list is too short for a full pair.
    for (std::size_t i = 0; i < curves.size() && 2 * i + 1 < sources.size(); ++i)
        if (curves[i] == curve) {
            faces[0] = sources[2 * i];
            faces[1] = sources[2 * i + 1];
            return true;
        }
    return false;
}
