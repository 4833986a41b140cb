// Sheet extrusions: the chains of a section swept along a direction, or the
// flat sheets they bound.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HSequenceOfTransient.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Trsf.hxx>

#include <utility>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "../kernel/kernel_internal.h"
#include "vemo/cut_together.h"
#include "modeling_internal.h"
#include "vemo/body_topology.h"
#include "vemo/error.h"
#include "vemo/datum.h"
#include "vemo/exp.h"
#include "vemo/extrude_sheet.h"
#include "vemo/face_label.h"
#include "vemo/feature_body.h"
#include "vemo/feature_slaves.h"
#include "vemo/kernel.h"
#include "vemo/kernel_ops.h"
#include "vemo/kernel_types.h"
#include "vemo/sm.h"
#include "vemo/om_host.h"
#include "vemo/om_set.h"
#include "vemo/part.h"
#include "vemo/sc.h"
#include "vemo/sweep_extruded.h"
#include "vemo/update.h"

namespace Vemo {

int EXTRUDE_SHEET_parmsClassId = 0;

EXTRUDE_SHEET_parms::~EXTRUDE_SHEET_parms() = default;
OM::Object* EXTRUDE_SHEET_parms::Create(void* memory, int classId, void* context) {
    return memory ? new (memory) EXTRUDE_SHEET_parms(classId, context) : nullptr;
}

struct ExtrudeSheetAccess {
    static OM::AttributeId directionId, tolerancesId, leftOutId, bodiesId, targetId, bodyTypeId, booleanTypeId;
    static void registerClass();
    static EXTRUDE_SHEET_parms* parms(const FEATURE_RECORD* record) {
        FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
        if (!p || !OM::IsSubClass(p->GetClassId(), EXTRUDE_SHEET_parmsClassId))
            ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_NOT_EXTRUDE, "The feature is no sheet extrusion.");
        return static_cast<EXTRUDE_SHEET_parms*>(p);
    }
    static tag_t direction(const EXTRUDE_SHEET_parms* p) { return p->m_directionObject; }
    static const double* tolerances(const EXTRUDE_SHEET_parms* p) { return p->m_tolerances; }
    static std::vector<int> leftOut(const EXTRUDE_SHEET_parms* p) {
        std::vector<int> out;
        for (int i = 0; p->m_leftOut && i < p->m_leftOut->GetCount(); ++i) out.push_back(p->m_leftOut->GetValue(i));
        return out;
    }
    static std::vector<tag_t> bodies(const EXTRUDE_SHEET_parms* p) {
        std::vector<tag_t> out;
        for (int i = 0; p->m_bodies && i < p->m_bodies->GetCount(); ++i) out.push_back(p->m_bodies->GetValue(i));
        return out;
    }
    static tag_t target(const EXTRUDE_SHEET_parms* p) { return p->m_target; }
    static int bodyType(const EXTRUDE_SHEET_parms* p) { return p->m_bodyType; }
    static int booleanType(const EXTRUDE_SHEET_parms* p) { return p->m_booleanType; }
    static void setTarget(EXTRUDE_SHEET_parms* p, tag_t target) { OM::OM_set_tag(p, targetId, target); }
    static void set(EXTRUDE_SHEET_parms* p, const EXTRUDE_SHEET_inputs_s& in) {
        OM::OM_set_tag(p, directionId, in.directionObject);
        OM::OM_set_tag(p, targetId, in.target);
        OM::OM__log(p);
        p->m_bodyType = in.bodyType;
        p->m_booleanType = in.booleanType;
        p->m_tolerances[0] = in.distanceTolerance;
        p->m_tolerances[1] = in.angleTolerance;
        p->m_tolerances[2] = in.chainingTolerance;
        OM_set_array_length(p, leftOutId, static_cast<int>(in.leftOut.size()));
        for (std::size_t i = 0; i < in.leftOut.size(); ++i) p->m_leftOut->SetValue(static_cast<int>(i), in.leftOut[i]);
    }
    static void setBodies(EXTRUDE_SHEET_parms* p, const std::vector<tag_t>& bodies) {
        OM_set_array_length(p, bodiesId, static_cast<int>(bodies.size()));
        for (std::size_t i = 0; i < bodies.size(); ++i)
            p->m_bodies->SetOneWayTagValue(bodiesId, static_cast<int>(i), bodies[i]);
    }
};
OM::AttributeId ExtrudeSheetAccess::directionId, ExtrudeSheetAccess::tolerancesId, ExtrudeSheetAccess::leftOutId,
    ExtrudeSheetAccess::bodiesId, ExtrudeSheetAccess::targetId, ExtrudeSheetAccess::bodyTypeId,
    ExtrudeSheetAccess::booleanTypeId;

namespace {
int createExtrudeSheetBody(FEATURE_RECORD* record, int mode, int* body);
int askExtrudeSheetParents(FEATURE_RECORD* record, int mode, OM::Set* parents);
int askExtrudeSheetName(FEATURE_RECORD* record, TEXT_p_t* name);
int applyFeature(FEATURE_RECORD* record, int phase, int, int, OM::Set*);
int askBodyParents(FEATURE_RECORD* record, OM::Set* parents);
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void ExtrudeSheetAccess::registerClass() {
    using OM::HostAttribute;
    using P = EXTRUDE_SHEET_parms;
    int* id = &EXTRUDE_SHEET_parmsClassId;
    static OM::ClassAttributeStruct attrs[] = {
        HostAttribute(id, &directionId, "m_directionObject", offsetof(P, m_directionObject), OM::OM_TYPE_TAG, 1),
        HostAttribute(id, &tolerancesId, "m_tolerances", offsetof(P, m_tolerances), (3u << 16) | OM::OM_TYPE_REAL, 1),
        HostAttribute(id, &leftOutId, "m_leftOut", offsetof(P, m_leftOut), 0xffff0003, 1, 0x200),
        HostAttribute(id, &bodiesId, "m_bodies", offsetof(P, m_bodies), 0xffff0009, 1, 0x200),
        HostAttribute(id, &targetId, "m_target", offsetof(P, m_target), OM::OM_TYPE_TAG, 2),
        HostAttribute(id, &bodyTypeId, "m_bodyType", offsetof(P, m_bodyType), OM::OM_TYPE_INTEGER, 2),
        HostAttribute(id, &booleanTypeId, "m_booleanType", offsetof(P, m_booleanType), OM::OM_TYPE_INTEGER, 2),
    };
    static OM::HostClassRegistration r("Vemo::EXTRUDE_SHEET_parms", "Vemo::EXTRUDE_parms", id,
                                       OM::OM_CLASS_SUB_OBJECT, attrs, 7, &P::Create,
                                       [](void*) -> unsigned int { return sizeof(P); });
    FMI_set_create_body(*id, &createExtrudeSheetBody);
    FMI_set_ask_parents(*id, &askExtrudeSheetParents);
    FMI_set_ask_name(*id, &askExtrudeSheetName);
    FMI_set_apply_feature(*id, &applyFeature);
    FMI_set_ask_body_parents(*id, &askBodyParents);
    // Extrusions are the slaves through which features cut or add bodies.
    FMA_set_modelling_slave(*id, true);
}
#pragma GCC diagnostic pop

namespace {

struct ExtrudeSheetRegistrar {
    ExtrudeSheetRegistrar() { ExtrudeSheetAccess::registerClass(); }
} g_extrudeSheetRegistrar;

double limitDistanceOf(const EXTRUDE_limit_s& limit) {
    if (limit.type != EXTRUDE_LIMIT_DISTANCE || !limit.distance)
        ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_BAD_LIMIT, "A sheet extrusion takes distances as its limits.");
    return EXP_ask_value_of_exp(limit.distance);
}

// A curve of a chain with the interval it takes (kernel units).
struct ChainCurve {
    Handle(Geom_Curve) curve;
    double first = 0.0, last = 0.0;
};

// The chain's curves as one wire in the order given, each edge starting on
// the vertex the edge before it ends on (the last edge's end vertex closing
// a closed chain): the wire the general connection below makes of a chain
// that is already in order, without its search for the order. Only where
// that search could find no other order: each curve ends where the next one
// starts, within the kernel's precision, and no other two ends of the chain
// lie within the chaining tolerance. False when the chain is not such a
// chain; `wire` is then untouched.
bool OrderedChainWire(const std::vector<ChainCurve>& curves, double tolerance, TopoDS_Wire& wire) {
    const std::size_t n = curves.size();
    // The ends are compared pairwise: a long chain goes the general way.
    if (n < 2 || n > 64) return false;
    std::vector<gp_Pnt> ends;  // start and end of each curve
    for (const ChainCurve& c : curves) {
        ends.push_back(c.curve->Value(c.first));
        ends.push_back(c.curve->Value(c.last));
    }
    const double precision = Kernel::LinearPrecision();
    const bool closed = ends.back().Distance(ends.front()) <= precision;
    // Ends 2i + 1 and 2i + 2 are a joint, and so are the last and the first
    // of a closed chain; every other pair must stand apart.
    auto joint = [&](std::size_t a, std::size_t b) {
        return (a % 2 == 1 && b == a + 1) || (closed && a == 0 && b == ends.size() - 1);
    };
    for (std::size_t a = 0; a < ends.size(); ++a)
        for (std::size_t b = a + 1; b < ends.size(); ++b) {
            const double d = ends[a].Distance(ends[b]);
            if (joint(a, b) ? d > precision : d <= tolerance) return false;
        }
    // A joint's vertex is the end vertex of the curve before it.
    BRep_Builder builder;
    auto vertexAt = [&](const gp_Pnt& p) {
        TopoDS_Vertex v;
        builder.MakeVertex(v, p, precision);
        return v;
    };
    std::vector<TopoDS_Vertex> endVertices;
    for (std::size_t i = 0; i < n; ++i) endVertices.push_back(vertexAt(ends[2 * i + 1]));
    const TopoDS_Vertex firstStart = closed ? endVertices.back() : vertexAt(ends.front());
    TopoDS_Wire made;
    builder.MakeWire(made);
    for (std::size_t i = 0; i < n; ++i) {
        const TopoDS_Vertex& start = i ? endVertices[i - 1] : firstStart;
        const ChainCurve& c = curves[i];
        // A line needs none of the general edge maker's work (trimming,
        // periods, finding the vertices' parameters): its ends lie within
        // the precision of its vertices, checked above.
        if (c.curve->DynamicType() == STANDARD_TYPE(Geom_Line) && c.last - c.first > precision) {
            const TopoDS_Vertex from = TopoDS::Vertex(start.Oriented(TopAbs_FORWARD));
            const TopoDS_Vertex to = TopoDS::Vertex(endVertices[i].Oriented(TopAbs_REVERSED));
            TopoDS_Edge edge;
            builder.MakeEdge(edge, c.curve, precision);
            builder.Add(edge, from);
            builder.Add(edge, to);
            builder.Range(edge, c.first, c.last);
            builder.UpdateVertex(from, c.first, edge, precision);
            builder.UpdateVertex(to, c.last, edge, precision);
            builder.Add(made, edge);
            continue;
        }
        BRepBuilderAPI_MakeEdge edge(c.curve, start, endVertices[i], c.first, c.last);
        if (!edge.IsDone()) return false;
        builder.Add(made, edge.Edge());
    }
    made.Closed(closed);
    wire = made;
    return true;
}

// A wire of a chain and, when it is known, the chain's curve each edge of
// the wire was made of (by the edges' order in the wire).
struct ChainWire {
    TopoDS_Wire wire;
    std::vector<int> curveOfEdge;
};

// The wires of a chain of curves (kernel units), joined within the tolerance.
std::vector<ChainWire> wiresOf(const std::vector<tag_t>& chain, double tolerance) {
    std::vector<ChainCurve> curves;
    std::vector<int> curveOfEdge;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const tag_t c = chain[i];
        tag_t kernel = CURVE_is_curve(c) ? CURVE_ask_kernel_curve(c) : NULL_TAG;
        if (!kernel) continue;
        double interval[2];
        CURVE_ask_interval(c, interval);
        curves.push_back({Kernel::CurveOf("EXTRUDE_SHEET", kernel), interval[0], interval[1]});
        curveOfEdge.push_back(static_cast<int>(i));
    }
    TopoDS_Wire ordered;
    if (OrderedChainWire(curves, tolerance, ordered)) return {{ordered, curveOfEdge}};
    Handle(TopTools_HSequenceOfShape) edges = new TopTools_HSequenceOfShape;
    for (const ChainCurve& c : curves) {
        BRepBuilderAPI_MakeEdge edge(c.curve, c.first, c.last);
        if (edge.IsDone()) edges->Append(edge.Edge());
    }
    std::vector<ChainWire> out;
    if (edges->IsEmpty()) return out;
    Handle(TopTools_HSequenceOfShape) wires;
    ShapeAnalysis_FreeBounds::ConnectEdgesToWires(edges, tolerance, Standard_False, wires);
    for (int i = 1; wires && i <= wires->Length(); ++i) out.push_back({TopoDS::Wire(wires->Value(i)), {}});
    return out;
}

// What one extrusion sweeps, in part units, whether from a record or from a
// builder's inputs.
struct Sweep {
    tag_t section = NULL_TAG;
    double direction[3] = {0, 0, 1};
    double start = 0.0, end = 0.0;
    double tolerances[3] = {0, 0, 0};
    std::vector<int> leftOut;
    bool solid = false;
    // The chains when they come from elsewhere than the section (the
    // profile of an older extruded feature), and the record whose labels
    // the faces take with their lateral labels.
    bool ownChains = false;
    std::vector<std::vector<tag_t>> chains;
    const FEATURE_RECORD* labelled = nullptr;
    std::vector<int> lateralLabels;
};

// The middle of a curve (its kernel curve's, kernel units).
gp_Pnt MiddleOf(tag_t curve) {
    double interval[2];
    CURVE_ask_interval(curve, interval);
    return Kernel::CurveOf("EXTRUDE_SHEET", CURVE_ask_kernel_curve(curve))->Value(0.5 * (interval[0] + interval[1]));
}

// The labels of the side faces a sweep of the wire made: each face the
// lateral label of the chain's curve its edge came from (the wire's own
// record of it, or else the curve whose middle the edge's middle meets).
// `sideFaces(edge, n)` gives the faces the wire's n-th edge swept.
template <typename SideFaces>
void LabelSides(const Sweep& sw, const ChainWire& chainWire, const TopoDS_Wire& wire, const std::vector<tag_t>& chain,
                int firstCurve, const gp_Trsf& toStart, double scale, SideFaces sideFaces,
                std::vector<std::pair<TopoDS_Shape, int>>* labels) {
    auto labelOf = [&](int curve) {
        const std::size_t at = static_cast<std::size_t>(firstCurve + curve);
        return at < sw.lateralLabels.size() ? sw.lateralLabels[at] : static_cast<int>(at) + 1;
    };
    if (!chainWire.curveOfEdge.empty()) {
        int n = 0;
        for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next(), ++n)
            for (const TopoDS_Shape& face : sideFaces(e.Current(), n))
                labels->emplace_back(face, labelOf(chainWire.curveOfEdge[static_cast<std::size_t>(n)]));
        return;
    }
    std::vector<gp_Pnt> middles;
    for (tag_t c : chain) middles.push_back(MiddleOf(c).Transformed(toStart));
    const double tolerance = std::max(sw.tolerances[0], sw.tolerances[2]) * scale + Kernel::LinearPrecision();
    int n = 0;
    for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next(), ++n) {
        double first = 0, last = 0;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(e.Current()), first, last);
        if (curve.IsNull()) continue;
        const gp_Pnt middle = curve->Value(0.5 * (first + last));
        int best = -1;
        double nearest = tolerance;
        for (std::size_t i = 0; i < middles.size(); ++i)
            if (middle.Distance(middles[i]) <= nearest) {
                nearest = middle.Distance(middles[i]);
                best = static_cast<int>(i);
            }
        if (best < 0) continue;
        for (const TopoDS_Shape& face : sideFaces(e.Current(), n)) labels->emplace_back(face, labelOf(best));
    }
}

void DeleteKernelBodies(const std::vector<tag_t>& bodies) {
    for (tag_t b : bodies) {
        logical is = false;
        if (b && QG_ENTITY_is(b, &is) == 0 && is) QG_ENTITY_delete(1, &b);
    }
}

// The sheets (or solids) of the section's chains, new kernel bodies in
// output order. Raises the codes of vemo/extrude_sheet.h; nothing is left
// made then.
std::vector<tag_t> MakeBodies(const Sweep& sw, double scale) {
    if (!sw.section && !sw.ownChains)
        ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_SECTION, "The extrusion has no section.");
    const bool flat = std::fabs(sw.end - sw.start) <= sw.tolerances[0];
    if (sw.solid && flat)
        ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_NO_SHEET, "A solid extrusion needs two distinct limits.");
    const double chaining = std::max(sw.tolerances[2], sw.tolerances[0]) * scale;
    gp_Vec along(sw.direction[0], sw.direction[1], sw.direction[2]);
    if (along.Magnitude() <= 0.0) ERROR_raise(__FILE__, __LINE__, MODL_ERR_BAD_VECTOR, "The direction is zero.");
    along.Normalize();
    std::vector<std::vector<tag_t>> output = sw.ownChains ? sw.chains : SC_section_ask_output(sw.section);
    std::vector<tag_t> made;
    int firstCurve = 0;
    try {
        gp_Trsf toStart;
        toStart.SetTranslation(along * (sw.start * scale));
        const gp_Vec sweep = along * ((sw.end - sw.start) * scale);
        for (std::size_t i = 0; i < output.size(); firstCurve += static_cast<int>(output[i].size()), ++i) {
            if (std::find(sw.leftOut.begin(), sw.leftOut.end(), static_cast<int>(i)) != sw.leftOut.end()) continue;
            for (const ChainWire& raw : wiresOf(output[i], chaining)) {
                // From its start of nothing the wire is swept where it stands.
                TopoDS_Wire wire =
                    sw.start == 0.0
                        ? raw.wire
                        : TopoDS::Wire(BRepBuilderAPI_Transform(raw.wire, toStart, Standard_True).Shape());
                TopoDS_Shape shape;
                std::vector<std::pair<TopoDS_Shape, int>> labels;
                if (sw.solid || flat) {
                    const bool closed = BRep_Tool::IsClosed(wire);
                    BRepBuilderAPI_MakeFace face(wire, Standard_True);
                    if (sw.solid && (!closed || !face.IsDone()))
                        ERROR_raisef(__FILE__, __LINE__, EXTRUDE_ERR_NOT_CLOSED,
                                     "Chain %d of the section is not closed and planar.", static_cast<int>(i));
                    if (!closed || !face.IsDone()) continue;
                    if (flat) {
                        shape = face.Face();
                    } else {
                        BRepPrimAPI_MakePrism prism(face.Face(), sweep);
                        if (!prism.IsDone()) continue;
                        shape = prism.Shape();
                        if (sw.labelled) {
                            LabelSides(
                                sw, raw, wire, output[i], firstCurve, toStart, scale,
                                [&](const TopoDS_Shape& edge, int) { return prism.Generated(edge); }, &labels);
                            labels.emplace_back(prism.FirstShape(), EXTRUDE_LABEL_START_CAP);
                            labels.emplace_back(prism.LastShape(), EXTRUDE_LABEL_END_CAP);
                        }
                    }
                    // The face made from the wire has no curves of its edges on its plane.
                    Kernel::StorePlaneCurves(shape);
                } else {
                    // A sheet's sweep ends in the wire's edges: it has no caps.
                    TopoDS_Shell sides;
                    std::vector<TopoDS_Face> faceOfEdge;
                    if (Kernel::PrismOfStraightWire(wire, sweep, sides, &faceOfEdge)) {
                        shape = sides;
                        if (sw.labelled)
                            LabelSides(
                                sw, raw, wire, output[i], firstCurve, toStart, scale,
                                [&](const TopoDS_Shape&, int n) { return std::vector<TopoDS_Shape>{faceOfEdge[n]}; },
                                &labels);
                    } else {
                        BRepPrimAPI_MakePrism prism(wire, sweep);
                        if (!prism.IsDone()) continue;
                        shape = prism.Shape();
                        if (sw.labelled)
                            LabelSides(
                                sw, raw, wire, output[i], firstCurve, toStart, scale,
                                [&](const TopoDS_Shape& edge, int) { return prism.Generated(edge); }, &labels);
                    }
                }
                made.push_back(Kernel::CreateBody(shape));
                if (labels.empty()) continue;
                // The labelled faces as the body holds them, found among its
                // faces alone (kept for the build's later questions about its
                // faces): the body's full topology cache (edges, vertices and
                // their neighbours) is made when something asks for it.
                const TopTools_IndexedMapOfShape& faces = Kernel::CachedFaces(Kernel::At(made.back()));
                for (const auto& l : labels)
                    if (const int at = faces.FindIndex(l.first))
                        FREF_set_face_label_of_face(Kernel::SubTag(made.back(), QG_CLASS_face, faces(at)), sw.labelled,
                                                    l.second);
            }
        }
    } catch (const Standard_Failure& e) {
        DeleteKernelBodies(made);
        ERROR_raisef(__FILE__, __LINE__, EXTRUDE_ERR_NO_SHEET, "The extrusion failed: %s", e.GetMessageString());
    } catch (...) {
        DeleteKernelBodies(made);
        throw;
    }
    if (made.empty()) ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_NO_SHEET, "No chain of the section gave a sheet.");
    return made;
}

Sweep SweepOf(EXTRUDE_SHEET_parms* p) {
    Sweep sw;
    sw.section = EXTRUDE_ask_section(p);
    if (Modeling::OlderExtrusionChains(p, &sw.section, &sw.chains, &sw.lateralLabels)) {
        sw.ownChains = !sw.section;
        sw.labelled = p->AskOwningRecord();
    }
    if (tag_t dirr = ExtrudeSheetAccess::direction(p)) {
        if (!DIRR_ask_direction(dirr, sw.direction))
            ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_DIRECTION, "The extrusion's direction object is gone.");
    } else {
        EXTRUDE_ask_direction(p, sw.direction);
    }
    EXTRUDE_limit_s limits[2];
    bool symmetric = false;
    EXTRUDE_ask_limits(p, limits, &symmetric);
    sw.end = limitDistanceOf(limits[1]);
    sw.start = symmetric ? -sw.end : limitDistanceOf(limits[0]);
    for (int i = 0; i < 3; ++i) sw.tolerances[i] = ExtrudeSheetAccess::tolerances(p)[i];
    sw.leftOut = ExtrudeSheetAccess::leftOut(p);
    sw.solid = ExtrudeSheetAccess::bodyType(p) == EXTRUDE_BODY_SOLID ||
               ExtrudeSheetAccess::booleanType(p) == EXTRUDE_BOOLEAN_SUBTRACT;
    return sw;
}

double ScaleOf(const FEATURE_RECORD* record) { return PART_ask_kernel_scale(CM_ask_part(record->GetPart())); }

int createExtrudeSheetBody(FEATURE_RECORD* record, int, int* body) {
    *body = 0;
    EXTRUDE_SHEET_parms* p = ExtrudeSheetAccess::parms(record);
    // A cut builds no body of its own: it changes its target when applied.
    if (ExtrudeSheetAccess::booleanType(p) == EXTRUDE_BOOLEAN_SUBTRACT) return 0;
    // A body of its own carries the record's face labels.
    Sweep sw = SweepOf(p);
    sw.labelled = record;
    std::vector<tag_t> bodies = MakeBodies(sw, ScaleOf(record));
    *body = static_cast<int>(bodies.front());
    std::vector<tag_t> rest(bodies.begin() + 1, bodies.end());
    ExtrudeSheetAccess::setBodies(p, FREC_set_extra_bodies(record, ExtrudeSheetAccess::bodies(p), rest));
    return 0;
}

// The kernel body of the live body object the cut works on.
tag_t TargetKernelBody(tag_t target) {
    OM::Object* o = target ? OM::TAG_ask_pointer_of_tag(target) : nullptr;
    tag_t kernel = o && OM::IsSubClass(o->GetClassId(), Solid::BodyClassId) ? SOLID_ask_kernel_body(target) : NULL_TAG;
    logical is = false;
    if (!kernel || QG_ENTITY_is(kernel, &is) || !is)
        ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_NO_TARGET, "The extrusion's target body is gone.");
    return kernel;
}

// Cuts tools from the target kernel body in one boolean: the bodies the
// result falls into (the target first), and whether the kernel made the cut.
bool CutFromTarget(tag_t target, const std::vector<tag_t>& tools, std::vector<tag_t>* out) {
    QG_BODY_boolean_o_t options{1, QG_boolean_subtract, 0.0};
    int n = 0;
    tag_t* bodies = nullptr;
    QG_RESULT_r_t result{};
    QG_BODY_boolean(target, static_cast<int>(tools.size()), tools.data(), &options, &n, &bodies, nullptr, &result);
    out->assign(bodies, bodies + n);
    SM_free(bodies);
    const int status = result.status;
    QG_RESULT_r_f(&result);
    return status == QG_boolean_result_success || status == QG_boolean_result_repaired;
}

// Raises unless the cut left its target whole and alive.
void CheckCutTarget(tag_t target, const std::vector<tag_t>& out, bool made) {
    logical alive = false;
    if (!made) ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_CUT_FAILED, "The kernel could not make the cut.");
    if (QG_ENTITY_is(target, &alive) || !alive)
        ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_CUT_FAILED, "The cut would leave nothing of its target.");
    if (out.size() > 1)
        ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_CUT_FAILED, "The cut would split its target into pieces.");
}

// One extrusion's cut: the faces of the target it makes are the record's.
void CutOneExtrusion(FEATURE_RECORD* record, tag_t target, const std::vector<tag_t>& tools) {
    std::vector<tag_t> out;
    try {
        const std::vector<tag_t> faces = Modeling::KernelFacesOf(target);
        const std::unordered_set<tag_t> before(faces.begin(), faces.end());
        CheckCutTarget(target, out, CutFromTarget(target, tools, &out));
        std::vector<tag_t> made;
        for (tag_t f : Modeling::KernelFacesOf(target))
            if (!before.count(f)) made.push_back(f);
        FREC_add_entities_to_feature_tag(record, made);
    } catch (const Error::Exception& e) {
        DeleteKernelBodies(tools);
        for (tag_t b : out)
            if (b != target) DeleteKernelBodies({b});
        if (e.askCode() == EXTRUDE_ERR_CUT_FAILED) throw;
        ERROR_raisef(__FILE__, __LINE__, EXTRUDE_ERR_CUT_FAILED, "The cut failed: %s", e.askText().c_str());
    }
}

// The cuts of several extrusions in one boolean: each record gets the faces
// its own tools made, as its own cut would have given it; false (the update
// then cuts them one by one) when they cannot be told apart.
bool CutExtrusionsTogether(tag_t target, const std::vector<FEATURE_RECORD*>& records,
                           const std::vector<std::vector<tag_t>>& tools) {
    std::vector<std::vector<tag_t>> made;
    if (!MODL_cut_tools_together(target, tools, &made)) return false;
    for (std::size_t i = 0; i < records.size(); ++i) FREC_add_entities_to_feature_tag(records[i], made[i]);
    return true;
}

bool ExtrusionOnlyCuts(FEATURE_RECORD* record) {
    FEATURE_PARMS* p = record ? FREC_ask_parms_of_frec(record) : nullptr;
    if (Modeling::IsRegisteredCutsOnly(p)) return true;
    return p && OM::IsSubClass(p->GetClassId(), EXTRUDE_SHEET_parmsClassId) &&
           ExtrudeSheetAccess::booleanType(static_cast<EXTRUDE_SHEET_parms*>(p)) == EXTRUDE_BOOLEAN_SUBTRACT;
}

struct ExtrusionCutsRegistrar {
    ExtrusionCutsRegistrar() { UPDATE_set_cuts_only_fn(&ExtrusionOnlyCuts); }
} g_extrusionCutsRegistrar;

int applyFeature(FEATURE_RECORD* record, int, int, int, OM::Set*) {
    EXTRUDE_SHEET_parms* p = ExtrudeSheetAccess::parms(record);
    if (ExtrudeSheetAccess::booleanType(p) != EXTRUDE_BOOLEAN_SUBTRACT) return 0;
    const tag_t target = TargetKernelBody(ExtrudeSheetAccess::target(p));
    // The tool's side faces carry the lateral labels of the section curves
    // they were swept from and its caps the cap labels, so that a face the
    // cut leaves in the target is known by the same label after every build,
    // however the kernel happens to list the tool's faces.
    Sweep sw = SweepOf(p);
    sw.labelled = record;
    std::vector<tag_t> tools = MakeBodies(sw, ScaleOf(record));
    // An update cuts the extrusions that follow one another on one body
    // together.
    if (!UPDATE_defer_cut(record, target, tools, &CutOneExtrusion, &CutExtrusionsTogether))
        CutOneExtrusion(record, target, tools);
    return 0;
}

int askBodyParents(FEATURE_RECORD* record, OM::Set* parents) {
    EXTRUDE_SHEET_parms* p = ExtrudeSheetAccess::parms(record);
    tag_t target = ExtrudeSheetAccess::target(p);
    if (!target || !OM::TAG_ask_pointer_of_tag(target)) return 0;
    if (tag_t bref = BREF_ask_bref_of_eidbody(target)) parents->Insert(bref);
    return 0;
}

int askExtrudeSheetParents(FEATURE_RECORD* record, int, OM::Set* parents) {
    EXTRUDE_SHEET_parms* p = ExtrudeSheetAccess::parms(record);
    if (tag_t d = ExtrudeSheetAccess::direction(p)) parents->Insert(d);
    tag_t section = EXTRUDE_ask_section(p);
    std::vector<std::vector<tag_t>> chains;
    if (Modeling::OlderExtrusionChains(p, &section, &chains, nullptr))
        for (const std::vector<tag_t>& chain : chains)
            for (tag_t c : chain) {
                parents->Insert(c);
                if (FEATURE_RECORD* f = CM_ask_feature_of_curve(c)) parents->Insert(OM_ask_object_tag(f));
            }
    if (!section) return 0;
    for (int e = 0; e < SC_section_ask_element_count(section); ++e) {
        std::vector<tag_t> objects;
        if (SC_section_ask_chained_objects(section, e, &objects))
            for (tag_t o : objects) parents->Insert(o);
        for (tag_t m : SC_section_ask_members(section, e))
            if (FEATURE_RECORD* f = CM_ask_feature_of_curve(m)) parents->Insert(OM_ask_object_tag(f));
    }
    return 0;
}

int askExtrudeSheetName(FEATURE_RECORD*, TEXT_p_t* name) {
    *name = TEXT_create("Extrude");
    return 0;
}

}  // namespace

void Modeling::SetSheetExtrusionInputs(FEATURE_RECORD* record, const EXTRUDE_SHEET_inputs_s& inputs) {
    ExtrudeSheetAccess::set(ExtrudeSheetAccess::parms(record), inputs);
}

}  // namespace Vemo

using Vemo::ExtrudeSheetAccess;

namespace {
// The inputs' own faults, before anything is made.
void CheckInputs(const EXTRUDE_SHEET_inputs_s& inputs, double d[3]) {
    if (!inputs.section) ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_SECTION, "The extrusion has no section.");
    if (!inputs.directionObject || !DIRR_ask_direction(inputs.directionObject, d))
        ERROR_raise(__FILE__, __LINE__, MODL_ERR_NO_DIRECTION, "The extrusion has no direction object.");
    if (inputs.bodyType != EXTRUDE_BODY_SHEET && inputs.bodyType != EXTRUDE_BODY_SOLID)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%d is no body type of extrusions", inputs.bodyType);
    if (inputs.booleanType != EXTRUDE_BOOLEAN_NONE && inputs.booleanType != EXTRUDE_BOOLEAN_SUBTRACT)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "%d is no boolean type of extrusions",
                     inputs.booleanType);
    if (inputs.booleanType == EXTRUDE_BOOLEAN_SUBTRACT) Vemo::TargetKernelBody(inputs.target);
}
}  // namespace

namespace {
FEATURE_RECORD* IncludedExtrusion(Vemo::CM_part* part, const EXTRUDE_SHEET_inputs_s& inputs) {
    if (!part) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, nullptr);
    double d[3];
    CheckInputs(inputs, d);
    FEATURE_RECORD* record = EXTRUDE_create_of_class(Vemo::EXTRUDE_SHEET_parmsClassId, inputs.section, d,
                                                     inputs.startText, inputs.endText);
    ExtrudeSheetAccess::set(ExtrudeSheetAccess::parms(record), inputs);
    CM_include_frec(record, true);
    return record;
}
}  // namespace

FEATURE_RECORD* EXTRUDE_SHEET_create(Vemo::CM_part* part, const EXTRUDE_SHEET_inputs_s& inputs) {
    FEATURE_RECORD* record = IncludedExtrusion(part, inputs);
    if (int code = CM_apply_frec(record, true)) ERROR_raise(__FILE__, __LINE__, code, nullptr);
    return record;
}

FEATURE_RECORD* EXTRUDE_SHEET_create_unbuilt(Vemo::CM_part* part, const EXTRUDE_SHEET_inputs_s& inputs) {
    FEATURE_RECORD* record = IncludedExtrusion(part, inputs);
    FREC_mark_out_of_date(record);
    return record;
}

bool EXTRUDE_is_sheet_extrusion(const FEATURE_RECORD* record) {
    Vemo::FEATURE_PARMS* p = record ? record->GetParms() : nullptr;
    return p && Vemo::OM::IsSubClass(p->GetClassId(), Vemo::EXTRUDE_SHEET_parmsClassId);
}

void EXTRUDE_SHEET_ask_inputs(const FEATURE_RECORD* record, tag_t* directionObject, double tolerances[3],
                              std::vector<int>* leftOut) {
    Vemo::EXTRUDE_SHEET_parms* p = ExtrudeSheetAccess::parms(record);
    if (directionObject) *directionObject = ExtrudeSheetAccess::direction(p);
    if (tolerances)
        for (int i = 0; i < 3; ++i) tolerances[i] = ExtrudeSheetAccess::tolerances(p)[i];
    if (leftOut) *leftOut = ExtrudeSheetAccess::leftOut(p);
}

std::vector<tag_t> EXTRUDE_SHEET_ask_bodies(const FEATURE_RECORD* record) {
    std::vector<tag_t> out;
    if (tag_t own = FREC_ask_body(record)) out.push_back(own);
    for (tag_t b : ExtrudeSheetAccess::bodies(ExtrudeSheetAccess::parms(record)))
        if (b && Vemo::OM::TAG_ask_pointer_of_tag(b)) out.push_back(b);
    return out;
}

void EXTRUDE_SHEET_ask_boolean(const FEATURE_RECORD* record, int* bodyType, int* booleanType, tag_t* target) {
    Vemo::EXTRUDE_SHEET_parms* p = ExtrudeSheetAccess::parms(record);
    if (bodyType) *bodyType = ExtrudeSheetAccess::bodyType(p);
    if (booleanType) *booleanType = ExtrudeSheetAccess::booleanType(p);
    if (target) *target = ExtrudeSheetAccess::target(p);
}

void EXTRUDE_SHEET_set_target(FEATURE_RECORD* record, tag_t target) {
    Vemo::EXTRUDE_SHEET_parms* p = ExtrudeSheetAccess::parms(record);
    if (!target) ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_NO_TARGET, "An extrusion cannot cut no body.");
    ExtrudeSheetAccess::setTarget(p, target);
    FREC_mark_out_of_date(record);
}

std::vector<tag_t> EXTRUDE_SHEET_make_kernel_bodies(const EXTRUDE_SHEET_inputs_s& inputs) {
    Vemo::Sweep sw;
    CheckInputs(inputs, sw.direction);
    EXTRUDE_data_s data;
    EXTRUDE_init_data(&data);
    data.start_text = inputs.startText ? inputs.startText : "0";
    data.end_text = inputs.endText ? inputs.endText : "0";
    EXTRUDE_read_data(&data);
    auto valueOf = [](const EXTRUDE_limit_s& limit) {
        if (limit.type != EXTRUDE_LIMIT_DISTANCE)
            ERROR_raise(__FILE__, __LINE__, EXTRUDE_ERR_BAD_LIMIT, "An extrusion takes distances as its limits.");
        double v = 0.0;
        EXP_ask_value_of_exp_str(OM_ask_object_tag(CONTEXT_ask_work_part()), limit.distance_text.c_str(), &v);
        return v;
    };
    sw.section = inputs.section;
    sw.end = valueOf(data.limits[1]);
    sw.start = data.symmetric ? -sw.end : valueOf(data.limits[0]);
    sw.tolerances[0] = inputs.distanceTolerance;
    sw.tolerances[1] = inputs.angleTolerance;
    sw.tolerances[2] = inputs.chainingTolerance;
    sw.leftOut = inputs.leftOut;
    sw.solid = inputs.bodyType == EXTRUDE_BODY_SOLID || inputs.booleanType == EXTRUDE_BOOLEAN_SUBTRACT;
    return Vemo::MakeBodies(sw, PART_ask_kernel_scale(CONTEXT_ask_work_part()));
}

std::vector<EXTRUDE_lateral_label_s> EXTRUDE_SHEET_ask_lateral_labels(const FEATURE_RECORD* record) {
    Vemo::EXTRUDE_SHEET_parms* p = ExtrudeSheetAccess::parms(record);
    std::vector<EXTRUDE_lateral_label_s> out;
    const tag_t section = EXTRUDE_ask_section(p);
    if (!section) return out;
    int label = 1;
    for (const std::vector<tag_t>& chain : SC_section_ask_output(section))
        for (tag_t curve : chain) out.push_back({curve, label++});
    return out;
}

std::vector<tag_t> EXTRUDE_SHEET_ask_faces_of_label(const FEATURE_RECORD* record, int label) {
    std::vector<tag_t> out;
    for (tag_t body : EXTRUDE_SHEET_ask_bodies(record)) {
        tag_t kernel = SOLID_ask_kernel_body(body);
        logical live = false;
        if (!kernel || QG_ENTITY_is(kernel, &live) != 0 || !live) continue;
        for (tag_t face : FREF_ask_faces_of_record_label(kernel, record, label))
            if (tag_t host = TOPOL_ask_object_of_kernel(face)) out.push_back(host);
    }
    return out;
}
